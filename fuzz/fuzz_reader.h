/* The reader's fuzz target: the reader's other builds (reader_builds.c)
   and the core's verdict on the same bytes (reader_core.cpp). */
#ifndef FUZZ_READER_H
#define FUZZ_READER_H

#include <stddef.h>

#include "reader/tlb.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct fuzz_build {
    const char* name;
    int (*decode)(const tlb_library* lib, int index, unsigned char* dest, int pitch);
    int (*blit)(const tlb_library* lib, int index, const tlb_screen* screen, int x, int y, int transparent);
} fuzz_build;

/* AVX2 at every call (run only where the processor has it), SSE2 alone,
   plain C. */
extern const fuzz_build avx2_build, sse2_build, portable_build;
/* 1 when the editor's core reads the bytes exactly when tlb_open did
   (opened: its result was 0) and, where it does, decodes every frame of at
   most max_pixels pixels as tlb_decode does; 0 otherwise. */
int core_agrees(const unsigned char* data, size_t size, const tlb_library* lib, int opened, long max_pixels);

#ifdef __cplusplus
}
#endif

#endif
