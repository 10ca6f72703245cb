// The undo history: steps in order, a redo dropped by a new change, the byte
// budget with the newest step always kept, and the library's file carried by
// every step.
#include <gtest/gtest.h>

#include <utility>

#include "editor/history.h"

namespace {

// A snapshot whose one frame holds bytes bytes of value, and whose revision names it.
LibrarySnapshot snapshot(int revision, size_t bytes = 16, uint8_t value = 1)
{
    LibrarySnapshot s;
    s.library.frame_count = 1;
    s.library.frame_data[0].assign(bytes, value);
    s.revision = revision;
    return s;
}

size_t counted(const UndoHistory& history)
{
    return history_bytes_counted(history);
}

}  // namespace

TEST(UndoHistory, StepsComeBackInOrderAndANewChangeDropsTheRedo)
{
    UndoHistory history;
    LibrarySnapshot current = snapshot(0);
    EXPECT_FALSE(history_undo(history, current)) << "nothing to undo";
    EXPECT_FALSE(history_redo(history, current));
    EXPECT_EQ(current.revision, 0);

    for (int revision = 1; revision <= 3; ++revision) {  // three commands
        history_record(history, current);
        current = snapshot(revision);
    }
    ASSERT_TRUE(history_undo(history, current));
    EXPECT_EQ(current.revision, 2);
    ASSERT_TRUE(history_undo(history, current));
    EXPECT_EQ(current.revision, 1);
    ASSERT_TRUE(history_redo(history, current));
    EXPECT_EQ(current.revision, 2);
    EXPECT_EQ(history.redo.size(), 1u);

    history_record(history, current);  // a new change after an undo
    current = snapshot(9);
    EXPECT_TRUE(history.redo.empty());
    EXPECT_FALSE(history_redo(history, current));
    const int expected[] = {2, 1, 0};
    for (int revision : expected) {
        ASSERT_TRUE(history_undo(history, current));
        EXPECT_EQ(current.revision, revision);
    }
    EXPECT_FALSE(history_undo(history, current));
    EXPECT_EQ(current.revision, 0);
    EXPECT_EQ(history.bytes, counted(history));
}

TEST(UndoHistory, HundredsOfStepsFitAndTheOldestGoFirstBeyondTheBudget)
{
    UndoHistory history;
    LibrarySnapshot current = snapshot(0);
    for (int revision = 1; revision <= 300; ++revision) {
        history_record(history, current);
        current = snapshot(revision);
    }
    EXPECT_EQ(history.undo.size(), 300u) << "small libraries: every step is kept";
    EXPECT_LE(history.bytes, UNDO_BYTE_BUDGET);

    // steps of 1 MiB each under a budget of 10 MiB: the newest that fit stay, the oldest went
    UndoHistory big;
    big.byte_budget = size_t{10} << 20;
    current = snapshot(0, size_t{1} << 20, 0);
    for (int revision = 1; revision <= 30; ++revision) {
        history_record(big, current);
        current = snapshot(revision, size_t{1} << 20, static_cast<uint8_t>(revision));  // a frame of its own
        EXPECT_LE(big.bytes, big.byte_budget);
        EXPECT_EQ(big.bytes, counted(big));
    }
    EXPECT_EQ(big.undo.size(), 9u);
    EXPECT_EQ(big.undo.front().shell.revision, 21);
    EXPECT_EQ(big.undo.back().shell.revision, 29);

    // redoing brings the steps back within the budget too
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(history_undo(big, current));
    EXPECT_EQ(current.revision, 21);
    while (history_redo(big, current))
        EXPECT_LE(big.bytes, big.byte_budget + snapshot_bytes(current));
    EXPECT_EQ(current.revision, 30);
    EXPECT_EQ(big.bytes, counted(big));

    // one step larger than the whole budget is still one undo away
    UndoHistory small;
    small.byte_budget = 1024;
    current = snapshot(0, 4096, 0);
    history_record(small, current);
    current = snapshot(1, 4096, 1);
    history_record(small, current);
    current = snapshot(2);
    EXPECT_EQ(small.undo.size(), 1u);
    ASSERT_TRUE(history_undo(small, current));
    EXPECT_EQ(current.revision, 1);
}

TEST(UndoHistory, StepsShareTheFramesTheyHaveInCommon)
{
    // a library of 100 frames of 64 KiB: 6.25 MiB a snapshot
    LibrarySnapshot current;
    current.library.frame_count = MAX_FRAMES;
    for (int i = 0; i < MAX_FRAMES; ++i)
        current.library.frame_data[static_cast<size_t>(i)].assign(65536, static_cast<uint8_t>(i));
    current.settings.base_pixels.assign(65536, 7);
    const LibrarySnapshot first = current;
    UndoHistory history;
    // 200 commands that change the loop start, then one that adds a frame's worth of change
    for (int step = 1; step <= 200; ++step) {
        history_record(history, current);
        current.library.loop_start = static_cast<int16_t>(step);
        current.revision = step;
    }
    EXPECT_EQ(history.undo.size(), 200u) << "every step kept";
    EXPECT_LT(history.bytes, size_t{8} << 20) << "one library's frames, shared by all";
    EXPECT_EQ(history.bytes, counted(history));

    // undo all the way, redo all the way: the same libraries come back, and the count stays true
    while (history_undo(history, current))
        EXPECT_EQ(history.bytes, counted(history));
    EXPECT_TRUE(same_file_content(current.library, first.library));
    EXPECT_EQ(current.library.loop_start, first.library.loop_start);
    EXPECT_EQ(current.settings.base_pixels, first.settings.base_pixels);
    EXPECT_LT(history.bytes, size_t{8} << 20);
    while (history_redo(history, current)) {
    }
    EXPECT_EQ(current.library.loop_start, 200);
    EXPECT_EQ(current.library.frame_data[99], first.library.frame_data[99]);
    EXPECT_EQ(history.bytes, counted(history));
    EXPECT_TRUE(history.redo.empty());
}

