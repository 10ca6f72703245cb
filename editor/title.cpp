// The window's title from the library's file and its unsaved changes.
#include "editor/title.h"

#include "editor/edits.h"
#include "editor/session.h"
#include "gfx/surface.h"

// Derives the title as a plain string and sends it to the window only when it differs from the
// copy remembered in the session, so repeated calls cost little.
std::string window_title(const std::string& library_path, bool changed)
{
    std::string title = "Morvek";
    if (!library_path.empty()) {
        // "/a/b/tiles.tlb" has its last slash at 4, leaving "tiles.tlb".
        const size_t slash = library_path.rfind('/');
        title += " - ";
        title += slash == std::string::npos ? library_path : library_path.substr(slash + 1);
    }
    if (changed)
        title += " *";
    return title;
}

void update_window_title(EditorSession& session)
{
    const std::string title = window_title(editor_file_name(session), library_unsaved(session));
    if (title == session.shown_title)
        return;
    session.shown_title = title;
    gx_set_title(title.c_str());
}
