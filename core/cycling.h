// Colour cycling's rotation: which ranges step on a timer event, and how a
// range's colours turn. The editor runs it on the hardware palette; tlbtool's
// animated GIF on its own copy.
#pragma once
#include <cstdint>
#include <span>

#include "core/library.h"

// True when range i steps on this timer event: period not 0 and events a multiple of it.
bool range_steps(const CycleRange& range, int16_t events);

// Rotates the range's entries of palette (entry k = hardware colour
// palette_start + k) by one place: forwards moves colours to higher indexes
// (the last to the first), backwards the other way. Ranges outside
// palette_start..255 or of length 0 are left alone (returns false).
bool rotate_range(std::span<RgbTriple> palette, const CycleRange& range, int palette_start);
