// Dialog forms: the modal form loop and its text-field editing, centring,
// the screen-save stack, and the chained dialog run.
#include "toolkit/form.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "gfx/input.h"
#include "gfx/raster.h"
#include "gfx/surface.h"
#include "toolkit/wait.h"

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Screen-save stack
// ---------------------------------------------------------------------------

struct SavedScreen {
    uint8_t* pixels;  // w x h bytes, null when the allocation failed
    int16_t w;
    int16_t h;
};

// Entries are undone last in, first out, and each one owns its pixels until the restore that pops
// it.
SavedScreen save_stack[UI_SAVE_DEPTH];
int save_top = -1;      // index of the top entry, -1 when empty
int refused_saves = 0;  // saves beyond the stack's depth, undone by restores that do nothing

// ---------------------------------------------------------------------------
// [SECTION] Form loop helpers
// ---------------------------------------------------------------------------

int first_edit_field(const UiObject* tree, int length)
{
    for (int i = 0; i < length; ++i) {
        if (ui_is_edit_field(tree[i]))
            return i;
    }
    // Index 0 is the root and doubles as "no field"; ui_form_run_escape starts editing only for an
    // index above 0.
    return 0;
}

int first_default(const UiObject* tree, int length)
{
    for (int i = 0; i < length; ++i) {
        if (tree[i].flags & UIF_DEFAULT)
            return i;
    }
    // Not 0, since the root may itself be the default. The form loop uses -1 as "not finished", so
    // Enter without a default object leaves the form open.
    return -1;
}

// What a form answers when the window is closed under it: the default object,
// else its first visible exit object, else the root.
int closing_choice(const UiObject* tree, int length, int default_object)
{
    if (default_object >= 0)
        return default_object;
    for (int i = 0; i < length; ++i) {
        if ((tree[i].flags & UIF_EXIT) && !(tree[i].flags & UIF_HIDDEN))
            return i;
    }
    return 0;
}

// The next edit field after field for Tab, wrapping to index 1; field itself
// when there is no other.
int next_edit_field(const UiObject* tree, int length, int field)
{
    int i = field;
    // The step count ends the walk even if the wrap to index 1 never leads back to field.
    for (int steps = 0; steps < length; ++steps) {
        i = (tree[i].flags & UIF_LAST) || i + 1 >= length ? 1 : i + 1;
        if (i == field)
            break;
        if (ui_is_edit_field(tree[i]) && !(tree[i].flags & UIF_HIDDEN))
            return i;
    }
    return field;
}

// '9' takes digits, and a minus only at the start; 'A' takes hexadecimal digits; other codes take
// everything. The key must lie in 1 to 255, which ui_edit_key checks first, because the ctype
// functions are undefined for most other values.
bool accepts(int valid, int key, int cursor)
{
    if (valid == '9')
        return std::isdigit(key) || (key == '-' && cursor == 0);
    if (valid == 'A')
        return std::isxdigit(key);
    return true;
}

// text and capacity mean something only while field is not 0, so code tests field before it reads
// the text.
struct FormState {
    UiObject* tree;
    int length;       // records of the tree
    int field;        // active field, 0 if none
    char* text;       // its text buffer
    int capacity;     // its capacity
    int current;      // object last found under the pointer
    bool text_shape;  // the pointer shows the text cursor
};

void begin_field(FormState& form, int field)
{
    // This sets the highlight and puts edit_cursor at the end of the text, but draws nothing; the
    // caller redraws. An object without a text buffer leaves the form with no active field.
    form.text = ui_edit_begin(&form.tree[field], &form.capacity);
    form.field = form.text ? field : 0;
}

// The old field loses its highlight and cursor and is drawn plain.
void leave_field(FormState& form)
{
    if (form.field == 0)
        return;
    // The flag has to go before the redraw, because draw_edit_field draws a cursor in a
    // highlighted field.
    form.tree[form.field].flags &= ~UIF_HIGHLIGHT;
    ui_draw_edit_cursor(0);
    ui_redraw_object(form.tree, form.field, 1);
}

void track_pointer(FormState& form)
{
    int found = 0;
    // The search starts at the root, with the pointer made relative to the root's corner.
    ui_find_from(form.tree, &found, poll_x - form.tree[0].x, poll_y - form.tree[0].y);
    if (found < 0)
        return;
    form.current = found;
    const bool over_field = ui_is_edit_field(form.tree[found]);
    // The shape is changed only when the pointer crosses into or out of an edit field, not on
    // every move.
    if (!form.text_shape && over_field) {
        gx_mouse_control(MOUSE_TEXT, nullptr);
        form.text_shape = true;
    } else if (form.text_shape && !over_field) {
        gx_mouse_control(MOUSE_ARROW, nullptr);
        form.text_shape = false;
    }
}

