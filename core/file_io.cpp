// Whole-file reads of bounded size, writes through a temporary file that
// replaces the target only when complete, and the lock of a file's writers.
#include "core/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

std::string file_failure_reason(const CoreResult& result)
{
    switch (result.refusal) {
    case REFUSED_NOT_A_FILE: return "not a file";
    case REFUSED_TOO_LARGE:
        return "larger than " + std::to_string((result.value > 0 ? result.value : MAX_READ_BYTES) >> 20) + " MiB";
    case REFUSED_WRITE_PROTECTED: return "write-protected";
    case REFUSED_NONE: break;
    }
    return result.error != 0 ? std::strerror(result.error) : "";
}

std::string short_file_name(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        if (c == '|' || c == ']' || c == '[')
            c = '_';
    if (name.size() > 32)
        name.resize(32);
    return name;
}

// [SECTION] Reading

// What a file's status allows: a regular file of no more than limit bytes.
static FileReadStatus readable(const struct stat& status, int64_t limit)
{
    if (!S_ISREG(status.st_mode))
        return FILE_NOT_REGULAR;
    if (status.st_size > limit)
        return FILE_TOO_LARGE;
    return FILE_READ;
}

// Room for what the file says it holds; some (/proc) say 0 and hold more.
static void reserve_for(std::vector<uint8_t>& bytes, const struct stat& status)
{
    bytes.clear();
    if (status.st_size > 0)
        bytes.reserve(static_cast<size_t>(status.st_size));
}

// A file that grew past the limit while it was read is refused too.
static FileRead finish_read(std::vector<uint8_t>& bytes, int64_t limit, bool failed, int error)
{
    FileReadStatus status = FILE_READ;
    if (failed)
        status = FILE_NOT_READ;
    else if (static_cast<int64_t>(bytes.size()) > limit)
        status = FILE_TOO_LARGE;
    if (status != FILE_READ)
        std::vector<uint8_t>().swap(bytes);
    return FileRead{status, status == FILE_NOT_READ ? error : 0};
}

constexpr size_t READ_BLOCK_BYTES = 65536;

