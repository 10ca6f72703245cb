// An 8-bit RGB colour: how a library stores its colours and how the layers
// pass colours to each other.
#pragma once
#include <cstdint>

struct RgbTriple {
    uint8_t red, green, blue;  // 8-bit components
    friend bool operator==(const RgbTriple&, const RgbTriple&) = default;
};
