// The command loop, and the input handler that turns keys and menu choices
// into command codes.
#include "editor/loop.h"

#include <string>

#include "core/playback.h"
#include "editor/alerts.h"
#include "editor/cycle.h"
#include "editor/display.h"
#include "editor/edits.h"
#include "editor/frame_commands.h"
#include "editor/session.h"
#include "editor/title.h"
#include "editor/trees.h"
#include "editor/unsaved.h"
#include "toolkit/alert.h"
#include "toolkit/wait.h"

// [SECTION] Command codes

// How the runner runs a command.
enum CommandKind {
    COMMAND_EDIT,     // through run_edit, whose before and after decide all (every command but two)
    COMMAND_HISTORY,  // undo and redo: they walk the history instead
};

// Kind defaults to COMMAND_EDIT, so a row names it only when the command must bypass run_edit.
struct CommandEntry {
    int code;                     // the command letter
    void (*run)(EditorSession&);  // the command
    bool needs_frames;            // ignored while the library has no frames
    CommandKind kind = COMMAND_EDIT;
};

// Each code may appear once, since find_command returns the first match. Exit and quit have no row
// because command_action settles them before it looks here. A new letter must be lower case, as
// key and menu letters are lowered before the lookup.
constexpr CommandEntry command_table[] = {
    {CMD_NEW, cmd_new_library, false},
    {CMD_REUSE, cmd_reuse_library, false},
    {CMD_ADD, cmd_add_frame, true},
    {CMD_COPY, cmd_copy_frame, false},
    {CMD_CUT, cmd_remove_frame, true},
    {CMD_SAVE, cmd_save_library, false},
    {CMD_LOOP, cmd_loop_start, false},
    {CMD_CYCLE, cmd_cycle_ranges, false},
    {CMD_DELETE, cmd_delete_frame, true},
    {CMD_MOVE, cmd_move_frame, true},
    {CMD_INSERT, cmd_insert_frame, true},
    {CMD_REPLACE, cmd_replace_frame, true},
    {CMD_UNDO, cmd_undo, false, COMMAND_HISTORY},
    {CMD_REDO, cmd_redo, false, COMMAND_HISTORY},
};

