/* The game reader's functions for the codec benchmarks, compiled as C99 at
   the optimisation level the target names, the way a game builds it. */
#define TLB_IMPLEMENTATION
#include "reader/tlb.h"
