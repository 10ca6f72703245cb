// Unsaved work: which commands mark the library changed and which clear the
// mark, where kept libraries go and what they hold, the private folders made
// for them, and the newest 20 kept.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../core/core_util.h"
#include "app_script.h"
#include "core/libfile.h"

namespace {

using AppUnsaved = AppTest;

void put_planar_frame(int slot, int width, int height, uint8_t value)
{
    store_frame(
        workspace.library, slot,
        EncodedFrame{FrameRecord{static_cast<int16_t>(height), 0, 0, static_cast<uint8_t>(width / 4), METHOD_PLANAR},
                     std::vector<uint8_t>(static_cast<size_t>(width * height), value)});
}

// Two planar frames of 8 x 4, colours from 200, range D set but not packed.
void two_frames()
{
    workspace.library.info.palette_start = 200;
    workspace.library.info.color_count = 10;
    put_planar_frame(0, 8, 4, 205);
    put_planar_frame(1, 8, 4, 206);
    workspace.library.frame_count = 2;
    workspace.library.loop_start = 2;
    workspace.library.cycle_ranges[3] = CycleRange{0, 2, 202, 3};
}

std::vector<ScriptStep> typed(const std::string& text)
{
    std::vector<ScriptStep> steps = key(320, 240, KC_ESCAPE);
    for (char c : text)
        steps.push_back({320, 240, 0, c});
    return join({steps, key(320, 240, KC_ENTER), idle(320, 240, 5)});
}

std::vector<ScriptStep> chosen(const std::string& path)
{
    return join({typed(path), key(320, 240, KC_ENTER), idle(320, 240, 5)});
}

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int mode_of(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// 2024-03-05 06:07:08 in the local time of the test, which is UTC.
std::time_t march_fifth()
{
    setenv("TZ", "UTC", 1);
    tzset();
    return 1709618828;
}

}  // namespace

// [SECTION] Changed or saved

TEST_F(AppUnsaved, CommandsThatChangeTheLibraryMarkItAndSaveOrReuseClearIt)
{
    ScratchDir scratch;
    const std::string saved = scratch.file("saved.tlb");
    const int dx = 156, dy = 142;  // the cycle dialog's corner
    struct Case {
        const char* name;
        std::function<void()> command;
        std::vector<ScriptStep> steps;
        bool changed;  // the mark after the command, starting unchanged
    };
    const Case cases[] = {
        {"copy 1", cmd_copy_frame, typed("1"), true},
        {"copy 0 adds nothing", cmd_copy_frame, typed("0"), false},
        {"cut", cmd_remove_frame, {}, true},
        {"loop start 1", cmd_loop_start, typed("1"), true},
        {"loop start kept at 2", cmd_loop_start, typed("2"), false},
        {"cycle direction", cmd_cycle_ranges,
         join({key(600, 400, 'd'), press(dx + 20, dy + 24, 1), key(600, 400, 'x')}), true},
        {"cycle dialog looked at", cmd_cycle_ranges, join({key(600, 400, 'd'), key(600, 400, 'x')}), false},
    };
    for (const Case& c : cases) {
        workspace = Workspace{};
        two_frames();
        note_library_saved();
        begin_script(c.steps);
        c.command();
        EXPECT_FALSE(script_exhausted()) << c.name;
        EXPECT_EQ(library_changed(), c.changed) << c.name;
        end_script();
    }

    // Save clears the mark, and so does Reuse of the saved file
    note_library_changed();
    begin_script(chosen(saved));
    cmd_save_library();
    EXPECT_FALSE(library_changed());
    note_library_changed();
    begin_script(chosen(saved));
    cmd_reuse_library();
    EXPECT_FALSE(library_changed());
    // a Save that fails leaves the work unsaved
    note_library_changed();
    begin_script(join({chosen(scratch.file("no/such/folder.tlb")), key(320, 240, KC_ENTER)}));
    cmd_save_library();
    EXPECT_TRUE(library_changed());
}

// [SECTION] Keeping

TEST(Unsaved, TheStateFolderComesFromXdgStateHomeOrHome)
{
    const struct {
        const char* state_home;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/s", "/h", "/s/morvek"},
        {nullptr, "/h", "/h/.local/state/morvek"},
        {"", "/h", "/h/.local/state/morvek"},
        {"relative/state", "/h", "/h/.local/state/morvek"},  // a relative one is ignored
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"", "relative", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unsaved_folder(c.state_home, c.home), c.folder)
            << (c.state_home ? c.state_home : "(none)") << " " << (c.home ? c.home : "(none)");
    EXPECT_EQ(unsaved_file_name(march_fifth()), "unsaved-20240305-060708.tlb");
}

TEST_F(AppUnsaved, AKeptLibraryIsWhatSaveWritesInFoldersOnlyTheUserCanOpen)
{
    ScratchDir scratch;
    two_frames();
    const CycleRange range_d = workspace.library.cycle_ranges[3];
    const std::string folder = scratch.file("state/deep/morvek");
    const KeptLibrary kept = keep_library(workspace.library, folder, march_fifth());
    ASSERT_TRUE(kept.kept) << kept.problem;
    EXPECT_EQ(kept.path, folder + "/unsaved-20240305-060708.tlb");
    for (const std::string& made : {scratch.file("state"), scratch.file("state/deep"), folder})
        EXPECT_EQ(mode_of(made), 0700) << made;
    // the library itself is not packed as Save packs it
    EXPECT_EQ(workspace.library.cycle_ranges[3].first_color, range_d.first_color);
    EXPECT_EQ(workspace.library.cycle_ranges[0].period, 0);

    const std::string saved = scratch.file("saved.tlb");
    ASSERT_TRUE(flow_save_library(workspace, saved.c_str()).ok());
    EXPECT_EQ(read_file(kept.path), read_file(saved));

    // the same second again: a name of its own, the first one kept
    const KeptLibrary second = keep_library(workspace.library, folder, march_fifth());
    ASSERT_TRUE(second.kept) << second.problem;
    EXPECT_EQ(second.path, folder + "/unsaved-20240305-060708-2.tlb");
    EXPECT_EQ(names_in(folder).size(), 2u);
}

TEST(Unsaved, OnlyTheNewestTwentyKeptLibrariesStay)
{
    ScratchDir scratch;
    const std::string folder = scratch.path;
    std::vector<std::string> kept;
    for (int day = 1; day <= 25; ++day) {
        char name[64];
        std::snprintf(name, sizeof name, "unsaved-202401%02d-120000.tlb", day);
        kept.push_back(name);
    }
    kept.push_back("unsaved-20240125-120000-2.tlb");  // later in the same second as the 25th
    const std::vector<std::string> others = {"unsaved-notes.tlb", "unsaved-20240101-120000.png", "mine.tlb",
                                             "unsaved-2024010-1200000.tlb", "unsaved-20240101-120000-x.tlb"};
    for (const std::string& name : kept)
        write_file(folder + "/" + name, Bytes{1});
    for (const std::string& name : others)
        write_file(folder + "/" + name, Bytes{2});
    prune_unsaved(folder, KEPT_UNSAVED_COUNT);
    std::vector<std::string> expected(kept.end() - KEPT_UNSAVED_COUNT, kept.end());
    expected.insert(expected.end(), others.begin(), others.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder), expected);
}

TEST(Unsaved, KeepingFailsWithAReasonAndWritesNothing)
{
    ScratchDir scratch;
    TileLibrary library{};
    write_file(scratch.file("state"), Bytes{1});  // a file where the folder should be
    const struct {
        std::string folder;
        const char* problem;
    } cases[] = {
        {scratch.file("state/morvek"), "Not a directory"},
        {scratch.file("state"), "not a folder"},
        {"", "XDG_STATE_HOME"},
    };
    for (const auto& c : cases) {
        const KeptLibrary kept = keep_library(library, c.folder, march_fifth());
        EXPECT_FALSE(kept.kept) << c.folder;
        EXPECT_NE(kept.problem.find(c.problem), std::string::npos) << kept.problem;
    }
    EXPECT_EQ(names_in(scratch.path), std::vector<std::string>{"state"});
}
