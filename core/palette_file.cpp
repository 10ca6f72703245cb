// Palette files read and written field by field: the text forms line by
// line, the colour table by its length, the PNG strip through libpng.
#include "core/palette_file.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

// [SECTION] Names

static std::string lower(std::string_view text)
{
    // Changes the ASCII letters A to Z and nothing else, so the result does not depend on the
    // locale and bytes above 0x7F pass through as they are.
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// Expects the bare extension in either case: "GPL" and "gpl" match, ".gpl" with its dot does not.
// An empty or unlisted word gives PALETTE_UNKNOWN.
PaletteFormat palette_format_named(std::string_view name)
{
    const std::string word = lower(name);
    if (word == "gpl")
        return PALETTE_GIMP;
    if (word == "pal")
        return PALETTE_JASC;
    if (word == "hex")
        return PALETTE_HEX;
    if (word == "act")
        return PALETTE_ACT;
    if (word == "png")
        return PALETTE_PNG;
    return PALETTE_UNKNOWN;
}

PaletteFormat palette_format_of_path(std::string_view path)
{
    // The directory part is cut off first, so a dot in a directory name is not taken for an
    // extension: "a.gpl/colours" is unknown.
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A dot in first place marks a hidden file, not an extension, so ".gpl" alone is unknown. The
    // last dot decides otherwise: "x.old.hex" is read as hex.
    if (dot == std::string_view::npos || dot == 0)
        return PALETTE_UNKNOWN;
    return palette_format_named(name.substr(dot + 1));
}

// [SECTION] Text lines

namespace {

// The text is a view into the bytes given to split_lines, not a copy, so a TextLine must not
// outlive those bytes.
struct TextLine {
    int number;             // 1-based
    std::string_view text;  // without its line end (LF, CR LF, or CR alone as older tools wrote)
};

bool fail(PaletteFault& fault, int line, std::string text)
{
    fault = PaletteFault{line, std::move(text)};
    return false;
}

// The lines of a text file; false, with the fault, at the first line holding a
// byte no text has (a control character other than a tab).
bool split_lines(std::span<const uint8_t> bytes, std::vector<TextLine>& lines, PaletteFault& fault)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF")  // a byte order mark some editors write
        text.remove_prefix(3);
    int number = 1;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        // When no line end is left, end is npos and substr takes all the rest, so a last line
        // without a line end still counts.
        const std::string_view line = text.substr(0, end);
        // next is the start of the following line. CR LF is stepped over as one end, or each such
        // line would be followed by an empty one and the numbers in faults would run ahead: for
        // "a\r\nb" end is 1 and next goes from 2 to 3.
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        text.remove_prefix(next);
        for (char c : line) {
            // Where char is signed, a byte from 0x80 up is negative and would pass for a control
            // character; the cast lets UTF-8 names through.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
                char reason[48];
                std::snprintf(reason, sizeof reason, "not text (a byte 0x%02X)", byte);
                return fail(fault, number, reason);
            }
        }
        // Blank lines are stored too, so that the numbers stay those of the file; skipping them is
        // left to the readers.
        lines.push_back(TextLine{number++, line});
    }
    return true;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// The next word of text (text moves past it); empty at the end.
