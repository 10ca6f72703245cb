// GIF reading: one walk over the records that checks every size and counts
// the frames without decoding, then the frames composed one at a time, so
// that memory holds one screen of cells, never the whole animation.
#include "core/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

// [SECTION] Reading from memory

static int read_source(GifFileType* file, GifByteType* out, int length)
{
    // UserData is the pointer handed to DGifOpen: the local walk in gif_open, gif.source in
    // gif_next_frame. The position never passes the end of the bytes, so this unsigned subtraction
    // cannot wrap.
    auto* source = static_cast<GifSource*>(file->UserData);
    const size_t left = source->bytes.size() - source->position;
    // A length of 0 or less copies nothing. Near the end giflib gets fewer bytes than it asked
    // for, 10 when 255 are wanted and 10 are left, and treats the short read as an error itself.
    const size_t count = std::min(left, static_cast<size_t>(length > 0 ? length : 0));
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

static CoreResult damaged(const std::string& detail)
{
    // Every finding about the file's content shares one result code; only the detail tells them
    // apart.
    CoreResult result = result_of(RESULT_GIF_ERROR, ROLE_PICTURE);
    result.detail = detail;
    return result;
}

static CoreResult giflib_error(int error)
{
    // GifErrorString gives null for a code it does not know, and a std::string must not be built
    // from null, so the bare number is shown then.
    const char* text = GifErrorString(error);
    return damaged(std::string("giflib: ") + (text ? text : "error " + std::to_string(error)));
}

// giflib keeps a copy of every image description it reads; a file of many
// small frames would grow that list without bound.
static void forget_saved_images(GifFileType* file)
{
    // The list and its count must go together, because giflib takes ImageCount as the index of the
    // next entry it stores. file->Image and its colour map are apart from this list and stay
    // usable afterwards.
    GifFreeSavedImages(file);
    file->ImageCount = 0;
}

static void close_file(GifFileType*& file)
{
    // The pointer is taken by reference and set to null, so gif_close followed by the destructor
    // releases the state once.
    if (!file)
        return;
    int error = 0;
    DGifCloseFile(file, &error);
    file = nullptr;
}

bool is_gif(std::span<const uint8_t> bytes)
{
    // The length is tested first; the comparisons after it read bytes 0 to 5.
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0 && (bytes[4] == '7' || bytes[4] == '9') &&
           bytes[5] == 'a';
}

// [SECTION] Walking the records

static std::vector<GifColor> colors_of(const ColorMapObject* map)
{
    // A missing map gives an empty vector, which check_frame reads as "no palette yet".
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
    // A frame without its own map draws with the picture's palette and so cannot disagree with it.
    if (!map)
        return true;
    // A shorter map may still agree, a longer one never does: against a palette of 16, a map of 8
    // equal to its first 8 entries passes, a map of 32 fails even if no pixel uses the rest.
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
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(file, &code, &block) != GIF_OK)
        return file->Error;
    // block[0] is the block's length and the data starts at block + 1. gif_open passes a null
    // control, since its walk needs no transparency or disposal.
    if (control && code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        DGifExtensionToGCB(block[0], block + 1, control);
    // giflib sets block to null at the closing empty sub-block. Stopping earlier would leave the
    // next record to be read from the middle of this one.
    while (block) {
        if (DGifGetExtensionNext(file, &block) != GIF_OK)
            return file->Error;
    }
    return 0;
}

static int skip_image_data(GifFileType* file)
{
    // The compressed blocks are passed over as raw bytes with no LZW decoding, which is what keeps
    // the counting walk cheap. As with extensions, null marks the end.
    int code_size = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(file, &code_size, &block) != GIF_OK)
        return file->Error;
    while (block) {
        if (DGifGetCodeNext(file, &block) != GIF_OK)
            return file->Error;
    }
    return 0;
}

// The next record's type; a file that ends between records, with no
// trailer, ends there (as many writers leave it).
static bool next_record(GifFileType* file, const GifSource& source, GifRecordType& type)
{
    // This is tested before giflib is asked, because giflib would report the missing byte as a
    // read error. A file cut off inside a record still fails in the call that reads that record.
    if (source.position >= source.bytes.size()) {
        type = TERMINATE_RECORD_TYPE;
        return true;
    }
    return DGifGetRecordType(file, &type) == GIF_OK;
}

