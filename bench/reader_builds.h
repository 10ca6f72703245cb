/* The game reader's builds in the codec benchmarks: reader_c99.c compiled
   once for each of its row loops, each static in its own object, so that
   the three run side by side on one machine. */
#ifndef BENCH_READER_BUILDS_H
#define BENCH_READER_BUILDS_H

#include "reader/tlb.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct reader_build {
    const char* name; /* as in the benchmark names: avx2, sse2, c */
    int (*open)(tlb_library* lib, const void* bytes, size_t size);
    int (*frame_info)(const tlb_library* lib, int index, tlb_frame* out);
    int (*decode)(const tlb_library* lib, int index, unsigned char* dest, int pitch);
    int (*draw)(const tlb_library* lib, int index, unsigned char* screen, int screen_w, int screen_h, int pitch, int x,
                int y, int transparent);
    int (*draw_planar)(const tlb_library* lib, int index, unsigned char* planes[4], int plane_pitch, int screen_w,
                       int screen_h, int x, int y, int transparent);
} reader_build;

/* The AVX2 loops (run only where the processor has them), the SSE2 loops
   and the plain C ones. */
extern const reader_build reader_avx2, reader_sse2, reader_c;

#ifdef __cplusplus
}
#endif

#endif
