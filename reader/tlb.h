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

#ifdef __cplusplus
#define TLB__BYTES(pointer) static_cast<const unsigned char*>(pointer)
#else
#define TLB__BYTES(pointer) (pointer)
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

/* [SECTION] Where decoded pixels go */

/* A frame's pixels go to a chunky screen (pixels) or a planar one (planes),
   with frame column 0 and row 0 at (left, top), clipped to width x height. */
typedef struct tlb__sink {
    unsigned char* pixels;        /* chunky: pitch bytes a row */
    unsigned char* const* planes; /* planar: column c in plane c mod 4, byte c / 4 */
    size_t pitch;                 /* bytes a row, of the screen or of one plane */
    long long left, top;          /* screen position of the frame's top-left pixel */
    long long width, height;      /* the screen; 0 x 0 checks data and writes nothing */
    int transparent;              /* pixels of value 0 are not written */
} tlb__sink;

static unsigned char* tlb__at(const tlb__sink* sink, long long column, long long row)
{
    size_t offset = row * sink->pitch;
    if (sink->planes)
        return sink->planes[column & 3] + offset + (column >> 2);
    return sink->pixels + offset + column;
}

/* count pixels of frame row `row` that lie in plane `plane` from its byte q
   on (frame columns 4q + plane, 4q + 4 + plane, ...): from, or value when
   from is NULL. */
static void tlb__span(const tlb__sink* sink, int row, int plane, int q, int count, const unsigned char* from, int value)
{
    long long y = sink->top + row, column = sink->left + plane + 4LL * q;
    long long first = 0, end = count;
    int step = sink->planes ? 1 : 4; /* the next column of a plane is the next byte of it */
    unsigned char* to;
    long long k;
    if (y < 0 || y >= sink->height || column >= sink->width)
        return;
    if (column < 0)
        first = (3 - column) / 4;
    if (end > (sink->width - column + 3) / 4)
        end = (sink->width - column + 3) / 4;
    if (first >= end)
        return;
    to = tlb__at(sink, column + 4 * first, y);
    if (!from)
        for (k = first; k < end && (value != 0 || !sink->transparent); ++k, to += step)
            *to = value;
    else if (!sink->transparent)
        for (k = first; k < end; ++k, to += step)
            *to = from[k];
    else
        for (k = first; k < end; ++k, to += step)
            if (from[k] != 0)
                *to = from[k];
}

/* Puts 0 in the frame's rectangle, w x h, clipped: what an opaque draw shows
   where a frame skips pixels. */
static void tlb__clear(const tlb__sink* sink, int w, int h)
{
    long long x1 = sink->left < 0 ? 0 : sink->left, y1 = sink->top < 0 ? 0 : sink->top;
    long long x2 = sink->left + w, y2 = sink->top + h, x, y;
    if (x2 > sink->width)
        x2 = sink->width;
    if (y2 > sink->height)
        y2 = sink->height;
    for (y = y1; y < y2; ++y) {
        if (!sink->planes && x1 < x2)
            memset(tlb__at(sink, x1, y), 0, x2 - x1);
        for (x = x1; sink->planes && x < x2; ++x)
            *tlb__at(sink, x, y) = 0;
    }
}

/* [SECTION] The methods' layouts */

/* A frame's data, read front to back. */
typedef struct tlb__reader {
    const unsigned char* at; /* next byte */
    size_t left;             /* bytes after it */
} tlb__reader;

/* One row of the frame, given as its four plane rows of q bytes. Where the
   row lies whole on a chunky screen it is written left to right, four pixels
   a step; otherwise plane by plane, clipped. */
static void tlb__plane_order_row(const tlb__sink* sink, int row, const unsigned char* plane[4], int q)
{
    long long y = sink->top + row;
    int p, k;
    if (!sink->planes && y >= 0 && y < sink->height && sink->left >= 0 && sink->left + 4 * q <= sink->width) {
        /* locals: the stores below may alias anything a pointer reaches */
        unsigned char* to = tlb__at(sink, sink->left, y);
        const unsigned char *p0 = plane[0], *p1 = plane[1], *p2 = plane[2], *p3 = plane[3];
        if (!sink->transparent) {
            for (k = 0; k < q; ++k, to += 4) {
                to[0] = p0[k];
                to[1] = p1[k];
                to[2] = p2[k];
                to[3] = p3[k];
            }
            return;
        }
        for (k = 0; k < 4 * q; ++k)
            if (plane[k & 3][k >> 2] != 0)
                to[k] = plane[k & 3][k >> 2];
        return;
    }
    for (p = 0; p < 4; ++p)
        tlb__span(sink, row, p, 0, q, plane[p], 0);
}

