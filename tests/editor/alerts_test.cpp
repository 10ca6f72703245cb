// The editor's alert texts: each refusal's words, the file names they carry,
// and the design's own texts reached through the flows that give them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/flows.h"
#include "editor/alerts.h"

namespace {

// An error of 0 stands for no system error, and REFUSED_NONE for no refusal of the program's own;
// a case may give either, both or neither.
CoreResult file_result(ResultCode code, const char* path, int error = 0, FileRefusal refusal = REFUSED_NONE)
{
    return result_of_file(code, ROLE_LIBRARY, path, error, refusal);
}

// Works on its own copy of the result, so it can wrap a call inside the table of cases.
CoreResult with_detail(CoreResult result, const char* detail)
{
    result.detail = detail;
    return result;
}

// Compares whole strings, so a change of wording must be made here too. Success and a declined
// question give an empty string, which means no alert. A value can show up in the text: 2552
// colours become "(2552, at most 240)". Failures to create or write add the reason as a third line
// if there is one, while failures to open or read name only the file, even with an errno set.
TEST(EditorAlerts, EachRefusalHasItsWords)
{
    const struct {
        CoreResult result;
        const char* alert;
    } cases[] = {
        {result_ok(), ""},
        {result_of(RESULT_DECLINED, ROLE_LIBRARY, 7), ""},
        {file_result(RESULT_OPEN_FAILED, "/home/me/art/none.png", ENOENT), "[0][Can't open|none.png][OK]"},
        {file_result(RESULT_OPEN_FAILED, "/dev/zero", 0, REFUSED_NOT_A_FILE), "[0][Can't open|zero][OK]"},
        {file_result(RESULT_READ_FAILED, "lib.tlb", EIO), "[0][Can't read|lib.tlb][OK]"},
        // a file that could not be written says why, as the other alerts do
        {file_result(RESULT_CREATE_FAILED, "/x/out.tlb", 0, REFUSED_WRITE_PROTECTED),
         "[0][Can't create|out.tlb|write-protected][OK]"},
        {file_result(RESULT_CREATE_FAILED, "/x/out.tlb", EROFS), "[0][Can't create|out.tlb|Read-only file system][OK]"},
        {file_result(RESULT_WRITE_FAILED, "out.tlb", ENOSPC), "[0][Can't write|out.tlb|No space left on device][OK]"},
        {file_result(RESULT_WRITE_FAILED, "out.tlb", 0), "[0][Can't write|out.tlb][OK]"},
        {file_result(RESULT_LIBRARY_BUSY, "/a/b.tlb"), "[0][Library in use|b.tlb][OK]"},
        {result_of(RESULT_UNSUPPORTED_FORMAT, ROLE_PICTURE), "[0][Unsupported|format][OK]"},
        {with_detail(result_of(RESULT_PNG_ERROR, ROLE_PICTURE), "IDAT: CRC error"), "[0][Setjmp?][OK]"},
        {result_of(RESULT_PNG_NO_MEMORY, ROLE_PICTURE), "[0][Setjmp?][OK]"},
        {result_of(RESULT_TOO_MANY_COLORS, ROLE_PICTURE, 2552), "[0][Too many colours|(2552, at most 240)][OK]"},
        {result_of(RESULT_NO_COLORS, ROLE_LIBRARY), "[0][No library colours|to map the picture on][OK]"},
        {result_of(RESULT_PCX_PLANES, ROLE_PICTURE), "[0][PCX with more than|one colour plane][OK]"},
        {result_of(RESULT_PCX_DAMAGED, ROLE_PICTURE), "[0][Damaged|PCX header][OK]"},
        {result_of(RESULT_PCX_TRUNCATED, ROLE_PICTURE), "[0][PCX picture|ends too early][OK]"},
        {result_of(RESULT_PCX_NO_PALETTE, ROLE_PICTURE), "[0][PCX picture|ends too early][OK]"},
        {result_of(RESULT_PICTURE_TOO_LARGE, ROLE_PICTURE), "[0][Picture too|large][OK]"},
        {file_result(RESULT_NOT_A_TILE, "dir/odd.tlb"), "[0][odd.tlb|not a tile][OK]"},
        {with_detail(file_result(RESULT_BAD_LIBRARY, "dam.tlb"), "frame 1: data too short"),
         "[0][dam.tlb|damaged library|frame 1: data too short][OK]"},
        {result_of(RESULT_LIBRARY_FULL, ROLE_LIBRARY), "[0][Library full:|100 frames][OK]"},
        {result_of(RESULT_NO_LIBRARY, ROLE_LIBRARY), "[0][No library|to add to][OK]"},
        {result_of(RESULT_NO_FRAMES, ROLE_LIBRARY), "[0][No frames|to cut][OK]"},
        {result_of(RESULT_FRAME_TOO_WIDE, ROLE_PICTURE), "[0][Frame wider than|1020 pixels][OK]"},
        {result_of(RESULT_WINDOW_OUTSIDE, ROLE_PICTURE), "[0][Cut window outside|the picture][OK]"},
        {result_of(RESULT_WINDOW_EMPTY, ROLE_PICTURE, 0, 8), "[0][Cut window|is empty][OK]"},
        {result_of(RESULT_PICTURE_NARROW, ROLE_PICTURE, 3), "[0][Picture narrower|than 4 pixels][OK]"},
        {result_of(RESULT_WINDOW_NARROW, ROLE_PICTURE), "[0][Cut window narrower|than 4 pixels][OK]"},
        {result_of(RESULT_BAD_PALETTE_START, ROLE_PICTURE, 16), "[0][Palette Start too|high for 16 colours][OK]"},
        {result_of(RESULT_NO_SUCH_RANGE, ROLE_LIBRARY, 12), "[0][No such|cycle range][OK]"},
        {result_of(RESULT_BAD_PERIOD, ROLE_LIBRARY), "[0][Period must be|1 to 255][OK]"},
        {result_of(RESULT_RANGE_OUTSIDE, ROLE_LIBRARY), "[0][Range outside the|library's colours][OK]"},
        {result_of(RESULT_NO_PICTURE, ROLE_PICTURE), "[0][No picture|is open][OK]"},
        {result_of(RESULT_BAD_VALUE, ROLE_PICTURE), "[0][Value out of|range][OK]"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch; the code printed
    // tells which case it was.
    for (const auto& test : cases)
        EXPECT_EQ(alert_text(test.result), test.alert) << "code " << test.result.code;
}

// The parts of "[N][line|line][button|button]" split at '|'; empty when the string has another form.
std::vector<std::vector<std::string>> alert_parts(const std::string& alert)
{
    // Example: "[0][No picture|is open][OK]" gives {"0"}, {"No picture", "is open"} and {"OK"}. An
    // empty string gives no parts, the same answer as a malformed one.
    std::vector<std::vector<std::string>> parts;
    size_t at = 0;
    while (at < alert.size()) {
        // A stray ']' inside a text closes its part early; the next character is then not '[' and
        // the whole alert is rejected.
        if (alert[at] != '[')
            return {};
        const size_t end = alert.find(']', at);
        if (end == std::string::npos)
            return {};
        std::vector<std::string> pieces;
        const std::string inside = alert.substr(at + 1, end - at - 1);
        size_t start = 0;
        for (size_t bar; (bar = inside.find('|', start)) != std::string::npos; start = bar + 1)
            pieces.push_back(inside.substr(start, bar - start));
        // The piece after the last bar, or the whole inside when there is no bar; "[]" therefore
        // yields one empty piece, not none.
        pieces.push_back(inside.substr(start));
        parts.push_back(pieces);
        at = end + 1;
    }
    return parts;
}

// An alert the box can hold: at most five lines of 32 characters, three buttons of 10.
void expect_fits(const std::string& alert)
{
    const auto parts = alert_parts(alert);
    // Has to be an ASSERT, as parts[1] and parts[2] are read below. It leaves only this helper:
    // the calling test goes on with its next alert.
    ASSERT_EQ(parts.size(), 3u) << alert;
    EXPECT_LE(parts[1].size(), 5u) << alert;
    for (const std::string& line : parts[1])
        EXPECT_LE(line.size(), 32u) << alert;
    EXPECT_LE(parts[2].size(), 3u) << alert;
    for (const std::string& button : parts[2])
        EXPECT_LE(button.size(), 10u) << alert;
}

// Every refusal shows an alert the box can hold: at most five lines of 32 characters.
TEST(EditorAlerts, EveryRefusalFitsTheAlertBox)
{
    // Walks the codes by number, so a refusal placed outside OPEN_FAILED to BAD_VALUE in the enum
    // would not be checked here.
    for (int code = RESULT_OPEN_FAILED; code <= RESULT_BAD_VALUE; ++code) {
        for (int error : {0, ENOSPC, ENAMETOOLONG}) {
            // The file name without its folder has 40 characters, more than a line's 32, so the
            // alert fits only if the name is cut.
            CoreResult result =
                file_result(static_cast<ResultCode>(code), "/a/very-long-library-name-of-many-words.tlb", error);
            // Value and detail are filled in for every code, whether or not its text uses them.
            // The detail is exactly 32 characters long, the most a line may have.
            result.value = 2552;
            result.detail = "frame 100: refers to a reference";
            const std::string alert = alert_text(result);
            // Searching backwards from position 0 can match only at the start. This comes before
            // the check of the ending because size() - 5 would wrap around on an empty alert.
            ASSERT_EQ(alert.rfind("[0][", 0), 0u) << code;
            ASSERT_EQ(alert.substr(alert.size() - 5), "][OK]") << code;
            expect_fits(alert);
        }
    }
}

// The editor's own alerts about unsaved work and names fit the box too.
TEST(EditorAlerts, TheEditorsOwnAlertsFitTheBox)
{
    // 57 characters, so the reason must be shortened to fit a line.
    const std::string long_reason = "Inappropriate ioctl for device, or something longer still";
    // The constant is turned into a std::string because all elements of the braced list need one
    // type. The name of 44 characters tests the cut in the replace question as well.
    for (const std::string& alert :
         {keep_problem_text(long_reason), exit_keep_problem_text(long_reason), exit_keep_problem_text("a|b[c]"),
          std::string(NAME_NEEDED_TEXT), recovery_question_text(0),
          replace_question_text("/w/" + std::string(40, 'n') + ".tlb", true)})
        expect_fits(alert);
    EXPECT_EQ(exit_keep_problem_text("Read-only file system"),
              "[1][Can't keep unsaved work|Read-only file system|Save it before you quit?][Quit|Back]");
    // Each of '|', '[' and ']' in a reason becomes '_'; left as they are, they would start a new
    // line or close the part.
    EXPECT_EQ(exit_keep_problem_text("a|b[c]"),
              "[1][Can't keep unsaved work|a_b_c_|Save it before you quit?][Quit|Back]");
}

// What a stored frame does not show of its picture: a line for each cause, none for an exact frame.
TEST(EditorAlerts, AFrameThatDoesNotShowItsPictureSaysHowMuch)
{
    // The first number is the frame, the other three count pixels by cause, and the headline gives
    // their sum: 2304 + 65000 + 64000 = 131304. That headline is exactly 32 characters long. A
    // cause with no pixels gets no line, and a single pixel is written without the plural.
    const struct {
        FrameChanges changes;
        const char* alert;
    } cases[] = {
        {{3, 0, 0, 0}, ""},
        {{2, 1, 0, 0}, "[1][Frame 2: 1 pixel changed|1 took the nearest colour][OK]"},
        {{100, 2304, 65000, 64000},
         "[1][Frame 100: 131304 pixels changed|2304 took the nearest colour|65000 not among the colours|"
         "64000 became 255 (method 21)][OK]"},
        {{1, 0, 0, 7}, "[1][Frame 1: 7 pixels changed|7 became 255 (method 21)][OK]"},
    };
    for (const auto& c : cases) {
        const std::string alert = frame_changes_text(c.changes);
        EXPECT_EQ(alert, c.alert);
        // An exact frame has no alert, and expect_fits would fail on an empty string because it
        // demands three parts.
        if (!alert.empty())
            expect_fits(alert);
    }
}

// The folder is dropped, the characters that structure an alert become '_', and 40 characters are
// cut to 32. An empty name stays empty.
TEST(EditorAlerts, FileNamesAreCutAndKeptFromBreakingTheAlert)
{
    EXPECT_EQ(alert_file_name("/home/me/walk.tlb"), "walk.tlb");
    EXPECT_EQ(alert_file_name("a|b[c]d.tlb"), "a_b_c_d.tlb");
    EXPECT_EQ(alert_file_name(std::string(40, 'x')), std::string(32, 'x'));
    EXPECT_EQ(alert_file_name(""), "");
}

// The program's own refusal wins over errno: EACCES together with REFUSED_WRITE_PROTECTED gives
// "write-protected". With neither, the reason is empty, and the alert then has no line for it.
TEST(EditorAlerts, WhyAFileFailed)
{
    EXPECT_EQ(file_failure_reason(file_result(RESULT_OPEN_FAILED, "a", ENOENT)), "No such file or directory");
    EXPECT_EQ(file_failure_reason(file_result(RESULT_OPEN_FAILED, "a", 0, REFUSED_TOO_LARGE)), "larger than 256 MiB");
    EXPECT_EQ(file_failure_reason(file_result(RESULT_CREATE_FAILED, "a", EACCES, REFUSED_WRITE_PROTECTED)),
              "write-protected");
    EXPECT_EQ(file_failure_reason(file_result(RESULT_WRITE_FAILED, "a")), "");
}

// The texts the design gives, reached through the flows that refuse.
TEST(EditorAlerts, TheDesignsTextsComeFromTheFlows)
{
    // An array and not a pointer to a literal, since mkdtemp writes the folder's real name over
    // the X's.
    char folder[] = "/tmp/morvek-alerts-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string odd = std::string(folder) + "/odd.tlb", bmp = std::string(folder) + "/p.png";
    std::FILE* file = std::fopen(odd.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const char header[] = "HLIB\x1c\0\0\0\1\0\0\0NOPE\x18\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0";
    // The data contains zero bytes, so it is written by length; fputs would stop after the fifth
    // byte. The - 1 leaves out the terminator the compiler adds to the literal.
    std::fwrite(header, 1, sizeof header - 1, file);
    std::fclose(file);
    file = std::fopen(bmp.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("BM:\1\1\1\1\1\1", file);
    // Closing writes out the buffered bytes, which must be on disk before a flow opens the file.
    std::fclose(file);

    auto work = std::make_unique<Workspace>();
    EXPECT_EQ(alert_text(flow_reuse_library(*work, odd.c_str())), "[0][odd.tlb|not a tile][OK]");
    FrameValues offered{};
    // The name ends in .png but the content starts with "BM", and the expected answer is an
    // unsupported format: the suffix alone does not get a file accepted.
    EXPECT_EQ(alert_text(flow_new_open(*work, bmp.c_str(), offered)), "[0][Unsupported|format][OK]");
    // This file was never created, so the refusal comes from a real failed open and not from a
    // result built by hand.
    EXPECT_EQ(alert_text(flow_reuse_library(*work, (std::string(folder) + "/none.tlb").c_str())),
              "[0][Can't open|none.tlb][OK]");
    ::unlink(odd.c_str());
    ::unlink(bmp.c_str());
    ::rmdir(folder);
}

}  // namespace
