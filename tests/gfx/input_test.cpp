// Key translation, event bits of a poll, the pointer's hide counter and shapes,
// and the millisecond clock.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "gfx_test.h"

using InputTest = GfxTest;

// Feeds input to the layer and checks the poll_ variables that a poll leaves behind, then does the
// same for the pointer's hide counter and shapes. gx_apply_poll takes the state of one poll
// directly, while gx_pointer_event queues what a window saw for later gx_poll_input calls to
// report. Events are changes against the poll before, so a test that cares first sets a known
// position. The timing tests measure polls against tick_count or steady_clock, with margins for a
// busy machine. readkey_value packs a key as gx_translate_key and gx_apply_poll take it, the scan
// code above a low byte that holds the character.
static int readkey_value(int scan, int character)
{
    return scan << 8 | character;
}

TEST_F(InputTest, KeyTranslation)
{
    // For some keys the scan code outweighs the character: Ctrl+Enter brings 10 and still gives
    // 13, Ctrl+Space brings 0 and gives 32. Function keys count up from 323, so SCAN_F1 + 5 gives
    // 328. Insert, Home, End and the page keys give 0, and 0xE9 must come through without being
    // taken for a negative number.
    struct Case {
        int scan, character, code;
    } cases[] = {
        {SCAN_F1, 0, 323},       {SCAN_F1 + 5, 0, 328},      {SCAN_F12, 0, 334},
        {SCAN_UP, 0, KC_UP},     {SCAN_LEFT, 0, KC_LEFT},    {SCAN_RIGHT, 0, KC_RIGHT},
        {SCAN_DOWN, 0, KC_DOWN}, {SCAN_DEL, 127, KC_DELETE}, {SCAN_BACKSPACE, 8, KC_BACKSPACE},
        {SCAN_SPACE, 0, 32},                            // Ctrl+Space
        {SCAN_SPACE, ' ', 32},   {SCAN_ENTER, 10, 13},  // Ctrl+Enter
        {SCAN_ENTER, 13, 13},    {SCAN_ENTER_PAD, 13, 13},   {SCAN_ESC, 27, 27},
        {SCAN_TAB, 9, 9},        {SCAN_A, 'a', 'a'},         {SCAN_A, 1, 1},  // Ctrl+A
        {SCAN_0_PAD, '0', '0'},  {SCAN_INSERT, 0, 0},        {SCAN_HOME, 0, 0},
        {SCAN_END, 0, 0},        {SCAN_PGUP, 0, 0},          {SCAN_PGDN, 0, 0},
        {SCAN_A, 0xE9, 0xE9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gx_translate_key(readkey_value(c.scan, c.character)), c.code) << "scan " << c.scan;
}

TEST_F(InputTest, PollEventBitsFollowChanges)
{
    // Sets the position and buttons that the first row is compared with; without it that row could
    // report a move or a release left over from an earlier test.
    gx_apply_poll(0, false, 0, 100, 100, 0);
    struct Step {
        int shift;
        bool key;
        int key_value;
        int x, y, buttons;
        int events;
        int code;
    } steps[] = {
        {0, false, 0, 100, 100, 0, 0, 0},
        {0, false, 0, 101, 100, 0, EV_MOVED, 0},
        {0, false, 0, 101, 100, 1, EV_LEFT_DOWN, 0},
        {0, false, 0, 101, 100, 1, 0, 0},      // held: no bit
        {0, false, 0, 101, 100, 1 | 4, 0, 0},  // a middle button is not seen
        {0, false, 0, 101, 100, 0, EV_LEFT_UP, 0},
        {0, false, 0, 101, 100, 3, EV_LEFT_DOWN | EV_RIGHT_DOWN, 0},
        {0, false, 0, 90, 80, 1, EV_MOVED | EV_RIGHT_UP, 0},
        {SHIFT_CTRL, true, readkey_value(SCAN_ENTER, 10), 90, 80, 1, EV_KEY, 13},
        {0, true, readkey_value(SCAN_INSERT, 0), 90, 80, 0, EV_KEY | EV_LEFT_UP, 0},
        {0, false, 0, 90, 80, 0, 0, 0},
    };
    // The order of the rows matters, as each is judged against the one before: buttons 3 then 1 is
    // a right release with the left still held. A key without a code, such as Insert, still sets
    // EV_KEY, and poll_key falls back to 0 on the next poll without a key.
    for (const Step& step : steps) {
        int events = gx_apply_poll(step.shift, step.key, step.key_value, step.x, step.y, step.buttons);
        EXPECT_EQ(events, step.events);
        EXPECT_EQ(poll_events, step.events);
        EXPECT_EQ(poll_key, step.code);
        EXPECT_EQ(poll_shift, step.shift);
        EXPECT_EQ(poll_x, step.x);
        EXPECT_EQ(poll_y, step.y);
        EXPECT_EQ(poll_buttons, step.buttons & 3);
    }
}

TEST_F(InputTest, QuietPollStoresTheTimeAndNoEvents)
{
    gx_poll_input();
    // Read after a first poll, so that whatever was waiting has been reported and the second poll
    // is quiet.
    int before = tick_count;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    int returned = gx_poll_input();
    EXPECT_EQ(poll_events, 0);
    EXPECT_EQ(returned, poll_time);
    EXPECT_GE(poll_time, before + 3);
    EXPECT_LE(poll_time, tick_count);
}

TEST_F(InputTest, QuietPollsWaitForTheNextTick)
{
    // A wait of 10 ticks, as the event wait does it, against a clock of our own.
    int deadline = gx_poll_input() + 10;
    // Started after the poll that read the tick. Part of that tick may already be over, so 9 ms is
    // the lower limit for a wait of 10 ticks.
    auto start = std::chrono::steady_clock::now();
    int polls = 0;
    while (gx_poll_input() < deadline)
        ++polls;
    double elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed_ms, 9.0);
    EXPECT_LE(elapsed_ms, 25.0);  // 10 to 11 ms, with room for a machine busy with other tests
    EXPECT_LE(polls, 12);         // each quiet poll gives the processor back
}

