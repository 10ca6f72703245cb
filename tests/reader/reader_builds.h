// The reader's row loops, each compiled static in a file of its own beside
// the build of reader_build.cpp (which takes AVX2 where the processor has
// it), so that a test can hold every one against the others on one machine.
#pragma once
#include "reader/tlb.h"

struct ReaderBuild {
    const char* name;
    int (*decode)(const tlb_library* lib, int index, unsigned char* dest, int pitch);
    int (*blit)(const tlb_library* lib, int index, const tlb_screen* screen, int x, int y, int transparent);
};

// AVX2 at every call (run it only where avx2_here()), SSE2 alone, plain C.
extern const ReaderBuild avx2_build, sse2_build, portable_build;

inline bool avx2_here()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
