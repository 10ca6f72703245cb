// The file selector: directory reading, sorting and filtering, the list rows,
// the extension and place buttons, and the modal dialog that ties them together.
#include "toolkit/fsel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/input.h"
#include "toolkit/alert.h"
#include "toolkit/draw.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/platform_fs.h"
#include "toolkit/wait.h"

// Only the first fsel_total slots hold entries of the directory last read. Once sorted, slots 0 to
// fsel_dir_count - 1 are the directories and the files follow. The slots are overwritten by the
// next read, so references into them do not survive fsel_read_directory.
std::array<FselEntry, FSEL_MAX_ENTRIES> fsel_entries;
int16_t fsel_total = 0;
int16_t fsel_dir_count = 0;
// Indexes into fsel_entries of what passes the name mask, in display order. Sorting makes them
// stale, so fsel_filter has to run after each sort.
std::array<int16_t, FSEL_MAX_ENTRIES> fsel_listed;
int16_t fsel_listed_count = 0;
// Position in fsel_listed, not in fsel_entries, of the entry shown in the first row.
int16_t fsel_top = 0;

namespace {

// The selector works on these while no dialog is open; ui_file_select swaps in the caller's
// buffers and puts these back before it returns.
char own_path[FSEL_PATH_BYTES] = "/";
char own_name[FSEL_NAME_BYTES] = "*";

// Texts the tree's rows, extension buttons and title point at.
char row_texts[FSEL_ROW_COUNT][FSEL_ROW_CHARS + 1];
// Kept in order of use: fsel_remember_ext moves the latest extension to the front.
char ext_texts[FSEL_EXT_COUNT][FSEL_EXT_CHARS + 1] = {"c  ", "h  ", "txt", "doc", "pcx"};
char title_text[FSEL_TITLE_CHARS + 1];
// The tree whose strings already point at the buffers above; prepare_tree does its work again only
// when a different tree is installed.
const UiObject* prepared_tree = nullptr;

// The places behind the drive buttons, fixed by fsel_setup_drives.
char place_roots[FS_PLACE_COUNT][FS_PATH_BYTES];
bool place_known[FS_PLACE_COUNT];
// Index of the highlighted place button, -1 for none. It must change together with the highlight,
// because select_drive_for_path returns early when the index is unchanged.
int selected_drive = -1;

// ---------------------------------------------------------------------------
// [SECTION] Small text helpers
// ---------------------------------------------------------------------------

bool copy_bounded(char* buffer, size_t size, const char* text)
{
    // The extra 1 is the terminator: with size 4, "abc" fits and "abcd" is refused. A refusal
    // leaves the buffer as it was.
    size_t length = std::strlen(text);
    if (length + 1 > size)
        return false;
    std::memcpy(buffer, text, length + 1);
    return true;
}

// Copies at most size - 1 characters, always terminated.
void copy_cut(char* buffer, size_t size, const char* text)
{
    // size must be at least 1, since size - 1 is unsigned and would wrap at 0.
    size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

bool ends_with_slash(const char* path)
{
    size_t length = std::strlen(path);
    return length > 0 && path[length - 1] == '/';
}

// ---------------------------------------------------------------------------
// [SECTION] The tree's own buffers
// ---------------------------------------------------------------------------

UiObject* tree()
{
    return ui_fsel_tree;
}

// Points the rows, extension buttons and title at the selector's buffers.
// Returns false when the toolkit's trees are not installed.
bool prepare_tree()
{
    UiObject* t = tree();
    if (!t)
        return false;
    // Running the rest twice on one tree would blank the filled rows and copy title_text onto
    // itself.
    if (prepared_tree == t)
        return true;
    for (int k = 0; k < FSEL_ROW_COUNT; ++k) {
        std::memset(row_texts[k], ' ', FSEL_ROW_CHARS);
        row_texts[k][FSEL_ROW_CHARS] = '\0';
        t[FSEL_OBJ_ROW0 + k].spec.string = row_texts[k];
    }
    for (int k = 0; k < FSEL_EXT_COUNT; ++k)
        t[FSEL_OBJ_EXT0 + k].spec.string = ext_texts[k];
    // The tree's own title is copied before its pointer is replaced, so it stays visible until
    // set_title writes another.
    copy_cut(title_text, sizeof title_text, t[FSEL_OBJ_TITLE].spec.string ? t[FSEL_OBJ_TITLE].spec.string : "");
    t[FSEL_OBJ_TITLE].spec.string = title_text;
    prepared_tree = t;
    // A fresh tree has its own drive buttons to set up.
    fsel_drives_tested = false;
    selected_drive = -1;
    return true;
}

void redraw(int index, int depth)
{
    if (tree())
        ui_redraw_object(tree(), index, depth);
}

// Remembering one extension can shift the texts of several buttons, so the whole row is drawn
// again.
void redraw_ext_buttons()
{
    for (int k = 0; k < FSEL_EXT_COUNT; ++k)
        redraw(FSEL_OBJ_EXT0 + k, 1);
}

void remember_and_show(const char* mask)
{
    if (fsel_remember_ext(mask))
        redraw_ext_buttons();
}

// ---------------------------------------------------------------------------
// [SECTION] Reading a directory
// ---------------------------------------------------------------------------

bool collect_entry(const char* name, bool is_dir, void*)
{
    // Leaves out ".", ".." and names that start with a dot. It also means a dot found below is
    // never the first character, so the name part is not empty.
    if (name[0] == '.')
        return true;
    if (fsel_total >= FSEL_MAX_ENTRIES)
        return false;
    FselEntry& entry = fsel_entries[fsel_total];
    // The last dot splits the name: "archive.tar.gz" is stored as "archive.tar" and "gz". has_dot
    // keeps "notes." apart from "notes", as both have an empty extension.
    const char* dot = std::strrchr(name, '.');
    if (dot) {
        size_t base = std::min(static_cast<size_t>(dot - name), static_cast<size_t>(FSEL_ENTRY_BYTES - 1));
        std::memcpy(entry.name, name, base);
        entry.name[base] = '\0';
        copy_cut(entry.ext, sizeof entry.ext, dot + 1);
    } else {
        copy_cut(entry.name, sizeof entry.name, name);
        entry.ext[0] = '\0';
    }
    entry.is_dir = is_dir ? 1 : 0;
    entry.has_dot = dot ? 1 : 0;
    ++fsel_total;
    // Already false when the last slot has just been filled, not only on the entry after it.
    return fsel_total < FSEL_MAX_ENTRIES;
}

// Directories come first, which the counting loop in fsel_read_directory and the index test in
// choose_row rely on. Then name and extension decide by byte value, so "Z" sorts before "a"; on a
// full tie the name without a dot goes first.
bool entry_before(const FselEntry& a, const FselEntry& b)
{
    if (a.is_dir != b.is_dir)
        return a.is_dir > b.is_dir;
    int order = std::strcmp(a.name, b.name);
    if (order != 0)
        return order < 0;
    order = std::strcmp(a.ext, b.ext);
    if (order != 0)
        return order < 0;
    return a.has_dot < b.has_dot;
}

// Enters fsel_path and reads it; cut back one component at a time while the
// directory cannot be entered or read.
bool enter_and_list()
{
    for (;;) {
        // Each attempt starts from zero, so entries collected by a listing that failed halfway are
        // dropped.
        fsel_total = 0;
        if (fs_change_directory(fsel_path) && fs_list_directory(fsel_path, collect_entry, nullptr))
            return true;
        // An unreadable "/usr/share/x/" is retried as "/usr/share/", "/usr/" and then "/". The
        // loop ends because each cut shortens the path.
        if (!fsel_cut_last_component(fsel_path))
            break;
    }
    fsel_total = 0;
    // "/" itself has just failed in the loop, so another try is pointless. Any other path left
    // here had no slash to cut at, and the root is tried in its place.
    if (std::strcmp(fsel_path, "/") == 0)
        return false;
    std::strcpy(fsel_path, "/");
    return fs_change_directory(fsel_path) && fs_list_directory(fsel_path, collect_entry, nullptr);
}

// ---------------------------------------------------------------------------
// [SECTION] Place ("drive") buttons
// ---------------------------------------------------------------------------

bool place_is_prefix(const char* root, const char* path)
{
    size_t length = std::strlen(root);
    if (std::strncmp(root, path, length) == 0)
        return true;
    // Lets the root "/usr/" also match the path "/usr", which lacks the final slash. The length >
    // 1 test keeps the root "/" from matching an empty path.
    return length > 1 && std::strlen(path) == length - 1 && std::strncmp(root, path, length - 1) == 0;
}

// Highlights the place button of the path shown.
void select_drive_for_path(int redraw_mode)
{
    UiObject* t = tree();
    if (!t)
        return;
    int drive = fsel_place_for_path(fsel_path);
    if (drive == selected_drive)
        return;
    if (selected_drive >= 0) {
        ui_set_highlight(t, FSEL_OBJ_DRIVE0 + selected_drive, 0);
        if (redraw_mode == FSEL_REDRAW)
            redraw(FSEL_OBJ_DRIVE0 + selected_drive, 1);
    }
    selected_drive = drive;
    if (drive >= 0) {
        ui_set_highlight(t, FSEL_OBJ_DRIVE0 + drive, 1);
        if (redraw_mode == FSEL_REDRAW)
            redraw(FSEL_OBJ_DRIVE0 + drive, 1);
    }
}

// Reads the directory and shows it: the path, the list, the place button.
void show_directory()
{
    // The order matters: reading may cut fsel_path back to a directory that opens, and the place
    // button must follow the path that was really read.
    fsel_read_directory(FSEL_REDRAW);
    select_drive_for_path(FSEL_REDRAW);
    fsel_refresh(FSEL_REDRAW);
}

// After the name changed: filter again and keep the top inside the list.
void show_filtered()
{
    fsel_filter();
    if (fsel_top >= fsel_listed_count)
        fsel_top = 0;
    fsel_refresh(FSEL_REDRAW);
}

// ---------------------------------------------------------------------------
// [SECTION] The dialog's actions
// ---------------------------------------------------------------------------

enum class Outcome { stay, accept, cancel };

// Handles a click on a list row: a directory is entered, a file goes into the name field. Rows
// below the last listed entry do nothing.
Outcome choose_row(int object, int16_t buttons, int* last_file_row)
{
    int i = fsel_top + object - FSEL_OBJ_ROW0;
    if (i >= fsel_listed_count)
        return Outcome::stay;
    const FselEntry& entry = fsel_entries[fsel_listed[i]];
    char whole[FSEL_ENTRY_BYTES * 2];
    fsel_entry_full_name(entry, whole, sizeof whole);
    // fsel_filter lists the directories first and unfiltered, so a list position below
    // fsel_dir_count is a directory.
    if (i < fsel_dir_count) {
        size_t length = std::strlen(fsel_path);
        bool slash = !ends_with_slash(fsel_path);
        // Counts the joining slash, the trailing slash and the terminator. "/usr" plus "lib" needs
        // 4 + 1 + 3 + 1 + 1 = 10 bytes for "/usr/lib/". The check comes first so that a refusal
        // leaves fsel_path untouched.
        if (length + (slash ? 1 : 0) + std::strlen(whole) + 1 + 1 > FSEL_PATH_BYTES) {
            ui_alert_text("The path would be|too long");
            return Outcome::stay;
        }
        if (slash)
            std::strcat(fsel_path, "/");
        std::strcat(fsel_path, whole);
        std::strcat(fsel_path, "/");
        show_directory();
        return Outcome::stay;
    }
    if (!copy_bounded(fsel_name, FSEL_NAME_BYTES, whole)) {
        ui_alert_text("The file name is|too long");
        return Outcome::stay;
    }
    remember_and_show(fsel_name);
    // The first choice of a file row only fills in the name and notes the row; choosing that row
    // again accepts. A buttons value of exactly 2 accepts at once.
    if (object == *last_file_row || buttons == 2)
        return Outcome::accept;
    redraw(FSEL_OBJ_NAME, 1);
    *last_file_row = object;
    return Outcome::stay;
}

// Compares the fields with the copies taken before the form ran. Edited text is applied to the
// list first and the dialog stays, so typing "*.txt" filters and a second OK without edits
// accepts.
Outcome choose_select(const char* path_before, const char* name_before)
{
    bool path_changed = std::strcmp(path_before, fsel_path) != 0;
    bool name_changed = std::strcmp(name_before, fsel_name) != 0;
    if (!path_changed && !name_changed)
        return Outcome::accept;
    // A changed path takes care of a changed name too, because reading the directory filters by
    // the current fsel_name.
    if (path_changed) {
        fsel_normalize_path();
        show_directory();
        return Outcome::stay;
    }
    remember_and_show(fsel_name);
    show_filtered();
    return Outcome::stay;
}

void choose_parent()
{
    // At "/" there is nothing to cut, so the directory is not read again.
    if (fsel_cut_last_component(fsel_path))
        show_directory();
}

void choose_extension(int object)
{
    const char* text = tree()[object].spec.string ? tree()[object].spec.string : "*";
    // The mask is built before remember_and_show, which moves the button texts that text may point
    // into.
    std::snprintf(fsel_name, FSEL_NAME_BYTES, "*.%s", text);
    redraw(FSEL_OBJ_NAME, 1);
    remember_and_show(fsel_name);
    show_filtered();
}

void choose_drive(int object)
{
    int drive = object - FSEL_OBJ_DRIVE0;
    if (!place_known[drive])
        return;
    if (selected_drive >= 0) {
        ui_set_highlight(tree(), FSEL_OBJ_DRIVE0 + selected_drive, 0);
        redraw(FSEL_OBJ_DRIVE0 + selected_drive, 1);
    }
    // Set before the directory is read. If that place cannot be opened and the path is cut back,
    // select_drive_for_path moves the highlight to the place that fits.
    selected_drive = drive;
    ui_set_highlight(tree(), object, 1);
    redraw(object, 1);
    copy_cut(fsel_path, FSEL_PATH_BYTES, place_roots[drive]);
    show_directory();
}

// Writes the title into object 1, centred in the dialog's 320-pixel span.
void set_title(const char* title)
{
    copy_cut(title_text, sizeof title_text, title ? title : "");
    UiObject& object = tree()[FSEL_OBJ_TITLE];
    object.spec.string = title_text;
    object.w = static_cast<uint16_t>(8 * std::strlen(title_text));
    // Characters count as 8 pixels wide: a title of 10 gives w = 80 and x = 160 - 40 = 120.
    object.x = static_cast<int16_t>(160 - object.w / 2);
}

}  // namespace

// Whatever this points at must hold FSEL_PATH_BYTES, because the path is extended in place;
// fsel_name likewise needs FSEL_NAME_BYTES.
char* fsel_path = own_path;
char* fsel_name = own_name;
bool fsel_drives_tested = false;

// ---------------------------------------------------------------------------
// [SECTION] Internal operations
// ---------------------------------------------------------------------------

int fsel_drive_exists(int drive)
{
    char root[FS_PATH_BYTES];
    return fs_place_root(drive, root, sizeof root) && fs_is_directory(root) ? 1 : 0;
}

// Records which places exist and enables only their buttons. Without a tree the places are still
// recorded. The highlights are cleared to agree with selected_drive = -1.
int fsel_setup_drives()
{
    UiObject* t = tree();
    selected_drive = -1;
    for (int d = 0; d < FSEL_DRIVE_COUNT; ++d) {
        place_known[d] = fsel_drive_exists(d) && fs_place_root(d, place_roots[d], FS_PATH_BYTES);
        if (!place_known[d])
            place_roots[d][0] = '\0';
        if (!t)
            continue;
        ui_set_highlight(t, FSEL_OBJ_DRIVE0 + d, 0);
        ui_set_enabled(t, FSEL_OBJ_DRIVE0 + d, place_known[d] ? 1 : 0);
    }
    fsel_drives_tested = true;
    return 1;
}

// The longest matching root wins: with "/" and "/usr/" known, "/usr/lib/" belongs to "/usr/".
// Equal lengths keep the lower index, and -1 means that no known place contains the path.
int fsel_place_for_path(const char* path)
{
    int best = -1;
    size_t best_length = 0;
    for (int d = 0; d < FSEL_DRIVE_COUNT; ++d) {
        if (!place_known[d])
            continue;
        size_t length = std::strlen(place_roots[d]);
        if (length > best_length && place_is_prefix(place_roots[d], path)) {
            best = d;
            best_length = length;
        }
    }
    return best;
}

// Reads fsel_path, sorts, counts the directories and filters, in that order, since each step uses
// the result of the one before. It also moves the process's working directory. Returns 0 when not
// even the root could be listed; the list is shown from its top in either case.
int fsel_read_directory(int redraw_mode)
{
    gx_mouse_control(MOUSE_BUSY, nullptr);
    if (fsel_path[0] != '/')
        fsel_normalize_path();
    bool listed = enter_and_list();
    // The trailing slash is added only if it fits with the terminator; code that appends to the
    // path therefore still checks for it.
    if (listed && !ends_with_slash(fsel_path) && std::strlen(fsel_path) + 1 < FSEL_PATH_BYTES)
        std::strcat(fsel_path, "/");
    fsel_top = 0;
    std::sort(fsel_entries.begin(), fsel_entries.begin() + fsel_total, entry_before);
    fsel_dir_count = 0;
    while (fsel_dir_count < fsel_total && fsel_entries[fsel_dir_count].is_dir)
        ++fsel_dir_count;
    fsel_filter();
    if (redraw_mode == FSEL_REDRAW) {
        ui_draw_edit_cursor(0);
        redraw(FSEL_OBJ_PATH, 1);
    }
    gx_mouse_control(MOUSE_ARROW, nullptr);
    return listed ? 1 : 0;
}

// Splits the mask at its last dot, as collect_entry splits names, and matches both parts
// separately. "*.txt" becomes "*" and "txt". A mask without a dot accepts only files whose
// extension is empty.
void fsel_filter()
{
    char mask[FSEL_NAME_BYTES];
    // Works on a copy because the dot is overwritten below, while fsel_name is the text the user
    // sees and edits.
    copy_cut(mask, sizeof mask, fsel_name);
    char* dot = std::strrchr(mask, '.');
    const char* ext_pattern = nullptr;
    if (dot) {
        *dot = '\0';
        ext_pattern = dot + 1;
    }
    int16_t count = 0;
    // Directories skip the mask, so the user can still move through the tree whatever filter is
    // set.
    for (int16_t i = 0; i < fsel_dir_count; ++i)
        fsel_listed[count++] = i;
    for (int16_t i = fsel_dir_count; i < fsel_total; ++i) {
        const FselEntry& entry = fsel_entries[i];
        if (!fsel_match(mask, entry.name))
            continue;
        bool ext_passes = ext_pattern ? fsel_match(ext_pattern, entry.ext) : entry.ext[0] == '\0';
        if (ext_passes)
            fsel_listed[count++] = i;
    }
    fsel_listed_count = count;
}

// "?" stands for one character. "*" accepts the rest of the text, and the pattern after it is not
// looked at. The end of the text is tested before "*", so "*" needs at least one character to
// match.
int fsel_match(const char* pattern, const char* text)
{
    for (;; ++pattern, ++text) {
        if (*pattern == '\0')
            return *text == '\0' ? 1 : 0;
        if (*text == '\0')
            return 0;
        if (*pattern == '*')
            return 1;
        if (*pattern != '?' && *pattern != *text)
            return 0;
    }
}

void fsel_refresh(int redraw_mode)
{
    UiObject* t = tree();
    if (!prepare_tree())
        return;
    ui_set_enabled(t, FSEL_OBJ_BACK, fsel_top > 0);
    // On only when entries follow the visible page; a list that exactly fills the rows leaves it
    // off.
    ui_set_enabled(t, FSEL_OBJ_ON, fsel_top < fsel_listed_count - FSEL_ROW_COUNT);
    for (int k = 0; k < FSEL_ROW_COUNT; ++k) {
        // Rows past the end of the list get no call to fsel_format_row, so blanking first removes
        // what they showed before.
        std::memset(row_texts[k], ' ', FSEL_ROW_CHARS);
        row_texts[k][FSEL_ROW_CHARS] = '\0';
        if (fsel_top + k < fsel_listed_count)
            fsel_format_row(fsel_top + k, FSEL_OBJ_ROW0 + k);
    }
    if (redraw_mode == FSEL_REDRAW) {
        redraw(FSEL_OBJ_LIST, 2);
        redraw(FSEL_OBJ_BACK, 1);
        redraw(FSEL_OBJ_ON, 1);
    }
}

int fsel_drawable_text(const char* text, char* out, int size)
{
    if (size <= 0)
        return 0;
    int length = 0;
    const auto* c = reinterpret_cast<const unsigned char*>(text);
    while (*c != 0 && length < size - 1) {
        if (*c >= 0x20 && *c < 0x7F) {
            out[length++] = static_cast<char>(*c++);
            continue;
        }
        // a lead byte and the continuation bytes after it are one character
        const int continuations = *c >= 0xF0 && *c < 0xF8 ? 3 : *c >= 0xE0 && *c < 0xF0 ? 2 : *c >= 0xC0 ? 1 : 0;
        ++c;
        for (int k = 0; k < continuations && (*c & 0xC0) == 0x80; ++k)
            ++c;
        out[length++] = UI_UNDRAWABLE_MARK;
    }
    out[length] = '\0';
    return length;
}

void fsel_format_row(int i, int row)
{
    if (!prepare_tree() || i < 0 || i >= fsel_listed_count)
        return;
    int k = row - FSEL_OBJ_ROW0;
    if (k < 0 || k >= FSEL_ROW_COUNT)
        return;
    const FselEntry& entry = fsel_entries[fsel_listed[i]];
    tree()[row].colors = static_cast<uint8_t>(entry.is_dir + 1);
    char* text = row_texts[k];
    char name[FSEL_ENTRY_BYTES], ext[FSEL_ENTRY_BYTES];
    const size_t name_length = static_cast<size_t>(fsel_drawable_text(entry.name, name, sizeof name));
    const size_t ext_length = static_cast<size_t>(fsel_drawable_text(entry.ext, ext, sizeof ext));
    size_t length = 0;
    auto append = [&](const char* part, size_t count) {
        std::memcpy(text + length, part, count);
        length += count;
    };
    if (ext_length == 0) {
        append(name, std::min(name_length, static_cast<size_t>(FSEL_ROW_CHARS)));
    } else if (name_length + ext_length < FSEL_ROW_CHARS) {
        append(name, name_length);
        append(".", 1);
        append(ext, ext_length);
    } else if (ext_length < FSEL_ROW_CHARS - 1) {
        append(name, FSEL_ROW_CHARS - 1 - ext_length);
        append("~", 1);
        append(ext, ext_length);
    } else {
        // An extension too long to keep whole: the start of the whole name, then "~".
        char whole[FSEL_ENTRY_BYTES * 2], drawable[FSEL_ENTRY_BYTES * 2];
        fsel_entry_full_name(entry, whole, sizeof whole);
        fsel_drawable_text(whole, drawable, sizeof drawable);
        append(drawable, FSEL_ROW_CHARS - 1);
        append("~", 1);
    }
    text[length] = '\0';
}

// Makes fsel_path absolute with forward slashes. A relative path is joined to the working
// directory, so "lib" under "/usr" becomes "/usr/lib". Components such as ".." are kept as typed.
void fsel_normalize_path()
{
    for (char* c = fsel_path; *c; ++c)
        if (*c == '\\')
            *c = '/';
    if (fsel_path[0] == '/')
        return;
    char whole[FS_PATH_BYTES + FSEL_PATH_BYTES];
    if (!fs_get_directory(whole, FS_PATH_BYTES))
        std::strcpy(whole, "/");
    if (!ends_with_slash(whole))
        std::strcat(whole, "/");
    std::strcat(whole, fsel_path);
    // The joined path can be longer than fsel_path allows, so components are dropped from its end
    // until it fits; with nothing left to cut it becomes "/".
    while (std::strlen(whole) >= FSEL_PATH_BYTES)
        if (!fsel_cut_last_component(whole))
            std::strcpy(whole, "/");
    std::strcpy(fsel_path, whole);
}

// Moves the mask's extension to the first button. Returns false, changing nothing, for a mask with
// no dot, an empty extension or one that starts with "*".
bool fsel_remember_ext(const char* mask)
{
    const char* dot = std::strrchr(mask, '.');
    if (!dot || dot[1] == '\0' || dot[1] == '*')
        return false;
    char ext[FSEL_EXT_CHARS + 1];
    if (std::strlen(dot + 1) > FSEL_EXT_CHARS)
        std::snprintf(ext, sizeof ext, "%.2s*", dot + 1);
    else
        copy_cut(ext, sizeof ext, dot + 1);
    // An extension already on a button frees its own slot, so no text appears twice; otherwise the
    // last one drops out. Remembering "doc" as fourth of c, h, txt, doc, pcx gives doc, c, h, txt,
    // pcx.
    int freed = FSEL_EXT_COUNT - 1;
    for (int k = 0; k < FSEL_EXT_COUNT; ++k)
        if (std::strcmp(ext_texts[k], ext) == 0) {
            freed = k;
            break;
        }
    for (int k = freed; k > 0; --k)
        std::memcpy(ext_texts[k], ext_texts[k - 1], sizeof ext_texts[k]);
    std::memcpy(ext_texts[0], ext, sizeof ext);
    return true;
}

bool fsel_cut_last_component(char* path)
{
    size_t length = std::strlen(path);
    if (length <= 1)
        return false;
    // The search starts before the final character, so a trailing slash does not count:
    // "/usr/lib/" becomes "/usr/" and "/usr" becomes "/". A path with no earlier slash is left
    // unchanged.
    for (size_t i = length - 1; i-- > 0;)
        if (path[i] == '/') {
            path[i + 1] = '\0';
            return true;
        }
    return false;
}

char* fsel_entry_full_name(const FselEntry& entry, char* out, int size)
{
    if (size <= 0)
        return out;
    // Puts back the dot that collect_entry removed, also for a name ending in one. A result longer
    // than size - 1 is cut.
    int written = entry.has_dot ? std::snprintf(out, static_cast<size_t>(size), "%s.%s", entry.name, entry.ext)
                                : std::snprintf(out, static_cast<size_t>(size), "%s", entry.name);
    if (written < 0)
        out[0] = '\0';  // callers compare lengths against their buffers themselves
    return out;
}

const char* fsel_ext_button_text(int k)
{
    return k >= 0 && k < FSEL_EXT_COUNT ? ext_texts[k] : "";
}

// ---------------------------------------------------------------------------
// [SECTION] The dialog
// ---------------------------------------------------------------------------

int ui_fsel_set_ext(const char* ext)
{
    prepare_tree();  // the buttons show the list from the start
    char mask[FSEL_NAME_BYTES];
    // Wraps the extension in a mask so that fsel_remember_ext applies its usual rules; null or
    // empty gives "*.", which it ignores.
    std::snprintf(mask, sizeof mask, "*.%s", ext ? ext : "");
    fsel_remember_ext(mask);
    return 1;
}

// Runs the selector on the caller's own buffers, which must hold FSEL_PATH_BYTES and
// FSEL_NAME_BYTES. Edits go straight into them, so they can be changed even after a cancel. The
// return value is 0 only when there is no tree; *ok tells whether a file was accepted.
int ui_file_select(char* path, char* name, int16_t* ok, const char* title)
{
    *ok = 0;
    if (!prepare_tree())
        return 0;
    UiObject* t = tree();
    if (!fsel_drives_tested)
        fsel_setup_drives();

    set_title(title);
    path[FSEL_PATH_BYTES - 1] = '\0';
    name[FSEL_NAME_BYTES - 1] = '\0';
    if (name[0] == '\0')
        std::strcpy(name, "*");
    fsel_path = path;
    fsel_name = name;
    t[FSEL_OBJ_PATH].spec.field->text = path;
    t[FSEL_OBJ_NAME].spec.field->text = name;
    fsel_remember_ext(name);

    static char starting_directory[FS_PATH_BYTES];
    // Must be taken before the first fsel_read_directory, which changes the working directory.
    bool have_start = fs_get_directory(starting_directory, sizeof starting_directory) != 0;
    fsel_normalize_path();

    int16_t x = 0;
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
    ui_form_center(t, &x, &y, &w, &h);
    // The screen is saved before anything is drawn. The three steps below fill in the tree without
    // drawing, so the dialog then appears in one go.
    ui_form_dial(0, 0, 0, 0, 0, x, y, w, h);
    fsel_read_directory(FSEL_NO_REDRAW);
    select_drive_for_path(FSEL_NO_REDRAW);
    fsel_refresh(FSEL_NO_REDRAW);
    ui_redraw_object(t, FSEL_OBJ_ROOT, 8);

    int last_file_row = -1;
    Outcome outcome = Outcome::stay;
    while (outcome == Outcome::stay) {
        char path_before[FSEL_PATH_BYTES];
        char name_before[FSEL_NAME_BYTES];
        // Fresh copies each round let choose_select tell text typed in this run of the form from
        // text already applied.
        std::memcpy(path_before, path, FSEL_PATH_BYTES);
        std::memcpy(name_before, name, FSEL_NAME_BYTES);

        int o = ui_form_run_escape(t, FSEL_OBJ_NAME, FSEL_OBJ_CANCEL);
        if (o >= 0 && o < FSEL_OBJ_ON + 1)
            ui_set_highlight(t, o, 0);
        // the buttons of the press that ended the form: a tap is over by the next poll
        const int16_t buttons = static_cast<int16_t>(poll_buttons & 3);
        // Tested before the chosen object, so a quit request ends the dialog whatever o holds.
        if (ui_wait_quit_seen()) {
            outcome = Outcome::cancel;
        } else if (o >= FSEL_OBJ_ROW0 && o < FSEL_OBJ_ROW0 + FSEL_ROW_COUNT) {
            outcome = choose_row(o, buttons, &last_file_row);
        } else if (o == FSEL_OBJ_BACK) {
            if (fsel_top > 0) {
                // fsel_top moves from 0 in whole pages, so a step back from a later page does not
                // go below 0.
                fsel_top = static_cast<int16_t>(fsel_top - FSEL_ROW_COUNT);
                fsel_refresh(FSEL_REDRAW);
            }
        } else if (o == FSEL_OBJ_ON) {
            if (fsel_top < fsel_listed_count - FSEL_ROW_COUNT) {
                fsel_top = static_cast<int16_t>(fsel_top + FSEL_ROW_COUNT);
                fsel_refresh(FSEL_REDRAW);
            }
        } else if (o == FSEL_OBJ_CANCEL) {
            outcome = Outcome::cancel;
        } else if (o == FSEL_OBJ_OK) {
            outcome = choose_select(path_before, name_before);
        } else if (o == FSEL_OBJ_PARENT) {
            choose_parent();
        } else if (o >= FSEL_OBJ_ALL_FILES && o < FSEL_OBJ_EXT0 + FSEL_EXT_COUNT) {
            choose_extension(o);
        } else if (o >= FSEL_OBJ_DRIVE0 && o < FSEL_OBJ_DRIVE0 + FSEL_DRIVE_COUNT) {
            choose_drive(o);
        }
    }
    *ok = outcome == Outcome::accept ? 1 : 0;

    // Any mode of 2 or more restores the saved screen; this pairs with the save made before the
    // dialog was drawn.
    ui_form_dial(3, 0, 0, 0, 0, x, y, w, h);
    if (have_start)
        fs_change_directory(starting_directory);
    // The globals and the tree's text fields must let go of the caller's buffers, which may not
    // exist after the return.
    fsel_path = own_path;
    fsel_name = own_name;
    t[FSEL_OBJ_PATH].spec.field->text = own_path;
    t[FSEL_OBJ_NAME].spec.field->text = own_name;
    return 1;
}
