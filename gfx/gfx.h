// The graphics and input layer: surfaces, primitives, text, palette, input.
#pragma once
#include "gfx/surface.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "gfx/palette.h"
#include "gfx/input.h"
