// Alerts and the input box: parsing alert strings, laying out the two trees
// from the lengths of their texts, and running them with the form loop.
#include "toolkit/alert.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/surface.h"
#include "toolkit/form.h"

namespace {

constexpr int CHAR_PIXELS = 8;  // layout pitch: fonts 0 and 1 are 8 pixels wide

// The alert tree points into these rows, so they are static and outlive the call. Each alert
// overwrites them, so only one alert can be up at a time.
char alert_lines[ALERT_MAX_LINES][ALERT_LINE_CHARS + 1];
char alert_buttons[ALERT_MAX_BUTTONS][ALERT_BUTTON_CHARS + 1];
char title_what[] = "What?";
char title_hmm[] = "Hmm..";
char title_stop[] = "Stop!";

char input_title[INPUT_TITLE_CHARS + 1];
char input_template[UI_DISPLAY_CHARS];
char default_input_title[] = "Input";

int length_of(const char* s)
{
    return static_cast<int>(std::strlen(s));
}

// Copies one '|'-separated group of the alert string, starting at *at, into
// the rows; the characters beyond the rows' count and size are dropped.
// Leaves *at on the closing ']' (or the end). Returns the last row's index.
template <size_t Count, size_t Size>
int split_group(const char* s, size_t* at, char (&rows)[Count][Size])
{
    // used counts the characters in the current row, which is terminated after each one, so the
    // rows are valid strings wherever the loop stops.
    size_t index = 0;
    size_t used = 0;
    rows[0][0] = 0;
    for (; s[*at] != 0 && s[*at] != ']'; ++*at) {
        if (s[*at] == '|') {
            if (index + 1 < Count) {
                ++index;
                used = 0;
                rows[index][0] = 0;
            } else {
                // With used at Size the length test below fails for everything that follows, and
                // later '|' come here again. With three rows, "a|b|c|d" keeps a, b and c.
                used = Size;  // a group beyond the last one is dropped
            }
            continue;
        }
        if (used < Size - 1) {
            rows[index][used++] = s[*at];
            rows[index][used] = 0;
        }
    }
    // An empty group gives 0 with an empty first row, so callers always have at least one row to
    // show.
    return static_cast<int>(index);
}

char* title_word(const char* s)
{
    // The icon digit is the second character, as in "[1][Text][OK]". Any digit but 1 and 2, and a
    // string too short to have one, gets "Stop!".
    const char icon = std::strlen(s) > 1 ? s[1] : 0;
    if (icon == '1')
        return title_what;
    if (icon == '2')
        return title_hmm;
    return title_stop;
}

void layout_buttons(UiObject* tree, int last_line, int last_button, int default_button, int* total)
{
    *total = 2;
    // total becomes the width of the button row: 2 pixels at the start and 2 after each button. A
    // lone "OK" is 8 * 2 + 4 = 20 wide and gives 24.
    for (int k = 0; k < ALERT_MAX_BUTTONS; ++k) {
        UiObject& button = tree[ALERT_OBJ_BUTTON0 + k];
        // The tree is reused, so the flags left by the previous alert are cleared first.
        button.flags &= ~(UIF_HIDDEN | UIF_DEFAULT);
        if (k > last_button) {
            button.flags |= UIF_HIDDEN;
            continue;
        }
        button.spec.string = alert_buttons[k];
        button.w = static_cast<uint16_t>(CHAR_PIXELS * length_of(alert_buttons[k]) + 4);
        button.y = static_cast<int16_t>(12 * last_line + 40);
        *total += button.w + 2;
    }
    // default_button counts from 1; 0 or a number beyond the shown buttons leaves the alert
    // without a default.
    if (default_button >= 1 && default_button <= last_button + 1)
        tree[ALERT_OBJ_BUTTON0 + default_button - 1].flags |= UIF_DEFAULT;
}

void place_buttons(UiObject* tree, int last_button, int total)
{
    // Uses the box width and the button widths, so both must be set before. One button is centred
    // by the row's total; two stand 6 pixels from the edges; a third goes to the right edge and
    // the second to the middle.
    const int width = tree[0].w;
    UiObject* buttons = tree + ALERT_OBJ_BUTTON0;
    if (last_button == 0) {
        buttons[0].x = static_cast<int16_t>((width - total) >> 1);
    } else if (last_button == 1) {
        buttons[0].x = 6;
        buttons[1].x = static_cast<int16_t>(width - (buttons[1].w + 6));
    } else {
        buttons[0].x = 6;
        buttons[1].x = static_cast<int16_t>((width - buttons[1].w) >> 1);
        buttons[2].x = static_cast<int16_t>(width - (buttons[2].w + 6));
    }
}

// Longest template that keeps the input box and its frame on the screen.
int template_limit()
{
    // The box is 8 pixels per character plus 24, and 2 more are kept free. A surface 320 wide
    // gives (320 - 26) / 8 = 36 characters and a box of 312. The upper bound leaves room in
    // input_template for the final zero.
    const int limit = (surfaces[0].width - 26) / CHAR_PIXELS;
    return std::clamp(limit, 4, UI_DISPLAY_CHARS - 1);
}

// The prompt up to any '_' (which would read as a position), then ": " and
// positions '_', cut to fit; returns the number of positions kept.
int build_template(const char* prompt, int positions)
{
    const int limit = template_limit();
    int prompt_length = static_cast<int>(std::strcspn(prompt, "_"));
    // Keeps three characters back for ": " and at least one position. With a limit of 36, a prompt
    // of 10 leaves room for up to 24 positions; the lower limit of 4 keeps these bounds from going
    // negative.
    prompt_length = std::min(prompt_length, limit - 3);
    positions = std::clamp(positions, 0, limit - prompt_length - 2);
    int at = 0;
    for (int k = 0; k < prompt_length; ++k)
        input_template[at++] = prompt[k];
    input_template[at++] = ':';
    input_template[at++] = ' ';
    for (int k = 0; k < positions; ++k)
        input_template[at++] = '_';
    input_template[at] = 0;
    return positions;
}

int run_input_box(int positions, const char* prompt, char* buffer, const char* title, int valid)
{
    UiObject* tree = ui_input_tree;
    // Without a tree or field nothing is shown: the buffer stays as it was and the caller gets the
    // answer of the button.
    if (tree == nullptr || tree[INPUT_OBJ_FIELD].spec.field == nullptr)
        return INPUT_OBJ_BUTTON;

    char* shown_title = default_input_title;
    if (title != nullptr && title[0] != 0) {
        std::snprintf(input_title, sizeof input_title, "%s", title);
        shown_title = input_title;
    }
    tree[INPUT_OBJ_TITLE].spec.string = shown_title;
    build_template(prompt ? prompt : "", positions);

    // The field edits the caller's buffer in place and keeps the pointer after the dialog, so text
    // and template are set anew for every run.
    TextField& field = *tree[INPUT_OBJ_FIELD].spec.field;
    field.text = buffer;
    field.template_text = input_template;
    field.valid = static_cast<uint16_t>(valid);

    const int title_chars = length_of(shown_title);
    const int template_chars = length_of(input_template);
    // The wider of title and template decides, with 12 pixels on either side. A title of 5 and a
    // template of 20 characters give 184, with the field 160 wide at x 12.
    const int width = CHAR_PIXELS * std::max(title_chars, template_chars) + 24;
    tree[0].w = static_cast<uint16_t>(width);
    tree[INPUT_OBJ_FIELD].w = static_cast<uint16_t>(CHAR_PIXELS * template_chars);
    tree[INPUT_OBJ_FIELD].x = static_cast<int16_t>((width - tree[INPUT_OBJ_FIELD].w) / 2);
    tree[INPUT_OBJ_TITLE].w = static_cast<uint16_t>(CHAR_PIXELS * title_chars);
    tree[INPUT_OBJ_TITLE].x = static_cast<int16_t>((width - tree[INPUT_OBJ_TITLE].w) / 2);
    tree[INPUT_OBJ_BUTTON].x = static_cast<int16_t>(width / 2 - 32);
    return ui_run_dialog(tree);
}

}  // namespace