static CoreResult check_screen(const GifFileType* file, size_t file_size, int max_side, int64_t max_pixels)
{
    // The product needs 64 bits: 65535 x 65535 is 4294836225, more than a 32-bit int holds.
    const int64_t width = file->SWidth, height = file->SHeight;
    if (width < 1 || height < 1)
        return damaged(std::to_string(width) + " x " + std::to_string(height) + " pixels");
    const int64_t pixels = width * height;
    // Passing the caller's limits is "too large"; passing what the file could fill is reported
    // below as damage.
    if (width > max_side || height > max_side || pixels > max_pixels)
        return result_of(RESULT_PICTURE_TOO_LARGE, ROLE_PICTURE);
    // A file of 100 bytes gives 409600, so the floor of 1048576 applies; one of 1000 bytes may
    // claim 4096000 pixels.
    const int64_t fillable = std::max(GIF_SCREEN_FLOOR, GIF_PIXELS_PER_BYTE * static_cast<int64_t>(file_size));
    if (pixels > fillable)
        return damaged(std::to_string(width) + " x " + std::to_string(height) + " pixels, more than its " +
                       std::to_string(file_size) + " bytes can hold");
    return result_ok();
}

static CoreResult check_frame(const GifFileType* file, GifReader& gif, int64_t max_pixels)
{
    // Runs after the image description is read and before frame_count goes up, hence the + 1 for
    // the number shown.
    const GifImageDesc& image = file->Image;
    const int frame = gif.frame_count + 1;
    // A frame may be larger than the screen, as it is clipped only when drawn, so its own size
    // needs a limit too.
    if (static_cast<int64_t>(image.Width) * image.Height > max_pixels)
        return result_of(RESULT_PICTURE_TOO_LARGE, ROLE_PICTURE, frame);
    // Without a global map the first frame's map becomes the palette. If that is missing as well
    // the file is refused below, so a successful gif_open leaves a palette that is not empty.
    if (gif.frame_count == 0 && gif.palette.empty())
        gif.palette = colors_of(image.ColorMap);
    if (gif.palette.empty())
        return damaged("frame " + std::to_string(frame) + " has no colour map");
    // One differing frame turns this off for the whole animation, because cells of earlier frames
    // stay on the canvas and must mean the same as later ones.
    if (!agrees(gif.palette, image.ColorMap))
        gif.one_palette = false;
    return result_ok();
}

CoreResult gif_open(std::span<const uint8_t> bytes, int max_side, int64_t max_pixels, GifReader& gif)
{
    // The reader may have been used before, and its old giflib state reads through gif.source,
    // which is replaced next.
    gif_close(gif);
    gif.source = GifSource{bytes, 0};
    gif.frame_count = 0;
    gif.frames_read = 0;
    gif.one_palette = true;
    gif.canvas = std::vector<uint32_t>();
    gif.saved = std::vector<uint32_t>();
    gif.pending_disposal = DISPOSAL_UNSPECIFIED;
    if (!is_gif(bytes))
        return damaged("not a GIF");
    // The walk has a position of its own, and its giflib state is closed before this local goes
    // out of scope.
    GifSource walk{bytes, 0};
    int error = 0;
    GifFileType* file = DGifOpen(&walk, read_source, &error);
    if (!file)
        return giflib_error(error);
    CoreResult result = check_screen(file, bytes.size(), max_side, max_pixels);
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    gif.palette = colors_of(file->SColorMap);
    // A refused screen starts the loop as done, so no record is read, yet control still reaches
    // close_file below.
    for (bool done = !result.ok(); !done;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (!next_record(file, walk, type)) {
            result = giflib_error(file->Error);
            break;
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            if ((error = read_extension(file, nullptr)) != 0)
                result = giflib_error(error);
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(file) != GIF_OK) {
                result = giflib_error(file->Error);
            } else {
                forget_saved_images(file);
                result = check_frame(file, gif, max_pixels);
                if (result.ok() && (error = skip_image_data(file)) != 0)
                    result = damaged("ends inside frame " + std::to_string(gif.frame_count + 1));
                // The count goes up even for a frame just refused; the reset after the loop takes
                // care of that.
                ++gif.frame_count;
            }
        }
        done = !result.ok();
    }
    close_file(file);
    if (result.ok() && gif.frame_count == 0)
        result = damaged("no frame");
    // With a count of 0, gif_next_frame answers RESULT_NO_PICTURE instead of composing from a
    // refused file.
    if (!result.ok())
        gif.frame_count = 0;
    return result;
}

