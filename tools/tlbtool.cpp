// tlbtool's subcommands: each starts from the editor's start-up state, runs
// the core's flows as the editor's commands do, and saves or prints.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/encode.h"
#include "core/file_io.h"
#include "core/flows.h"
#include "core/libfile.h"
#include "core/picture.h"
#include "tools/tlbtool.h"

// [SECTION] Errors

// "tlbtool: FILE: reason"; a reason that starts or ends with the file's own
// name (as the editor's alerts do) has it dropped, since FILE says it already.
static int report(FILE* err, const std::string& file, const std::string& reason)
{
    std::string text = reason;
    std::string name = alert_file_name(file.c_str());
    size_t length = name.size();
    // a detail in parentheses may follow the name
    size_t detail = text.size() > 2 && text.back() == ')' ? text.rfind(" (") : std::string::npos;
    size_t end = detail == std::string::npos ? text.size() : detail;
    if (!name.empty() && end > length + 1) {
        if (text.compare(0, length, name) == 0 && text[length] == ' ')
            text.erase(0, length + 1);
        else if (text.compare(end - length, length, name) == 0 && text[end - length - 1] == ' ')
            text.erase(end - length - 1, length + 1);
    }
    std::fprintf(err, "tlbtool: %s: %s\n", file.c_str(), text.c_str());
    return 1;
}

static int report(FILE* err, const std::string& file, const CoreResult& result)
{
    std::string reason = result.reason.empty() ? "failed" : result.reason;
    return report(err, file, reason);
}

// Refusals that concern the library rather than the picture being cut.
static bool about_library(const CoreResult& result)
{
    return result.code == RESULT_LIBRARY_FULL || result.code == RESULT_NO_FRAMES || result.code == RESULT_NOT_A_TILE ||
           result.code == RESULT_BAD_LIBRARY || result.code == RESULT_NO_COLORS;
}

// The name an output goes by in a message.
static std::string output_name(const std::string& path)
{
    return path == "-" ? "standard output" : path;
}

// [SECTION] Shared steps

static bool reuse(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    CoreResult result = flow_reuse_library(work, arguments.library_path.c_str());
    if (!result.ok()) {
        report(err, arguments.library_path, result);
        return false;
    }
    return true;
}

static int save(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    CoreResult result = flow_save_library(work, arguments.library_path.c_str());
    if (!result.ok())
        return report(err, arguments.library_path, result);
    return 0;
}

static bool method_allowed(const ToolArguments& arguments, FILE* err)
{
    if (!arguments.has_method)
        return true;
    int method = arguments.method;
    if (arguments.command == TOOL_NEW &&
        !(method == METHOD_PLANAR || method == METHOD_PLANAR_RLE || method == METHOD_MAPPED)) {
        report(err, "--method", "new takes 16, 18 or 21");
        return false;
    }
    if (arguments.command == TOOL_ADD && !(method == METHOD_MAPPED || method == METHOD_DELTA)) {
        report(err, "--method", "add takes 23 or 21");
        return false;
    }
    return true;
}

// The dialog's values: what it offers, with what the command line typed over it.
static FrameValues typed_values(const FrameValues& offered, const ToolArguments& arguments)
{
    FrameValues values = offered;
    if (arguments.has_cut) {
        values.cut_x = arguments.cut_x;
        values.cut_y = arguments.cut_y;
        values.cut_width = arguments.cut_width;
        values.cut_height = arguments.cut_height;
    }
    if (arguments.has_disp) {
        values.disp_x = arguments.disp_x;
        values.disp_y = arguments.disp_y;
    }
    if (arguments.has_palette_start)
        values.palette_start = arguments.palette_start;
    if (arguments.has_method)
        values.method_choice = arguments.method;
    return values;
}