std::string_view next_word(std::string_view& text)
{
    // Trimming first means that trailing blanks alone yield an empty word, which callers take as
    // the end. From "12 34" the first call returns "12" and leaves " 34".
    text = trimmed(text);
    size_t end = 0;
    while (end < text.size() && !is_space(text[end]))
        ++end;
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// A loose test by characters, used to tell a fourth number from a name: "78" and "-1" pass, "Red"
// and "12a" do not.
bool is_number(std::string_view word)
{
    return !word.empty() && word.size() <= 6 &&
           std::all_of(word.begin(), word.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+'; });
}

// A component 0..255 written in decimal.
bool component(std::string_view word, uint8_t& value)
{
    // The limit of three digits bounds the sum at 999, so it cannot overflow. Leading zeros are
    // accepted ("007" is 7), a sign is not, and value is untouched on failure.
    if (word.empty() || word.size() > 3 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int number = 0;
    for (char c : word)
        number = number * 10 + (c - '0');
    if (number > 255)
        return false;
    value = static_cast<uint8_t>(number);
    return true;
}

// A word quoted for a message when it is short printable text, else nothing.
std::string quoted(std::string_view word)
{
    // The result brings its own leading space and brackets, so it can be appended to a message as
    // it is; an empty result leaves the message unchanged.
    if (word.empty() || word.size() > 16 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        return "";
    return " (\"" + std::string(word) + "\")";
}

// "R G B" at the front of text; the rest (a name) is left in text.
bool read_triple(std::string_view& text, int line, RgbTriple& color, PaletteFault& fault)
{
    // Gathered aside so that color changes only once all three numbers are good. From "255 0 10
    // Red" the triple is taken and " Red" stays in text for the caller to judge.
    uint8_t values[3];
    for (uint8_t& value : values) {
        const std::string_view word = next_word(text);
        if (word.empty())
            return fail(fault, line, "expects three numbers from 0 to 255");
        if (!component(word, value))
            return fail(fault, line, "not a number from 0 to 255" + quoted(word));
    }
    color = RgbTriple{values[0], values[1], values[2]};
    return true;
}

bool add_color(std::vector<RgbTriple>& colors, const RgbTriple& color, int line, PaletteFault& fault)
{
    // Tested before storing, so the list stops at the limit and the fault carries the line of the
    // first colour too many.
    if (colors.size() >= MAX_PALETTE_COLORS)
        return fail(fault, line, "more than 256 colours");
    colors.push_back(color);
    return true;
}

bool no_colors(PaletteFault& fault)
{
    return fail(fault, 0, "holds no colours");
}

// [SECTION] GIMP palette

bool starts_with(std::string_view text, std::string_view start)
{
    // substr shortens itself to what is there, so a text shorter than start compares unequal
    // instead of being read past its end.
    return text.substr(0, start.size()) == start;
}

bool read_gimp(std::span<const TextLine> lines, std::vector<RgbTriple>& colors, PaletteFault& fault)
{
    if (lines.empty() || trimmed(lines[0].text) != "GIMP Palette")
        return fail(fault, 1, "not a GIMP palette (the first line is not \"GIMP Palette\")");
    // Holds from the "Channels:" line onwards; colours above that line are read as three numbers.
    bool alpha = false;  // "Channels: RGBA": a fourth number, the alpha, follows
    for (const TextLine& line : lines.subspan(1)) {
        std::string_view text = trimmed(line.text);
        // These lines are skipped wherever they stand, not just at the top, since the loop keeps
        // no notion of a header that ends.
        if (text.empty() || text[0] == '#' || starts_with(text, "Name:") || starts_with(text, "Columns:"))
            continue;
        if (starts_with(text, "Channels:")) {
            // 9 is the length of "Channels:".
            const std::string_view channels = trimmed(text.substr(9));
            if (channels != "RGB" && channels != "RGBA")
                return fail(fault, line.number, "channels must be RGB or RGBA" + quoted(channels));
            alpha = channels == "RGBA";
            continue;
        }
        RgbTriple color{};
        if (!read_triple(text, line.number, color, fault))
            return false;
        std::string_view rest = text;
        // The word after the triple is either the alpha or the start of the name, depending on
        // alpha. It is empty when the line ends there, which is accepted without alpha and refused
        // with it.
        const std::string_view fourth = next_word(rest);
        // The alpha is checked for its range and then dropped, because RgbTriple has no place for
        // it.
        uint8_t ignored = 0;
        if (alpha && !component(fourth, ignored))
            return fail(fault, line.number, "expects four numbers from 0 to 255 (Channels: RGBA)");
        // a name that is a number is a colour of four numbers in a file that does not say RGBA
        if (!alpha && is_number(fourth))
            return fail(fault, line.number, "four numbers; a colour is three (R G B), then its name");
        if (!add_color(colors, color, line.number, fault))
            return false;
    }
    return colors.empty() ? no_colors(fault) : true;
}

// [SECTION] JASC palette

bool read_jasc(std::span<const TextLine> lines, std::vector<RgbTriple>& colors, PaletteFault& fault)
{
    // The first three lines are taken by position, so a blank line among them is a fault; from the
    // fourth line on, blank lines are skipped.
    if (lines.empty() || trimmed(lines[0].text) != "JASC-PAL")
        return fail(fault, 1, "not a JASC palette (the first line is not \"JASC-PAL\")");
    if (lines.size() < 2 || trimmed(lines[1].text) != "0100")
        return fail(fault, 2, "expects the version 0100");
    if (lines.size() < 3)
        return fail(fault, 3, "expects the number of colours");
    std::string_view count_text = trimmed(lines[2].text);
    int count = 0;
    // At most four digits keeps the count within 9999, far from overflow, and still lets a count
    // such as 300 reach the clearer message about the limit below.
    if (count_text.empty() || count_text.size() > 4 ||
        !std::all_of(count_text.begin(), count_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fail(fault, 3, "expects the number of colours" + quoted(count_text));
    for (char c : count_text)
        count = count * 10 + (c - '0');
    if (count == 0)
        return fail(fault, 3, "holds no colours");
    if (count > MAX_PALETTE_COLORS)
        return fail(fault, 3, std::to_string(count) + " colours; at most 256");
    // Index 3 is the fourth line, the first after the tag, the version and the count.
    size_t at = 3;
    for (; at < lines.size(); ++at) {
        std::string_view text = lines[at].text;
        if (trimmed(text).empty())
            continue;
        // Comes before parsing, so a surplus line is reported as surplus even when it is
        // malformed. It also keeps the list within count, which is at most 256, so the plain
        // push_back below needs no limit of its own.
        if (static_cast<int>(colors.size()) == count)
            return fail(fault, lines[at].number, "more colours than line 3 says (" + std::to_string(count) + ")");
        RgbTriple color{};
        if (!read_triple(text, lines[at].number, color, fault))
            return false;
        // Unlike the GIMP form, a colour here has no name, so any further word is a fault.
        if (!next_word(text).empty())
            return fail(fault, lines[at].number, "expects three numbers from 0 to 255, nothing more");
        colors.push_back(color);
    }
    // The opposite case, too few colours, shows only after the last line, so the fault names that
    // line.
    if (static_cast<int>(colors.size()) < count)
        return fail(fault, lines.empty() ? 0 : lines.back().number,
                    "ends after " + std::to_string(colors.size()) + " of " + std::to_string(count) + " colours");
    return true;
}

// [SECTION] Hex lines

int hex_digit(char c)
{
    // -1 marks a character that is no digit; read_hex uses this both to check a line and to
    // convert it.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool read_hex(std::span<const TextLine> lines, std::vector<RgbTriple>& colors, PaletteFault& fault)
{
    for (const TextLine& line : lines) {
        std::string_view text = trimmed(line.text);
        if (text.empty())
            continue;
        // One leading # is optional. It does not start a comment here: what follows must still be
        // six digits.
        if (text[0] == '#')
            text.remove_prefix(1);
        if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) { return hex_digit(c) >= 0; }))
            return fail(fault, line.number, "expects RRGGBB, six hexadecimal digits" + quoted(text));
        uint8_t values[3];
        // Two digits make one component: "FF8000" gives 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128,
        // then 0. The size check above keeps 2 * k + 1 within the text.
        for (int k = 0; k < 3; ++k)
            values[k] = static_cast<uint8_t>(hex_digit(text[2 * k]) * 16 + hex_digit(text[2 * k + 1]));
        if (!add_color(colors, RgbTriple{values[0], values[1], values[2]}, line.number, fault))
            return false;
    }
    return colors.empty() ? no_colors(fault) : true;
}

// [SECTION] Adobe colour table

bool read_act(std::span<const uint8_t> bytes, std::vector<RgbTriple>& colors, PaletteFault& fault)
{
    // The format has no signature, so the length is the sole sign that this is a colour table. The
    // longer form ends in two 16-bit numbers, the count and the transparent index.
    if (bytes.size() != ACT_COLORS_BYTES && bytes.size() != ACT_COUNTED_BYTES)
        return fail(fault, 0, std::to_string(bytes.size()) + " bytes; a colour table has 768, or 772 with its count");
    int count = MAX_PALETTE_COLORS;
    if (bytes.size() == ACT_COUNTED_BYTES) {
        // High byte first: the bytes 1 and 0 give 256. The value can reach 65535, hence the limit
        // check before it is used as a loop bound.
        count = bytes[ACT_COLORS_BYTES] << 8 | bytes[ACT_COLORS_BYTES + 1];
        const int transparent = bytes[ACT_COLORS_BYTES + 2] << 8 | bytes[ACT_COLORS_BYTES + 3];
        if (count == 0)
            return no_colors(fault);
        if (count > MAX_PALETTE_COLORS)
            return fail(fault, 0, "says it holds " + std::to_string(count) + " colours; at most 256");
        // 0xFFFF: no colour is transparent
        if (transparent != ACT_NO_TRANSPARENT && transparent >= count)
            return fail(fault, 0,
                        "says colour " + std::to_string(transparent) + " is transparent, past its " +
                            std::to_string(count) + (count == 1 ? " colour" : " colours"));
    }
    // Entries past count are padding and are left out; without a stored count all 256 are taken.
    // The transparent colour is kept like the others, so the positions of those after it do not
    // shift.
    for (int k = 0; k < count; ++k)
        colors.push_back(RgbTriple{bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]});
    return true;
}

// [SECTION] PNG strip

constexpr uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr png_uint_32 MAX_STRIP_PIXELS = 1 << 22;  // no palette needs more; a bigger claim is refused unread

// A palette PNG gives its palette entries in order; any other PNG its
// distinct colours in the order they first appear (rows from the top, each
// left to right), transparent pixels left out.
bool read_png(std::span<const uint8_t> bytes, std::vector<RgbTriple>& colors, PaletteFault& fault)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return fail(fault, 0, std::string("not a PNG libpng can read: ") + image.message);
    // The zero tests must come first, as the height is the divisor. Dividing avoids a product that
    // could wrap in 32 bits: 65536 x 65536 would come out as 0 and pass.
    if (image.width == 0 || image.height == 0 || image.width > MAX_STRIP_PIXELS / image.height) {
        // Leaving between begin and finish means releasing libpng's state here; on the other paths
        // libpng releases it itself, when a call fails or the read finishes.
        png_image_free(&image);
        return fail(fault, 0, "a picture too large for a palette");
    }
    const bool mapped = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // Must be set before the buffers are sized, because both size macros work from image.format.
    // Asking for alpha also means no background colour has to be supplied, hence the nullptr
    // below.
    image.format = mapped ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    std::vector<uint8_t> map(PNG_IMAGE_COLORMAP_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, mapped ? map.data() : nullptr))
        return fail(fault, 0, std::string("damaged PNG: ") + image.message);
    if (mapped) {
        // The map has four bytes per entry. The alpha is not looked at, so a transparent entry
        // stays in and the palette keeps its numbering.
        for (png_uint_32 k = 0; k < image.colormap_entries && k < MAX_PALETTE_COLORS; ++k)
            colors.push_back(RgbTriple{map[4 * k], map[4 * k + 1], map[4 * k + 2]});
        return colors.empty() ? no_colors(fault) : true;
    }
    std::unordered_map<uint32_t, bool> seen;
    for (size_t at = 0; at + 3 < pixels.size(); at += 4) {
        if (pixels[at + 3] == 0)
            continue;
        // The key leaves out the alpha, so one colour at two opacities counts once. 255, 128, 0
        // becomes 0xFF8000.
        const uint32_t key =
            static_cast<uint32_t>(pixels[at]) << 16 | static_cast<uint32_t>(pixels[at + 1]) << 8 | pixels[at + 2];
        if (!seen.emplace(key, true).second)
            continue;
        // Fails at the 257th distinct colour, so a photograph is refused rather than cut short.
        // Pixels have no line, hence 0.
        if (!add_color(colors, RgbTriple{pixels[at], pixels[at + 1], pixels[at + 2]}, 0, fault))
            return false;
    }
    return colors.empty() ? no_colors(fault) : true;
}

bool write_png(std::span<const RgbTriple> colors, std::vector<uint8_t>& bytes)
{
    // Builds one row of square swatches, one per colour, as a palette PNG. It relies on its caller
    // for 1 to 256 colours: pixel values are colour numbers stored in a byte.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(colors.size() * PALETTE_SWATCH_SIZE);
    image.height = PALETTE_SWATCH_SIZE;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colors.size());
    std::vector<uint8_t> map;
    // Entries go in list order, so read_png, which takes a palette PNG by its entries, returns the
    // same colours in the same order, duplicates included.
    for (const RgbTriple& color : colors)
        map.insert(map.end(), {color.red, color.green, color.blue});
    std::vector<uint8_t> pixels;
    for (int row = 0; row < PALETTE_SWATCH_SIZE; ++row)
        for (size_t k = 0; k < colors.size(); ++k)
            pixels.insert(pixels.end(), PALETTE_SWATCH_SIZE, static_cast<uint8_t>(k));
    // Written in two passes: with a null buffer libpng just reports the size needed, then the
    // second call fills the buffer.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map.data()))
        return false;
    bytes.resize(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, map.data()))
        return false;
    // The second call sets size to the bytes it wrote, so the buffer is cut to the exact file
    // length.
    bytes.resize(size);
    return true;
}

