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

// [SECTION] Failures

int report(FILE* err, const ToolFailure& failure)
{
    // The line is built whole and written with one call. The result is always 1, so a caller can
    // end with return report(...). Notes come through here too, and their callers ignore the
    // result and go on.
    const std::string line = failure_line(failure);
    std::fwrite(line.data(), 1, line.size(), err);
    return 1;
}

// Covers failures that need at most two numbers. Callers that must also set detail, error, changes
// or third_value build the ToolFailure themselves and pass it to the overload above.
static int report(FILE* err, ToolProblem problem, const std::string& file, int value = 0, int second_value = 0)
{
    return report(err, tool_failure(problem, file, value, second_value));
}

// The name to show is passed apart from the result, so a picture from standard input can be named
// in words although it has no path.
static int report(FILE* err, const std::string& file, const CoreResult& result)
{
    return report(err, core_failure(file, result));
}

// What messages call PICTURE: its path, or "standard input" for -.
static std::string picture_name(const ToolArguments& arguments)
{
    return arguments.picture_path == "-" ? "standard input" : arguments.picture_path;
}

// A refusal while a picture is cut into the library names the file it concerns.
int report_cut(FILE* err, const ToolArguments& arguments, const CoreResult& result)
{
    return report(err, result.role == ROLE_LIBRARY ? arguments.library_path : picture_name(arguments), result);
}

// The name an output goes by in a message.
static std::string output_name(const std::string& path)
{
    return path == "-" ? "standard output" : path;
}

// [SECTION] Shared steps

bool reuse(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    // On false the failure line has already been written, so callers return 1 without reporting
    // again. On true work.library holds LIB, which the later steps read and change in memory.
    CoreResult result = flow_reuse_library(work, arguments.library_path.c_str());
    if (!result.ok()) {
        report(err, arguments.library_path, result);
        return false;
    }
    return true;
}

// The last step of the changing subcommands in this file. Until it runs their changes exist only
// in work, so each earlier return of an error leaves LIB on disk untouched.
int save(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    CoreResult result = flow_save_library(work, arguments.library_path.c_str());
    if (!result.ok())
        return report(err, arguments.library_path, result);
    return 0;
}

// Checks --method against the kind of frame the command makes: New's base frame may be planar,
// planar RLE or mapped, an added frame mapped or delta. Without --method, and for other commands,
// it passes. Callers run it before they read a file and return EXIT_USAGE on false, which sets a
// wrong option apart from a failed run.
static bool method_allowed(const ToolArguments& arguments, FILE* err)
{
    if (!arguments.has_method)
        return true;
    int method = arguments.method;
    if (arguments.command == TOOL_NEW &&
        !(method == METHOD_PLANAR || method == METHOD_PLANAR_RLE || method == METHOD_MAPPED)) {
        report(err, PROBLEM_METHOD_FOR_NEW, "--method");
        return false;
    }
    if (arguments.command == TOOL_ADD && !(method == METHOD_MAPPED || method == METHOD_DELTA)) {
        report(err, PROBLEM_METHOD_FOR_ADD, "--method");
        return false;
    }
    return true;
}

// Lays the typed options over the values a flow offered. Each group is replaced as a whole and
// only when it was given: a typed window takes all four cut fields, while the hot spot, palette
// start and method stay as offered unless they were typed too.
FrameValues typed_values(const FrameValues& offered, const ToolArguments& arguments)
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
    // MAX_PALETTE_BYTES bounds the read, as any file can be named here and a palette is small.
    const CoreResult read = read_file_as(path.c_str(), ROLE_NONE, bytes, MAX_PALETTE_BYTES);
    if (!read.ok()) {
        report(err, path, read);
        return false;
    }
    PaletteFault fault;
    // The format is picked from the path alone, not from the bytes. A fault in the contents comes
    // back in fault instead of a CoreResult, so it is turned into a ToolFailure below with its
    // line and text.
    if (read_palette_file(bytes, palette_format_of_path(path), colors, fault))
        return true;
    ToolFailure failure = tool_failure(PROBLEM_PALETTE_FAULT, path, fault.line);
    failure.detail = fault.text;
    report(err, failure);
    return false;
}

