// Picture import: PNG through libpng, PCX by our own run-length decoder, GIF
// through giflib. A picture is decoded whole when it is opened, so every fault
// is found before a command changes anything, and nothing is given room for
// more pixels than its file can hold.
#include "core/picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/bytes.h"
#include "core/file_io.h"

static const uint8_t png_signature[4] = {0x89, 'P', 'N', 'G'};
static const uint8_t pcx_signature[4] = {0x0A, 0x05, 0x01, 0x08};

constexpr size_t PCX_HEADER_SIZE = 128;
constexpr size_t PCX_PALETTE_SIZE = 768;
constexpr int PCX_LONGEST_RUN = 63;      // a run byte counts 0 to 63 pixels
constexpr int64_t DEFLATE_RATIO = 1032;  // the most bytes a byte of deflate stream gives

static CoreResult too_large()
{
    return result_of(RESULT_PICTURE_TOO_LARGE, ROLE_PICTURE);
}

static bool size_allowed(long width, long height)
{
    return width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE && width * height <= MAX_PICTURE_PIXELS;
}

// "claims W x H pixels, more than its N bytes can hold"
static std::string claim_detail(int64_t width, int64_t height, size_t file_size)
{
    return "claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than its " +
           std::to_string(file_size) + " bytes can hold";
}

// A refusal of a damaged picture, detail saying how.
static CoreResult damaged_picture(ResultCode code, std::string detail)
{
    CoreResult result = result_of(code, ROLE_PICTURE);
    result.detail = std::move(detail);
    return result;
}

// [SECTION] PNG

struct PngSource {
    const uint8_t* bytes;  // the whole file
    size_t size;
    size_t position;
    char message[96];  // libpng's last error
};

static void png_read_memory(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->size - source->position < length)
        png_error(png, "file ends inside the picture");
    std::memcpy(out, source->bytes + source->position, length);
    source->position += length;
}

static void png_fail(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

static void png_warn(png_structp, png_const_charp) {}

struct PngHeader {
    png_uint_32 width, height;
    int bit_depth, color_type, interlace;
};

// Ancillary chunks the import has no use for: libpng skips them unread
// instead of allocating what their lengths claim.
static const png_byte unused_chunks[] = {'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'e', 'X', 'I', 'f', '\0',
                                         'g', 'A', 'M', 'A', '\0', 'h', 'I', 'S', 'T', '\0', 'i', 'C', 'C', 'P', '\0',
                                         'i', 'T', 'X', 't', '\0', 'o', 'F', 'F', 's', '\0', 'p', 'C', 'A', 'L', '\0',
                                         'p', 'H', 'Y', 's', '\0', 's', 'B', 'I', 'T', '\0', 's', 'C', 'A', 'L', '\0',
                                         's', 'P', 'L', 'T', '\0', 's', 'R', 'G', 'B', '\0', 't', 'E', 'X', 't', '\0',
                                         't', 'I', 'M', 'E', '\0', 'z', 'T', 'X', 't', '\0'};

// No chunk can be longer than the file, and no picture wider or higher than
// the import takes.
static void limit_png(png_structp png, size_t file_size)
{
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unused_chunks, sizeof unused_chunks / 5);
    png_set_chunk_malloc_max(png, std::max<size_t>(file_size, 1024));
    png_set_user_limits(png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
}

// The filtered rows libpng must inflate, against what the file's deflate
// streams can give at most.
static bool png_fits_file(png_structp png, png_infop info, const PngHeader& header, size_t file_size)
{
    const int64_t row_bytes = static_cast<int64_t>(png_get_rowbytes(png, info));
    const int64_t needed = (row_bytes + 1) * static_cast<int64_t>(header.height);
    return needed <= DEFLATE_RATIO * static_cast<int64_t>(file_size);
}

// Steps under the error trap hold no C++ objects, so the jump skips no destructor.
static bool png_read_header(png_structp png, png_infop info, PngHeader* header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->bit_depth, &header->color_type,
                 &header->interlace, nullptr, nullptr);
    return true;
}

