// The reader against the editor's core: on the test libraries made by tlbtool
// and on damaged copies of them, tlb_open refuses what the core refuses, with
// the same fault, and tlb_frame_info and tlb_decode agree with the core's
// records and decoder on every frame.
#include <set>

#include "core/encode.h"
#include "reader_util.h"

// The core's first fatal fault without its frame number ("frame 3: data too
// short" reads "data too short"), or "" when the core reads the file.
static std::string core_first_fault(const Bytes& bytes)
{
    // The core lists its faults in one go, fatal and harmless mixed, so this function searches the
    // list for the first that stops a read.
    std::vector<LibraryFault> faults;
    find_library_faults(bytes, faults);
    for (const LibraryFault& fault : faults) {
        // A file whose faults are all harmless runs through the loop and counts as readable, as
        // the last entries of the damages table expect.
        if (!fault.fatal)
            continue;
        std::string text = fault.text;
        // rfind with position 0 can match at the start only, so it tests for a prefix. The second
        // find matters: without a ": " it would return npos, npos + 2 wraps to 1, and erase would
        // drop the first letter of the text.
        if (text.rfind("frame ", 0) == 0 && text.find(": ") != std::string::npos)
            text.erase(0, text.find(": ") + 2);
        // This comes after the frame number is gone, since it looks at the start of the text
        // again. Whatever follows the two words is cut, because tlb_error_text has one fixed text
        // for a code.
        if (text.rfind("unknown method", 0) == 0)
            text = "unknown method";
        return text;
    }
    // The empty string matches what expect_same_verdict puts in place of a result of 0.
    return "";
}

// The frame that frame index of the core's library shows.
static int shown_index(const TileLibrary& core, int index)
{
    // One step is followed and no more: for a reference to a reference the index returned is that
    // of a frame whose method is still METHOD_REFERENCE, which expect_frame_agrees handles apart.
    if (core.frames[index].method != METHOD_REFERENCE)
        return index;
    // The first data byte counts frames from 1, so a byte of 6 means index 5.
    return core.frame_data[index][0] - 1;
}

// One frame: its info and its pixels, decoded with a pitch wider than the
// frame into a buffer of exactly the size tlb_decode may write.
static void expect_frame_agrees(const tlb_library& lib, const TileLibrary& core, int index)
{
    // Messages count frames from 1, as the core's fault texts do, while index counts from 0.
    SCOPED_TRACE("frame " + std::to_string(index + 1));
    Bytes pixels;
    FrameRecord shown{};
    decode_library_frame(core, index, pixels, shown);
    tlb_frame frame{};
    // A failed ASSERT leaves this function but not its caller, so the loop in
    // expect_library_agrees still goes on to the next frame.
    ASSERT_EQ(tlb_frame_info(&lib, index, &frame), 0);
    const int target = shown_index(core, index);
    EXPECT_EQ(frame.shown, target);
    if (core.frames[target].method == METHOD_REFERENCE) {
        // a reference to a reference: the core shows nothing
        EXPECT_TRUE(pixels.empty());
        EXPECT_EQ(frame.method, METHOD_REFERENCE);
        EXPECT_EQ(frame.width, 0);
        EXPECT_EQ(frame.height, 0);
        // With no pixels to write, a null destination and a pitch of 0 must be accepted.
        EXPECT_EQ(tlb_decode(&lib, index, nullptr, 0), 0);
        return;
    }
    // The record keeps the width in groups of four pixels: a quad_width of 10 is a frame 40 pixels
    // wide.
    EXPECT_EQ(frame.width, 4 * shown.quad_width);
    EXPECT_EQ(frame.height, shown.height);
    EXPECT_EQ(frame.x_disp, shown.x_disp);
    EXPECT_EQ(frame.y_disp, shown.y_disp);
    EXPECT_EQ(frame.method, shown.method);
    const size_t width = static_cast<size_t>(frame.width), height = static_cast<size_t>(frame.height);
    ASSERT_EQ(pixels.size(), width * height);
    // Frames of no rows or no columns must leave here, because with a height of 0 the buffer size
    // below, (height - 1) * pitch + width, would wrap round.
    if (pixels.empty()) {
        EXPECT_EQ(tlb_decode(&lib, index, nullptr, 0), 0);
        return;
    }
    const size_t pitch = width + 5;
    // The last row has no 5 bytes of padding behind it. A frame of 8 by 3 has a pitch of 13 and
    // gets 2 * 13 + 8 = 34 bytes, so a decoder that fills whole pitches runs off the end.
    Bytes dest((height - 1) * pitch + width, 0xEE);
    ASSERT_EQ(tlb_decode(&lib, index, dest.data(), static_cast<int>(pitch)), 0);
    for (size_t y = 0; y < height; ++y) {
        const Bytes row(dest.begin() + static_cast<std::ptrdiff_t>(y * pitch),
                        dest.begin() + static_cast<std::ptrdiff_t>(y * pitch + width));
        const Bytes expected(pixels.begin() + static_cast<std::ptrdiff_t>(y * width),
                             pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * width));
        ASSERT_EQ(row, expected) << "row " << y;
        // The last row is left out because dest ends with its pixels; looking for padding there
        // would read past the buffer.
        for (size_t x = width; y + 1 < height && x < pitch; ++x)
            ASSERT_EQ(dest[y * pitch + x], 0xEE) << "written between rows";
    }
}