// Reads the palette file at path into colors; false after one line on err
// naming the file and, for a text file, the line at fault.
static bool read_palette(const std::string& path, std::vector<RgbTriple>& colors, FILE* err)
{
    std::vector<uint8_t> bytes;
    const FileRead read = read_file_bytes(path.c_str(), bytes, MAX_PALETTE_BYTES);
    if (read.status == FILE_NOT_OPENED) {
        report(err, path, std::string("cannot open: ") + std::strerror(read.error));
        return false;
    }
    if (read.status == FILE_TOO_LARGE) {
        report(err, path, "cannot read: larger than any palette file (1 MiB)");
        return false;
    }
    if (!read.ok()) {
        const std::string refusal = file_read_refusal(read);
        report(err, path, "cannot read: " + (refusal.empty() ? std::string(std::strerror(read.error)) : refusal));
        return false;
    }
    PaletteFault fault;
    if (read_palette_file(bytes, palette_format_of_path(path), colors, fault))
        return true;
    report(err, path, fault.line > 0 ? "line " + std::to_string(fault.line) + ": " + fault.text : fault.text);
    return false;
}

// True when both paths name one existing file (through links too).
static bool same_file(const std::string& first, const std::string& second)
{
    struct stat a, b;
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// [SECTION] Pictures

// What messages call PICTURE: its path, or "standard input" for -.
static std::string picture_name(const ToolArguments& arguments)
{
    return arguments.picture_path == "-" ? "standard input" : arguments.picture_path;
}

// The picture's bytes, from its file or, for -, from standard input.
static bool read_picture(const ToolArguments& arguments, std::vector<uint8_t>& bytes, FILE* err)
{
    CoreResult result;
    if (arguments.picture_path != "-") {
        result = read_picture_file(arguments.picture_path.c_str(), bytes);
    } else if (::isatty(STDIN_FILENO)) {
        report(err, picture_name(arguments), "is a terminal; give a picture file or pipe one in");
        return false;
    } else {
        result = read_picture_stream(STDIN_FILENO, "standard input", bytes);
    }
    if (!result.ok())
        report(err, picture_name(arguments), result);
    return result.ok();
}

// The picture's frames, at the frame --frame asks for; with --all-frames the
// count checked against what the library can still take.
static bool open_frames(const ToolArguments& arguments, const std::vector<uint8_t>& bytes, int frames_before,
                        PictureFrames& frames, FILE* err)
{
    // the frames of a new library share the colours they bring, unless a master palette gives them
    const bool shared_colors = arguments.all_frames && arguments.command == TOOL_NEW && arguments.palette_path.empty();
    CoreResult result = open_picture_frames(bytes, shared_colors, frames);
    if (result.ok() && arguments.picture_frame > 1)
        result = seek_picture_frame(frames, arguments.picture_frame);
    if (!result.ok()) {
        report(err, picture_name(arguments), result);
        return false;
    }
    if (arguments.all_frames && frames_before + frames.count > MAX_FRAMES) {
        report(err, arguments.command == TOOL_NEW ? picture_name(arguments) : arguments.library_path,
               std::to_string(frames.count) + " frames would make " + std::to_string(frames_before + frames.count) +
                   "; a library holds at most " + std::to_string(MAX_FRAMES) + "; nothing added");
        return false;
    }
    return true;
}

// Frames keep whole groups of 4 columns: one line on stderr when the window
// loses its last columns, so that nobody misses them.
static void note_columns_left_out(const Workspace& work, const FrameValues& values, const ToolArguments& arguments,
                                  FILE* err)
{
    const int left_out = cut_columns_left_out(work.pending.picture, values);
    if (left_out == 0)
        return;
    const int width = std::min(values.cut_width, work.pending.picture.width - values.cut_x);
    std::fprintf(err,
                 "tlbtool: %s: note: the window is %d pixels wide; frames keep whole groups of 4 columns, so its "
                 "last %d %s left out\n",
                 picture_name(arguments).c_str(), width, left_out, left_out == 1 ? "column is" : "columns are");
}

// The frames after the first of --all-frames, each added as Add would with
// the same window and hot spot.
static int add_following_frames(Workspace& work, const ToolArguments& arguments, PictureFrames& frames, FILE* err)
{
    while (frames.next <= frames.count) {
        Picture picture{};
        FrameValues offered{};
        CoreResult result = next_picture_frame(frames, picture);
        // onto a master palette every frame is mapped by the colours it shows
        if (result.ok() && !arguments.palette_path.empty())
            palette_to_truecolor(picture);
        if (result.ok())
            result = flow_add_take(work, picture, offered);
        if (result.ok()) {
            FrameValues values = typed_values(offered, arguments);
            // New's methods are for the base; the frames after it are mapped or delta frames
            if (arguments.command == TOOL_NEW)
                values.method_choice =
                    arguments.has_method && arguments.method == METHOD_MAPPED ? METHOD_MAPPED : METHOD_DELTA;
            result = flow_add_finish(work, values);
        }
        close_picture(work.pending.picture);
        if (!result.ok())
            return report(err, about_library(result) ? arguments.library_path : picture_name(arguments), result);
    }
    return 0;
}

// [SECTION] Subcommands

static int run_new(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!method_allowed(arguments, err))
        return EXIT_USAGE;
    if (arguments.picture_path != "-" && same_file(arguments.library_path, arguments.picture_path))
        return report(err, arguments.library_path, "is the picture itself; saving would overwrite it");
    std::vector<uint8_t> bytes;
    PictureFrames frames;
    if (!read_picture(arguments, bytes, err) || !open_frames(arguments, bytes, 0, frames, err))
        return 1;
    std::vector<RgbTriple> master;
    if (!arguments.palette_path.empty() && !read_palette(arguments.palette_path, master, err))
        return 1;
    Picture picture{};
    FrameValues offered{};
    CoreResult result = next_picture_frame(frames, picture);
    if (result.ok())
        result =
            master.empty() ? flow_new_take(work, picture, offered) : flow_new_take_onto(work, picture, master, offered);
    if (!result.ok())
        return report(err, picture_name(arguments), result);
    const FrameValues values = typed_values(offered, arguments);
    result = flow_new_finish(work, values);
    if (result.ok())
        note_columns_left_out(work, values, arguments, err);
    close_picture(work.pending.picture);
    if (!result.ok())
        return report(err, picture_name(arguments), result);
    if (arguments.all_frames && add_following_frames(work, arguments, frames, err) != 0)
        return 1;
    return save(work, arguments, err);
}

