// The text of `tlbtool info`: the header and info fields, the colours at their
// hardware indexes, the cycle ranges and the editor's listing lines.
#include <cstdarg>

#include <nlohmann/json.hpp>

#include "core/encode.h"
#include "core/listing.h"
#include "tools/tlbtool.h"

// Renders a parsed TileLibrary as the text or the JSON of info, and a list of faults as the JSON
// of a check. format_info appends the header, the colours, the cycle ranges and the frame lines to
// one string, and format_info_json goes through the same tables with the same loop limits. Both
// take tags from tag_text and frame lines from info_line, so a change there shows in both outputs.
// The library is only read, and the functions keep no state between calls.
static void append_format(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

static void append_format(std::string& text, const char* format, ...)
{
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text would have had, not what fitted. The minimum
    // keeps the append inside line: a result of 300 adds 255 bytes. A negative result, a
    // formatting error, adds nothing.
    if (length > 0)
        text.append(line, std::min<size_t>(static_cast<size_t>(length), sizeof line - 1));
}

// A four-byte tag in quotes, bytes outside printable ASCII as \xNN.
static std::string tag_text(const uint8_t* tag)
{
    // A quote or backslash in the tag is escaped too, so the closing quote can't be mistaken for a
    // tag byte. The bytes 41 00 22 42 come out as "A\x00\x22B".
    std::string text = "\"";
    for (int i = 0; i < 4; i++) {
        if (tag[i] >= 0x20 && tag[i] < 0x7F && tag[i] != '"' && tag[i] != '\\')
            text += static_cast<char>(tag[i]);
        else
            append_format(text, "\\x%02X", tag[i]);
    }
    return text + "\"";
}

static void append_header(std::string& text, const TileLibrary& library, const std::string& name)
{
    const LibraryHeader& header = library.header;
    const LibraryInfo& info = library.info;
    // Numbers are printed as the header and info hold them, without judging them. The casts give
    // %u the unsigned int it expects, whatever the width of the field.
    append_format(text, "library: %s\n", name.c_str());
    text += "file tag: " + tag_text(header.file_tag) + "\n";
    append_format(text, "file size: %u\n", static_cast<unsigned>(header.file_size));
    append_format(text, "entry count: %u\n", static_cast<unsigned>(header.entry_count));
    append_format(text, "reserved: %u\n", static_cast<unsigned>(header.reserved));
    text += "library tag: " + tag_text(header.library_tag) + "\n";
    append_format(text, "info offset: %u\n", static_cast<unsigned>(header.info_offset));
    append_format(text, "content flags: %u\n", static_cast<unsigned>(info.content_flags));
    append_format(text, "palette start: %u\n", static_cast<unsigned>(info.palette_start));
    append_format(text, "colour count: %u\n", static_cast<unsigned>(info.color_count));
    append_format(text, "range count: %u\n", static_cast<unsigned>(info.range_count));
    append_format(text, "frame kind: %u\n", static_cast<unsigned>(info.frame_kind));
    // This count is the library's own, the one that bounds the frame loops below, not a header or
    // info field.
    append_format(text, "frame count: %d\n", library.frame_count);
}

static void append_colors(std::string& text, const TileLibrary& library)
{
    const LibraryInfo& info = library.info;
    text += "colours:\n";
    // MAX_COLORS caps the loop however large color_count is. Entry k belongs to hardware index
    // palette_start + k: with a start of 32, the first entry is printed as 32.
    for (int k = 0; k < info.color_count && k < MAX_COLORS; k++) {
        const RgbTriple& color = library.library_colors[k];
        append_format(text, "  %3d: %3d %3d %3d\n", info.palette_start + k, color.red, color.green, color.blue);
    }
}

static void append_ranges(std::string& text, const TileLibrary& library)
{
    text += "cycle ranges:\n";
    for (int i = 0; i < MAX_CYCLE_RANGES; i++) {
        const CycleRange& range = library.cycle_ranges[i];
        // A period of 0 marks an unused slot. The letter comes from the slot and not from a
        // running count, so with slot 1 unused the list goes from A to C.
        if (range.period == 0)
            continue;
        append_format(text, "  %c: first %d length %d period %d %s", 'A' + i, range.first_color, range.length,
                      range.period, range.direction == 0 ? "forwards" : "backwards");
        // A range that fails the check is still listed, with a remark, so its stored values stay
        // visible.
        if (!cycle_range_valid(range, library.info.palette_start))
            append_format(text, " (never rotated: outside %d to 255)", library.info.palette_start);
        text += "\n";
    }
}

// The listing line of frame index as info prints it: a reference's without
// the blanks that clear the screen's line, and with the size it shows.
static std::string info_line(const TileLibrary& library, int index)
{
    std::string line = listing_line(library, index);
    if (library.frames[index].method != METHOD_REFERENCE)
        return line;
    // The test for empty must come first, as back() on an empty string is undefined.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    // A reference has no size of its own to print, so the frame is decoded and the size taken from
    // the record that the decoder fills in. The pixels are thrown away.
    FrameRecord shown{};
    std::vector<uint8_t> pixels;
    decode_library_frame(library, index, pixels, shown);
    append_format(line, " w%2d h%3d", static_cast<int>(shown.quad_width), static_cast<int>(shown.height));
    return line;
}

std::string format_info(const TileLibrary& library, const std::string& name)
{
    std::string text;
    append_header(text, library, name);
    append_colors(text, library);
    append_ranges(text, library);
    text += "frames:\n";
    for (int index = 0; index < library.frame_count; index++)
        text += info_line(library, index) + "\n";
    return text;
}

// [SECTION] JSON

using Json = nlohmann::ordered_json;

// A tag as info prints it, without the quotes.
static std::string tag_json(const uint8_t* tag)
{
    // tag_text puts exactly one quote at either end, so dropping the first and last character
    // leaves the tag. Its \xNN escapes stay as text, and the JSON writer then doubles their
    // backslash.
    const std::string text = tag_text(tag);
    return text.substr(1, text.size() - 2);
}

static Json frame_json(const TileLibrary& library, int index)
{
    const FrameRecord& record = library.frames[index];
    // index counts from 0, the printed number from 1.
    Json frame = {{"number", index + 1}, {"listing", info_line(library, index)}};
    // A reference gets "uses" and the size of the frame it shows, but no x_disp or y_disp. Its
    // method is still the reference's own, which lets a reader of the JSON tell the two shapes
    // apart.
    if (record.method == METHOD_REFERENCE) {
        FrameRecord shown{};
        std::vector<uint8_t> pixels;
        decode_library_frame(library, index, pixels, shown);
        frame["method"] = record.method;
        // Only the low byte of the stored value is reported: 0x0103 gives 3.
        frame["uses"] = read_reference(library.frame_data[index]).ref_frame & 0xFF;
        frame["quad_width"] = shown.quad_width;
        frame["width"] = frame_width(shown);
        frame["height"] = shown.height;
        return frame;
    }
    frame["quad_width"] = record.quad_width;
    frame["width"] = frame_width(record);
    frame["height"] = record.height;
    frame["x_disp"] = record.x_disp;
    frame["y_disp"] = record.y_disp;
    frame["method"] = record.method;
    return frame;
}

// Names may hold bytes that are not UTF-8: they are replaced, never thrown at.
static std::string dumped(const Json& json)
{
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string format_info_json(const TileLibrary& library, const std::string& name)
{
    const LibraryHeader& header = library.header;
    const LibraryInfo& info = library.info;
    // An ordered_json keeps its keys in the order they are added here, so moving an entry changes
    // the output.
    Json json = {
        {"library", name},
        {"file_tag", tag_json(header.file_tag)},
        {"file_size", header.file_size},
        {"entry_count", header.entry_count},
        {"reserved", header.reserved},
        {"library_tag", tag_json(header.library_tag)},
        {"info_offset", header.info_offset},
        {"content_flags", info.content_flags},
        {"palette_start", info.palette_start},
        {"colour_count", info.color_count},
        {"range_count", info.range_count},
        {"frame_kind", info.frame_kind},
        {"frame_count", library.frame_count},
    };
    // Started as an array so that a library without colours gives [] and not null. The same holds
    // for the ranges and frames below.
    Json colors = Json::array();
    for (int k = 0; k < info.color_count && k < MAX_COLORS; k++) {
        const RgbTriple& color = library.library_colors[k];
        colors.push_back(
            {{"index", info.palette_start + k}, {"red", color.red}, {"green", color.green}, {"blue", color.blue}});
    }
    json["colours"] = colors;
    Json ranges = Json::array();
    for (int i = 0; i < MAX_CYCLE_RANGES; i++) {
        const CycleRange& range = library.cycle_ranges[i];
        if (range.period == 0)
            continue;
        // The letter is made a string because a bare char would be stored as a number, 65 for A.
        ranges.push_back({{"letter", std::string(1, static_cast<char>('A' + i))},
                          {"first", range.first_color},
                          {"length", range.length},
                          {"period", range.period},
                          {"direction", range.direction == 0 ? "forwards" : "backwards"},
                          {"rotated", cycle_range_valid(range, info.palette_start)}});
    }
    json["cycle_ranges"] = ranges;
    Json frames = Json::array();
    for (int index = 0; index < library.frame_count; index++)
        frames.push_back(frame_json(library, index));
    json["frames"] = frames;
    return dumped(json);
}

std::string format_check_json(const std::string& name, const std::vector<LibraryFault>& faults)
{
    Json list = Json::array();
    for (const LibraryFault& fault : faults) {
        Json entry = {{"text", fault.text}, {"fatal", fault.fatal}};
        // Frames count from 1, so a fault with no positive frame number belongs to no single frame
        // and gets no "frame" key.
        if (fault.frame > 0)
            entry["frame"] = fault.frame;
        list.push_back(std::move(entry));
    }
    // "sound" is true only for an empty list: a fault that is not fatal makes it false too.
    const Json json = {{"library", name}, {"sound", faults.empty()}, {"faults", list}};
    return dumped(json);
}