void apply_key(FormState& form, int key)
{
    // The old line is erased while cursor_line still describes it; the redraw at the end places
    // the new one.
    ui_draw_edit_cursor(0);
    if (key == KC_TAB) {
        const int next = next_edit_field(form.tree, form.length, form.field);
        if (next != form.field) {
            leave_field(form);
            begin_field(form, next);
        }
    } else {
        // spec.field is not null here: begin_field accepts only fields with a text, and the loop
        // calls this only with an active field.
        ui_edit_key(form.text, form.capacity, form.tree[form.field].spec.field->valid, &edit_cursor, key);
    }
    // Tab may have reached a field without a text buffer, which leaves no active field to draw.
    if (form.field)
        ui_redraw_object(form.tree, form.field, 1);
}

void place_cursor(FormState& form)
{
    const int clicked = form.current;
    const int column = ui_edit_column(form.tree, clicked, poll_x);
    if (clicked == form.field) {
        const int length = static_cast<int>(std::strlen(form.text));
        if (column != edit_cursor)
            ui_draw_edit_cursor(0);
        // A column before the text or past it puts the cursor at the end.
        edit_cursor = static_cast<int16_t>(column >= 0 && column < length ? column : length);
    } else {
        // leave_field works on form.field, so it must run before begin_field replaces it.
        leave_field(form);
        begin_field(form, clicked);
        if (form.field == 0)
            return;
        // begin_field has already put the cursor at the end, so only a column inside the text
        // needs storing.
        if (column >= 0 && column < static_cast<int>(std::strlen(form.text)))
            edit_cursor = static_cast<int16_t>(column);
    }
    ui_redraw_object(form.tree, form.field, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Text fields
// ---------------------------------------------------------------------------

char* ui_edit_begin(UiObject* object, int* capacity)
{
    if (!ui_is_edit_field(*object) || object->spec.field == nullptr || object->spec.field->text == nullptr)
        return nullptr;
    const TextField& field = *object->spec.field;
    object->flags |= UIF_HIGHLIGHT;
    // A plain edit field holds as many characters as its template has '_'. The tail type scrolls,
    // so its limit is the buffer length less the terminator: a length of 40 allows 39 characters.
    const int positions = object->type == OT_EDIT_FIELD ? ui_template_positions(field.template_text)
                                                        : (field.length > 0 ? field.length - 1 : 0);
    if (capacity)
        *capacity = positions;
    edit_cursor = static_cast<int16_t>(std::strlen(field.text));
    return field.text;
}

// Edits text in place and returns 1 when the key was accepted, 0 when it was refused. The buffer
// needs capacity + 1 bytes. Cursor keys count as accepted even at either end of the text.
int ui_edit_key(char* text, int capacity, int valid, int16_t* cursor, int key)
{
    const int length = static_cast<int>(std::strlen(text));
    // The cursor is forced into 0 to length first, since the offsets below are computed from it.
    int c = *cursor < 0 ? 0 : (*cursor > length ? length : *cursor);
    int taken = 1;
    if (key == KC_BACKSPACE || key == KC_DELETE) {
        if (c > 0) {
            // Both keys remove the character before the cursor. The count includes the terminator:
            // in "ABCD" with the cursor at 2, three bytes move down and leave "ACD".
            std::memmove(text + c - 1, text + c, static_cast<size_t>(length - c + 1));
            --c;
        }
    } else if (key == KC_LEFT) {
        if (c > 0)
            --c;
    } else if (key == KC_RIGHT) {
        if (c < length)
            ++c;
    } else if (key == KC_ESCAPE) {
        text[0] = 0;
        c = 0;
    } else if (key <= 0 || key > 255) {
        taken = 0;  // keys without a character never reach the text
    } else if (!accepts(valid, key, c)) {
        taken = 0;
    } else if (c >= capacity) {
        // At the end of a full field the last character is replaced: "ABCD" with capacity 4
        // becomes "ABCX", and the cursor stays at 4.
        if (c > 0)
            text[c - 1] = static_cast<char>(key);
    } else if (c == length) {
        text[c] = static_cast<char>(key);
        text[c + 1] = 0;
        ++c;
    } else {
        // Inserting never makes the text longer than it is once it is full.
        const int kept = length >= capacity ? length - 1 : length;
        // A full text loses its last character to make room: typing X at 1 in "ABCD" with capacity
        // 4 keeps 3, moves "BC" up by one and gives "AXBC". memmove is needed because the two
        // ranges overlap.
        std::memmove(text + c + 1, text + c, static_cast<size_t>(kept - c));
        text[kept + 1] = 0;
        text[c] = static_cast<char>(key);
        ++c;
    }
    *cursor = static_cast<int16_t>(c);
    return taken;
}

// Turns a screen x into a text position. The result may be negative or beyond the text, so the
// caller must check it before using it as an index.
int ui_edit_column(const UiObject* tree, int index, int px)
{
    int16_t ox = 0;
    int16_t oy = 0;
    ui_object_offset(tree, index, &ox, &oy);
    const UiObject& object = tree[index];
    const int cell = ui_cell_width(object);
    const int left = ox + ui_edit_text_left(object);
    int prompt = 0;
    if (object.spec.field && object.spec.field->template_text) {
        const char* t = object.spec.field->template_text;
        const char* underscore = std::strchr(t, '_');
        prompt = underscore ? static_cast<int>(underscore - t) : static_cast<int>(std::strlen(t));
    }
    // Half a cell is added to pick the nearest boundary: with 8-pixel cells, 19 pixels from the
    // left edge give 2 and 20 give 3.
    const int boundary = (px - left + cell / 2) / cell;
    // Left of the first '_' there is no text, so the distance is counted back from it: boundary 4
    // with a prompt of 6 gives -2 when nothing is shifted.
    if (boundary < prompt)
        return boundary - prompt + ui_edit_shift(object);
    return ui_edit_index_at(object, boundary);
}

// ---------------------------------------------------------------------------
// [SECTION] The form loop
// ---------------------------------------------------------------------------

int ui_form_run(UiObject* tree, int start)
{
    // The escape object must be above 0 to count, so -1 leaves Escape with editing the active
    // field only.
    return ui_form_run_escape(tree, start, -1);
}

int ui_form_run_escape(UiObject* tree, int start, int escape_object)
{
    const int saved_shape = current_mouse_shape;
    FormState form = {tree, ui_tree_length(tree), 0, nullptr, 0, 0, false};
    int result = -1;

    const int field = start != 0 ? start : first_edit_field(tree, form.length);
    if (field > 0 && field < form.length) {
        begin_field(form, field);
        // begin_field draws nothing, so this redraw is what makes the first cursor appear.
        if (form.field)
            ui_redraw_object(tree, form.field, 1);
    }
    const int default_object = first_default(tree, form.length);
    // Finds the object under the pointer before any event, so a click without a move beforehand
    // acts on the right object.
    track_pointer(form);

    while (result == -1) {
        ui_wait_poll();  // the waits' poll, so that input scripted for them and their hook reach forms too
        if ((poll_events & EV_QUIT) || gx_quit_requested()) {
            // closing_choice never returns a negative index, so the highlight after the loop can
            // use the result directly.
            result = closing_choice(tree, form.length, default_object);
            break;
        }
        if (poll_events & EV_KEY) {
            if (poll_key == KC_ENTER) {
                result = default_object;
            } else if (poll_key == KC_ESCAPE && escape_object > 0 && (form.field == 0 || form.text[0] == 0)) {
                result = escape_object;  // the first Escape empties the field, the next leaves
            } else if (form.field) {
                apply_key(form, poll_key);
            }
        }
        // Handled before the buttons, so that a move and a click from the same poll use the new
        // position.
        if (poll_events & EV_MOVED)
            track_pointer(form);
        if (poll_events & (EV_LEFT_DOWN | EV_RIGHT_DOWN)) {
            if (tree[form.current].flags & UIF_EXIT)
                result = form.current;
            if (ui_is_edit_field(tree[form.current]))
                place_cursor(form);
        }
    }

    // The active field's flag is cleared before the result's is set; in the other order the
    // highlight would be lost when both are the same object.
    if (form.field)
        tree[form.field].flags &= ~UIF_HIGHLIGHT;
    // The chosen object is returned with its highlight flag set, and the caller has to clear it,
    // as dialog_run does, before the tree is used again.
    tree[result].flags |= UIF_HIGHLIGHT;
    gx_mouse_control(saved_shape, nullptr);
    return result;
}

// ---------------------------------------------------------------------------
// [SECTION] Centring, saving and restoring, the chained run
// ---------------------------------------------------------------------------

int ui_form_dial(int mode, int, int, int, int, int x, int y, int w, int h)
{
    // The area grows by a pixel on each side to take in a frame drawn just outside the box. A
    // coordinate of 0 is not lowered. Saving and restoring adjust alike, so both need the same
    // rectangle.
    w += 2;
    h += 2;
    if (x != 0)
        --x;
    if (y != 0)
        --y;
    // The pointer must be off the screen in both directions, or its image would be saved with the
    // background or be mixed up with the restored pixels.
    gx_mouse_off();
    if (mode <= 1) {
        if (save_top + 1 >= UI_SAVE_DEPTH) {
            // Counting the refused save keeps calls paired: its restore then uses up this count
            // instead of popping the entry of an outer dialog.
            ++refused_saves;
        } else {
            // The entry is pushed even when no pixels can be allocated, so the matching restore
            // still pops its own entry and merely copies nothing.
            SavedScreen& entry = save_stack[++save_top];
            entry.w = static_cast<int16_t>(w);
            entry.h = static_cast<int16_t>(h);
            const bool fits = w > 0 && h > 0 && w <= INT16_MAX && h <= INT16_MAX;  // a RasterForm's extent is 16-bit
            entry.pixels =
                fits ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * static_cast<size_t>(h))) : nullptr;
            if (entry.pixels) {
                const CopyRects rects = {{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                          static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1)},
                                         {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)}};
                gx_copy_raster(0, COPY_REPLACE, rects, screen_form, RasterForm{entry.pixels, entry.w, entry.h});
            }
        }
    } else if (refused_saves > 0) {
        // Refused saves are the most recent ones, so they are undone before any real entry is
        // popped.
        --refused_saves;
    } else if (save_top >= 0) {
        SavedScreen& entry = save_stack[save_top--];
        if (entry.pixels) {
            // The source size comes from the entry and the target from the arguments, so the two
            // agree only if the caller passes the rectangle it saved.
            const CopyRects rects = {{0, 0, static_cast<int16_t>(entry.w - 1), static_cast<int16_t>(entry.h - 1)},
                                     {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w - 1),
                                      static_cast<int16_t>(y + h - 1)}};
            gx_copy_raster(0, COPY_REPLACE, rects, RasterForm{entry.pixels, entry.w, entry.h}, screen_form);
            std::free(entry.pixels);
        }
        // Drops the freed pointer along with the size, so the unused slot holds no stale address.
        entry = {};
    }
    gx_mouse_on();
    return 1;
}