TEST_F(InputTest, LongQuietPollsLessOftenAndStillEndsATimerOnTime)
{
    // Enough quiet polls in a row to bring the layer to its longer rests between polls.
    for (int k = 0; k < 110; ++k)
        gx_poll_input();
    int deadline = gx_poll_input() + 10;
    auto start = std::chrono::steady_clock::now();
    // The poll that reaches the deadline is not counted, so at most three calls may span the 10
    // ticks. No deadline is announced here, and the wait must still end in time.
    int polls = 0;
    while (gx_poll_input() < deadline)
        ++polls;
    double elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(polls, 2) << "a poll every 5 ticks";
    EXPECT_GE(elapsed_ms, 9.0);
    EXPECT_LE(elapsed_ms, 25.0);
}

// A wait's timer as the event wait does it: polls until the deadline, telling
// each poll the deadline; returns the polls it took.
static int wait_ticks(int ticks)
{
    // Counted from the last poll's time, not from the clock now, so that waits follow on from each
    // other. If a wait due at 1010 ends at 1012, the next one ends at 1022.
    const int32_t deadline = poll_time + ticks;
    int polls = 0;
    do {
        // Told before each poll, so that a resting poll can end at the deadline instead of
        // sleeping past it. The loop polls at least once, even for a wait of 0 ticks.
        gx_wake_by(deadline);
        gx_poll_input();
        ++polls;
    } while (poll_time < deadline);
    return polls;
}

TEST_F(InputTest, AWaitOutOfStepWithTheClockWakesOnceATimerEvent)
{
    for (int k = 0; k < 110; ++k)  // long quiet: the polls rest in steps of 10 ticks
        gx_poll_input();
    wait_ticks(5);  // the waits' deadlines now lie between two steps
    int polls = 0;
    // Fifty waits may take 55 polls, a little over one each; a second poll for every wait would
    // bring the count to about 100.
    for (int event = 0; event < 50; ++event)
        polls += wait_ticks(10);
    EXPECT_LE(polls, 55) << "one poll a timer event, not one at the deadline and one at the step";
}

