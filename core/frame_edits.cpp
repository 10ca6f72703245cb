// Delete, move, insert and replace any frame: each command lays out the new
// frame sequence, then one edit follows the references, keeps frame 1 fit to
// be the base and encodes again what the new base would otherwise change, in
// a staged copy that replaces the library only when all of it is done.
#include "core/frame_edits.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "core/encode.h"
#include "core/libfile.h"
#include "core/playback.h"

// [SECTION] What a frame shows

// A frame's own picture: its decoded pixels at its hot spot.
static ShownPicture picture_alone(std::vector<uint8_t>& pixels, const FrameRecord& shown)
{
    ShownPicture picture;
    const int width = frame_width(shown), height = shown.height;
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return picture;
    picture.pixels = std::move(pixels);
    picture.width = width;
    picture.height = height;
    picture.x_disp = shown.x_disp;
    picture.y_disp = shown.y_disp;
    return picture;
}

static bool has_pixels(const ShownPicture& picture)
{
    return picture.width > 0 && picture.height > 0;
}

// Pixel (column, row) of picture, 0 outside it.
static uint8_t pixel_at(const ShownPicture& picture, long column, long row)
{
    if (column < 0 || row < 0 || column >= picture.width || row >= picture.height)
        return 0;
    return picture.pixels[static_cast<size_t>(row) * static_cast<size_t>(picture.width) + static_cast<size_t>(column)];
}

// Draws layer over canvas, each at its own hot spot; with transparent, 0 is not drawn.
static void draw_over(ShownPicture& canvas, const ShownPicture& layer, bool transparent)
{
    const int left = canvas.x_disp - layer.x_disp, top = canvas.y_disp - layer.y_disp;
    for (int row = 0; row < layer.height; ++row)
        for (int column = 0; column < layer.width; ++column) {
            const uint8_t value = pixel_at(layer, column, row);
            if (transparent && value == 0)
                continue;
            canvas.pixels[static_cast<size_t>(top + row) * static_cast<size_t>(canvas.width) +
                          static_cast<size_t>(left + column)] = value;
        }
}

// A canvas spanning both pictures (hot spots on one point), all 0.
static ShownPicture canvas_over(const ShownPicture& first, const ShownPicture& second)
{
    ShownPicture canvas;
    const long left = std::min(-static_cast<long>(first.x_disp), -static_cast<long>(second.x_disp));
    const long top = std::min(-static_cast<long>(first.y_disp), -static_cast<long>(second.y_disp));
    const long right =
        std::max(first.width - static_cast<long>(first.x_disp), second.width - static_cast<long>(second.x_disp));
    const long bottom =
        std::max(first.height - static_cast<long>(first.y_disp), second.height - static_cast<long>(second.y_disp));
    const long width = (right - left + 3) / 4 * 4, height = bottom - top;
    if (width > MAX_FRAME_WIDTH || height > INT16_MAX) {
        canvas.fits = false;
        return canvas;
    }
    canvas.width = static_cast<int>(width);
    canvas.height = static_cast<int>(height);
    canvas.x_disp = static_cast<int>(-left);
    canvas.y_disp = static_cast<int>(-top);
    canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return canvas;
}

ShownPicture shown_picture(const TileLibrary& library, bool independent, int index)
{
    std::vector<uint8_t> pixels;
    FrameRecord shown{};
    decode_library_frame(library, index, pixels, shown);
    ShownPicture frame = picture_alone(pixels, shown);
    if (independent || index == 0)
        return frame;
    FrameRecord base_record{};
    decode_library_frame(library, 0, pixels, base_record);
    ShownPicture base = picture_alone(pixels, base_record);
    if (!has_pixels(frame))
        return base;
    if (!has_pixels(base))
        return frame;
    ShownPicture canvas = canvas_over(base, frame);
    if (!canvas.fits)
        return canvas;
    draw_over(canvas, base, false);
    draw_over(canvas, frame, draws_transparent(shown.method));
    return canvas;
}

