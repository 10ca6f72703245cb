// Alerts and the input box: layouts from the text lengths, the answers to
// Return and clicks, the limits on long strings, and typed answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "toolkit/alert.h"
#include "toolkit/form.h"
#include "wait_script.h"

namespace {

// Each test plays a list of ScriptSteps as input while the alert runs, then reads the result from
// ui_alert_tree. That tree is shared by all alerts and keeps its last layout after the call, which
// is what at() and hidden() look at. What one alert leaves in it is still there when the next one
// starts, and several tests rely on that.
class AlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_offscreen_layer();
        ASSERT_NE(ui_alert_tree, nullptr);
        gx_set_clip(0, 0, nullptr);
    }
    void TearDown() override
    {
        end_script();
    }

    // Runs an alert on a script; the pointer starts at the screen's centre.
    int alert(int default_button, const char* s, std::vector<ScriptStep> steps)
    {
        // The script must be in place before ui_alert runs, as the alert takes its input from it
        // and returns only once something answers it.
        begin_script(std::move(steps), 320, 240);
        const int chosen = ui_alert(default_button, s);
        // An alert that ran out of steps was not ended by the input meant for it, so its answer
        // would prove nothing.
        EXPECT_FALSE(input_script.exhausted) << "the alert did not end by itself";
        return chosen;
    }

    static std::vector<ScriptStep> press_return()
    {
        return {{320, 240, 0, KC_ENTER}};
    }

    // A press and release on the centre of alert object index, after a move there.
    static std::vector<ScriptStep> click_on(int index)
    {
        int16_t x = 0, y = 0;
        // The position comes from the tree as it stands now, before the alert to be clicked is
        // laid out. An alert with the same text must have run earlier in the test, or the click
        // goes to an old place.
        ui_object_offset(ui_alert_tree, index, &x, &y);
        const int cx = x + ui_alert_tree[index].w / 2;
        const int cy = y + ui_alert_tree[index].h / 2;
        return {{cx, cy, 0}, {cx, cy, 1}, {cx, cy, 0}};
    }

    const UiObject& at(int index) const
    {
        return ui_alert_tree[index];
    }
    bool hidden(int index) const
    {
        return at(index).flags & UIF_HIDDEN;
    }
};

TEST_F(AlertTest, ResourceAlertLayoutAndAnswers)
{
    const char* s = "[1][Can't open resource!][Bummer]";
    EXPECT_EQ(alert(1, s, press_return()), 1);
    EXPECT_STREQ(at(ALERT_OBJ_TITLE).spec.string, "What?");
    EXPECT_STREQ(at(ALERT_OBJ_LINE0).spec.string, "Can't open resource!");
    // 20 characters of 8 pixels; the box adds 16, which gives the 176 below.
    EXPECT_EQ(at(ALERT_OBJ_LINE0).w, 160);
    for (int k = 1; k < ALERT_LINE_COUNT; ++k)
        EXPECT_TRUE(hidden(ALERT_OBJ_LINE0 + k)) << k;
    EXPECT_EQ(at(0).w, 176);
    EXPECT_EQ(at(0).h, 56);
    EXPECT_EQ(at(0).x, (640 - 176) / 2);
    EXPECT_EQ(at(0).y, (480 - 56) / 2);
    EXPECT_STREQ(at(ALERT_OBJ_BUTTON0).spec.string, "Bummer");
    // 6 characters of 8 pixels plus 4. With 2 pixels on either side the button takes 56, and (176
    // - 56) / 2 puts it at 60, relative to the box.
    EXPECT_EQ(at(ALERT_OBJ_BUTTON0).w, 52);
    EXPECT_EQ(at(ALERT_OBJ_BUTTON0).x, 60);
    EXPECT_EQ(at(ALERT_OBJ_BUTTON0).y, 40);
    EXPECT_EQ(at(ALERT_OBJ_TITLE).x, 63);
    EXPECT_TRUE(hidden(ALERT_OBJ_BUTTON0 + 1));
    EXPECT_TRUE(hidden(ALERT_OBJ_BUTTON0 + 2));
    // The highlight must not stay behind in the shared tree, or the next alert would start with
    // it.
    EXPECT_FALSE(at(ALERT_OBJ_BUTTON0).flags & UIF_HIGHLIGHT);

    EXPECT_EQ(alert(1, s, click_on(ALERT_OBJ_BUTTON0)), 1);
}

