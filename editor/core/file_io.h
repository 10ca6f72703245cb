// Reading files whole and writing them safely: the one place where the core
// (and so the editor's Save, tlbtool and its exports) touches the file system.
#pragma once
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// [SECTION] Reading

// Reads from the file's position to its end into bytes; false on a read error.
bool read_file_bytes(std::FILE* file, std::vector<uint8_t>& bytes);

enum FileReadStatus {
    FILE_READ = 0,    // bytes hold the whole file
    FILE_NOT_OPENED,  // it could not be opened
    FILE_NOT_READ,    // reading failed (a directory, an I/O error)
};

struct FileRead {
    FileReadStatus status;  // FILE_READ on success
    int error;              // errno of the call that failed, 0 when none did
    bool ok() const
    {
        return status == FILE_READ;
    }
};

// Opens path and reads it whole with read_file_bytes.
FileRead read_file_bytes(const char* path, std::vector<uint8_t>& bytes);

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
    std::string detail;      // "write-protected", "not a file", else empty
    int error;               // errno of the call that failed, 0 when none did
    bool ok() const
    {
        return status == FILE_WRITTEN;
    }
};

// Writes bytes as the file path names. A regular file (or a new one) is
// written to a temporary file beside it, synced, given the mode of the file it
// replaces (a new one 0666 less the umask) and renamed over it; through a
// symbolic link the linked file is replaced and the link kept. A character
// device or a pipe is written into instead; a block device and a
// write-protected file are refused. Ending signals are held meanwhile, so that
// no temporary file is left behind. On failure the old file is untouched.
FileWrite write_file_replacing(const char* path, std::span<const uint8_t> bytes);

// While alive, holds back interrupt, terminate, hang-up and quit, so that a
// temporary file is renamed or removed before they take effect.
struct HeldSignals {
    sigset_t previous;  // the mask to restore
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};
