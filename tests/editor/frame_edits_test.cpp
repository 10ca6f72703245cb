// The editor's Delete, Move, Insert and Replace as a person answers them:
// each leaves the library the core's command leaves, draws it again with the
// preview started over, and is one undo step that gives the library back byte
// for byte; numbers outside the library decline without a word, refusals
// show their alerts, and neither leaves a step.
#include <memory>
#include <string>
#include <vector>

#include "../core/core_util.h"
#include "app_script.h"
#include "tests/tools/library_steps.h"
#include "toolkit/form.h"

namespace {

// Return: the frame settings dialog's offer taken, or an alert closed.
std::vector<ScriptStep> enter()
{
    return join({key(320, 240, KC_ENTER), idle(320, 240, 5)});
}

enum Kind { DELETE, MOVE, INSERT, REPLACE };

struct Command {
    const char* name;
    Kind kind;
    int number, position;  // frame N; M for move
    Pixels art;            // insert, replace
};

int code_of(Kind kind)
{
    const int codes[] = {CMD_DELETE, CMD_MOVE, CMD_INSERT, CMD_REPLACE};
    return codes[kind];
}

// The same command straight through the core, as tlbtool runs it with the
// values the dialog offers.
CoreResult run_in_core(Workspace& work, const Command& command)
{
    switch (command.kind) {
    case DELETE: return flow_delete_frame(work, command.number);
    case MOVE: return flow_move_frame(work, command.number, command.position);
    case INSERT: return insert_frame(work, command.number, command.art);
    case REPLACE: return replace_frame(work, command.number, command.art);
    }
    return result_ok();
}

// The index of the last step that types a key; 0 for none.
size_t last_key(const std::vector<ScriptStep>& steps)
{
    size_t last = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].key >= 0)
            last = i;
    return last;
}

// The index of the first step that types a key; the size for none.
size_t first_key(const std::vector<ScriptStep>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].key >= 0)
            return i;
    return steps.size();
}

int count_of_color(const std::vector<uint8_t>& screen, uint8_t color)
{
    int count = 0;
    for (uint8_t pixel : screen)
        count += pixel == color;
    return count;
}

class AppFrameEdits : public AppTest {
protected:
    ScratchDir scratch;

    // What a person types for command: its numbers, then for Insert and
    // Replace the picture and Done; Return once more for the alert of what
    // the frame lost, when it lost something.
    std::vector<ScriptStep> steps_for(const Command& command, bool loses)
    {
        std::vector<ScriptStep> steps = answer(std::to_string(command.number));
        if (command.kind == MOVE)
            steps = join({steps, answer(std::to_string(command.position))});
        if (command.kind == INSERT || command.kind == REPLACE) {
            const std::string picture = scratch.file(std::string(command.name) + ".png");
            write_file(picture, picture_png(command.art));
            steps = join({steps, chosen(picture), enter()});
        }
        if (loses)
            steps = join({steps, enter()});
        return steps;
    }

    // The command run by its letter on the library make builds, against the
    // same command in the core; then undo and redo.
    void check_command(void (*make)(Workspace&), const Command& command)
    {
        SCOPED_TRACE(command.name);
        workspace = Workspace{};
        make(workspace);
        session.preview = PreviewState{};
        auto expected = std::make_unique<Workspace>();
        make(*expected);
        ASSERT_TRUE(run_in_core(*expected, command).ok());
        const bool loses = expected->changes.pixels() > 0 && (command.kind == INSERT || command.kind == REPLACE);

        const Bytes before = library_bytes(workspace.library);
        const int16_t loop_before = workspace.library.loop_start;
        const size_t steps_before = history.undo.size();
        // what was on the screen before must not stay: frames, listing lines
        gx_set_fill_color(0, 9);
        gx_fill_rect(0, CornerRect{0, 12, 639, 223});
        gx_set_fill_color(0, 0);

        const std::vector<ScriptStep> steps = steps_for(command, loses);
        begin_script(join({steps, idle(320, 240, 5)}));
        run_command(session, code_of(command.kind));
        EXPECT_FALSE(script_exhausted()) << "a dialog or alert was left waiting";
        EXPECT_GT(script_position(), last_key(steps)) << "every answer taken, the loss alert's Return too";
        end_script();
        EXPECT_EQ(ui_form_save_depth(), 0);

        const Bytes after = library_bytes(workspace.library);
        EXPECT_EQ(after, library_bytes(expected->library)) << "the file tlbtool makes by the same command";
        EXPECT_EQ(workspace.library.loop_start, expected->library.loop_start);
        EXPECT_TRUE(faults_of(workspace.library).empty());
        EXPECT_EQ(history.undo.size(), steps_before + 1) << "one undo step";

        // drawn again from frame 1, the preview starting over
        EXPECT_EQ(session.preview.preview_frame, 1);
        const std::vector<uint8_t> screen = read_screen();
        EXPECT_EQ(count_of_color(screen, 9), 0) << "the old frame area is wiped";
        const PreviewState kept = session.preview;
        session.preview = PreviewState{};
        gx_clear_surface(0);
        show_library(session, false);
        session.preview = kept;
        EXPECT_EQ(read_screen(), screen) << "frame 1, the swatches and the marks as Reuse draws them";

        run_command(session, CMD_UNDO);
        EXPECT_EQ(library_bytes(workspace.library), before) << "undo gives the library back byte for byte";
        EXPECT_EQ(workspace.library.loop_start, loop_before);
        run_command(session, CMD_REDO);
        EXPECT_EQ(library_bytes(workspace.library), after);
        EXPECT_EQ(workspace.library.loop_start, expected->library.loop_start);
    }