// True when both paths name one existing file (through links too).
static bool same_file(const std::string& first, const std::string& second)
{
    struct stat a, b;
    // Device and inode must both match, because inode numbers are unique only within one device. A
    // path that can't be looked up gives false, so an output that does not exist yet never counts
    // as the same file.
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// [SECTION] Pictures

// The picture's bytes, from its file or, for -, from standard input.
bool read_picture(const ToolArguments& arguments, std::vector<uint8_t>& bytes, FILE* err)
{
    CoreResult result;
    // Three cases: a named file, a terminal, and a pipe or redirected file. The terminal is
    // refused before any read, since the run would otherwise sit waiting for picture bytes to be
    // typed.
    if (arguments.picture_path != "-") {
        result = read_picture_file(arguments.picture_path.c_str(), bytes);
    } else if (::isatty(STDIN_FILENO)) {
        report(err, PROBLEM_PICTURE_IS_TERMINAL, picture_name(arguments));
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
bool open_frames(const ToolArguments& arguments, const std::vector<uint8_t>& bytes, int frames_before,
                 PictureFrames& frames, FILE* err)
{
    // the frames of a new library share the colours they bring, unless a master palette gives them
    const bool shared_colors = arguments.all_frames && arguments.command == TOOL_NEW && arguments.palette_path.empty();
    CoreResult result = open_picture_frames(bytes, shared_colors, frames);
    // Frames are counted from 1. Both 0 and 1 mean the first frame, where no seek is needed.
    if (result.ok() && arguments.picture_frame > 1)
        result = seek_picture_frame(frames, arguments.picture_frame);
    if (!result.ok()) {
        report(err, picture_name(arguments), result);
        return false;
    }
    // Checked before any frame is cut, so a long animation is refused at once and not after most
    // of the work. With 10 frames in the library and 5 in the picture, 15 is compared with
    // MAX_FRAMES. New passes 0 for frames_before, so there the picture alone is at fault and is
    // the file named.
    if (arguments.all_frames && frames_before + frames.count > MAX_FRAMES) {
        report(err, PROBLEM_TOO_MANY_FRAMES,
               arguments.command == TOOL_NEW ? picture_name(arguments) : arguments.library_path, frames.count,
               frames_before + frames.count);
        return false;
    }
    return true;
}

// Frames keep whole groups of 4 columns: one line on stderr when the window
// loses its last columns, so that nobody misses them.
void note_columns_left_out(const Workspace& work, const FrameValues& values, const ToolArguments& arguments, FILE* err)
{
    // Reads the pending picture, so it must be called before close_picture.
    const int left_out = cut_columns_left_out(work.pending.picture, values);
    if (left_out == 0)
        return;
    // A window may reach past the picture's right edge, so the width reported is the part inside
    // it. With cut_x 10, cut_width 30 and a picture 33 wide this is min(30, 23) = 23; five groups
    // of 4 fit, and 3 columns are left out.
    const int width = std::min(values.cut_width, work.pending.picture.width - values.cut_x);
    report(err, NOTE_COLUMNS_LEFT_OUT, picture_name(arguments), width, left_out);
}

// One line for a frame that does not show its picture exactly; with --exact
// the run stops there (false) and LIB is left as it was.
bool frame_kept(const Workspace& work, const ToolArguments& arguments, FILE* err)
{
    // work.changes describes the frame finished last, so this has to be asked after each finish
    // and before the next one.
    if (work.changes.pixels() == 0)
        return true;
    ToolFailure note = tool_failure(NOTE_FRAME_CHANGED, picture_name(arguments));
    note.changes = work.changes;
    report(err, note);
    if (!arguments.exact)
        return true;
    // With --exact a second line follows the note: the note tells what changed in the picture,
    // this one that LIB was not written because of that frame. Callers must return without saving
    // on false.
    report(err, PROBLEM_NOT_EXACT, arguments.library_path, work.changes.frame);
    return false;
}

// One line when New read a palette picture by its colours.
void note_read_by_colors(const Workspace& work, const ToolArguments& arguments, FILE* err)
{
    const Picture& picture = work.pending.picture;
    if (picture.read_by_colors)
        report(err, NOTE_READ_BY_COLORS, picture_name(arguments), picture.color_count,
               work.pending.use == PICTURE_FOR_ADD ? -1 : picture.first_clear_entry);
}

// The window the run will cut from picture (its size known from its header),
// kept while the picture's colours are read so that cutting it decodes
// nothing again: --cut, else what New or Add offers.
static void plan_window(const Workspace& work, Picture& picture, const ToolArguments& arguments)
{
    // Must run before the take, which is what reads the colours. The offers made here stand in for
    // the real ones, which are known only after the take. For New a 320 by 200 picture without
    // --cut plans a window of 320 by 200, the whole picture; for Add the window comes from the
    // settings left by opening the library.
    FrameValues offered{};
    if (arguments.command == TOOL_NEW) {
        offered.cut_width = picture.width;
        offered.cut_height = picture.height;
    } else {
        offered.cut_x = work.settings.cut_x;
        offered.cut_y = work.settings.cut_y;
        offered.cut_width = work.settings.base_width;
        offered.cut_height = work.settings.base_height;
    }
    // Goes through typed_values, as the later cut does, so that the region kept and the region cut
    // agree. A different rule in either place would keep the wrong pixels.
    picture.keep = cut_window_region(picture, typed_values(offered, arguments));
}

// The last frame the run reads: every frame with --all-frames.
static int last_frame(const ToolArguments& arguments, const PictureFrames& frames)
{
    // A picture_frame of 0, when none was asked for, is raised to 1. Without --all-frames, asking
    // for frame 3 makes 3 the last frame read.
    return arguments.all_frames ? frames.count : std::max(arguments.picture_frame, 1);
}

// The frames after the first of --all-frames, each added as Add would with
// the same window and hot spot.
static int add_following_frames(Workspace& work, const ToolArguments& arguments, PictureFrames& frames, FILE* err)
{
    // The caller has already taken the first frame, so frames.next points past it. The loop ends
    // only because next_frame_to_cut moves frames.next on; a picture with one frame never enters
    // it.
    while (frames.next <= frames.count) {
        Picture picture{};
        FrameValues offered{};
        CoreResult result = next_frame_to_cut(frames, picture, frames.count);
        // onto a master palette every frame is mapped by the colours it shows
        if (result.ok() && !arguments.palette_path.empty())
            palette_to_truecolor(picture);
        // Each step runs only if the one before it worked, and a failure falls through to the
        // close below instead of returning at once.
        if (result.ok())
            result = flow_add_take(work, picture, offered);
        if (result.ok()) {
            note_read_by_colors(work, arguments, err);
            FrameValues values = typed_values(offered, arguments);
            // New's methods are for the base; the frames after it are mapped or delta frames
            if (arguments.command == TOOL_NEW)
                values.method_choice =
                    arguments.has_method && arguments.method == METHOD_MAPPED ? METHOD_MAPPED : METHOD_DELTA;
            result = flow_add_finish(work, values);
        }
        // Closed before the result is looked at, so the picture is released on success and failure
        // alike, and the next take starts with none pending.
        close_picture(work.pending.picture);
        if (!result.ok())
            return report_cut(err, arguments, result);
        // Frames added in earlier rounds are in work alone. Returning 1 makes the caller skip the
        // save, so a run that stops at the fifth frame adds none of them to LIB.
        if (!frame_kept(work, arguments, err))
            return 1;
    }
    return 0;
}

// [SECTION] Subcommands

static int run_new(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!method_allowed(arguments, err))
        return EXIT_USAGE;
    // New writes its result to the library path, so naming the picture there would replace the
    // picture with the library. Standard input has no path to compare.
    if (arguments.picture_path != "-" && same_file(arguments.library_path, arguments.picture_path))
        return report(err, PROBLEM_LIBRARY_IS_PICTURE, arguments.library_path);
    std::vector<uint8_t> bytes;
    PictureFrames frames;
    // The first 0 is the number of frames already present: a new library starts empty, whatever a
    // file at that path holds.
    if (!read_picture(arguments, bytes, err) || !open_frames(arguments, bytes, 0, frames, err))
        return 1;
    std::vector<RgbTriple> master;
    // The master palette is read before the picture is taken, as an empty master is what selects
    // flow_new_take below. A bad palette file therefore ends the run before any library is built.
    if (!arguments.palette_path.empty() && !read_palette(arguments.palette_path, master, err))
        return 1;
    Picture picture{};
    FrameValues offered{};
    CoreResult result = next_frame_to_cut(frames, picture, last_frame(arguments, frames));
    if (result.ok()) {
        // The window is planned between opening the frame, which gives its size, and the take,
        // which reads its colours. It can't move to either side of these.
        plan_window(work, picture, arguments);
        result =
            master.empty() ? flow_new_take(work, picture, offered) : flow_new_take_onto(work, picture, master, offered);
    }
    if (!result.ok())
        return report(err, picture_name(arguments), result);
    note_read_by_colors(work, arguments, err);
    const FrameValues values = typed_values(offered, arguments);
    result = flow_new_finish(work, values);
    // The note looks at the picture still pending, so it comes before the close. It is given only
    // for a frame that was made, so a refused cut produces a single line.
    if (result.ok())
        note_columns_left_out(work, values, arguments, err);
    close_picture(work.pending.picture);
    if (!result.ok())
        return report(err, picture_name(arguments), result);
    if (!frame_kept(work, arguments, err))
        return 1;
    // The base frame has to exist before these are added, since they are cut as added frames. A
    // failure has already been reported there.
    if (arguments.all_frames && add_following_frames(work, arguments, frames, err) != 0)
        return 1;
    return save(work, arguments, err);
}

// The pixels come from the band that add_sheet has read, so the band holding this cell must be
// loaded first. The scan stops at the first pixel that differs from blank, so only a cell that is
// blank throughout is read to its end.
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
    // Only whole cells count: a picture 100 wide with cells 32 wide gives 3 columns, and the last
    // 4 pixels of each row are not used.
    SheetGrid grid = sheet_grid(work.settings.picture_width, work.settings.picture_height, arguments.grid_width,
                                arguments.grid_height);
    // Multiplied in 64 bits, since a large sheet with tiny cells could overflow an int. The
    // product is 0 when the picture is narrower or lower than one cell, and returning then also
    // ensures grid.rows is at least 1 for the clamp below.
    int64_t cell_count = static_cast<int64_t>(grid.columns) * grid.rows;
    if (cell_count == 0)
        return report(err, PROBLEM_SHEET_TOO_SMALL, picture_name(arguments));
    // the sheet is read a band of whole rows of cells at a time, each row of the picture once
    const int64_t band_width = static_cast<int64_t>(grid.columns) * arguments.grid_width;
    // As many rows of cells as fit in MAX_KEPT_PIXELS, but at least one and no more than the sheet
    // has. With 10 columns of 32 by 32 cells, one row of cells takes 320 * 32 = 10240 pixels, and
    // the limit is divided by that. The inner max keeps the divisor from being 0.
    const int band_rows = static_cast<int>(
        std::clamp<int64_t>(MAX_KEPT_PIXELS / std::max<int64_t>(band_width * arguments.grid_height, 1), 1, grid.rows));
    int band_end = 0;
    int added = 0;
    for (int64_t index = 0; index < cell_count; index++) {
        SheetCell cell = sheet_cell(grid, index);
        // Cells are expected row by row from the top, so y never falls and a passed band is not
        // needed again. With two rows of 32-pixel cells to a band, the first load sets band_end to
        // 64; cells at y 0 and 32 use it, and the first cell at y 64 loads the next band.
        if (cell.y >= band_end) {
            band_end = cell.y + band_rows * arguments.grid_height;
            const PictureRegion band{0, cell.y, static_cast<int>(band_width), band_rows * arguments.grid_height};
            CoreResult read = read_picture_region(work.pending.picture, band);
            if (!read.ok())
                return report_cut(err, arguments, read);
        }
        // Asked after the band is loaded and before the frame is made, so an empty cell uses up no
        // frame number.
        if (arguments.skip_empty && cell_is_empty(work.pending.picture, cell, arguments))
            continue;
        FrameValues values = typed_values(offered, arguments);
        // Set after typed_values, so the cell wins over any offered or typed window. The hot spot,
        // palette start and method still come from the options and are the same for every cell.
        values.cut_x = cell.x;
        values.cut_y = cell.y;
        values.cut_width = arguments.grid_width;
        values.cut_height = arguments.grid_height;
        CoreResult result = flow_add_finish(work, values);
        // The pending picture is left open on this and the other early returns. run_add closes it
        // once this function is back.
        if (!result.ok())
            return report_cut(err, arguments, result);
        if (!frame_kept(work, arguments, err))
            return 1;
        added++;
    }
    // Reached only when skip_empty passed over every cell, since any other cell either adds a
    // frame or returns. Without this the library would be saved unchanged and the run would look
    // like a success.
    if (added == 0)
        return report(err, PROBLEM_SHEET_EMPTY, picture_name(arguments));
    return 0;
}

// Opens the library, takes the picture, then adds one frame, a sheet of cells or all the picture's
// frames. Nothing is saved until every part has worked, so a run adds all its frames or none.
static int run_add(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!method_allowed(arguments, err))
        return EXIT_USAGE;
    if (!reuse(work, arguments, err))
        return 1;
    FrameValues offered{};
    // Asked before the picture is read, so a library that can't take another frame is refused
    // without waiting on standard input or decoding anything.
    CoreResult result = flow_add_room(work.library);
    if (!result.ok())
        return report(err, arguments.library_path, result);
    std::vector<uint8_t> bytes;
    PictureFrames frames;
    if (!read_picture(arguments, bytes, err) || !open_frames(arguments, bytes, work.library.frame_count, frames, err))
        return 1;
    Picture picture{};
    result = next_frame_to_cut(frames, picture, last_frame(arguments, frames));
    if (result.ok()) {
        // A sheet gets no planned window, because add_sheet reads the picture in bands of its own.
        if (!arguments.has_grid)
            plan_window(work, picture, arguments);
        result = flow_add_take(work, picture, offered);
    }
    if (!result.ok())
        return report_cut(err, arguments, result);
    note_read_by_colors(work, arguments, err);
    int status = 0;
    // Without a grid or a typed window the size must come from the library's offer. If that has no
    // width or no height there is nothing to cut. This return comes before the shared close
    // further down, so it closes the picture itself.
    if (!arguments.has_grid && !arguments.has_cut && (offered.cut_width <= 0 || offered.cut_height <= 0)) {
        close_picture(work.pending.picture);
        return report(err, PROBLEM_NO_WINDOW_SIZE, arguments.library_path);
    }
    if (arguments.has_grid) {
        status = add_sheet(work, arguments, offered, err);
    } else {
        // From here failures are kept in status instead of returned, so that the close below is
        // reached on each path.
        const FrameValues values = typed_values(offered, arguments);
        result = flow_add_finish(work, values);
        if (result.ok())
            note_columns_left_out(work, values, arguments, err);
        else
            status = report_cut(err, arguments, result);
        if (status == 0 && !frame_kept(work, arguments, err))
            status = 1;
    }
    close_picture(work.pending.picture);
    // Runs after the first picture is closed, because each later frame puts a new picture into
    // work.pending.
    if (status == 0 && arguments.all_frames)
        status = add_following_frames(work, arguments, frames, err);
    if (status != 0)
        return status;
    return save(work, arguments, err);
}