// Every frame, the colours and the ranges of a library both read.
static void expect_library_agrees(const Bytes& bytes, const TileLibrary& core)
{
    tlb_library lib;
    // The opened library points into bytes (tlb_colors and tlb_ranges hand out addresses inside
    // it), so bytes has to outlive lib.
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    ASSERT_EQ(tlb_frame_count(&lib), core.frame_count);
    for (int index = 0; index < core.frame_count; ++index)
        expect_frame_agrees(lib, core, index);

    int first = -1, count = -1;
    const unsigned char* rgb = nullptr;
    ASSERT_EQ(tlb_colors(&lib, &first, &count, &rgb), 0);
    EXPECT_EQ(first, core.info.palette_start);
    // The reader cuts the count where the palette ends: 16 colours from 250 on leave min(16, 256 -
    // 250) = 6, and a start of 256 leaves none.
    EXPECT_EQ(count, std::min(static_cast<int>(core.info.color_count), 256 - first));
    for (int k = 0; k < count; ++k) {
        const RgbTriple& color = core.library_colors[k];
        EXPECT_EQ(Bytes(rgb + 3 * k, rgb + 3 * k + 3), (Bytes{color.red, color.green, color.blue})) << k;
    }
    const unsigned char* ranges = nullptr;
    ASSERT_EQ(tlb_ranges(&lib, &count, &ranges), 0);
    // Ranges count only when content_flags is 3; with another value the range_count in the info
    // block is ignored and the reader must report 0.
    EXPECT_EQ(count, core.info.content_flags == 3 ? core.info.range_count : 0);
    // All slots are compared, not just the first count. The callers reuse one static core, so a
    // range left over from an earlier file would show up here as a slot that is not four zeros.
    for (int i = 0; i < MAX_CYCLE_RANGES; ++i) {
        const CycleRange& range = core.cycle_ranges[i];
        const Bytes stored = i < count ? Bytes(ranges + 4 * i, ranges + 4 * i + 4) : Bytes(4, 0);
        EXPECT_EQ(stored, (Bytes{range.direction, range.period, range.first_color, range.length})) << i;
    }
}

// tlb_open on an exact-size copy (so that the sanitizers see any read past
// it) gives the fault the core gives; where both read it, they agree.
static void expect_same_verdict(const Bytes& bytes, const std::string& what)
{
    SCOPED_TRACE(what);
    static TileLibrary core;
    const Bytes exact(bytes);
    tlb_library lib;
    // The reader is asked first and the core twice after it, once for its list of faults and once
    // for a real read, and the three answers have to fit together.
    const int result = tlb_open(&lib, exact.data(), exact.size());
    const std::string fault = core_first_fault(exact);
    ASSERT_EQ(result == 0 ? std::string() : std::string(tlb_error_text(result)), fault);
    // This line also fills core, so the comparison of contents below must stay behind it.
    ASSERT_EQ(core_reads(exact, core), result == 0);
    if (result == 0)
        expect_library_agrees(exact, core);
}

