// The editor's alert texts, made from the facts a result carries.
#include "editor/alerts.h"

#include <algorithm>
#include <cstring>

#include "core/file_io.h"
#include "core/picture.h"

// Builds alert strings out of three bracketed parts: a number, the text lines joined by '|', and
// the buttons joined by '|'. For a refused result, alert_text takes the joined lines from
// alert_lines, which names the file through alert_file_name and adds a cause through reason_line
// when creating or writing failed. An empty string means there is nothing to show, and it is
// passed on unwrapped. The other functions word frame changes and questions about unsaved work
// directly. They keep no state between calls.
std::string alert_file_name(const std::string& path)
{
    return short_file_name(path);
}

// Counted in chars. Both the cut in alert_line and the one-line test in replace_question_text
// depend on it.
constexpr size_t ALERT_LINE = 32;  // characters an alert's line holds

// text as one alert line: cut to 32 characters, without the '|', '[' and ']'
// that would break the alert string apart.
static std::string alert_line(const std::string& text)
{
    // A shorter or empty text is copied whole, since substr stops at the end.
    std::string line = text.substr(0, ALERT_LINE);
    // Each replacement is one char for one, so the cut length still holds: "a[1]" becomes "a_1_".
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '|' || c == '[' || c == ']'; }, '_');
    return line;
}

// "|REASON" for a file that failed, when the reason is known; else empty.
static std::string reason_line(const CoreResult& result)
{
    // An empty reason must give an empty result, because the caller appends it straight after the
    // name and a lone '|' would add a blank line.
    const std::string reason = file_failure_reason(result);
    std::string line;
    if (!reason.empty())
        line.append("|").append(alert_line(reason));
    return line;
}

// The lines of the alert, joined by '|'; empty for a result that shows none.
static std::string alert_lines(const CoreResult& result)
{
    const std::string name = alert_file_name(result.path);
    switch (result.code) {
    // Empty lines here make alert_text return an empty string instead of an alert without text.
    case RESULT_OK:
    case RESULT_DECLINED: return "";
    case RESULT_OPEN_FAILED: return "Can't open|" + name;
    case RESULT_READ_FAILED: return "Can't read|" + name;
    case RESULT_CREATE_FAILED: return "Can't create|" + name + reason_line(result);
    case RESULT_WRITE_FAILED: return "Can't write|" + name + reason_line(result);
    case RESULT_LIBRARY_BUSY: return "Library in use|" + name;
    case RESULT_UNSUPPORTED_FORMAT: return "Unsupported|format";
    case RESULT_PNG_ERROR:
    case RESULT_PNG_NO_MEMORY: return "Setjmp?";
    // For this code result.value is the number of colours found; for RESULT_BAD_PALETTE_START it
    // is also printed as a number of colours.
    case RESULT_TOO_MANY_COLORS:
        return "Too many colours|(" + std::to_string(result.value) + ", at most " + std::to_string(MAX_OWN_COLORS) +
               ")";
    case RESULT_NO_COLORS: return "No library colours|to map the picture on";
    case RESULT_PCX_PLANES: return "PCX with more than|one colour plane";
    case RESULT_PCX_DAMAGED: return "Damaged|PCX header";
    case RESULT_PCX_TRUNCATED:
    case RESULT_PCX_NO_PALETTE: return "PCX picture|ends too early";
    case RESULT_PICTURE_TOO_LARGE: return "Picture too|large";
    case RESULT_GIF_ERROR: return "Damaged|GIF picture";
    case RESULT_NO_SUCH_FRAME: return "No such frame|in the picture";
    case RESULT_NOT_A_TILE: return name + "|not a tile";
    case RESULT_BAD_LIBRARY: return name + "|damaged library|" + result.detail;
    case RESULT_LIBRARY_FULL: return "Library full:|" + std::to_string(MAX_FRAMES) + " frames";
    case RESULT_NO_LIBRARY: return "No library|to add to";
    case RESULT_NO_FRAMES: return "No frames|to cut";
    case RESULT_FRAME_TOO_WIDE: return "Frame wider than|" + std::to_string(MAX_FRAME_WIDTH) + " pixels";
    case RESULT_WINDOW_OUTSIDE: return "Cut window outside|the picture";
    case RESULT_WINDOW_EMPTY: return "Cut window|is empty";
    case RESULT_PICTURE_NARROW: return "Picture narrower|than 4 pixels";
    case RESULT_WINDOW_NARROW: return "Cut window narrower|than 4 pixels";
    case RESULT_BAD_PALETTE_START: return "Palette Start too|high for " + std::to_string(result.value) + " colours";
    case RESULT_NO_SUCH_RANGE: return "No such|cycle range";
    case RESULT_BAD_PERIOD: return "Period must be|1 to 255";
    case RESULT_RANGE_OUTSIDE: return "Range outside the|library's colours";
    case RESULT_NO_PICTURE: return "No picture|is open";
    case RESULT_BAD_VALUE: return "Value out of|range";
    case RESULT_TOO_FEW_COLORS: return "Too few colours|for the library";
    // A nonzero second_value selects the wording for a strip.
    case RESULT_FIRST_FRAME_METHOD:
        return result.second_value ? "Frame 1 of a strip|must be mapped (21)" : "Frame 1 must be|method 16 or 18";
    case RESULT_NO_PICTURE_COLORS: return "The picture shows|no colours";
    }
    // The switch has no default, so a code without a case ends here and shows no alert. A new
    // result code needs its own case above.
    return "";
}

