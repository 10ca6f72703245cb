/* The game reader's functions for the codec benchmarks, compiled as C99 at
   the optimisation level the target names, the way a game builds it; once
   for each row loop: READER_AVX2 takes the AVX2 loops at every call,
   READER_SSE2 never does, READER_C builds the plain C loops alone. */
#if defined(READER_AVX2)
#define TLB_USE_AVX2 1
#define READER_BUILD reader_avx2
#define READER_NAME "avx2"
#elif defined(READER_SSE2)
#define TLB_NO_AVX2
#define READER_BUILD reader_sse2
#define READER_NAME "sse2"
#else
#define TLB_NO_SSE2
#define READER_BUILD reader_c
#define READER_NAME "c"
#endif
#define TLB_STATIC
#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#include "bench/reader_builds.h"

const reader_build READER_BUILD = {READER_NAME, tlb_open, tlb_frame_info, tlb_decode, tlb_draw, tlb_draw_planar};
