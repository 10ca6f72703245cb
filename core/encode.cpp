// Frame encoders: plane order, run-length tokens, mapped frames, trimming
// against the base picture, delta tokens and duplicate references.
#include "core/encode.h"
#include "core/bytes.h"

#include <algorithm>
#include <climits>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// [SECTION] Plane order

#ifdef __SSE2__
// Bytes at even positions of a then b, and those at odd positions.
static inline void split_even_odd(__m128i a, __m128i b, __m128i& even, __m128i& odd)
{
    const __m128i low_bytes = _mm_set1_epi16(0xFF);
    even = _mm_packus_epi16(_mm_and_si128(a, low_bytes), _mm_and_si128(b, low_bytes));
    odd = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
}
#endif

// plane j byte k = in[4k + j], for count bytes a plane.
static void deinterleave_planes(const uint8_t* in, size_t count, uint8_t* plane0, uint8_t* plane1, uint8_t* plane2,
                                uint8_t* plane3)
{
    size_t k = 0;
#ifdef __SSE2__
    for (; k + 16 <= count; k += 16) {
        const __m128i* from = reinterpret_cast<const __m128i*>(in + 4 * k);
        __m128i v0 = _mm_loadu_si128(from), v1 = _mm_loadu_si128(from + 1);
        __m128i v2 = _mm_loadu_si128(from + 2), v3 = _mm_loadu_si128(from + 3);
        // two even/odd splits: planes 0 and 2 are the even bytes, split again
        __m128i even01, odd01, even23, odd23, p0, p1, p2, p3;
        split_even_odd(v0, v1, even01, odd01);
        split_even_odd(v2, v3, even23, odd23);
        split_even_odd(even01, even23, p0, p2);
        split_even_odd(odd01, odd23, p1, p3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane0 + k), p0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane1 + k), p1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane2 + k), p2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane3 + k), p3);
    }
#endif
    for (; k < count; ++k) {
        plane0[k] = in[4 * k];
        plane1[k] = in[4 * k + 1];
        plane2[k] = in[4 * k + 2];
        plane3[k] = in[4 * k + 3];
    }
}

// count bytes (row-major) in plane order into out.
static void plane_order_into(const uint8_t* pixels, size_t count, uint8_t* out)
{
    if (count % 4 == 0) {
        size_t quarter = count / 4;
        deinterleave_planes(pixels, quarter, out, out + quarter, out + 2 * quarter, out + 3 * quarter);
        return;
    }
    size_t k = 0;
    for (size_t plane = 0; plane < 4; ++plane)
        for (size_t i = plane; i < count; i += 4)
            out[k++] = pixels[i];
}

void to_plane_order(std::span<const uint8_t> pixels, int width, int height, std::vector<uint8_t>& out)
{
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t start = out.size();
    out.resize(start + count);
    plane_order_into(pixels.data(), count, out.data() + start);
}

// One row in plane order: columns 0, 4, 8, ..., then 1, 5, 9, ... and so on.
static void row_in_plane_order(const uint8_t* row, int width, uint8_t* out)
{
    plane_order_into(row, static_cast<size_t>(width), out);
}

// [SECTION] METHOD_PLANAR and METHOD_PLANAR_RLE

void encode_planar(std::span<const uint8_t> pixels, int width, int height, EncodedFrame& out)
{
    out.record.method = METHOD_PLANAR;
    out.data.clear();
    to_plane_order(pixels, width, height, out.data);
}

// [SECTION] Bit rows

// One bit per byte of a row, so that the end of a run of equal bytes, or of
// differing ones, is found with one count of trailing zeros per 64 bytes
// instead of a test per byte.
struct BitRow {
    uint64_t* words;  // bit i of words[i / 64] is byte i's bit; scratch, not owned
};

static inline bool bit_at(BitRow bits, int i)
{
    return (bits.words[i >> 6] >> (i & 63)) & 1;
}

// The first i in [from, limit) whose bit is set (or clear, with flip all
// ones); limit when there is none.
static inline int next_bit(BitRow bits, int from, int limit, uint64_t flip)
{
    while (from < limit) {
        uint64_t word = (bits.words[from >> 6] ^ flip) >> (from & 63);
        if (word)
            return std::min(limit, from + __builtin_ctzll(word));
        from = (from | 63) + 1;
    }
    return limit;
}

static inline int next_set(BitRow bits, int from, int limit)
{
    return next_bit(bits, from, limit, 0);
}

static inline int next_clear(BitRow bits, int from, int limit)
{
    return next_bit(bits, from, limit, ~uint64_t(0));
}

// Fills a bit row from its start, 16 bits or 1 bit a step, keeping the
// current word in a register and storing each word once.
struct BitFiller {
    BitRow bits;
    int filled = 0;     // bits so far
    uint64_t word = 0;  // the word being filled