// [SECTION] Composing frames

struct FrameRect {
    int left, top, width, height;  // on the screen, clipped to it
};

static FrameRect clipped(const GifImageDesc& image, int screen_width, int screen_height)
{
    // Both edges are clamped and the size taken from them. On a screen 100 wide, Left 90 with
    // Width 20 gives 90 to 100, width 10; Left 120 gives 100 to 100, width 0.
    const int left = std::clamp(image.Left, 0, screen_width), top = std::clamp(image.Top, 0, screen_height);
    const int right = std::clamp(image.Left + image.Width, 0, screen_width);
    const int bottom = std::clamp(image.Top + image.Height, 0, screen_height);
    return FrameRect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

static size_t cell_at(const GifReader& gif, int x, int y)
{
    // Both factors are widened before the multiplication, so it is not done in int.
    return static_cast<size_t>(y) * static_cast<size_t>(gif.width) + static_cast<size_t>(x);
}

// What the frame composed last leaves for the next one.
static void apply_disposal(GifReader& gif)
{
    // draw_frame stored this rectangle already clipped, so the rows below stay inside the canvas.
    const FrameRect rect{gif.pending_left, gif.pending_top, gif.pending_width, gif.pending_height};
    // Disposal to background makes the cells clear again; the file's background colour is not
    // used.
    if (gif.pending_disposal == DISPOSE_BACKGROUND) {
        for (int y = 0; y < rect.height; ++y)
            std::fill_n(gif.canvas.begin() + static_cast<std::ptrdiff_t>(cell_at(gif, rect.left, rect.top + y)),
                        rect.width, GIF_CLEAR);
    } else if (gif.pending_disposal == DISPOSE_PREVIOUS) {
        // saved is packed at rect.width cells a row, while the canvas has gif.width cells a row.
        for (int y = 0; y < rect.height; ++y)
            std::copy_n(gif.saved.begin() + static_cast<std::ptrdiff_t>(y) * rect.width, rect.width,
                        gif.canvas.begin() + static_cast<std::ptrdiff_t>(cell_at(gif, rect.left, rect.top + y)));
    }
    // Resetting the mode makes each disposal happen once. Any other mode leaves the canvas as it
    // was.
    gif.pending_disposal = DISPOSAL_UNSPECIFIED;
    gif.saved = std::vector<uint32_t>();
}

static void save_under(GifReader& gif, const FrameRect& rect)
{
    // Must run before the frame draws its first pixel, or the copy would hold the frame itself.
    gif.saved.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height));
    for (int y = 0; y < rect.height; ++y)
        std::copy_n(gif.canvas.begin() + static_cast<std::ptrdiff_t>(cell_at(gif, rect.left, rect.top + y)), rect.width,
                    gif.saved.begin() + static_cast<std::ptrdiff_t>(y) * rect.width);
}

// The cell each pixel value draws: its index, or its colour from the frame's
// map (the picture's palette when it has none; black for an index the map
// does not have).
static std::vector<uint32_t> cells_of_values(const GifReader& gif, const ColorMapObject* map)
{
    // A pixel value is one byte, so 256 entries cover every index draw_frame can look up; entries
    // not set below stay opaque black.
    std::vector<uint32_t> cells(256, GIF_OPAQUE);
    for (uint32_t value = 0; value < 256; ++value) {
        if (gif.one_palette) {
            cells[value] = GIF_OPAQUE | value;
        } else if (map && static_cast<int>(value) < map->ColorCount) {
            // Red 255, green 128, blue 0 becomes 0x01FF8000; the top bit set keeps black apart
            // from GIF_CLEAR.
            const GifColorType& color = map->Colors[value];
            cells[value] = GIF_OPAQUE | uint32_t{color.Red} << 16 | uint32_t{color.Green} << 8 | color.Blue;
        } else if (!map && value < gif.palette.size()) {
            const GifColor& color = gif.palette[value];
            cells[value] = GIF_OPAQUE | uint32_t{color.red} << 16 | uint32_t{color.green} << 8 | color.blue;
        }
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
        const int rows = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (line < rows)
            return starts[pass] + line * steps[pass];
        line -= rows;
    }
    // The four passes together hold exactly height rows, so a line below height has returned
    // before this.
    return height;
}

