// The command loop, the input handler that turns keys and menu choices into
// command codes, and the frame commands around the core's flows.
#include "editor/commands.h"

#include <cstdio>
#include <cstring>

#include "editor/cycle.h"
#include "editor/display.h"
#include "editor/libfile.h"
#include "editor/library.h"
#include "editor/picture.h"
#include "editor/startup.h"
#include "gfx/input.h"
#include "gfx/palette.h"
#include "toolkit/alert.h"
#include "toolkit/form.h"
#include "toolkit/wait.h"

// Waits for keys, menu choices and timer events and turns them into one-letter codes that run the
// editor's commands. command_loop takes a code from wait_command, lets command_action judge it and
// has run_command look it up in command_table. A command typically picks a file or asks for a
// number, calls a core flow, hands its result to report_result and redraws only what changed. The
// commands share the global library, the selector buffers and preview_state. After a selector or
// dialog they check ui_wait_quit_seen, so that a closed window is not taken as an answer.
int16_t timer_events = 0;
char file_path[FSEL_PATH_BYTES] = "";
char save_path[FSEL_PATH_BYTES] = "";
char file_name[FSEL_NAME_BYTES] = "";

// Room for the longest directory and the longest name together; pick_file refuses anything longer.
constexpr int FULL_PATH_BYTES = FSEL_PATH_BYTES + FSEL_NAME_BYTES;

// [SECTION] Command codes

struct CommandEntry {
    int code;           // the command letter
    void (*run)();      // the command
    bool needs_frames;  // ignored while the library has no frames
};

// Exit, Quit and CMD_NONE have no entry, as command_action settles them without running anything.
// A new command needs its code in commands.h and a row here.
constexpr CommandEntry command_table[] = {
    {CMD_NEW, cmd_new_library, false}, {CMD_REUSE, cmd_reuse_library, false}, {CMD_ADD, cmd_add_frame, true},
    {CMD_COPY, cmd_copy_frame, false}, {CMD_CUT, cmd_remove_frame, true},     {CMD_SAVE, cmd_save_library, false},
    {CMD_LOOP, cmd_loop_start, false}, {CMD_CYCLE, cmd_cycle_ranges, false},
};

