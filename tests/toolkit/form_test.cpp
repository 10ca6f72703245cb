// Dialog forms: the text-field key table and validation, the form loop with
// scripted input (Return, clicks, Tab, cursor placement, pointer shapes),
// click columns, centring and the screen-save stack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "toolkit/form.h"
#include "wait_script.h"

namespace {

// ---------------------------------------------------------------------------
// The key table, on a bare text.
// ---------------------------------------------------------------------------

struct KeyCase {
    const char* what;
    const char* text;
    int cursor;
    // The number of characters the text may hold, not counting the terminating zero.
    int capacity;
    // Kind of input accepted: '9' takes digits and a leading minus, 'A' takes hexadecimal digits
    // in either case, 'X' takes any character.
    int valid;
    int key;
    const char* result;
    int result_cursor;
};

// A full text still takes a character. Inserting "5" at 0 into "1234" gives "51234", cut to
// "5123"; at the end there is no room to insert, so the last character is replaced and the cursor
// stays at 4. The overlong "abcdef" keeps its length of 6 rather than being cut to the capacity.
const KeyCase key_cases[] = {
    {"full field, cursor at the end: replaces the last", "1234", 4, 4, '9', '5', "1235", 4},
    {"full field, cursor at 0: inserts and drops the last", "1234", 0, 4, '9', '5', "5123", 1},
    {"insert in the middle", "134", 1, 4, '9', '2', "1234", 2},
    {"append", "12", 2, 4, '9', '3', "123", 3},
    {"minus first in a number field", "12", 0, 4, '9', '-', "-12", 1},
    {"minus later is refused", "12", 1, 4, '9', '-', "12", 1},
    {"letter refused in a number field", "12", 2, 4, '9', 'a', "12", 2},
    {"hex accepts f", "1", 1, 4, 'A', 'f', "1f", 2},
    {"hex accepts F", "1", 1, 4, 'A', 'F', "1F", 2},
    {"hex refuses g", "1", 1, 4, 'A', 'g', "1", 1},
    {"any character", "", 0, 4, 'X', '#', "#", 1},
    {"code 0 is ignored", "ab", 2, 4, 'X', 0, "ab", 2},
    {"codes above 255 do nothing", "ab", 1, 4, 'X', KC_UP, "ab", 1},
    {"backspace removes before the cursor", "abc", 2, 4, 'X', KC_BACKSPACE, "ac", 1},
    {"delete behaves like backspace", "abc", 3, 4, 'X', KC_DELETE, "ab", 2},
    {"backspace at 0 does nothing", "abc", 0, 4, 'X', KC_BACKSPACE, "abc", 0},
    {"left", "abc", 2, 4, 'X', KC_LEFT, "abc", 1},
    {"left at 0", "abc", 0, 4, 'X', KC_LEFT, "abc", 0},
    {"right", "abc", 2, 4, 'X', KC_RIGHT, "abc", 3},
    {"right at the end", "abc", 3, 4, 'X', KC_RIGHT, "abc", 3},
    {"escape empties", "abc", 2, 4, 'X', KC_ESCAPE, "", 0},
    {"capacity 0 takes nothing", "", 0, 0, 'X', 'a', "", 0},
    {"an overlong text never grows", "abcdef", 1, 4, 'X', 'z', "azbcde", 2},
    {"code 200 is a character", "", 0, 2, 'X', 200, "\xc8", 1},
};

TEST(FormKeys, KeyTableAndValidation)
{
    for (const KeyCase& c : key_cases) {
        // The buffer is larger than any text or capacity in the table, so a result that grew by
        // mistake shows up as a wrong string rather than as a write past the end.
        char text[16] = {};
        std::strcpy(text, c.text);
        int16_t cursor = static_cast<int16_t>(c.cursor);
        // The key changes the text in place and moves the cursor through the pointer, so both have
        // to be fresh for each row.
        ui_edit_key(text, c.capacity, c.valid, &cursor, c.key);
        EXPECT_STREQ(text, c.result) << c.what;
        EXPECT_EQ(cursor, c.result_cursor) << c.what;
    }
}

TEST(FormKeys, EditBeginSetsHighlightCapacityAndCursor)
{
    char text[8] = "12";
    TextField field{text, "X cut: ____", '9', 0};
    UiObject edit{};
    edit.type = OT_EDIT_FIELD;
    edit.spec.field = &field;
    // Starts at a value no field can have, so the check for 4 proves that the capacity was
    // written.
    int capacity = -1;
    // The returned pointer is the field's own buffer, not a copy: keys typed later change the
    // caller's text directly. The cursor starts behind the existing text, at 2 for "12".
    EXPECT_EQ(ui_edit_begin(&edit, &capacity), text);
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ(edit_cursor, 2);
    EXPECT_TRUE(edit.flags & UIF_HIGHLIGHT);

    // With a length set, the tail field's capacity comes from the buffer and not from the
    // template: 128 bytes less one for the terminating zero give 127, although the template still
    // has four positions.
    field.length = 128;
    edit.type = OT_EDIT_FIELD_TAIL;
    ui_edit_begin(&edit, &capacity);
    EXPECT_EQ(capacity, 127);

    // For an object that is not an edit field the null result tells the caller that there is
    // nothing to type into, and the object's flags stay as they were.
    UiObject label{};
    label.type = OT_LABEL;
    EXPECT_EQ(ui_edit_begin(&label, &capacity), nullptr);
    EXPECT_FALSE(label.flags & UIF_HIGHLIGHT);
}

// ---------------------------------------------------------------------------
// A dialog to run: root (100, 100) 300 x 100 with
//   1 label, 2 edit "X cut: ____" ('9'), 3 edit "Name: ______" ('X'),
//   4 hidden edit, 5 edit "Hex: __" ('A'), 6 "Done" (default, exit),
//   7 "Other" (exit).
// ---------------------------------------------------------------------------

struct Dialog {
    // Objects point to the fields and labels beside them, and fields point to the texts. A built
    // Dialog must therefore stay where it is: a copy would still point into the first one.
    UiObject objects[8];
    TextField fields[4];
    char texts[4][16];
    char labels[3][8];
};

// Unlike a finished tree node, the result has next at 0 and no UIF_LAST unless the caller passes
// it; build_dialog sets the links afterwards.
UiObject make(uint8_t type, uint8_t flags, int x, int y, int w, int h)
{
    UiObject o{};
    o.type = type;
    o.flags = flags;
    o.colors = 0x11;
    o.fill = 0;
    o.x = static_cast<int16_t>(x);
    o.y = static_cast<int16_t>(y);
    o.w = static_cast<uint16_t>(w);
    o.h = static_cast<uint16_t>(h);
    o.first_child = o.last_child = -1;
    return o;
}

void build_dialog(Dialog& d, bool with_default = true)
{
    // Everything is cleared first, so a dialog that has already been run loses its typed texts and
    // highlights before the pointers are set again.
    d = Dialog{};
    std::strcpy(d.texts[0], "12");
    std::strcpy(d.texts[1], "ab");
    std::strcpy(d.texts[2], "zz");
    std::strcpy(d.texts[3], "");
    std::strcpy(d.labels[0], "Title");
    std::strcpy(d.labels[1], "Done");
    std::strcpy(d.labels[2], "Other");
    d.fields[0] = {d.texts[0], "X cut: ____", '9', 0};
    d.fields[1] = {d.texts[1], "Name: ______", 'X', 0};
    d.fields[2] = {d.texts[2], "H: __", 'X', 0};
    d.fields[3] = {d.texts[3], "Hex: __", 'A', 0};
    UiObject* o = d.objects;
    o[0] = make(OT_BOX, UIF_FRAMED, 100, 100, 300, 100);
    o[0].frame_mode = 1;
    o[1] = make(OT_LABEL, 0, 10, 4, 80, 8);
    o[2] = make(OT_EDIT_FIELD, 0, 10, 20, 88, 8);
    o[3] = make(OT_EDIT_FIELD, 0, 10, 32, 96, 8);
    o[4] = make(OT_EDIT_FIELD, UIF_HIDDEN, 10, 44, 40, 8);
    o[5] = make(OT_EDIT_FIELD, 0, 10, 56, 56, 8);
    // The default flag is the only difference that with_default makes; without it the object is
    // still an exit and can be clicked.
    o[6] = make(OT_LABEL, UIF_EXIT | UIF_FRAMED | (with_default ? UIF_DEFAULT : 0), 200, 80, 40, 12);
    o[7] = make(OT_LABEL, UIF_EXIT | UIF_FRAMED | UIF_LAST, 250, 80, 40, 12);
    o[1].spec.string = d.labels[0];
    o[6].spec.string = d.labels[1];
    o[7].spec.string = d.labels[2];
    // Field k belongs to object 2 + k, so texts[2] is the hidden field's and texts[3] the "Hex: "
    // field's. The tests rely on this when they check a text by number.
    for (int k = 0; k < 4; ++k)
        o[2 + k].spec.field = &d.fields[k];
    o[0].first_child = 1;
    o[0].last_child = 7;
    o[0].next = -1;
    // Objects 1 to 6 each lead to the next sibling. Object 7, which carries UIF_LAST, leads back
    // to the root.
    for (int i = 1; i < 7; ++i)
        o[i].next = static_cast<int16_t>(i + 1);
    o[7].next = 0;
}

// Absolute points of the dialog's objects.
constexpr int DONE_X = 100 + 220, DONE_Y = 100 + 86;
// The middle of object 7: it starts at 100 + 250 and is 40 wide, which gives 370, and its 12 rows
// start at 100 + 80.
constexpr int OTHER_X = 100 + 270, OTHER_Y = 100 + 86;
constexpr int FIELD3_Y = 100 + 34;  // "Name: ______" from x 110, positions from x 158
constexpr int FIELD2_Y = 100 + 22;  // "X cut: ____" from x 110, positions from x 166
// The root begins at (100, 100), so a pointer resting here touches none of the objects.
constexpr int OUTSIDE_X = 20, OUTSIDE_Y = 20;

std::vector<int> recorded_shapes;
// The poll function that recording_poll stands in front of; run() sets it before the form starts
// polling.
UiPollFunction scripted;

int recording_poll()
{
    // The shape is noted before the next step is fetched, so entry n shows the effect of the steps
    // before poll n, and entry 0 the shape the form started with.
    recorded_shapes.push_back(current_mouse_shape);
    return scripted();
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_offscreen_layer();
        gx_set_clip(0, 0, nullptr);
        // The hand is neither the text shape nor the arrow that the form sets itself, so finding
        // it again after a run proves that the caller's shape was restored.
        gx_mouse_control(MOUSE_POINT_HAND, nullptr);
        build_dialog(dialog);
    }
    void TearDown() override
    {
        end_script();
    }

