// The frame settings dialog: its number fields, and running it on the values
// a flow offers.
#pragma once
#include "core/flows.h"
#include "toolkit/resource.h"

// [SECTION] Number fields

// Writes value into a number buffer of capacity digits with "%0<capacity>d",
// limited to what fits (capacity 9s at most, -(capacity-1 9s) at least).
void format_field_number(char* text, int capacity, int value);

// The leading decimal number of a field's text (optional '-', digits); 0 when empty.
int read_field_number(const char* text);

// Writes the offered values into the eight fields of tree (TREE_FRAME_SETTINGS),
// object 7 read-only when adding.
void fill_settings_fields(UiObject* tree, const FrameValues& offered, bool adding);

// Reads the eight fields back (Width, Height, X disp, Y disp, X cut, Y cut,
// Palette Start, Method); palette_start keeps offered's value when adding.
FrameValues read_settings_fields(const UiObject* tree, const FrameValues& offered, bool adding);

// Runs the frame settings dialog on the offered values and returns the values
// as the user left them ("Done" is the only way out).
FrameValues frame_settings_dialog(bool adding, const FrameValues& offered);