    BitFiller(int count, std::vector<uint64_t>& scratch)
    {
        size_t words = static_cast<size_t>(count) / 64 + 1;
        if (scratch.size() < words)
            scratch.resize(words);
        bits = BitRow{scratch.data()};
    }
    void add(uint64_t value, int count)  // count is 16 or 1, and 16s come first
    {
        word |= value << (filled & 63);
        filled += count;
        if ((filled & 63) == 0) {
            bits.words[(filled >> 6) - 1] = word;
            word = 0;
        }
    }
    BitRow finish()
    {
        bits.words[filled >> 6] = word;
        return bits;
    }
};

// Bit i set where row[i] == row[i + 1], for i below width - 1.
static BitRow equal_pair_bits(const uint8_t* row, int width, std::vector<uint64_t>& scratch)
{
    const int count = width - 1;
    BitFiller filler(width, scratch);
    int i = 0;
#ifdef __SSE2__
    for (; i + 16 <= count; i += 16) {
        __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 1));
        filler.add(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next))), 16);
    }
#endif
    for (; i < count; ++i)
        filler.add(row[i] == row[i + 1], 1);
    return filler.finish();
}

// Bit i set where pixels[i] is not 0 and differs from under[i], for i below count.
static BitRow difference_bits(const uint8_t* pixels, const uint8_t* under, int count, std::vector<uint64_t>& scratch)
{
    BitFiller filler(count, scratch);
    int i = 0;
#ifdef __SSE2__
    for (; i + 16 <= count; i += 16) {
        __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        __m128i base = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        __m128i same = _mm_or_si128(_mm_cmpeq_epi8(pixel, base), _mm_cmpeq_epi8(pixel, _mm_setzero_si128()));
        filler.add(~unsigned(_mm_movemask_epi8(same)) & 0xFFFF, 16);
    }
#endif
    for (; i < count; ++i)
        filler.add(pixels[i] != 0 && pixels[i] != under[i], 1);
    return filler.finish();
}

// [SECTION] Run-length tokens

// Run test: bytes after row[pos] equal to it, at most 127 and within the row.
static int run_after(BitRow equal_pairs, int width, int pos)
{
    return next_clear(equal_pairs, pos, pos + std::min(127, width - pos - 1)) - pos;
}

// Literal length minus one; -1 when run-length coding has to give up because
// out can no longer stay below the raw size.
static int literal_length(BitRow equal_pairs, int width, int pos, long out, long raw_size)
{
    const int limit = std::min(pos + 127, width - 1);
    int n = next_set(equal_pairs, pos, limit) - pos;
    for (;;) {
        if (out >= raw_size - n)
            return -1;
        if (pos + n + 1 < width) {
            // equal bytes at pos+n and pos+n+1: a lone pair is absorbed, a longer run is not
            if (pos + n + 2 < width && n <= 126 && !bit_at(equal_pairs, pos + n + 1)) {
                n = next_set(equal_pairs, pos + n + 1, limit) - pos;
                continue;
            }
            if (n > 0)
                --n;
        }
        return n;
    }
}

static uint8_t* scratch_of(std::vector<uint8_t>& scratch, size_t size)
{
    if (scratch.size() < size)
        scratch.resize(size);
    return scratch.data();
}

// The frame with each row in plane order, in a scratch: the rows run-length
// coding walks, and (one row's planes apart) the plane rows of delta coding.
static const uint8_t* rows_in_plane_order(std::vector<uint8_t>& scratch, const uint8_t* pixels, int width, int height)
{
    uint8_t* rows = scratch_of(scratch, static_cast<size_t>(width) * static_cast<size_t>(height) + COPY_SLACK);
    for (int y = 0; y < height; ++y)
        row_in_plane_order(pixels + static_cast<size_t>(y) * static_cast<size_t>(width), width,
                           rows + static_cast<size_t>(y) * static_cast<size_t>(width));
    return rows;
}

enum RleOutcome {
    RLE_SMALLER,     // tokens shorter than the raw frame
    RLE_GAVE_UP,     // the frame is stored raw
    RLE_PAST_LIMIT,  // tokens grew past the limit; stopped there
};

// Tokens of one row (in plane order) at tokens + produced; false when run-length
// coding has to give up.
static bool rle_row(const uint8_t* row, int width, long raw_size, uint8_t* tokens, long& produced,
                    std::vector<uint64_t>& bits)
{
    BitRow equal_pairs = equal_pair_bits(row, width, bits);
    int pos = 0;
    while (pos < width) {
        int n = run_after(equal_pairs, width, pos);
        if (n > 0) {
            tokens[produced] = static_cast<uint8_t>(256 - n);
            tokens[produced + 1] = row[pos];
            produced += 2;
            pos += n + 1;
            continue;
        }
        n = literal_length(equal_pairs, width, pos, produced, raw_size);
        if (n < 0)
            return false;
        tokens[produced] = static_cast<uint8_t>(n);
        copy_with_slack(tokens + produced + 1, row + pos, static_cast<size_t>(n) + 1);
        produced += n + 2;
        pos += n + 1;
    }
    return true;
}