// Copies a frame within the library and saves it. A number the flow declines gets its own message
// with the frame count, so the user sees which numbers exist; other failures are reported as the
// flow gives them.
static int run_copy(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    CoreResult result = flow_copy_frame(work, arguments.frame_number);
    if (result.code == RESULT_DECLINED)
        return report(err, PROBLEM_NO_SUCH_FRAME, arguments.library_path, arguments.frame_number,
                      work.library.frame_count);
    if (!result.ok())
        return report(err, arguments.library_path, result);
    return save(work, arguments, err);
}

// No frame number is passed on: which frame goes is up to flow_cut_frame and the state the library
// was opened in.
static int run_cut(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    CoreResult result = flow_cut_frame(work);
    if (!result.ok())
        return report(err, arguments.library_path, result);
    return save(work, arguments, err);
}

// Sets, adds or switches off one colour cycling range. Which of these is allowed depends on the
// ranges in use, so the library must be opened before the request can be judged.
static int run_cycle(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    // a range that exists can be changed or switched off, and the first free letter added
    int letters = 0, first_free = MAX_CYCLE_RANGES;
    // A period of 0 marks a free range. Counting down leaves the lowest free index in first_free.
    // With ranges 0 and 2 in use, letters is binary 101 and first_free is 1: 0 and 2 can be
    // changed or switched off, 1 can be added, and 3 is refused because it would leave a gap. With
    // all in use first_free stays at MAX_CYCLE_RANGES.
    for (int i = MAX_CYCLE_RANGES - 1; i >= 0; i--) {
        if (work.library.cycle_ranges[i].period != 0)
            letters |= 1 << i;
        else
            first_free = i;
    }
    const bool exists = (letters >> arguments.range_index) & 1;
    // A free range can't be switched off, and can be set only if it is the first free one. The
    // letters in use and the kind of request go into the failure, so the message can fit both
    // cases.
    if (!exists && (arguments.range_off || arguments.range_index != first_free)) {
        ToolFailure failure =
            tool_failure(PROBLEM_NO_RANGE_LETTER, arguments.library_path, arguments.range_index, letters);
        failure.third_value = arguments.range_off ? 1 : 0;
        return report(err, failure);
    }
    CoreResult result;
    if (arguments.range_off) {
        result = flow_cycle_range_off(work, arguments.range_index);
    } else {
        // The fields are single bytes and a cast keeps only the low 8 bits, so 256 would become 0.
        // A period of 0 would moreover read as a free range, so the arguments must be within range
        // on entry.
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

// Prints the library's description and changes nothing. The text is built whole before it is
// written, and a failed write makes the run fail, so cut-off output is not taken for the full
// answer.
static int run_info(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    std::string text = arguments.json ? format_info_json(work.library, arguments.library_path)
                                      : format_info(work.library, arguments.library_path);
    ToolFailure failure;
    return write_output("-", text, out, failure) ? 0 : report(err, failure);
}

// Reads the raw bytes instead of opening the library through reuse, so a damaged file gets its
// faults listed rather than a single refusal to open. That is also why it needs no workspace.
static int run_check(const ToolArguments& arguments, FILE* out, FILE* err)
{
    std::vector<uint8_t> bytes;
    const CoreResult read = read_file_as(arguments.library_path.c_str(), ROLE_LIBRARY, bytes);
    if (!read.ok())
        return report(err, arguments.library_path, read);
    std::vector<LibraryFault> faults;
    find_library_faults(bytes, faults);
    std::string text;
    // As text, a library without faults prints nothing at all. As JSON there is always a document,
    // even for an empty list.
    if (arguments.json)
        text = format_check_json(arguments.library_path, faults);
    else
        for (const LibraryFault& fault : faults)
            text += arguments.library_path + ": " + fault.text + "\n";
    ToolFailure failure;
    if (!write_output("-", text, out, failure))
        return report(err, failure);
    // Faults found give 1 even though the listing itself was written, so a script can go by the
    // exit status alone.
    return faults.empty() ? 0 : 1;
}

// Makes sure path is a directory, creating it if it is missing. Only the last part of the path is
// made, so its parent must exist. An existing directory is accepted with whatever it holds, and so
// is a link to one, since stat follows links.
bool make_directory(const std::string& path, ToolFailure& failure)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return true;
        failure = tool_failure(PROBLEM_NOT_A_DIRECTORY, path);
        return false;
    }
    // The process's umask takes its bits off 0777, so the directory gets the user's usual
    // permissions.
    if (::mkdir(path.c_str(), 0777) != 0) {
        failure = tool_failure(PROBLEM_DIRECTORY_NOT_MADE, path);
        failure.error = errno;
        return false;
    }
    return true;
}

