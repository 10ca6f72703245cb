// Undo steps around the commands and the library's file.
#include "editor/edits.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include "editor/cycle.h"
#include "editor/display.h"
#include "editor/unsaved.h"
#include "editor/workspace.h"

// Makes commands undoable by copying the whole library state before a command runs and recording
// that copy only if the library or its origin differs afterwards. Undo and redo hand a copy of the
// present state to the history and, when a step succeeds, make what comes back the workspace and
// draw it again. The history and library_origin are shared with the commands that load and save.
UndoHistory history;
LibraryOrigin library_origin;

std::string resolved_path(const char* path)
{
    // realpath resolves only a path that exists; its result is allocated and has to be freed after
    // the copy.
    if (char* real = ::realpath(path, nullptr)) {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    const std::string whole = path;
    const size_t slash = whole.rfind('/');
    // "a.tlb" gives ".", "/a.tlb" gives "/" and "x/a.tlb" gives "x".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : whole.substr(0, slash));
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        std::string resolved = std::string(real) + "/" + whole.substr(slash == std::string::npos ? 0 : slash + 1);
        std::free(real);
        return resolved;
    }
    return whole;
}

LibrarySnapshot capture_snapshot()
{
    return LibrarySnapshot{workspace.library, workspace.settings, library_revision(), library_origin.path,
                           library_origin.identity};
}

void run_recorded(void (*command)(), CommandRecord record)
{
    if (record == RECORD_NONE) {
        command();
        return;
    }
    LibrarySnapshot before = capture_snapshot();
    const bool had_changes = library_changed();
    command();
    // The origin is compared too, so reading an equal library from another file still makes a
    // step.
    if (same_library(before.library, workspace.library) && before.origin == library_origin.path)
        return;
    // Kept before the move below, which gives the snapshot's contents away.
    if (record == RECORD_REPLACES && had_changes)
        keep_replaced_library(before.library);
    history_record(history, std::move(before));
}

// The snapshot becomes the workspace, and the screen shows it as Reuse would.
static void bring_back(LibrarySnapshot& snapshot)
{
    workspace.library = std::move(snapshot.library);
    workspace.settings = std::move(snapshot.settings);
    set_library_revision(snapshot.revision);
    library_origin = LibraryOrigin{std::move(snapshot.origin), snapshot.origin_identity};
    // Reset before show_library, as the frame it draws is placed by this state.
    preview_state = PreviewState{};
    reset_cycle_colors();
    show_library(false);
    preview_state.preview_frame = 1;
}

static void undo_or_redo(bool (*step)(UndoHistory&, LibrarySnapshot&))
{
    LibrarySnapshot current = capture_snapshot();
    if (step(history, current))
        bring_back(current);
}

void cmd_undo()
{
    undo_or_redo(history_undo);
}

void cmd_redo()
{
    undo_or_redo(history_redo);
}

bool editor_has_unsaved_changes()
{
    return library_changed();
}

std::string editor_file_name()
{
    const size_t slash = library_origin.path.rfind('/');
    return slash == std::string::npos ? library_origin.path : library_origin.path.substr(slash + 1);
}
