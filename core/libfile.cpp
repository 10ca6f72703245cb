// Tile library files: validation of every field before anything is taken,
// field-by-field little-endian reading and writing, and Save through a
// temporary file.
#include "core/libfile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/bytes.h"
#include "core/encode.h"
#include "core/file_io.h"

// Turns a byte image into a TileLibrary and back. Loading runs in stages: map_file locates the
// parts of the file and proves their bounds, check_ranges and check_frames then rely on those
// bounds, parse_library fills a staged copy, and commit_library moves that copy into the live
// library and its settings. Faults gather in one list with a fatal flag, and one fatal fault is
// enough to refuse the file. Saving goes the other way: serialize_library computes a fresh layout
// and writes bytes from it, and the live library takes over that layout only once the file is
// written.
constexpr size_t HEADER_SIZE = 20;
constexpr size_t INFO_SIZE = 8;
constexpr size_t RECORD_SIZE = 8;

// Reads fixed positions without a bounds check, so bytes must hold HEADER_SIZE bytes; map_file
// tests that before calling.
static LibraryHeader parse_header(const uint8_t* bytes)
{
    LibraryHeader header{};
    std::memcpy(header.file_tag, bytes, 4);
    header.file_size = read_u32le(bytes + 4);
    header.entry_count = read_u16le(bytes + 8);
    header.reserved = read_u16le(bytes + 10);
    std::memcpy(header.library_tag, bytes + 12, 4);
    header.info_offset = read_u32le(bytes + 16);
    return header;
}

static LibraryInfo parse_info(const uint8_t* bytes)
{
    return LibraryInfo{read_u16le(bytes), read_u16le(bytes + 2), read_u16le(bytes + 4), bytes[6], bytes[7]};
}

static FrameRecord parse_record(const uint8_t* bytes)
{
    // The casts bring back the sign: stored 0xFFFF becomes -1. The values follow the order
    // serialize_library writes them in: height, y_disp, x_disp, quad_width, method.
    return FrameRecord{static_cast<int16_t>(read_u16le(bytes)), static_cast<int16_t>(read_u16le(bytes + 2)),
                       static_cast<int16_t>(read_u16le(bytes + 4)), bytes[6], bytes[7]};
}

static bool has_tile_tag(std::span<const uint8_t> bytes)
{
    // Only 16 bytes are needed to see the tag, fewer than a whole header, so a tagged file of 16
    // to 19 bytes passes here and is reported by map_file as cut short.
    return bytes.size() >= 16 && std::memcmp(bytes.data() + 12, "TILE", 4) == 0;
}

// [SECTION] Validation

// Where the parts of a file lie, worked out while the faults are looked for.
struct FileMap {
    LibraryHeader header;
    LibraryInfo info;
    int frame_count;
    size_t colors_at;               // first colour byte
    size_t ranges_at;               // first range byte
    int ranges_stored;              // ranges present in the file
    // Holds frame_count + 1 entries: frame i runs from offsets[i] up to offsets[i + 1], its record
    // first and its data after it.
    std::vector<uint32_t> offsets;  // the offset table
};

static void add_fault(std::vector<LibraryFault>& faults, bool fatal, std::string text)
{
    faults.push_back(LibraryFault{fatal, std::move(text)});
}

static std::string frame_text(int index, const char* what)
{
    // Index counts from 0, but messages number frames from 1, as references inside the file do.
    return "frame " + std::to_string(index + 1) + ": " + what;
}

static void add_frame_fault(std::vector<LibraryFault>& faults, bool fatal, int index, const std::string& what)
{
    faults.push_back(LibraryFault{fatal, frame_text(index, what.c_str()), index + 1});
}

// Pixels of a decoded frame that show no colour of the library: neither 0
// (transparent) nor a hardware colour palette_start .. palette_start + count - 1.
static int pixels_outside_colors(const std::vector<uint8_t>& pixels, const LibraryInfo& info)
{
    // With palette_start 16 and 32 colours, pixels 16 to 47 pass and 48 is counted. The sum is
    // kept as int, so an end above 255 does not wrap round to a small pixel value.
    const int first = info.palette_start, end = info.palette_start + info.color_count;
    return static_cast<int>(std::count_if(
        pixels.begin(), pixels.end(), [&](uint8_t pixel) { return pixel != 0 && (pixel < first || pixel >= end); }));
}