TEST_F(AlertTest, TitleWordsAndTheNarrowestBox)
{
    struct Case {
        const char* s;
        const char* title;
        int width;
    };
    const Case cases[] = {
        {"[0][Uh Oh][OK]", "Stop!", 58},
        {"[2][Hm][OK]", "Hmm..", 58},
        {"[1][a][OK]", "What?", 58},
        {"[9][a][OK]", "Stop!", 58},
    };
    for (const Case& c : cases) {
        alert(1, c.s, press_return());
        EXPECT_STREQ(at(ALERT_OBJ_TITLE).spec.string, c.title) << c.s;
        // The longest text here, "Uh Oh", would need only 5 * 8 + 16 = 56, so all these boxes get
        // the least width, 58.
        EXPECT_EQ(at(0).w, c.width) << c.s;
    }
    begin_script(press_return(), 320, 240);
    EXPECT_EQ(ui_alert_text("Uh Oh"), 1);
    EXPECT_STREQ(at(ALERT_OBJ_LINE0).spec.string, "Uh Oh");
    EXPECT_STREQ(at(ALERT_OBJ_BUTTON0).spec.string, "OK");
    EXPECT_EQ(at(0).w, 58);
    begin_script(press_return(), 320, 240);
    EXPECT_EQ(ui_alert_error(42), 1);
    EXPECT_STREQ(at(ALERT_OBJ_LINE0).spec.string, "Error 42");
}

TEST_F(AlertTest, TwoAndThreeButtonsSitAtTheEdges)
{
    EXPECT_EQ(alert(2, "[0][Save the library now][Yes|No]", press_return()), 2);
    const int width = at(0).w;
    // The 20 characters of the line decide the width; the two buttons need less.
    EXPECT_EQ(width, 8 * 20 + 16);
    EXPECT_EQ(at(ALERT_OBJ_BUTTON0).x, 6);
    EXPECT_EQ(at(ALERT_OBJ_BUTTON0 + 1).x, width - (at(ALERT_OBJ_BUTTON0 + 1).w + 6));
    EXPECT_TRUE(hidden(ALERT_OBJ_BUTTON0 + 2));

    EXPECT_EQ(alert(3, "[0][Which one?][Left|Middle|Right]", press_return()), 3);
    // total = 2 + (36 + 2) + (52 + 2) + (44 + 2) = 140 outweighs the line
    EXPECT_EQ(at(0).w, 156);
    EXPECT_EQ(at(ALERT_OBJ_BUTTON0).x, 6);
    EXPECT_EQ(at(ALERT_OBJ_BUTTON0 + 1).x, (156 - 52) / 2);
    EXPECT_EQ(at(ALERT_OBJ_BUTTON0 + 2).x, 156 - (44 + 6));
    // Buttons are numbered from 1, so a click on object ALERT_OBJ_BUTTON0 + 1 answers 2. With
    // default 0 only the click can have given that answer.
    EXPECT_EQ(alert(0, "[0][Which one?][Left|Middle|Right]", click_on(ALERT_OBJ_BUTTON0 + 1)), 2);
}

TEST_F(AlertTest, ThreeLinesMoveTheButtonsDown)
{
    alert(1, "[0][one|two|three][OK]", press_return());
    // Each line after the first adds 12 pixels: the button moves from 40 to 64 and the box grows
    // from 56 to 80.
    EXPECT_EQ(at(ALERT_OBJ_BUTTON0).y, 64);
    EXPECT_EQ(at(0).h, 80);
    EXPECT_FALSE(hidden(ALERT_OBJ_LINE0 + 2));
    EXPECT_TRUE(hidden(ALERT_OBJ_LINE0 + 3));
    EXPECT_STREQ(at(ALERT_OBJ_LINE0 + 1).spec.string, "two");
}