// True when now shows every pixel of before as before does (0 where now has
// none); what now shows beyond before's rectangle is not asked.
static bool shows_as(const ShownPicture& now, const ShownPicture& before)
{
    const long shift_x = static_cast<long>(now.x_disp) - before.x_disp;
    const long shift_y = static_cast<long>(now.y_disp) - before.y_disp;
    for (int row = 0; row < before.height; ++row)
        for (int column = 0; column < before.width; ++column)
            if (pixel_at(now, column + shift_x, row + shift_y) != pixel_at(before, column, row))
                return false;
    return true;
}

static bool same_picture(const ShownPicture& first, const ShownPicture& second)
{
    return first.width == second.width && first.height == second.height && first.x_disp == second.x_disp &&
           first.y_disp == second.y_disp && first.pixels == second.pixels;
}

static CutFrame cut_of(const ShownPicture& picture)
{
    return CutFrame{picture.pixels, picture.width, picture.height, picture.x_disp, picture.y_disp};
}

// [SECTION] References

static bool is_reference(const TileLibrary& library, int index)
{
    return library.frames[index].method == METHOD_REFERENCE &&
           library.frame_data[index].size() == static_cast<size_t>(REFERENCE_SIZE);
}

// The 0-based index a reference names (low byte of ref_frame minus 1), whatever it holds.
static int named_index(const TileLibrary& library, int index)
{
    return (read_reference(library.frame_data[index]).ref_frame & 0xFF) - 1;
}

// Points the reference at slot index to target (0-based), keeping its
// placement words and the high byte of ref_frame.
static void point_reference(TileLibrary& library, int index, int target)
{
    FrameReference reference = read_reference(library.frame_data[index]);
    reference.ref_frame = static_cast<uint16_t>((reference.ref_frame & 0xFF00) | (target + 1));
    library.frame_data[index].clear();
    write_reference(reference, library.frame_data[index]);
}

static void copy_frame(TileLibrary& to, int slot, const TileLibrary& from, int index)
{
    store_frame(to, slot, EncodedFrame{from.frames[index], from.frame_data[index]});
}

// [SECTION] One edit

// The new frame sequence as a command lays it out.
struct FrameEdit {
    int count = 0;                           // frames after the edit
    std::array<int, MAX_FRAMES> from{};      // old index of slot i; -1 for the frame the command made
    std::array<int, MAX_FRAMES> moved_to{};  // new index of old frame k; -1 when it goes
    int made = -1;                           // slot of the frame the command made, -1 for none
    EncodedFrame made_frame;                 // that frame, encoded
    int replaced = -1;                       // old index of the frame it replaces: references follow it
    int16_t loop_start = 0;                  // Loop Start after the edit
};

// How the staged library stands while the edit is worked out.
struct Staging {
    const TileLibrary& old;                           // the library before, untouched
    TileLibrary& staged;                              // the library after
    FrameSettings& settings;                          // the settings after
    EncodeScratch& scratch;                           // the encoders'
    const FrameEdit& edit;                            // the layout
    std::array<bool, MAX_FRAMES> keeps{};             // slot i must show what old frame from[i] showed
    std::array<bool, MAX_FRAMES> became_reference{};  // slot i was made a reference by this edit
};

// Every reference of the staged sequence named in the old numbering is
// pointed at the same frame in the new; one whose frame goes takes that
// frame's record and bytes, or refers to the first that did.
static void follow_references(Staging& at)
{
    const FrameEdit& edit = at.edit;
    int first_copy = -1;
    for (int i = 0; i < edit.count; ++i) {
        if (!is_reference(at.staged, i))
            continue;
        const int target = named_index(at.staged, i);
        if (target < 0 || target >= at.old.frame_count)
            continue;  // it names no frame, and goes on naming none
        if (edit.from[i] >= 0 && target == edit.replaced)
            at.keeps[i] = false;  // it shows the new picture
        const int now = edit.moved_to[target];
        if (now >= 0) {
            point_reference(at.staged, i, now);
        } else if (first_copy >= 0) {
            point_reference(at.staged, i, first_copy);
        } else {
            copy_frame(at.staged, i, at.old, target);
            first_copy = i;
            // a copy of a reference goes on naming what that one named
            if (is_reference(at.staged, i)) {
                const int named = named_index(at.staged, i);
                if (named >= 0 && named < at.old.frame_count)
                    point_reference(at.staged, i, edit.moved_to[named] >= 0 ? edit.moved_to[named] : i);
            }
        }
    }
}

