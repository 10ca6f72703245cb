// GIF reading: one walk over the records that checks every size and finds
// the frames without decoding, then frames decoded from their own places in
// the file, each only as far as the rows read need, and composed only over
// the part of the screen read.
#include "core/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

// [SECTION] Reading from memory

static int read_source(GifFileType* file, GifByteType* out, int length)
{
    // Hands giflib up to length bytes and moves position past them; a length of 0 or less gives 0.
    // With 8 of 10 bytes read, a request for 4 copies 2 and returns 2, which giflib takes as a
    // read error. giflib asks for bytes as it needs them, so position tells where reading stands,
    // and enter_frame can set it to jump to another record.
    auto* source = static_cast<GifSource*>(file->UserData);
    // Compared before subtracting: both are unsigned, so a position past the end would wrap to a
    // huge count.
    const size_t left = source->position < source->bytes.size() ? source->bytes.size() - source->position : 0;
    const size_t count = std::min(left, static_cast<size_t>(length > 0 ? length : 0));
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

static CoreResult damaged(const std::string& detail)
{
    CoreResult result = result_of(RESULT_GIF_ERROR, ROLE_PICTURE);
    result.detail = detail;
    return result;
}

static CoreResult giflib_error(int error)
{
    // GifErrorString gives null for a code it does not know; the bare number then goes into the
    // detail.
    const char* text = GifErrorString(error);
    return damaged(std::string("giflib: ") + (text ? text : "error " + std::to_string(error)));
}

static CoreResult too_large(const std::string& detail, int frame = 0)
{
    CoreResult result = result_of(RESULT_PICTURE_TOO_LARGE, ROLE_PICTURE, frame);
    result.detail = detail;
    return result;
}

// giflib keeps a copy of every image description it reads; a file of many
// small frames would grow that list without bound.
static void forget_saved_images(GifFileType* file)
{
    // giflib stores the next description at index ImageCount of this list, so the count goes back
    // to 0 together with the list; with the old count the next one would be written past a new
    // list of one entry.
    GifFreeSavedImages(file);
    file->ImageCount = 0;
}

// Does nothing for a null file and nulls the caller's pointer, so it can run before a first open,
// before a reopen and again from the destructor.
static void close_file(GifFileType*& file)
{
    if (!file)
        return;
    int error = 0;
    DGifCloseFile(file, &error);
    file = nullptr;
}

bool is_gif(std::span<const uint8_t> bytes)
{
    // The length test comes first because the others read bytes 0 to 5. Both GIF87a and GIF89a
    // pass.
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0 && (bytes[4] == '7' || bytes[4] == '9') &&
           bytes[5] == 'a';
}

static std::string size_text(int64_t width, int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// [SECTION] Walking the records

static std::vector<GifColor> colors_of(const ColorMapObject* map)
{
    // No map gives an empty list, which check_frame takes as a picture that has no palette yet.
    std::vector<GifColor> colors;
    if (!map || !map->Colors)
        return colors;
    for (int i = 0; i < map->ColorCount; ++i)
        colors.push_back(GifColor{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return colors;
}

// A frame's own colour map agrees with the picture's palette when every entry
// it has is the palette's entry of that index.
static bool agrees(const std::vector<GifColor>& palette, const ColorMapObject* map)
{
    // Without a map the frame draws with the shared colours. A 16-entry map agrees with a
    // 256-entry palette when its 16 entries match; a 32-entry map cannot agree with a 16-entry
    // palette, and that size test also keeps the loop inside the palette.
    if (!map)
        return true;
    if (map->ColorCount > static_cast<int>(palette.size()))
        return false;
    for (int i = 0; i < map->ColorCount; ++i)
        if (map->Colors[i].Red != palette[i].red || map->Colors[i].Green != palette[i].green ||
            map->Colors[i].Blue != palette[i].blue)
            return false;
    return true;
}

// Skips an extension's sub-blocks, or gives the graphics control block.
static int read_extension(GifFileType* file, GraphicsControlBlock* control)
{
    // Returns 0 or giflib's error code. A null control means that the extension is only skipped.
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(file, &code, &block) != GIF_OK)
        return file->Error;
    // block[0] is the sub-block's length and its data starts at block + 1, so the length is tested
    // before the four control bytes are parsed.
    if (control && code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        DGifExtensionToGCB(block[0], block + 1, control);
    // giflib sets block to null at the terminator. Reading up to it leaves the source at the next
    // record, which the walk's offsets depend on.
    while (block) {
        if (DGifGetExtensionNext(file, &block) != GIF_OK)
            return file->Error;
    }
    return 0;
}

// Skips a frame's LZW data unread, counting its bytes.
static int skip_image_data(GifFileType* file, int64_t& bytes)
{
    // Adds to bytes rather than setting it. The length bytes themselves are not counted:
    // sub-blocks of 255, 255 and 40 add 550. check_frame_data later holds this count against the
    // pixels claimed.
    int code_size = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(file, &code_size, &block) != GIF_OK)
        return file->Error;
    while (block) {
        bytes += block[0];
        if (DGifGetCodeNext(file, &block) != GIF_OK)
            return file->Error;
    }
    return 0;
}

// The next record's type; a file that ends between records, with no
// trailer, ends there (as many writers leave it).
static bool next_record(GifFileType* file, const GifSource& source, GifRecordType& type)
{
    // Holds only between records: data that runs out inside an extension or a frame still fails in
    // the calls that read those.
    if (source.position >= source.bytes.size()) {
        type = TERMINATE_RECORD_TYPE;
        return true;
    }
    return DGifGetRecordType(file, &type) == GIF_OK;
}

// A side below 1 counts as damage, a screen over the limits as too large. The sides are widened to
// 64 bits because 65535 x 65535 does not fit in 32-bit int.
static CoreResult check_screen_size(const GifFileType* file, int max_side, int64_t max_pixels)
{
    const int64_t width = file->SWidth, height = file->SHeight;
    if (width < 1 || height < 1)
        return damaged(size_text(width, height));
    if (width > max_side || height > max_side || width * height > max_pixels)
        return result_of(RESULT_PICTURE_TOO_LARGE, ROLE_PICTURE);
    return result_ok();
}

// Comments and other extensions hold no pixels: only image data fills a screen.
static CoreResult check_screen_filled(const GifLayout& layout)
{
    // data_bytes is the sum over the frames, so this can run only after the walk. A screen of up
    // to GIF_SCREEN_FLOOR pixels passes however little data there is.
    const int64_t pixels = int64_t{layout.width} * layout.height;
    const int64_t fillable = std::max(GIF_SCREEN_FLOOR, GIF_PIXELS_PER_BYTE * layout.data_bytes);
    if (pixels > fillable)
        return damaged(size_text(layout.width, layout.height) + ", more than its " + std::to_string(layout.data_bytes) +
                       " bytes of image data can fill");
    return result_ok();
}

// Runs after the descriptor is read and before the frame joins layout.frames, hence the number
// size + 1. The pixel limit applies to the frame's own size, even where part of it lies off the
// screen.
static CoreResult check_frame(const GifFileType* file, GifLayout& layout, int64_t max_pixels)
{
    const GifImageDesc& image = file->Image;
    const int frame = static_cast<int>(layout.frames.size()) + 1;
    if (static_cast<int64_t>(image.Width) * image.Height > max_pixels)
        return result_of(RESULT_PICTURE_TOO_LARGE, ROLE_PICTURE, frame);
    // With no screen palette the first frame's map becomes the picture's palette, and later frames
    // are compared with it. Filling it before agrees() runs makes that first frame agree with
    // itself.
    if (layout.frames.empty() && layout.palette.empty())
        layout.palette = colors_of(image.ColorMap);
    if (layout.palette.empty())
        return damaged("frame " + std::to_string(frame) + " has no colour map");
    // One frame that disagrees settles it for the whole picture: the flag is not set back, and
    // cells_of_values then gives colours instead of palette indices for each frame.
    if (!agrees(layout.palette, image.ColorMap))
        layout.one_palette = false;
    return result_ok();
}

// What the frame's data and place allow: no more pixels than its LZW data can
// give, and some of them on the screen.
static CoreResult check_frame_data(const GifLayout& layout, const GifFrame& frame, int number)
{
    // A frame of no pixels passes both tests. One that is partly off the screen passes too, as
    // long as some of it shows.
    const int64_t pixels = int64_t{frame.width} * frame.height;
    if (pixels > GIF_PIXELS_PER_BYTE * frame.data_bytes)
        return damaged("frame " + std::to_string(number) + " claims " + size_text(frame.width, frame.height) +
                       ", more than its " + std::to_string(frame.data_bytes) + " bytes of image data can fill");
    if (pixels > 0 && frame.on_screen.empty())
        return damaged("frame " + std::to_string(number) + " lies wholly outside the " + std::to_string(layout.width) +
                       " x " + std::to_string(layout.height) + " screen");
    return result_ok();
}

// Collects into found and moves it to layout only when the checks have passed, so after a refusal
// the caller's layout is as it was. The file is closed on each path that opened it.
CoreResult gif_walk(std::span<const uint8_t> bytes, int max_side, int64_t max_pixels, GifLayout& layout)
{
    if (!is_gif(bytes))
        return damaged("not a GIF");
    // giflib keeps the address of walk for its reads, so walk has to live until close_file below.
    GifSource walk{bytes, 0};
    int error = 0;
    GifFileType* file = DGifOpen(&walk, read_source, &error);
    if (!file)
        return giflib_error(error);
    // DGifOpen has already read the header and the screen description, so the size and shared
    // palette are known before the first record.
    GifLayout found;
    found.width = file->SWidth;
    found.height = file->SHeight;
    found.palette = colors_of(file->SColorMap);
    found.one_palette = true;
    const PictureRegion screen{0, 0, found.width, found.height};
    CoreResult result = check_screen_size(file, max_side, max_pixels);
    // A graphics control block applies to the next image, so its values wait here until a
    // descriptor arrives and are reset after it. Without the reset a later frame would inherit
    // transparency and disposal.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (bool done = !result.ok(); !done;) {
        // Taken before the record's type byte is read, since enter_frame starts again at that
        // byte.
        const size_t at = walk.position;
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (!next_record(file, walk, type)) {
            result = giflib_error(file->Error);
            break;
        }
        // Bytes after the trailer are not looked at.
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            if ((error = read_extension(file, &control)) != 0)
                result = giflib_error(error);
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(file) != GIF_OK) {
                result = giflib_error(file->Error);
            } else {
                forget_saved_images(file);
                result = check_frame(file, found, max_pixels);
                GifFrame frame;
                frame.offset = at;
                frame.left = file->Image.Left;
                frame.top = file->Image.Top;
                frame.width = file->Image.Width;
                frame.height = file->Image.Height;
                frame.interlaced = file->Image.Interlace;
                frame.disposal = control.DisposalMode;
                frame.transparent = control.TransparentColor;
                // The part of the frame on the screen: on a screen 100 wide, a frame at left 90
                // and 20 wide keeps x 90 to 99. Composing and the drawn region use this part,
                // while decoding still needs the full width.
                frame.on_screen = intersect(PictureRegion{frame.left, frame.top, frame.width, frame.height}, screen);
                const int number = static_cast<int>(found.frames.size()) + 1;
                // The data is skipped only for a frame that passed check_frame. Skipping also
                // brings the source to the next record, and the byte count has to be complete
                // before check_frame_data uses it.
                if (result.ok() && skip_image_data(file, frame.data_bytes) != 0)
                    result = damaged("ends inside frame " + std::to_string(number));
                if (result.ok())
                    result = check_frame_data(found, frame, number);
                found.data_bytes += frame.data_bytes;
                // Added even when a check has just failed; the loop then ends and found is
                // dropped.
                found.frames.push_back(frame);
                control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            }
        }
        done = !result.ok();
    }
    close_file(file);
    if (result.ok() && found.frames.empty())
        result = damaged("no frame");
    if (result.ok())
        result = check_screen_filled(found);
    if (result.ok())
        layout = std::move(found);
    return result;
}

