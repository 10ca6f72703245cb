/* The reader's draw of a library's frames into the base frame's box, as the
   web player draws them, built both natively and as wasm from this one file
   so that bench/measure_web.py can time the same draws both ways.
   Natively:  web_draw LIB REPS  prints "INDEX METHOD TRANSPARENT NANOSECONDS
   SUM" a line: an opaque draw of the frame, then one over what the box holds
   (transparent); SUM, of the box's bytes, is the same wherever the draws are.
   As wasm: web_reserve, web_open and web_draw, timed by the caller. */
#define TLB_IMPLEMENTATION
#define TLB_STATIC
#include "reader/tlb.h"

#include <string.h>

#ifdef __wasm__
#define WEB_EXPORT(name) __attribute__((export_name(#name)))
extern unsigned char __heap_base;
#else
#define WEB_EXPORT(name)
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#endif

static tlb_library library;
static tlb_frame base;
static unsigned char* bytes;
static unsigned char* pixels;

static unsigned char* heap(size_t size)
{
#ifdef __wasm__
    size_t start = ((size_t)&__heap_base + 15) & ~(size_t)15, have = __builtin_wasm_memory_size(0) * 65536;
    if (start + size > have && __builtin_wasm_memory_grow(0, (start + size - have + 65535) / 65536) == (size_t)-1)
        return NULL;
    return (unsigned char*)start;
#else
    return malloc(size);
#endif
}

/* Room for a file of size bytes and its box of up to 1020 x 32767 pixels. */
WEB_EXPORT(web_reserve) unsigned char* web_reserve(size_t size)
{
    bytes = heap(size + 1020u * 32767u + 16);
    pixels = bytes ? bytes + ((size + 15) & ~(size_t)15) : NULL;
    return bytes;
}

/* The frame count, or a TLB_E_* code. */
WEB_EXPORT(web_open) int web_open(size_t size)
{
    int result = tlb_open(&library, bytes, size);
    if (result != 0)
        return result;
    return tlb_frame_info(&library, 0, &base) == 0 ? library.frame_count : TLB_E_FRAME;
}

WEB_EXPORT(web_method) int web_method(int index)
{
    tlb_frame frame;
    return tlb_frame_info(&library, index, &frame) == 0 ? frame.method : 0;
}

/* Draws frame index reps times at the base frame's hot spot; a sum of the
   box's bytes, so that no draw is left out. */
WEB_EXPORT(web_draw) unsigned web_draw(int index, int reps, int transparent)
{
    tlb_screen box = tlb_chunky_screen(pixels, base.width, base.height, base.width);
    unsigned sum = 0;
    int r;
    size_t k;
    for (r = 0; r < reps; ++r) {
        tlb_blit(&library, index, &box, base.x_disp, base.y_disp, transparent);
        sum += pixels[(size_t)r % ((size_t)base.width * base.height)];
    }
    for (k = 0; k < (size_t)base.width * base.height; ++k)
        sum += pixels[k];
    return sum;
}

#ifndef __wasm__
static double seconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    FILE* file = argc == 3 ? fopen(argv[1], "rb") : NULL;
    long size;
    int count, index, transparent, reps = argc == 3 ? atoi(argv[2]) : 0;
    unsigned sum = 0;
    if (!file || reps < 1) {
        fprintf(stderr, "usage: web_draw LIB REPS\n");
        return 2;
    }
    fseek(file, 0, SEEK_END);
    size = ftell(file);
    rewind(file);
    if (!web_reserve((size_t)size) || fread(bytes, 1, (size_t)size, file) != (size_t)size)
        return 1;
    fclose(file);
    count = web_open((size_t)size);
    if (count < 0) {
        fprintf(stderr, "%s\n", tlb_error_text(count));
        return 1;
    }
    for (index = 0; index < count; ++index)
        for (transparent = 0; transparent < 2; ++transparent) {
            double best = 1e9;
            int round;
            sum = 0;
            for (round = 0; round < 5; ++round) {
                double start = seconds(), elapsed;
                sum += web_draw(index, reps, transparent);
                elapsed = seconds() - start;
                best = elapsed < best ? elapsed : best;
            }
            printf("%d %d %d %.1f %u\n", index, web_method(index), transparent, best / reps * 1e9, sum);
        }
    return 0;
}
#endif
