// `tlbtool delete`, `move`, `insert` and `replace`: the core's frame commands
// on LIB, which is saved only when the command is done.
#include <algorithm>

#include "core/frame_edits.h"
#include "core/picture.h"
#include "tools/tlbtool.h"

// A frame number the library does not hold.
static int report_no_frame(FILE* err, const ToolArguments& arguments, int number, const Workspace& work)
{
    return report(err, tool_failure(PROBLEM_NO_SUCH_FRAME, arguments.library_path, number, work.library.frame_count));
}

// A refusal of a frame command: a number out of range, or the core's reason.
static int report_edit(FILE* err, const ToolArguments& arguments, const CoreResult& result, const Workspace& work)
{
    // The refused number is read from the result, since a move's arguments hold two numbers. Other
    // codes carry the core's own reason.
    if (result.code == RESULT_DECLINED)
        return report_no_frame(err, arguments, result.value, work);
    return report(err, core_failure(arguments.library_path, result));
}

// Edits the library in the workspace and reaches save only after the edit succeeds, so a refusal
// returns without saving. The exit code is then the one save returns.
int run_delete(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return EXIT_REFUSED;
    const CoreResult result = flow_delete_frame(work, arguments.frame_number);
    if (!result.ok())
        return report_edit(err, arguments, result, work);
    return save(work, arguments, err);
}

int run_move(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    if (!reuse(work, arguments, err))
        return EXIT_REFUSED;
    // Neither number is checked here; a declined one comes back in the result and is worded by
    // report_edit.
    const CoreResult result = flow_move_frame(work, arguments.frame_number, arguments.position);
    if (!result.ok())
        return report_edit(err, arguments, result, work);
    return save(work, arguments, err);
}

// --method for the frame at number: frame 1 is a base (New's methods), a later frame Add's.
static bool method_fits(const ToolArguments& arguments, FILE* err)
{
    // Without --method there is nothing to check.
    if (!arguments.has_method)
        return true;
    const int method = arguments.method;
    // METHOD_MAPPED passes for any frame number. METHOD_DELTA is refused for frame 1, and
    // METHOD_PLANAR for frame 2.
    if (arguments.frame_number == 1 &&
        !(method == METHOD_PLANAR || method == METHOD_PLANAR_RLE || method == METHOD_MAPPED)) {
        report(err, tool_failure(PROBLEM_METHOD_FOR_FIRST, "--method"));
        return false;
    }
    if (arguments.frame_number != 1 && !(method == METHOD_MAPPED || method == METHOD_DELTA)) {
        report(err, tool_failure(PROBLEM_METHOD_FOR_LATER, "--method"));
        return false;
    }
    return true;
}

// Insert or replace, first half: the frame number checked, the picture opened.
static CoreResult take_frame_picture(Workspace& work, const ToolArguments& arguments, Picture& picture,
                                     FrameValues& offered)
{
    // Any command other than TOOL_INSERT is treated as replace. finish_frame makes the same test,
    // so the two halves of a command always match.
    return arguments.command == TOOL_INSERT ? flow_insert_take(work, picture, arguments.frame_number, offered)
                                            : flow_replace_take(work, picture, arguments.frame_number, offered);
}

static CoreResult finish_frame(Workspace& work, const ToolArguments& arguments, const FrameValues& values)
{
    return arguments.command == TOOL_INSERT ? flow_insert_finish(work, arguments.frame_number, values)
                                            : flow_replace_finish(work, arguments.frame_number, values);
}

// The number insert or replace was given, checked before the picture is read.
static int check_number(const Workspace& work, const ToolArguments& arguments, FILE* err)
{
    // Returns 0 when the number can be used; any other value means the refusal has already been
    // reported.
    const int number = arguments.frame_number, count = work.library.frame_count;
    if (arguments.command == TOOL_INSERT) {
        // The core decides whether a frame can go in at this number. A declined result is about
        // the number and is reported with the frame count; other failures keep the core's reason.
        const CoreResult room = flow_insert_room(work.library, number);
        if (room.code == RESULT_DECLINED)
            return report(err, tool_failure(PROBLEM_NO_PLACE_TO_INSERT, arguments.library_path, number, count));
        if (!room.ok())
            return report(err, core_failure(arguments.library_path, room));
    } else if (number < 1 || number > count) {
        // Replace needs an existing frame: with 5 frames, 1 to 5 pass while 0 and 6 are refused.
        return report_no_frame(err, arguments, number, work);
    }
    return 0;
}

// Checks run from cheap to costly: the arguments, then the library, then the frame number, and
// last the picture. A failure at any step returns before save.
int run_insert(Workspace& work, const ToolArguments& arguments, FILE* err)
{
    // This needs only the arguments, so it comes before the library is loaded, and it exits with
    // the usage code instead of the refusal code.
    if (!method_fits(arguments, err))
        return EXIT_USAGE;
    if (!reuse(work, arguments, err))
        return EXIT_REFUSED;
    if (check_number(work, arguments, err) != 0)
        return EXIT_REFUSED;
    std::vector<uint8_t> bytes;
    PictureFrames frames;
    if (!read_picture(arguments, bytes, err) || !open_frames(arguments, bytes, work.library.frame_count, frames, err))
        return EXIT_REFUSED;
    Picture picture{};
    FrameValues offered{};
    // A picture_frame below 1 means the first frame of the picture.
    CoreResult result = next_frame_to_cut(frames, picture, std::max(arguments.picture_frame, 1));
    if (result.ok())
        result = take_frame_picture(work, arguments, picture, offered);
    if (!result.ok())
        return report_cut(err, arguments, result);
    note_read_by_colors(work, arguments, err);
    // Without a cut from the user, the offered window is the only source of a size, so both sides
    // must be positive. This early return has to close the pending picture itself, as the close
    // further down is not reached.
    if (!arguments.has_cut && (offered.cut_width <= 0 || offered.cut_height <= 0)) {
        close_picture(work.pending.picture);
        return report(err, tool_failure(PROBLEM_NO_WINDOW_SIZE, arguments.library_path));
    }
    // The offered values are the starting point, combined with what the user typed.
    const FrameValues values = typed_values(offered, arguments);
    result = finish_frame(work, arguments, values);
    if (result.ok())
        note_columns_left_out(work, values, arguments, err);
    // Closed before the result is tested, so success and failure both release the picture.
    close_picture(work.pending.picture);
    if (!result.ok())
        return report_cut(err, arguments, result);
    // The frame is in the workspace by now, but returning here skips save, so the library file is
    // not written.
    if (!frame_kept(work, arguments, err))
        return EXIT_REFUSED;
    return save(work, arguments, err);
}
