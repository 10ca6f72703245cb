// The file selector: a modal dialog listing a directory's subdirectories and
// matching files, with path and name fields, scrolling, a parent button, five
// remembered extensions and eleven place ("drive") buttons.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/resource.h"

constexpr int FSEL_MAX_ENTRIES = 640;  // entries of one directory that are read
constexpr int FSEL_PATH_BYTES = 256;   // caller's path buffer, terminator included
constexpr int FSEL_NAME_BYTES = 128;   // caller's name buffer, terminator included
constexpr int FSEL_ROW_CHARS = 18;     // characters a list row shows
constexpr int FSEL_ENTRY_BYTES = 256;  // whole base name or extension of an entry, terminator included
constexpr int FSEL_EXT_CHARS = 3;      // characters an extension button shows
constexpr int FSEL_TITLE_CHARS = 39;   // characters of the caller's title shown

// One directory entry. Whole names are kept; only the rows shorten them.
struct FselEntry {
    char name[FSEL_ENTRY_BYTES];  // the part before the last ".", terminated
    char ext[FSEL_ENTRY_BYTES];   // the part after the last ".", empty when there is none
    int16_t is_dir;               // 1 for a directory, 0 for a file
    int16_t has_dot;              // 1 when the name had a "." (so "name." keeps its dot)
};

enum : int {
    FSEL_NO_REDRAW = 0,  // change the tree only
    FSEL_REDRAW = 1,     // also draw what changed
};

extern std::array<FselEntry, FSEL_MAX_ENTRIES> fsel_entries;  // subdirectories first, then files
extern int16_t fsel_total;                                    // entries read, 0..640
extern int16_t fsel_dir_count;                                // directories at the front
extern std::array<int16_t, FSEL_MAX_ENTRIES>
    fsel_listed;                   // indexes of the listed entries: directories, then matching files
extern int16_t fsel_listed_count;  // entries in fsel_listed
extern int16_t fsel_top;           // listed index shown in row 0, a multiple of 16
extern char* fsel_path;            // the path buffer in use (FSEL_PATH_BYTES), the caller's during a call
extern char* fsel_name;            // the name buffer in use (FSEL_NAME_BYTES), the caller's during a call
extern bool fsel_drives_tested;    // the place buttons were set up (once per run)

// Runs the selector. path (FSEL_PATH_BYTES, in/out): directory to start in,
// empty for the current one; returns the directory last listed. name
// (FSEL_NAME_BYTES, in/out): a mask or file name ("*" when empty); returns the
// chosen file's whole name or the name field's text. *ok: 1 Select, 0 Cancel
// (also 0 when the window was closed). A directory or file whose whole name
// would not fit the path or name buffer is refused with an alert. The process's current directory is the
// starting one again on return. Returns 1, or 0 (ok 0, buffers untouched) when
// the toolkit's trees are not installed.
int ui_file_select(char* path, char* name, int16_t* ok, const char* title);

// Puts extension ext at the head of the extension buttons, as
// fsel_remember_ext("*." ext) does. Returns 1.
int ui_fsel_set_ext(const char* ext);

// 1 when place button drive (0 = "A") stands for a place that can be entered.
int fsel_drive_exists(int drive);

// Enters fsel_path (made absolute first when it is not; cut back to the nearest ancestor that can be entered,
// stopping at "/"), reads up to 640 entries (names beginning with "." skipped),
// sorts them (directories first, then by name and extension, byte-wise),
// adds a missing "/" at the end of the path, filters, and with FSEL_REDRAW
// redraws the path field. Returns 1, or 0 when
// not even "/" could be entered (the list is then empty).
int fsel_read_directory(int redraw);

// Rebuilds fsel_listed from the entries by the mask in fsel_name: every
// directory, then the files whose base and extension match.
void fsel_filter();

// The selector's pattern match, position by position: "*" matches the rest of
// the text (at least one character), "?" any one character, others exactly
// (case-sensitive). Returns 1 on a match, else 0.
int fsel_match(const char* pattern, const char* text);

// Greys or enables the scroll buttons, fills the 16 rows from fsel_top; with
// FSEL_REDRAW redraws the list box and the scroll buttons.
void fsel_refresh(int redraw);

// text as a row can draw it, one character per character: printable ASCII as
// it is, each other character (a UTF-8 sequence, or a byte that starts none)
// as UI_UNDRAWABLE_MARK; into out (size bytes, always terminated). Returns
// the characters written.
int fsel_drawable_text(const char* text, char* out, int size);

// Writes listed entry i into row object row (colour 2 for a directory, 1 for
// a file): the name, "name.ext", or the name cut with "~" before the extension,
// at most 18 characters, each counted and drawn as fsel_drawable_text shows it.
void fsel_format_row(int i, int row);

// In fsel_path: every "\" becomes "/"; a path that is not absolute gets the
// current directory and "/" in front (cut at a "/" if it would not fit).
void fsel_normalize_path();

// Remembers the extension of mask (the text after its last ".", cut to two
// characters and "*" when longer than three) at the head of the extension
// buttons. Returns false, changing nothing, for no ".", an empty extension or
// one beginning with "*".
bool fsel_remember_ext(const char* mask);

// Removes the last component of path in place, keeping the "/" before it
// ("/a/b/" and "/a/b" give "/a/"). Returns false, changing nothing, on "/" or a
// path without such a "/".
bool fsel_cut_last_component(char* path);

// Step 1 of the selector (it runs it once per run): fixes the places behind
// the eleven drive buttons, greys the buttons without one, clears their
// highlight. Returns 1.
int fsel_setup_drives();

// Text of extension button k (0..4, newest first); "" for another k.
const char* fsel_ext_button_text(int k);

// Index of the place button whose place is the longest prefix of path, -1
// when none is (places are fixed once per run by the first selector call).
int fsel_place_for_path(const char* path);

// The text of a file or directory entry's whole name (base, ".", extension)
// written into out (size bytes, always terminated). Returns out.
char* fsel_entry_full_name(const FselEntry& entry, char* out, int size);
