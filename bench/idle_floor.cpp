// The floor of a waiting program on this library: a window of the editor's
// size (640x480, or the size given, such as 2560x1920 for a scale of 4) in 8
// bits, or in the desktop's own depth with DEPTH 0, keyboard, mouse and timer,
// a white band over the top 48th of the window (where the editor's menu bar
// shows, so that a start-up time reads the same way for both) and a loop that
// only sleeps. Runs until the window is closed, Escape is pressed, or the
// seconds given have passed.
// Usage: idle_floor [SECONDS [WIDTH HEIGHT [DEPTH]]]  (SECONDS 0: no end;
// DEPTH 8 by default, 0 for the desktop's depth)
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
    const int asked_depth = argc > 4 ? std::atoi(argv[4]) : 8;
    if (allegro_init() != 0)
        return 1;
    install_keyboard();
    install_mouse();
    install_timer();
    int depth = asked_depth;
    if (depth == 0)
        depth = desktop_color_depth() != 0 ? desktop_color_depth() : 32;
    set_color_depth(depth);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, width, height, 0, 0) != 0)
        return 1;
    set_close_button_callback(on_close);
    if (depth == 8) {
        RGB white = {63, 63, 63, 0};
        set_color(255, &white);
    }
    clear_to_color(screen, 0);
    rectfill(screen, 0, 0, width - 1, height / 48 - 1, depth == 8 ? 255 : makecol(255, 255, 255));
    show_mouse(screen);
    for (long slept = 0; !close_requested && !key[KEY_ESC] && (seconds == 0 || slept < seconds * 1000); slept += 10)
        rest(10);
    allegro_exit();
    return 0;
}
END_OF_MAIN()