// Reads in blocks until the end, or until more than limit bytes came.
static FileRead read_until_end(int descriptor, std::vector<uint8_t>& bytes, int64_t limit)
{
    uint8_t block[READ_BLOCK_BYTES];
    bool failed = false;
    int error = 0;
    while (static_cast<int64_t>(bytes.size()) <= limit) {
        const ssize_t got = ::read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failed = got < 0;
            error = errno;
            break;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    return finish_read(bytes, limit, failed, error);
}

FileRead read_file_bytes(const char* path, std::vector<uint8_t>& bytes, int64_t limit)
{
    bytes.clear();
    const int descriptor = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return FileRead{FILE_NOT_OPENED, errno};
    struct stat status;
    FileReadStatus allowed = ::fstat(descriptor, &status) == 0 ? readable(status, limit) : FILE_NOT_READ;
    if (allowed != FILE_READ) {
        const int error = allowed == FILE_NOT_READ ? errno : 0;
        ::close(descriptor);
        return FileRead{allowed, error};
    }
    reserve_for(bytes, status);
    const FileRead read = read_until_end(descriptor, bytes, limit);
    ::close(descriptor);
    return read;
}

FileRead read_stream_bytes(int descriptor, std::vector<uint8_t>& bytes, int64_t limit)
{
    bytes.clear();
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return FileRead{FILE_NOT_READ, errno};
    if (S_ISDIR(status.st_mode))
        return FileRead{FILE_NOT_REGULAR, 0};
    if (S_ISREG(status.st_mode)) {
        const FileReadStatus allowed = readable(status, limit);
        if (allowed != FILE_READ)
            return FileRead{allowed, 0};
        reserve_for(bytes, status);
    } else {
        // A stream of unknown length: room for the bound and one block, taken
        // once, so that growing never copies and holds the old bytes beside the
        // new. Pages are committed only as bytes arrive.
        bytes.reserve(static_cast<size_t>(std::clamp<int64_t>(limit, 0, MAX_READ_BYTES)) + READ_BLOCK_BYTES);
    }
    return read_until_end(descriptor, bytes, limit);
}

static CoreResult result_of_read(const FileRead& read, const char* path, ResultRole role, int64_t limit)
{
    switch (read.status) {
    case FILE_READ: return result_ok();
    case FILE_NOT_OPENED: return result_of_file(RESULT_OPEN_FAILED, role, path, read.error);
    case FILE_NOT_READ: return result_of_file(RESULT_READ_FAILED, role, path, read.error);
    case FILE_NOT_REGULAR: return result_of_file(RESULT_OPEN_FAILED, role, path, 0, REFUSED_NOT_A_FILE);
    case FILE_TOO_LARGE: {
        CoreResult result = result_of_file(RESULT_OPEN_FAILED, role, path, 0, REFUSED_TOO_LARGE);
        result.value = static_cast<int>(std::min<int64_t>(limit, INT_MAX));
        return result;
    }
    }
    return result_of_file(RESULT_READ_FAILED, role, path, read.error);
}

CoreResult read_file_as(const char* path, ResultRole role, std::vector<uint8_t>& bytes, int64_t limit)
{
    return result_of_read(read_file_bytes(path, bytes, limit), path, role, limit);
}

CoreResult read_stream_as(int descriptor, const char* name, ResultRole role, std::vector<uint8_t>& bytes)
{
    return result_of_read(read_stream_bytes(descriptor, bytes), name, role, MAX_READ_BYTES);
}

bool names_device(const char* path, bool* block)
{
    struct stat status;
    if (::stat(path, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
        return false;
    if (block)
        *block = S_ISBLK(status.st_mode);
    return true;
}

// [SECTION] Writing

// Nanoseconds, so that a wait never ends up to a millisecond short of what it promised.
static int64_t nanoseconds_now()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

static bool write_all(int descriptor, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// The mode a new file gets, or the mode of the file being replaced.
static mode_t mode_for(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0)
        return status.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a write replaces: an existing file under its own name (links
// resolved), or where a chain of dangling links ends, so that writing through
// a link updates what it links to.
static std::string replaced_file(const char* path)
{
    struct stat status;
    if (::stat(path, &status) == 0) {
        char* real = S_ISREG(status.st_mode) ? ::realpath(path, nullptr) : nullptr;
        std::string target = real ? real : path;
        std::free(real);
        return target;
    }
    std::string target = path;
    for (int depth = 0; depth < 40; ++depth) {
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        char link[PATH_MAX];
        ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof link)
            break;
        std::string next(link, static_cast<size_t>(length));
        size_t slash = target.rfind('/');
        if (next[0] != '/' && slash != std::string::npos)
            next = target.substr(0, slash + 1) + next;
        target = next;
    }
    return target;
}

// A file without write permission is not replaced, as opening it for writing
// would fail. The file's own write bits count, so that this holds for root too.
static bool write_protected(const std::string& target)
{
    struct stat status;
    if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return (status.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
}

static FileWrite failed(FileWriteStatus status, int error, FileRefusal refusal = REFUSED_NONE)
{
    return FileWrite{status, refusal, error};
}

static constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Holds the ending signals; what was held before is kept in previous. Holds
// nest: each is released in the reverse order.
template <typename Holder>
static void hold_signals(Holder& holder)
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : ending_signals)
        sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &holder.previous);
    holder.holding = true;
}

template <typename Holder>
static void release_signals(Holder& holder)
{
    if (holder.holding)
        ::sigprocmask(SIG_SETMASK, &holder.previous, nullptr);
    holder.holding = false;
}

bool ending_signal_pending()
{
    sigset_t pending;
    if (::sigpending(&pending) != 0)
        return false;
    for (int signal : ending_signals)
        if (sigismember(&pending, signal) == 1)
            return true;
    return false;
}

// [SECTION] Files without a name until they are whole

// Six characters of a temporary name, from the clock and a count: the names
// only have to differ from each other, and a taken one is simply tried again.
static std::string name_suffix(int attempt)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t seed = static_cast<uint64_t>(nanoseconds_now()) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                    (static_cast<uint64_t>(attempt) * 0x9E3779B97F4A7C15ull);
    std::string suffix(6, 'a');
    for (char& c : suffix) {
        seed ^= seed >> 33;
        seed *= 0xFF51AFD7ED558CCDull;
        seed ^= seed >> 29;
        c = letters[seed % (sizeof letters - 1)];
    }
    return suffix;
}

// A file being written in folder: unnamed (O_TMPFILE), so that a kill at any
// moment leaves nothing behind; where the file system cannot make one, under
// a temporary name from pattern (ending in "XXXXXX") kept in temporary, and
// locked, so that a cleanup never removes one a writer still writes.
static int open_unnamed(const std::string& folder, const std::string& pattern, std::string& temporary)
{
    temporary.clear();
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor >= 0)
        return descriptor;
    std::string named = pattern;
    const int fallback = ::mkostemp(named.data(), O_CLOEXEC);
    if (fallback < 0)
        return -1;
    ::flock(fallback, LOCK_EX);
    temporary = std::move(named);
    return fallback;
}

