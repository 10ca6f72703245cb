// `tlbtool unpack` and `build`: a library as sources (library.json and a
// palette PNG of every stored frame) and back, byte for byte. A stored frame
// is its record and its own decoded pixels; building encodes those pixels
// again by the frame's method, which gives the bytes the encoders wrote. A
// picture that is not the one unpack wrote (its CRC-32 tells) is new art for
// its frame and replaces it as `tlbtool replace` does.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/encode.h"
#include "core/file_io.h"
#include "core/frame_edits.h"
#include "core/picture.h"
#include "core/playback.h"
#include "tools/tlbtool.h"

using Json = nlohmann::json;  // keys sorted: the text is the same for the same library

// Written by sources_text as the "format" member and compared for equality in read_header, so a
// changed text here makes library.json files already written refuse to build.
constexpr const char* SOURCES_FORMAT = "morvek library sources";
constexpr int SOURCES_VERSION = 1;
// This name also marks faults in the JSON itself: run_build replaces it in a failure with the path
// the user typed.
constexpr const char* SOURCES_FILE = "library.json";

// [SECTION] Pictures by their stored values

static std::string picture_name(int index)
{
    char name[32];
    // Index 0 gives frame-001.png and index 99 gives frame-100.png. remove_unnamed_pictures makes
    // the same names again to find old pictures, so a changed pattern would leave the earlier ones
    // behind.
    std::snprintf(name, sizeof name, "frame-%03d.png", index + 1);
    return name;
}

// CRC-32 of a frame's pixels and size, as 8 hex digits.
static std::string pixels_crc(const std::vector<uint8_t>& pixels, int width, int height)
{
    // The size goes in ahead of the pixels, so 4 x 8 and 8 x 4 pictures of the same bytes get
    // different sums. Shifting out the low byte first keeps the sum the same on any host: width
    // 260 gives 04 01 00 00.
    uint8_t size[8];
    for (int i = 0; i < 4; i++) {
        size[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
        size[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, size, sizeof size);
    // zlib's crc32 returns its starting value when handed a null buffer, which would throw away
    // the size already summed; an empty vector may give such a pointer.
    if (!pixels.empty())
        crc = crc32(crc, pixels.data(), static_cast<uInt>(pixels.size()));
    char text[16];
    // uLong can be wider than 32 bits, hence the mask. The digits are lower case and
    // read_stored_frame compares them as text, so the same sum typed in capitals does not match.
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(crc & 0xFFFFFFFFUL));
    return text;
}

struct PngInput {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// libpng's read callback. at never passes the end of bytes, so the subtraction cannot wrap, and
// png_error does not return: it jumps to the trap in read_index_rows before anything is copied.
static void read_png_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > input->bytes.size() - input->at)
        png_error(png, "file ends early");
    std::memcpy(data, input->bytes.data() + input->at, length);
    input->at += length;
}

// The rows of a palette PNG of at most 1020 x 32767 pixels, behind libpng's
// error trap; locals across the setjmp are not changed after it.
static bool read_index_rows(png_structp png, png_infop info, PngInput* input, IndexedImage* image)
{
    // setjmp returns 0 when first called and non-zero when libpng jumps back here on an error. The
    // pixels belong to the caller's image, so the jump skips no destructor; they may be half
    // filled then, and only the false result tells.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, input, read_png_bytes);
    // Set before png_read_info, so that a header claiming a larger picture is refused before the
    // rows are allocated from its size.
    png_set_user_limits(png, MAX_FRAME_WIDTH, INT16_MAX);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE)
        return false;
    // Indexes of 1, 2 or 4 bits come out one to a byte with their values unchanged, which makes a
    // row exactly width bytes. It has to be asked for before png_read_update_info.
    png_set_packing(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image->width = static_cast<int>(png_get_image_width(png, info));
    image->height = static_cast<int>(png_get_image_height(png, info));
    image->pixels.assign(static_cast<size_t>(image->width) * static_cast<size_t>(image->height), 0);
    // An interlaced picture takes several passes over the same rows, each filling in more pixels,
    // so the buffer must keep what earlier passes wrote. A plain picture takes one pass.
    for (int pass = 0; pass < passes; pass++)
        for (int row = 0; row < image->height; row++)
            png_read_row(png, image->pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(image->width),
                         nullptr);
    // Reads on to the end of the PNG, so a file cut off after its last row still fails.
    png_read_end(png, nullptr);
    return true;
}

