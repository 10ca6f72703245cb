// The frame commands as flows: each checks everything it needs, and only then
// changes the library and the settings.
#include "core/flows.h"

#include <algorithm>
#include <climits>

#include "core/encode.h"
#include "core/libfile.h"

// [SECTION] Checking the dialog's values

struct CutWindow {
    int x, y, width, height;  // inside the picture, width a multiple of 4
};

// Guards the casts in keep_frame_settings and flow_new_finish, which store these values as
// int16_t: a value that passes here, such as -32768 or 32767, is stored unchanged, while 32768 is
// refused.
static bool fits_int16(int value)
{
    return value >= INT16_MIN && value <= INT16_MAX;
}

// The window's width once the picture's right edge has cut it.
static int clipped_width(const Picture& picture, const FrameValues& values)
{
    // Subtracting cut_x from the picture's width, rather than adding cut_x to cut_width, cannot
    // overflow once cut_x lies inside the picture, so callers check that first. In a picture 320
    // wide, a window 64 wide starting at 300 comes out 20 wide.
    return std::min(values.cut_width, picture.width - values.cut_x);
}

// Tells how many columns the rounding in check_window drops at the right, 0 to 3: a clipped width
// of 23 gives 3, because the window becomes 20 wide. A start or width that check_window refuses
// anyway gives 0.
int cut_columns_left_out(const Picture& picture, const FrameValues& values)
{
    if (values.cut_x < 0 || values.cut_x >= picture.width || values.cut_width <= 0)
        return 0;
    return clipped_width(picture, values) & 3;
}

// The cut window rule shared by New and Add (see flows.h).
static CoreResult check_window(const Picture& picture, const FrameValues& values, CutWindow& window)
{
    // The order of the checks matters: the start must be known to lie inside the picture before
    // the window is clipped against the right and bottom edges, and both sizes must be positive
    // before the width is rounded.
    const int picture_width = picture.width, picture_height = picture.height;
    if (values.cut_x < 0 || values.cut_y < 0 || values.cut_x >= picture_width || values.cut_y >= picture_height)
        return result_of(RESULT_WINDOW_OUTSIDE, ROLE_PICTURE);
    if (values.cut_width <= 0 || values.cut_height <= 0)
        return result_of(RESULT_WINDOW_EMPTY, ROLE_PICTURE, values.cut_width, values.cut_height);
    window.x = values.cut_x;
    window.y = values.cut_y;
    // Clearing the two low bits rounds down to a multiple of 4, so 23 becomes 20, and 1 to 3
    // become 0, which is refused below. The height is clipped to the picture but not rounded.
    window.width = clipped_width(picture, values) & ~3;
    window.height = std::min(values.cut_height, picture_height - values.cut_y);
    // frames are stored in whole groups of 4 columns
    if (window.width == 0 && picture_width < 4)
        return result_of(RESULT_PICTURE_NARROW, ROLE_PICTURE, picture_width);
    // The picture has at least 4 columns here, so either the requested width or the space left at
    // the right edge is too small: a start at 318 in a picture 320 wide leaves 2 columns.
    if (window.width == 0)
        return result_of(RESULT_WINDOW_NARROW, ROLE_PICTURE);
    if (window.width > MAX_FRAME_WIDTH)
        return result_of(RESULT_FRAME_TOO_WIDE, ROLE_PICTURE);
    // Trimming lowers the hot spot by up to the window's size; the record must still hold it.
    if (!fits_int16(values.disp_x) || !fits_int16(values.disp_y) || !fits_int16(values.method_choice) ||
        !fits_int16(values.disp_x - window.width) || !fits_int16(values.disp_y - window.height))
        return result_of(RESULT_BAD_VALUE, ROLE_PICTURE);
    return result_ok();
}