static bool cell_is_empty(const Picture& picture, const SheetCell& cell, const ToolArguments& arguments)
{
    std::vector<uint8_t> pixels;
    read_picture_window(picture, cell.x, cell.y, arguments.grid_width, arguments.grid_height, 0, pixels);
    // a truecolour sheet's empty cells are transparent; a palette sheet's hold 0
    for (uint8_t pixel : pixels)
        if (pixel != picture.blank)
            return false;
    return true;
}

// One frame per whole cell of the sheet opened by flow_add_open.
static int add_sheet(Workspace& work, const ToolArguments& arguments, const FrameValues& offered, FILE* err)
{
    SheetGrid grid = sheet_grid(work.settings.picture_width, work.settings.picture_height, arguments.grid_width,
                                arguments.grid_height);
    int64_t cell_count = static_cast<int64_t>(grid.columns) * grid.rows;
    if (cell_count == 0)
        return report(err, picture_name(arguments), "smaller than one cell of the grid");
    int added = 0;
    for (int64_t index = 0; index < cell_count; index++) {
        SheetCell cell = sheet_cell(grid, index);
        if (arguments.skip_empty && cell_is_empty(work.pending.picture, cell, arguments))
            continue;
        FrameValues values = typed_values(offered, arguments);
        values.cut_x = cell.x;
        values.cut_y = cell.y;
        values.cut_width = arguments.grid_width;
        values.cut_height = arguments.grid_height;
        CoreResult result = flow_add_finish(work, values);
        if (!result.ok()) {
            std::string file = about_library(result) ? arguments.library_path : picture_name(arguments);
            return report(err, file, result);
        }
        added++;
    }
    if (added == 0)
        return report(err, picture_name(arguments), "every cell of the grid is empty; nothing added");
    return 0;
}

