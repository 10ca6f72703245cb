/* tlb.wasm: the game reader (reader/tlb.h) built for the web, with the play
   state of one library as the reader's README plays it: every timer event
   turns the ranges due, every 128th shows the next frame over the first. The
   picture is the base frame's box (frame 1's size, every frame drawn at its
   hot spot and clipped to it) as 8-bit RGBA, colour 0 transparent.
   tlb-player.js drives it: tlbw_reserve, a copy of the file's bytes there,
   tlbw_open, then tlbw_seek and tlbw_pixels. Memory grows only in
   tlbw_reserve and tlbw_open, never while a library plays. */
#define TLB_IMPLEMENTATION
#define TLB_STATIC
#include "reader/tlb.h"

#include <stdint.h>
#include <string.h>

#define TLBW_EXPORT(name) __attribute__((export_name(#name)))

#define TLBW_PAGE_BYTES 65536u
#define TLBW_MAX_LIBRARY_BYTES (256u << 20) /* as the native tools refuse */
#define TLBW_STEP_EVERY 128u                /* a frame step every 128th timer event */
#define TLBW_COUNTER_EVENTS 65536u          /* the reader's 16-bit counter comes round */
#define TLBW_E_MEMORY -100                  /* the library and its picture do not fit */

/* Where the linker ends static data and the stack; the heap starts here. */
extern unsigned char __heap_base;

/* [SECTION] The play state: one library at a time */

static tlb_library library;                /* reads heap_start() */
static size_t reserved;                    /* bytes tlbw_reserve made room for */
static tlb_screen box;                     /* the base frame's box, one byte a pixel */
static unsigned char* box_rgba;            /* the box as RGBA, 4 bytes a pixel */
static int hot_x, hot_y;                   /* where frames are drawn in the box: the base frame's hot spot */
static unsigned char start_colors[256][3]; /* library colours at their hardware indexes, the rest black */
static unsigned char colors[256][3];       /* the hardware colours at event */
static uint64_t event;                     /* timer events played */
static int drawn = -1;                     /* frame drawn over the first in box, -1 for none yet */
static unsigned char round_order[256];     /* a whole round of the counter moves colour round_order[i] to i */
static int round_known;                    /* round_order is worked out for this library */
static int frame_fields[6];                /* tlbw_frame's answer */

static size_t round_up(size_t size)
{
    return (size + 15) & ~(size_t)15;
}

static unsigned char* heap_start(void)
{
    return (unsigned char*)round_up((size_t)&__heap_base);
}

/* Grows the memory to reach at least address end; 0 when it cannot. */
static int reach(size_t end)
{
    size_t have = __builtin_wasm_memory_size(0) * TLBW_PAGE_BYTES;
    if (end <= have)
        return 1;
    return __builtin_wasm_memory_grow(0, (end - have + TLBW_PAGE_BYTES - 1) / TLBW_PAGE_BYTES) != (size_t)-1;
}

static void close_library(void)
{
    memset(&library, 0, sizeof library);
    memset(&box, 0, sizeof box);
    box_rgba = NULL;
    hot_x = hot_y = 0;
    round_known = 0;
    drawn = -1;
}

/* Event 0: the library's colours as stored, frame 2 next to be shown over the first. */
static void rewind_play(void)
{
    memcpy(colors, start_colors, sizeof colors);
    event = 0;
}

/* [SECTION] Whole rounds of the counter */

/* The colour moves of one whole round (events 1 to 65536), found by playing
   the round on colours that name their own first places. */
static void find_round_order(void)
{
    unsigned char places[256][3];
    unsigned e;
    int i;
    memset(places, 0, sizeof places);
    for (i = 0; i < 256; ++i)
        places[i][0] = (unsigned char)i;
    for (e = 1; e <= TLBW_COUNTER_EVENTS; ++e)
        tlb_cycle_tick(&library, places, (int)(e & 0xFFFF));
    for (i = 0; i < 256; ++i)
        round_order[i] = places[i][0];
    round_known = 1;
}

/* into[i] = first[second[i]]: first's moves, then second's. */
static void compose(unsigned char into[256], const unsigned char first[256], const unsigned char second[256])
{
    unsigned char result[256];
    int i;
    for (i = 0; i < 256; ++i)
        result[i] = first[second[i]];
    memcpy(into, result, sizeof result);
}

/* The colours after `rounds` whole rounds from event 0: round_order taken
   rounds times, by squaring. */
static void play_rounds(uint64_t rounds)
{
    unsigned char order[256], power[256];
    int i;
    if (!round_known)
        find_round_order();
    for (i = 0; i < 256; ++i)
        order[i] = (unsigned char)i;
    memcpy(power, round_order, sizeof power);
    for (; rounds > 0; rounds >>= 1) {
        if (rounds & 1)
            compose(order, order, power);
        compose(power, power, power);
    }
    for (i = 0; i < 256; ++i)
        memcpy(colors[i], start_colors[order[i]], 3);
}

/* [SECTION] Drawing */

/* The frame shown over the first after `events` events: 1 at first, then
   the next on every 128th event, back to 1 after the last. */
static int frame_at(uint64_t events)
{
    uint64_t steps = events / TLBW_STEP_EVERY;
    int count = tlb_frame_count(&library);
    return count >= 2 ? 1 + (int)(steps % (uint64_t)(count - 1)) : 1;
}

/* The box at the current event: the first frame, the frame over it (0
   pixels leave the first frame's), then every pixel in its colour, 0
   transparent. */
