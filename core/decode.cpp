// Decoders of the stored frame layouts into one byte per pixel.
#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/bytes.h"
#include "core/encode.h"

// out[4k + j] = plane j's byte k: plane order back to pixel order, 16 pixels
// of each plane a step where SSE2 is there.
static void interleave_planes(const uint8_t* plane0, const uint8_t* plane1, const uint8_t* plane2,
                              const uint8_t* plane3, size_t count, uint8_t* out)
{
    size_t k = 0;
#ifdef __SSE2__
    for (; k + 16 <= count; k += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane0 + k));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane1 + k));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane2 + k));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane3 + k));
        __m128i ab_low = _mm_unpacklo_epi8(a, b), ab_high = _mm_unpackhi_epi8(a, b);
        __m128i cd_low = _mm_unpacklo_epi8(c, d), cd_high = _mm_unpackhi_epi8(c, d);
        __m128i* to = reinterpret_cast<__m128i*>(out + 4 * k);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(ab_low, cd_low));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(ab_low, cd_low));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(ab_high, cd_high));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(ab_high, cd_high));
    }
#endif
    for (; k < count; ++k) {
        out[4 * k] = plane0[k];
        out[4 * k + 1] = plane1[k];
        out[4 * k + 2] = plane2[k];
        out[4 * k + 3] = plane3[k];
    }
}

int frame_width(const FrameRecord& record)
{
    return 4 * static_cast<int>(record.quad_width);
}

DecodeStatus decode_planar(std::span<const uint8_t> data, int width, int height, uint8_t* pixels)
{
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (width % 4 == 0 && data.size() >= count) {
        // with whole plane rows, plane j of the frame is the j-th quarter of the data
        size_t quarter = count / 4;
        const uint8_t* planes = data.data();
        interleave_planes(planes, planes + quarter, planes + 2 * quarter, planes + 3 * quarter, quarter, pixels);
        return data.size() == count ? DECODE_OK : DECODE_EXCESS;
    }
    size_t used = 0;
    for (size_t plane = 0; plane < 4; ++plane)
        for (size_t p = plane; p < count; p += 4) {
            if (used == data.size())
                return DECODE_SHORT;
            pixels[p] = data[used++];
        }
    return used == data.size() ? DECODE_OK : DECODE_EXCESS;
}

// [SECTION] Token writes

// Runs and literals are written in whole 16-byte blocks where SSE2 is there:
// the block ends may run past the token into bytes that later tokens (or the
// slack behind the scratch) take, which is cheaper than an exact-length copy.
constexpr size_t BLOCK = COPY_SLACK;

#ifdef __SSE2__
static inline void store_block(uint8_t* to, __m128i block)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), block);
}

static inline __m128i load_block(const uint8_t* from)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

#endif

// Writes count bytes of value at to, and up to BLOCK - 1 more behind them.
static inline void fill_blocks(uint8_t* to, uint8_t value, size_t count)
{
#ifdef __SSE2__
    const __m128i pattern = _mm_set1_epi8(static_cast<char>(value));
    store_block(to, pattern);
    for (size_t i = BLOCK; i < count; i += BLOCK)
        store_block(to + i, pattern);
#else
    std::memset(to, value, count);
#endif
}

// [SECTION] METHOD_PLANAR_RLE

// Tokens of one row may run this far past the row into the row scratch: a
// token of at most 128 pixels started just inside it, rounded up to a block.
constexpr size_t ROW_SLACK = 128 + BLOCK;

// A row's tokens read at most 2 bytes a pixel for tokens inside the row, plus
// a last token of 129 bytes and a block's over-read: rows starting this far
// from the end of the data need no check per token.
static size_t row_reach(int width)
{
    return 2 * static_cast<size_t>(width) + 129 + BLOCK;
}

// Tokens of one row into scratch with no bounds checks (the caller made sure
// of row_reach); returns where the next row's tokens start.
static const uint8_t* rle_row_unchecked(const uint8_t* in, uint8_t* scratch, int width, bool& excess)
{
    uint8_t* to = scratch;
    uint8_t* const end = scratch + width;
    while (to < end) {
        size_t control = *in;
        if (control <= 127) {
            copy_with_slack(to, in + 1, control + 1);
            in += control + 2;
            to += control + 1;
        } else {
            fill_blocks(to, in[1], 257 - control);
            in += 2;
            to += 257 - control;
        }
    }
    excess |= to > end;  // past the row: consumed, not drawn
    return in;
}

