// Picture import: PNG through libpng, PCX by our own run-length decoder, GIF
// through giflib. Each decoder hands its pixels on as cells, a run of a row
// at a time and only as far down as the reader needs. A picture decoded whole
// keeps them all; one read as it is cut keeps what the rules of New and Add
// learn of its colours, and then the region cut. Nothing is given room for
// more pixels than its file's image data can give.
#include "core/picture.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "core/bytes.h"
#include "core/file_io.h"

// has_signature compares exactly four bytes, so both arrays must stay four long. For a PNG this
// only picks the decoder; libpng checks the rest of its signature itself.
static const uint8_t png_signature[4] = {0x89, 'P', 'N', 'G'};
static const uint8_t pcx_signature[4] = {0x0A, 0x05, 0x01, 0x08};

constexpr size_t PCX_HEADER_SIZE = 128;
constexpr size_t PCX_PALETTE_SIZE = 768;
constexpr int PCX_LONGEST_RUN = 63;      // a run byte counts 0 to 63 pixels
constexpr int64_t DEFLATE_RATIO = 1032;  // the most bytes a byte of deflate stream gives
constexpr int NOTHING = 256;             // the entry of a cell that shows nothing
constexpr uint32_t MAGENTA_KEY = 0xFF00FF;

static CoreResult too_large()
{
    return result_of(RESULT_PICTURE_TOO_LARGE, ROLE_PICTURE);
}

// Both sides are compared before they are multiplied, so the product is never formed from an
// oversized side. Only upper bounds are tested here. The loaders later narrow both sides to
// int16_t, which relies on MAX_PICTURE_SIDE fitting that type.
static bool size_allowed(long width, long height)
{
    return width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE && width * height <= MAX_PICTURE_PIXELS;
}

// "claims W x H pixels, more than its N bytes (of image data) can hold"
static std::string claim_detail(int64_t width, int64_t height, int64_t bytes, const char* what = "bytes")
{
    return "claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than its " +
           std::to_string(bytes) + " " + what + " can hold";
}

// A refusal of a damaged picture, detail saying how.
static CoreResult damaged_picture(ResultCode code, std::string detail)
{
    CoreResult result = result_of(code, ROLE_PICTURE);
    result.detail = std::move(detail);
    return result;
}

static bool has_signature(std::span<const uint8_t> bytes, const uint8_t* signature)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), signature, 4) == 0;
}

static bool same_color(const RgbTriple& a, const RgbTriple& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

static uint32_t key_of(const RgbTriple& color)
{
    return uint32_t{color.red} << 16 | uint32_t{color.green} << 8 | color.blue;
}

static RgbTriple color_of(uint32_t key)
{
    return RgbTriple{static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)};
}

// The position of pixel (x, y) when a picture's pixels are taken rows from the
// top, each left to right; base orders frames one after another.
static int64_t position_of(int64_t base, int width, int x, int y)
{
    return base + static_cast<int64_t>(y) * width + x;
}

// [SECTION] PNG

struct PngSource {
    const uint8_t* bytes;  // the whole file
    size_t size;
    // Next byte to hand out. It never passes size, so size - position cannot wrap.
    size_t position;
    // Lives in load_png's frame, not inside libpng, so the text can still be read after the read
    // struct is destroyed.
    char message[96];  // libpng's last error
};

// The read callback libpng calls for every piece of the file. It must deliver exactly length bytes
// or not return at all; png_error leaves through png_fail. The test subtracts instead of adding
// position and length, since that sum could wrap.
static void png_read_memory(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->size - source->position < length)
        png_error(png, "file ends inside the picture");
    std::memcpy(out, source->bytes + source->position, length);
    source->position += length;
}

// libpng requires its error function never to return. The message is copied first, cut to fit the
// buffer, then the jump lands in the setjmp of whichever reading step is running, which returns
// false.
static void png_fail(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// With no warning function libpng prints warnings to stderr; this empty one keeps them quiet, and
// reading goes on.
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
    // With a count of 0 this call sets the rule for chunks libpng does not know. The next one
    // names known chunks, five bytes each: four letters and a null. PLTE and tRNS are not in that
    // list because the import reads them.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unused_chunks, sizeof unused_chunks / 5);
    // The floor gives a very small file a workable limit, and keeps the value from being 0, which
    // libpng takes as no limit.
    png_set_chunk_malloc_max(png, std::max<size_t>(file_size, 1024));
    // A side over the limit fails inside png_read_header as a libpng error. The size_allowed test
    // after it is what catches two permitted sides whose product is too large.
    png_set_user_limits(png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
}

// The bytes of the file's IDAT chunks: the image data that fills its rows
// (text and other chunks fill none).
static int64_t png_image_data_bytes(std::span<const uint8_t> bytes)
{
    int64_t total = 0;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
                                static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        const size_t left = bytes.size() - at - 8;
        if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0)
            total += std::min<int64_t>(length, static_cast<int64_t>(left));
        if (length > left)
            break;
        at += 12 + static_cast<size_t>(length);
    }
    return total;
}

// The filtered rows libpng must inflate, against what the image data's
// deflate streams can give at most.
static bool png_fits_data(png_structp png, png_infop info, const PngHeader& header, int64_t data_bytes)
{
    const int64_t row_bytes = static_cast<int64_t>(png_get_rowbytes(png, info));
    const int64_t needed = (row_bytes + 1) * static_cast<int64_t>(header.height);
    return needed <= DEFLATE_RATIO * data_bytes;
}

// Steps under the error trap hold no C++ objects, so the jump skips no destructor.
static bool png_read_header(png_structp png, png_infop info, PngHeader* header)
{
    // setjmp gives 0 when the trap is set and 1 when png_fail jumps back. The header is written
    // through a pointer, so nothing in this frame has to survive the jump.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->bit_depth, &header->color_type,
                 &header->interlace, nullptr, nullptr);
    return true;
}

// Palette rows as one index a byte; truecolour and grey samples as 8-bit red,
// green, blue and alpha: grey is widened to RGB, a tRNS colour becomes alpha
// 0 (compared at full depth, before 16-bit samples keep their high byte), and
// pictures without alpha get 255. An interlaced picture's passes come as
// they are stored, each row of a pass its own columns.
static bool png_start_rows(png_structp png, png_infop info, bool palette)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (palette) {
        png_set_packing(png);
    } else {
        png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    return true;
}

static bool png_next_row(png_structp png, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

static bool png_finish(png_structp png)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_end(png, nullptr);
    return true;
}

// One read of a PNG through libpng, released when it goes; never moved once
// begun (libpng keeps a pointer to source).
struct PngReader {
    PngSource source{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngHeader header{};
    PngReader() = default;
    ~PngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};

static CoreResult libpng_error(const PngReader& reader)
{
    return damaged_picture(RESULT_PNG_ERROR, std::string("libpng: ") + reader.source.message);
}

// Reads and checks the header: no picture larger than the import takes or
// than its image data can fill.
static CoreResult png_begin(PngReader& reader, std::span<const uint8_t> bytes)
{
    reader.source = PngSource{bytes.data(), bytes.size(), 0, ""};
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader.source, png_fail, png_warn);
    if (!reader.png)
        return result_of(RESULT_PNG_NO_MEMORY, ROLE_PICTURE);
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return result_of(RESULT_PNG_NO_MEMORY, ROLE_PICTURE);
    png_set_read_fn(reader.png, &reader.source, png_read_memory);
    limit_png(reader.png, bytes.size());
    if (!png_read_header(reader.png, reader.info, &reader.header))
        return libpng_error(reader);
    const PngHeader& header = reader.header;
    if (!size_allowed(static_cast<long>(header.width), static_cast<long>(header.height)))
        return too_large();
    const int64_t data_bytes = png_image_data_bytes(bytes);
    if (!png_fits_data(reader.png, reader.info, header, data_bytes))
        return damaged_picture(RESULT_PNG_ERROR,
                               claim_detail(header.width, header.height, data_bytes, "bytes of image data"));
    return result_ok();
}

// What the header tells of the picture: its size, palette and tRNS.
static void png_header_picture(const PngReader& reader, Picture& picture)
{
    picture.width = static_cast<int16_t>(reader.header.width);
    picture.height = static_cast<int16_t>(reader.header.height);
    picture.is_png = true;
    if (reader.header.color_type != PNG_COLOR_TYPE_PALETTE) {
        picture.truecolor = true;
        return;
    }
    picture.has_palette = true;
    png_colorp palette = nullptr;
    int palette_length = 0;
    if (png_get_PLTE(reader.png, reader.info, &palette, &palette_length) & PNG_INFO_PLTE)
        for (int i = 0; i < palette_length && i < MAX_COLORS; ++i)
            picture.colors[i] = RgbTriple{palette[i].red, palette[i].green, palette[i].blue};
    picture.palette_size = std::clamp(palette_length, 0, MAX_COLORS);
    // tRNS gives entries their alpha; below 128 is transparent, as for truecolour samples
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    if (png_get_tRNS(reader.png, reader.info, &alpha, &alpha_count, nullptr) & PNG_INFO_tRNS)
        for (int i = 0; i < alpha_count && i < MAX_COLORS; ++i)
            picture.see_through[i] = alpha[i] < 128;
}