// Returns the chosen button counted from 1. Without a tree or a string it answers 1 at once, as if
// the first button had been pressed.
int ui_alert(int default_button, const char* s)
{
    UiObject* tree = ui_alert_tree;
    if (tree == nullptr || s == nullptr)
        return 1;

    for (int k = 1; k < ALERT_MAX_LINES; ++k)
        tree[ALERT_OBJ_LINE0 + k].flags |= UIF_HIDDEN;
    tree[ALERT_OBJ_TITLE].spec.string = title_word(s);

    // Skips the icon group and the next bracket, "[1][", without running past the end of a shorter
    // string.
    size_t at = std::min<size_t>(4, std::strlen(s));
    const int last_line = split_group(s, &at, alert_lines);
    for (int k = 0; k < ALERT_MAX_LINES; ++k) {
        tree[ALERT_OBJ_LINE0 + k].spec.string = alert_lines[k];
        if (k <= last_line)
            tree[ALERT_OBJ_LINE0 + k].flags &= ~UIF_HIDDEN;
    }
    // Stops at the end of the string, so an alert without a button group still gets one button,
    // with an empty text.
    for (int skip = 0; skip < 2 && s[at] != 0; ++skip)
        ++at;  // "]["
    const int last_button = split_group(s, &at, alert_buttons);

    int total = 0;
    layout_buttons(tree, last_line, last_button, default_button, &total);
    int width = std::max(total, CHAR_PIXELS * length_of(tree[ALERT_OBJ_TITLE].spec.string) + 2);
    for (int k = 0; k <= last_line; ++k) {
        tree[ALERT_OBJ_LINE0 + k].w = static_cast<uint16_t>(CHAR_PIXELS * length_of(alert_lines[k]));
        width = std::max(width, static_cast<int>(tree[ALERT_OBJ_LINE0 + k].w));
    }
    // "[0][Hi][OK]" is widest in its title: 8 * 5 + 2 = 42, so the box is 58 wide and 56 high, and
    // each further line adds 12 to the height.
    tree[0].w = static_cast<uint16_t>(std::max(width + 16, 56));
    tree[0].h = static_cast<uint16_t>(12 * last_line + 56);
    tree[ALERT_OBJ_TITLE].x = static_cast<int16_t>((tree[0].w - 50) >> 1);
    place_buttons(tree, last_button, total);

    // Escape answers with the last button: "Cancel", "Later", or the only one
    const DialogRect rectangle = dialog_open(tree);
    ui_redraw_object(tree, 0, 8, rectangle.x, rectangle.y, rectangle.w, rectangle.h);
    int chosen = ui_form_run_escape(tree, 0, ALERT_OBJ_BUTTON0 + last_button);
    // The highlight is taken off so the button does not appear pressed in the next alert; a
    // negative result names no object and must not be used as an index.
    if (chosen >= 0)
        tree[chosen].flags &= static_cast<uint8_t>(~UIF_HIGHLIGHT);
    dialog_close(rectangle);
    return chosen - (ALERT_OBJ_BUTTON0 - 1);
}

