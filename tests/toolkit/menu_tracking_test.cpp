// The menu bar: installing and removing it, the tracking step's opening,
// highlighting and closing rules with the screen under the drop-downs, the
// stand-alone tracking loop and the flag setters.
#include <gtest/gtest.h>

#include <cstring>

#include "toolkit/draw.h"
#include "wait_script.h"

namespace {

// Pixels of the screen rectangle (inclusive corners) that differ between two screen copies.
int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x1, int y1, int x2, int y2)
{
    // The screen copies hold one byte per pixel in rows of screen_form.width, so both must be
    // copies of the full screen. Both corners count: 0,0 to 639,10 compares 640 * 11 = 7040
    // pixels.
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            size_t i = static_cast<size_t>(y) * screen_form.width + x;
            if (a[i] != b[i])
                ++count;
        }
    return count;
}

// Holds the two reference screens the tests compare with: the bare pattern, and the pattern with
// the bar on it and no drop-down open.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_offscreen_layer();
        // The installed menu is global and can outlive a test. It goes before the pattern is
        // painted, because removing it puts saved rows back on the screen.
        if (installed_menu)
            ui_menu_bar(installed_menu, 0);
        paint_screen_pattern();
        pattern = read_screen();
        build_test_menu(menu);
    }
    void TearDown() override
    {
        // Closing comes first, while the tree and its bar are still in place. The bar must also be
        // gone before the fixture dies, or installed_menu would keep pointing at this test's tree.
        ui_menu_end_wait(&tracking);
        if (installed_menu)
            ui_menu_bar(installed_menu, 0);
        end_script();
    }
    void install()
    {
        ui_menu_bar(menu.objects, 1);
        with_bar = read_screen();
    }
    int16_t flag(int index, int bit) const
    {
        // Gives the masked bit itself and not 0 or 1, so callers compare it with 0.
        return menu.objects[index].flags & bit;
    }

    TestMenu menu;
    // Zero in the three open_ members means that nothing is open, so a zeroed record is the right
    // start for tracking.
    MenuTracking tracking{};
    std::vector<uint8_t> pattern;
    std::vector<uint8_t> with_bar;
};

TEST_F(MenuTest, InstallSavesElevenRowsAndRemoveRestoresThem)
{
    install();
    EXPECT_EQ(installed_menu, menu.objects);
    EXPECT_EQ(menu_bar_form.width, 640);
    EXPECT_EQ(menu_bar_form.height, 11);
    // The rectangle's corners are inclusive, so a form of 640 x 11 ends at 639, 10.
    EXPECT_EQ(menu_bar_rects.source.x2, 639);
    EXPECT_EQ(menu_bar_rects.source.y2, 10);
    EXPECT_EQ(menu.objects[TEST_MENU_ROOT].w, 640);
    EXPECT_EQ(menu.objects[TEST_MENU_BAR].w, 640);
    EXPECT_EQ(menu.objects[TEST_MENU_BOXES].w, 640);
    EXPECT_EQ(menu_first_box, TEST_MENU_DESK_BOX);
    // Less than half of the 7040 bar pixels is asked for, since a bar pixel may happen to equal
    // the pattern under it.
    EXPECT_GT(differing(pattern, with_bar, 0, 0, 639, 10), 640 * 5) << "the bar is drawn over rows 0..10";
    EXPECT_EQ(differing(pattern, with_bar, 0, 11, 639, 479), 0) << "nothing below the bar is drawn";

    TestMenu other;
    build_test_menu(other);
    // The call returns 1 although it does nothing, so the return value cannot tell the two
    // outcomes apart. The pointer and the screen are checked instead.
    EXPECT_EQ(ui_menu_bar(other.objects, 0), 1);
    EXPECT_EQ(installed_menu, menu.objects) << "removing a tree that is not installed does nothing";
    EXPECT_EQ(read_screen(), with_bar);

    EXPECT_EQ(ui_menu_bar(menu.objects, 0), 1);
    EXPECT_EQ(installed_menu, nullptr);
    EXPECT_EQ(read_screen(), pattern);
}