static const CommandEntry* find_command(int code)
{
    for (const CommandEntry& entry : command_table)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

CommandAction command_action(int code, int frame_count)
{
    // Tested before the table, where these codes would count as unknown and be ignored.
    if (code == CMD_EXIT || code == CMD_QUIT)
        return COMMAND_LEAVE;
    const CommandEntry* entry = find_command(code);
    if (entry == nullptr || (entry->needs_frames && frame_count == 0))
        return COMMAND_IGNORE;
    return COMMAND_RUN;
}

void run_command(int code)
{
    if (const CommandEntry* entry = find_command(code))
        entry->run();
}

static int lower_letter(int code)
{
    // Only ASCII capitals change: 'N' is 78, 78 - 65 + 97 = 110, which is 'n'.
    return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
}

int command_from_key(int key)
{
    if (key < 0 || key > 255)
        return -1;
    return lower_letter(key);
}

int command_from_item(const UiObject* tree, int item)
{
    // Rejected before tree[item] is indexed.
    if (tree == nullptr || item <= 0)
        return CMD_NONE;
    const char* text = tree[item].spec.string;
    if (text == nullptr || text[0] == 0)
        return CMD_NONE;
    // The cast keeps a character above 127 from turning into a negative code.
    return lower_letter(static_cast<unsigned char>(text[0]));
}

WaitOutcome interpret_wait(int result, int key, const MenuMessage& message, const UiObject* tree)
{
    // A key that is no command still ends the matter here: a menu message of the same wait is not
    // looked at.
    if (result & WAIT_KEY) {
        const int code = command_from_key(key);
        if (code < 0)
            return {WaitOutcome::NOTHING, 0, 0};
        return {WaitOutcome::COMMAND, code, 0};
    }
    if ((result & WAIT_MESSAGE) && message.code == MENU_CHOSEN) {
        // About is known by its object index, not its text; otherwise its first letter would be
        // taken as a command code.
        if (message.item == MENU_OBJ_ABOUT)
            return {WaitOutcome::ABOUT, 0, message.title};
        return {WaitOutcome::COMMAND, command_from_item(tree, message.item), message.title};
    }
    return {WaitOutcome::NOTHING, 0, 0};
}

// [SECTION] The loop and the timer work

int16_t next_timer_events(int16_t events)
{
    // Counts in unsigned 16-bit steps: 32767 becomes 32768, which is stored as -32768, and -1
    // becomes 65536, which is stored as 0.
    return static_cast<int16_t>(static_cast<uint16_t>(events) + 1u);
}

bool preview_due(int16_t events)
{
    // Holds for negative counts too: -128 and -32768 have their low 7 bits clear. As 128 divides
    // 65536, the wrap does not disturb the rhythm.
    return (events & 0x7F) == 0;
}

void timer_event()
{
    // Counted before the test, so the first preview step comes with event 128 and not with the
    // first one.
    timer_events = next_timer_events(timer_events);
    cycle_tick();
    if (preview_due(timer_events))
        preview_step();
}

int wait_command()
{
    for (;;) {
        MenuMessage message{};
        int16_t pointer_x = 0, pointer_y = 0, buttons = 0, shift = 0, key = 0, transitions = 0;
        const int result =
            ui_wait_event(WAIT_KEY | WAIT_BUTTON | WAIT_MESSAGE | WAIT_TIMER, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          &message, 10, 0, &pointer_x, &pointer_y, &buttons, &shift, &key, &transitions);
        // One wait can report several events at once, so the timer work does not end the round; a
        // key that came with it is still interpreted below.
        if (result & WAIT_TIMER)
            timer_event();
        const WaitOutcome outcome = interpret_wait(result, key, message, menu_tree);
        // Put back before the command runs, so the title does not stay highlighted behind a
        // dialog; 0 means no title was involved.
        if (outcome.title > 0)
            ui_menu_title(menu_tree, outcome.title, 1);
        if (outcome.kind == WaitOutcome::ABOUT)
            ui_alert_text(ABOUT_TEXT);
        else if (outcome.kind == WaitOutcome::COMMAND)
            return outcome.code;
    }
}

void command_loop()
{
    ui_menu_bar(menu_tree, 1);
    for (;;) {
        const int code = wait_command();
        // frame_count is read anew for each code, as the previous command may have changed it.
        switch (command_action(code, library.frame_count)) {
        case COMMAND_LEAVE: return;
        case COMMAND_RUN: run_command(code); break;
        case COMMAND_IGNORE: break;
        }
    }
}

// [SECTION] Helpers of the commands

bool pick_file(char* directory, const char* mask, const char* title, char* full, int full_size)
{
    // The selector writes the chosen name into this buffer, so the mask has to be set again on
    // every call.
    std::snprintf(file_name, sizeof file_name, "%s", mask);
    int16_t ok = 0;
    ui_file_select(directory, file_name, &ok, title);
    if (ok == 0 || ui_wait_quit_seen())
        return false;
    // a name typed as a whole path stands on its own
    const int written = file_name[0] == '/'
                            ? std::snprintf(full, static_cast<size_t>(full_size), "%s", file_name)
                            : std::snprintf(full, static_cast<size_t>(full_size), "%s%s", directory, file_name);
    // snprintf returns the length the whole path needs, so a value of full_size or more means it
    // was cut; a cut path could name another file.
    if (written <= 0 || written >= full_size)
        return false;
    // a device or a pipe never ends (or never starts) as a picture or a library, and must not be replaced by one
    if (names_device(full)) {
        report_result(result_alert(RESULT_OPEN_FAILED, "Can't open|" + alert_file_name(full)));
        return false;
    }
    return true;
}

bool report_result(const CoreResult& result)
{
    if (result.ok())
        return true;
    // A declined result carries no alert but still returns false, so the calling command stops
    // without a message.
    if (!result.alert.empty())
        ui_alert(1, result.alert.c_str());
    return false;
}

static void hide_pointer()
{
    gx_mouse_control(MOUSE_HIDE, nullptr);
}
static void show_pointer()
{
    gx_mouse_control(MOUSE_SHOW, nullptr);
}

// The library's colours in the hardware, and frame 1, the swatches and the marks on a wiped work area.
static void show_library(bool keep_as_base)
{
    const int palette_start = library.info.palette_start;
    // a library saved empty has no colours and starts at 0: the editor's own colours stay
    RgbTriple kept[DEFAULT_COLOR_COUNT];
    // Read before the library's colours overwrite them, since with a palette start of 0 the two
    // sets overlap.
    for (int c = 0; c < DEFAULT_COLOR_COUNT; ++c)
        gx_get_color(c, &kept[c]);
    // Fills from palette_start to the last of 256 entries: a start of 16 sets 240 colours.
    // working_palette[0] lands on palette_start.
    gx_set_colors(palette_start, 256 - palette_start, library.working_palette.data());
    for (int c = 0; c < DEFAULT_COLOR_COUNT; ++c)
        if (editor_color_reserved(c))
            gx_set_color(c, kept[c]);
    gx_load_palette();
    clear_work_area();
    hide_pointer();
    show_frame(0, keep_as_base);
    draw_library_swatches();
    draw_range_marks();
    show_pointer();
}

// [SECTION] New and Add

void cmd_new_library()
{
    char path[FULL_PATH_BYTES];
    if (!pick_file(file_path, frame_settings.picture_mask.c_str(), "Choose a base", path, sizeof path))
        return;
    FrameValues offered{};
    if (!report_result(flow_new_open(path, offered)))
        return;
    // the old library's display goes before the dialog opens
    clear_work_area();
    const FrameValues values = frame_settings_dialog(false, offered);
    // A closed window counts as declined, so the dialog's values are dropped and the code below
    // takes the same way as for a refusal. The picture opened by flow_new_open is closed on both
    // ways.
    const CoreResult result = ui_wait_quit_seen() ? result_declined("window closed") : flow_new_finish(values);
    close_picture();
    // preview_state is saved around the redraw, so that the preview goes on where it was. Without
    // frames there is nothing to redraw and the work area stays cleared.
    if (!report_result(result)) {
        // refused: the old library stays, and so does its display
        const PreviewState kept = preview_state;
        if (library.frame_count > 0)
            show_library(false);
        preview_state = kept;
        return;
    }
    gx_set_colors_now(library.info.palette_start, library.info.color_count, library.working_palette.data());
    hide_pointer();
    show_frame_counted(0, false, 0);
    draw_library_swatches();
    show_pointer();
}

void cmd_add_frame()
{
    FrameValues offered{};
    // A full library is reported before the selector opens, so nobody picks a file in vain; the
    // flow gets an empty path and is called for its result.
    if (library_is_full()) {
        report_result(flow_add_open("", offered));
        return;
    }
    char path[FULL_PATH_BYTES];
    if (!pick_file(file_path, frame_settings.picture_mask.c_str(), "Next frame", path, sizeof path))
        return;
    if (!report_result(flow_add_open(path, offered)))
        return;
    const FrameValues values = frame_settings_dialog(true, offered);
    const CoreResult result = ui_wait_quit_seen() ? result_declined("window closed") : flow_add_finish(values);
    close_picture();
    // Unlike New, a refusal needs no redraw here, as this command has not cleared the work area.
    report_result(result);
}

// [SECTION] Copy, Cut, Loop start

static void frame_range_prompt(char* prompt, int size)
{
    std::snprintf(prompt, static_cast<size_t>(size), "Frame 1 to %d", static_cast<int>(library.frame_count));
}

void cmd_copy_frame()
{
    if (library_is_full()) {
        report_result(flow_copy_frame(0));
        return;
    }
    char prompt[32];
    frame_range_prompt(prompt, sizeof prompt);
    const int frame_number = ui_input_number(2, prompt, 0, "Copy Frame");
    if (ui_wait_quit_seen())
        return;
    report_result(flow_copy_frame(frame_number));
}

void cmd_remove_frame()
{
    if (!report_result(flow_cut_frame()))
        return;
    hide_pointer();
    // Read after the cut, the count is the index from 0 of the frame just dropped: going from 5
    // frames to 4 marks index 4, frame 5.
    draw_deleted_mark(library.frame_count);
    show_pointer();
}

void cmd_loop_start()
{
    char prompt[32];
    frame_range_prompt(prompt, sizeof prompt);
    const int frame_number = ui_input_number(2, prompt, library.loop_start, "Loop from Frame");
    if (ui_wait_quit_seen())
        return;
    report_result(flow_loop_start(frame_number));
}

// [SECTION] Reuse and Save

void cmd_reuse_library()
{
    char path[FULL_PATH_BYTES];
    if (!pick_file(file_path, "*.tlb", "Choose a TLB", path, sizeof path))
        return;
    if (!report_result(flow_reuse_library(path)))
        return;
    show_library(true);
    // Set after show_library, so that the value holds whatever the drawing did to preview_state.
    preview_state.preview_frame = 1;
}

void cmd_save_library()
{
    char path[FULL_PATH_BYTES];
    if (!pick_file(save_path, "*.tlb", "Saving anim", path, sizeof path))
        return;
    // Copied before the flow runs, because saving can move the ranges and the old places are
    // needed for the redraw.
    const std::array<CycleRange, MAX_CYCLE_RANGES> before = library.cycle_ranges;
    if (!report_result(flow_save_library(path)))
        return;
    if (std::memcmp(before.data(), library.cycle_ranges.data(), sizeof before) == 0)
        return;
    // saving packed the ranges to the front: their letters change on the grid
    hide_pointer();
    for (const CycleRange& range : before)
        if (range.period != 0) {
            // Redraws the swatches at both ends of each old range, which removes its marks: first
            // colour 16 and length 4 give 16 and 19. A period of 0 is an unused slot.
            // draw_range_marks then adds the new letters.
            draw_swatch(range.first_color);
            draw_swatch(range.first_color + range.length - 1);
        }
    draw_range_marks();
    show_pointer();
}

// [SECTION] The frame settings dialog and the dialog trio

void format_field_number(char* text, int capacity, int value)
{
    if (capacity <= 0) {
        text[0] = 0;
        return;
    }
    // Builds the largest number that fits: capacity 3 gives 999. It stops at nine 9s, which an int
    // still holds.
    int largest = 9;
    for (int i = 1; i < capacity && i < 9; ++i)
        largest = largest * 10 + 9;
    // The minus sign takes one position, so capacity 3 allows -99 at least; a single position
    // allows no negative number.
    const int smallest = capacity > 1 ? -(largest / 10) : 0;
    if (value > largest)
        value = largest;
    if (value < smallest)
        value = smallest;
    // Pads with zeros to the full width: with capacity 3, 7 becomes "007" and -5 becomes "-05".
    // The buffer needs capacity + 1 bytes.
    std::snprintf(text, static_cast<size_t>(capacity) + 1, "%0*d", capacity, value);
}

int read_field_number(const char* text)
{
    int sign = 1;
    int i = 0;
    if (text[0] == '-') {
        sign = -1;
        i = 1;
    }
    long value = 0;
    // Stops at the first character that is no digit: "007" gives 7, and "-05" gives -5.
    for (; text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000L)
            break;
    }
    return static_cast<int>(sign * value);
}