// Checks header, table, info, colours and ranges; false when the frames
// cannot be located at all.
static bool map_file(std::span<const uint8_t> bytes, FileMap& map, std::vector<LibraryFault>& faults)
{
    if (bytes.size() < HEADER_SIZE) {
        add_fault(faults, true, "header cut short");
        return false;
    }
    map.header = parse_header(bytes.data());
    // The table has one entry more than there are frames, the last marking where the last frame
    // ends. A library without frames therefore still needs one entry, and zero entries is a fault.
    int entry_count = map.header.entry_count;
    if (entry_count < 1) {
        add_fault(faults, true, "no offset table");
        return false;
    }
    map.frame_count = entry_count - 1;
    if (map.frame_count > MAX_FRAMES) {
        add_fault(faults, true, "more than 100 frames");
        return false;
    }
    size_t table_end = HEADER_SIZE + 4 * static_cast<size_t>(entry_count);
    // Covers the table and the info block together, so the offset loop and parse_info below stay
    // inside bytes. With 3 entries the table ends at 20 + 12 = 32 and 40 bytes are needed.
    if (bytes.size() < table_end + INFO_SIZE) {
        add_fault(faults, true, "file shorter than its table");
        return false;
    }
    // Not fatal, because the info block is read from directly behind the table whatever
    // info_offset claims.
    if (map.header.info_offset != table_end)
        add_fault(faults, false, "info_offset is not " + std::to_string(table_end));
    for (int i = 0; i < entry_count; ++i)
        map.offsets.push_back(read_u32le(bytes.data() + HEADER_SIZE + 4 * static_cast<size_t>(i)));

    map.info = parse_info(bytes.data() + table_end);
    // The three limits are tested one after another before giving up, so a file that breaks
    // several of them gets a fault for each.
    bool sound = true;
    if (map.info.color_count > MAX_COLORS) {
        add_fault(faults, true, "more than 256 colours");
        sound = false;
    }
    // 256 is a library without colours whose pixels keep their indexes
    if (map.info.palette_start > 256) {
        add_fault(faults, true, "palette start above 256");
        sound = false;
    }
    if (map.info.range_count > MAX_CYCLE_RANGES) {
        add_fault(faults, true, "more than 12 cycle ranges");
        sound = false;
    }
    if (!sound)
        return false;
    // With palette_start 250 and 10 colours the last four would be hardware colours 256 to 259, so
    // the text says 4. The library is still accepted.
    if (map.info.palette_start + map.info.color_count > MAX_COLORS)
        add_fault(faults, false,
                  std::to_string(map.info.palette_start + map.info.color_count - MAX_COLORS) +
                      " colours past hardware colour 255");
    map.colors_at = table_end + INFO_SIZE;
    map.ranges_at = map.colors_at + 3 * static_cast<size_t>(map.info.color_count);
    // Ranges lie in the file only when content_flags is 3; otherwise range_count is ignored here
    // and the frames may start right after the colours.
    map.ranges_stored = map.info.content_flags == 3 ? map.info.range_count : 0;
    size_t frames_from = map.ranges_at + 4 * static_cast<size_t>(map.ranges_stored);
    if (bytes.size() < frames_from) {
        add_fault(faults, true, "file shorter than its colours");
        return false;
    }
    // The first frame may start later than frames_from, which raises no fault, but not earlier, or
    // its record would be read out of colour or range bytes.
    if (map.offsets[0] < frames_from) {
        add_fault(faults, true, "frame table overlaps colours");
        return false;
    }
    // The order is compared before the unsigned subtraction: offsets 100 then 96 would wrap to a
    // huge difference and pass the size test. Afterwards each frame is known to hold at least its
    // record, so taking RECORD_SIZE off its length cannot underflow.
    for (int i = 0; i < map.frame_count; ++i)
        if (map.offsets[i + 1] < map.offsets[i] || map.offsets[i + 1] - map.offsets[i] < RECORD_SIZE) {
            add_frame_fault(faults, true, i, "offsets out of order");
            return false;
        }
    // The offsets are known to rise, so checking the last one against the file's size bounds all
    // of them. Without frames this is offsets[0].
    uint32_t end = map.offsets[map.frame_count];
    if (end > bytes.size()) {
        add_fault(faults, true, "file shorter than its offsets");
        return false;
    }
    if (end < bytes.size())
        add_fault(faults, false, std::to_string(bytes.size() - end) + " bytes after the last frame");
    // Compared with the end of the last frame, not with the number of bytes read, so trailing
    // bytes do not by themselves make file_size wrong.
    if (map.header.file_size != end)
        add_fault(faults, false, "file_size is not " + std::to_string(end));
    return true;
}

