// Object drawing on the screen: rectangles, fills, frames and contents of
// object trees, labels, formatted texts, edit fields and the text cursor.
#include "toolkit/draw.h"

#include <cstring>

#include "gfx/input.h"
#include "gfx/raster.h"
#include "gfx/text.h"

// Counts characters of the whole text, not of the part on view: draw_edit_field subtracts the tail
// shift before it turns this into a display column.
int16_t edit_cursor = 0;
CornerRect cursor_line = {};

namespace {

constexpr int SCREEN = 0;

struct CellMetrics {
    int width;     // character pitch
    int rows;      // cell height
    int baseline;  // rows from the cell's top to the baseline
};

// Follows whatever font slot 0 has at the moment, so gx_set_font must run before anything here is
// measured. With no font it assumes an 8 x 8 cell with its baseline at row 6.
CellMetrics screen_metrics()
{
    const BitmapFont* font = gx_font(surfaces[SCREEN].font);
    if (font == nullptr)
        return {8, 8, 6};
    return {font->cell_width, font->strike_rows, font->baseline};
}

// Halves rounding down, also for a text wider than its box.
int half_down(int value)
{
    // A shift floors where a division would truncate: -3 gives -2 here, while -3 / 2 gives -1.
    return value >> 1;
}

int text_length(const char* s)
{
    return static_cast<int>(std::strlen(s));
}

// Both corners belong to the rectangle, so callers pass x + w - 1 for the last column of a box w
// wide.
CornerRect rect(int x1, int y1, int x2, int y2)
{
    return {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2)};
}

void set_object_colors(const UiObject& object)
{
    // On an edit field the highlight flag marks the active field and calls for a cursor, so its
    // colours stay as they are.
    const bool invert = (object.flags & UIF_HIGHLIGHT) && !ui_is_edit_field(object);
    const int flip = invert ? 1 : 0;
    // The low four bits of colors are the text colour; draw_frames takes the frame colour from the
    // bits above them. The flip changes only the lowest bit, so colour 0 becomes 1 and 6 becomes
    // 7.
    gx_set_text_color(SCREEN, (object.colors & 15) ^ flip);
    gx_set_fill_color(SCREEN, object.fill ^ flip);
}

// One frame lies a pixel outside the box, the other on its edge. Frame mode 1 selects the inner
// one, other modes the outer one, and a default object gets both, which makes a border two pixels
// thick.
void draw_frames(const UiObject& object, int x, int y, int w, int h)
{
    if (!(object.flags & UIF_FRAMED))
        return;
    gx_set_line_color(SCREEN, object.colors >> 4);
    const bool is_default = object.flags & UIF_DEFAULT;
    if (object.frame_mode != 1 || is_default)
        gx_frame_rect(SCREEN, rect(x - 1, y - 1, x + w, y + h));
    if (object.frame_mode == 1 || is_default)
        gx_frame_rect(SCREEN, rect(x, y, x + w - 1, y + h - 1));
}

// The text an edit field shows: the prompt, then the shown text in the '_'
// positions; a character equal to the literal after the current run of '_'
// ends that run early (its remaining positions show blanks), as in formatted
// texts, so a typed separator lines up with the template's.
struct EditLayout {
    char display[UI_DISPLAY_CHARS];
    int columns[UI_DISPLAY_CHARS];  // display column of shown character i, for i < laid
    int laid;                       // shown characters placed
    int end;                        // length of display
    int stop;                       // template position where filling ended
};

