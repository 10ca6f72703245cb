/* For bench/measure_web.py alone: the few SSE2 intrinsics reader/tlb.h's row
   loops use, on wasm SIMD128, so that the benchmark can show what such loops
   would give the wasm build. tlb.wasm itself is built without it, on the
   reader's plain C path. */
#include <wasm_simd128.h>

typedef v128_t __m128i;

#define _mm_setzero_si128() wasm_i32x4_const(0, 0, 0, 0)
#define _mm_cmpeq_epi8(a, b) wasm_i8x16_eq(a, b)
#define _mm_or_si128(a, b) wasm_v128_or(a, b)
#define _mm_and_si128(a, b) wasm_v128_and(a, b)
#define _mm_cvtsi32_si128(x) wasm_i32x4_make((int)(x), 0, 0, 0)
/* only as the reader uses it: lane 0 everywhere */
#define _mm_shuffle_epi32(a, order) wasm_i32x4_splat(wasm_i32x4_extract_lane(a, 0))
#define _mm_unpacklo_epi8(a, b) wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)
#define _mm_unpackhi_epi8(a, b) wasm_i8x16_shuffle(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31)
#define _mm_unpacklo_epi16(a, b) wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11)
#define _mm_unpackhi_epi16(a, b) wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15)