static const CommandEntry* find_command(int code)
{
    for (const CommandEntry& entry : command_table)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// Leaving is tested first, since 'e' and 'q' have no entry and would be ignored. With frame_count
// 0, 'x' is ignored while 'n' still runs.
CommandAction command_action(int code, int frame_count)
{
    if (code == CMD_EXIT || code == CMD_QUIT)
        return COMMAND_LEAVE;
    const CommandEntry* entry = find_command(code);
    if (entry == nullptr || (entry->needs_frames && frame_count == 0))
        return COMMAND_IGNORE;
    return COMMAND_RUN;
}

// Does not test needs_frames itself and relies on command_action for that. A code without an entry
// does nothing.
void run_command(EditorSession& session, int code)
{
    const CommandEntry* entry = find_command(code);
    if (entry == nullptr)
        return;
    if (entry->kind == COMMAND_HISTORY)
        entry->run(session);
    else
        run_edit(session, entry->run);
}

static int lower_letter(int code)
{
    // Plain ASCII arithmetic, independent of the locale: 'N' is 78, and 78 - 65 + 97 gives 110,
    // which is 'n'.
    return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
}

int command_from_key(int key)
{
    if (key < 0 || key > 255)
        return -1;
    // Shift-U must be caught before the lowering below, which would turn it into 'u', the code for
    // undo.
    if (key == 'U')
        return CMD_REDO;
    if (key == KEY_CTRL_Z)
        return CMD_UNDO;
    return lower_letter(key);
}

// For "^Y", 'Y' is 0x59 and '@' is 0x40, so the difference is 0x19, which is CMD_REDO.
int command_from_item(const UiObject* tree, int item)
{
    if (tree == nullptr || item <= 0)
        return CMD_NONE;
    const char* text = tree[item].spec.string;
    if (text == nullptr || text[0] == 0)
        return CMD_NONE;
    // "^Y": the control key of the letter
    if (text[0] == '^' && text[1] >= '@' && text[1] <= '_')
        return text[1] - '@';
    // A plain char may be signed; without the cast a byte above 127 could become a negative code.
    return lower_letter(static_cast<unsigned char>(text[0]));
}

WaitOutcome interpret_wait(int result, int key, const MenuMessage& message, const UiObject* tree)
{
    if (result & WAIT_KEY) {
        const int code = command_from_key(key);
        if (code < 0)
            return {WaitOutcome::NOTHING, 0, 0};
        return {WaitOutcome::COMMAND, code, 0};
    }
    if ((result & WAIT_MESSAGE) && message.code == MENU_CHOSEN) {
        if (message.item == MENU_OBJ_ABOUT)
            return {WaitOutcome::ABOUT, 0, message.title};
        // An item without text still yields COMMAND, with CMD_NONE: the wait ends, the title goes
        // back to normal and command_action ignores the code.
        return {WaitOutcome::COMMAND, command_from_item(tree, message.item), message.title};
    }
    return {WaitOutcome::NOTHING, 0, 0};
}

// [SECTION] The loop and the timer work

TimerStep timer_event(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    const TimerStep step =
        timer_step(workspace.library, workspace.settings.independent_frames, EDITOR_KEPT_COLORS, PREVIEW_PACE,
                   workspace.library.working_palette, session.timer_events, session.preview);
    show_turned_colors(session, step.turned);
    show_preview(session, step.preview);
    return step;
}

int wait_command(EditorSession& session)
{
    for (;;) {
        tell_pending_keep_problem(session);
        MenuMessage message{};
        WaitRequest request;
        request.flags = WAIT_KEY | WAIT_BUTTON | WAIT_MESSAGE | WAIT_TIMER;
        request.message = &message;
        request.timer_ticks = 10;  // a timer event every 10 ms
        const WaitResult wait = ui_wait(request);
        // One wait can report several conditions, so the timer work comes first; a command in the
        // same result returns below and would skip it.
        if (wait.conditions & WAIT_TIMER)
            timer_event(session);
        const WaitOutcome outcome = interpret_wait(wait.conditions, wait.key, message, menu_tree());
        // The title is put back before the alert or the return, so it does not stay marked while
        // the alert is up or the command runs.
        if (outcome.title > 0)
            ui_menu_title(menu_tree(), outcome.title, 1);
        if (outcome.kind == WaitOutcome::ABOUT)
            ui_alert_text(ABOUT_TEXT);
        else if (outcome.kind == WaitOutcome::COMMAND)
            return outcome.code;
    }
}

// [SECTION] At start

// The library named on the command line, then kept work the user chose to
// reuse: each an edit, as Reuse is.
static void open_at_start(EditorSession& session, const char* first_library)
{
    if (first_library)
        run_edit(session, [first_library](EditorSession& s) { open_library_named(s, first_library); });
    // Recovery is offered after the named library is opened, so kept work the user accepts is what
    // gets opened last.
    const std::string recovered = offer_recovery();
    if (!recovered.empty())
        run_edit(session, [&recovered](EditorSession& s) { reuse_file(s, recovered.c_str(), REUSE_RECOVERED); });
}

void command_loop(EditorSession& session, const char* first_library)
{
    ui_menu_bar(menu_tree(), 1);
    open_at_start(session, first_library);
    for (;;) {
        update_window_title(session);
        const int code = wait_command(session);
        // The frame count is read afresh for each code, since the command before may have added or
        // removed frames.
        switch (command_action(code, session.workspace.library.frame_count)) {
        case COMMAND_LEAVE:
            // When this gives false the user stays: the break ends only the switch, and the loop
            // waits for the next code.
            if (leave_keeping_work(session))
                return;
            break;
        case COMMAND_RUN: run_command(session, code); break;
        case COMMAND_IGNORE: break;
        }
    }
}