// [SECTION] PCX

struct PcxHeader {
    int width = 0, height = 0;
    int bytes_per_line = 0;
    bool has_palette = false;  // the file is long enough to end in a 256-colour palette
};

static CoreResult pcx_header(std::span<const uint8_t> bytes, PcxHeader& pcx)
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
        return damaged_picture(RESULT_PCX_TRUNCATED, claim_detail(width, height, static_cast<int64_t>(bytes.size())));
    pcx.width = static_cast<int>(width);
    pcx.height = static_cast<int>(height);
    pcx.bytes_per_line = bytes_per_line;
    pcx.has_palette = bytes.size() >= PCX_HEADER_SIZE + PCX_PALETTE_SIZE;
    return result_ok();
}

static void pcx_header_picture(std::span<const uint8_t> bytes, const PcxHeader& pcx, Picture& picture)
{
    picture.width = static_cast<int16_t>(pcx.width);
    picture.height = static_cast<int16_t>(pcx.height);
    picture.is_png = false;
    if (pcx.has_palette) {
        const uint8_t* palette = bytes.data() + bytes.size() - PCX_PALETTE_SIZE;
        for (int i = 0; i < MAX_COLORS; ++i)
            picture.colors[i] = RgbTriple{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
        picture.has_palette = true;
        picture.palette_size = MAX_COLORS;
    }
}

// Decodes one row of bytes_per_line bytes from data at position; false when
// the file ends first. A run reaching past the row's end is cut there.
static bool pcx_decode_row(std::span<const uint8_t> data, size_t& position, uint8_t* row, int bytes_per_line)
{
    int column = 0;
    while (column < bytes_per_line) {
        if (position >= data.size())
            return false;
        // Bytes below 192 are single pixels; from 192 up, the low six bits count how often the
        // next byte repeats. 0xC5 0x07 gives five pixels of 7, and the value 200 has to be stored
        // as a run of one, 0xC1 0xC8.
        uint8_t b = data[position++];
        if (b < 192) {
            row[column++] = b;
            continue;
        }
        if (position >= data.size())
            return false;
        uint8_t value = data[position++];
        // With three columns left, a run of ten writes three pixels and the other seven are
        // dropped; the next row starts at the next byte. A count of 0 writes nothing but still
        // uses up two bytes, so the loop always moves on.
        for (int count = b & 0x3F; count > 0 && column < bytes_per_line; --count)
            row[column++] = value;
    }
    return true;
}

// [SECTION] Colours gathered as they first appear

// The distinct opaque colours of a picture, counted with a bit for each of
// the 2^24 colours (2 MiB, however many there are), the first
// MAX_OWN_COLORS + 1 of them kept with where they first appear. Positions
// come in order within a run; a run starting before the last one ended (an
// interlaced picture's next pass, or the next frame) starts a new run, in
// which each colour's first position is looked up once.
class ColorGathering {
public:
    static constexpr int KEPT = MAX_OWN_COLORS + 1;
    static constexpr int NOT_KEPT = -2;  // gather's answer for a colour seen first in its run but not kept

    // Ends the run: the next pixels start another even if their positions go on.
    void new_run()
    {
        if (!started_)
            return;
        runs_ = true;
        if (run_seen_.empty())
            run_seen_.resize(seen_.size());
        std::fill(run_seen_.begin(), run_seen_.end(), 0);
    }

    // Notes the first position of a run of pixels handed on together.
    void begin(int64_t position)
    {
        if (started_ && position < last_)
            new_run();
        started_ = true;
    }

    // Counts key at position: its id (from 0, in the order first seen) the
    // first time the run shows it, -1 after, NOT_KEPT for a colour beyond those kept.
    int gather(uint32_t key, int64_t position)
    {
        last_ = position;
        std::vector<uint64_t>& in_run = runs_ ? run_seen_ : seen_;
        uint64_t& word = in_run[key >> 6];
        const uint64_t bit = uint64_t{1} << (key & 63);
        if (word & bit)
            return -1;
        word |= bit;
        if (runs_) {
            uint64_t& ever = seen_[key >> 6];
            if (!(ever & bit)) {
                ever |= bit;
                ++distinct_;
            }
        } else {
            ++distinct_;
        }
        const auto found = ids_.find(key);
        if (found != ids_.end()) {
            first_[static_cast<size_t>(found->second)] = std::min(first_[static_cast<size_t>(found->second)], position);
            return found->second;
        }
        if (static_cast<int>(keys_.size()) >= KEPT)
            return NOT_KEPT;
        const int id = static_cast<int>(keys_.size());
        ids_.emplace(key, id);
        keys_.push_back(key);
        first_.push_back(position);
        return id;
    }

    // The id of a colour gathered, NOT_KEPT for one not kept.
    int id_of(uint32_t key) const
    {
        const auto found = ids_.find(key);
        return found == ids_.end() ? NOT_KEPT : found->second;
    }

    int distinct() const
    {
        return distinct_;
    }

    uint32_t key(int id) const
    {
        return keys_[static_cast<size_t>(id)];
    }

    // The kept colours by id.
    const std::vector<uint32_t>& keys() const
    {
        return keys_;
    }

    // The kept colours' ids by where they first appear.
    std::vector<int> ids_in_order() const
    {
        std::vector<int> order(keys_.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<int>(k);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return first_[static_cast<size_t>(a)] < first_[static_cast<size_t>(b)]; });
        return order;
    }

private:
    std::vector<uint64_t> seen_ = std::vector<uint64_t>((size_t{1} << 24) / 64);  // a bit per colour key
    std::vector<uint64_t> run_seen_;                                              // the same within a run
    bool runs_ = false, started_ = false;
    int64_t last_ = 0;
    std::unordered_map<uint32_t, int> ids_;
    std::vector<uint32_t> keys_;
    std::vector<int64_t> first_;
    int distinct_ = 0;
};

// A picture's opaque colours: the first MAX_OWN_COLORS + 1 in the order they
// first appear, and how many there are.
struct ColorsFound {
    std::vector<uint32_t> order;
    int distinct = 0;
};

static ColorsFound colors_found(const ColorGathering& gathering)
{
    ColorsFound found;
    found.distinct = gathering.distinct();
    for (int id : gathering.ids_in_order())
        found.order.push_back(gathering.key(id));
    return found;
}

// [SECTION] What a picture's pixels show

// What the rules of New and Add need to know of a whole picture (or composed
// frame): where each palette entry first shows, or its colours.
struct PixelFacts {
    // each entry's first position, -1 where none shows it; NOTHING: the first
    // cell that shows nothing. Of a GIF of colours read frame by frame, by
    // colour id (the order they first appear over all frames).
    std::array<int64_t, 257> first_at;
    ColorsFound colors;         // a picture of colours
    bool colors_known = false;  // colors gathered (a frame surveyed alone)
    PixelFacts()
    {
        first_at.fill(-1);
    }
};

static void note_first(int64_t& first, int64_t position)
{
    if (first < 0 || position < first)
        first = position;
}

// Surveys cells into facts: entries (palette) or colours (through gathering).
class SurveySink : public CellSink {
public:
    SurveySink(int width, int64_t base, bool entries, ColorGathering* gathering, bool by_id, PixelFacts& facts)
        : width_(width), base_(base), entries_(entries), gathering_(gathering), by_id_(by_id), facts_(facts)
    {}

    void cells(int y, int x, int step, const uint32_t* cells, int count) override
    {
        if (count <= 0)
            return;
        int64_t position = position_of(base_, width_, x, y);
        if (!entries_)
            gathering_->begin(position);
        // a run of one cell shows nothing its first does not
        if (count > 1 && std::memcmp(cells, cells + 1, sizeof(uint32_t) * static_cast<size_t>(count - 1)) == 0)
            count = 1;
        for (int i = 0; i < count; ++i, position += step) {
            const uint32_t cell = cells[i];
            // a cell like the one before it in the run shows nothing new
            if (i > 0 && cell == cells[i - 1])
                continue;
            if (!cell_shows(cell)) {
                note_first(facts_.first_at[NOTHING], position);
            } else if (entries_) {
                note_first(facts_.first_at[cell & 0xFF], position);
            } else {
                const int id = gathering_->gather(cell & CELL_VALUE, position);
                if (by_id_ && id >= 0 && id < 256)
                    note_first(facts_.first_at[static_cast<size_t>(id)], position);
            }
        }
    }

