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
#include <thread>
#include <vector>

#include "../core/core_util.h"
#include "app_script.h"
#include "core/libfile.h"
#include "editor/alerts.h"

namespace {

using AppUnsaved = AppTest;

// Two planar frames of 8 x 4, colours from 200, range D set but not packed.
void two_frames(Workspace& workspace)
{
    workspace.library.info.palette_start = 200;
    workspace.library.info.color_count = 10;
    put_planar_frame(workspace.library, 0, 8, 4, 205);
    put_planar_frame(workspace.library, 1, 8, 4, 206);
    workspace.library.frame_count = 2;
    workspace.library.loop_start = 2;
    workspace.library.cycle_ranges[3] = CycleRange{0, 2, 202, 3};
}

// Names that begin with a dot are left out, which also drops "." and "..", so a hidden file never
// shows up in the counts below. A folder that cannot be opened gives an empty list, just like an
// empty folder.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(directory);
    }
    // readdir promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

int mode_of(const std::string& path)
{
    // The struct starts zeroed, so a failing stat does not hand back leftover stack bytes. The
    // mask then drops the file type and leaves the permission bits, such as 0700 for a private
    // folder.
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// 2024-03-05 06:07:08 in the local time of the test, which is UTC.
std::time_t march_fifth()
{
    // The zone has to be set before anything turns the time into a name, or the hour in "060708"
    // would follow the machine's own zone. The setting holds for the whole process and stays in
    // place after the call.
    setenv("TZ", "UTC", 1);
    tzset();
    return 1709618828;
}

}  // namespace

// [SECTION] Changed or saved

// What each command leaves is judged by the runner alone, from the library
// before and after: no command marks it.
TEST_F(AppUnsaved, TheRunnerAloneDecidesWhatIsUnsavedWork)
{
    ScratchDir scratch;
    const std::string saved = scratch.file("saved.tlb");
    const int dx = 156, dy = 142;  // the cycle dialog's corner
    const std::vector<ScriptStep> direction = press(dx + 20, dy + 24, 1);
    struct Case {
        const char* name;
        void (*command)(EditorSession&);
        std::vector<ScriptStep> steps;
        bool unsaved;  // after the command, starting saved
        bool step;     // an undo step
    };
    const Case cases[] = {
        {"copy 1", cmd_copy_frame, answer("1"), true, true},
        {"copy 0 adds nothing", cmd_copy_frame, answer("0"), false, false},
        {"cut", cmd_remove_frame, {}, true, true},
        {"loop start 1: not in the file", cmd_loop_start, answer("1"), false, true},
        {"loop start kept at 2", cmd_loop_start, answer("2"), false, false},
        {"cycle direction", cmd_cycle_ranges, join({key(600, 400, 'd'), direction, key(600, 400, 'x')}), true, true},
        {"cycle direction twice: as it was", cmd_cycle_ranges,
         join({key(600, 400, 'd'), direction, direction, key(600, 400, 'x')}), false, false},
        {"cycle dialog looked at", cmd_cycle_ranges, join({key(600, 400, 'd'), key(600, 400, 'x')}), false, false},
    };
    for (const Case& c : cases) {
        workspace = Workspace{};
        history = UndoHistory{};
        two_frames(workspace);
        as_if_saved(session);
        const int64_t revision = session.revision;
        begin_script(c.steps);
        run_edit(session, c.command);
        EXPECT_FALSE(script_exhausted()) << c.name;
        EXPECT_EQ(library_unsaved(session), c.unsaved) << c.name;
        EXPECT_EQ(session.revision != revision, c.unsaved) << c.name;
        EXPECT_EQ(history.undo.size(), c.step ? 1u : 0u) << c.name;
        end_script();
    }

    // Save leaves nothing unsaved, and so does Reuse of the saved file
    begin_script(answer("1"));
    run_edit(session, cmd_copy_frame);
    ASSERT_TRUE(library_unsaved(session));
    begin_script(chosen(saved));
    run_edit(session, cmd_save_library);
    EXPECT_FALSE(library_unsaved(session));
    begin_script(answer("1"));
    run_edit(session, cmd_copy_frame);
    begin_script(chosen(saved));
    run_edit(session, cmd_reuse_library);
    EXPECT_FALSE(library_unsaved(session));
    // a Save that fails leaves the work unsaved
    begin_script(answer("1"));
    run_edit(session, cmd_copy_frame);
    begin_script(join({chosen(scratch.file("no/such/folder.tlb")), key(320, 240, KC_ENTER)}));
    run_edit(session, cmd_save_library);
    EXPECT_TRUE(library_unsaved(session));
    // an empty library is never unsaved work
    workspace = Workspace{};
    session.origin = LibraryOrigin{};
    EXPECT_FALSE(library_unsaved(session));
}

