// The command loop and its input handler, the one-letter command codes, and
// the frame commands with their dialogs (New, Add, Copy, Cut, Loop start,
// Reuse, Save).
#pragma once
#include <cstdint>

#include "editor/flows.h"
#include "gfx/surface.h"
#include "toolkit/fsel.h"
#include "toolkit/menu.h"
#include "toolkit/resource.h"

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
};

// What a command does with a code: run it, ignore it (unknown code, or a
// condition that does not hold), or end the loop.
enum CommandAction {
    COMMAND_IGNORE,  // wait for the next code
    COMMAND_RUN,     // run the command of the code
    COMMAND_LEAVE,   // 'e' or 'q': leave the command loop
};

// The action for code with frame_count frames in the library.
CommandAction command_action(int code, int frame_count);

// Runs the command of code (after command_action said COMMAND_RUN).
void run_command(int code);

// A key code as a command code: A..Z lowered, other codes 0..255 unchanged,
// -1 for codes above 255 (function and cursor keys are no command).
int command_from_key(int key);

// The command code of a menu item: the first character of its text, lowered;
// CMD_NONE for an item without text.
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

extern int16_t timer_events;  // timer events received since start; wraps 32767 -> -32768

// timer_events after one more event (wrapping).
int16_t next_timer_events(int16_t events);

// True on every 128th event: the low 7 bits are all 0.
bool preview_due(int16_t events);

// One timer event: counts it, runs cycle_tick, and preview_step when due.
void timer_event();

// Blocks until a key or a menu choice yields a command code; runs the timer
// work and the about alert meanwhile.
int wait_command();

// Shows the menu bar, then runs commands until Exit or 'q'.
void command_loop();

// [SECTION] The frame commands

extern char file_path[FSEL_PATH_BYTES];  // selector directory of New, Add and Reuse; then directory + name
extern char save_path[FSEL_PATH_BYTES];  // selector directory of Save
extern char file_name[FSEL_NAME_BYTES];  // selector name buffer, preset with the mask

void cmd_new_library();    // "N New Tlb": base picture, settings dialog, frame 1
void cmd_add_frame();      // "A Add Frame": a further frame from a picture
void cmd_copy_frame();     // "C Copy Frame ": a reference to an earlier frame
void cmd_remove_frame();   // "X Cut Frame ": drops the last frame
void cmd_loop_start();     // "L Loop Start": the preview's loop frame
void cmd_reuse_library();  // "R Reuse Tlb": loads a library file
void cmd_save_library();   // "S Save Tlb ": writes the library to a file

// Runs the file selector on directory (in/out) with file_name preset to mask and
// the title; on Select writes directory + name into full (FSEL_PATH_BYTES +
// FSEL_NAME_BYTES bytes) and returns true. Cancel (or a closed window): false.
bool pick_file(char* directory, const char* mask, const char* title, char* full, int full_size);

// Shows the alert of a refused core result (nothing for OK and RESULT_DECLINED).
// Returns true when the result was OK.
bool report_result(const CoreResult& result);

// [SECTION] The frame settings dialog and the dialog trio

// Writes value into a number buffer of capacity digits with "%0<capacity>d",
// limited to what fits (capacity 9s at most, -(capacity-1 9s) at least).
void format_field_number(char* text, int capacity, int value);

// The leading decimal number of a field's text (optional '-', digits); 0 when empty.
int read_field_number(const char* text);

// Writes the offered values into the eight fields of tree (TREE_FRAME_SETTINGS),
// object 7 read-only when adding.
void fill_settings_fields(UiObject* tree, const FrameValues& offered, bool adding);

// Reads the eight fields back (Width, Height, X disp, Y disp, X cut, Y cut,
// Palette Start, Method); palette_start keeps offered's value when adding.
FrameValues read_settings_fields(const UiObject* tree, const FrameValues& offered, bool adding);

// Runs the frame settings dialog on the offered values and returns the values
// as the user left them ("Done" is the only way out).
FrameValues frame_settings_dialog(bool adding, const FrameValues& offered);

// A dialog's place on the screen as ui_form_center reports it.
struct DialogRect {
    int16_t x, y;  // top-left corner of the root
    int16_t w, h;  // the root's size
};

// ui_form_center on tree, then saves the screen under it; returns its rectangle.
DialogRect dialog_open(UiObject* tree);

// Draws the whole tree at the rectangle, runs the form from its first edit
// field, clears the exit object's highlight and returns its index.
int dialog_run(UiObject* tree, const DialogRect& rectangle);

// Restores the screen saved by dialog_open.
void dialog_close(const DialogRect& rectangle);
