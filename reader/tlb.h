/* tlb.h: reads tile libraries (*.tlb) in game code, version 1.1. One file of
   C99 that also compiles as C++; it needs nothing but the C library and
   allocates nothing: the library keeps pointers into the caller's bytes,
   which must outlive it. No global state; one `tlb_library` may be read by
   many threads at once.

   Declarations come with every include. In exactly one source file write
       #define TLB_IMPLEMENTATION
       #include "tlb.h"
   to compile the functions there. Define TLB_STATIC as well to make them
   static to that file.

   tlb_open checks the whole file once, with the same faults the editor's
   Reuse refuses; after that no call reads outside the file or writes outside
   the buffers it is given, whatever the file holds. Frames are numbered from
   0. A frame is drawn with its left column at x - x_disp and its top row at
   y - y_disp; what falls outside the screen is clipped.

   MIT License

   Copyright (c) 2026 the Morvek developers

   Permission is hereby granted, free of charge, to any person obtaining a copy
   of this software and associated documentation files (the "Software"), to
   deal in the Software without restriction, including without limitation the
   rights to use, copy, modify, merge, publish, distribute, sublicense, and/or
   sell copies of the Software, and to permit persons to whom the Software is
   furnished to do so, subject to the following conditions:

   The above copyright notice and this permission notice shall be included in
   all copies or substantial portions of the Software.

   THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
   IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
   FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
   AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
   LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING
   FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS
   IN THE SOFTWARE. */
#ifndef TLB_H
#define TLB_H

#include <stddef.h>

#define TLB_VERSION_MAJOR 1 /* changes that break callers */
#define TLB_VERSION_MINOR 1 /* additions: 1.1 adds tlb_screen and tlb_blit */

/* Every function of the interface; static with TLB_STATIC. */
#ifndef TLBDEF
#ifdef TLB_STATIC
#if defined(__GNUC__) || defined(__clang__)
#define TLBDEF static __attribute__((unused))
#else
#define TLBDEF static
#endif
#else
#define TLBDEF extern
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Encoding methods, as tlb_frame's method reports them. */
#define TLB_METHOD_PLANAR 16     /* the frame in plane order */
#define TLB_METHOD_PLANAR_RLE 18 /* each row in plane order, run and literal tokens */
#define TLB_METHOD_MAPPED 21     /* like 16, blank rows trimmed; the frames of a strip */
#define TLB_METHOD_DELTA 23      /* tokens against the first frame; 0 is transparent */
#define TLB_METHOD_REFERENCE 25  /* shows another frame */

/* Results: 0 for done, or one of these. */
#define TLB_E_ARGUMENT -1      /* a null pointer, or a size or pitch too small */
#define TLB_E_FRAME -2         /* no frame of that index */
#define TLB_E_NOT_TILE -3      /* bytes 12 to 15 are not "TILE" */
#define TLB_E_HEADER -4        /* shorter than its 20-byte header */
#define TLB_E_TABLE -5         /* an offset table of no entries */
#define TLB_E_FRAME_COUNT -6   /* more than 100 frames */
#define TLB_E_TABLE_SHORT -7   /* ends inside its offset table or info */
#define TLB_E_COLOR_COUNT -8   /* more than 256 colours */
#define TLB_E_PALETTE -9       /* palette start above 256 */
#define TLB_E_RANGE_COUNT -10  /* more than 12 cycle ranges */
#define TLB_E_COLORS_SHORT -11 /* ends inside its colours or ranges */
#define TLB_E_OVERLAP -12      /* the first frame lies over the colours */
#define TLB_E_ORDER -13        /* frame offsets out of order or under 8 bytes apart */
#define TLB_E_FRAMES_SHORT -14 /* ends before its last frame */
#define TLB_E_REF_SIZE -15     /* a reference that is not 6 bytes */
#define TLB_E_REF_TARGET -16   /* a reference to no frame of the library */
#define TLB_E_HEIGHT -17       /* a frame of negative height */
#define TLB_E_DATA_SHORT -18   /* frame data ends before the frame is filled */
#define TLB_E_METHOD -19       /* a frame of an unknown method */

/* The interface exactly as game code relies on it. */
/* clang-format off */
typedef struct tlb_frame { int width, height, x_disp, y_disp, method, shown; } tlb_frame;
typedef struct tlb_library tlb_library;   /* a struct the caller declares; its fields are the reader's own */

struct tlb_library {
    const unsigned char *bytes;  /* the file, or NULL when tlb_open failed */
    size_t size;                 /* its length */
    int frame_count;             /* 0 to 100 */
    int palette_start;           /* hardware colour of the first library colour */
    int color_count;             /* colours that fit: stored, up to hardware colour 255 */
    int range_count;             /* cycle ranges stored */
    const unsigned char *colors; /* color_count x red, green, blue */
    const unsigned char *ranges; /* range_count x direction, period, first colour, length */
};

/* Checks the whole file and makes lib read it. On failure lib reads as a
   library of no frames, no colours and no ranges. */
TLBDEF int  tlb_open(tlb_library *lib, const void *bytes, size_t size);  /* 0, or a negative TLB_E_* code */
/* A short text for a result, in static storage. */
TLBDEF const char *tlb_error_text(int code);
/* Number of frames, or TLB_E_ARGUMENT. */
TLBDEF int  tlb_frame_count(const tlb_library *lib);
/* width is in pixels (a multiple of 4). A reference to a reference shows
   nothing, as in the editor: width, height and hot spot 0, method 25, shown
   the frame it names. */
TLBDEF int  tlb_frame_info(const tlb_library *lib, int index, tlb_frame *out);  /* 0-based; a reference is
         resolved: the fields are the shown frame's, and shown is its 0-based index */
/* dest holds (height - 1) x pitch + width bytes; pitch is at least width. */
TLBDEF int  tlb_decode(const tlb_library *lib, int index, unsigned char *dest, int pitch);  /* width x height
         bytes, row after row, pitch bytes apart; 0 where the frame is transparent */
/* screen holds screen_h rows of pitch bytes, pitch at least screen_w. With
   transparent not 0, pixels of value 0 leave the screen as it is (the editor
   draws frames of method 23 so); with 0, the frame's whole rectangle is drawn. */
TLBDEF int  tlb_draw(const tlb_library *lib, int index, unsigned char *screen, int screen_w, int screen_h,
                     int pitch, int x, int y, int transparent);  /* at hot spot (x, y), clipped */
/* Each plane holds screen_h rows of plane_pitch bytes, plane_pitch at least
   (screen_w + 3) / 4; transparent as for tlb_draw. */
TLBDEF int  tlb_draw_planar(const tlb_library *lib, int index, unsigned char *planes[4], int plane_pitch,
                     int screen_w, int screen_h, int x, int y, int transparent);  /* a planar screen: pixel
         column c lies in plane c mod 4, at byte c / 4 */
/* The library's colours: library colour k is hardware colour first + k, 3
   bytes of 8-bit red, green, blue each. count, like lib->color_count, leaves
   out colours a file stores past hardware colour 255. Any output may be NULL. */
TLBDEF int  tlb_colors(const tlb_library *lib, int *first, int *count, const unsigned char **rgb);
/* The cycle ranges as stored: direction (0 forwards), period (0 off), first
   colour, length. Any output may be NULL. */
TLBDEF int  tlb_ranges(const tlb_library *lib, int *count, const unsigned char **ranges);  /* 4 bytes each */
/* One timer event of colour cycling on a palette indexed by hardware colour:
   every range whose period divides the event rotates its colours by one
   place, in stored order; forwards moves each colour to the next higher
   index and the last to the first. The count is taken as the editor's 16-bit
   signed counter (32767 is followed by -32768), so a game counting on past it
   cycles as the editor does. As in the editor, a range turns only where it
   lies within the library's palette start to 255 and has a length of at
   least 1; any other is left alone (colours past the ones the file stores
   still turn, as their entries do in the editor). */
TLBDEF void tlb_cycle_tick(const tlb_library *lib, unsigned char palette[256][3], int timer_event);

/* A screen to draw on, chunky or planar, made by one of the two calls below
   so that its sizes cannot be swapped. Chunky: pixels holds height rows of
   pitch bytes, planes are NULL. Planar: each plane holds height rows of pitch
   bytes, pixel column c lies in plane c mod 4 at byte c / 4, pixels is NULL. */
