// One timer event of a library being played: the cycling, the preview's pace
// and order, and which frames draw 0 transparent.
#include "core/playback.h"

#include "core/cycling.h"

// Control enters through timer_step, which advances the caller's event count first, then judges
// both the ranges and the preview by the new count. turn_ranges passes each range through
// range_turns, whose last test rests on color_kept, and rotates the palette in place. No state is
// held here between events: the count, palette and preview state belong to the caller and must be
// carried from one call to the next.
bool color_kept(int color, const LibraryInfo& info, int kept_colors)
{
    if (color < 0 || color >= kept_colors)
        return false;
    // With palette_start 10, color_count 4 and kept_colors 16, colours 0..9 and 14..15 are kept,
    // while 10..13 belong to the library.
    return color < info.palette_start || color - info.palette_start >= info.color_count;
}

bool range_covers_kept_color(const CycleRange& range, const LibraryInfo& info, int kept_colors)
{
    if (range.length == 0)
        return false;
    const int last = range.first_color + range.length - 1;
    // Kept colours all lie below kept_colors, so the scan can stop there; with kept_colors 0 it
    // never runs and no range is held back.
    for (int color = range.first_color; color <= last && color < kept_colors; ++color)
        if (color_kept(color, info, kept_colors))
            return true;
    return false;
}

bool range_turns(const CycleRange& range, const LibraryInfo& info, int16_t events, int kept_colors)
{
    return range_steps(range, events) && cycle_range_valid(range, info.palette_start) &&
           !range_covers_kept_color(range, info, kept_colors);
}

bool draws_transparent(uint8_t method)
{
    return method == METHOD_DELTA || method == METHOD_REFERENCE;
}

uint16_t turn_ranges(const TileLibrary& library, int kept_colors, int16_t events, std::span<RgbTriple> palette)
{
    uint16_t turned = 0;
    for (int i = 0; i < MAX_CYCLE_RANGES; ++i) {
        const CycleRange& range = library.cycle_ranges[i];
        // The rotation runs only after range_turns has accepted the range, and the bit is set only
        // if rotate_range also reports true.
        if (range_turns(range, library.info, events, kept_colors) &&
            rotate_range(palette, range, library.info.palette_start))
            turned = static_cast<uint16_t>(turned | 1u << i);
    }
    return turned;
}

PreviewPlan advance_preview(const TileLibrary& library, bool independent, PreviewState& preview)
{
    const PreviewPlan plan =
        plan_preview_step(library.frame_count, library.loop_start, independent, preview.strip_x, preview.preview_frame);
    if (plan.count > 0)
        preview.preview_frame = plan.next_frame;
    return plan;
}

TimerStep timer_step(const TileLibrary& library, bool independent, int kept_colors, int pace,
                     std::span<RgbTriple> palette, int16_t& events, PreviewState& preview)
{
    events = next_timer_events(events);
    TimerStep step{turn_ranges(library, kept_colors, events, palette), PreviewPlan{0, {0, 0}, preview.preview_frame}};
    if (preview_due(events, pace))
        step.preview = advance_preview(library, independent, preview);
    return step;
}
