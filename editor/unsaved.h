// Unsaved work: whether the library changed since the last Save or Reuse, and
// keeping it in the user's state folder when the program ends with it unsaved.
#pragma once
#include <ctime>
#include <string>

#include "core/library.h"

constexpr int KEPT_UNSAVED_COUNT = 20;  // kept libraries beyond the newest 20 are removed

// [SECTION] Changed or saved

void note_library_changed();  // after New, Add, Copy, Cut, a new loop start or a change in the cycle dialog
void note_library_saved();    // after Save or Reuse: the library is what a file holds
bool library_changed();       // changed since the last Save or Reuse (or since start-up)

// [SECTION] Keeping

// The folder unsaved libraries go to: state_home + "/morvek" when state_home
// is an absolute path, else home + "/.local/state/morvek"; empty when neither
// is usable. Either argument may be null.
std::string unsaved_folder(const char* state_home, const char* home);

// "unsaved-YYYYMMDD-HHMMSS.tlb" for the local time when.
std::string unsaved_file_name(std::time_t when);

struct KeptLibrary {
    bool kept;            // the file holds the library
    std::string path;     // the file written (or tried)
    std::string problem;  // why it could not be kept, else empty
};

// Writes lib into folder (its missing folders made with mode 0700) as
// unsaved_file_name(when), "-2", "-3", ... added when that name is taken,
// with Save's serializer and write_file_replacing; then removes the oldest
// kept files beyond the newest KEPT_UNSAVED_COUNT. lib is not changed.
KeptLibrary keep_library(const TileLibrary& lib, const std::string& folder, std::time_t when);

// Removes the oldest "unsaved-*.tlb" files of folder beyond the newest count;
// other files are left alone.
void prune_unsaved(const std::string& folder, int count);

// The program is ending: when the library changed, keeps the editor's library
// and prints "morvek: unsaved library kept in PATH" on stderr, or one line
// saying why it could not. Does its work once: a later call, also from
// another thread, waits (a few seconds at most) for the first to finish.
void keep_unsaved_library();

// The editor's install call for ending, made before gx_start: sets
// gx_hook_keep_work to keep_unsaved_library, so that a lost display keeps the
// work too.
void unsaved_attach();