TEST_F(AlertTest, DefaultButtonsAreRewrittenEachTime)
{
    // With default 0 Return does nothing; the click on button 2 ends it.
    std::vector<ScriptStep> steps = {{320, 240, 0, KC_ENTER}};
    alert(1, "[0][x][A|B]", press_return());  // lays the tree out so click_on knows where B is
    for (const ScriptStep& step : click_on(ALERT_OBJ_BUTTON0 + 1))
        steps.push_back(step);
    EXPECT_EQ(alert(0, "[0][x][A|B]", steps), 2);
    // The alert that laid out the tree had button 1 as its default, so this flag was set and must
    // have been cleared again.
    EXPECT_FALSE(at(ALERT_OBJ_BUTTON0).flags & UIF_DEFAULT);
    EXPECT_EQ(alert(1, "[0][x][A|B]", press_return()), 1);
    EXPECT_TRUE(at(ALERT_OBJ_BUTTON0).flags & UIF_DEFAULT);
    EXPECT_FALSE(at(ALERT_OBJ_BUTTON0 + 1).flags & UIF_DEFAULT);
}

TEST_F(AlertTest, EscapeAnswersWithTheLastButton)
{
    // Escape gives the number of the last button shown, whatever the default is, even with default
    // 0, where Return does nothing.
    const struct {
        int default_button;
        const char* text;
        int answer;
    } cases[] = {
        {2, "[2][x exists.|Replace it?][Replace|Cancel]", 2},
        {1, "[1][Unsaved library|kept.][Reuse|Later]", 2},  // not the default
        {1, "[0][x][OK]", 1},
        {0, "[0][x][A|B|C]", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(alert(c.default_button, c.text, {{320, 240, 0, KC_ESCAPE}}), c.answer) << c.text;
}

TEST_F(AlertTest, OneButtonAlertOnlyAnswersOne)
{
    // A three-button alert of the same width first leaves buttons 2 and 3 placed inside the box.
    alert(1, "[0][Just one line here][A|B|C]", press_return());
    alert(1, "[0][Just one line here][OK]", press_return());
    int16_t x = 0, y = 0, bx = 0, by = 0;
    ui_object_offset(ui_alert_tree, 0, &x, &y);
    ui_object_offset(ui_alert_tree, ALERT_OBJ_BUTTON0, &bx, &by);
    const UiObject& button = at(ALERT_OBJ_BUTTON0);
    // The test only means something if the old place of button 3 lies inside the new box, where
    // the clicks below will hit it. Both boxes are 18 * 8 + 16 = 160 wide.
    ASSERT_LT(at(ALERT_OBJ_BUTTON0 + 2).x + at(ALERT_OBJ_BUTTON0 + 2).w, at(0).w);
    std::vector<ScriptStep> steps;
    // Clicks cover the box and its rim on a grid of 3 pixels, fine enough to hit the left-over
    // places of the hidden buttons, each 8 + 4 = 12 wide.
    for (int py = y - 1; py <= y + at(0).h; py += 3) {
        for (int px = x - 1; px <= x + at(0).w; px += 3) {
            // The visible button and one pixel around it are left out, since a click there rightly
            // ends the alert.
            if (px >= bx - 1 && px <= bx + button.w && py >= by - 1 && py <= by + button.h)
                continue;
            steps.push_back({px, py, 0});
            steps.push_back({px, py, 1});
            steps.push_back({px, py, 0});
        }
    }
    steps.push_back({320, 240, 0, KC_ENTER});
    EXPECT_EQ(alert(1, "[0][Just one line here][OK]", steps), 1);
    // The answer alone would not show a stray hit, because a click that ended the alert early
    // could also answer 1. All steps must have been used up.
    EXPECT_EQ(input_script.next, steps.size()) << "only the final Return ended the alert";
}

TEST_F(AlertTest, LongStringsAreCutToTheLimits)
{
    const std::string line(40, 'L');
    // Seven lines and four buttons, each more than fits: five lines and three buttons are kept,
    // and the first line and first button name are shortened.
    const std::string s = "[0][" + line + "|2|3|4|5|6|7][Button-long-name|b|c|d]";
    EXPECT_EQ(alert(1, s.c_str(), press_return()), 1);
    EXPECT_EQ(std::strlen(at(ALERT_OBJ_LINE0).spec.string), static_cast<size_t>(ALERT_LINE_CHARS));
    EXPECT_STREQ(at(ALERT_OBJ_LINE0 + 4).spec.string, "5");
    // Four further lines of 12 pixels on top of the 56 for one line, so 104.
    EXPECT_EQ(at(0).h, 12 * 4 + 56);
    EXPECT_STREQ(at(ALERT_OBJ_BUTTON0).spec.string, "Button-lon");
    EXPECT_STREQ(at(ALERT_OBJ_BUTTON0 + 2).spec.string, "c");
    EXPECT_FALSE(hidden(ALERT_OBJ_BUTTON0 + 2));
    EXPECT_EQ(at(0).w, 8 * 32 + 16);
}

TEST_F(AlertTest, MalformedStringsStayInsideTheirText)
{
    // Text that ends too early, at each part of the format, must still give an alert that Return
    // can answer.
    for (const char* s : {"", "[", "[1]", "[1][no end", "[1][a][b"}) {
        EXPECT_EQ(alert(1, s, press_return()), 1) << s;
    }
}

TEST_F(AlertTest, AlertRestoresTheScreen)
{
    // With a pattern on the screen, any spot the alert covered and did not put back shows up in
    // the comparison.
    paint_screen_pattern();
    const std::vector<uint8_t> before = read_screen();
    alert(1, "[1][Can't open resource!][Bummer]", press_return());
    EXPECT_EQ(read_screen(), before);
}

// ---------------------------------------------------------------------------
// The input box.
// ---------------------------------------------------------------------------

class InputTest : public AlertTest {
protected:
    const UiObject& in(int index) const
    {
        return ui_input_tree[index];
    }
    static ScriptStep key(int code)
    {
        // The pointer stays at the centre, so a key step brings no movement or click with it.
        return {320, 240, 0, code};
    }
};

TEST_F(InputTest, InputBoxLayoutAndTypedAnswer)
{
    // Three characters and the closing zero, matching the 3 passed to ui_input_box.
    char buffer[4] = "12";
    begin_script({key('5'), key(KC_ENTER)}, 320, 240);
    EXPECT_EQ(ui_input_box(3, "Frame", buffer, ""), INPUT_OBJ_BUTTON);
    EXPECT_STREQ(buffer, "125");
    EXPECT_STREQ(in(INPUT_OBJ_TITLE).spec.string, "Input");
    EXPECT_STREQ(in(INPUT_OBJ_FIELD).spec.field->template_text, "Frame: ___");
    // Compares addresses: the field edits the caller's buffer in place, so the buffer has to live
    // as long as the box runs.
    EXPECT_EQ(in(INPUT_OBJ_FIELD).spec.field->text, buffer);
    // "Frame: ___" has 10 characters, so the box is 104 wide. Field and title are centred in it:
    // (104 - 80) / 2 = 12 and (104 - 40) / 2 = 32.
    EXPECT_EQ(in(0).w, 8 * 10 + 24);
    EXPECT_EQ(in(INPUT_OBJ_FIELD).w, 80);
    EXPECT_EQ(in(INPUT_OBJ_FIELD).x, 12);
    EXPECT_EQ(in(INPUT_OBJ_TITLE).w, 40);
    EXPECT_EQ(in(INPUT_OBJ_TITLE).x, 32);
    EXPECT_EQ(in(INPUT_OBJ_BUTTON).x, 104 / 2 - 32);
    EXPECT_FALSE(in(INPUT_OBJ_BUTTON).flags & UIF_HIGHLIGHT);

    // A full field: typing at the end replaces the last character.
    begin_script({key('9'), key(KC_ENTER)}, 320, 240);
    ui_input_box(3, "Frame", buffer, "A much longer title");
    EXPECT_STREQ(buffer, "129");
    // Now the title of 19 characters is longer than the field and sets the width, 176.
    EXPECT_EQ(in(0).w, 8 * 19 + 24);
    EXPECT_EQ(in(INPUT_OBJ_FIELD).x, (176 - 80) / 2);
}

TEST_F(InputTest, InputBoxEndsOnAClickOnItsButton)
{
    char buffer[8] = "";
    // Lay the box out first to find its button.
    begin_script({key(KC_ENTER)}, 320, 240);
    ui_input_box(5, "Name", buffer, "Who");
    int16_t x = 0, y = 0;
    ui_object_offset(ui_input_tree, INPUT_OBJ_BUTTON, &x, &y);
    // A point inside the button. It holds for the second box because that one has the same length,
    // prompt and title and is laid out alike.
    const int cx = x + 20, cy = y + 6;
    begin_script({key('x'), key('y'), {cx, cy, 0}, {cx, cy, 1}, {cx, cy, 0}}, 320, 240);
    EXPECT_EQ(ui_input_box(5, "Name", buffer, "Who"), INPUT_OBJ_BUTTON);
    EXPECT_STREQ(buffer, "xy");
}

TEST_F(InputTest, NumberBoxStartsWithTheValueAndRefusesLetters)
{
    begin_script({key('a'), key('3'), key(KC_ENTER)}, 320, 240);
    // The field starts as "7", the letter is refused and the 3 goes behind it, which makes 73.
    EXPECT_EQ(ui_input_number(2, "Frame", 7, "Copy Frame"), 73);
    // Two digits asked for, but three blanks: the extra one leaves room for a minus sign.
    EXPECT_STREQ(in(INPUT_OBJ_FIELD).spec.field->template_text, "Frame: ___");
    EXPECT_EQ(in(INPUT_OBJ_FIELD).spec.field->valid, '9');
    EXPECT_STREQ(in(INPUT_OBJ_TITLE).spec.string, "Copy Frame");

    begin_script({key(KC_ESCAPE), key(KC_ENTER)}, 320, 240);
    // Escape empties the field and does not close the box; Return then ends it, and an empty field
    // counts as 0.
    EXPECT_EQ(ui_input_number(2, "Frame", 7, "Loop from Frame"), 0);

    begin_script({key(KC_BACKSPACE), key('-'), key('4'), key(KC_ENTER)}, 320, 240);
    EXPECT_EQ(ui_input_number(2, "Frame", 7, ""), -4);

    // The plain input box accepts any character again.
    char buffer[4] = "";
    begin_script({key('q'), key(KC_ENTER)}, 320, 240);
    ui_input_box(3, "Frame", buffer, "");
    EXPECT_STREQ(buffer, "q");
    // The number box left '9' in the same field, so the plain box has to set its own 'X' each
    // time.
    EXPECT_EQ(in(INPUT_OBJ_FIELD).spec.field->valid, 'X');
}

TEST_F(InputTest, LongTitlesAndUnderscorePromptsAreCut)
{
    char buffer[4] = "";
    const std::string title(50, 'T');
    begin_script({key(KC_ENTER)}, 320, 240);
    ui_input_box(3, "a_b", buffer, title.c_str());
    EXPECT_EQ(std::strlen(in(INPUT_OBJ_TITLE).spec.string), static_cast<size_t>(INPUT_TITLE_CHARS));
    // An underscore marks a place to type in, so the prompt is cut at its first one and only the
    // three blanks of the field remain.
    EXPECT_STREQ(in(INPUT_OBJ_FIELD).spec.field->template_text, "a: ___");

    std::vector<char> big(200, 0);
    begin_script({key(KC_ENTER)}, 320, 240);
    // 150 characters of 8 pixels would take 1200, far more than the 640 of the screen, so the
    // field must be shortened.
    ui_input_box(150, "Long", big.data(), "");
    EXPECT_LE(in(0).w + 2, 640);  // the box and its frame stay on the screen
    EXPECT_GE(in(0).x, 0);
}

}  // namespace
