// Unsaved work: the changed mark the commands set, and the libraries kept in
// the user's state folder when the program ends with work unsaved.
#include "editor/unsaved.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/file_io.h"
#include "core/libfile.h"
#include "editor/alerts.h"
#include "editor/workspace.h"
#include "gfx/ending.h"

static std::atomic<bool> changed{false};
static std::atomic<int> keeping{0};  // 0 not yet, 1 under way, 2 done

constexpr int KEEP_WAIT_MS = 3000;  // how long a second caller waits for the first

// [SECTION] Changed or saved

void note_library_changed()
{
    changed.store(true);
}

void note_library_saved()
{
    changed.store(false);
}

bool library_changed()
{
    return changed.load();
}

// [SECTION] Names and folders

std::string unsaved_folder(const char* state_home, const char* home)
{
    // a relative XDG_STATE_HOME is to be ignored
    if (state_home && state_home[0] == '/')
        return std::string(state_home) + "/morvek";
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/morvek";
    return "";
}

std::string unsaved_file_name(std::time_t when)
{
    std::tm local{};
    char name[64] = "unsaved.tlb";
    if (::localtime_r(&when, &local))
        std::strftime(name, sizeof name, "unsaved-%Y%m%d-%H%M%S.tlb", &local);
    return name;
}

// Every missing folder on the way to folder, made private to the user.
static bool make_folders(const std::string& folder, std::string& problem)
{
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = part + ": " + std::strerror(errno);
            return false;
        }
        if (end == std::string::npos)
            break;
    }
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        problem = folder + ": not a folder";
        return false;
    }
    return true;
}

static bool taken(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// A name no file has yet: never one a pipe or another program's kept file has.
static std::string free_path(const std::string& folder, std::time_t when)
{
    const std::string name = unsaved_file_name(when);
    const std::string stem = name.substr(0, name.size() - 4);
    std::string path = folder + "/" + name;
    for (int number = 2; taken(path) && number < 1000; ++number)
        path = folder + "/" + stem + "-" + std::to_string(number) + ".tlb";
    return path;
}

static bool all_digits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; });
}

// The order of a kept file's name, its time and then its number
// ("unsaved-YYYYMMDD-HHMMSS[-N].tlb"); false for every other name.
static bool kept_order(const std::string& name, std::string& order)
{
    const size_t prefix = 8, stamp = 15, suffix = 4;
    if (name.size() < prefix + stamp + suffix || name.compare(0, prefix, "unsaved-") != 0 ||
        name.compare(name.size() - suffix, suffix, ".tlb") != 0)
        return false;
    const std::string time = name.substr(prefix, stamp);
    if (!all_digits(time.substr(0, 8)) || time[8] != '-' || !all_digits(time.substr(9)))
        return false;
    const std::string rest = name.substr(prefix + stamp, name.size() - prefix - stamp - suffix);
    int number = 1;
    if (!rest.empty()) {
        if (rest.size() > 4 || rest[0] != '-' || !all_digits(rest.substr(1)))
            return false;
        number = std::atoi(rest.c_str() + 1);
    }
    char count[8];
    std::snprintf(count, sizeof count, "%03d", number);
    order = time + count;
    return true;
}

void prune_unsaved(const std::string& folder, int count)
{
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    std::vector<std::pair<std::string, std::string>> kept;  // order, name
    while (const dirent* entry = ::readdir(directory)) {
        std::string order;
        if (kept_order(entry->d_name, order))
            kept.emplace_back(order, entry->d_name);
    }
    ::closedir(directory);
    std::sort(kept.begin(), kept.end());
    for (size_t i = 0; i + static_cast<size_t>(count) < kept.size(); ++i)
        ::unlink((folder + "/" + kept[i].second).c_str());
}

// [SECTION] Keeping

KeptLibrary keep_library(const TileLibrary& lib, const std::string& folder, std::time_t when)
{
    KeptLibrary result{false, "", ""};
    if (folder.empty()) {
        result.problem = "neither XDG_STATE_HOME nor HOME names a folder";
        return result;
    }
    if (!make_folders(folder, result.problem))
        return result;
    result.path = free_path(folder, when);
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    serialize_library(lib, bytes, layout);
    const CoreResult written = write_file_as(result.path.c_str(), ROLE_LIBRARY, bytes);
    if (!written.ok()) {
        result.problem = result.path + ": " + file_failure_reason(written);
        return result;
    }
    result.kept = true;
    prune_unsaved(folder, KEPT_UNSAVED_COUNT);
    return result;
}

// One line on stderr, without stdio, whose lock another thread may hold as the program ends.
static void tell(const char* text, const char* detail)
{
    char line[4200];
    const int length = std::snprintf(line, sizeof line, "morvek: %s%s\n", text, detail);
    if (length > 0 && ::write(STDERR_FILENO, line, std::min(static_cast<size_t>(length), sizeof line - 1)) < 0)
        return;  // nowhere left to tell
}

static const char* home_folder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? entry->pw_dir : nullptr;
}

static void keep_changed_library()
{
    if (!library_changed())
        return;
    const std::string folder = unsaved_folder(std::getenv("XDG_STATE_HOME"), home_folder());
    const KeptLibrary kept = keep_library(workspace.library, folder, std::time(nullptr));
    if (kept.kept)
        tell("unsaved library kept in ", kept.path.c_str());
    else
        tell("could not keep the unsaved library: ", kept.problem.c_str());
}

static void sleep_ms(int milliseconds)
{
    const timespec step = {0, milliseconds * 1000000L};
    ::nanosleep(&step, nullptr);
}

void keep_unsaved_library()
{
    int not_yet = 0;
    if (!keeping.compare_exchange_strong(not_yet, 1)) {
        for (int waited = 0; keeping.load() != 2 && waited < KEEP_WAIT_MS; waited += 10)
            sleep_ms(10);
        return;
    }
    try {
        keep_changed_library();
    } catch (const std::bad_alloc&) {
        tell("could not keep the unsaved library: ", "out of memory");
    } catch (...) {
        tell("could not keep the unsaved library", "");
    }
    keeping.store(2);
}

void unsaved_attach()
{
    gx_hook_keep_work = keep_unsaved_library;
}