    void clear(int y, int x, int, int count) override
    {
        if (count > 0)
            note_first(facts_.first_at[NOTHING], position_of(base_, width_, x, y));
    }

private:
    int width_;
    int64_t base_;
    bool entries_;
    ColorGathering* gathering_;
    bool by_id_;
    PixelFacts& facts_;
};

// Hands every cell to two sinks.
class TeeSink : public CellSink {
public:
    TeeSink(CellSink& first, CellSink& second) : first_(first), second_(second) {}
    void cells(int y, int x, int step, const uint32_t* cells, int count) override
    {
        first_.cells(y, x, step, cells, count);
        second_.cells(y, x, step, cells, count);
    }
    void clear(int y, int x, int step, int count) override
    {
        first_.clear(y, x, step, count);
        second_.clear(y, x, step, count);
    }

private:
    CellSink& first_;
    CellSink& second_;
};

// Calls put(at, cell) for each cell of a run that lies in region, at its
// place in region, row after row.
template <typename Put>
static void cells_in(const PictureRegion& region, int y, int x, int step, const uint32_t* cells, int count, Put put)
{
    if (y < region.y || y >= region.bottom() || count <= 0)
        return;
    // the first cell at or right of the region's left edge, and the first past its right
    int first = x >= region.x ? 0 : (region.x - x + step - 1) / step;
    int end = x >= region.right() ? 0 : std::min(count, (region.right() - x + step - 1) / step);
    const size_t row = static_cast<size_t>(y - region.y) * static_cast<size_t>(region.width);
    for (int i = first; i < end; ++i)
        put(row + static_cast<size_t>(x + i * step - region.x), cells ? cells[i] : CELL_CLEAR);
}

// [SECTION] The file of a picture read as it is cut

enum PictureFormat { FORMAT_PNG, FORMAT_PCX, FORMAT_GIF };

// A PNG's rows in turn, kept between one region and the next.
struct PngRows {
    std::unique_ptr<PngReader> reader;
    bool palette = false, interlaced = false;
    int next_row = 0;  // rows above it are passed (a picture stored top to bottom)
    std::vector<uint8_t> row;
    std::vector<uint32_t> cells;
    // cells holds uniform_columns cells of uniform_cell alone
    bool uniform = false;
    uint32_t uniform_cell = 0;
    int uniform_columns = 0;
};

// A PCX's rows in turn.
struct PcxRows {
    bool started = false;
    size_t position = 0;
    int next_row = 0;
    std::vector<uint8_t> row;
    std::vector<uint32_t> cells;
};

// Codes of a region kept while a picture's colours are surveyed, settled
// into indexes once the rules have chosen how it is read: a palette entry,
// NOTHING, or (a picture of colours) its colour's id.
struct KeptCodes {
    static constexpr uint16_t NOT_KEPT = 0xFFFE;  // a colour beyond those gathered
    PictureRegion region;
    std::vector<uint16_t> codes;
    bool by_id = false;
    int frame = 0;               // the frame they are of
    std::vector<uint32_t> keys;  // by_id: each id's colour
};

struct PictureSource {
    std::vector<uint8_t> owned;      // the file, when the source holds it (opened by path)
    std::span<const uint8_t> bytes;  // the file
    PictureFormat format = FORMAT_PNG;
    Picture header;  // what the header tells, no pixels
    PcxHeader pcx;
    GifLayout gif;
    int last_frame = 1;  // frames to be read, from 1: what their pixels show is found for all of them at once
    // New with every frame: each frame in the colours of all of them
    bool shared = false;
    ColorsFound shared_colors;
    ColorsFound all_colors;                  // a GIF of colours: the colours of every frame surveyed
    std::array<int, 256> shared_of_entry{};  // a GIF of one colour map: each entry's colour's place, or NOTHING
    int frames = 1;                          // frames the picture holds
    // what each (composed) frame shows, once surveyed, by its number; of
    // every frame surveyed together, where each entry first shows
    std::map<int, PixelFacts> facts;
    std::array<int64_t, 256> all_first{};
    KeptCodes kept;  // of the last frame surveyed alone
    // decoding kept from one region to the next
    PngRows png_rows;
    PcxRows pcx_rows;
    GifFirstFrame first;
    GifComposer composer;
    bool composer_ready = false;
};

// [SECTION] Decoding regions

static CoreResult png_rows_on(PictureSource& source, const PictureRegion& region, bool to_end, CellSink& sink)
{
    PngRows& rows = source.png_rows;
    const int width = source.header.width, height = source.header.height;
    const bool continues = rows.reader && !rows.interlaced && rows.next_row <= region.y && !to_end;
    if (!continues) {
        rows.reader = std::make_unique<PngReader>();
        CoreResult result = png_begin(*rows.reader, source.bytes);
        if (!result.ok())
            return result;
        rows.palette = rows.reader->header.color_type == PNG_COLOR_TYPE_PALETTE;
        rows.interlaced = rows.reader->header.interlace != PNG_INTERLACE_NONE;
        if (!png_start_rows(rows.reader->png, rows.reader->info, rows.palette))
            return libpng_error(*rows.reader);
        rows.row.assign(png_get_rowbytes(rows.reader->png, rows.reader->info), 0);
        rows.cells.assign(static_cast<size_t>(width), 0);
        rows.uniform = false;
        rows.next_row = 0;
    }
    // one row of a pass (step columns apart from start) as cells
    const size_t sample_bytes = rows.palette ? 1 : 4;
    auto cell_at = [&](int c) {
        if (rows.palette)
            return CELL_OPAQUE | rows.row[static_cast<size_t>(c)];
        const uint8_t* sample = &rows.row[4 * static_cast<size_t>(c)];
        const uint32_t key = uint32_t{sample[0]} << 16 | uint32_t{sample[1]} << 8 | sample[2];
        // alpha below 128 and exact magenta are transparent
        return sample[3] >= 128 && key != MAGENTA_KEY ? CELL_OPAQUE | key : key;
    };
    auto hand_on = [&](int y, int start, int step, int columns) {
        if (y < region.y || y >= region.bottom())
            return;
        // a row of one colour (as a picture of one colour is) is made once: the cells hold it already
        const size_t bytes = sample_bytes * static_cast<size_t>(columns);
        const bool uniform =
            columns > 1 && std::memcmp(rows.row.data(), rows.row.data() + sample_bytes, bytes - sample_bytes) == 0;
        const uint32_t first = cell_at(0);
        if (!uniform || !rows.uniform || rows.uniform_cell != first || rows.uniform_columns < columns) {
            for (int c = 0; c < columns; ++c)
                rows.cells[static_cast<size_t>(c)] = uniform ? first : cell_at(c);
            rows.uniform = uniform;
            rows.uniform_cell = first;
            rows.uniform_columns = columns;
        }
        sink.cells(y, start, step, rows.cells.data(), columns);
    };
    PngReader& reader = *rows.reader;
    if (!rows.interlaced) {
        const int end = to_end ? height : std::min(region.bottom(), height);
        for (; rows.next_row < end; ++rows.next_row) {
            if (!png_next_row(reader.png, rows.row.data()))
                return libpng_error(reader);
            hand_on(rows.next_row, 0, 1, width);
        }
    } else {
        for (int pass = 0; pass < 7; ++pass) {
            const int pass_rows = static_cast<int>(PNG_PASS_ROWS(static_cast<png_uint_32>(height), pass));
            const int pass_columns = static_cast<int>(PNG_PASS_COLS(static_cast<png_uint_32>(width), pass));
            if (pass_rows == 0 || pass_columns == 0)
                continue;
            for (int r = 0; r < pass_rows; ++r) {
                if (!png_next_row(reader.png, rows.row.data()))
                    return libpng_error(reader);
                hand_on(static_cast<int>(PNG_ROW_FROM_PASS_ROW(r, pass)), static_cast<int>(PNG_PASS_START_COL(pass)),
                        1 << PNG_PASS_COL_SHIFT(pass), pass_columns);
            }
        }
        rows.next_row = height;
    }
    if (to_end && !png_finish(reader.png))
        return libpng_error(reader);
    return result_ok();
}

// The same; a read that failed is not gone on with (libpng's state after an error is not).
static CoreResult png_rows(PictureSource& source, const PictureRegion& region, bool to_end, CellSink& sink)
{
    CoreResult result = png_rows_on(source, region, to_end, sink);
    if (!result.ok())
        source.png_rows.reader.reset();
    return result;
}