    // Runs code on the in-place library with the steps taken, then those
    // that a dialog which should not open would take, and holds that the
    // first were all read and none of the others, that nothing changed and
    // that no step was made.
    void check_unchanged(int code, const std::vector<ScriptStep>& taken, const std::vector<ScriptStep>& after,
                         const char* what)
    {
        SCOPED_TRACE(what);
        workspace = Workspace{};
        in_place_library(workspace);
        const Bytes before = library_bytes(workspace.library);
        const int16_t loop_before = workspace.library.loop_start;
        const size_t steps_before = history.undo.size();
        begin_script(join({taken, after, idle(320, 240, 5)}));
        run_command(session, code);
        EXPECT_FALSE(script_exhausted()) << "a dialog or alert was left waiting";
        EXPECT_GT(script_position(), last_key(taken)) << "what was asked took its answer";
        EXPECT_LE(script_position(), taken.size() + first_key(after)) << "nothing more was asked";
        end_script();
        EXPECT_EQ(ui_form_save_depth(), 0);
        EXPECT_EQ(library_bytes(workspace.library), before);
        EXPECT_EQ(workspace.library.loop_start, loop_before);
        EXPECT_EQ(history.undo.size(), steps_before) << "no undo step";
    }
};

}  // namespace

// [SECTION] The table: each command by its letter, then undo

TEST_F(AppFrameEdits, EachCommandLeavesTheCoresLibraryAndUndoGivesItBack)
{
    const Pixels art = art_with_block(0, 4, 12, 4, 9);
    // index 20 is none of the library's 15 colours: the frame loses it, and an alert says so
    Pixels lossy = art;
    lossy[3] = lossy[40] = 20;
    const Command commands[] = {
        {"delete-base", DELETE, 1, 0, {}},
        {"delete-reference-to-later", DELETE, 2, 0, {}},
        {"delete-frame-a-copy-shows", DELETE, 4, 0, {}},
        {"delete-mapped-last", DELETE, 7, 0, {}},
        {"move-base-to-end", MOVE, 1, 7, {}},
        {"move-difference-to-front", MOVE, 3, 1, {}},
        {"move-loop-frame", MOVE, 3, 6, {}},
        {"move-mapped-to-front", MOVE, 7, 1, {}},
        {"insert-before-base", INSERT, 1, 0, art},
        {"insert-before-loop-frame", INSERT, 3, 0, art},
        {"insert-at-end", INSERT, 8, 0, art},
        {"replace-base", REPLACE, 1, 0, art},
        {"replace-frame-a-reference-shows", REPLACE, 4, 0, art},
        {"replace-mapped", REPLACE, 7, 0, art},
        {"replace-reference", REPLACE, 5, 0, art},
        {"insert-with-a-colour-it-lacks", INSERT, 2, 0, lossy},
        {"replace-with-a-colour-it-lacks", REPLACE, 3, 0, lossy},
    };
    for (const Command& command : commands)
        check_command(in_place_library, command);
}

TEST_F(AppFrameEdits, InAStripToo)
{
    const Pixels art = art_with_block(4, 0, 8, 8, 11);
    const Command commands[] = {
        {"strip-delete-first", DELETE, 1, 0, {}},
        {"strip-move-copy-to-front", MOVE, 4, 1, {}},
        {"strip-insert-first", INSERT, 1, 0, art},
        {"strip-replace-frame-a-copy-shows", REPLACE, 2, 0, art},
    };
    for (const Command& command : commands)
        check_command(strip_library, command);
}

// The only frame deleted: an empty library, drawn as one, and undo brings the frame back.
TEST_F(AppFrameEdits, DeletingTheOnlyFrameLeavesAnEmptyLibrary)
{
    ASSERT_TRUE(new_library(workspace, base_art()).ok());
    const Bytes before = library_bytes(workspace.library);
    begin_script(join({answer("1"), idle(320, 240, 5)}));
    run_command(session, CMD_DELETE);
    EXPECT_FALSE(script_exhausted());
    end_script();
    EXPECT_EQ(workspace.library.frame_count, 0);
    EXPECT_EQ(command_action(CMD_DELETE, workspace.library.frame_count), COMMAND_IGNORE);
    run_command(session, CMD_UNDO);
    EXPECT_EQ(library_bytes(workspace.library), before);
}

