// The one line tlbtool prints when a run fails: every reason worded here,
// from the facts of the failure.
#include <cstring>

#include "core/file_io.h"
#include "core/picture.h"
#include "tools/tlbtool.h"

// Words the single line that reports a failure or a note. failure_line puts the program and file
// names before the text from reason, which chooses by the problem and passes PROBLEM_CORE on to
// core_reason for the CoreResult inside. What value, second_value and third_value mean differs
// from case to case, so the code that raises a problem and the case that words it must agree. A
// code without a case ends as plain "failed".
static std::string with_reason(const char* what, const CoreResult& result)
{
    const std::string reason = file_failure_reason(result);
    // Without a known reason the words stand alone, with no empty brackets after them.
    return reason.empty() ? what : std::string(what) + " (" + reason + ")";
}

// Like with_reason, but the bracketed text is the detail carried in the result itself, not one
// worked out from a file error.
static std::string with_detail(const char* what, const CoreResult& result)
{
    return result.detail.empty() ? what : std::string(what) + " (" + result.detail + ")";
}

// Words a CoreResult by its code. The switch has no default, so compilers that check enum switches
// can point out a new code that still needs words.
static std::string core_reason(const CoreResult& result)
{
    switch (result.code) {
    case RESULT_OK: return "done";
    case RESULT_DECLINED: return "nothing done";
    case RESULT_OPEN_FAILED: return with_reason("Can't open", result);
    case RESULT_READ_FAILED: return with_reason("Can't read", result);
    case RESULT_CREATE_FAILED: return with_reason("Can't create", result);
    case RESULT_WRITE_FAILED: return with_reason("Can't write", result);
    case RESULT_LIBRARY_BUSY:
        // value is in milliseconds and the division drops the rest: 2500 prints as 2 s.
        return "in use: another program is changing it (waited " + std::to_string(result.value / 1000) + " s)";
    case RESULT_UNSUPPORTED_FORMAT: return "Unsupported format";
    case RESULT_PNG_ERROR: return with_detail("Setjmp?", result);
    case RESULT_PNG_NO_MEMORY: return "Setjmp? (out of memory)";
    case RESULT_TOO_MANY_COLORS:
        return "Too many colours (" + std::to_string(result.value) + ", at most " + std::to_string(MAX_OWN_COLORS) +
               ")";
    case RESULT_NO_COLORS: return "No library colours to map the picture on";
    case RESULT_PCX_PLANES: return "PCX with more than one colour plane";
    case RESULT_PCX_DAMAGED: return "Damaged PCX header";
    case RESULT_PCX_TRUNCATED: return with_detail("PCX picture ends too early", result);
    case RESULT_PCX_NO_PALETTE: return "PCX picture ends too early (no 256-colour palette)";
    case RESULT_PICTURE_TOO_LARGE:
        // A detail wins over a frame number. Without one, a value above 0 names the frame, and 0
        // means that no frame is to be named.
        if (!result.detail.empty())
            return with_detail("Picture too large", result);
        return result.value > 0 ? "Picture too large (frame " + std::to_string(result.value) + ")"
                                : "Picture too large";
    case RESULT_GIF_ERROR: return with_detail("Damaged GIF picture", result);
    case RESULT_NO_SUCH_FRAME:
        // value is the frame asked for, second_value the number the picture has.
        return "No such frame in the picture (frame " + std::to_string(result.value) + " of " +
               std::to_string(result.second_value) + ")";
    case RESULT_NOT_A_TILE: return "not a tile";
    case RESULT_BAD_LIBRARY: return "damaged library " + result.detail;
    case RESULT_LIBRARY_FULL: return "Library full: " + std::to_string(MAX_FRAMES) + " frames";
    case RESULT_NO_LIBRARY: return "No library to add to";
    case RESULT_NO_FRAMES: return "No frames to cut";
    case RESULT_FRAME_TOO_WIDE:
        // The frame is named only when value is above 0.
        return "Frame wider than " + std::to_string(MAX_FRAME_WIDTH) + " pixels" +
               (result.value > 0 ? " (frame " + std::to_string(result.value) + ")" : "");
    case RESULT_WINDOW_OUTSIDE: return "Cut window outside the picture";
    case RESULT_WINDOW_EMPTY:
        // Here value and second_value are the window's width and height.
        return "Cut window is empty (width " + std::to_string(result.value) + ", height " +
               std::to_string(result.second_value) + ")";
    case RESULT_PICTURE_NARROW:
        return "Picture narrower than 4 pixels (" + std::to_string(result.value) + " pixels wide)";
    case RESULT_WINDOW_NARROW: return "Cut window narrower than 4 pixels";
    case RESULT_BAD_PALETTE_START: return "Palette Start too high for " + std::to_string(result.value) + " colours";
    case RESULT_NO_SUCH_RANGE: return "No such cycle range";
    case RESULT_BAD_PERIOD: return "Period must be 1 to 255";
    case RESULT_RANGE_OUTSIDE: return "Range outside the library's colours";
    case RESULT_NO_PICTURE: return "No picture is open";
    case RESULT_BAD_VALUE: return "Value out of range";
    case RESULT_TOO_FEW_COLORS:
        // value is the number of colours offered, second_value the number the library has.
        return "Too few colours for the library (" + std::to_string(result.value) + ", the library has " +
               std::to_string(result.second_value) + ")";
    case RESULT_NO_PICTURE_COLORS: return "The picture shows no colours (every pixel is transparent)";
    case RESULT_FIRST_FRAME_METHOD:
        // second_value is a flag here: nonzero for a strip, 0 for a library played in place. value
        // is the method that frame 1 would have had.
        return result.second_value
                   ? "Frame 1 of a strip must have a method above 20, mapped (21); this one would have " +
                         std::to_string(result.value)
                   : "Frame 1 of a library played in place must be stored whole, method 16 or 18; this one would "
                     "have " +
                         std::to_string(result.value);
    }
    // Reached only by a code that has no case above.
    return "failed";
}