// A palette PNG's pixels by their indexes, nothing of its palette or
// transparency taken; false for anything else.
static bool read_indexes(std::span<const uint8_t> bytes, IndexedImage& image)
{
    // The size test comes first because png_sig_cmp reads 8 bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngInput input{bytes};
    // The chain stops at the first step that failed, and the destroy call below then frees
    // whatever was created, on success and failure alike.
    const bool read = png && info && read_index_rows(png, info, &input, &image);
    png_destroy_read_struct(&png, &info, nullptr);
    return read;
}

// [SECTION] The stored frame and its pixels

// The frame of record's method whose own pixels are pixels: the bytes the
// encoders store for them.
static EncodedFrame stored_frame(const FrameRecord& record, const std::vector<uint8_t>& pixels)
{
    // Starts from a copy of the record with no data. The plane-order methods fill only frame.data,
    // while the other two encoders are given the whole frame. pixels must hold width x height
    // values.
    EncodedFrame frame{record, {}};
    const int width = frame_width(record), height = record.height;
    // A frame without area keeps its record and stores no bytes, so its method and displacements
    // still survive the round trip.
    if (width <= 0 || height <= 0)
        return frame;
    switch (record.method) {
    case METHOD_PLANAR:
    case METHOD_MAPPED: to_plane_order(pixels, width, height, frame.data); break;
    case METHOD_PLANAR_RLE: encode_planar_rle(pixels, width, height, frame); break;
    case METHOD_DELTA: encode_difference_pixels(pixels, width, height, frame); break;
    default: break;
    }
    return frame;
}

// [SECTION] Unpack

// A four-byte tag as text: printable ASCII as it is, other bytes (and '\') as \xNN.
static std::string tag_text(const uint8_t* tag)
{
    // The backslash is escaped too, so parse_tag can take every backslash as the start of \xNN.
    // The bytes 54 4C 00 5C become TL\x00\x5C; value_member then doubles the backslashes, as JSON
    // strings need.
    std::string text;
    for (int i = 0; i < 4; i++) {
        if (tag[i] >= 0x20 && tag[i] < 0x7F && tag[i] != '\\') {
            text += static_cast<char>(tag[i]);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", tag[i]);
            text += escape;
        }
    }
    return text;
}

// One object on one line, keys sorted: {"a": 1, "b": "x"}.
static std::string one_line(const Json& object)
{
    // The object is put together member by member because the library's own compact dump leaves no
    // space after a colon or comma. Bytes that are not UTF-8 in a value are replaced rather than
    // thrown on.
    std::string text = "{";
    bool first = true;
    for (auto item = object.begin(); item != object.end(); ++item) {
        text += first ? "" : ", ";
        text += Json(item.key()).dump() + ": " + item.value().dump(-1, ' ', false, Json::error_handler_t::replace);
        first = false;
    }
    return text + "}";
}

// "key": [ with each item on a line of its own, or "key": [].
static std::string list_member(const char* key, const std::vector<std::string>& items, bool last)
{
    // items are JSON text already and go in unquoted. last leaves out the comma, since JSON allows
    // none after the final member.
    std::string text = std::string("  \"") + key + "\": [";
    for (size_t i = 0; i < items.size(); i++)
        text += (i == 0 ? "\n    " : ",\n    ") + items[i];
    text += items.empty() ? "]" : "\n  ]";
    return text + (last ? "\n" : ",\n");
}

static std::string value_member(const char* key, const Json& value, bool last)
{
    return std::string("  \"") + key + "\": " + value.dump() + (last ? "\n" : ",\n");
}

// Returns the frame's JSON entry and, when the frame has pixels, also appends its picture to
// sources. The entry and the file take their name from the same picture_name call, so the two
// agree.
static Json frame_entry(const TileLibrary& library, int index, std::vector<SourceFile>& sources)
{
    const FrameRecord& record = library.frames[index];
    Json entry = {{"number", index + 1}, {"method", record.method}};
    if (record.method == METHOD_REFERENCE) {
        const FrameReference reference = read_reference(library.frame_data[index]);
        // Only the low byte is written as the frame number: a stored 0x0103 gives 3.
        entry["uses"] = reference.ref_frame & 0xFF;
        entry["ref_x"] = reference.ref_x;
        entry["ref_y"] = reference.ref_y;
        return entry;
    }
    entry["width"] = frame_width(record);
    entry["height"] = record.height;
    entry["x_disp"] = record.x_disp;
    entry["y_disp"] = record.y_disp;
    std::vector<uint8_t> pixels;
    decode_frame(record, library.frame_data[index], pixels);
    // A null picture is accepted by read_stored_frame only when width or height is 0.
    if (pixels.empty()) {
        entry["picture"] = nullptr;
        return entry;
    }
    IndexedImage image{frame_width(record), record.height, pixels};
    SourceFile picture{picture_name(index), {}};
    encode_indexed_png(image, export_palette(library), draws_transparent(record.method), picture.bytes);
    sources.push_back(std::move(picture));
    entry["picture"] = picture_name(index);
    // The sum covers the decoded indexes and the size, not the PNG's bytes. A picture saved again
    // with other compression or another palette, but the same indexes, still counts as the one
    // unpacked.
    entry["crc32"] = pixels_crc(pixels, image.width, image.height);
    return entry;
}