static bool png_read_pixels(png_structp png, png_infop info, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_packing(png);  // 1, 2 and 4 bits: one index a byte
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// Truecolour and grey samples as 8-bit red, green, blue and alpha: grey is
// widened to RGB, a tRNS colour becomes alpha 0 (compared at full depth, before
// 16-bit samples keep their high byte), and pictures without alpha get 255.
static bool png_read_samples(png_structp png, png_infop info, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

static bool is_magenta(const uint8_t* rgba)
{
    return rgba[0] == MAGENTA.red && rgba[1] == MAGENTA.green && rgba[2] == MAGENTA.blue;
}

// Alpha below 128 and exact magenta are transparent (alpha 0), the rest opaque (255).
static void settle_alpha(std::vector<uint8_t>& rgba)
{
    for (size_t at = 0; at < rgba.size(); at += 4)
        rgba[at + 3] = rgba[at + 3] >= 128 && !is_magenta(&rgba[at]) ? 255 : 0;
}

static CoreResult load_png(std::span<const uint8_t> bytes, Picture& picture)
{
    PngSource source{bytes.data(), bytes.size(), 0, ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, png_fail, png_warn);
    if (!png)
        return result_of(RESULT_PNG_NO_MEMORY, ROLE_PICTURE);
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return result_of(RESULT_PNG_NO_MEMORY, ROLE_PICTURE);
    }
    png_set_read_fn(png, &source, png_read_memory);
    limit_png(png, bytes.size());

    PngHeader header{};
    if (!png_read_header(png, info, &header)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return damaged_picture(RESULT_PNG_ERROR, std::string("libpng: ") + source.message);
    }
    if (!size_allowed(static_cast<long>(header.width), static_cast<long>(header.height))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return too_large();
    }
    if (!png_fits_file(png, info, header, bytes.size())) {
        png_destroy_read_struct(&png, &info, nullptr);
        return damaged_picture(RESULT_PNG_ERROR, claim_detail(header.width, header.height, bytes.size()));
    }

    Picture decoded{};
    decoded.width = static_cast<int16_t>(header.width);
    decoded.height = static_cast<int16_t>(header.height);
    decoded.is_png = true;
    if (header.color_type != PNG_COLOR_TYPE_PALETTE) {
        decoded.truecolor = true;
        decoded.rgba.assign(4 * static_cast<size_t>(header.width) * static_cast<size_t>(header.height), 0);
        std::vector<png_bytep> rows(header.height);
        for (png_uint_32 y = 0; y < header.height; ++y)
            rows[y] = decoded.rgba.data() + 4 * static_cast<size_t>(y) * header.width;
        bool read = png_read_samples(png, info, rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
        if (!read)
            return damaged_picture(RESULT_PNG_ERROR, std::string("libpng: ") + source.message);
        settle_alpha(decoded.rgba);
        decoded.open = true;
        picture = std::move(decoded);
        return result_ok();
    }
    decoded.has_palette = true;
    png_colorp palette = nullptr;
    int palette_length = 0;
    if (png_get_PLTE(png, info, &palette, &palette_length) & PNG_INFO_PLTE)
        for (int i = 0; i < palette_length && i < MAX_COLORS; ++i)
            decoded.colors[i] = RgbTriple{palette[i].red, palette[i].green, palette[i].blue};
    decoded.palette_size = std::clamp(palette_length, 0, MAX_COLORS);
    // tRNS gives entries their alpha; below 128 is transparent, as for truecolour samples
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) & PNG_INFO_tRNS)
        for (int i = 0; i < alpha_count && i < MAX_COLORS; ++i)
            decoded.see_through[i] = alpha[i] < 128;

    decoded.pixels.assign(static_cast<size_t>(header.width) * static_cast<size_t>(header.height), 0);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y)
        rows[y] = decoded.pixels.data() + static_cast<size_t>(y) * header.width;
    bool read = png_read_pixels(png, info, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read)
        return damaged_picture(RESULT_PNG_ERROR, std::string("libpng: ") + source.message);
    decoded.open = true;
    picture = std::move(decoded);
    return result_ok();
}

// [SECTION] PCX

// Decodes one row of bytes_per_line bytes from data at position; false when
// the file ends first. A run reaching past the row's end is cut there.
static bool pcx_decode_row(std::span<const uint8_t> data, size_t& position, uint8_t* row, int bytes_per_line)
{
    int column = 0;
    while (column < bytes_per_line) {
        if (position >= data.size())
            return false;
        uint8_t b = data[position++];
        if (b < 192) {
            row[column++] = b;
            continue;
        }
        if (position >= data.size())
            return false;
        uint8_t value = data[position++];
        for (int count = b & 0x3F; count > 0 && column < bytes_per_line; --count)
            row[column++] = value;
    }
    return true;
}