// An empty library has wording of its own, as "1 to 0" would make no sense.
static std::string frames_known(int frame_count)
{
    return frame_count == 0 ? "the library has no frames" : "frames are 1 to " + std::to_string(frame_count);
}

// "range A", "ranges A and C", "ranges A, B and D", "no ranges" for the letters of mask.
static std::string range_letters(int mask)
{
    // Bit 0 of the mask stands for A, bit 1 for B and so on.
    std::string letters;
    int count = 0;
    // The letters are counted before they are listed, because the " and " goes before the last one
    // and the plural depends on the total.
    for (int i = 0; i < MAX_CYCLE_RANGES; i++)
        if ((mask >> i) & 1)
            count++;
    if (count == 0)
        return "no ranges";
    int listed = 0;
    for (int i = 0; i < MAX_CYCLE_RANGES; i++) {
        if (!((mask >> i) & 1))
            continue;
        listed++;
        // Mask 11 has bits 0, 1 and 3 set, so count is 3. A comes first with no separator, B is
        // second and takes a comma, and D is third, equal to count, and takes " and ": "ranges A,
        // B and D".
        letters += listed == 1 ? "" : listed == count ? " and " : ", ";
        letters += static_cast<char>('A' + i);
    }
    return (count == 1 ? "range " : "ranges ") + letters;
}

// value is the slot of the range asked for, 0 for A, and second_value the mask of the ranges the
// library has. A nonzero third_value means that the range was to be switched off.
static std::string no_such_range(const ToolFailure& failure)
{
    const char letter = static_cast<char>('A' + failure.value);
    // Switching off returns early, since a free letter to add is no help there.
    if (failure.third_value != 0)
        return std::string("no range ") + letter + " to switch off: the library has " +
               range_letters(failure.second_value);
    // Finds the lowest clear bit, the first unused letter. Mask 3 has A and B set, so first_free
    // stops at 2 and C is offered.
    int first_free = 0;
    while (first_free < MAX_CYCLE_RANGES && ((failure.second_value >> first_free) & 1))
        first_free++;
    std::string text = std::string("no range ") + letter + ": the library has " + range_letters(failure.second_value);
    // With all slots in use first_free equals MAX_CYCLE_RANGES, and nothing is offered.
    if (first_free < MAX_CYCLE_RANGES)
        text += std::string("; ") + static_cast<char>('A' + first_free) + " adds a range";
    return text;
}