// Run-length tokens of the frame (rows in plane order) into scratch.tokens;
// stops early once more than limit bytes are out (the caller only needs to
// know it lost).
static RleOutcome rle_tokens(const uint8_t* rows, int width, int height, long limit, long& produced,
                             EncodeScratch& scratch)
{
    const long raw_size = static_cast<long>(width) * static_cast<long>(height);
    produced = 0;
    if (width <= 0 || height <= 0)
        return RLE_GAVE_UP;
    // a pixel costs at most 2 token bytes (a literal of one)
    uint8_t* tokens = scratch_of(scratch.tokens, 2 * static_cast<size_t>(raw_size) + 2 + COPY_SLACK);
    for (int y = 0; y < height; ++y) {
        if (produced > limit)
            return RLE_PAST_LIMIT;
        if (!rle_row(rows + static_cast<size_t>(y) * static_cast<size_t>(width), width, raw_size, tokens, produced,
                     scratch.bits))
            return RLE_GAVE_UP;
    }
    return produced < raw_size ? RLE_SMALLER : RLE_GAVE_UP;
}

// A lower bound of what run-length coding of one row (in plane order)
// produces, from its maximal runs of equal bytes alone: a run of length L
// costs at least min(L, 2) token bytes, whether it is split, coded as a run
// or taken into a literal (which costs one byte more than it holds). So the
// bound counts the bytes that start a run, and again those whose run goes on.
static long rle_row_size_at_least(const uint8_t* row, int width)
{
    auto starts = [&](int i) { return i == 0 || row[i] != row[i - 1]; };
    auto goes_on = [&](int i) { return i + 1 < width && row[i + 1] == row[i]; };
    long bound = starts(0) + (starts(0) && goes_on(0));
    int i = 1;
#ifdef __SSE2__
    // bytes from..from+15 (reading one before and one after), lanes from
    // first_lane on; one count per byte lane, at most 2 a block, 65 blocks a row
    __m128i counts = _mm_setzero_si128();
    auto count_block = [&](int from, int first_lane) {
        const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from - 1));
        __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from));
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from + 1));
        __m128i counted = _mm_cmpgt_epi8(lane, _mm_set1_epi8(static_cast<char>(first_lane - 1)));
        __m128i start = _mm_andnot_si128(_mm_cmpeq_epi8(previous, here), counted);
        __m128i start_going_on = _mm_and_si128(start, _mm_cmpeq_epi8(here, next));
        counts = _mm_sub_epi8(_mm_sub_epi8(counts, start), start_going_on);  // each mask adds 1
    };
    for (; i + 16 < width; i += 16)
        count_block(i, 0);
    if (width > 17 && i < width - 1) {
        // the last block ends just before the row's last byte, overlapping the one before
        count_block(width - 17, i - (width - 17));
        i = width - 1;
    }
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    bound += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
#endif
    for (; i < width; ++i)
        bound += starts(i) + (starts(i) && goes_on(i));
    return bound;
}

// True when the same bound for the frame (rows in plane order) shows that
// run-length coding produces more than limit bytes; stops once it does.
static bool rle_surely_longer(const uint8_t* rows, int width, int height, long limit)
{
    long bound = 0;
    for (int y = 0; y < height && bound <= limit; ++y)
        bound += rle_row_size_at_least(rows + static_cast<size_t>(y) * static_cast<size_t>(width), width);
    return bound > limit;
}

void encode_planar_rle(std::span<const uint8_t> pixels, int width, int height, EncodedFrame& out,
                       EncodeScratch& scratch)
{
    long produced = 0;
    RleOutcome outcome = RLE_GAVE_UP;
    if (width > 0 && height > 0) {
        const uint8_t* rows = rows_in_plane_order(scratch.rows, pixels.data(), width, height);
        outcome = rle_tokens(rows, width, height, LONG_MAX, produced, scratch);
    }
    if (outcome == RLE_SMALLER) {
        out.record.method = METHOD_PLANAR_RLE;
        out.data.assign(scratch.tokens.data(), scratch.tokens.data() + produced);
        return;
    }
    encode_planar(pixels, std::max(width, 0), std::max(height, 0), out);
}

void encode_planar_rle(std::span<const uint8_t> pixels, int width, int height, EncodedFrame& out)
{
    EncodeScratch scratch;
    encode_planar_rle(pixels, width, height, out, scratch);
}