// The smallest rectangle around the on-screen parts of the first count frames; a count above the
// number of frames takes them all. Parts spanning x 10 to 19 and 40 to 59 give left 10 and width
// 50.
PictureRegion gif_drawn_region(const GifLayout& layout, int count)
{
    // Starts inside out, left at the far edge and right at 0, so the first part sets all four
    // sides. If none does, right stays at or below left and the result is empty.
    int left = layout.width, top = layout.height, right = 0, bottom = 0;
    for (int k = 0; k < count && k < static_cast<int>(layout.frames.size()); ++k) {
        const PictureRegion& rect = layout.frames[static_cast<size_t>(k)].on_screen;
        if (rect.empty())
            continue;
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.right());
        bottom = std::max(bottom, rect.bottom());
    }
    if (right <= left || bottom <= top)
        return PictureRegion{};
    return PictureRegion{left, top, right - left, bottom - top};
}

// [SECTION] Decoding frames

GifDecoder::~GifDecoder()
{
    close_file(file);
}

// May be called again to start over: the old file is closed and the work count returns to 0. The
// decoder keeps the address of layout, which must outlive it, and giflib keeps the address of
// decoder.source, so an open decoder must stay where it is in memory.
CoreResult gif_decoder_open(GifDecoder& decoder, const GifLayout& layout, std::span<const uint8_t> bytes)
{
    close_file(decoder.file);
    decoder.layout = &layout;
    decoder.source = GifSource{bytes, 0};
    decoder.work = 0;
    int error = 0;
    decoder.file = DGifOpen(&decoder.source, read_source, &error);
    if (!decoder.file)
        return giflib_error(error);
    return result_ok();
}