// Tokens of one row into scratch, checking every token against the data's
// end; false when the data ends first.
static bool rle_row_checked(std::span<const uint8_t> data, size_t& used, uint8_t* scratch, int width, bool& excess)
{
    const uint8_t* bytes = data.data();
    const size_t size = data.size();
    int position = 0;
    while (position < width) {
        if (used == size)
            return false;
        int control = bytes[used++];
        int count = control <= 127 ? control + 1 : 257 - control;
        int stored = count < width - position ? count : width - position;
        excess |= stored < count;
        if (control <= 127) {
            if (size - used < static_cast<size_t>(count))
                return false;
            std::memcpy(scratch + position, bytes + used, static_cast<size_t>(stored));
            used += static_cast<size_t>(count);
        } else {
            if (used == size)
                return false;
            fill_blocks(scratch + position, bytes[used++], static_cast<size_t>(stored));
        }
        position += stored;
    }
    return true;
}

// One row from its plane order in scratch to pixel order in row.
static void row_from_plane_order(const uint8_t* scratch, int width, uint8_t* row)
{
    if (width % 4 == 0) {
        const int quad = width / 4;
        interleave_planes(scratch, scratch + quad, scratch + 2 * quad, scratch + 3 * quad, static_cast<size_t>(quad),
                          row);
        return;
    }
    int k = 0;
    for (int plane = 0; plane < 4; ++plane)
        for (int x = plane; x < width; x += 4)
            row[x] = scratch[k++];
}

DecodeStatus decode_planar_rle(std::span<const uint8_t> data, int width, int height, uint8_t* pixels,
                               DecodeScratch& buffers)
{
    if (width <= 0 || height <= 0)
        return data.empty() ? DECODE_OK : DECODE_EXCESS;
    if (buffers.row.size() < static_cast<size_t>(width) + ROW_SLACK)
        buffers.row.resize(static_cast<size_t>(width) + ROW_SLACK);
    uint8_t* scratch = buffers.row.data();
    const size_t reach = row_reach(width);
    size_t used = 0;
    bool excess = false;
    for (int y = 0; y < height; ++y) {
        if (data.size() - used >= reach)
            used = static_cast<size_t>(rle_row_unchecked(data.data() + used, scratch, width, excess) - data.data());
        else if (!rle_row_checked(data, used, scratch, width, excess))
            return DECODE_SHORT;
        row_from_plane_order(scratch, width, pixels + static_cast<size_t>(y) * static_cast<size_t>(width));
    }
    return excess || used != data.size() ? DECODE_EXCESS : DECODE_OK;
}

// [SECTION] METHOD_DELTA

// Literals may write this far past the frame's end in the plane scratch.
constexpr size_t PLANE_SLACK = BLOCK;

// Bytes a plane row's tokens read while they stay inside the plane row,
// as in row_reach.
static size_t plane_row_reach(size_t quad)
{
    return 2 * quad + 128 + BLOCK;
}

// Copies count bytes to to and writes 0 to the rest of the last block behind
// them. Over a cleared scratch filled front to back that is harmless: what
// lies behind the bytes written so far is still 0 or is written later.
static inline void copy_clearing_behind(uint8_t* to, const uint8_t* from, size_t count)
{
#ifdef __SSE2__
    size_t i = 0;
    for (; i + BLOCK < count; i += BLOCK)
        store_block(to + i, load_block(from + i));
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i kept = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count - i)), index);
    store_block(to + i, _mm_and_si128(load_block(from + i), kept));
#else
    std::memcpy(to, from, count);
#endif
}

// Tokens of one plane row into to (cleared) with no bounds checks (the caller
// made sure of plane_row_reach), up to its end token or the plane row's end,
// whichever comes first; returns where reading stopped. ended tells which.
static const uint8_t* delta_row_unchecked(const uint8_t* in, uint8_t* to, size_t quad, bool& ended, bool& excess)
{
    const uint8_t* const end = to + quad;
    ended = false;
    while (to < end) {
        size_t token = *in++;
        if (token == 0) {
            ended = true;
            return in;
        }
        if (token >= 128) {
            to += 256 - token;
        } else {
            size_t stored = std::min(token, static_cast<size_t>(end - to));
            excess |= stored < token;  // past the row: consumed, not drawn
            copy_clearing_behind(to, in, stored);
            in += token;
            to += stored;
        }
    }
    excess |= to > end;
    return in;
}