/* Methods 16 and 21: plane 0 of every row from the top, then planes 1, 2, 3. */
static int tlb__walk_planar(tlb__reader* in, int q, int h, const tlb__sink* sink)
{
    size_t plane_rows = in->left / q / 4, height = h, plane_size = height * q;
    const unsigned char* plane[4];
    int row;
    if (plane_rows < height)
        return TLB_E_DATA_SHORT;
    for (row = 0; row < h && sink->height > 0; ++row) {
        plane[0] = in->at + row * q;
        plane[1] = plane[0] + plane_size;
        plane[2] = plane[1] + plane_size;
        plane[3] = plane[2] + plane_size;
        tlb__plane_order_row(sink, row, plane, q);
    }
    in->at += 4 * plane_size;
    in->left -= 4 * plane_size;
    return 0;
}

/* Method 18: each row's plane order as tokens: c <= 127 is a literal of c + 1
   bytes, c >= 128 a run of 257 - c of the next byte. A token that passes the
   row's end is read whole and cut there. Each row is gathered in plane order
   first, then written. */
static int tlb__walk_rle(tlb__reader* in, int q, int h, const tlb__sink* sink)
{
    unsigned char gathered[4 * 255];
    const unsigned char *plane[4], *at = in->at;
    size_t left = in->left; /* locals: the row's stores may alias what in points to */
    int w = 4 * q, row;
    plane[0] = gathered;
    plane[1] = gathered + q;
    plane[2] = gathered + 2 * q;
    plane[3] = gathered + 3 * q;
    for (row = 0; row < h; ++row) {
        int position = 0;
        while (position < w) {
            int control, count, stored;
            size_t length;
            if (left < 2) /* every token is at least 2 bytes */
                return TLB_E_DATA_SHORT;
            control = at[0];
            count = control <= 127 ? control + 1 : 257 - control;
            stored = count < w - position ? count : w - position;
            length = control <= 127 ? count + 1 : 2;
            if (left < length)
                return TLB_E_DATA_SHORT;
            if (control <= 127)
                memcpy(gathered + position, at + 1, stored);
            else
                memset(gathered + position, at[1], stored);
            at += length;
            left -= length;
            position += stored;
        }
        if (sink->height > 0)
            tlb__plane_order_row(sink, row, plane, q);
    }
    in->at = at;
    in->left = left;
    return 0;
}

/* Method 23: plane rows in the order of method 16, each tokens up to a 0:
   1 to 127 is a literal of that many bytes, 128 to 255 skips 256 - c pixels.
   Pixels past the plane row's end are read and not drawn. */
static int tlb__walk_delta(tlb__reader* in, int q, int h, const tlb__sink* sink)
{
    int plane, row;
    for (plane = 0; plane < 4; ++plane)
        for (row = 0; row < h; ++row) {
            int x = 0;
            for (;;) {
                int token;
                size_t length;
                if (in->left == 0)
                    return TLB_E_DATA_SHORT;
                token = *in->at++;
                --in->left;
                if (token == 0)
                    break;
                if (token >= 128) {
                    x += 256 - token;
                    x = x > q ? q : x; /* only positions inside the plane row count */
                    continue;
                }
                length = token;
                if (in->left < length)
                    return TLB_E_DATA_SHORT;
                tlb__span(sink, row, plane, x, token < q - x ? token : q - x, in->at, 0);
                in->at += token;
                in->left -= token;
                x = x + token > q ? q : x + token;
            }
        }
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
    static const tlb__sink nowhere = {NULL, NULL, 0, 0, 0, 0, 0, 0};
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
    if (frame.method == TLB_METHOD_DELTA && !sink->transparent)
        tlb__clear(sink, frame.width, frame.height);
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