// A reference to a frame this edit made a reference refers to what that one refers to.
static void shorten_references(Staging& at)
{
    for (int i = 0; i < at.edit.count; ++i) {
        if (!is_reference(at.staged, i))
            continue;
        const int target = named_index(at.staged, i);
        if (target >= 0 && target < at.edit.count && target != i && at.became_reference[target] &&
            is_reference(at.staged, target))
            point_reference(at.staged, i, named_index(at.staged, target));
    }
}

// The base method of a library played in place: planar when frame 1 is, else run-length.
static int base_method(const TileLibrary& library)
{
    const int shown = resolve_reference(library, 0);
    return shown >= 0 && library.frames[shown].method == METHOD_PLANAR ? METHOD_PLANAR : METHOD_PLANAR_RLE;
}

// A strip's frame 1 that became a reference takes the record and bytes of
// its frame; refused when it does not have a method above 20.
static CoreResult first_frame_of_strip(Staging& at)
{
    const int shown = resolve_reference(at.staged, 0);
    if (is_reference(at.staged, 0) && shown > 0 && !is_reference(at.staged, shown))
        copy_frame(at.staged, 0, at.staged, shown);
    const int method = at.staged.frames[0].method;
    if (method <= 20)
        return result_of(RESULT_FIRST_FRAME_METHOD, ROLE_LIBRARY, method, 1);
    return result_ok();
}

// Frame 1 of a library played in place, whole (16 or 18) and showing the
// picture it is to show: the frame as it is when it does, else encoded from
// that picture as New encodes a base.
static CoreResult first_frame_in_place(Staging& at)
{
    if (!at.keeps[0])
        return result_ok();  // the command made it, as a base
    const ShownPicture wanted = shown_picture(at.old, false, at.edit.from[0]);
    const int shown = resolve_reference(at.staged, 0);
    if (shown >= 0 && !is_reference(at.staged, shown)) {
        const uint8_t method = at.staged.frames[shown].method;
        std::vector<uint8_t> pixels;
        FrameRecord record{};
        decode_library_frame(at.staged, shown, pixels, record);
        if ((method == METHOD_PLANAR || method == METHOD_PLANAR_RLE) &&
            same_picture(picture_alone(pixels, record), wanted)) {
            if (shown != 0)
                copy_frame(at.staged, 0, at.staged, shown);
            return result_ok();
        }
    }
    if (!wanted.fits)
        return result_of(RESULT_FRAME_TOO_WIDE, ROLE_LIBRARY, 1);
    CutFrame frame = cut_of(wanted);
    EncodedFrame encoded{};
    encode_base_frame(frame, base_method(at.old), at.old.info.palette_start, encoded, at.scratch);
    store_frame(at.staged, 0, std::move(encoded));
    return result_ok();
}

// Slot i, which is to show wanted over the new base: encoded as Add encodes a
// frame (method 23), or kept whole should that not show wanted exactly.
static CoreResult encode_again(Staging& at, const FrameSettings& base, int i, const ShownPicture& wanted)
{
    if (!wanted.fits)
        return result_of(RESULT_FRAME_TOO_WIDE, ROLE_LIBRARY, i + 1);
    CutFrame frame = cut_of(wanted);
    EncodedFrame encoded{};
    encode_added_frame(frame, METHOD_DELTA, base, at.staged, i, encoded, at.scratch);
    store_frame(at.staged, i, std::move(encoded));
    if (!shows_as(shown_picture(at.staged, false, i), wanted)) {
        frame = cut_of(wanted);
        encoded = EncodedFrame{};
        encode_planar_rle(frame.pixels, frame.width, frame.height, encoded, at.scratch);
        complete_record(encoded, frame);
        store_frame(at.staged, i, std::move(encoded));
    }
    at.became_reference[i] = is_reference(at.staged, i);
    return result_ok();
}

