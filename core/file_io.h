// Reading files whole and writing them safely, and one writer at a time: the
// one place where the core (and so the editor's Save, tlbtool and its exports)
// touches the file system.
#pragma once
#include <signal.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/library.h"

// [SECTION] Reading

// The largest file read as a picture or a library: more than any picture or
// library that can be used, far less than would strain the machine.
constexpr int64_t MAX_READ_BYTES = int64_t{256} << 20;

// Why a file failed, in a few plain words for the editor's alerts and tlbtool's
// lines alike: the refusal, else errno's text; "" when neither is known.
std::string file_failure_reason(const CoreResult& result);

// The path's last part with '|', '[' and ']' made '_' and cut to 32
// characters: a file's name as an alert line or a palette's name shows it.
std::string short_file_name(const std::string& path);

enum FileReadStatus {
    FILE_READ = 0,     // bytes hold the whole file
    FILE_NOT_OPENED,   // it could not be opened
    FILE_NOT_READ,     // reading failed (an I/O error)
    FILE_NOT_REGULAR,  // a directory, device, pipe or socket: refused unread
    FILE_TOO_LARGE,    // longer than the limit: refused before anything was allocated
};

struct FileRead {
    FileReadStatus status;  // FILE_READ on success
    int error;              // errno of the call that failed, 0 when none did
    bool ok() const
    {
        return status == FILE_READ;
    }
};

// Opens path (a pipe without a writer does not hold it up) and reads the
// regular file it names whole into bytes (replaced). Anything else, or more
// than limit bytes, is refused with bytes left empty.
FileRead read_file_bytes(const char* path, std::vector<uint8_t>& bytes, int64_t limit = MAX_READ_BYTES);

// Reads what descriptor gives until its end into bytes (replaced): a pipe
// or a socket as well as a regular file (standard input); more than limit
// bytes is refused with bytes left empty. The descriptor stays open.
FileRead read_stream_bytes(int descriptor, std::vector<uint8_t>& bytes, int64_t limit = MAX_READ_BYTES);

// read_file_bytes as a result about role's file at path: RESULT_OPEN_FAILED
// (with errno, or the refusal REFUSED_NOT_A_FILE or REFUSED_TOO_LARGE, value
// then the limit) or RESULT_READ_FAILED (with errno).
CoreResult read_file_as(const char* path, ResultRole role, std::vector<uint8_t>& bytes, int64_t limit = MAX_READ_BYTES);

// read_stream_bytes as a result the same way, naming the stream name.
CoreResult read_stream_as(int descriptor, const char* name, ResultRole role, std::vector<uint8_t>& bytes);

// True when path names something that is neither a file nor a directory (a
// device, a pipe, a socket); *block, when given, tells whether it is a block device.
bool names_device(const char* path, bool* block = nullptr);

// [SECTION] Writing

enum FileWriteStatus {
    FILE_WRITTEN = 0,   // the file holds the bytes
    FILE_NOT_CREATED,   // nothing was written: write-protected, a block device, or no temporary file
    FILE_NOT_WRITTEN,   // writing or syncing failed; the old file is untouched
    FILE_NOT_REPLACED,  // the complete temporary file could not be renamed over the old one
};

struct FileWrite {
    FileWriteStatus status;  // FILE_WRITTEN on success
    FileRefusal refusal;     // REFUSED_WRITE_PROTECTED or REFUSED_NOT_A_FILE, else REFUSED_NONE
    int error;               // errno of the call that failed, 0 when none did
    bool ok() const
    {
        return status == FILE_WRITTEN;
    }
};

struct FileLock;

// Writes bytes as the file path names. A regular file (or a new one) is
// written to an unnamed file in its folder, synced, given the mode of the
// file it replaces (a new one 0666 less the umask), named and renamed over
// it, so that a kill at any moment leaves no partial file under any name;
// where the file system makes no unnamed files, a temporary name
// ("NAME.XXXXXX", locked while written) stands in. Through a symbolic link the
// linked file is replaced and the link kept. A character device or a pipe is
// written into instead; a block device and a write-protected file are
// refused. Ending signals are held meanwhile. On failure the old file is
// untouched. With hold, the new file is locked before it takes the name and
// stays locked in hold (a lock held before is given up once the new file is
// in place).
FileWrite write_file_replacing(const char* path, std::span<const uint8_t> bytes, FileLock* hold = nullptr);

// Writes bytes as a new file of the given mode under the first of the paths
// path_for(0), path_for(1), ... (attempts of them, all in one folder) that no
// file has yet: an unnamed file in that folder (or one named ".new-XXXXXX"
// where there are none), synced, then linked to the name, which fails when
// the name exists, so that two writers never share a name and nothing half
// written ever has one. written_path gets the path used. FILE_NOT_REPLACED
// with EEXIST when every name was taken. hold as for write_file_replacing.
FileWrite write_file_exclusive(const std::function<std::string(int)>& path_for, int attempts,
                               std::span<const uint8_t> bytes, mode_t mode, std::string& written_path,
                               FileLock* hold = nullptr);

// Removes what writers killed in the middle of a write left in folder: files
// named ".new-XXXXXX" or "NAME.XXXXXX" (six letters or digits) that no writer
// holds locked. For a folder of the program's own, where nothing else is
// named so.
void remove_unfinished_writes(const std::string& folder);

// Gives the existing file at from a second name, the first of path_for(0),
// path_for(1), ... that no file has yet, and removes the name from. Returns
// the new path, empty when no name could be given (from then stays).
std::string move_file_exclusive(const char* from, const std::function<std::string(int)>& path_for, int attempts);

// [SECTION] Identity

