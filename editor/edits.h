// The editor's history of changes: an undo step around every command that
// changes the library, undo and redo, keeping a changed library a command
// replaces, and the file the library was last read from or saved to.
#pragma once
#include <string>

#include "core/file_io.h"
#include "editor/history.h"

// The file this library was last read from or saved to, as this editor last
// read or wrote it; an empty path for none (a new or recovered library).
struct LibraryOrigin {
    std::string path;       // absolute, links resolved
    FileIdentity identity;  // the file then
};

extern UndoHistory history;           // the editor's undo and redo steps
extern LibraryOrigin library_origin;  // where the library in the workspace came from

// path made absolute with its links resolved (for a file not there yet, its
// folder's); path itself when even that fails.
std::string resolved_path(const char* path);

// How a command relates to the library it finds.
enum CommandRecord {
    RECORD_NONE,      // not an undo step (Save, Exit, undo and redo themselves)
    RECORD_STEP,      // one undo step when it changed the library
    RECORD_REPLACES,  // a step, and a changed library it replaces is kept first (New, Reuse)
};

// Runs command as one undo step of the given kind.
void run_recorded(void (*command)(), CommandRecord record);

// The library, its settings, revision and origin as they are now (a copy).
LibrarySnapshot capture_snapshot();

// "U Undo", u and Ctrl-Z: the library goes back one step and is drawn again.
// Nothing to undo: nothing happens.
void cmd_undo();

// "^Y Redo", Ctrl-Y and Shift-U: the step undone last comes back.
void cmd_redo();

// For the window title: the library has unsaved changes.
bool editor_has_unsaved_changes();

// For the window title: the last part of the library's file, empty for none.
std::string editor_file_name();