static CoreResult load_pcx(std::span<const uint8_t> bytes, Picture& picture)
{
    if (bytes.size() < PCX_HEADER_SIZE)
        return result_of(RESULT_PCX_TRUNCATED, ROLE_PICTURE);
    const uint8_t* header = bytes.data();
    long xmin = read_u16le(header + 4), ymin = read_u16le(header + 6);
    long xmax = read_u16le(header + 8), ymax = read_u16le(header + 10);
    int planes = header[65];
    int bytes_per_line = read_u16le(header + 66);
    if (planes > 1)
        return result_of(RESULT_PCX_PLANES, ROLE_PICTURE);
    long width = xmax - xmin + 1, height = ymax - ymin + 1;
    // a plane count of 0 is read as one plane: rows are BytesPerLine bytes either way
    if (width < 1 || height < 1 || bytes_per_line < width)
        return result_of(RESULT_PCX_DAMAGED, ROLE_PICTURE);
    if (!size_allowed(width, height))
        return too_large();
    // a row takes at least a run (two bytes) for each 63 pixels, and one or two bytes for the rest
    const int64_t row_least = 2 * (bytes_per_line / PCX_LONGEST_RUN) + std::min(bytes_per_line % PCX_LONGEST_RUN, 2);
    if (static_cast<int64_t>(PCX_HEADER_SIZE) + row_least * height > static_cast<int64_t>(bytes.size()))
        return damaged_picture(RESULT_PCX_TRUNCATED, claim_detail(width, height, bytes.size()));

    Picture decoded{};
    decoded.width = static_cast<int16_t>(width);
    decoded.height = static_cast<int16_t>(height);
    decoded.is_png = false;
    decoded.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::vector<uint8_t> row(static_cast<size_t>(bytes_per_line));
    size_t position = PCX_HEADER_SIZE;
    for (long y = 0; y < height; ++y) {
        if (!pcx_decode_row(bytes, position, row.data(), bytes_per_line))
            return result_of(RESULT_PCX_TRUNCATED, ROLE_PICTURE);
        std::memcpy(decoded.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), row.data(),
                    static_cast<size_t>(width));
    }
    if (bytes.size() >= PCX_HEADER_SIZE + PCX_PALETTE_SIZE) {
        const uint8_t* palette = bytes.data() + bytes.size() - PCX_PALETTE_SIZE;
        for (int i = 0; i < MAX_COLORS; ++i)
            decoded.colors[i] = RgbTriple{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
        decoded.has_palette = true;
        decoded.palette_size = MAX_COLORS;
    }
    decoded.open = true;
    picture = std::move(decoded);
    return result_ok();
}

// [SECTION] Truecolour pictures as indexes

static uint32_t color_key(const uint8_t* rgba)
{
    return static_cast<uint32_t>(rgba[0]) << 16 | static_cast<uint32_t>(rgba[1]) << 8 | rgba[2];
}

static RgbTriple color_of(uint32_t key)
{
    return RgbTriple{static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)};
}

// Gives every pixel i of picture.rgba the index index_of(colour key, i) or, where
// it is transparent, blank; then drops the samples.
template <typename IndexOf>
static void index_pixels(Picture& picture, uint8_t blank, IndexOf index_of)
{
    const size_t count = picture.rgba.size() / 4;
    picture.pixels.assign(count, blank);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* sample = &picture.rgba[4 * i];
        if (sample[3] != 0)
            picture.pixels[i] = index_of(color_key(sample), i);
    }
    picture.rgba = std::vector<uint8_t>();
    picture.blank = blank;
}

// The distinct colours of pictures, counted with a bit for each of the 2^24
// colours (2 MiB, however many there are), the first of them kept in order.
struct ColorGathering {
    std::vector<uint64_t> seen = std::vector<uint64_t>((size_t{1} << 24) / 64);  // a bit per colour key
    std::vector<uint32_t> order;  // the first MAX_OWN_COLORS + 1 distinct colours, as they first appear
    int distinct = 0;             // all distinct colours
};

static void gather_color(ColorGathering& gathering, uint32_t key)
{
    uint64_t& word = gathering.seen[key >> 6];
    const uint64_t bit = uint64_t{1} << (key & 63);
    if (word & bit)
        return;
    word |= bit;
    ++gathering.distinct;
    if (gathering.order.size() <= static_cast<size_t>(MAX_OWN_COLORS))
        gathering.order.push_back(key);
}

static CoreResult too_many_colors(int distinct)
{
    return result_of(RESULT_TOO_MANY_COLORS, ROLE_PICTURE, distinct);
}

// Each opaque colour's index in the order gathered.
static std::unordered_map<uint32_t, uint8_t> index_of_colors(const ColorGathering& gathering)
{
    std::unordered_map<uint32_t, uint8_t> index;
    for (size_t k = 0; k < gathering.order.size(); ++k)
        index.emplace(gathering.order[k], static_cast<uint8_t>(k));
    return index;
}

// The gathered colours as a palette: those colours, then magenta.
static void set_own_colors(Picture& picture, const std::vector<uint32_t>& order)
{
    picture.colors.fill(RgbTriple{});
    for (size_t k = 0; k < order.size(); ++k)
        picture.colors[k] = color_of(order[k]);
    picture.colors[order.size()] = MAGENTA;
    picture.has_palette = true;
    picture.palette_size = static_cast<int>(order.size()) + 1;
    picture.see_through.fill(false);
}

CoreResult index_own_colors(Picture& picture)
{
    if (!picture.truecolor || !picture.pixels.empty())
        return result_ok();
    // distinct opaque colours in the order they first appear
    ColorGathering gathering;
    for (size_t at = 0; at < picture.rgba.size(); at += 4)
        if (picture.rgba[at + 3] != 0)
            gather_color(gathering, color_key(&picture.rgba[at]));
    const int distinct = gathering.distinct;
    if (distinct > MAX_OWN_COLORS)
        return too_many_colors(distinct);
    set_own_colors(picture, gathering.order);
    // n, the library's colour count, is what the palette start maps to 0
    const uint8_t blank = static_cast<uint8_t>(distinct + (distinct & 1));
    const std::unordered_map<uint32_t, uint8_t> index = index_of_colors(gathering);
    index_pixels(picture, blank, [&](uint32_t key, size_t) { return index.at(key); });
    return result_ok();
}

