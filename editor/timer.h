// The count of timer events that paces colour cycling and the preview.
#pragma once
#include <cstdint>

#include "core/preview.h"  // next_timer_events, preview_due

extern int16_t timer_events;  // timer events received since start; wraps 32767 -> -32768
