// The frame commands with their file selectors and alerts: New, Add, Copy,
// Cut, Loop start, Reuse and Save, Delete, Move, Insert and Replace, around
// the core's flows.
#pragma once
#include <string>

#include "core/file_io.h"
#include "core/library.h"
#include "toolkit/fsel.h"

struct LibraryOrigin;
struct EditorSession;

// [SECTION] The frame commands

void cmd_new_library(EditorSession& session);    // "N New Tlb": base picture, settings dialog, frame 1
void cmd_add_frame(EditorSession& session);      // "A Add Frame": a further frame from a picture
void cmd_copy_frame(EditorSession& session);     // "C Copy Frame ": a reference to an earlier frame
void cmd_remove_frame(EditorSession& session);   // "X Cut Frame ": drops the last frame
void cmd_loop_start(EditorSession& session);     // "L Loop Start": the preview's loop frame
void cmd_reuse_library(EditorSession& session);  // "R Reuse Tlb": loads a library file
// "S Save Tlb ": writes the library to a file; a name without an extension
// gets ".tlb", and a name with the mask's wildcards is asked for again
void cmd_save_library(EditorSession& session);

// "D Delete Frame", "M Move Frame", "I Insert Frame" and "P rePlace Frame":
// any frame by its number, asked in Copy's input box; Insert and Replace cut
// the frame from a picture through Add's file selector and settings dialog.
// A number outside the library declines silently, as Copy's does. Done, the
// screen is drawn again and the preview restarts from frame 1, since frame 1
// and the other frames' numbers may have changed.
void cmd_delete_frame(EditorSession& session);
void cmd_move_frame(EditorSession& session);
void cmd_insert_frame(EditorSession& session);
void cmd_replace_frame(EditorSession& session);

// Reuse of the library at path without the selector (the one named on the
// command line): an alert when it cannot be read, and the library in memory
// stays. On success New, Add, Reuse and Save start in the library's directory.
void open_library_named(EditorSession& session, const char* path);

// Runs the file selector on directory (in/out) with the session's file_name
// preset to mask and the title; on Select writes directory + name into full
// (FSEL_PATH_BYTES + FSEL_NAME_BYTES bytes) and returns true. Cancel (or a
// closed window): false.
bool pick_file(EditorSession& session, char* directory, const char* mask, const char* title, char* full, int full_size);

enum ReuseKind {
    REUSE_FILE,       // the file becomes the library's own: nothing unsaved
    REUSE_RECOVERED,  // kept work: still unsaved, and no file of its own yet
};

// Reuse of the file at path without the selector (Reuse itself, `morvek LIB`,
// the recovery offer): a refused file gets Reuse's alert and changes nothing.
// Either way it begins a new library: its file the one read (REUSE_FILE) or
// none (REUSE_RECOVERED). Returns true when the library was read.
bool reuse_file(EditorSession& session, const char* path, ReuseKind kind);

// The name Save writes for a chosen path: ".tlb" added to a last part with no
// '.' in it (when it fits size bytes). False for a last part holding the mask's
// wildcards '*' or '?', which is never written.
bool save_name(char* path, int size);

// What Save does with a target file.
enum SaveCheck {
    SAVE_WRITE,        // no file there, the library's own file as this editor knows it, or one the user let go
    SAVE_ASK_EXISTS,   // another existing file: "NAME exists."
    SAVE_ASK_CHANGED,  // the library's own file, changed on disk since this editor read or wrote it
};

// The rule: target (resolved) with identity now, against the library's origin;
// accepted is the file as it was when the user last said Replace (none: exists false).
SaveCheck save_check(const std::string& target, const FileIdentity& now, const LibraryOrigin& origin,
                     const FileIdentity& accepted);

// "[2][NAME exists.|Replace it?][Replace|Cancel]" or "[2][NAME changed on
// disk.|Replace it?][Replace|Cancel]", the name on a line of its own when the
// first line would pass 32 characters.
std::string replace_alert(SaveCheck check, const char* path);

// Shows the alert of a refused core result (nothing for OK and RESULT_DECLINED).
// Returns true when the result was OK.
bool report_result(const CoreResult& result);
