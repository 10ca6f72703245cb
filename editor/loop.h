// The command loop: the wait that turns keys and menu choices into one-letter
// command codes, the timer work done meanwhile, and the dispatch of the codes.
#pragma once
#include <cstdint>

#include "core/playback.h"
#include "toolkit/menu.h"
#include "toolkit/resource.h"

struct EditorSession;

// [SECTION] Command codes

enum : int {
    CMD_NONE = 0,     // no command (ignored)
    CMD_NEW = 'n',    // cmd_new_library
    CMD_REUSE = 'r',  // cmd_reuse_library
    CMD_ADD = 'a',    // cmd_add_frame, only with frames
    CMD_COPY = 'c',   // cmd_copy_frame
    CMD_CUT = 'x',    // cmd_remove_frame, only with frames
    CMD_SAVE = 's',   // cmd_save_library
    CMD_LOOP = 'l',   // cmd_loop_start
    CMD_CYCLE = 'y',  // cmd_cycle_ranges
    CMD_EXIT = 'e',   // leave the command loop
    CMD_QUIT = 'q',   // leave the command loop (keyboard only)
    CMD_UNDO = 'u',   // cmd_undo: u, Ctrl-Z, "U Undo"
    CMD_REDO = 0x19,  // cmd_redo: Ctrl-Y, Shift-U, "^Y Redo"

    // any frame by its number, only with frames
    CMD_DELETE = 'd',   // cmd_delete_frame
    CMD_MOVE = 'm',     // cmd_move_frame
    CMD_INSERT = 'i',   // cmd_insert_frame
    CMD_REPLACE = 'p',  // cmd_replace_frame
};

constexpr int KEY_CTRL_Z = 0x1A;  // the character Ctrl-Z types

// What a command does with a code: run it, ignore it (unknown code, or a
// condition that does not hold), or end the loop.
enum CommandAction {
    COMMAND_IGNORE,  // wait for the next code
    COMMAND_RUN,     // run the command of the code
    COMMAND_LEAVE,   // 'e' or 'q': leave the command loop
};

// The action for code with frame_count frames in the library.
CommandAction command_action(int code, int frame_count);

// Runs the command of code (after command_action said COMMAND_RUN): an edit
// through run_edit, or undo and redo, which walk the history.
void run_command(EditorSession& session, int code);

// A key code as a command code: Shift-U is redo and Ctrl-Z undo, other
// letters A..Z lowered, other codes 0..255 unchanged, -1 for codes above 255
// (function and cursor keys are no command).
int command_from_key(int key);

// The command code of a menu item: the first character of its text, lowered
// ("^Y" gives the code Ctrl-Y types); CMD_NONE for an item without text.
int command_from_item(const UiObject* tree, int item);

// What one wait of the loop yields.
struct WaitOutcome {
    enum Kind {
        NOTHING,  // go on waiting
        COMMAND,  // return code
        ABOUT,    // show the about alert, go on waiting
    } kind;
    int code;   // COMMAND: the command code
    int title;  // COMMAND from the menu and ABOUT: the title to put back to normal, else 0
};

// Interprets the result flags, key and message of one ui_wait_event: the key
// beats the menu; a menu item chosen (code 10) gives its command or the about
// alert; everything else gives NOTHING.
WaitOutcome interpret_wait(int result, int key, const MenuMessage& message, const UiObject* tree);

// [SECTION] The loop and the timer work

// One timer event, as timer_step rules it with the editor's colours kept: the
// turned ranges' colours uploaded and the preview's frames shown when due.
// Returns what the step did.
TimerStep timer_event(EditorSession& session);

// Blocks until a key or a menu choice yields a command code; runs the timer
// work and the about alert meanwhile, and tells a problem keeping work.
int wait_command(EditorSession& session);

// Shows the menu bar, opens first_library as Reuse does when it is not null
// (the library named on the command line), offers kept work not offered
// before (offer_recovery), then runs commands until Exit or 'q' (which keep
// the work first, and ask when it cannot be kept).
void command_loop(EditorSession& session, const char* first_library = nullptr);
