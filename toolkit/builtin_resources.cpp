// The toolkit's own resource image: the file selector, the alert box and the
// input box. The tables below name each object's parent; the links (next,
// first_child, last_child) follow from index order, and the whole image is
// laid out into its stored little-endian bytes at compile time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "toolkit/resource.h"
#include "toolkit/resource_image.h"

namespace {
// clang-format off

using namespace rsrc_image;

// ---------------------------------------------------------------------------
// Strings area: every string or buffer an object or a text field names, in
// stored order. bytes is the buffer's size, terminator included.
// ---------------------------------------------------------------------------

enum StringId : int {
    // Each enumerator is the index of its row in strings, so the order here and the order of the
    // rows must change together. A name inserted in only one of the two places shifts every later
    // id onto the wrong text.
    S_SELECT_TITLE, S_PATH_TEXT, S_PATH_TEMPLATE, S_NAME_TEXT, S_NAME_TEMPLATE,
    // Giving the last row an explicit value reserves the ids between: S_ROW0 is 5, S_ROW15 is 20,
    // and S_SELECT continues at 21. Objects reach the rows in between by adding to S_ROW0.
    S_ROW0, S_ROW15 = S_ROW0 + 15,
    S_SELECT, S_CANCEL, S_ALL_FILES,
    // Reserves five ids in the same way, 24 to 28, which the selector's extension labels reach as
    // S_EXT0 + n.
    S_EXT0, S_EXT4 = S_EXT0 + 4,
    S_ALERT_TITLE,
    S_LINE0, S_LINE4 = S_LINE0 + 4,
    S_BUTTON0, S_BUTTON2 = S_BUTTON0 + 2,
    S_INPUT_TEXT, S_INPUT_TEMPLATE, S_RETURN, S_INPUT_TITLE,
    // Comes to 42, the number of rows strings must supply.
    STRING_COUNT
};

// One '_' per editable position. The path object is 304 wide, which leaves 8 for each of the 38
// positions.
constexpr const char* UNDERSCORES_38 = "______________________________________";
// The name object is 192 wide, again 8 for each of its 24 positions.
constexpr const char* UNDERSCORES_24 = "________________________";

// The array's size comes from the enum, so a surplus row fails to compile, but a forgotten one
// only leaves an empty row at the end and moves the texts after the gap to the wrong ids. The
// bytes given, not the initial text, set how much room a buffer takes in the image: an empty list
// row still occupies 19.
constexpr StringRow strings[STRING_COUNT] = {
    {"Select a file", 14},            // S_SELECT_TITLE
    {"", 1},                          // S_PATH_TEXT: replaced by the caller's path buffer
    {UNDERSCORES_38, 39},             // S_PATH_TEMPLATE
    {"", 1},                          // S_NAME_TEXT: replaced by the caller's name buffer
    {UNDERSCORES_24, 25},             // S_NAME_TEMPLATE
    {"", 19}, {"", 19}, {"", 19}, {"", 19},  // S_ROW0..: list rows, 18 characters each
    {"", 19}, {"", 19}, {"", 19}, {"", 19},
    {"", 19}, {"", 19}, {"", 19}, {"", 19},
    {"", 19}, {"", 19}, {"", 19}, {"", 19},
    {"Select", 7},                    // S_SELECT
    {"Cancel", 7},                    // S_CANCEL
    {"*", 2},                         // S_ALL_FILES
    {"c  ", 4}, {"h  ", 4}, {"txt", 4}, {"doc", 4}, {"pcx", 4},  // S_EXT0..
    {"Stop!", 6},                     // S_ALERT_TITLE
    {"", 33}, {"", 33}, {"", 33}, {"", 33}, {"", 33},  // S_LINE0..: alert lines, 32 characters
    {"", 11}, {"", 11}, {"", 11},     // S_BUTTON0..: alert buttons, 10 characters
    {"", 20},                         // S_INPUT_TEXT: replaced by the caller's buffer
    {"__________", 11},               // S_INPUT_TEMPLATE: rebuilt by each call
    {"Return", 7},                    // S_RETURN
    {"Input", 40},                    // S_INPUT_TITLE: 39 characters
};

// ---------------------------------------------------------------------------
// TextField records.
// ---------------------------------------------------------------------------

enum FieldId : int { F_PATH, F_NAME, F_INPUT, FIELD_COUNT };

// Rows are in FieldId order. The last number is the buffer length with its terminator;
// ui_edit_begin uses it only for OT_EDIT_FIELD_TAIL, so the path takes 255 characters although its
// template shows 38. F_INPUT can leave it 0 because an OT_EDIT_FIELD gets its capacity from the
// '_' in its template. The form's key check restricts only '9' and 'A', so 'X' admits any
// character.
constexpr FieldRow fields[FIELD_COUNT] = {
    {S_PATH_TEXT, S_PATH_TEMPLATE, 'X', 256},  // F_PATH
    {S_NAME_TEXT, S_NAME_TEMPLATE, 'X', 128},  // F_NAME
    {S_INPUT_TEXT, S_INPUT_TEMPLATE, 'X', 0},  // F_INPUT
};

// ---------------------------------------------------------------------------
// Objects.
// ---------------------------------------------------------------------------

constexpr uint8_t EXIT_FRAMED = UIF_EXIT | UIF_FRAMED;
// Marks the object that Enter chooses. Drawing gives it both the inner and the outer frame, so it
// stands out from the plain EXIT_FRAMED buttons. The form takes the first default it finds, and
// each tree below has exactly one.
constexpr uint8_t DEFAULT_EXIT_FRAMED = UIF_DEFAULT | UIF_EXIT | UIF_FRAMED;

// Positions are relative to the parent: the first list row has y 4 inside the list box at y 40, so
// it appears 44 below the root's top. Sibling order is index order, and drawing follows it. Tab
// moves between the two edit fields, 2 and 4, and wraps at the object carrying UIF_LAST, which
// therefore has to be the final row. Moving a row changes the indices of all rows after it.
constexpr ParentRow selector_tree[] = {
//   parent type                flags                          colors font fmode fill   x    y    w    h   spec
    {-1, OT_BOX,             UIF_FRAMED,                       0x10, 0, 1, 0,     2,  30, 318, 198, none()},              //  0 root
    { 0, OT_LABEL,           0,                                0x11, 0, 0, 0,   100,   2, 104,   8, str(S_SELECT_TITLE)}, //  1 title
    { 0, OT_EDIT_FIELD_TAIL, 0,                                0x01, 0, 0, 0,     8,  12, 304,   8, field(F_PATH)},       //  2 path
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,    12,  24,  24,  16, chars(1)},             //  3 parent
    { 0, OT_EDIT_FIELD_TAIL, 0,                                0x01, 0, 0, 0,    60,  28, 192,   8, field(F_NAME)},       //  4 name
    { 0, OT_CLEAR_BOX,       0,                                0x00, 0, 0, 0,     0,  40, 160, 136, none()},              //  5 list box
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,   4, 144,   8, str(StringId(S_ROW0 + 0))},   //  6 rows
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  12, 144,   8, str(StringId(S_ROW0 + 1))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  20, 144,   8, str(StringId(S_ROW0 + 2))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  28, 144,   8, str(StringId(S_ROW0 + 3))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  36, 144,   8, str(StringId(S_ROW0 + 4))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  44, 144,   8, str(StringId(S_ROW0 + 5))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  52, 144,   8, str(StringId(S_ROW0 + 6))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  60, 144,   8, str(StringId(S_ROW0 + 7))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  68, 144,   8, str(StringId(S_ROW0 + 8))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  76, 144,   8, str(StringId(S_ROW0 + 9))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  84, 144,   8, str(StringId(S_ROW0 + 10))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8,  92, 144,   8, str(StringId(S_ROW0 + 11))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8, 100, 144,   8, str(StringId(S_ROW0 + 12))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8, 108, 144,   8, str(StringId(S_ROW0 + 13))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8, 116, 144,   8, str(StringId(S_ROW0 + 14))},
    { 5, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,     8, 124, 144,   8, str(StringId(S_ROW0 + 15))}, // 21
    { 0, OT_LABEL,           DEFAULT_EXIT_FRAMED,              0x11, 0, 1, 3,    76, 180,  66,  12, str(S_SELECT)},       // 22 OK
    { 0, OT_LABEL,           EXIT_FRAMED,                      0x11, 0, 1, 2,   184, 180,  66,  12, str(S_CANCEL)},       // 23 cancel
    { 0, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,   216,  44,  24,   8, str(S_ALL_FILES)},    // 24 all files
    { 0, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,   216,  56,  24,   8, str(StringId(S_EXT0 + 0))},   // 25 extensions
    { 0, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,   216,  68,  24,   8, str(StringId(S_EXT0 + 1))},
    { 0, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,   216,  80,  24,   8, str(StringId(S_EXT0 + 2))},
    { 0, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,   216,  92,  24,   8, str(StringId(S_EXT0 + 3))},
    { 0, OT_LABEL,           UIF_EXIT,                         0x11, 0, 0, 0,   216, 104,  24,   8, str(StringId(S_EXT0 + 4))},   // 29
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  44,  24,  12, chars('A')},           // 30 drives
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  56,  24,  12, chars('B')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  68,  24,  12, chars('C')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  80,  24,  12, chars('D')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  92,  24,  12, chars('E')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 104,  24,  12, chars('F')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 116,  24,  12, chars('G')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 128,  24,  12, chars('H')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 140,  24,  12, chars('I')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 152,  24,  12, chars('J')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 164,  24,  12, chars('K')},           // 40
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,     8, 180,  16,  12, chars(4)},             // 41 scroll back
    { 0, OT_INLINE_CHARS,    UIF_EXIT | UIF_LAST | UIF_FRAMED, 0x11, 0, 1, 0,   296, 180,  16,  12, chars(3)},             // 42 scroll on
};