typedef struct tlb_screen { unsigned char *pixels; unsigned char *planes[4]; int width, height, pitch; } tlb_screen;
/* A chunky screen over the caller's pixels; pitch at least width. */
TLBDEF tlb_screen tlb_chunky_screen(unsigned char *pixels, int width, int height, int pitch);
/* A planar screen over the caller's planes (NULL: all four NULL, for a
   screen of no pixels); plane_pitch at least (width + 3) / 4. */
TLBDEF tlb_screen tlb_planar_screen(unsigned char *planes[4], int width, int height, int plane_pitch);
/* Draws what frame index shows at hot spot (x, y), clipped; transparent as for
   tlb_draw. 0, TLB_E_FRAME, or TLB_E_ARGUMENT: no screen, a size below 0, a
   pitch too small, or a screen of pixels without a buffer or with both kinds. */
TLBDEF int  tlb_blit(const tlb_library *lib, int index, const tlb_screen *screen, int x, int y, int transparent);
/* clang-format on */

#ifdef __cplusplus
}
#endif

#endif /* TLB_H */

#ifdef TLB_IMPLEMENTATION
#ifndef TLB__IMPLEMENTED
#define TLB__IMPLEMENTED

#include <string.h>

/* The row loops come in three builds that write the same bytes: plain C,
   SSE2 where the compiler targets it (every x86-64 compiler does) unless
   TLB_NO_SSE2, and beside SSE2, with Clang or GCC 5 and later on x86, AVX2
   loops taken at each call where TLB_USE_AVX2 is not 0: by default where
   the processor has AVX2. TLB_NO_AVX2 leaves them out. */
#if defined(__SSE2__) && !defined(TLB_NO_SSE2)
#include <emmintrin.h>
#define TLB__SSE2 1
#else
#define TLB__SSE2 0
#endif

#if TLB__SSE2 && !defined(TLB_NO_AVX2) && (defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 5)) &&              \
    (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define TLB__AVX2 1
#define TLB__AVX2_LOOP static __attribute__((target("avx2")))
#define TLB__AVX2_STEP static inline __attribute__((target("avx2"), always_inline))
#ifndef TLB_USE_AVX2
#ifdef __AVX2__
#define TLB_USE_AVX2 1
#else
#define TLB_USE_AVX2 __builtin_cpu_supports("avx2")
#endif
#endif
#else
#define TLB__AVX2 0
#endif

/* Small steps inlined into the loops that call them (also into the AVX2
   ones, where they are compiled for AVX2). */
#if defined(__GNUC__) || defined(__clang__)
#define TLB__INLINE inline __attribute__((always_inline))
#else
#define TLB__INLINE inline
#endif

#ifdef __cplusplus
#define TLB__BYTES(pointer) static_cast<const unsigned char*>(pointer)
#define TLB__ADDRESS(pointer) reinterpret_cast<size_t>(pointer)
#define TLB__CHAR(value) static_cast<char>(value)
#else
#define TLB__BYTES(pointer) (pointer)
#define TLB__ADDRESS(pointer) ((size_t)(pointer))
#define TLB__CHAR(value) ((char)(value))
#endif

#define TLB__HEADER_SIZE 20
#define TLB__INFO_SIZE 8
#define TLB__RECORD_SIZE 8
#define TLB__MAX_FRAMES 100

/* [SECTION] Fields of the file, little-endian */

static unsigned tlb__u16(const unsigned char* at)
{
    return at[0] | at[1] * 0x100u;
}

static unsigned long tlb__u32(const unsigned char* at)
{
    return at[0] | at[1] * 0x100UL | at[2] * 0x10000UL | at[3] * 0x1000000UL;
}

static int tlb__s16(const unsigned char* at)
{
    long value = tlb__u16(at);
    return value >= 32768 ? value - 65536 : value;
}

static unsigned long tlb__offset(const tlb_library* lib, int entry)
{
    return tlb__u32(lib->bytes + TLB__HEADER_SIZE + 4 * entry);
}

/* The record of frame index: height, y_disp, x_disp, quad_width, method. */
static const unsigned char* tlb__record(const tlb_library* lib, int index)
{
    return lib->bytes + tlb__offset(lib, index);
}

static size_t tlb__data_size(const tlb_library* lib, int index)
{
    return tlb__offset(lib, index + 1) - tlb__offset(lib, index) - TLB__RECORD_SIZE;
}

/* [SECTION] Row copies: plain C, SSE2, AVX2 */

/* Row copies move 16 bytes a step: through SSE2 registers where the compiler
   offers them, otherwise through fixed 16-byte memcpy calls, which compilers
   turn into the target's own wide moves. TLB_NO_SSE2 keeps the plain C. */
#define TLB__BLOCK 16

static void tlb__copy_block(unsigned char* to, const unsigned char* from)
{
    memcpy(to, from, TLB__BLOCK);
}

/* count bytes from from at to in whole blocks: up to 15 bytes more are
   read and written behind them. */
static void tlb__copy_blocks(unsigned char* to, const unsigned char* from, int count)
{
    int i;
    tlb__copy_block(to, from); /* most tokens take one block */
    for (i = TLB__BLOCK; i < count; i += TLB__BLOCK)
        tlb__copy_block(to + i, from + i);
}

#if TLB__SSE2
static __m128i tlb__load(const unsigned char* from)
{
    __m128i block;
    memcpy(&block, from, sizeof block);
    return block;
}

static void tlb__store(unsigned char* to, __m128i block)
{
    memcpy(to, &block, sizeof block);
}

/* value where it is not 0, else what lies at to. */
static __m128i tlb__over(__m128i value, const unsigned char* to)
{
    __m128i hole = _mm_cmpeq_epi8(value, _mm_setzero_si128());
    return _mm_or_si128(value, _mm_and_si128(hole, tlb__load(to)));
}

/* Four blocks laid over what lies at to, 0 bytes leaving what is there,
   with one test for the four, which are most often alike: none stored where
   all are 0, all stored without reading the screen where none is, else all
   four over the screen, as a test a block would cost more in missed
   branches than it saves where holes are small. out0 to out3 are the blocks,
   a to d the same 64 bytes in any order. */
static TLB__INLINE void tlb__lay_four(unsigned char* to, __m128i a, __m128i b, __m128i c, __m128i d, __m128i out0,
                                      __m128i out1, __m128i out2, __m128i out3)
{
    __m128i zero = _mm_setzero_si128(), least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
    __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF)
        return;
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) {
        out0 = tlb__over(out0, to);
        out1 = tlb__over(out1, to + TLB__BLOCK);
        out2 = tlb__over(out2, to + 2 * TLB__BLOCK);
        out3 = tlb__over(out3, to + 3 * TLB__BLOCK);
    }
    tlb__store(to, out0);
    tlb__store(to + TLB__BLOCK, out1);
    tlb__store(to + 2 * TLB__BLOCK, out2);
    tlb__store(to + 3 * TLB__BLOCK, out3);
}

#endif

/* count bytes of value at to in whole blocks: up to 15 bytes more are
   written behind them. wide: compiled into an AVX2 loop, where a broadcast
   is one instruction. */
static TLB__INLINE void tlb__fill_blocks(unsigned char* to, int value, int count, int wide)
{
    int i;
#if TLB__SSE2
    __m128i pattern =
        wide ? _mm_set1_epi8(TLB__CHAR(value)) : _mm_shuffle_epi32(_mm_cvtsi32_si128(value * 0x01010101u), 0);
    tlb__store(to, pattern); /* most tokens take one block */
    for (i = TLB__BLOCK; i < count; i += TLB__BLOCK)
        tlb__store(to + i, pattern);
#else
    (void)wide;
    memset(to, value, TLB__BLOCK);
    for (i = TLB__BLOCK; i < count; i += TLB__BLOCK)
        memset(to + i, value, TLB__BLOCK);
#endif
}

/* Whether the four tokens from at are runs of 16 bytes or fewer (controls
   241 to 255); 16 bytes are readable there. */
static TLB__INLINE int tlb__four_short_runs(const unsigned char* at)
{
#if TLB__SSE2
    __m128i tokens = tlb__load(at), least = _mm_set1_epi8(TLB__CHAR(241));
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(tokens, least), tokens)) & 0x55) == 0x55;
#else
    return ((at[0] + 15) & (at[2] + 15) & (at[4] + 15) & (at[6] + 15) & 0x100) != 0;