    // Runs the dialog on a script; the pointer starts outside it. With an
    // escape object the run is ui_form_run_escape's.
    int run(std::vector<ScriptStep> steps, int start = 0, int escape_object = 0)
    {
        begin_script(std::move(steps), OUTSIDE_X, OUTSIDE_Y);
        // The returned value is the function that was set until now, so begin_script has to come
        // first. In a test that calls run() several times, recording_poll would otherwise be
        // stored as its own successor and call itself without end.
        scripted = ui_set_poll_function(recording_poll);
        recorded_shapes.clear();
        ui_redraw_object(dialog.objects, 0, 8);
        // Index 0 is the root and can stand for "no escape object".
        const int chosen = escape_object != 0 ? ui_form_run_escape(dialog.objects, start, escape_object)
                                              : ui_form_run(dialog.objects, start);
        // A form whose window closes also returns its default object, so the result alone could
        // not tell a proper choice from a script that ran out.
        EXPECT_FALSE(input_script.exhausted) << "the form did not end by itself";
        return chosen;
    }

    static ScriptStep key(int code)
    {
        // The pointer stays outside with no button pressed, so the key is the only thing the form
        // can react to.
        return {OUTSIDE_X, OUTSIDE_Y, 0, code};
    }

    Dialog dialog;
};