// Counts pixels over all frames read since the count was last set to 0. read_frame_rows calls it
// before decoding a line, so the line that would pass GIF_WORK_LIMIT is not decoded; reaching the
// limit exactly is allowed.
CoreResult gif_add_work(GifDecoder& decoder, int64_t cells, int frame)
{
    decoder.work += cells;
    if (decoder.work <= GIF_WORK_LIMIT)
        return result_ok();
    return too_large("frames up to " + std::to_string(frame) + " need more than " + std::to_string(GIF_WORK_LIMIT) +
                     " pixels decoded");
}

// Reads the descriptor of frame index (from 0) where the walk found it; its
// LZW data comes next, whatever was left of the frame read before.
static CoreResult enter_frame(GifDecoder& decoder, int index)
{
    const GifFrame& frame = decoder.layout->frames[static_cast<size_t>(index)];
    // Jumping works because DGifGetImageDesc sets up giflib's LZW state afresh, so a frame left
    // half read does no harm to the next.
    decoder.source.position = frame.offset;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(decoder.file, &type) != GIF_OK || type != IMAGE_DESC_RECORD_TYPE ||
        DGifGetImageDesc(decoder.file) != GIF_OK)
        return giflib_error(decoder.file->Error);
    forget_saved_images(decoder.file);
    return result_ok();
}

