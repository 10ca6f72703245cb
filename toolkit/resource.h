// Resource blocks: relocatable images of object trees, their installation,
// lookup of trees and records, and the two tree walks (position, hit test).
#pragma once

#include <cstdint>
#include <span>

// ---------------------------------------------------------------------------
// Stored image format (little-endian). All offsets count from the base, the
// first byte after the 14-byte header. Body order: strings, TextField records,
// UiObject array, tree table of 32-bit root offsets.
// ---------------------------------------------------------------------------

constexpr int RSRC_HEADER_BYTES = 14;     // size of the stored header
constexpr int RSRC_FIELD_BYTES = 12;      // size of one stored TextField record
constexpr int RSRC_OBJECT_BYTES = 24;     // size of one stored UiObject record
constexpr int RSRC_TREE_ENTRY_BYTES = 4;  // size of one stored tree-table entry

struct ResourceHeader {
    uint16_t size;            // bytes that follow the header
    uint16_t fields_offset;   // offset of the TextField records
    uint16_t objects_offset;  // offset of the UiObject array
    uint16_t trees_offset;    // offset of the tree table
    uint16_t field_count;     // number of TextField records
    uint16_t object_count;    // number of UiObject records
    uint16_t tree_count;      // number of trees
};

// ---------------------------------------------------------------------------
// In-memory records, as installation leaves them.
// ---------------------------------------------------------------------------

// Text behind a formatted text or an edit field.
struct TextField {
    char* text;                 // value shown or edited, NUL-terminated; may point outside the image
    const char* template_text;  // prompt, then one '_' per character position
    uint16_t valid;             // '9' decimal (and leading '-'), 'A' hexadecimal, else any code
    uint16_t length;            // text buffer size with terminator (OT_EDIT_FIELD_TAIL only), else 0
};

// What an object shows. Exactly one member is meaningful, chosen by the type.
struct UiSpec {
    uint32_t value = 0;      // types 0..27: the stored value (OT_INLINE_CHARS: its little-endian bytes are the text)
    char* string = nullptr;  // OT_LABEL, OT_MENU_TITLE and unknown types above 27
    TextField* field = nullptr;  // OT_FORMATTED_TEXT, OT_EDIT_FIELD, OT_EDIT_FIELD_TAIL
};

// One object of a tree. A tree is a run of consecutive records, root first,
// the last one carrying UIF_LAST; indexes are relative to the root.
struct UiObject {
    int16_t next;         // next sibling; the last child holds its parent's index; -1 on the root
    int16_t first_child;  // first child, -1 if none
    int16_t last_child;   // last child, -1 if none
    uint8_t type;         // OT_* type
    uint8_t flags;        // UIF_* bits
    uint8_t colors;       // low nibble text colour, high nibble frame colour
    uint8_t font;         // font number set on the screen before drawing
    uint8_t frame_mode;   // 1: frame on the outermost ring; else outside; 255 also widens hit tests
    uint8_t fill;         // fill colour index
    UiSpec spec;          // what the object shows, by type
    int16_t x;            // left edge relative to the parent (the root's: absolute)
    int16_t y;            // top edge relative to the parent
    uint16_t w;           // width in pixels
    uint16_t h;           // height in pixels
};

// Object types.
enum : uint8_t {
    OT_BOX = 20,              // filled rectangle, optionally framed; holds children
    OT_CLEAR_BOX = 25,        // like OT_BOX, never filled
    OT_INLINE_CHARS = 27,     // up to three characters held in spec.value, always centred
    OT_LABEL = 28,            // a string, top left or centred when framed
    OT_FORMATTED_TEXT = 29,   // template with the text filled in; read-only
    OT_EDIT_FIELD = 30,       // editable text; capacity = '_' count of the template
    OT_EDIT_FIELD_TAIL = 31,  // editable text; capacity = length - 1; a long text shows its tail
    OT_MENU_TITLE = 32,       // drawn like OT_LABEL; menu bar titles
};

// Object flag bits.
enum : uint8_t {
    UIF_DEFAULT = 0x01,     // Return chooses it; frame drawn inside and outside
    UIF_EXIT = 0x02,        // a button press on it ends the form
    UIF_CHECK_MARK = 0x04,  // check mark (code 8) over the first character
    UIF_LAST = 0x08,        // last record of the tree
    UIF_HIDDEN = 0x10,      // neither drawn nor hit; Tab skips it
    UIF_HIGHLIGHT = 0x20,   // colours inverted; on edit fields: the field being edited
    UIF_GREYED = 0x40,      // light text; not hit
    UIF_FRAMED = 0x80,      // framed in the frame colour; label text centred
};

// Kinds of ui_rsrc_get.
enum : int {
    RSRC_TREE = 0,    // out: UiObject* (reference to the tree's root)
    RSRC_OBJECT = 1,  // out: UiObject (a copy of a record of the whole array)
    RSRC_FIELD = 2,   // out: TextField (a copy)
};

// State of the current block.
struct ResourceBlock {
    ResourceHeader header;  // copy of the stored header
    uint8_t* base;          // first byte of the body (strings live here); owned by the toolkit
    TextField* fields;      // field_count relocated records
    UiObject* objects;      // object_count relocated records
    UiObject** trees;       // tree_count root references
    bool owned;             // body allocated by ui_rsrc_load, released by ui_rsrc_free
};

extern ResourceBlock rsrc_current;  // the current block; all zero before the first install

// ---------------------------------------------------------------------------
// The toolkit's own image and its three trees (fetched at graphics start-up).
// ---------------------------------------------------------------------------

enum : int {
    TOOLKIT_TREE_FSEL = 0,   // the file selector
    TOOLKIT_TREE_ALERT = 1,  // the alert box
    TOOLKIT_TREE_INPUT = 2,  // the input box
};

