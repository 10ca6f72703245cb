// tlbtool html: one self-contained page that plays a library with its colour
// cycling, the web player (tlb.wasm and tlb-player.js) and the library inline.
#include <memory>
#include <string_view>

#include "core/file_io.h"
#include "core/libfile.h"
#include "tools/tlbtool.h"
#include "tools/web_assets.h"

// [SECTION] Texts inside a page

// bytes as base64 at the end of text: a library's pages hold it once, not a copy besides.
static void append_base64(std::string& text, std::span<const uint8_t> bytes)
{
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    text.reserve(text.size() + (bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        text += digits[group >> 18];
        text += digits[(group >> 12) & 63];
        text += digits[(group >> 6) & 63];
        text += digits[group & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t group = bytes[i] << 16 | (two ? bytes[i + 1] << 8 : 0);
        text += digits[group >> 18];
        text += digits[(group >> 12) & 63];
        text += two ? digits[(group >> 6) & 63] : '=';
        text += '=';
    }
}

std::string base64_text(std::span<const uint8_t> bytes)
{
    std::string text;
    append_base64(text, bytes);
    return text;
}

// The length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
static size_t utf8_length(std::string_view text, size_t i)
{
    const unsigned char lead = text[i];
    const size_t length = lead < 0x80                   ? 1
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                          : lead >= 0xE0 && lead < 0xF0 ? 3
                          : lead >= 0xF0 && lead < 0xF5 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; k++)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = text[i + 1];
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90))
        return 0;  // overlong, a surrogate, or past U+10FFFF
    return length;
}

std::string html_text(std::string_view text)
{
    std::string escaped;
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8_length(text, i);
        if (length == 0) {
            escaped += "\xEF\xBF\xBD";  // a byte of no character: the replacement character
            i++;
            continue;
        }
        switch (text[i]) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped.append(text, i, length);
        }
        i += length;
    }
    return escaped;
}

// [SECTION] The page

static std::string_view as_text(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string html_page(std::span<const uint8_t> library, std::string_view name, int scale)
{
    std::string_view version = version_text();
    version.remove_suffix(1);  // its newline
    const std::string_view page = as_text(web_page_template());
    std::string filled;
    filled.reserve(page.size() + (library.size() + web_reader_wasm().size()) / 3 * 4 + web_player_module().size() + 64);
    // one pass, so that nothing filled in is read as a field
    size_t from = 0;
    for (size_t open = page.find("{{"); open != std::string_view::npos; open = page.find("{{", from)) {
        const size_t close = page.find("}}", open);
        if (close == std::string_view::npos)
            break;
        const std::string_view field = page.substr(open + 2, close - open - 2);
        filled.append(page, from, open - from);
        if (field == "NAME")
            filled += html_text(name);
        else if (field == "GENERATOR")
            filled += html_text(version);
        else if (field == "SCALE")
            filled += std::to_string(scale);
        else if (field == "WASM")
            append_base64(filled, web_reader_wasm());
        else if (field == "LIBRARY")
            append_base64(filled, library);
        else if (field == "MODULE")
            filled += as_text(web_player_module());
        else
            filled.append(page, open, close + 2 - open);
        from = close + 2;
    }
    filled.append(page, from, std::string_view::npos);
    return filled;
}

// [SECTION] The command

// Both name one existing file (through links too).
static bool names_same_file(const std::string& first, const std::string& second)
{
    const FileIdentity a = file_identity(first.c_str()), b = file_identity(second.c_str());
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

int run_html(const ToolArguments& arguments, FILE* out, FILE* err)
{
    const std::string& path = arguments.library_path;
    std::vector<uint8_t> bytes;
    CoreResult result = read_file_as(path.c_str(), ROLE_LIBRARY, bytes);
    if (result.ok()) {
        // the page plays what Reuse reads: a library it refuses makes no page
        auto staged = std::make_unique<TileLibrary>();
        result = parse_library(bytes, path.c_str(), *staged);
    }
    ToolFailure failure;
    if (!result.ok()) {
        failure = core_failure(path, result);
    } else if (arguments.output_path != "-" && names_same_file(path, arguments.output_path)) {
        failure = tool_failure(PROBLEM_OUTPUT_IS_LIBRARY, arguments.output_path);
    } else {
        const size_t slash = path.find_last_of('/');
        const std::string page = html_page(bytes, slash == std::string::npos ? path : path.substr(slash + 1),
                                           arguments.scale > 0 ? arguments.scale : 1);
        if (write_output(arguments.output_path, std::span(reinterpret_cast<const uint8_t*>(page.data()), page.size()),
                         out, failure))
            return EXIT_DONE;
    }
    const std::string line = failure_line(failure);
    std::fwrite(line.data(), 1, line.size(), err);
    return EXIT_REFUSED;
}
