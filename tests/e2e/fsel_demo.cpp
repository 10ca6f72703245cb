// Runs the file selector: fsel_demo DIRECTORY [MASK [TITLE]] prints
// "ok=N", "path=..." and "name=..." for each run; with "twice" as a fourth
// argument it runs a second time with what the first one returned.
#include <cstdio>
#include <cstring>

#include "gfx/gfx.h"
#include "toolkit/toolkit.h"

int main(int argc, char** argv)
{
    char path[FSEL_PATH_BYTES] = "";
    char name[FSEL_NAME_BYTES] = "*.tlb";
    if (argc > 1)
        std::snprintf(path, sizeof path, "%s", argv[1]);
    if (argc > 2)
        std::snprintf(name, sizeof name, "%s", argv[2]);
    const char* title = argc > 3 ? argv[3] : "Choose a file";
    const int runs = argc > 4 && std::strcmp(argv[4], "twice") == 0 ? 2 : 1;

    ui_attach();
    gx_start(SCREEN_MODE_640);
    gx_set_color(1, RgbTriple{255, 255, 255});
    gx_set_color(0, RgbTriple{0, 0, 0});
    gx_load_palette();
    ui_fsel_set_ext("pcx");
    gx_set_fill_color(0, 4);
    gx_fill_rect(0, CornerRect{0, 0, 639, 479});
    gx_set_fill_color(0, 0);
    std::printf("ready\n");
    std::fflush(stdout);

    for (int run = 0; run < runs; ++run) {
        int16_t ok = -1;
        ui_file_select(path, name, &ok, title);
        std::printf("ok=%d\npath=%s\nname=%s\n", ok, path, name);
        std::fflush(stdout);
        if (gx_quit_requested())
            break;
    }
    gx_stop();
}