// Needs a map that map_file returned true for, since the range bytes are read without another
// bounds check.
static void check_ranges(std::span<const uint8_t> bytes, const FileMap& map, std::vector<LibraryFault>& faults)
{
    for (int i = 0; i < map.ranges_stored; ++i) {
        const uint8_t* at = bytes.data() + map.ranges_at + 4 * static_cast<size_t>(i);
        CycleRange range{at[0], at[1], at[2], at[3]};
        // A range with period 0 is skipped whatever its colours; pack_ranges drops such ranges on
        // saving. The letter counts from A, so the twelfth range is L.
        if (range.period != 0 && !cycle_range_valid(range, map.info.palette_start))
            add_fault(faults, false,
                      std::string("range ") + static_cast<char>('A' + i) + ": colours outside the palette");
    }
}

static void check_frames(std::span<const uint8_t> bytes, const FileMap& map, std::vector<LibraryFault>& faults)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < map.frame_count; ++i) {
        const uint8_t* at = bytes.data() + map.offsets[i];
        FrameRecord record = parse_record(at);
        // Offsets 96 and 150 leave 150 - 96 - 8 = 46 bytes of data after the record.
        std::span<const uint8_t> data(at + RECORD_SIZE, map.offsets[i + 1] - map.offsets[i] - RECORD_SIZE);
        // A reference has no pixels of its own, so it is checked here and leaves the loop before
        // the height and decoding checks.
        if (record.method == METHOD_REFERENCE) {
            if (data.size() != static_cast<size_t>(REFERENCE_SIZE)) {
                add_frame_fault(faults, true, i, "reference not 6 bytes");
                continue;
            }
            // Only the low byte of ref_frame names the target, counted from 1: 0x0102 refers to
            // frame 2, whose offset is offsets[1].
            int target = read_reference(data).ref_frame & 0xFF;
            if (target < 1 || target > map.frame_count) {
                add_frame_fault(faults, true, i, "refers to no frame");
                continue;
            }
            const uint8_t* target_record = bytes.data() + map.offsets[target - 1];
            // Byte 7 of a record is its method. A frame that refers to itself is caught here too,
            // as its target is a reference. The fault is not fatal, so parse_library still accepts
            // the file.
            if (target_record[7] == METHOD_REFERENCE)
                add_frame_fault(faults, false, i, "refers to a reference");
            continue;
        }
        if (record.height < 0) {
            add_frame_fault(faults, true, i, "negative height");
            continue;
        }
        // The pixels buffer is shared by all frames of the loop, so its content is judged only for
        // the two statuses that stand for a decoded frame; after the others it is not looked at.
        const DecodeStatus status = decode_frame(record, data, pixels);
        if (status == DECODE_OK || status == DECODE_EXCESS)
            if (const int outside = pixels_outside_colors(pixels, map.info))
                add_frame_fault(faults, false, i,
                                std::to_string(outside) + (outside == 1 ? " pixel uses" : " pixels use") +
                                    " colours outside the library's colours");
        switch (status) {
        case DECODE_OK: break;
        case DECODE_SHORT: add_frame_fault(faults, true, i, "data too short"); break;
        case DECODE_EXCESS: add_frame_fault(faults, false, i, "data longer than frame"); break;
        case DECODE_UNKNOWN_METHOD:
            add_frame_fault(faults, true, i, "unknown method " + std::to_string(record.method));
            break;
        }
    }
}

