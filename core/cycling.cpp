// Colour cycling's rotation.
#include "core/cycling.h"

#include <algorithm>

bool range_steps(const CycleRange& range, int16_t events)
{
    // The zero test must come first, because a remainder by zero is undefined.
    return range.period != 0 && events % range.period == 0;
}

bool rotate_range(std::span<RgbTriple> palette, const CycleRange& range, int palette_start)
{
    if (!cycle_range_valid(range, palette_start))
        return false;
    const size_t first = static_cast<size_t>(range.first_color - palette_start);
    // Inclusive: first_color 20 and length 4 with palette_start 16 give entries 4 to 7.
    const size_t last = first + range.length - 1;
    if (last >= palette.size())
        return false;
    RgbTriple* begin = palette.data() + first;
    RgbTriple* end = palette.data() + last + 1;
    // Direction 0 turns A B C D into D A B C, any other value into B C D A.
    if (range.direction == 0)
        std::rotate(begin, end - 1, end);
    else
        std::rotate(begin, begin + 1, end);
    return true;
}