// [SECTION] METHOD_MAPPED

static bool row_blank(const uint8_t* row, int width)
{
    for (int x = 0; x < width; ++x)
        if (row[x] != 0)
            return false;
    return true;
}

void encode_mapped(CutFrame& frame, int palette_start, EncodedFrame& out)
{
    const size_t width = static_cast<size_t>(frame.width);
    int top = 0;
    while (top < frame.height && row_blank(frame.pixels.data() + top * width, frame.width))
        ++top;
    int bottom = frame.height;
    while (bottom > top && row_blank(frame.pixels.data() + (bottom - 1) * width, frame.width))
        --bottom;
    frame.disp_y -= top;
    frame.height = bottom - top;
    if (top > 0)
        frame.pixels.erase(frame.pixels.begin(), frame.pixels.begin() + top * width);
    frame.pixels.resize(static_cast<size_t>(frame.height) * width);

    out.record.method = METHOD_MAPPED;
    out.data.clear();
    to_plane_order(frame.pixels, frame.width, frame.height, out.data);
    if (palette_start >= 255) {
        std::fill(out.data.begin(), out.data.end(), static_cast<uint8_t>(255));
    } else if (palette_start >= 0) {
        const uint8_t highest_low = static_cast<uint8_t>(palette_start);
        uint8_t* value = out.data.data();
        for (size_t i = 0, count = out.data.size(); i < count; ++i)
            value[i] = value[i] <= highest_low ? static_cast<uint8_t>(255) : value[i];
    }
}

void complete_record(EncodedFrame& out, const CutFrame& frame)
{
    out.record.height = static_cast<int16_t>(frame.height);
    out.record.y_disp = static_cast<int16_t>(frame.disp_y);
    out.record.x_disp = static_cast<int16_t>(frame.disp_x);
    out.record.quad_width = static_cast<uint8_t>(frame.width / 4);
}

// [SECTION] Trimming against the base picture

// The part of frame row r that lies over the base picture: frame columns
// first .. end-1 lie over base pixels from `under` on; the rest over nothing (0).
struct BaseOverlap {
    const uint8_t* under;  // base pixel under frame column first
    int first, end;
};

static BaseOverlap overlap_of(const FrameSettings& base, const CutFrame& frame, int r)
{
    BaseOverlap overlap{nullptr, 0, 0};
    long by = static_cast<long>(r) + base.base_y_disp - frame.disp_y;
    long shift = static_cast<long>(base.base_x_disp) - frame.disp_x;  // base column = frame column + shift
    if (by < 0 || by >= base.base_height || base.base_width <= 0)
        return overlap;
    if (base.base_pixels.size() < static_cast<size_t>(base.base_width) * static_cast<size_t>(base.base_height))
        return overlap;
    long first = std::max(0L, -shift);
    long end = std::min(static_cast<long>(frame.width), static_cast<long>(base.base_width) - shift);
    if (end <= first)
        return overlap;
    overlap.first = static_cast<int>(first);
    overlap.end = static_cast<int>(end);
    overlap.under = base.base_pixels.data() + static_cast<size_t>(by) * static_cast<size_t>(base.base_width) +
                    static_cast<size_t>(first + shift);
    return overlap;
}