#endif
}

/* The four runs of 8 token bytes from at, each of at most 16 bytes, at to in
   a block each; returns the end of the last. */
static TLB__INLINE unsigned char* tlb__four_runs(unsigned char* to, const unsigned char* at, int wide)
{
#if TLB__SSE2
    if (!wide) {
        /* the four values from one load: v0 v0 v0 v0 in dword 1 of low, v1 in dword 3, v2 and v3 so in high */
        __m128i bytes = tlb__load(at), pairs = _mm_unpacklo_epi8(bytes, bytes);
        __m128i low = _mm_unpacklo_epi16(pairs, pairs), high = _mm_unpackhi_epi16(pairs, pairs);
        tlb__store(to, _mm_shuffle_epi32(low, 0x55));
        to = to + 257 - at[0];
        tlb__store(to, _mm_shuffle_epi32(low, 0xFF));
        to = to + 257 - at[2];
        tlb__store(to, _mm_shuffle_epi32(high, 0x55));
        to = to + 257 - at[4];
        tlb__store(to, _mm_shuffle_epi32(high, 0xFF));
        return to + 257 - at[6];
    }
#endif
    tlb__fill_blocks(to, at[1], TLB__BLOCK, wide);
    to = to + 257 - at[0];
    tlb__fill_blocks(to, at[3], TLB__BLOCK, wide);
    to = to + 257 - at[2];
    tlb__fill_blocks(to, at[5], TLB__BLOCK, wide);
    to = to + 257 - at[4];
    tlb__fill_blocks(to, at[7], TLB__BLOCK, wide);
    return to + 257 - at[6];
}

/* count bytes of from at to; with transparent, 0 bytes leave to as it is. */
static void tlb__put(unsigned char* to, const unsigned char* from, size_t count, int transparent)
{
    size_t k = 0;
    if (!transparent) {
        for (; k + TLB__BLOCK <= count; k += TLB__BLOCK)
            tlb__copy_block(to + k, from + k);
        for (; k < count; ++k) /* the short literals of delta frames, most of all */
            to[k] = from[k];
        return;
    }
#if TLB__SSE2
    for (; k + 4 * TLB__BLOCK <= count; k += 4 * TLB__BLOCK) {
        __m128i a = tlb__load(from + k), b = tlb__load(from + k + TLB__BLOCK);
        __m128i c = tlb__load(from + k + 2 * TLB__BLOCK), d = tlb__load(from + k + 3 * TLB__BLOCK);
        tlb__lay_four(to + k, a, b, c, d, a, b, c, d);
    }
    for (; k + TLB__BLOCK <= count; k += TLB__BLOCK)
        tlb__store(to + k, tlb__over(tlb__load(from + k), to + k));
#endif
    for (; k < count; ++k)
        if (from[k])
            to[k] = from[k];
}

/* to[4k + j] = plane j's byte k for count quads: plane order to pixel order. */
static void tlb__interleave(unsigned char* to, const unsigned char* p0, const unsigned char* p1,
                            const unsigned char* p2, const unsigned char* p3, size_t count)
{
    size_t k = 0;
#if TLB__SSE2
    for (; k + TLB__BLOCK <= count; k += TLB__BLOCK, to += 4 * TLB__BLOCK) {
        __m128i a = tlb__load(p0 + k), b = tlb__load(p1 + k), c = tlb__load(p2 + k), d = tlb__load(p3 + k);
        __m128i ab_low = _mm_unpacklo_epi8(a, b), ab_high = _mm_unpackhi_epi8(a, b);
        __m128i cd_low = _mm_unpacklo_epi8(c, d), cd_high = _mm_unpackhi_epi8(c, d);
        tlb__store(to, _mm_unpacklo_epi16(ab_low, cd_low));
        tlb__store(to + TLB__BLOCK, _mm_unpackhi_epi16(ab_low, cd_low));
        tlb__store(to + 2 * TLB__BLOCK, _mm_unpacklo_epi16(ab_high, cd_high));
        tlb__store(to + 3 * TLB__BLOCK, _mm_unpackhi_epi16(ab_high, cd_high));
    }
#endif
    for (; k < count; ++k, to += 4) {
        to[0] = p0[k];
        to[1] = p1[k];
        to[2] = p2[k];
        to[3] = p3[k];
    }
}

/* tlb__interleave where the planes' 0 bytes leave to as it is. */
static void tlb__interleave_over(unsigned char* to, const unsigned char* p0, const unsigned char* p1,
                                 const unsigned char* p2, const unsigned char* p3, size_t count)
{
    size_t k = 0;
#if TLB__SSE2
    for (; k + TLB__BLOCK <= count; k += TLB__BLOCK, to += 4 * TLB__BLOCK) {
        __m128i a = tlb__load(p0 + k), b = tlb__load(p1 + k), c = tlb__load(p2 + k), d = tlb__load(p3 + k);
        __m128i ab_low = _mm_unpacklo_epi8(a, b), ab_high = _mm_unpackhi_epi8(a, b);
        __m128i cd_low = _mm_unpacklo_epi8(c, d), cd_high = _mm_unpackhi_epi8(c, d);
        tlb__lay_four(to, a, b, c, d, _mm_unpacklo_epi16(ab_low, cd_low), _mm_unpackhi_epi16(ab_low, cd_low),
                      _mm_unpacklo_epi16(ab_high, cd_high), _mm_unpackhi_epi16(ab_high, cd_high));
    }
#endif
    /* a byte at a time, a test each: cheaper than reading the screen, and
       foreseen where the holes are large */
    for (; k < count; ++k, to += 4) {
        if (p0[k])
            to[0] = p0[k];
        if (p1[k])
            to[1] = p1[k];
        if (p2[k])
            to[2] = p2[k];
        if (p3[k])
            to[3] = p3[k];
    }
}

#if TLB__AVX2
/* The AVX2 loops: 32 bytes a step, 128 pixels a step of the interleave.
   Each does a whole row of at least one step and returns its length, or
   returns 0 and leaves a shorter row to the loops above. */
#define TLB__WIDE 32

TLB__AVX2_STEP __m256i tlb__load_wide(const unsigned char* from)
{
    __m256i block;
    memcpy(&block, from, sizeof block);
    return block;
}

TLB__AVX2_STEP void tlb__store_wide(unsigned char* to, __m256i block)
{
    memcpy(to, &block, sizeof block);
}

/* value where it is not 0, else what lies at to. */
TLB__AVX2_STEP __m256i tlb__over_wide(__m256i value, const unsigned char* to)
{
    __m256i hole = _mm256_cmpeq_epi8(value, _mm256_setzero_si256());
    return _mm256_or_si256(value, _mm256_and_si256(hole, tlb__load_wide(to)));
}

/* One step of 32 quads of the planes: their 128 pixels at to, laid over
   what lies there when transparent is not 0. */
TLB__AVX2_STEP void tlb__quads_step_wide(unsigned char* to, const unsigned char* p0, const unsigned char* p1,
                                         const unsigned char* p2, const unsigned char* p3, int transparent)
{
    __m256i a = tlb__load_wide(p0), b = tlb__load_wide(p1), c = tlb__load_wide(p2), d = tlb__load_wide(p3);
    __m256i ab_low = _mm256_unpacklo_epi8(a, b), ab_high = _mm256_unpackhi_epi8(a, b);
    __m256i cd_low = _mm256_unpacklo_epi8(c, d), cd_high = _mm256_unpackhi_epi8(c, d);
    /* each half of each register holds its own 16 quads: quads 0-3 and 16-19, ... */
    __m256i q0 = _mm256_unpacklo_epi16(ab_low, cd_low), q1 = _mm256_unpackhi_epi16(ab_low, cd_low);
    __m256i q2 = _mm256_unpacklo_epi16(ab_high, cd_high), q3 = _mm256_unpackhi_epi16(ab_high, cd_high);
    __m256i out0 = _mm256_permute2x128_si256(q0, q1, 0x20), out1 = _mm256_permute2x128_si256(q2, q3, 0x20);
    __m256i out2 = _mm256_permute2x128_si256(q0, q1, 0x31), out3 = _mm256_permute2x128_si256(q2, q3, 0x31);
    if (transparent) {
        /* one test for the step's 128 pixels, which are most often alike:
           none stored where all are 0, all stored where none is; else all
           four blocks over the screen, as a test a block would cost more
           than it saves where the holes are small */
        __m256i zero = _mm256_setzero_si256(), least = _mm256_min_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(c, d));
        __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, zero)) == -1)
            return;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(least, zero)) != 0) {
            tlb__store_wide(to, tlb__over_wide(out0, to));
            tlb__store_wide(to + TLB__WIDE, tlb__over_wide(out1, to + TLB__WIDE));
            tlb__store_wide(to + 2 * TLB__WIDE, tlb__over_wide(out2, to + 2 * TLB__WIDE));
            tlb__store_wide(to + 3 * TLB__WIDE, tlb__over_wide(out3, to + 3 * TLB__WIDE));
            return;
        }
    }
    tlb__store_wide(to, out0);
    tlb__store_wide(to + TLB__WIDE, out1);
    tlb__store_wide(to + 2 * TLB__WIDE, out2);
    tlb__store_wide(to + 3 * TLB__WIDE, out3);
}

