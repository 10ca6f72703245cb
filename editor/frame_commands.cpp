// The frame commands around the core's flows: each picks its file, runs its
// dialog, calls the flow and shows the result.
#include "editor/frame_commands.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/file_io.h"
#include "core/flows.h"
#include "core/frame_edits.h"
#include "editor/alerts.h"
#include "editor/display.h"
#include "editor/edits.h"
#include "editor/session.h"
#include "editor/settings_dialog.h"
#include "gfx/input.h"
#include "gfx/palette.h"
#include "toolkit/alert.h"
#include "toolkit/wait.h"

constexpr int FULL_PATH_BYTES = FSEL_PATH_BYTES + FSEL_NAME_BYTES;

// [SECTION] Helpers of the commands

bool pick_file(EditorSession& session, char* directory, const char* mask, const char* title, char* full, int full_size)
{
    char* file_name = session.file_name;
    std::snprintf(file_name, sizeof session.file_name, "%s", mask);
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

// A New or Reuse begins a library: its file is the one given, or none.
static void begin_library(EditorSession& session, std::string path, const FileIdentity& identity)
{
    session.origin = LibraryOrigin{std::move(path), identity, ++session.last_opened};
}

void cmd_new_library(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    char path[FULL_PATH_BYTES];
    if (!pick_file(session, session.file_path, workspace.settings.picture_mask.c_str(), "Choose a base", path,
                   sizeof path))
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
        const PreviewState kept = session.preview;
        if (workspace.library.frame_count > 0)
            show_library(session, false);
        session.preview = kept;
        return;
    }
    begin_library(session, "", FileIdentity{});
    session.preview = PreviewState{};
    gx_set_colors_now(workspace.library.info.palette_start, workspace.library.info.color_count,
                      workspace.library.working_palette.data());
    hide_pointer();
    show_frame_counted(session, 0, false, 0);
    draw_library_swatches(session);
    show_pointer();
    report_frame_changes(workspace.changes);
}

void cmd_add_frame(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    FrameValues offered{};
    if (library_is_full(workspace.library)) {
        report_result(flow_add_open(workspace, "", offered));
        return;
    }
    char path[FULL_PATH_BYTES];
    if (!pick_file(session, session.file_path, workspace.settings.picture_mask.c_str(), "Next frame", path,
                   sizeof path))
        return;
    if (!report_result(flow_add_open(workspace, path, offered)))
        return;
    const FrameValues values = frame_settings_dialog(true, offered);
    const CoreResult result =
        ui_wait_quit_seen() ? result_of(RESULT_DECLINED, ROLE_NONE) : flow_add_finish(workspace, values);
    close_picture(workspace.pending.picture);
    if (report_result(result))
        report_frame_changes(workspace.changes);
}

// [SECTION] Copy, Cut, Loop start

static void frame_range_prompt(const TileLibrary& library, char* prompt, int size)
{
    std::snprintf(prompt, static_cast<size_t>(size), "Frame 1 to %d", static_cast<int>(library.frame_count));
}

void cmd_copy_frame(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    if (library_is_full(workspace.library)) {
        report_result(flow_copy_frame(workspace, 0));
        return;
    }
    char prompt[32];
    frame_range_prompt(workspace.library, prompt, sizeof prompt);
    const int frame_number = ui_input_number(2, prompt, 0, "Copy Frame");
    if (ui_wait_quit_seen())
        return;
    report_result(flow_copy_frame(workspace, frame_number));
}

void cmd_remove_frame(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    if (!report_result(flow_cut_frame(workspace)))
        return;
    hide_pointer();
    draw_deleted_mark(workspace.library.frame_count);
    show_pointer();
}

void cmd_loop_start(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    char prompt[32];
    frame_range_prompt(workspace.library, prompt, sizeof prompt);
    const int frame_number = ui_input_number(2, prompt, workspace.library.loop_start, "Loop from Frame");
    if (ui_wait_quit_seen())
        return;
    if (!report_result(flow_loop_start(workspace, frame_number)))
        return;
    session.preview.preview_frame = 0;
}

// [SECTION] Delete, Move, Insert and Replace

// The library after a frame command: frame 1 and every frame's number may
// have changed, so it is drawn again as Reuse draws it and the preview starts
// over from frame 1.
static void show_edited_library(EditorSession& session)
{
    session.preview = PreviewState{};
    show_library(session, false);
    session.preview.preview_frame = 1;
}

// A frame number asked in Copy's input box, with the prompt "Frame 1 to last".
static int ask_frame_number(int last, const char* title)
{
    char prompt[32];
    std::snprintf(prompt, sizeof prompt, "Frame 1 to %d", last);
    return ui_input_number(2, prompt, 0, title);
}

void cmd_delete_frame(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    const int frame_number = ask_frame_number(workspace.library.frame_count, "Delete Frame");
    if (ui_wait_quit_seen())
        return;
    if (report_result(flow_delete_frame(workspace, frame_number)))
        show_edited_library(session);
}

void cmd_move_frame(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    const int count = workspace.library.frame_count;
    const int frame_number = ask_frame_number(count, "Move Frame");
    // a number outside the library declines before the place is asked
    if (ui_wait_quit_seen() || frame_number < 1 || frame_number > count)
        return;
    char title[32];
    std::snprintf(title, sizeof title, "Move Frame %d to", frame_number);
    const int position = ask_frame_number(count, title);
    if (ui_wait_quit_seen())
        return;
    if (report_result(flow_move_frame(workspace, frame_number, position)))
        show_edited_library(session);
}

