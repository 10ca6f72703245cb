/* The reader built as plain C99: opens a library and runs every call on
   each frame, at places cut by every edge of the screens, opaque and
   transparent. Prints the verdict and a hash of every byte the calls wrote,
   so that builds of the reader (SSE2 or plain loops, static or not) can be
   held against each other; exits 0 when every call succeeds. */
#include <stdio.h>
#include <string.h>

#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#define SCREEN_W 317 /* no multiple of 4 */
#define SCREEN_H 203
#define PLANE_PITCH 81

static unsigned char file[1 << 20];
static unsigned char pixels[1020 * 400 + 64];
#define PITCH (SCREEN_W + 3)

static unsigned char screen[SCREEN_H * PITCH];
static unsigned char planes[4][SCREEN_H * PLANE_PITCH];

static unsigned long hash_bytes(unsigned long hash, const unsigned char* bytes, size_t size)
{
    size_t i;
    for (i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619UL & 0xFFFFFFFFUL;
    return hash;
}

/* Screens with a pattern that has no 0, drawn on at (x, y) both ways. */
static int draw_both(const tlb_library* lib, int index, int x, int y, int transparent, unsigned long* hash)
{
    unsigned char* plane_rows[4];
    tlb_screen planar;
    int i, result;
    for (i = 0; i < 4; ++i)
        plane_rows[i] = planes[i];
    for (i = 0; i < (int)sizeof screen; ++i)
        screen[i] = (unsigned char)(1 + i % 251);
    for (i = 0; i < 4 * (int)sizeof planes[0]; ++i)
        planes[i & 3][i >> 2] = (unsigned char)(1 + i % 241);
    planar = tlb_planar_screen(plane_rows, SCREEN_W, SCREEN_H, PLANE_PITCH);
    result = tlb_draw(lib, index, screen, SCREEN_W, SCREEN_H, PITCH, x, y, transparent);
    if (result == 0)
        result = tlb_blit(lib, index, &planar, x, y, transparent);
    *hash = hash_bytes(*hash, screen, sizeof screen);
    for (i = 0; i < 4; ++i)
        *hash = hash_bytes(*hash, planes[i], sizeof planes[i]);
    return result;
}

static int check_frame(const tlb_library* lib, int index, unsigned long* hash)
{
    static const int places[][2] = {{0, 0}, {-3, -2}, {-1, 5}, {-6, 0}, {-7, 1}, {2, -9}, {290, 190}, {301, 3}};
    tlb_frame frame;
    int result = tlb_frame_info(lib, index, &frame), i, transparent;
    if (result == 0 && frame.width * frame.height <= 1020 * 400) {
        memset(pixels, 0xEE, sizeof pixels);
        result = tlb_decode(lib, index, pixels, frame.width + 3);
        *hash = hash_bytes(*hash, pixels, sizeof pixels);
    }
    for (i = 0; result == 0 && i < (int)(sizeof places / sizeof places[0]); ++i)
        for (transparent = 0; result == 0 && transparent < 2; ++transparent)
            result = draw_both(lib, index, frame.x_disp + places[i][0], frame.y_disp + places[i][1], transparent, hash);
    return result;
}

int main(int argc, char** argv)
{
    unsigned char palette[256][3];
    unsigned long hash = 2166136261UL;
    int result = 0, arg, i, event;
    if (argc < 2) {
        fprintf(stderr, "usage: c99_check LIB...\n");
        return 2;
    }
    for (arg = 1; arg < argc; ++arg) {
        FILE* in = fopen(argv[arg], "rb");
        size_t size = in ? fread(file, 1, sizeof file, in) : 0;
        tlb_library lib;
        if (in)
            fclose(in);
        result = tlb_open(&lib, file, size);
        for (i = 0; result == 0 && i < tlb_frame_count(&lib); ++i)
            result = check_frame(&lib, i, &hash);
        memset(palette, 0, sizeof palette);
        for (event = 0; result == 0 && event < 100; ++event)
            tlb_cycle_tick(&lib, palette, event);
        hash = hash_bytes(hash, palette[0], sizeof palette);
        printf("%s: %d frames: %s\n", argv[arg], tlb_frame_count(&lib), tlb_error_text(result));
        if (result != 0)
            return 1;
    }
    printf("hash %08lx\n", hash);
    return 0;
}