/* Rows of at least one step go whole: steps from the row's start and a last
   step that ends with it; long rows take a first step and then steps from
   where the stores are aligned (where to's place allows it). Where steps
   overlap they write the same bytes again, which changes nothing,
   transparent or not. */
#define TLB__ALIGNED_FROM 8 /* steps */
TLB__AVX2_LOOP size_t tlb__interleave_wide(unsigned char* to, const unsigned char* p0, const unsigned char* p1,
                                           const unsigned char* p2, const unsigned char* p3, size_t count,
                                           int transparent)
{
    size_t misaligned = TLB__ADDRESS(to) % TLB__WIDE, k, last;
    if (count < TLB__WIDE)
        return 0;
    last = count - TLB__WIDE;
    k = misaligned % 4 == 0 && count >= TLB__ALIGNED_FROM * TLB__WIDE ? (TLB__WIDE - misaligned) % TLB__WIDE / 4 : 0;
    if (k > 0)
        tlb__quads_step_wide(to, p0, p1, p2, p3, transparent);
    if (transparent)
        for (; k <= last; k += TLB__WIDE)
            tlb__quads_step_wide(to + 4 * k, p0 + k, p1 + k, p2 + k, p3 + k, 1);
    else
        for (; k <= last; k += TLB__WIDE)
            tlb__quads_step_wide(to + 4 * k, p0 + k, p1 + k, p2 + k, p3 + k, 0);
    if (k < count)
        tlb__quads_step_wide(to + 4 * last, p0 + last, p1 + last, p2 + last, p3 + last, transparent);
    return count;
}

/* Four blocks laid over what lies at to, with one test for all where all
   are alike, as the interleave's steps are. */
TLB__AVX2_STEP void tlb__lay_four_wide(unsigned char* to, const unsigned char* from)
{
    __m256i a = tlb__load_wide(from), b = tlb__load_wide(from + TLB__WIDE);
    __m256i c = tlb__load_wide(from + 2 * TLB__WIDE), d = tlb__load_wide(from + 3 * TLB__WIDE);
    __m256i zero = _mm256_setzero_si256(), least = _mm256_min_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(c, d));
    __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, zero)) == -1)
        return;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(least, zero)) == 0) {
        tlb__store_wide(to, a);
        tlb__store_wide(to + TLB__WIDE, b);
        tlb__store_wide(to + 2 * TLB__WIDE, c);
        tlb__store_wide(to + 3 * TLB__WIDE, d);
        return;
    }
    tlb__store_wide(to, tlb__over_wide(a, to));
    tlb__store_wide(to + TLB__WIDE, tlb__over_wide(b, to + TLB__WIDE));
    tlb__store_wide(to + 2 * TLB__WIDE, tlb__over_wide(c, to + 2 * TLB__WIDE));
    tlb__store_wide(to + 3 * TLB__WIDE, tlb__over_wide(d, to + 3 * TLB__WIDE));
}

/* tlb__put's loop, with blocks placed as the interleave's steps are. */
TLB__AVX2_LOOP size_t tlb__put_wide(unsigned char* to, const unsigned char* from, size_t count, int transparent)
{
    size_t k = (TLB__WIDE - TLB__ADDRESS(to) % TLB__WIDE) % TLB__WIDE, last;
    if (count < TLB__WIDE)
        return 0;
    last = count - TLB__WIDE;
    k = count >= TLB__ALIGNED_FROM * TLB__WIDE ? k : 0;
    if (!transparent) {
        if (k > 0)
            tlb__store_wide(to, tlb__load_wide(from));
        for (; k <= last; k += TLB__WIDE)
            tlb__store_wide(to + k, tlb__load_wide(from + k));
        if (k < count)
            tlb__store_wide(to + last, tlb__load_wide(from + last));
        return count;
    }
    /* the blocks outside whole steps of four over the screen, untested, as the interleave's mixed steps are */
    if (k > 0)
        tlb__store_wide(to, tlb__over_wide(tlb__load_wide(from), to));
    for (; k + 3 * TLB__WIDE <= last; k += 4 * TLB__WIDE)
        tlb__lay_four_wide(to + k, from + k);
    for (; k <= last; k += TLB__WIDE)
        tlb__store_wide(to + k, tlb__over_wide(tlb__load_wide(from + k), to + k));
    if (k < count)
        tlb__store_wide(to + last, tlb__over_wide(tlb__load_wide(from + last), to + last));
    return count;
}
#endif

/* The row loops of a draw: AVX2 where avx2 is not 0, else the loops above. */
static void tlb__put_row(unsigned char* to, const unsigned char* from, size_t count, int transparent, int avx2)
{
    size_t done = 0;
#if TLB__AVX2
    if (avx2 && count >= 4 * TLB__WIDE)
        done = tlb__put_wide(to, from, count, transparent);
#else
    (void)avx2;
#endif
    tlb__put(to + done, from + done, count - done, transparent);
}

static void tlb__interleave_row(unsigned char* to, const unsigned char* p0, const unsigned char* p1,
                                const unsigned char* p2, const unsigned char* p3, size_t count, int transparent,
                                int avx2)
{
    size_t done = 0;
#if TLB__AVX2
    if (avx2)
        done = tlb__interleave_wide(to, p0, p1, p2, p3, count, transparent);
#else
    (void)avx2;
#endif
    if (transparent)
        tlb__interleave_over(to + 4 * done, p0 + done, p1 + done, p2 + done, p3 + done, count - done);
    else
        tlb__interleave(to + 4 * done, p0 + done, p1 + done, p2 + done, p3 + done, count - done);
}

/* Whether this call's row loops are the AVX2 ones. */
static int tlb__avx2(void)
{
#if TLB__AVX2
    return (TLB_USE_AVX2) != 0;
#else
    return 0;
#endif
}

/* [SECTION] Where decoded pixels go */

/* What of frame plane j (frame columns 4k + j) lands on the screen: bytes
   first to end of each plane row, the first of them at byte offset of each
   screen row of buffer, the next ones step bytes apart. */
typedef struct tlb__lane {
    unsigned char* buffer; /* the chunky screen, or the screen plane that holds these columns */
    size_t offset;         /* in a row of buffer, where byte first lands */
    int first, end;        /* bytes of the plane row on the screen; first == end for none */
} tlb__lane;

/* A frame's pixels go to a chunky screen (pixels) or a planar one (planes),
   with frame column 0 and row 0 at (left, top), clipped to width x height. */
typedef struct tlb__sink {
    unsigned char* pixels;        /* chunky: pitch bytes a row */
    unsigned char* const* planes; /* planar: column c in plane c mod 4, byte c / 4 */
    size_t pitch;                 /* bytes a row, of the screen or of one plane */
    long long left, top;          /* screen position of the frame's top-left pixel */
    long long width, height;      /* the screen; 0 x 0 checks data and writes nothing */
    int transparent;              /* pixels of value 0 are not written */
    int avx2;                     /* the row loops are the AVX2 ones */
    int step;                     /* bytes from one column of a plane to its next: 4 chunky, 1 planar */
    int first_column, end_column; /* frame columns on the screen, first == end for none */
    tlb__lane lanes[4];           /* by frame plane */
} tlb__sink;

static long long tlb__clamp(long long value, long long low, long long high)
{
    return value < low ? low : value > high ? high : value;
}

/* Works out which columns of a frame q quads wide land on the screen, once
   for all its rows. */