TEST_F(MenuTest, RestingOnATitleOpensItsDropDownAndTheNextTitleSwapsIt)
{
    install();
    // A step returns 1 while the pointer is on a title, also when that title is already open. The
    // steps inside a box or off the menu return 0.
    EXPECT_EQ(ui_menu_track_step(&tracking, 20, 4), 1);
    EXPECT_EQ(tracking.open_title, TEST_MENU_DESK);
    EXPECT_EQ(tracking.open_box, TEST_MENU_DESK_BOX);
    EXPECT_EQ(tracking.open_item, 0);
    EXPECT_NE(flag(TEST_MENU_DESK, UIF_HIGHLIGHT), 0);
    ASSERT_NE(menu_drop_form.pixels, nullptr);
    EXPECT_EQ(menu_drop_form.width, 640);
    EXPECT_EQ(menu_drop_form.height, 100);
    // The saved area is the box widened by one pixel on each side: the box covers 16..115 by
    // 11..34, the background 15..116 by 10..35.
    EXPECT_EQ(menu_drop_rects.source.x1, 15);
    EXPECT_EQ(menu_drop_rects.source.y1, 10);
    EXPECT_EQ(menu_drop_rects.source.x2, 116);
    EXPECT_EQ(menu_drop_rects.source.y2, 35);
    std::vector<uint8_t> open = read_screen();
    EXPECT_GT(differing(with_bar, open, 16, 11, 115, 34), 1000) << "the box is drawn";

    // Staying on the same title changes nothing.
    EXPECT_EQ(ui_menu_track_step(&tracking, 30, 5), 1);
    EXPECT_EQ(read_screen(), open);

    // The pointer goes straight from one title to the next, so this one step must close the first
    // box, restore its background and then save and draw the second.
    EXPECT_EQ(ui_menu_track_step(&tracking, 70, 4), 1);
    EXPECT_EQ(tracking.open_title, TEST_MENU_EDIT);
    EXPECT_EQ(tracking.open_box, TEST_MENU_EDIT_BOX);
    EXPECT_EQ(flag(TEST_MENU_DESK, UIF_HIGHLIGHT), 0);
    EXPECT_NE(flag(TEST_MENU_EDIT, UIF_HIGHLIGHT), 0);
    std::vector<uint8_t> swapped = read_screen();
    // The second background starts at x 63, so columns 15..62 belong to the first drop-down alone
    // and must look untouched.
    EXPECT_EQ(differing(with_bar, swapped, 15, 11, 62, 35), 0) << "the first drop-down's background is back";
    EXPECT_GT(differing(with_bar, swapped, 64, 11, 163, 34), 1000);

    ui_menu_end_wait(&tracking);
    EXPECT_EQ(read_screen(), with_bar);
    EXPECT_EQ(menu_drop_form.pixels, nullptr);
}

TEST_F(MenuTest, ItemsHighlightAndTheMarginAndGreyedItemsKeepTheLastOne)
{
    install();
    ui_menu_track_step(&tracking, 20, 4);
    struct Move {
        int x, y;
        int16_t item;  // highlighted afterwards
        const char* what;
    };
    // The rows build on each other: the first highlights the item, and the later ones must leave
    // that highlight where it is.
    const Move moves[] = {
        {30, 14, TEST_MENU_ABOUT, "onto the first item"},
        {30, 22, TEST_MENU_ABOUT, "onto the greyed separator"},
        {30, 30, TEST_MENU_ABOUT, "onto the box's margin"},
        {110, 16, TEST_MENU_ABOUT, "along the item"},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        EXPECT_EQ(ui_menu_track_step(&tracking, move.x, move.y), 0);
        EXPECT_EQ(tracking.open_item, move.item);
        EXPECT_NE(flag(move.item, UIF_HIGHLIGHT), 0);
        EXPECT_EQ(flag(TEST_MENU_SEPARATOR, UIF_HIGHLIGHT), 0);
    }
    // In the other box the highlight moves from item to item.
    ui_menu_track_step(&tracking, 70, 4);
    EXPECT_EQ(flag(TEST_MENU_ABOUT, UIF_HIGHLIGHT), 0) << "closing clears the item's highlight";
    ui_menu_track_step(&tracking, 80, 14);
    EXPECT_EQ(tracking.open_item, TEST_MENU_ADD);
    ui_menu_track_step(&tracking, 80, 22);
    EXPECT_EQ(tracking.open_item, TEST_MENU_CUT);
    EXPECT_EQ(flag(TEST_MENU_ADD, UIF_HIGHLIGHT), 0);
    EXPECT_NE(flag(TEST_MENU_CUT, UIF_HIGHLIGHT), 0);
}