TEST_F(FormTest, ReturnChoosesTheDefaultWhateverFieldIsActive)
{
    // With start 0 the form takes the first edit field, object 2, and puts the cursor behind "12",
    // which is why "3" gives "123".
    EXPECT_EQ(run({key('3'), key(KC_ENTER)}), 6);
    EXPECT_STREQ(dialog.texts[0], "123");  // the first edit field was active
    // ui_form_run leaves the chosen object highlighted, while the edit field loses its highlight
    // at the end. Callers that show the dialog again have to clear the exit's flag themselves.
    EXPECT_TRUE(dialog.objects[6].flags & UIF_HIGHLIGHT);
    EXPECT_FALSE(dialog.objects[2].flags & UIF_HIGHLIGHT);
    EXPECT_EQ(current_mouse_shape, MOUSE_POINT_HAND);
}

TEST_F(FormTest, WithoutDefaultReturnDoesNothing)
{
    build_dialog(dialog, false);
    // The "9" after Return shows that the form is still running with the same field and cursor.
    // The pointer first moves onto "Other" and only then presses, so a click is needed to end it.
    EXPECT_EQ(run({key(KC_ENTER), key('9'), {OTHER_X, OTHER_Y, 0}, {OTHER_X, OTHER_Y, 1}}), 7);
    EXPECT_STREQ(dialog.texts[0], "129");
}

