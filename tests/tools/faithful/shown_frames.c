/* Writes what every frame of a library shows as the format draws it, with
   the reader alone: a delta frame (or a reference to one) over frame 1,
   every other frame alone, 0 transparent, in the box of frame 1 at its hot
   spot. Output: for each frame, width x height RGBA bytes (transparent
   pixels 0, 0, 0, 0). Usage: shown_frames LIB OUT */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

static unsigned char file[1 << 22];

int main(int argc, char** argv)
{
    FILE* in;
    FILE* out;
    size_t size;
    tlb_library lib;
    tlb_frame base, frame;
    const unsigned char* rgb;
    int first, count, index, i;
    unsigned char* screen;
    if (argc != 3 || !(in = fopen(argv[1], "rb")))
        return 2;
    size = fread(file, 1, sizeof file, in);
    fclose(in);
    if (tlb_open(&lib, file, size) != 0 || tlb_frame_info(&lib, 0, &base) != 0)
        return 1;
    tlb_colors(&lib, &first, &count, &rgb);
    screen = malloc((size_t)base.width * (size_t)base.height);
    out = fopen(argv[2], "wb");
    if (!screen || !out)
        return 1;
    for (index = 0; index < tlb_frame_count(&lib); ++index) {
        tlb_screen chunky = tlb_chunky_screen(screen, base.width, base.height, base.width);
        if (tlb_frame_info(&lib, index, &frame) != 0)
            return 1;
        memset(screen, 0, (size_t)base.width * (size_t)base.height);
        if (frame.method == 23)
            tlb_blit(&lib, 0, &chunky, base.x_disp, base.y_disp, 1);
        tlb_blit(&lib, index, &chunky, base.x_disp, base.y_disp, 1);
        for (i = 0; i < base.width * base.height; ++i) {
            unsigned char pixel[4] = {0, 0, 0, 0};
            int k = screen[i] - first;
            if (screen[i] != 0 && k >= 0 && k < count) {
                memcpy(pixel, rgb + 3 * k, 3);
                pixel[3] = 255;
            } else if (screen[i] != 0) {
                pixel[3] = 1; /* a colour the library does not hold */
            }
            fwrite(pixel, 1, 4, out);
        }
    }
    fclose(out);
    free(screen);
    return 0;
}
