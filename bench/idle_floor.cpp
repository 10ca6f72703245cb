// The floor of a waiting program on this library: the same 640x480 8-bit
// screen, keyboard, mouse and timer as the editor, and a loop that only sleeps.
// Runs until the window is closed, Escape is pressed, or the seconds given
// as its argument have passed.
#include <allegro.h>

#include <cstdlib>

static volatile int close_requested = 0;

static void on_close()
{
    close_requested = 1;
}

int main(int argc, char** argv)
{
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (allegro_init() != 0)
        return 1;
    install_keyboard();
    install_mouse();
    install_timer();
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
        return 1;
    set_close_button_callback(on_close);
    clear_to_color(screen, 0);
    show_mouse(screen);
    for (long slept = 0; !close_requested && !key[KEY_ESC] && (seconds == 0 || slept < seconds * 1000); slept += 10)
        rest(10);
    allegro_exit();
    return 0;
}
END_OF_MAIN()