// Gives the unnamed file of descriptor the name path; fails with EEXIST when
// the name is taken. Through /proc, which needs no privilege, else by the
// descriptor itself.
static bool link_unnamed(int descriptor, const std::string& path)
{
    char own[64];
    std::snprintf(own, sizeof own, "/proc/self/fd/%d", descriptor);
    if (::linkat(AT_FDCWD, own, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    const int error = errno;
    if (error == EEXIST)
        return false;
    if (::linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    errno = error;
    return false;
}

// Gives an unnamed new file of writer a temporary name beside its target
// ("NAME.XXXXXX"), so that it can be renamed over it; one named already keeps
// its name.
static bool name_temporary(FileWriter& writer)
{
    if (!writer.temporary.empty())
        return true;
    for (int attempt = 0;; ++attempt) {
        std::string named = writer.target + "." + name_suffix(attempt);
        if (link_unnamed(writer.descriptor, named)) {
            writer.temporary = std::move(named);
            return true;
        }
        if (errno != EEXIST || attempt >= 100)
            return false;
    }
}

static std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A regular file (or a new one) is written to a file of its own beside it.
static FileWrite open_temporary(const char* path, FileWriter& writer)
{
    writer.target = replaced_file(path);
    if (write_protected(writer.target))
        return failed(FILE_NOT_CREATED, EACCES, REFUSED_WRITE_PROTECTED);
    hold_signals(writer);
    writer.descriptor = open_unnamed(folder_of(writer.target), writer.target + ".XXXXXX", writer.temporary);
    if (writer.descriptor < 0) {
        const int error = errno;
        writer.target.clear();
        release_signals(writer);
        return failed(FILE_NOT_CREATED, error);
    }
    return FileWrite{FILE_WRITTEN, REFUSED_NONE, 0};
}

FileWrite open_file_writer(const char* path, FileWriter& writer)
{
    abandon_file_writer(writer);
    // a device or pipe (a terminal, /dev/null, a named pipe) is written into, never
    // replaced by a file of its own name; a block device is refused
    bool block = false;
    if (!names_device(path, &block))
        return open_temporary(path, writer);
    if (block)
        return failed(FILE_NOT_CREATED, 0, REFUSED_NOT_A_FILE);
    writer.descriptor = ::open(path, O_WRONLY | O_NOCTTY);
    if (writer.descriptor < 0)
        return failed(FILE_NOT_WRITTEN, errno);
    return FileWrite{FILE_WRITTEN, REFUSED_NONE, 0};
}

bool write_file_more(FileWriter& writer, std::span<const uint8_t> bytes)
{
    if (writer.descriptor < 0) {
        writer.error = EBADF;
        return false;
    }
    if (!write_all(writer.descriptor, bytes)) {
        writer.error = errno;
        return false;
    }
    return true;
}

// Closes the descriptor; false, with the error kept, when that fails.
static bool close_writer(FileWriter& writer)
{
    const int descriptor = writer.descriptor;
    writer.descriptor = -1;
    if (descriptor >= 0 && ::close(descriptor) != 0) {
        writer.error = errno;
        return false;
    }
    return true;
}

// Hands the locked descriptor of a file now in place to hold, giving up what
// hold had.
static void hand_to(FileLock* hold, int descriptor)
{
    hold->release();
    hold->descriptor = descriptor;
}

// Gives the complete new file the mode of the file it replaces, syncs it,
// gives it a temporary name beside its target when it has none yet (an
// unnamed file) and, unless hold keeps it, closes it; on failure it is
// dropped. A file to be held is locked before it takes any name, so that it
// is never there unlocked.
static FileWrite complete_temporary(FileWriter& writer, FileLock* hold)
{
    const bool written = ::fchmod(writer.descriptor, mode_for(writer.target)) == 0 &&
                         (hold == nullptr || ::flock(writer.descriptor, LOCK_EX) == 0) &&
                         ::fsync(writer.descriptor) == 0;
    if (!written) {
        const int error = errno;
        abandon_file_writer(writer);
        return failed(FILE_NOT_WRITTEN, error);
    }
    if (!name_temporary(writer)) {
        const int error = errno;
        abandon_file_writer(writer);
        return failed(FILE_NOT_REPLACED, error);
    }
    if (hold == nullptr && !close_writer(writer)) {
        const int error = writer.error;
        abandon_file_writer(writer);
        return failed(FILE_NOT_WRITTEN, error);
    }
    return FileWrite{FILE_WRITTEN, REFUSED_NONE, 0};
}

FileWrite finish_file_writer(FileWriter& writer, FileLock* hold)
{
    if (writer.target.empty()) {
        const bool closed = close_writer(writer);
        return closed ? FileWrite{FILE_WRITTEN, REFUSED_NONE, 0} : failed(FILE_NOT_WRITTEN, writer.error);
    }
    const FileWrite completed = complete_temporary(writer, hold);
    if (!completed.ok())
        return completed;
    if (::rename(writer.temporary.c_str(), writer.target.c_str()) != 0) {
        const int error = errno;
        abandon_file_writer(writer);
        return failed(FILE_NOT_REPLACED, error);
    }
    writer.temporary.clear();
    if (hold != nullptr) {
        hand_to(hold, writer.descriptor);
        writer.descriptor = -1;
    }
    writer.target.clear();
    release_signals(writer);
    return FileWrite{FILE_WRITTEN, REFUSED_NONE, 0};
}

void abandon_file_writer(FileWriter& writer)
{
    close_writer(writer);
    if (!writer.temporary.empty())
        ::unlink(writer.temporary.c_str());
    writer.temporary.clear();
    writer.target.clear();
    release_signals(writer);
}

FileWriter::~FileWriter()
{
    abandon_file_writer(*this);
}

FileWrite write_file_replacing(const char* path, std::span<const uint8_t> bytes, FileLock* hold)
{
    FileWriter writer;
    FileWrite opened = open_file_writer(path, writer);
    if (!opened.ok())
        return opened;
    if (!write_file_more(writer, bytes)) {
        const int error = writer.error;
        abandon_file_writer(writer);
        return failed(FILE_NOT_WRITTEN, error);
    }
    return finish_file_writer(writer, hold);
}

static CoreResult result_of_write(const FileWrite& written, const char* path, ResultRole role)
{
    if (written.ok())
        return result_ok();
    const ResultCode code = written.status == FILE_NOT_CREATED ? RESULT_CREATE_FAILED : RESULT_WRITE_FAILED;
    return result_of_file(code, role, path, written.error, written.refusal);
}

CoreResult write_file_as(const char* path, ResultRole role, std::span<const uint8_t> bytes, FileLock* hold)
{
    return result_of_write(write_file_replacing(path, bytes, hold), path, role);
}

// [SECTION] Files written as one

static bool is_directory_entry(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FileWrite add_to_file_set(FileSet& set, const char* path, std::span<const uint8_t> bytes)
{
    if (!set.holding)
        hold_signals(set);
    FileWriter writer;
    FileWrite written = open_file_writer(path, writer);
    if (!written.ok())
        return written;
    // renaming onto a directory would fail only at the commit, after others had taken their names
    if (!writer.target.empty() && is_directory_entry(writer.target)) {
        abandon_file_writer(writer);
        return failed(FILE_NOT_REPLACED, EISDIR);
    }
    if (!write_file_more(writer, bytes)) {
        const int error = writer.error;
        abandon_file_writer(writer);
        return failed(FILE_NOT_WRITTEN, error);
    }
    if (writer.target.empty())
        return finish_file_writer(writer);  // a device or pipe has no file to put in place
    written = complete_temporary(writer, nullptr);
    if (!written.ok())
        return written;
    set.staged.push_back(FileSet::Staged{writer.target, writer.temporary});
    writer.temporary.clear();
    writer.target.clear();
    release_signals(writer);
    return written;
}

CoreResult add_to_file_set_as(FileSet& set, const char* path, ResultRole role, std::span<const uint8_t> bytes)
{
    return result_of_write(add_to_file_set(set, path, bytes), path, role);
}

FileWrite commit_file_set(FileSet& set, std::string& failed_path)
{
    failed_path.clear();
    FileWrite committed{FILE_WRITTEN, REFUSED_NONE, 0};
    size_t done = 0;
    for (; done < set.staged.size(); ++done) {
        const FileSet::Staged& file = set.staged[done];
        if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
            committed = failed(FILE_NOT_REPLACED, errno);
            failed_path = file.target;
            break;
        }
    }
    set.staged.erase(set.staged.begin(), set.staged.begin() + static_cast<std::ptrdiff_t>(done));
    abandon_file_set(set);
    return committed;
}

CoreResult commit_file_set_as(FileSet& set, ResultRole role)
{
    std::string path;
    const FileWrite committed = commit_file_set(set, path);
    return result_of_write(committed, path.c_str(), role);
}

void abandon_file_set(FileSet& set)
{
    for (const FileSet::Staged& file : set.staged)
        ::unlink(file.temporary.c_str());
    set.staged.clear();
    release_signals(set);
}

FileSet::~FileSet()
{
    abandon_file_set(*this);
}

// Links from to the first free name of path_for; empty when none was free or
// linking failed (errno says why).
static std::string link_to_free_name(const char* from, const std::function<std::string(int)>& path_for, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string path = path_for(attempt);
        if (::link(from, path.c_str()) == 0)
            return path;
        if (errno != EEXIST)
            return "";
    }
    errno = EEXIST;
    return "";
}

// Gives the finished file of writer the first free name of path_for.
static std::string name_exclusively(FileWriter& writer, const std::function<std::string(int)>& path_for, int attempts)
{
    if (!writer.temporary.empty())
        return link_to_free_name(writer.temporary.c_str(), path_for, attempts);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string path = path_for(attempt);
        if (link_unnamed(writer.descriptor, path))
            return path;
        if (errno != EEXIST)
            return "";
    }
    errno = EEXIST;
    return "";
}

FileWrite write_file_exclusive(const std::function<std::string(int)>& path_for, int attempts,
                               std::span<const uint8_t> bytes, mode_t mode, std::string& written_path, FileLock* hold)
{
    written_path.clear();
    FileWriter writer;  // holds the ending signals and removes a named temporary file on every way out
    hold_signals(writer);
    const std::string folder = folder_of(path_for(0));
    writer.descriptor = open_unnamed(folder, folder + "/.new-XXXXXX", writer.temporary);
    if (writer.descriptor < 0)
        return failed(FILE_NOT_CREATED, errno);
    if (!write_file_more(writer, bytes) || ::fchmod(writer.descriptor, mode) != 0 ||
        (hold != nullptr && ::flock(writer.descriptor, LOCK_EX) != 0) || ::fsync(writer.descriptor) != 0)
        return failed(FILE_NOT_WRITTEN, writer.error != 0 ? writer.error : errno);
    written_path = name_exclusively(writer, path_for, attempts);
    if (written_path.empty())
        return failed(FILE_NOT_REPLACED, errno);
    if (hold != nullptr) {
        hand_to(hold, writer.descriptor);
        writer.descriptor = -1;
    } else if (!close_writer(writer)) {
        return failed(FILE_NOT_WRITTEN, writer.error);
    }
    return FileWrite{FILE_WRITTEN, REFUSED_NONE, 0};
}

// A name the writers give a file while it is written: ".new-" or "NAME." and
// six letters or digits.
static bool temporary_name(const char* name)
{
    const size_t length = std::strlen(name);
    if (length < 8)
        return false;
    for (size_t i = length - 6; i < length; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    if (std::strncmp(name, ".new-", 5) == 0)
        return length == 11;
    return name[0] != '.' && name[length - 7] == '.';
}

void remove_unfinished_writes(const std::string& folder)
{
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        if (!temporary_name(entry->d_name))
            continue;
        const int descriptor =
            ::openat(::dirfd(directory), entry->d_name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat status;
        // a writer holds its file locked while it writes
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        ::close(descriptor);
    }
    ::closedir(directory);
}

std::string move_file_exclusive(const char* from, const std::function<std::string(int)>& path_for, int attempts)
{
    std::string path = link_to_free_name(from, path_for, attempts);
    if (!path.empty())
        ::unlink(from);
    return path;
}

// [SECTION] Identity

static FileIdentity identity_of(const struct stat& status)
{
    FileIdentity identity;
    identity.exists = S_ISREG(status.st_mode);
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.inode = static_cast<uint64_t>(status.st_ino);
    identity.size = static_cast<int64_t>(status.st_size);
    identity.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return identity;
}

FileIdentity file_identity(const char* path)
{
    struct stat status;
    if (::stat(path, &status) != 0)
        return FileIdentity{};
    return identity_of(status);
}

FileIdentity locked_file_identity(const FileLock& lock)
{
    struct stat status;
    if (lock.descriptor < 0 || ::fstat(lock.descriptor, &status) != 0)
        return FileIdentity{};
    return identity_of(status);
}

// [SECTION] Locking

void FileLock::release()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

FileLock::~FileLock()
{
    release();
}

bool file_locked_elsewhere(const char* path)
{
    const int descriptor = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

static bool same_file(const struct stat& first, const struct stat& second)
{
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

static void pause_briefly()
{
    const timespec step = {0, 20 * 1000000};
    ::nanosleep(&step, nullptr);
}

// One try: the file at path opened and locked without waiting. LOCK_BUSY also
// when the file locked is no longer the one at the path (try again).
static FileLockStatus try_lock(const char* path, FileLock& lock)
{
    struct stat named;
    // only a regular file is opened: opening a device can have effects of its own
    if (::stat(path, &named) != 0 || !S_ISREG(named.st_mode))
        return LOCK_NONE;
    const int descriptor = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? LOCK_BUSY : LOCK_NONE;  // replaced between the two calls
    struct stat opened;
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return LOCK_NONE;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(descriptor);
        return held ? LOCK_BUSY : LOCK_NONE;
    }
    if (::stat(path, &named) != 0 || !same_file(named, opened)) {
        ::close(descriptor);
        return LOCK_BUSY;
    }
    lock.descriptor = descriptor;
    return LOCK_TAKEN;
}

FileLockStatus lock_file(const char* path, int wait_ms, FileLock& lock)
{
    lock.release();
    const int64_t deadline = nanoseconds_now() + static_cast<int64_t>(wait_ms) * 1000000;
    for (;;) {
        const FileLockStatus status = try_lock(path, lock);
        if (status != LOCK_BUSY || nanoseconds_now() >= deadline)
            return status;
        pause_briefly();
    }
}
