/* The reader built as plain C99: opens a library and runs every call on
   each frame. Exits 0 when all of them succeed. */
#include <stdio.h>

#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

static unsigned char file[1 << 20];
static unsigned char pixels[1020 * 400];
static unsigned char screen[200][320];
static unsigned char planes[4][200][80];
static unsigned char palette[256][3];

int main(int argc, char** argv)
{
    FILE* in = argc == 2 ? fopen(argv[1], "rb") : NULL;
    size_t size;
    tlb_library lib;
    unsigned char* plane_rows[4];
    int result, i, event;
    if (!in) {
        fprintf(stderr, "usage: c99_check LIB\n");
        return 2;
    }
    size = fread(file, 1, sizeof file, in);
    fclose(in);
    result = tlb_open(&lib, file, size);
    for (i = 0; i < 4; ++i)
        plane_rows[i] = planes[i][0];
    for (i = 0; result == 0 && i < tlb_frame_count(&lib); ++i) {
        tlb_frame frame;
        result = tlb_frame_info(&lib, i, &frame);
        if (result == 0 && frame.width * frame.height <= 1020 * 400)
            result = tlb_decode(&lib, i, pixels, frame.width);
        if (result == 0)
            result = tlb_draw(&lib, i, screen[0], 320, 200, 320, 100, 50, 1);
        if (result == 0)
            result = tlb_draw_planar(&lib, i, plane_rows, 80, 320, 200, 100, 50, 0);
    }
    for (event = 0; result == 0 && event < 100; ++event)
        tlb_cycle_tick(&lib, palette, event);
    printf("%s: %d frames: %s\n", argv[1], tlb_frame_count(&lib), tlb_error_text(result));
    return result == 0 && tlb_frame_count(&lib) > 0 ? 0 : 1;
}
