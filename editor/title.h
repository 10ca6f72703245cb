// The window's title: the program, the library's file and a mark while it
// has unsaved changes, as task bars and window lists show it.
#pragma once
#include <string>

// "Morvek", then " - " and the file's name (without its folders) when the
// library was read from or saved to a file, then " *" while changed.
std::string window_title(const std::string& library_path, bool changed);

struct EditorSession;

// The window's title from the library's file and its unsaved work, when it changed.
void update_window_title(EditorSession& session);