// The five lines are 12 apart, from y 24 to 72, and each is 256 wide, which is 32 characters of 8.
// The buttons follow at y 88. Without an edit field in the tree, keys other than Enter have
// nothing to act on.
constexpr ParentRow alert_tree[] = {
//   parent type      flags                             colors font fmode fill   x    y    w    h   spec
    {-1, OT_BOX,   UIF_FRAMED,                          0x20, 0, 1, 3,     2,  30, 272, 104, none()},            // 0 box
    { 0, OT_LABEL, 0,                                   0x12, 1, 0, 3,   112,   4,  40,  16, str(S_ALERT_TITLE)}, // 1 title word
    { 0, OT_LABEL, 0,                                   0x11, 0, 0, 3,     8,  24, 256,   8, str(StringId(S_LINE0 + 0))}, // 2 lines
    { 0, OT_LABEL, 0,                                   0x11, 0, 0, 3,     8,  36, 256,   8, str(StringId(S_LINE0 + 1))},
    { 0, OT_LABEL, 0,                                   0x11, 0, 0, 3,     8,  48, 256,   8, str(StringId(S_LINE0 + 2))},
    { 0, OT_LABEL, 0,                                   0x11, 0, 0, 3,     8,  60, 256,   8, str(StringId(S_LINE0 + 3))},
    { 0, OT_LABEL, 0,                                   0x11, 0, 0, 3,     8,  72, 256,   8, str(StringId(S_LINE0 + 4))}, // 6
    { 0, OT_LABEL, DEFAULT_EXIT_FRAMED,                 0x11, 0, 1, 0,    12,  88,  66,  12, str(StringId(S_BUTTON0 + 0))}, // 7 buttons
    { 0, OT_LABEL, EXIT_FRAMED,                         0x11, 0, 1, 0,   104,  88,  66,  12, str(StringId(S_BUTTON0 + 1))},
    { 0, OT_LABEL, UIF_EXIT | UIF_LAST | UIF_FRAMED,    0x11, 0, 1, 0,   192,  88,  66,  12, str(StringId(S_BUTTON0 + 2))}, // 9
};

