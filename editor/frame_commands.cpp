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
#include "editor/edits.h"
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

// An alert when the frame just stored does not show its picture exactly.
static void report_frame_changes(const FrameChanges& changes)
{
    const std::string alert = frame_changes_text(changes);
    if (!alert.empty())
        ui_alert(1, alert.c_str());
}

static void hide_pointer()
{
    gx_mouse_control(MOUSE_HIDE, nullptr);
}
static void show_pointer()
{
    gx_mouse_control(MOUSE_SHOW, nullptr);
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
    report_frame_changes(workspace.changes);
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
    if (report_result(result)) {
        note_library_changed();
        report_frame_changes(workspace.changes);
    }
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
    // the file has no place for the loop start: changing it leaves nothing unsaved
    if (!report_result(flow_loop_start(workspace, frame_number)))
        return;
    preview_state.preview_frame = 0;
}

// [SECTION] Reuse and Save

bool reuse_file(const char* path, ReuseKind kind)
{
    // the file as it is before it is read: a change from here on is noticed by Save
    const FileIdentity identity = file_identity(path);
    if (!report_result(flow_reuse_library(workspace, path)))
        return false;
    if (kind == REUSE_RECOVERED) {
        library_origin = LibraryOrigin{};
        note_library_changed();
    } else {
        library_origin = LibraryOrigin{resolved_path(path), identity};
        note_library_changed();
        note_library_saved();
    }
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
    reuse_file(path, REUSE_FILE);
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
    if (!reuse_file(path, REUSE_FILE))
        return;
    char directory[FSEL_PATH_BYTES];
    if (!directory_of(path, directory, sizeof directory))
        return;
    std::memcpy(file_path, directory, sizeof directory);
    std::memcpy(save_path, directory, sizeof directory);
}

SaveCheck save_check(const std::string& target, const FileIdentity& now, const LibraryOrigin& origin,
                     const FileIdentity& accepted)
{
    if (!now.exists || (accepted.exists && accepted == now))
        return SAVE_WRITE;
    if (target != origin.path)
        return SAVE_ASK_EXISTS;
    return now == origin.identity ? SAVE_WRITE : SAVE_ASK_CHANGED;
}

std::string replace_alert(SaveCheck check, const char* path)
{
    return replace_question_text(path, check == SAVE_ASK_CHANGED);
}

// Writes the library under the lock of path (held by the caller) and makes path its file.
static bool write_saved(const char* path)
{
    const std::array<CycleRange, MAX_CYCLE_RANGES> before = workspace.library.cycle_ranges;
    if (!report_result(flow_save_library(workspace, path)))
        return false;
    const std::string target = resolved_path(path);
    library_origin = LibraryOrigin{target, file_identity(target.c_str())};
    history_note_file(history, library_origin.path, library_origin.identity);
    note_library_saved();
    if (std::memcmp(before.data(), workspace.library.cycle_ranges.data(), sizeof before) == 0)
        return true;
    // saving packed the ranges to the front: their letters change on the grid
    hide_pointer();
    for (const CycleRange& range : before)
        if (range.period != 0) {
            draw_swatch(range.first_color);
            draw_swatch(range.first_color + range.length - 1);
        }
    draw_range_marks();
    show_pointer();
    return true;
}

void cmd_save_library()
{
    char path[FULL_PATH_BYTES];
    if (!pick_file(save_path, "*.tlb", "Saving anim", path, sizeof path))
        return;
    FileIdentity accepted{};  // the file as it was when the user said Replace
    for (;;) {
        FileIdentity now{};
        SaveCheck check = SAVE_WRITE;
        {
            // the check and the write under one lock: another writer's update cannot slip in between
            FileLock lock;
            if (lock_file(path, LIBRARY_LOCK_WAIT_MS, lock) == LOCK_BUSY) {
                CoreResult busy = result_of_file(RESULT_LIBRARY_BUSY, ROLE_LIBRARY, path, 0);
                busy.value = LIBRARY_LOCK_WAIT_MS;
                report_result(busy);
                return;
            }
            now = file_identity(path);
            check = save_check(resolved_path(path), now, library_origin, accepted);
            if (check == SAVE_WRITE) {
                write_saved(path);
                return;
            }
        }
        // asked without the lock, so that other writers are not held up by the question
        const std::string alert = replace_alert(check, path);
        if (ui_alert(2, alert.c_str()) != 1 || ui_wait_quit_seen())
            return;
        accepted = now;
    }
}