static bool same_color(const RgbTriple& a, const RgbTriple& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The nearest colour; magenta, the transparent colour's mark (the entry an odd
// colour count rounds up to), is never a target.
static int nearest_color(std::span<const RgbTriple> colors, uint32_t key)
{
    const RgbTriple want = color_of(key);
    int best = 0;
    long best_distance = -1;
    for (size_t k = 0; k < colors.size(); ++k) {
        if (same_color(colors[k], MAGENTA))
            continue;
        const long red = colors[k].red - want.red, green = colors[k].green - want.green,
                   blue = colors[k].blue - want.blue;
        const long distance = red * red + green * green + blue * blue;
        if (best_distance < 0 || distance < best_distance) {
            best = static_cast<int>(k);
            best_distance = distance;
        }
    }
    return best;
}

CoreResult index_onto_colors(Picture& picture, std::span<const RgbTriple> colors, int palette_start)
{
    if (!picture.truecolor || !picture.pixels.empty())
        return result_ok();
    if (std::all_of(colors.begin(), colors.end(), [](const RgbTriple& c) { return same_color(c, MAGENTA); }))
        return result_of(RESULT_NO_COLORS, ROLE_LIBRARY);
    // the last colours looked up, by a hash of their key: bounded however many colours there are
    constexpr size_t CACHE_SIZE = size_t{1} << 16;
    std::vector<uint32_t> cached_key(CACHE_SIZE, 0xFFFFFFFF);
    std::vector<uint8_t> cached_index(CACHE_SIZE, 0);
    std::vector<uint8_t> cached_exact(CACHE_SIZE, 0);
    const uint8_t blank = static_cast<uint8_t>((256 - palette_start) & 0xFF);
    std::vector<uint8_t> changed(picture.rgba.size() / 4, PIXEL_KEPT);
    bool any_changed = false;
    index_pixels(picture, blank, [&](uint32_t key, size_t pixel) {
        const size_t slot = (key * 2654435761u) >> 16 & (CACHE_SIZE - 1);
        if (cached_key[slot] != key) {
            cached_key[slot] = key;
            const int nearest = nearest_color(colors, key);
            cached_index[slot] = static_cast<uint8_t>(nearest);
            cached_exact[slot] = same_color(colors[static_cast<size_t>(nearest)], color_of(key));
        }
        if (!cached_exact[slot]) {
            changed[pixel] = PIXEL_NEAREST;
            any_changed = true;
        }
        return cached_index[slot];
    });
    if (any_changed)
        picture.changed = std::move(changed);
    return result_ok();
}

// [SECTION] GIF

static uint32_t cell_key(uint32_t cell)
{
    return cell & 0xFFFFFF;
}

static bool cell_is_magenta(uint32_t cell)
{
    return cell_key(cell) == (uint32_t{MAGENTA.red} << 16 | uint32_t{MAGENTA.green} << 8 | MAGENTA.blue);
}

static bool cell_is_see_through(uint32_t cell, bool indexes)
{
    return cell == GIF_CLEAR || (!indexes && cell_is_magenta(cell));
}

// A cell's colour as 0xRRGGBB: through the colour map when cells hold its indexes.
static uint32_t cell_color(const GifReader& gif, uint32_t cell)
{
    if (!gif.one_palette)
        return cell_key(cell);
    const size_t index = cell & 0xFF;
    if (index >= gif.palette.size())
        return 0;
    const GifColor& color = gif.palette[index];
    return uint32_t{color.red} << 16 | uint32_t{color.green} << 8 | color.blue;
}

// Nothing is drawn there, or magenta, the transparent colour's mark, is.
static bool cell_shows_nothing(const GifReader& gif, uint32_t cell)
{
    return cell == GIF_CLEAR || cell_is_magenta(cell_color(gif, cell));
}

// Marks the see-through cells in picture.clear; none leaves it empty.
static void mark_clear(const GifReader& gif, bool indexes, Picture& picture)
{
    picture.clear.assign(gif.canvas.size(), 0);
    bool any = false;
    for (size_t i = 0; i < gif.canvas.size(); ++i)
        if (cell_is_see_through(gif.canvas[i], indexes)) {
            picture.clear[i] = 1;
            any = true;
        }
    if (!any)
        picture.clear = std::vector<uint8_t>();
}

// Frames that share the picture's colour map: its indexes, like a palette PNG.
static void gif_palette_frame(const GifReader& gif, Picture& picture)
{
    picture.pixels.resize(gif.canvas.size());
    for (size_t i = 0; i < gif.canvas.size(); ++i)
        picture.pixels[i] = static_cast<uint8_t>(gif.canvas[i] & 0xFF);
    mark_clear(gif, true, picture);
    for (size_t k = 0; k < gif.palette.size() && k < static_cast<size_t>(MAX_COLORS); ++k)
        picture.colors[k] = RgbTriple{gif.palette[k].red, gif.palette[k].green, gif.palette[k].blue};
    picture.has_palette = true;
    picture.palette_size = static_cast<int>(std::min<size_t>(gif.palette.size(), MAX_COLORS));
}

// Frames with colour maps of their own: their colours, like a truecolour PNG.
static void gif_truecolor_frame(const GifReader& gif, Picture& picture)
{
    picture.truecolor = true;
    picture.rgba.resize(4 * gif.canvas.size());
    for (size_t i = 0; i < gif.canvas.size(); ++i) {
        const uint32_t cell = gif.canvas[i];
        picture.rgba[4 * i] = static_cast<uint8_t>(cell >> 16);
        picture.rgba[4 * i + 1] = static_cast<uint8_t>(cell >> 8);
        picture.rgba[4 * i + 2] = static_cast<uint8_t>(cell);
        picture.rgba[4 * i + 3] = cell == GIF_CLEAR ? 0 : 255;
    }
    settle_alpha(picture.rgba);
}

// The same as indexes into the colours of every frame.
static void gif_shared_frame(const GifReader& gif, const std::vector<uint32_t>& order, Picture& picture)
{
    std::unordered_map<uint32_t, uint8_t> index;
    for (size_t k = 0; k < order.size(); ++k)
        index.emplace(order[k], static_cast<uint8_t>(k));
    picture.pixels.assign(gif.canvas.size(), 0);
    picture.clear.assign(gif.canvas.size(), 0);
    for (size_t i = 0; i < gif.canvas.size(); ++i) {
        const auto found = index.find(cell_color(gif, gif.canvas[i]));
        if (cell_shows_nothing(gif, gif.canvas[i]))
            picture.clear[i] = 1;
        else if (found != index.end())
            picture.pixels[i] = found->second;
    }
    set_own_colors(picture, order);
}

// The opaque colours of every composed frame, in the order they first appear.
static CoreResult gather_gif_colors(std::span<const uint8_t> bytes, std::vector<uint32_t>& order)
{
    GifReader gif;
    CoreResult result = gif_open(bytes, MAX_PICTURE_SIDE, MAX_PICTURE_PIXELS, gif);
    ColorGathering gathering;
    while (result.ok() && gif.frames_read < gif.frame_count) {
        result = gif_next_frame(gif);
        for (size_t i = 0; result.ok() && i < gif.canvas.size(); ++i)
            if (!cell_shows_nothing(gif, gif.canvas[i]))
                gather_color(gathering, cell_color(gif, gif.canvas[i]));
    }
    if (!result.ok())
        return result;
    if (gathering.distinct > MAX_OWN_COLORS)
        return too_many_colors(gathering.distinct);
    order = gathering.order;
    return result_ok();
}

static CoreResult gif_rule_serves_all(std::span<const uint8_t> bytes, bool& by_colors);

static CoreResult next_gif_frame(PictureFrames& frames, Picture& picture)
{
    CoreResult result = gif_next_frame(frames.gif);
    if (!result.ok())
        return result;
    Picture decoded{};
    decoded.width = static_cast<int16_t>(frames.gif.width);
    decoded.height = static_cast<int16_t>(frames.gif.height);
    decoded.is_gif = true;
    if (frames.gif.one_palette)
        gif_palette_frame(frames.gif, decoded);
    else if (frames.shared_colors)
        gif_shared_frame(frames.gif, frames.colors, decoded);
    else
        gif_truecolor_frame(frames.gif, decoded);
    decoded.open = true;
    picture = std::move(decoded);
    return result_ok();
}

void palette_to_truecolor(Picture& picture)
{
    if (picture.truecolor)
        return;
    const bool marked = picture.clear.size() == picture.pixels.size();
    picture.rgba.assign(picture.pixels.size() * 4, 0);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const RgbTriple& color = picture.colors[picture.pixels[i]];
        uint8_t* sample = &picture.rgba[4 * i];
        sample[0] = color.red;
        sample[1] = color.green;
        sample[2] = color.blue;
        const bool see_through = picture.see_through[picture.pixels[i]] || same_color(color, MAGENTA);
        sample[3] = see_through || (marked && picture.clear[i] != 0) ? 0 : 255;
    }
    picture.pixels = std::vector<uint8_t>();
    picture.clear = std::vector<uint8_t>();
    picture.truecolor = true;
}