// Indexes into the settings tree; they have to match the order of its objects, as the fields are
// reached by tree[index].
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

static void write_field(UiObject* tree, int object, int value)
{
    // The template's number of input positions sets the capacity, so text must have room for that
    // many characters and the final 0.
    TextField& field = *tree[object].spec.field;
    format_field_number(field.text, ui_template_positions(field.template_text), value);
}

static int read_field(const UiObject* tree, int object)
{
    return read_field_number(tree[object].spec.field->text);
}

void fill_settings_fields(UiObject* tree, const FrameValues& offered, bool adding)
{
    // Set both ways on each call, because New and Add share one tree and the type would otherwise
    // stay as the last dialog left it.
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
    values.palette_start = adding ? offered.palette_start : read_field(tree, SETTINGS_OBJ_PALETTE_START);
    values.method_choice = read_field(tree, SETTINGS_OBJ_METHOD);
    return values;
}

FrameValues frame_settings_dialog(bool adding, const FrameValues& offered)
{
    // The fields are filled before dialog_run draws them and read after it returns. The exit
    // object is not looked at; the calling commands check for a closed window.
    const DialogRect rectangle = dialog_open(settings_tree);
    fill_settings_fields(settings_tree, offered, adding);
    dialog_run(settings_tree, rectangle);
    const FrameValues values = read_settings_fields(settings_tree, offered, adding);
    dialog_close(rectangle);
    return values;
}

DialogRect dialog_open(UiObject* tree)
{
    DialogRect rectangle{};
    ui_form_center(tree, &rectangle.x, &rectangle.y, &rectangle.w, &rectangle.h);
    // Opens what dialog_close ends with code 3; both calls must get the same rectangle.
    ui_form_dial(0, 0, 0, 0, 0, rectangle.x, rectangle.y, rectangle.w, rectangle.h);
    return rectangle;
}

int dialog_run(UiObject* tree, const DialogRect& rectangle)
{
    ui_redraw_object(tree, 0, 8, rectangle.x, rectangle.y, rectangle.w, rectangle.h);
    const int chosen = ui_form_run(tree, 0);
    // A negative result names no object, so the tree is left alone. Otherwise the highlight is
    // cleared, or the button would still look pressed when the tree is shown again.
    if (chosen >= 0)
        tree[chosen].flags &= static_cast<uint8_t>(~UIF_HIGHLIGHT);
    return chosen;
}

void dialog_close(const DialogRect& rectangle)
{
    ui_form_dial(3, 0, 0, 0, 0, rectangle.x, rectangle.y, rectangle.w, rectangle.h);
}
