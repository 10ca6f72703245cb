// tlbtool's one-line messages: each failure's words, the file the line names,
// and why a file could not be read or written.
#include <gtest/gtest.h>

#include <cerrno>

#include "tools/tlbtool.h"

namespace {

// error is an errno value, with 0 for none. When a refusal is given, its words win over the errno:
// EACCES with REFUSED_WRITE_PROTECTED reads "write-protected", not "Permission denied".
ToolFailure file_failure(ResultCode code, int error, FileRefusal refusal = REFUSED_NONE)
{
    return core_failure("a.tlb", result_of_file(code, ROLE_LIBRARY, "a.tlb", error, refusal));
}

static ToolFailure frames_left_out(int shown, int frames, int pass_centiseconds)
{
    // tool_failure is given only two numbers here, so the pass length is set afterwards. It is in
    // hundredths of a second: 12416 prints as 124.16 and 6000 as plain 60. The number left out is
    // worked out by the message itself, 97 - 46 = 51.
    ToolFailure note = tool_failure(NOTE_FRAMES_LEFT_OUT, "a.gif", shown, frames);
    note.third_value = pass_centiseconds;
    return note;
}

static ToolFailure frame_changed(int frame, int nearest, int outside, int mapped)
{
    ToolFailure note = tool_failure(NOTE_FRAME_CHANGED, "p.png");
    note.changes = FrameChanges{frame, nearest, outside, mapped};
    return note;
}

TEST(ToolMessages, EachFailureHasItsLine)
{
    CoreResult damaged = result_of_file(RESULT_BAD_LIBRARY, ROLE_LIBRARY, "a.tlb", 0);
    damaged.detail = "frame 2: refers to no frame";
    CoreResult png = result_of(RESULT_PNG_ERROR, ROLE_PICTURE);
    png.detail = "libpng: IHDR: CRC error";
    CoreResult busy = result_of(RESULT_LIBRARY_BUSY, ROLE_LIBRARY, 5000);
    ToolFailure directory = tool_failure(PROBLEM_DIRECTORY_NOT_MADE, "out");
    directory.error = EACCES;
    const struct {
        ToolFailure failure;
        const char* line;
    } cases[] = {
        {file_failure(RESULT_OPEN_FAILED, ENOENT), "tlbtool: a.tlb: Can't open (No such file or directory)\n"},
        {file_failure(RESULT_OPEN_FAILED, 0, REFUSED_NOT_A_FILE), "tlbtool: a.tlb: Can't open (not a file)\n"},
        {file_failure(RESULT_OPEN_FAILED, 0, REFUSED_TOO_LARGE), "tlbtool: a.tlb: Can't open (larger than 256 MiB)\n"},
        {file_failure(RESULT_READ_FAILED, EIO), "tlbtool: a.tlb: Can't read (Input/output error)\n"},
        {file_failure(RESULT_CREATE_FAILED, EACCES, REFUSED_WRITE_PROTECTED),
         "tlbtool: a.tlb: Can't create (write-protected)\n"},
        {file_failure(RESULT_CREATE_FAILED, ENOENT), "tlbtool: a.tlb: Can't create (No such file or directory)\n"},
        {file_failure(RESULT_WRITE_FAILED, EISDIR), "tlbtool: a.tlb: Can't write (Is a directory)\n"},
        {file_failure(RESULT_WRITE_FAILED, 0), "tlbtool: a.tlb: Can't write\n"},
        {core_failure("a.tlb", busy), "tlbtool: a.tlb: in use: another program is changing it (waited 5 s)\n"},
        {core_failure("a.tlb", damaged), "tlbtool: a.tlb: damaged library frame 2: refers to no frame\n"},
        {core_failure("a.tlb", result_of(RESULT_NOT_A_TILE, ROLE_LIBRARY)), "tlbtool: a.tlb: not a tile\n"},
        {core_failure("p.png", png), "tlbtool: p.png: Setjmp? (libpng: IHDR: CRC error)\n"},
        {core_failure("p.png", result_of(RESULT_TOO_MANY_COLORS, ROLE_PICTURE, 241)),
         "tlbtool: p.png: Too many colours (241, at most 240)\n"},
        {core_failure("p.png", result_of(RESULT_WINDOW_EMPTY, ROLE_PICTURE, 0, 8)),
         "tlbtool: p.png: Cut window is empty (width 0, height 8)\n"},
        {core_failure("p.png", result_of(RESULT_PICTURE_NARROW, ROLE_PICTURE, 3)),
         "tlbtool: p.png: Picture narrower than 4 pixels (3 pixels wide)\n"},
        {core_failure("p.png", result_of(RESULT_BAD_PALETTE_START, ROLE_PICTURE, 16)),
         "tlbtool: p.png: Palette Start too high for 16 colours\n"},
        {core_failure("p.pcx", result_of(RESULT_PCX_NO_PALETTE, ROLE_PICTURE)),
         "tlbtool: p.pcx: PCX picture ends too early (no 256-colour palette)\n"},
        {tool_failure(PROBLEM_NO_SUCH_FRAME, "a.tlb", 9, 4), "tlbtool: a.tlb: no frame 9 (frames are 1 to 4)\n"},
        {tool_failure(PROBLEM_NO_SUCH_FRAME, "a.tlb", 1, 0),
         "tlbtool: a.tlb: no frame 1 (the library has no frames)\n"},
        {directory, "tlbtool: out: cannot create the directory: Permission denied\n"},
        {tool_failure(PROBLEM_METHOD_FOR_NEW, "--method"), "tlbtool: --method: new takes 16, 18 or 21\n"},
        {tool_failure(PROBLEM_NOTHING_TO_SHOW, "a.tlb"), "tlbtool: a.tlb: has no frame with pixels to show\n"},
        {tool_failure(PROBLEM_STANDARD_OUTPUT, "standard output"), "tlbtool: standard output: write failed\n"},
        {tool_failure(PROBLEM_INTERRUPTED, "a.gif"), "tlbtool: a.gif: interrupted; nothing written\n"},
        {frames_left_out(46, 97, 12416),
         "tlbtool: a.gif: note: --seconds shows 46 of the 97 frames, 51 left out; one pass takes 124.16 seconds\n"},
        {frames_left_out(1, 3, 384), "tlbtool: a.gif: note: --seconds shows 1 of the 3 frames, 2 left out; one pass "
                                     "takes 3.84 seconds\n"},
        {frames_left_out(9, 10, 6000),
         "tlbtool: a.gif: note: --seconds shows 9 of the 10 frames, 1 left out; one pass takes 60 seconds\n"},
        {frame_changed(2, 0, 1, 0),
         "tlbtool: p.png: frame 2: 1 pixel does not show the picture: 1 has a colour the library does not hold\n"},
        {frame_changed(3, 35, 2, 9),
         "tlbtool: p.png: frame 3: 46 pixels do not show the picture: 35 took the nearest of the library's colours, "
         "2 have colours the library does not hold, 9 became colour 255 (method 21 keeps no transparency and no "
         "colour up to its palette start)\n"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(failure_line(test.failure), test.line);
}

// Every core refusal gets words of its own, on one line.
TEST(ToolMessages, EveryCoreRefusalIsOneLine)
{
    // The loop walks the enum by value from RESULT_OPEN_FAILED to RESULT_BAD_VALUE. A refusal
    // added outside these two bounds would not be tested, so the bounds must follow the enum.
    for (int code = RESULT_OPEN_FAILED; code <= RESULT_BAD_VALUE; ++code) {
        const std::string line =
            failure_line(core_failure("x", result_of_file(static_cast<ResultCode>(code), ROLE_LIBRARY, "x", EIO)));
        // The bare frame of a line is 13 characters long, so more than 16 means at least four
        // characters of actual words.
        EXPECT_GT(line.size(), std::string("tlbtool: x: \n").size() + 3) << code;
        // The first newline must also be the last character, which rules out both a missing
        // newline and a second line.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << code;
        // '|' separates lines in alert strings (see split_group in toolkit/alert.cpp) and must not
        // reach a terminal line.
        EXPECT_EQ(line.find('|'), std::string::npos) << code;
        // A core message has to say what could not be done, as in "Can't open", so the bare word
        // "failed" is not accepted.
        EXPECT_EQ(line.find("failed"), std::string::npos) << code << ": " << line;
    }
}

}  // namespace