// [SECTION] Opening

static bool has_signature(std::span<const uint8_t> bytes, const uint8_t* signature)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), signature, 4) == 0;
}

CoreResult open_picture_frames(std::span<const uint8_t> bytes, bool shared_colors, PictureFrames& frames)
{
    gif_close(frames.gif);
    frames.bytes = bytes;
    frames.count = 0;
    frames.next = 1;
    frames.shared_colors = false;
    frames.colors.clear();
    if (has_signature(bytes, png_signature) || has_signature(bytes, pcx_signature)) {
        frames.count = 1;
        return result_ok();
    }
    if (!is_gif(bytes))
        return result_of(RESULT_UNSUPPORTED_FORMAT, ROLE_PICTURE);
    CoreResult result = gif_open(bytes, MAX_PICTURE_SIDE, MAX_PICTURE_PIXELS, frames.gif);
    if (!result.ok())
        return result;
    bool by_colors = shared_colors && !frames.gif.one_palette;
    if (shared_colors && frames.gif.one_palette) {
        result = gif_rule_serves_all(bytes, by_colors);
        if (!result.ok())
            return result;
    }
    if (by_colors) {
        result = gather_gif_colors(bytes, frames.colors);
        // frames of one colour map with more colours than fit keep their indexes
        if (result.code == RESULT_TOO_MANY_COLORS && frames.gif.one_palette)
            result = result_ok(), by_colors = false;
        if (!result.ok())
            return result;
        frames.shared_colors = by_colors;
    }
    frames.count = frames.gif.frame_count;
    return result_ok();
}

