// The frame commands around the core's flows: each picks its file, runs its
// dialog, calls the flow and shows the result.
#include "editor/frame_commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/file_io.h"
#include "core/flows.h"
#include "editor/alerts.h"
#include "editor/display.h"
#include "editor/settings_dialog.h"
#include "editor/unsaved.h"
#include "editor/workspace.h"
#include "gfx/input.h"
#include "gfx/palette.h"
#include "toolkit/alert.h"
#include "toolkit/wait.h"

char file_path[FSEL_PATH_BYTES] = "";
char save_path[FSEL_PATH_BYTES] = "";
char file_name[FSEL_NAME_BYTES] = "";

constexpr int FULL_PATH_BYTES = FSEL_PATH_BYTES + FSEL_NAME_BYTES;

// [SECTION] Helpers of the commands

bool pick_file(char* directory, const char* mask, const char* title, char* full, int full_size)
{
    std::snprintf(file_name, sizeof file_name, "%s", mask);
    int16_t ok = 0;
    ui_file_select(directory, file_name, &ok, title);
    if (ok == 0 || ui_wait_quit_seen())
        return false;
    // a name typed as a whole path stands on its own
    const int written = file_name[0] == '/'
                            ? std::snprintf(full, static_cast<size_t>(full_size), "%s", file_name)
                            : std::snprintf(full, static_cast<size_t>(full_size), "%s%s", directory, file_name);
    if (written <= 0 || written >= full_size)
        return false;
    // a device or a pipe never ends (or never starts) as a picture or a library, and must not be replaced by one
    if (names_device(full)) {
        report_result(result_of_file(RESULT_OPEN_FAILED, ROLE_NONE, full, 0, REFUSED_NOT_A_FILE));
        return false;
    }
    return true;
}

bool report_result(const CoreResult& result)
{
    if (result.ok())
        return true;
    const std::string alert = alert_text(result);
    if (!alert.empty())
        ui_alert(1, alert.c_str());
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
    const int palette_start = workspace.library.info.palette_start;
    // a library saved empty has no colours and starts at 0: the editor's own colours stay
    RgbTriple kept[DEFAULT_COLOR_COUNT];
    for (int c = 0; c < DEFAULT_COLOR_COUNT; ++c)
        gx_get_color(c, &kept[c]);
    gx_set_colors(palette_start, 256 - palette_start, workspace.library.working_palette.data());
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
    if (!pick_file(file_path, workspace.settings.picture_mask.c_str(), "Choose a base", path, sizeof path))
        return;
    FrameValues offered{};
    if (!report_result(flow_new_open(workspace, path, offered)))
        return;
    // the old library's display goes before the dialog opens
    clear_work_area();
    const FrameValues values = frame_settings_dialog(false, offered);
    const CoreResult result =
        ui_wait_quit_seen() ? result_of(RESULT_DECLINED, ROLE_NONE) : flow_new_finish(workspace, values);
    close_picture(workspace.pending.picture);
    if (!report_result(result)) {
        // refused: the old library stays, and so does its display
        const PreviewState kept = preview_state;
        if (workspace.library.frame_count > 0)
            show_library(false);
        preview_state = kept;
        return;
    }
    note_library_changed();
    preview_state = PreviewState{};
    gx_set_colors_now(workspace.library.info.palette_start, workspace.library.info.color_count,
                      workspace.library.working_palette.data());
    hide_pointer();
    show_frame_counted(0, false, 0);
    draw_library_swatches();
    show_pointer();
}

void cmd_add_frame()
{
    FrameValues offered{};
    if (library_is_full(workspace.library)) {
        report_result(flow_add_open(workspace, "", offered));
        return;
    }
    char path[FULL_PATH_BYTES];
    if (!pick_file(file_path, workspace.settings.picture_mask.c_str(), "Next frame", path, sizeof path))
        return;
    if (!report_result(flow_add_open(workspace, path, offered)))
        return;
    const FrameValues values = frame_settings_dialog(true, offered);
    const CoreResult result =
        ui_wait_quit_seen() ? result_of(RESULT_DECLINED, ROLE_NONE) : flow_add_finish(workspace, values);
    close_picture(workspace.pending.picture);
    if (report_result(result))
        note_library_changed();
}

// [SECTION] Copy, Cut, Loop start

