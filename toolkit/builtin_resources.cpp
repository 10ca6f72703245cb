// The toolkit's own resource image: the file selector, the alert box and the
// input box. The tables below name each object's parent; the links (next,
// first_child, last_child) follow from index order, and the whole image is
// laid out into its stored little-endian bytes at compile time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "toolkit/resource.h"

namespace {

// ---------------------------------------------------------------------------
// Strings area: every string or buffer an object or a text field names, in
// stored order. bytes is the buffer's size, terminator included.
// ---------------------------------------------------------------------------

enum StringId : int {
    S_SELECT_TITLE, S_PATH_TEXT, S_PATH_TEMPLATE, S_NAME_TEXT, S_NAME_TEMPLATE,
    S_ROW0, S_ROW15 = S_ROW0 + 15,
    S_SELECT, S_CANCEL, S_ALL_FILES,
    S_EXT0, S_EXT4 = S_EXT0 + 4,
    S_ALERT_TITLE,
    S_LINE0, S_LINE4 = S_LINE0 + 4,
    S_BUTTON0, S_BUTTON2 = S_BUTTON0 + 2,
    S_INPUT_TEXT, S_INPUT_TEMPLATE, S_RETURN, S_INPUT_TITLE,
    STRING_COUNT
};

struct StringRow {
    const char* text;  // initial contents
    int bytes;         // buffer size with terminator
};

constexpr const char* UNDERSCORES_38 = "______________________________________";
constexpr const char* UNDERSCORES_24 = "________________________";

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

struct FieldRow {
    StringId text;
    StringId template_text;
    uint16_t valid;
    uint16_t length;
};

constexpr FieldRow fields[FIELD_COUNT] = {
    {S_PATH_TEXT, S_PATH_TEMPLATE, 'X', 256},  // F_PATH
    {S_NAME_TEXT, S_NAME_TEMPLATE, 'X', 128},  // F_NAME
    {S_INPUT_TEXT, S_INPUT_TEMPLATE, 'X', 0},  // F_INPUT
};

// ---------------------------------------------------------------------------
// Objects.
// ---------------------------------------------------------------------------

enum class SpecKind { none, string, field, chars };

struct SpecRow {
    SpecKind kind;
    int id;          // StringId or FieldId
    uint32_t value;  // chars: the stored bytes
};

constexpr SpecRow none() { return {SpecKind::none, 0, 0}; }
constexpr SpecRow str(StringId id) { return {SpecKind::string, id, 0}; }
constexpr SpecRow field(FieldId id) { return {SpecKind::field, id, 0}; }
constexpr SpecRow code(uint8_t character) { return {SpecKind::chars, 0, character}; }

struct ObjectRow {
    int parent;  // -1 for the root
    uint8_t type;
    uint8_t flags;
    uint8_t colors;
    uint8_t font;
    uint8_t frame_mode;
    uint8_t fill;
    int16_t x, y;
    uint16_t w, h;
    SpecRow spec;
};

constexpr uint8_t EXIT_FRAMED = UIF_EXIT | UIF_FRAMED;
constexpr uint8_t DEFAULT_EXIT_FRAMED = UIF_DEFAULT | UIF_EXIT | UIF_FRAMED;

// clang-format off
constexpr ObjectRow selector_tree[] = {
//   parent type                flags                          colors font fmode fill   x    y    w    h   spec
    {-1, OT_BOX,             UIF_FRAMED,                       0x10, 0, 1, 0,     2,  30, 318, 198, none()},              //  0 root
    { 0, OT_LABEL,           0,                                0x11, 0, 0, 0,   100,   2, 104,   8, str(S_SELECT_TITLE)}, //  1 title
    { 0, OT_EDIT_FIELD_TAIL, 0,                                0x01, 0, 0, 0,     8,  12, 304,   8, field(F_PATH)},       //  2 path
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,    12,  24,  24,  16, code(1)},             //  3 parent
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
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  44,  24,  12, code('A')},           // 30 drives
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  56,  24,  12, code('B')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  68,  24,  12, code('C')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  80,  24,  12, code('D')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280,  92,  24,  12, code('E')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 104,  24,  12, code('F')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 116,  24,  12, code('G')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 128,  24,  12, code('H')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 140,  24,  12, code('I')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 152,  24,  12, code('J')},
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,   280, 164,  24,  12, code('K')},           // 40
    { 0, OT_INLINE_CHARS,    EXIT_FRAMED,                      0x11, 0, 1, 0,     8, 180,  16,  12, code(4)},             // 41 scroll back
    { 0, OT_INLINE_CHARS,    UIF_EXIT | UIF_LAST | UIF_FRAMED, 0x11, 0, 1, 0,   296, 180,  16,  12, code(3)},             // 42 scroll on
};

