// The graphics and input layer: surfaces, primitives, text, palette, input, ending.
#pragma once
#include "gfx/ending.h"
#include "gfx/input.h"
#include "gfx/palette.h"
#include "gfx/raster.h"
#include "gfx/surface.h"
#include "gfx/text.h"
