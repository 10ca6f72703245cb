// Object drawing: trees, labels, formatted texts and edit fields on the
// screen (surface slot 0), and the text cursor of the field being edited.
#pragma once

#include <cstdint>

#include "gfx/surface.h"
#include "toolkit/resource.h"

extern int16_t edit_cursor;     // cursor position in the active field's text; owned by the form loop
extern CornerRect cursor_line;  // the text cursor's line as last placed by drawing a highlighted edit field

constexpr int UI_DISPLAY_CHARS = 256;  // display buffer for one text object, terminator included
// shown for a character the fonts have no glyph for (their diamond), where a
// name from the file system holds one
constexpr char UI_UNDRAWABLE_MARK = '\x05';

// Draws object index at absolute (x, y), then its subtree down to depth
// levels (1: the object alone; 0: nothing). Leaves slot 0's attributes and
// clip rectangle as the last object drawn set them.
void ui_draw_tree(const UiObject* tree, int index, int depth, int x, int y);

// Drawing entry for everyone else: stores the non-zero ones of x, y, w, h into
// the root, draws object index at its absolute position with the pointer hidden,
// and restores slot 0's font, colours, effects and clip rectangle. Returns 1.
int ui_redraw_object(UiObject* tree, int index, int depth, int x = 0, int y = 0, int w = 0, int h = 0);

// Draws string s in the rectangle with slot 0's current font and colours;
// centred when flags has UIF_FRAMED, with a check mark when UIF_CHECK_MARK.
void ui_draw_label(int x, int y, int w, int h, int flags, const char* s);

// Draws (on = 1) or erases (on = 0) cursor_line in slot 0's text or fill colour.
void ui_draw_edit_cursor(int on);

// The display string of an OT_FORMATTED_TEXT: the template with the text
// filled into its '_' positions, written into display (size bytes, always
// terminated). A text character equal to the literal after the current run of
// '_' ends the run: its remaining positions show blanks. Returns display.
char* ui_format_display(const TextField& field, char* display, int size);

// Number of characters of the text an OT_EDIT_FIELD_TAIL skips so that its
// tail shows; 0 for other objects and for texts that fit.
int ui_edit_shift(const UiObject& object);

// Left edge of an edit field's drawn text relative to the object's left edge:
// the centring offset of a framed field, else 0.
int ui_edit_text_left(const UiObject& object);

// Text position of an edit field (counted in its whole text) whose cursor
// boundary lies at display column (counted from the start of the prompt):
// the first boundary at or after the column.
int ui_edit_index_at(const UiObject& object, int column);

// Number of '_' in a template (0 for none): the characters its field holds.
int ui_template_positions(const char* template_text);

// Character pitch of the object's font (font 0 for an unregistered number).
int ui_cell_width(const UiObject& object);