// Puts the whole text together by hand so that each frame and range gets one line. The calls below
// must stay in alphabetical order of their keys, and only the last member passes true. Pictures
// reach sources as a side effect, in frame order.
static std::string sources_text(const TileLibrary& library, std::vector<SourceFile>& sources)
{
    std::vector<std::string> colors, ranges, frames;
    // The second limit keeps the loop inside library_colors should the count be larger than the
    // table.
    for (int k = 0; k < library.info.color_count && k < MAX_COLORS; k++) {
        char color[16];
        const RgbTriple& rgb = library.library_colors[k];
        std::snprintf(color, sizeof color, "\"#%02x%02x%02x\"", rgb.red, rgb.green, rgb.blue);
        colors.push_back(color);
    }
    for (int i = 0; i < MAX_CYCLE_RANGES; i++) {
        const CycleRange& range = library.cycle_ranges[i];
        // A period of 0 marks an unused range. The letter records the slot, so leaving out B still
        // puts C back in slot 2.
        if (range.period == 0)
            continue;
        // Any direction other than 0 is written as backwards, which read_ranges turns into 1.
        ranges.push_back(one_line({{"letter", std::string(1, static_cast<char>('A' + i))},
                                   {"first", range.first_color},
                                   {"length", range.length},
                                   {"period", range.period},
                                   {"direction", range.direction == 0 ? "forwards" : "backwards"}}));
    }
    for (int index = 0; index < library.frame_count; index++)
        frames.push_back(one_line(frame_entry(library, index, sources)));
    std::string text = "{\n";
    text += list_member("colours", colors, false);
    text += list_member("cycle_ranges", ranges, false);
    text += value_member("file_tag", tag_text(library.header.file_tag), false);
    text += value_member("format", SOURCES_FORMAT, false);
    text += list_member("frames", frames, false);
    text += value_member("palette_start", library.info.palette_start, false);
    text += value_member("reserved", library.header.reserved, false);
    text += value_member("version", SOURCES_VERSION, true);
    return text + "}\n";
}

// [SECTION] Reading library.json

// What a fault in the sources says, and where.
static bool fault(ToolFailure& failure, const std::string& file, int frame, const std::string& text)
{
    // Returning false lets a reader set the failure and leave in one return statement.
    failure = tool_failure(PROBLEM_SOURCES_FAULT, file, frame);
    failure.detail = text;
    return false;
}

// member of object as a whole number within minimum..maximum.
static bool whole_number(const Json& object, const char* member, long minimum, long maximum, long& value)
{
    const auto found = object.find(member);
    // A number written with a fraction, such as 3.0, is not an integer to the JSON library and is
    // refused. value is left alone unless the result is true.
    if (found == object.end() || !found->is_number_integer())
        return false;
    const long number = found->get<long>();
    if (number < minimum || number > maximum)
        return false;
    value = number;
    return true;
}

// A number member, or a fault naming it and its range.
struct Members {
    const Json& object;
    ToolFailure& failure;
    const std::string& file;
    int frame;  // the frame the object describes, 0 for none
    bool number(const char* member, long minimum, long maximum, long& value)
    {
        if (whole_number(object, member, minimum, maximum, value))
            return true;
        return fault(failure, file, frame,
                     std::string("\"") + member + "\" must be a whole number from " + std::to_string(minimum) + " to " +
                         std::to_string(maximum));
    }
};

