// Command codes, the input handler (the key beats the menu, the about alert,
// the timer work), the frame settings fields and the editor's resource image.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../core/core_util.h"
#include "app_script.h"
#include "toolkit/form.h"
#include "toolkit/wait.h"

namespace {

using AppCommands = AppTest;

// Pins which codes run, leave or are ignored for a given number of frames. Add and cut depend on
// the count: 'a' is ignored with 0 frames and runs with 1. Capital 'A' is ignored because
// command_action expects codes that command_from_key has already lowered.
TEST(CommandCodes, ActionByCodeAndFrameCount)
{
    struct Case {
        int code;
        int frame_count;
        CommandAction action;
    };
    const Case cases[] = {
        {'n', 0, COMMAND_RUN},    {'r', 0, COMMAND_RUN},    {'a', 0, COMMAND_IGNORE}, {'a', 1, COMMAND_RUN},
        {'c', 0, COMMAND_RUN},    {'x', 0, COMMAND_IGNORE}, {'x', 3, COMMAND_RUN},    {'s', 0, COMMAND_RUN},
        {'l', 0, COMMAND_RUN},    {'y', 0, COMMAND_RUN},    {'e', 0, COMMAND_LEAVE},  {'q', 5, COMMAND_LEAVE},
        {'z', 1, COMMAND_IGNORE}, {'-', 1, COMMAND_IGNORE}, {13, 1, COMMAND_IGNORE},  {' ', 1, COMMAND_IGNORE},
        {0, 1, COMMAND_IGNORE},   {'A', 1, COMMAND_IGNORE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command_action(c.code, c.frame_count), c.action) << "code " << c.code << " frames " << c.frame_count;
}

// Function and arrow keys must give -1, a value no character code has, while characters that are
// not letters pass unchanged, 255 included. 'U' is left out here because it does not lower to 'u';
// the menu test below checks it.
TEST(CommandCodes, KeysAreLoweredAndFunctionKeysAreNoCommand)
{
    const int cases[][2] = {{'A', 'a'}, {'a', 'a'}, {'Q', 'q'},  {'Z', 'z'},   {'[', '['},    {13, 13},
                            {0, 0},     {255, 255}, {KC_F1, -1}, {KC_F12, -1}, {KC_LEFT, -1}, {KC_DOWN, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(command_from_key(c[0]), c[1]) << c[0];
}

TEST_F(AppCommands, MenuEntriesGiveTheirLetters)
{
    // The literal is split because a hex escape takes every hex digit that follows: "\x19d" in one
    // piece would be read as a single escape. The letters stand in object order, which differs
    // from the order on the screen: 'y' comes before 's' here but two lines below it in the
    // drop-down.
    const std::string letters = "nracxys-elu\x19"
                                "dmip";  // Redo's "^Y" gives the code Ctrl-Y types
    for (int item = MENU_OBJ_FIRST_ENTRY; item <= MENU_OBJ_LAST_ENTRY; ++item)
        EXPECT_EQ(command_from_item(menu_tree(), item), letters[item - MENU_OBJ_FIRST_ENTRY]) << item;
    EXPECT_EQ(command_from_item(menu_tree(), MENU_OBJ_UNDO), CMD_UNDO);
    EXPECT_EQ(command_from_item(menu_tree(), MENU_OBJ_REDO), CMD_REDO);
    EXPECT_EQ(command_from_item(menu_tree(), MENU_OBJ_DELETE), CMD_DELETE);
    EXPECT_EQ(command_from_item(menu_tree(), MENU_OBJ_LAST_ENTRY), CMD_REPLACE);
    // and the keys: u and Ctrl-Z undo, Ctrl-Y and Shift-U redo
    EXPECT_EQ(command_from_key('u'), CMD_UNDO);
    EXPECT_EQ(command_from_key(KEY_CTRL_Z), CMD_UNDO);
    EXPECT_EQ(command_from_key(CMD_REDO), CMD_REDO);
    // Shift matters for this one letter: 'u' undoes and 'U' redoes, so the general lowering must
    // not be applied to it first.
    EXPECT_EQ(command_from_key('U'), CMD_REDO);
    EXPECT_EQ(command_from_key('Q'), CMD_QUIT) << "other letters in either case";
}

// Checks the decision apart from any real wait, by passing made-up result bits, keys and messages.
// A key outranks a message even when it maps to no command, and a button or timer result alone
// gives nothing, although a valid menu message is passed along with it.
TEST_F(AppCommands, InterpretWait)
{
    // Item 11 is the third entry of the drop-down's objects, so it stands for 'a', the third
    // letter in the test above.
    MenuMessage chosen{MENU_CHOSEN, 0, 0, MENU_OBJ_EDIT, 11, {}};
    MenuMessage about{MENU_CHOSEN, 0, 0, MENU_OBJ_EMBLEM, MENU_OBJ_ABOUT, {}};
    // The same title and item under another message type, so only the type can make interpret_wait
    // pass it over.
    MenuMessage other{3, 0, 0, MENU_OBJ_EDIT, 11, {}};
    struct Case {
        int result;
        int key;
        const MenuMessage* message;
        WaitOutcome::Kind kind;
        int code;
        int title;
    };
    const Case cases[] = {
        {WAIT_KEY, 'X', &other, WaitOutcome::COMMAND, 'x', 0},
        {WAIT_KEY | WAIT_MESSAGE | WAIT_BUTTON, 'c', &chosen, WaitOutcome::COMMAND, 'c', 0},  // the key wins
        {WAIT_KEY | WAIT_MESSAGE, KC_F1, &chosen, WaitOutcome::NOTHING, 0, 0},                // message dropped
        {WAIT_MESSAGE | WAIT_BUTTON, 0, &chosen, WaitOutcome::COMMAND, 'a', MENU_OBJ_EDIT},
        {WAIT_MESSAGE, 0, &about, WaitOutcome::ABOUT, 0, MENU_OBJ_EMBLEM},
        {WAIT_MESSAGE, 0, &other, WaitOutcome::NOTHING, 0, 0},
        {WAIT_BUTTON, 0, &chosen, WaitOutcome::NOTHING, 0, 0},
        {WAIT_TIMER, 0, &chosen, WaitOutcome::NOTHING, 0, 0},
    };
    for (const Case& c : cases) {
        // The title is filled in only for an outcome that came from the menu; a key leaves it 0
        // even if a menu message arrived in the same wait.
        const WaitOutcome outcome = interpret_wait(c.result, c.key, *c.message, menu_tree());
        EXPECT_EQ(outcome.kind, c.kind) << c.result << " " << c.key;
        EXPECT_EQ(outcome.code, c.code) << c.result << " " << c.key;
        EXPECT_EQ(outcome.title, c.title) << c.result << " " << c.key;
    }
}

// The event counter is 16 bits wide and wraps from 32767 to -32768. Since 65536 is a multiple of
// 128, the preview's rhythm must carry on over the wrap without a short or long gap.
TEST(TimerEvents, WrapAndEvery128th)
{
    EXPECT_EQ(next_timer_events(0), 1);
    EXPECT_EQ(next_timer_events(32767), -32768);
    EXPECT_EQ(next_timer_events(-1), 0);
    int16_t events = 0;
    std::vector<int> due;
    // The count runs a full round of the counter and 300 events more, so the wrap at 32768 and the
    // return to 0 are both crossed.
    for (int i = 0; i < 65536 + 300; ++i) {
        events = next_timer_events(events);
        if (preview_due(events))
            due.push_back(i + 1);
    }
    ASSERT_GE(due.size(), 3u);
    EXPECT_EQ(due[0], 128);
    EXPECT_EQ(due[1], 256);
    // Compares neighbouring entries instead of listing them; due event 32768 arrives with the
    // counter at -32768 and must still be 128 after the one before.
    for (size_t k = 1; k < due.size(); ++k)
        EXPECT_EQ(due[k] - due[k - 1], 128);
    EXPECT_TRUE(preview_due(-32768));
    EXPECT_TRUE(preview_due(-128));
    // Negative values must follow the same rule as positive ones: -128 is a multiple of 128, -127
    // is not.
    EXPECT_FALSE(preview_due(-127));
}

// [SECTION] wait_command with scripted input over the real menu bar

TEST_F(AppCommands, MenuItemChosenWithThePointer)
{
    struct Case {
        int y;  // pointer row on the " Edit" drop-down
        int code;
        int x = 50;
    };
    // the greyed separator (rows 75..82) cannot be chosen: the 'q' typed after the press comes through;
    // the frame commands lie below Redo, and the entries reach the drop-down's right side
    const Case cases[] = {{30, 'a'},  {15, 'n'},  {55, 's'},  {87, 'e'},       {78, 'q'},
                          {111, 'd'}, {119, 'm'}, {127, 'i'}, {135, 'p', 150}, {15, 'n', 150}};
    for (const Case& c : cases) {
        gx_clear_surface(0);
        ui_menu_bar(menu_tree(), 1);
        // rest on " Edit", move onto the entry, press
        begin_script(
            join({idle(40, 5, 5), idle(c.x, c.y, 5), press(c.x, c.y, 1), idle(c.x, c.y, 5), key(500, 400, 'q')}));
        // Every script ends in a 'q'. When an entry is chosen the wait returns before that key is
        // read, so a missed choice shows up as 'q' instead of as a hang.
        EXPECT_EQ(wait_command(session), c.code) << c.y;
        EXPECT_FALSE(script_exhausted());
        // The title must be back to normal when the command is returned, whichever way the wait
        // ended.
        EXPECT_EQ(menu_tree()[MENU_OBJ_EDIT].flags & UIF_HIGHLIGHT, 0) << c.y;
    }
}

// Row 30 is the Add entry, so the press alone would give 'a'. Button and key sit in one step and
// therefore reach the same wait, where the key has to win.
TEST_F(AppCommands, KeyPressedTogetherWithAMenuChoiceWins)
{
    ui_menu_bar(menu_tree(), 1);
    std::vector<ScriptStep> steps = join({idle(40, 5, 5), idle(50, 30, 5)});
    // Written out by hand because press() and key() never combine a button with a key in one step.
    steps.push_back({50, 30, 1, 'c'});
    steps.push_back({50, 30, 0});
    begin_script(steps);
    EXPECT_EQ(wait_command(session), 'c');
}

// Choosing the about item is no command: wait_command must show the alert itself, clean up and go
// on waiting until the 'Q' arrives, which it returns lowered.
TEST_F(AppCommands, AboutAlertThenTheLoopGoesOn)
{
    ui_menu_bar(menu_tree(), 1);
    // Taken after the bar is drawn, so the later comparison covers the bar as well as what the
    // drop-down and the alert hid.
    const std::vector<uint8_t> before = read_screen();
    // emblem title, the about item, press; the alert takes Return; then q
    begin_script(join({idle(10, 5, 5), idle(20, 14, 5), press(20, 14, 1), idle(20, 14, 20), key(20, 14, KC_ENTER),
                       idle(500, 400, 20), key(500, 400, 'Q')}));
    EXPECT_EQ(wait_command(session), 'q');
    EXPECT_FALSE(script_exhausted());
    EXPECT_EQ(menu_tree()[MENU_OBJ_EMBLEM].flags & UIF_HIGHLIGHT, 0);
    EXPECT_EQ(read_screen(), before);  // alert and drop-down gone, title normal
}

TEST_F(AppCommands, TimerEventsRunWhileWaitingAndPauseInDialogs)
{
    // The two frames differ in colour, so the pixel read back tells which of them the preview
    // drew.
    put_planar_frame(workspace.library, 0, 8, 4, 5);
    put_planar_frame(workspace.library, 1, 8, 4, 6);
    workspace.library.frame_count = 2;
    workspace.library.loop_start = 1;
    workspace.library.info.palette_start = 240;
    workspace.library.info.color_count = 16;
    // Each entry gets its own red value, 8 times its index, so a shifted palette can be read back
    // as a number of steps.
    for (int k = 0; k < 16; ++k)
        workspace.library.working_palette[k] = workspace.library.library_colors[k] =
            RgbTriple{static_cast<uint8_t>(8 * k), 0, 0};
    // The range covers seven colours from 240, which are entries 0 to 6. After 150 events entry 0
    // holds colour 4, red 32: -150 % 7 is -3 in C++, and the added 7 brings it back into 0..6.
    workspace.library.cycle_ranges[0] = CycleRange{0, 1, 240, 7};
    begin_script(join({idle(500, 400, 1500), key(500, 400, 'q')}));
    EXPECT_EQ(wait_command(session), 'q');
    // one event per 10 ms wait
    EXPECT_GE(session.timer_events, 130);
    // 1500 ms at 10 ms per event gives about 150; the lower bound allows some slack but stays
    // above 128, so the preview has surely come due.
    EXPECT_LE(session.timer_events, 150);
    // The preview came due once, at event 128. The next time would be event 256, beyond the upper
    // bound, so the frame number is exact.
    EXPECT_EQ(preview_state.preview_frame, 1);
    EXPECT_EQ(screen_pixel(read_screen(), 24, 28), 5);
    // range A stepped on every event: entry k holds colour (k - events) mod 7
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(workspace.library.working_palette[k].red, 8 * (((k - session.timer_events) % 7 + 7) % 7)) << k;

    // an input box held open as long: no timer work, the colours stand still
    const int16_t events = session.timer_events;
    // The hardware palette is compared too, since cycling that went on behind the dialog would
    // change it even if the event counter stood still.
    std::array<PaletteEntry, PALETTE_SIZE> colors{};
    std::memcpy(colors.data(), palette, sizeof colors);
    begin_script(join({idle(320, 240, 1500), key(320, 240, '0'), key(320, 240, KC_ENTER)}));
    // The box stays open for as long as the wait above, which would have brought about 150 events.
    // The typed 0 names no frame, so the library is not changed either.
    cmd_copy_frame(session);
    EXPECT_FALSE(script_exhausted());
    EXPECT_EQ(session.timer_events, events);
    EXPECT_EQ(preview_state.preview_frame, 1);
    EXPECT_EQ(std::memcmp(palette, colors.data(), sizeof colors), 0);
}

// [SECTION] Commands run with scripted dialogs

TEST_F(AppCommands, CopyAppendsAReferenceToTheTypedFrame)
{
    // Three frames of different colours; the typed 2 counts from one and so means the frame at
    // index 1.
    for (int i = 0; i < 3; ++i)
        put_planar_frame(workspace.library, i, 8, 4, static_cast<uint8_t>(5 + i));
    workspace.library.frame_count = 3;
    // The two displacements differ, so exchanging them would show in the stored bytes.
    workspace.settings.base_x_disp = 3;
    workspace.settings.base_y_disp = 2;
    begin_script(join({idle(320, 240, 5), key(320, 240, '2'), key(320, 240, KC_ENTER)}));
    cmd_copy_frame(session);
    EXPECT_FALSE(script_exhausted());
    ASSERT_EQ(workspace.library.frame_count, 4);
    EXPECT_EQ(workspace.library.frames[3].method, METHOD_REFERENCE);
    EXPECT_EQ(workspace.library.frame_data[3], (std::vector<uint8_t>{2, 1, 2, 0, 3, 0}));
}

// Numbers outside 1 to frame_count are refused without an alert. The typed 2 with one frame is the
// nearest miss above the range, and in the rows with no frames slot 0 still holds pixels, so only
// the count can cause the refusal.
TEST_F(AppCommands, CopyWithZeroOrOutOfRangeAddsNothing)
{
    put_planar_frame(workspace.library, 0, 8, 4, 5);
    // an empty library still asks, and can add nothing
    const std::pair<int, int> cases[] = {{1, '0'}, {1, '5'}, {1, '2'}, {0, '1'}, {0, '0'}};
    for (const auto& [frames, typed] : cases) {
        workspace.library.frame_count = static_cast<int16_t>(frames);
        begin_script(join({key(320, 240, typed), key(320, 240, KC_ENTER)}));
        cmd_copy_frame(session);
        // key() makes two steps, so the third step is the Return: reaching it means the box read
        // both the digit and the Return.
        EXPECT_GE(script_position(), 3u) << "the input box took the answer";
        EXPECT_FALSE(script_exhausted());
        EXPECT_EQ(workspace.library.frame_count, frames) << static_cast<char>(typed);
        // The slot just past the end is where a wrongly added reference would land.
        EXPECT_NE(workspace.library.frames[frames].method, METHOD_REFERENCE);
        // Every dialog must give back the screen area it saved; a depth above 0 would mean one was
        // left open.
        EXPECT_EQ(ui_form_save_depth(), 0);
    }
}

TEST_F(AppCommands, FullLibraryRefusesCopyWithAnAlert)
{
    // The smallest frames serve here, as only their number counts.
    for (int i = 0; i < MAX_FRAMES; ++i)
        put_planar_frame(workspace.library, i, 4, 1, 7);
    workspace.library.frame_count = MAX_FRAMES;
    // the alert is closed with Return; an input box would take the '1' first
    begin_script(join({key(320, 240, KC_ENTER), key(320, 240, '1'), key(320, 240, KC_ENTER)}));
    cmd_copy_frame(session);
    EXPECT_EQ(workspace.library.frame_count, MAX_FRAMES);
    // The first Return and its release are two steps. A third would mean that something after the
    // alert asked for input.
    EXPECT_LE(script_position(), 2u);
    EXPECT_EQ(ui_form_save_depth(), 0);
}

TEST_F(AppCommands, FullLibraryRefusesAddBeforeTheFileSelector)
{
    for (int i = 0; i < MAX_FRAMES; ++i)
        put_planar_frame(workspace.library, i, 4, 1, 7);
    workspace.library.frame_count = MAX_FRAMES;
    // The Escape and second Return would be there for a selector if one opened; the position check
    // below shows they are not read.
    begin_script(join({key(320, 240, KC_ENTER), key(320, 240, KC_ESCAPE), key(320, 240, KC_ENTER)}));
    cmd_add_frame(session);
    EXPECT_EQ(workspace.library.frame_count, MAX_FRAMES);
    EXPECT_LE(script_position(), 2u);
    EXPECT_EQ(ui_form_save_depth(), 0);
}

TEST_F(AppCommands, LoopStartTakesNumbersFromOne)
{
    // Five frames, so that 3 is a valid start and differs from both the old start 1 and the last
    // frame.
    for (int i = 0; i < 5; ++i)
        put_planar_frame(workspace.library, i, 4, 1, 7);
    workspace.library.frame_count = 5;
    workspace.library.loop_start = 1;
    preview_state.preview_frame = 4;
    // Escape empties the box first, as the digit would otherwise be added to the number it offers.
    begin_script(join({key(320, 240, KC_ESCAPE), key(320, 240, '3'), key(320, 240, KC_ENTER)}));
    cmd_loop_start(session);
    EXPECT_EQ(workspace.library.loop_start, 3);
    // A new start also sends the preview back to frame 0 from the 4 set above.
    EXPECT_EQ(preview_state.preview_frame, 0);
    begin_script(join({key(320, 240, KC_ESCAPE), key(320, 240, '0'), key(320, 240, KC_ENTER)}));
    cmd_loop_start(session);
    // The refused 0 leaves the earlier choice alone instead of clearing it.
    EXPECT_EQ(workspace.library.loop_start, 3);
}

TEST_F(AppCommands, CutDropsTheLastFrameAndMarksItsLine)
{
    put_planar_frame(workspace.library, 0, 8, 4, 5);
    put_planar_frame(workspace.library, 1, 8, 4, 6);
    workspace.library.frame_count = 2;
    // The command asks nothing, so no script is installed.
    cmd_remove_frame(session);
    EXPECT_EQ(workspace.library.frame_count, 1);
    // The pixel data must go along with the count, or the slot past the end would keep the old
    // frame.
    EXPECT_TRUE(workspace.library.frame_data[1].empty());
    // "  Deleted  " over line 2 (y 28, top row 22): blanks first, then text pixels
    const std::vector<uint8_t> screen = read_screen();
    // The text is 11 characters of 8 pixels, so it covers x 432 to 519. Its two leading blanks are
    // the 16 columns that must be colour 0.
    int lit = 0;
    for (int y = 22; y < 30; ++y)
        for (int x = 432; x < 432 + 11 * 8; ++x)
            lit += screen_pixel(screen, x, y) == 1;
    EXPECT_GT(lit, 20);
    for (int y = 22; y < 30; ++y)
        for (int x = 432; x < 432 + 16; ++x)
            EXPECT_EQ(screen_pixel(screen, x, y), 0);
}

TEST_F(AppCommands, FailedSaveShowsItsAlertAndKeepsTheLibrary)
{
    put_planar_frame(workspace.library, 0, 8, 4, 5);
    workspace.library.frame_count = 1;
    // The name is typed key by key with no releases between, which works because each step carries
    // its own key code.
    std::vector<ScriptStep> steps = key(320, 240, KC_ESCAPE);
    for (char c : std::string("/nonexistent-morvek-dir/out.tlb"))
        steps.push_back({320, 240, 0, c});
    // the typed name takes effect, is chosen, and the alert is closed
    steps = join({steps, key(320, 240, KC_ENTER), key(320, 240, KC_ENTER), idle(320, 240, 5), key(320, 240, KC_ENTER)});
    const size_t length = steps.size();
    begin_script(steps);
    cmd_save_library(session);
    // The last two steps are the final Return and its release, so length - 1 steps means that
    // Return was read. Here that is 43 of 44: 2 for Escape, 31 characters, 2 and 2 for the
    // Returns, 5 idle, 2 for the last.
    EXPECT_GE(script_position(), length - 1);  // the last Return was taken by the alert
    EXPECT_FALSE(script_exhausted());
    EXPECT_EQ(workspace.library.frame_count, 1);
    EXPECT_EQ(ui_form_save_depth(), 0);
}

// [SECTION] Reuse and Save through the file selector

// Steps that type path into the selector's name field and choose it.
std::vector<ScriptStep> choose(const std::string& path)
{
    // Escape clears the name that the field already shows, so the path stands alone in it.
    std::vector<ScriptStep> steps = key(320, 240, KC_ESCAPE);
    for (char c : path)
        steps.push_back({320, 240, 0, c});
    return join({steps, key(320, 240, KC_ENTER), key(320, 240, KC_ENTER), idle(320, 240, 5)});
}

// A library of 10 colours from 200 (so colour 255 is none of them) with two planar frames and
// range D over 202..204; frame 1 is 8 x 4 of colour 205 with its hot spot at (2, 1).
void build_library(Workspace& workspace)
{
    // Loading and saving tests share this library; its colour numbers are far from the low ones
    // that the dialogs use.
    workspace.library.info.palette_start = 200;
    workspace.library.info.color_count = 10;
    // Red rises by 20 and green by 1 per colour, so any two entries differ. Both palettes start
    // equal, as if no cycling had happened.
    for (int k = 0; k < 10; ++k)
        workspace.library.library_colors[k] = workspace.library.working_palette[k] =
            RgbTriple{static_cast<uint8_t>(20 * k), static_cast<uint8_t>(8 + k), 40};
    put_planar_frame(workspace.library, 0, 8, 4, 205, 2, 1);
    put_planar_frame(workspace.library, 1, 8, 4, 206);
    workspace.library.frame_count = 2;
    workspace.library.loop_start = 2;
    // Slot 3 is letter D with slots A to C empty, which lets the tests see the ranges being packed
    // to the front.
    workspace.library.cycle_ranges[3] = CycleRange{0, 2, 202, 3};
}

TEST_F(AppCommands, ReuseDrawsFrame1TheSwatchesAndMarks)
{
    ScratchDir scratch;
    const std::string full = scratch.file("full.tlb"), empty = scratch.file("empty.tlb"),
                      other = scratch.file("other.tlb");
    // Three files are made from this one workspace: a full library, one without frames, and the
    // full one with a byte of its header changed so that it is not recognised.
    build_library(workspace);
    ASSERT_TRUE(flow_save_library(workspace, full.c_str()).ok());
    workspace = Workspace{};
    preview_state = PreviewState{};
    ASSERT_TRUE(flow_save_library(workspace, empty.c_str()).ok());
    Bytes not_a_tile = read_file(full);
    not_a_tile[12] = 'X';
    write_file(other, not_a_tile);

    workspace = Workspace{};
    preview_state = PreviewState{};
    // Neither this 4 nor the 2 the library had when it was saved may survive: loading sets the
    // start to 1.
    workspace.library.loop_start = 4;
    // The area below the menu bar is painted in colour 9, so every 0 read there later proves that
    // the load wiped it.
    gx_set_fill_color(0, 9);
    gx_fill_rect(0, CornerRect{0, 12, 639, 479});
    gx_set_fill_color(0, 0);
    begin_script(choose(full));
    cmd_reuse_library(session);
    EXPECT_FALSE(script_exhausted());
    ASSERT_EQ(workspace.library.frame_count, 2);
    EXPECT_EQ(workspace.library.loop_start, 1);
    EXPECT_EQ(preview_state.preview_frame, 1);
    // 8 x 4 pixels of colour 205: loading also takes frame 1 as the base for frames added later.
    EXPECT_EQ(workspace.settings.base_pixels, std::vector<uint8_t>(32, 205));
    // hardware colour 255 lies past the library's colours: green 124 (6-bit 31)
    EXPECT_EQ(palette[255].red, 0);
    EXPECT_EQ(palette[255].green, 31);
    EXPECT_EQ(palette[255].blue, 0);
    // Colour 203 is entry 3 with red 60, and the hardware palette keeps 6 bits: 60 >> 2 is 15.
    EXPECT_EQ(palette[203].red, 15);
    std::vector<uint8_t> screen = read_screen();
    // The work area's origin is (24, 28). Less the hot spot (2, 1) the frame starts at (22, 27),
    // and with 8 x 4 pixels it ends at (29, 30).
    EXPECT_EQ(screen_pixel(screen, 22, 27), 205);  // frame 1 at its hot spot
    EXPECT_EQ(screen_pixel(screen, 29, 30), 205);
    EXPECT_EQ(screen_pixel(screen, 30, 27), 0);  // the old work area is wiped
    EXPECT_EQ(screen_pixel(screen, 300, 150), 0);
    EXPECT_EQ(screen_pixel(screen, 21, 27), 0);
    // The library's colours are 200 to 209, so 209 is the last swatch drawn and 210 must stay
    // black.
    const CornerRect last = swatch_rect(209), beyond = swatch_rect(210);
    EXPECT_EQ(screen_pixel(screen, last.x2, last.y2), 209);
    EXPECT_EQ(screen_pixel(screen, beyond.x1 + 3, beyond.y1 + 3), 0);
    // the range saved from slot D reads back as A, marked on 202 and 204
    EXPECT_GT(mark_pixels(screen, 202, 4), 5);
    // The letter of a last cell sits further right than that of a first cell, hence 15 instead of
    // 4.
    EXPECT_GT(mark_pixels(screen, 204, 15), 5);

    // a file that is not a tile library: the alert, then library and screen as they were
    begin_script(join({choose(other), key(320, 240, KC_ENTER)}));
    cmd_reuse_library(session);
    EXPECT_FALSE(script_exhausted());
    // The refused file must not leave a half-replaced library, so the count is checked as well as
    // the screen.
    EXPECT_EQ(workspace.library.frame_count, 2);
    EXPECT_EQ(read_screen(), screen);
    EXPECT_EQ(ui_form_save_depth(), 0);

    // a library with no frames (as Save writes it at start-up: no colours, from colour 0)
    // replaces it: nothing to draw, nothing to play, and the editor's own black and white stay
    begin_script(choose(empty));
    cmd_reuse_library(session);
    EXPECT_FALSE(script_exhausted());
    EXPECT_EQ(workspace.library.frame_count, 0);
    // With no colours and a start at 0, the library's range would touch the editor's own colours
    // if the count were not respected.
    EXPECT_EQ(workspace.library.info.palette_start, 0);
    // OR gives 0 only when all three parts are 0, and the AND on the next line gives 63 only when
    // all three are 63.
    EXPECT_EQ(palette[0].red | palette[0].green | palette[0].blue, 0);
    EXPECT_EQ(palette[1].red & palette[1].green & palette[1].blue, 63);
    // Colours 2 and up belong to the alerts and dialogs, so an empty library must leave them at
    // their defaults, reduced from 8 to 6 bits.
    for (int c = 2; c < DEFAULT_COLOR_COUNT; ++c) {
        EXPECT_EQ(palette[c].red, default_colors[c].red >> 2) << "the alerts' and dialogs' colour " << c;
        EXPECT_EQ(palette[c].green, default_colors[c].green >> 2) << c;
        EXPECT_EQ(palette[c].blue, default_colors[c].blue >> 2) << c;
    }
    EXPECT_EQ(palette[255].green, 31);
    EXPECT_TRUE(workspace.settings.base_pixels.empty());
    screen = read_screen();
    EXPECT_EQ(screen_pixel(screen, 22, 27), 0);
    EXPECT_EQ(mark_pixels(screen, 202, 4), 0);
    // With no frames the preview step must return without drawing or dividing anything by the
    // count; the screen comparison at the end covers it.
    preview_step(session);
    EXPECT_EQ(command_action(CMD_ADD, workspace.library.frame_count), COMMAND_IGNORE);
    EXPECT_EQ(read_screen(), screen);
}

TEST_F(AppCommands, APipeIsRefusedAsTargetOfSave)
{
    ScratchDir scratch;
    const std::string pipe = scratch.file("pipe.tlb");
    // A real pipe is needed, because the refusal depends on the kind of file that the path names.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // a reader is there, so a save that went ahead would not block but fill the pipe
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    // Opening the read end without blocking succeeds even though nobody writes yet.
    ASSERT_GE(reader, 0);
    build_library(workspace);
    const std::vector<uint8_t> before = read_screen();
    // the alert takes the last Return; nothing is written
    const std::vector<ScriptStep> steps = join({choose(pipe), key(320, 240, KC_ENTER)});
    begin_script(steps);
    cmd_save_library(session);
    EXPECT_FALSE(script_exhausted());
    EXPECT_GE(script_position(), steps.size() - 1);
    uint8_t received[64];
    // 0 means that no writer holds the pipe, -1 that none of its data is ready; either way not one
    // byte arrived.
    EXPECT_LE(read(reader, received, sizeof received), 0);
    close(reader);
    struct stat status;
    ASSERT_EQ(stat(pipe.c_str(), &status), 0);
    // Still a pipe, so the save did not put an ordinary file in its place either.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(workspace.library.frame_count, 2);
    EXPECT_EQ(read_screen(), before);
    EXPECT_EQ(ui_form_save_depth(), 0);
}

TEST_F(AppCommands, SaveRedrawsTheMarksOfRangesItPacked)
{
    ScratchDir scratch;
    build_library(workspace);
    // A second range in slot 7, letter H. Saving moves D and H to slots 0 and 1, which become A
    // and B.
    workspace.library.cycle_ranges[7] = CycleRange{1, 5, 206, 2};
    // The old letters have to be on the screen before the save, or stale marks could not be
    // noticed afterwards.
    draw_library_swatches(session);
    draw_range_marks(session);
    begin_script(choose(scratch.file("packed.tlb")));
    cmd_save_library(session);
    EXPECT_FALSE(script_exhausted());
    // The packing itself must have taken place, otherwise the two drawings would agree without
    // proving anything.
    ASSERT_EQ(workspace.library.cycle_ranges[0].first_color, 202);
    ASSERT_EQ(workspace.library.cycle_ranges[1].first_color, 206);
    const std::vector<uint8_t> after_save = read_screen();
    // the grid as a fresh drawing of the packed ranges shows it: letters A and B, not D and H
    gx_clear_surface(0);
    draw_library_swatches(session);
    draw_range_marks(session);
    const std::vector<uint8_t> fresh = read_screen();
    // Only the palette grid is compared, because the fresh screen holds nothing else. The
    // assertion ends the test at the first differing pixel instead of reporting thousands.
    for (int y = GRID_TOP; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < GRID_RIGHT; ++x)
            ASSERT_EQ(screen_pixel(after_save, x, y), screen_pixel(fresh, x, y)) << x << "," << y;
}

// [SECTION] The frame settings fields

TEST(SettingsFields, NumbersFitTheirBuffers)
{
    struct Case {
        int capacity;
        int value;
        const char* text;
    };
    // Numbers are padded with zeros to the capacity and cut off at the largest value that fits. A
    // minus sign takes one place, so 3 characters reach from -99 to 999.
    const Case cases[] = {{4, 5, "0005"}, {3, 96, "096"},   {2, 18, "18"},    {4, 12000, "9999"},
                          {3, -5, "-05"}, {3, -500, "-99"}, {3, 1000, "999"}, {2, 123, "99"}};
    for (const Case& c : cases) {
        char text[8];
        // The buffer is filled with letters first, so a missing terminator would make the
        // comparison fail.
        std::memset(text, 'x', sizeof text);
        format_field_number(text, c.capacity, c.value);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    // Reading stops at the first character that is not a digit, so "7_" gives 7, and a field with
    // no digits gives 0.
    const std::pair<const char*, int> reads[] = {{"0096", 96}, {"", 0}, {"-05", -5}, {"12", 12}, {"7_", 7}, {"-", 0}};
    for (const auto& r : reads)
        EXPECT_EQ(read_field_number(r.first), r.second) << r.first;
}

TEST_F(AppCommands, SettingsFieldsShowAndReadBack)
{
    // Each value fits its field without being cut off, and the fields differ in width: 96 shows as
    // "0096" but 64 as "064".
    const FrameValues offered{5, 7, 96, 64, 1, 2, 16, 18};
    for (bool adding : {false, true}) {
        fill_settings_fields(settings_tree(), offered, adding);
        const char* expected[] = {"0005", "007", "0096", "064", "001", "002", "016", "18"};
        for (int object = 1; object <= 8; ++object)
            EXPECT_STREQ(settings_tree()[object].spec.field->text, expected[object - 1]) << object;
        // The first colour is fixed text while a frame is being added and can be edited otherwise.
        EXPECT_EQ(settings_tree()[7].type, adding ? OT_FORMATTED_TEXT : OT_EDIT_FIELD);

        // Written straight into the field buffers, as typing would leave them; each text is no
        // longer than the one it replaces.
        std::strcpy(settings_tree()[3].spec.field->text, "120");
        std::strcpy(settings_tree()[7].spec.field->text, "200");
        std::strcpy(settings_tree()[8].spec.field->text, "21");
        const FrameValues read = read_settings_fields(settings_tree(), offered, adding);
        EXPECT_EQ(read.cut_x, 5);
        EXPECT_EQ(read.cut_y, 7);
        EXPECT_EQ(read.cut_width, 120);
        EXPECT_EQ(read.cut_height, 64);
        EXPECT_EQ(read.disp_x, 1);
        EXPECT_EQ(read.disp_y, 2);
        // While adding, the 200 in the buffer is ignored and the offered 16 comes back, since that
        // field is not the user's to change.
        EXPECT_EQ(read.palette_start, adding ? 16 : 200);
        EXPECT_EQ(read.method_choice, 21);
    }
}

TEST_F(AppCommands, SettingsDialogIsCentredAndRestoresTheScreen)
{
    gx_set_fill_color(0, 9);
    // The block is larger than the dialog, so its edges as well as its inside are compared once it
    // has closed.
    gx_fill_rect(0, CornerRect{100, 180, 540, 300});
    gx_set_fill_color(0, 0);
    const std::vector<uint8_t> before = read_screen();
    const FrameValues offered{0, 0, 96, 64, 0, 0, 16, 18};
    // Tab to Width, clear it, type 40, Return
    begin_script(join({key(320, 240, KC_TAB), key(320, 240, KC_TAB), key(320, 240, KC_ESCAPE), key(320, 240, '4'),
                       key(320, 240, '0'), key(320, 240, KC_ENTER)}));
    // Two Tabs move from the first field past the second to Width. The untouched fields must
    // return the offered values.
    const FrameValues values = frame_settings_dialog(false, offered);
    EXPECT_EQ(values.cut_width, 40);
    EXPECT_EQ(values.cut_height, 64);
    // Centred on 640 columns with a width of 404: (640 - 404) / 2 is 118.
    EXPECT_EQ(settings_tree()[0].x, 118);
    EXPECT_EQ(settings_tree()[0].y, 200);
    EXPECT_EQ(read_screen(), before);
    // The button that ended the dialog must not stay highlighted, as the same tree is used at the
    // next opening.
    EXPECT_EQ(settings_tree()[9].flags & UIF_HIGHLIGHT, 0);
}

// [SECTION] Start-up and the resource image

TEST_F(AppCommands, StartUpLeavesWhiteOnBlackAndTheSelectorsExtensions)
{
    // editor_start ran once for the suite: colour 1 white, colour 0 black, the trees fetched
    EXPECT_EQ(palette[1].red, 63);
    EXPECT_EQ(palette[1].blue, 63);
    EXPECT_EQ(palette[0].red, 0);
    EXPECT_EQ(palette[0].green, 0);
    ASSERT_NE(menu_tree(), nullptr);
    ASSERT_NE(settings_tree(), nullptr);
    ASSERT_NE(cycle_tree(), nullptr);
    EXPECT_EQ(settings_tree()[0].w, 404);
    EXPECT_EQ(cycle_tree()[0].w, 328);
    // "pcx" went to the head of the extension buttons (selectors run since may have put others before it)
    int pcx = -1, c = -1;
    for (int k = 0; k < FSEL_EXT_COUNT; ++k) {
        const std::string text = ui_fsel_tree[FSEL_OBJ_EXT0 + k].spec.string;
        if (text == "pcx")
            pcx = k;
        // The entry may be padded with blanks to three characters or not; both spellings count.
        if (text == "c  " || text == "c")
            c = k;
    }
    EXPECT_GE(pcx, 0);
    EXPECT_GT(c, pcx);
}

TEST(EditorImage, HeaderAndTrees)
{
    const std::span<const uint8_t> image = editor_resource_image();
    // The header is seven 16-bit words, 14 bytes, and its first word gives the size of what
    // follows it, 0x75a.
    ASSERT_EQ(image.size(), 14u + 0x75au);
    EXPECT_EQ(ui_rsrc_check(image), 1);
    const uint16_t expected[] = {0x75a, 0x196, 0x20e, 0x74e, 10, 56, 3};
    // Words are stored low byte first: 0x75a is the byte 0x5a and then 0x07. The shift binds
    // tighter than the OR, so no brackets are needed.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(image[2 * i] | image[2 * i + 1] << 8, expected[i]) << i;
}

TEST_F(AppCommands, MenuDropDownReadsInOrderOfY)
{
    std::vector<std::pair<int, std::string>> entries;
    for (int item = MENU_OBJ_FIRST_ENTRY; item <= MENU_OBJ_LAST_ENTRY; ++item)
        entries.emplace_back(menu_tree()[item].y, menu_tree()[item].spec.string);
    // Sorting pairs orders them by y first, which turns object order into the order seen on the
    // screen.
    std::sort(entries.begin(), entries.end());
    const char* order[] = {"N New Tlb",      "R Reuse Tlb",  "A Add Frame",    "C Copy Frame ",
                           "X Cut Frame ",   "S Save Tlb ",  "L Loop Start",   "Y cYcle Tlb",
                           "-------------",  "E Exit",       "U Undo",         "^Y Redo",
                           "D Delete Frame", "M Move Frame", "I Insert Frame", "P rePlace Frame"};
    ASSERT_EQ(entries.size(), std::size(order));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].second, order[i]) << i;
        // Lines are 8 rows high without gaps, so the 16 entries stand at y 0 to 120; two entries
        // on one line would break the sequence.
        EXPECT_EQ(entries[i].first, static_cast<int>(8 * i)) << "one line each, from the top: " << order[i];
    }
    // the drop-down fits its longest entry, and every entry spans it
    const UiObject& box = menu_tree()[MENU_OBJ_FIRST_ENTRY - 1];
    // The longest text has 15 characters, which makes the box 120 pixels wide; its 16 lines make
    // it 128 high.
    EXPECT_EQ(box.w, 8 * std::strlen("P rePlace Frame"));
    EXPECT_EQ(box.h, 8 * std::size(order));
    for (int item = MENU_OBJ_FIRST_ENTRY; item <= MENU_OBJ_LAST_ENTRY; ++item) {
        EXPECT_EQ(menu_tree()[item].x, 0);
        // The full width lets an entry be chosen right of its text too, which the pointer test
        // does at x 150.
        EXPECT_EQ(menu_tree()[item].w, box.w) << item;
    }
    EXPECT_STREQ(menu_tree()[MENU_OBJ_EMBLEM].spec.string, " \x0e\x0f");
    EXPECT_STREQ(menu_tree()[MENU_OBJ_ABOUT].spec.string, "  Morvek!");
    // Object 16 is the separator line; being greyed keeps the pointer from choosing it.
    EXPECT_NE(menu_tree()[16].flags & UIF_GREYED, 0);
    EXPECT_STREQ(direction_text(0), "Forwards");
    EXPECT_STREQ(direction_text(1), "Backwards");
}

}  // namespace
