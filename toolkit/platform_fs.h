// The few file-system services the toolkit needs, on POSIX: the current
// directory, listing a directory, a file's status, and the places that stand
// for the file selector's drive letters.
#pragma once

#include <cstdint>

constexpr int FS_PLACE_COUNT = 11;       // places "A".."K"
constexpr int FS_PLACE_HOME = 3;         // "D": the user's home directory
constexpr int FS_PLACE_ROOT = 2;         // "C": the filesystem root "/"
constexpr int FS_PLACE_FIRST_MOUNT = 4;  // "E".."K": mounts under /media and /mnt, sorted
constexpr int FS_PATH_BYTES = 4096;      // longest path the layer handles, terminator included

// Called for each name of a listing; returning false stops the listing.
using FsVisit = bool (*)(const char* name, bool is_dir, void* context);

// The services, replaceable as a whole (tests simulate unreadable or missing
// directories, and a chosen set of mounts, through it).
struct FsOperations {
    int (*change_directory)(const char* path);  // 1 when the process's current directory is now path, else 0
    int (*get_directory)(
        char* buffer,
        int size);  // writes the absolute current directory (no trailing "/" except "/"); 1, or 0 when it does not fit
    int (*list_directory)(
        const char* path, FsVisit visit,
        void* context);  // visits every name (".", ".." included) with its status; 1, or 0 when it cannot be read
    int (*is_directory)(const char* path);  // 1 when path names a directory that can be entered
    int (*place_root)(int place, char* buffer,
                      int size);  // writes the place's root path ending in "/"; 1, or 0 when the place does not exist
};

extern FsOperations fs_operations;              // the services in use; POSIX ones at load
extern const FsOperations fs_posix_operations;  // the POSIX services

int fs_change_directory(const char* path);     // through fs_operations; 0 on failure
int fs_get_directory(char* buffer, int size);  // through fs_operations; 0 (buffer "") on failure
int fs_list_directory(const char* path, FsVisit visit,
                      void* context);                  // through fs_operations; 0 when it cannot be read
int fs_is_directory(const char* path);                 // through fs_operations
int fs_place_root(int place, char* buffer, int size);  // through fs_operations; 0 when the place does not exist

// Collects the mount points under /media and /mnt from the text of a mounts
// table (fields separated by blanks, octal escapes such as \040 decoded),
// sorted byte-wise, without duplicates; writes at most capacity of them, each
// ending in "/", into points (FS_PATH_BYTES each). Returns how many.
int fs_parse_mount_points(const char* table, char (*points)[FS_PATH_BYTES], int capacity);