// What a file holds decides: what saving fills in, drops or never writes is no change.
TEST(UndoHistory, SameFileContentLeavesOutWhatTheFileDoesNotHold)
{
    LibrarySnapshot base = snapshot(0);
    base.library.info.palette_start = 16;
    base.library.info.color_count = 200;
    base.library.cycle_ranges[2] = CycleRange{0, 3, 20, 4};
    base.library.cycle_ranges[5] = CycleRange{1, 0, 40, 2};  // switched off: not written
    struct Case {
        const char* name;
        void (*change)(TileLibrary&);
        bool same;
    } cases[] = {
        {"nothing", [](TileLibrary&) {}, true},
        {"cycled colours", [](TileLibrary& l) { l.working_palette[3].red = 9; }, true},
        {"loop start", [](TileLibrary& l) { l.loop_start = 3; }, true},
        {"a colour past the count", [](TileLibrary& l) { l.library_colors[230].blue = 1; }, true},
        {"the counts saving fills in", [](TileLibrary& l) { l.header.file_size = 99, l.info.range_count = 1; }, true},
        {"ranges packed to the front", [](TileLibrary& l) { std::swap(l.cycle_ranges[0], l.cycle_ranges[2]); }, true},
        {"a range switched off changed", [](TileLibrary& l) { l.cycle_ranges[5].direction = 0; }, true},
        {"a frame's byte", [](TileLibrary& l) { l.frame_data[0][5] = 7; }, false},
        {"a record", [](TileLibrary& l) { l.frames[0].x_disp = 4; }, false},
        {"a frame more", [](TileLibrary& l) { l.frame_count = 2; }, false},
        {"a range switched on", [](TileLibrary& l) { l.cycle_ranges[11].period = 1; }, false},
        {"a range's direction", [](TileLibrary& l) { l.cycle_ranges[2].direction = 1; }, false},
        {"two ranges in another order",
         [](TileLibrary& l) {
             l.cycle_ranges[7] = l.cycle_ranges[2], l.cycle_ranges[2] = CycleRange{0, 1, 30, 2};
         },
         false},
        {"a colour", [](TileLibrary& l) { l.library_colors[199].blue = 1; }, false},
        {"the palette start", [](TileLibrary& l) { l.info.palette_start = 17; }, false},
        {"the header's carried word", [](TileLibrary& l) { l.header.reserved = 1; }, false},
    };
    for (const Case& c : cases) {
        TileLibrary changed = base.library;
        c.change(changed);
        EXPECT_EQ(same_file_content(base.library, changed), c.same) << c.name;
    }
}

TEST(UndoHistory, ASaveGivesItsFileToEveryStepOfTheLibrary)
{
    UndoHistory history;
    LibrarySnapshot current = snapshot(0);
    current.origin = LibraryOrigin{"/w/a.tlb", FileIdentity{true, 1, 10, 100, 1000}, 1};
    history_record(history, current);
    LibrarySnapshot other = snapshot(1);
    other.origin = LibraryOrigin{"/w/b.tlb", FileIdentity{true, 1, 11, 100, 1000}, 2};
    history_record(history, other);
    LibrarySnapshot fresh = snapshot(2);
    fresh.origin = LibraryOrigin{"", FileIdentity{}, 3};  // a New, not saved yet
    history_record(history, fresh);
    history_record(history, snapshot(3));  // its next step carries no file either
    history.undo[3].shell.origin = fresh.origin;

    // the New's library saved onto a.tlb, which now has another identity
    const FileIdentity written{true, 1, 12, 140, 2000};
    history_note_saved(history, 3, "/w/a.tlb", written);
    EXPECT_EQ(history.undo[2].shell.origin.path, "/w/a.tlb");
    EXPECT_EQ(history.undo[3].shell.origin.path, "/w/a.tlb");
    EXPECT_EQ(history.undo[3].shell.origin.identity, written);
    EXPECT_EQ(history.undo[0].shell.origin.identity, written) << "another opening of the file knows it too";
    EXPECT_EQ(history.undo[0].shell.origin.opened, 1);
    EXPECT_EQ(history.undo[1].shell.origin.path, "/w/b.tlb") << "another file's steps stay as they were";
    EXPECT_EQ(history.undo[1].shell.origin.identity.inode, 11u);
    EXPECT_EQ(history.bytes, counted(history));
}