// The reverse of tag_text: four bytes, each a plain character or \xNN. tag is written as the text
// is read, so a false result can leave it partly filled.
static bool parse_tag(const std::string& text, uint8_t* tag)
{
    size_t at = 0;
    for (int i = 0; i < 4; i++) {
        if (at >= text.size())
            return false;
        if (text[at] != '\\') {
            tag[i] = static_cast<uint8_t>(text[at++]);
            continue;
        }
        unsigned value = 0;
        // The length is tested before the two digits are indexed. Both are checked as hex digits
        // because sscanf alone would also take a single digit, or a space before one.
        if (text.compare(at, 2, "\\x") != 0 || at + 4 > text.size() || !std::isxdigit(text[at + 2]) ||
            !std::isxdigit(text[at + 3]) || std::sscanf(text.c_str() + at + 2, "%2x", &value) != 1)
            return false;
        tag[i] = static_cast<uint8_t>(value);
        at += 4;
    }
    // Text left over after the fourth byte is refused. For TL\x00\x5C the position goes 1, 2, 6,
    // 10, which is the length.
    return at == text.size();
}

static bool parse_color(const Json& item, RgbTriple& color)
{
    unsigned red = 0, green = 0, blue = 0;
    if (!item.is_string())
        return false;
    const std::string text = item.get<std::string>();
    // Length and digits are checked first, since %2x by itself would accept spaces and signs.
    // "#ff8000" gives 255, 128, 0.
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos ||
        std::sscanf(text.c_str() + 1, "%2x%2x%2x", &red, &green, &blue) != 3)
        return false;
    color = RgbTriple{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
    return true;
}

static bool read_header(const Json& root, const std::string& file, TileLibrary& library, ToolFailure& failure)
{
    Members members{root, failure, file, 0};
    const auto format = root.find("format");
    // Format and version are tested before anything else, so a JSON file of another kind is told
    // so, not that some number is missing.
    if (format == root.end() || !format->is_string() || format->get<std::string>() != SOURCES_FORMAT)
        return fault(failure, file, 0, std::string("\"format\" must be \"") + SOURCES_FORMAT + "\"");
    long version = 0, palette_start = 0, reserved = 0;
    if (!whole_number(root, "version", SOURCES_VERSION, SOURCES_VERSION, version))
        return fault(failure, file, 0, "\"version\" must be " + std::to_string(SOURCES_VERSION));
    if (!members.number("palette_start", 0, 256, palette_start) || !members.number("reserved", 0, 65535, reserved))
        return false;
    const auto tag = root.find("file_tag");
    if (tag == root.end() || !tag->is_string() || !parse_tag(tag->get<std::string>(), library.header.file_tag))
        return fault(failure, file, 0, "\"file_tag\" must be 4 characters, \\xNN for a byte of another kind");
    library.header.reserved = static_cast<uint16_t>(reserved);
    library.info.palette_start = static_cast<uint16_t>(palette_start);
    const auto colors = root.find("colours");
    // This limit has to hold before the loop below, which writes one entry of library_colors for
    // each item.
    if (colors == root.end() || !colors->is_array() || colors->size() > MAX_COLORS)
        return fault(failure, file, 0, "\"colours\" must be a list of at most 256 colours");
    library.info.color_count = static_cast<uint16_t>(colors->size());
    for (size_t k = 0; k < colors->size(); k++)
        if (!parse_color((*colors)[k], library.library_colors[k]))
            return fault(failure, file, 0, "colour " + std::to_string(k + 1) + " must be \"#rrggbb\"");
    return true;
}

// Ranges may be listed in any order, as the letter picks the slot: C goes to slot 2. Slots that no
// item names stay as they were, unused.
static bool read_ranges(const Json& root, const std::string& file, TileLibrary& library, ToolFailure& failure)
{
    const auto ranges = root.find("cycle_ranges");
    if (ranges == root.end() || !ranges->is_array() || ranges->size() > MAX_CYCLE_RANGES)
        return fault(failure, file, 0, "\"cycle_ranges\" must be a list of at most 12 ranges");
    for (const Json& item : *ranges) {
        if (!item.is_object())
            return fault(failure, file, 0, "every cycle range must be an object");
        const auto letter = item.find("letter");
        const std::string text = letter != item.end() && letter->is_string() ? letter->get<std::string>() : "";
        // The length is tested first, so text[0] is a real letter, and A to L maps onto slots 0 to
        // 11. A non-zero period means the letter was taken by an earlier item; this works because
        // a period below 1 is refused further down.
        if (text.size() != 1 || text[0] < 'A' || text[0] > 'L' || library.cycle_ranges[text[0] - 'A'].period != 0)
            return fault(failure, file, 0, "every cycle range needs a \"letter\" of its own, A to L");
        Members members{item, failure, file, 0};
        long first = 0, length = 0, period = 0;
        if (!members.number("first", 0, 255, first) || !members.number("length", 0, 255, length) ||
            !members.number("period", 1, 255, period))
            return false;
        const auto direction = item.find("direction");
        const std::string way = direction != item.end() && direction->is_string() ? direction->get<std::string>() : "";
        if (way != "forwards" && way != "backwards")
            return fault(failure, file, 0, "range " + text + ": \"direction\" must be \"forwards\" or \"backwards\"");
        // The braces fill the fields by position: direction, period, first colour, length. All but
        // the direction are bytes, so the values must stay within the 0 to 255 checked above.
        library.cycle_ranges[text[0] - 'A'] =
            CycleRange{static_cast<uint8_t>(way == "forwards" ? 0 : 1), static_cast<uint8_t>(period),
                       static_cast<uint8_t>(first), static_cast<uint8_t>(length)};
    }
    return true;
}

