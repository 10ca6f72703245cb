// The editor's own resource image: the menu bar, the frame settings dialog and
// the colour-cycle dialog. Each tree is a table of objects named by their
// parents, linked in index order as the toolkit's trees are; the image is laid
// out into its stored little-endian bytes at compile time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "editor/trees.h"
#include "toolkit/resource.h"
#include "toolkit/resource_image.h"

namespace {
// clang-format off

using namespace rsrc_image;

// ---------------------------------------------------------------------------
// Strings area, in stored order. bytes is the buffer's size, terminator
// included; the number buffers of the dialogs hold one digit per '_'.
// ---------------------------------------------------------------------------

enum StringId : int {
    // The ids are positions in the strings table below, so a new id and its row go in at the same
    // place in both lists. The size checks further down notice a misplaced row only when a total
    // moves: S_REUSE and S_ADD both take 12 bytes, so swapping their rows would change the texts
    // and no offset.
    S_EMBLEM, S_EDIT, S_ABOUT,
    S_NEW, S_REUSE, S_ADD, S_COPY, S_CUT, S_CYCLE, S_SAVE, S_SEPARATOR, S_EXIT, S_LOOP, S_UNDO, S_REDO,
    S_DELETE, S_MOVE, S_INSERT, S_REPLACE,
    // Each number has two strings side by side, the buffer for its digits and the template that
    // shows them. The field records pair the two by id.
    S_CUT_X, S_CUT_X_TEMPLATE, S_CUT_Y, S_CUT_Y_TEMPLATE,
    S_WIDTH, S_WIDTH_TEMPLATE, S_HEIGHT, S_HEIGHT_TEMPLATE,
    S_DISP_X, S_DISP_X_TEMPLATE, S_DISP_Y, S_DISP_Y_TEMPLATE,
    S_PALETTE_START, S_PALETTE_START_TEMPLATE, S_METHOD, S_METHOD_TEMPLATE,
    S_DONE,
    // S_BACKWARDS stands in no tree: the direction object starts out with S_FORWARDS, and the
    // other word is reached through editor_direction_text_offset.
    S_KNOB, S_FORWARDS, S_BACKWARDS,
    S_START, S_START_TEMPLATE, S_RANGE, S_RANGE_TEMPLATE,
    // The strings before this one add up to 405 bytes, and its lone terminator makes 406. When an
    // edit changes that sum by an odd number of bytes, the padding has to change with it.
    S_PAD,
    STRING_COUNT
};

// The strings are packed with no gaps, and each buffer is just its text and terminator: "Done"
// takes 5 bytes, "___" takes 4. A longer text written into one of them would run into the string
// after it.
constexpr StringRow strings[STRING_COUNT] = {
    {" \x0e\x0f", 4},                   // S_EMBLEM: codes 14 and 15 join into one emblem
    {" Edit", 6},                       // S_EDIT
    {"  Morvek!", 10},                  // S_ABOUT
    {"N New Tlb", 10},                  // S_NEW
    {"R Reuse Tlb", 12},                // S_REUSE
    {"A Add Frame", 12},                // S_ADD
    {"C Copy Frame ", 14},              // S_COPY
    {"X Cut Frame ", 13},               // S_CUT
    {"Y cYcle Tlb", 12},                // S_CYCLE
    {"S Save Tlb ", 12},                // S_SAVE
    {"-------------", 14},              // S_SEPARATOR
    {"E Exit", 7},                      // S_EXIT
    {"L Loop Start", 13},               // S_LOOP
    {"U Undo", 7},                      // S_UNDO
    {"^Y Redo", 8},                     // S_REDO: Ctrl-Y
    {"D Delete Frame", 15},             // S_DELETE
    {"M Move Frame", 13},               // S_MOVE
    {"I Insert Frame", 15},             // S_INSERT
    {"P rePlace Frame", 16},            // S_REPLACE
    {"____", 5},  {"X cut: ____", 12},  // S_CUT_X
    {"___", 4},   {"Y cut: ___", 11},   // S_CUT_Y
    {"____", 5},  {"Width: ____", 12},  // S_WIDTH
    {"___", 4},   {"Height: ___", 12},  // S_HEIGHT
    {"___", 4},   {"X disp: ___", 12},  // S_DISP_X
    {"___", 4},   {"Y disp: ___", 12},  // S_DISP_Y
    {"___", 4},   {"Palette Start: ___", 19},  // S_PALETTE_START
    {"__", 3},    {"Method: __", 11},   // S_METHOD
    {"Done", 5},                        // S_DONE: both dialogs' exit button
    {"256", 4},                         // S_KNOB: the speed knob's number
    {"Forwards", 9},                    // S_FORWARDS
    {"Backwards", 10},                  // S_BACKWARDS
    {"___", 4},   {"Start: ___", 11},   // S_START
    {"___", 4},   {"Range: ___", 11},   // S_RANGE
    {"", 1},                            // S_PAD: keeps the records on an even offset
};

// ---------------------------------------------------------------------------
// TextField records.
// ---------------------------------------------------------------------------

enum FieldId : int {
    // Eight fields for the settings dialog, then two for the cycle dialog. The ids are row
    // positions in the fields table and the tree rows name their field by them, so both lists keep
    // one order.
    F_CUT_X, F_CUT_Y, F_WIDTH, F_HEIGHT, F_DISP_X, F_DISP_Y, F_PALETTE_START, F_METHOD,
    F_START, F_RANGE,
    FIELD_COUNT
};

// The underscores cap the number a field can hold: X cut and Width have four and reach 9999,
// Method has two and reaches 99, the others have three and reach 999.
constexpr FieldRow fields[FIELD_COUNT] = {
    {S_CUT_X, S_CUT_X_TEMPLATE, '9'},                  // F_CUT_X
    {S_CUT_Y, S_CUT_Y_TEMPLATE, '9'},                  // F_CUT_Y
    {S_WIDTH, S_WIDTH_TEMPLATE, '9'},                  // F_WIDTH
    {S_HEIGHT, S_HEIGHT_TEMPLATE, '9'},                // F_HEIGHT
    {S_DISP_X, S_DISP_X_TEMPLATE, '9'},                // F_DISP_X
    {S_DISP_Y, S_DISP_Y_TEMPLATE, '9'},                // F_DISP_Y
    {S_PALETTE_START, S_PALETTE_START_TEMPLATE, '9'},  // F_PALETTE_START
    {S_METHOD, S_METHOD_TEMPLATE, '9'},                // F_METHOD
    {S_START, S_START_TEMPLATE, '9'},                  // F_START
    {S_RANGE, S_RANGE_TEMPLATE, '9'},                  // F_RANGE
};

// ---------------------------------------------------------------------------
// Objects.
// ---------------------------------------------------------------------------

constexpr uint16_t SCREEN_WIDE = 0xFD00;  // the menu bar replaces it by the screen width
// Shared by the knob, the letters and the two end buttons of the cycle dialog. The direction word
// there takes UIF_EXIT alone, so it has no frame.
constexpr uint8_t EXIT_FRAMED = UIF_EXIT | UIF_FRAMED;
// One object in each dialog carries this, its Done button; the menu tree has no default.
constexpr uint8_t DEFAULT_EXIT_FRAMED = UIF_DEFAULT | UIF_EXIT | UIF_FRAMED;

// Positions count from the parent. The drop-downs start at y 11 and the edit box at x 33 in them,
// so Save, at y 40 in the box, lands at (33, 51). Index order is not screen order: Save is object
// 15 at y 40, Loop Start 18 at y 48, Cycle 14 at y 56. To move an item on the screen, change its y
// and leave its row, or its index changes too. Sixteen items of 8 pixels fill the box's 128, so
// one more needs a taller box.
constexpr ParentRow menu_tree_rows[] = {
//   parent type               flags       colors font fmode fill  x    y   w            h    text
    {-1, OT_CLEAR_BOX,        0,          0x00,  0,   0,   0,    0,   0, SCREEN_WIDE, 200, none()},          //  0 root
    { 0, OT_BOX,              0,          0x00,  0,   0,   0,    0,   0, SCREEN_WIDE,  10, none()},          //  1 bar
    { 1, OT_CLEAR_BOX,        0,          0x00,  0,   0,   0,    0,   0,  80,          11, none()},          //  2 titles
    { 2, OT_MENU_TITLE,       0,          0x01,  0,   0,   0,    0,   0,  32,          11, str(S_EMBLEM)},   //  3 emblem title
    { 2, OT_MENU_TITLE,       0,          0x01,  0,   0,   0,   32,   0,  48,          11, str(S_EDIT)},     //  4 " Edit"
    { 0, OT_CLEAR_BOX,        0,          0x00,  0,   0,   0,    0,  11, SCREEN_WIDE, 152, none()},          //  5 drop-downs
    { 5, OT_BOX,              UIF_FRAMED, 0x10,  0, 255,   0,    1,   0,  80,           8, none()},          //  6 about box
    { 6, OT_LABEL,            0,          0x11,  0,   0,   0,    0,   0,  80,           8, str(S_ABOUT)},    //  7 about item
    { 5, OT_BOX,              UIF_FRAMED, 0x10,  0, 255,   0,   33,   0, 120,         128, none()},          //  8 edit box
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,   0, 120,           8, str(S_NEW)},      //  9
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,   8, 120,           8, str(S_REUSE)},    // 10
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,  16, 120,           8, str(S_ADD)},      // 11
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,  24, 120,           8, str(S_COPY)},     // 12
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,  32, 120,           8, str(S_CUT)},      // 13
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,  56, 120,           8, str(S_CYCLE)},    // 14
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,  40, 120,           8, str(S_SAVE)},     // 15
    { 8, OT_LABEL,            UIF_GREYED, 0x11,  0,   0,   0,    0,  64, 120,           8, str(S_SEPARATOR)},// 16
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,  72, 120,           8, str(S_EXIT)},     // 17
    { 8, OT_LABEL,            0,          0x01,  0,   0,   0,    0,  48, 120,           8, str(S_LOOP)},     // 18
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,  80, 120,           8, str(S_UNDO)},     // 19
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,  88, 120,           8, str(S_REDO)},     // 20
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0,  96, 120,           8, str(S_DELETE)},   // 21
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0, 104, 120,           8, str(S_MOVE)},     // 22
    { 8, OT_LABEL,            0,          0x11,  0,   0,   0,    0, 112, 120,           8, str(S_INSERT)},   // 23
    { 8, OT_LABEL,            UIF_LAST,   0x11,  0,   0,   0,    0, 120, 120,           8, str(S_REPLACE)},  // 24
};