static bool all_zero(const uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

static const uint8_t* frame_row(const CutFrame& frame, int r)
{
    return frame.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(frame.width);
}

static bool row_equals_base(const FrameSettings& base, const CutFrame& frame, int r)
{
    const uint8_t* row = frame_row(frame, r);
    BaseOverlap overlap = overlap_of(base, frame, r);
    if (overlap.end == 0)
        return all_zero(row, frame.width);
    return all_zero(row, overlap.first) &&
           std::memcmp(row + overlap.first, overlap.under, static_cast<size_t>(overlap.end - overlap.first)) == 0 &&
           all_zero(row + overlap.end, frame.width - overlap.end);
}

// The base pixels under row r of the frame into out (frame.width bytes, 0
// where the frame lies beyond the base picture).
static void base_row_under(const FrameSettings& base, const CutFrame& frame, int r, uint8_t* out)
{
    BaseOverlap overlap = overlap_of(base, frame, r);
    std::memset(out, 0, static_cast<size_t>(overlap.first));
    if (overlap.end > overlap.first)
        std::memcpy(out + overlap.first, overlap.under, static_cast<size_t>(overlap.end - overlap.first));
    std::memset(out + overlap.end, 0, static_cast<size_t>(frame.width - overlap.end));
}

// The base pixels under row r: straight from the base picture where the row
// lies wholly over it, else through padded (frame.width bytes of scratch).
static const uint8_t* base_row_of(const FrameSettings& base, const CutFrame& frame, int r, uint8_t* padded)
{
    BaseOverlap overlap = overlap_of(base, frame, r);
    if (overlap.first == 0 && overlap.end == frame.width)
        return overlap.under;
    base_row_under(base, frame, r, padded);
    return padded;
}

#ifdef __SSE2__
// Bit i set where a[i] != b[i], for 16 bytes.
static inline unsigned differing_mask(const uint8_t* a, const uint8_t* b)
{
    __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    return ~unsigned(_mm_movemask_epi8(equal)) & 0xFFFF;
}
#endif

// The first i in [from, to) with a[i] != b[i]; to when there is none.
static int first_difference(const uint8_t* a, const uint8_t* b, int from, int to)
{
    int i = from;
#ifdef __SSE2__
    for (; i + 16 <= to; i += 16)
        if (unsigned differ = differing_mask(a + i, b + i))
            return i + __builtin_ctz(differ);
#endif
    while (i < to && a[i] == b[i])
        ++i;
    return i;
}

// The last i in [from, to) with a[i] != b[i]; from - 1 when there is none.
// a and b are rows: bytes from index 0 up are readable.
static int last_difference(const uint8_t* a, const uint8_t* b, int from, int to)
{
    int i = to;  // [from, i) is left to search
#ifdef __SSE2__
    for (; i - 16 >= from; i -= 16)
        if (unsigned differ = differing_mask(a + i - 16, b + i - 16))
            return i - 16 + 31 - __builtin_clz(differ);
    if (i > from && i >= 16) {
        // the few bytes left, in the block that ends with them
        unsigned differ = differing_mask(a + i - 16, b + i - 16) & (0xFFFFu << (from - (i - 16)));
        return differ ? i - 16 + 31 - __builtin_clz(differ) : from - 1;
    }
#endif
    while (i > from && a[i - 1] == b[i - 1])
        --i;
    return i - 1;
}

// Widens [left, right] to the columns of row r that differ from the base.
static void widen_to_differences(const FrameSettings& base, const CutFrame& frame, int r, int& left, int& right,
                                 uint8_t* padded)
{
    const uint8_t* row = frame_row(frame, r);
    const uint8_t* under = base_row_of(base, frame, r, padded);
    int first = first_difference(row, under, 0, left);
    if (first == frame.width)
        return;  // the row equals the base
    left = std::min(left, first);
    right = std::max(right, last_difference(row, under, right + 1, frame.width));
}

// Keeps columns first .. first+new_width-1 of every row.
static void repack_columns(CutFrame& frame, int first, int new_width)
{
    for (int r = 0; r < frame.height; ++r)
        std::memmove(frame.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(new_width),
                     frame.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(frame.width) +
                         static_cast<size_t>(first),
                     static_cast<size_t>(new_width));
    frame.width = new_width;
    frame.pixels.resize(static_cast<size_t>(frame.height) * static_cast<size_t>(new_width));
}

// Steps of trim_against_base up to the trimmed frame; false when nothing differs.
static bool trim_frame(CutFrame& frame, const FrameSettings& base, std::vector<uint8_t>& padded_row)
{
    const size_t width = static_cast<size_t>(frame.width);

    int top = 0;
    while (top < frame.height && row_equals_base(base, frame, top))
        ++top;
    if (top > 0) {
        frame.pixels.erase(frame.pixels.begin(), frame.pixels.begin() + top * width);
        frame.height -= top;
        frame.disp_y -= top;
    }

    while (frame.height > 0 && row_equals_base(base, frame, frame.height - 1))
        --frame.height;
    frame.pixels.resize(static_cast<size_t>(frame.height) * width);
    if (frame.height == 0)
        return false;

    int left = frame.width, right = -1;
    uint8_t* padded = scratch_of(padded_row, width);
    for (int r = 0; r < frame.height; ++r)
        widen_to_differences(base, frame, r, left, right, padded);

    int d = left & ~3;
    if (d > 0) {
        repack_columns(frame, d, frame.width - d);
        frame.disp_x -= d;
        right -= d;
    }
    int e = (frame.width - right - 1) & ~3;
    if (e > 0)
        repack_columns(frame, 0, frame.width - e);
    return true;
}

bool trim_against_base(CutFrame& frame, const FrameSettings& base, std::vector<uint8_t>& base_window)
{
    base_window.clear();
    std::vector<uint8_t> padded_row;
    if (!trim_frame(frame, base, padded_row))
        return false;
    base_window.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    for (int r = 0; r < frame.height; ++r)
        base_row_under(base, frame, r, base_window.data() + static_cast<size_t>(r) * static_cast<size_t>(frame.width));
    return true;
}

// [SECTION] METHOD_DELTA

// The base pixels under the trimmed frame with each row in plane order, in
// scratch.window_rows.
static const uint8_t* base_rows_in_plane_order(const FrameSettings& base, const CutFrame& frame, EncodeScratch& scratch)
{
    const size_t width = static_cast<size_t>(frame.width);
    uint8_t* rows = scratch_of(scratch.window_rows, width * static_cast<size_t>(frame.height) + COPY_SLACK);
    uint8_t* padded = scratch_of(scratch.padded_row, width);
    for (int r = 0; r < frame.height; ++r)
        row_in_plane_order(base_row_of(base, frame, r, padded), frame.width, rows + static_cast<size_t>(r) * width);
    return rows;
}

// Skip tokens over length pixels: at most 128 each, as 256 - n stays a skip byte.
static uint8_t* put_skips(uint8_t* tokens, int length)
{
    while (length > 0) {
        int skip = std::min(length, 128);
        *tokens++ = static_cast<uint8_t>(256 - skip);
        length -= skip;
    }
    return tokens;
}

// Literal tokens of length pixels: at most 127 each.
static uint8_t* put_literals(uint8_t* tokens, const uint8_t* pixels, int length)
{
    while (length > 0) {
        int n = std::min(length, 127);
        *tokens++ = static_cast<uint8_t>(n);
        copy_with_slack(tokens, pixels, static_cast<size_t>(n));
        tokens += n;
        pixels += n;
        length -= n;
    }
    return tokens;
}

// Difference tokens of one plane row (count bytes of the frame over the
// same of the base): skips and literals in turn, and the 0 that ends the row
// (and stands for any skip up to its end). Returns the end of what was written.
static uint8_t* delta_plane_row(const uint8_t* pixels, const uint8_t* under, int count, uint8_t* tokens,
                                std::vector<uint64_t>& bits)
{
    // a pixel is stored when it differs from the base and is not 0; the
    // places where that changes end each skip and literal in turn
    BitRow stored = difference_bits(pixels, under, count, bits);
    int col = 0;
    bool in_literal = false;
    uint64_t carry = 0;  // the last bit of the word before
    for (int k = 0; k * 64 < count; ++k) {
        uint64_t word = stored.words[k];
        uint64_t changes = word ^ ((word << 1) | carry);
        carry = word >> 63;
        if (count - k * 64 < 64)
            changes &= (static_cast<uint64_t>(1) << (count - k * 64)) - 1;
        while (changes) {
            int at = k * 64 + __builtin_ctzll(changes);
            changes &= changes - 1;
            tokens = in_literal ? put_literals(tokens, pixels + col, at - col) : put_skips(tokens, at - col);
            col = at;
            in_literal = !in_literal;
        }
    }
    if (in_literal)
        tokens = put_literals(tokens, pixels + col, count - col);
    *tokens++ = 0;
    return tokens;
}

// Delta tokens of the frame and the base under it, both with rows in plane
// order: plane row (plane p, row r) is the p-th quarter of row r.
static void delta_tokens(const uint8_t* rows, const uint8_t* window_rows, int width, int height,
                         std::vector<uint8_t>& tokens, EncodeScratch& scratch)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const int quad = width / 4;
    // a plane row of q bytes takes at most 2q tokens and its end
    uint8_t* start = scratch_of(scratch.tokens, 2 * count + 4 * static_cast<size_t>(height) + COPY_SLACK);
    uint8_t* end = start;
    for (int plane = 0; plane < 4; ++plane)
        for (int y = 0; y < height; ++y) {
            size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) +
                        static_cast<size_t>(plane) * static_cast<size_t>(quad);
            end = delta_plane_row(rows + at, window_rows + at, quad, end, scratch.bits);
        }
    tokens.assign(start, end);
}