// The window's pixels, decoded first when the picture is read as it is cut.
PictureRegion cut_window_region(const Picture& picture, const FrameValues& values)
{
    // A refused window gives a default region, and the reason for the refusal is dropped; the
    // finishing flows run the same check again and report it.
    CutWindow window{};
    if (!check_window(picture, values, window).ok())
        return PictureRegion{};
    return PictureRegion{window.x, window.y, window.width, window.height};
}

// Needs a window that passed check_window. The region is read before any pixel is taken from the
// picture, and when that fails the caller's frame is left as it was.
static CoreResult cut_from_picture(Picture& picture, const CutWindow& window, const FrameValues& values,
                                   int palette_start, CutFrame& frame)
{
    CoreResult result = read_picture_region(picture, PictureRegion{window.x, window.y, window.width, window.height});
    if (!result.ok())
        return result;
    // Starts from an empty record, so that nothing of an earlier cut survives in fields that are
    // not set below.
    frame = CutFrame{};
    read_picture_window(picture, window.x, window.y, window.width, window.height, palette_start, frame.pixels);
    frame.width = window.width;
    frame.height = window.height;
    frame.disp_x = values.disp_x;
    frame.disp_y = values.disp_y;
    return result_ok();
}

// A row counts as blank only when every pixel is 0; a single other value makes the whole row count
// as drawn.
static bool row_blank(const CutFrame& frame, int r)
{
    const uint8_t* row = frame.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(frame.width);
    return std::all_of(row, row + frame.width, [](uint8_t pixel) { return pixel == 0; });
}

// What the frame cut from window will not show of the picture: what reading
// the picture changed, then what method 21 stores as 255 (not its blank rows,
// which it leaves out and so shows as transparent as they are).
static FrameChanges count_changes(const Picture& picture, const CutWindow& window, const CutFrame& frame,
                                  int method_choice, int palette_start, int slot)
{
    // Each pixel raises at most one counter, and a change made while reading the picture takes
    // precedence over one made by the method. The frame must still have the window's size and
    // position, since its pixel (c, r) is looked up in the picture at (window.x + c, window.y +
    // r).
    FrameChanges changes{};
    // Slots count from 0 but frames are reported from 1, so slot 0 is frame 1.
    changes.frame = slot + 1;
    for (int r = 0; r < frame.height; ++r) {
        const bool blank = row_blank(frame, r);
        for (int c = 0; c < frame.width; ++c) {
            const int change = picture_change_at(picture, window.x + c, window.y + r);
            const int value =
                frame.pixels[static_cast<size_t>(r) * static_cast<size_t>(frame.width) + static_cast<size_t>(c)];
            // With METHOD_MAPPED and a palette start of 16, a pixel of 10 in a row that is not
            // blank counts as mapped. One of 20 lies above the start and one of 255 already has
            // the value it would be stored as, so neither counts.
            if (change == PIXEL_NEAREST)
                ++changes.nearest;
            else if (change == PIXEL_OUTSIDE)
                ++changes.outside;
            else if (method_choice == METHOD_MAPPED && !blank && value <= palette_start && value != 255)
                ++changes.mapped;
        }
    }
    return changes;
}

// The window's start comes from the values, but its size and the hot spot come from the frame.
// Both finishing flows here call this after encoding, so the settings record the frame as the
// encoder left it.
void keep_frame_settings(FrameSettings& settings, const FrameValues& values, const CutFrame& frame)
{
    settings.cut_x = static_cast<int16_t>(values.cut_x);
    settings.cut_y = static_cast<int16_t>(values.cut_y);
    settings.cut_width = static_cast<int16_t>(frame.width);
    settings.cut_height = static_cast<int16_t>(frame.height);
    settings.disp_x = static_cast<int16_t>(frame.disp_x);
    settings.disp_y = static_cast<int16_t>(frame.disp_y);
    settings.method_choice = static_cast<int16_t>(values.method_choice);
}

// [SECTION] New

