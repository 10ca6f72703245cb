// The anchors of bench/measure_animation.py on SDL2, written as a good SDL2
// game of this kind is: a window of the editor's size (640x480 times the
// scale), an 8-bit screen of 640x480 in memory, the software renderer over the
// window's own framebuffer (no accelerated framebuffer), and a streaming
// texture the screen is converted into before each present.
//
//   busy  the busy library's work: a 192x160 picture of rings in 48 colours,
//         three ranges of 16 of them turned every 10 ms, the picture changed
//         every 1.28 s, 50 presents a second
//   rest  a window that shows its picture once and then only waits, with the
//         10 ms timeout of a game's 100 Hz timer
//
// Usage: sdl_anchor busy|rest SCALE [SECONDS]  (SECONDS 0 or none: until the
// window is closed or Escape is pressed)
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int FRAME_WIDTH = 192, FRAME_HEIGHT = 160, FRAMES = 8;
constexpr int FIRST_COLOR = 208, RANGE_LENGTH = 16, RANGES = 3;
constexpr int WHITE = FIRST_COLOR - 1;           // the menu bar's band
constexpr int FRAME_LEFT = 224, FRAME_TOP = 40;  // where the editor shows the preview's frame, about
constexpr Uint64 TICK_MS = 10, PRESENT_MS = 20, FRAME_MS = 1280;

struct Anchor {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;  // the screen in the window's format, streamed
    SDL_Surface* screen;   // 8-bit, with the palette the ranges turn in
    SDL_Color colors[256];
};

// The rings of bench/measure_animation.py's busy library: their centre moves
// with the frame, and each band of rings walks through one range.
void draw_frame(SDL_Surface* screen, int frame)
{
    const double cx = FRAME_WIDTH / 2.0 + 40 * std::cos(frame * M_PI / 4);
    const double cy = FRAME_HEIGHT / 2.0 + 30 * std::sin(frame * M_PI / 4);
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        Uint8* row = static_cast<Uint8*>(screen->pixels) + (FRAME_TOP + y) * screen->pitch + FRAME_LEFT;
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            const double distance = std::hypot(x - cx, y - cy);
            const int band = static_cast<int>(distance / 24) % RANGES;
            row[x] = static_cast<Uint8>(FIRST_COLOR + band * RANGE_LENGTH + static_cast<int>(distance / 1.5) % 16);
        }
    }
}

void set_colors(Anchor& anchor)
{
    for (int k = 0; k < 256; ++k)
        anchor.colors[k] = {0, 0, 0, 255};
    anchor.colors[WHITE] = {255, 255, 255, 255};
    for (int k = 0; k < RANGES * RANGE_LENGTH; ++k) {
        const double hue = 2 * M_PI * k / RANGE_LENGTH + k / RANGE_LENGTH;
        anchor.colors[FIRST_COLOR + k] = {static_cast<Uint8>(130 + 120 * std::sin(hue)),
                                          static_cast<Uint8>(130 + 120 * std::sin(hue + 2.1)),
                                          static_cast<Uint8>(130 + 120 * std::sin(hue + 4.2)), 255};
    }
    SDL_SetPaletteColors(anchor.screen->format->palette, anchor.colors, 0, 256);
}

void turn_ranges(Anchor& anchor)
{
    for (int range = 0; range < RANGES; ++range) {
        SDL_Color* first = anchor.colors + FIRST_COLOR + range * RANGE_LENGTH;
        const SDL_Color last = first[RANGE_LENGTH - 1];
        std::memmove(first + 1, first, (RANGE_LENGTH - 1) * sizeof *first);
        first[0] = last;
    }
    SDL_SetPaletteColors(anchor.screen->format->palette, anchor.colors + FIRST_COLOR, FIRST_COLOR,
                         RANGES * RANGE_LENGTH);
}

// The whole screen into the texture, the texture over the whole window.
bool present(Anchor& anchor)
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(anchor.texture, nullptr, &pixels, &pitch) != 0)
        return false;
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, WIDTH, HEIGHT, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    const bool copied = target && SDL_BlitSurface(anchor.screen, nullptr, target, nullptr) == 0;
    SDL_FreeSurface(target);
    SDL_UnlockTexture(anchor.texture);
    SDL_RenderCopy(anchor.renderer, anchor.texture, nullptr, nullptr);
    SDL_RenderPresent(anchor.renderer);
    return copied;
}

bool open(Anchor& anchor, int scale)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
        return false;
    anchor.window = SDL_CreateWindow("sdl_anchor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH * scale,
                                     HEIGHT * scale, 0);
    if (!anchor.window)
        return false;
    anchor.renderer = SDL_CreateRenderer(anchor.window, -1, SDL_RENDERER_SOFTWARE);
    if (!anchor.renderer)
        return false;
    anchor.texture =
        SDL_CreateTexture(anchor.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT);
    anchor.screen = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 8, SDL_PIXELFORMAT_INDEX8);
    if (!anchor.texture || !anchor.screen)
        return false;
    set_colors(anchor);
    SDL_FillRect(anchor.screen, nullptr, 0);
    const SDL_Rect band = {0, 0, WIDTH, HEIGHT / 48};
    SDL_FillRect(anchor.screen, &band, WHITE);
    return true;
}

// False once the window was closed or Escape pressed.
bool take_events(const SDL_Event& first)
{
    SDL_Event event = first;
    do {
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
            return false;
    } while (SDL_PollEvent(&event));
    return true;
}

// Waits for events until the deadline; false once asked to end.
bool wait_until(Uint64 deadline)
{
    for (Uint64 now = SDL_GetTicks64(); now < deadline; now = SDL_GetTicks64()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(deadline - now)) && !take_events(event))
            return false;
    }
    return true;
}

void run_busy(Anchor& anchor, Uint64 end)
{
    int frame = 0;
    draw_frame(anchor.screen, frame);
    present(anchor);
    const Uint64 start = SDL_GetTicks64();
    Uint64 next_tick = start + TICK_MS, next_present = start + PRESENT_MS, next_frame = start + FRAME_MS;
    while ((end == 0 || next_tick < end) && wait_until(next_tick)) {
        turn_ranges(anchor);
        next_tick += TICK_MS;
        if (next_tick >= next_frame) {
            frame = (frame + 1) % FRAMES;
            draw_frame(anchor.screen, frame);
            next_frame += FRAME_MS;
        }
        if (next_tick >= next_present) {
            present(anchor);
            next_present += PRESENT_MS;
        }
    }
}

void run_rest(Anchor& anchor, Uint64 end)
{
    present(anchor);
    for (Uint64 next = SDL_GetTicks64() + TICK_MS; (end == 0 || next < end) && wait_until(next); next += TICK_MS) {
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool busy = argc > 1 && std::strcmp(argv[1], "busy") == 0;
    const bool rest = argc > 1 && std::strcmp(argv[1], "rest") == 0;
    const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
    const long seconds = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;
    if ((!busy && !rest) || scale < 1 || scale > 8 || seconds < 0) {
        std::fputs("usage: sdl_anchor busy|rest SCALE [SECONDS]\n", stderr);
        return 2;
    }
    Anchor anchor = {};
    if (!open(anchor, scale)) {
        std::fprintf(stderr, "sdl_anchor: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 end = seconds > 0 ? SDL_GetTicks64() + static_cast<Uint64>(seconds) * 1000 : 0;
    if (busy)
        run_busy(anchor, end);
    else
        run_rest(anchor, end);
    SDL_Quit();
    return 0;
}