void encode_difference_pixels(std::span<const uint8_t> pixels, int width, int height, EncodedFrame& out)
{
    out.record.method = METHOD_DELTA;
    out.data.clear();
    if (width <= 0 || height <= 0 || width % 4 != 0)
        return;
    EncodeScratch scratch;
    const uint8_t* rows = rows_in_plane_order(scratch.rows, pixels.data(), width, height);
    // over nothing every pixel that is not 0 differs
    const std::vector<uint8_t> nothing(static_cast<size_t>(width) * static_cast<size_t>(height) + COPY_SLACK, 0);
    delta_tokens(rows, nothing.data(), width, height, out.data, scratch);
}

void make_reference(EncodedFrame& out, int frame_number, int ref_y, int ref_x)
{
    out.record = FrameRecord{};
    out.record.method = METHOD_REFERENCE;
    out.data.clear();
    write_reference(FrameReference{static_cast<uint16_t>(REFERENCE_BASE + frame_number), static_cast<int16_t>(ref_y),
                                   static_cast<int16_t>(ref_x)},
                    out.data);
}

// An earlier frame (not the base) that shows the same picture at the same
// place: equal data and equal record.
static int find_duplicate(const TileLibrary& lib, int slot, const EncodedFrame& frame)
{
    for (int i = 1; i < slot && i < MAX_FRAMES; ++i) {
        const FrameRecord& record = lib.frames[i];
        bool same_record = record.method == frame.record.method && record.quad_width == frame.record.quad_width &&
                           record.height == frame.record.height && record.x_disp == frame.record.x_disp &&
                           record.y_disp == frame.record.y_disp;
        if (same_record && lib.frame_data[i] == frame.data)
            return i;
    }
    return -1;
}