CoreResult flow_new_open(Workspace& work, const char* path, FrameValues& offered)
{
    // The picture is opened into a local first, so a file that cannot be opened leaves the
    // workspace as it was.
    Picture loaded{};
    CoreResult result = open_picture_to_cut(path, loaded);
    if (!result.ok())
        return result;
    return flow_new_take(work, loaded, offered);
}

// The values New offers for the picture just taken.
static CoreResult offer_new(Workspace& work, FrameValues& offered)
{
    const Picture& picture = work.pending.picture;
    const int width = picture.width, height = picture.height;
    work.settings.picture_width = picture.width;
    work.settings.picture_height = picture.height;
    work.pending.use = PICTURE_FOR_NEW;
    // The colours wait in pending until flow_new_finish copies them into the library, so the
    // library in use keeps its own palette while the values are still being chosen.
    work.pending.colors = picture.colors;
    work.pending.color_count = picture.color_count;

    // the window carried over from an earlier command, unless it starts outside this picture
    const bool inside = work.settings.cut_x >= 0 && work.settings.cut_x < width && work.settings.cut_y >= 0 &&
                        work.settings.cut_y < height;
    // The carried start is kept or dropped as a pair: a saved start of (400, 10) is outside a
    // picture 320 wide, so both coordinates go back to 0. The offered size then runs from the
    // start to the right and bottom edges, whatever size was used before.
    offered.cut_x = inside ? work.settings.cut_x : 0;
    offered.cut_y = inside ? work.settings.cut_y : 0;
    offered.cut_width = width - offered.cut_x;
    offered.cut_height = height - offered.cut_y;
    offered.disp_x = 0;
    offered.disp_y = 0;
    // Places the colours so that the last one lands on index 255: 16 colours start at 240. This is
    // also the highest start flow_new_finish accepts for that count.
    offered.palette_start = 256 - work.pending.color_count;
    offered.method_choice = METHOD_PLANAR_RLE;
    return result_ok();
}

CoreResult flow_new_take(Workspace& work, Picture& loaded, FrameValues& offered)
{
    CoreResult result = take_picture(work.pending.picture, work.settings, loaded, PICTURE_FOR_NEW);
    if (!result.ok())
        return result;
    return offer_new(work, offered);
}

CoreResult flow_new_take_onto(Workspace& work, Picture& loaded, std::span<const RgbTriple> colors, FrameValues& offered)
{
    // Has to come before the subtraction below: a count from 1 to MAX_COLORS keeps palette_start
    // from becoming negative.
    if (colors.empty() || colors.size() > MAX_COLORS)
        return result_of(RESULT_NO_COLORS, ROLE_PICTURE);
    if (!loaded.truecolor && !loaded.has_palette)
        return result_of(RESULT_PCX_NO_PALETTE, ROLE_PICTURE);
    // every colour of the master palette, whatever magenta it holds, from 256 - their count
    const int palette_start = MAX_COLORS - static_cast<int>(colors.size());
    CoreResult result = take_picture(work.pending.picture, work.settings, loaded, PICTURE_FOR_NEW,
                                     PictureColors{colors, palette_start});
    if (!result.ok())
        return result;
    return offer_new(work, offered);
}

