/* libFuzzer target: the game reader, reader/tlb.h, on any bytes. Whatever
   tlb_open takes must give frame info, decode, and draw on a chunky and a
   planar screen without a fault; the two screens must then agree. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#define SCREEN_W 45 /* no multiple of 4 */
#define SCREEN_H 29
#define PLANE_PITCH 12
#define MAX_DECODED (1 << 22) /* larger frames are drawn only: a fuzz run has little memory */

static unsigned char screen[SCREEN_H][SCREEN_W];
static unsigned char planes[4][SCREEN_H][PLANE_PITCH];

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

static void draw_both(const tlb_library* lib, int index, int x, int y, int transparent)
{
    unsigned char* rows[4];
    int p;
    for (p = 0; p < 4; ++p)
        rows[p] = planes[p][0];
    memset(screen, 7, sizeof screen);
    memset(planes, 7, sizeof planes);
    if (tlb_draw(lib, index, screen[0], SCREEN_W, SCREEN_H, SCREEN_W, x, y, transparent) != 0 ||
        tlb_draw_planar(lib, index, rows, PLANE_PITCH, SCREEN_W, SCREEN_H, x, y, transparent) != 0 || !screens_agree())
        abort();
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tlb_library lib;
    unsigned char palette[256][3];
    int index, event;
    if (tlb_open(&lib, data, size) != 0)
        return 0;
    for (index = 0; index < tlb_frame_count(&lib); ++index) {
        tlb_frame frame;
        if (tlb_frame_info(&lib, index, &frame) != 0)
            abort();
        if (frame.width * frame.height <= MAX_DECODED && frame.width * frame.height > 0) {
            unsigned char* pixels = malloc(frame.width * frame.height);
            if (pixels && tlb_decode(&lib, index, pixels, frame.width) != 0)
                abort();
            free(pixels);
        }
        draw_both(&lib, index, frame.x_disp + 3, frame.y_disp - 2, index & 1);
        draw_both(&lib, index, frame.x_disp - frame.width / 2, frame.y_disp + SCREEN_H - 5, 1);
    }
    memset(palette, 0, sizeof palette);
    for (event = 0; event < 64; ++event)
        tlb_cycle_tick(&lib, palette, event);
    return 0;
}