// [SECTION] Keeping the picture

// Rows [top, bottom) and columns [left, right) of a frame; empty when bottom <= top.
struct FrameBox {
    int left, top, right, bottom;
};

// The pixels of frame that are not 0, in whole groups of 4 columns.
static FrameBox drawn_box(const CutFrame& frame)
{
    FrameBox box{frame.width, frame.height, 0, 0};
    for (int r = 0; r < frame.height; ++r) {
        const uint8_t* row = frame_row(frame, r);
        int first = 0;
        while (first < frame.width && row[first] == 0)
            ++first;
        if (first == frame.width)
            continue;
        int last = frame.width - 1;
        while (row[last] == 0)
            --last;
        box.left = std::min(box.left, first & ~3);
        box.right = std::max(box.right, (last + 4) & ~3);
        box.top = std::min(box.top, r);
        box.bottom = r + 1;
    }
    return box;
}

static bool box_empty(const FrameBox& box)
{
    return box.bottom <= box.top;
}

// Where a trimmed frame lies in the frame it was trimmed from.
static FrameBox box_in(const CutFrame& whole, const CutFrame& trimmed)
{
    const int left = whole.disp_x - trimmed.disp_x, top = whole.disp_y - trimmed.disp_y;
    return FrameBox{left, top, left + trimmed.width, top + trimmed.height};
}

static bool box_inside(const FrameBox& inner, const FrameBox& outer)
{
    return box_empty(inner) || (inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
                                inner.bottom <= outer.bottom);
}