// A field is 8 pixels wide for each character of its template: "X cut: ____" has 11 and takes 88,
// "Palette Start: ___" has 18 and takes 144. Objects 1 to 8 follow F_CUT_X to F_METHOD in order,
// so here an object's index is its field id plus 1. UIF_LAST belongs to the final row, and a row
// added after Done has to take it over.
constexpr ParentRow settings_tree_rows[] = {
//   parent type               flags                                      colors font fmode fill  x    y    w    h   text
    {-1, OT_BOX,              UIF_FRAMED,                                0x10,  0,   2,   0,    2,  30, 404,  80, none()},                 // 0 box
    { 0, OT_EDIT_FIELD,       0,                                         0x01,  0,   0,   0,    8,   8,  88,   8, field(F_CUT_X)},         // 1 "X cut"
    { 0, OT_EDIT_FIELD,       0,                                         0x01,  0,   0,   0,  112,   8,  80,   8, field(F_CUT_Y)},         // 2 "Y cut"
    { 0, OT_EDIT_FIELD,       0,                                         0x01,  0,   0,   0,  204,   8,  88,   8, field(F_WIDTH)},         // 3 "Width"
    { 0, OT_EDIT_FIELD,       0,                                         0x01,  0,   0,   0,  306,   8,  88,   8, field(F_HEIGHT)},        // 4 "Height"
    { 0, OT_EDIT_FIELD,       0,                                         0x01,  0,   0,   0,   32,  24,  88,   8, field(F_DISP_X)},        // 5 "X disp"
    { 0, OT_EDIT_FIELD,       0,                                         0x01,  0,   0,   0,  128,  24,  88,   8, field(F_DISP_Y)},        // 6 "Y disp"
    { 0, OT_EDIT_FIELD,       0,                                         0x01,  0,   0,   0,  232,  24, 144,   8, field(F_PALETTE_START)}, // 7 "Palette Start"
    { 0, OT_EDIT_FIELD,       0,                                         0x01,  0,   0,   0,  160,  40,  80,   8, field(F_METHOD)},        // 8 "Method"
    { 0, OT_LABEL,            DEFAULT_EXIT_FRAMED | UIF_LAST,            0x11,  0,   1,   0,  175,  58,  50,  12, str(S_DONE)},            // 9 "Done"
};