// Example: template "________.___" with "AB.C" puts A and B in columns 0 and 1, blanks 2 to 7, the
// point in 8 and C in 9. That gives laid 4, and end and stop both 10; the caller draws the
// remaining "__" from stop.
void lay_out_edit(const char* template_text, const char* shown, EditLayout& layout)
{
    int t = 0;
    int d = 0;
    int s = 0;
    const int limit = UI_DISPLAY_CHARS - 1;
    char* display = layout.display;
    while (template_text[t] != 0 && template_text[t] != '_' && d < limit)
        display[d++] = template_text[t++];
    // Each character placed also uses up a display column, so s never passes d and columns cannot
    // overrun before display does.
    while (template_text[t] != 0 && shown[s] != 0 && d < limit) {
        if (template_text[t] != '_') {
            // A literal is always copied, but uses up a text character only when the two are
            // equal. "1234" in "__:__" therefore lands in columns 0, 1, 3 and 4.
            if (shown[s] == template_text[t])
                layout.columns[s++] = d;
            display[d++] = template_text[t++];
            continue;
        }
        int run_end = t;
        while (template_text[run_end] == '_')
            ++run_end;
        // The separator stays unread here; the literal branch places it once the run has been
        // blanked.
        if (template_text[run_end] != 0 && shown[s] == template_text[run_end]) {
            while (t < run_end && d < limit) {
                display[d++] = ' ';
                ++t;
            }
            continue;
        }
        layout.columns[s++] = d;
        display[d++] = shown[s - 1];
        ++t;
    }
    display[d] = 0;
    layout.laid = s;
    layout.end = d;
    layout.stop = t;
}

// Display column of the boundary before shown character i (i may pass the end).
int layout_column(const EditLayout& layout, int i)
{
    // Past the last placed character, each further position counts as one cell after the end of
    // display.
    return i < layout.laid ? layout.columns[i] : layout.end + (i - layout.laid);
}

void draw_edit_field(const UiObject& object, int x, int y, int w, int h)
{
    const TextField* field = object.spec.field;
    if (field == nullptr || field->text == nullptr || field->template_text == nullptr)
        return;
    const CellMetrics cell = screen_metrics();
    const char* template_text = field->template_text;
    // The shift must be the one ui_edit_index_at uses, or a click would land on a different
    // character from the one drawn.
    const int shift = ui_edit_shift(object);
    x += ui_edit_text_left(object);
    if (object.flags & UIF_FRAMED)
        y += 1 + half_down(h - cell.rows);

    EditLayout layout;
    lay_out_edit(template_text, field->text + shift, layout);
    // a byte the font has no glyph for would end the text there; it shows as a mark in its own position
    for (int d = 0; d < layout.end; ++d)
        if (static_cast<unsigned char>(layout.display[d]) >= 0x80)
            layout.display[d] = UI_UNDRAWABLE_MARK;
    // x and y are already centred for the whole template. Leaving the frame flag in would make
    // ui_draw_label centre each of the two pieces again.
    const int plain_flags = object.flags & ~UIF_FRAMED;
    ui_draw_label(x, y, w, h, plain_flags, layout.display);
    // The unfilled rest of the template, with its '_' marks, continues right after the filled
    // part.
    if (template_text[layout.stop] != 0)
        ui_draw_label(x + layout.end * cell.width, y, w, h, plain_flags, template_text + layout.stop);

    if (object.flags & UIF_HIGHLIGHT) {
        int column = edit_cursor - shift;
        if (column < 0)
            column = 0;
        // The line stands one pixel left of the cell boundary, in the last pixel column of the
        // cell before it.
        const int cx = x + layout_column(layout, column) * cell.width - 1;
        cursor_line = rect(cx, y, cx, y + h - 1);
        ui_draw_edit_cursor(1);
    }
}

void draw_content(const UiObject& object, int x, int y, int w, int h)
{
    switch (object.type) {
    case OT_INLINE_CHARS: {
        char text[5];
        ui_inline_chars(object, text);
        // The frame flag is added only to get centring; ui_draw_label draws no frame itself.
        ui_draw_label(x, y, w, h, object.flags | UIF_FRAMED, text);
        break;
    }
    case OT_LABEL:
    case OT_MENU_TITLE:
        if (object.spec.string)
            ui_draw_label(x, y, w, h, object.flags, object.spec.string);
        break;
    case OT_FORMATTED_TEXT:
        if (object.spec.field) {
            char display[UI_DISPLAY_CHARS];
            ui_draw_label(x, y, w, h, object.flags, ui_format_display(*object.spec.field, display, UI_DISPLAY_CHARS));
        }
        break;
    case OT_EDIT_FIELD:
    case OT_EDIT_FIELD_TAIL: draw_edit_field(object, x, y, w, h); break;
    default: break;
    }
}

}  // namespace