static int run_add(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!method_allowed(arguments, err))
        return EXIT_USAGE;
    if (!reuse(work, arguments, err))
        return 1;
    FrameValues offered{};
    CoreResult result = flow_add_room(work.library);
    if (!result.ok())
        return report(err, arguments.library_path, result);
    std::vector<uint8_t> bytes;
    PictureFrames frames;
    if (!read_picture(arguments, bytes, err) || !open_frames(arguments, bytes, work.library.frame_count, frames, err))
        return 1;
    Picture picture{};
    result = next_picture_frame(frames, picture);
    if (result.ok())
        result = flow_add_take(work, picture, offered);
    if (!result.ok())
        return report(err, about_library(result) ? arguments.library_path : picture_name(arguments), result);
    int status = 0;
    if (!arguments.has_grid && !arguments.has_cut && (offered.cut_width <= 0 || offered.cut_height <= 0)) {
        close_picture(work.pending.picture);
        return report(err, arguments.library_path,
                      "frame 1 shows no picture of its own, so there is no window size to offer; give --cut X,Y,W,H");
    }
    if (arguments.has_grid) {
        status = add_sheet(work, arguments, offered, err);
    } else {
        const FrameValues values = typed_values(offered, arguments);
        result = flow_add_finish(work, values);
        if (result.ok())
            note_columns_left_out(work, values, arguments, err);
        else
            status = report(err, about_library(result) ? arguments.library_path : picture_name(arguments), result);
    }
    close_picture(work.pending.picture);
    if (status == 0 && arguments.all_frames)
        status = add_following_frames(work, arguments, frames, err);
    if (status != 0)
        return status;
    return save(work, arguments, err);
}

static int run_copy(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    CoreResult result = flow_copy_frame(work, arguments.frame_number);
    if (result.code == RESULT_DECLINED) {
        std::string frames = work.library.frame_count == 0
                                 ? "the library has no frames"
                                 : "frames are 1 to " + std::to_string(work.library.frame_count);
        return report(err, arguments.library_path,
                      "no frame " + std::to_string(arguments.frame_number) + " (" + frames + ")");
    }
    if (!result.ok())
        return report(err, arguments.library_path, result);
    return save(work, arguments, err);
}

static int run_cut(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    CoreResult result = flow_cut_frame(work);
    if (!result.ok())
        return report(err, arguments.library_path, result);
    return save(work, arguments, err);
}

static int run_cycle(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    CoreResult result;
    if (arguments.range_off) {
        result = flow_cycle_range_off(work, arguments.range_index);
    } else {
        CycleRange range{};
        range.direction = static_cast<uint8_t>(arguments.direction);
        range.period = static_cast<uint8_t>(arguments.period);
        range.first_color = static_cast<uint8_t>(arguments.first_color);
        range.length = static_cast<uint8_t>(arguments.length);
        result = flow_set_cycle_range(work, arguments.range_index, range);
    }
    if (!result.ok())
        return report(err, arguments.library_path, result);
    return save(work, arguments, err);
}

static int run_info(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    std::string text = arguments.json ? format_info_json(work.library, arguments.library_path)
                                      : format_info(work.library, arguments.library_path);
    std::fwrite(text.data(), 1, text.size(), out);
    return 0;
}

static int run_check(const ToolArguments& arguments, FILE* out, FILE* err)
{
    std::vector<uint8_t> bytes;
    const FileRead read = read_file_bytes(arguments.library_path.c_str(), bytes);
    if (read.status == FILE_NOT_OPENED)
        return report(err, arguments.library_path, std::string("cannot open: ") + std::strerror(read.error));
    if (read.status == FILE_NOT_REGULAR || read.status == FILE_TOO_LARGE)
        return report(err, arguments.library_path, "cannot read: " + file_read_refusal(read));
    if (!read.ok())
        return report(err, arguments.library_path, "cannot read");
    std::vector<LibraryFault> faults;
    find_library_faults(bytes, faults);
    if (arguments.json) {
        const std::string text = format_check_json(arguments.library_path, faults);
        std::fwrite(text.data(), 1, text.size(), out);
    } else {
        for (const LibraryFault& fault : faults)
            std::fprintf(out, "%s: %s\n", arguments.library_path.c_str(), fault.text.c_str());
    }
    return faults.empty() ? 0 : 1;
}

static bool make_directory(const std::string& path, std::string& reason)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return true;
        reason = "exists and is not a directory";
        return false;
    }
    if (::mkdir(path.c_str(), 0777) != 0) {
        reason = std::string("cannot create the directory: ") + std::strerror(errno);
        return false;
    }
    return true;
}

static std::string frame_file_name(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", index + 1);
    return name;
}