static void frame_range_prompt(char* prompt, int size)
{
    std::snprintf(prompt, static_cast<size_t>(size), "Frame 1 to %d", static_cast<int>(workspace.library.frame_count));
}

void cmd_copy_frame()
{
    if (library_is_full(workspace.library)) {
        report_result(flow_copy_frame(workspace, 0));
        return;
    }
    char prompt[32];
    frame_range_prompt(prompt, sizeof prompt);
    const int frame_number = ui_input_number(2, prompt, 0, "Copy Frame");
    if (ui_wait_quit_seen())
        return;
    if (report_result(flow_copy_frame(workspace, frame_number)))
        note_library_changed();
}

void cmd_remove_frame()
{
    if (!report_result(flow_cut_frame(workspace)))
        return;
    note_library_changed();
    hide_pointer();
    draw_deleted_mark(workspace.library.frame_count);
    show_pointer();
}

void cmd_loop_start()
{
    char prompt[32];
    frame_range_prompt(prompt, sizeof prompt);
    const int frame_number = ui_input_number(2, prompt, workspace.library.loop_start, "Loop from Frame");
    if (ui_wait_quit_seen())
        return;
    const int before = workspace.library.loop_start;
    if (!report_result(flow_loop_start(workspace, frame_number)))
        return;
    preview_state.preview_frame = 0;
    if (workspace.library.loop_start != before)
        note_library_changed();
}

// [SECTION] Reuse and Save

static bool reuse_library(const char* path)
{
    if (!report_result(flow_reuse_library(workspace, path)))
        return false;
    note_library_saved();
    preview_state = PreviewState{};
    show_library(true);
    preview_state.preview_frame = 1;
    return true;
}

void cmd_reuse_library()
{
    char path[FULL_PATH_BYTES];
    if (!pick_file(file_path, "*.tlb", "Choose a TLB", path, sizeof path))
        return;
    reuse_library(path);
}

// The directory of path with its "/", made whole from the current directory
// when path is relative; false when it does not fit the selector's buffer.
static bool directory_of(const char* path, char* directory, size_t size)
{
    const char* slash = std::strrchr(path, '/');
    const int length = slash ? static_cast<int>(slash - path) + 1 : 0;
    char current[FSEL_PATH_BYTES] = "";
    if (path[0] != '/' && (getcwd(current, sizeof current) == nullptr || current[0] != '/'))
        return false;
    const char* separator = path[0] == '/' || std::strcmp(current, "/") == 0 ? "" : "/";
    const int written = std::snprintf(directory, size, "%s%s%.*s", current, separator, length, path);
    return written > 0 && static_cast<size_t>(written) < size;
}

void open_library_named(const char* path)
{
    // a device or a pipe never ends as a library
    if (names_device(path)) {
        report_result(result_of_file(RESULT_OPEN_FAILED, ROLE_LIBRARY, path, 0, REFUSED_NOT_A_FILE));
        return;
    }
    if (!reuse_library(path))
        return;
    char directory[FSEL_PATH_BYTES];
    if (!directory_of(path, directory, sizeof directory))
        return;
    std::memcpy(file_path, directory, sizeof directory);
    std::memcpy(save_path, directory, sizeof directory);
}

void cmd_save_library()
{
    char path[FULL_PATH_BYTES];
    if (!pick_file(save_path, "*.tlb", "Saving anim", path, sizeof path))
        return;
    // another program writing the library at the same time would lose one of the two
    FileLock lock;
    if (lock_file(path, LIBRARY_LOCK_WAIT_MS, lock) == LOCK_BUSY) {
        CoreResult busy = result_of_file(RESULT_LIBRARY_BUSY, ROLE_LIBRARY, path, 0);
        busy.value = LIBRARY_LOCK_WAIT_MS;
        report_result(busy);
        return;
    }
    const std::array<CycleRange, MAX_CYCLE_RANGES> before = workspace.library.cycle_ranges;
    if (!report_result(flow_save_library(workspace, path)))
        return;
    note_library_saved();
    if (std::memcmp(before.data(), workspace.library.cycle_ranges.data(), sizeof before) == 0)
        return;
    // saving packed the ranges to the front: their letters change on the grid
    hide_pointer();
    for (const CycleRange& range : before)
        if (range.period != 0) {
            draw_swatch(range.first_color);
            draw_swatch(range.first_color + range.length - 1);
        }
    draw_range_marks();
    show_pointer();
}
