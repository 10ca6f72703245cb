// File-system services for the toolkit on POSIX, and the places that stand
// for the file selector's eleven drive letters.
#include "toolkit/platform_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Provides directory services through the replaceable table fs_operations and works out which
// directories stand for the eleven places. Callers use the fs_ wrappers, which forward to the
// functions now in the table, the POSIX ones at load. For a mount place, posix_place_root reads
// the mounts table, has fs_parse_mount_points reduce it to a sorted list and picks an entry by
// position. A path that does not fit the caller's buffer is refused, not cut.
constexpr const char* MOUNTS_TABLE = "/proc/self/mounts";
constexpr int MOUNTS_TABLE_LIMIT = 1 << 20;  // a mounts table larger than this is cut

bool copy_bounded(char* buffer, int size, const char* text)
{
    size_t length = std::strlen(text);
    if (size <= 0 || length + 1 > static_cast<size_t>(size))
        return false;
    std::memcpy(buffer, text, length + 1);
    return true;
}

// A directory path with exactly one "/" at its end.
bool copy_with_slash(char* buffer, int size, const char* text)
{
    size_t length = std::strlen(text);
    // "/mnt/usb//" is measured back to the eight characters of "/mnt/usb" and gets one "/" again,
    // so it needs ten bytes with the terminator. A lone "/" stays as it is.
    while (length > 1 && text[length - 1] == '/')
        --length;
    bool add_slash = length == 0 || text[length - 1] != '/';
    size_t total = length + (add_slash ? 1 : 0);
    if (size <= 0 || total + 1 > static_cast<size_t>(size))
        return false;
    std::memcpy(buffer, text, length);
    if (add_slash)
        buffer[length] = '/';
    buffer[total] = '\0';
    return true;
}

int posix_change_directory(const char* path)
{
    return path && path[0] && chdir(path) == 0 ? 1 : 0;
}

int posix_get_directory(char* buffer, int size)
{
    if (size <= 0)
        return 0;
    if (!getcwd(buffer, static_cast<size_t>(size))) {
        buffer[0] = '\0';
        return 0;
    }
    return 1;
}

int posix_list_directory(const char* path, FsVisit visit, void* context)
{
    DIR* directory = opendir(path);
    if (!directory)
        return 0;
    int descriptor = dirfd(directory);
    while (dirent* item = readdir(directory)) {
        struct stat status;
        // The lookup is relative to the open directory, so the process's current directory does
        // not matter. Flags of 0 follow symbolic links: a link to a directory counts as one, and a
        // dangling link is still visited, with is_dir false. The name belongs to the directory
        // stream, so a visitor has to copy what it keeps.
        bool is_dir = fstatat(descriptor, item->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
        if (!visit(item->d_name, is_dir, context))
            break;
    }
    closedir(directory);
    return 1;
}

int posix_is_directory(const char* path)
{
    struct stat status;
    // X_OK on a directory is the permission to enter it; permission to list it is not tested.
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode) && access(path, X_OK) == 0 ? 1 : 0;
}

const char* home_directory()
{
    // A HOME that is not absolute is passed over for the user database. The result points into
    // storage the caller does not own, so it is copied at once.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : nullptr;
}

// The whole mounts table as text, at most MOUNTS_TABLE_LIMIT bytes.
std::vector<char> read_mounts_table()
{
    std::vector<char> text;
    FILE* file = std::fopen(MOUNTS_TABLE, "r");
    if (!file) {
        text.push_back('\0');
        return text;
    }
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && text.size() < MOUNTS_TABLE_LIMIT)
        text.insert(text.end(), chunk, chunk + got);
    std::fclose(file);
    text.push_back('\0');
    return text;
}

int posix_place_root(int place, char* buffer, int size)
{
    if (place == FS_PLACE_ROOT)
        return copy_bounded(buffer, size, "/") ? 1 : 0;
    if (place == FS_PLACE_HOME) {
        const char* home = home_directory();
        return home && copy_with_slash(buffer, size, home) ? 1 : 0;
    }
    if (place < FS_PLACE_FIRST_MOUNT || place >= FS_PLACE_COUNT)
        return 0;
    // Static storage keeps these 28672 bytes off the stack; each mount lookup overwrites them. The
    // table is read anew each time, so a new mount can shift the places sorted after it.
    static char points[FS_PLACE_COUNT - FS_PLACE_FIRST_MOUNT][FS_PATH_BYTES];
    std::vector<char> table = read_mounts_table();
    int count = fs_parse_mount_points(table.data(), points, FS_PLACE_COUNT - FS_PLACE_FIRST_MOUNT);
    int index = place - FS_PLACE_FIRST_MOUNT;
    return index < count && copy_bounded(buffer, size, points[index]) ? 1 : 0;
}

