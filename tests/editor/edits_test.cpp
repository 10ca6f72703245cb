// The undo history around the commands, New and Reuse keeping the changed
// library they replace, and Save asking before it replaces another file or
// its own file changed on disk.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../core/core_util.h"
#include "app_script.h"
#include "core/libfile.h"

namespace {

// Serializes a library in memory, so a test can compare a file byte for byte with the library it
// should hold. The layout is a required output that the tests have no use for.
Bytes library_bytes(const TileLibrary& library)
{
    Bytes bytes;
    SavedLayout layout{};
    serialize_library(library, bytes, layout);
    return bytes;
}

// XDG_STATE_HOME must be set by the time this runs, since a std::string cannot be built from the
// null that getenv gives for an unset variable.
std::string kept_folder()
{
    return std::string(std::getenv("XDG_STATE_HOME")) + "/morvek";
}

// Gives what list_kept_libraries() reports, which can be less than the folder holds: a file held
// by the running editor is left out.
std::vector<std::string> kept_names()
{
    std::vector<std::string> names;
    for (const KeptFile& file : list_kept_libraries(kept_folder()))
        names.push_back(file.name);
    return names;
}

// The same state: what the file would hold, and the loop start.
bool same_state(const TileLibrary& first, const TileLibrary& second)
{
    return same_file_content(first, second) && first.loop_start == second.loop_start;
}

class AppEdits : public AppTest {
protected:
    void run(int code, std::vector<ScriptStep> steps = {})
    {
        begin_script(join({steps, idle(320, 240, 5)}));
        run_command(session, code);
        end_script();
    }
};

}  // namespace

TEST_F(AppEdits, EveryCommandKindIsOneStepAndUndoAndRedoWalkThem)
{
    put_planar_frame(workspace.library, 0, 8, 4, 5);
    put_planar_frame(workspace.library, 1, 8, 4, 6);
    workspace.library.frame_count = 2;
    workspace.library.loop_start = 1;
    workspace.library.info.palette_start = 200;
    workspace.library.info.color_count = 50;
    workspace.library.cycle_ranges[3] = CycleRange{0, 2, 202, 3};
    as_if_saved(session);
    run(CMD_UNDO);  // nothing to undo: nothing happens
    EXPECT_EQ(workspace.library.frame_count, 2);

    struct Step {
        const char* name;
        int code;
        std::vector<ScriptStep> steps;
    };
    const int dx = 156, dy = 142;  // the cycle dialog's corner
    const Step steps[] = {
        {"copy", CMD_COPY, answer("1")},
        {"cut", CMD_CUT, {}},
        {"loop start", CMD_LOOP, answer("2")},
        {"cycle", CMD_CYCLE, join({key(600, 400, 'd'), press(dx + 20, dy + 24, 1), key(600, 400, 'x')})},
    };
    std::vector<TileLibrary> states = {workspace.library};
    for (const Step& step : steps) {
        run(step.code, step.steps);
        EXPECT_FALSE(same_state(workspace.library, states.back())) << step.name << " changed nothing";
        states.push_back(workspace.library);
    }
    EXPECT_EQ(history.undo.size(), 4u);
    // a command that changes nothing is no step
    run(CMD_COPY, answer("0"));
    EXPECT_EQ(history.undo.size(), 4u);

    for (size_t back = states.size() - 1; back-- > 0;) {
        run(CMD_UNDO);
        EXPECT_TRUE(same_state(workspace.library, states[back])) << "undo to state " << back;
    }
    EXPECT_FALSE(library_unsaved(session)) << "back where the library was saved";
    run(CMD_UNDO);
    EXPECT_TRUE(same_state(workspace.library, states[0]));
    for (size_t forward = 1; forward < states.size(); ++forward) {
        run(CMD_REDO);
        EXPECT_TRUE(same_state(workspace.library, states[forward])) << "redo to state " << forward;
    }
    EXPECT_TRUE(library_unsaved(session));

    // a new change after an undo drops the redo
    run(CMD_UNDO);
    run(CMD_COPY, answer("1"));
    EXPECT_TRUE(history.redo.empty());
    run(CMD_REDO);
    EXPECT_EQ(workspace.library.frame_count, 3);
    EXPECT_EQ(workspace.library.frames[2].method, METHOD_REFERENCE);
    EXPECT_EQ(workspace.library.cycle_ranges[3].direction, 0) << "the cycle step is gone";
    EXPECT_TRUE(library_unsaved(session));
}