TEST_F(InputTest, TimerEventsKeepTheirPaceUnderLoad)
{
    std::atomic<bool> spinning{true};
    std::vector<std::thread> load;
    // hardware_concurrency may return 0 when the number is not known, so at least two threads
    // spin.
    for (unsigned k = 0; k < std::max(2u, std::thread::hardware_concurrency()); ++k)
        load.emplace_back([&spinning] {
            // Relaxed order is enough, as the flag passes no other data between the threads.
            while (spinning.load(std::memory_order_relaxed)) {
            }
        });
    for (int k = 0; k < 110; ++k)  // long quiet, as a waiting program is
        gx_poll_input();
    int events = 0, early = 0, polls = 0;
    // Each event moves poll_time on by at least 10 ticks, so about 100 fit into the 1000. The
    // lower limit of 50 allows each to take 20 on average.
    const int32_t start = gx_poll_input();
    while (poll_time - start < 1000) {
        const int32_t deadline = poll_time + 10;
        polls += wait_ticks(10);
        early += poll_time < deadline;
        ++events;
    }
    // The threads have to be stopped and joined before the vector goes, because destroying a
    // joinable std::thread ends the program. The checks therefore come after the joins.
    spinning = false;
    for (std::thread& thread : load)
        thread.join();
    EXPECT_EQ(early, 0);
    EXPECT_LE(events, 101) << "no more than one timer event in 10 ms";
    EXPECT_GE(events, 50) << "a late event puts the next off by its lateness, not by a whole step";
    EXPECT_LE(polls, events + 20) << "a busy machine does not make the waits poll more";
}

TEST_F(InputTest, TickCountAdvancesOncePerMillisecond)
{
    int start = tick_count;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The sleep lasts at least 50 ms but may run far longer on a busy machine, hence the wide
    // upper limit.
    int elapsed = tick_count - start;
    EXPECT_GE(elapsed, 50);
    EXPECT_LT(elapsed, 500);
    int now = tick_count;
    // Adds a tick by hand. The clock goes on by itself and may add another before the check, so
    // the difference is at least 1 and not exactly 1.
    gx_tick();
    EXPECT_GE(tick_count - now, 1);
}

TEST_F(InputTest, HideCounterNestsAcrossPolls)
{
    gx_poll_input();
    EXPECT_EQ(mouse_shown, 1);
    // Two hides need two shows. The first show leaves the counter at 1, and no number of polls
    // brings the pointer back while it is above 0.
    EXPECT_EQ(gx_mouse_control(MOUSE_HIDE, nullptr), 1);
    EXPECT_EQ(gx_mouse_control(MOUSE_HIDE, nullptr), 1);
    EXPECT_EQ(mouse_shown, 0);
    EXPECT_EQ(gx_mouse_control(MOUSE_SHOW, nullptr), 1);
    for (int k = 0; k < 3; ++k) {
        gx_poll_input();
        EXPECT_EQ(mouse_shown, 0);
    }
    // This show brings the counter to 0, but the pointer appears only with the next poll. A show
    // beyond that leaves the counter at 0, so it cannot cancel a later hide in advance.
    gx_mouse_control(MOUSE_SHOW, nullptr);
    EXPECT_EQ(mouse_shown, 0);
    gx_poll_input();
    EXPECT_EQ(mouse_shown, 1);
    gx_mouse_control(MOUSE_SHOW, nullptr);
    EXPECT_EQ(mouse_hide_count, 0);
}

TEST_F(InputTest, HideAndReleaseCount)
{
    gx_poll_input();
    gx_mouse_hide();
    gx_mouse_hide();
    gx_mouse_hide();
    EXPECT_EQ(mouse_shown, 0);
    // Lowers the counter to the given value, here from 3 to 2. Release to 0 drops the remaining
    // hides together and, unlike MOUSE_SHOW, shows the pointer without waiting for a poll.
    gx_mouse_release(1);
    EXPECT_EQ(mouse_hide_count, 2);
    EXPECT_EQ(mouse_shown, 0);
    gx_mouse_release(0);
    EXPECT_EQ(mouse_hide_count, 0);
    EXPECT_EQ(mouse_shown, 1);
}