// [SECTION] Declined and refused

TEST_F(AppFrameEdits, NumbersOutsideTheLibraryDeclineWithoutAWord)
{
    const std::string picture = scratch.file("art.png");
    write_file(picture, picture_png(art_with_block(0, 0, 4, 4, 3)));
    // the in-place library has 7 frames; what follows the taken steps would answer a next box or the selector
    const std::vector<ScriptStep> zero = answer("0"), eight = answer("8"), nine = answer("9");
    const std::vector<ScriptStep> then_two = answer("2"), then_picture = chosen(picture);
    struct Case {
        const char* what;
        int code;
        std::vector<ScriptStep> taken, after;
    };
    const Case cases[] = {
        {"delete 0", CMD_DELETE, zero, then_two},
        {"delete 8", CMD_DELETE, eight, then_two},
        {"move 0: no second box", CMD_MOVE, zero, then_two},
        {"move 8: no second box", CMD_MOVE, eight, then_two},
        {"move 2 to 0", CMD_MOVE, join({then_two, zero}), then_two},
        {"move 2 to 8", CMD_MOVE, join({then_two, eight}), then_two},
        {"move 2 to 2: done, nothing changed", CMD_MOVE, join({then_two, then_two}), then_two},
        {"insert 0: no selector", CMD_INSERT, zero, then_picture},
        {"insert 9: no selector", CMD_INSERT, nine, then_picture},
        {"replace 0: no selector", CMD_REPLACE, zero, then_picture},
        {"replace 8: no selector", CMD_REPLACE, eight, then_picture},
    };
    for (const Case& c : cases)
        check_unchanged(c.code, c.taken, c.after, c.what);
}

TEST_F(AppFrameEdits, RefusalsShowTheirAlertsAndChangeNothing)
{
    const std::string picture = scratch.file("art.png");
    write_file(picture, picture_png(art_with_block(0, 0, 4, 4, 3)));
    // to the method field (Palette Start is shown only, and Tab passes it), 21, Done
    std::vector<ScriptStep> method_21;
    for (int tab = 0; tab < 6; ++tab)
        method_21 = join({method_21, key(320, 240, KC_TAB)});
    method_21 = join({method_21, answer("21")});
    const std::vector<ScriptStep> escape = key(320, 240, KC_ESCAPE);
    struct Case {
        const char* what;
        int code;
        std::vector<ScriptStep> steps;
    };
    const Case cases[] = {
        {"insert from a picture that is not there", CMD_INSERT,
         join({answer("2"), chosen(scratch.file("missing.png")), enter()})},
        {"a mapped frame 1 before a base played in place", CMD_INSERT,
         join({answer("1"), chosen(picture), method_21, enter()})},
        {"frame 1 played in place replaced by a mapped one", CMD_REPLACE,
         join({answer("1"), chosen(picture), method_21, enter()})},
        {"the selector cancelled", CMD_REPLACE, join({answer("3"), escape, escape, idle(320, 240, 5)})},
    };
    for (const Case& c : cases)
        check_unchanged(c.code, c.steps, answer("1"), c.what);
}

TEST_F(AppFrameEdits, AFullLibraryRefusesInsertBeforeAnythingIsAsked)
{
    for (int i = 0; i < MAX_FRAMES; ++i)
        put_planar_frame(workspace.library, i, 4, 1, 7);
    workspace.library.frame_count = MAX_FRAMES;
    // the alert is closed with Return; an input box would take the '1' first
    begin_script(join({enter(), answer("1"), idle(320, 240, 5)}));
    run_command(session, CMD_INSERT);
    EXPECT_FALSE(script_exhausted());
    EXPECT_LE(script_position(), 7u);
    EXPECT_EQ(workspace.library.frame_count, MAX_FRAMES);
    EXPECT_EQ(ui_form_save_depth(), 0);
}

// With no frames the four are ignored, as Add and Cut are: New makes frame 1.
TEST(FrameEditCodes, IgnoredWithoutFramesAndRunWithThem)
{
    for (int code : {CMD_DELETE, CMD_MOVE, CMD_INSERT, CMD_REPLACE}) {
        EXPECT_EQ(command_action(code, 0), COMMAND_IGNORE) << static_cast<char>(code);
        EXPECT_EQ(command_action(code, 1), COMMAND_RUN) << static_cast<char>(code);
        EXPECT_EQ(command_from_key(code - 'a' + 'A'), code) << "either case";
    }
}
