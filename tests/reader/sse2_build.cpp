// The reader's SSE2 loops alone (TLB_NO_AVX2), static beside the other builds.
#define TLB_STATIC
#define TLB_NO_AVX2
#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#include "reader_builds.h"

const ReaderBuild sse2_build{"SSE2", tlb_decode, tlb_blit};