// [SECTION] Writing the text forms

void append(std::vector<uint8_t>& bytes, std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

void append_line(std::vector<uint8_t>& bytes, const char* format, int a, int b, int c, const char* end)
{
    // Ample for three components: even three full-range ints with two spaces take 35 characters.
    char line[64];
    std::snprintf(line, sizeof line, format, a, b, c);
    append(bytes, line);
    append(bytes, end);
}

// A name on one line of printable text.
std::string one_line(std::string_view name)
{
    // Each control character becomes a space. A line feed in the name would otherwise start a new
    // line in the palette, which read_gimp would try to read as a colour.
    std::string text;
    for (char c : name)
        text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    return text;
}

}  // namespace

// [SECTION] Reading and writing

bool read_palette_file(std::span<const uint8_t> bytes, PaletteFormat named, std::vector<RgbTriple>& colors,
                       PaletteFault& fault)
{
    // Both outputs are reset before anything is examined, so nothing from an earlier read
    // survives, whatever the outcome.
    colors.clear();
    fault = PaletteFault{0, ""};
    // 16 bytes are enough for the longest start tested, a byte order mark and "GIMP Palette", 3 +
    // 12 = 15.
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 16));
    // The name is the fallback; a recognised start of the content overrides it, so a PNG called
    // "x.gpl" is read as a PNG. Hex lines and colour tables have no such mark and depend on named.
    PaletteFormat format = named;
    if (bytes.size() >= sizeof png_signature && std::memcmp(bytes.data(), png_signature, sizeof png_signature) == 0)
        format = PALETTE_PNG;
    else if (starts_with(text, "GIMP Palette") || starts_with(text, "\xEF\xBB\xBFGIMP Palette"))
        format = PALETTE_GIMP;
    else if (starts_with(text, "JASC-PAL") || starts_with(text, "\xEF\xBB\xBFJASC-PAL"))
        format = PALETTE_JASC;

    bool read = false;
    std::vector<TextLine> lines;
    switch (format) {
    case PALETTE_PNG: read = read_png(bytes, colors, fault); break;
    case PALETTE_ACT: read = read_act(bytes, colors, fault); break;
    // The && keeps the reader from running on a file whose lines were not all split, so the fault
    // of split_lines is the one reported.
    case PALETTE_GIMP: read = split_lines(bytes, lines, fault) && read_gimp(lines, colors, fault); break;
    case PALETTE_JASC: read = split_lines(bytes, lines, fault) && read_jasc(lines, colors, fault); break;
    case PALETTE_HEX: read = split_lines(bytes, lines, fault) && read_hex(lines, colors, fault); break;
    case PALETTE_UNKNOWN:
        read = fail(fault, 0, "not a palette file this program knows (.gpl, .pal, .hex, .act or .png)");
        break;
    }
    // A reader may have stored colours before it met the fault; clearing them means a failed read
    // yields none.
    if (!read)
        colors.clear();
    return read;
}