// The cell each pixel value of the entered frame draws: its index, or its
// colour from the frame's map (the picture's palette when it has none; black
// for an index the map does not have). Magenta, the transparent colour's
// mark, shows nothing.
static std::vector<uint32_t> cells_of_values(const GifDecoder& decoder)
{
    // Call after enter_frame, which makes Image.ColorMap the map of this frame. The table has 256
    // cells so that a pixel byte can index it without a range test.
    const GifLayout& layout = *decoder.layout;
    const ColorMapObject* map = decoder.file->Image.ColorMap ? decoder.file->Image.ColorMap : decoder.file->SColorMap;
    std::vector<uint32_t> cells(256, GIF_OPAQUE);
    for (uint32_t value = 0; value < 256; ++value) {
        uint32_t color = 0;
        if (layout.one_palette) {
            cells[value] = GIF_OPAQUE | value;
            continue;
        }
        if (map && static_cast<int>(value) < map->ColorCount) {
            const GifColorType& entry = map->Colors[value];
            color = uint32_t{entry.Red} << 16 | uint32_t{entry.Green} << 8 | entry.Blue;
        } else if (!map && value < layout.palette.size()) {
            // Reached when neither the frame nor the screen has a map: the palette then came from
            // the first frame.
            const GifColor& entry = layout.palette[value];
            color = uint32_t{entry.red} << 16 | uint32_t{entry.green} << 8 | entry.blue;
        }
        // The cell is 0xRRGGBB with the opaque mark. Magenta goes without the mark but is still
        // written to the canvas, so it replaces what lies beneath, whereas a frame's transparent
        // index leaves that alone.
        cells[value] = color == 0xFF00FF ? color : GIF_OPAQUE | color;
    }
    return cells;
}