static void tlb__place(tlb__sink* sink, int q)
{
    int j;
    sink->step = sink->planes ? 1 : 4;
    sink->first_column = tlb__clamp(-sink->left, 0, 4 * q);
    sink->end_column = tlb__clamp(sink->width - sink->left, 0, 4 * q);
    if (sink->end_column < sink->first_column)
        sink->end_column = sink->first_column;
    for (j = 0; j < 4; ++j) {
        tlb__lane* lane = &sink->lanes[j];
        long long column;
        lane->first = (sink->first_column - j + 3) / 4;
        lane->end = (sink->end_column - j + 3) / 4;
        lane->buffer = NULL;
        lane->offset = 0;
        if (lane->first >= lane->end) {
            lane->first = lane->end = 0;
            continue;
        }
        column = sink->left + 4LL * lane->first + j; /* on the screen: 0 to width - 1 */
        lane->buffer = sink->planes ? sink->planes[column & 3] : sink->pixels;
        lane->offset = sink->planes ? column >> 2 : column;
    }
}

/* The screen row that frame row `row` lands on, or -1 when it lands on none. */
static long long tlb__screen_row(const tlb__sink* sink, int row)
{
    long long y = sink->top + row;
    return y >= 0 && y < sink->height ? y : -1;
}

/* Where byte k (first <= k < end) of a plane row lands on screen row y. */
static unsigned char* tlb__lane_at(const tlb__sink* sink, const tlb__lane* lane, long long y, int k)
{
    return lane->buffer + y * sink->pitch + lane->offset + (k - lane->first) * sink->step;
}

/* Frame columns c to end of one row from its plane rows, one by one: the
   columns cut off a whole quad at either end of the screen. to is where
   column c lands. */
static void tlb__columns(unsigned char* to, const unsigned char* p0, const unsigned char* p1, const unsigned char* p2,
                         const unsigned char* p3, int c, int end, int transparent)
{
    for (; c < end; ++c, ++to) {
        int k = c >> 2, j = c & 3;
        unsigned char value = j == 0 ? p0[k] : j == 1 ? p1[k] : j == 2 ? p2[k] : p3[k];
        if (!transparent || value)
            *to = value;
    }
}

/* Screen rows from to to_row of a chunky screen from plane rows: frame row
   r's plane j at plane[j] + (r - first_row) * stride. The columns of
   whole quads go 16 quads at a time; where the screen cuts a quad, its
   columns go one by one. */
static void tlb__chunky_rows(const tlb__sink* sink, const unsigned char* const plane[4], size_t stride, int first_row,
                             long long from, long long to_row)
{
    int first = sink->first_column, end = sink->end_column, transparent = sink->transparent;
    int head_end = ((first + 3) & ~3) < end ? (first + 3) & ~3 : end; /* the first whole quad's column */
    int quad_end = (end & ~3) > head_end ? end & ~3 : head_end;       /* past the last whole quad */
    int k = head_end >> 2;
    size_t quads = (quad_end - head_end) >> 2, offset = (from - sink->top - first_row) * stride;
    const unsigned char *p0 = plane[0] + offset, *p1 = plane[1] + offset;
    const unsigned char *p2 = plane[2] + offset, *p3 = plane[3] + offset;
    size_t column = sink->left + first; /* where column first lands in a screen row */
    long long y;
    if (stride == quads && sink->pitch == 4 * quads) {
        /* whole rows, packed on both sides: the rows are one long row */
        quads *= to_row - from;
        to_row = from + 1;
    }
    for (y = from; y < to_row; ++y, p0 += stride, p1 += stride, p2 += stride, p3 += stride) {
        unsigned char* line = sink->pixels + y * sink->pitch + column;
        if (first < head_end)
            tlb__columns(line, p0, p1, p2, p3, first, head_end, transparent);
        if (quads > 0)
            tlb__interleave_row(line + (head_end - first), p0 + k, p1 + k, p2 + k, p3 + k, quads, transparent,
                                sink->avx2);
        if (quad_end < end)
            tlb__columns(line + (quad_end - first), p0, p1, p2, p3, quad_end, end, transparent);
    }
}

/* Frame rows first_row to end_row, given in plane order: row r's plane j
   at plane[j] + (r - first_row) * stride. Clipped once for all the rows; on
   a planar screen each plane row is one block. */
static void tlb__plane_order_rows(const tlb__sink* sink, const unsigned char* const plane[4], size_t stride,
                                  int first_row, int end_row)
{
    long long top = sink->top, from = top + first_row, to_row = top + end_row, y;
    int j;
    from = from < 0 ? 0 : from; /* screen rows */
    to_row = to_row > sink->height ? sink->height : to_row;
    if (sink->first_column >= sink->end_column || from >= to_row)
        return;
    if (!sink->planes) {
        tlb__chunky_rows(sink, plane, stride, first_row, from, to_row);
        return;
    }
    /* plane by plane: each frame plane lands in a screen plane of its own */
    for (j = 0; j < 4; ++j) {
        const tlb__lane* lane = &sink->lanes[j];
        const unsigned char* at = plane[j] + (from - top - first_row) * stride + lane->first;
        size_t count = lane->end - lane->first;
        long long rows = to_row - from;
        if (lane->first >= lane->end)
            continue;
        if (count == stride && sink->pitch == stride) {
            /* whole plane rows, packed on both sides: one block */
            count *= rows;
            rows = 1;
        }
        for (y = from; y < from + rows; ++y, at += stride)
            tlb__put_row(tlb__lane_at(sink, lane, y, lane->first), at, count, sink->transparent, sink->avx2);
    }
}

/* A frame row of q quads, given as its plane rows, that lands whole on row
   y of a planar screen: four blocks. */
static void tlb__whole_plane_rows(const tlb__sink* sink, long long y, const unsigned char* const plane[4], int q)
{
    int j;
    for (j = 0; j < 4; ++j)
        tlb__put_row(sink->lanes[j].buffer + y * sink->pitch + sink->lanes[j].offset, plane[j], q, sink->transparent,
                     sink->avx2);
}

/* Puts 0 in the frame's rectangle, h rows, clipped: what an opaque draw
   shows where a frame skips pixels. Rows that lie back to back (a frame as
   wide as the screen's pitch) are one block. */
static void tlb__clear(const tlb__sink* sink, int q, int h)
{
    long long from = sink->top < 0 ? 0 : sink->top, to_row = sink->top + h, y;
    int j;
    to_row = to_row > sink->height ? sink->height : to_row;
    if (from >= to_row || sink->first_column >= sink->end_column)
        return;
    for (j = 0; sink->planes && j < 4; ++j) {
        const tlb__lane* lane = &sink->lanes[j];
        size_t count = lane->end - lane->first, quads = q;
        if (lane->first >= lane->end)
            continue;
        if (count == quads && sink->pitch == count)
            memset(tlb__lane_at(sink, lane, from, lane->first), 0, count * (to_row - from));
        else
            for (y = from; y < to_row; ++y)
                memset(tlb__lane_at(sink, lane, y, lane->first), 0, count);
    }
    if (!sink->planes) {
        size_t count = sink->end_column - sink->first_column, column = sink->left + sink->first_column;
        if (count == sink->pitch)
            memset(sink->pixels + from * sink->pitch + column, 0, count * (to_row - from));
        else
            for (y = from; y < to_row; ++y)
                memset(sink->pixels + y * sink->pitch + column, 0, count);
    }
}

/* [SECTION] The methods' layouts */

/* A frame's data, read front to back. */
typedef struct tlb__reader {
    const unsigned char* at; /* next byte */
    size_t left;             /* bytes after it */
} tlb__reader;

/* Methods 16 and 21: plane 0 of every row from the top, then planes 1, 2, 3. */
static int tlb__walk_planar(tlb__reader* in, int q, int h, const tlb__sink* sink)
{
    size_t plane_rows = in->left / q / 4, height = h, plane_size = height * q;
    const unsigned char* plane[4];
    if (plane_rows < height)
        return TLB_E_DATA_SHORT;
    plane[0] = in->at;
    plane[1] = plane[0] + plane_size;
    plane[2] = plane[1] + plane_size;
    plane[3] = plane[2] + plane_size;
    if (sink->height > 0)
        tlb__plane_order_rows(sink, plane, q, 0, h);
    in->at += 4 * plane_size;
    in->left -= 4 * plane_size;
    return 0;
}