TEST(ReaderDecode, AgreesWithTheCoreOnEveryTestLibrary)
{
    std::set<int> methods;
    int references = 0, copies = 0, ranges = 0;
    for (const char* name : test_libraries) {
        SCOPED_TRACE(name);
        const Bytes bytes = read_test_library(name);
        static TileLibrary core;
        ASSERT_TRUE(core_reads(bytes, core));
        expect_library_agrees(bytes, core);
        for (int i = 0; i < core.frame_count; ++i) {
            methods.insert(core.frames[i].method);
            if (core.frames[i].method == METHOD_REFERENCE) {
                // A reference with an offset in ref_x or ref_y is counted as a copy, one with both
                // at 0 as a plain reference; the conditional picks which of the two counters goes
                // up.
                const FrameReference reference = read_reference(core.frame_data[i]);
                ++(reference.ref_x != 0 || reference.ref_y != 0 ? copies : references);
            }
        }
        ranges += core.info.range_count;
    }
    // what the test libraries are made to hold
    EXPECT_EQ(methods, (std::set<int>{16, 18, 21, 23, 25}));
    // These floors keep the test from passing on libraries that have lost the frames and ranges it
    // is meant to cover.
    EXPECT_GE(references, 2);
    EXPECT_GE(copies, 1);
    EXPECT_GE(ranges, 4);
}

TEST(ReaderOpen, EveryTruncationIsRefusedWithTheCoresFault)
{
    for (const char* name : test_libraries) {
        const Bytes bytes = read_test_library(name);
        // Every length short of the whole file has to fail. That holds only while the test
        // libraries end with their last frame: bytes after it are accepted, so cutting one of
        // those would still open.
        for (size_t length = 0; length < bytes.size(); ++length) {
            const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            tlb_library lib;
            ASSERT_NE(tlb_open(&lib, cut.data(), cut.size()), 0) << name << " cut to " << length;
            expect_same_verdict(cut, std::string(name) + " cut to " + std::to_string(length));
        }
    }
}

TEST(ReaderOpen, MutatedLibrariesGetTheCoresVerdict)
{
    // A fixed seed repeats the same damage on each run. The generator carries its state from round
    // to round, so a single failing round can be reproduced only by running those before it too.
    std::mt19937 random(14);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        // The first three libraries take turns: rounds 0, 3 and 6 damage the first one.
        const char* name = test_libraries[round % 3];
        const Bytes bytes = mutated(random, read_test_library(name));
        expect_same_verdict(bytes, std::string(name) + " round " + std::to_string(round));
        tlb_library lib;
        accepted += tlb_open(&lib, bytes.data(), bytes.size()) == 0;
        // An ASSERT that fails in expect_same_verdict ends only that helper, so the test has to
        // ask for it here to stop at the first bad round.
        if (HasFatalFailure())
            return;
    }
    // enough of them read to compare pixels of damaged frames
    EXPECT_GT(accepted, 400);
}

struct Damage {
    const char* what;
    // The layout passed in is that of the undamaged file. It stays right because each damage
    // starts from a fresh copy, and an apply that inserts bytes does so at the end.
    void (*apply)(Bytes& bytes, const FileLayout& layout);
    int result;  // what tlb_open returns
};