static CoreResult draw_frame(GifReader& gif, const GraphicsControlBlock& control)
{
    GifFileType* file = gif.file;
    const GifImageDesc image = file->Image;
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : file->SColorMap;
    const FrameRect rect = clipped(image, gif.width, gif.height);
    const std::vector<uint32_t> cells = cells_of_values(gif, map);
    if (control.DisposalMode == DISPOSE_PREVIOUS)
        save_under(gif, rect);
    const std::string where = "ends inside frame " + std::to_string(gif.frames_read + 1);
    // An empty frame still has data in the file, which must be passed over for the next record to
    // be found; it counts as a frame that draws nothing.
    if (image.Width <= 0 || image.Height <= 0) {
        if (skip_image_data(file) != 0)
            return damaged(where);
    }
    // The buffer is as wide as the frame, not the clipped rectangle, because giflib decodes whole
    // lines.
    std::vector<GifPixelType> line(static_cast<size_t>(std::max(image.Width, 0)));
    for (int row = 0; row < image.Height && image.Width > 0; ++row) {
        if (DGifGetLine(file, line.data(), image.Width) != GIF_OK)
            return damaged(where);
        const int y = image.Top + frame_row(row, image.Height, image.Interlace);
        // The test comes after decoding: the lines form one LZW stream, so those off the screen
        // must be read too.
        if (y < rect.top || y >= rect.top + rect.height)
            continue;
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            const int value = line[static_cast<size_t>(x - image.Left)];
            // NO_TRANSPARENT_COLOR is -1, which no byte value equals, so without a transparent
            // index every pixel is drawn.
            if (value != control.TransparentColor)
                gif.canvas[cell_at(gif, x, y)] = cells[static_cast<size_t>(value)];
        }
    }
    // Only noted here; the next gif_next_frame applies it, so the caller can read the finished
    // canvas in between.
    gif.pending_disposal = control.DisposalMode;
    gif.pending_left = rect.left;
    gif.pending_top = rect.top;
    gif.pending_width = rect.width;
    gif.pending_height = rect.height;
    return result_ok();
}

CoreResult gif_next_frame(GifReader& gif)
{
    if (gif.frames_read >= gif.frame_count)
        return result_of(RESULT_NO_PICTURE, ROLE_PICTURE);
    // The first call reads the file again from the start with a second giflib state, which then
    // stays open from frame to frame. It holds the address of gif.source, so the reader must stay
    // where it is.
    if (!gif.file) {
        gif.source.position = 0;
        int error = 0;
        gif.file = DGifOpen(&gif.source, read_source, &error);
        if (!gif.file)
            return giflib_error(error);
        gif.canvas.assign(static_cast<size_t>(gif.width) * static_cast<size_t>(gif.height), GIF_CLEAR);
    } else {
        apply_disposal(gif);
    }
    // Made afresh on each call, so a control block affects only the image that follows it; these
    // values serve a frame that has none.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (!next_record(gif.file, gif.source, type))
            return giflib_error(gif.file->Error);
        if (type == TERMINATE_RECORD_TYPE)
            return damaged("ends before frame " + std::to_string(gif.frames_read + 1));
        if (type == EXTENSION_RECORD_TYPE) {
            const int error = read_extension(gif.file, &control);
            if (error != 0)
                return giflib_error(error);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.file) != GIF_OK)
            return giflib_error(gif.file->Error);
        forget_saved_images(gif.file);
        // On failure frames_read does not go up.
        CoreResult result = draw_frame(gif, control);
        if (!result.ok())
            return result;
        ++gif.frames_read;
        return result_ok();
    }
}

void gif_close(GifReader& gif)
{
    close_file(gif.file);
}

GifReader::~GifReader()
{
    close_file(file);
}