// The top edge fills the box's 328 pixels: off from 0, the track from 16, slowest from 312. The
// knob is a child of the track, so its x counts from the track's left edge, and 253 + 42 = 295
// ends one pixel inside the track's 296. The letters follow one another from object 7, 24 pixels
// apart from x 20: F, five after A, is object 12 at x 140. A row put in before them would shift
// all of these indexes.
constexpr ParentRow cycle_tree_rows[] = {
//   parent type               flags                                      colors font fmode fill  x    y    w    h   text
    {-1, OT_BOX,              UIF_FRAMED,                                0x10,  0,   1,   0,    2,  30, 328,  68, none()},        //  0 box
    { 0, OT_BOX,              UIF_FRAMED,                                0x10,  0,   1,   0,   16,   0, 296,  16, none()},        //  1 speed track
    { 1, OT_LABEL,            EXIT_FRAMED,                               0x11,  0,   1,   0,  253,   1,  42,  14, str(S_KNOB)},   //  2 knob
    { 0, OT_LABEL,            DEFAULT_EXIT_FRAMED,                       0x11,  0,   1,   0,  139,  52,  50,  12, str(S_DONE)},   //  3 "Done"
    { 0, OT_LABEL,            UIF_EXIT,                                  0x11,  0,   0,   0,   10,  21,  64,   8, str(S_FORWARDS)}, // 4 direction
    { 0, OT_FORMATTED_TEXT,   0,                                         0x01,  0,   0,   0,  111,  21,  80,   8, field(F_START)}, //  5 "Start"
    { 0, OT_FORMATTED_TEXT,   0,                                         0x01,  0,   0,   0,  235,  21,  80,   8, field(F_RANGE)}, //  6 "Range"
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,   20,  32,  24,  16, chars('A')},    //  7 letters
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,   44,  32,  24,  16, chars('B')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,   68,  32,  24,  16, chars('C')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,   92,  32,  24,  16, chars('D')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,  116,  32,  24,  16, chars('E')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,  140,  32,  24,  16, chars('F')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,  164,  32,  24,  16, chars('G')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,  188,  32,  24,  16, chars('H')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,  212,  32,  24,  16, chars('I')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,  236,  32,  24,  16, chars('J')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,  260,  32,  24,  16, chars('K')},
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,  284,  32,  24,  16, chars('L')},    // 18
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED,                               0x11,  0,   1,   0,  312,   0,  16,  16, chars(3)},      // 19 slowest
    { 0, OT_INLINE_CHARS,     EXIT_FRAMED | UIF_LAST,                    0x11,  0,   1,   0,    0,   0,  16,  16, chars(4)},      // 20 off
};
// clang-format on