// Lists fatal and minor faults alike, where parse_library reports just the first fatal one. When
// map_file fails, the list ends with what it found, because the later checks need its offsets.
void find_library_faults(std::span<const uint8_t> bytes, std::vector<LibraryFault>& faults)
{
    if (!has_tile_tag(bytes)) {
        add_fault(faults, true, "not a tile library");
        return;
    }
    FileMap map{};
    if (!map_file(bytes, map, faults))
        return;
    check_ranges(bytes, map, faults);
    if (map.info.color_count == 0 && map.frame_count > 0)
        add_fault(faults, false, "no colours, but " + std::to_string(map.frame_count) + " frames");
    check_frames(bytes, map, faults);
}

// [SECTION] Reading

CoreResult parse_library(std::span<const uint8_t> bytes, const char* name, TileLibrary& staged)
{
    if (!has_tile_tag(bytes))
        return result_of_file(RESULT_NOT_A_TILE, ROLE_LIBRARY, name, 0);
    std::vector<LibraryFault> faults;
    FileMap map{};
    bool mapped = map_file(bytes, map, faults);
    if (mapped) {
        check_ranges(bytes, map, faults);
        check_frames(bytes, map, faults);
    }
    // Whenever map_file returns false it has added a fatal fault, so this loop is sure to return
    // then, and the code below runs only with a complete map. Minor faults are passed over.
    for (const LibraryFault& fault : faults)
        if (fault.fatal) {
            CoreResult result = result_of_file(RESULT_BAD_LIBRARY, ROLE_LIBRARY, name, 0);
            result.detail = fault.text;
            return result;
        }

    // Up to here staged has not been touched, so a refused file leaves it as it was.
    staged.header = map.header;
    staged.info = map.info;
    staged.frame_count = static_cast<int16_t>(map.frame_count);
    // Empties every slot first, so that slots past the new frame_count hold no frame.
    for (int i = 0; i < MAX_FRAMES; ++i)
        store_frame(staged, i, EncodedFrame{});
    for (int i = 0; i < map.frame_count; ++i) {
        const uint8_t* at = bytes.data() + map.offsets[i];
        const size_t size = map.offsets[i + 1] - map.offsets[i] - RECORD_SIZE;
        // The data is copied out of bytes, so staged does not depend on the file buffer staying
        // alive.
        store_frame(staged, i,
                    EncodedFrame{parse_record(at), std::vector<uint8_t>(at + RECORD_SIZE, at + RECORD_SIZE + size)});
    }
    // Colours from color_count on are left as they were in staged; commit_library copies only the
    // first color_count.
    for (int i = 0; i < map.info.color_count; ++i) {
        const uint8_t* at = bytes.data() + map.colors_at + 3 * static_cast<size_t>(i);
        staged.library_colors[i] = RgbTriple{at[0], at[1], at[2]};
    }
    staged.cycle_ranges.fill(CycleRange{});
    for (int i = 0; i < map.ranges_stored; ++i) {
        const uint8_t* at = bytes.data() + map.ranges_at + 4 * static_cast<size_t>(i);
        staged.cycle_ranges[i] = CycleRange{at[0], at[1], at[2], at[3]};
    }
    staged.loop_start = 1;
    return result_ok();
}

