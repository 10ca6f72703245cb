// Unsaved work: keeping the library in the user's state folder when the
// program ends with it unsaved or a command replaces it; the autosave file of
// a running editor, written from every wait; and what the next start finds
// there. Whether the library is unsaved work is the session's one rule
// (library_unsaved).
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/library.h"

struct EditorSession;

constexpr int KEPT_UNSAVED_COUNT = 20;  // kept libraries beyond the newest 20 that were offered are removed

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
// then removes the oldest kept files beyond the newest KEPT_UNSAVED_COUNT
// (prune_unsaved). A kept file no running editor holds that has the same
// bytes already is the one kept instead: it is marked not offered and
// touched, so that the next start offers it. With hold the file stays locked
// in it (its editor is running). lib is not changed.
KeptLibrary keep_library(const TileLibrary& lib, const std::string& folder, std::time_t when, FileLock* hold = nullptr);

// Removes the oldest "unsaved-*.tlb" files of folder beyond the newest count
// that were offered once; other files, kept files never offered, and kept
// files a running editor holds are left alone.
void prune_unsaved(const std::string& folder, int count);

// The program is ending: when the library (as the last finished command left
// it) is unsaved work, keeps it and prints "morvek: unsaved library kept in
// PATH" on stderr, or one line saying why it could not; the autosave file goes
// once the library is kept (when keeping fails it stays, for the next start).
// Does its work once; returns the reason it could not keep the work, empty
// when it did or there was none. Main thread only.
std::string keep_unsaved_library(EditorSession& session);

// Exit and 'q': keeps the work; when it cannot be kept and the user can still
// be asked, shows "[1][Can't keep unsaved work|REASON|Save it before you
// quit?][Quit|Back]" (Back the default). Returns true to leave, false when the
// user chose Back (the next ending tries again).
bool leave_keeping_work(EditorSession& session);

// A command is replacing a library that was unsaved work: keeps lib as at an
// ending (folder, name, pruning, the line on stderr), locked until the
// program ends. On failure says why once, as the autosave does.
void keep_replaced_library(EditorSession& session, const TileLibrary& lib);

// A problem keeping work waits to be told at the command loop (an alert there,
// once until keeping works again); shows it. Main thread only.
void tell_pending_keep_problem(EditorSession& session);

// The editor's install calls, made before gx_start: gx_hook_keep_work keeps
// the current session's work (the layer runs it on the main thread when it
// ends the session), and the toolkit's wait hook runs its autosave.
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

// Run from every wait (the toolkit's wait hook), so that no menu, dialog,
// selector or alert holds it back: while the library as the last finished
// command left it is unsaved work, writes it to this editor's autosave file in
// the unsaved folder when due (made exclusively the first time, then replaced
// as Save replaces a file, always locked while the editor runs). Once nothing
// is unsaved the file goes. A failure waits to be told at the command loop
// ("[1][Can't keep unsaved work|REASON][OK]") and is tried again after the
// next change. now_ms is a monotonic clock in milliseconds.
void autosave_poll(EditorSession& session, int64_t now_ms);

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

// The kept libraries of folder, newest first. What writers killed in the
// middle left there is removed first, and the autosave files of editors no
// longer running become kept files (renamed to unsaved_file_name of their
// time; one with the bytes of a kept file already goes).
std::vector<KeptFile> list_kept_libraries(const std::string& folder, KeptSelection selection = KEPT_UNHELD);

// The offer-once rule: the index of the newest kept file (kept is newest
// first) with frames (not damaged, not empty) not among the names already
// offered, -1 when there is none.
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
// "PATH  YYYY-MM-DD HH:MM:SS  N frames" ("1 frame", "damaged" for a refused one).
std::string unsaved_listing(const std::vector<KeptFile>& kept);