/* Method 18: each row's plane order as tokens: c <= 127 is a literal of c + 1
   bytes, c >= 128 a run of 257 - c of the next byte. A token that passes the
   row's end is read whole and cut there. Each row is gathered in plane order
   first, then written. */

/* A row's tokens read at most 2 bytes a pixel while inside the row, then at
   most one token of 129 bytes, and a literal's last block reads up to 15
   more: a row that starts this far from the data's end needs no check per
   token. */
static size_t tlb__rle_reach(int w)
{
    size_t width = w;
    return 2 * width + 129 + TLB__BLOCK;
}
/* A token's blocks may write this far past the row into gathered. */
#define TLB__RLE_SLACK (128 + TLB__BLOCK)

/* One row's tokens, far enough from the data's end (TLB__RLE_REACH), into
   gathered in whole blocks; returns what follows them. Short runs, four at a
   time: the test for all four costs less than the loop's step for each. */
static TLB__INLINE const unsigned char* tlb__rle_row_loop(const unsigned char* at, unsigned char* gathered, int w,
                                                          int wide)
{
    unsigned char* to = gathered;
    unsigned char* end = gathered + w;
    while (to < end) {
        int control = at[0], count;
        if (control <= 127) {
            count = control + 1;
            tlb__copy_blocks(to, at + 1, count);
            at += count + 1;
        } else if (end - to > 3 * TLB__BLOCK && tlb__four_short_runs(at)) {
            /* four short runs, the last of them starting inside the row */
            to = tlb__four_runs(to, at, wide);
            at += 8;
            continue;
        } else {
            count = 257 - control;
            tlb__fill_blocks(to, at[1], count, wide);
            at += 2;
        }
        to += count;
    }
    return at;
}

static const unsigned char* tlb__rle_row_fast(const unsigned char* at, unsigned char* gathered, int w)
{
    return tlb__rle_row_loop(at, gathered, w, 0);
}

#if TLB__AVX2
TLB__AVX2_LOOP const unsigned char* tlb__rle_row_fast_wide(const unsigned char* at, unsigned char* gathered, int w)
{
    return tlb__rle_row_loop(at, gathered, w, 1);
}
#endif

/* One row's tokens, each checked against the data's end; 0 or
   TLB_E_DATA_SHORT. */
static int tlb__rle_row_checked(tlb__reader* in, unsigned char* gathered, int w)
{
    int position = 0;
    while (position < w) {
        int control, count, stored;
        size_t length;
        if (in->left < 2) /* every token is at least 2 bytes */
            return TLB_E_DATA_SHORT;
        control = in->at[0];
        count = control <= 127 ? control + 1 : 257 - control;
        stored = count < w - position ? count : w - position;
        length = control <= 127 ? count + 1 : 2;
        if (in->left < length)
            return TLB_E_DATA_SHORT;
        if (control <= 127)
            memcpy(gathered + position, in->at + 1, stored);
        else
            memset(gathered + position, in->at[1], stored);
        in->at += length;
        in->left -= length;
        position += stored;
    }
    return 0;
}

static int tlb__walk_rle(tlb__reader* in, int q, int h, const tlb__sink* sink)
{
    unsigned char rows[4 * 255 + TLB__RLE_SLACK];
    const unsigned char* plane[4];
    tlb__reader left = *in; /* a local: the rows' stores may alias what in points to */
    int w = 4 * q, row, whole = sink->first_column == 0 && sink->end_column == w;
    size_t reach = tlb__rle_reach(w);
    plane[0] = rows;
    plane[1] = rows + q;
    plane[2] = rows + 2 * q;
    plane[3] = rows + 3 * q;
    for (row = 0; row < h; ++row) {
        long long y = tlb__screen_row(sink, row);
        unsigned char* line;
        if (left.left >= reach) {
#if TLB__AVX2
            const unsigned char* next =
                sink->avx2 ? tlb__rle_row_fast_wide(left.at, rows, w) : tlb__rle_row_fast(left.at, rows, w);
#else
            const unsigned char* next = tlb__rle_row_fast(left.at, rows, w);
#endif
            left.left -= next - left.at;
            left.at = next;
        } else if (tlb__rle_row_checked(&left, rows, w) != 0) {
            return TLB_E_DATA_SHORT;
        }
        if (y < 0)
            continue;
        /* the rows of a frame inside a chunky screen go straight to the interleave */
        line = whole && !sink->planes ? sink->pixels + y * sink->pitch + sink->left : NULL;
        if (line)
            tlb__interleave_row(line, plane[0], plane[1], plane[2], plane[3], q, sink->transparent, sink->avx2);
        else if (whole)
            tlb__whole_plane_rows(sink, y, plane, q);
        else
            tlb__plane_order_rows(sink, plane, 0, row, row + 1);
    }
    *in = left;
    return 0;
}

/* Method 23: plane rows in the order of method 16, each tokens up to a 0:
   1 to 127 is a literal of that many bytes, 128 to 255 skips 256 - c pixels.
   Pixels past the plane row's end are read and not drawn. */

/* While a plane row's tokens stay inside it they read at most 2 bytes a
   byte of the row; then at most one literal of 128: a plane row that starts
   this far from the data's end needs no check per token until it is full. */
static size_t tlb__delta_reach(int q)
{
    size_t width = q;
    return 2 * width + 128;
}

/* Where plane row bytes first to end of a delta frame land: row points at
   byte first's place, or is NULL when none of the plane row is on screen. */
typedef struct tlb__plane_row {
    unsigned char* row;
    int first, end, step, transparent;
} tlb__plane_row;

/* A literal of count bytes of from at byte x of the plane row, clipped to
   the screen once for the whole literal. */
static inline void tlb__literal(const tlb__plane_row* target, int x, int count, const unsigned char* from)
{
    int first = x > target->first ? x : target->first, end = x + count < target->end ? x + count : target->end, i;
    unsigned char* to;
    if (!target->row || first >= end)
        return;
    to = target->row + (first - target->first) * target->step;
    from += first - x;
    /* a few bytes: a byte at a time, a step apart (4 on a chunky screen) */
    if (!target->transparent)
        for (i = 0; i < end - first; ++i)
            to[i * target->step] = from[i];
    else
        for (i = 0; i < end - first; ++i) {
            if (from[i])
                to[i * target->step] = from[i];
        }
}

/* A literal of count bytes at to, step bytes apart, all of it on the screen;
   with transparent, 0 bytes leave the screen as it is. */
static TLB__INLINE void tlb__literal_inside(unsigned char* to, int step, const unsigned char* from, int count,
                                            int transparent)
{
    int i = 0;
    if (transparent) {
        /* a test a byte: cheaper than a search for 0 bytes, and foreseen
           where literals have none (the editor stores none in them) */
        for (; i < count; ++i)
            if (from[i])
                to[i * step] = from[i];
    } else if (step == 4) {
        for (; i + 4 <= count; i += 4) {
            to[4 * i] = from[i];
            to[4 * i + 4] = from[i + 1];
            to[4 * i + 8] = from[i + 2];
            to[4 * i + 12] = from[i + 3];
        }
        for (; i < count; ++i)
            to[4 * i] = from[i];
    } else if (count < 4) {
        for (; i < count; ++i)
            to[i] = from[i];
    } else if (count <= 8) {
        /* two words that overlap: no call, and not a byte past the literal */
        memcpy(to, from, 4);
        memcpy(to + count - 4, from + count - 4, 4);
    } else if (count <= 16) {
        memcpy(to, from, 8);
        memcpy(to + count - 8, from + count - 8, 8);
    } else {
        memcpy(to, from, count);
    }
}

/* The tokens of a plane row of q bytes that lies whole on the screen at row
   (step bytes a byte), from *at on at byte *x of it, far enough from the
   data's end (tlb__delta_reach) while they stay inside the row: literals go
   straight to the screen. 1 at the row's end token; 0 once the tokens reach
   the row's end, where the rest must be read with checks. *at and *x are
   where they stopped. Inlined once for each kind of screen and draw. */
static TLB__INLINE int tlb__delta_inside(const unsigned char** at_io, int* x_io, unsigned char* row, int q, int step,
                                         int transparent)
{
    const unsigned char* at = *at_io;
    int x = *x_io, ended = 0;
    for (;;) {
        int token = *at++;
        if (token >= 128) {
            x += 256 - token;
            if (x >= q)
                break;
        } else if (token == 0) {
            ended = 1;
            break;
        } else {
            tlb__literal_inside(row + x * step, step, at, x + token < q ? token : q - x, transparent);
            at += token;
            x += token;
            if (x >= q)
                break;
        }
    }
    *at_io = at;
    *x_io = x;
    return ended;
}

