// The floor of a waiting program on this library: an 8-bit window of the
// editor's size (640x480, or the size given, such as 1280x960 for a scale of
// 2), keyboard, mouse and timer, and a loop that only sleeps. Runs until the
// window is closed, Escape is pressed, or the seconds given have passed.
// Usage: idle_floor [SECONDS [WIDTH HEIGHT]]  (SECONDS 0: no end)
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
    const int width = argc > 3 ? std::atoi(argv[2]) : 640;
    const int height = argc > 3 ? std::atoi(argv[3]) : 480;
    if (allegro_init() != 0)
        return 1;
    install_keyboard();
    install_mouse();
    install_timer();
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, width, height, 0, 0) != 0)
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
