// Unsaved work: the libraries kept in the user's state folder, the autosave
// file, and the offer at the next start.
#include "editor/unsaved.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "core/check.h"
#include "core/file_io.h"
#include "core/libfile.h"
#include "editor/alerts.h"
#include "editor/session.h"
#include "gfx/ending.h"
#include "toolkit/alert.h"
#include "toolkit/poll.h"
#include "toolkit/wait.h"

// Preserves unsaved libraries as files in a per-user state folder and finds them again at the next
// start. A running editor rewrites one autosave file, while kept files are written when a library
// is replaced or the program ends. File locks tell a running editor's files from those left
// behind, and the stamps in the names set the order for listing and pruning. The "offered" list
// beside them decides both what a start proposes and what pruning may delete. Failures travel as
// short reasons, and those from autosave and replacement wait in the session for the command loop.
constexpr int NAME_ATTEMPTS = 1000;  // "-2" up to "-999" after a name's time
constexpr mode_t KEPT_MODE = 0600;   // kept work is the user's alone

// [SECTION] Names and folders

std::string unsaved_folder(const char* state_home, const char* home)
{
    // a relative XDG_STATE_HOME is to be ignored
    if (state_home && state_home[0] == '/')
        return std::string(state_home) + "/morvek";
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/morvek";
    // An empty result means there is no usable folder; keep_library and write_autosave turn it
    // into a reason, and list_kept_libraries into an empty list.
    return "";
}

static const char* home_folder()
{
    // A relative or missing HOME falls through to the password entry. The result may still be null
    // or relative, which unsaved_folder checks again.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? entry->pw_dir : nullptr;
}

std::string editor_unsaved_folder()
{
    return unsaved_folder(std::getenv("XDG_STATE_HOME"), home_folder());
}

static std::string stamped_name(const char* prefix, std::time_t when)
{
    // The stamp has fixed-width fields from year down to second, so comparing two stamps as text
    // compares their times; stamped_order relies on this shape.
    std::tm local{};
    char stamp[32] = "";
    if (::localtime_r(&when, &local))
        std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    return std::string(prefix) + stamp + ".tlb";
}

std::string unsaved_file_name(std::time_t when)
{
    return stamped_name("unsaved", when);
}

std::string autosave_file_name(std::time_t when)
{
    return stamped_name("autosave", when);
}

// Every missing folder on the way to folder, made private to the user.
static bool make_folders(const std::string& folder, std::string& problem, std::string& reason)
{
    // The search starts at 1 to skip the root slash. "/a/b/c" makes "/a", then "/a/b", and then,
    // when no slash is left and end is npos, the whole path.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        // A folder that exists already counts as success, so the loop can start from the top of
        // the path each time.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = std::strerror(errno);
            problem = part + ": " + reason;
            return false;
        }
        if (end == std::string::npos)
            break;
    }
    struct stat status;
    // EEXIST is also reported when a plain file has the name, so the last part is checked to be a
    // folder before anyone writes into it.
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        reason = "not a folder";
        problem = folder + ": not a folder";
        return false;
    }
    return true;
}

// name, then name with "-2", "-3", ... before its ".tlb", in folder.
static std::string numbered_path(const std::string& folder, const std::string& name, int attempt)
{
    // Attempt 0 is the plain name and attempt 1 gives "-2", so the number tells which file of that
    // second it is. The 4 is the length of ".tlb", which name must end with.
    if (attempt == 0)
        return folder + "/" + name;
    return folder + "/" + name.substr(0, name.size() - 4) + "-" + std::to_string(attempt + 1) + ".tlb";
}

static bool all_digits(const std::string& text)
{
    // Empty text is refused, so a bare "-" after the stamp does not pass as a number.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; });
}

