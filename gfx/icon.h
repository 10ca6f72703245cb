// Morvek's icon as pixel art: the desktop's icon files and the window's icon
// are drawn from the same rows.
#pragma once
#include <cstdint>

constexpr int ICON_ART_SIZE = 16;  // the art's rows and columns; every icon is it scaled by a whole number

// The colour of pixel (x, y) of the icon drawn at size (a multiple of
// ICON_ART_SIZE) as 0xAARRGGBB; 0 (transparent) outside it.
uint32_t gx_icon_pixel(int size, int x, int y);