static CoreResult pcx_rows(PictureSource& source, const PictureRegion& region, bool to_end, CellSink& sink)
{
    PcxRows& rows = source.pcx_rows;
    const PcxHeader& pcx = source.pcx;
    if (!rows.started || rows.next_row > region.y) {
        rows.started = true;
        rows.position = PCX_HEADER_SIZE;
        rows.next_row = 0;
        rows.row.assign(static_cast<size_t>(pcx.bytes_per_line), 0);
        rows.cells.assign(static_cast<size_t>(pcx.width), 0);
    }
    const int end = to_end ? pcx.height : std::min(region.bottom(), pcx.height);
    for (; rows.next_row < end; ++rows.next_row) {
        if (!pcx_decode_row(source.bytes, rows.position, rows.row.data(), pcx.bytes_per_line)) {
            rows.started = false;
            return result_of(RESULT_PCX_TRUNCATED, ROLE_PICTURE);
        }
        if (rows.next_row < region.y)
            continue;
        for (int c = 0; c < pcx.width; ++c)
            rows.cells[static_cast<size_t>(c)] = CELL_OPAQUE | rows.row[static_cast<size_t>(c)];
        sink.cells(rows.next_row, 0, 1, rows.cells.data(), pcx.width);
    }
    return result_ok();
}

// Composed frame (from 2) over region, on a canvas of the part of it that
// frames 1 to the last to be read draw on: kept for the next frame and for
// other regions inside it.
static CoreResult gif_frame_rows(PictureSource& source, int frame, const PictureRegion& region, CellSink& sink)
{
    const int last = std::max(frame, source.last_frame);
    const PictureRegion want = intersect(region, gif_drawn_region(source.gif, last));
    GifComposer& composer = source.composer;
    const bool reuse = source.composer_ready && composer.region.contains(want) && composer.composed <= frame;
    if (!reuse) {
        source.composer_ready = false;
        CoreResult result = gif_compose_open(composer, source.gif, source.bytes, want);
        if (!result.ok())
            return result;
        source.composer_ready = true;
    }
    while (composer.composed < frame) {
        CoreResult result = gif_compose_next(composer);
        if (!result.ok()) {
            source.composer_ready = false;
            return result;
        }
    }
    gif_compose_emit(composer, region, sink);
    return result_ok();
}

// Hands the cells of region (cut at the picture) of frame to sink, decoding
// only the rows down to its last, or with to_end every row (a picture surveyed
// whole, so that faults anywhere in it are found).
static CoreResult decode_region(PictureSource& source, int frame, PictureRegion region, bool to_end, CellSink& sink)
{
    region = intersect(region, PictureRegion{0, 0, source.header.width, source.header.height});
    if (region.empty() && !to_end)
        return result_ok();
    switch (source.format) {
    case FORMAT_PNG: return png_rows(source, region, to_end, sink);
    case FORMAT_PCX: return pcx_rows(source, region, to_end, sink);
    case FORMAT_GIF:
        if (frame == 1)
            return gif_first_frame_rows(source.first, source.gif, source.bytes, region, sink);
        return gif_frame_rows(source, frame, region, sink);
    }
    return result_ok();
}

// [SECTION] Opening a file

static CoreResult open_source(std::span<const uint8_t> bytes, std::shared_ptr<PictureSource>& opened)
{
    auto source = std::make_shared<PictureSource>();
    source->bytes = bytes;
    Picture& header = source->header;
    if (has_signature(bytes, png_signature)) {
        source->format = FORMAT_PNG;
        PngReader reader;
        CoreResult result = png_begin(reader, bytes);
        if (!result.ok())
            return result;
        png_header_picture(reader, header);
    } else if (has_signature(bytes, pcx_signature)) {
        source->format = FORMAT_PCX;
        CoreResult result = pcx_header(bytes, source->pcx);
        if (!result.ok())
            return result;
        pcx_header_picture(bytes, source->pcx, header);
    } else if (is_gif(bytes)) {
        source->format = FORMAT_GIF;
        CoreResult result = gif_walk(bytes, MAX_PICTURE_SIDE, MAX_PICTURE_PIXELS, source->gif);
        if (!result.ok())
            return result;
        const GifLayout& gif = source->gif;
        header.width = static_cast<int16_t>(gif.width);
        header.height = static_cast<int16_t>(gif.height);
        header.is_gif = true;
        if (gif.one_palette) {
            for (size_t k = 0; k < gif.palette.size() && k < static_cast<size_t>(MAX_COLORS); ++k)
                header.colors[k] = RgbTriple{gif.palette[k].red, gif.palette[k].green, gif.palette[k].blue};
            header.has_palette = true;
            header.palette_size = static_cast<int>(std::min<size_t>(gif.palette.size(), MAX_COLORS));
        } else {
            header.truecolor = true;
        }
    } else {
        return result_of(RESULT_UNSUPPORTED_FORMAT, ROLE_PICTURE);
    }
    header.open = true;
    const int count = source->format == FORMAT_GIF ? static_cast<int>(source->gif.frames.size()) : 1;
    source->frames = count;
    opened = std::move(source);
    return result_ok();
}

static int frame_count(const PictureSource& source)
{
    return source.frames;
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

// Frame (from 1) of source as a picture with nothing of its pixels.
static Picture frame_picture(const std::shared_ptr<PictureSource>& source, int frame)
{
    Picture picture = source->header;
    if (source->shared) {
        // a palette picture of the colours of every frame
        picture.truecolor = false;
        set_own_colors(picture, source->shared_colors.order);
    }
    picture.frame = frame;
    return picture;
}

// [SECTION] Surveying what frames show

// A GIF of one colour map: the colour a cell's entry shows (black past its map).
static uint32_t entry_key(const GifLayout& gif, int entry)
{
    if (entry >= static_cast<int>(gif.palette.size()))
        return 0;
    const GifColor& color = gif.palette[static_cast<size_t>(entry)];
    return uint32_t{color.red} << 16 | uint32_t{color.green} << 8 | color.blue;
}

// Composes every frame up to source.last_frame over the part of the screen
// they draw on (frame 1 alone is read straight), each surveyed whole; of a
// GIF of colours, gathers the colours of them all too.
static CoreResult survey_gif_frames(PictureSource& source)
{
    const GifLayout& gif = source.gif;
    const int last = std::clamp(source.last_frame, 1, frame_count(source));
    const PictureRegion screen{0, 0, gif.width, gif.height};
    GifComposer composer;
    if (last > 1) {
        CoreResult result = gif_compose_open(composer, gif, source.bytes, gif_drawn_region(gif, last));
        if (!result.ok())
            return result;
    }
    ColorGathering gathering;
    source.all_first.fill(-1);
    for (int k = 1; k <= last; ++k) {
        PixelFacts facts;
        gathering.new_run();
        SurveySink survey(gif.width, (k - 1) * screen.area(), gif.one_palette, &gathering, true, facts);
        CoreResult result;
        if (last == 1) {
            result = decode_region(source, 1, screen, true, survey);
        } else {
            result = gif_compose_next(composer);
            if (result.ok())
                result = gif_add_work(composer.decoder, composer.region.area() + screen.height, k);
            if (result.ok())
                gif_compose_emit(composer, screen, survey);
        }
        if (!result.ok())
            return result;
        for (int e = 0; e < 256 && gif.one_palette; ++e)
            if (facts.first_at[static_cast<size_t>(e)] >= 0)
                note_first(source.all_first[static_cast<size_t>(e)], facts.first_at[static_cast<size_t>(e)]);
        // no library takes more frames: those after are gathered, not kept
        if (k <= MAX_FRAMES)
            source.facts[k] = std::move(facts);
    }
    if (!gif.one_palette)
        source.all_colors = colors_found(gathering);
    return result_ok();
}

// The colours of every frame surveyed, in the order they first appear over
// them (positions run on from frame to frame): of a GIF of one colour map
// through its entries, each entry's place among them kept.
static void gather_shared_colors(PictureSource& source)
{
    const GifLayout& gif = source.gif;
    ColorsFound& shared = source.shared_colors;
    if (!gif.one_palette) {
        shared = source.all_colors;
        return;
    }
    const std::array<int64_t, 256>& first = source.all_first;
    std::vector<int> entries;
    for (int e = 0; e < 256; ++e)
        if (first[static_cast<size_t>(e)] >= 0)
            entries.push_back(e);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](int a, int b) { return first[static_cast<size_t>(a)] < first[static_cast<size_t>(b)]; });
    shared = ColorsFound{};
    for (int e : entries) {
        const uint32_t key = entry_key(gif, e);
        if (key != MAGENTA_KEY && std::find(shared.order.begin(), shared.order.end(), key) == shared.order.end())
            shared.order.push_back(key);
    }
    shared.distinct = static_cast<int>(shared.order.size());
    source.shared_of_entry.fill(NOTHING);
    for (int e = 0; e < 256; ++e) {
        const uint32_t key = entry_key(gif, e);
        const auto at = std::find(shared.order.begin(), shared.order.end(), key);
        if (key != MAGENTA_KEY && at != shared.order.end())
            source.shared_of_entry[static_cast<size_t>(e)] = static_cast<int>(at - shared.order.begin());
    }
}

