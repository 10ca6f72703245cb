// Scripted input for the toolkit's waits: each poll takes the next step of a
// script (pointer, buttons, key, time), and a small menu tree to wait over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/gfx.h"
#include "toolkit/menu.h"
#include "toolkit/resource.h"
#include "toolkit/wait.h"

struct ScriptStep {
    int x;  // pointer position after the step
    int y;
    int buttons;      // buttons held after the step
    int key = -1;     // key read by the step, -1 for none
    int advance = 1;  // milliseconds the step takes
};

// The script the polls read, and what they did with it.
struct InputScript {
    std::vector<ScriptStep> steps;
    size_t next = 0;         // step the next poll takes
    int32_t time = 1000;     // the scripted clock
    int polls = 0;           // polls made
    int idle_polls = 0;      // polls after the script ran out
    bool exhausted = false;  // the script ran out and the waits were ended by a quit
    int escape_x = 378;      // where presses go once the script ran out (a dialog's
    int escape_y = 327;      // Cancel button: the file selector's by default)
};

extern InputScript input_script;

// Starts the layer without a display once per process.
void start_offscreen_layer();

// Installs the script and the scripted poll; the pointer starts at (x, y), no buttons.
void begin_script(std::vector<ScriptStep> steps, int x = 600, int y = 400);

// Restores the layer's own poll.
void end_script();

// Copies the screen into a buffer (row after row, screen width).
std::vector<uint8_t> read_screen();

// Fills the screen with a pattern no drawing produces by chance.
void paint_screen_pattern();

// A small menu tree: two titles, two drop-down boxes of two items each.
enum : int {
    TEST_MENU_ROOT = 0,
    TEST_MENU_BAR = 1,
    TEST_MENU_TITLES = 2,
    TEST_MENU_DESK = 3,  // title at x 8..55 of the bar
    TEST_MENU_EDIT = 4,  // title at x 56..103
    TEST_MENU_BOXES = 5,
    TEST_MENU_DESK_BOX = 6,   // at (16, 11), 100 x 24
    TEST_MENU_ABOUT = 7,      // its item at y 11..18
    TEST_MENU_SEPARATOR = 8,  // greyed, y 19..26
    TEST_MENU_EDIT_BOX = 9,   // at (64, 11), 100 x 24; y 27..34 is its margin
    TEST_MENU_ADD = 10,       // y 11..18
    TEST_MENU_CUT = 11,       // y 19..26
};

struct TestMenu {
    UiObject objects[12];
    char texts[8][16];
};

// Fills menu with the tree above (root h 100: drop-downs may cover rows 0..99).
void build_test_menu(TestMenu& menu, int root_height = 100);