// The order of a stamped file's name, its time and then its number
// ("PREFIX-YYYYMMDD-HHMMSS[-N].tlb"); false for every other name.
static bool stamped_order(const std::string& name, const std::string& prefix, std::string& order)
{
    const size_t stamp = 15, suffix = 4;
    const size_t start = prefix.size() + 1;
    // The length test comes first because the indexing and substr calls after it depend on it.
    // With the prefix "unsaved" the shortest accepted name has 8 + 15 + 4 = 27 characters.
    if (name.size() < start + stamp + suffix || name.compare(0, prefix.size(), prefix) != 0 ||
        name[prefix.size()] != '-' || name.compare(name.size() - suffix, suffix, ".tlb") != 0)
        return false;
    const std::string time = name.substr(start, stamp);
    if (!all_digits(time.substr(0, 8)) || time[8] != '-' || !all_digits(time.substr(9)))
        return false;
    // What lies between the stamp and ".tlb" is either nothing or a dash with one to three digits.
    const std::string rest = name.substr(start + stamp, name.size() - start - stamp - suffix);
    // A name without a number is the first of its second, so it counts as 1 and sorts ahead of
    // "-2".
    int number = 1;
    if (!rest.empty()) {
        if (rest.size() > 4 || rest[0] != '-' || !all_digits(rest.substr(1)))
            return false;
        number = std::atoi(rest.c_str() + 1);
    }
    char count[8];
    // Padding to three digits keeps text order equal to number order: "-2" becomes "002" and "-10"
    // becomes "010", where the bare digits would sort "10" before "2".
    std::snprintf(count, sizeof count, "%03d", number);
    order = time + count;
    return true;
}

// The names in folder that are stamped with prefix, oldest first.
static std::vector<std::string> stamped_names(const std::string& folder, const std::string& prefix)
{
    std::vector<std::pair<std::string, std::string>> found;  // order, name
    // A folder that cannot be opened gives an empty list, the same as a folder with no matching
    // files.
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(directory)) {
            std::string order;
            if (stamped_order(entry->d_name, prefix, order))
                found.emplace_back(order, entry->d_name);
        }
        ::closedir(directory);
    }
    // Pairs compare by their order key first, so the sort is by time and number, not by the raw
    // file name.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [order, name] : found)
        names.push_back(std::move(name));
    return names;
}

void prune_unsaved(const std::string& folder, int count)
{
    const std::vector<std::string> kept = stamped_names(folder, "unsaved");
    const std::vector<std::string> offered = read_offered(folder);
    // The addition on the left avoids an unsigned subtraction that would wrap when there are fewer
    // files than count. With 22 files and a count of 20 only indexes 0 and 1 are looked at; with 3
    // files none are. Files skipped here are not made up for by newer ones, so more than count can
    // remain.
    for (size_t i = 0; i + static_cast<size_t>(count) < kept.size(); ++i) {
        // work never offered is never pruned: the user has not seen it yet
        if (std::find(offered.begin(), offered.end(), kept[i]) == offered.end())
            continue;
        const std::string path = folder + "/" + kept[i];
        // A lock held elsewhere means another editor still counts on this file, so it stays even
        // though it is old and was offered.
        if (!file_locked_elsewhere(path.c_str()))
            ::unlink(path.c_str());
    }
}

// [SECTION] Keeping

// Why a write failed, in the alert's few words.
static std::string write_failure_reason(const std::string& path, const FileWrite& written)
{
    return file_failure_reason(
        result_of_file(RESULT_WRITE_FAILED, ROLE_LIBRARY, path.c_str(), written.error, written.refusal));
}

// A kept file of folder with exactly bytes that no running editor holds; empty for none.
static std::string identical_kept(const std::string& folder, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> held;
    for (const std::string& name : stamped_names(folder, "unsaved")) {
        const std::string path = folder + "/" + name;
        struct stat status;
        // Comparing sizes first spares reading files that cannot match.
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            static_cast<uint64_t>(status.st_size) != bytes.size())
            continue;
        // Only a full byte comparison makes two files the same; an unreadable file is passed over
        // and the search goes on.
        if (read_file_bytes(path.c_str(), held).ok() && held == bytes && !file_locked_elsewhere(path.c_str()))
            return path;
    }
    return "";
}