// Every slot that is to go on showing its picture and does not over the new
// base is encoded again; frames first, then the references.
static CoreResult keep_pictures_over_new_base(Staging& at)
{
    FrameSettings base = at.settings;
    take_base_picture(at.staged, base);
    // references show what their frames show, so the frames come first
    std::array<bool, MAX_FRAMES> references{};
    for (int i = 0; i < at.edit.count; ++i)
        references[i] = is_reference(at.staged, i);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            shorten_references(at);
        for (int i = 1; i < at.edit.count; ++i) {
            if (!at.keeps[i] || references[i] != (pass == 1))
                continue;
            const ShownPicture wanted = shown_picture(at.old, false, at.edit.from[i]);
            if (shows_as(shown_picture(at.staged, false, i), wanted))
                continue;
            CoreResult result = encode_again(at, base, i, wanted);
            if (!result.ok())
                return result;
        }
    }
    return result_ok();
}

// Carries out edit on the workspace, with settings as the command leaves
// them; nothing changes when it refuses.
static CoreResult apply_edit(Workspace& work, FrameEdit& edit, FrameSettings settings)
{
    auto staged = std::make_unique<TileLibrary>(work.library);
    for (int i = 0; i < MAX_FRAMES; ++i)
        store_frame(*staged, i, EncodedFrame{});
    for (int i = 0; i < edit.count; ++i) {
        if (edit.from[i] >= 0)
            copy_frame(*staged, i, work.library, edit.from[i]);
        else
            store_frame(*staged, i, EncodedFrame{edit.made_frame.record, edit.made_frame.data});
    }
    staged->frame_count = static_cast<int16_t>(edit.count);
    staged->loop_start = edit.loop_start;

    Staging at{work.library, *staged, settings, work.scratch, edit};
    for (int i = 0; i < edit.count; ++i)
        at.keeps[i] = edit.from[i] >= 0;
    if (edit.made >= 0)
        at.became_reference[edit.made] = is_reference(*staged, edit.made);
    follow_references(at);

    const bool base_moved = edit.count > 0 && (edit.from[0] != 0 || edit.made == 0);
    if (base_moved) {
        CoreResult result = settings.independent_frames ? first_frame_of_strip(at) : first_frame_in_place(at);
        if (!result.ok())
            return result;
        std::vector<uint8_t> before, after;
        FrameRecord before_record{}, after_record{};
        decode_library_frame(work.library, 0, before, before_record);
        decode_library_frame(*staged, 0, after, after_record);
        const bool base_changed =
            !same_picture(picture_alone(before, before_record), picture_alone(after, after_record));
        if (base_changed && !settings.independent_frames) {
            result = keep_pictures_over_new_base(at);
            if (!result.ok())
                return result;
        }
        take_base_picture(*staged, settings);
    }
    shorten_references(at);

    work.library = std::move(*staged);
    work.settings = std::move(settings);
    return result_ok();
}

// An edit that keeps every frame in its place.
static FrameEdit identity_edit(const TileLibrary& library)
{
    FrameEdit edit;
    edit.count = library.frame_count;
    for (int i = 0; i < edit.count; ++i)
        edit.from[i] = edit.moved_to[i] = i;
    edit.loop_start = library.loop_start;
    return edit;
}

// The edit of a sequence laid out as order (old indexes, -1 for the made frame).
static FrameEdit edit_of_order(const TileLibrary& library, const std::vector<int>& order)
{
    FrameEdit edit;
    edit.count = static_cast<int>(order.size());
    edit.moved_to.fill(-1);
    for (int i = 0; i < edit.count; ++i) {
        edit.from[i] = order[i];
        if (order[i] >= 0)
            edit.moved_to[order[i]] = i;
        else
            edit.made = i;
    }
    edit.loop_start = library.loop_start;
    return edit;
}

static bool frame_in_library(const TileLibrary& library, int frame_number)
{
    return frame_number >= 1 && frame_number <= library.frame_count;
}

// [SECTION] Delete and move

