// Unsaved work: the revisions the commands make, the libraries kept in the
// user's state folder, the autosave file, and the offer at the next start.
#include "editor/unsaved.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

#include "core/file_io.h"
#include "core/libfile.h"
#include "editor/alerts.h"
#include "editor/workspace.h"
#include "gfx/ending.h"
#include "toolkit/alert.h"

// Tells whether the library differs from its file by comparing two revision numbers, and uses that
// to write unsaved work into the state folder. autosave_poll, called again and again with a time
// in milliseconds, rewrites one autosave file while there are changes. keep_replaced_library and
// keep_unsaved_library write kept files, the latter once per run as the editor ends. At a later
// start list_kept_libraries turns autosave files left behind into kept ones, and offer_recovery
// offers the newest that is not yet noted as offered. File locks show which files belong to an
// editor still running.
static std::atomic<int64_t> revision{0};        // the library's revision
static std::atomic<int64_t> saved_revision{0};  // the revision a file holds
static std::atomic<int64_t> last_revision{0};   // revisions are never given twice
static std::atomic<int> keeping{0};             // 0 not yet, 1 under way, 2 done

constexpr int KEEP_WAIT_MS = 3000;   // how long a second caller waits for the first
constexpr int NAME_ATTEMPTS = 1000;  // "-2" up to "-999" after a name's time
constexpr mode_t KEPT_MODE = 0600;   // kept work is the user's alone

// [SECTION] Changed or saved

void note_library_changed()
{
    revision.store(++last_revision);
}

// Takes over the current number instead of giving a new one, so a later return to this revision
// counts as unchanged again.
void note_library_saved()
{
    saved_revision.store(revision.load());
}

bool library_changed()
{
    return revision.load() != saved_revision.load();
}

int64_t library_revision()
{
    return revision.load();
}

// Goes back to an earlier number but leaves last_revision alone. Saved at 3 and changed to 4, a
// return to 3 counts as unchanged; the next change then gets 5, so it cannot be mistaken for the
// undone 4.
void set_library_revision(int64_t value)
{
    revision.store(value);
}

// [SECTION] Names and folders

std::string unsaved_folder(const char* state_home, const char* home)
{
    // a relative XDG_STATE_HOME is to be ignored
    if (state_home && state_home[0] == '/')
        return std::string(state_home) + "/morvek";
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/morvek";
    // An empty string means there is no folder; the callers test for it before they touch the
    // disk.
    return "";
}

// The pointer may lead into the environment or into getpwuid's static storage, so it is to be used
// at once and not stored.
static const char* home_folder()
{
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

// The time runs from year to second in fixed widths, so comparing two stamps as text compares
// their local times.
static std::string stamped_name(const char* prefix, std::time_t when)
{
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
    // The search starts at 1 to pass the leading slash. "/a/b/c" makes "/a", then "/a/b"; then
    // find returns npos, substr gives the whole path, and the loop ends after it.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        // A folder that exists is no failure and keeps its own mode; 0700 applies to new ones.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = std::strerror(errno);
            problem = part + ": " + reason;
            return false;
        }
        if (end == std::string::npos)
            break;
    }
    struct stat status;
    // mkdir also reports EEXIST for a plain file of that name, so the end of the path is checked
    // to be a folder.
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
    if (attempt == 0)
        return folder + "/" + name;
    // Cuts the last four characters, so name must end in ".tlb". Attempt 1 gives "-2", since the
    // plain name counts as the first.
    return folder + "/" + name.substr(0, name.size() - 4) + "-" + std::to_string(attempt + 1) + ".tlb";
}

static bool all_digits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; });
}

// The order of a stamped file's name, its time and then its number
// ("PREFIX-YYYYMMDD-HHMMSS[-N].tlb"); false for every other name.
static bool stamped_order(const std::string& name, const std::string& prefix, std::string& order)
{
    const size_t stamp = 15, suffix = 4;
    const size_t start = prefix.size() + 1;
    // The length comes first: it keeps the subscript and the substr calls below within the name.
    if (name.size() < start + stamp + suffix || name.compare(0, prefix.size(), prefix) != 0 ||
        name[prefix.size()] != '-' || name.compare(name.size() - suffix, suffix, ".tlb") != 0)
        return false;
    const std::string time = name.substr(start, stamp);
    // Eight digits, a dash at position 8, then six digits. Only the form is checked, not whether
    // the month or hour exists.
    if (!all_digits(time.substr(0, 8)) || time[8] != '-' || !all_digits(time.substr(9)))
        return false;
    const std::string rest = name.substr(start + stamp, name.size() - start - stamp - suffix);
    // A name without a number counts as 1, which places it before its "-2".
    int number = 1;
    if (!rest.empty()) {
        if (rest.size() > 4 || rest[0] != '-' || !all_digits(rest.substr(1)))
            return false;
        number = std::atoi(rest.c_str() + 1);
    }
    char count[8];
    // Padding to three digits makes text order equal number order: "010" follows "002", while the
    // bare names would put "-10" before "-2".
    std::snprintf(count, sizeof count, "%03d", number);
    order = time + count;
    return true;
}