// Files are numbered from 1: index 0 gives frame-001.png. Export and the removal of stale files
// both take names from here, so the two can't drift apart. Three digits are a minimum, and a
// larger number just gets longer.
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
    // Starts just past the frames written now: after an export of 12 frames the first name tried
    // is frame-013.png. It goes on to MAX_FRAMES without stopping at a gap, because some of the
    // older files may have been deleted by hand.
    for (int index = frame_count; index < MAX_FRAMES; index++) {
        const std::string path = directory + "/" + frame_file_name(index);
        struct stat status;
        // lstat does not follow links, so a symbolic link with such a name is not a regular file
        // and stays, as does a directory.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (::unlink(path.c_str()) != 0) {
            ToolFailure failure = tool_failure(PROBLEM_NOT_REMOVED, path);
            failure.error = errno;
            return report(err, failure);
        }
    }
    return 0;
}

// Every frame in one sheet PNG and its layout as JSON beside it; to
// standard output the PNG alone.
static int export_sheet(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (work.library.frame_count == 0)
        return report(err, PROBLEM_NO_FRAMES_TO_SHOW, arguments.library_path);
    std::vector<IndexedImage> frames;
    std::vector<SourceBox> boxes;
    for (int index = 0; index < work.library.frame_count; index++) {
        // frames and boxes run in parallel, one entry per library frame in the same order;
        // sheet_json pairs them by index. Both get the same raw setting, so the boxes fit the
        // images.
        frames.push_back(export_image(work.library, work.settings, index, arguments.raw));
        boxes.push_back(export_source_box(work.library, work.settings, index, arguments.raw));
    }
    const SheetLayout layout = sheet_layout(frames);
    IndexedImage sheet;
    ToolFailure failure;
    if (!compose_sheet(frames, layout, sheet, failure)) {
        failure.file = arguments.library_path;
        return report(err, failure);
    }
    std::vector<uint8_t> bytes;
    // The sheet has one palette for all its frames, the library's. It is encoded in memory first,
    // so an encoder failure leaves no part of a file behind.
    if (!encode_indexed_png(sheet, export_palette(work.library), !arguments.opaque, bytes))
        return report(err, PROBLEM_PNG_ENCODER, output_name(arguments.directory));
    if (arguments.directory == "-")
        return write_output("-", bytes, out, failure) ? 0 : report(err, failure);
    // the sheet and its layout take their names together
    FileSet outputs;
    const std::string image = arguments.directory + "/sheet.png";
    const std::string json = arguments.directory + "/sheet.json";
    const std::string text = sheet_json(frames, boxes, layout, "sheet.png", arguments.sheet_format);
    // The tests run in order and stop at the first failure, so the commit is reached only when
    // both files are staged. A PNG with a layout that does not belong to it can't result from a
    // failed JSON write.
    if (!stage_output(outputs, image, bytes, failure) ||
        !stage_output(outputs, json, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), failure) ||
        !commit_outputs(outputs, failure))
        return report(err, failure);
    return 0;
}

