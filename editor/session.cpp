// The editor's session: the "unsaved" rule and the one current session.
#include "editor/session.h"

#include <unistd.h>

#include "core/check.h"

// The session the hooks reach; set and read on the main thread only.
static EditorSession* current = nullptr;

EditorSession::EditorSession() : thread(::gettid()) {}

FinishedState finished_state(const EditorSession& session)
{
    // While a command runs, the workspace may be half changed, so the snapshot is used. The result
    // holds references and must not outlive what it refers to.
    if (session.command_before)
        return {session.command_before->library, session.command_before->revision, session.command_before->origin};
    return {session.workspace.library, session.revision, session.origin};
}

bool state_unsaved(const EditorSession& session, const TileLibrary& library, int64_t revision,
                   const LibraryOrigin& origin)
{
    if (library.frame_count == 0)
        return false;
    if (origin.path.empty())
        return true;
    // A file with no recorded revision counts as not holding the library. Revisions are compared
    // for equality, not order: if the file holds 5, a state at 7 or at 3 is unsaved.
    const auto held = session.file_revisions.find(origin.path);
    return held == session.file_revisions.end() || held->second != revision;
}

bool library_unsaved(const EditorSession& session)
{
    const FinishedState state = finished_state(session);
    return state_unsaved(session, state.library, state.revision, state.origin);
}

EditorSession* current_session()
{
    if (current == nullptr || current->thread != ::gettid())
        return nullptr;
    return current;
}

// Remembers the session current before, so that nested objects restore it, provided they end in
// reverse order.
CurrentSession::CurrentSession(EditorSession& session) : previous(current)
{
    check_session_thread(session);
    current = &session;
}

CurrentSession::~CurrentSession()
{
    current = previous;
}

void check_session_thread(const EditorSession& session)
{
    MORVEK_ASSERT(session.thread == ::gettid());
    // Keeps the parameter used where the assertion expands to nothing.
    static_cast<void>(session);
}