TEST_F(FormTest, StartFieldAndTabWrapSkippingHiddenFields)
{
    // Start at field 3; Tab goes to 5 (4 is hidden), then wraps to 2.
    EXPECT_EQ(run({key('c'), key(KC_TAB), key('e'), key(KC_TAB), key('7'), key(KC_ENTER)}, 3), 6);
    // Each typed character lands behind the existing text, so Tab puts the cursor at the end of
    // the field it enters. The hidden field's "zz" must stay as it was.
    EXPECT_STREQ(dialog.texts[1], "abc");
    EXPECT_STREQ(dialog.texts[3], "e");
    EXPECT_STREQ(dialog.texts[0], "127");
    EXPECT_STREQ(dialog.texts[2], "zz");
}

TEST_F(FormTest, ClickOnAnotherFieldsPromptPutsTheCursorAtItsEnd)
{
    // The prompt covers x 110 to 157, so x 112 gives a negative column. That does not place the
    // cursor in the text but behind it, and "c" is appended.
    EXPECT_EQ(run({{112, FIELD3_Y, 0}, {112, FIELD3_Y, 1}, {112, FIELD3_Y, 0, 'c'}, key(KC_ENTER)}), 6);
    EXPECT_STREQ(dialog.texts[1], "abc");
    EXPECT_STREQ(dialog.texts[0], "12");
}

TEST_F(FormTest, ClickOnACharacterPutsTheCursorBeforeIt)
{
    // Cell boundary nearest to x 165 in "Name: ab": column (165 - 110 + 4) / 8 - 6 = 1.
    EXPECT_EQ(run({{165, FIELD3_Y, 0}, {165, FIELD3_Y, 1}, {165, FIELD3_Y, 0, 'X'}, key(KC_ENTER)}), 6);
    // "X" went in at index 1, between the two letters. A cursor left at the end would have given
    // "abX".
    EXPECT_STREQ(dialog.texts[1], "aXb");
}