TEST_F(InputTest, ShapeInstallsAndShowsEvenWhileHidden)
{
    gx_mouse_control(MOUSE_HIDE, nullptr);
    EXPECT_EQ(gx_mouse_control(MOUSE_THIN_CROSS, nullptr), 1);
    EXPECT_EQ(current_mouse_shape, MOUSE_THIN_CROSS);
    EXPECT_EQ(mouse_shown, 1);
    int x, y;
    gx_cursor_hot_spot(&x, &y);
    EXPECT_EQ(x, builtin_mouse_forms[MOUSE_THIN_CROSS].hot_x);
    EXPECT_EQ(y, builtin_mouse_forms[MOUSE_THIN_CROSS].hot_y);

    // Numbers that are no request are refused with 0 and leave the installed shape as it was.
    for (int number : {8, 254, 258, -1}) {
        EXPECT_EQ(gx_mouse_control(number, nullptr), 0);
        EXPECT_EQ(current_mouse_shape, MOUSE_THIN_CROSS);
    }
}

TEST_F(InputTest, BuiltInShapesHaveTheirHotSpots)
{
    int hot[MOUSE_SHAPE_COUNT][2] = {{0, 0}, {7, 7}, {8, 8}, {0, 0}, {8, 8}, {7, 7}, {7, 7}, {7, 7}};
    for (int shape = 0; shape < MOUSE_SHAPE_COUNT; ++shape) {
        const MouseForm& form = builtin_mouse_forms[shape];
        EXPECT_EQ(form.hot_x, hot[shape][0]) << shape;
        EXPECT_EQ(form.hot_y, hot[shape][1]) << shape;
        // A mask colour of 0 asks for white when the shape is installed, as the arrow's test below
        // shows.
        EXPECT_EQ(form.mask_color, 0);
        EXPECT_EQ(form.data_color, 1);
        int data_pixels = 0;
        for (int row = 0; row < 16; ++row)
            data_pixels += __builtin_popcount(form.data[row]);
        EXPECT_GT(data_pixels, 0) << shape;
    }
}

TEST_F(InputTest, ArrowInModeOneAllocatesWhiteOnce)
{
    gx_mouse_control(MOUSE_ARROW, nullptr);
    // SetUp cleared the palette from entry 16 on, so white takes that entry. It needs one of its
    // own because 0 in the cursor's pixels means transparent.
    EXPECT_EQ(colors_used, 17);
    EXPECT_TRUE(palette[16].red == 63 && palette[16].green == 63 && palette[16].blue == 63);
    const MouseForm& arrow = builtin_mouse_forms[MOUSE_ARROW];
    const uint8_t* pixels = gx_cursor_pixels();
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) {
            // The highest bit is the leftmost column: column 0 tests 0x8000 and column 15 tests
            // 0x0001. Where both bits are set, the data colour wins over the mask.
            bool data = arrow.data[row] & (1u << (15 - column));
            bool mask = arrow.mask[row] & (1u << (15 - column));
            int expected = data ? 1 : mask ? 16 : 0;
            ASSERT_EQ(pixels[row * 16 + column], expected) << row << "," << column;
        }
    gx_mouse_control(MOUSE_ARROW, nullptr);
    EXPECT_EQ(colors_used, 17);
}

TEST_F(InputTest, CallersFormUsesItsOwnColors)
{
    MouseForm form = {};
    form.hot_x = 20;  // kept inside the cell
    form.hot_y = 3;
    form.mask_color = 12;
    form.data_color = 13;
    form.mask[0] = 0xC000;
    form.data[0] = 0x8000;
    form.data[15] = 0x0001;
    gx_mouse_control(MOUSE_THICK_CROSS, nullptr);
    EXPECT_EQ(gx_mouse_control(MOUSE_USER_FORM, &form), 1);
    EXPECT_EQ(current_mouse_shape, MOUSE_THICK_CROSS);
    const uint8_t* pixels = gx_cursor_pixels();
    // Row 0 has the mask in columns 0 and 1 and data in column 0, which gives 13, 12, then
    // transparent. Index 255 is row 15, column 15, where a data bit draws without a mask bit under
    // it.
    EXPECT_EQ(pixels[0], 13);
    EXPECT_EQ(pixels[1], 12);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[255], 13);
    int x, y;
    gx_cursor_hot_spot(&x, &y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(gx_mouse_control(MOUSE_USER_FORM, nullptr), 0);
}