// Rows of an interlaced frame come in four passes: every 8th from 0, every
// 8th from 4, every 4th from 2, every 2nd from 1.
static int frame_row(int line, int height, bool interlaced)
{
    if (!interlaced)
        return line;
    static constexpr int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // Rounds up the rows in a pass. A frame too low for the pass's first row gives 0, as
        // height 3 does in the second pass, which starts at row 4.
        const int rows = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (line < rows)
            return starts[pass] + line * steps[pass];
        line -= rows;
    }
    return height;
}

// Decodes lines of the entered frame (number from 1) from next_line on,
// until each of its rows on screen rows row_begin to row_end - 1 has been
// handed to put(y, values); the lines after them are not decoded.
template <typename Put>
static CoreResult read_frame_rows(GifDecoder& decoder, const GifFrame& frame, int number, int& next_line, int row_begin,
                                  int row_end, Put put)
{
    const int first = std::max(row_begin, frame.top), last = std::min(row_end, frame.top + frame.height);
    int needed = std::max(0, last - first);
    if (needed == 0 || frame.width <= 0)
        return result_ok();
    std::vector<GifPixelType> line(static_cast<size_t>(frame.width));
    while (needed > 0 && next_line < frame.height) {
        // The full frame width is charged and decoded, even for a row not wanted, because LZW data
        // can be read only in sequence.
        CoreResult result = gif_add_work(decoder, frame.width, number);
        if (!result.ok())
            return result;
        if (DGifGetLine(decoder.file, line.data(), frame.width) != GIF_OK)
            return damaged("ends inside frame " + std::to_string(number));
        const int y = frame.top + frame_row(next_line, frame.height, frame.interlaced);
        // next_line belongs to the caller, so a later call can go on from the line after the last
        // one decoded.
        ++next_line;
        if (y >= first && y < last) {
            put(y, line.data());
            --needed;
        }
    }
    return result_ok();
}

// [SECTION] Composing frames

static size_t cell_at(const GifComposer& composer, int x, int y)
{
    // The canvas covers just the region, so x and y must lie inside it. With a region at 10, 20
    // and 30 wide, cell 12, 21 is at 1 * 30 + 2 = 32.
    return static_cast<size_t>(y - composer.region.y) * static_cast<size_t>(composer.region.width) +
           static_cast<size_t>(x - composer.region.x);
}

// Call before gif_compose_next; calling it again starts over at the first frame with an empty
// canvas. The area is tested after clipping to the screen and before the canvas is allocated.
CoreResult gif_compose_open(GifComposer& composer, const GifLayout& layout, std::span<const uint8_t> bytes,
                            PictureRegion region)
{
    region = intersect(region, PictureRegion{0, 0, layout.width, layout.height});
    if (region.area() > GIF_COMPOSE_LIMIT)
        return too_large("frames cover " + size_text(region.width, region.height) + ", more than " +
                         std::to_string(GIF_COMPOSE_LIMIT) + " can be composed");
    composer.region = region;
    composer.canvas.assign(static_cast<size_t>(region.area()), GIF_CLEAR);
    composer.composed = 0;
    composer.pending_disposal = DISPOSAL_UNSPECIFIED;
    composer.pending = PictureRegion{};
    composer.saved = std::vector<uint32_t>();
    return gif_decoder_open(composer.decoder, layout, bytes);
}