// Expects a staged library that parse_library accepted, and uses it up: the frame data is moved
// out, so staged should not be committed twice. The old library is cleared first, so there is no
// way back from here.
void commit_library(TileLibrary& library, FrameSettings& frame_settings, TileLibrary& staged)
{
    clear_library(library, frame_settings);
    library.header = staged.header;
    library.info = staged.info;
    library.frame_count = staged.frame_count;
    for (int i = 0; i < MAX_FRAMES; ++i)
        store_frame(library, i, EncodedFrame{staged.frames[i], std::move(staged.frame_data[i])});

    const int palette_start = library.info.palette_start;
    const int color_count = library.info.color_count;
    frame_settings.palette_start = static_cast<int16_t>(palette_start);
    // The working palette starts at hardware colour palette_start, so this entry is hardware
    // colour 255: index 239 for a start of 16. A start of 256 would give index -1, hence the test.
    // It is set before the loop below, so a library that has its own colour there, such as 240
    // colours from 16, overrides it.
    if (palette_start <= 255)
        library.working_palette[255 - palette_start].green = 124;
    for (int i = 0; i < color_count; ++i) {
        library.library_colors[i] = staged.library_colors[i];
        library.working_palette[i] = staged.library_colors[i];
    }
    library.cycle_ranges = staged.cycle_ranges;

    // Has to follow the storing of the frames, since it decodes the library's first frame.
    take_base_picture(library, frame_settings);
    // The frame count is tested first, so an empty library gives false without its first record
    // being looked at.
    frame_settings.independent_frames = library.frame_count > 0 && library.frames[0].method > 20;
}

void take_base_picture(const TileLibrary& lib, FrameSettings& settings)
{
    // Starts zeroed, so whatever the decoding does not fill in ends up as 0 in the settings.
    // Displacement and size come from this record, not directly from lib.frames[0].
    FrameRecord shown{};
    decode_library_frame(lib, 0, settings.base_pixels, shown);
    settings.base_x_disp = shown.x_disp;
    settings.base_y_disp = shown.y_disp;
    settings.base_width = static_cast<int16_t>(frame_width(shown));
    settings.base_height = shown.height;
}

// Parses bytes and, when they are a sound library, commits them into lib and settings.
static CoreResult reuse_bytes(TileLibrary& lib, FrameSettings& settings, std::span<const uint8_t> bytes,
                              const char* name)
{
    // Parsing goes into a separate library on the heap, so bytes that are refused leave lib and
    // settings unchanged.
    auto staged = std::make_unique<TileLibrary>();
    CoreResult result = parse_library(bytes, name, *staged);
    if (result.ok())
        commit_library(lib, settings, *staged);
    return result;
}

CoreResult load_library_file(TileLibrary& lib, FrameSettings& settings, const char* path)
{
    std::vector<uint8_t> bytes;
    const CoreResult read = read_file_as(path, ROLE_LIBRARY, bytes);
    if (!read.ok())
        return read;
    return reuse_bytes(lib, settings, bytes, path);
}

// [SECTION] Writing

static void pack_ranges(const std::array<CycleRange, MAX_CYCLE_RANGES>& ranges,
                        std::array<CycleRange, MAX_CYCLE_RANGES>& packed, int& count)
{
    packed.fill(CycleRange{});
    count = 0;
    // Keeps the order of the active ranges and closes the gaps: if A has period 0 and B runs, B
    // becomes A in the saved file. The count cannot pass the array's end, as both arrays have the
    // same size.
    for (const CycleRange& range : ranges)
        if (range.period != 0)
            packed[count++] = range;
}