// inplace.tlb: frames 1 and 3 of method 18, 2 and 9 of 23, 4 of 16, 5 to 7
// references, 8 of 21.
static const Damage damages[] = {
    {"tag", [](Bytes& b, const FileLayout&) { b[12] = 'X'; }, TLB_E_NOT_TILE},
    {"no entries", [](Bytes& b, const FileLayout&) { put_u16(b, 8, 0); }, TLB_E_TABLE},
    {"101 frames", [](Bytes& b, const FileLayout&) { put_u16(b, 8, 102); }, TLB_E_FRAME_COUNT},
    {"257 colours", [](Bytes& b, const FileLayout& l) { put_u16(b, l.info + 4, 257); }, TLB_E_COLOR_COUNT},
    {"palette start 257", [](Bytes& b, const FileLayout& l) { put_u16(b, l.info + 2, 257); }, TLB_E_PALETTE},
    {"palette start 256 is sound", [](Bytes& b, const FileLayout& l) { put_u16(b, l.info + 2, 256); }, 0},
    {"13 ranges", [](Bytes& b, const FileLayout& l) { b[l.info + 6] = 13; }, TLB_E_RANGE_COUNT},
    {"256 colours reach into the frames", [](Bytes& b, const FileLayout& l) { put_u16(b, l.info + 4, 256); },
     TLB_E_OVERLAP},
    {"first frame inside the colours", [](Bytes& b, const FileLayout& l) { put_u32(b, 20, l.frames[0] - 1); },
     TLB_E_OVERLAP},
    {"offsets swapped",
     [](Bytes& b, const FileLayout& l) {
         // Frame offsets are 4 bytes each from byte 20 on, so 28 is the entry of frames[2] and 32
         // that of frames[3]. Each gets the other's offset, which makes the table run backwards.
         put_u32(b, 28, static_cast<uint32_t>(l.frames[3]));
         put_u32(b, 32, static_cast<uint32_t>(l.frames[2]));
     },
     TLB_E_ORDER},
    {"frame of 7 bytes", [](Bytes& b, const FileLayout& l) { put_u32(b, 24, static_cast<uint32_t>(l.frames[0] + 7)); },
     TLB_E_ORDER},
    {"last offset past the end",
     [](Bytes& b, const FileLayout& l) { put_u32(b, 20 + 4 * l.frames.size(), static_cast<uint32_t>(b.size() + 1)); },
     TLB_E_FRAMES_SHORT},
    {"delta frame marked a reference", [](Bytes& b, const FileLayout& l) { b[l.frames[1] + 7] = 25; }, TLB_E_REF_SIZE},
    {"reference to frame 0", [](Bytes& b, const FileLayout& l) { b[l.frames[4] + 8] = 0; }, TLB_E_REF_TARGET},
    {"reference past the last frame", [](Bytes& b, const FileLayout& l) { b[l.frames[4] + 8] = 10; }, TLB_E_REF_TARGET},
    {"negative height", [](Bytes& b, const FileLayout& l) { put_u16(b, l.frames[0], 0xFFFF); }, TLB_E_HEIGHT},
    {"unknown method", [](Bytes& b, const FileLayout& l) { b[l.frames[3] + 7] = 17; }, TLB_E_METHOD},
    {"run-length frame one row higher", [](Bytes& b, const FileLayout& l) { b[l.frames[0]] += 1; }, TLB_E_DATA_SHORT},
    {"planar frame 4 pixels wider", [](Bytes& b, const FileLayout& l) { b[l.frames[3] + 6] += 1; }, TLB_E_DATA_SHORT},
    {"delta frame one row higher", [](Bytes& b, const FileLayout& l) { b[l.frames[1]] += 1; }, TLB_E_DATA_SHORT},
    {"mapped frame one row higher", [](Bytes& b, const FileLayout& l) { b[l.frames[7]] += 1; }, TLB_E_DATA_SHORT},
    // faults the core lists and reads all the same
    {"reference to the last frame", [](Bytes& b, const FileLayout& l) { b[l.frames[4] + 8] = 9; }, 0},
    {"reference's high byte", [](Bytes& b, const FileLayout& l) { b[l.frames[4] + 9] = 7; }, 0},
    {"reference to a reference", [](Bytes& b, const FileLayout& l) { b[l.frames[4] + 8] = 6; }, 0},
    {"reference to itself", [](Bytes& b, const FileLayout& l) { b[l.frames[4] + 8] = 5; }, 0},
    {"reference of negative height", [](Bytes& b, const FileLayout& l) { put_u16(b, l.frames[4], 0x8000); }, 0},
    {"run-length frame one row lower", [](Bytes& b, const FileLayout& l) { b[l.frames[0]] -= 1; }, 0},
    {"planar frame one row lower", [](Bytes& b, const FileLayout& l) { b[l.frames[3]] -= 1; }, 0},
    {"delta frame one row lower", [](Bytes& b, const FileLayout& l) { b[l.frames[1]] -= 1; }, 0},
    {"delta frame 4 pixels narrower", [](Bytes& b, const FileLayout& l) { b[l.frames[1] + 6] -= 1; }, 0},
    {"run-length frame 4 pixels narrower", [](Bytes& b, const FileLayout& l) { b[l.frames[2] + 6] -= 1; }, 0},
    {"frame of no rows", [](Bytes& b, const FileLayout& l) { put_u16(b, l.frames[3], 0); }, 0},
    {"frame of no columns", [](Bytes& b, const FileLayout& l) { b[l.frames[1] + 6] = 0; }, 0},
    {"ranges not stored", [](Bytes& b, const FileLayout& l) { b[l.info] = 1; }, 0},
    {"colours past 255", [](Bytes& b, const FileLayout& l) { put_u16(b, l.info + 2, 250); }, 0},
    {"range past colour 255", [](Bytes& b, const FileLayout& l) { b[l.ranges + 2] = 254; }, 0},
    {"bytes after the last frame",
     [](Bytes& b, const FileLayout&) {
         // The table's last offset still points at the old end, so these three bytes belong to no
         // frame.
         b.insert(b.end(), {1, 2, 3});
     },
     0},
    {"file_size and info_offset wrong",
     [](Bytes& b, const FileLayout&) {
         // A result of 0 is expected, so neither field may decide whether a file opens or where
         // its data is looked for.
         put_u32(b, 4, 9);
         put_u32(b, 16, 9);
     },
     0},
};