TEST_F(MenuTest, LeavingTheDropDownClosesIt)
{
    install();
    struct Case {
        int x, y;
        const char* what;
    };
    // At the third point, x 5 is left of the saved area's edge at 15, though y 20 is level with
    // the box.
    const Case cases[] = {
        {300, 5, "onto the bar outside any title"},
        {200, 200, "below the menu"},
        {5, 20, "beside the box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before closed the menu, so the title and the item are entered again to give
        // the closing step both highlights to clear.
        ui_menu_track_step(&tracking, 20, 4);
        ui_menu_track_step(&tracking, 30, 14);
        ASSERT_EQ(tracking.open_item, TEST_MENU_ABOUT);
        EXPECT_EQ(ui_menu_track_step(&tracking, c.x, c.y), 0);
        EXPECT_EQ(tracking.open_title, 0);
        EXPECT_EQ(tracking.open_box, 0);
        EXPECT_EQ(tracking.open_item, 0);
        EXPECT_EQ(flag(TEST_MENU_DESK, UIF_HIGHLIGHT), 0);
        EXPECT_EQ(flag(TEST_MENU_ABOUT, UIF_HIGHLIGHT), 0);
        EXPECT_EQ(read_screen(), with_bar);
    }
    // Away from the menu with nothing open, nothing happens.
    EXPECT_EQ(ui_menu_track_step(&tracking, 400, 300), 0);
    EXPECT_EQ(read_screen(), with_bar);
}

TEST_F(MenuTest, WithoutABackgroundTheDropDownStillWorks)
{
    // A root of height 0 leaves no room for a background, as a failed allocation does.
    build_test_menu(menu, 0);
    install();
    EXPECT_EQ(ui_menu_track_step(&tracking, 20, 4), 1);
    // Without saved pixels there is nothing to put back, so this test follows the tracking state
    // and the flags and makes no screen comparison.
    EXPECT_EQ(menu_drop_form.pixels, nullptr);
    EXPECT_EQ(tracking.open_box, TEST_MENU_DESK_BOX);
    ui_menu_track_step(&tracking, 30, 14);
    EXPECT_EQ(tracking.open_item, TEST_MENU_ABOUT);
    ui_menu_track_step(&tracking, 400, 300);
    EXPECT_EQ(tracking.open_title, 0);
    EXPECT_EQ(flag(TEST_MENU_DESK, UIF_HIGHLIGHT), 0);
    ui_menu_end_wait(&tracking);
}

TEST_F(MenuTest, DropDownAtTheScreenEdgeStaysInsideItsBackground)
{
    menu.objects[TEST_MENU_DESK_BOX].x = 0;    // box at x 0: the widened rectangle would start at -1
    menu.objects[TEST_MENU_EDIT_BOX].x = 560;  // 100 wide: would reach x 660
    install();
    ui_menu_track_step(&tracking, 20, 4);
    EXPECT_EQ(menu_drop_rects.source.x1, 0);
    ui_menu_track_step(&tracking, 70, 4);
    // The box would cover x 560..659 and its widened edge 660, so the rectangle is cut at the last
    // screen column.
    EXPECT_EQ(menu_drop_rects.source.x2, 639);
    ui_menu_end_wait(&tracking);
    EXPECT_EQ(read_screen(), with_bar);
}

TEST_F(MenuTest, TitleAndCloseOperations)
{
    install();
    // The last argument works the other way round from ui_set_highlight: 0 highlights the title
    // and 1 makes it normal again.
    EXPECT_EQ(ui_menu_title(menu.objects, TEST_MENU_EDIT, 0), 1);
    EXPECT_NE(flag(TEST_MENU_EDIT, UIF_HIGHLIGHT), 0);
    std::vector<uint8_t> highlighted = read_screen();
    EXPECT_GT(differing(with_bar, highlighted, 56, 1, 103, 8), 100) << "the title is drawn inverted";
    EXPECT_EQ(ui_menu_title(menu.objects, TEST_MENU_EDIT, 1), 1);
    EXPECT_EQ(flag(TEST_MENU_EDIT, UIF_HIGHLIGHT), 0);
    EXPECT_EQ(read_screen(), with_bar);

    ui_menu_track_step(&tracking, 70, 4);
    ui_menu_track_step(&tracking, 80, 14);
    std::vector<uint8_t> open = read_screen();
    // The call takes the addresses of the three open_ members and clears them itself, so the
    // tracking record agrees with the screen afterwards.
    EXPECT_EQ(ui_menu_close(&tracking.open_title, &tracking.open_box, &tracking.open_item), 1);
    EXPECT_EQ(tracking.open_title, 0);
    EXPECT_EQ(flag(TEST_MENU_ADD, UIF_HIGHLIGHT), 0);
    EXPECT_EQ(read_screen(), with_bar);
    ui_menu_end_wait(&tracking);
}

TEST_F(MenuTest, StandAloneTrackingReturnsTheChosenItem)
{
    install();
    // The steps are x, y and buttons: open Edit, highlight Cut, press right, let go, press left.
    // The fifth poll makes the choice.
    begin_script({{70, 4, 0}, {80, 22, 0}, {80, 22, 2}, {80, 22, 0}, {80, 22, 1}});
    MenuMessage message{};
    EXPECT_EQ(ui_menu_track(&message), 1);
    EXPECT_EQ(message.code, MENU_CHOSEN);
    EXPECT_EQ(message.title, TEST_MENU_EDIT);
    EXPECT_EQ(message.item, TEST_MENU_CUT);
    EXPECT_EQ(input_script.polls, 5) << "a right press chooses nothing";
    EXPECT_EQ(read_screen(), with_bar);
}

TEST(MenuFlags, SettersChangeOneFlagEach)
{
    UiObject objects[2] = {};
    // A flag set beforehand shows that the setters leave other bits alone, and object 0 shows that
    // they leave the neighbour alone.
    objects[1].flags = UIF_EXIT;
    struct Case {
        int (*set)(UiObject*, int, int);
        int on;
        uint8_t expected;
    };
    // The rows share one object, so each pair sets its flag and clears it again before the next
    // pair starts. For ui_set_enabled the sense is reversed: 0 sets UIF_GREYED.
    const Case cases[] = {
        {ui_set_checked, 1, UIF_EXIT | UIF_CHECK_MARK},  {ui_set_checked, 0, UIF_EXIT},
        {ui_set_enabled, 0, UIF_EXIT | UIF_GREYED},      {ui_set_enabled, 1, UIF_EXIT},
        {ui_set_highlight, 1, UIF_EXIT | UIF_HIGHLIGHT}, {ui_set_highlight, 0, UIF_EXIT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.set(objects, 1, c.on), 1);
        EXPECT_EQ(objects[1].flags, c.expected);
        EXPECT_EQ(objects[0].flags, 0);
    }
}

}  // namespace