CoreResult flow_delete_frame(Workspace& work, int frame_number)
{
    const TileLibrary& library = work.library;
    if (!frame_in_library(library, frame_number))
        return result_of(RESULT_DECLINED, ROLE_LIBRARY, frame_number);
    std::vector<int> order;
    for (int k = 0; k < library.frame_count; ++k)
        if (k != frame_number - 1)
            order.push_back(k);
    FrameEdit edit = edit_of_order(library, order);
    if (library.loop_start > frame_number && library.loop_start <= library.frame_count)
        --edit.loop_start;
    return apply_edit(work, edit, work.settings);
}

CoreResult flow_cut_frame(Workspace& work)
{
    if (work.library.frame_count <= 0)
        return result_of(RESULT_NO_FRAMES, ROLE_LIBRARY);
    // a moved or inserted frame can have copies before it, which must not be left naming nothing
    return flow_delete_frame(work, work.library.frame_count);
}

CoreResult flow_move_frame(Workspace& work, int frame_number, int position)
{
    const TileLibrary& library = work.library;
    if (!frame_in_library(library, frame_number))
        return result_of(RESULT_DECLINED, ROLE_LIBRARY, frame_number);
    if (!frame_in_library(library, position))
        return result_of(RESULT_DECLINED, ROLE_LIBRARY, position);
    if (frame_number == position)
        return result_ok();
    std::vector<int> order;
    for (int k = 0; k < library.frame_count; ++k)
        if (k != frame_number - 1)
            order.push_back(k);
    order.insert(order.begin() + (position - 1), frame_number - 1);
    FrameEdit edit = edit_of_order(library, order);
    if (library.loop_start >= 1 && library.loop_start <= library.frame_count)
        edit.loop_start = static_cast<int16_t>(edit.moved_to[library.loop_start - 1] + 1);
    return apply_edit(work, edit, work.settings);
}

// [SECTION] Insert and replace

CoreResult flow_insert_room(const TileLibrary& library, int position)
{
    CoreResult result = flow_add_room(library);
    if (!result.ok())
        return result;
    if (position < 1 || position > library.frame_count + 1)
        return result_of(RESULT_DECLINED, ROLE_LIBRARY, position);
    return result_ok();
}

// The method a new frame 1 is offered: the base's own kind.
static int offered_base_method(const Workspace& work)
{
    return work.settings.independent_frames ? METHOD_MAPPED : base_method(work.library);
}

CoreResult flow_insert_open(Workspace& work, const char* path, int position, FrameValues& offered)
{
    CoreResult result = flow_insert_room(work.library, position);
    if (!result.ok())
        return result;
    Picture loaded{};
    result = open_picture_to_cut(path, loaded);
    if (!result.ok())
        return result;
    return flow_insert_take(work, loaded, position, offered);
}

CoreResult flow_insert_take(Workspace& work, Picture& loaded, int position, FrameValues& offered)
{
    CoreResult result = flow_insert_room(work.library, position);
    if (!result.ok())
        return result;
    result = flow_add_take(work, loaded, offered);
    if (!result.ok())
        return result;
    // a strip's frames show alone: a difference frame there would show its differences alone
    if (position == 1 || work.settings.independent_frames)
        offered.method_choice = offered_base_method(work);
    return result_ok();
}

// The frame a command cuts for slot from the pending picture: a base for
// slot 0 (refused when its method would change how the library plays), else
// as Add encodes it against the library as it stands before slot.
static CoreResult encode_cut_frame(Workspace& work, int slot, const FrameValues& values, EncodedFrame& encoded,
                                   FrameSettings& settings, FrameChanges& changes)
{
    CutFrame frame{};
    CoreResult result = cut_frame_window(work, values, slot, frame, changes);
    if (!result.ok())
        return result;
    if (slot == 0) {
        const bool strip = work.settings.independent_frames;
        const bool mapped = values.method_choice == METHOD_MAPPED;
        if (strip != mapped) {
            const int method =
                mapped || values.method_choice == METHOD_PLANAR ? values.method_choice : METHOD_PLANAR_RLE;
            return result_of(RESULT_FIRST_FRAME_METHOD, ROLE_LIBRARY, method, strip ? 1 : 0);
        }
        encode_base_frame(frame, values.method_choice, work.library.info.palette_start, encoded, work.scratch);
    } else {
        encode_added_frame(frame, values.method_choice, work.settings, work.library, slot, encoded, work.scratch);
    }
    keep_frame_settings(settings, values, frame);
    return result_ok();
}

