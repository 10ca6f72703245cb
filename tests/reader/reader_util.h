// Helpers of the reader's tests: the test libraries of tests/data/reader, read
// by the reader and by the editor's core, and the places of their fields.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/libfile.h"
#include "core/library.h"
#include "reader/tlb.h"

using Bytes = std::vector<uint8_t>;

// Every method, references from Copy and from duplicates, ranges, no frames.
inline const char* const test_libraries[] = {"inplace.tlb", "planar.tlb", "strip.tlb", "empty.tlb"};

inline Bytes read_test_library(const std::string& name)
{
    Bytes bytes;
    const std::string path = std::string(MORVEK_TEST_DATA) + "/reader/" + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    if (!file)
        return bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
}

inline uint32_t u32_at(const Bytes& bytes, size_t at)
{
    return read_u32le(bytes.data() + at);
}

inline void put_u16(Bytes& bytes, size_t at, int value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

inline void put_u32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Where the parts of a sound library file lie.
struct FileLayout {
    size_t info;                 // the 8 info bytes
    size_t ranges;               // the first range byte
    std::vector<size_t> frames;  // each frame's record
    size_t end;                  // the end of the last frame
};

inline FileLayout layout_of(const Bytes& bytes)
{
    FileLayout layout{};
    const int entries = bytes[8] | bytes[9] << 8;
    layout.info = 20 + 4 * static_cast<size_t>(entries);
    const int colors = bytes[layout.info + 4] | bytes[layout.info + 5] << 8;
    layout.ranges = layout.info + 8 + 3 * static_cast<size_t>(colors);
    for (int i = 0; i + 1 < entries; ++i)
        layout.frames.push_back(u32_at(bytes, 20 + 4 * static_cast<size_t>(i)));
    layout.end = u32_at(bytes, 20 + 4 * static_cast<size_t>(entries - 1));
    return layout;
}

// The library as the editor's Reuse reads it; false when it refuses.
inline bool core_reads(const Bytes& bytes, TileLibrary& staged)
{
    return parse_library(bytes, "test.tlb", staged).ok();
}

// A copy of bytes with some damage: cut short, bytes set or flipped, a byte
// put in.
inline Bytes mutated(std::mt19937& random, const Bytes& good)
{
    Bytes bytes = good;
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    switch (kind(random)) {
    case 0: bytes.resize(at(random)); break;
    case 1:
        for (int i = 0; i < 3; ++i)
            bytes[at(random)] = static_cast<uint8_t>(value(random));
        break;
    case 2: bytes[at(random)] ^= static_cast<uint8_t>(1 << (value(random) % 8)); break;
    default:
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at(random)), static_cast<uint8_t>(value(random)));
        break;
    }
    return bytes;
}