static CoreResult no_such_frame(int frame, int count)
{
    return result_of(RESULT_NO_SUCH_FRAME, ROLE_PICTURE, frame, count);
}

CoreResult next_picture_frame(PictureFrames& frames, Picture& picture)
{
    if (frames.next > frames.count)
        return no_such_frame(frames.next, frames.count);
    CoreResult result;
    if (is_gif(frames.bytes))
        result = next_gif_frame(frames, picture);
    else if (has_signature(frames.bytes, png_signature))
        result = load_png(frames.bytes, picture);
    else
        result = load_pcx(frames.bytes, picture);
    if (result.ok())
        ++frames.next;
    return result;
}

CoreResult seek_picture_frame(PictureFrames& frames, int frame)
{
    if (frame < frames.next || frame > frames.count)
        return no_such_frame(frame, frames.count);
    // the frames before it are composed, not turned into pictures
    while (frames.next < frame) {
        CoreResult result = gif_next_frame(frames.gif);
        if (!result.ok())
            return result;
        ++frames.next;
    }
    return result_ok();
}

CoreResult load_picture_bytes(std::span<const uint8_t> bytes, Picture& picture, int frame)
{
    PictureFrames frames;
    CoreResult result = open_picture_frames(bytes, false, frames);
    if (result.ok())
        result = seek_picture_frame(frames, frame);
    if (!result.ok())
        return result;
    return next_picture_frame(frames, picture);
}

CoreResult read_picture_file(const char* path, std::vector<uint8_t>& bytes)
{
    return read_file_as(path, ROLE_PICTURE, bytes);
}

CoreResult read_picture_stream(int descriptor, const char* name, std::vector<uint8_t>& bytes)
{
    return read_stream_as(descriptor, name, ROLE_PICTURE, bytes);
}

CoreResult load_picture(const char* path, Picture& picture, int frame)
{
    std::vector<uint8_t> bytes;
    CoreResult result = read_picture_file(path, bytes);
    if (!result.ok())
        return result;
    result = load_picture_bytes(bytes, picture, frame);
    result.path = path;
    return result;
}

int count_library_colors(const RgbTriple* colors)
{
    int n = MAX_OWN_COLORS;
    for (int i = 0; i < MAX_OWN_COLORS; ++i)
        if (same_color(colors[i], MAGENTA)) {
            n = i;
            break;
        }
    return n + (n & 1);
}

// A GIF's see-through pixels take blank.
static void settle_clear(Picture& picture, uint8_t blank)
{
    for (size_t i = 0; i < picture.clear.size() && i < picture.pixels.size(); ++i)
        if (picture.clear[i])
            picture.pixels[i] = blank;
    picture.clear = std::vector<uint8_t>();
    picture.blank = blank;
}

static const char* mask_of(const Picture& picture)
{
    if (picture.is_gif)
        return "*.gif";
    return picture.is_png ? "*.png" : "*.pcx";
}

// [SECTION] The index rule of New

// Which entries of 256 the pixels use (a GIF's see-through ones left out).
using UsedEntries = std::array<bool, MAX_COLORS>;

static void add_used_entries(const Picture& picture, UsedEntries& used)
{
    const bool marked = picture.clear.size() == picture.pixels.size();
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        if (!(marked && picture.clear[i]))
            used[picture.pixels[i]] = true;
}

// Where the index rule puts a palette's colours: first_clear is its first
// magenta or transparent entry among the first 240 and its own (else the
// smaller of the two), count the colours a library takes.
struct IndexRule {
    int first_clear;  // m
    int count;        // m rounded up to even, or the palette's length when it ends before 240 without one
};