static int run_export(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    ToolFailure failure;
    // Done before any frame is built, so a bad destination is reported at once. With - there is no
    // directory to make.
    if (arguments.directory != "-" && !make_directory(arguments.directory, failure))
        return report(err, failure);
    if (arguments.sheet)
        return export_sheet(work, arguments, out, err);
    std::array<RgbTriple, 256> palette = export_palette(work.library);
    // every frame is complete before any takes its name, so that a failure leaves DIR as it was
    FileSet outputs;
    // Each frame is staged in outputs as it is encoded, and outputs holds them all until the
    // commit after the loop.
    for (int index = 0; index < work.library.frame_count; index++) {
        std::string path = arguments.directory + "/" + frame_file_name(index);
        IndexedImage image = export_image(work.library, work.settings, index, arguments.raw);
        if (!write_indexed_png(outputs, path, image, palette, !arguments.opaque, failure))
            return report(err, failure);
        // An interrupt is looked for between frames. Returning here skips the commit, so none of
        // the frames staged so far takes its final name.
        if (ending_signal_pending())
            return report(err, PROBLEM_INTERRUPTED, arguments.directory);
    }
    if (!commit_outputs(outputs, failure))
        return report(err, failure);
    // Old files go only after the new set is in place. The other way round, a failed commit would
    // cost the user frames of the earlier export.
    return remove_stale_frames(arguments.directory, work.library.frame_count, err);
}