bool write_palette_file(std::span<const RgbTriple> colors, PaletteFormat format, std::string_view name,
                        std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // Past this point count is 1 to 256, which the cases below rely on for the byte-sized numbers
    // and the fixed table.
    if (colors.empty() || colors.size() > MAX_PALETTE_COLORS)
        return false;
    const int count = static_cast<int>(colors.size());
    switch (format) {
    case PALETTE_GIMP:
        append(bytes, "GIMP Palette\nName: " + one_line(name) + "\nColumns: 16\n#\n");
        for (int k = 0; k < count; ++k) {
            // The tab ends the third number and the name follows. "Index 0" begins with a word
            // that is no number, so read_gimp does not take it for a fourth component.
            append_line(bytes, "%3d %3d %3d", colors[k].red, colors[k].green, colors[k].blue, "\t");
            append(bytes, "Index " + std::to_string(k) + "\n");
        }
        return true;
    case PALETTE_JASC:
        append(bytes, "JASC-PAL\r\n0100\r\n" + std::to_string(count) + "\r\n");
        for (const RgbTriple& color : colors)
            append_line(bytes, "%d %d %d", color.red, color.green, color.blue, "\r\n");
        return true;
    case PALETTE_HEX:
        // Written without # and in lower case, both of which read_hex accepts.
        for (const RgbTriple& color : colors)
            append_line(bytes, "%02x%02x%02x", color.red, color.green, color.blue, "\n");
        return true;
    case PALETTE_ACT:
        // The longer form is written for any count, so a short palette keeps its length when read
        // back. Filling with zeros leaves the unused entries black.
        bytes.assign(ACT_COUNTED_BYTES, 0);
        for (int k = 0; k < count; ++k) {
            bytes[3 * k] = colors[k].red;
            bytes[3 * k + 1] = colors[k].green;
            bytes[3 * k + 2] = colors[k].blue;
        }
        // High byte first, as read_act expects: 256 is stored as 1, 0 and 16 as 0, 16.
        bytes[ACT_COLORS_BYTES] = static_cast<uint8_t>(count >> 8);
        bytes[ACT_COLORS_BYTES + 1] = static_cast<uint8_t>(count & 0xFF);
        bytes[ACT_COLORS_BYTES + 2] = ACT_NO_TRANSPARENT >> 8;
        bytes[ACT_COLORS_BYTES + 3] = ACT_NO_TRANSPARENT & 0xFF;
        return true;
    case PALETTE_PNG:
        if (write_png(colors, bytes))
            return true;
        // write_png may have sized the buffer before its second pass failed, so it is emptied: a
        // false return leaves no bytes.
        bytes.clear();
        return false;
    case PALETTE_UNKNOWN: break;
    }
    return false;
}