CoreResult flow_new_finish(Workspace& work, const FrameValues& values)
{
    // Being open is not enough: a picture taken for Add was mapped onto the colours of the
    // existing library, so it cannot start a new one with its own.
    if (!work.pending.picture.open || work.pending.use != PICTURE_FOR_NEW)
        return result_of(RESULT_NO_PICTURE, ROLE_PICTURE);
    CutWindow window{};
    CoreResult result = check_window(work.pending.picture, values, window);
    if (!result.ok())
        return result;
    const int color_count = work.pending.color_count;
    // All colours must fit below index 256: with 16 colours, a start of 240 passes and 241 is
    // refused.
    if (values.palette_start < 0 || static_cast<long>(values.palette_start) + color_count > 256)
        return result_of(RESULT_BAD_PALETTE_START, ROLE_PICTURE, color_count);

    CutFrame frame{};
    result = cut_from_picture(work.pending.picture, window, values, values.palette_start, frame);
    if (!result.ok())
        return result;
    const FrameChanges changes =
        count_changes(work.pending.picture, window, frame, values.method_choice, values.palette_start, 0);
    // Copied before encoding, because the encoder gets the frame by a reference it can write
    // through, while the base pixels must stay as cut from the window.
    std::vector<uint8_t> base_pixels = frame.pixels;
    EncodedFrame encoded{};
    encode_base_frame(frame, values.method_choice, values.palette_start, encoded, work.scratch);

    // From here on nothing returns early. Every check that can refuse has passed and the frame is
    // already encoded, so the old library is given up only when its replacement is ready. The
    // settings are cleared in the same call, so they have to be filled in after it.
    clear_library(work.library, work.settings);
    for (int i = 0; i < MAX_FRAMES; ++i)
        store_frame(work.library, i, EncodedFrame{});
    work.library.frame_count = 0;
    work.library.info.content_flags = 1;
    work.library.info.palette_start = static_cast<uint16_t>(values.palette_start);
    work.library.info.color_count = static_cast<uint16_t>(color_count);
    work.library.info.range_count = 0;
    work.library.library_colors = work.pending.colors;
    for (int i = 0; i < color_count; ++i)
        work.library.working_palette[i] = work.library.library_colors[i];

    work.settings.palette_start = static_cast<int16_t>(values.palette_start);
    work.settings.base_pixels = std::move(base_pixels);
    // Size and hot spot come from the window and the values, not from the encoded frame, so that
    // they match base_pixels, which was copied before encoding.
    work.settings.base_width = static_cast<int16_t>(window.width);
    work.settings.base_height = static_cast<int16_t>(window.height);
    work.settings.base_x_disp = static_cast<int16_t>(values.disp_x);
    work.settings.base_y_disp = static_cast<int16_t>(values.disp_y);
    work.settings.independent_frames = values.method_choice == METHOD_MAPPED;
    keep_frame_settings(work.settings, values, frame);

    // The count goes up only after the frame is in its slot, so it never covers an empty one.
    store_frame(work.library, 0, std::move(encoded));
    work.library.frame_count = 1;
    work.changes = changes;
    return result_ok();
}

// [SECTION] Add

CoreResult flow_add_room(const TileLibrary& library)
{
    if (library.frame_count <= 0)
        return result_of(RESULT_NO_LIBRARY, ROLE_LIBRARY);
    if (library_is_full(library))
        return result_of(RESULT_LIBRARY_FULL, ROLE_LIBRARY);
    return result_ok();
}

CoreResult flow_add_open(Workspace& work, const char* path, FrameValues& offered)
{
    // Asked before the file is opened, so that a missing or full library is reported without
    // reading a picture. flow_add_take asks again because it can also be called with a picture
    // that is already loaded.
    CoreResult result = flow_add_room(work.library);
    if (!result.ok())
        return result;
    Picture loaded{};
    result = open_picture_to_cut(path, loaded);
    if (!result.ok())
        return result;
    return flow_add_take(work, loaded, offered);
}

// Does not ask whether the library has room; flow_add_take does that first. Marking the picture
// PICTURE_FOR_ADD is what lets cut_frame_window accept it later.
CoreResult flow_frame_take(Workspace& work, Picture& loaded)
{
    // a picture is mapped onto the library's colours that have hardware colours
    const int palette_start = work.settings.palette_start;
    // Uses no more colours than fit between the palette start and index 255: 32 colours from 240
    // leave 16. The inner maximum keeps the upper bound from falling below 0, which std::clamp
    // does not allow.
    const int mapped =
        std::clamp(std::min<int>(work.library.info.color_count, MAX_COLORS), 0, std::max(0, 256 - palette_start));
    const PictureColors onto{
        std::span<const RgbTriple>(work.library.library_colors.data(), static_cast<size_t>(mapped)), palette_start};
    CoreResult result = take_picture(work.pending.picture, work.settings, loaded, PICTURE_FOR_ADD, onto);
    if (!result.ok())
        return result;
    work.settings.picture_width = work.pending.picture.width;
    work.settings.picture_height = work.pending.picture.height;
    work.pending.use = PICTURE_FOR_ADD;
    return result_ok();
}

