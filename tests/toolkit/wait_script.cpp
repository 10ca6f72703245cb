// Scripted input and a small menu tree for the wait and menu tests.
#include "wait_script.h"

#include <cstring>

#include "toolkit/toolkit.h"

// Drives the toolkit's waits from a list of input steps in place of a real pointer and keyboard.
// begin_script installs scripted_poll; each poll then takes a step, hands it to gx_poll_from and
// moves a separate clock, with the progress kept in input_script, where a test can read it even
// after end_script. The other functions start the offscreen layer, copy pixels from and to the
// screen, and build a menu tree to wait over.
InputScript input_script;

namespace {

constexpr int IDLE_POLL_LIMIT = 200000;  // polls after the script before the waits are ended

int scripted_poll()
{
    InputScript& s = input_script;
    // Once the script is used up, a poll repeats the current pointer and buttons, so a button held
    // by the last step stays held.
    ScriptStep step{poll_x, poll_y, poll_buttons, -1, 1};
    if (s.next < s.steps.size()) {
        step = s.steps[s.next++];
    } else {
        ++s.idle_polls;
    }
    bool quit = false;
    if (s.idle_polls > IDLE_POLL_LIMIT) {
        // End whatever is waiting: a quit for the waits, presses on the escape point for forms.
        s.exhausted = true;
        quit = true;
        // The parity of idle_polls alternates the button: poll 200001 presses and 200002 releases,
        // so each press is a new one.
        step = {s.escape_x, s.escape_y, s.idle_polls % 2};
    }
    gx_poll_from({step.x, step.y, step.buttons, step.key, 0, quit});
    s.time += step.advance;
    poll_time = s.time;
    ++s.polls;
    return poll_time;
}

// The last child's next holds its parent's index and -1 marks a missing link: object 8 leads back
// to 6.
void link(UiObject& o, int next, int first, int last)
{
    o.next = static_cast<int16_t>(next);
    o.first_child = static_cast<int16_t>(first);
    o.last_child = static_cast<int16_t>(last);
}

void place(UiObject& o, uint8_t type, uint8_t flags, int x, int y, int w, int h, uint8_t colors, uint8_t fill)
{
    o.type = type;
    o.flags = flags;
    o.colors = colors;
    o.font = 0;
    o.frame_mode = 0;
    o.fill = fill;
    o.x = static_cast<int16_t>(x);
    o.y = static_cast<int16_t>(y);
    o.w = static_cast<uint16_t>(w);
    o.h = static_cast<uint16_t>(h);
}

}  // namespace

void start_offscreen_layer()
{
    ui_attach();
    // The static initialiser runs on the first call only; later calls check the stored result
    // again, so a failed start fails them too.
    static const int started = gx_start_offscreen(SCREEN_MODE_640);
    ASSERT_EQ(started, 1);
}

void begin_script(std::vector<ScriptStep> steps, int x, int y)
{
    // Puts each field back to its default, so a test that needs another escape point has to set it
    // after this call.
    input_script = InputScript{};
    input_script.steps = std::move(steps);
    poll_x = static_cast<int16_t>(x);
    poll_y = static_cast<int16_t>(y);
    poll_buttons = 0;
    poll_events = 0;
    poll_time = input_script.time;
    ui_set_poll_function(scripted_poll);
}

void end_script()
{
    ui_set_poll_function(nullptr);
}

std::vector<uint8_t> read_screen()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(screen_form.width) * screen_form.height);
    RasterForm memory{pixels.data(), screen_form.width, screen_form.height};
    // Corners are inclusive, hence width - 1 and height - 1.
    CornerRect all{0, 0, static_cast<int16_t>(screen_form.width - 1), static_cast<int16_t>(screen_form.height - 1)};
    gx_set_clip(0, 0, nullptr);
    gx_copy_raster(0, COPY_REPLACE, CopyRects{all, all}, screen_form, memory);
    return pixels;
}

void paint_screen_pattern()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(screen_form.width) * screen_form.height);
    // Values run from 5 to 11. Neighbours differ by 3 modulo 7 along a row and by 1 down a column,
    // so they are never equal: (2, 1) gives 5 and (3, 1) gives 8.
    for (int y = 0; y < screen_form.height; ++y)
        for (int x = 0; x < screen_form.width; ++x)
            pixels[static_cast<size_t>(y) * screen_form.width + x] = static_cast<uint8_t>(5 + (x * 3 + y) % 7);
    RasterForm memory{pixels.data(), screen_form.width, screen_form.height};
    CornerRect all{0, 0, static_cast<int16_t>(screen_form.width - 1), static_cast<int16_t>(screen_form.height - 1)};
    gx_set_clip(0, 0, nullptr);
    gx_copy_raster(0, COPY_REPLACE, CopyRects{all, all}, memory, screen_form);
}

void build_test_menu(TestMenu& menu, int root_height)
{
    menu = TestMenu{};
    const char* texts[] = {" Desk", " Edit", "  About", "--------", "  A Add", "  X Cut"};
    for (int i = 0; i < 6; ++i)
        std::strcpy(menu.texts[i], texts[i]);
    UiObject* o = menu.objects;
    place(o[0], OT_CLEAR_BOX, 0, 0, 0, 10, root_height, 0x11, 0);
    link(o[0], -1, 1, 5);
    place(o[1], OT_BOX, 0, 0, 0, 10, 11, 0x11, 0);
    link(o[1], 5, 2, 2);
    place(o[2], OT_CLEAR_BOX, 0, 8, 0, 96, 11, 0x11, 0);
    link(o[2], 1, 3, 4);
    place(o[3], OT_MENU_TITLE, 0, 0, 1, 48, 8, 0x11, 0);
    link(o[3], 4, -1, -1);
    place(o[4], OT_MENU_TITLE, 0, 48, 1, 48, 8, 0x11, 0);
    link(o[4], 2, -1, -1);
    place(o[5], OT_CLEAR_BOX, 0, 0, 11, 10, root_height - 11, 0x11, 0);
    link(o[5], 0, 6, 9);
    place(o[6], OT_BOX, UIF_FRAMED, 16, 0, 100, 24, 0x11, 0);
    link(o[6], 9, 7, 8);
    place(o[7], OT_LABEL, 0, 0, 0, 100, 8, 0x11, 0);
    link(o[7], 8, -1, -1);
    place(o[8], OT_LABEL, UIF_GREYED, 0, 8, 100, 8, 0x11, 0);
    link(o[8], 6, -1, -1);
    place(o[9], OT_BOX, UIF_FRAMED, 64, 0, 100, 24, 0x11, 0);
    link(o[9], 5, 10, 11);
    place(o[10], OT_LABEL, 0, 0, 0, 100, 8, 0x11, 0);
    link(o[10], 11, -1, -1);
    place(o[11], OT_LABEL, UIF_LAST, 0, 8, 100, 8, 0x11, 0);
    link(o[11], 9, -1, -1);
    // The strings point into menu.texts, so a copied TestMenu would still refer to the texts of
    // the one it came from.
    o[3].spec.string = menu.texts[0];
    o[4].spec.string = menu.texts[1];
    o[7].spec.string = menu.texts[2];
    o[8].spec.string = menu.texts[3];
    o[10].spec.string = menu.texts[4];
    o[11].spec.string = menu.texts[5];
}