int ui_form_save_depth()
{
    // Refused saves count too, so this is the number of restores still owed, not the number of
    // entries in use.
    return save_top + 1 + refused_saves;
}

int ui_form_center(UiObject* tree, int16_t* x, int16_t* y, int16_t* w, int16_t* h)
{
    const int width = tree[0].w;
    const int height = tree[0].h;
    // A tree larger than the screen gets a negative corner and sticks out on both sides.
    tree[0].x = static_cast<int16_t>((surfaces[0].width - width) >> 1);
    tree[0].y = static_cast<int16_t>((surfaces[0].height - height) >> 1);
    *x = tree[0].x;
    *y = tree[0].y;
    *w = static_cast<int16_t>(width);
    *h = static_cast<int16_t>(height);
    return 1;
}

// Centres first because the save needs the final rectangle. Nothing is drawn yet, so what gets
// saved is the background; each call needs one dialog_close with the returned rectangle.
DialogRect dialog_open(UiObject* tree)
{
    DialogRect rectangle{};
    ui_form_center(tree, &rectangle.x, &rectangle.y, &rectangle.w, &rectangle.h);
    ui_form_dial(0, 0, 0, 0, 0, rectangle.x, rectangle.y, rectangle.w, rectangle.h);
    return rectangle;
}

int dialog_run(UiObject* tree, const DialogRect& rectangle)
{
    // Draws the root and up to seven levels below it. A zero in the rectangle leaves the root's
    // value alone, which is harmless after dialog_open has already stored the same position.
    ui_redraw_object(tree, 0, 8, rectangle.x, rectangle.y, rectangle.w, rectangle.h);
    const int chosen = ui_form_run(tree, 0);
    // Clears the mark the form loop left, so the chosen object is not drawn inverted when the tree
    // is shown again.
    if (chosen >= 0)
        tree[chosen].flags &= static_cast<uint8_t>(~UIF_HIGHLIGHT);
    return chosen;
}

void dialog_close(const DialogRect& rectangle)
{
    // Any mode above 1 restores; the rectangle must be the one dialog_open returned.
    ui_form_dial(3, 0, 0, 0, 0, rectangle.x, rectangle.y, rectangle.w, rectangle.h);
}

// Needs no clean-up by the caller: the background is back and the highlight cleared on return, and
// the tree keeps its centred position and any text typed.
int ui_run_dialog(UiObject* tree)
{
    const DialogRect rectangle = dialog_open(tree);
    const int chosen = dialog_run(tree, rectangle);
    dialog_close(rectangle);
    return chosen;
}
