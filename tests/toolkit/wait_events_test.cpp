// The event wait's conditions over scripted input: the counting mask, button
// counts, rectangles, keys, the timer and its suspension while a drop-down is
// open, menu messages, the window-close request, and the smaller waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "toolkit/alert.h"
#include "wait_script.h"

namespace {

// Outputs start at -1 so that a test can tell a word the wait left alone from one it wrote as 0. A
// message code still at -1 after the call means no menu message was given.
struct WaitOutputs {
    int result = 0;
    int16_t x = -1, y = -1, buttons = -1, shift = -1, key = -1, transitions = -1;
    MenuMessage message{-1, -1, -1, -1, -1, {-1, -1, -1}};
};

// ui_wait_event's arguments, as they are given.
struct WaitArguments {
    int flags = 0;
    int clicks = 1, mask = 3, state = 3;
    int rect1[5] = {0, 0, 0, 0, 0};
    int rect2[5] = {0, 0, 0, 0, 0};
    int timer = 0;
};

// Makes one positional call with fresh outputs, so nothing from an earlier wait of the same test
// can pass for a result of this one.
WaitOutputs wait_for(const WaitArguments& r)
{
    WaitOutputs out;
    // The timer travels as two 16-bit words, low word first. A timer of 3 + 65536 is passed as 3
    // and 1.
    out.result =
        ui_wait_event(r.flags, r.clicks, r.mask, r.state, r.rect1[0], r.rect1[1], r.rect1[2], r.rect1[3], r.rect1[4],
                      r.rect2[0], r.rect2[1], r.rect2[2], r.rect2[3], r.rect2[4], &out.message, r.timer & 0xFFFF,
                      r.timer >> 16, &out.x, &out.y, &out.buttons, &out.shift, &out.key, &out.transitions);
    return out;
}

class WaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layer starts once per process and outlives each test, so a menu bar that is still
        // installed has to be taken down before the test begins.
        start_offscreen_layer();
        ui_menu_bar(installed_menu, 0);
    }
    void TearDown() override
    {
        // A wait that its script cannot satisfy is ended by a scripted quit instead of hanging.
        // This check makes such a test fail even when its own expectations happen to hold.
        EXPECT_FALSE(input_script.exhausted) << "the wait did not end within its script";
        // The menu tree of MenuWaitTest is a member of the fixture. The bar has to go here, while
        // those objects still exist, because the fixture is destroyed right after TearDown.
        if (installed_menu)
            ui_menu_bar(installed_menu, 0);
        end_script();
    }
};

// Even a timer that has already run out lets one poll happen first, so the outputs describe real
// input. The key output changes from -1 to 0 because that poll read no key.
TEST_F(WaitTest, TimerOfZeroEndsAfterTheFirstPoll)
{
    begin_script({});
    WaitArguments request;
    request.flags = WAIT_TIMER;
    WaitOutputs out = wait_for(request);
    EXPECT_EQ(out.result, WAIT_TIMER);
    EXPECT_EQ(input_script.polls, 1);
    EXPECT_EQ(out.key, 0);
}

TEST_F(WaitTest, TimerCountsTicksFromThePreviousPoll)
{
    begin_script({});  // every idle poll takes one millisecond
    WaitArguments request;
    request.flags = WAIT_TIMER;
    request.timer = 10;
    EXPECT_EQ(wait_for(request).result, WAIT_TIMER);
    // Ten ticks take ten polls, not eleven: the first poll already counts one millisecond,
    // measured from the time before the wait.
    EXPECT_EQ(input_script.polls, 10);

    begin_script({});
    request.timer = 3 + 65536;  // the high word counts 65536 ticks
    EXPECT_EQ(wait_for(request).result, WAIT_TIMER);
    // 65536 + 3 polls of one millisecond each. If the high word were dropped, the wait would end
    // after 3.
    EXPECT_EQ(input_script.polls, 65539);
}