static int run_gif(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    // The GIF would be written over the library it is made from. run_thumbnail and run_palette
    // guard their outputs in the same way.
    if (arguments.output_path != "-" && same_file(arguments.library_path, arguments.output_path))
        return report(err, PROBLEM_OUTPUT_IS_LIBRARY, arguments.output_path);
    // Options not given get plain values: a length of 0 and a scale of 1. The frame time always
    // goes through gif_pace, given or not.
    const GifOptions options{arguments.has_seconds ? arguments.centiseconds : 0, gif_pace(arguments.frame_ms),
                             arguments.scale > 0 ? arguments.scale : 1};
    GifPlay play{};
    ToolFailure failure;
    if (!write_preview_gif(arguments.output_path, out, work.library, work.settings, options, play, failure)) {
        // nothing to show is the library's fault; giflib's concern the output
        if (failure.file.empty())
            failure.file = failure.problem == PROBLEM_NOTHING_TO_SHOW ? arguments.library_path
                                                                      : output_name(arguments.output_path);
        return report(err, failure);
    }
    // Only a length limit can call for this note. If a preview has room for 30 of 40 frames, the
    // note gives 30 and 40 with the length of one pass. The GIF is written by then, so the status
    // stays 0.
    if (arguments.has_seconds && play.frames_shown < work.library.frame_count) {
        ToolFailure note = tool_failure(NOTE_FRAMES_LEFT_OUT, output_name(arguments.output_path), play.frames_shown,
                                        work.library.frame_count);
        note.third_value = play.pass_centiseconds;
        report(err, note);
    }
    return 0;
}

