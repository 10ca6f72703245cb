// Shared set-up of the application's unit tests: the layer without a display,
// the editor's resources installed once, and scripted input for the waits.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/library.h"
#include "editor/app.h"
#include "editor/display.h"
#include "gfx/gfx.h"
#include "toolkit/toolkit.h"

struct ScriptStep {
    int x, y;         // pointer after the step
    int buttons;      // buttons held after the step
    int key = -1;     // key read by the step, -1 for none
    int advance = 1;  // milliseconds the step takes
};

// Steps that hold still for the given time, one poll a millisecond.
std::vector<ScriptStep> idle(int x, int y, int milliseconds);

// A press and release of buttons at (x, y), each held for a few polls.
std::vector<ScriptStep> press(int x, int y, int buttons);

// A key read with the pointer at (x, y).
std::vector<ScriptStep> key(int x, int y, int code);

// Steps joined in order.
std::vector<ScriptStep> join(std::initializer_list<std::vector<ScriptStep>> parts);

// An input box answered: Escape empties it, text is typed, Return.
std::vector<ScriptStep> answer(const std::string& text);

// The file selector's name field emptied, path typed, and chosen.
std::vector<ScriptStep> chosen(const std::string& path);

// Installs the script as the waits' poll. Once it has run out the polls report
// the window closed, so no wait can hang a test.
void begin_script(std::vector<ScriptStep> steps);
void end_script();
bool script_exhausted();   // the script ran out before the code under test finished
size_t script_position();  // steps taken so far

// The screen read back into memory, 640 x 480 bytes.
std::vector<uint8_t> read_screen();
inline uint8_t screen_pixel(const std::vector<uint8_t>& screen, int x, int y)
{
    return screen[static_cast<size_t>(y) * 640 + x];
}

// Colour-1 pixels of a range mark in the palette cell of `color`: the 8 x 8 box
// at x_from (4 for a first cell's letter, 15 for a last cell's) on the mark's rows.
int mark_pixels(const std::vector<uint8_t>& screen, int color, int x_from);

// A planar frame of width x height in slot, every pixel value (plane order is
// then the same bytes); frame_count is left as it is.
void put_planar_frame(TileLibrary& library, int slot, int width, int height, uint8_t value, int x_disp = 0,
                      int y_disp = 0);

// The session's library as if read from the file at path, which holds it.
void as_if_saved(EditorSession& session, const std::string& path = "/nonexistent-morvek/lib.tlb");

// The layer started off-screen and the editor's start-up run, once per process;
// every test starts from a session of its own, made current, with an empty
// library and a black work area. The session's parts under their short names.
class AppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    EditorSession session;
    CurrentSession current{session};
    Workspace& workspace = session.workspace;
    PreviewState& preview_state = session.preview;
    UndoHistory& history = session.history;
};
