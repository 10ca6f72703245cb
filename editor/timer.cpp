// The timer event count.
#include "editor/timer.h"

int16_t timer_events = 0;

int16_t next_timer_events(int16_t events)
{
    return static_cast<int16_t>(static_cast<uint16_t>(events) + 1u);
}

bool preview_due(int16_t events)
{
    return (events & 0x7F) == 0;
}