// Sink keeping a region's codes while the picture is surveyed.
class KeepSink : public CellSink {
public:
    KeepSink(KeptCodes& kept, const ColorGathering* gathering) : kept_(kept), gathering_(gathering) {}
    void cells(int y, int x, int step, const uint32_t* cells, int count) override
    {
        cells_in(kept_.region, y, x, step, cells, count, [&](size_t at, uint32_t cell) {
            if (!cell_shows(cell))
                kept_.codes[at] = NOTHING;
            else if (!kept_.by_id)
                kept_.codes[at] = static_cast<uint16_t>(cell & 0xFF);
            else
                kept_.codes[at] = code_of_color(cell & CELL_VALUE);
        });
    }
    void clear(int y, int x, int step, int count) override
    {
        cells_in(kept_.region, y, x, step, nullptr, count, [&](size_t at, uint32_t) { kept_.codes[at] = NOTHING; });
    }

private:
    uint16_t code_of_color(uint32_t key)
    {
        if (key != last_key_ || last_code_ == 0xFFFF) {
            const int id = gathering_->id_of(key);
            last_key_ = key;
            last_code_ = id < 0 ? KeptCodes::NOT_KEPT : static_cast<uint16_t>(id);
        }
        return last_code_;
    }
    KeptCodes& kept_;
    const ColorGathering* gathering_;
    uint32_t last_key_ = 0;
    uint16_t last_code_ = 0xFFFF;
};

// Surveys frame (alone) of source whole, keeping the codes of keep when it
// is small enough to keep.
static CoreResult survey_frame(PictureSource& source, int frame, const PictureRegion& keep)
{
    const bool entries = !source.header.truecolor;
    PixelFacts facts;
    ColorGathering gathering;
    SurveySink survey(source.header.width, 0, entries, &gathering, false, facts);
    KeptCodes& kept = source.kept;
    kept = KeptCodes{};
    const PictureRegion picture{0, 0, source.header.width, source.header.height};
    const PictureRegion keeping = intersect(keep, picture);
    if (!keeping.empty() && keeping.area() <= MAX_KEPT_PIXELS) {
        kept.region = keeping;
        kept.frame = frame;
        kept.by_id = !entries;
        kept.codes.assign(static_cast<size_t>(keeping.area()), NOTHING);
    }
    KeepSink keeper(kept, &gathering);
    TeeSink both(survey, keeper);
    CellSink& sink = kept.region.empty() ? static_cast<CellSink&>(survey) : static_cast<CellSink&>(both);
    CoreResult result;
    if (source.format == FORMAT_GIF && frame > 1) {
        // composed on the canvas that reads of its regions then go on with
        result = gif_frame_rows(source, frame, picture, sink);
        if (result.ok())
            result = gif_add_work(source.composer.decoder, source.composer.region.area(), frame);
    } else {
        result = decode_region(source, frame, picture, true, sink);
    }
    if (!result.ok()) {
        kept = KeptCodes{};
        return result;
    }
    if (!entries) {
        facts.colors = colors_found(gathering);
        facts.colors_known = true;
        kept.keys = gathering.keys();
    }
    source.facts[frame] = std::move(facts);
    return result_ok();
}

// What frame of source shows, surveyed once: every frame up to the last to
// be taken at once when it is past this one, else the frame alone (keeping
// keep); with need_colors, the colours of a frame of colours too.
static CoreResult frame_facts(PictureSource& source, int frame, const PictureRegion& keep, bool need_colors,
                              PixelFacts& facts)
{
    auto found = source.facts.find(frame);
    const bool colors_missing =
        need_colors && source.header.truecolor && (found == source.facts.end() || !found->second.colors_known);
    if (found == source.facts.end() && source.format == FORMAT_GIF && source.last_frame > frame) {
        CoreResult result = survey_gif_frames(source);
        if (!result.ok())
            return result;
        found = source.facts.find(frame);
    }
    if (found == source.facts.end() || colors_missing) {
        CoreResult result = survey_frame(source, frame, keep);
        if (!result.ok())
            return result;
        found = source.facts.find(frame);
    }
    facts = found->second;
    if (!source.shared)
        return result_ok();
    // the frame as indexes into the colours of every frame
    PixelFacts shared;
    shared.first_at[NOTHING] = facts.first_at[NOTHING];
    for (int id = 0; id < 256; ++id) {
        const int64_t first = facts.first_at[static_cast<size_t>(id)];
        if (first < 0)
            continue;
        const int place = source.gif.one_palette ? source.shared_of_entry[static_cast<size_t>(id)] : id;
        note_first(shared.first_at[static_cast<size_t>(place)], first);
    }
    // every frame of shared colours marks what shows nothing, whether any does or not
    if (shared.first_at[NOTHING] < 0)
        shared.first_at[NOTHING] = INT64_MAX;
    facts = std::move(shared);
    return result_ok();
}

// [SECTION] Pictures decoded whole

// Cells into a picture decoded whole, as its file gives them: a palette
// picture's indexes (and which show nothing), a picture of colours' samples,
// or a frame's indexes into the colours of every frame.
class WholeSink : public CellSink {
public:
    WholeSink(Picture& picture, const PictureSource& source) : picture_(picture), source_(source)
    {
        const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
        if (picture.truecolor) {
            picture.rgba.assign(4 * count, 0);
        } else {
            picture.pixels.assign(count, 0);
            if (source.shared)
                picture.clear.assign(count, 0);
        }
        if (source.shared && !source.gif.one_palette)
            for (size_t k = 0; k < source.shared_colors.order.size(); ++k)
                places_.emplace(source.shared_colors.order[k], static_cast<int>(k));
    }
    void cells(int y, int x, int step, const uint32_t* cells, int count) override
    {
        size_t at = static_cast<size_t>(y) * static_cast<size_t>(picture_.width) + static_cast<size_t>(x);
        for (int i = 0; i < count; ++i, at += static_cast<size_t>(step))
            put(at, cells[i]);
    }
    void clear(int y, int x, int step, int count) override
    {
        size_t at = static_cast<size_t>(y) * static_cast<size_t>(picture_.width) + static_cast<size_t>(x);
        for (int i = 0; i < count; ++i, at += static_cast<size_t>(step))
            put(at, CELL_CLEAR);
    }

private:
    void put(size_t at, uint32_t cell)
    {
        if (!picture_.rgba.empty()) {
            uint8_t* sample = &picture_.rgba[4 * at];
            sample[0] = static_cast<uint8_t>(cell >> 16);
            sample[1] = static_cast<uint8_t>(cell >> 8);
            sample[2] = static_cast<uint8_t>(cell);
            sample[3] = cell_shows(cell) ? 255 : 0;
            return;
        }
        if (source_.shared) {
            int place = NOTHING;
            if (cell_shows(cell) && source_.gif.one_palette) {
                place = source_.shared_of_entry[cell & 0xFF];
            } else if (cell_shows(cell)) {
                const auto found = places_.find(cell & CELL_VALUE);
                place = found == places_.end() ? 0 : found->second;
            }
            if (place == NOTHING)
                picture_.clear[at] = 1;
            else
                picture_.pixels[at] = static_cast<uint8_t>(place);
            return;
        }
        if (cell_shows(cell)) {
            picture_.pixels[at] = static_cast<uint8_t>(cell & 0xFF);
            return;
        }
        if (picture_.clear.empty())
            picture_.clear.assign(picture_.pixels.size(), 0);
        picture_.clear[at] = 1;
    }
    Picture& picture_;
    const PictureSource& source_;
    std::unordered_map<uint32_t, int> places_;
};

// Decodes frame of source whole into picture (replaced only on success).
static CoreResult decode_whole(PictureSource& source, int frame, Picture& picture)
{
    Picture decoded = source.header;
    if (source.shared) {
        decoded.truecolor = false;
        set_own_colors(decoded, source.shared_colors.order);
    }
    WholeSink sink(decoded, source);
    CoreResult result = decode_region(source, frame, PictureRegion{0, 0, decoded.width, decoded.height}, true, sink);
    if (!result.ok())
        return result;
    picture = std::move(decoded);
    return result_ok();
}

// What a picture decoded whole shows, as a survey of it finds.
static PixelFacts whole_facts(const Picture& picture)
{
    PixelFacts facts;
    if (!picture.rgba.empty()) {
        ColorGathering gathering;
        const size_t count = picture.rgba.size() / 4;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* sample = &picture.rgba[4 * i];
            if (sample[3] == 0)
                note_first(facts.first_at[NOTHING], static_cast<int64_t>(i));
            else
                gathering.gather(uint32_t{sample[0]} << 16 | uint32_t{sample[1]} << 8 | sample[2],
                                 static_cast<int64_t>(i));
        }
        facts.colors = colors_found(gathering);
        facts.colors_known = true;
        return facts;
    }
    const bool marked = picture.clear.size() == picture.pixels.size();
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        if (marked && picture.clear[i])
            note_first(facts.first_at[NOTHING], static_cast<int64_t>(i));
        else
            note_first(facts.first_at[picture.pixels[i]], static_cast<int64_t>(i));
    }
    // a frame of shared colours marks what shows nothing, whether any does or not
    if (marked && facts.first_at[NOTHING] < 0)
        facts.first_at[NOTHING] = INT64_MAX;
    return facts;
}

