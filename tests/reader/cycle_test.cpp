// Colour cycling: tlb_cycle_tick turns a hardware palette as the editor's
// cycling turns its working palette, event after event, over 1,000 events
// from several starts (one across the wrap of the editor's 16-bit counter).
#include <array>
#include <cstring>

#include "core/cycling.h"
#include "reader_util.h"

using Palette = unsigned char[256][3];

// Ranges A to L written over a copy of inplace.tlb (colours 240 to 255),
// with range_count set to how many there are.
static Bytes with_ranges(const std::vector<std::array<uint8_t, 4>>& ranges)
{
    Bytes bytes = read_test_library("inplace.tlb");
    const FileLayout layout = layout_of(bytes);
    const size_t stored = bytes[layout.info + 6];
    Bytes table;
    for (const auto& range : ranges)
        table.insert(table.end(), range.begin(), range.end());
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(layout.ranges),
                bytes.begin() + static_cast<std::ptrdiff_t>(layout.ranges + 4 * stored));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(layout.ranges), table.begin(), table.end());
    bytes[layout.info + 6] = static_cast<uint8_t>(ranges.size());
    put_u16(bytes, layout.info, 3);
    const int moved = static_cast<int>(table.size()) - static_cast<int>(4 * stored);
    for (size_t i = 0; i <= layout.frames.size(); ++i)
        put_u32(bytes, 20 + 4 * i, static_cast<uint32_t>(static_cast<int>(u32_at(bytes, 20 + 4 * i)) + moved));
    put_u32(bytes, 4, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// Runs 1,000 timer events from first_event on, the editor on its working
// palette (entry k = hardware colour palette_start + k) and the reader on a
// hardware palette, and compares them after every event. Returns how many
// events changed the palette.
static int compare_cycling(const Bytes& bytes, int first_event)
{
    static TileLibrary core;
    EXPECT_TRUE(core_reads(bytes, core));
    tlb_library lib;
    EXPECT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    const int start = core.info.palette_start;
    std::array<RgbTriple, MAX_COLORS> working{};
    Palette palette;
    for (int c = 0; c < 256; ++c)
        for (int i = 0; i < 3; ++i)
            palette[c][i] = static_cast<uint8_t>(c * 3 + i);  // every entry told apart
    for (int k = 0; start + k < 256; ++k)
        working[k] = RgbTriple{palette[start + k][0], palette[start + k][1], palette[start + k][2]};
    Palette before;
    int changes = 0;
    for (int event = first_event; event < first_event + 1000; ++event) {
        const auto counter = static_cast<int16_t>(static_cast<uint16_t>(event));  // the editor's counter wraps
        for (const CycleRange& range : core.cycle_ranges)
            if (range_steps(range, counter))
                rotate_range(working, range, start);
        std::memcpy(before, palette, sizeof palette);
        tlb_cycle_tick(&lib, palette, event);
        changes += std::memcmp(before, palette, sizeof palette) != 0;
        for (int c = 0; c < 256; ++c) {
            const Bytes reader(palette[c], palette[c] + 3);
            if (c < start) {
                EXPECT_EQ(reader, (Bytes{static_cast<uint8_t>(c * 3), static_cast<uint8_t>(c * 3 + 1),
                                         static_cast<uint8_t>(c * 3 + 2)}))
                    << "colour " << c << " below the library's, event " << event;
                continue;
            }
            const RgbTriple& editor = working[c - start];
            if (reader != (Bytes{editor.red, editor.green, editor.blue})) {
                ADD_FAILURE() << "colour " << c << " differs after event " << event;
                return changes;
            }
        }
    }
    return changes;
}

TEST(ReaderCycle, TheTestLibrariesCycleAsInTheEditor)
{
    for (const char* name : test_libraries)
        for (int first : {0, 32000}) {
            SCOPED_TRACE(std::string(name) + " from event " + std::to_string(first));
            const int changes = compare_cycling(read_test_library(name), first);
            if (std::string(name) != "empty.tlb") {
                EXPECT_GT(changes, 150);  // every library but the empty one has a range
            }
        }
}

TEST(ReaderCycle, SeveralRangesBothWaysAcrossTheCountersWrap)
{
    // overlapping ranges of both directions and periods that step together
    // now and then; ranges the editor leaves alone: below palette start 240,
    // past colour 255, of length 0, off
    const Bytes bytes = with_ranges({{0, 2, 240, 5},
                                     {1, 3, 242, 6},
                                     {7, 7, 250, 6},
                                     {0, 1, 248, 2},
                                     {1, 5, 245, 1},
                                     {0, 1, 238, 4},
                                     {0, 1, 253, 4},
                                     {1, 1, 241, 0},
                                     {0, 0, 244, 3},
                                     {1, 255, 240, 16},
                                     {0, 128, 246, 9},
                                     {0, 11, 255, 1}});
    for (int first : {1, 32000, -33000, 65000, 100000}) {
        SCOPED_TRACE("from event " + std::to_string(first));
        EXPECT_GT(compare_cycling(bytes, first), 400);
    }
}

TEST(ReaderCycle, AtEventZeroEveryRangeSteps)
{
    // and past the wrap the editor's steps follow its signed count: a period
    // of 3 steps at 32766, then not at 32768 (-32768) but at 32770 (-32766)
    const Bytes bytes = with_ranges({{0, 3, 241, 3}});
    tlb_library lib;
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    const int events[][2] = {{0, 1}, {3, 1}, {4, 0}, {32766, 1}, {32767, 0}, {32768, 0}, {32769, 0}, {32770, 1}};
    for (const auto& [event, steps] : events) {
        Palette palette{};
        palette[241][0] = 9;
        tlb_cycle_tick(&lib, palette, event);
        EXPECT_EQ(palette[242][0] == 9, steps == 1) << event;
        EXPECT_EQ(palette[241][0] == 9, steps == 0) << event;
    }
    tlb_cycle_tick(nullptr, nullptr, 0);  // does nothing
}