CoreResult flow_add_take(Workspace& work, Picture& loaded, FrameValues& offered)
{
    CoreResult result = flow_add_room(work.library);
    if (!result.ok())
        return result;
    result = flow_frame_take(work, loaded);
    if (!result.ok())
        return result;

    // The start is the last one used and the size is that of the base frame. Neither is fitted to
    // the new picture here; check_window clips or refuses them when the frame is cut.
    offered.cut_x = work.settings.cut_x;
    offered.cut_y = work.settings.cut_y;
    offered.cut_width = work.settings.base_width;
    offered.cut_height = work.settings.base_height;
    offered.disp_x = work.settings.base_x_disp;
    offered.disp_y = work.settings.base_y_disp;
    offered.palette_start = work.settings.palette_start;
    offered.method_choice = METHOD_DELTA;
    return result_ok();
}

// Leaves the library and the settings alone, so a caller can still give up after a failure. slot
// serves only to number the frame in changes.
CoreResult cut_frame_window(Workspace& work, const FrameValues& values, int slot, CutFrame& frame,
                            FrameChanges& changes)
{
    if (!work.pending.picture.open || work.pending.use != PICTURE_FOR_ADD)
        return result_of(RESULT_NO_PICTURE, ROLE_PICTURE);
    CutWindow window{};
    CoreResult result = check_window(work.pending.picture, values, window);
    if (!result.ok())
        return result;
    result = cut_from_picture(work.pending.picture, window, values, work.settings.palette_start, frame);
    if (!result.ok())
        return result;
    changes =
        count_changes(work.pending.picture, window, frame, values.method_choice, work.library.info.palette_start, slot);
    return result_ok();
}

// Any choice other than METHOD_MAPPED and METHOD_PLANAR, METHOD_PLANAR_RLE among them, is encoded
// as planar RLE. The record is completed last, once the encoder has filled out.
void encode_base_frame(CutFrame& frame, int method_choice, int palette_start, EncodedFrame& out, EncodeScratch& scratch)
{
    if (method_choice == METHOD_MAPPED)
        encode_mapped(frame, palette_start, out);
    else if (method_choice == METHOD_PLANAR)
        encode_planar(frame.pixels, frame.width, frame.height, out);
    else
        encode_planar_rle(frame.pixels, frame.width, frame.height, out, scratch);
    complete_record(out, frame);
}

CoreResult flow_add_finish(Workspace& work, const FrameValues& values)
{
    CoreResult result = flow_add_room(work.library);
    if (!result.ok())
        return result;
    // The new frame goes right behind the last one; flow_add_room has just made sure that the
    // library is not full.
    const int slot = work.library.frame_count;
    CutFrame frame{};
    FrameChanges changes{};
    result = cut_frame_window(work, values, slot, frame, changes);
    if (!result.ok())
        return result;
    EncodedFrame encoded{};
    // Encoding comes before keep_frame_settings and store_frame, so the encoder sees the settings
    // and the library as they were before this frame.
    encode_added_frame(frame, values.method_choice, work.settings, work.library, slot, encoded, work.scratch);

    keep_frame_settings(work.settings, values, frame);
    store_frame(work.library, slot, std::move(encoded));
    work.library.frame_count = static_cast<int16_t>(slot + 1);
    work.changes = changes;
    return result_ok();
}

// [SECTION] Copy, Cut, Loop start

