// The window's title: the program, the library's file and a mark while it
// has unsaved changes, as task bars and window lists show it.
#pragma once
#include <string>

// "Morvek", then " - " and the file's name (without its folders) when the
// library was read from or saved to a file, then " *" while changed.
std::string window_title(const char* library_path, bool changed);

void note_library_file(const char* path);  // the library is now that file's (after Reuse or Save)
void forget_library_file();                // the library is no file's (after New)
void update_window_title();                // the window's title from the file and library_changed(), when it changed