// The names in folder that are stamped with prefix, oldest first.
static std::vector<std::string> stamped_names(const std::string& folder, const std::string& prefix)
{
    std::vector<std::pair<std::string, std::string>> found;  // order, name
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(directory)) {
            std::string order;
            if (stamped_order(entry->d_name, prefix, order))
                found.emplace_back(order, entry->d_name);
        }
        ::closedir(directory);
    }
    // Pairs compare by their first part, so the stamp and number decide and the name only breaks
    // ties.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [order, name] : found)
        names.push_back(std::move(name));
    return names;
}

void prune_unsaved(const std::string& folder, int count)
{
    const std::vector<std::string> kept = stamped_names(folder, "unsaved");
    // Goes through the oldest files beyond count: with 12 files and a count of 10, the first two.
    // Adding count on the left avoids a subtraction that would wrap when there are fewer files
    // than count.
    for (size_t i = 0; i + static_cast<size_t>(count) < kept.size(); ++i) {
        const std::string path = folder + "/" + kept[i];
        // A locked file is passed over and no newer one goes in its place, so more than count
        // files can remain.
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

// Failures come back in the result: reason is short, for the alert, and problem is the full text
// for stderr. hold is handed on to the write for a lock on the new file.
KeptLibrary keep_library(const TileLibrary& lib, const std::string& folder, std::time_t when, FileLock* hold)
{
    KeptLibrary result{false, "", "", ""};
    if (folder.empty()) {
        result.reason = "no folder for it";
        result.problem = "neither XDG_STATE_HOME nor HOME names a folder";
        return result;
    }
    if (!make_folders(folder, result.problem, result.reason))
        return result;
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    serialize_library(lib, bytes, layout);
    const std::string name = unsaved_file_name(when);
    const FileWrite written = write_file_exclusive([&](int attempt) { return numbered_path(folder, name, attempt); },
                                                   NAME_ATTEMPTS, bytes, KEPT_MODE, result.path, hold);
    if (!written.ok()) {
        // Without a path from the write, the plain name is filled in, so that the messages below
        // still name a file.
        if (result.path.empty())
            result.path = folder + "/" + name;
        result.reason = write_failure_reason(result.path, written);
        result.problem = result.path + ": " + result.reason;
        return result;
    }
    result.kept = true;
    // Runs only after the new file was written, so a failed write costs no older one.
    prune_unsaved(folder, KEPT_UNSAVED_COUNT);
    return result;
}

// One line on stderr, without stdio, whose lock another thread may hold as the program ends.
static void tell(const char* text, const char* detail)
{
    char line[4200];
    const int length = std::snprintf(line, sizeof line, "morvek: %s%s\n", text, detail);
    // snprintf returns the length the whole text needs, even when it was cut. The minimum keeps
    // write within the buffer: for 5000 it sends 4199 bytes.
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

// A problem keeping work is told once, until keeping works again.
static bool problem_told = false;

static void tell_keep_problem(const std::string& reason)
{
    if (problem_told)
        return;
    // Set before the alert opens, so another problem reported while it is up returns at once.
    problem_told = true;
    ui_alert(1, keep_problem_text(reason).c_str());
}

// The kept files this run made of libraries it replaced: held, so that no
// other editor offers them while this one runs.
static std::deque<FileLock> held_kept;

void keep_replaced_library(const TileLibrary& lib)
{
    // A deque does not move its elements when it grows at the end, so this reference and the locks
    // already held stay where they are.
    FileLock& hold = held_kept.emplace_back();
    const KeptLibrary kept = keep_library(lib, editor_unsaved_folder(), std::time(nullptr), &hold);
    tell_kept(kept);
    if (kept.kept)
        problem_told = false;
    else
        tell_keep_problem(kept.reason);
}

// [SECTION] Autosave

struct Autosave {
    std::string path;               // this editor's autosave file, empty before the first write
    FileLock lock;                  // held on it while the editor runs
    // Revisions start at 0, so -1 matches none of them.
    int64_t written_revision = -1;  // the revision it holds
    int64_t failed_revision = -1;   // a write of this revision failed: wait for the next change
    bool pending = false;           // a change not yet written was seen
    int64_t changed_at = 0;         // when that change was seen
    // So far back that the first write waits for the delay alone, not for the interval.
    int64_t written_at = INT64_MIN / 2;
};

static Autosave autosave;

// Both waits must be over. With a delay of 2000 and an interval of 10000, a change seen at 50000
// after a write at 45000 is due at 55000, the later of 52000 and 55000.
int64_t autosave_due(int64_t changed_at, int64_t written_at, const AutosaveTiming& timing)
{
    return std::max(changed_at + timing.delay_ms, written_at + timing.interval_ms);
}

const std::string& autosave_path()
{
    return autosave.path;
}

static void discard_autosave()
{
    autosave.pending = false;
    autosave.written_revision = -1;
    if (autosave.path.empty())
        return;
    ::unlink(autosave.path.c_str());
    autosave.path.clear();
    // Closing the descriptor gives up the lock. That comes after the file is removed, so another
    // editor cannot find it unlocked and adopt it.
    if (autosave.lock.descriptor >= 0) {
        ::close(autosave.lock.descriptor);
        autosave.lock.descriptor = -1;
    }
}

static FileWrite write_autosave(std::string& reason)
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
    serialize_library(workspace.library, bytes, layout);
    FileWrite written{};
    // Later writes replace the same file, so its name keeps the time of the first one. If the file
    // has vanished meanwhile, a new name is made.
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

void autosave_poll(int64_t now_ms)
{
    // Reached after a save and also when undo returns to the saved revision; the autosave file is
    // then no longer needed.
    if (!library_changed()) {
        discard_autosave();
        return;
    }
    const int64_t now_revision = library_revision();
    // Nothing to do for a revision already written or already failed. Clearing pending lets the
    // next change start a delay of its own.
    if (now_revision == autosave.written_revision || now_revision == autosave.failed_revision) {
        autosave.pending = false;
        return;
    }
    // The time is taken only at the first change seen, so steady editing cannot put the write off
    // again and again.
    if (!autosave.pending) {
        autosave.pending = true;
        autosave.changed_at = now_ms;
    }
    if (now_ms < autosave_due(autosave.changed_at, autosave.written_at, AUTOSAVE_TIMING))
        return;
    std::string reason;
    // Noted before the outcome is known, so a failed write also has to wait out the interval
    // before the next try.
    autosave.written_at = now_ms;
    autosave.pending = false;
    if (write_autosave(reason).ok()) {
        autosave.written_revision = now_revision;
        problem_told = false;
        return;
    }
    // Stored before the alert, so a poll made while it is shown does not try the same revision
    // again.
    autosave.failed_revision = now_revision;
    tell_keep_problem(reason);
}

// [SECTION] Ending

static void keep_changed_library()
{
    if (!library_changed()) {
        discard_autosave();
        return;
    }
    const KeptLibrary kept = keep_library(workspace.library, editor_unsaved_folder(), std::time(nullptr));
    // Told on stderr only, with no alert, since the editor is ending.
    tell_kept(kept);
    // the autosave file becomes the kept one; when keeping failed it stays, found at the next start
    if (kept.kept)
        discard_autosave();
}

static void sleep_ms(int milliseconds)
{
    // The nanosecond field must stay below one second, so milliseconds has to be under 1000; 10
    // gives 10000000.
    const timespec step = {0, milliseconds * 1000000L};
    ::nanosleep(&step, nullptr);
}

void keep_unsaved_library()
{
    int not_yet = 0;
    // Only the first caller turns 0 into 1 and does the work. Any other call, from another thread
    // or from within the first, goes into the wait.
    if (!keeping.compare_exchange_strong(not_yet, 1)) {
        // The wait has a limit because a call from within the first caller's own thread would
        // never see 2. At 10 ms a step it ends after 300 steps.
        for (int waited = 0; keeping.load() != 2 && waited < KEEP_WAIT_MS; waited += 10)
            sleep_ms(10);
        return;
    }
    // No exception gets out, so keeping still reaches 2 below and the waiting callers are
    // released.
    try {
        keep_changed_library();
    } catch (const std::bad_alloc&) {
        // tell formats into a stack buffer, so it needs no string memory at a moment when there is
        // none.
        tell("could not keep the unsaved library: ", "out of memory");
    } catch (...) {
        tell("could not keep the unsaved library", "");
    }
    keeping.store(2);
}

void unsaved_attach()
{
    // run_editor calls keep_unsaved_library itself as well. Both calls may happen, because the
    // keeping state lets only one do the work.
    gx_hook_keep_work = keep_unsaved_library;
}

// [SECTION] What the next start finds

// An autosave file whose editor is gone becomes a kept file named for its time.
static void adopt_orphans(const std::string& folder)
{
    // The names are gathered before the first move, so the folder does not change while it is
    // being read.
    for (const std::string& name : stamped_names(folder, "autosave")) {
        const std::string path = folder + "/" + name;
        FileLock lock;
        if (lock_file(path.c_str(), 0, lock) != LOCK_TAKEN)
            continue;  // its editor runs
        struct stat status;
        if (::fstat(lock.descriptor, &status) != 0)
            continue;
        // The modification time is that of the last autosave, while the old name holds the time of
        // the first.
        const std::string kept = unsaved_file_name(status.st_mtime);
        move_file_exclusive(
            path.c_str(), [&](int attempt) { return numbered_path(folder, kept, attempt); }, NAME_ATTEMPTS);
    }
}

// Reads and parses the whole file into a library of its own, so the one being edited is not
// touched. -1 stands for a file that cannot be read or parsed.
static int frames_of(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path.c_str(), bytes).ok())
        return -1;
    auto staged = std::make_unique<TileLibrary>();
    if (!parse_library(bytes, path.c_str(), *staged).ok())
        return -1;
    return staged->frame_count;
}

std::vector<KeptFile> list_kept_libraries(const std::string& folder, KeptSelection selection)
{
    std::vector<KeptFile> kept;
    if (folder.empty())
        return kept;
    // Comes before the names are read, so adopted files are in the same list. Even a plain listing
    // can therefore rename files in the folder.
    adopt_orphans(folder);
    const std::vector<std::string> names = stamped_names(folder, "unsaved");
    // stamped_names gives the oldest first; walking it backwards puts the newest first, which
    // choose_offer relies on.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const std::string path = folder + "/" + *name;
        struct stat status;
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (selection == KEPT_UNHELD && file_locked_elsewhere(path.c_str()))
            continue;
        // A damaged file stays in the list, with -1 for its frames.
        kept.push_back(KeptFile{path, *name, status.st_mtime, frames_of(path)});
    }
    return kept;
}