// Insert and Replace after their number: the picture chosen as Add chooses
// it, opened by open, the settings dialog as Add runs it, then finish.
template <typename Open, typename Finish>
static void cut_frame_from_picture(EditorSession& session, const char* title, Open open, Finish finish)
{
    Workspace& workspace = session.workspace;
    char path[FULL_PATH_BYTES];
    if (!pick_file(session, session.file_path, workspace.settings.picture_mask.c_str(), title, path, sizeof path))
        return;
    FrameValues offered{};
    if (!report_result(open(path, offered)))
        return;
    const FrameValues values = frame_settings_dialog(true, offered);
    const CoreResult result = ui_wait_quit_seen() ? result_of(RESULT_DECLINED, ROLE_NONE) : finish(values);
    close_picture(workspace.pending.picture);
    if (!report_result(result))
        return;
    show_edited_library(session);
    report_frame_changes(workspace.changes);
}

void cmd_insert_frame(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    // a full library is refused before anything is asked, as Add and Copy refuse it
    if (!report_result(flow_add_room(workspace.library)))
        return;
    // frame_count + 1 adds at the end
    const int position = ask_frame_number(workspace.library.frame_count + 1, "Insert Frame");
    if (ui_wait_quit_seen() || !report_result(flow_insert_room(workspace.library, position)))
        return;
    char title[32];
    std::snprintf(title, sizeof title, "Insert as frame %d", position);
    cut_frame_from_picture(
        session, title,
        [&](const char* path, FrameValues& offered) { return flow_insert_open(workspace, path, position, offered); },
        [&](const FrameValues& values) { return flow_insert_finish(workspace, position, values); });
}

void cmd_replace_frame(EditorSession& session)
{
    Workspace& workspace = session.workspace;
    const int count = workspace.library.frame_count;
    const int frame_number = ask_frame_number(count, "Replace Frame");
    // a number outside the library declines before the picture is asked for
    if (ui_wait_quit_seen() || frame_number < 1 || frame_number > count)
        return;
    char title[32];
    std::snprintf(title, sizeof title, "Replace frame %d", frame_number);
    cut_frame_from_picture(
        session, title,
        [&](const char* path, FrameValues& offered) {
            return flow_replace_open(workspace, path, frame_number, offered);
        },
        [&](const FrameValues& values) { return flow_replace_finish(workspace, frame_number, values); });
}

// [SECTION] Reuse and Save

bool reuse_file(EditorSession& session, const char* path, ReuseKind kind)
{
    // the file as it is before it is read: a change from here on is noticed by Save
    const FileIdentity identity = file_identity(path);
    if (!report_result(flow_reuse_library(session.workspace, path)))
        return false;
    if (kind == REUSE_RECOVERED)
        begin_library(session, "", FileIdentity{});
    else
        begin_library(session, resolved_path(path), identity);
    session.preview = PreviewState{};
    show_library(session, true);
    session.preview.preview_frame = 1;
    return true;
}

void cmd_reuse_library(EditorSession& session)
{
    char path[FULL_PATH_BYTES];
    if (!pick_file(session, session.file_path, "*.tlb", "Choose a TLB", path, sizeof path))
        return;
    reuse_file(session, path, REUSE_FILE);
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

void open_library_named(EditorSession& session, const char* path)
{
    // a device or a pipe never ends as a library
    if (names_device(path)) {
        report_result(result_of_file(RESULT_OPEN_FAILED, ROLE_LIBRARY, path, 0, REFUSED_NOT_A_FILE));
        return;
    }
    if (!reuse_file(session, path, REUSE_FILE))
        return;
    char directory[FSEL_PATH_BYTES];
    if (!directory_of(path, directory, sizeof directory))
        return;
    std::memcpy(session.file_path, directory, sizeof directory);
    std::memcpy(session.save_path, directory, sizeof directory);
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

bool save_name(char* path, int size)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (std::strpbrk(name, "*?") != nullptr)
        return false;
    const size_t length = std::strlen(path);
    if (name[0] != '\0' && std::strchr(name, '.') == nullptr && length + 5 <= static_cast<size_t>(size))
        std::memcpy(path + length, ".tlb", 5);
    return true;
}

// Writes the library under the lock of path (held by the caller, handed on to
// the new file) and makes path its file, as known under that lock.
static bool write_saved(EditorSession& session, const char* path, FileLock& lock)
{
    Workspace& workspace = session.workspace;
    const std::array<CycleRange, MAX_CYCLE_RANGES> before = workspace.library.cycle_ranges;
    if (!report_result(flow_save_library(workspace, path, &lock)))
        return false;
    session.origin.path = resolved_path(path);
    session.origin.identity = locked_file_identity(lock);
    history_note_saved(session.history, session.origin.opened, session.origin.path, session.origin.identity);
    if (before == workspace.library.cycle_ranges)
        return true;
    // saving packed the ranges to the front: their letters change on the grid
    hide_pointer();
    for (const CycleRange& range : before)
        if (range.period != 0) {
            draw_swatch(range.first_color);
            draw_swatch(range.first_color + range.length - 1);
        }
    draw_range_marks(session);
    show_pointer();
    return true;
}

// The path to save to: picked, with its extension; false on Cancel.
static bool pick_save_path(EditorSession& session, char* path, int size)
{
    for (;;) {
        if (!pick_file(session, session.save_path, "*.tlb", "Saving anim", path, size))
            return false;
        if (save_name(path, size))
            return true;
        // the mask itself, chosen without a name typed
        ui_alert(1, NAME_NEEDED_TEXT);
        if (ui_wait_quit_seen())
            return false;
    }
}

void cmd_save_library(EditorSession& session)
{
    char path[FULL_PATH_BYTES];
    if (!pick_save_path(session, path, sizeof path))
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
            check = save_check(resolved_path(path), now, session.origin, accepted);
            if (check == SAVE_WRITE) {
                write_saved(session, path, lock);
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
