// The graphics and input layer: surfaces, primitives, text, palette, input.
#pragma once
#include "gfx/input.h"
#include "gfx/palette.h"
#include "gfx/raster.h"
#include "gfx/surface.h"
#include "gfx/text.h"