TEST_F(FormTest, ClickOnTheActiveFieldMovesItsCursor)
{
    // Field 2 is active with "12"; a click before "1" puts the cursor at 0.
    EXPECT_EQ(run({{166, FIELD2_Y, 0}, {166, FIELD2_Y, 1}, {166, FIELD2_Y, 0, '5'}, key(KC_ENTER)}), 6);
    // The prompt has 7 cells, so x 166 gives (166 - 110 + 4) / 8 - 7 = 0 and the "5" is inserted
    // in front. Without the click it would have been "125".
    EXPECT_STREQ(dialog.texts[0], "512");
}

TEST_F(FormTest, PointerShapeFollowsFieldsAndComesBack)
{
    EXPECT_EQ(
        run({{150, FIELD3_Y, 0}, {150, FIELD3_Y, 0}, {DONE_X, DONE_Y, 0}, {DONE_X, DONE_Y, 0}, {DONE_X, DONE_Y, 1}}),
        6);
    // This is an ASSERT because the next lines index the vector up to 3 and must not run with
    // fewer entries.
    ASSERT_GE(recorded_shapes.size(), 4u);
    EXPECT_EQ(recorded_shapes[0], MOUSE_POINT_HAND);
    EXPECT_EQ(recorded_shapes[1], MOUSE_TEXT);   // over the field
    EXPECT_EQ(recorded_shapes[3], MOUSE_ARROW);  // over the button
    EXPECT_EQ(current_mouse_shape, MOUSE_POINT_HAND);
}

TEST_F(FormTest, ClickOutsideAfterRestingOnAnExitChoosesIt)
{
    // The form remembers the exit the pointer last rested on, so pressing after sliding off it
    // still chooses 7. The press uses button value 2, so it is not only 1 that counts as a click.
    EXPECT_EQ(run({{OTHER_X, OTHER_Y, 0}, {OUTSIDE_X, OUTSIDE_Y, 0}, {OUTSIDE_X, OUTSIDE_Y, 2}}), 7);
}

TEST_F(FormTest, ClicksOnNonExitObjectsDoNotEndTheForm)
{
    // (115, 105) lies on the title label, which has no UIF_EXIT. The click there is ignored and
    // the later one on "Done" ends the form.
    EXPECT_EQ(run({{115, 105, 0}, {115, 105, 1}, {115, 105, 0}, {DONE_X, DONE_Y, 0}, {DONE_X, DONE_Y, 1}}), 6);
}

TEST_F(FormTest, EscapeOnAnEmptyFieldChoosesTheEscapeObjectOnlyWhenThereIsOne)
{
    struct EscapeCase {
        const char* what;
        std::vector<ScriptStep> steps;
        int escape_object;  // 0: plain ui_form_run
        int chosen;
        const char* first_text;  // field 2's text afterwards
    };
    // Escape looks at the field as it is when the key arrives: with text it empties the field, and
    // only with no text does it choose the escape object. In the third case "4" fills the field
    // again, so the second Escape just empties it and "5" and Return follow.
    const std::vector<EscapeCase> cases = {
        {"the first Escape empties, the second leaves", {key(KC_ESCAPE), key(KC_ESCAPE)}, 7, 7, ""},
        {"a field emptied by Backspace leaves at once",
         {key(KC_BACKSPACE), key(KC_BACKSPACE), key(KC_ESCAPE)},
         7,
         7,
         ""},
        {"typing after the first Escape needs another",
         {key(KC_ESCAPE), key('4'), key(KC_ESCAPE), key('5'), key(KC_ENTER)},
         7,
         6,
         "5"},
        {"without an escape object Escape only empties",
         {key(KC_ESCAPE), key(KC_ESCAPE), key(KC_ESCAPE), key('8'), key(KC_ENTER)},
         0,
         6,
         "8"},
    };
    for (const EscapeCase& c : cases) {
        // A run changes the texts and leaves a highlight on the chosen object, so each case needs
        // a newly built dialog.
        build_dialog(dialog);
        EXPECT_EQ(run(c.steps, 0, c.escape_object), c.chosen) << c.what;
        EXPECT_STREQ(dialog.texts[0], c.first_text) << c.what;
        EXPECT_STREQ(dialog.texts[1], "ab") << c.what << ": the other fields are left alone";
    }
}