// The answer field is 80 wide, matching the ten '_' of its initial template at 8 each. It is the
// tree's only edit field, so Tab stays in it and a form started with 0 begins there. The title
// comes last in the table although it is drawn at the top, and so it carries UIF_LAST.
constexpr ParentRow input_tree[] = {
//   parent type           flags                  colors font fmode fill   x    y    w    h   spec
    {-1, OT_BOX,        UIF_FRAMED,               0x20, 0, 1, 3,     2,  30, 108,  60, none()},         // 0 box
    { 0, OT_EDIT_FIELD, 0,                        0x01, 0, 0, 3,    16,  28,  80,   8, field(F_INPUT)}, // 1 answer
    { 0, OT_LABEL,      DEFAULT_EXIT_FRAMED,      0x11, 0, 1, 0,    16,  44,  66,  12, str(S_RETURN)},  // 2 button
    { 0, OT_LABEL,      UIF_LAST,                 0x02, 1, 0, 3,    32,   4,  48,  16, str(S_INPUT_TITLE)}, // 3 title
};
// clang-format on

constexpr auto selector_objects = linked(selector_tree);
// The linked trees are named constants because trees keeps pointers to their data; the pointers
// need arrays that last as long as the program. Indices start again from 0 in each tree.
constexpr auto alert_objects = linked(alert_tree);
constexpr auto input_objects = linked(input_tree);

