// The command loop, and the input handler that turns keys and menu choices
// into command codes.
#include "editor/loop.h"

#include <ctime>
#include <string>

#include "core/playback.h"
#include "editor/alerts.h"
#include "editor/cycle.h"
#include "editor/display.h"
#include "editor/edits.h"
#include "editor/frame_commands.h"
#include "editor/timer.h"
#include "editor/title.h"
#include "editor/trees.h"
#include "editor/unsaved.h"
#include "editor/workspace.h"
#include "toolkit/alert.h"
#include "toolkit/wait.h"

// [SECTION] Command codes

struct CommandEntry {
    int code;              // the command letter
    void (*run)();         // the command
    bool needs_frames;     // ignored while the library has no frames
    CommandRecord record;  // how it stands in the undo history
};

// The first entry with a matching code wins, so codes must be unique. Leaving has no entry, as
// command_action deals with it, and Save, Undo and Redo carry RECORD_NONE.
constexpr CommandEntry command_table[] = {
    {CMD_NEW, cmd_new_library, false, RECORD_REPLACES}, {CMD_REUSE, cmd_reuse_library, false, RECORD_REPLACES},
    {CMD_ADD, cmd_add_frame, true, RECORD_STEP},        {CMD_COPY, cmd_copy_frame, false, RECORD_STEP},
    {CMD_CUT, cmd_remove_frame, true, RECORD_STEP},     {CMD_SAVE, cmd_save_library, false, RECORD_NONE},
    {CMD_LOOP, cmd_loop_start, false, RECORD_STEP},     {CMD_CYCLE, cmd_cycle_ranges, false, RECORD_STEP},
    {CMD_UNDO, cmd_undo, false, RECORD_NONE},           {CMD_REDO, cmd_redo, false, RECORD_NONE},
};

static const CommandEntry* find_command(int code)
{
    for (const CommandEntry& entry : command_table)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

CommandAction command_action(int code, int frame_count)
{
    // Tested before the lookup, because a code without a table entry is ignored.
    if (code == CMD_EXIT || code == CMD_QUIT)
        return COMMAND_LEAVE;
    const CommandEntry* entry = find_command(code);
    if (entry == nullptr || (entry->needs_frames && frame_count == 0))
        return COMMAND_IGNORE;
    return COMMAND_RUN;
}

void run_command(int code)
{
    // Does not look at needs_frames, so a caller has to ask command_action first, as command_loop
    // does.
    if (const CommandEntry* entry = find_command(code))
        run_recorded(entry->run, entry->record);
}

static int lower_letter(int code)
{
    return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
}

int command_from_key(int key)
{
    if (key < 0 || key > 255)
        return -1;
    // Capital U has to be caught before lower_letter, which would turn it into 'u' and lose the
    // difference.
    if (key == 'U')
        return CMD_REDO;
    if (key == KEY_CTRL_Z)
        return CMD_UNDO;
    return lower_letter(key);
}

int command_from_item(const UiObject* tree, int item)
{
    // The command comes from the first character of the item's text, so rewording a menu entry can
    // change what it runs.
    if (tree == nullptr || item <= 0)
        return CMD_NONE;
    const char* text = tree[item].spec.string;
    if (text == nullptr || text[0] == 0)
        return CMD_NONE;
    // "^Y": the control key of the letter
    if (text[0] == '^' && text[1] >= '@' && text[1] <= '_')
        return text[1] - '@';
    return lower_letter(static_cast<unsigned char>(text[0]));
}

WaitOutcome interpret_wait(int result, int key, const MenuMessage& message, const UiObject* tree)
{
    // A key wins over a menu choice reported by the same wait. Keys carry title 0, which tells
    // wait_command that there is no menu title to deal with.
    if (result & WAIT_KEY) {
        const int code = command_from_key(key);
        if (code < 0)
            return {WaitOutcome::NOTHING, 0, 0};
        return {WaitOutcome::COMMAND, code, 0};
    }
    if ((result & WAIT_MESSAGE) && message.code == MENU_CHOSEN) {
        if (message.item == MENU_OBJ_ABOUT)
            return {WaitOutcome::ABOUT, 0, message.title};
        return {WaitOutcome::COMMAND, command_from_item(tree, message.item), message.title};
    }
    return {WaitOutcome::NOTHING, 0, 0};
}

// [SECTION] The loop and the timer work

TimerStep timer_event()
{
    // The step works on the live palette and preview state; the two calls after it bring its
    // outcome to the screen.
    const TimerStep step = timer_step(workspace.library, workspace.settings.independent_frames, EDITOR_KEPT_COLORS,
                                      PREVIEW_PACE, workspace.library.working_palette, timer_events, preview_state);
    show_turned_colors(step.turned);
    show_preview(step.preview);
    return step;
}

static int64_t monotonic_ms()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before the multiplication: 12 s and 345678901 ns give 12345. The
    // monotonic clock does not jump when the system time is set.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int wait_command()
{
    for (;;) {
        MenuMessage message{};
        WaitRequest request;
        request.flags = WAIT_KEY | WAIT_BUTTON | WAIT_MESSAGE | WAIT_TIMER;
        request.message = &message;
        request.timer_ticks = 10;  // a timer event every 10 ms
        const WaitResult wait = ui_wait(request);
        // Timer work comes first and does not end the wait, so a key reported along with a timer
        // event is still handled in the same round.
        if (wait.conditions & WAIT_TIMER) {
            timer_event();
            autosave_poll(monotonic_ms());
        }
        const WaitOutcome outcome = interpret_wait(wait.conditions, wait.key, message, menu_tree);
        // Done for About and commands alike, before the alert opens or the command starts.
        if (outcome.title > 0)
            ui_menu_title(menu_tree, outcome.title, 1);
        if (outcome.kind == WaitOutcome::ABOUT)
            ui_alert_text(ABOUT_TEXT);
        else if (outcome.kind == WaitOutcome::COMMAND)
            return outcome.code;
    }
}

// [SECTION] At start

static const char* start_library = nullptr;  // named on the command line
static std::string recovered_library;        // kept work the user chose to reuse

static void open_start_library()
{
    open_library_named(start_library);
}

static void reuse_recovered_library()
{
    reuse_file(recovered_library.c_str(), REUSE_RECOVERED);
}

// Each is an undo step, as Reuse is.
static void open_at_start(const char* first_library)
{
    start_library = first_library;
    if (first_library)
        run_recorded(open_start_library, RECORD_REPLACES);
    // Offered after the named library is opened, so kept work the user accepts replaces that
    // library and not the other way round.
    recovered_library = offer_recovery();
    if (!recovered_library.empty())
        run_recorded(reuse_recovered_library, RECORD_REPLACES);
}

void command_loop(const char* first_library)
{
    ui_menu_bar(menu_tree, 1);
    open_at_start(first_library);
    for (;;) {
        // Refreshed before every wait, so the title follows whatever the last command changed.
        update_window_title();
        const int code = wait_command();
        // The frame count is read anew each round, since the command before may have added or
        // removed frames. Leaving returns straight to the caller.
        switch (command_action(code, workspace.library.frame_count)) {
        case COMMAND_LEAVE: return;
        case COMMAND_RUN: run_command(code); break;
        case COMMAND_IGNORE: break;
        }
    }
}
