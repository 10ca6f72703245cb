// Dialog forms: the modal form loop with editable text fields, centring,
// the screen-save stack and the chained dialog run.
#pragma once

#include <cstdint>

#include "toolkit/draw.h"
#include "toolkit/resource.h"

constexpr int UI_SAVE_DEPTH = 32;  // nested screen saves the stack holds

// Runs the form modally until an exit object is chosen (click, or Return for
// the default object). start is the active field, 0 for the tree's first edit
// field. Returns the chosen object's index, highlighted (callers clear it).
int ui_form_run(UiObject* tree, int start);

// ui_form_run, and Escape when the active field is empty (or there is none)
// chooses escape_object as a click on it would; escape_object < 1: none.
int ui_form_run_escape(UiObject* tree, int start, int escape_object);

// mode 0 or 1: saves the screen under (x, y, w, h) widened by the outside
// frame; mode 2 or more: restores the last save. The four unused values are
// ignored. A save beyond UI_SAVE_DEPTH or whose buffer cannot be allocated is
// refused and its restore does nothing; a restore on an empty stack does
// nothing. Returns 1.
int ui_form_dial(int mode, int unused_x, int unused_y, int unused_w, int unused_h, int x, int y, int w, int h);

// Number of saves in force (refused ones included), 0 when empty.
int ui_form_save_depth();

// Centres the root on the screen and reports its rectangle. Returns 1.
int ui_form_center(UiObject* tree, int16_t* x, int16_t* y, int16_t* w, int16_t* h);

// A dialog's place on the screen as ui_form_center reports it.
struct DialogRect {
    int16_t x, y;  // top-left corner of the root
    int16_t w, h;  // the root's size
};

// ui_form_center on tree, then saves the screen under it; returns its rectangle.
DialogRect dialog_open(UiObject* tree);

// Draws the whole tree at the rectangle, runs the form from its first edit
// field, clears the exit object's highlight and returns its index.
int dialog_run(UiObject* tree, const DialogRect& rectangle);

// Restores the screen saved by dialog_open.
void dialog_close(const DialogRect& rectangle);

// The three in a row for the alert box and the input box: dialog_open,
// dialog_run, dialog_close. Returns the chosen object's index.
int ui_run_dialog(UiObject* tree);

// Makes object the active field: sets UIF_HIGHLIGHT, writes its capacity,
// puts edit_cursor at the end of its text. Returns the text buffer (owned by
// whoever owns the TextField), null when the object has no TextField.
char* ui_edit_begin(UiObject* object, int* capacity);

// The text position the pointer's x falls on in edit field index (nearest cell
// boundary, counted from the first character after the prompt; negative on the
// prompt). Framed fields and shifted tail texts are measured where drawn.
int ui_edit_column(const UiObject* tree, int index, int px);

// Applies one key to a text of capacity characters with the cursor at
// *cursor, by the field's validation (the form loop's key table without Tab
// and Return). Returns 1 when the key was taken as an editing key, 0 if ignored.
int ui_edit_key(char* text, int capacity, int valid, int16_t* cursor, int key);
