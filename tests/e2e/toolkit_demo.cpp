// Shows two alerts, the input box and the number box over a striped screen,
// printing each answer on stdout. A key starts the dialogs; after the last one
// a key ends the program.
#include <cstdio>
#include <cstring>

#include "gfx/gfx.h"
#include "toolkit/toolkit.h"

namespace {

void paint_background()
{
    for (int stripe = 0; stripe < 480 / 8; ++stripe) {
        gx_set_fill_color(0, 4 + stripe % 4);
        gx_fill_rect(0, CornerRect{0, static_cast<int16_t>(stripe * 8), 639, static_cast<int16_t>(stripe * 8 + 7)});
    }
    gx_set_fill_color(0, 0);
}

void say(const char* what, int value)
{
    std::printf("%s %d\n", what, value);
    std::fflush(stdout);
}

}  // namespace

int main()
{
    ui_attach();
    gx_start(SCREEN_MODE_640);
    gx_set_color(2, RgbTriple{160, 0, 0});      // title words and dialog frames
    gx_set_color(3, RgbTriple{192, 192, 192});  // dialog fill
    gx_set_color(4, RgbTriple{0, 0, 160});
    gx_set_color(5, RgbTriple{0, 128, 0});
    gx_set_color(6, RgbTriple{0, 0, 96});
    gx_set_color(7, RgbTriple{0, 96, 0});
    gx_load_palette();
    paint_background();
    say("ready", 0);
    ui_wait_key();

    say("alert", ui_alert(1, "[1][Morvek toolkit demo|Press a button][OK|Cancel]"));
    say("alert", ui_alert(0, "[2][Three buttons|no default][One|Two|Three]"));

    char name[11] = "abc";
    ui_input_box(10, "Name", name, "Your name");
    std::printf("input %s\n", name);
    std::fflush(stdout);
    say("number", ui_input_number(2, "Frame", 7, "Copy Frame"));

    say("done", ui_form_save_depth());
    ui_wait_key();
    gx_stop();
}
