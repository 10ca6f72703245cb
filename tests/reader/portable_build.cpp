// The reader's plain C loops (TLB_NO_SSE2); TLB_STATIC keeps this build's
// functions apart from the others.
#define TLB_STATIC
#define TLB_NO_SSE2
#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#include "reader_builds.h"

const ReaderBuild portable_build{"plain C", tlb_decode, tlb_blit};