// Takes name off folder's list of offered files, so that the next start offers it again.
static void forget_offered(const std::string& folder, const std::string& name)
{
    const std::vector<std::string> offered = read_offered(folder);
    // Without the name on the list there is nothing to take off, and the file is not rewritten.
    if (std::find(offered.begin(), offered.end(), name) == offered.end())
        return;
    std::string text;
    for (const std::string& other : offered)
        if (other != name)
            text += other + "\n";
    const std::string path = folder + "/offered";
    write_file_replacing(path.c_str(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The kept file at path is this ending's work too: it is offered at the next start
// as if it had just been kept.
static bool keep_again(const std::string& folder, const std::string& path, FileLock* hold)
{
    // The lock is tried only when the caller wants to hold the file. If it cannot be taken, false
    // sends keep_library on to write a fresh copy, so the work is still kept.
    if (hold != nullptr && lock_file(path.c_str(), 0, *hold) != LOCK_TAKEN)
        return false;
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    // Cutting off the folder and its slash leaves the bare name, which is the form the offered
    // list stores. The touch before it matters too, since the recovery question is built from the
    // modification time.
    forget_offered(folder, path.substr(folder.size() + 1));
    return true;
}

KeptLibrary keep_library(const TileLibrary& lib, const std::string& folder, std::time_t when, FileLock* hold)
{
    KeptLibrary result{false, "", "", ""};
    if (folder.empty()) {
        result.reason = "no folder for it";
        result.problem = "neither XDG_STATE_HOME nor HOME names a folder";
        return result;
    }
    // On failure make_folders has already filled in both texts, so the result goes back as it is.
    if (!make_folders(folder, result.problem, result.reason))
        return result;
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    serialize_library(lib, bytes, layout);
    // Looking for a match before writing stops repeated endings with unchanged content from
    // filling the folder with copies.
    const std::string same = identical_kept(folder, bytes);
    if (!same.empty() && keep_again(folder, same, hold)) {
        result.kept = true;
        result.path = same;
        return result;
    }
    const std::string name = unsaved_file_name(when);
    // The callback supplies the next candidate name for each attempt, and result.path receives the
    // path. With hold, the lock is passed along with the write, so the new file is held for the
    // caller.
    const FileWrite written = write_file_exclusive([&](int attempt) { return numbered_path(folder, name, attempt); },
                                                   NAME_ATTEMPTS, bytes, KEPT_MODE, result.path, hold);
    if (!written.ok()) {
        // When no path was reported, the plain name stands in so that the message still names a
        // file.
        if (result.path.empty())
            result.path = folder + "/" + name;
        result.reason = write_failure_reason(result.path, written);
        result.problem = result.path + ": " + result.reason;
        return result;
    }
    result.kept = true;
    // Pruning runs only after a new file is in place, so a failed write never costs an older kept
    // file.
    prune_unsaved(folder, KEPT_UNSAVED_COUNT);
    return result;
}

// One line on stderr, without stdio, whose lock another thread may hold as the program ends.
static void tell(const char* text, const char* detail)
{
    char line[4200];
    const int length = std::snprintf(line, sizeof line, "morvek: %s%s\n", text, detail);
    // snprintf returns the length the full text would have had, which can exceed the buffer; the
    // min keeps the write within the characters stored, without the terminator.
    if (length > 0 && ::write(STDERR_FILENO, line, std::min(static_cast<size_t>(length), sizeof line - 1)) < 0)
        return;  // nowhere left to tell
}

static void tell_kept(const KeptLibrary& kept)
{
    if (kept.kept)
        tell("unsaved library kept in ", kept.path.c_str());
    else
        tell("could not keep the unsaved library: ", kept.problem.c_str());
}

// A problem keeping work is told once, until keeping works again, and at the
// command loop, where an alert can go up over nothing half drawn.
static void note_keep_problem(EditorSession& session, const std::string& reason)
{
    // The flag stays set after the alert has been shown, so an autosave that fails again and again
    // raises one alert until note_keeping_works clears it.
    if (session.problem_told)
        return;
    session.problem_told = true;
    session.problem_pending = reason;
}

static void note_keeping_works(EditorSession& session)
{
    // Success also drops a problem still waiting to be shown, since it no longer holds.
    session.problem_told = false;
    session.problem_pending.clear();
}

void tell_pending_keep_problem(EditorSession& session)
{
    check_session_thread(session);
    if (session.problem_pending.empty())
        return;
    // The reason is taken out before the alert goes up, because the alert waits and the wait hook
    // runs autosave_poll, which can write this same field.
    const std::string reason = std::move(session.problem_pending);
    session.problem_pending.clear();
    ui_alert(1, keep_problem_text(reason).c_str());
}

// A file this editor kept and holds that has lib's bytes: the library was
// replaced, brought back and replaced again. Empty for none.
static std::string held_already(const EditorSession& session, const TileLibrary& lib)
{
    // With nothing held there can be no match, so the library is not serialized.
    if (session.held_kept.empty())
        return "";
    std::vector<uint8_t> bytes, held;
    SavedLayout layout{};
    serialize_library(lib, bytes, layout);
    // The lock belongs to an open file, not to a name. Comparing its identity with what the path
    // names now rejects an entry whose file was removed or replaced, and only then are the bytes
    // compared.
    for (const HeldKept& kept : session.held_kept)
        if (kept.lock.descriptor >= 0 && locked_file_identity(kept.lock) == file_identity(kept.path.c_str()) &&
            read_file_bytes(kept.path.c_str(), held).ok() && held == bytes)
            return kept.path;
    return "";
}

void keep_replaced_library(EditorSession& session, const TileLibrary& lib)
{
    check_session_thread(session);
    // Starts as a success carrying the path of a matching held file; an empty path means there was
    // none and a new file is needed.
    KeptLibrary kept{true, held_already(session, lib), "", ""};
    if (kept.path.empty()) {
        // The entry is added first so that the lock is taken directly into the session's list,
        // where it stays after this call returns.
        HeldKept& held = session.held_kept.emplace_back();
        kept = keep_library(lib, editor_unsaved_folder(), std::time(nullptr), &held.lock);
        held.path = kept.path;
    }
    tell_kept(kept);
    if (kept.kept)
        note_keeping_works(session);
    else
        note_keep_problem(session, kept.reason);
}

// [SECTION] Autosave

int64_t autosave_due(int64_t changed_at, int64_t written_at, const AutosaveTiming& timing)
{
    // With the timing 2000 and 10000, a change at 50000 after a write at 45000 is due at
    // max(52000, 55000) = 55000; after a write at 30000 it is due at 52000.
    return std::max(changed_at + timing.delay_ms, written_at + timing.interval_ms);
}

static void discard_autosave(Autosave& autosave)
{
    autosave.pending = false;
    // Forgetting the written revision makes later unsaved work count as not yet written, since the
    // file that held it is going.
    autosave.written_revision = -1;
    if (autosave.path.empty())
        return;
    ::unlink(autosave.path.c_str());
    autosave.path.clear();
    // The lock is let go only after the file is unlinked; in the other order a starting editor
    // could take the file for an orphan and adopt it.
    autosave.lock.release();
}

static FileWrite write_autosave(Autosave& autosave, const TileLibrary& lib, std::string& reason)
{
    const std::string folder = editor_unsaved_folder();
    std::string problem;
    if (folder.empty()) {
        reason = "no folder for it";
        return FileWrite{FILE_NOT_CREATED, REFUSED_NONE, 0};
    }
    if (!make_folders(folder, problem, reason))
        return FileWrite{FILE_NOT_CREATED, REFUSED_NONE, 0};
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    serialize_library(lib, bytes, layout);
    FileWrite written{};
    // Having a path is not enough: if the file has vanished from the folder, a new one is created
    // under a fresh name.
    if (!autosave.path.empty() && file_identity(autosave.path.c_str()).exists) {
        written = write_file_replacing(autosave.path.c_str(), bytes, &autosave.lock);
    } else {
        const std::string name = autosave_file_name(std::time(nullptr));
        written = write_file_exclusive([&](int attempt) { return numbered_path(folder, name, attempt); }, NAME_ATTEMPTS,
                                       bytes, KEPT_MODE, autosave.path, &autosave.lock);
    }
    if (!written.ok())
        reason = write_failure_reason(autosave.path, written);
    return written;
}

void autosave_poll(EditorSession& session, int64_t now_ms)
{
    check_session_thread(session);
    Autosave& autosave = session.autosave;
    // A poll that arrives while a write is still under way returns at once, so two writes never
    // overlap on the same autosave record.
    if (autosave.writing)
        return;
    if (!library_unsaved(session)) {
        discard_autosave(autosave);
        return;
    }
    const FinishedState state = finished_state(session);
    // A revision that failed is treated like one already written: it is not tried again until the
    // library changes, which keeps a full disk from being hit on each wait.
    if (state.revision == autosave.written_revision || state.revision == autosave.failed_revision) {
        autosave.pending = false;
        return;
    }
    // Only the first change starts the clock. Later edits leave changed_at alone, so steady
    // editing cannot push the write back for ever.
    if (!autosave.pending) {
        autosave.pending = true;
        autosave.changed_at = now_ms;
    }
    if (now_ms < autosave_due(autosave.changed_at, autosave.written_at, AUTOSAVE_TIMING))
        return;
    std::string reason;
    // The time is noted before the write and whatever its outcome, so failed attempts are spaced
    // by the interval as well.
    autosave.written_at = now_ms;
    autosave.pending = false;
    autosave.writing = true;
    const bool written = write_autosave(autosave, state.library, reason).ok();
    autosave.writing = false;
    if (written) {
        autosave.written_revision = state.revision;
        note_keeping_works(session);
        return;
    }
    autosave.failed_revision = state.revision;
    note_keep_problem(session, reason);
}

// [SECTION] Ending

std::string keep_unsaved_library(EditorSession& session)
{
    check_session_thread(session);
    if (session.kept_at_end)
        return "";
    // Set before the work begins, so a second call, such as the layer's keep hook after run_editor
    // has already called this, does nothing and returns empty.
    session.kept_at_end = true;
    // No exception leaves this block: each one becomes a line on stderr and a returned reason, so
    // the ending can carry on.
    try {
        if (!library_unsaved(session)) {
            discard_autosave(session.autosave);
            return "";
        }
        const KeptLibrary kept =
            keep_library(finished_state(session).library, editor_unsaved_folder(), std::time(nullptr));
        // An empty reason means success to the caller, which is why a failure without one is
        // returned as "unknown reason".
        tell_kept(kept);
        // the autosave file becomes the kept one; when keeping failed it stays, found at the next start
        if (!kept.kept)
            return kept.reason.empty() ? "unknown reason" : kept.reason;
        discard_autosave(session.autosave);
    } catch (const std::bad_alloc&) {
        tell("could not keep the unsaved library: ", "out of memory");
        return "out of memory";
    } catch (...) {
        tell("could not keep the unsaved library", "");
        return "internal error";
    }
    return "";
}

bool leave_keeping_work(EditorSession& session)
{
    const std::string reason = keep_unsaved_library(session);
    // Once a quit has been seen there is no point in asking, so the editor leaves even though
    // keeping failed.
    if (reason.empty() || ui_wait_quit_seen())
        return true;
    // Button 1 is Quit. The second quit check covers a window closed while the alert was up.
    if (ui_alert(2, exit_keep_problem_text(reason).c_str()) == 1 || ui_wait_quit_seen())
        return true;
    session.kept_at_end = false;  // back to work: the next ending tries again
    return false;
}

// The layer's keep hook: on the main thread, the session there is.
static void keep_current_work()
{
    // The session is looked up when the hook runs, so the hook can be attached before a session
    // exists and does nothing without one.
    if (EditorSession* session = current_session())
        keep_unsaved_library(*session);
}

// The toolkit's wait hook.
static void autosave_from_wait(int32_t now_ms)
{
    if (EditorSession* session = current_session())
        autosave_poll(*session, now_ms);
}

void unsaved_attach()
{
    gx_hook_keep_work = keep_current_work;
    ui_set_wait_hook(autosave_from_wait);
}

// [SECTION] What the next start finds

// An autosave file whose editor is gone becomes a kept file named for its time.
static void adopt_orphans(const std::string& folder)
{
    for (const std::string& name : stamped_names(folder, "autosave")) {
        const std::string path = folder + "/" + name;
        FileLock lock;
        // Getting the lock proves that no running editor holds the file, and keeping it stops
        // another start from adopting the same one.
        if (lock_file(path.c_str(), 0, lock) != LOCK_TAKEN)
            continue;  // its editor runs
        struct stat status;
        if (::fstat(lock.descriptor, &status) != 0)
            continue;
        // identical copies are kept once
        std::vector<uint8_t> bytes;
        // A file that cannot be read is not dropped here; it goes on to be renamed and later shows
        // up as damaged.
        if (read_file_bytes(path.c_str(), bytes).ok() && !identical_kept(folder, bytes).empty()) {
            ::unlink(path.c_str());
            continue;
        }
        // The name comes from the last write, not from the adoption, so the file sorts among the
        // kept ones by the age of its work.
        const std::string kept = unsaved_file_name(status.st_mtime);
        move_file_exclusive(
            path.c_str(), [&](int attempt) { return numbered_path(folder, kept, attempt); }, NAME_ATTEMPTS);
    }
}

static int frames_of(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path.c_str(), bytes).ok())
        return -1;
    auto staged = std::make_unique<TileLibrary>();
    // Parsing goes into a throwaway library, so counting frames leaves the session's own library
    // alone.
    if (!parse_library(bytes, path.c_str(), *staged).ok())
        return -1;
    return staged->frame_count;
}

std::vector<KeptFile> list_kept_libraries(const std::string& folder, KeptSelection selection)
{
    std::vector<KeptFile> kept;
    if (folder.empty())
        return kept;
    remove_unfinished_writes(folder);
    // Adoption has to come before the names are read, or files just renamed from autosave would be
    // absent from this listing.
    adopt_orphans(folder);
    const std::vector<std::string> names = stamped_names(folder, "unsaved");
    // stamped_names gives the oldest first, so walking it backwards puts the newest first, as
    // choose_offer expects.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const std::string path = folder + "/" + *name;
        struct stat status;
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (selection == KEPT_UNHELD && file_locked_elsewhere(path.c_str()))
            continue;
        kept.push_back(KeptFile{path, *name, status.st_mtime, frames_of(path)});
    }
    return kept;
}