// value is the window's width and second_value the columns that fill no group of 4. A window 30
// wide holds 7 groups, so its last 2 columns are left out.
static std::string columns_left_out(const ToolFailure& note)
{
    return "note: the window is " + std::to_string(note.value) +
           " pixels wide; frames keep whole groups of 4 columns, so its last " + std::to_string(note.second_value) +
           (note.second_value == 1 ? " column is" : " columns are") + " left out";
}

// Hundredths as seconds: "60", "1.28", "0.5".
static std::string seconds_text(int centiseconds)
{
    char text[32];
    // Two digits are always written after the point, so 50 becomes "0.50" and not "0.5", and 105
    // becomes "1.05".
    std::snprintf(text, sizeof text, "%d.%02d", centiseconds / 100, centiseconds % 100);
    std::string seconds = text;
    // The point stops this loop, so zeros of the whole seconds survive: 6000 gives "60.00", then
    // "60.", and the next step drops the point to leave "60". The point also means that the string
    // can't run empty here.
    while (seconds.back() == '0')
        seconds.pop_back();
    if (seconds.back() == '.')
        seconds.pop_back();
    return seconds;
}

static std::string pixel_count(int count)
{
    return std::to_string(count) + (count == 1 ? " pixel" : " pixels");
}

// "frame 3: 37 pixels do not show the picture: 35 took the nearest of the library's colours, ..."
static std::string frame_changed(const FrameChanges& changes)
{
    const int pixels = changes.pixels();
    std::string text = "frame " + std::to_string(changes.frame) + ": " + pixel_count(pixels) +
                       (pixels == 1 ? " does not show the picture" : " do not show the picture");
    // The first part printed follows a colon and later ones a comma. As add changes the separator
    // only after it has written something, a count of 0 leaves no stray mark: counts of 0, 2 and 1
    // give ": 2 have colours ..., 1 became ...".
    const char* separator = ": ";
    // text and separator are captured by reference, so the order of the calls below is the order
    // of the parts. The last two arguments are the wording for several pixels and for one.
    auto add = [&](int count, const char* why, const char* why_of_one) {
        if (count == 0)
            return;
        text += separator + std::to_string(count) + " " + (count == 1 ? why_of_one : why);
        separator = ", ";
    };
    // This wording fits one pixel as well as many, so it is passed for both. The same goes for
    // mapped below.
    const char* nearest = "took the nearest of the library's colours";
    add(changes.nearest, nearest, nearest);
    add(changes.outside, "have colours the library does not hold", "has a colour the library does not hold");
    const char* mapped = "became colour 255 (method 21 keeps no transparency and no colour up to its palette start)";
    add(changes.mapped, mapped, mapped);
    return text;
}

static std::string read_by_colors(const ToolFailure& note)
{
    // A negative second_value means that the colours differ from the library's at its indexes.
    // value is not used in this case.
    if (note.second_value < 0)
        return "note: its colours are not the library's at its indexes; mapped by its colours instead";
    // From here on second_value is 0 when the palette begins with magenta or a transparent entry,
    // and otherwise the first palette entry that counts as past the usable part. value is the
    // number of colours found.
    const std::string why = note.second_value == 0
                                ? "its palette begins with magenta or a transparent entry"
                                : "its pixels use palette entries from " + std::to_string(note.second_value) +
                                      " on, past its first magenta or transparent entry or its palette's end";
    return "note: " + why + "; read by its colours instead, " + std::to_string(note.value) +
           " colours in the order they first appear";
}