// What the frame composed last leaves for the next one.
static void apply_disposal(GifComposer& composer)
{
    // Runs when the next frame begins, not when its own frame ends, so between calls the canvas
    // still shows that frame for gif_compose_emit. Background disposal clears to nothing instead
    // of painting a background colour; other modes leave the canvas as it is.
    const PictureRegion& rect = composer.pending;
    if (composer.pending_disposal == DISPOSE_BACKGROUND) {
        for (int y = rect.y; y < rect.bottom(); ++y)
            std::fill_n(composer.canvas.begin() + static_cast<std::ptrdiff_t>(cell_at(composer, rect.x, y)), rect.width,
                        GIF_CLEAR);
    } else if (composer.pending_disposal == DISPOSE_PREVIOUS) {
        for (int y = rect.y; y < rect.bottom(); ++y)
            std::copy_n(composer.saved.begin() + static_cast<std::ptrdiff_t>(y - rect.y) * rect.width, rect.width,
                        composer.canvas.begin() + static_cast<std::ptrdiff_t>(cell_at(composer, rect.x, y)));
    }
    // Unmarked at once because saved is released here: a second run must not copy from an empty
    // buffer.
    composer.pending_disposal = DISPOSAL_UNSPECIFIED;
    composer.saved = std::vector<uint32_t>();
}

// Keeps the canvas under rect, packed row after row without gaps, as apply_disposal reads it back.
// It must run after the previous frame's disposal and before the new frame is drawn.
static void save_under(GifComposer& composer, const PictureRegion& rect)
{
    composer.saved.resize(static_cast<size_t>(rect.area()));
    for (int y = rect.y; y < rect.bottom(); ++y)
        std::copy_n(composer.canvas.begin() + static_cast<std::ptrdiff_t>(cell_at(composer, rect.x, y)), rect.width,
                    composer.saved.begin() + static_cast<std::ptrdiff_t>(y - rect.y) * rect.width);
}

// Composes one frame onto the canvas, in file order, as each frame builds on what the earlier ones
// left. Past the last frame it gives RESULT_NO_PICTURE and leaves the canvas alone.
CoreResult gif_compose_next(GifComposer& composer)
{
    const GifLayout& layout = *composer.decoder.layout;
    const int index = composer.composed;
    if (index >= static_cast<int>(layout.frames.size()))
        return result_of(RESULT_NO_PICTURE, ROLE_PICTURE);
    apply_disposal(composer);
    const GifFrame& frame = layout.frames[static_cast<size_t>(index)];
    const PictureRegion rect = intersect(frame.on_screen, composer.region);
    if (frame.disposal == DISPOSE_PREVIOUS)
        save_under(composer, rect);
    // A frame that misses the region is not decoded, but still counts as composed.
    if (!rect.empty()) {
        CoreResult result = enter_frame(composer.decoder, index);
        if (!result.ok())
            return result;
        const std::vector<uint32_t> cells = cells_of_values(composer.decoder);
        int next_line = 0;
        result = read_frame_rows(composer.decoder, frame, index + 1, next_line, rect.y, rect.bottom(),
                                 [&](int y, const GifPixelType* values) {
                                     uint32_t* row = composer.canvas.data() + cell_at(composer, rect.x, y);
                                     // values starts at the frame's left edge: for frame.left 10
                                     // and rect.x 25 the first 15 pixels are passed over. Since
                                     // rect lies inside the frame, the offset is never negative.
                                     const GifPixelType* from = values + (rect.x - frame.left);
                                     for (int c = 0; c < rect.width; ++c)
                                         if (from[c] != frame.transparent)
                                             row[c] = cells[from[c]];
                                 });
        if (!result.ok())
            return result;
    }
    // Noted only once the frame is drawn; after a failure composed still names the frame that
    // failed.
    composer.pending_disposal = frame.disposal;
    composer.pending = rect.empty() ? PictureRegion{} : rect;
    ++composer.composed;
    return result_ok();
}