static FrameBox box_union(const FrameBox& a, const FrameBox& b)
{
    if (box_empty(a))
        return b;
    if (box_empty(b))
        return a;
    return FrameBox{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
}

// The part box of whole, as a frame that stays in place.
static CutFrame cut_box(const CutFrame& whole, const FrameBox& box)
{
    CutFrame part{{}, box.right - box.left, box.bottom - box.top, whole.disp_x - box.left, whole.disp_y - box.top};
    part.pixels.resize(static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
    for (int r = 0; r < part.height; ++r)
        std::memcpy(part.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(part.width),
                    frame_row(whole, box.top + r) + box.left, static_cast<size_t>(part.width));
    return part;
}

// A difference frame can make no pixel transparent that the base shows:
// false when a 0 of the trimmed frame lies over a base pixel that is not 0.
static bool delta_keeps_picture(const FrameSettings& base, const CutFrame& frame, std::vector<uint8_t>& padded_row)
{
    uint8_t* padded = scratch_of(padded_row, static_cast<size_t>(frame.width));
    for (int r = 0; r < frame.height; ++r) {
        const uint8_t* row = frame_row(frame, r);
        const uint8_t* under = base_row_of(base, frame, r, padded);
        for (int c = 0; c < frame.width; ++c)
            if (row[c] == 0 && under[c] != 0)
                return false;
    }
    return true;
}

// The trimmed frame's encoding by the size rule: the delta stream when
// strictly shorter than what run-length coding stores, else that. delta_wins
// tells which; tokens holds the delta stream whether it won or not (empty
// for a width with no plane rows).
static void choose_trimmed(const CutFrame& frame, const FrameSettings& base, EncodedFrame& out,
                           std::vector<uint8_t>& tokens, bool& delta_wins, EncodeScratch& scratch)
{
    // The delta stream wins only when strictly shorter than what run-length
    // coding stores, so run-length coding can stop as soon as it is longer.
    tokens.clear();
    const bool whole_plane_rows = frame.width % 4 == 0;
    const uint8_t* rows = rows_in_plane_order(scratch.rows, frame.pixels.data(), frame.width, frame.height);
    if (whole_plane_rows)
        delta_tokens(rows, base_rows_in_plane_order(base, frame, scratch), frame.width, frame.height, tokens, scratch);
    const long raw_size = static_cast<long>(frame.width) * static_cast<long>(frame.height);
    const long delta_size = whole_plane_rows ? static_cast<long>(tokens.size()) : LONG_MAX;
    long produced = 0;
    // run-length coding need not run when it surely comes out longer
    RleOutcome outcome = RLE_PAST_LIMIT;
    if (!(delta_size < raw_size && rle_surely_longer(rows, frame.width, frame.height, delta_size)))
        outcome = rle_tokens(rows, frame.width, frame.height, delta_size, produced, scratch);
    // run-length coding that passed the delta stream either ends longer still
    // or gives up, and then the delta has to beat the raw frame
    delta_wins = outcome == RLE_SMALLER ? delta_size < produced : delta_size < raw_size;
    if (delta_wins) {
        out.record.method = METHOD_DELTA;
        out.data = tokens;
    } else if (outcome == RLE_SMALLER) {
        out.record.method = METHOD_PLANAR_RLE;
        out.data.assign(scratch.tokens.data(), scratch.tokens.data() + produced);
    } else {
        encode_planar(frame.pixels, frame.width, frame.height, out);
    }
    complete_record(out, frame);
}

void encode_delta(CutFrame& frame, const FrameSettings& base, const TileLibrary& lib, int slot, EncodedFrame& out,
                  EncodeScratch& scratch)
{
    const CutFrame whole = frame;
    if (!trim_frame(frame, base, scratch.padded_row)) {
        // equal to the base wherever it lies: the base itself shows it
        make_reference(out, 1, 0, 0);
        frame.pixels = std::vector<uint8_t>();
        return;
    }
    std::vector<uint8_t> tokens;
    bool delta_wins = false;
    choose_trimmed(frame, base, out, tokens, delta_wins, scratch);

    // A frame stored alone shows nothing outside its rectangle; a difference
    // frame shows the base wherever it holds 0. Either must show the picture.
    const FrameBox drawn = drawn_box(whole), trimmed = box_in(whole, frame);
    const bool delta_ok = delta_keeps_picture(base, frame, scratch.padded_row);
    const bool alone_ok = box_inside(drawn, trimmed);
    if (delta_wins ? !delta_ok : !alone_ok) {
        // the trimmed rows and columns the base shows and the picture's own pixels, stored alone
        CutFrame alone = cut_box(whole, box_union(trimmed, drawn));
        EncodedFrame stored{};
        encode_planar_rle(alone.pixels, alone.width, alone.height, stored, scratch);
        complete_record(stored, alone);
        if (delta_ok && frame.width % 4 == 0 && tokens.size() < stored.data.size()) {
            out.record.method = METHOD_DELTA;
            out.data = std::move(tokens);
            complete_record(out, frame);
        } else {
            out = std::move(stored);
            frame = std::move(alone);
        }
    }
    frame.pixels = std::vector<uint8_t>();

    int duplicate = find_duplicate(lib, slot, out);
    if (duplicate >= 0)
        make_reference(out, duplicate + 1, 0, 0);
}

void encode_added_frame(CutFrame& frame, int method_choice, const FrameSettings& base, const TileLibrary& lib, int slot,
                        EncodedFrame& out, EncodeScratch& scratch)
{
    if (method_choice == METHOD_MAPPED) {
        encode_mapped(frame, lib.info.palette_start, out);
        complete_record(out, frame);
        return;
    }
    encode_delta(frame, base, lib, slot, out, scratch);
}

void encode_delta(CutFrame& frame, const FrameSettings& base, const TileLibrary& lib, int slot, EncodedFrame& out)
{
    EncodeScratch scratch;
    encode_delta(frame, base, lib, slot, out, scratch);
}

// [SECTION] References

FrameReference read_reference(std::span<const uint8_t> data)
{
    FrameReference reference{};
    if (data.size() < static_cast<size_t>(REFERENCE_SIZE))
        return reference;
    reference.ref_frame = read_u16le(data.data());
    reference.ref_y = static_cast<int16_t>(read_u16le(data.data() + 2));
    reference.ref_x = static_cast<int16_t>(read_u16le(data.data() + 4));
    return reference;
}

void write_reference(const FrameReference& reference, std::vector<uint8_t>& out)
{
    write_u16le(out, reference.ref_frame);
    write_u16le(out, static_cast<uint16_t>(reference.ref_y));
    write_u16le(out, static_cast<uint16_t>(reference.ref_x));
}

int resolve_reference(const TileLibrary& lib, int index)
{
    if (index < 0 || index >= lib.frame_count || index >= MAX_FRAMES)
        return -1;
    if (lib.frames[index].method != METHOD_REFERENCE)
        return index;
    if (lib.frame_data[index].size() != static_cast<size_t>(REFERENCE_SIZE))
        return -1;
    int target = (read_reference(lib.frame_data[index]).ref_frame & 0xFF) - 1;
    if (target < 0 || target >= lib.frame_count)
        return -1;
    return target;
}
