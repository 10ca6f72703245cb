// The count of timer events that paces colour cycling and the preview.
#pragma once
#include <cstdint>

extern int16_t timer_events;  // timer events received since start; wraps 32767 -> -32768

// timer_events after one more event (wrapping).
int16_t next_timer_events(int16_t events);

// True on every 128th event: the low 7 bits are all 0.
bool preview_due(int16_t events);
