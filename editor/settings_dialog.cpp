// The frame settings dialog and its number fields.
#include "editor/settings_dialog.h"

#include <cstdio>

#include "editor/trees.h"
#include "toolkit/draw.h"
#include "toolkit/form.h"

// [SECTION] Number fields

void format_field_number(char* text, int capacity, int value)
{
    // Even without digits the terminator is written, so the buffer needs at least one byte.
    if (capacity <= 0) {
        text[0] = 0;
        return;
    }
    // Builds as many 9s as there are places, but at most nine, because ten would overflow an int.
    // With capacity 3 this goes 9, 99, 999.
    int largest = 9;
    for (int i = 1; i < capacity && i < 9; ++i)
        largest = largest * 10 + 9;
    // The minus sign takes one place, so capacity 3 allows -99 at the lowest, and capacity 1 has
    // no room for negative numbers.
    const int smallest = capacity > 1 ? -(largest / 10) : 0;
    if (value > largest)
        value = largest;
    if (value < smallest)
        value = smallest;
    // The buffer must hold capacity + 1 bytes, for the terminator. With capacity 3, 7 becomes
    // "007" and -5 becomes "-05".
    std::snprintf(text, static_cast<size_t>(capacity) + 1, "%0*d", capacity, value);
}

// Stops at the first character that is not a digit, so "-05" gives -5, "12x" gives 12 and a lone
// "-" gives 0.
int read_field_number(const char* text)
{
    int sign = 1;
    int i = 0;
    if (text[0] == '-') {
        sign = -1;
        i = 1;
    }
    long value = 0;
    for (; text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000L)
            break;
    }
    return static_cast<int>(sign * value);
}

enum : int {
    SETTINGS_OBJ_CUT_X = 1,
    SETTINGS_OBJ_CUT_Y = 2,
    SETTINGS_OBJ_WIDTH = 3,
    SETTINGS_OBJ_HEIGHT = 4,
    SETTINGS_OBJ_DISP_X = 5,
    SETTINGS_OBJ_DISP_Y = 6,
    SETTINGS_OBJ_PALETTE_START = 7,
    SETTINGS_OBJ_METHOD = 8,
};

// The field's template sets the number of places, so a value too large for it is shown, and later
// read back, as the limit.
static void write_field(UiObject* tree, int object, int value)
{
    TextField& field = *tree[object].spec.field;
    format_field_number(field.text, ui_template_positions(field.template_text), value);
}

static int read_field(const UiObject* tree, int object)
{
    return read_field_number(tree[object].spec.field->text);
}

void fill_settings_fields(UiObject* tree, const FrameValues& offered, bool adding)
{
    // Set both ways on each call, so a tree last used for adding becomes editable again.
    tree[SETTINGS_OBJ_PALETTE_START].type = adding ? OT_FORMATTED_TEXT : OT_EDIT_FIELD;
    write_field(tree, SETTINGS_OBJ_CUT_X, offered.cut_x);
    write_field(tree, SETTINGS_OBJ_CUT_Y, offered.cut_y);
    write_field(tree, SETTINGS_OBJ_WIDTH, offered.cut_width);
    write_field(tree, SETTINGS_OBJ_HEIGHT, offered.cut_height);
    write_field(tree, SETTINGS_OBJ_DISP_X, offered.disp_x);
    write_field(tree, SETTINGS_OBJ_DISP_Y, offered.disp_y);
    write_field(tree, SETTINGS_OBJ_PALETTE_START, offered.palette_start);
    write_field(tree, SETTINGS_OBJ_METHOD, offered.method_choice);
}

FrameValues read_settings_fields(const UiObject* tree, const FrameValues& offered, bool adding)
{
    FrameValues values{};
    values.cut_width = read_field(tree, SETTINGS_OBJ_WIDTH);
    values.cut_height = read_field(tree, SETTINGS_OBJ_HEIGHT);
    values.disp_x = read_field(tree, SETTINGS_OBJ_DISP_X);
    values.disp_y = read_field(tree, SETTINGS_OBJ_DISP_Y);
    values.cut_x = read_field(tree, SETTINGS_OBJ_CUT_X);
    values.cut_y = read_field(tree, SETTINGS_OBJ_CUT_Y);
    // When adding, the offered value is returned directly, since the text in the field may have
    // been limited to its places.
    values.palette_start = adding ? offered.palette_start : read_field(tree, SETTINGS_OBJ_PALETTE_START);
    values.method_choice = read_field(tree, SETTINGS_OBJ_METHOD);
    return values;
}

FrameValues frame_settings_dialog(bool adding, const FrameValues& offered)
{
    UiObject* tree = settings_tree();
    const DialogRect rectangle = dialog_open(tree);
    fill_settings_fields(tree, offered, adding);
    dialog_run(tree, rectangle);
    const FrameValues values = read_settings_fields(tree, offered, adding);
    dialog_close(rectangle);
    return values;
}