int choose_offer(const std::vector<KeptFile>& kept, const std::vector<std::string>& offered)
{
    // Returns the first name not offered before, which is the newest, as the list is in that
    // order.
    for (size_t i = 0; i < kept.size(); ++i)
        if (std::find(offered.begin(), offered.end(), kept[i].name) == offered.end())
            return static_cast<int>(i);
    return -1;
}

std::vector<std::string> read_offered(const std::string& folder)
{
    std::vector<std::string> names;
    std::vector<uint8_t> bytes;
    // A missing or unreadable file gives an empty list, as if nothing had been offered yet.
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
    // Takes a last line that has no newline after it.
    if (!line.empty())
        names.push_back(line);
    return names;
}

void note_offered(const std::string& folder, const std::string& name, const std::vector<KeptFile>& kept)
{
    // The new name comes first, then the old ones whose files are still kept, so the list does not
    // grow for ever. With a and b noted, b and c kept and c offered now, the text is c, then b.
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
    // Noted before the question is put, so whatever the answer, the same file is not offered at
    // the next start.
    note_offered(folder, offered.name, kept);
    const std::string alert = recovery_question_text(offered.modified);
    // Only answer 1 gives the path to open; any other leaves the file where it is.
    return ui_alert(1, alert.c_str()) == 1 ? offered.path : "";
}

std::string unsaved_listing(const std::vector<KeptFile>& kept)
{
    std::string listing;
    for (const KeptFile& file : kept) {
        std::tm local{};
        // Stays empty when the time cannot be converted, and the line is then listed without one.
        char stamp[32] = "";
        if (::localtime_r(&file.modified, &local))
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        const std::string frames = file.frames < 0 ? "damaged" : std::to_string(file.frames) + " frames";
        listing += file.path + "  " + stamp + "  " + frames + "\n";
    }
    return listing;
}
