// The reader's AVX2 loops taken at every call, whatever the processor says
// (TLB_USE_AVX2 1), static beside the other builds: to be run only where the
// processor has AVX2.
#define TLB_STATIC
#define TLB_USE_AVX2 1
#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#include "reader_builds.h"

const ReaderBuild avx2_build{"AVX2", tlb_decode, tlb_blit};
