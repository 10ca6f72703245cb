// The reader's functions, compiled here as C++ (the fuzz target and tlbplay
// compile them as C).
#define TLB_IMPLEMENTATION
#include "reader/tlb.h"
