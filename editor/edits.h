// The command runner: every command runs as one edit, and what the library
// was before it and is after it alone decide whether it changed the file,
// whether it is an undo step and whether a library it replaced is kept first.
// Undo and redo walk the steps; the library's file comes back with each.
#pragma once
#include <functional>
#include <string>

#include "editor/session.h"

// path made absolute with its links resolved (for a file not there yet, its
// folder's); path itself when even that fails.
std::string resolved_path(const char* path);

using SessionCommand = std::function<void(EditorSession&)>;

// Runs command as one edit. Meanwhile the library as it was is what autosave
// and keeping write. Afterwards, from before and after:
// - the file content changed (same_file_content): a new revision;
// - the library has a file, and its origin changed (Reuse read it, Save wrote
//   it): that file holds the library now;
// - the content or the loop start changed: one undo step (the redo steps go);
// - a new New or Reuse replaced a library that was unsaved work: that library
//   is kept in the unsaved folder first, as at an ending.
void run_edit(EditorSession& session, const SessionCommand& command);

// The library, its settings, revision and origin as they are now (a copy).
LibrarySnapshot capture_snapshot(const EditorSession& session);

// "U Undo", u and Ctrl-Z: the library goes back one step, with its file, and
// is drawn again. Nothing to undo: nothing happens.
void cmd_undo(EditorSession& session);

// "^Y Redo", Ctrl-Y and Shift-U: the step undone last comes back.
void cmd_redo(EditorSession& session);

// For the window title: the last part of the library's file, empty for none.
std::string editor_file_name(const EditorSession& session);
