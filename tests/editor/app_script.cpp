// Scripted input and the shared fixture of the application's unit tests.
#include "app_script.h"

#include <stdlib.h>

#include "gfx/gfx.h"
#include "toolkit/toolkit.h"
#include "toolkit/wait.h"

namespace {

// State of the running script. begin_script resets it, and the waits then call scripted_poll,
// which hands one step per call to gx_poll_from and moves a simulated clock on. The step builders
// below only make lists for it; the remaining helpers prepare frames and sessions or read the
// screen back.
struct Script {
    std::vector<ScriptStep> steps;
    size_t next = 0;
    int32_t time = 1000;
    int idle_polls = 0;
    bool exhausted = false;
};

Script script;

constexpr int IDLE_POLL_LIMIT = 1000;  // polls after the script before the window counts as closed

int scripted_poll()
{
    // Past the last step the pointer and buttons stay as they were and each poll still takes 1 ms,
    // so timed waits keep running. Idle poll 1001 is the first to report the window closed.
    ScriptStep step{poll_x, poll_y, poll_buttons, -1, 1};
    if (script.next < script.steps.size())
        step = script.steps[script.next++];
    else
        ++script.idle_polls;
    bool quit = false;
    if (script.idle_polls > IDLE_POLL_LIMIT) {
        script.exhausted = true;
        quit = true;
    }
    gx_poll_from({step.x, step.y, step.buttons, step.key, 0, quit});
    script.time += step.advance;
    poll_time = script.time;
    return poll_time;
}

}  // namespace

std::vector<ScriptStep> idle(int x, int y, int milliseconds)
{
    // One step per millisecond, since a step's default advance is 1. The time must not be
    // negative: the cast would turn it into a huge count.
    return std::vector<ScriptStep>(static_cast<size_t>(milliseconds), ScriptStep{x, y, 0});
}

std::vector<ScriptStep> press(int x, int y, int buttons)
{
    // The pointer arrives with the buttons up, so the press shows as a change: one poll up, three
    // down, two up.
    return {{x, y, 0}, {x, y, buttons}, {x, y, buttons}, {x, y, buttons}, {x, y, 0}, {x, y, 0}};
}

std::vector<ScriptStep> key(int x, int y, int code)
{
    return {{x, y, 0, code}, {x, y, 0}};
}

std::vector<ScriptStep> join(std::initializer_list<std::vector<ScriptStep>> parts)
{
    std::vector<ScriptStep> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<ScriptStep> answer(const std::string& text)
{
    std::vector<ScriptStep> steps = key(320, 240, KC_ESCAPE);
    for (char c : text)
        steps.push_back({320, 240, 0, c});
    return join({steps, key(320, 240, KC_ENTER), idle(320, 240, 5)});
}

std::vector<ScriptStep> chosen(const std::string& path)
{
    // The Return inside answer() enters the typed name, the second one chooses it.
    return join({answer(path), key(320, 240, KC_ENTER), idle(320, 240, 5)});
}

void begin_script(std::vector<ScriptStep> steps)
{
    script = Script{};
    script.steps = std::move(steps);
    // Nothing held in an earlier script may leak into this one. The clock restarts at 1000, so a
    // first step of 1 ms returns 1001.
    poll_buttons = 0;
    poll_events = 0;
    poll_time = script.time;
    ui_set_poll_function(scripted_poll);
}

void end_script()
{
    // The script itself is kept, so its position and exhaustion can still be read.
    ui_set_poll_function(nullptr);
}

size_t script_position()
{
    return script.next;
}

bool script_exhausted()
{
    return script.exhausted;
}

std::vector<uint8_t> read_screen()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(screen_form.width) * screen_form.height);
    RasterForm memory{pixels.data(), screen_form.width, screen_form.height};
    const CornerRect all{0, 0, static_cast<int16_t>(screen_form.width - 1),
                         static_cast<int16_t>(screen_form.height - 1)};
    gx_copy_raster(0, COPY_REPLACE, CopyRects{all, all}, screen_form, memory);
    return pixels;
}

void put_planar_frame(TileLibrary& library, int slot, int width, int height, uint8_t value, int x_disp, int y_disp)
{
    // The record stores the width divided by 4, so width must be a multiple of 4: 8 x 4 gives 2
    // and 32 bytes.
    store_frame(library, slot,
                EncodedFrame{FrameRecord{static_cast<int16_t>(height), static_cast<int16_t>(y_disp),
                                         static_cast<int16_t>(x_disp), static_cast<uint8_t>(width / 4), METHOD_PLANAR},
                             std::vector<uint8_t>(static_cast<size_t>(width * height), value)});
}

void as_if_saved(EditorSession& session, const std::string& path)
{
    session.origin = LibraryOrigin{path, FileIdentity{}, ++session.last_opened};
    session.file_revisions[path] = session.revision;
}

int mark_pixels(const std::vector<uint8_t>& screen, int color, int x_from)
{
    const CornerRect cell = swatch_rect(color);
    int lit = 0;
    for (int y = cell.y1 + 4; y < cell.y1 + 12; ++y)
        for (int x = cell.x1 + x_from; x < cell.x1 + x_from + 8; ++x)
            lit += screen_pixel(screen, x, y) == 1;
    return lit;
}

void AppTest::SetUpTestSuite()
{
    // unsaved work the commands keep goes to a folder of the tests' own
    static char state[] = "/tmp/morvek-app-state-XXXXXX";
    // Static, so one folder serves the whole process; the variable must be set before editor_start
    // runs.
    static const bool made = ::mkdtemp(state) != nullptr;
    if (made)
        ::setenv("XDG_STATE_HOME", state, 1);
    ui_attach();
    static const bool started = [] {
        EditorSession first;
        return gx_start_offscreen(SCREEN_MODE_640) == 1 && editor_start(first) == 1;
    }();
    ASSERT_TRUE(started);
}

void AppTest::SetUp()
{
    // Hides nest, so one show may not be enough after an earlier test.
    while (mouse_hide_count > 0)
        gx_mouse_control(MOUSE_SHOW, nullptr);
    gx_set_clip(0, 0, nullptr);
    gx_set_fill_color(0, 0);
    gx_set_text_color(0, 1);
    gx_clear_surface(0);
}

void AppTest::TearDown()
{
    end_script();
}