void ui_draw_label(int x, int y, int w, int h, int flags, const char* s)
{
    const CellMetrics cell = screen_metrics();
    if (flags & UIF_FRAMED) {
        // Three characters of 8 pixels in a box 80 wide start at (80 - 24) >> 1 = 28. A text wider
        // than the box gets a negative offset and sticks out on both sides.
        x += half_down(w - text_length(s) * cell.width);
        y += half_down(h - cell.rows);
    }
    // gx_text is given the baseline, not the top of the cell.
    gx_text(SCREEN, x, y + cell.baseline, s);
    // The mark goes to the same place as the string's first character, after any centring.
    if (flags & UIF_CHECK_MARK)
        gx_text(SCREEN, x, y + cell.baseline, "\x08");
}

void ui_draw_edit_cursor(int on)
{
    Surface& screen = surfaces[SCREEN];
    const int saved = screen.line_color;
    // Erasing paints over the line with the fill colour. It relies on cursor_line still holding
    // the place last drawn, so erase before a redraw moves it.
    gx_set_line_color(SCREEN, on ? screen.text_color : screen.fill_color);
    gx_line(SCREEN, cursor_line);
    gx_set_line_color(SCREEN, saved);
}

void ui_draw_tree(const UiObject* tree, int index, int depth, int x, int y)
{
    const UiObject& object = tree[index];
    // A hidden object takes its whole subtree with it, as the children are reached only from here.
    if (depth <= 0 || (object.flags & UIF_HIDDEN))
        return;
    const int w = object.w;
    const int h = object.h;

    set_object_colors(object);
    gx_set_text_effects(SCREEN, (object.flags & UIF_GREYED) ? FX_LIGHT : 0);
    // Must come before draw_content, whose centring and cell steps measure slot 0's font.
    gx_set_font(SCREEN, object.font);

    // The same condition under which draw_frames draws the outer frame. Without the extra pixel on
    // each side, the clip would cut that frame off.
    const bool outside = ((object.flags & UIF_FRAMED) && object.frame_mode != 1) || (object.flags & UIF_DEFAULT);
    const CornerRect area = outside ? rect(x - 1, y - 1, x + w, y + h) : rect(x, y, x + w - 1, y + h - 1);
    // Each object sets its own clip, so a child is not cut to its parent's box.
    gx_set_clip(SCREEN, 1, &area);
    // A clear box skips the fill, so what was drawn behind it stays visible.
    if (object.type != OT_CLEAR_BOX)
        gx_fill_rect(SCREEN, area);
    draw_frames(object, x, y, w, h);
    draw_content(object, x, y, w, h);

    // Children come after their parent and so lie on top of it, later siblings over earlier ones.
    // Their x and y are relative to the parent.
    for (int child = ui_child_first(tree, index); child >= 0; child = ui_child_next(tree, index, child)) {
        ui_draw_tree(tree, child, depth - 1, x + tree[child].x, y + tree[child].y);
    }
}

int ui_redraw_object(UiObject* tree, int index, int depth, int x, int y, int w, int h)
{
    // A full copy, taken before drawing, because ui_draw_tree overwrites these attributes for each
    // object it visits.
    const Surface saved = surfaces[SCREEN];
    const bool pointer_was_shown = mouse_shown;
    gx_mouse_off();

    // Zero means "keep", so this call cannot move the root to coordinate 0; set the field in the
    // tree first for that.
    if (x != 0)
        tree[0].x = static_cast<int16_t>(x);
    if (y != 0)
        tree[0].y = static_cast<int16_t>(y);
    if (w != 0)
        tree[0].w = static_cast<uint16_t>(w);
    if (h != 0)
        tree[0].h = static_cast<uint16_t>(h);
    int16_t ox = 0;
    int16_t oy = 0;
    // When no offset can be found nothing is drawn, but the pointer and attributes below are still
    // restored.
    if (ui_object_offset(tree, index, &ox, &oy))
        ui_draw_tree(tree, index, depth, ox, oy);

    if (pointer_was_shown)
        gx_mouse_on();
    gx_set_text_color(SCREEN, saved.text_color);
    gx_set_text_effects(SCREEN, saved.text_effects);
    gx_set_line_color(SCREEN, saved.line_color);
    gx_set_fill_color(SCREEN, saved.fill_color);
    gx_set_font(SCREEN, saved.font);
    const CornerRect clip = rect(saved.clip_x1, saved.clip_y1, saved.clip_x2, saved.clip_y2);
    gx_set_clip(SCREEN, 1, &clip);
    return 1;
}