TEST_F(WaitTest, ButtonCountsFollowTheCountingMask)
{
    // The mask picks the buttons that count. The state picks the direction for each of them: a set
    // bit counts presses, a clear bit counts releases.
    struct Case {
        const char* what;
        int clicks, mask, state;
        std::vector<ScriptStep> steps;
        int polls;        // polls the wait takes
        int transitions;  // count output
    };
    // In the second case poll 1 counts the left press, poll 2 is a release and poll 3 only a move,
    // and poll 4 counts the right press, which makes two. In the last case poll 1 presses both
    // buttons but adds one, so the press in poll 3 is the second.
    const Case cases[] = {
        {"releases of the left button: the press does not end it",
         1,
         1,
         0,
         {{10, 10, 1}, {10, 10, 1}, {10, 10, 0}},
         3,
         1},
        {"two presses of either button; the release between is not counted",
         2,
         3,
         3,
         {{10, 10, 1}, {10, 10, 0}, {12, 10, 0}, {12, 10, 2}},
         4,
         2},
        {"right presses only: a left press is not counted", 1, 2, 2, {{10, 10, 1}, {10, 10, 3}}, 2, 1},
        {"both buttons in one poll count once", 2, 3, 3, {{10, 10, 3}, {10, 10, 0}, {10, 10, 1}}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin_script(c.steps);
        WaitArguments request;
        request.flags = WAIT_BUTTON;
        request.clicks = c.clicks;
        request.mask = c.mask;
        request.state = c.state;
        WaitOutputs out = wait_for(request);
        EXPECT_EQ(out.result, WAIT_BUTTON);
        // The exact number of polls shows that the wait ended on the counted change itself,
        // neither on an earlier uncounted one nor a pass later.
        EXPECT_EQ(input_script.polls, c.polls);
        EXPECT_EQ(out.transitions, c.transitions);
    }
}

TEST_F(WaitTest, RectanglesInsideAndOutside)
{
    // Mode 0 holds inside the rectangle, mode 1 outside it.
    struct Case {
        int mode, x, y;
        bool holds;
    };
    // The left and top edges belong to the rectangle, the right and bottom ones do not: with
    // origin 100 and size 50 it covers 100 to 149. So 149 is still inside, and x = 150 is outside
    // even when y fits.
    const Case cases[] = {
        {0, 120, 300, false}, {0, 120, 120, true}, {0, 100, 100, true},  {0, 150, 120, false},
        {1, 120, 300, true},  {1, 99, 120, true},  {1, 149, 149, false}, {1, 150, 149, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x << "," << c.y);
        EXPECT_EQ(ui_wait_rect_holds(c.mode, 100, 100, 50, 50, c.x, c.y), c.holds);
        // The predicate is checked directly first, then through the wait with each of the two
        // rectangles, so that a mix-up between them would show.
        for (int which : {WAIT_RECT1, WAIT_RECT2}) {
            begin_script({{c.x, c.y, 0}});
            WaitArguments request;
            request.flags = which | WAIT_TIMER;
            // One tick is over at the first poll. The wait therefore ends there whether or not the
            // rectangle holds, and the result tells the two outcomes apart.
            request.timer = 1;
            int* rect = which == WAIT_RECT1 ? request.rect1 : request.rect2;
            // The order is mode, x, y, width, height, the same as in the argument list.
            rect[0] = c.mode, rect[1] = 100, rect[2] = 100, rect[3] = 50, rect[4] = 50;
            WaitOutputs out = wait_for(request);
            EXPECT_EQ(out.result, c.holds ? (which | WAIT_TIMER) : WAIT_TIMER);
        }
    }
}

TEST_F(WaitTest, KeysAreReportedOnlyWhenAsked)
{
    begin_script({{600, 400, 0}, {600, 400, 0, 'k', 5}});
    WaitArguments request;
    request.flags = WAIT_KEY;
    WaitOutputs out = wait_for(request);
    EXPECT_EQ(out.result, WAIT_KEY);
    EXPECT_EQ(out.key, 'k');
    EXPECT_EQ(input_script.polls, 2);

    // Without WAIT_KEY the key is read by the poll and lost; the timer ends the wait.
    begin_script({{600, 400, 0, 'k'}});
    request.flags = WAIT_TIMER;
    request.timer = 4;
    out = wait_for(request);
    EXPECT_EQ(out.result, WAIT_TIMER);
    // The key output belongs to the last poll, not to the whole wait: poll 1 read 'k', but polls 2
    // to 4 read nothing and left 0.
    EXPECT_EQ(out.key, 0);
    // The only step was taken, so the key really was read and not left waiting in the script.
    EXPECT_EQ(input_script.next, 1u);

    // A key read by the poll that ends the wait on the timer is in the output, though not reported.
    begin_script({{600, 400, 0, 'm'}});
    request.timer = 0;
    out = wait_for(request);
    EXPECT_EQ(out.result, WAIT_TIMER);
    EXPECT_EQ(out.key, 'm');
}

TEST_F(WaitTest, SeveralConditionsOfOnePassAreAllReported)
{
    // One step meets four conditions at once: a key, a left press, a position inside 100 to 149 on
    // both axes, and a timer of 0. The wait must gather them all before it returns, not stop at
    // the first.
    begin_script({{120, 120, 1, 'x'}});
    WaitArguments request;
    request.flags = WAIT_KEY | WAIT_BUTTON | WAIT_RECT1 | WAIT_TIMER;
    request.rect1[1] = 100, request.rect1[2] = 100, request.rect1[3] = 50, request.rect1[4] = 50;
    WaitOutputs out = wait_for(request);
    EXPECT_EQ(out.result, WAIT_KEY | WAIT_BUTTON | WAIT_RECT1 | WAIT_TIMER);
    EXPECT_EQ(out.x, 120);
    EXPECT_EQ(out.y, 120);
    EXPECT_EQ(out.buttons, 1);
}

TEST_F(WaitTest, ClosedWindowEndsEveryWaitAsTheQuitKey)
{
    begin_script({});
    input_script.idle_polls = 1 << 30;  // the next poll reports the quit
    WaitArguments request;
    request.flags = WAIT_BUTTON;
    WaitOutputs out = wait_for(request);
    // Neither the quit nor the key was asked for, only a button. A caller that knows nothing of
    // WAIT_QUIT still sees a key and can leave its loop.
    EXPECT_EQ(out.result, WAIT_QUIT | WAIT_KEY);
    EXPECT_EQ(out.key, WAIT_QUIT_KEY);
    // The forced quit is what this test wants, so the flag is cleared before TearDown would report
    // it as a script that ran out.
    input_script.exhausted = false;
}

// The named request reaches each argument of ui_wait_event in its place: the
// same script through both gives the same result, outputs and polls.
TEST_F(WaitTest, TheRequestNamesEachArgument)
{
    struct Case {
        const char* what;
        WaitArguments arguments;
        WaitRequest request;
        std::vector<ScriptStep> script;
    };
    // Fills the request field by field, so each case states its values twice, once by position and
    // once by name, and a swapped pair shows up as a difference.
    auto named = [](int flags, int clicks, int mask, int state, WaitRect one, WaitRect two, int32_t ticks) {
        WaitRequest request;
        request.flags = flags;
        request.clicks = clicks;
        request.button_mask = mask;
        request.button_state = state;
        request.rect1 = one;
        request.rect2 = two;
        request.timer_ticks = ticks;
        return request;
    };
    // The path is chosen so that swapped sizes matter. Outside a rectangle 2 of 60 x 30 the wait
    // ends at poll 2, at x = 130; with width and height exchanged, x = 30 would already be outside
    // at poll 1.
    const std::vector<ScriptStep> wander = {{30, 5, 0}, {130, 25, 0}, {130, 45, 0}, {300, 200, 1}, {300, 200, 0}};
    const Case cases[] = {
        {"inside a wide, low rectangle 1",
         {WAIT_RECT1 | WAIT_TIMER, 1, 3, 3, {0, 100, 20, 50, 10}, {0, 0, 0, 0, 0}, 8},
         named(WAIT_RECT1 | WAIT_TIMER, 1, 3, 3, {0, 100, 20, 50, 10}, {}, 8),
         wander},
        {"outside rectangle 2",
         {WAIT_RECT2 | WAIT_TIMER, 1, 3, 3, {0, 0, 0, 0, 0}, {1, 0, 0, 60, 30}, 8},
         named(WAIT_RECT2 | WAIT_TIMER, 1, 3, 3, {}, {1, 0, 0, 60, 30}, 8),
         wander},
        {"two left releases",
         {WAIT_BUTTON | WAIT_TIMER, 2, 1, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 40},
         named(WAIT_BUTTON | WAIT_TIMER, 2, 1, 0, {}, {}, 40),
         {{5, 5, 1}, {5, 5, 0}, {6, 5, 2}, {6, 5, 0}, {7, 5, 1}, {7, 5, 0}}},
        {"the timer's high word",
         {WAIT_TIMER, 1, 3, 3, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 2 + 65536},
         named(WAIT_TIMER, 1, 3, 3, {}, {}, 2 + 65536),
         {}},
        {"a key",
         {WAIT_KEY, 1, 3, 3, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0},
         named(WAIT_KEY, 1, 3, 3, {}, {}, 0),
         {{9, 9, 0}, {9, 9, 0, 'z'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin_script(c.script);
        const WaitOutputs by_position = wait_for(c.arguments);
        // Kept aside because installing the script again for the second wait starts the count
        // afresh.
        const int polls = input_script.polls;
        begin_script(c.script);
        const WaitResult by_name = ui_wait(c.request);
        EXPECT_EQ(input_script.polls, polls);
        EXPECT_EQ(by_name.conditions, by_position.result);
        EXPECT_EQ(by_name.x, by_position.x);
        EXPECT_EQ(by_name.y, by_position.y);
        EXPECT_EQ(by_name.buttons, by_position.buttons);
        EXPECT_EQ(by_name.key, by_position.key);
        // The transition counts are compared only when the button condition ended the wait;
        // otherwise the two calls are not required to agree on them.
        if (by_position.result & WAIT_BUTTON) {
            EXPECT_EQ(by_name.transitions, by_position.transitions);
        }
    }
}

// Adds an installed menu and a picture of the screen to WaitTest, so that tests can check that a
// closed drop-down leaves no trace.
class MenuWaitTest : public WaitTest {
protected:
    void SetUp() override
    {
        WaitTest::SetUp();
        // The pattern is painted before the bar is drawn and the screen is read after it. The
        // saved picture thus holds the bar but no drop-down, and background that is badly restored
        // would break the pattern.
        paint_screen_pattern();
        build_test_menu(menu);
        ui_menu_bar(menu.objects, 1);
        before = read_screen();
    }
    TestMenu menu;
    std::vector<uint8_t> before;
};

TEST_F(MenuWaitTest, TimerIsSuspendedWhileADropDownIsOpen)
{
    // Polls 1 to 51 keep the drop-down open, poll 52 closes it, and the wait ends at poll 53. The
    // time spent in the menu still counts: a timer restarted on closing would need ten more polls.
    std::vector<ScriptStep> steps;
    steps.push_back({20, 4, 0});  // onto the Desk title
    for (int i = 0; i < 50; ++i)
        steps.push_back({20, 4, 0, -1, 1});  // resting there, far beyond the timer
    steps.push_back({300, 300, 0});          // off the menu: the drop-down closes
    begin_script(steps);
    WaitArguments request;
    request.flags = WAIT_TIMER | WAIT_KEY | WAIT_MESSAGE | WAIT_BUTTON;
    request.timer = 10;
    WaitOutputs out = wait_for(request);
    EXPECT_EQ(out.result, WAIT_TIMER);
    EXPECT_EQ(input_script.polls, 53) << "the timer ends the wait at the pass after the menu closed";
    EXPECT_EQ(read_screen(), before);
}

TEST_F(MenuWaitTest, LeftPressOnAHighlightedItemSendsItsMessage)
{
    // Opens the Edit title, crosses the first item at y 14, rests on the second at y 22 and
    // presses there. The message must name the item under the press, not the first one
    // highlighted.
    begin_script({{70, 4, 0}, {80, 14, 0}, {80, 22, 0}, {80, 22, 1}});
    WaitArguments request;
    request.flags = WAIT_KEY | WAIT_BUTTON | WAIT_MESSAGE | WAIT_TIMER;
    request.timer = 10;
    WaitOutputs out = wait_for(request);
    // The same press also satisfies the button condition, because the default arguments count one
    // press of either button.
    EXPECT_EQ(out.result, WAIT_MESSAGE | WAIT_BUTTON);
    EXPECT_EQ(out.message.code, MENU_CHOSEN);
    EXPECT_EQ(out.message.title, TEST_MENU_EDIT);
    EXPECT_EQ(out.message.item, TEST_MENU_CUT);
    EXPECT_EQ(out.message.word1, -1) << "words 1 and 2 are not written";
    EXPECT_EQ(out.message.word2, -1);
    // Both the title and the item must lose their highlight; the flags live in the tree and would
    // otherwise show the next time the menu is drawn.
    EXPECT_EQ(menu.objects[TEST_MENU_EDIT].flags & UIF_HIGHLIGHT, 0);
    EXPECT_EQ(menu.objects[TEST_MENU_CUT].flags & UIF_HIGHLIGHT, 0);
    EXPECT_EQ(read_screen(), before) << "the screen under the drop-down is restored";
    EXPECT_EQ(menu_drop_form.pixels, nullptr) << "the drop-down background does not outlive the wait";
}

TEST_F(MenuWaitTest, PressBesideTheItemsChoosesTheItemHighlightedLast)
{
    struct Case {
        const char* what;
        int item_x, item_y, press_x, press_y;
        int16_t title, item;
    };
    // The margin of the Edit box is y 27 to 34, below its two items, and the greyed item of the
    // Desk box is y 19 to 26. Moving there leaves the earlier highlight in place, and the press
    // then chooses that item.
    const Case cases[] = {
        {"on the box's margin", 80, 14, 80, 30, TEST_MENU_EDIT, TEST_MENU_ADD},
        {"on the margin after the second item", 80, 22, 150, 32, TEST_MENU_EDIT, TEST_MENU_CUT},
        {"on a greyed item", 30, 14, 30, 22, TEST_MENU_DESK, TEST_MENU_ABOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int title_x = c.title == TEST_MENU_EDIT ? 70 : 20;
        // The pointer reaches the final spot with no button held and presses one poll later, so
        // the move alone has its chance to change the highlight.
        begin_script({{title_x, 4, 0}, {c.item_x, c.item_y, 0}, {c.press_x, c.press_y, 0}, {c.press_x, c.press_y, 1}});
        WaitArguments request;
        request.flags = WAIT_KEY | WAIT_BUTTON | WAIT_MESSAGE | WAIT_TIMER;
        request.timer = 10;
        WaitOutputs out = wait_for(request);
        EXPECT_EQ(out.result, WAIT_MESSAGE | WAIT_BUTTON);
        EXPECT_EQ(out.message.code, MENU_CHOSEN);
        EXPECT_EQ(out.message.title, c.title);
        EXPECT_EQ(out.message.item, c.item);
        EXPECT_EQ(menu.objects[c.item].flags & UIF_HIGHLIGHT, 0);
        EXPECT_EQ(read_screen(), before);
    }
}

TEST_F(MenuWaitTest, ItemsCanOnlyBeChosenWhenLeftPressesCount)
{
    // Releases are counted: the press on the item is not in the mask, so no message.
    begin_script({{70, 4, 0}, {80, 14, 0}, {80, 14, 1}, {80, 14, 0}});
    WaitArguments request;
    request.flags = WAIT_BUTTON | WAIT_MESSAGE;
    // Only left releases count here. The press at poll 3 passes without effect, and the release at
    // poll 4 ends the wait as a plain button event.
    request.mask = 1;
    request.state = 0;
    WaitOutputs out = wait_for(request);
    EXPECT_EQ(out.result, WAIT_BUTTON);
    EXPECT_EQ(out.message.code, -1);

    // A press on a title with no item highlighted gives no message either.
    begin_script({{70, 4, 0}, {70, 4, 1}});
    request.mask = 3;
    request.state = 3;
    out = wait_for(request);
    EXPECT_EQ(out.result, WAIT_BUTTON);
    EXPECT_EQ(out.message.code, -1);
    EXPECT_EQ(read_screen(), before) << "a drop-down still open when the wait returns is closed";
}

TEST_F(MenuWaitTest, KeyWhileADropDownIsOpenEndsTheWaitAndClosesIt)
{
    begin_script({{20, 4, 0}, {30, 14, 0}, {30, 14, 0, 'z'}});
    WaitArguments request;
    request.flags = WAIT_KEY | WAIT_MESSAGE | WAIT_TIMER;
    // Two ticks are over before the key arrives at poll 3, yet WAIT_TIMER is missing from the
    // result: the open drop-down holds the timer back in that pass too.
    request.timer = 2;
    WaitOutputs out = wait_for(request);
    EXPECT_EQ(out.result, WAIT_KEY);
    EXPECT_EQ(out.key, 'z');
    EXPECT_EQ(menu.objects[TEST_MENU_DESK].flags & UIF_HIGHLIGHT, 0);
    EXPECT_EQ(menu.objects[TEST_MENU_ABOUT].flags & UIF_HIGHLIGHT, 0);
    EXPECT_EQ(read_screen(), before);
}

TEST(WaitSmall, MouseStateKeyShiftAndKeyCode)
{
    start_offscreen_layer();
    begin_script({{33, 44, 3}, {33, 44, 3, 'a'}, {33, 44, 3}});
    int16_t buttons = 0, x = 0, y = 0, key = -1;
    // Each of these three calls takes one step of the script. The last finds no key and still
    // returns 1, with 0 as the key.
    EXPECT_EQ(ui_mouse_state(0, &buttons, &x, &y), 1);
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
    EXPECT_EQ(ui_key_code(0, &key), 1);
    EXPECT_EQ(key, 'a');
    EXPECT_EQ(ui_key_code(0, &key), 1);
    EXPECT_EQ(key, 0);
    end_script();
}

TEST(WaitSmall, WaitButtonKeyTicksAndRect)
{
    start_offscreen_layer();
    // Presses of the left button; moves do not count.
    begin_script({{1, 1, 0}, {5, 5, 1}, {6, 6, 1}, {6, 6, 0}, {7, 7, 1}});
    int16_t x = 0, y = 0, buttons = 0, shift = -1;
    // The presses are at polls 2 and 5. Poll 3 moves with the button held and poll 4 releases it,
    // and neither counts.
    EXPECT_EQ(ui_wait_button(2, 1, 1, &x, &y, &buttons, &shift), 2);
    EXPECT_EQ(input_script.polls, 5);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(shift, 0);

    begin_script({{1, 1, 0}, {1, 1, 0, KC_F12}});
    EXPECT_EQ(ui_wait_key(), KC_F12);

    begin_script({});
    EXPECT_EQ(ui_wait_ticks(25, 0), 1);
    // One poll more than the ticks, unlike the event wait's timer: 25 milliseconds lie between the
    // first poll and the 26th.
    EXPECT_EQ(input_script.polls, 26);

    begin_script({{10, 10, 0}, {60, 60, 0}, {200, 60, 2}}, 10, 10);
    // Mode 1 waits for the pointer to leave 0 to 99 on either axis, which x = 200 does at the
    // third poll.
    EXPECT_EQ(ui_wait_rect(1, 0, 0, 100, 100, &x, &y, &buttons, &shift), 1);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(input_script.polls, 3);
    // This test has no fixture, so it checks the script and gives back the layer's poll itself.
    EXPECT_FALSE(input_script.exhausted);
    end_script();
}

// The wait hook runs after every poll of every wait, the menu's and the
// alert's included, with that poll's time, and never within itself.
std::vector<int32_t> hook_times;
// The current nesting of polling_hook and the deepest it reached. A depth of 2 would mean that the
// hook was run from its own poll.
int hook_depth = 0, deepest_hook = 0;

void counting_hook(int32_t now)
{
    hook_times.push_back(now);
}

void polling_hook(int32_t now)
{
    hook_times.push_back(now);
    deepest_hook = std::max(deepest_hook, ++hook_depth);
    ui_wait_poll();  // a hook's own poll does not run the hook again
    --hook_depth;
}

TEST_F(MenuWaitTest, TheWaitHookRunsAfterEveryPollOfEveryWait)
{
    hook_times.clear();
    // Setting a hook returns the one it replaces, so nullptr shows that no earlier test left one
    // behind.
    ASSERT_EQ(ui_set_wait_hook(counting_hook), nullptr);
    // a timer wait with a drop-down open on the way
    begin_script({{20, 4, 0}, {20, 4, 0}, {300, 300, 0}, {300, 300, 0}, {300, 300, 0}});
    WaitArguments request;
    request.flags = WAIT_TIMER;
    request.timer = 4;
    wait_for(request);
    EXPECT_EQ(static_cast<int>(hook_times.size()), input_script.polls);
    EXPECT_TRUE(std::is_sorted(hook_times.begin(), hook_times.end())) << "each with its poll's time";
    EXPECT_EQ(hook_times.back(), poll_time);
    // an alert's form loop, closed with Return
    hook_times.clear();
    begin_script({{300, 300, 0}, {300, 300, 0, KC_ENTER}});
    EXPECT_EQ(ui_alert(1, "[1][Hooked][OK]"), 1);
    EXPECT_EQ(static_cast<int>(hook_times.size()), input_script.polls);
    // Guards against an empty success: with no polls at all, the equal counts above would prove
    // nothing.
    EXPECT_GE(hook_times.size(), 2u);

    // a hook that waits itself: its own polls run nothing
    hook_times.clear();
    deepest_hook = 0;
    EXPECT_EQ(ui_set_wait_hook(polling_hook), counting_hook);
    begin_script({});
    wait_for(request);
    EXPECT_EQ(deepest_hook, 1);
    // Each poll of the wait runs the hook once, and the hook polls once more without running it
    // again, which makes two polls for each recorded time.
    EXPECT_EQ(input_script.polls, 2 * static_cast<int>(hook_times.size()));
    // no hook: the polls run nothing
    EXPECT_EQ(ui_set_wait_hook(nullptr), polling_hook);
    hook_times.clear();
    begin_script({});
    wait_for(request);
    EXPECT_TRUE(hook_times.empty());
}

TEST(WaitSmall, CountingMask)
{
    // The third argument adds EV_MOVED and the fourth EV_KEY; buttons come from the mask and state
    // alone.
    EXPECT_EQ(ui_wait_count_mask(3, 3, true, true), EV_MOVED | EV_LEFT_DOWN | EV_RIGHT_DOWN | EV_KEY);
    EXPECT_EQ(ui_wait_count_mask(1, 0, true, false), EV_MOVED | EV_LEFT_UP);
    // The mask selects the right button, bit 2. State 1 has that bit clear, so the release counts,
    // and the set left bit is ignored because the mask leaves it out.
    EXPECT_EQ(ui_wait_count_mask(2, 1, false, false), EV_RIGHT_UP);
    EXPECT_EQ(ui_wait_count_mask(0, 3, false, true), EV_KEY);
}

}  // namespace