static IndexRule index_rule(const Picture& picture)
{
    const int limit = std::min(picture.palette_size, MAX_OWN_COLORS);
    for (int i = 0; i < limit; ++i)
        if (picture.see_through[i] || same_color(picture.colors[i], MAGENTA))
            return IndexRule{i, i + (i & 1)};
    // a palette that ends before 240 ends there; 240 as always
    return IndexRule{limit, limit};
}

// True when an entry's pixels show as the rule means them: entries before m
// keep their colour, and entry m lands on 0 when m is even; magenta at an odd
// m stays a colour of the library and the entry after it, the count, lands
// on 0 (as they always have).
static bool entry_served(const Picture& picture, const IndexRule& rule, int entry)
{
    if (entry < rule.first_clear)
        return true;
    if (entry == rule.count && rule.count > rule.first_clear)
        return true;
    if (entry != rule.first_clear || entry >= std::min(picture.palette_size, MAX_OWN_COLORS))
        return false;
    return rule.first_clear % 2 == 0 || same_color(picture.colors[entry], MAGENTA);
}

static bool rule_serves(const Picture& picture, const IndexRule& rule, const UsedEntries& used)
{
    if (rule.count < 1)
        return false;
    for (int entry = 0; entry < MAX_COLORS; ++entry)
        if (used[entry] && !entry_served(picture, rule, entry))
            return false;
    return true;
}

// Marks the pixels the rule does not serve: kept by index when the picture
// has more colours than a library can take from it.
static void mark_unserved(Picture& picture, const IndexRule& rule)
{
    const bool marked = picture.clear.size() == picture.pixels.size();
    std::vector<uint8_t> changed(picture.pixels.size(), PIXEL_KEPT);
    bool any = false;
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        if (!(marked && picture.clear[i]) && !entry_served(picture, rule, picture.pixels[i])) {
            changed[i] = PIXEL_OUTSIDE;
            any = true;
        }
    if (any)
        picture.changed = std::move(changed);
}

// A palette picture for New by its own colours.
static CoreResult take_palette_for_new(Picture& picture)
{
    if (!picture.has_palette)
        return result_of(RESULT_PCX_NO_PALETTE, ROLE_PICTURE);
    const IndexRule rule = index_rule(picture);
    UsedEntries used{};
    add_used_entries(picture, used);
    if (!rule_serves(picture, rule, used)) {
        Picture by_colors = picture;
        palette_to_truecolor(by_colors);
        CoreResult result = index_own_colors(by_colors);
        if (result.ok()) {
            by_colors.read_by_colors = true;
            by_colors.first_clear_entry = rule.first_clear;
            picture = std::move(by_colors);
            picture.color_count = picture.blank;
            return result_ok();
        }
        // more colours than a library takes: the indexes stay, and what they lose is said
        if (result.code != RESULT_TOO_MANY_COLORS || rule.count < 1)
            return result;
        mark_unserved(picture, rule);
    }
    picture.color_count = rule.count;
    if (!picture.clear.empty())
        settle_clear(picture, static_cast<uint8_t>(rule.count));
    return result_ok();
}

// Whether the index rule serves every frame of a GIF of one colour map
// together; by_colors when it does not, so that New with every frame reads
// them all by their colours.
static CoreResult gif_rule_serves_all(std::span<const uint8_t> bytes, bool& by_colors)
{
    GifReader gif;
    CoreResult result = gif_open(bytes, MAX_PICTURE_SIDE, MAX_PICTURE_PIXELS, gif);
    UsedEntries used{};
    while (result.ok() && gif.frames_read < gif.frame_count) {
        result = gif_next_frame(gif);
        for (size_t i = 0; result.ok() && i < gif.canvas.size(); ++i)
            if (gif.canvas[i] != GIF_CLEAR)
                used[gif.canvas[i] & 0xFF] = true;
    }
    if (!result.ok())
        return result;
    Picture palette{};
    gif_palette_frame(gif, palette);
    by_colors = !rule_serves(palette, index_rule(palette), used);
    return result_ok();
}

// [SECTION] Add by index

// Marks the pixels whose index does not show the picture's colour among the
// library's colours (onto), and makes its transparent entries transparent.
// False when a pixel of a picture with a palette would not show its colour.
static bool index_serves_add(const Picture& picture, const PictureColors& onto)
{
    const uint8_t blank = static_cast<uint8_t>((256 - onto.palette_start) & 0xFF);
    UsedEntries used{};
    add_used_entries(picture, used);
    for (int entry = 0; entry < MAX_COLORS; ++entry) {
        if (!used[entry] || picture.see_through[entry] || entry == blank)
            continue;
        if (static_cast<size_t>(entry) >= onto.colors.size() ||
            (picture.has_palette && !same_color(picture.colors[entry], onto.colors[entry])))
            return false;
    }
    return true;
}

