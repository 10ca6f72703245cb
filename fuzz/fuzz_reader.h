/* The reader's fuzz target: the plain C build of the reader
   (reader_portable.c) and the core's verdict on the same bytes
   (reader_core.cpp). */
#ifndef FUZZ_READER_H
#define FUZZ_READER_H

#include <stddef.h>

#include "reader/tlb.h"

#ifdef __cplusplus
extern "C" {
#endif

int portable_tlb_decode(const tlb_library* lib, int index, unsigned char* dest, int pitch);
int portable_tlb_blit(const tlb_library* lib, int index, const tlb_screen* screen, int x, int y, int transparent);
/* 1 when the editor's core reads the bytes exactly when tlb_open did
   (opened: its result was 0) and, where it does, decodes every frame of at
   most max_pixels pixels as tlb_decode does; 0 otherwise. */
int core_agrees(const unsigned char* data, size_t size, const tlb_library* lib, int opened, long max_pixels);

#ifdef __cplusplus
}
#endif

#endif