// Hands the cells of row y from want_left to want_right - 1 that lie outside
// the run inside (from inside_left, inside_width wide) to sink as nothing.
static void clear_around(CellSink& sink, int y, int want_left, int want_right, int inside_left, int inside_width)
{
    // For want 0 to 99 and an inside run of 20 from 30, cells 0 to 29 and 50 to 99 are cleared. A
    // width of 0 clears the whole row, and inside_left is then not used.
    if (inside_width <= 0) {
        sink.clear(y, want_left, 1, want_right - want_left);
        return;
    }
    if (inside_left > want_left)
        sink.clear(y, want_left, 1, inside_left - want_left);
    if (want_right > inside_left + inside_width)
        sink.clear(y, inside_left + inside_width, 1, want_right - inside_left - inside_width);
}

// Hands over each wanted cell once, either from the canvas or as nothing where want reaches beyond
// the region. It leaves the composer unchanged, so it can be called repeatedly between frames.
void gif_compose_emit(const GifComposer& composer, const PictureRegion& want, CellSink& sink)
{
    if (want.empty())
        return;
    const PictureRegion inside = intersect(want, composer.region);
    for (int y = want.y; y < want.bottom(); ++y) {
        const bool row_inside = !inside.empty() && y >= inside.y && y < inside.bottom();
        clear_around(sink, y, want.x, want.right(), inside.x, row_inside ? inside.width : 0);
        if (row_inside)
            sink.cells(y, inside.x, 1, composer.canvas.data() + cell_at(composer, inside.x, y), inside.width);
    }
}

// Reads the first frame straight to sink without a canvas, keeping the decoder open between calls
// so that reading downwards does not start over each time. layout needs at least one frame, which
// gif_walk ensures. Unlike gif_compose_emit it hands over nothing for cells outside the screen.
CoreResult gif_first_frame_rows(GifFirstFrame& first, const GifLayout& layout, std::span<const uint8_t> bytes,
                                const PictureRegion& wanted, CellSink& sink)
{
    const PictureRegion region = intersect(wanted, PictureRegion{0, 0, layout.width, layout.height});
    if (region.empty())
        return result_ok();
    const GifFrame& frame = layout.frames.front();
    const PictureRegion rect = intersect(frame.on_screen, region);
    first.decoder.work = 0;  // each region read is bounded on its own
    if (!rect.empty()) {
        // Opened when first needed and then kept, so later calls with the same first must pass the
        // same layout and bytes.
        if (!first.decoder.file) {
            CoreResult opened = gif_decoder_open(first.decoder, layout, bytes);
            if (!opened.ok())
                return opened;
            first.next_line = -1;
        }
        // lines still to come hold the rows wanted only in a frame stored top to bottom
        const bool continues = first.next_line >= 0 && !frame.interlaced && frame.top + first.next_line <= rect.y;
        if (!continues) {
            CoreResult entered = enter_frame(first.decoder, 0);
            if (!entered.ok())
                return entered;
            first.next_line = 0;
        }
        const std::vector<uint32_t> cells = cells_of_values(first.decoder);
        std::vector<uint32_t> row(static_cast<size_t>(rect.width));
        CoreResult result = read_frame_rows(
            first.decoder, frame, 1, first.next_line, rect.y, rect.bottom(), [&](int y, const GifPixelType* values) {
                // Nothing lies beneath the first frame, so a transparent pixel becomes GIF_CLEAR
                // instead of being passed over. row is reused for each line.
                const GifPixelType* from = values + (rect.x - frame.left);
                for (int c = 0; c < rect.width; ++c)
                    row[static_cast<size_t>(c)] = from[c] == frame.transparent ? GIF_CLEAR : cells[from[c]];
                clear_around(sink, y, region.x, region.right(), rect.x, rect.width);
                sink.cells(y, rect.x, 1, row.data(), rect.width);
            });
        if (!result.ok()) {
            first.next_line = -1;  // giflib's state after a fault is not gone on with
            return result;
        }
    }
    // The rows above and below the frame come after the decoded ones, so sink does not get its
    // rows in order from top to bottom.
    for (int y = region.y; y < region.bottom(); ++y)
        if (rect.empty() || y < rect.y || y >= rect.bottom())
            sink.clear(y, region.x, 1, region.width);
    return result_ok();
}
