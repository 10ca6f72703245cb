// The timer event count.
#include "editor/timer.h"

int16_t timer_events = 0;