// A frame whose picture is new art, to be replaced once the rest is built.
struct NewPicture {
    int frame_number;            // 1-based
    std::string name;            // the picture as library.json names it
    std::vector<uint8_t> bytes;  // its file
};

// What a stored frame's entry gives: its record, and its pixels unless its picture is new.
static bool read_stored_frame(const Json& entry, int number, int frame_count, const std::string& file,
                              SourceReader reader, TileLibrary& library, std::vector<NewPicture>& new_pictures,
                              ToolFailure& failure)
{
    // The number given here goes into each fault below, so the printed line can say which frame's
    // entry is wrong.
    Members members{entry, failure, file, number};
    long method = 0;
    if (!members.number("method", 0, 255, method))
        return false;
    if (method == METHOD_REFERENCE) {
        // uses may name any frame of the list, a later one included: nothing is looked up here,
        // and the finished library is judged by parse_library.
        long uses = 0, ref_x = 0, ref_y = 0;
        if (!members.number("uses", 1, frame_count, uses) || !members.number("ref_x", INT16_MIN, INT16_MAX, ref_x) ||
            !members.number("ref_y", INT16_MIN, INT16_MAX, ref_y))
            return false;
        // Refused even when it is null, so a picture added to a reference is reported instead of
        // ignored.
        if (entry.contains("picture"))
            return fault(failure, file, number, "a reference (method 25) has no picture");
        EncodedFrame reference{};
        // make_reference takes the vertical offset before the horizontal one, the reverse of the
        // order they are read in.
        make_reference(reference, static_cast<int>(uses), static_cast<int>(ref_y), static_cast<int>(ref_x));
        store_frame(library, number - 1, std::move(reference));
        return true;
    }
    if (method != METHOD_PLANAR && method != METHOD_PLANAR_RLE && method != METHOD_MAPPED && method != METHOD_DELTA)
        return fault(failure, file, number, "\"method\" must be 16, 18, 21, 23 or 25");
    long width = 0, height = 0, x_disp = 0, y_disp = 0;
    if (!members.number("width", 0, MAX_FRAME_WIDTH, width) || !members.number("height", 0, INT16_MAX, height) ||
        !members.number("x_disp", INT16_MIN, INT16_MAX, x_disp) ||
        !members.number("y_disp", INT16_MIN, INT16_MAX, y_disp))
        return false;
    // The record stores the width divided by 4 in one byte. A width of 1020 gives 255, the most
    // that fits, while 10 would come back as 8.
    if (width % 4 != 0)
        return fault(failure, file, number, "\"width\" must be a multiple of 4");
    // Filled by position: height and y_disp come before x_disp, then the width in fours and the
    // method. The range checks above make each cast lossless.
    const FrameRecord record{static_cast<int16_t>(height), static_cast<int16_t>(y_disp), static_cast<int16_t>(x_disp),
                             static_cast<uint8_t>(width / 4), static_cast<uint8_t>(method)};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const auto picture = entry.find("picture");
    if (picture == entry.end() || picture->is_null()) {
        if (!pixels.empty())
            return fault(failure, file, number,
                         "a frame of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels needs a \"picture\"");
        store_frame(library, number - 1, stored_frame(record, pixels));
        return true;
    }
    if (!picture->is_string() || picture->get<std::string>().empty())
        return fault(failure, file, number, "\"picture\" must name a file");
    // The name is known not to be empty from here on, which read_beside relies on when it looks at
    // its first character.
    NewPicture named{number, picture->get<std::string>(), {}};
    if (!reader.read(reader.context, named.name, named.bytes, failure))
        return false;
    const auto crc = entry.find("crc32");
    IndexedImage image{};
    // Each test must pass for the stored values to be used as they are, and read_indexes has to
    // come before the size tests because it fills image. A missing crc32, a true-colour PNG,
    // another size or one changed pixel is no fault here: the file becomes new art. Removing crc32
    // from an entry therefore forces a replacement.
    const bool unpacked = crc != entry.end() && crc->is_string() && read_indexes(named.bytes, image) &&
                          image.width == width && image.height == height &&
                          pixels_crc(image.pixels, image.width, image.height) == crc->get<std::string>();
    // new art stands in for the frame, at its size, until it replaces it
    store_frame(library, number - 1, stored_frame(record, unpacked ? image.pixels : pixels));
    // Entries are added in frame order, so frame 1, when it is new, is replaced before the others.
    if (!unpacked)
        new_pictures.push_back(std::move(named));
    return true;
}