// Object indexes of the file selector tree.
enum : int {
    FSEL_OBJ_ROOT = 0,
    FSEL_OBJ_TITLE = 1,   // label "Select a file"
    FSEL_OBJ_PATH = 2,    // tail edit field, 38 positions, length 256
    FSEL_OBJ_PARENT = 3,  // inline chars: code 1 (up arrow)
    FSEL_OBJ_NAME = 4,    // tail edit field, 24 positions, length 128
    FSEL_OBJ_LIST = 5,    // clear box holding rows 6..21
    FSEL_OBJ_ROW0 = 6,    // first of 16 list rows (18-character buffers)
    FSEL_ROW_COUNT = 16,
    FSEL_OBJ_OK = 22,         // "Select", default
    FSEL_OBJ_CANCEL = 23,     // "Cancel"
    FSEL_OBJ_ALL_FILES = 24,  // "*"
    FSEL_OBJ_EXT0 = 25,       // first of 5 extension buttons (3-character buffers)
    FSEL_EXT_COUNT = 5,
    FSEL_OBJ_DRIVE0 = 30,  // first of 11 drive buttons, "A".."K"
    FSEL_DRIVE_COUNT = 11,
    FSEL_OBJ_BACK = 41,  // scroll back, code 4
    FSEL_OBJ_ON = 42,    // scroll on, code 3
};

// Object indexes of the alert tree.
enum : int {
    ALERT_OBJ_ROOT = 0,
    ALERT_OBJ_TITLE = 1,  // title word
    ALERT_OBJ_LINE0 = 2,  // first of 5 text lines
    ALERT_LINE_COUNT = 5,
    ALERT_OBJ_BUTTON0 = 7,  // first of 3 buttons
    ALERT_BUTTON_COUNT = 3,
};

// Object indexes of the input tree.
enum : int {
    INPUT_OBJ_ROOT = 0,
    INPUT_OBJ_FIELD = 1,   // the answer
    INPUT_OBJ_BUTTON = 2,  // "Return"
    INPUT_OBJ_TITLE = 3,   // the title
};

extern UiObject* ui_fsel_tree;   // file selector tree root, null before ui_toolkit_install
extern UiObject* ui_alert_tree;  // alert tree root, null before ui_toolkit_install
extern UiObject* ui_input_tree;  // input tree root, null before ui_toolkit_install

// The stored bytes of the toolkit's image (builtin_resources.cpp); static data.
std::span<const uint8_t> ui_toolkit_image();

// Installs the toolkit's image and fetches its three trees into the globals
// above; the graphics start-up calls it through its hook. Returns 1.
int ui_toolkit_install();

// ---------------------------------------------------------------------------
// Operations. Results: 1 done, 0 when the thing asked for does not exist.
// ---------------------------------------------------------------------------

// Makes a stored image current: copies its body into storage the toolkit keeps
// for the whole run (tree references stay valid after other installs) and
// relocates it. Returns 0, changing nothing, when the image does not fit its
// own header; 1 otherwise. Installing an image again gives a fresh set of trees.
int ui_rsrc_install(std::span<const uint8_t> image);

// Turns the stored offsets of the current block into references (the copy of
// the stored body is still in rsrc_current.base). Returns 1.
int ui_rsrc_fixup();

// kind RSRC_TREE: *(UiObject**)out = root of tree index; RSRC_OBJECT: *(UiObject*)out
// = copy of object index; RSRC_FIELD: *(TextField*)out = copy of field index.
// Returns 0 and writes nothing for a bad kind or index.
int ui_rsrc_get(int kind, int index, void* out);

// Root of tree index of the current block, or null when there is none.
UiObject* ui_rsrc_tree(int index);

// Loads a block file and makes it current (body owned, freed by ui_rsrc_free).
// Returns 0, changing nothing, for a file that cannot be opened or does not
// fit its header; 1 when loaded. ui_rsrc_load (toolkit.h) tells the user.
int ui_rsrc_load_checked(const char* path);

// Frees the current body when the loader allocated it. Returns 1.
int ui_rsrc_free();

// Checks a stored image against its own header: the parts in order inside the
// body, every offset and link inside its part. Returns 1 when it fits, else 0.
int ui_rsrc_check(std::span<const uint8_t> image);

// Absolute position of object index: the sum of x and y up to the root.
// Returns 1 and writes both outputs when reachable, else 0 and writes nothing.
int ui_object_offset(const UiObject* tree, int index, int16_t* x, int16_t* y);

// Object under the absolute point in start's subtree, -1 if the point is not
// on start. depth is accepted and has no effect.
int ui_object_find(const UiObject* tree, int start, int depth, int px, int py);

// The recursive hit test: (px, py) relative to object *index; on return
// *index names the object found or is -1. Returns *index.
int ui_find_from(const UiObject* tree, int* index, int px, int py);

// ---------------------------------------------------------------------------
// Tree walk helpers.
// ---------------------------------------------------------------------------

// First child of parent, or -1 when it has none.
int ui_child_first(const UiObject* tree, int parent);

// Sibling after child, or -1 when the link returns to parent.
int ui_child_next(const UiObject* tree, int parent, int child);

// Number of records of the tree: root up to and including the first UIF_LAST.
int ui_tree_length(const UiObject* tree);

// True for OT_EDIT_FIELD and OT_EDIT_FIELD_TAIL.
bool ui_is_edit_field(const UiObject& object);

// The text of an OT_INLINE_CHARS object: its four spec bytes, NUL-terminated.
void ui_inline_chars(const UiObject& object, char text[5]);

// Sets the text of an OT_INLINE_CHARS object (at most three characters kept).
void ui_set_inline_chars(UiObject& object, const char* text);