TEST_F(FormTest, ClosedWindowEndsWithTheDefault)
{
    begin_script({}, OUTSIDE_X, OUTSIDE_Y);
    // This has to be set after begin_script and before the first poll. That is why the form is
    // called directly here: run() starts its own script and leaves no place in between.
    input_script.idle_polls = 1 << 30;  // the next poll reports the window closed
    EXPECT_EQ(ui_form_run(dialog.objects, 0), 6);
}

// ---------------------------------------------------------------------------
// Click columns.
// ---------------------------------------------------------------------------

TEST_F(FormTest, EditColumnMeasuresWhereTheTextIsDrawn)
{
    UiObject* o = dialog.objects;
    EXPECT_EQ(ui_edit_column(o, 3, 158), 0);
    // A click goes to the nearest cell boundary. The first position starts at x 158, so 161 still
    // belongs to column 0, while 162, half a cell on, already gives 1.
    EXPECT_EQ(ui_edit_column(o, 3, 161), 0);
    EXPECT_EQ(ui_edit_column(o, 3, 162), 1);
    EXPECT_LT(ui_edit_column(o, 3, 120), 0);  // on the prompt

    o[3].flags |= UIF_FRAMED;  // 96 wide, 12 characters: not shifted
    EXPECT_EQ(ui_edit_column(o, 3, 158), 0);
    // 12 cells need 96 pixels, so the framed text moves right by (136 - 96) / 2 = 20, and column 0
    // from x 158 to 178.
    o[3].w = 136;  // centred 20 pixels further right
    EXPECT_EQ(ui_edit_column(o, 3, 178), 0);
    EXPECT_EQ(ui_edit_column(o, 3, 186), 1);

    char path[64];
    std::memset(path, 'p', 40);
    path[40] = 0;
    // The template has no prompt, so the first position lies at the object's left edge, x 110. Of
    // 40 characters 9 show, and 40 - 9 = 31 is the first of them.
    TextField tail{path, "__________", 'X', 64};  // 10 positions: the last 9 characters show
    o[5].type = OT_EDIT_FIELD_TAIL;
    o[5].spec.field = &tail;
    EXPECT_EQ(ui_edit_column(o, 5, 110), 31);  // the first cell shows character 31
}

// ---------------------------------------------------------------------------
// Centring and the screen-save stack.
// ---------------------------------------------------------------------------

TEST_F(FormTest, CenterPlacesTheRootAndReportsItsRectangle)
{
    int16_t x, y, w, h;
    // Odd sizes show the rounding on the 640 by 480 screen: (640 - 301) / 2 and (480 - 101) / 2
    // are 169.5 and 189.5 and become 169 and 189.
    dialog.objects[0].w = 301;
    dialog.objects[0].h = 101;
    EXPECT_EQ(ui_form_center(dialog.objects, &x, &y, &w, &h), 1);
    EXPECT_EQ(x, 169);
    EXPECT_EQ(y, 189);
    EXPECT_EQ(w, 301);
    EXPECT_EQ(h, 101);
    EXPECT_EQ(dialog.objects[0].x, 169);
    EXPECT_EQ(dialog.objects[0].y, 189);
}

void fill_screen(int x1, int y1, int x2, int y2, int color)
{
    // Turns off clipping and leaves slot 0 with this fill colour. Both corners belong to the
    // rectangle, so (0, 0, 639, 479) is the whole screen.
    gx_set_clip(0, 0, nullptr);
    gx_set_fill_color(0, color);
    gx_fill_rect(0, CornerRect{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                               static_cast<int16_t>(y2)});
}

