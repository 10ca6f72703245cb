// Little-endian fields and the block copy that the file code, the encoders and
// the decoders share; the toolkit's resource images and the layer's fonts read
// their fields with the same helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// [SECTION] Little-endian fields

constexpr uint16_t read_u16le(const uint8_t* bytes)  // bytes must hold 2
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

constexpr uint32_t read_u32le(const uint8_t* bytes)  // bytes must hold 4
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

constexpr void store_u16le(uint8_t* bytes, uint16_t value)  // bytes must hold 2
{
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

constexpr void store_u32le(uint8_t* bytes, uint32_t value)  // bytes must hold 4
{
    store_u16le(bytes, static_cast<uint16_t>(value & 0xFFFF));
    store_u16le(bytes + 2, static_cast<uint16_t>(value >> 16));
}

inline void write_u16le(std::vector<uint8_t>& out, uint16_t value)  // appends 2 bytes
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void write_u32le(std::vector<uint8_t>& out, uint32_t value)  // appends 4 bytes
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// [SECTION] Block copy

// What copy_with_slack may write, and read, past count bytes (plus one).
constexpr size_t COPY_SLACK = 16;

// Copies count bytes (at least 1) from from to to, and up to COPY_SLACK - 1
// bytes more behind them, reading as far: one block store for the short
// literals that are most of the token streams, not a call. Both buffers must
// have that slack.
inline void copy_with_slack(uint8_t* to, const uint8_t* from, size_t count)
{
#ifdef __SSE2__
    for (size_t i = 0; i < count; i += COPY_SLACK)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
#else
    std::memcpy(to, from, count);
#endif
}
