// Decoders of the stored frame layouts into one byte per pixel.
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "editor/encode.h"

// out[4k + j] = plane j's byte k: plane order back to pixel order, 16 pixels
// of each plane a step where SSE2 is there.
static void interleave_planes(const uint8_t* plane0, const uint8_t* plane1, const uint8_t* plane2,
                              const uint8_t* plane3, size_t count, uint8_t* out)
{
    // Shared by both loops: with SSE2 a count of 20 takes one block of 16, then 4 single steps.
    // Without it the second loop does everything.
    size_t k = 0;
#ifdef __SSE2__
    for (; k + 16 <= count; k += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane0 + k));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane1 + k));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane2 + k));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane3 + k));
        // Pairing bytes gives a0 b0 a1 b1 and c0 d0 c1 d1; pairing those as 16-bit units gives a0
        // b0 c0 d0, four neighbouring pixels.
        __m128i ab_low = _mm_unpacklo_epi8(a, b), ab_high = _mm_unpackhi_epi8(a, b);
        __m128i cd_low = _mm_unpacklo_epi8(c, d), cd_high = _mm_unpackhi_epi8(c, d);
        // 16 bytes of each plane make 64 pixels, so the block at k = 16 is written from out + 64.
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
    // A quad_width of 80 gives 320. Widths from here are multiples of 4, so decode_frame takes the
    // whole-row paths of the decoders.
    return 4 * int(record.quad_width);
}

DecodeStatus decode_planar(std::span<const uint8_t> data, int width, int height, uint8_t* pixels)
{
    // Neither size may be negative, as the conversion would make it huge; decode_frame clamps the
    // height first.
    size_t count = size_t(width) * size_t(height);
    if (width % 4 == 0 && data.size() >= count) {
        // with whole plane rows, plane j of the frame is the j-th quarter of the data
        size_t quarter = count / 4;
        // For 8 x 2 pixels the quarter is 4, and the planes start at bytes 0, 4, 8 and 12.
        const uint8_t* planes = data.data();
        interleave_planes(planes, planes + quarter, planes + 2 * quarter, planes + 3 * quarter, quarter, pixels);
        return data.size() == count ? DECODE_OK : DECODE_EXCESS;
    }
    // Also taken when the data is too short, so that the pixels that did arrive are placed. Planes
    // count through the whole frame, not per row: 6 x 1 pixels are stored in the order 0, 4, 1, 5,
    // 2, 3.
    size_t used = 0;
    for (size_t plane = 0; plane < 4; ++plane)
        for (size_t p = plane; p < count; p += 4) {
            // Pixels not reached keep what the caller put there, 0 when it is decode_frame.
            if (used == data.size())
                return DECODE_SHORT;
            pixels[p] = data[used++];
        }
    return used == data.size() ? DECODE_OK : DECODE_EXCESS;
}

// Slack behind the row scratch: runs and literals are written 16 bytes a step
// and may run over their end into it (later tokens overwrite what lies inside).
constexpr int ROW_SLACK = 16;

static inline void fill_run(uint8_t* to, uint8_t value, int count)
{
#ifdef __SSE2__
    // A run of 17 takes two stores, 32 bytes, so up to 15 bytes behind the run are overwritten;
    // ROW_SLACK covers that at the end of a row.
    const __m128i pattern = _mm_set1_epi8(char(value));
    for (int i = 0; i < count; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), pattern);
#else
    std::memset(to, value, size_t(count));
#endif
}

static inline void copy_literal(uint8_t* to, const uint8_t* from, int count, size_t readable)
{
#ifdef __SSE2__
    // Whole blocks may read 15 bytes beyond the literal, so they are used only while the data
    // reaches that far. 5 bytes with 12 left are copied exactly instead.
    if (readable >= size_t(count + 15)) {
        for (int i = 0; i < count; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        return;
    }
#endif
    std::memcpy(to, from, size_t(count));
}

// Tokens of one row into scratch (the row in plane order); false when the
// data ends first. excess is set when a token runs past the row.
static bool rle_row_tokens(std::span<const uint8_t> data, size_t& used, uint8_t* scratch, int width, bool& excess)
{
    const uint8_t* bytes = data.data();
    const size_t size = data.size();
    int position = 0;
    while (position < width) {
        if (used == size)
            return false;
        // 0..127 announces control + 1 literal bytes; 128..255 repeats the next byte 257 - control
        // times, so 255 gives 2 and 128 gives 129.
        int control = bytes[used++];
        if (control <= 127) {
            int count = control + 1;
            if (size - used < size_t(count))
                return false;
            // At position 78 of an 80 pixel row, a literal of 5 stores 2 bytes, yet all 5 are
            // consumed, so the next token is found.
            int stored = count < width - position ? count : width - position;
            copy_literal(scratch + position, bytes + used, stored, size - used);
            excess |= stored < count;       // past the row: consumed, not drawn
            used += size_t(count);
            position += stored;
        } else {
            if (used == size)
                return false;
            int count = 257 - control;
            int stored = count < width - position ? count : width - position;
            fill_run(scratch + position, bytes[used++], stored);
            excess |= stored < count;
            position += stored;
        }
    }
    return true;
}

DecodeStatus decode_planar_rle(std::span<const uint8_t> data, int width, int height, uint8_t* pixels)
{
    // A frame without pixels needs no tokens, so whatever data it has is excess. This also keeps a
    // negative width from sizing the scratch.
    if (width <= 0 || height <= 0)
        return data.empty() ? DECODE_OK : DECODE_EXCESS;
    std::vector<uint8_t> scratch(static_cast<size_t>(width + ROW_SLACK));
    const int quad = width / 4;
    size_t used = 0;
    bool excess = false;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + size_t(y) * size_t(width);
        // The row the data ends in is not drawn; rows already decoded stay in pixels.
        if (!rle_row_tokens(data, used, scratch.data(), width, excess))
            return DECODE_SHORT;
        if (width % 4 == 0) {
            const uint8_t* s = scratch.data();
            interleave_planes(s, s + quad, s + 2 * quad, s + 3 * quad, size_t(quad), row);
        } else {
            // Planes of uneven length: for width 6 the scratch holds x = 0, 4, 1, 5, 2, 3.
            int k = 0;
            for (int plane = 0; plane < 4; ++plane)
                for (int x = plane; x < width; x += 4)
                    row[x] = scratch[size_t(k++)];
        }
    }
    return excess || used != data.size() ? DECODE_EXCESS : DECODE_OK;
}