// [SECTION] Keeping

TEST(Unsaved, TheStateFolderComesFromXdgStateHomeOrHome)
{
    // A null pointer is a variable that is not set. An empty or relative value is passed over just
    // like a missing one, for HOME as well, and when neither variable is usable the folder is an
    // empty string.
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
    // The failure text prints an unset variable as "(none)", to keep it apart from an empty one.
    for (const auto& c : cases)
        EXPECT_EQ(unsaved_folder(c.state_home, c.home), c.folder)
            << (c.state_home ? c.state_home : "(none)") << " " << (c.home ? c.home : "(none)");
    EXPECT_EQ(unsaved_file_name(march_fifth()), "unsaved-20240305-060708.tlb");
}

TEST_F(AppUnsaved, AKeptLibraryIsWhatSaveWritesInFoldersOnlyTheUserCanOpen)
{
    ScratchDir scratch;
    two_frames(workspace);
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

    // another library in the same second: a name of its own, the first one kept
    workspace.library.frames[1].x_disp = 3;
    const KeptLibrary second = keep_library(workspace.library, folder, march_fifth());
    ASSERT_TRUE(second.kept) << second.problem;
    EXPECT_EQ(second.path, folder + "/unsaved-20240305-060708-2.tlb");
    EXPECT_EQ(names_in(folder).size(), 2u);
}

// Identical copies are kept once: the file there is the one kept, and offered
// again, unless a running editor holds it.
TEST_F(AppUnsaved, TheSameLibraryIsKeptOnce)
{
    ScratchDir scratch;
    two_frames(workspace);
    const std::string folder = scratch.path;
    const KeptLibrary first = keep_library(workspace.library, folder, march_fifth());
    ASSERT_TRUE(first.kept);
    note_offered(folder, "unsaved-20240305-060708.tlb", list_kept_libraries(folder));
    for (int round = 0; round < 20; ++round) {
        const KeptLibrary again = keep_library(workspace.library, folder, march_fifth() + 60 * round);
        ASSERT_TRUE(again.kept) << round;
        EXPECT_EQ(again.path, first.path) << round;
    }
    const std::vector<std::string> names = names_in(folder);
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("unsaved-", 0) == 0; }), 1);
    EXPECT_TRUE(read_offered(folder).empty()) << "this ending's work is offered at the next start";
    const std::vector<KeptFile> kept = list_kept_libraries(folder);
    EXPECT_EQ(choose_offer(kept, read_offered(folder)), 0);

    // one a running editor holds is not taken over
    FileLock held;
    ASSERT_EQ(lock_file(first.path.c_str(), 0, held), LOCK_TAKEN);
    const KeptLibrary beside = keep_library(workspace.library, folder, march_fifth());
    ASSERT_TRUE(beside.kept);
    EXPECT_NE(beside.path, first.path);
    EXPECT_EQ(read_file(beside.path), read_file(first.path));
}