TEST_F(AppEdits, TheLoopStartAloneLeavesNothingUnsaved)
{
    put_planar_frame(workspace.library, 0, 8, 4, 5);
    workspace.library.frame_count = 1;
    workspace.library.loop_start = 1;
    as_if_saved(session);
    run(CMD_LOOP, answer("3"));
    EXPECT_EQ(workspace.library.loop_start, 3);
    EXPECT_FALSE(library_unsaved(session));
    EXPECT_EQ(history.undo.size(), 1u) << "but it is an undo step";
    run(CMD_UNDO);
    EXPECT_EQ(workspace.library.loop_start, 1);
    EXPECT_FALSE(library_unsaved(session));
}

TEST_F(AppEdits, ReuseOverAChangeKeepsTheChangedLibraryOneUndoAway)
{
    ScratchDir scratch;
    const std::string other = scratch.file("other.tlb");
    TileLibrary on_disk{};
    write_file(other, library_bytes(on_disk));
    put_planar_frame(workspace.library, 0, 8, 4, 5);
    workspace.library.frame_count = 1;
    const TileLibrary changed = workspace.library;
    const std::vector<std::string> before = kept_names();

    run(CMD_REUSE, chosen(other));
    EXPECT_EQ(workspace.library.frame_count, 0);
    EXPECT_FALSE(library_unsaved(session));
    const std::vector<KeptFile> kept = list_kept_libraries(kept_folder());
    EXPECT_EQ(kept.size(), before.size()) << "the kept file is held while this editor runs";
    // the file is there, in the unsaved folder, holding the library replaced
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(kept_folder()))
        found = found || read_file(entry.path()) == library_bytes(changed);
    EXPECT_TRUE(found) << "the changed library is kept";

    run(CMD_UNDO);
    EXPECT_TRUE(same_state(workspace.library, changed));
    EXPECT_TRUE(library_unsaved(session));

    // an unchanged library is replaced without keeping anything more
    const size_t files = std::distance(std::filesystem::directory_iterator(kept_folder()), {});
    as_if_saved(session);
    run(CMD_REUSE, chosen(other));
    EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(kept_folder()), {})), files);
}

// Each state carries its file: Undo and Redo bring back the one of the step,
// Save gives its file to every step of the library, and back at what a file
// holds nothing is unsaved.
TEST_F(AppEdits, EveryStateCarriesItsFile)
{
    ScratchDir scratch;
    const std::string a = scratch.file("a.tlb"), b = scratch.file("b.tlb"), c = scratch.file("c.tlb");
    put_planar_frame(workspace.library, 0, 8, 4, 5);
    workspace.library.frame_count = 1;
    write_file(a, library_bytes(workspace.library));
    put_planar_frame(workspace.library, 0, 8, 4, 9);
    write_file(b, library_bytes(workspace.library));
    workspace = Workspace{};

    run(CMD_REUSE, chosen(a));
    EXPECT_EQ(editor_file_name(session), "a.tlb");
    EXPECT_FALSE(library_unsaved(session));
    run(CMD_COPY, answer("1"));
    EXPECT_TRUE(library_unsaved(session));
    run(CMD_SAVE, chosen(a));  // its own file: no question
    EXPECT_EQ(read_file(a), library_bytes(workspace.library));
    EXPECT_FALSE(library_unsaved(session));
    run(CMD_UNDO);  // before the copy: still a.tlb's library, which a.tlb no longer holds
    EXPECT_EQ(editor_file_name(session), "a.tlb");
    EXPECT_TRUE(library_unsaved(session));
    run(CMD_REDO);
    EXPECT_FALSE(library_unsaved(session));

    // Reuse of another file, undone: back at what a.tlb holds, with its name and no mark
    run(CMD_REUSE, chosen(b));
    EXPECT_EQ(editor_file_name(session), "b.tlb");
    run(CMD_UNDO);
    EXPECT_EQ(editor_file_name(session), "a.tlb");
    EXPECT_FALSE(library_unsaved(session));
    EXPECT_EQ(library_bytes(workspace.library), read_file(a));

    // a library of no file saved: the steps before the Save are that file's library too
    workspace = Workspace{};
    session.origin = LibraryOrigin{"", FileIdentity{}, ++session.last_opened};
    put_planar_frame(workspace.library, 0, 8, 4, 6);
    workspace.library.frame_count = 1;
    run(CMD_COPY, answer("1"));
    run(CMD_SAVE, chosen(c));
    EXPECT_EQ(editor_file_name(session), "c.tlb");
    run(CMD_UNDO);
    EXPECT_EQ(editor_file_name(session), "c.tlb") << "undo after Save keeps the name";
    EXPECT_TRUE(library_unsaved(session));
    run(CMD_SAVE, chosen(c));  // no question: the script holds no answer to one
    EXPECT_EQ(read_file(c), library_bytes(workspace.library));
    EXPECT_FALSE(library_unsaved(session));
}

