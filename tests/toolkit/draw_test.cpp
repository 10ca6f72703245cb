// Object drawing on the (off-screen) screen: fills, frames, colours, labels,
// formatted texts, edit fields and their cursor, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "toolkit/draw.h"
#include "toolkit/form.h"
#include "wait_script.h"

namespace {

constexpr uint8_t PATTERN_LOW = 5;  // paint_screen_pattern uses colours 5..11

// Tests draw an object into slot 0, read the whole screen back with read_screen and compare pixels
// either with plain colour counts, with the untouched pattern in before, or with the same text
// drawn by reference_text.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clip is switched off before the pattern is painted so that the pattern reaches the
        // whole screen, and the snapshot comes last so that before holds exactly what a test's
        // first drawing lands on.
        start_offscreen_layer();
        gx_set_clip(0, 0, nullptr);
        paint_screen_pattern();
        before = read_screen();
    }

    // The screen is one byte per pixel, stored row after row, so (x, y) sits at y * width + x.
    // There is no range check: callers must pass points that lie on the screen.
    uint8_t pixel(const std::vector<uint8_t>& screen, int x, int y) const
    {
        return screen[static_cast<size_t>(y) * static_cast<size_t>(screen_form.width) + static_cast<size_t>(x)];
    }

    // Pixels of a rectangle, row after row.
    std::vector<uint8_t> block(const std::vector<uint8_t>& screen, int x, int y, int w, int h) const
    {
        // The fixed order, rows first and columns within them, lets two blocks of the same size be
        // compared with == even when they come from different places on the screen.
        std::vector<uint8_t> out;
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                out.push_back(pixel(screen, column, row));
        return out;
    }

    int count(const std::vector<uint8_t>& screen, int x, int y, int w, int h, uint8_t color) const
    {
        int n = 0;
        // The comparison gives 0 or 1, so adding it counts the matching pixels. Tests use this
        // where the number of pixels matters but not their places.
        for (uint8_t value : block(screen, x, y, w, h))
            n += value == color;
        return n;
    }

    // A label drawn alone with the given colours, for comparing text.
    std::vector<uint8_t> reference_text(const char* text, int font, int text_color, int fill_color, int effects = 0)
    {
        // This changes the clip, font, colours and effects of slot 0 and leaves them so, and it
        // overwrites the strip at rows 400 to 407. The objects under test are placed away from
        // that strip, so it does not matter whether a comparison evaluates this call before or
        // after its own read_screen.
        gx_set_clip(0, 0, nullptr);
        gx_set_font(0, font);
        gx_set_text_color(0, text_color);
        gx_set_fill_color(0, fill_color);
        gx_set_text_effects(0, effects);
        // A character cell is 8 by 8 pixels, so "K" gives an 8 pixel wide block and "Start: 12__",
        // with 11 characters, one of 88. A caller must cut a block of the same width, or the
        // vectors differ in size.
        const int width = static_cast<int>(std::strlen(text)) * 8;
        ui_draw_label(0, 400, width, 8, 0, text);
        const std::vector<uint8_t> screen = read_screen();
        return block(screen, 0, 400, width, 8);
    }

    // Tests that draw several times repaint the pattern and still compare with this one snapshot,
    // which needs paint_screen_pattern to give the same picture at every call.
    std::vector<uint8_t> before;
};

// Builds a lone object without relatives. Of the colours byte, the expected pixels below show the
// high half as the frame colour and the low half as the text colour: 0x40 frames in 4, 0x12 writes
// in 2.
UiObject object(uint8_t type, uint8_t flags, uint8_t colors, uint8_t fill, uint8_t frame_mode, int x, int y, int w,
                int h)
{
    UiObject o{};
    o.next = -1;
    o.first_child = -1;
    o.last_child = -1;
    o.type = type;
    // UIF_LAST is added to whatever the caller passes, which suits a tree of one object. Tests
    // with several objects have to clear it on those that are not the last and set the links
    // themselves.
    o.flags = flags | UIF_LAST;
    o.colors = colors;
    o.fill = fill;
    o.frame_mode = frame_mode;
    o.x = static_cast<int16_t>(x);
    o.y = static_cast<int16_t>(y);
    o.w = static_cast<uint16_t>(w);
    o.h = static_cast<uint16_t>(h);
    return o;
}