constexpr ObjectRow alert_tree[] = {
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

constexpr ObjectRow input_tree[] = {
//   parent type           flags                  colors font fmode fill   x    y    w    h   spec
    {-1, OT_BOX,        UIF_FRAMED,               0x20, 0, 1, 3,     2,  30, 108,  60, none()},         // 0 box
    { 0, OT_EDIT_FIELD, 0,                        0x01, 0, 0, 3,    16,  28,  80,   8, field(F_INPUT)}, // 1 answer
    { 0, OT_LABEL,      DEFAULT_EXIT_FRAMED,      0x11, 0, 1, 0,    16,  44,  66,  12, str(S_RETURN)},  // 2 button
    { 0, OT_LABEL,      UIF_LAST,                 0x02, 1, 0, 3,    32,   4,  48,  16, str(S_INPUT_TITLE)}, // 3 title
};
// clang-format on

struct TreeRows {
    const ObjectRow* rows;
    int count;
};

constexpr TreeRows trees[] = {
    {selector_tree, int(std::size(selector_tree))},  // TOOLKIT_TREE_FSEL
    {alert_tree, int(std::size(alert_tree))},        // TOOLKIT_TREE_ALERT
    {input_tree, int(std::size(input_tree))},        // TOOLKIT_TREE_INPUT
};
constexpr int TREE_COUNT = int(std::size(trees));

// ---------------------------------------------------------------------------
// Layout into the stored form.
// ---------------------------------------------------------------------------

constexpr int string_length(const char* text) {
    int length = 0;
    while (text[length] != 0) ++length;
    return length;
}

constexpr int string_offset(int id) {
    int offset = 0;
    for (int i = 0; i < id; ++i) offset += strings[i].bytes;
    return offset;
}

constexpr int object_total() {
    int total = 0;
    for (const TreeRows& tree : trees) total += tree.count;
    return total;
}

constexpr bool strings_fit() {
    for (const StringRow& row : strings) {
        if (string_length(row.text) >= row.bytes) return false;
    }
    return true;
}
static_assert(strings_fit(), "every initial string fits its buffer");

constexpr int FIELDS_OFFSET = string_offset(STRING_COUNT);
constexpr int OBJECTS_OFFSET = FIELDS_OFFSET + FIELD_COUNT * RSRC_FIELD_BYTES;
constexpr int OBJECT_COUNT = object_total();
constexpr int TREES_OFFSET = OBJECTS_OFFSET + OBJECT_COUNT * RSRC_OBJECT_BYTES;
constexpr int BODY_SIZE = TREES_OFFSET + TREE_COUNT * RSRC_TREE_ENTRY_BYTES;

static_assert(FIELDS_OFFSET == 0x2be, "strings area of the toolkit image");
static_assert(OBJECTS_OFFSET == 0x2e2, "text field records of the toolkit image");
static_assert(OBJECT_COUNT == 57, "objects of the toolkit image");
static_assert(TREES_OFFSET == 0x83a, "object array of the toolkit image");
static_assert(BODY_SIZE == 0x846, "size of the toolkit image");

using Image = std::array<uint8_t, RSRC_HEADER_BYTES + BODY_SIZE>;

constexpr void put_u8(Image& image, int at, uint32_t value) { image[at] = uint8_t(value); }

constexpr void put_u16(Image& image, int at, uint32_t value) {
    image[at] = uint8_t(value);
    image[at + 1] = uint8_t(value >> 8);
}

constexpr void put_u32(Image& image, int at, uint32_t value) {
    put_u16(image, at, value & 0xFFFF);
    put_u16(image, at + 2, value >> 16);
}

constexpr int body(int offset) { return RSRC_HEADER_BYTES + offset; }

constexpr uint32_t stored_spec(const SpecRow& spec) {
    switch (spec.kind) {
    case SpecKind::string: return uint32_t(string_offset(spec.id));
    case SpecKind::field: return uint32_t(FIELDS_OFFSET + spec.id * RSRC_FIELD_BYTES);
    case SpecKind::chars: return spec.value;
    case SpecKind::none: break;
    }
    return 0;
}

// next, first_child and last_child of row i of a tree: children in index order.
constexpr void put_links(Image& image, int at, const TreeRows& tree, int i) {
    int first = -1;
    int last = -1;
    for (int j = 0; j < tree.count; ++j) {
        if (tree.rows[j].parent != i) continue;
        if (first < 0) first = j;
        last = j;
    }
    int next = -1;
    const int parent = tree.rows[i].parent;
    if (parent >= 0) {
        next = parent;
        for (int j = i + 1; j < tree.count; ++j) {
            if (tree.rows[j].parent == parent) {
                next = j;
                break;
            }
        }
    }
    put_u16(image, at + 0, uint16_t(next));
    put_u16(image, at + 2, uint16_t(first));
    put_u16(image, at + 4, uint16_t(last));
}

constexpr Image build_image() {
    Image image{};
    put_u16(image, 0, BODY_SIZE);
    put_u16(image, 2, FIELDS_OFFSET);
    put_u16(image, 4, OBJECTS_OFFSET);
    put_u16(image, 6, TREES_OFFSET);
    put_u16(image, 8, FIELD_COUNT);
    put_u16(image, 10, OBJECT_COUNT);
    put_u16(image, 12, TREE_COUNT);

    for (int id = 0; id < STRING_COUNT; ++id) {
        const int at = body(string_offset(id));
        const int length = string_length(strings[id].text);
        for (int k = 0; k < length && k < strings[id].bytes - 1; ++k) put_u8(image, at + k, uint8_t(strings[id].text[k]));
    }

    for (int id = 0; id < FIELD_COUNT; ++id) {
        const int at = body(FIELDS_OFFSET + id * RSRC_FIELD_BYTES);
        put_u32(image, at + 0, uint32_t(string_offset(fields[id].text)));
        put_u32(image, at + 4, uint32_t(string_offset(fields[id].template_text)));
        put_u16(image, at + 8, fields[id].valid);
        put_u16(image, at + 10, fields[id].length);
    }

    int object = 0;
    for (int t = 0; t < TREE_COUNT; ++t) {
        put_u32(image, body(TREES_OFFSET + t * RSRC_TREE_ENTRY_BYTES), uint32_t(OBJECTS_OFFSET + object * RSRC_OBJECT_BYTES));
        for (int i = 0; i < trees[t].count; ++i, ++object) {
            const ObjectRow& row = trees[t].rows[i];
            const int at = body(OBJECTS_OFFSET + object * RSRC_OBJECT_BYTES);
            put_links(image, at, trees[t], i);
            put_u8(image, at + 6, row.type);
            put_u8(image, at + 7, row.flags);
            put_u8(image, at + 8, row.colors);
            put_u8(image, at + 9, row.font);
            put_u8(image, at + 10, row.frame_mode);
            put_u8(image, at + 11, row.fill);
            put_u32(image, at + 12, stored_spec(row.spec));
            put_u16(image, at + 16, uint16_t(row.x));
            put_u16(image, at + 18, uint16_t(row.y));
            put_u16(image, at + 20, row.w);
            put_u16(image, at + 22, row.h);
        }
    }
    return image;
}

constexpr Image toolkit_image = build_image();

}  // namespace

std::span<const uint8_t> ui_toolkit_image() { return toolkit_image; }