// A tree's number is its position here, so the rows have to stay in the order of the TOOLKIT_TREE_
// constants.
constexpr TreeRows trees[] = {
    {selector_objects.data(), static_cast<int>(selector_objects.size())},  // TOOLKIT_TREE_FSEL
    {alert_objects.data(), static_cast<int>(alert_objects.size())},        // TOOLKIT_TREE_ALERT
    {input_objects.data(), static_cast<int>(input_objects.size())},        // TOOLKIT_TREE_INPUT
};

// The checks and the build below all read this one bundle, so what is checked is what gets laid
// out.
constexpr Tables tables{strings, fields, trees};
// The terminator counts: "Select a file" has 13 characters and needs all of its 14 bytes.
static_assert(strings_fit(tables), "every initial string fits its buffer");
// The links are computed but UIF_LAST is written by hand, so appending an object means moving the
// flag to the new final row.
static_assert(links_fit(tables), "links and UIF_LAST of every tree");
// The string buffers come first, and their sizes add up to 702 bytes, 0x2be. Changing any buffer
// size moves this offset and all the ones after it.
static_assert(fields_offset(tables) == 0x2be, "strings area of the toolkit image");
// Three field records of 12 bytes follow the strings: 702 + 36 = 738, 0x2e2.
static_assert(objects_offset(tables) == 0x2e2, "text field records of the toolkit image");
// 43 objects in the selector, 10 in the alert and 4 in the input box.
static_assert(object_count(tables) == 57, "objects of the toolkit image");
// Each object takes 24 stored bytes: 738 + 57 * 24 = 2106, 0x83a.
static_assert(trees_offset(tables) == 0x83a, "object array of the toolkit image");
// The tree table ends the body with 4 bytes for each of the three trees: 2106 + 12 = 2118, 0x846.
static_assert(body_size(tables) == 0x846, "size of the toolkit image");

// The array's length is a template argument, so the size has to be known at compile time; the
// header's bytes come on top of the body's.
constexpr auto toolkit_image = build<RSRC_HEADER_BYTES + body_size(tables)>(tables);

}  // namespace

// Returns a view of the constant array, not a copy, so it stays valid for the whole run. The bytes
// can't be written: code that wants to fill in texts or replace buffers has to do so in memory of
// its own.
std::span<const uint8_t> ui_toolkit_image()
{
    return toolkit_image;
}
