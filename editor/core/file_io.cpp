// Whole-file reads, and writes through a temporary file that replaces the
// target only when complete.
#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

// [SECTION] Reading

bool read_file_bytes(std::FILE* file, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    return std::ferror(file) == 0;
}

FileRead read_file_bytes(const char* path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return FileRead{FILE_NOT_OPENED, errno};
    errno = 0;
    const bool read = read_file_bytes(file, bytes);
    const int error = errno;
    std::fclose(file);
    return read ? FileRead{FILE_READ, 0} : FileRead{FILE_NOT_READ, error};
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

HeldSignals::HeldSignals()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous);
}

HeldSignals::~HeldSignals()
{
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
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

static FileWrite failed(FileWriteStatus status, int error, std::string detail = "")
{
    return FileWrite{status, std::move(detail), error};
}

static FileWrite write_into_stream(const char* path, std::span<const uint8_t> bytes)
{
    int descriptor = ::open(path, O_WRONLY | O_NOCTTY);
    if (descriptor < 0)
        return failed(FILE_NOT_WRITTEN, errno);
    bool written = write_all(descriptor, bytes);
    int error = written ? 0 : errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    return written ? FileWrite{FILE_WRITTEN, "", 0} : failed(FILE_NOT_WRITTEN, error);
}

static FileWrite replace_file(const char* path, std::span<const uint8_t> bytes)
{
    const std::string target = replaced_file(path);
    if (write_protected(target))
        return failed(FILE_NOT_CREATED, EACCES, "write-protected");
    HeldSignals held;
    std::string temporary = target + ".XXXXXX";
    int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return failed(FILE_NOT_CREATED, errno);
    bool written =
        write_all(descriptor, bytes) && ::fchmod(descriptor, mode_for(target)) == 0 && ::fsync(descriptor) == 0;
    int error = written ? 0 : errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return failed(FILE_NOT_WRITTEN, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        return failed(FILE_NOT_REPLACED, error);
    }
    return FileWrite{FILE_WRITTEN, "", 0};
}

FileWrite write_file_replacing(const char* path, std::span<const uint8_t> bytes)
{
    // a device or pipe (a terminal, /dev/null, a named pipe) is written into, never
    // replaced by a file of its own name; a block device is refused
    bool block = false;
    if (!names_device(path, &block))
        return replace_file(path, bytes);
    if (block)
        return failed(FILE_NOT_CREATED, 0, "not a file");
    return write_into_stream(path, bytes);
}