DecodeStatus decode_delta(std::span<const uint8_t> data, int width, int height, uint8_t* pixels, DecodeScratch& buffers)
{
    if (width <= 0 || height <= 0)
        return data.empty() ? DECODE_OK : DECODE_EXCESS;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (width % 4 != 0) {
        std::memset(pixels, 0, count);
        return DECODE_UNKNOWN_METHOD;  // plane rows of a delta frame are whole
    }
    // Plane rows follow each other in the data as they do in plane order, so
    // the tokens fill one plane-order buffer front to back; it is then
    // interleaved into pixels.
    if (buffers.planes.size() < count + PLANE_SLACK)
        buffers.planes.resize(count + PLANE_SLACK);
    uint8_t* planes = buffers.planes.data();
    std::memset(planes, 0, count + PLANE_SLACK);
    const size_t quad = static_cast<size_t>(width) / 4;
    const size_t reach = plane_row_reach(quad);
    const uint8_t* bytes = data.data();
    const size_t size = data.size();
    size_t used = 0;
    bool excess = false;
    DecodeStatus status = DECODE_OK;
    for (size_t row_start = 0; row_start < count && status == DECODE_OK; row_start += quad) {
        size_t x = 0;
        if (size - used >= reach) {
            bool ended = false;
            used =
                static_cast<size_t>(delta_row_unchecked(bytes + used, planes + row_start, quad, ended, excess) - bytes);
            if (ended)
                continue;
            x = quad;  // the row is full; tokens up to its end are not drawn
        }
        // checked token by token: near the data's end, or the rest of a full row
        for (;;) {
            if (used == size) {
                status = DECODE_SHORT;
                break;
            }
            size_t token = bytes[used++];
            if (token == 0)
                break;
            if (token >= 128) {
                x += 256 - token;
                excess |= x > quad;
                continue;
            }
            if (size - used < token) {
                status = DECODE_SHORT;
                break;
            }
            size_t stored = x < quad ? std::min(token, quad - x) : 0;
            std::memcpy(planes + row_start + x, bytes + used, stored);
            excess |= stored < token;
            used += token;
            x += token;
        }
    }
    const size_t quarter = count / 4;
    interleave_planes(planes, planes + quarter, planes + 2 * quarter, planes + 3 * quarter, quarter, pixels);
    if (status != DECODE_OK)
        return status;
    return excess || used != size ? DECODE_EXCESS : DECODE_OK;
}

DecodeStatus decode_planar_rle(std::span<const uint8_t> data, int width, int height, uint8_t* pixels)
{
    DecodeScratch buffers;
    return decode_planar_rle(data, width, height, pixels, buffers);
}

DecodeStatus decode_delta(std::span<const uint8_t> data, int width, int height, uint8_t* pixels)
{
    DecodeScratch buffers;
    return decode_delta(data, width, height, pixels, buffers);
}

DecodeStatus decode_frame(const FrameRecord& record, std::span<const uint8_t> data, std::vector<uint8_t>& pixels,
                          DecodeScratch& buffers)
{
    pixels.clear();
    if (record.method == METHOD_REFERENCE)
        return DECODE_OK;
    int width = frame_width(record);
    int height = record.height > 0 ? record.height : 0;
    switch (record.method) {
    case METHOD_PLANAR:
    case METHOD_MAPPED:
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        return decode_planar(data, width, height, pixels.data());
    case METHOD_PLANAR_RLE:
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        return decode_planar_rle(data, width, height, pixels.data(), buffers);
    case METHOD_DELTA:
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        return decode_delta(data, width, height, pixels.data(), buffers);
    default: return DECODE_UNKNOWN_METHOD;
    }
}

DecodeStatus decode_frame(const FrameRecord& record, std::span<const uint8_t> data, std::vector<uint8_t>& pixels)
{
    DecodeScratch buffers;
    return decode_frame(record, data, pixels, buffers);
}

DecodeStatus decode_library_frame(const TileLibrary& lib, int index, std::vector<uint8_t>& pixels, FrameRecord& shown,
                                  DecodeScratch& buffers)
{
    pixels.clear();
    shown = FrameRecord{};
    int target = resolve_reference(lib, index);
    if (target < 0 || lib.frames[target].method == METHOD_REFERENCE)
        return DECODE_OK;
    shown = lib.frames[target];
    return decode_frame(shown, lib.frame_data[target], pixels, buffers);
}

DecodeStatus decode_library_frame(const TileLibrary& lib, int index, std::vector<uint8_t>& pixels, FrameRecord& shown)
{
    DecodeScratch buffers;
    return decode_library_frame(lib, index, pixels, shown, buffers);
}
