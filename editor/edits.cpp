// The command runner, undo and redo, and the library's file.
#include "editor/edits.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include "core/check.h"
#include "editor/cycle.h"
#include "editor/display.h"
#include "editor/unsaved.h"

// Save compares its target with the library's path as plain strings, and both come from here, so
// one file reached through two links still compares equal.
std::string resolved_path(const char* path)
{
    if (char* real = ::realpath(path, nullptr)) {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    // realpath fails for a file that does not exist yet, so only the folder is resolved and the
    // name put back: for "anims/new.tlb" that is "anims", for a bare "new.tlb" it is ".".
    const std::string whole = path;
    const size_t slash = whole.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : whole.substr(0, slash));
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        std::string resolved = std::string(real) + "/" + whole.substr(slash == std::string::npos ? 0 : slash + 1);
        std::free(real);
        return resolved;
    }
    return whole;
}

LibrarySnapshot capture_snapshot(const EditorSession& session)
{
    return LibrarySnapshot{session.workspace.library, session.workspace.settings, session.revision, session.origin};
}

// What the library is after a command, against before.
static void settle(EditorSession& session, LibrarySnapshot before)
{
    const TileLibrary& after = session.workspace.library;
    MORVEK_ASSERT(after.frame_count >= 0 && after.frame_count <= MAX_FRAMES);
    MORVEK_ASSERT(session.command_before == nullptr);
    const bool content_changed = !same_file_content(before.library, after);
    // judged by the files as they were before this command
    const bool replaced_unsaved = session.origin.opened != before.origin.opened &&
                                  state_unsaved(session, before.library, before.revision, before.origin);
    // Numbers come from last_revision, which undo leaves alone. After undoing from 8 to 5 the next
    // edit is 9, so it cannot pass for a revision a file is noted to hold.
    if (content_changed)
        session.revision = ++session.last_revision;
    // Must follow the new revision above, since that is what the file now holds.
    if (!session.origin.path.empty() && !(session.origin == before.origin))
        session.file_revisions[session.origin.path] = session.revision;
    // A loop start moved alone gets past this: it makes an undo step but keeps its revision.
    if (!content_changed && before.library.loop_start == after.loop_start)
        return;
    if (replaced_unsaved)
        keep_replaced_library(session, before.library);
    // The snapshot is given away here, so this comes after its last reader.
    history_record(session.history, std::move(before));
}

void run_edit(EditorSession& session, const SessionCommand& command)
{
    check_session_thread(session);
    LibrarySnapshot before = capture_snapshot(session);
    session.command_before = &before;
    try {
        command(session);
    } catch (...) {
        // before dies with this call, so the session must not keep its address. A command that
        // throws makes no undo step.
        session.command_before = nullptr;
        throw;
    }
    session.command_before = nullptr;
    settle(session, std::move(before));
}

// The snapshot becomes the workspace, and the screen shows it as Reuse would.
static void bring_back(EditorSession& session, LibrarySnapshot& snapshot)
{
    // Undo and redo do not pass through settle: the old revision returns with its content, so a
    // state that was saved matches its file again.
    session.workspace.library = std::move(snapshot.library);
    session.workspace.settings = std::move(snapshot.settings);
    session.revision = snapshot.revision;
    session.origin = std::move(snapshot.origin);
    session.preview = PreviewState{};
    reset_cycle_colors(session);
    show_library(session, false);
    session.preview.preview_frame = 1;
}

static void undo_or_redo(EditorSession& session, bool (*step)(UndoHistory&, LibrarySnapshot&))
{
    check_session_thread(session);
    LibrarySnapshot current = capture_snapshot(session);
    // The step takes the present state and, when it succeeds, leaves the one to show in current.
    if (step(session.history, current))
        bring_back(session, current);
}

void cmd_undo(EditorSession& session)
{
    undo_or_redo(session, history_undo);
}

void cmd_redo(EditorSession& session)
{
    undo_or_redo(session, history_redo);
}

std::string editor_file_name(const EditorSession& session)
{
    const std::string& path = session.origin.path;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