// The frame files an earlier export of a longer library left behind, and
// nothing else: only regular files of those names.
static int remove_stale_frames(const std::string& directory, int frame_count, FILE* err)
{
    for (int index = frame_count; index < MAX_FRAMES; index++) {
        const std::string path = directory + "/" + frame_file_name(index);
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (::unlink(path.c_str()) != 0)
            return report(err, path, std::string("cannot remove: ") + std::strerror(errno));
    }
    return 0;
}

// Every frame in one sheet PNG and its layout as JSON beside it; to
// standard output the PNG alone.
static int export_sheet(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (work.library.frame_count == 0)
        return report(err, arguments.library_path, "has no frames");
    std::vector<IndexedImage> frames;
    std::vector<HotSpot> hot_spots;
    for (int index = 0; index < work.library.frame_count; index++) {
        frames.push_back(export_image(work.library, work.settings, index, arguments.raw));
        hot_spots.push_back(export_hot_spot(work.library, work.settings, index, arguments.raw));
    }
    const SheetLayout layout = sheet_layout(frames);
    IndexedImage sheet;
    std::string reason;
    if (!compose_sheet(frames, layout, sheet, reason))
        return report(err, arguments.library_path, reason);
    std::vector<uint8_t> bytes;
    if (!encode_indexed_png(sheet, export_palette(work.library), arguments.raw, bytes))
        return report(err, output_name(arguments.directory), "write failed");
    if (arguments.directory == "-") {
        if (!write_output("-", bytes, out, reason))
            return report(err, output_name("-"), reason);
        return 0;
    }
    const std::string image = arguments.directory + "/sheet.png";
    if (!write_output_file(image, bytes, reason))
        return report(err, image, reason);
    const std::string json = arguments.directory + "/sheet.json";
    const std::string text = sheet_json(frames, hot_spots, layout, "sheet.png");
    if (!write_output_file(json, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), reason))
        return report(err, json, reason);
    return 0;
}

static int run_export(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    std::string reason;
    if (arguments.directory != "-" && !make_directory(arguments.directory, reason))
        return report(err, arguments.directory, reason);
    if (arguments.sheet)
        return export_sheet(work, arguments, out, err);
    std::array<RgbTriple, 256> palette = export_palette(work.library);
    for (int index = 0; index < work.library.frame_count; index++) {
        std::string path = arguments.directory + "/" + frame_file_name(index);
        IndexedImage image = export_image(work.library, work.settings, index, arguments.raw);
        if (!write_indexed_png(path, image, palette, arguments.raw, reason))
            return report(err, path, reason);
    }
    return remove_stale_frames(arguments.directory, work.library.frame_count, err);
}

// Hundredths as seconds: "60", "1.28", "0.5".
static std::string seconds_text(int centiseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", centiseconds / 100, centiseconds % 100);
    std::string seconds = text;
    while (seconds.back() == '0')
        seconds.pop_back();
    if (seconds.back() == '.')
        seconds.pop_back();
    return seconds;
}

static int run_gif(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    if (arguments.output_path != "-" && same_file(arguments.library_path, arguments.output_path))
        return report(err, arguments.output_path, "is the library itself; writing would overwrite it");
    const GifOptions options{arguments.has_seconds ? arguments.centiseconds : 0, gif_pace(arguments.frame_ms),
                             arguments.scale > 0 ? arguments.scale : 1};
    GifPlay play{};
    std::string reason;
    if (!write_preview_gif(arguments.output_path, out, work.library, work.settings, options, play, reason)) {
        const bool about_library = reason.rfind("has no frame", 0) == 0;
        return report(err, about_library ? arguments.library_path : output_name(arguments.output_path), reason);
    }
    const int frames = work.library.frame_count;
    if (arguments.has_seconds && play.frames_shown < frames)
        std::fprintf(err, "tlbtool: %s: note: --seconds %s shows %d of the %d frames, %d left out; one pass takes %s\n",
                     output_name(arguments.output_path).c_str(), seconds_text(play.centiseconds).c_str(),
                     play.frames_shown, frames, frames - play.frames_shown,
                     seconds_text(play.pass_centiseconds).c_str());
    return 0;
}

