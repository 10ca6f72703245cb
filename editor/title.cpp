// The window's title from the library's file and its unsaved state.
#include "editor/title.h"

#include <cstring>

#include "editor/unsaved.h"
#include "gfx/surface.h"

static std::string library_file;  // the path the library was last read from or saved to; empty for none
static std::string shown_title;   // what the window shows

std::string window_title(const char* library_path, bool changed)
{
    std::string title = "Morvek";
    if (library_path && library_path[0]) {
        const char* slash = std::strrchr(library_path, '/');
        title += " - ";
        title += slash ? slash + 1 : library_path;
    }
    if (changed)
        title += " *";
    return title;
}

void note_library_file(const char* path)
{
    library_file = path ? path : "";
}

void forget_library_file()
{
    library_file.clear();
}

void update_window_title()
{
    const std::string title = window_title(library_file.c_str(), library_changed());
    if (title == shown_title)
        return;
    shown_title = title;
    gx_set_title(title.c_str());
}