// One blank-separated field of the mounts table, octal escapes decoded.
const char* read_field(const char* cursor, std::vector<char>& field)
{
    field.clear();
    while (*cursor == ' ' || *cursor == '\t')
        ++cursor;
    while (*cursor && *cursor != ' ' && *cursor != '\t' && *cursor != '\n') {
        // A first digit of at most 3 keeps the value within one byte: \040 gives 0 * 64 + 4 * 8 +
        // 0 = 32, a space. The tests stop at the first mismatch, so they do not read past the
        // terminator.
        if (cursor[0] == '\\' && cursor[1] >= '0' && cursor[1] <= '3' && cursor[2] >= '0' && cursor[2] <= '7' &&
            cursor[3] >= '0' && cursor[3] <= '7') {
            field.push_back(static_cast<char>((cursor[1] - '0') * 64 + (cursor[2] - '0') * 8 + (cursor[3] - '0')));
            cursor += 4;
        } else {
            field.push_back(*cursor++);
        }
    }
    field.push_back('\0');
    return cursor;
}

bool is_browsable_mount(const char* point)
{
    for (const char* top : {"/media", "/mnt"}) {
        size_t length = std::strlen(top);
        // The character after the prefix has to end the component, so "/mnt2" is not taken for a
        // place under "/mnt".
        if (std::strncmp(point, top, length) == 0 && (point[length] == '\0' || point[length] == '/'))
            return true;
    }
    return false;
}

}  // namespace

const FsOperations fs_posix_operations = {
    posix_change_directory, posix_get_directory, posix_list_directory, posix_is_directory, posix_place_root,
};

FsOperations fs_operations = fs_posix_operations;

int fs_change_directory(const char* path)
{
    return fs_operations.change_directory(path);
}

int fs_get_directory(char* buffer, int size)
{
    if (fs_operations.get_directory(buffer, size))
        return 1;
    if (size > 0)
        buffer[0] = '\0';
    return 0;
}

int fs_list_directory(const char* path, FsVisit visit, void* context)
{
    return fs_operations.list_directory(path, visit, context);
}

int fs_is_directory(const char* path)
{
    return fs_operations.is_directory(path);
}

int fs_place_root(int place, char* buffer, int size)
{
    // A replacement place_root therefore sees only places 0 to 10.
    if (place < 0 || place >= FS_PLACE_COUNT)
        return 0;
    return fs_operations.place_root(place, buffer, size);
}

int fs_parse_mount_points(const char* table, char (*points)[FS_PATH_BYTES], int capacity)
{
    std::vector<std::vector<char>> found;
    std::vector<char> device;
    std::vector<char> point;
    const char* cursor = table;
    while (*cursor) {
        cursor = read_field(cursor, device);
        // The second field is the mount point. read_field stops before the newline, so a short
        // line gives an empty point instead of taking text from the next line.
        cursor = read_field(cursor, point);
        while (*cursor && *cursor != '\n')
            ++cursor;
        if (*cursor == '\n')
            ++cursor;
        if (!is_browsable_mount(point.data()))
            continue;
        std::vector<char> directory(point.size() + 1);
        if (!copy_with_slash(directory.data(), static_cast<int>(directory.size()), point.data()))
            continue;
        // Bytes after the terminator are dropped so that equal paths compare equal in std::unique,
        // which also needs the sort before it. Points "/mnt/b", "/mnt/a" and "/mnt/b" end as
        // "/mnt/a/" and "/mnt/b/", count 2.
        directory.resize(std::strlen(directory.data()) + 1);
        if (directory.size() > FS_PATH_BYTES)
            continue;
        found.push_back(directory);
    }
    std::sort(found.begin(), found.end(), [](const std::vector<char>& a, const std::vector<char>& b) {
        return std::strcmp(a.data(), b.data()) < 0;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    int count = std::min(capacity, static_cast<int>(found.size()));
    for (int i = 0; i < count; ++i)
        std::memcpy(points[i], found[i].data(), found[i].size());
    return count;
}
