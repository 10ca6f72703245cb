// Unsaved work: whether the library changed since the last Save or Reuse;
// keeping it in the user's state folder when the program ends with it
// unsaved or a command replaces it; the autosave file of a running editor;
// and what the next start finds there.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/library.h"

constexpr int KEPT_UNSAVED_COUNT = 20;  // kept libraries beyond the newest 20 are removed

// [SECTION] Changed or saved

// Every change gives the library a new revision; the revision a file holds is
// the saved one, and the library is changed while the two differ, so undoing
// back to what was saved leaves nothing unsaved.
void note_library_changed();                  // after New, Add, Copy, Cut or a change in the cycle dialog
void note_library_saved();                    // after Save or Reuse: the library is what a file holds
bool library_changed();                       // changed since the last Save or Reuse (or since start-up)
int64_t library_revision();                   // the library's revision now
void set_library_revision(int64_t revision);  // undo and redo bring back a step's revision

// [SECTION] Keeping

// The folder unsaved libraries go to: state_home + "/morvek" when state_home
// is an absolute path, else home + "/.local/state/morvek"; empty when neither
// is usable. Either argument may be null.
std::string unsaved_folder(const char* state_home, const char* home);

// The editor's unsaved folder, from XDG_STATE_HOME and HOME (or the user's home).
std::string editor_unsaved_folder();

// "unsaved-YYYYMMDD-HHMMSS.tlb" for the local time when.
std::string unsaved_file_name(std::time_t when);

struct KeptLibrary {
    bool kept;            // the file holds the library
    std::string path;     // the file written (or tried)
    std::string problem;  // why it could not be kept ("PATH: reason"), else empty
    std::string reason;   // the reason alone, short, for the alert
};

// Writes lib into folder (its missing folders made with mode 0700) as a new
// file of mode 0600 named unsaved_file_name(when), or with "-2", "-3", ...
// added when that name is taken, created exclusively with Save's serializer;
// then removes the oldest kept files beyond the newest KEPT_UNSAVED_COUNT.
// With hold the file stays locked in it (its editor is running). lib is not
// changed.
KeptLibrary keep_library(const TileLibrary& lib, const std::string& folder, std::time_t when, FileLock* hold = nullptr);

// Removes the oldest "unsaved-*.tlb" files of folder beyond the newest count;
// other files, and kept files a running editor holds, are left alone.
void prune_unsaved(const std::string& folder, int count);

// The program is ending: when the library changed, keeps the editor's library
// and prints "morvek: unsaved library kept in PATH" on stderr, or one line
// saying why it could not; the autosave file goes once the library is kept.
// Does its work once: a later call, also from another thread, waits (a few
// seconds at most) for the first to finish.
void keep_unsaved_library();

// A command is replacing a library that had unsaved changes: keeps lib as at
// an ending (folder, name, pruning, the line on stderr), locked until the
// program ends. On failure says why once, as the autosave does.
void keep_replaced_library(const TileLibrary& lib);

// The editor's install call for ending, made before gx_start: sets
// gx_hook_keep_work to keep_unsaved_library, so that a lost display keeps the
// work too.
void unsaved_attach();

// [SECTION] Autosave

struct AutosaveTiming {
    int64_t delay_ms;     // after the first change not yet written
    int64_t interval_ms;  // at least this long between two writes
};

constexpr AutosaveTiming AUTOSAVE_TIMING = {2000, 10000};

// When the next write is due for changes pending since changed_at, the last
// write having been at written_at (no write yet: a time far in the past).
// Never later than changed_at + interval_ms, since nothing is pending from
// before the last write.
int64_t autosave_due(int64_t changed_at, int64_t written_at, const AutosaveTiming& timing);

// "autosave-YYYYMMDD-HHMMSS.tlb" for the local time when.
std::string autosave_file_name(std::time_t when);

// Run from the wait loop: while the library has unsaved changes, writes it to
// this editor's autosave file in the unsaved folder when due (made
// exclusively the first time, then replaced as Save replaces a file, always
// locked while the editor runs). Once nothing is unsaved the file goes. A
// failure is told once with the alert "[1][Can't keep unsaved work|REASON][OK]"
// and tried again after the next change. now_ms is a monotonic clock.
void autosave_poll(int64_t now_ms);

// The autosave file now, empty before the first write.
const std::string& autosave_path();

// [SECTION] What the next start finds

struct KeptFile {
    std::string path;      // folder + "/" + name
    std::string name;      // "unsaved-....tlb"
    std::time_t modified;  // when it was written
    int frames;            // frame count, -1 for a file Reuse would refuse
};

enum KeptSelection {
    KEPT_ALL,     // every kept library (the listing)
    KEPT_UNHELD,  // those no running editor holds (what the start may offer)
};

// The kept libraries of folder, newest first. The autosave files of editors
// no longer running become kept files first (renamed to unsaved_file_name of
// their time).
std::vector<KeptFile> list_kept_libraries(const std::string& folder, KeptSelection selection = KEPT_UNHELD);

// The offer-once rule: the index of the newest kept file (kept is newest
// first) not among the names already offered, -1 when every one was.
int choose_offer(const std::vector<KeptFile>& kept, const std::vector<std::string>& offered);

// The names offered so far, from folder + "/offered" (one a line).
std::vector<std::string> read_offered(const std::string& folder);

// Adds name to the offered list; names of files no longer kept are dropped.
void note_offered(const std::string& folder, const std::string& name, const std::vector<KeptFile>& kept);

// The start-up offer: when a kept library not offered before is there, shows
// the recovery alert; returns its path when the user chose Reuse, else empty.
// Either way it is not offered again.
std::string offer_recovery();

// `morvek --list-unsaved`: one line per kept library, newest first,
// "PATH  YYYY-MM-DD HH:MM:SS  N frames" ("damaged" for a refused one).
std::string unsaved_listing(const std::vector<KeptFile>& kept);