// Twenty rounds of Reuse over the same changed library, each undone: the
// library is kept once, and nothing kept is lost to the count.
TEST_F(AppEdits, ALibraryReplacedAgainAndAgainIsKeptOnce)
{
    ScratchDir scratch;
    const std::string other = scratch.file("other.tlb");
    write_file(other, library_bytes(TileLibrary{}));
    put_planar_frame(workspace.library, 0, 8, 4, 77);
    workspace.library.frame_count = 1;
    const Bytes changed = library_bytes(workspace.library);
    auto copies = [&] {
        int found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(kept_folder()))
            found += read_file(entry.path()) == changed;
        return found;
    };
    for (int round = 0; round < 20; ++round) {
        run(CMD_REUSE, chosen(other));
        run(CMD_UNDO);
        ASSERT_EQ(library_bytes(workspace.library), changed) << round;
        ASSERT_TRUE(library_unsaved(session));
    }
    EXPECT_EQ(copies(), 1);
    EXPECT_EQ(session.held_kept.size(), 1u);
}

TEST(SaveQuestions, TheRuleOfWhenSaveAsks)
{
    const FileIdentity read{true, 1, 10, 100, 5000};
    const FileIdentity rewritten{true, 1, 11, 120, 6000};  // another program wrote it
    const FileIdentity none{};
    const LibraryOrigin own{"/w/lib.tlb", read, 1};
    const struct {
        const char* name;
        std::string target;
        FileIdentity now;
        LibraryOrigin origin;
        FileIdentity accepted;
        SaveCheck check;
    } cases[] = {
        {"a new file", "/w/new.tlb", none, own, none, SAVE_WRITE},
        {"its own file as read", "/w/lib.tlb", read, own, none, SAVE_WRITE},
        {"its own file rewritten", "/w/lib.tlb", rewritten, own, none, SAVE_ASK_CHANGED},
        {"another file", "/w/victim.tlb", read, own, none, SAVE_ASK_EXISTS},
        {"any file, nothing read", "/w/victim.tlb", read, LibraryOrigin{}, none, SAVE_ASK_EXISTS},
        {"rewritten, and Replace said", "/w/lib.tlb", rewritten, own, rewritten, SAVE_WRITE},
        {"rewritten again after Replace", "/w/lib.tlb", rewritten, own, read, SAVE_ASK_CHANGED},
        {"another, Replace said", "/w/victim.tlb", read, own, read, SAVE_WRITE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(save_check(c.target, c.now, c.origin, c.accepted), c.check) << c.name;

    EXPECT_EQ(replace_alert(SAVE_ASK_EXISTS, "/w/victim.tlb"), "[2][victim.tlb exists.|Replace it?][Replace|Cancel]");
    EXPECT_EQ(replace_alert(SAVE_ASK_CHANGED, "/w/lib.tlb"),
              "[2][lib.tlb changed on disk.|Replace it?][Replace|Cancel]");
    EXPECT_EQ(replace_alert(SAVE_ASK_CHANGED, "/w/a-rather-long-library-name.tlb"),
              "[2][a-rather-long-library-name.tlb|changed on disk.|Replace it?][Replace|Cancel]");
}

TEST(SaveQuestions, TheNameSaveWrites)
{
    const struct {
        const char* chosen;
        bool written;
        const char* name;
    } cases[] = {
        {"/w/hero", true, "/w/hero.tlb"},  // a bare name gets the extension
        {"/w/hero.tlb", true, "/w/hero.tlb"},
        {"/w/hero.", true, "/w/hero."},  // a dot typed stays as typed
        {"/w/hero.bak", true, "/w/hero.bak"},
        {"/w/v1.2/hero", true, "/w/v1.2/hero.tlb"},  // a dot in a folder is no extension
        {"/w/*.tlb", false, "/w/*.tlb"},             // the mask itself is never written
        {"/w/a?c.tlb", false, "/w/a?c.tlb"},
        {"/w/*", false, "/w/*"},
    };
    for (const auto& c : cases) {
        char path[64];
        std::snprintf(path, sizeof path, "%s", c.chosen);
        EXPECT_EQ(save_name(path, sizeof path), c.written) << c.chosen;
        EXPECT_STREQ(path, c.name) << c.chosen;
    }
    char full[8] = "/w/abcd";  // no room for ".tlb": the name as chosen
    EXPECT_TRUE(save_name(full, sizeof full));
    EXPECT_STREQ(full, "/w/abcd");
}

TEST_F(AppEdits, SaveAsksBeforeReplacingAnotherFileOrItsOwnChangedOnDisk)
{
    ScratchDir scratch;
    const std::string victim = scratch.file("victim.tlb"), own = scratch.file("own.tlb");
    const Bytes victim_bytes = {'H', 'L', 'I', 'B', 9, 9, 9, 9};
    write_file(victim, victim_bytes);
    put_planar_frame(workspace.library, 0, 8, 4, 5);
    workspace.library.frame_count = 1;

    // another file: the question, and Escape (or Return on Cancel) writes nothing
    for (int answer_key : {KC_ESCAPE, KC_ENTER}) {
        run(CMD_SAVE, join({chosen(victim), key(320, 240, answer_key)}));
        EXPECT_EQ(read_file(victim), victim_bytes);
        EXPECT_TRUE(library_unsaved(session));
    }
    // a new file asks nothing, and neither does saving there again
    run(CMD_SAVE, chosen(own));
    EXPECT_EQ(read_file(own), library_bytes(workspace.library));
    EXPECT_FALSE(library_unsaved(session));
    run(CMD_COPY, answer("1"));
    run(CMD_SAVE, chosen(own));
    EXPECT_EQ(read_file(own), library_bytes(workspace.library));

    // another program writes the file: Save asks, Cancel leaves what it wrote
    run(CMD_COPY, answer("1"));
    const Bytes theirs = library_bytes(TileLibrary{});
    write_file(own + ".new", theirs);
    ASSERT_EQ(::rename((own + ".new").c_str(), own.c_str()), 0);
    run(CMD_SAVE, join({chosen(own), key(320, 240, KC_ENTER)}));
    EXPECT_EQ(read_file(own), theirs);
    EXPECT_TRUE(library_unsaved(session));
    // Replace, chosen with the pointer on the first button, writes it
    run(CMD_SAVE, join({chosen(own), key(320, 240, KC_LEFT)}));  // lays the alert out
    int16_t x = 0, y = 0;
    ui_object_offset(ui_alert_tree, ALERT_OBJ_BUTTON0, &x, &y);
    run(CMD_SAVE, join({chosen(own), press(x + 4, y + 4, 1)}));
    EXPECT_EQ(read_file(own), library_bytes(workspace.library));
    EXPECT_FALSE(library_unsaved(session));
}