static void draw(int frame)
{
    uint32_t rgba[256];
    size_t k, pixels = (size_t)box.width * box.height;
    int i;
    if (frame != drawn) {
        tlb_blit(&library, 0, &box, hot_x, hot_y, 0);
        tlb_blit(&library, frame, &box, hot_x, hot_y, 1); /* none in a library of one frame */
        drawn = frame;
    }
    for (i = 0; i < 256; ++i)
        rgba[i] = colors[i][0] | (uint32_t)colors[i][1] << 8 | (uint32_t)colors[i][2] << 16 | 0xFF000000u;
    rgba[0] = 0;
    for (k = 0; k < pixels; ++k)
        memcpy(box_rgba + 4 * k, &rgba[box.pixels[k]], 4);
}

/* [SECTION] The interface */

/* Closes the library and makes room for size bytes of a file at the address
   returned; 0 past 256 MiB or when the memory cannot grow. */
TLBW_EXPORT(tlbw_reserve) unsigned char* tlbw_reserve(size_t size)
{
    close_library();
    reserved = 0;
    if (size > TLBW_MAX_LIBRARY_BYTES || !reach((size_t)heap_start() + size))
        return NULL;
    reserved = size;
    return heap_start();
}

/* Opens the size bytes copied where tlbw_reserve said and shows event 0:
   0, a TLB_E_* code of the reader's or TLBW_E_MEMORY. */
TLBW_EXPORT(tlbw_open) int tlbw_open(size_t size)
{
    tlb_frame base;
    const unsigned char* rgb;
    unsigned char* pixels;
    int first, count, result;
    size_t area;
    close_library();
    if (size > reserved)
        return TLB_E_ARGUMENT;
    result = tlb_open(&library, heap_start(), size);
    if (result != 0)
        return result;
    memset(&base, 0, sizeof base);
    if (library.frame_count > 0)
        tlb_frame_info(&library, 0, &base);
    area = (size_t)base.width * base.height;
    pixels = heap_start() + round_up(size);
    if (!reach((size_t)pixels + round_up(area) + 4 * area)) {
        close_library();
        return TLBW_E_MEMORY;
    }
    box = tlb_chunky_screen(pixels, base.width, base.height, base.width);
    box_rgba = pixels + round_up(area);
    hot_x = base.x_disp;
    hot_y = base.y_disp;
    memset(start_colors, 0, sizeof start_colors);
    tlb_colors(&library, &first, &count, &rgb);
    if (count > 0)
        memcpy(start_colors[first], rgb, 3 * (size_t)count);
    rewind_play();
    draw(frame_at(0));
    return 0;
}

/* Plays on (or from event 0 again) to timer event `at`, a whole number from 0
   to 2^53 - 1, and draws the box; returns the frame shown over the first. */
TLBW_EXPORT(tlbw_seek) int tlbw_seek(double at)
{
    uint64_t target, rounds;
    if (!(at >= 0 && at <= 9007199254740991.0))
        return drawn; /* tlb-player.js lets no other through */
    target = (uint64_t)at;
    rounds = target / TLBW_COUNTER_EVENTS;
    if (target < event)
        rewind_play();
    if (rounds > event / TLBW_COUNTER_EVENTS) {
        play_rounds(rounds);
        event = rounds * TLBW_COUNTER_EVENTS;
    }
    while (event < target) {
        ++event;
        tlb_cycle_tick(&library, colors, (int)(event & 0xFFFF));
    }
    draw(frame_at(event));
    return drawn;
}

/* The box as RGBA, width x height x 4 bytes, row after row. */
TLBW_EXPORT(tlbw_pixels) const unsigned char* tlbw_pixels(void)
{
    return box_rgba;
}

TLBW_EXPORT(tlbw_width) int tlbw_width(void)
{
    return box.width;
}

TLBW_EXPORT(tlbw_height) int tlbw_height(void)
{
    return box.height;
}

TLBW_EXPORT(tlbw_frame_count) int tlbw_frame_count(void)
{
    return tlb_frame_count(&library);
}

/* Width, height, x_disp, y_disp, method and shown of frame index (a
   reference resolved), as six ints at the address returned; 0 for no frame. */
TLBW_EXPORT(tlbw_frame) const int* tlbw_frame(int index)
{
    tlb_frame frame;
    if (tlb_frame_info(&library, index, &frame) != 0)
        return NULL;
    frame_fields[0] = frame.width;
    frame_fields[1] = frame.height;
    frame_fields[2] = frame.x_disp;
    frame_fields[3] = frame.y_disp;
    frame_fields[4] = frame.method;
    frame_fields[5] = frame.shown;
    return frame_fields;
}

TLBW_EXPORT(tlbw_palette_start) int tlbw_palette_start(void)
{
    return library.palette_start;
}

TLBW_EXPORT(tlbw_color_count) int tlbw_color_count(void)
{
    return library.color_count;
}

/* color_count x red, green, blue, in the file's bytes. */
TLBW_EXPORT(tlbw_colors) const unsigned char* tlbw_colors(void)
{
    return library.colors;
}

TLBW_EXPORT(tlbw_range_count) int tlbw_range_count(void)
{
    return library.range_count;
}

/* range_count x direction, period, first colour, length, as stored. */
TLBW_EXPORT(tlbw_ranges) const unsigned char* tlbw_ranges(void)
{
    return library.ranges;
}

/* The reader's text for a result, or this module's own; a C string. */
TLBW_EXPORT(tlbw_error_text) const char* tlbw_error_text(int code)
{
    return code == TLBW_E_MEMORY ? "not enough memory" : tlb_error_text(code);
}