CoreResult flow_copy_frame(Workspace& work, int frame_number)
{
    // An empty library needs no check of its own: with a frame_count of 0, every frame number
    // fails the range check below.
    if (library_is_full(work.library))
        return result_of(RESULT_LIBRARY_FULL, ROLE_LIBRARY);
    if (frame_number < 1 || frame_number > work.library.frame_count)
        return result_of(RESULT_DECLINED, ROLE_LIBRARY, frame_number);

    // a reference to a reference would show nothing: refer to what it shows
    int target = frame_number - 1;
    // If frame 5 refers to frame 2, copying 5 stores a reference to 2. The limit of MAX_FRAMES
    // steps ends the search when references form a circle, and a reference that leads nowhere or
    // to itself is used as it stands.
    for (int step = 0; step < MAX_FRAMES && work.library.frames[target].method == METHOD_REFERENCE; ++step) {
        int next = resolve_reference(work.library, target);
        if (next < 0 || next == target)
            break;
        target = next;
    }

    EncodedFrame encoded{};
    // target is an index from 0, while the reference stores a frame number from 1. The vertical
    // displacement is passed before the horizontal one.
    make_reference(encoded, target + 1, work.settings.base_y_disp, work.settings.base_x_disp);
    store_frame(work.library, work.library.frame_count, std::move(encoded));
    ++work.library.frame_count;
    return result_ok();
}

CoreResult flow_loop_start(Workspace& work, int frame_number)
{
    if (frame_number < 1)
        return result_of(RESULT_DECLINED, ROLE_LIBRARY, frame_number);
    // Limited before the cast, so that a large number cannot wrap to a negative one: 40000 is
    // stored as 32767.
    work.library.loop_start = static_cast<int16_t>(std::min(frame_number, static_cast<int>(INT16_MAX)));
    return result_ok();
}

// [SECTION] Cycle ranges

CoreResult flow_set_cycle_range(Workspace& work, int index, const CycleRange& range)
{
    if (index < 0 || index >= MAX_CYCLE_RANGES)
        return result_of(RESULT_NO_SUCH_RANGE, ROLE_LIBRARY, index);
    // A period of 0 marks a range as switched off, so it is refused here with its own result;
    // flow_cycle_range_off is the way to set it.
    if (range.period == 0)
        return result_of(RESULT_BAD_PERIOD, ROLE_LIBRARY, range.period);
    if (!cycle_range_valid(range, work.library.info.palette_start))
        return result_of(RESULT_RANGE_OUTSIDE, ROLE_LIBRARY);
    work.library.cycle_ranges[index] = range;
    return result_ok();
}

CoreResult flow_cycle_range_off(Workspace& work, int index)
{
    if (index < 0 || index >= MAX_CYCLE_RANGES)
        return result_of(RESULT_NO_SUCH_RANGE, ROLE_LIBRARY, index);
    // Only the period is cleared; the range's other fields keep their values.
    work.library.cycle_ranges[index].period = 0;
    return result_ok();
}

// [SECTION] Reuse and Save

CoreResult flow_recolor(Workspace& work, std::span<const RgbTriple> colors)
{
    TileLibrary& library = work.library;
    const int count = std::min<int>(library.info.color_count, MAX_COLORS);
    // Checked before the first colour is written, so a palette that is too short changes nothing.
    // Extra colours are ignored: a library of 200 colours takes the first 200 of 256.
    if (static_cast<int>(colors.size()) < count)
        return result_of(RESULT_TOO_FEW_COLORS, ROLE_NONE, static_cast<int>(colors.size()), count);
    for (int k = 0; k < count; ++k) {
        // Both palettes get the same colours, as in flow_new_finish, so they agree after a
        // recolour. The frames' pixels are not touched.
        library.library_colors[k] = colors[k];
        library.working_palette[k] = colors[k];
    }
    return result_ok();
}

CoreResult flow_reuse_library(Workspace& work, const char* path)
{
    return load_library_file(work.library, work.settings, path);
}

CoreResult flow_save_library(Workspace& work, const char* path, FileLock* hold)
{
    return save_library_file(work.library, path, hold);
}