constexpr auto menu_objects = linked(menu_tree_rows);
// The links come from the parent column, which holds row indexes. After a row is inserted, the
// parent numbers that point past it have to be raised by one.
constexpr auto settings_objects = linked(settings_tree_rows);
constexpr auto cycle_objects = linked(cycle_tree_rows);

// A tree's number is its position here, so the rows keep the order of the names beside them. Each
// row holds only a pointer and a count, which is why the linked arrays are named constants that
// outlive it.
constexpr TreeRows trees[] = {
    {menu_objects.data(), static_cast<int>(menu_objects.size())},          // TREE_MENU
    {settings_objects.data(), static_cast<int>(settings_objects.size())},  // TREE_FRAME_SETTINGS
    {cycle_objects.data(), static_cast<int>(cycle_objects.size())},        // TREE_CYCLE
};
constexpr int TREE_COUNT = static_cast<int>(std::size(trees));
static_assert(TREE_COUNT == EDITOR_TREE_COUNT);
// A row added or removed shifts the index of the rows after it, so the build stops here until the
// counts, and whatever goes by those indexes, are brought into line. The three sizes add up to the
// 56 objects checked below.
static_assert(std::size(menu_tree_rows) == 25 && std::size(settings_tree_rows) == 10 &&
              std::size(cycle_tree_rows) == 21);

// The checks and the build all read this one value, so the layout that is checked is the layout
// that is stored.
constexpr Tables tables{strings, fields, trees};
static_assert(strings_fit(tables), "every initial string fits its buffer");
static_assert(links_fit(tables), "links and UIF_LAST of every tree");
// Offsets count from the start of the body, without the header. The strings begin at 0 and take
// 406 bytes, which is 0x196.
static_assert(fields_offset(tables) == 0x196, "strings area of the editor image");
// Ten records of 12 bytes follow the strings: 0x196 + 120 = 0x20e.
static_assert(objects_offset(tables) == 0x20e, "text field records of the editor image");
static_assert(object_count(tables) == 56, "objects of the editor image");
// This is where the objects end and the tree table begins: 56 objects of 24 bytes are 0x540, and
// 0x20e + 0x540 = 0x74e.
static_assert(trees_offset(tables) == 0x74e, "object array of the editor image");
// Three tree entries of 4 bytes close the body: 0x74e + 12 = 0x75a, or 1882 bytes.
static_assert(body_size(tables) == 0x75a, "size of the editor image");

// The size is a template argument, so the array holds exactly the header and the body.
constexpr auto editor_image = build<RSRC_HEADER_BYTES + body_size(tables)>(tables);

}  // namespace

// The span points at constant data that lives as long as the program. Code that wants to change a
// text or a coordinate has to work on its own copy.
std::span<const uint8_t> editor_resource_image()
{
    return editor_image;
}

int editor_direction_text_offset(int direction)
{
    // Any direction but 0 gives Backwards. The offset is worked out from the same tables as the
    // image, so it follows when an earlier string changes size.
    return string_offset(tables, direction != 0 ? S_BACKWARDS : S_FORWARDS);
}