// Beyond the newest twenty, kept files that were offered go; one never offered
// stays whatever its age, as the user has not seen it yet.
TEST(Unsaved, OnlyTheNewestTwentyOfferedKeptLibrariesGo)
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
    std::string offered;
    for (size_t i = 0; i < kept.size(); ++i) {
        write_file(folder + "/" + kept[i], Bytes{1, static_cast<uint8_t>(i)});
        if (i != 2)  // the third oldest was never offered
            offered += kept[i] + "\n";
    }
    write_file(folder + "/offered", Bytes(offered.begin(), offered.end()));
    for (const std::string& name : others)
        write_file(folder + "/" + name, Bytes{2});
    prune_unsaved(folder, KEPT_UNSAVED_COUNT);
    std::vector<std::string> expected(kept.end() - KEPT_UNSAVED_COUNT, kept.end());
    expected.insert(expected.end(), others.begin(), others.end());
    expected.push_back(kept[2]);
    expected.push_back("offered");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder), expected);
}

TEST(Unsaved, KeepingFailsWithAReasonAndWritesNothing)
{
    ScratchDir scratch;
    TileLibrary library{};
    write_file(scratch.file("state"), Bytes{1});  // a file where the folder should be
    // The first folder lies below a plain file, the second is that file itself, and the third is
    // empty, as unsaved_folder returns it when no variable is usable. That is why its reason has
    // to name XDG_STATE_HOME.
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
    // Only the file planted at the start may remain, so a failed attempt leaves no visible partial
    // file or folder.
    EXPECT_EQ(names_in(scratch.path), std::vector<std::string>{"state"});
}

// [SECTION] Autosave and what the next start finds

TEST(Unsaved, AutosaveIsDueSoonAfterAChangeButNeverTwiceWithinTheInterval)
{
    const AutosaveTiming timing = AUTOSAVE_TIMING;
    // Half of the smallest value still lies far before any change, and leaves room for the
    // subtraction in the loop: 1000 minus INT64_MIN itself would overflow.
    const int64_t never = INT64_MIN / 2;
    const struct {
        // The due time is the later of the change plus the delay and the last write plus the
        // interval. For a change at 1000 after a write at 500, the interval of 10000 puts it at
        // 10500.
        int64_t changed_at, written_at, due;
    } cases[] = {
        {1000, never, 1000 + timing.delay_ms},       // the first write: soon after the change
        {50000, 0, 50000 + timing.delay_ms},         // the last write long ago
        {1000, 500, 500 + timing.interval_ms},       // written just before: the interval holds
        {10000, 10000, 10000 + timing.interval_ms},  // a change right at a write
    };
    for (const auto& c : cases) {
        const int64_t due = autosave_due(c.changed_at, c.written_at, timing);
        EXPECT_EQ(due, c.due) << c.changed_at << " " << c.written_at;
        EXPECT_LE(due, c.changed_at + 30000) << "no later than 30 s after a change";
        EXPECT_GE(due - c.written_at, timing.interval_ms) << "never more than once every 10 s";
    }
    // The two bounds together pin the interval to exactly 10000 ms, so changing the constant fails
    // here even where the table would still agree.
    EXPECT_LE(timing.interval_ms, 10000);
    EXPECT_GE(timing.interval_ms, 10000);
}

TEST(Unsaved, EachKeptLibraryIsOfferedOnceNewestFirstButNeverADamagedOrEmptyOne)
{
    const std::vector<KeptFile> kept = {
        {"/s/unsaved-20240304-120000.tlb", "unsaved-20240304-120000.tlb", 4, -1},  // damaged
        {"/s/unsaved-20240303-120000.tlb", "unsaved-20240303-120000.tlb", 3, 2},
        {"/s/unsaved-20240302-120000.tlb", "unsaved-20240302-120000.tlb", 2, 0},  // empty
        {"/s/unsaved-20240301-120000.tlb", "unsaved-20240301-120000.tlb", 1, 1},
    };
    const struct {
        std::vector<std::string> offered;
        int chosen;
    } cases[] = {
        {{}, 1},
        {{"unsaved-20240303-120000.tlb"}, 3},
        {{"unsaved-20240303-120000.tlb", "unsaved-20240301-120000.tlb"}, -1},
        {{"unsaved-20240301-120000.tlb", "gone.tlb"}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose_offer(kept, c.offered), c.chosen) << c.offered.size();
    EXPECT_EQ(choose_offer({}, {}), -1) << "nothing kept: nothing offered";

    // the list on disk: a name noted once stays noted, names of files no longer kept drop out
    ScratchDir scratch;
    EXPECT_TRUE(read_offered(scratch.path).empty());
    note_offered(scratch.path, kept[1].name, kept);
    note_offered(scratch.path, "unsaved-20230101-000000.tlb", kept);  // not among the kept
    note_offered(scratch.path, kept[0].name, kept);
    std::vector<std::string> offered = read_offered(scratch.path);
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{kept[1].name, kept[0].name}));
    EXPECT_EQ(choose_offer(kept, read_offered(scratch.path)), 3);
}