int choose_offer(const std::vector<KeptFile>& kept, const std::vector<std::string>& offered)
{
    // With frame counts -1, 0, 4 and 7 and the third name already offered, the result is 3.
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].frames > 0 && std::find(offered.begin(), offered.end(), kept[i].name) == offered.end())
            return static_cast<int>(i);
    return -1;
}

std::vector<std::string> read_offered(const std::string& folder)
{
    std::vector<std::string> names;
    std::vector<uint8_t> bytes;
    // A missing or unreadable list reads as nothing offered, which also means prune_unsaved
    // deletes nothing.
    if (folder.empty() || !read_file_bytes((folder + "/offered").c_str(), bytes).ok())
        return names;
    std::string line;
    for (uint8_t byte : bytes) {
        if (byte != '\n') {
            line += static_cast<char>(byte);
            continue;
        }
        if (!line.empty())
            names.push_back(line);
        line.clear();
    }
    // A last line without its newline still counts as a name.
    if (!line.empty())
        names.push_back(line);
    return names;
}

void note_offered(const std::string& folder, const std::string& name, const std::vector<KeptFile>& kept)
{
    // The new name goes first and is skipped in the old list, so offering a file again does not
    // enter it twice.
    std::string text = name + "\n";
    for (const std::string& offered : read_offered(folder))
        if (offered != name &&
            std::any_of(kept.begin(), kept.end(), [&](const KeptFile& k) { return k.name == offered; }))
            text += offered + "\n";
    const std::string path = folder + "/offered";
    write_file_replacing(path.c_str(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string offer_recovery()
{
    const std::string folder = editor_unsaved_folder();
    const std::vector<KeptFile> kept = list_kept_libraries(folder);
    const int chosen = choose_offer(kept, read_offered(folder));
    if (chosen < 0)
        return "";
    const KeptFile& offered = kept[static_cast<size_t>(chosen)];
    // The name is recorded before the question goes up, so an editor that dies with the alert open
    // does not offer the same file again.
    note_offered(folder, offered.name, kept);
    const std::string alert = recovery_question_text(offered.modified);
    return ui_alert(1, alert.c_str()) == 1 ? offered.path : "";
}

std::string unsaved_listing(const std::vector<KeptFile>& kept)
{
    std::string listing;
    for (const KeptFile& file : kept) {
        std::tm local{};
        char stamp[32] = "";
        // If the time cannot be converted, the stamp stays empty and the line is still listed.
        if (::localtime_r(&file.modified, &local))
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        const std::string frames = file.frames < 0    ? "damaged"
                                   : file.frames == 1 ? "1 frame"
                                                      : std::to_string(file.frames) + " frames";
        listing += file.path + "  " + stamp + "  " + frames + "\n";
    }
    return listing;
}
