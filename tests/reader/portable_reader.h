// The reader's plain C loops, built in portable_build.cpp: the same calls
// as tlb_decode and tlb_blit, on a library tlb_open of either build read.
#pragma once
#include "reader/tlb.h"

int portable_tlb_decode(const tlb_library* lib, int index, unsigned char* dest, int pitch);
int portable_tlb_blit(const tlb_library* lib, int index, const tlb_screen* screen, int x, int y, int transparent);