// The file bytes of library, as Save writes them.
Bytes library_file_of(const TileLibrary& library)
{
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    serialize_library(library, bytes, layout);
    return bytes;
}

// Libraries told apart by the header's carried word.
Bytes library_file(int mark, int frames = 0)
{
    TileLibrary library{};
    library.header.reserved = static_cast<uint16_t>(mark);
    for (int i = 0; i < frames; ++i)
        put_planar_frame(library, i, 4, 1, 7);
    library.frame_count = static_cast<int16_t>(frames);
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    serialize_library(library, bytes, layout);
    return bytes;
}

TEST(Unsaved, TheNextStartFindsKeptWorkAndOrphanedAutosavesButNotARunningEditorsFiles)
{
    ScratchDir scratch;
    const std::string folder = scratch.path;
    write_file(folder + "/unsaved-20240301-120000.tlb", library_file(1));
    write_file(folder + "/unsaved-20240302-120000.tlb", Bytes{1, 2, 3});       // damaged
    write_file(folder + "/autosave-20240303-120000.tlb", library_file(3, 1));  // its editor ended
    write_file(folder + "/autosave-20240303-130000.tlb", library_file(1));     // ended, and kept already
    write_file(folder + "/autosave-20240304-120000.tlb", library_file(4));     // its editor runs
    write_file(folder + "/notes.tlb", library_file(1));
    FileLock running;
    ASSERT_EQ(lock_file((folder + "/autosave-20240304-120000.tlb").c_str(), 0, running), LOCK_TAKEN);
    // a kept file a running editor holds
    FileLock held;
    TileLibrary library{};
    library.header.reserved = 5;
    const KeptLibrary kept_now = keep_library(library, folder, march_fifth(), &held);
    ASSERT_TRUE(kept_now.kept);
    // what writers killed in the middle of a write left, and one that still writes
    write_file(folder + "/.new-Ab3dE9", Bytes{9});
    write_file(folder + "/autosave-20240304-120000.tlb.Xy12Zq", Bytes{9});
    write_file(folder + "/.new-writes", Bytes{9});
    FileLock writing;
    ASSERT_EQ(lock_file((folder + "/.new-writes").c_str(), 0, writing), LOCK_TAKEN);

    const std::vector<KeptFile> kept = list_kept_libraries(folder);
    ASSERT_EQ(kept.size(), 3u);
    // the orphan became a kept file of its time (written now), the newest
    EXPECT_EQ(kept[0].name.rfind("unsaved-", 0), 0u);
    EXPECT_EQ(kept[0].frames, 1);
    EXPECT_EQ(kept[1].name, "unsaved-20240302-120000.tlb");
    EXPECT_EQ(kept[1].frames, -1);
    EXPECT_EQ(kept[2].name, "unsaved-20240301-120000.tlb");
    const std::vector<std::string> names = names_in(folder);
    EXPECT_EQ(std::count(names.begin(), names.end(), "autosave-20240303-120000.tlb"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "autosave-20240303-130000.tlb"), 0) << "kept once";
    EXPECT_EQ(std::count(names.begin(), names.end(), "autosave-20240304-120000.tlb"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "autosave-20240304-120000.tlb.Xy12Zq"), 0);
    EXPECT_EQ(access((folder + "/.new-Ab3dE9").c_str(), F_OK), -1) << "a killed writer's file";
    EXPECT_EQ(access((folder + "/.new-writes").c_str(), F_OK), 0) << "a writer's file being written";

    const std::string listing = unsaved_listing(kept);
    EXPECT_NE(listing.find(kept[2].path + "  "), std::string::npos) << listing;
    EXPECT_NE(listing.find("  0 frames\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("  1 frame\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("  damaged\n"), std::string::npos) << listing;
    EXPECT_LT(listing.find(kept[0].path), listing.find(kept[2].path)) << "newest first";

    // the listing shows the held one too
    const std::vector<KeptFile> all = list_kept_libraries(folder, KEPT_ALL);
    EXPECT_EQ(all.size(), 4u);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const KeptFile& k) { return k.path == kept_now.path; }));

    EXPECT_EQ(recovery_question_text(march_fifth()),
              "[1][Unsaved library from|05.03. 06:07|kept in the unsaved folder.][Reuse|Later]");
}