/* Tokens of plane j's row `row` until its end token; 0 or TLB_E_DATA_SHORT. */
static int tlb__delta_row(tlb__reader* in, int q, int j, int row, const tlb__sink* sink)
{
    const tlb__lane* lane = &sink->lanes[j];
    long long y = sink->height > 0 ? tlb__screen_row(sink, row) : -1;
    const unsigned char* at = in->at; /* locals: the stores may alias what in points to */
    size_t left = in->left;
    int x = 0;
    tlb__plane_row target;
    target.row = y >= 0 && lane->first < lane->end ? tlb__lane_at(sink, lane, y, lane->first) : NULL;
    target.first = lane->first;
    target.end = lane->end;
    target.step = sink->step;
    target.transparent = sink->transparent;
    if (left >= tlb__delta_reach(q) && target.row && target.first == 0 && target.end == q) {
        /* the whole plane row on the screen: literals inside it go straight there */
        const unsigned char* start = at;
        int ended = target.step == 1     ? target.transparent ? tlb__delta_inside(&at, &x, target.row, q, 1, 1)
                                                              : tlb__delta_inside(&at, &x, target.row, q, 1, 0)
                        : target.transparent ? tlb__delta_inside(&at, &x, target.row, q, 4, 1)
                                         : tlb__delta_inside(&at, &x, target.row, q, 4, 0);
        left -= at - start;
        if (ended) {
            in->at = at;
            in->left = left;
            return 0;
        }
    } else if (left >= tlb__delta_reach(q)) {
        const unsigned char* start = at;
        while (x < q) {
            int token = *at++;
            if (token == 0) {
                in->at = at;
                in->left = left - (at - start);
                return 0;
            }
            if (token >= 128) {
                x += 256 - token;
                continue;
            }
            tlb__literal(&target, x, token, at);
            at += token;
            x += token;
        }
        left -= at - start;
    }
    for (;;) {
        int token;
        size_t length;
        if (left == 0)
            return TLB_E_DATA_SHORT;
        token = *at++;
        --left;
        if (token == 0)
            break;
        if (token >= 128) {
            x += 256 - token;
            x = x > q ? q : x; /* only positions inside the plane row count */
            continue;
        }
        length = token;
        if (left < length)
            return TLB_E_DATA_SHORT;
        tlb__literal(&target, x, token, at);
        at += token;
        left -= token;
        x = x + token > q ? q : x + token;
    }
    in->at = at;
    in->left = left;
    return 0;
}

static int tlb__walk_delta(tlb__reader* in, int q, int h, const tlb__sink* sink)
{
    int j, row;
    for (j = 0; j < 4; ++j)
        for (row = 0; row < h; ++row)
            if (tlb__delta_row(in, q, j, row, sink) != 0)
                return TLB_E_DATA_SHORT;
    return 0;
}

/* Decodes a stored frame (not a reference) into sink; 0, TLB_E_DATA_SHORT or
   TLB_E_METHOD. A frame of no pixels takes any data. */
static int tlb__walk(const tlb_library* lib, int index, const tlb__sink* sink)
{
    const unsigned char* record = tlb__record(lib, index);
    int h = tlb__s16(record), q = record[6], method = record[7];
    tlb__reader in;
    in.at = record + TLB__RECORD_SIZE;
    in.left = tlb__data_size(lib, index);
    if (method != TLB_METHOD_PLANAR && method != TLB_METHOD_MAPPED && method != TLB_METHOD_PLANAR_RLE &&
        method != TLB_METHOD_DELTA)
        return TLB_E_METHOD;
    if (h <= 0 || q == 0)
        return 0;
    if (method == TLB_METHOD_PLANAR_RLE)
        return tlb__walk_rle(&in, q, h, sink);
    if (method == TLB_METHOD_DELTA)
        return tlb__walk_delta(&in, q, h, sink);
    return tlb__walk_planar(&in, q, h, sink);
}

/* [SECTION] Checking the file */

/* The frame a reference shows (checked by tlb_open): the low byte of its
   first word, counted from 1. */
static int tlb__target(const tlb_library* lib, int index)
{
    return lib->bytes[tlb__offset(lib, index) + TLB__RECORD_SIZE] - 1;
}

static int tlb__method(const tlb_library* lib, int index)
{
    return tlb__record(lib, index)[7];
}

static int tlb__check_frame(const tlb_library* lib, int index)
{
    tlb__sink nowhere; /* 0 x 0: checks the data, writes nothing */
    memset(&nowhere, 0, sizeof nowhere);
    if (tlb__method(lib, index) == TLB_METHOD_REFERENCE) {
        int target;
        if (tlb__data_size(lib, index) != 6)
            return TLB_E_REF_SIZE;
        target = tlb__target(lib, index);
        return target < 0 || target >= lib->frame_count ? TLB_E_REF_TARGET : 0;
    }
    if (tlb__s16(tlb__record(lib, index)) < 0)
        return TLB_E_HEIGHT;
    return tlb__walk(lib, index, &nowhere);
}

/* Header, table, info, colours, ranges and the frames' places, in the order
   the editor checks them. */
static int tlb__check_layout(tlb_library* lib, const unsigned char* bytes, size_t size)
{
    unsigned long entry_count, table_end, frames_from, previous, i;
    unsigned flags, palette_start, color_count, range_count;
    if (size < 16 || memcmp(bytes + 12, "TILE", 4) != 0)
        return TLB_E_NOT_TILE;
    if (size < TLB__HEADER_SIZE)
        return TLB_E_HEADER;
    entry_count = tlb__u16(bytes + 8);
    if (entry_count < 1)
        return TLB_E_TABLE;
    if (entry_count - 1 > TLB__MAX_FRAMES)
        return TLB_E_FRAME_COUNT;
    table_end = TLB__HEADER_SIZE + 4 * entry_count;
    if (size < table_end + TLB__INFO_SIZE)
        return TLB_E_TABLE_SHORT;
    flags = tlb__u16(bytes + table_end);
    palette_start = tlb__u16(bytes + table_end + 2);
    color_count = tlb__u16(bytes + table_end + 4);
    range_count = bytes[table_end + 6];
    if (color_count > 256)
        return TLB_E_COLOR_COUNT;
    /* 256: no colours of its own, every pixel keeps its index */
    if (palette_start > 256)
        return TLB_E_PALETTE;
    if (range_count > 12)
        return TLB_E_RANGE_COUNT;
    if (flags != 3)
        range_count = 0; /* only flags 3 store the ranges */
    frames_from = table_end + TLB__INFO_SIZE + 3 * color_count + 4 * range_count;
    if (size < frames_from)
        return TLB_E_COLORS_SHORT;
    previous = tlb__u32(bytes + TLB__HEADER_SIZE);
    if (previous < frames_from)
        return TLB_E_OVERLAP;
    for (i = 1; i < entry_count; ++i) {
        unsigned long offset = tlb__u32(bytes + TLB__HEADER_SIZE + 4 * i);
        if (offset < previous || offset - previous < TLB__RECORD_SIZE)
            return TLB_E_ORDER;
        previous = offset;
    }
    if (previous > size)
        return TLB_E_FRAMES_SHORT;
    lib->bytes = bytes;
    lib->size = size;
    lib->frame_count = entry_count - 1;
    lib->palette_start = palette_start;
    lib->color_count = color_count < 256 - palette_start ? color_count : 256 - palette_start;
    lib->range_count = range_count;
    lib->colors = bytes + table_end + TLB__INFO_SIZE;
    lib->ranges = lib->colors + 3 * color_count;
    return 0;
}

/* [SECTION] The interface */

TLBDEF int tlb_open(tlb_library* lib, const void* bytes, size_t size)
{
    int result, i;
    if (!lib)
        return TLB_E_ARGUMENT;
    memset(lib, 0, sizeof *lib);
    if (!bytes && size > 0)
        return TLB_E_ARGUMENT;
    result = tlb__check_layout(lib, TLB__BYTES(bytes), size);
    for (i = 0; result == 0 && i < lib->frame_count; ++i)
        result = tlb__check_frame(lib, i);
    if (result != 0)
        memset(lib, 0, sizeof *lib);
    return result;
}