uint8_t screen_pixel(const std::vector<uint8_t>& screen, int x, int y)
{
    return screen[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
}

TEST_F(FormTest, SaveAndRestoreIncludeTheOutsideFrame)
{
    // The save stack is shared by all the tests in the process, so one that left a save behind
    // would make the restores below take the wrong rectangle.
    ASSERT_EQ(ui_form_save_depth(), 0);
    paint_screen_pattern();
    const std::vector<uint8_t> original = read_screen();
    ui_form_dial(0, 0, 0, 0, 0, 100, 50, 40, 30);
    fill_screen(90, 40, 150, 90, 2);
    ui_form_dial(3, 0, 0, 0, 0, 100, 50, 40, 30);
    const std::vector<uint8_t> screen = read_screen();
    // The rectangle covers x 100 to 139 and y 50 to 79. One more pixel is saved on each side, 99
    // to 140 and 49 to 80, because a frame may be drawn outside the object.
    for (int y = 49; y <= 80; ++y)
        for (int x = 99; x <= 140; ++x)
            ASSERT_EQ(screen_pixel(screen, x, y), screen_pixel(original, x, y)) << x << "," << y;
    // These points lie just beyond the saved margin and must keep the colour painted in between,
    // so the restore writes no more than was saved.
    EXPECT_EQ(screen_pixel(screen, 98, 60), 2);
    EXPECT_EQ(screen_pixel(screen, 141, 60), 2);
    EXPECT_EQ(screen_pixel(screen, 120, 81), 2);
    EXPECT_EQ(ui_form_save_depth(), 0);
}

TEST_F(FormTest, SaveAtTheLeftEdgeKeepsColumnsZeroToWidthPlusOne)
{
    paint_screen_pattern();
    const std::vector<uint8_t> original = read_screen();
    ui_form_dial(0, 0, 0, 0, 0, 0, 0, 10, 10);
    fill_screen(0, 0, 30, 30, 2);
    ui_form_dial(3, 0, 0, 0, 0, 0, 0, 10, 10);
    const std::vector<uint8_t> screen = read_screen();
    // The margin makes the saved area 10 + 2 = 12 columns wide. At the screen's edge it starts at
    // 0 instead of -1 but keeps its width, so columns 0 to 11 come back and 12 does not.
    for (int x = 0; x <= 11; ++x)
        EXPECT_EQ(screen_pixel(screen, x, 5), screen_pixel(original, x, 5)) << x;
    EXPECT_EQ(screen_pixel(screen, 12, 5), 2);
    EXPECT_EQ(screen_pixel(screen, 5, 12), 2);
}

TEST_F(FormTest, NestedSavesRestoreInReverseOrder)
{
    fill_screen(0, 0, 639, 479, 3);
    ui_form_dial(0, 0, 0, 0, 0, 100, 100, 50, 50);
    fill_screen(0, 0, 639, 479, 4);
    // Codes 0 and 1 both save, and 2 and 3 both restore. The colour changes between the saves, so
    // each saved picture can be told from the others.
    ui_form_dial(1, 0, 0, 0, 0, 120, 120, 50, 50);
    fill_screen(0, 0, 639, 479, 5);
    ui_form_dial(2, 0, 0, 0, 0, 120, 120, 50, 50);
    std::vector<uint8_t> screen = read_screen();
    // (130, 130) lies in both rectangles and shows the inner save's 4. (110, 110) lies only in the
    // outer one, so it still has the last fill, 5, until the second restore brings back 3.
    EXPECT_EQ(screen_pixel(screen, 130, 130), 4);
    EXPECT_EQ(screen_pixel(screen, 110, 110), 5);
    ui_form_dial(3, 0, 0, 0, 0, 100, 100, 50, 50);
    screen = read_screen();
    EXPECT_EQ(screen_pixel(screen, 130, 130), 3);
    EXPECT_EQ(screen_pixel(screen, 110, 110), 3);
}

TEST_F(FormTest, SavesBeyondTheStackAreRefusedAndEmptyRestoresDoNothing)
{
    fill_screen(0, 0, 639, 479, 3);
    ui_form_dial(3, 0, 0, 0, 0, 10, 10, 20, 20);  // empty stack
    EXPECT_EQ(screen_pixel(read_screen(), 15, 15), 3);
    EXPECT_EQ(ui_form_save_depth(), 0);

    // Each save sees its own colour, 10 + k, so a restored pixel tells which save it came from.
    for (int k = 0; k < UI_SAVE_DEPTH + 3; ++k) {
        fill_screen(0, 0, 100, 100, 10 + k);
        ui_form_dial(0, 0, 0, 0, 0, 10, 10, 20, 20);
    }
    // Refused saves are counted too. Each caller pairs its save with a restore, and without the
    // count a refused save's restore would take away the picture of an outer dialog.
    EXPECT_EQ(ui_form_save_depth(), UI_SAVE_DEPTH + 3);
    fill_screen(0, 0, 100, 100, 2);
    for (int k = 0; k < 3; ++k) {
        ui_form_dial(3, 0, 0, 0, 0, 10, 10, 20, 20);  // the refused saves' restores
        EXPECT_EQ(screen_pixel(read_screen(), 15, 15), 2);
    }
    // The saves that were kept come back last first, from 10 + UI_SAVE_DEPTH - 1 down to 10.
    for (int k = UI_SAVE_DEPTH - 1; k >= 0; --k) {
        ui_form_dial(3, 0, 0, 0, 0, 10, 10, 20, 20);
        EXPECT_EQ(screen_pixel(read_screen(), 15, 15), 10 + k);
    }
    EXPECT_EQ(ui_form_save_depth(), 0);
    fill_screen(0, 0, 100, 100, 2);
    ui_form_dial(3, 0, 0, 0, 0, 10, 10, 20, 20);
    EXPECT_EQ(screen_pixel(read_screen(), 15, 15), 2);
}

TEST_F(FormTest, UnsavableRectangleStillCountsAndItsRestoreDoesNothing)
{
    fill_screen(0, 0, 639, 479, 3);
    ui_form_dial(0, 0, 0, 0, 0, 10, 10, 40000, 20);  // no buffer can describe it
    EXPECT_EQ(ui_form_save_depth(), 1);
    fill_screen(0, 0, 639, 479, 4);
    // The restore finds an entry without a picture: the screen keeps 4, but the count goes back to
    // 0, so outer saves stay in step.
    ui_form_dial(3, 0, 0, 0, 0, 10, 10, 40000, 20);
    EXPECT_EQ(screen_pixel(read_screen(), 20, 20), 4);
    EXPECT_EQ(ui_form_save_depth(), 0);
}

TEST_F(FormTest, RunDialogRestoresTheScreenAndClearsTheHighlight)
{
    paint_screen_pattern();
    const std::vector<uint8_t> original = read_screen();
    // The pointer is placed in the middle of the screen, where the dialog will be centred, and
    // Return ends it with the default without a click.
    begin_script({{320, 240, 0}, {320, 240, 0, KC_ENTER}}, 320, 240);
    EXPECT_EQ(ui_run_dialog(dialog.objects), 6);
    // ui_form_run leaves this flag set, but ui_run_dialog clears it, so the same tree can be run
    // again without a highlighted button.
    EXPECT_FALSE(dialog.objects[6].flags & UIF_HIGHLIGHT);
    // The root keeps its centred position afterwards: (640 - 300) / 2 = 170 and (480 - 100) / 2 =
    // 190.
    EXPECT_EQ(dialog.objects[0].x, 170);
    EXPECT_EQ(dialog.objects[0].y, 190);
    EXPECT_EQ(read_screen(), original);
    EXPECT_EQ(ui_form_save_depth(), 0);
}

}  // namespace