static int run_thumbnail(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    if (arguments.output_path != "-" && same_file(arguments.library_path, arguments.output_path))
        return report(err, PROBLEM_OUTPUT_IS_LIBRARY, arguments.output_path);
    IndexedImage image;
    ToolFailure failure;
    // A size of 0, when none was asked for, becomes DEFAULT_THUMBNAIL_SIZE. A failure here is
    // about what the library holds, so the library is the file named.
    if (!thumbnail_image(work.library, arguments.size > 0 ? arguments.size : DEFAULT_THUMBNAIL_SIZE, image, failure)) {
        failure.file = arguments.library_path;
        return report(err, failure);
    }
    std::vector<uint8_t> bytes;
    // The true sits where export passes !arguments.opaque, so a thumbnail is encoded the same way
    // whatever that option says.
    if (!encode_indexed_png(image, export_palette(work.library), true, bytes))
        return report(err, PROBLEM_PNG_ENCODER, output_name(arguments.output_path));
    if (!write_output(arguments.output_path, bytes, out, failure))
        return report(err, failure);
    return 0;
}

static int run_palette(Workspace& work, const ToolArguments& arguments, FILE* out, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    if (arguments.output_path != "-" && same_file(arguments.library_path, arguments.output_path))
        return report(err, PROBLEM_OUTPUT_IS_LIBRARY, arguments.output_path);
    // The count comes from the library file, so it is held to MAX_COLORS before it is used: asking
    // the span below for more entries than it has would be undefined.
    const int count = std::min<int>(work.library.info.color_count, MAX_COLORS);
    if (count == 0)
        return report(err, PROBLEM_NO_COLORS_TO_WRITE, arguments.library_path);
    std::string name = short_file_name(arguments.library_path);
    // The palette is named after the library without its ending: lake.tlb gives lake. A file
    // called just .tlb keeps its name, as it would otherwise be empty, and the match is
    // case-sensitive, so LAKE.TLB stays whole.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tlb") == 0)
        name.resize(name.size() - 4);
    std::vector<uint8_t> bytes;
    if (!write_palette_file(std::span(work.library.library_colors).first(static_cast<size_t>(count)),
                            arguments.palette_format, name, bytes))
        return report(err, PROBLEM_PALETTE_ENCODER, output_name(arguments.output_path));
    ToolFailure failure;
    if (!write_output(arguments.output_path, bytes, out, failure))
        return report(err, failure);
    return 0;
}

