// Helpers of the reader's tests: the test libraries of tests/data/reader, read
// by the reader and by the editor's core, and the places of their fields.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../core/core_util.h"
#include "core/bytes.h"
#include "core/libfile.h"
#include "core/library.h"
#include "reader/tlb.h"

using Bytes = std::vector<uint8_t>;

// Every method, references from Copy and from duplicates, ranges, no frames;
// and frames wide enough for the reader's 16-quad steps.
inline const char* const test_libraries[] = {"inplace.tlb", "planar.tlb", "strip.tlb", "empty.tlb", "wide.tlb"};

inline Bytes read_test_library(const std::string& name)
{
    const std::string path = std::string(MORVEK_TEST_DATA) + "/reader/" + name;
    const Bytes bytes = read_file(path);
    EXPECT_FALSE(bytes.empty()) << path;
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