std::string alert_text(const CoreResult& result)
{
    const std::string lines = alert_lines(result);
    return lines.empty() ? "" : "[0][" + lines + "][OK]";
}

std::string frame_changes_text(const FrameChanges& changes)
{
    if (changes.pixels() == 0)
        return "";
    std::string text = "[1][Frame " + std::to_string(changes.frame) + ": " + std::to_string(changes.pixels()) +
                       (changes.pixels() == 1 ? " pixel changed" : " pixels changed");
    // Appends to text by reference, so the calls must come before the closing "][OK]". A zero
    // count adds no line: with frame 3, pixels() 5 and only nearest set, to 5, the text is
    // "[1][Frame 3: 5 pixels changed|5 took the nearest colour][OK]".
    auto add = [&](int count, const char* why) {
        if (count == 0)
            return;
        text += '|';
        text += std::to_string(count);
        text += ' ';
        text += why;
    };
    add(changes.nearest, "took the nearest colour");
    add(changes.outside, "not among the colours");
    add(changes.mapped, "became 255 (method 21)");
    return text + "][OK]";
}

// [SECTION] The editor's questions and notices about unsaved work

std::string replace_question_text(const std::string& path, bool changed_on_disk)
{
    const std::string name = alert_file_name(path);
    // The wording decides how long a name still fits beside it: 24 characters with "exists." (24 +
    // 1 + 7 = 32), but 15 with "changed on disk.".
    const std::string what = changed_on_disk ? "changed on disk." : "exists.";
    // the name on a line of its own when both do not fit one
    const std::string first = name.size() + 1 + what.size() <= ALERT_LINE ? name + " " + what : name + "|" + what;
    return "[2][" + first + "|Replace it?][Replace|Cancel]";
}

std::string recovery_question_text(std::time_t when)
{
    // If the time can't be converted, stamp stays empty and the question is still asked, with a
    // blank second line. Otherwise 4 March, 9:05 gives "04.03. 09:05".
    std::tm local{};
    char stamp[32] = "";
    if (::localtime_r(&when, &local))
        std::strftime(stamp, sizeof stamp, "%d.%m. %H:%M", &local);
    // The first literal becomes a std::string because + can't join a literal and a char array.
    return std::string("[1][Unsaved library from|") + stamp + "|kept in the unsaved folder.][Reuse|Later]";
}

std::string keep_problem_text(const std::string& reason)
{
    // The reason is free text from the caller, so alert_line keeps a ']' in it from ending the
    // text part early.
    return "[1][Can't keep unsaved work|" + alert_line(reason) + "][OK]";
}

std::string exit_keep_problem_text(const std::string& reason)
{
    return "[1][Can't keep unsaved work|" + alert_line(reason) + "|Save it before you quit?][Quit|Back]";
}
