// The layer's screen bitmap, for the sources that draw on it with Allegro.
#pragma once
#include <allegro.h>

// The 8-bit screen every drawing call of slot 0 goes to: a memory bitmap of the
// screen mode's size, owned by the layer; null before the first mode setting.
// The window shows it scaled (display.cpp); drawing on it must be reported
// with gx_screen_touched.
extern BITMAP* gx_canvas;
