// Resource blocks: the toolkit's built-in image, relocation, record lookup,
// the loader's checks, absolute positions and hit tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/surface.h"
#include "toolkit/alert.h"
#include "toolkit/toolkit.h"
#include "wait_script.h"

namespace {

// ---------------------------------------------------------------------------
// A small stored image: strings "Hello", "Name: ____", a text buffer "ab";
// one TextField; one tree of a box with a label, inline chars "OK" and an
// edit field.
// ---------------------------------------------------------------------------

struct StoredImage {
    // The header comes first and the body follows. The vector must have its full size before the
    // put calls, since indexing does not grow it.
    std::vector<uint8_t> bytes;

    // Stores the low byte first and drops what lies above 16 bits: 0x0846 becomes 46 08.
    void put16(size_t at, uint32_t value)
    {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    // The low word goes first, so 0x12345678 is stored as 78 56 34 12.
    void put32(size_t at, uint32_t value)
    {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    }
    // Offsets relative to the body.
    void body16(size_t at, uint32_t value)
    {
        // Offsets inside the image count from the end of the header, so records are written
        // through body16 and body32, while header words go through put16 directly.
        put16(RSRC_HEADER_BYTES + at, value);
    }
    void body32(size_t at, uint32_t value)
    {
        put32(RSRC_HEADER_BYTES + at, value);
    }
};

constexpr int TEXT_HELLO = 0;
// "Hello" and its ending zero take 6 bytes, and "Name: ____" with its zero takes 11, which puts
// the buffer at 17.
constexpr int TEXT_TEMPLATE = 6;
constexpr int TEXT_BUFFER = 17;
// The buffer has 5 bytes, 17 to 21, of which "ab" and its zero use three. From here the fields,
// the objects and the tree table follow without gaps.
constexpr int FIELDS = 22;
constexpr int OBJECTS = FIELDS + RSRC_FIELD_BYTES;
constexpr int OBJECT_COUNT = 4;
constexpr int TREES = OBJECTS + OBJECT_COUNT * RSRC_OBJECT_BYTES;
// Counts the body alone. The whole image is RSRC_HEADER_BYTES longer.
constexpr int SIZE = TREES + RSRC_TREE_ENTRY_BYTES;

size_t object_at(int index)
{
    return OBJECTS + static_cast<size_t>(index) * RSRC_OBJECT_BYTES;
}

StoredImage small_image()
{
    StoredImage image;
    // Everything starts at zero, so record bytes that are not written below are stored as 0.
    image.bytes.assign(RSRC_HEADER_BYTES + SIZE, 0);
    // The words are the body size, the offsets of the fields, objects and tree table, and then the
    // counts: one field, four objects, one tree.
    const uint16_t header[7] = {SIZE, FIELDS, OBJECTS, TREES, 1, OBJECT_COUNT, 1};
    for (int k = 0; k < 7; ++k)
        image.put16(static_cast<size_t>(2 * k), header[k]);
    // The lengths 6, 11 and 3 include the ending zeros, which the string checks of the tests
    // depend on.
    std::memcpy(&image.bytes[RSRC_HEADER_BYTES + TEXT_HELLO], "Hello", 6);
    std::memcpy(&image.bytes[RSRC_HEADER_BYTES + TEXT_TEMPLATE], "Name: ____", 11);
    std::memcpy(&image.bytes[RSRC_HEADER_BYTES + TEXT_BUFFER], "ab", 3);
    // A field record starts with two offsets, to its text and to its template, followed by the
    // valid character at byte 8.
    image.body32(FIELDS, TEXT_BUFFER);
    image.body32(FIELDS + 4, TEXT_TEMPLATE);
    image.body16(FIELDS + 8, 'X');

    struct Row {
        int next, first, last;
        uint8_t type, flags;
        uint32_t spec;
        int x, y, w, h;
    };
    // A leaf has -1 for both child links, and the last sibling's next leads back to the parent,
    // here 0. What spec means depends on the type: a plain value for the box, a string offset for
    // the label, packed characters for the inline chars and the offset of a field record for the
    // edit field.
    const Row rows[OBJECT_COUNT] = {
        {-1, 1, 3, OT_BOX, 0, 0x12345678, 10, 20, 200, 100},
        {2, -1, -1, OT_LABEL, 0, TEXT_HELLO, 5, 5, 40, 8},
        {3, -1, -1, OT_INLINE_CHARS, 0, 'O' | 'K' << 8, 5, 20, 24, 12},
        {0, -1, -1, OT_EDIT_FIELD, UIF_LAST, FIELDS, 5, 40, 80, 8},
    };
    for (int i = 0; i < OBJECT_COUNT; ++i) {
        const size_t at = object_at(i);
        // The cast turns a link of -1 into 0xFFFF, its 16-bit stored form.
        image.body16(at, static_cast<uint16_t>(rows[i].next));
        image.body16(at + 2, static_cast<uint16_t>(rows[i].first));
        image.body16(at + 4, static_cast<uint16_t>(rows[i].last));
        image.bytes[RSRC_HEADER_BYTES + at + 6] = rows[i].type;
        image.bytes[RSRC_HEADER_BYTES + at + 7] = rows[i].flags;
        image.bytes[RSRC_HEADER_BYTES + at + 8] = 0x11;
        image.body32(at + 12, rows[i].spec);
        image.body16(at + 16, static_cast<uint16_t>(rows[i].x));
        image.body16(at + 18, static_cast<uint16_t>(rows[i].y));
        image.body16(at + 20, static_cast<uint16_t>(rows[i].w));
        image.body16(at + 22, static_cast<uint16_t>(rows[i].h));
    }
    // A tree table entry is the body offset of the tree's first object.
    image.body32(TREES, OBJECTS);
    return image;
}

std::string write_temp_file(const std::vector<uint8_t>& bytes)
{
    // mkstemp replaces the six X characters in place, so the name has to be a writable array. The
    // caller removes the file.
    char name[] = "/tmp/morvek-rsrc-XXXXXX";
    const int descriptor = mkstemp(name);
    EXPECT_GE(descriptor, 0);
    // The stream takes over the descriptor, so the fclose below closes both. It also writes out
    // what is buffered before the loader opens the file by name.
    std::FILE* file = fdopen(descriptor, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return name;
}

// ---------------------------------------------------------------------------
// The built-in image.
// ---------------------------------------------------------------------------

TEST(ResourceBuiltinImage, HeaderDescribesPartsWithoutGaps)
{
    const std::span<const uint8_t> image = ui_toolkit_image();
    ASSERT_EQ(image.size(), static_cast<size_t>(RSRC_HEADER_BYTES + 0x846));
    // Reads a word low byte first. The shift binds tighter than the or, and the offset counts from
    // the start of the header.
    auto word = [&](int at) { return image[static_cast<size_t>(at)] | image[static_cast<size_t>(at) + 1] << 8; };
    EXPECT_EQ(word(0), 0x846);
    // The parts must fill the gaps between the offsets exactly: 0x2e2 - 0x2be = 36 bytes for 3
    // fields of 12, 0x83a - 0x2e2 = 1368 for 57 objects of 24, and 0x846 - 0x83a = 12 for 3 tree
    // entries of 4.
    EXPECT_EQ(word(2), 0x2be);
    EXPECT_EQ(word(4), 0x2e2);
    EXPECT_EQ(word(6), 0x83a);
    EXPECT_EQ(word(8), 3);
    EXPECT_EQ(word(10), 57);
    EXPECT_EQ(word(12), 3);
    EXPECT_EQ(ui_rsrc_check(image), 1);
}

TEST(ResourceBuiltinImage, TreesMatchTheirTables)
{
    ASSERT_EQ(ui_toolkit_install(), 1);
    ASSERT_NE(ui_fsel_tree, nullptr);
    // The three trees lie back to back in one array of objects: 43 + 10 = 53, and the last 4 make
    // up the 57 of the header.
    EXPECT_EQ(ui_alert_tree, ui_fsel_tree + 43);
    EXPECT_EQ(ui_input_tree, ui_fsel_tree + 53);
    EXPECT_EQ(ui_tree_length(ui_fsel_tree), 43);
    EXPECT_EQ(ui_tree_length(ui_alert_tree), 10);
    EXPECT_EQ(ui_tree_length(ui_input_tree), 4);

    const UiObject* selector = ui_fsel_tree;
    std::vector<int> root_children;
    // The walk ends when ui_child_next gives a negative index after the last sibling.
    for (int c = ui_child_first(selector, 0); c >= 0; c = ui_child_next(selector, 0, c))
        root_children.push_back(c);
    std::vector<int> expected = {1, 2, 3, 4, 5};
    // Objects 6 to 21 are missing from the root's list because they are children of object 5.
    for (int i = 22; i <= 42; ++i)
        expected.push_back(i);
    EXPECT_EQ(root_children, expected);
    EXPECT_EQ(selector[0].next, -1);
    EXPECT_EQ(selector[5].first_child, 6);
    EXPECT_EQ(selector[5].last_child, 21);
    // The last child links back to its parent, which is how a walk finds its way up again.
    EXPECT_EQ(selector[21].next, 5);
    EXPECT_EQ(selector[42].next, 0);

    EXPECT_STREQ(selector[FSEL_OBJ_TITLE].spec.string, "Select a file");
    EXPECT_EQ(std::strlen(selector[FSEL_OBJ_PATH].spec.field->template_text), 38u);
    EXPECT_EQ(selector[FSEL_OBJ_PATH].spec.field->length, 256);
    EXPECT_EQ(selector[FSEL_OBJ_NAME].spec.field->length, 128);
    EXPECT_EQ(std::strlen(selector[FSEL_OBJ_NAME].spec.field->template_text), 24u);
    EXPECT_STREQ(selector[FSEL_OBJ_EXT0].spec.string, "c  ");
    EXPECT_STREQ(selector[FSEL_OBJ_EXT0 + 4].spec.string, "pcx");
    char text[5];
    // The drive letters start at A, so the button 10 places after the first one is K.
    ui_inline_chars(selector[FSEL_OBJ_DRIVE0 + 10], text);
    EXPECT_STREQ(text, "K");
    ui_inline_chars(selector[FSEL_OBJ_PARENT], text);
    EXPECT_STREQ(text, "\x01");
    EXPECT_EQ(selector[FSEL_OBJ_ON].flags, UIF_EXIT | UIF_LAST | UIF_FRAMED);
    EXPECT_EQ(selector[FSEL_OBJ_CANCEL].fill, 2);

    const UiObject& button = ui_alert_tree[ALERT_OBJ_BUTTON0];
    EXPECT_EQ(button.flags, UIF_DEFAULT | UIF_EXIT | UIF_FRAMED);
    EXPECT_EQ(button.x, 12);
    EXPECT_EQ(button.y, 88);
    EXPECT_EQ(ui_alert_tree[ALERT_OBJ_LINE0 + 4].y, 72);
    EXPECT_EQ(ui_input_tree[INPUT_OBJ_FIELD].spec.field->valid, 'X');
    EXPECT_STREQ(ui_input_tree[INPUT_OBJ_BUTTON].spec.string, "Return");
    EXPECT_STREQ(ui_input_tree[INPUT_OBJ_TITLE].spec.string, "Input");
}

// ---------------------------------------------------------------------------
// Installation and the fix-up.
// ---------------------------------------------------------------------------

TEST(ResourceFixup, RelocatesStringsAndFieldsButNotInlineChars)
{
    const StoredImage image = small_image();
    ASSERT_EQ(ui_rsrc_install(image.bytes), 1);
    UiObject* tree = ui_rsrc_tree(0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree[0].spec.value, 0x12345678u);  // a box keeps its stored value
    // The stored offset has become an address inside the current block: base plus 0 for this
    // string.
    EXPECT_EQ(tree[1].spec.string, reinterpret_cast<char*>(rsrc_current.base + TEXT_HELLO));
    EXPECT_STREQ(tree[1].spec.string, "Hello");
    // The packed value is 0x4B4F, 'O' in the low byte and 'K' above it. Taking it for an offset
    // would make a pointer far outside the small body.
    EXPECT_EQ(tree[2].spec.value, static_cast<uint32_t>('O' | 'K' << 8));
    EXPECT_EQ(tree[2].spec.string, nullptr);
    // The stored offset 22 is the start of the field records, so it becomes a pointer to record 0
    // and not a raw address in the image.
    EXPECT_EQ(tree[3].spec.field, &rsrc_current.fields[0]);
    EXPECT_STREQ(tree[3].spec.field->text, "ab");
    EXPECT_STREQ(tree[3].spec.field->template_text, "Name: ____");
    EXPECT_EQ(tree[3].spec.field->valid, 'X');
    EXPECT_EQ(tree[3].x, 5);
    EXPECT_EQ(tree[3].h, 8);
    EXPECT_FALSE(rsrc_current.owned);
}

TEST(ResourceFixup, EarlierTreesSurviveLaterInstalls)
{
    const StoredImage image = small_image();
    ASSERT_EQ(ui_rsrc_install(image.bytes), 1);
    UiObject* first = ui_rsrc_tree(0);
    // The mark goes into the first tree before the second install, so shared records would show it
    // in both trees.
    first[1].flags |= UIF_HIGHLIGHT;
    ASSERT_EQ(ui_rsrc_install(image.bytes), 1);
    UiObject* second = ui_rsrc_tree(0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first[1].flags & UIF_HIGHLIGHT);
    EXPECT_FALSE(second[1].flags & UIF_HIGHLIGHT);
    EXPECT_STREQ(first[1].spec.string, "Hello");
}

TEST(ResourceGet, ReportsOutOfRangeRequestsWithoutWriting)
{
    const StoredImage image = small_image();
    ASSERT_EQ(ui_rsrc_install(image.bytes), 1);
    UiObject* tree = nullptr;
    EXPECT_EQ(ui_rsrc_get(RSRC_TREE, 0, &tree), 1);
    EXPECT_EQ(tree, rsrc_current.objects);

    // A made-up pointer that is not followed anywhere. It serves to show that a refused request
    // leaves the caller's variable alone.
    UiObject* untouched = reinterpret_cast<UiObject*>(0x1);
    EXPECT_EQ(ui_rsrc_get(RSRC_TREE, 1, &untouched), 0);  // index tree_count
    EXPECT_EQ(ui_rsrc_get(RSRC_TREE, -1, &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<UiObject*>(0x1));
    // 3 is not a known kind, so even index 0, which exists for the other kinds, is refused.
    for (int index : {-1, 0, 1, 5})
        EXPECT_EQ(ui_rsrc_get(3, index, &untouched), 0);

    // For a tree the caller gets a pointer into the block, but for an object or a field it passes
    // a record of its own to be filled.
    UiObject copy{};
    EXPECT_EQ(ui_rsrc_get(RSRC_OBJECT, 3, &copy), 1);
    EXPECT_EQ(copy.type, OT_EDIT_FIELD);
    copy.x = 99;
    EXPECT_EQ(tree[3].x, 5);  // a copy, not the record
    EXPECT_EQ(ui_rsrc_get(RSRC_OBJECT, OBJECT_COUNT, &copy), 0);

    TextField field{};
    EXPECT_EQ(ui_rsrc_get(RSRC_FIELD, 0, &field), 1);
    EXPECT_STREQ(field.text, "ab");
    EXPECT_EQ(ui_rsrc_get(RSRC_FIELD, 1, &field), 0);
}

// ---------------------------------------------------------------------------
// Images that do not fit their header are refused by install and loader.
// ---------------------------------------------------------------------------

struct BrokenCase {
    const char* what;
    // Changes one thing in a good image. The lambdas below capture nothing, so they convert to
    // plain function pointers.
    void (*spoil)(StoredImage&);
};

// The offsets are chosen just beyond a rule. OBJECTS + 4 falls inside object 0's record, SIZE is
// the first offset after the body, and TEXT_BUFFER lies in the strings before the field records.
// The cycle makes object 2 point back to 1, whose next is 2, so a walk over the siblings would not
// reach the parent again. The last row clears UIF_LAST, leaving the tree without an end mark.
const BrokenCase broken_cases[] = {
    {"truncated body", [](StoredImage& i) { i.bytes.resize(i.bytes.size() - 1); }},
    {"header only", [](StoredImage& i) { i.bytes.resize(10); }},
    {"objects overlap the fields", [](StoredImage& i) { i.put16(4, FIELDS + 4); }},
    {"tree table past the end", [](StoredImage& i) { i.put16(6, TREES + 2); }},
    {"object count past the tree table", [](StoredImage& i) { i.put16(10, OBJECT_COUNT + 1); }},
    {"tree entry between records", [](StoredImage& i) { i.body32(TREES, OBJECTS + 4); }},
    {"label string past the end", [](StoredImage& i) { i.body32(object_at(1) + 12, SIZE); }},
    {"edit field not naming a record", [](StoredImage& i) { i.body32(object_at(3) + 12, TEXT_BUFFER); }},
    {"text field text past the end", [](StoredImage& i) { i.body32(FIELDS, SIZE + 10); }},
    {"child link outside the tree", [](StoredImage& i) { i.body16(object_at(1), 7); }},
    {"sibling cycle", [](StoredImage& i) { i.body16(object_at(2), 1); }},
    {"no last record", [](StoredImage& i) { i.bytes[RSRC_HEADER_BYTES + object_at(3) + 7] = 0; }},
};

TEST(ResourceCheck, GoodImageIsAcceptedEverywhere)
{
    const StoredImage image = small_image();
    EXPECT_EQ(ui_rsrc_check(image.bytes), 1);
    const std::string path = write_temp_file(image.bytes);
    ASSERT_EQ(ui_rsrc_load_checked(path.c_str()), 1);
    // A loaded block belongs to the resource code, unlike an installed one, whose owned flag stays
    // false.
    EXPECT_TRUE(rsrc_current.owned);
    UiObject* tree = ui_rsrc_tree(0);
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree[1].spec.string, "Hello");
    EXPECT_EQ(ui_rsrc_free(), 1);
    EXPECT_EQ(ui_rsrc_tree(0), nullptr);  // the freed block is no longer current
    // Freeing again with no current block is accepted and also returns 1.
    EXPECT_EQ(ui_rsrc_free(), 1);
    std::remove(path.c_str());
}

TEST(ResourceCheck, BrokenImagesAreRefused)
{
    for (const BrokenCase& broken : broken_cases) {
        SCOPED_TRACE(broken.what);
        // A new image for each round keeps the damage of one case out of the next.
        StoredImage image = small_image();
        broken.spoil(image);
        EXPECT_EQ(ui_rsrc_check(image.bytes), 0);

        const StoredImage good = small_image();
        // A good block is made current first, so that a refused install or load has something it
        // could wrongly replace.
        ASSERT_EQ(ui_rsrc_install(good.bytes), 1);
        const uint8_t* current = rsrc_current.base;
        EXPECT_EQ(ui_rsrc_install(image.bytes), 0);
        const std::string path = write_temp_file(image.bytes);
        EXPECT_EQ(ui_rsrc_load_checked(path.c_str()), 0);
        EXPECT_EQ(rsrc_current.base, current);  // the current block stays
        std::remove(path.c_str());
    }
}

TEST(ResourceCheck, MissingFileIsRefused)
{
    EXPECT_EQ(ui_rsrc_load_checked("/nonexistent/dir/none.rsc"), 0);
}

TEST(ResourceLoadDeathTest, UnreadableFileShowsTheAlertAndStops)
{
    // In this style the child process runs the test program anew instead of going on from a bare
    // fork, so state left by earlier tests does not reach it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto load = [] {
        start_offscreen_layer();
        // The scripted Enter answers the alert. Without it the alert would have no input to close
        // it.
        begin_script({{320, 240, 0, KC_ENTER}}, 320, 240);
        ui_rsrc_load("/nonexistent/dir/none.rsc");
        std::fprintf(stderr, "returned\n");
        // Reached if the load returns. Exit code 3 then fails the test, which expects the load
        // itself to stop the program with 0.
        std::exit(3);
    };
    EXPECT_EXIT(load(), ::testing::ExitedWithCode(0), "");
}

TEST(ResourceLoad, TheInstallCallConnectsTheLayersHooks)
{
    // Clearing both hooks first makes sure the values checked below come from this ui_attach call
    // and not from an earlier one.
    gx_hook_install_resources = nullptr;
    gx_hook_alert = nullptr;
    ui_attach();
    EXPECT_EQ(gx_hook_install_resources, &ui_toolkit_install);
    EXPECT_EQ(gx_hook_alert, &ui_alert);
}

// ---------------------------------------------------------------------------
// Tree walks on hand-made trees.
// ---------------------------------------------------------------------------

UiObject box(int next, int first, int last, int x, int y, int w, int h, uint8_t flags = 0, uint8_t frame_mode = 0)
{
    // Members without a parameter stay zero. The casts narrow the int arguments to the record's
    // 16-bit members.
    UiObject o{};
    o.next = static_cast<int16_t>(next);
    o.first_child = static_cast<int16_t>(first);
    o.last_child = static_cast<int16_t>(last);
    o.type = OT_BOX;
    o.flags = flags;
    o.frame_mode = frame_mode;
    o.x = static_cast<int16_t>(x);
    o.y = static_cast<int16_t>(y);
    o.w = static_cast<uint16_t>(w);
    o.h = static_cast<uint16_t>(h);
    return o;
}

// 0 root at (100, 50), 200 x 100, children 1, 2, 3, 4, 6 in that order:
//   1 at (10, 10) 40 x 20, frame mode 255
//   2 at (30, 20) 40 x 20, overlaps 1; holds 5 at (5, 5) 10 x 10
//   3 at (100, 10) 40 x 20, greyed
//   4 at (100, 50) 40 x 20, hidden; holds 7
//   6 at (150, 60) 30 x 30; a record 8 not linked anywhere
std::vector<UiObject> walk_tree()
{
    // An object's number is its place in this list. The last child of each parent names that
    // parent as next: 5 gives 2, 7 gives 4 and 6 gives 0.
    return {
        box(-1, 1, 6, 100, 50, 200, 100),
        box(2, -1, -1, 10, 10, 40, 20, 0, 255),
        box(3, 5, 5, 30, 20, 40, 20),
        box(4, -1, -1, 100, 10, 40, 20, UIF_GREYED),
        box(6, 7, 7, 100, 50, 40, 20, UIF_HIDDEN),
        box(2, -1, -1, 5, 5, 10, 10),
        box(0, -1, -1, 150, 60, 30, 30),
        box(4, -1, -1, 0, 0, 40, 20),
        box(-1, -1, -1, 0, 0, 10, 10, UIF_LAST),
    };
}

TEST(ResourceWalk, AbsolutePositionSumsAncestors)
{
    const std::vector<UiObject> tree = walk_tree();
    struct Case {
        int index;
        int x;
        int y;
    };
    // Object 5 gives 5 + 30 + 100 = 135 and 5 + 20 + 50 = 75. Object 7 shows that a hidden parent
    // still adds its position.
    for (const Case& c : {Case{0, 100, 50}, Case{2, 130, 70}, Case{5, 135, 75}, Case{7, 200, 100}, Case{6, 250, 110}}) {
        int16_t x = -1, y = -1;
        EXPECT_EQ(ui_object_offset(tree.data(), c.index, &x, &y), 1) << c.index;
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
    }
    // Record 8 cannot be reached from the root, so the call returns 0 and both outputs must keep
    // these values.
    int16_t x = 77, y = 88;
    EXPECT_EQ(ui_object_offset(tree.data(), 8, &x, &y), 0);
    EXPECT_EQ(x, 77);
    EXPECT_EQ(y, 88);
}

TEST(ResourceWalk, HitTestFindsDeepestEarliestVisibleObject)
{
    const std::vector<UiObject> tree = walk_tree();
    struct Case {
        const char* what;
        int start;
        int px;
        int py;
        int expected;
    };
    // On the screen, object 1 covers 110..149 by 60..79, and frame mode 255 widens that by one
    // pixel to 109..150 by 59..80. Object 2 covers 130..169 by 70..89 without widening, so x 170
    // is already outside. At 135, 75 object 5 is hit as well, but its parent 2 comes after 1 among
    // the siblings, so 1 wins. A result of -1 means that not even the start object was hit.
    const Case cases[] = {
        {"inside the first child", 0, 115, 65, 1},
        {"overlap goes to the earlier sibling", 0, 135, 75, 1},
        {"grandchild below the overlap", 0, 140, 82, 5},
        {"second child outside the overlap", 0, 165, 85, 2},
        {"right edge of a normal child is outside", 0, 170, 75, 0},
        {"frame mode 255 widens to the left", 0, 109, 65, 1},
        {"frame mode 255 widens to the right", 0, 150, 62, 1},
        {"just outside the widened area", 0, 108, 65, 0},
        {"frame mode 255 widens downwards", 0, 115, 80, 1},
        {"frame mode 255 widens upwards", 0, 115, 59, 1},
        {"just below the widened area", 0, 115, 81, 0},
        {"bottom edge of a normal child is outside", 0, 260, 140, 0},
        {"greyed child yields the parent", 0, 210, 65, 0},
        {"hidden child and subtree yield the parent", 0, 205, 105, 0},
        {"root but no child", 0, 280, 60, 0},
        {"root's right edge is outside", 0, 300, 60, -1},
        {"root's bottom edge is outside", 0, 120, 150, -1},
        {"left of the root", 0, 99, 60, -1},
        {"leaf start finds itself", 6, 260, 120, 6},
        {"leaf start elsewhere finds nothing", 6, 120, 60, -1},
        {"subtree start finds its child", 2, 137, 77, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui_object_find(tree.data(), c.start, 8, c.px, c.py), c.expected) << c.what;
    }
}

TEST(ResourceWalk, FindFromWorksRelativeToTheStart)
{
    std::vector<UiObject> tree = walk_tree();
    // The variable is both input and output: the object to start from, then the object found or
    // -1.
    int index = 0;
    EXPECT_EQ(ui_find_from(tree.data(), &index, 15, 15), 1);
    EXPECT_EQ(index, 1);
    index = 2;
    // Object 2 starts at 130, 70 on the screen, so 40, 0 is x 170, one column past its right edge.
    EXPECT_EQ(ui_find_from(tree.data(), &index, 40, 0), -1);
    EXPECT_EQ(index, -1);
    // A greyed start object is not found itself, and neither is the child that was hit at the same
    // point above.
    tree[0].flags |= UIF_GREYED;
    index = 0;
    EXPECT_EQ(ui_find_from(tree.data(), &index, 15, 15), -1);
}

TEST(ResourceWalk, ChildWalkFollowsSiblingOrderAndInlineCharsRoundTrip)
{
    const std::vector<UiObject> tree = walk_tree();
    std::vector<int> order;
    for (int c = ui_child_first(tree.data(), 0); c >= 0; c = ui_child_next(tree.data(), 0, c))
        order.push_back(c);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 6}));
    EXPECT_EQ(ui_child_first(tree.data(), 1), -1);
    // The length runs up to the record with UIF_LAST, so it includes record 8 although no link
    // leads there.
    EXPECT_EQ(ui_tree_length(tree.data()), 9);

    UiObject chars{};
    ui_set_inline_chars(chars, "ABCD");
    char text[5];
    ui_inline_chars(chars, text);
    // Three characters are kept, and the fourth is dropped when the text is stored and read back.
    EXPECT_STREQ(text, "ABC");
}

}  // namespace