// What tells one state of a file from another: which file the name leads to,
// its size and its modification time. Another writer changes at least one.
struct FileIdentity {
    bool exists = false;   // false: nothing (or nothing regular) at the path
    uint64_t device = 0;   // st_dev
    uint64_t inode = 0;    // st_ino
    int64_t size = 0;      // st_size
    int64_t modified = 0;  // st_mtim in nanoseconds
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file path leads to (links followed); exists is
// false for none.
FileIdentity file_identity(const char* path);

// The identity of the file lock holds; exists is false when it holds none.
// Taken under the lock, no other writer can have changed it since.
FileIdentity locked_file_identity(const FileLock& lock);

// A file written piece by piece the way write_file_replacing writes one
// whole: into an unnamed file beside it that replaces it when finished, or
// into a device or pipe. Ending signals are held from opening to finishing
// or abandoning, so that no temporary file is left behind; a long writer
// looks at ending_signal_pending between pieces and abandons.
struct FileWriter {
    int descriptor = -1;    // the file written into, owned; -1 when none is open
    std::string target;     // the file the new one replaces; empty when writing into a device or pipe
    std::string temporary;  // the new file's temporary name, while it has one; empty while it is unnamed
    sigset_t previous;      // the signal mask to restore
    bool holding = false;   // ending signals are held
    int error = 0;          // errno of the write that failed, 0 when none did
    FileWriter() = default;
    ~FileWriter();  // abandons a writer not finished
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
};

// write_file_replacing as a result about role's file at path:
// RESULT_CREATE_FAILED (errno, or REFUSED_WRITE_PROTECTED or REFUSED_NOT_A_FILE)
// or RESULT_WRITE_FAILED (errno). hold as for write_file_replacing.
CoreResult write_file_as(const char* path, ResultRole role, std::span<const uint8_t> bytes, FileLock* hold = nullptr);

// Opens path for writing as write_file_replacing would; the same refusals
// (FILE_NOT_CREATED, or FILE_NOT_WRITTEN for a device that cannot be opened).
FileWrite open_file_writer(const char* path, FileWriter& writer);

// Appends bytes; false, with writer.error set, when writing failed.
bool write_file_more(FileWriter& writer, std::span<const uint8_t> bytes);

// Syncs, gives the mode, renames over the target and releases the signals:
// FILE_WRITTEN, or FILE_NOT_WRITTEN or FILE_NOT_REPLACED with the old file untouched.
// With hold, the new file is locked before it takes the name and stays locked in hold.
FileWrite finish_file_writer(FileWriter& writer, FileLock* hold = nullptr);

// Closes and drops the new file; the old file is untouched.
void abandon_file_writer(FileWriter& writer);

// Files written as one (the frames of an export): each into a temporary file
// beside it, as write_file_replacing writes one, but none renamed into place
// until every one is complete, so that a failure while they are written
// leaves every file as it was. Ending signals are held from the first file
// to the commit or abandon, so that no temporary file is left behind.
struct FileSet {
    struct Staged {
        std::string target;     // the file it replaces
        std::string temporary;  // complete and synced
    };
    std::vector<Staged> staged;  // in the order added
    sigset_t previous;           // the signal mask to restore
    bool holding = false;        // ending signals are held
    FileSet() = default;
    ~FileSet();  // abandons a set not committed
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;
};

// Writes bytes into a temporary file to replace the file path names at the
// commit: the refusals of write_file_replacing, and a name a directory holds
// refused now (FILE_NOT_REPLACED, EISDIR) rather than at the commit. A device
// or pipe is written into at once. On failure nothing of the set has taken
// its name yet.
FileWrite add_to_file_set(FileSet& set, const char* path, std::span<const uint8_t> bytes);

// add_to_file_set as a result about role's file at path, as write_file_as.
CoreResult add_to_file_set_as(FileSet& set, const char* path, ResultRole role, std::span<const uint8_t> bytes);

// Renames every staged file over its target, in order, and releases the
// signals. A rename that fails (an I/O error: what can be foreseen was
// refused when the file was added) gives FILE_NOT_REPLACED with failed_path
// its target; the files before it are then in place, the rest removed.
FileWrite commit_file_set(FileSet& set, std::string& failed_path);

// commit_file_set as a result about role's file that failed, as write_file_as.
CoreResult commit_file_set_as(FileSet& set, ResultRole role);

// Removes every staged temporary file; the targets are untouched.
void abandon_file_set(FileSet& set);

// True while an interrupt, terminate, hang-up or quit waits held back.
bool ending_signal_pending();

// [SECTION] Locking

// How long a writer waits for another to finish with a library.
constexpr int LIBRARY_LOCK_WAIT_MS = 5000;

enum FileLockStatus {
    LOCK_TAKEN = 0,  // the lock is held on the file the path names now
    LOCK_NONE,       // nothing to lock (no such file, none is made; not a regular file; not readable)
    LOCK_BUSY,       // another holder kept it for the whole wait
};

// An advisory lock on a file, released when the value goes.
struct FileLock {
    int descriptor = -1;  // the locked file, owned; -1 when none is held
    FileLock() = default;
    ~FileLock();
    void release();  // lets go of the file now; nothing when none is held
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
};

// True when another holder has an flock on the file at path (its editor is
// running); false for a file nobody holds and for no file.
bool file_locked_elsewhere(const char* path);

// Takes an exclusive flock on the file at path into lock, waiting up to
// wait_ms while another holds it. A writer replaces a file by renaming a new
// one over it, so a lock won on a file no longer at the path is given up and
// taken again on the one there now.
FileLockStatus lock_file(const char* path, int wait_ms, FileLock& lock);