// Gives the words that follow the file name, for failures and notes alike. Some texts begin with a
// verb, such as "is the library itself" or "has no frames", and need the file name before them to
// make a sentence.
static std::string reason(const ToolFailure& failure)
{
    switch (failure.problem) {
    case PROBLEM_CORE: return core_reason(failure.result);
    case PROBLEM_METHOD_FOR_NEW: return "new takes 16, 18 or 21";
    case PROBLEM_METHOD_FOR_ADD: return "add takes 23 or 21";
    case PROBLEM_LIBRARY_IS_PICTURE: return "is the picture itself; saving would overwrite it";
    case PROBLEM_PICTURE_IS_TERMINAL: return "is a terminal; give a picture file or pipe one in";
    // value is the number of frames to be added and second_value the total that would result. With
    // 10 and 260 the text says that 10 frames would make 260; with two equal numbers it says that
    // the picture has that many.
    case PROBLEM_TOO_MANY_FRAMES:
        // a new library holds the picture's frames alone
        return (failure.value == failure.second_value
                    ? "has " + std::to_string(failure.value) + " frames"
                    : std::to_string(failure.value) + " frames would make " + std::to_string(failure.second_value)) +
               "; a library holds at most " + std::to_string(MAX_FRAMES) + "; nothing added";
    case PROBLEM_SHEET_TOO_SMALL: return "smaller than one cell of the grid";
    case PROBLEM_SHEET_EMPTY: return "every cell of the grid is empty; nothing added";
    case PROBLEM_NO_WINDOW_SIZE:
        return "frame 1 shows no picture of its own, so there is no window size to offer; give --cut X,Y,W,H";
    case PROBLEM_NO_SUCH_FRAME:
        // second_value is the number of frames in the library, from which frames_known gives the
        // valid range.
        return "no frame " + std::to_string(failure.value) + " (" + frames_known(failure.second_value) + ")";
    case PROBLEM_NOT_A_DIRECTORY: return "exists and is not a directory";
    // The error number travels inside the failure, so the text doesn't depend on errno, which
    // later calls may have changed.
    case PROBLEM_DIRECTORY_NOT_MADE: return std::string("cannot create the directory: ") + std::strerror(failure.error);
    case PROBLEM_OUTPUT_IS_LIBRARY: return "is the library itself; writing would overwrite it";
    case PROBLEM_NOTHING_TO_SHOW: return "has no frame with pixels to show";
    case PROBLEM_NO_FRAMES_TO_SHOW: return "has no frames";
    case PROBLEM_FIRST_FRAME_EMPTY: return "frame 1 has no pixels to show";
    case PROBLEM_NO_COLORS_TO_WRITE: return "has no colours to write";
    case PROBLEM_PALETTE_FAULT:
        // A value above 0 is the line at fault. Otherwise the detail stands alone.
        return failure.value > 0 ? "line " + std::to_string(failure.value) + ": " + failure.detail : failure.detail;
    case PROBLEM_GIF_ENCODER:
        return failure.detail.empty() ? "GIF: could not encode the frames" : "GIF: " + failure.detail;
    case PROBLEM_PNG_ENCODER: return "PNG: could not encode the picture";
    case PROBLEM_PALETTE_ENCODER: return "could not encode the palette";
    case PROBLEM_NO_PICTURE_TO_WRITE: return "no picture to write";
    case PROBLEM_SHEET_TOO_LARGE:
        // value and second_value are the sheet's width and height in pixels.
        return "the sheet would be " + std::to_string(failure.value) + " x " + std::to_string(failure.second_value) +
               " pixels, more than a picture may have (32767 a side, 64 Mi in all)";
    case PROBLEM_NOT_REMOVED: return std::string("Can't remove (") + std::strerror(failure.error) + ")";
    case PROBLEM_STANDARD_OUTPUT:
        // An error of 0 means that no system reason is known, and strerror would have nothing
        // useful to say about it.
        return failure.error != 0 ? std::string("write failed: ") + std::strerror(failure.error) : "write failed";
    case PROBLEM_INTERRUPTED: return "interrupted; nothing written";
    case PROBLEM_NOT_EXACT:
        // A value above 0 names the frame that stands in the way; otherwise the text is about the
        // palette's colours.
        return failure.value > 0 ? "--exact: frame " + std::to_string(failure.value) +
                                       " would not show its picture exactly; left as it was"
                                 : "--exact: the palette's colours do not all fit; left as it was";
    case PROBLEM_METHOD_FOR_FIRST: return "frame 1 takes 16, 18 or 21, as new does";
    case PROBLEM_METHOD_FOR_LATER: return "a frame after frame 1 takes 23 or 21, as add does";
    case PROBLEM_NO_PLACE_TO_INSERT:
        // One past the last frame is a valid place, and the text says so. With 5 frames it reads
        // "frames are 1 to 5; 6 adds at the end". An empty library gets no such offer.
        return "no frame " + std::to_string(failure.value) + " to insert before (" +
               (failure.second_value == 0 ? std::string("the library has no frames")
                                          : frames_known(failure.second_value) + "; " +
                                                std::to_string(failure.second_value + 1) + " adds at the end") +
               ")";
    case PROBLEM_NO_RANGE_LETTER: return no_such_range(failure);
    case PROBLEM_SOURCES_FAULT:
        return (failure.value > 0 ? "frame " + std::to_string(failure.value) + ": " : std::string()) + failure.detail;
    case PROBLEM_BASE_WAS_REPLACED:
        // value is the later frame that shows frame 1's picture beneath its own pixels, which is
        // why it is named twice.
        return "frame 1's picture is not the one unpack wrote, and frame " + std::to_string(failure.value) +
               " shows it under its own pixels; build can't tell what frame " + std::to_string(failure.value) +
               " showed: change frame 1 with tlbtool replace";
    case NOTE_UNPACKED_INEXACTLY:
        // A value above 0 names a frame; otherwise the difference lies in the header or tables.
        return "note: " +
               (failure.value > 0 ? "frame " + std::to_string(failure.value) + " is not stored"
                                  : std::string("the file's header or tables are not")) +
               " as tlbtool stores it, so build makes other bytes, showing the same frames";
    case NOTE_COLUMNS_LEFT_OUT: return columns_left_out(failure);
    case NOTE_FRAME_CHANGED: return frame_changed(failure.changes);
    case NOTE_READ_BY_COLORS: return read_by_colors(failure);
    case NOTE_COLORS_LEFT_OUT:
        // value is the number of colours the library holds and second_value the number in the
        // palette: 16 and 20 leave out 4. second_value has to be the larger of the two.
        return "note: the library holds " + std::to_string(failure.value) + " colours; the palette's other " +
               std::to_string(failure.second_value - failure.value) + " are left out";
    case NOTE_FRAMES_LEFT_OUT:
        // value is the number of frames shown and second_value the number there are. third_value
        // is the length of one pass in hundredths of a second, so 128 reads as 1.28 seconds.
        return "note: --seconds shows " + std::to_string(failure.value) + " of the " +
               std::to_string(failure.second_value) + " frames, " +
               std::to_string(failure.second_value - failure.value) + " left out; one pass takes " +
               seconds_text(failure.third_value) + " seconds";
    }
    return "failed";
}

// Wraps a CoreResult for failure_line. problem is not set here, so the wording relies on a new
// ToolFailure starting out as PROBLEM_CORE, the only case in reason that reads result.
ToolFailure core_failure(const std::string& file, const CoreResult& result)
{
    ToolFailure failure;
    failure.file = file;
    failure.result = result;
    return failure;
}

// Sets only the file, the problem and two numbers. Problems worded from error, detail, third_value
// or changes need those set on the returned failure before it goes to failure_line.
ToolFailure tool_failure(ToolProblem problem, const std::string& file, int value, int second_value)
{
    ToolFailure failure;
    failure.problem = problem;
    failure.file = file;
    failure.value = value;
    failure.second_value = second_value;
    return failure;
}

// The newline is part of the line, so run_html writes it out as it is. A library without frames
// gives "tlbtool: a.tlb: has no frames".
std::string failure_line(const ToolFailure& failure)
{
    return "tlbtool: " + failure.file + ": " + reason(failure) + "\n";
}