// Plane-order scratch reused between frames (the editor is single-threaded).
static std::vector<uint8_t> plane_scratch;

DecodeStatus decode_delta(std::span<const uint8_t> data, int width, int height, uint8_t* pixels)
{
    if (width <= 0 || height <= 0)
        return data.empty() ? DECODE_OK : DECODE_EXCESS;
    const size_t count = size_t(width) * size_t(height);
    if (width % 4 != 0) {
        std::memset(pixels, 0, count);
        return DECODE_UNKNOWN_METHOD;      // plane rows of a delta frame are whole
    }
    // Plane rows follow each other in the data as they do in plane order, so
    // the tokens fill one plane-order buffer front to back; it is then
    // interleaved into pixels.
    if (plane_scratch.size() < count)
        plane_scratch.resize(count);
    uint8_t* planes = plane_scratch.data();
    // The scratch still holds an earlier frame, and skips write nothing, so without this old
    // pixels would show through. Skipped pixels come out as 0.
    std::memset(planes, 0, count);
    const size_t quad = size_t(width) / 4;
    const uint8_t* bytes = data.data();
    const size_t size = data.size();
    size_t used = 0;
    bool excess = false;
    DecodeStatus status = DECODE_OK;
    // Each step is one row of one plane: an 8 x 2 frame has quad 2 and count 16, so 8 steps, the
    // two rows of plane 0 first.
    for (size_t row_start = 0; row_start < count && status == DECODE_OK; row_start += quad) {
        size_t x = 0;
        for (;;) {
            if (used == size) {
                status = DECODE_SHORT;
                break;
            }
            // 0 ends the plane row, 1..127 is followed by that many literal bytes, and 128..255
            // skips 256 - token pixels: 255 skips 1, 128 skips 128.
            size_t token = bytes[used++];
            if (token == 0)
                break;
            if (token >= 128) {
                // x may pass the end of the plane row; literals after that are consumed but store
                // nothing.
                x += 256 - token;
                excess |= x > quad;
                continue;
            }
            if (size - used < token) {
                status = DECODE_SHORT;
                break;
            }
            // bytes past the plane row are consumed, not drawn
            size_t stored = x < quad ? std::min(token, quad - x) : 0;
            uint8_t* to = planes + row_start + x;
            // Exactly stored bytes are written, not 16 byte blocks as in the row scratch: an
            // overrun would land on pixels that a later skip expects to be 0.
            if (stored <= 8)
                for (size_t i = 0; i < stored; ++i)
                    to[i] = bytes[used + i];
            else
                std::memcpy(to, bytes + used, stored);
            excess |= stored < token;
            used += token;
            x += token;
        }
    }
    // Done for short data too, so that the part decoded before the end is still delivered.
    const size_t quarter = count / 4;
    interleave_planes(planes, planes + quarter, planes + 2 * quarter, planes + 3 * quarter, quarter, pixels);
    // Data that ended early is reported as short even if an earlier token ran past its row.
    if (status != DECODE_OK)
        return status;
    return excess || used != size ? DECODE_EXCESS : DECODE_OK;
}

DecodeStatus decode_frame(const FrameRecord& record, std::span<const uint8_t> data, std::vector<uint8_t>& pixels)
{
    pixels.clear();
    // A reference has no pixels of its own, so they stay empty; decode_library_frame finds the
    // frame it stands for.
    if (record.method == METHOD_REFERENCE)
        return DECODE_OK;
    int width = frame_width(record);
    int height = record.height > 0 ? record.height : 0;
    switch (record.method) {
    case METHOD_PLANAR:
    case METHOD_MAPPED:
        // Zeroed first, so that pixels which short data never reaches are 0.
        pixels.assign(size_t(width) * size_t(height), 0);
        return decode_planar(data, width, height, pixels.data());
    case METHOD_PLANAR_RLE:
        pixels.assign(size_t(width) * size_t(height), 0);
        return decode_planar_rle(data, width, height, pixels.data());
    case METHOD_DELTA:
        pixels.assign(size_t(width) * size_t(height), 0);
        return decode_delta(data, width, height, pixels.data());
    default:
        return DECODE_UNKNOWN_METHOD;
    }
}

DecodeStatus decode_library_frame(const TileLibrary& lib, int index, std::vector<uint8_t>& pixels, FrameRecord& shown)
{
    // Both outputs are reset first, so an index that leads to no frame gives no pixels and a
    // default record, not those of the previous call.
    pixels.clear();
    shown = FrameRecord{};
    int target = resolve_reference(lib, index);
    // Finding no frame is not an error: the status is DECODE_OK and the empty pixels tell the
    // caller.
    if (target < 0 || lib.frames[target].method == METHOD_REFERENCE)
        return DECODE_OK;
    shown = lib.frames[target];
    // Record and data both come from target, so a reference is decoded with the method and size of
    // the frame it leads to.
    return decode_frame(shown, lib.frame_data[target], pixels);
}