static bool read_frames(const Json& root, const std::string& file, SourceReader reader, TileLibrary& library,
                        std::vector<NewPicture>& new_pictures, ToolFailure& failure)
{
    const auto frames = root.find("frames");
    if (frames == root.end() || !frames->is_array() || frames->size() > MAX_FRAMES)
        return fault(failure, file, 0, "\"frames\" must be a list of at most 100 frames");
    const int count = static_cast<int>(frames->size());
    for (int index = 0; index < count; index++) {
        const Json& entry = (*frames)[index];
        long number = 0;
        // Each number must equal its place in the list. References name frames by number, so an
        // entry removed or moved without renumbering would make them point at other frames; the
        // check stops that.
        if (!entry.is_object() || !whole_number(entry, "number", index + 1, index + 1, number))
            return fault(failure, file, 0,
                         "the frames must be objects numbered 1, 2, 3 ... in order; entry " +
                             std::to_string(index + 1) + " is not numbered " + std::to_string(index + 1));
        if (!read_stored_frame(entry, index + 1, count, file, reader, library, new_pictures, failure))
            return false;
    }
    // Set once every slot is filled. A failure above returns earlier, and the caller drops the
    // library.
    library.frame_count = static_cast<int16_t>(count);
    return true;
}

// [SECTION] Build

// True when frame index of lib, played in place, shows any pixel of the base
// under it (the base drawn with values other than its own changes it).
static bool shows_the_base(const TileLibrary& lib, int index)
{
    // A reference is followed to the frame it shows, so one that leads to frame 1 counts as the
    // base itself.
    const int shown = resolve_reference(lib, index);
    if (shown == 0)
        return false;  // frame 1 itself, which it follows
    // The trial base goes into a copy, leaving lib as it is. It is on the heap because a whole
    // library is large for the stack.
    auto other = std::make_unique<TileLibrary>(lib);
    std::vector<uint8_t> pixels;
    FrameRecord record{};
    decode_library_frame(lib, 0, pixels, record);
    // XOR with a non-zero constant changes every value, 0 to 85 and 85 to 0 for example, so any
    // base pixel that can be seen differs between the two pictures. Adding a fixed pattern instead
    // could match the old value somewhere.
    for (uint8_t& pixel : pixels)
        pixel = static_cast<uint8_t>(pixel ^ 0x55);
    store_frame(*other, 0, stored_frame(lib.frames[0], pixels));
    const ShownPicture first = shown_picture(lib, false, index), second = shown_picture(*other, false, index);
    return first.pixels != second.pixels;
}

// Frame number of new, replaced as `tlbtool replace LIB N PICTURE` does.
static bool replace_frame(Workspace& work, const NewPicture& picture, ToolFailure& failure)
{
    Picture loaded{};
    FrameValues offered{};
    PictureFrames frames;
    CoreResult result = open_picture_frames(picture.bytes, false, frames);
    if (result.ok())
        result = next_frame_to_cut(frames, loaded, 1);
    if (result.ok())
        result = flow_replace_take(work, loaded, picture.frame_number, offered);
    if (result.ok())
        result = flow_replace_finish(work, picture.frame_number, offered);
    // Runs whether the steps succeeded or not, so no pending picture is carried over to the next
    // replacement.
    close_picture(work.pending.picture);
    if (!result.ok())
        failure = core_failure(picture.name, result);
    return result.ok();
}