TEST(Unsaved, WritersOfOneNameAtOnceKeepOneFileEach)
{
    ScratchDir scratch;
    TileLibrary library{};
    std::vector<std::thread> writers;
    // The vector has its full size before any thread starts, so each writer fills its own element
    // and nothing is moved while they run.
    std::vector<KeptLibrary> kept(8);
    for (size_t i = 0; i < kept.size(); ++i)
        writers.emplace_back([&, i] {
            TileLibrary own{};
            own.frame_count = 0;
            // The number ends up in byte 10 of the file, where it is read back below; with eight
            // writers it fits in that one byte.
            own.header.reserved = static_cast<uint16_t>(i);  // each library tells itself apart
            kept[i] = keep_library(own, scratch.path, march_fifth());
        });
    for (std::thread& writer : writers)
        writer.join();
    std::vector<std::string> paths;
    for (size_t i = 0; i < kept.size(); ++i) {
        ASSERT_TRUE(kept[i].kept) << kept[i].problem;
        paths.push_back(kept[i].path);
        EXPECT_EQ(read_file(kept[i].path)[10], i) << "each file holds its own writer's library";
    }
    std::sort(paths.begin(), paths.end());
    // unique only finds equal neighbours, so the paths are sorted first; it returns the end when
    // there was nothing to drop.
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end()) << "no two writers share a name";
    EXPECT_EQ(names_in(scratch.path).size(), kept.size());
}

TEST_F(AppUnsaved, AutosaveGoesOnAndTellsOnceWhenTheFolderCannotBeWritten)
{
    ScratchDir scratch;
    const std::string good_state = std::getenv("XDG_STATE_HOME");
    write_file(scratch.file("state"), Bytes{1});  // a file where the folder should be
    setenv("XDG_STATE_HOME", scratch.file("state").c_str(), 1);
    two_frames(workspace);                  // no file of its own: unsaved
    const int64_t base = int64_t{1} << 50;  // later than any clock the other tests gave it
    const int64_t delay = AUTOSAVE_TIMING.delay_ms, interval = AUTOSAVE_TIMING.interval_ms;
    auto change = [&] {
        begin_script(answer("1"));
        run_edit(session, cmd_copy_frame);
    };

    // the failure waits for the command loop, where the alert is shown once, closed with Return
    autosave_poll(session, base);
    EXPECT_TRUE(session.problem_pending.empty()) << "not due yet";
    autosave_poll(session, base + delay);
    EXPECT_FALSE(session.problem_pending.empty());
    begin_script(key(320, 240, KC_ENTER));
    tell_pending_keep_problem(session);
    EXPECT_GT(script_position(), 0u) << "the alert took the key";
    EXPECT_FALSE(script_exhausted());
    // no new try without a change, and no second alert at the next change
    for (int step = 0; step < 2; ++step) {
        if (step == 1)
            change();
        autosave_poll(session, base + 3 * interval * (step + 1));
        autosave_poll(session, base + 3 * interval * (step + 1) + delay);
        begin_script({});
        tell_pending_keep_problem(session);
        EXPECT_EQ(script_position(), 0u) << step;
    }

    // a writable folder again: the next change is written there, and Save's state removes it
    setenv("XDG_STATE_HOME", good_state.c_str(), 1);
    change();
    autosave_poll(session, base + 10 * interval);
    autosave_poll(session, base + 10 * interval + delay);
    EXPECT_TRUE(session.problem_pending.empty());
    const std::string path = session.autosave.path;
    ASSERT_EQ(path.rfind(good_state + "/morvek/autosave-", 0), 0u) << path;
    Bytes expected;
    SavedLayout layout{};
    serialize_library(workspace.library, expected, layout);
    EXPECT_EQ(read_file(path), expected);
    EXPECT_EQ(mode_of(path), 0600);
    as_if_saved(session);
    autosave_poll(session, base + 11 * interval);
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "after Save no autosave is left";
    EXPECT_TRUE(session.autosave.path.empty());
}