// [SECTION] Reading cells as indexes

// The nearest colour; magenta, the transparent colour's mark (the entry an odd
// colour count rounds up to), is never a target.
static int nearest_color(std::span<const RgbTriple> colors, uint32_t key)
{
    // Compares squared distances in RGB, and a tie goes to the lower index: red 10 lies equally
    // far from red 0 and red 20, so the earlier entry wins. If every entry were magenta the answer
    // would be 0, a case index_onto_colors refuses first.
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

// Each cell of a picture as its index and what reading it changed.
class CellReader {
public:
    explicit CellReader(const CellReading& reading) : reading_(reading)
    {
        if (reading.kind == CellReading::BY_COLOR)
            for (size_t k = 0; k < reading.colors.size(); ++k)
                places_.emplace(reading.colors[k], static_cast<int>(k));
        if (reading.kind == CellReading::BY_NEAREST) {
            cached_key_.assign(CACHE_SIZE, 0xFFFFFFFF);
            cached_index_.assign(CACHE_SIZE, 0);
            cached_exact_.assign(CACHE_SIZE, 0);
        }
    }

    uint8_t read(uint32_t cell, uint8_t& change)
    {
        change = PIXEL_KEPT;
        if (reading_.kind == CellReading::BY_ENTRY) {
            const size_t entry = cell_shows(cell) ? (cell & 0xFF) : NOTHING;
            change = reading_.entry_change[entry];
            return reading_.entry_index[entry];
        }
        if (!cell_shows(cell)) {
            if (reading_.kind == CellReading::BY_NEAREST)
                return reading_.blank;
            change = reading_.entry_change[NOTHING];
            return reading_.entry_index[NOTHING];
        }
        const uint32_t key = cell & CELL_VALUE;
        if (reading_.kind == CellReading::BY_COLOR) {
            if (key != last_key_ || last_place_ < 0) {
                const auto found = places_.find(key);
                last_key_ = key;
                last_place_ = found == places_.end() ? 0 : found->second;
            }
            change = reading_.entry_change[static_cast<size_t>(last_place_)];
            return reading_.entry_index[static_cast<size_t>(last_place_)];
        }
        const size_t slot = (key * 2654435761u) >> 16 & (CACHE_SIZE - 1);
        if (cached_key_[slot] != key) {
            cached_key_[slot] = key;
            const int nearest = nearest_color(reading_.onto, key);
            cached_index_[slot] = static_cast<uint8_t>(nearest);
            cached_exact_[slot] = same_color(reading_.onto[static_cast<size_t>(nearest)], color_of(key));
        }
        if (!cached_exact_[slot])
            change = PIXEL_NEAREST;
        return cached_index_[slot];
    }

private:
    // the last colours looked up, by a hash of their key: bounded however many colours there are
    static constexpr size_t CACHE_SIZE = size_t{1} << 16;
    const CellReading& reading_;
    std::unordered_map<uint32_t, int> places_;
    uint32_t last_key_ = 0;
    int last_place_ = -1;
    std::vector<uint32_t> cached_key_;
    std::vector<uint8_t> cached_index_, cached_exact_;
};

// The cell a pixel of a picture decoded whole holds.
static uint32_t whole_cell(const Picture& picture, size_t i)
{
    if (!picture.rgba.empty()) {
        const uint8_t* sample = &picture.rgba[4 * i];
        const uint32_t key = uint32_t{sample[0]} << 16 | uint32_t{sample[1]} << 8 | sample[2];
        return sample[3] != 0 ? CELL_OPAQUE | key : key;
    }
    if (picture.clear.size() == picture.pixels.size() && picture.clear[i])
        return CELL_CLEAR;
    return CELL_OPAQUE | picture.pixels[i];
}

// A picture decoded whole read as its reading says: indexes and changes in
// place of what the file gave.
static void read_whole(Picture& picture)
{
    const size_t count = picture.rgba.empty() ? picture.pixels.size() : picture.rgba.size() / 4;
    CellReader reader(picture.reading);
    std::vector<uint8_t> pixels(count), changed(count, PIXEL_KEPT);
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        uint8_t change = PIXEL_KEPT;
        pixels[i] = reader.read(whole_cell(picture, i), change);
        changed[i] = change;
        any = any || change != PIXEL_KEPT;
    }
    picture.pixels = std::move(pixels);
    picture.changed = any ? std::move(changed) : std::vector<uint8_t>();
    picture.rgba = std::vector<uint8_t>();
    picture.clear = std::vector<uint8_t>();
}

// Cells handed on into the indexes and changes of a region, read as reading says.
class RegionSink : public CellSink {
public:
    RegionSink(const PictureRegion& region, const CellReading& reading)
        : region_(region), reader_(reading), pixels(static_cast<size_t>(region.area()), 0)
    {}
    void cells(int y, int x, int step, const uint32_t* cells, int count) override
    {
        cells_in(region_, y, x, step, cells, count, [&](size_t at, uint32_t cell) { put(at, cell); });
    }
    void clear(int y, int x, int step, int count) override
    {
        cells_in(region_, y, x, step, nullptr, count, [&](size_t at, uint32_t cell) { put(at, cell); });
    }
    void put(size_t at, uint32_t cell)
    {
        uint8_t change = PIXEL_KEPT;
        pixels[at] = reader_.read(cell, change);
        if (change != PIXEL_KEPT) {
            if (changed.empty())
                changed.assign(pixels.size(), PIXEL_KEPT);
            changed[at] = change;
        }
    }

private:
    PictureRegion region_;
    CellReader reader_;

public:
    std::vector<uint8_t> pixels, changed;
};

// The region a picture read as it is cut kept while it was surveyed, now read.
static void settle_kept(Picture& picture)
{
    KeptCodes& kept = picture.source->kept;
    if (kept.region.empty() || kept.frame != picture.frame)
        return;
    RegionSink sink(kept.region, picture.reading);
    for (size_t i = 0; i < kept.codes.size(); ++i) {
        const uint16_t code = kept.codes[i];
        uint32_t cell = CELL_CLEAR;
        if (code == KeptCodes::NOT_KEPT)
            cell = CELL_OPAQUE;  // a colour beyond those kept: the picture is refused before this is read
        else if (code != NOTHING)
            cell = CELL_OPAQUE | (kept.by_id ? kept.keys[code] : code);
        sink.put(i, cell);
    }
    picture.pixels = std::move(sink.pixels);
    picture.changed = std::move(sink.changed);
    picture.held = kept.region;
    kept = KeptCodes{};
}

// [SECTION] Truecolour pictures as indexes

static CoreResult too_many_colors(int distinct)
{
    return result_of(RESULT_TOO_MANY_COLORS, ROLE_PICTURE, distinct);
}

// An entry shows nothing: the file makes it transparent, or it is magenta.
static bool entry_transparent(const Picture& picture, int entry)
{
    return picture.see_through[static_cast<size_t>(entry)] ||
           same_color(picture.colors[static_cast<size_t>(entry)], MAGENTA);
}

// The colours a palette picture's entries show, in the order they first
// appear (transparent entries and what shows nothing left out).
static ColorsFound entry_colors_found(const Picture& picture, const PixelFacts& facts)
{
    std::vector<int> entries;
    for (int e = 0; e < 256; ++e)
        if (facts.first_at[static_cast<size_t>(e)] >= 0 && !entry_transparent(picture, e))
            entries.push_back(e);
    std::stable_sort(entries.begin(), entries.end(), [&](int a, int b) {
        return facts.first_at[static_cast<size_t>(a)] < facts.first_at[static_cast<size_t>(b)];
    });
    ColorsFound found;
    for (int e : entries) {
        const uint32_t key = key_of(picture.colors[static_cast<size_t>(e)]);
        if (std::find(found.order.begin(), found.order.end(), key) == found.order.end())
            found.order.push_back(key);
    }
    found.distinct = static_cast<int>(found.order.size());
    return found;
}

// A palette picture read by the colours of its entries from now on.
static void read_entries_as_colors(Picture& picture)
{
    if (!picture.truecolor)
        picture.entry_colors = true;
    picture.truecolor = true;
}

