// One timer event of a library being played, as the editor plays it: which
// cycle ranges turn, when the preview takes its next step and which frames it
// shows, and which frames are drawn with colour 0 transparent. The editor,
// tlbtool gif and tlbtool export call these; the game reader keeps the file's
// own meaning, which is this rule with no colours kept.
#pragma once
#include <cstdint>
#include <span>

#include "core/library.h"
#include "core/preview.h"

// Hardware colours below this number that the library's colours do not
// include are the editor's own (black, white, the colours of its dialogs and
// alerts): a range over one of them does not turn.
constexpr int EDITOR_KEPT_COLORS = 16;
constexpr int NO_KEPT_COLORS = 0;  // the file's meaning: every range within the palette turns

// True for a hardware colour below kept_colors that the library's colours do not include.
bool color_kept(int color, const LibraryInfo& info, int kept_colors);

// True when range reaches a colour that color_kept keeps.
bool range_covers_kept_color(const CycleRange& range, const LibraryInfo& info, int kept_colors);

// True when range turns on timer event `events`: its period divides the
// count, it lies within palette_start..255 with a length of at least 1, and it
// covers no kept colour.
bool range_turns(const CycleRange& range, const LibraryInfo& info, int16_t events, int kept_colors);

// True for the frames drawn with colour 0 transparent (by the method of the
// frame shown): METHOD_DELTA, which stores only what differs from frame 1, and
// METHOD_REFERENCE.
bool draws_transparent(uint8_t method);

// Rotates in palette (entry k is hardware colour palette_start + k) every
// range of library that turns on event `events`, A to L; bit i of the result
// tells that range i turned.
uint16_t turn_ranges(const TileLibrary& library, int kept_colors, int16_t events, std::span<RgbTriple> palette);

// The preview's next step for library: the frames to show, in order (none
// while it rests), with preview.preview_frame moved on when it shows any.
PreviewPlan advance_preview(const TileLibrary& library, bool independent, PreviewState& preview);

// What one timer event does.
struct TimerStep {
    uint16_t turned;      // bit i: range i turned
    PreviewPlan preview;  // the frames to show now, in order; count 0 when the preview rests
};

// One timer event of library: counts it (a signed 16-bit count that wraps),
// turns the ranges (turn_ranges), and on every pace-th event (the editor's
// PREVIEW_PACE) advances the preview (advance_preview). The caller shows the planned frames through
// place_frame, which moves the strip.
TimerStep timer_step(const TileLibrary& library, bool independent, int kept_colors, int pace,
                     std::span<RgbTriple> palette, int16_t& events, PreviewState& preview);
