// The window's title from the library's file and its unsaved changes.
#include "editor/title.h"

#include "editor/edits.h"
#include "gfx/surface.h"

std::string window_title(const std::string& library_path, bool changed)
{
    std::string title = "Morvek";
    if (!library_path.empty()) {
        const size_t slash = library_path.rfind('/');
        title += " - ";
        title += slash == std::string::npos ? library_path : library_path.substr(slash + 1);
    }
    if (changed)
        title += " *";
    return title;
}

void update_window_title()
{
    static std::string shown;  // what the window shows
    const std::string title = window_title(editor_file_name(), editor_has_unsaved_changes());
    if (title == shown)
        return;
    shown = title;
    gx_set_title(title.c_str());
}