// Leaves lib untouched and hands the recomputed header, info and ranges back in layout, so the
// caller can adopt them after a successful write.
void serialize_library(const TileLibrary& lib, std::vector<uint8_t>& bytes, SavedLayout& layout)
{
    // Forces the count into 0 to MAX_FRAMES, so the table size and the frame loops below stay
    // within the library's slots; a negative count is written as no frames.
    const int frame_count = lib.frame_count < 0 ? 0 : (lib.frame_count > MAX_FRAMES ? MAX_FRAMES : lib.frame_count);
    const int color_count = lib.info.color_count > MAX_COLORS ? MAX_COLORS : lib.info.color_count;
    layout.header = lib.header;
    layout.header.entry_count = static_cast<uint16_t>(frame_count + 1);
    layout.header.info_offset = static_cast<uint32_t>(HEADER_SIZE + 4 * layout.header.entry_count);

    int range_count = 0;
    pack_ranges(lib.cycle_ranges, layout.cycle_ranges, range_count);
    layout.info = lib.info;
    // Has to be 3 exactly when ranges are written, because map_file looks for ranges only under
    // that value.
    layout.info.content_flags = range_count > 0 ? 3 : 1;
    layout.info.range_count = static_cast<uint8_t>(range_count);

    std::vector<uint32_t> offsets(static_cast<size_t>(frame_count) + 1);
    // Two frames, 16 colours and 2 ranges: info_offset is 20 + 12 = 32, and the first frame starts
    // at 32 + 8 + 48 + 8 = 96, the same place map_file works out as frames_from.
    offsets[0] = layout.header.info_offset + static_cast<uint32_t>(INFO_SIZE + 3 * color_count + 4 * range_count);
    for (int i = 0; i < frame_count; ++i)
        offsets[i + 1] = offsets[i] + static_cast<uint32_t>(lib.frame_data[i].size() + RECORD_SIZE);
    // The entry after the last frame is the end of the file, which is what map_file compares
    // file_size with.
    layout.header.file_size = offsets[frame_count];
    layout.info.frame_kind = frame_count == 1 ? 8 : 24;

    bytes.clear();
    bytes.reserve(layout.header.file_size);
    // From here the parts must be appended in the order the offsets were computed for: header,
    // table, info, colours, ranges, frames. A part added, dropped or resized here without changing
    // the sums above would make the offsets point at the wrong bytes.
    bytes.insert(bytes.end(), layout.header.file_tag, layout.header.file_tag + 4);
    write_u32le(bytes, layout.header.file_size);
    write_u16le(bytes, layout.header.entry_count);
    write_u16le(bytes, layout.header.reserved);
    bytes.insert(bytes.end(), layout.header.library_tag, layout.header.library_tag + 4);
    write_u32le(bytes, layout.header.info_offset);
    for (uint32_t offset : offsets)
        write_u32le(bytes, offset);
    write_u16le(bytes, layout.info.content_flags);
    write_u16le(bytes, layout.info.palette_start);
    write_u16le(bytes, layout.info.color_count);
    bytes.push_back(layout.info.range_count);
    bytes.push_back(layout.info.frame_kind);
    for (int i = 0; i < color_count; ++i) {
        bytes.push_back(lib.library_colors[i].red);
        bytes.push_back(lib.library_colors[i].green);
        bytes.push_back(lib.library_colors[i].blue);
    }
    for (int i = 0; i < range_count; ++i) {
        const CycleRange& range = layout.cycle_ranges[i];
        bytes.insert(bytes.end(), {range.direction, range.period, range.first_color, range.length});
    }
    for (int i = 0; i < frame_count; ++i) {
        const FrameRecord& record = lib.frames[i];
        write_u16le(bytes, static_cast<uint16_t>(record.height));
        write_u16le(bytes, static_cast<uint16_t>(record.y_disp));
        write_u16le(bytes, static_cast<uint16_t>(record.x_disp));
        bytes.push_back(record.quad_width);
        bytes.push_back(record.method);
        // The stored data is written as it is, without encoding it again, so its size is the one
        // counted in the offsets.
        bytes.insert(bytes.end(), lib.frame_data[i].begin(), lib.frame_data[i].end());
    }
}

// Frames and colours are not touched, since saving does not change them; the ranges are replaced
// by their packed form, so the library in memory numbers them as the file does.
static void apply_layout(TileLibrary& lib, const SavedLayout& layout)
{
    lib.header = layout.header;
    lib.info = layout.info;
    lib.cycle_ranges = layout.cycle_ranges;
}

CoreResult save_library_file(TileLibrary& lib, const char* path, FileLock* hold)
{
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    serialize_library(lib, bytes, layout);
    const CoreResult written = write_file_as(path, ROLE_LIBRARY, bytes, hold);
    // After a failed write lib keeps its old header, info and ranges.
    if (written.ok())
        apply_layout(lib, layout);
    return written;
}
