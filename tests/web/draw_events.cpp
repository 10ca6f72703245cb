// What the native reader draws at given timer events, played as its README
// plays a library: every event turns the ranges due, every 128th shows the
// next frame over the first, both at the base frame's hot spot on a screen of
// the base frame's size. The web tests hold the wasm player's pictures
// against these.
//
//     draw_events LIB EVENT...
//
// Writes "WIDTH HEIGHT\n", then for each event (in the order given; an
// earlier one plays again from event 0) WIDTH x HEIGHT pixels of 8-bit RGBA,
// colour 0 transparent (0, 0, 0, 0). A library the reader refuses: its reason
// on standard error, exit status 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

namespace {

struct Play {
    const tlb_library* lib;
    unsigned char palette[256][3];
    int frame;
    int event;
};

void start(Play& play, const tlb_library& lib)
{
    int first, count;
    const unsigned char* rgb;
    play.lib = &lib;
    std::memset(play.palette, 0, sizeof play.palette);
    tlb_colors(&lib, &first, &count, &rgb);
    if (count > 0)
        std::memcpy(play.palette[first], rgb, 3 * static_cast<size_t>(count));
    play.frame = 1;
    play.event = 0;
}

// The README's loop, one timer event.
void next_event(Play& play)
{
    tlb_cycle_tick(play.lib, play.palette, ++play.event);
    if (play.event % 128 == 0)
        play.frame = play.frame + 1 < tlb_frame_count(play.lib) ? play.frame + 1 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_events LIB EVENT...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    tlb_library lib;
    const int result = tlb_open(&lib, bytes.data(), bytes.size());
    if (result != 0) {
        std::fprintf(stderr, "%s\n", tlb_error_text(result));
        return 1;
    }
    tlb_frame base{};
    if (tlb_frame_count(&lib) > 0)
        tlb_frame_info(&lib, 0, &base);
    std::vector<unsigned char> pixels(static_cast<size_t>(base.width) * base.height);
    tlb_screen screen = tlb_chunky_screen(pixels.data(), base.width, base.height, base.width);
    std::printf("%d %d\n", base.width, base.height);
    Play play;
    start(play, lib);
    std::vector<unsigned char> rgba(4 * pixels.size());
    for (int k = 2; k < argc; k++) {
        const int event = std::atoi(argv[k]);
        if (event < play.event)
            start(play, lib);
        while (play.event < event)
            next_event(play);
        tlb_blit(&lib, 0, &screen, base.x_disp, base.y_disp, 0);
        tlb_blit(&lib, play.frame, &screen, base.x_disp, base.y_disp, 1);
        for (size_t i = 0; i < pixels.size(); i++) {
            const unsigned char* color = play.palette[pixels[i]];
            const bool hole = pixels[i] == 0;
            rgba[4 * i] = hole ? 0 : color[0];
            rgba[4 * i + 1] = hole ? 0 : color[1];
            rgba[4 * i + 2] = hole ? 0 : color[2];
            rgba[4 * i + 3] = hole ? 0 : 255;
        }
        if (!rgba.empty())
            std::fwrite(rgba.data(), 1, rgba.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
