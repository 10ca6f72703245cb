// Alerts and the input box: the toolkit's two ready-made dialogs.
#pragma once

#include "toolkit/resource.h"

constexpr int ALERT_MAX_LINES = 5;      // text lines of an alert
constexpr int ALERT_LINE_CHARS = 32;    // characters a line holds
constexpr int ALERT_MAX_BUTTONS = 3;    // buttons of an alert
constexpr int ALERT_BUTTON_CHARS = 10;  // characters a button holds
constexpr int INPUT_TITLE_CHARS = 39;   // characters the input box's title holds

// Shows the alert string "[icon][line|line][button|button]" and returns the
// number of the button chosen, 1 to 3. default_button: 0 none, else 1..3 (a
// number beyond the buttons shown gives no default). Longer strings are cut.
int ui_alert(int default_button, const char* alert_string);

// Shows "[0][text][OK]" with OK as the default. Returns 1.
int ui_alert_text(const char* text);

// Shows "[0][Error n][OK]" with OK as the default. Returns 1.
int ui_alert_error(int number);

// Asks for one line of text of n positions under the title ("Input" when
// empty) after "prompt: ". buffer holds the initial answer and receives the
// typed one; it must hold n characters and a terminator. Returns the chosen
// object's index (INPUT_OBJ_BUTTON).
int ui_input_box(int n, const char* prompt, char* buffer, const char* title);

// Asks for a number of up to n + 1 characters (digits, '-' first), starting
// with value. Returns the leading decimal number typed, 0 when there is none.
int ui_input_number(int n, const char* prompt, int value, const char* title);