// Work that cannot be kept at Exit: the alert says why, Back goes back to the
// editor (and the next Exit tries again), Quit leaves; a closed window leaves.
TEST_F(AppUnsaved, ExitAsksWhenTheWorkCannotBeKept)
{
    ScratchDir scratch;
    const std::string good_state = std::getenv("XDG_STATE_HOME");
    write_file(scratch.file("state"), Bytes{1});  // a file where the folder should be
    setenv("XDG_STATE_HOME", scratch.file("state").c_str(), 1);
    two_frames(workspace);
    begin_script(key(320, 240, KC_ENTER));  // Return: Back, the default
    EXPECT_FALSE(leave_keeping_work(session));
    EXPECT_GT(script_position(), 0u) << "the alert took the key";
    EXPECT_FALSE(session.kept_at_end) << "the next ending tries again";
    // Quit, the first button, chosen with the pointer (the alert laid out by a Back first)
    begin_script(key(320, 240, KC_ENTER));
    EXPECT_FALSE(leave_keeping_work(session));
    int16_t x = 0, y = 0;
    ui_object_offset(ui_alert_tree, ALERT_OBJ_BUTTON0, &x, &y);
    begin_script(join({idle(320, 240, 3), press(x + 4, y + 4, 1)}));
    EXPECT_TRUE(leave_keeping_work(session));
    EXPECT_GT(script_position(), 3u);
    EXPECT_FALSE(script_exhausted());
    // the window closed while it asks: it leaves
    session.kept_at_end = false;
    begin_script({});
    EXPECT_TRUE(leave_keeping_work(session));
    EXPECT_TRUE(script_exhausted());
    // where the work can be kept, nothing asks
    setenv("XDG_STATE_HOME", good_state.c_str(), 1);
    session.kept_at_end = false;
    begin_script({});
    EXPECT_TRUE(leave_keeping_work(session));
    EXPECT_EQ(script_position(), 0u);
    EXPECT_FALSE(script_exhausted());
}

// The toolkit's wait hook runs the autosave inside every wait: an input box
// held open does not hold it back, and what it writes is the library as the
// last finished command left it, not the one the open command works on.
TEST_F(AppUnsaved, AutosaveRunsWhileADialogIsOpen)
{
    unsaved_attach();
    two_frames(workspace);
    const Bytes before = library_file_of(workspace.library);
    const int64_t delay = AUTOSAVE_TIMING.delay_ms;
    // Copy's input box, open for longer than the autosave's delay, then "1"
    begin_script(join({idle(320, 240, static_cast<int>(delay) + 100), key(320, 240, '1'), key(320, 240, KC_ENTER)}));
    bool written_meanwhile = false;
    Bytes meanwhile;
    run_edit(session, [&](EditorSession& s) {
        cmd_copy_frame(s);
        written_meanwhile = !s.autosave.path.empty();
        if (written_meanwhile)
            meanwhile = read_file(s.autosave.path);
    });
    EXPECT_FALSE(script_exhausted());
    ui_set_wait_hook(nullptr);
    ASSERT_TRUE(written_meanwhile) << "no autosave while the input box was open";
    EXPECT_EQ(meanwhile, before);
    EXPECT_EQ(workspace.library.frame_count, 3) << "and the command went on";
    unlink(session.autosave.path.c_str());
}