CoreResult flow_insert_finish(Workspace& work, int position, const FrameValues& values)
{
    CoreResult result = flow_insert_room(work.library, position);
    if (!result.ok())
        return result;
    FrameSettings settings = work.settings;
    EncodedFrame encoded{};
    FrameChanges changes{};
    result = encode_cut_frame(work, position - 1, values, encoded, settings, changes);
    if (!result.ok())
        return result;
    const TileLibrary& library = work.library;
    std::vector<int> order;
    for (int k = 0; k < library.frame_count; ++k)
        order.push_back(k);
    order.insert(order.begin() + (position - 1), -1);
    FrameEdit edit = edit_of_order(library, order);
    edit.made_frame = std::move(encoded);
    if (library.loop_start >= position && library.loop_start <= library.frame_count)
        ++edit.loop_start;
    result = apply_edit(work, edit, std::move(settings));
    if (result.ok())
        work.changes = changes;
    return result;
}

CoreResult flow_replace_open(Workspace& work, const char* path, int frame_number, FrameValues& offered)
{
    if (!frame_in_library(work.library, frame_number))
        return result_of(RESULT_DECLINED, ROLE_LIBRARY, frame_number);
    Picture loaded{};
    CoreResult result = open_picture_to_cut(path, loaded);
    if (!result.ok())
        return result;
    return flow_replace_take(work, loaded, frame_number, offered);
}

CoreResult flow_replace_take(Workspace& work, Picture& loaded, int frame_number, FrameValues& offered)
{
    if (!frame_in_library(work.library, frame_number))
        return result_of(RESULT_DECLINED, ROLE_LIBRARY, frame_number);
    CoreResult result = flow_frame_take(work, loaded);
    if (!result.ok())
        return result;
    const TileLibrary& library = work.library;
    const ShownPicture shown = shown_picture(library, work.settings.independent_frames, frame_number - 1);
    offered.cut_x = work.settings.cut_x;
    offered.cut_y = work.settings.cut_y;
    // a frame that shows nothing has no window of its own: the base's, as Add offers
    offered.cut_width = has_pixels(shown) ? shown.width : work.settings.base_width;
    offered.cut_height = has_pixels(shown) ? shown.height : work.settings.base_height;
    offered.disp_x = has_pixels(shown) ? shown.x_disp : work.settings.base_x_disp;
    offered.disp_y = has_pixels(shown) ? shown.y_disp : work.settings.base_y_disp;
    offered.palette_start = work.settings.palette_start;
    const int own = resolve_reference(library, frame_number - 1);
    const bool mapped = own >= 0 && library.frames[own].method == METHOD_MAPPED;
    offered.method_choice = frame_number == 1 || work.settings.independent_frames ? offered_base_method(work)
                            : mapped                                              ? METHOD_MAPPED
                                                                                  : METHOD_DELTA;
    return result_ok();
}

CoreResult flow_replace_finish(Workspace& work, int frame_number, const FrameValues& values)
{
    if (!frame_in_library(work.library, frame_number))
        return result_of(RESULT_DECLINED, ROLE_LIBRARY, frame_number);
    FrameSettings settings = work.settings;
    EncodedFrame encoded{};
    FrameChanges changes{};
    CoreResult result = encode_cut_frame(work, frame_number - 1, values, encoded, settings, changes);
    if (!result.ok())
        return result;
    FrameEdit edit = identity_edit(work.library);
    edit.from[frame_number - 1] = -1;
    edit.made = frame_number - 1;
    edit.made_frame = std::move(encoded);
    edit.replaced = frame_number - 1;
    result = apply_edit(work, edit, std::move(settings));
    if (result.ok())
        work.changes = changes;
    return result;
}