static int run_thumbnail(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    if (arguments.output_path != "-" && same_file(arguments.library_path, arguments.output_path))
        return report(err, arguments.output_path, "is the library itself; writing would overwrite it");
    IndexedImage image;
    std::string reason;
    if (!thumbnail_image(work.library, arguments.size > 0 ? arguments.size : DEFAULT_THUMBNAIL_SIZE, image, reason))
        return report(err, arguments.library_path, reason);
    std::vector<uint8_t> bytes;
    if (!encode_indexed_png(image, export_palette(work.library), true, bytes))
        return report(err, arguments.output_path, "write failed");
    if (!write_output(arguments.output_path, bytes, out, reason))
        return report(err, output_name(arguments.output_path), reason);
    return 0;
}

static int run_palette(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    if (arguments.output_path != "-" && same_file(arguments.library_path, arguments.output_path))
        return report(err, arguments.output_path, "is the library itself; writing would overwrite it");
    const int count = std::min<int>(work.library.info.color_count, MAX_COLORS);
    if (count == 0)
        return report(err, arguments.library_path, "has no colours to write");
    std::string name = alert_file_name(arguments.library_path.c_str());
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tlb") == 0)
        name.resize(name.size() - 4);
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!write_palette_file(std::span(work.library.library_colors).first(static_cast<size_t>(count)),
                            arguments.palette_format, name, bytes))
        return report(err, output_name(arguments.output_path), "write failed");
    if (!write_output(arguments.output_path, bytes, out, reason))
        return report(err, output_name(arguments.output_path), reason);
    return 0;
}

static int run_recolour(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    std::vector<RgbTriple> colors;
    if (!read_palette(arguments.palette_path, colors, err))
        return 1;
    CoreResult result = flow_recolor(work, colors);
    if (!result.ok())
        return report(err, arguments.palette_path, result);
    return save(work, arguments, err);
}

// [SECTION] Entry points

static bool changes_library(ToolCommand command)
{
    return command == TOOL_NEW || command == TOOL_ADD || command == TOOL_COPY || command == TOOL_CUT ||
           command == TOOL_CYCLE || command == TOOL_RECOLOUR;
}

int run_tool(const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (arguments.version) {
        std::fputs(version_text(), out);
        return 0;
    }
    if (arguments.help || arguments.command == TOOL_NONE) {
        std::fputs(usage_text(arguments.command), out);
        return 0;
    }
    // held from reading LIB to saving it, so that no other writer's update is lost in between
    FileLock lock;
    if (changes_library(arguments.command) &&
        lock_file(arguments.library_path.c_str(), LIBRARY_LOCK_WAIT_MS, lock) == LOCK_BUSY)
        return report(err, arguments.library_path,
                      "in use: another program is changing it (waited " + std::to_string(LIBRARY_LOCK_WAIT_MS / 1000) +
                          " s)");
    // a fresh workspace for every run: the editor's start-up state
    auto work = std::make_unique<Workspace>();
    switch (arguments.command) {
    case TOOL_NEW: return run_new(*work, arguments, err);
    case TOOL_ADD: return run_add(*work, arguments, err);
    case TOOL_COPY: return run_copy(*work, arguments, err);
    case TOOL_CUT: return run_cut(*work, arguments, err);
    case TOOL_CYCLE: return run_cycle(*work, arguments, err);
    case TOOL_INFO: return run_info(*work, arguments, out, err);
    case TOOL_CHECK: return run_check(arguments, out, err);
    case TOOL_EXPORT: return run_export(*work, arguments, out, err);
    case TOOL_GIF: return run_gif(*work, arguments, out, err);
    case TOOL_THUMBNAIL: return run_thumbnail(*work, arguments, out, err);
    case TOOL_PALETTE: return run_palette(*work, arguments, out, err);
    case TOOL_RECOLOUR: return run_recolour(*work, arguments, err);
    case TOOL_NONE: break;
    }
    return 1;
}

int tool_main(int argc, char** argv, FILE* out, FILE* err)
{
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; i++)
        words.emplace_back(argv[i]);
    ToolArguments arguments;
    std::string error;
    if (!parse_arguments(words, arguments, error)) {
        std::fprintf(err, "tlbtool: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    int status = run_tool(arguments, out, err);
    if (std::fflush(out) != 0 && status == 0) {
        std::fprintf(err, "tlbtool: standard output: write failed\n");
        return 1;
    }
    return status;
}
