// The text of one line of the library listing (drawn by the editor, printed
// by tlbtool info).
#pragma once
#include <string>

#include "core/library.h"

// Line of slot index (0-based): "%d w%2d h%3d x%2d y%2d m%d" for a stored
// frame, "%d uses %d     " for a METHOD_REFERENCE frame (the referenced number
// is the low byte of ref_frame). quad_width is shown unsigned. Empty for an
// index outside 0..frame_count-1.
std::string listing_line(const TileLibrary& lib, int index);