int ui_alert_text(const char* text)
{
    // The text becomes part of the alert string, so a '|' in it starts a new line and a ']' ends
    // the message early.
    const std::string alert = std::string("[0][") + (text ? text : "") + "][OK]";
    ui_alert(1, alert.c_str());
    return 1;
}

int ui_alert_error(int number)
{
    char alert[40];
    std::snprintf(alert, sizeof alert, "[0][Error %d][OK]", number);
    ui_alert(1, alert);
    return 1;
}

int ui_input_box(int n, const char* prompt, char* buffer, const char* title)
{
    return run_input_box(n, prompt, buffer, title, 'X');
}

int ui_input_number(int n, const char* prompt, int value, const char* title)
{
    n = std::max(n, 0);
    // Room for n + 1 positions and the final zero. A start value that is too long is cut: with n =
    // 3, 123456 is shown as 1234.
    std::vector<char> buffer(static_cast<size_t>(n) + 2, 0);
    std::snprintf(buffer.data(), buffer.size(), "%d", value);
    run_input_box(n + 1, prompt, buffer.data(), title, '9');
    errno = 0;
    // Empty or non-numeric text gives 0, and numbers beyond int end at its limits. If no box could
    // be shown, the buffer still holds the start value and that is returned.
    const long number = std::strtol(buffer.data(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}