char* ui_format_display(const TextField& field, char* display, int size)
{
    if (size <= 0)
        return display;
    int length = 0;
    // A template too long for the buffer is cut, leaving one byte for the terminator.
    for (const char* t = field.template_text; t && *t && length < size - 1; ++t)
        display[length++] = *t;
    display[length] = 0;

    const char* s = field.text ? field.text : "";
    // Filling starts at the first '_', so text characters are never matched against the prompt. A
    // template without '_' is returned as it is.
    char* d = std::strchr(display, '_');
    // Example: "__.__" with "5.7" becomes "5 .7_". Positions the text does not reach keep their
    // '_'.
    while (d != nullptr && *d != 0 && *s != 0) {
        if (*d != '_') {
            if (*s == *d)
                ++s;  // the text holds the template's separator too
            ++d;
            continue;
        }
        char* run_end = d;
        while (*run_end == '_')
            ++run_end;
        if (*run_end != 0 && *s == *run_end) {
            while (d < run_end)
                *d++ = ' ';  // separator typed early: the rest of the run stays blank
            continue;
        }
        *d++ = *s++;
    }
    return display;
}

int ui_edit_shift(const UiObject& object)
{
    if (object.type != OT_EDIT_FIELD_TAIL || object.spec.field == nullptr)
        return 0;
    const TextField& field = *object.spec.field;
    if (field.text == nullptr || field.template_text == nullptr)
        return 0;
    const int length = text_length(field.text);
    const int positions = ui_template_positions(field.template_text);
    if (length < positions)
        return 0;
    // Once the text fills the field, one position is kept free for the cursor: with 10 positions,
    // a text of 10 skips 1 and a text of 12 skips 3, so nine characters show.
    return positions > 0 ? length - positions + 1 : length;
}

int ui_template_positions(const char* template_text)
{
    int count = 0;
    for (const char* c = template_text; c && *c; ++c)
        count += *c == '_';
    return count;
}

int ui_cell_width(const UiObject& object)
{
    const BitmapFont* font = gx_font(object.font);
    return font ? font->cell_width : 8;
}

int ui_edit_text_left(const UiObject& object)
{
    if (!(object.flags & UIF_FRAMED) || object.spec.field == nullptr || object.spec.field->template_text == nullptr)
        return 0;
    // Uses the length of the whole template, not of the text, so the left edge stays put while the
    // user types.
    return half_down(static_cast<int>(object.w) -
                     text_length(object.spec.field->template_text) * ui_cell_width(object));
}

int ui_edit_index_at(const UiObject& object, int column)
{
    // Without a usable field there is no layout to search, and the column itself is the answer.
    if (!ui_is_edit_field(object) || object.spec.field == nullptr || object.spec.field->text == nullptr ||
        object.spec.field->template_text == nullptr)
        return column;
    const int shift = ui_edit_shift(object);
    EditLayout layout;
    lay_out_edit(object.spec.field->template_text, object.spec.field->text + shift, layout);
    // With "AB.C" in "________.___" the columns are 0, 1, 8 and 9, so a click at column 4, in the
    // blanks, gives index 2, the separator.
    for (int i = 0; i < layout.laid; ++i) {
        if (layout.columns[i] >= column)
            return shift + i;
    }
    // A column beyond the end keeps its distance, so the result can exceed the text's length;
    // place_cursor checks for that.
    return shift + layout.laid + (column > layout.end ? column - layout.end : 0);
}