TEST_F(InputTest, OnlyAZeroMaskColorAsksForWhite)
{
    // 256 is not 0: its low byte, the transparent colour, goes into the bitmap.
    MouseForm form = {};
    form.mask_color = 256;
    form.data_color = 1;
    form.mask[0] = 0xC000;
    form.data[0] = 0x8000;
    EXPECT_EQ(gx_mouse_control(MOUSE_USER_FORM, &form), 1);
    // Still 16, so no white was allocated. The mask pixel in column 1 turns into 256 & 0xFF = 0
    // and cannot be seen.
    EXPECT_EQ(colors_used, 16);
    const uint8_t* pixels = gx_cursor_pixels();
    EXPECT_EQ(pixels[0], 1);
    EXPECT_EQ(pixels[1], 0);
}

TEST_F(InputTest, NoQuitRequestWithoutAWindow)
{
    gx_poll_input();
    EXPECT_EQ(gx_quit_requested(), 0);
    EXPECT_EQ(poll_events & EV_QUIT, 0);
}

TEST_F(InputTest, EveryButtonChangeBetweenPollsReachesTheNextPolls)
{
    // What the window saw between two polls, then what each poll after it reports.
    gx_apply_poll(0, false, 0, 10, 10, 0);
    struct Event {
        int x, y, buttons;
    } events[] = {
        {20, 10, 0},                            // a motion
        {30, 12, 0},                            // and another: only where it ends counts
        {30, 12, 1},                            // a tap: the left button down and up at once
        {30, 12, 0},                            // ...
        {35, 14, 0},                            // then a motion
        {35, 14, 2},                            // a right press held across the next polls, dragged
        {40, 20, 2}, {41, 21, 2}, {41, 21, 0},  // and released
    };
    for (const Event& e : events)
        gx_pointer_event(e.x, e.y, e.buttons);
    // Each poll takes the queue up to and including one button change and folds the motions before
    // it into the same report. The nine events thus need four polls: the drag through (40, 20)
    // shows up only as the end position of the right release. The fifth poll finds nothing and
    // keeps the last position.
    struct Poll {
        int events, x, y, buttons;
    } polls[] = {
        {EV_MOVED | EV_LEFT_DOWN, 30, 12, 1}, {EV_LEFT_UP, 30, 12, 0}, {EV_MOVED | EV_RIGHT_DOWN, 35, 14, 2},
        {EV_MOVED | EV_RIGHT_UP, 41, 21, 0},  {0, 41, 21, 0},
    };
    for (const Poll& p : polls) {
        gx_poll_input();
        EXPECT_EQ(poll_events, p.events);
        EXPECT_EQ(poll_x, p.x);
        EXPECT_EQ(poll_y, p.y);
        EXPECT_EQ(poll_buttons, p.buttons);
    }
}

TEST_F(InputTest, TapsFasterThanThePollsAreNeverLost)
{
    // Many taps of both buttons before a run of polls: each press and release
    // comes, in order, one change a poll.
    gx_poll_input();
    for (int k = 0; k < 20; ++k) {
        // Even rounds tap the left button and odd ones the right, ten each. That makes 40 changes,
        // so 45 polls drain them with five to spare.
        gx_pointer_event(100, 100, k % 2 ? 2 : 1);
        gx_pointer_event(100, 100, 0);
    }
    int downs = 0, ups = 0, left = 0, right = 0;
    for (int k = 0; k < 45; ++k) {
        gx_poll_input();
        downs += (poll_events & (EV_LEFT_DOWN | EV_RIGHT_DOWN)) != 0;
        ups += (poll_events & (EV_LEFT_UP | EV_RIGHT_UP)) != 0;
        left += (poll_events & EV_LEFT_DOWN) != 0;
        right += (poll_events & EV_RIGHT_DOWN) != 0;
        ASSERT_LE(downs - ups, 1) << "a release between every two presses";
    }
    EXPECT_EQ(downs, 20);
    EXPECT_EQ(ups, 20);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 10);
}