TEST(ReaderOpen, DamagedFieldsGetTheCoresVerdict)
{
    const Bytes good = read_test_library("inplace.tlb");
    const FileLayout layout = layout_of(good);
    // The damages address frames by number and use 10 as the first target past the end, so they
    // mean what they say only with nine frames. The table holds one entry more than there are
    // frames, which is why 102 entries stand for 101 frames.
    ASSERT_EQ(layout.frames.size(), 9u);
    for (const Damage& damage : damages) {
        Bytes bytes = good;
        damage.apply(bytes, layout);
        tlb_library lib;
        // The code is checked here against the table; expect_same_verdict then checks its text
        // against the core, and the contents where the file still opens.
        EXPECT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), damage.result) << damage.what;
        expect_same_verdict(bytes, damage.what);
    }
}

TEST(ReaderOpen, AFailedOpenLeavesAnEmptyLibrary)
{
    const Bytes bytes = read_test_library("inplace.tlb");
    tlb_library lib;
    // The library is opened properly first, so that the failing call has nine frames to clear
    // away.
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    // One byte less puts the table's last offset one past the end of the data.
    EXPECT_EQ(tlb_open(&lib, bytes.data(), bytes.size() - 1), TLB_E_FRAMES_SHORT);
    EXPECT_EQ(tlb_frame_count(&lib), 0);
    tlb_frame frame{};
    EXPECT_EQ(tlb_frame_info(&lib, 0, &frame), TLB_E_FRAME);
    unsigned char pixel = 0;
    EXPECT_EQ(tlb_decode(&lib, 0, &pixel, 1), TLB_E_FRAME);
    // The one-pixel screen is valid in itself, so the missing frame is the only thing left to
    // refuse.
    EXPECT_EQ(tlb_draw(&lib, 0, &pixel, 1, 1, 1, 0, 0, 0), TLB_E_FRAME);
    int first = -1, count = -1;
    // Colours and ranges of an empty library are no error: the calls succeed with a count of 0,
    // and the pointer result may be left out by passing null.
    EXPECT_EQ(tlb_colors(&lib, &first, &count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tlb_ranges(&lib, &count, nullptr), 0);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(tlb_open(nullptr, bytes.data(), bytes.size()), TLB_E_ARGUMENT);
    // A null pointer is refused as an argument only when a size comes with it; with size 0 it is
    // taken as a file without contents and fails the format check instead.
    EXPECT_EQ(tlb_open(&lib, nullptr, 10), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_open(&lib, nullptr, 0), TLB_E_NOT_TILE);  // an empty file
    // The count and the error share one return value. Error codes lie below 0, so a negative count
    // is an error.
    EXPECT_EQ(tlb_frame_count(nullptr), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_colors(nullptr, &first, &count, nullptr), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_ranges(nullptr, &count, nullptr), TLB_E_ARGUMENT);
}

TEST(ReaderOpen, FrameIndexesAndDecodeArguments)
{
    const Bytes bytes = read_test_library("inplace.tlb");
    tlb_library lib;
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    tlb_frame frame{};
    EXPECT_EQ(tlb_frame_info(&lib, -1, &frame), TLB_E_FRAME);
    // Nine frames have the indexes 0 to 8, so 9 is the first one outside.
    EXPECT_EQ(tlb_frame_info(&lib, 9, &frame), TLB_E_FRAME);
    EXPECT_EQ(tlb_frame_info(&lib, 0, nullptr), TLB_E_ARGUMENT);
    ASSERT_EQ(tlb_frame_info(&lib, 0, &frame), 0);
    Bytes dest(static_cast<size_t>(frame.width * frame.height));
    // A pitch below the width would make rows overlap; a pitch equal to the width, tried last, is
    // the smallest one allowed.
    EXPECT_EQ(tlb_decode(&lib, 0, dest.data(), frame.width - 1), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_decode(&lib, 0, nullptr, frame.width), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_decode(&lib, 0, dest.data(), frame.width), 0);
}

TEST(ReaderOpen, EveryResultHasItsOwnText)
{
    std::set<std::string> texts;
    // Codes run downwards from 0 to TLB_E_METHOD without gaps. If it were -3, the codes 0, -1, -2
    // and -3 would have to give 1 + 3 = 4 texts; two codes sharing a text make the set smaller. A
    // code added below TLB_E_METHOD needs this bound moved.
    for (int code = 0; code >= TLB_E_METHOD; --code)
        texts.insert(tlb_error_text(code));
    EXPECT_EQ(texts.size(), static_cast<size_t>(1 - TLB_E_METHOD));
    EXPECT_EQ(std::string(tlb_error_text(TLB_E_METHOD - 1)), "unknown error");
    EXPECT_EQ(std::string(tlb_error_text(1)), "unknown error");
}

TEST(ReaderOpen, ColorCountKeepsToAPaletteOf256)
{
    // inplace.tlb stores 16 colours; a game that copies color_count entries
    // from palette_start on must stay inside its 256 entries
    const Bytes good = read_test_library("inplace.tlb");
    const FileLayout layout = layout_of(good);
    ASSERT_EQ(good[layout.info + 4], 16);
    // Each pair is a palette start and the number of the 16 colours that fit: from 248 on there is
    // room for 256 - 248 = 8, from 256 on for none.
    const int cases[][2] = {{0, 16}, {240, 16}, {241, 15}, {248, 8}, {255, 1}, {256, 0}};
    for (const auto& [start, fits] : cases) {
        SCOPED_TRACE("palette start " + std::to_string(start));
        Bytes bytes = good;
        put_u16(bytes, layout.info + 2, start);
        tlb_library lib;
        ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
        int first = -1, count = -1;
        const unsigned char* rgb = nullptr;
        ASSERT_EQ(tlb_colors(&lib, &first, &count, &rgb), 0);
        EXPECT_EQ(lib.color_count, fits);
        EXPECT_EQ(count, fits);
        EXPECT_LE(lib.palette_start + lib.color_count, 256);
        // The colours are not copied: the pointer leads into the caller's file bytes, 8 bytes into
        // the info block, even when the count is 0.
        EXPECT_EQ(rgb, bytes.data() + layout.info + 8);
        // the ranges lie behind all 16 stored colours, as before
        const unsigned char* ranges = nullptr;
        // At a start of 248 only 8 colours are reported, yet the reader must step over 16 * 3 = 48
        // bytes to reach the ranges, not 8 * 3 = 24. It therefore has to work from the stored
        // count, not from lib.color_count.
        ASSERT_EQ(tlb_ranges(&lib, &count, &ranges), 0);
        EXPECT_EQ(ranges, bytes.data() + layout.ranges);
        expect_same_verdict(bytes, "palette start " + std::to_string(start));
    }
}