bool build_from_sources(const std::string& json_text, SourceReader reader, Workspace& work, ToolFailure& failure)
{
    const std::string file = SOURCES_FILE;
    Json root;
    try {
        // Only parsing is guarded. The readers test a value's type before they get it, and a new
        // one must do the same or its exception would escape this function.
        root = Json::parse(json_text);
    } catch (const Json::parse_error& error) {
        return fault(failure, file, 0, "not JSON (at byte " + std::to_string(error.byte) + ")");
    }
    if (!root.is_object())
        return fault(failure, file, 0, "not a JSON object");
    // make_unique value-initialises the library, and read_ranges counts on the periods being 0 at
    // the start.
    auto library = std::make_unique<TileLibrary>();
    std::vector<NewPicture> new_pictures;
    if (!read_header(root, file, *library, failure) || !read_ranges(root, file, *library, failure) ||
        !read_frames(root, file, reader, *library, new_pictures, failure))
        return false;

    // the library as Reuse of its file leaves it, as replace finds it
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    // Writing the library out and parsing it again puts the described values through the core's
    // own reading of a library file. work is untouched until commit_library; after that a failed
    // replacement can leave it partly changed, so a caller must not save it on false.
    serialize_library(*library, bytes, layout);
    auto staged = std::make_unique<TileLibrary>();
    CoreResult result = parse_library(bytes, file.c_str(), *staged);
    if (!result.ok()) {
        failure = core_failure(file, result);
        return false;
    }
    commit_library(work.library, work.settings, *staged);
    for (const NewPicture& picture : new_pictures) {
        // Later frames may be stored against the base's old pixels, so each is tested before frame
        // 1 changes. In a strip the frames stand alone and the test is skipped.
        if (picture.frame_number == 1 && !work.settings.independent_frames)
            for (int index = 1; index < work.library.frame_count; index++)
                if (shows_the_base(work.library, index)) {
                    failure = tool_failure(PROBLEM_BASE_WAS_REPLACED, file, index + 1);
                    return false;
                }
        if (!replace_frame(work, picture, failure))
            return false;
    }
    return true;
}

// [SECTION] Exactness

// Reads the sources unpack has just made.
static bool read_made_source(void* context, const std::string& name, std::vector<uint8_t>& bytes, ToolFailure& failure)
{
    // context is the vector that unpack_sources is filling. It holds only pictures at this point,
    // as library.json is added after the build.
    const auto& sources = *static_cast<const std::vector<SourceFile>*>(context);
    for (const SourceFile& source : sources)
        if (source.name == name) {
            bytes = source.bytes;
            return true;
        }
    failure = tool_failure(PROBLEM_SOURCES_FAULT, name);
    failure.detail = "no such file";
    return false;
}

// The first frame whose bytes differ between two library files (1-based), 0 when the rest does.
static int first_difference(std::span<const uint8_t> built, std::span<const uint8_t> file)
{
    auto first = std::make_unique<TileLibrary>(), second = std::make_unique<TileLibrary>();
    // Two files that cannot both be parsed cannot be compared frame by frame, and 0 is the answer
    // for that as well.
    if (!parse_library(built, "", *first).ok() || !parse_library(file, "", *second).ok())
        return 0;
    // Only frames that both libraries have are compared, record first and then data. Libraries
    // that differ just in their number of frames therefore give 0.
    for (int i = 0; i < first->frame_count && i < second->frame_count; i++)
        if (std::memcmp(&first->frames[i], &second->frames[i], sizeof(FrameRecord)) != 0 ||
            first->frame_data[i] != second->frame_data[i])
            return i + 1;
    return 0;
}

// Finds out whether the sources are exact by building them in memory and comparing the result with
// file, so file must be the bytes library was read from.
void unpack_sources(const TileLibrary& library, std::span<const uint8_t> file, std::vector<SourceFile>& sources,
                    bool& exact, int& inexact_frame)
{
    sources.clear();
    SourceFile json{SOURCES_FILE, {}};
    const std::string text = sources_text(library, sources);
    json.bytes.assign(text.begin(), text.end());
    auto work = std::make_unique<Workspace>();
    ToolFailure failure;
    std::vector<uint8_t> built;
    // These values stand when the build fails: sources that cannot be built count as inexact, with
    // no frame to name.
    exact = false;
    inexact_frame = 0;
    if (build_from_sources(text, SourceReader{read_made_source, &sources}, *work, failure)) {
        SavedLayout layout{};
        serialize_library(work->library, built, layout);
        // The size is compared first because std::equal reads as many bytes from file as built
        // has.
        exact = built.size() == file.size() && std::equal(built.begin(), built.end(), file.begin());
        if (!exact)
            inexact_frame = first_difference(built, file);
    }
    // Put in front only now, after the pictures were read back. run_unpack relies on library.json
    // being sources[0].
    sources.insert(sources.begin(), std::move(json));
}

// [SECTION] The commands