// Reads the picture by its own colours, order: with d of them, n = d rounded
// up to even, and every transparent pixel takes index n, which the palette
// start 256 - n maps to 0. Its palette becomes those colours, then magenta.
static void read_own_colors(Picture& picture, const std::vector<uint32_t>& order)
{
    const int distinct = static_cast<int>(order.size());
    const uint8_t blank = static_cast<uint8_t>(distinct + (distinct & 1));
    CellReading reading;
    reading.entry_index[NOTHING] = blank;
    if (picture.entry_colors) {
        reading.kind = CellReading::BY_ENTRY;
        for (int e = 0; e < 256; ++e) {
            const auto at = std::find(order.begin(), order.end(), key_of(picture.colors[static_cast<size_t>(e)]));
            reading.entry_index[static_cast<size_t>(e)] =
                entry_transparent(picture, e) || at == order.end() ? blank : static_cast<uint8_t>(at - order.begin());
        }
    } else {
        reading.kind = CellReading::BY_COLOR;
        reading.colors = order;
        for (int k = 0; k < distinct; ++k)
            reading.entry_index[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
    }
    reading.blank = blank;
    picture.reading = std::move(reading);
    set_own_colors(picture, order);
    picture.blank = blank;
}

// Reads the picture onto colors (colour k at hardware colour palette_start +
// k), each opaque pixel the nearest of them, each transparent one the index
// palette_start maps to 0.
static CoreResult read_onto_colors(Picture& picture, std::span<const RgbTriple> colors, int palette_start)
{
    if (std::all_of(colors.begin(), colors.end(), [](const RgbTriple& c) { return same_color(c, MAGENTA); }))
        return result_of(RESULT_NO_COLORS, ROLE_LIBRARY);
    const uint8_t blank = static_cast<uint8_t>((256 - palette_start) & 0xFF);
    CellReading reading;
    reading.blank = blank;
    reading.entry_index[NOTHING] = blank;
    if (picture.entry_colors) {
        reading.kind = CellReading::BY_ENTRY;
        for (int e = 0; e < 256; ++e) {
            if (entry_transparent(picture, e)) {
                reading.entry_index[static_cast<size_t>(e)] = blank;
                continue;
            }
            const RgbTriple& color = picture.colors[static_cast<size_t>(e)];
            const int nearest = nearest_color(colors, key_of(color));
            reading.entry_index[static_cast<size_t>(e)] = static_cast<uint8_t>(nearest);
            if (!same_color(colors[static_cast<size_t>(nearest)], color))
                reading.entry_change[static_cast<size_t>(e)] = PIXEL_NEAREST;
        }
    } else {
        reading.kind = CellReading::BY_NEAREST;
        reading.onto.assign(colors.begin(), colors.end());
    }
    picture.reading = std::move(reading);
    picture.blank = blank;
    return result_ok();
}

CoreResult index_own_colors(Picture& picture)
{
    if (!picture.truecolor || !picture.pixels.empty() || picture.source)
        return result_ok();
    const PixelFacts facts = whole_facts(picture);
    if (facts.colors.distinct > MAX_OWN_COLORS)
        return too_many_colors(facts.colors.distinct);
    read_own_colors(picture, facts.colors.order);
    read_whole(picture);
    return result_ok();
}

CoreResult index_onto_colors(Picture& picture, std::span<const RgbTriple> colors, int palette_start)
{
    if (!picture.truecolor || !picture.pixels.empty() || picture.source)
        return result_ok();
    CoreResult result = read_onto_colors(picture, colors, palette_start);
    if (result.ok())
        read_whole(picture);
    return result;
}

void palette_to_truecolor(Picture& picture)
{
    if (picture.truecolor)
        return;
    if (picture.source) {
        read_entries_as_colors(picture);
        return;
    }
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

// colors must hold at least MAX_OWN_COLORS entries. The first magenta ends the list and the count
// is rounded up to even: magenta at entry 5 or 6 gives 6. With no magenta the count starts from
// MAX_OWN_COLORS.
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

static const char* mask_of(const Picture& picture)
{
    // Tested first, since is_png only separates PNG from PCX. The strings are literals, so
    // picture_mask may keep the pointer.
    if (picture.is_gif)
        return "*.gif";
    return picture.is_png ? "*.png" : "*.pcx";
}

// [SECTION] The index rule of New

// Which entries of 256 the pixels use (what shows nothing left out).
using UsedEntries = std::array<bool, MAX_COLORS>;

static UsedEntries used_entries(const PixelFacts& facts)
{
    UsedEntries used{};
    for (int e = 0; e < MAX_COLORS; ++e)
        used[static_cast<size_t>(e)] = facts.first_at[static_cast<size_t>(e)] >= 0;
    return used;
}

static bool any_clear(const PixelFacts& facts)
{
    return facts.first_at[NOTHING] >= 0;
}

// What the pixels of picture show: surveyed from its source, or from what it holds.
static CoreResult facts_of(Picture& picture, bool need_colors, PixelFacts& facts)
{
    if (!picture.source) {
        facts = whole_facts(picture);
        return result_ok();
    }
    return frame_facts(*picture.source, picture.frame, picture.keep, need_colors, facts);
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

// Indexes as they are, but those the rule does not serve marked PIXEL_OUTSIDE
// (kept when the picture has more colours than a library can take from it),
// and what shows nothing at nothing.
static CellReading by_own_entries(const Picture& picture, const IndexRule* unserved, uint8_t nothing)
{
    CellReading reading;
    reading.kind = CellReading::BY_ENTRY;
    for (int e = 0; e < 256; ++e) {
        reading.entry_index[static_cast<size_t>(e)] = static_cast<uint8_t>(e);
        if (unserved && !entry_served(picture, *unserved, e))
            reading.entry_change[static_cast<size_t>(e)] = PIXEL_OUTSIDE;
    }
    reading.entry_index[NOTHING] = nothing;
    return reading;
}

// A palette picture for New by its own colours.
static CoreResult take_palette_for_new(Picture& picture)
{
    if (!picture.has_palette)
        return result_of(RESULT_PCX_NO_PALETTE, ROLE_PICTURE);
    const IndexRule rule = index_rule(picture);
    PixelFacts facts;
    CoreResult result = facts_of(picture, false, facts);
    if (!result.ok())
        return result;
    const bool serves = rule_serves(picture, rule, used_entries(facts));
    if (!serves) {
        const ColorsFound found = entry_colors_found(picture, facts);
        if (found.distinct <= MAX_OWN_COLORS) {
            read_entries_as_colors(picture);
            read_own_colors(picture, found.order);
            picture.read_by_colors = true;
            picture.first_clear_entry = rule.first_clear;
            picture.color_count = picture.blank;
            return result_ok();
        }
        // more colours than a library takes: the indexes stay, and what they lose is said
        if (rule.count < 1)
            return too_many_colors(found.distinct);
    }
    const uint8_t count = static_cast<uint8_t>(rule.count);
    picture.reading = by_own_entries(picture, serves ? nullptr : &rule, count);
    picture.color_count = rule.count;
    if (any_clear(facts))
        picture.blank = count;
    return result_ok();
}

// [SECTION] Add by index

// True when each entry the pixels use shows the picture's colour among the
// library's colours (onto); its transparent entries land on 0.
static bool index_serves_add(const Picture& picture, const UsedEntries& used, const PictureColors& onto)
{
    const uint8_t blank = static_cast<uint8_t>((256 - onto.palette_start) & 0xFF);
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
static void take_palette_by_index(Picture& picture, const PictureColors& onto, bool marked)
{
    const uint8_t blank = static_cast<uint8_t>((256 - onto.palette_start) & 0xFF);
    CellReading reading;
    reading.kind = CellReading::BY_ENTRY;
    for (int e = 0; e < 256; ++e) {
        if (picture.see_through[static_cast<size_t>(e)]) {
            reading.entry_index[static_cast<size_t>(e)] = blank;
            continue;
        }
        reading.entry_index[static_cast<size_t>(e)] = static_cast<uint8_t>(e);
        if (e != blank && static_cast<size_t>(e) >= onto.colors.size())
            reading.entry_change[static_cast<size_t>(e)] = PIXEL_OUTSIDE;
    }
    reading.entry_index[NOTHING] = blank;
    picture.reading = std::move(reading);
    // a palette sheet's empty cells hold 0; a GIF's hold what its see-through pixels took
    if (marked)
        picture.blank = blank;
}

static CoreResult take_for_use(Picture& loaded, PictureUse use, const PictureColors& onto)
{
    if (use == PICTURE_FOR_NEW && onto.colors.empty()) {
        if (loaded.truecolor) {
            PixelFacts facts;
            CoreResult result = facts_of(loaded, true, facts);
            if (!result.ok())
                return result;
            const ColorsFound found = loaded.entry_colors ? entry_colors_found(loaded, facts) : facts.colors;
            if (found.distinct > MAX_OWN_COLORS)
                return too_many_colors(found.distinct);
            read_own_colors(loaded, found.order);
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
        read_entries_as_colors(loaded);
    bool marked = false;
    // a palette picture whose indexes do not show its colours is mapped by them
    if (!loaded.truecolor && loaded.has_palette && (loaded.is_gif || !onto.colors.empty())) {
        PixelFacts facts;
        CoreResult result = facts_of(loaded, false, facts);
        if (!result.ok())
            return result;
        marked = any_clear(facts);
        if (!onto.colors.empty() && !index_serves_add(loaded, used_entries(facts), onto)) {
            read_entries_as_colors(loaded);
            loaded.read_by_colors = true;
        }
    }
    if (loaded.truecolor)
        return read_onto_colors(loaded, onto.colors, onto.palette_start);
    take_palette_by_index(loaded, onto, marked);
    return result_ok();
}

// A frame in the colours of every frame is read from its file's own cells:
// entries (one colour map) or colours, through the place of each.
static void read_through_shared(Picture& picture)
{
    const PictureSource& source = *picture.source;
    CellReading& reading = picture.reading;
    if (!source.shared || reading.kind != CellReading::BY_ENTRY)
        return;
    if (!source.gif.one_palette) {
        reading.kind = CellReading::BY_COLOR;
        reading.colors = source.shared_colors.order;
        return;
    }
    CellReading through = reading;
    for (int e = 0; e < 256; ++e) {
        const size_t place = static_cast<size_t>(source.shared_of_entry[static_cast<size_t>(e)]);
        through.entry_index[static_cast<size_t>(e)] = reading.entry_index[place];
        through.entry_change[static_cast<size_t>(e)] = reading.entry_change[place];
    }
    reading = std::move(through);
}

// [SECTION] Opening

CoreResult open_picture_frames(std::span<const uint8_t> bytes, bool shared_colors, PictureFrames& frames)
{
    frames.bytes = bytes;
    frames.source.reset();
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
    std::shared_ptr<PictureSource> source;
    CoreResult result = open_source(bytes, source);
    if (!result.ok())
        return result;
    frames.count = frame_count(*source);
    if (shared_colors) {
        // the frames of New with every frame are read once for what they all show
        source->last_frame = frames.count;
        result = survey_gif_frames(*source);
        if (!result.ok())
            return result;
        bool by_colors = !source->gif.one_palette;
        if (source->gif.one_palette) {
            UsedEntries used{};
            for (int e = 0; e < MAX_COLORS; ++e)
                used[static_cast<size_t>(e)] = source->all_first[static_cast<size_t>(e)] >= 0;
            by_colors = !rule_serves(source->header, index_rule(source->header), used);
        }
        if (by_colors) {
            gather_shared_colors(*source);
            // frames of one colour map with more colours than fit keep their indexes
            if (source->shared_colors.distinct > MAX_OWN_COLORS) {
                if (!source->gif.one_palette)
                    return too_many_colors(source->shared_colors.distinct);
                by_colors = false;
            }
        }
        source->shared = by_colors;
        frames.shared_colors = by_colors;
        if (by_colors)
            frames.colors = source->shared_colors.order;
    }
    frames.source = std::move(source);
    return result_ok();
}

static CoreResult no_such_frame(int frame, int count)
{
    return result_of(RESULT_NO_SUCH_FRAME, ROLE_PICTURE, frame, count);
}

// The source of the frames, opened at the first frame read of a PNG or PCX.
static CoreResult frames_source(PictureFrames& frames)
{
    if (frames.source)
        return result_ok();
    return open_source(frames.bytes, frames.source);
}

CoreResult next_picture_frame(PictureFrames& frames, Picture& picture)
{
    if (frames.next > frames.count)
        return no_such_frame(frames.next, frames.count);
    CoreResult result = frames_source(frames);
    if (!result.ok())
        return result;
    frames.source->last_frame = std::max(frames.source->last_frame, frames.next);
    result = decode_whole(*frames.source, frames.next, picture);
    if (result.ok())
        ++frames.next;
    return result;
}

CoreResult next_frame_to_cut(PictureFrames& frames, Picture& picture, int last_frame)
{
    if (frames.next > frames.count)
        return no_such_frame(frames.next, frames.count);
    CoreResult result = frames_source(frames);
    if (!result.ok())
        return result;
    PictureSource& source = *frames.source;
    source.last_frame = std::clamp(std::max(source.last_frame, last_frame), 1, frames.count);
    picture = frame_picture(frames.source, frames.next);
    picture.source = frames.source;
    ++frames.next;
    return result_ok();
}

CoreResult seek_picture_frame(PictureFrames& frames, int frame)
{
    if (frame < frames.next || frame > frames.count)
        return no_such_frame(frame, frames.count);
    frames.next = frame;
    return result_ok();
}

CoreResult load_picture_bytes(std::span<const uint8_t> bytes, Picture& picture, int frame)
{
    PictureFrames frames;
    // Frames are numbered from 1. Only one frame is wanted, so no colours are gathered across the
    // others.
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
    // Decoding works on bytes alone and knows no path, so it is added here for either outcome.
    result.path = path;
    return result;
}

CoreResult open_picture_to_cut(const char* path, Picture& picture, int frame)
{
    std::vector<uint8_t> bytes;
    CoreResult result = read_picture_file(path, bytes);
    if (!result.ok())
        return result;
    PictureFrames frames;
    result = open_picture_frames(bytes, false, frames);
    if (result.ok())
        result = seek_picture_frame(frames, frame);
    Picture opened{};
    if (result.ok())
        result = next_frame_to_cut(frames, opened, frame);
    if (!result.ok()) {
        result.path = path;
        return result;
    }
    // the source keeps the file (a vector's storage stays where it is when moved)
    opened.source->owned = std::move(bytes);
    picture = std::move(opened);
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
    if (taken.source) {
        read_through_shared(taken);
        taken.held = PictureRegion{};
        settle_kept(taken);
    } else {
        read_whole(taken);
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

// [SECTION] Regions and windows

CoreResult read_picture_region(Picture& picture, const PictureRegion& wanted)
{
    if (!picture.source)
        return result_ok();
    const PictureRegion region = intersect(wanted, PictureRegion{0, 0, picture.width, picture.height});
    if (region.empty() || (!picture.held.empty() && picture.held.contains(region)))
        return result_ok();
    RegionSink sink(region, picture.reading);
    CoreResult result = decode_region(*picture.source, picture.frame, region, false, sink);
    if (!result.ok())
        return result;
    picture.pixels = std::move(sink.pixels);
    picture.changed = std::move(sink.changed);
    picture.held = region;
    return result_ok();
}

// The index held for pixel (px, py) of picture and whether it holds it.
static bool held_at(const Picture& picture, long px, long py, size_t& at)
{
    if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
        return false;
    if (!picture.source) {
        at = static_cast<size_t>(py) * static_cast<size_t>(picture.width) + static_cast<size_t>(px);
        return at < picture.pixels.size();
    }
    const PictureRegion& held = picture.held;
    if (px < held.x || py < held.y || px >= held.right() || py >= held.bottom())
        return false;
    at = static_cast<size_t>(py - held.y) * static_cast<size_t>(held.width) + static_cast<size_t>(px - held.x);
    return at < picture.pixels.size();
}

PixelChange picture_change_at(const Picture& picture, int x, int y)
{
    size_t at = 0;
    if (picture.changed.size() != picture.pixels.size() || !held_at(picture, x, y, at))
        return PIXEL_KEPT;
    return static_cast<PixelChange>(picture.changed[at]);
}

void read_picture_window(const Picture& picture, int x, int y, int width, int height, int palette_start,
                         std::vector<uint8_t>& dest)
{
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    dest.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int r = 0; r < height; ++r) {
        const long py = static_cast<long>(y) + r;
        for (int c = 0; c < width; ++c) {
            size_t at = 0;
            if (!held_at(picture, static_cast<long>(x) + c, py, at))
                continue;
            dest[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)] =
                static_cast<uint8_t>((picture.pixels[at] + palette_start) & 0xFF);
        }
    }
}

static CoreResult read_current_window(Picture& current_picture, const FrameSettings& frame_settings, bool want_png,
                                      std::vector<uint8_t>& dest)
{
    if (!current_picture.open || current_picture.is_png != want_png)
        return result_of(RESULT_NO_PICTURE, ROLE_PICTURE);
    CoreResult result =
        read_picture_region(current_picture, PictureRegion{frame_settings.cut_x, frame_settings.cut_y,
                                                           frame_settings.cut_width, frame_settings.cut_height});
    if (!result.ok())
        return result;
    read_picture_window(current_picture, frame_settings.cut_x, frame_settings.cut_y, frame_settings.cut_width,
                        frame_settings.cut_height, frame_settings.palette_start, dest);
    return result_ok();
}

CoreResult read_png_window(Picture& current, const FrameSettings& settings, std::vector<uint8_t>& dest)
{
    return read_current_window(current, settings, true, dest);
}

CoreResult read_pcx_window(Picture& current, const FrameSettings& settings, std::vector<uint8_t>& dest)
{
    return read_current_window(current, settings, false, dest);
}

void close_picture(Picture& current)
{
    // Assigning a fresh Picture drops the pixel buffers and resets every field, so the window
    // readers refuse until another picture is taken.
    current = Picture{};
}