static int run_recolor(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return 1;
    std::vector<RgbTriple> colors;
    if (!read_palette(arguments.palette_path, colors, err))
        return 1;
    // Changes the colours in work only. A refusal names the palette file, as the library itself
    // has already been opened without complaint.
    CoreResult result = flow_recolor(work, colors);
    if (!result.ok())
        return report(err, arguments.palette_path, result);
    // colours past the library's count have no place in it
    const int held = std::min<int>(work.library.info.color_count, MAX_COLORS);
    // With 256 colours in the file and 200 in the library, the note gives 200 and 256, and the
    // last 56 are dropped. With --exact the run ends here, before the save, so the recolouring is
    // discarded with work.
    if (static_cast<int>(colors.size()) > held) {
        report(err, NOTE_COLORS_LEFT_OUT, arguments.palette_path, held, static_cast<int>(colors.size()));
        if (arguments.exact)
            return report(err, PROBLEM_NOT_EXACT, arguments.library_path);
    }
    return save(work, arguments, err);
}

// [SECTION] Entry points

static bool changes_library(ToolCommand command)
{
    // Decides which commands run under the library's lock. A new command that saves LIB must be
    // added here as well as to the switch in run_tool, or it would read and write without the
    // lock.
    return command == TOOL_NEW || command == TOOL_ADD || command == TOOL_COPY || command == TOOL_CUT ||
           command == TOOL_CYCLE || command == TOOL_RECOLOR || command == TOOL_DELETE || command == TOOL_MOVE ||
           command == TOOL_INSERT || command == TOOL_REPLACE || command == TOOL_BUILD;
}

int run_tool(const ToolArguments& arguments, FILE* out, FILE* err)
{
    // Answered first, so neither needs a library, a lock or a workspace. The version wins when
    // both are asked for, and help is given for the command named, if any.
    if (arguments.version || arguments.help || arguments.command == TOOL_NONE) {
        ToolFailure failure;
        const char* text = arguments.version ? version_text() : usage_text(arguments.command);
        return write_output("-", text, out, failure) ? 0 : report(err, failure);
    }
    // held from reading LIB to saving it, so that no other writer's update is lost in between
    FileLock lock;
    if (changes_library(arguments.command) &&
        lock_file(arguments.library_path.c_str(), LIBRARY_LOCK_WAIT_MS, lock) == LOCK_BUSY) {
        // No system error lies behind a busy lock, hence the 0. The time waited goes into value
        // for the message.
        CoreResult busy = result_of_file(RESULT_LIBRARY_BUSY, ROLE_LIBRARY, arguments.library_path.c_str(), 0);
        busy.value = LIBRARY_LOCK_WAIT_MS;
        return report(err, arguments.library_path, busy);
    }
    // a fresh workspace for every run: the editor's start-up state
    auto work = std::make_unique<Workspace>();
    // The lock and the workspace both live until this function returns, so they cover the whole
    // subcommand, its save included. Insert and replace share one function, which can tell them
    // apart by arguments.command. There is no default case, so a compiler can warn when a new
    // command is left out.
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
    case TOOL_RECOLOR: return run_recolor(*work, arguments, err);
    case TOOL_HTML: return run_html(arguments, out, err);
    case TOOL_DELETE: return run_delete(*work, arguments, err);
    case TOOL_MOVE: return run_move(*work, arguments, err);
    case TOOL_INSERT:
    case TOOL_REPLACE: return run_insert(*work, arguments, err);
    case TOOL_UNPACK: return run_unpack(*work, arguments, err);
    case TOOL_BUILD: return run_build(*work, arguments, err);
    case TOOL_NONE: break;
    }
    return 1;
}

// Turns the command line into arguments, runs the tool and settles the exit status. The streams
// are passed in, not fixed, so a caller can point the output elsewhere.
int tool_main(int argc, char** argv, FILE* out, FILE* err)
{
    std::vector<std::string_view> words;
    // The program's own name is skipped. The views point into argv without copying, so argv must
    // stay valid while they are in use.
    for (int i = 1; i < argc; i++)
        words.emplace_back(argv[i]);
    ToolArguments arguments;
    std::string error;
    if (!parse_arguments(words, arguments, error)) {
        // Bad usage is reported before anything is opened or locked and ends with EXIT_USAGE.
        std::fprintf(err, "tlbtool: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    const int status = run_tool(arguments, out, err);
    // A run that has already failed keeps its status, so a later trouble with the output can't
    // hide the first cause.
    if (status != EXIT_DONE)
        return status;
    // whatever a command wrote without checking is checked here, so that no lost output passes as done
    ToolFailure failure;
    if (!flush_standard_output(out, failure))
        return report(err, failure);
    // The error stream counts too, since notes about changed pixels or dropped columns go there.
    // fflush catches text still in the buffer, ferror a write that failed earlier; either turns a
    // finished run into EXIT_REFUSED.
    return std::fflush(err) != 0 || std::ferror(err) ? EXIT_REFUSED : EXIT_DONE;
}