// The frame pictures an earlier unpack left that these sources do not name
// (regular files of those names only).
static bool remove_unnamed_pictures(const std::string& directory, const std::vector<SourceFile>& sources,
                                    ToolFailure& failure)
{
    // Tries every name picture_name can give for a library, so unpacking 9 frames where 12 were
    // before removes frame-010.png to frame-012.png. Other files in the folder are not looked at.
    for (int index = 0; index < MAX_FRAMES; index++) {
        const std::string name = picture_name(index);
        bool named = false;
        for (const SourceFile& source : sources)
            named = named || source.name == name;
        const std::string path = directory + "/" + name;
        struct stat status;
        // lstat does not follow a symbolic link, so a link with such a name is not a regular file
        // here and stays. A name that cannot be looked up, as when nothing is there, is passed
        // over.
        if (named || ::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (::unlink(path.c_str()) != 0) {
            failure = tool_failure(PROBLEM_NOT_REMOVED, path);
            failure.error = errno;
            return false;
        }
    }
    return true;
}

int run_unpack(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    // read once: the sources are held against these very bytes
    std::vector<uint8_t> file;
    CoreResult result = read_file_as(arguments.library_path.c_str(), ROLE_LIBRARY, file);
    auto staged = std::make_unique<TileLibrary>();
    if (result.ok())
        result = parse_library(file, arguments.library_path.c_str(), *staged);
    if (!result.ok())
        return report(err, core_failure(arguments.library_path, result));
    // Nothing is committed until the whole file has parsed.
    commit_library(work.library, work.settings, *staged);
    std::vector<SourceFile> sources;
    bool exact = false;
    int inexact_frame = 0;
    unpack_sources(work.library, file, sources, exact, inexact_frame);
    ToolFailure failure;
    if (!make_directory(arguments.directory, failure))
        return report(err, failure);
    // the pictures first (sources[0] is library.json): it is written only once every picture it names is
    for (size_t i = 1; i <= sources.size(); i++) {
        // With three entries the order is 1, 2, 0: the last round, where i equals the size, wraps
        // to library.json.
        const SourceFile& source = sources[i < sources.size() ? i : 0];
        // No stream is needed for out: the path contains a slash and so can never be the "-" that
        // means standard output.
        if (!write_output(arguments.directory + "/" + source.name, source.bytes, nullptr, failure))
            return report(err, failure);
    }
    // Old pictures go only after the new library.json is in place, so a failed write before this
    // point removes none that the earlier one names.
    if (!remove_unnamed_pictures(arguments.directory, sources, failure))
        return report(err, failure);
    // Only a note: the sources are written in full, and the status stays EXIT_DONE whatever report
    // returns.
    if (!exact)
        report(err, tool_failure(NOTE_UNPACKED_INEXACTLY, arguments.library_path, inexact_frame));
    return EXIT_DONE;
}

// The directory of path with its "/": "" for a bare name.
static std::string directory_of(const std::string& path)
{
    // "art/library.json" gives "art/" and "/library.json" gives "/". The empty text for a bare
    // name lets a picture's name follow directly and be looked for in the working directory.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Reads a picture library.json names, from beside it (or where a whole path says).
static bool read_beside(void* context, const std::string& name, std::vector<uint8_t>& bytes, ToolFailure& failure)
{
    const std::string& directory = *static_cast<const std::string*>(context);
    // directory already ends in its slash or is empty, so the two are simply joined.
    const std::string path = name[0] == '/' ? name : directory + name;
    const CoreResult read = read_file_as(path.c_str(), ROLE_PICTURE, bytes);
    if (!read.ok())
        failure = core_failure(path, read);
    return read.ok();
}

int run_build(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    std::vector<uint8_t> bytes;
    const CoreResult read = read_file_as(arguments.sources_path.c_str(), ROLE_NONE, bytes);
    if (!read.ok())
        return report(err, core_failure(arguments.sources_path, read));
    std::string directory = directory_of(arguments.sources_path);
    ToolFailure failure;
    if (!build_from_sources(std::string(bytes.begin(), bytes.end()), SourceReader{read_beside, &directory}, work,
                            failure)) {
        // Faults found in the JSON carry the bare library.json and get the path the user typed.
        // Failures about a picture already name that picture and are left alone.
        if (failure.file == SOURCES_FILE)
            failure.file = arguments.sources_path;
        return report(err, failure);
    }
    // Reached only after a complete build, so a fault in the sources leaves the output library
    // unwritten.
    return save(work, arguments, err);
}