// ---------------------------------------------------------------------------
// Rectangles, fills and frames.
// ---------------------------------------------------------------------------

TEST_F(DrawTest, FramesLieInsideOutsideOrBoth)
{
    struct Case {
        const char* what;
        uint8_t flags;
        uint8_t frame_mode;
        // The ring one pixel outside the object's rectangle shows the frame colour.
        bool outer;
        // The outermost ring of the rectangle itself shows the frame colour; otherwise it shows
        // the fill.
        bool inner;
        // The fill reaches the ring outside the rectangle. This is only looked at when outer is
        // false, because an outer frame covers that ring; the UIF_DEFAULT case without a frame is
        // where it decides.
        bool grown_fill;
    };
    const Case cases[] = {
        {"frame mode 1 draws on the outermost ring", UIF_FRAMED, 1, false, true, false},
        {"frame mode 0 draws outside", UIF_FRAMED, 0, true, false, true},
        {"frame mode 2 draws outside", UIF_FRAMED, 2, true, false, true},
        {"frame mode 255 draws outside", UIF_FRAMED, 255, true, false, true},
        {"default frames are two pixels thick", UIF_FRAMED | UIF_DEFAULT, 1, true, true, true},
        {"default frames are two pixels thick in any frame mode", UIF_FRAMED | UIF_DEFAULT, 0, true, true, true},
        {"default without a frame fills the grown rectangle", UIF_DEFAULT, 1, false, false, true},
        {"no frame", 0, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh pattern removes the previous case's drawing; otherwise its outer ring would
        // still be there when a case expects the surroundings untouched.
        paint_screen_pattern();
        // The rectangle covers x 100 to 119 and y 100 to 109, with frame colour 4 and fill 3.
        // Neither is one of the pattern's colours 5 to 11, so a drawn pixel cannot be mistaken for
        // background.
        UiObject tree[1] = {object(OT_BOX, c.flags, 0x40, 3, c.frame_mode, 100, 100, 20, 10)};
        ui_redraw_object(tree, 0, 1);
        const std::vector<uint8_t> screen = read_screen();
        // The order of the choice matters: frame over grown fill over nothing. 0xFF is a marker
        // for "compare with the pattern" and not a colour that is expected on the screen.
        const uint8_t outer = c.outer ? 4 : (c.grown_fill ? 3 : 0xFF);
        for (int x = 99; x <= 120; ++x) {
            for (int y : {99, 110}) {
                if (outer == 0xFF)
                    EXPECT_EQ(pixel(screen, x, y), pixel(before, x, y)) << x << "," << y;
                else
                    EXPECT_EQ(pixel(screen, x, y), outer) << x << "," << y;
            }
        }
        const uint8_t inner = c.inner ? 4 : 3;
        for (int x = 100; x <= 119; ++x) {
            EXPECT_EQ(pixel(screen, x, 100), inner) << x;
            EXPECT_EQ(pixel(screen, x, 109), inner) << x;
        }
        for (int y = 100; y <= 109; ++y) {
            EXPECT_EQ(pixel(screen, 100, y), inner) << y;
            EXPECT_EQ(pixel(screen, 119, y), inner) << y;
        }
        // Taking one ring off a 20 by 10 rectangle leaves 18 by 8, which must be all fill
        // whichever way the frame goes.
        EXPECT_EQ(count(screen, 101, 101, 18, 8, 3), 18 * 8);  // the inside is filled
        // Two pixels out is beyond even the thick default frame, which takes one ring inside and
        // one outside, so these points keep the pattern in all the cases.
        EXPECT_EQ(pixel(screen, 98, 105), pixel(before, 98, 105));
        EXPECT_EQ(pixel(screen, 121, 105), pixel(before, 121, 105));
    }
}

TEST_F(DrawTest, ClearBoxLeavesTheScreenExceptWhereChildrenDraw)
{
    UiObject tree[2] = {object(OT_CLEAR_BOX, 0, 0x11, 3, 0, 50, 60, 100, 50),
                        object(OT_BOX, 0, 0x11, 2, 0, 10, 10, 20, 20)};
    // The root has a child, so it loses the UIF_LAST that object() gave it, while the child keeps
    // it. The last child's next leads back to its parent, here index 0.
    tree[0].flags &= ~UIF_LAST;
    tree[0].first_child = tree[0].last_child = 1;
    tree[1].next = 0;
    ui_redraw_object(tree, 0, 8);
    const std::vector<uint8_t> screen = read_screen();
    // Child positions are relative to the parent: 50 + 10 and 60 + 10 put the 20 by 20 child at
    // (60, 70).
    EXPECT_EQ(count(screen, 60, 70, 20, 20, 2), 400);
    for (int y = 60; y < 110; ++y) {
        for (int x = 50; x < 150; ++x) {
            if (x >= 60 && x < 80 && y >= 70 && y < 90)
                continue;
            // ASSERT stops at the first wrong pixel. With EXPECT, a box that was filled by mistake
            // would report up to 100 * 50 - 400 = 4600 failures.
            ASSERT_EQ(pixel(screen, x, y), pixel(before, x, y)) << x << "," << y;
        }
    }
}

TEST_F(DrawTest, DepthLimitsTheSubtreeAndHiddenObjectsVanish)
{
    UiObject tree[3] = {object(OT_BOX, 0, 0x11, 3, 0, 50, 60, 100, 50), object(OT_BOX, 0, 0x11, 2, 0, 10, 10, 20, 20),
                        object(OT_BOX, 0, 0x11, 4, 0, 40, 10, 20, 20)};
    // The links form a root with two children: 0 leads down to 1, 1 goes on to its sibling 2, and
    // 2, which keeps UIF_LAST, points back to 0.
    tree[0].flags = 0;
    tree[1].flags = 0;
    tree[0].first_child = 1;
    tree[0].last_child = 2;
    tree[1].next = 2;
    tree[2].next = 0;
    // Depth 1 means the root alone. Had a child been drawn, its 400 pixels of colour 2 or 4 would
    // be missing from the root's fill.
    ui_redraw_object(tree, 0, 1);
    std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(count(screen, 50, 60, 100, 50, 3), 100 * 50);

    tree[2].flags |= UIF_HIDDEN;
    // Depth 2 takes in the children. The hidden one would lie at (90, 70), and hiding it must not
    // keep its sibling from being drawn.
    ui_redraw_object(tree, 0, 2);
    screen = read_screen();
    EXPECT_EQ(count(screen, 60, 70, 20, 20, 2), 400);
    EXPECT_EQ(count(screen, 90, 70, 20, 20, 3), 400);  // the hidden child left the parent's fill

    // Only the root is hidden here in addition to object 2; object 1 is still visible by its own
    // flags, so an unchanged screen shows that hiding an object hides its subtree.
    tree[0].flags |= UIF_HIDDEN;
    paint_screen_pattern();
    ui_redraw_object(tree, 0, 8);
    EXPECT_EQ(read_screen(), before);
    // Object 1 is not hidden itself and is passed its own screen position, so it is the depth of 0
    // alone that keeps it from being drawn.
    ui_draw_tree(tree, 1, 0, 60, 70);  // depth 0 draws nothing
    EXPECT_EQ(read_screen(), before);
}

TEST_F(DrawTest, ChildIsClippedToItsOwnRectangle)
{
    UiObject tree[3] = {object(OT_BOX, 0, 0x11, 3, 0, 50, 60, 100, 50), object(OT_LABEL, 0, 0x11, 2, 0, 0, 0, 16, 8),
                        object(OT_BOX, 0, 0x11, 4, 0, 90, 40, 40, 30)};
    // Eight characters need 64 pixels but the label is 16 wide, so without clipping the text would
    // run from x 50 to 113 instead of ending at 65.
    char text[] = "WWWWWWWW";
    tree[1].spec.string = text;
    tree[0].flags = 0;
    tree[1].flags = 0;
    tree[0].first_child = 1;
    tree[0].last_child = 2;
    tree[1].next = 2;
    tree[2].next = 0;
    ui_redraw_object(tree, 0, 8);
    const std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(count(screen, 66, 60, 84, 8, 1), 0);        // the label's text stops at its own width
    // The child covers x 140 to 179 and y 100 to 129, while the parent ends at x 149 and y 109.
    // All 40 * 30 pixels must appear, since a parent's rectangle does not clip its children.
    EXPECT_EQ(count(screen, 140, 100, 40, 30, 4), 1200);  // the second child sticks out of its parent
}

// ---------------------------------------------------------------------------
// Colours, effects and label content.
// ---------------------------------------------------------------------------

TEST_F(DrawTest, HighlightInvertsTextAndFillButNotOnEditFields)
{
    char text[] = "Hi";
    // The label is exactly two cells wide, so each of its 128 pixels is either text colour 1 or
    // fill 0. The number of ink pixels found here is the measure for the highlighted drawing.
    UiObject tree[1] = {object(OT_LABEL, 0, 0x11, 0, 0, 200, 200, 16, 8)};
    tree[0].spec.string = text;
    ui_redraw_object(tree, 0, 1);
    std::vector<uint8_t> screen = read_screen();
    const int ink = count(screen, 200, 200, 16, 8, 1);
    EXPECT_GT(ink, 8);
    EXPECT_EQ(ink + count(screen, 200, 200, 16, 8, 0), 16 * 8);

    tree[0].flags |= UIF_HIGHLIGHT;
    ui_redraw_object(tree, 0, 1);
    screen = read_screen();
    EXPECT_EQ(count(screen, 200, 200, 16, 8, 0), ink);  // text colour 0 on fill 1
    EXPECT_EQ(count(screen, 200, 200, 16, 8, 1), 16 * 8 - ink);

    // Five positions make the field 40 pixels wide. It shows the same two letters followed by
    // underscores, so its text pixels must outnumber the label's ink.
    TextField field{text, "_____", 'X', 0};
    UiObject edit[1] = {object(OT_EDIT_FIELD, UIF_HIGHLIGHT, 0x16, 3, 0, 200, 220, 40, 8)};
    edit[0].spec.field = &field;
    edit_cursor = 0;
    ui_redraw_object(edit, 0, 1);
    screen = read_screen();
    EXPECT_GT(count(screen, 200, 220, 40, 8, 6), ink);  // text colour 6, cursor and underscores
    // 7 is 6 with its lowest bit flipped. The label's 1 and 0 change places under the highlight;
    // an edit field has to keep its colours, because there the highlight marks the field that has
    // the cursor.
    EXPECT_EQ(count(screen, 200, 220, 40, 8, 7), 0);
    EXPECT_GT(count(screen, 200, 220, 40, 8, 3), 100);  // fill 3 kept
}

TEST_F(DrawTest, GreyedTextIsLight)
{
    char text[] = "MMMM";
    UiObject tree[1] = {object(OT_LABEL, 0, 0x11, 0, 0, 200, 200, 40, 8)};
    tree[0].spec.string = text;
    ui_redraw_object(tree, 0, 1);
    // The label is five cells wide but only the four cells with letters are measured, the same 32
    // pixels that the reference text has.
    const int normal = count(read_screen(), 200, 200, 32, 8, 1);
    tree[0].flags |= UIF_GREYED;
    ui_redraw_object(tree, 0, 1);
    const std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(block(screen, 200, 200, 32, 8), reference_text(text, 0, 1, 0, FX_LIGHT));
    // The comparison with the light reference would also hold if the effect did nothing, so this
    // separately requires greyed text to have fewer ink pixels than normal text.
    EXPECT_LT(count(screen, 200, 200, 32, 8, 1), normal);
}

TEST_F(DrawTest, FramedLabelIsCentredAndCheckMarkCoversTheFirstCharacter)
{
    char text[] = "OK";
    UiObject tree[1] = {object(OT_LABEL, UIF_FRAMED, 0x11, 0, 1, 100, 100, 40, 20)};
    tree[0].spec.string = text;
    ui_redraw_object(tree, 0, 1);
    std::vector<uint8_t> screen = read_screen();
    // (40 - 16) / 2 = 12 and (20 - 8) / 2 = 6
    EXPECT_EQ(block(screen, 112, 106, 16, 8), reference_text("OK", 0, 1, 0));

    tree[0].flags |= UIF_CHECK_MARK;
    ui_redraw_object(tree, 0, 1);
    screen = read_screen();
    // The mark is character 8 of the font and takes the place of "O" in the first cell. The
    // centring is still that of the two-character text, so "K" stays at x 120.
    EXPECT_EQ(block(screen, 112, 106, 8, 8), reference_text("\x08", 0, 1, 0));
    EXPECT_EQ(block(screen, 120, 106, 8, 8), reference_text("K", 0, 1, 0));
}

TEST_F(DrawTest, InlineCharsAreAlwaysCentred)
{
    // A plain label starts at its left edge and is centred only when framed. Inline characters
    // must land at the same place either way: 300 + (24 - 8) / 2 = 308 and 100 + (16 - 8) / 2 =
    // 104.
    for (uint8_t flags : {static_cast<uint8_t>(0), static_cast<uint8_t>(UIF_FRAMED)}) {
        UiObject tree[1] = {object(OT_INLINE_CHARS, flags, 0x11, 0, 1, 300, 100, 24, 16)};
        ui_set_inline_chars(tree[0], "A");
        ui_redraw_object(tree, 0, 1);
        EXPECT_EQ(block(read_screen(), 308, 104, 8, 8), reference_text("A", 0, 1, 0)) << static_cast<int>(flags);
    }
}

TEST_F(DrawTest, WideTextInAFramedLabelStartsLeftOfTheBox)
{
    char text[] = "ABCDEF";
    // The box is only as high as the text, so the frame's top and bottom rows share pixels with
    // the characters. The match with "B" needs the text, background included, to lie on top of the
    // frame.
    UiObject tree[1] = {object(OT_LABEL, UIF_FRAMED, 0x11, 0, 1, 100, 100, 40, 8)};
    tree[0].spec.string = text;
    ui_redraw_object(tree, 0, 1);
    // (40 - 48) / 2 rounds down to -4: "A" is cut, "B" starts at 104
    EXPECT_EQ(block(read_screen(), 104, 100, 8, 8), reference_text("B", 0, 1, 0));
}

// ---------------------------------------------------------------------------
// Formatted texts and edit fields.
// ---------------------------------------------------------------------------

TEST(DrawDisplay, FormattedTextFillsTheTemplate)
{
    struct Case {
        const char* template_text;
        const char* text;
        const char* shown;
    };
    // Typed characters fill the underscores from the left, and what is left over is dropped:
    // "123456" gives "1234" in four positions. The template's separators are shown whether typed
    // or not, so "1234" and "12.34" look the same in "__.__".
    const Case cases[] = {
        {"Start: ____", "12", "Start: 12__"},
        {"Start: ____", "", "Start: ____"},
        {"Start: ____", "123456", "Start: 1234"},
        {"__.__", "1.5", "1 .5_"},  // the separator typed early leaves the run blank
        {"__.__", "12.34", "12.34"},
        {"__.__", "1234", "12.34"},
        {"No positions", "abc", "No positions"},
    };
    for (const Case& c : cases) {
        // The text is copied into a writable buffer so that the last check can compare it with the
        // case's own literal and notice any change made while formatting.
        char text[16];
        std::strcpy(text, c.text);
        const TextField field{text, c.template_text, 'X', 0};
        char display[UI_DISPLAY_CHARS];
        EXPECT_STREQ(ui_format_display(field, display, UI_DISPLAY_CHARS), c.shown)
            << c.template_text << " / " << c.text;
        EXPECT_STREQ(text, c.text);  // drawing never changes the text
    }
}

TEST_F(DrawTest, FormattedTextDrawsItsDisplayString)
{
    char text[] = "12";
    TextField field{text, "Start: ____", 'X', 0};
    UiObject tree[1] = {object(OT_FORMATTED_TEXT, 0, 0x11, 0, 0, 100, 300, 96, 8)};
    tree[0].spec.field = &field;
    ui_redraw_object(tree, 0, 1);
    // "Start: " and four positions make 11 cells, 88 pixels; the object is one cell wider, and
    // that rest is not compared.
    EXPECT_EQ(block(read_screen(), 100, 300, 88, 8), reference_text("Start: 12__", 0, 1, 0));
}

TEST_F(DrawTest, EditFieldShowsPromptTextUnderscoresAndCursor)
{
    char text[] = "12";
    TextField field{text, "Start: ___", '9', 0};
    UiObject tree[1] = {object(OT_EDIT_FIELD, 0, 0x12, 3, 0, 100, 300, 88, 8)};
    tree[0].spec.field = &field;
    // Without UIF_HIGHLIGHT no cursor is drawn, so the whole text can be compared first. The
    // cursor would replace a column of pixels.
    ui_redraw_object(tree, 0, 1);
    std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(block(screen, 100, 300, 80, 8), reference_text("Start: 12_", 0, 2, 3));

    tree[0].flags |= UIF_HIGHLIGHT;
    edit_cursor = 2;
    ui_redraw_object(tree, 0, 1);
    screen = read_screen();
    // The prompt has 7 cells and the cursor follows two typed characters: 100 + 9 * 8 - 1 = 171,
    // the last pixel column of the cell before the cursor.
    const int cursor_x = 100 + (7 + 2) * 8 - 1;
    EXPECT_EQ(cursor_line.x1, cursor_x);
    EXPECT_EQ(cursor_line.x2, cursor_x);
    EXPECT_EQ(cursor_line.y1, 300);
    EXPECT_EQ(cursor_line.y2, 307);
    for (int y = 300; y < 308; ++y)
        EXPECT_EQ(pixel(screen, cursor_x, y), 2) << y;

    // The cursor is erased where cursor_line last put it, without naming the object, so the caller
    // has to supply the field's fill colour in slot 0.
    gx_set_fill_color(0, 3);  // erasing draws in slot 0's fill colour
    ui_draw_edit_cursor(0);
    screen = read_screen();
    for (int y = 300; y < 308; ++y)
        EXPECT_EQ(pixel(screen, cursor_x, y), 3) << y;
}

TEST_F(DrawTest, EditFieldLinesUpATypedSeparatorWithTheTemplatesOwn)
{
    struct Case {
        const char* template_text;
        const char* text;
        // Index into the typed text, not into what is shown; the two drift apart when the template
        // adds a separator or a blank cell.
        int cursor;
        const char* shown;
        int cursor_column;  // cells from the field's left edge
    };
    // With "1.5" in "__.__" the display is "1 .5_". Cursor 3, after the "5", stands at cell 4
    // because the blank takes a cell. Cursor 1, before the typed ".", stands at cell 2, right in
    // front of the separator. With "1234", cursor 4 stands at cell 5 since the template's own "."
    // was added.
    const Case cases[] = {
        {"N: ___", "12", 2, "N: 12_", 5},     {"__.__", "12.34", 5, "12.34", 5}, {"__.__", "12.34", 3, "12.34", 3},
        {"__.__", "1.5", 3, "1 .5_", 4},      {"__.__", "1.5", 1, "1 .5_", 2},   {"__.__", "1234", 4, "12.34", 5},
        {"N: __.__", "12", 2, "N: 12.__", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.template_text) + " / " + c.text);
        char text[16];
        std::strcpy(text, c.text);
        TextField field{text, c.template_text, 'X', 0};
        UiObject tree[1] = {object(OT_EDIT_FIELD, 0, 0x12, 3, 0, 100, 300, 96, 8)};
        tree[0].spec.field = &field;
        ui_redraw_object(tree, 0, 1);
        const int width = static_cast<int>(std::strlen(c.shown)) * 8;
        EXPECT_EQ(block(read_screen(), 100, 300, width, 8), reference_text(c.shown, 0, 2, 3));

        tree[0].flags |= UIF_HIGHLIGHT;
        edit_cursor = static_cast<int16_t>(c.cursor);
        ui_redraw_object(tree, 0, 1);
        EXPECT_EQ(cursor_line.x1, 100 + c.cursor_column * 8 - 1);
        // Clicking is the inverse of drawing the cursor: for "1234" a click at 100 + 5 * 8 = 140
        // must give back text index 4. A change to one mapping has to be made in the other too.
        EXPECT_EQ(ui_edit_column(tree, 0, 100 + c.cursor_column * 8), c.cursor) << "a click there puts the cursor back";
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(DrawTest, FramedEditFieldIsCentredOnePixelLower)
{
    char text[] = "ab";
    TextField field{text, "N: ____", 'X', 0};
    UiObject tree[1] = {object(OT_EDIT_FIELD, UIF_FRAMED, 0x11, 0, 1, 100, 300, 80, 12)};
    tree[0].spec.field = &field;
    ui_redraw_object(tree, 0, 1);
    // x + (80 - 56) / 2 = 112, y + 1 + (12 - 8) / 2 = 303
    EXPECT_EQ(block(read_screen(), 112, 303, 56, 8), reference_text("N: ab__", 0, 1, 0));
    // The offset is counted from the object's left edge, so it is 12 here and not the screen
    // position 112.
    EXPECT_EQ(ui_edit_text_left(tree[0]), 12);
}

TEST_F(DrawTest, TailFieldShowsTheEndOfALongText)
{
    char text[41];
    // Neighbouring characters differ, so a text shifted by one too many or too few cannot match
    // the expected picture.
    for (int k = 0; k < 40; ++k)
        text[k] = static_cast<char>('A' + k % 26);
    text[40] = 0;
    const std::string underscores(38, '_');
    TextField field{text, underscores.c_str(), 'X', 41};
    UiObject tree[1] = {object(OT_EDIT_FIELD_TAIL, 0, 0x11, 0, 0, 0, 300, 312, 8)};
    tree[0].spec.field = &field;
    // The 38 positions show at most 37 characters and keep one cell free at the end. With 40
    // characters the first 40 - 37 = 3 are hidden.
    EXPECT_EQ(ui_edit_shift(tree[0]), 3);
    ui_redraw_object(tree, 0, 1);
    const std::string expected = std::string(text + 3) + "_";
    EXPECT_EQ(block(read_screen(), 0, 300, 304, 8), reference_text(expected.c_str(), 0, 1, 0));
}

TEST_F(DrawTest, CursorOfAShiftedTailFieldStaysOnTheShownText)
{
    char text[] = "abcdefghijkl";  // 12 characters in 8 positions: 7 show
    TextField field{text, "P: ________", 'X', 20};
    UiObject tree[1] = {object(OT_EDIT_FIELD_TAIL, UIF_HIGHLIGHT, 0x12, 3, 0, 100, 300, 96, 8)};
    tree[0].spec.field = &field;
    edit_cursor = 12;
    ui_redraw_object(tree, 0, 1);
    // The hidden head is 12 - 7 = 5 characters, so the text shows from "f". The comparison stops
    // before "l", because the cursor at the end is drawn in the last pixel column of that cell.
    EXPECT_EQ(block(read_screen(), 100, 300, 72, 8), reference_text("P: fghijk", 0, 2, 3));
    const int end_x = 100 + (3 + 7) * 8 - 1;
    EXPECT_EQ(cursor_line.x1, end_x);
    EXPECT_EQ(pixel(read_screen(), end_x, 304), 2);

    // The cursor is an index into the full text, and the hidden head is taken off to place it: 7 -
    // 5 = 2 cells after the prompt. For an index below 5 the result would be negative, so it is
    // held at the first cell.
    edit_cursor = 7;  // before "h"
    ui_redraw_object(tree, 0, 1);
    EXPECT_EQ(cursor_line.x1, 100 + (3 + 2) * 8 - 1);
    edit_cursor = 1;  // inside the hidden head: the cursor waits at the first shown cell
    ui_redraw_object(tree, 0, 1);
    EXPECT_EQ(cursor_line.x1, 100 + 3 * 8 - 1);
}

TEST_F(DrawTest, RedrawLeavesTheCallersAttributes)
{
    // The label lies well inside this clip rectangle, and its font, colours and effect all differ
    // from the values set here. Drawing it therefore needs other attributes, and equal values
    // afterwards mean they were put back.
    const CornerRect clip{10, 20, 300, 400};
    gx_set_clip(0, 1, &clip);
    gx_set_font(0, 2);
    gx_set_text_color(0, 7);
    gx_set_fill_color(0, 8);
    gx_set_line_color(0, 9);
    gx_set_text_effects(0, FX_ITALIC);
    // This is a copy, taken after the setters, so later drawing into slot 0 cannot change it.
    const Surface saved = surfaces[0];
    char text[] = "x";
    UiObject tree[1] = {object(OT_LABEL, UIF_FRAMED | UIF_GREYED, 0x34, 5, 0, 50, 50, 20, 20)};
    tree[0].spec.string = text;
    tree[0].font = 1;
    ui_redraw_object(tree, 0, 1);
    EXPECT_EQ(surfaces[0].font, saved.font);
    EXPECT_EQ(surfaces[0].text_color, saved.text_color);
    EXPECT_EQ(surfaces[0].fill_color, saved.fill_color);
    EXPECT_EQ(surfaces[0].line_color, saved.line_color);
    EXPECT_EQ(surfaces[0].text_effects, saved.text_effects);
    EXPECT_EQ(surfaces[0].clip_x1, 10);
    EXPECT_EQ(surfaces[0].clip_y1, 20);
    EXPECT_EQ(surfaces[0].clip_x2, 300);
    EXPECT_EQ(surfaces[0].clip_y2, 400);
}

TEST_F(DrawTest, RedrawStoresTheNonZeroRectangleInTheRoot)
{
    UiObject tree[2] = {object(OT_BOX, 0, 0x11, 3, 0, 1, 2, 3, 4), object(OT_BOX, 0, 0x11, 2, 0, 5, 5, 10, 10)};
    tree[0].flags = 0;
    tree[0].first_child = tree[0].last_child = 1;
    tree[1].next = 0;
    // The last four arguments are a new x, y, w and h for the root, even though the object drawn
    // is index 1. A 0 keeps the stored value, so (1, 2, 3, 4) becomes (200, 2, 50, 4), and a root
    // cannot be moved to coordinate 0 this way.
    ui_redraw_object(tree, 1, 1, 200, 0, 50, 0);
    EXPECT_EQ(tree[0].x, 200);
    EXPECT_EQ(tree[0].y, 2);
    EXPECT_EQ(tree[0].w, 50);
    EXPECT_EQ(tree[0].h, 4);
    // 200 + 5 and 2 + 5 give (205, 7). The child shows in full although the root is only 4 pixels
    // high.
    EXPECT_EQ(count(read_screen(), 205, 7, 10, 10, 2), 100);  // index 1 drawn at its new place
}

}  // namespace
