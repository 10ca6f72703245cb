// The reader's plain C loops (TLB_NO_SSE2), compiled static beside the
// build of reader_build.cpp, so that a test can hold both against each
// other; TLB_STATIC keeps the two sets of functions apart.
#define TLB_STATIC
#define TLB_NO_SSE2
#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#include "portable_reader.h"

int portable_tlb_decode(const tlb_library* lib, int index, unsigned char* dest, int pitch)
{
    return tlb_decode(lib, index, dest, pitch);
}

int portable_tlb_blit(const tlb_library* lib, int index, const tlb_screen* screen, int x, int y, int transparent)
{
    return tlb_blit(lib, index, screen, x, y, transparent);
}
