/* libFuzzer target: the game reader, reader/tlb.h, on any bytes. tlb_open
   must take exactly what the editor's core takes; whatever it takes must
   give frame info, decode as the core decodes (at a pitch of its width and
   wider), and draw on a chunky and a planar screen without a fault; the two
   screens must then agree, and every other build of the reader (its AVX2
   loops where the processor has them, its SSE2 loops, its plain C loops)
   must write every byte this build writes. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#include "fuzz/fuzz_reader.h"

#define SCREEN_W 301 /* no multiple of 4; wide enough for rows of the widest steps */
#define SCREEN_H 29
#define PLANE_PITCH 77
#define MAX_DECODED (1 << 22) /* larger frames are drawn only: a fuzz run has little memory */

static unsigned char screen[SCREEN_H][SCREEN_W];
static unsigned char planes[4][SCREEN_H][PLANE_PITCH];
static unsigned char other_screen[SCREEN_H][SCREEN_W];
static unsigned char other_planes[4][SCREEN_H][PLANE_PITCH];

/* True when the planes hold what the chunky screen holds. */
static int screens_agree(void)
{
    int x, y;
    for (y = 0; y < SCREEN_H; ++y)
        for (x = 0; x < SCREEN_W; ++x)
            if (planes[x % 4][y][x / 4] != screen[y][x])
                return 0;
    return 1;
}

/* Draws frame index at (x, y) on the screens with build's tlb_blit. */
static int draw_on(int (*blit)(const tlb_library*, int, const tlb_screen*, int, int, int), const tlb_library* lib,
                   int index, int x, int y, int transparent, unsigned char (*chunky)[SCREEN_W],
                   unsigned char (*plane_buffers)[SCREEN_H][PLANE_PITCH])
{
    unsigned char* rows[4];
    tlb_screen on_chunky, on_planes;
    int p;
    for (p = 0; p < 4; ++p)
        rows[p] = plane_buffers[p][0];
    memset(chunky, 7, sizeof screen);
    memset(plane_buffers, 7, sizeof planes);
    on_chunky = tlb_chunky_screen(chunky[0], SCREEN_W, SCREEN_H, SCREEN_W);
    on_planes = tlb_planar_screen(rows, SCREEN_W, SCREEN_H, PLANE_PITCH);
    return blit(lib, index, &on_chunky, x, y, transparent) != 0 || blit(lib, index, &on_planes, x, y, transparent) != 0;
}

/* The other builds that run here: the AVX2 one only where the processor has it. */
static int other_builds(const fuzz_build** builds)
{
    int count = 0;
    builds[count++] = &portable_build;
    builds[count++] = &sse2_build;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (__builtin_cpu_supports("avx2"))
        builds[count++] = &avx2_build;
#endif
    return count;
}

static void draw_with_every_build(const tlb_library* lib, int index, int x, int y, int transparent)
{
    const fuzz_build* builds[3];
    unsigned char* rows[4];
    int p, b, count = other_builds(builds);
    if (draw_on(tlb_blit, lib, index, x, y, transparent, screen, planes) || !screens_agree())
        abort();
    for (b = 0; b < count; ++b)
        if (draw_on(builds[b]->blit, lib, index, x, y, transparent, other_screen, other_planes) ||
            memcmp(screen, other_screen, sizeof screen) != 0 || memcmp(planes, other_planes, sizeof planes) != 0)
            abort();
    /* the issued calls draw as tlb_blit does */
    for (p = 0; p < 4; ++p)
        rows[p] = other_planes[p][0];
    memset(other_screen, 7, sizeof other_screen);
    memset(other_planes, 7, sizeof other_planes);
    if (tlb_draw(lib, index, other_screen[0], SCREEN_W, SCREEN_H, SCREEN_W, x, y, transparent) != 0 ||
        tlb_draw_planar(lib, index, rows, PLANE_PITCH, SCREEN_W, SCREEN_H, x, y, transparent) != 0 ||
        memcmp(screen, other_screen, sizeof screen) != 0 || memcmp(planes, other_planes, sizeof planes) != 0)
        abort();
}

/* Decodes with every build, at a pitch of the frame's width (packed rows)
   and at one wider. */
static void decode_with_every_build(const tlb_library* lib, int index, const tlb_frame* frame)
{
    size_t size = (size_t)frame->width * frame->height, wide = size + frame->height;
    unsigned char* pixels = malloc(wide);
    unsigned char* other = malloc(wide);
    const fuzz_build* builds[3];
    int b, pitch, count = other_builds(builds);
    for (pitch = frame->width; pixels && other && pitch <= frame->width + 1; ++pitch) {
        memset(pixels, 0xEE, wide);
        if (tlb_decode(lib, index, pixels, pitch) != 0)
            abort();
        for (b = 0; b < count; ++b) {
            memset(other, 0xEE, wide);
            if (builds[b]->decode(lib, index, other, pitch) != 0 || memcmp(pixels, other, wide) != 0)
                abort();
        }
    }
    free(pixels);
    free(other);
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tlb_library lib;
    unsigned char palette[256][3];
    int index, event, opened = tlb_open(&lib, data, size) == 0;
    if (!core_agrees(data, size, &lib, opened, MAX_DECODED))
        abort();
    if (!opened)
        return 0;
    for (index = 0; index < tlb_frame_count(&lib); ++index) {
        tlb_frame frame;
        if (tlb_frame_info(&lib, index, &frame) != 0)
            abort();
        if (frame.width * frame.height <= MAX_DECODED && frame.width * frame.height > 0)
            decode_with_every_build(&lib, index, &frame);
        draw_with_every_build(&lib, index, frame.x_disp + 3, frame.y_disp - 2, index & 1);
        draw_with_every_build(&lib, index, frame.x_disp - frame.width / 2, frame.y_disp + SCREEN_H - 5, 1);
        draw_with_every_build(&lib, index, frame.x_disp - 1, frame.y_disp, 0);
    }
    memset(palette, 0, sizeof palette);
    for (event = 0; event < 64; ++event)
        tlb_cycle_tick(&lib, palette, event);
    return 0;
}
