/* The game reader's row loops for the reader's fuzz target, each built
   static beside the build in fuzz_reader.c, which takes AVX2 where the
   processor has it: READER_AVX2 takes the AVX2 loops at every call,
   READER_SSE2 never does, and without either this is the plain C build.
   The fuzz target compiles this file once for each. */
#if defined(READER_AVX2)
#define TLB_USE_AVX2 1
#define READER_BUILD avx2_build
#define READER_NAME "AVX2"
#elif defined(READER_SSE2)
#define TLB_NO_AVX2
#define READER_BUILD sse2_build
#define READER_NAME "SSE2"
#else
#define TLB_NO_SSE2
#define READER_BUILD portable_build
#define READER_NAME "plain C"
#endif
#define TLB_STATIC
#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#include "fuzz/fuzz_reader.h"

const fuzz_build READER_BUILD = {READER_NAME, tlb_decode, tlb_blit};