// A palette picture for Add by its indexes: its transparent entries and a
// GIF's see-through pixels take the index that lands on 0, and pixels whose
// index lands on no library colour are marked PIXEL_OUTSIDE.
static void take_palette_by_index(Picture& picture, const PictureColors& onto)
{
    const uint8_t blank = static_cast<uint8_t>((256 - onto.palette_start) & 0xFF);
    const bool marked = picture.clear.size() == picture.pixels.size();
    std::vector<uint8_t> changed(picture.pixels.size(), PIXEL_KEPT);
    bool any = false;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        uint8_t& pixel = picture.pixels[i];
        if ((marked && picture.clear[i]) || picture.see_through[pixel]) {
            pixel = blank;
        } else if (pixel != blank && pixel >= onto.colors.size()) {
            changed[i] = PIXEL_OUTSIDE;
            any = true;
        }
    }
    if (any)
        picture.changed = std::move(changed);
    // a palette sheet's empty cells hold 0; a GIF's hold what its see-through pixels took
    if (marked)
        picture.blank = blank;
    picture.clear = std::vector<uint8_t>();
}

static CoreResult take_for_use(Picture& loaded, PictureUse use, const PictureColors& onto)
{
    if (use == PICTURE_FOR_NEW && onto.colors.empty()) {
        if (loaded.truecolor) {
            CoreResult result = index_own_colors(loaded);
            if (!result.ok())
                return result;
            loaded.color_count = loaded.blank;
        } else {
            CoreResult result = take_palette_for_new(loaded);
            if (!result.ok())
                return result;
        }
        if (loaded.color_count < 1)
            return result_of(RESULT_NO_PICTURE_COLORS, ROLE_PICTURE);
        return result_ok();
    }
    // New onto a master palette maps every picture by the colours it shows
    if (use == PICTURE_FOR_NEW)
        palette_to_truecolor(loaded);
    // a palette picture whose indexes do not show its colours is mapped by them
    if (!loaded.truecolor && loaded.has_palette && !onto.colors.empty() && !index_serves_add(loaded, onto)) {
        palette_to_truecolor(loaded);
        loaded.read_by_colors = true;
    }
    if (loaded.truecolor)
        return index_onto_colors(loaded, onto.colors, onto.palette_start);
    take_palette_by_index(loaded, onto);
    return result_ok();
}

CoreResult take_picture(Picture& current_picture, FrameSettings& frame_settings, Picture& loaded, PictureUse use,
                        const PictureColors& onto)
{
    Picture taken = std::move(loaded);
    CoreResult result = take_for_use(taken, use, onto);
    if (!result.ok()) {
        loaded = std::move(taken);
        return result;
    }
    if (use == PICTURE_FOR_NEW && !onto.colors.empty()) {
        // now a palette picture whose palette is the master palette, every colour of it the library's
        taken.colors = {};
        std::copy(onto.colors.begin(), onto.colors.end(), taken.colors.begin());
        taken.palette_size = static_cast<int>(onto.colors.size());
        taken.see_through.fill(false);
        taken.has_palette = true;
        taken.color_count = static_cast<int>(onto.colors.size());
    }
    current_picture = std::move(taken);
    frame_settings.picture_mask = mask_of(current_picture);
    return result_ok();
}

CoreResult open_picture(Picture& current_picture, FrameSettings& frame_settings, const char* path, PictureUse use,
                        const PictureColors& onto)
{
    Picture loaded{};
    CoreResult result = load_picture(path, loaded);
    if (!result.ok())
        return result;
    result = take_picture(current_picture, frame_settings, loaded, use, onto);
    result.path = path;
    return result;
}

// [SECTION] Windows

void read_picture_window(const Picture& picture, int x, int y, int width, int height, int palette_start,
                         std::vector<uint8_t>& dest)
{
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    dest.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int r = 0; r < height; ++r) {
        long py = static_cast<long>(y) + r;
        if (py < 0 || py >= picture.height)
            continue;
        for (int c = 0; c < width; ++c) {
            long px = static_cast<long>(x) + c;
            if (px < 0 || px >= picture.width)
                continue;
            uint8_t value =
                picture.pixels[static_cast<size_t>(py) * static_cast<size_t>(picture.width) + static_cast<size_t>(px)];
            dest[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)] =
                static_cast<uint8_t>((value + palette_start) & 0xFF);
        }
    }
}

static CoreResult read_current_window(const Picture& current_picture, const FrameSettings& frame_settings,
                                      bool want_png, std::vector<uint8_t>& dest)
{
    if (!current_picture.open || current_picture.is_png != want_png)
        return result_of(RESULT_NO_PICTURE, ROLE_PICTURE);
    read_picture_window(current_picture, frame_settings.cut_x, frame_settings.cut_y, frame_settings.cut_width,
                        frame_settings.cut_height, frame_settings.palette_start, dest);
    return result_ok();
}

CoreResult read_png_window(const Picture& current, const FrameSettings& settings, std::vector<uint8_t>& dest)
{
    return read_current_window(current, settings, true, dest);
}

CoreResult read_pcx_window(const Picture& current, const FrameSettings& settings, std::vector<uint8_t>& dest)
{
    return read_current_window(current, settings, false, dest);
}

void close_picture(Picture& current)
{
    current = Picture{};
}