TLBDEF const char* tlb_error_text(int code)
{
    /* characters, not pointers: read-only even in a position-independent build */
    static const char texts[][32] = {
        "no error",
        "bad argument",
        "no such frame",
        "not a tile library",
        "header cut short",
        "no offset table",
        "more than 100 frames",
        "file shorter than its table",
        "more than 256 colours",
        "palette start above 256",
        "more than 12 cycle ranges",
        "file shorter than its colours",
        "frame table overlaps colours",
        "offsets out of order",
        "file shorter than its offsets",
        "reference not 6 bytes",
        "refers to no frame",
        "negative height",
        "data too short",
        "unknown method",
    };
    if (code > 0 || code < TLB_E_METHOD)
        return "unknown error";
    return texts[-code];
}

TLBDEF int tlb_frame_count(const tlb_library* lib)
{
    return lib ? lib->frame_count : TLB_E_ARGUMENT;
}

TLBDEF int tlb_frame_info(const tlb_library* lib, int index, tlb_frame* out)
{
    const unsigned char* record;
    int shown = index;
    if (!lib || !out)
        return TLB_E_ARGUMENT;
    if (index < 0 || index >= lib->frame_count)
        return TLB_E_FRAME;
    if (tlb__method(lib, index) == TLB_METHOD_REFERENCE)
        shown = tlb__target(lib, index);
    record = tlb__record(lib, shown);
    out->shown = shown;
    out->method = record[7];
    if (out->method == TLB_METHOD_REFERENCE) {
        out->width = out->height = out->x_disp = out->y_disp = 0;
        return 0;
    }
    out->height = tlb__s16(record);
    out->y_disp = tlb__s16(record + 2);
    out->x_disp = tlb__s16(record + 4);
    out->width = 4 * record[6];
    return 0;
}

/* Draws what frame index shows into sink, which is placed for hot spot (x, y). */
static int tlb__draw(const tlb_library* lib, int index, tlb__sink* sink, int x, int y)
{
    tlb_frame frame;
    int result = tlb_frame_info(lib, index, &frame);
    if (result != 0 || frame.width == 0 || frame.height == 0)
        return result;
    sink->left = x;
    sink->left -= frame.x_disp;
    sink->top = y;
    sink->top -= frame.y_disp;
    tlb__place(sink, frame.width / 4);
    if (frame.method == TLB_METHOD_DELTA && !sink->transparent)
        tlb__clear(sink, frame.width / 4, frame.height);
    return tlb__walk(lib, frame.shown, sink);
}

TLBDEF int tlb_decode(const tlb_library* lib, int index, unsigned char* dest, int pitch)
{
    tlb_frame frame;
    tlb__sink sink;
    int result = tlb_frame_info(lib, index, &frame);
    if (result != 0)
        return result;
    if (frame.width == 0 || frame.height == 0)
        return 0;
    if (!dest || pitch < frame.width)
        return TLB_E_ARGUMENT;
    memset(&sink, 0, sizeof sink);
    sink.pixels = dest;
    sink.pitch = pitch;
    sink.width = frame.width;
    sink.height = frame.height;
    sink.avx2 = tlb__avx2();
    return tlb__draw(lib, index, &sink, frame.x_disp, frame.y_disp);
}

TLBDEF tlb_screen tlb_chunky_screen(unsigned char* pixels, int width, int height, int pitch)
{
    tlb_screen screen;
    memset(&screen, 0, sizeof screen);
    screen.pixels = pixels;
    screen.width = width;
    screen.height = height;
    screen.pitch = pitch;
    return screen;
}

TLBDEF tlb_screen tlb_planar_screen(unsigned char* planes[4], int width, int height, int plane_pitch)
{
    tlb_screen screen;
    int p;
    memset(&screen, 0, sizeof screen);
    for (p = 0; planes && p < 4; ++p)
        screen.planes[p] = planes[p];
    screen.width = width;
    screen.height = height;
    screen.pitch = plane_pitch;
    return screen;
}

/* The sink of a screen, or TLB_E_ARGUMENT. A screen of no pixels needs no
   buffers; a chunky one needs its pixels, a planar one all four planes. */
static int tlb__screen_sink(const tlb_screen* screen, int transparent, tlb__sink* sink)
{
    int p, planes = 0, empty;
    if (!screen || screen->width < 0 || screen->height < 0 || screen->pitch < 0)
        return TLB_E_ARGUMENT;
    for (p = 0; p < 4; ++p)
        planes += screen->planes[p] != NULL;
    empty = screen->width == 0 || screen->height == 0;
    if (screen->pixels && planes > 0)
        return TLB_E_ARGUMENT;
    if (screen->pixels && screen->pitch < screen->width)
        return TLB_E_ARGUMENT;
    if (!screen->pixels && screen->pitch < screen->width / 4 + (screen->width % 4 != 0))
        return TLB_E_ARGUMENT;
    if (!empty && !screen->pixels && planes < 4)
        return TLB_E_ARGUMENT;
    memset(sink, 0, sizeof *sink);
    sink->pixels = screen->pixels;
    sink->planes = screen->pixels ? NULL : screen->planes;
    sink->pitch = screen->pitch;
    sink->width = empty ? 0 : screen->width;
    sink->height = empty ? 0 : screen->height;
    sink->transparent = transparent != 0;
    sink->avx2 = tlb__avx2();
    return 0;
}

TLBDEF int tlb_blit(const tlb_library* lib, int index, const tlb_screen* screen, int x, int y, int transparent)
{
    tlb__sink sink;
    int result = tlb__screen_sink(screen, transparent, &sink);
    return result != 0 ? result : tlb__draw(lib, index, &sink, x, y);
}

TLBDEF int tlb_draw(const tlb_library* lib, int index, unsigned char* screen, int screen_w, int screen_h, int pitch,
                    int x, int y, int transparent)
{
    tlb_screen chunky = tlb_chunky_screen(screen, screen_w, screen_h, pitch);
    return tlb_blit(lib, index, &chunky, x, y, transparent);
}

TLBDEF int tlb_draw_planar(const tlb_library* lib, int index, unsigned char* planes[4], int plane_pitch, int screen_w,
                           int screen_h, int x, int y, int transparent)
{
    tlb_screen planar = tlb_planar_screen(planes, screen_w, screen_h, plane_pitch);
    return tlb_blit(lib, index, &planar, x, y, transparent);
}

TLBDEF int tlb_colors(const tlb_library* lib, int* first, int* count, const unsigned char** rgb)
{
    if (!lib)
        return TLB_E_ARGUMENT;
    if (first)
        *first = lib->palette_start;
    if (count)
        *count = lib->color_count;
    if (rgb)
        *rgb = lib->colors;
    return 0;
}

TLBDEF int tlb_ranges(const tlb_library* lib, int* count, const unsigned char** ranges)
{
    if (!lib)
        return TLB_E_ARGUMENT;
    if (count)
        *count = lib->range_count;
    if (ranges)
        *ranges = lib->ranges;
    return 0;
}

/* Moves entries first .. last of palette one place: forwards each to the next
   higher index and last to first, backwards the other way. */
static void tlb__rotate(unsigned char palette[256][3], int first, int last, int forwards)
{
    unsigned char kept[3];
    int from = forwards ? last : first, to = forwards ? first : last;
    memcpy(kept, palette[from], 3);
    if (forwards)
        memmove(palette[first + 1], palette[first], 3 * (last - first));
    else
        memmove(palette[first], palette[first + 1], 3 * (last - first));
    memcpy(palette[to], kept, 3);
}

TLBDEF void tlb_cycle_tick(const tlb_library* lib, unsigned char palette[256][3], int timer_event)
{
    unsigned long bits = timer_event; /* modulo 2 to the 32 and up: the low 16 bits are the counter's */
    long event = bits & 0xFFFF;
    int i;
    if (!lib || !palette)
        return;
    if (event >= 32768)
        event -= 65536;
    for (i = 0; i < lib->range_count; ++i) {
        const unsigned char* range = lib->ranges + 4 * i;
        int period = range[1], first = range[2], last = range[2] + range[3] - 1;
        if (period == 0 || event % period != 0 || range[3] == 0 || first < lib->palette_start || last > 255)
            continue;
        tlb__rotate(palette, first, last, range[0] == 0);
    }
}

#endif /* TLB__IMPLEMENTED */
#endif /* TLB_IMPLEMENTATION */
