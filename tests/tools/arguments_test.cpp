// tlbtool's command line and sprite-sheet cells.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tools/tlbtool.h"

// Checks how tlbtool turns its command line into a ToolArguments, and how a sprite sheet is
// divided into cells. The tests hand lists of words to parse_arguments, directly or through the
// small helper here, then compare the filled fields on success or the error text on failure. Most
// are tables of cases run in a loop, with fresh arguments and a fresh error string per case, so a
// new rule usually means a new row. The sheet test at the end needs no parsing: it compares the
// grid from sheet_grid and the cell positions sheet_cell derives from it.
static bool parse(std::initializer_list<std::string_view> words, ToolArguments& arguments, std::string& error)
{
    std::vector<std::string_view> list(words);
    return parse_arguments(list, arguments, error);
}

// Offsets may be negative, as -2 and -7 show, and a value beginning with a minus sign is still
// read as a number, not as an option.
TEST(Arguments, NewTakesEveryDialogValue)
{
    ToolArguments arguments;
    std::string error;
    ASSERT_TRUE(parse(
        {"new", "a.tlb", "b.pcx", "--cut", "4,-2,16,9", "--disp", "3,-7", "--palette-start", "0", "--method", "21"},
        arguments, error))
        << error;
    EXPECT_EQ(arguments.command, TOOL_NEW);
    EXPECT_EQ(arguments.library_path, "a.tlb");
    EXPECT_EQ(arguments.picture_path, "b.pcx");
    // The has_ flags tell a given value from a default one; --palette-start 0 could not be
    // recognised from the number alone.
    EXPECT_TRUE(arguments.has_cut && arguments.has_disp && arguments.has_palette_start && arguments.has_method);
    // The outer parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ((std::vector<int>{arguments.cut_x, arguments.cut_y, arguments.cut_width, arguments.cut_height}),
              (std::vector<int>{4, -2, 16, 9}));
    EXPECT_EQ(arguments.disp_x, 3);
    EXPECT_EQ(arguments.disp_y, -7);
    EXPECT_EQ(arguments.palette_start, 0);
    EXPECT_EQ(arguments.method, 21);
}

// The words without dashes are taken in order wherever the options stand. --skip-empty comes
// before the --grid it depends on, so that dependence can only be judged once the whole line has
// been read.
TEST(Arguments, OptionsMayComeBeforeTheWords)
{
    ToolArguments arguments;
    std::string error;
    ASSERT_TRUE(parse({"add", "--skip-empty", "a.tlb", "--grid", "8,16", "sheet.png"}, arguments, error)) << error;
    EXPECT_EQ(arguments.command, TOOL_ADD);
    EXPECT_EQ(arguments.picture_path, "sheet.png");
    EXPECT_TRUE(arguments.has_grid && arguments.skip_empty);
    EXPECT_EQ(arguments.grid_width, 8);
    EXPECT_EQ(arguments.grid_height, 16);
    // Options that were not on the line must leave their flags clear.
    EXPECT_FALSE(arguments.has_cut || arguments.has_disp || arguments.has_method);
}

// Frame numbers run from 1 to 65535. Because 0 is refused as a value, a picture_frame of 0 can
// stand for no --frame at all, as the row with a lone dash expects. That dash counts as the
// picture word, not as an option.
TEST(Arguments, NewAndAddTakeAFrameOrAllFramesAndDashForStandardInput)
{
    struct Case {
        std::vector<std::string_view> words;
        bool ok;
        int frame;
        bool all_frames;
        // Holds the expected picture path when ok is true, otherwise the beginning of the error
        // message.
        const char* picture_or_error;
    };
    const Case cases[] = {
        {{"new", "a.tlb", "walk.gif", "--frame", "3"}, true, 3, false, "walk.gif"},
        {{"add", "a.tlb", "--all-frames", "walk.gif"}, true, 0, true, "walk.gif"},
        {{"add", "a.tlb", "-", "--frame", "65535"}, true, 65535, false, "-"},
        {{"new", "a.tlb", "-"}, true, 0, false, "-"},
        {{"new", "a.tlb", "walk.gif", "--frame", "0"}, false, 0, false, "--frame: expects a frame number"},
        {{"new", "a.tlb", "walk.gif", "--frame", "65536"}, false, 0, false, "--frame: expects a frame number"},
        {{"new", "a.tlb", "walk.gif", "--frame"}, false, 0, false, "--frame: needs a value"},
        {{"add", "a.tlb", "walk.gif", "--frame", "2", "--all-frames"}, false, 0, false, "--all-frames: cannot be"},
        {{"add", "a.tlb", "s.gif", "--grid", "8,8", "--all-frames"}, false, 0, false, "--all-frames: cannot be"},
        {{"export", "a.tlb", "out", "--all-frames"}, false, 0, false, "--all-frames: unknown option"},
    };
    for (const Case& c : cases) {
        ToolArguments arguments;
        std::string error;
        const bool ok = parse_arguments(c.words, arguments, error);
        EXPECT_EQ(ok, c.ok) << c.words[0] << " " << error;
        if (ok) {
            EXPECT_EQ(arguments.picture_frame, c.frame);
            EXPECT_EQ(arguments.all_frames, c.all_frames);
            EXPECT_EQ(arguments.picture_path, c.picture_or_error);
        } else {
            // rfind with position 0 can only match at the start, so this is a prefix test: the
            // message must open with the option at fault, while its remaining wording is free to
            // change.
            EXPECT_EQ(error.rfind(c.picture_or_error, 0), 0u) << error;
        }
    }
}

// Seconds are stored as whole hundredths: 1.5 becomes 150, and the limits 0.02 and 600 become 2
// and 60000. A scale of 0 means that none was given, which is unambiguous because the option
// itself accepts 1 to 8.
TEST(Arguments, GifTakesSecondsInHundredthsAndAScale)
{
    struct Case {
        std::vector<std::string_view> words;
        bool has_seconds;
        int centiseconds, scale;
    };
    const Case cases[] = {
        {{"gif", "a.tlb", "a.gif"}, false, 0, 0},
        {{"gif", "a.tlb", "a.gif", "--seconds", "10"}, true, 1000, 0},
        {{"gif", "a.tlb", "a.gif", "--seconds", "1.5", "--scale", "3"}, true, 150, 3},
        {{"gif", "--scale", "8", "a.tlb", "a.gif", "--seconds", "0.02"}, true, 2, 8},
        {{"gif", "a.tlb", "a.gif", "--seconds", "600"}, true, 60000, 0},
    };
    for (const Case& test : cases) {
        ToolArguments arguments;
        std::string error;
        ASSERT_TRUE(parse_arguments(test.words, arguments, error)) << error;
        EXPECT_EQ(arguments.command, TOOL_GIF);
        EXPECT_EQ(arguments.library_path, "a.tlb");
        EXPECT_EQ(arguments.output_path, "a.gif");
        EXPECT_EQ(arguments.has_seconds, test.has_seconds);
        // Without --seconds the field has no agreed value, so only the flag is compared.
        if (test.has_seconds) {
            EXPECT_EQ(arguments.centiseconds, test.centiseconds);
        }
        EXPECT_EQ(arguments.scale, test.scale);
    }
}

// Range letters A to L map to indexes 0 to 11 in either case, so c gives 2 and L gives 11. The
// direction is forwards unless a last word says otherwise.
TEST(Arguments, CycleWords)
{
    struct Case {
        std::vector<std::string_view> words;
        int range_index;
        bool off;
        int first, length, period;
        RangeDirection direction;
    };
    // Each number is checked by itself: first 16 with length 255 reaches past colour 255 and is
    // still accepted by the parser.
    const Case cases[] = {
        {{"cycle", "a.tlb", "c", "242", "4", "3", "backwards"}, 2, false, 242, 4, 3, RANGE_BACKWARDS},
        {{"cycle", "a.tlb", "L", "16", "255", "255"}, 11, false, 16, 255, 255, RANGE_FORWARDS},
        {{"cycle", "a.tlb", "A", "0", "1", "1", "forwards"}, 0, false, 0, 1, 1, RANGE_FORWARDS},
        {{"cycle", "a.tlb", "b", "off"}, 1, true, 0, 0, 0, RANGE_FORWARDS},
    };
    for (const Case& test : cases) {
        ToolArguments arguments;
        std::string error;
        ASSERT_TRUE(parse_arguments(test.words, arguments, error)) << test.words[2] << ": " << error;
        EXPECT_EQ(arguments.range_index, test.range_index);
        EXPECT_EQ(arguments.range_off, test.off);
        // A range switched off carries no numbers, so the rest of the row is filler and is not
        // compared.
        if (!test.off) {
            EXPECT_EQ(arguments.first_color, test.first);
            EXPECT_EQ(arguments.length, test.length);
            EXPECT_EQ(arguments.period, test.period);
            EXPECT_EQ(arguments.direction, test.direction);
        }
    }
}

// --version stands in the place of a command and needs no other words.
TEST(Arguments, VersionAlone)
{
    ToolArguments arguments;
    std::string error;
    ASSERT_TRUE(parse_arguments(std::vector<std::string_view>{"--version"}, arguments, error)) << error;
    EXPECT_TRUE(arguments.version);
    // The text ends in a newline, so it can be printed as it is.
    EXPECT_EQ(std::string(version_text()), std::string("tlbtool ") + MORVEK_VERSION + "\n");
    // after a command it is an option that command does not have
    EXPECT_FALSE(parse_arguments(std::vector<std::string_view>{"info", "a.tlb", "--version"}, arguments, error));
}

// A request for help succeeds even where the line would otherwise be refused: cycle has none of
// its words here, and add has no picture. The command is still recorded, since it selects which
// usage text is shown; TOOL_NONE stands for help without a command.
TEST(Arguments, HelpWinsOverMissingWords)
{
    struct Case {
        std::vector<std::string_view> words;
        ToolCommand command;
    };
    const Case cases[] = {
        {{"--help"}, TOOL_NONE},
        {{"help", "export"}, TOOL_EXPORT},
        {{"cycle", "--help"}, TOOL_CYCLE},
        {{"add", "a.tlb", "--grid", "8,8", "--help"}, TOOL_ADD},
    };
    for (const Case& test : cases) {
        ToolArguments arguments;
        std::string error;
        ASSERT_TRUE(parse_arguments(test.words, arguments, error)) << error;
        EXPECT_TRUE(arguments.help);
        EXPECT_EQ(arguments.command, test.command);
        std::string usage = usage_text(test.command);
        EXPECT_EQ(usage.rfind("usage: tlbtool", 0), 0u);
    }
}

// An error begins with the word that caused it: an option, a value such as 2nd, or the command
// when the number of words is wrong. An empty word could not be seen in a message, so the command
// and the role of the argument are named instead, as in "info: LIB must not be empty".
TEST(Arguments, BadCommandLinesNameTheWordAtFault)
{
    struct Case {
        std::vector<std::string_view> words;
        const char* error;
    };
    // Many rows sit just past a limit: 257 for --palette-start, 256 for LENGTH, 600.01 for
    // --seconds. The grid width 2147483644 still fits a 32-bit int, so it has to be refused by the
    // range check and not by a failed conversion. For --seconds, a third decimal and a point
    // without digits after it are refused too.
    const Case cases[] = {
        {{"make", "a.tlb"}, "make: unknown command (tlbtool --help lists them)"},
        {{"new", "a.tlb"}, "new: wrong number of arguments (see --help)"},
        {{"new", "a.tlb", "b.png", "c.png"}, "new: wrong number of arguments (see --help)"},
        {{"new", "a.tlb", "b.png", "--cut", "1,2,3"}, "--cut: expects X,Y,W,H"},
        {{"new", "a.tlb", "b.png", "--cut", "1,2,3,4,5"}, "--cut: expects X,Y,W,H"},
        {{"new", "a.tlb", "b.png", "--cut", "1,,3,4"}, "--cut: expects X,Y,W,H"},
        {{"new", "a.tlb", "b.png", "--cut", "1,2,3,40000"}, "--cut: expects X,Y,W,H"},
        {{"new", "a.tlb", "b.png", "--disp", "1,2x"}, "--disp: expects X,Y"},
        {{"new", "a.tlb", "b.png", "--palette-start", "257"}, "--palette-start: expects a number from 0 to 256"},
        {{"new", "a.tlb", "b.png", "--method"}, "--method: needs a value"},
        {{"new", "a.tlb", "b.png", "--grid", "8,8"}, "--grid: unknown option"},
        {{"add", "a.tlb", "b.png", "--palette-start", "16"}, "--palette-start: unknown option"},
        {{"add", "a.tlb", "b.png", "--grid", "0,8"}, "--grid: expects W,H, each from 1 to 32767"},
        {{"add", "a.tlb", "b.png", "--grid", "2147483644,1"}, "--grid: expects W,H, each from 1 to 32767"},
        {{"add", "a.tlb", "b.png", "--skip-empty"}, "--skip-empty: needs --grid"},
        {{"add", "a.tlb", "b.png", "--grid", "8,8", "--cut", "0,0,8,8"}, "--grid: cannot be combined with --cut"},
        {{"copy", "a.tlb", "2nd"}, "2nd: N must be a frame number"},
        {{"cut", "a.tlb", "--raw"}, "--raw: unknown option"},
        {{"cycle", "a.tlb", "M", "250", "2", "1"}, "M: not a range letter A to L"},
        {{"cycle", "a.tlb", "AB", "off"}, "AB: not a range letter A to L"},
        {{"cycle", "a.tlb", "A", "250", "0", "1"}, "0: LENGTH must be from 1 to 255"},
        {{"cycle", "a.tlb", "A", "0", "256", "1"}, "256: LENGTH must be from 1 to 255"},
        {{"cycle", "a.tlb", "A", "256", "2", "1"}, "256: FIRST must be a colour from 0 to 255"},
        {{"cycle", "a.tlb", "A", "250", "2", "0"}, "0: PERIOD must be from 1 to 255 (off switches a range off)"},
        {{"cycle", "a.tlb", "A", "250", "2", "1", "up"}, "up: expects forwards or backwards"},
        {{"cycle", "a.tlb", "A", "on"}, "cycle: expects LIB LETTER and FIRST LENGTH PERIOD or off"},
        {{"info", ""}, "info: LIB must not be empty"},
        {{"new", "a.tlb", ""}, "new: PICTURE must not be empty"},
        {{"add", "a.tlb", "", "--grid", "8,8"}, "add: PICTURE must not be empty"},
        {{"export", "a.tlb", ""}, "export: DIR must not be empty"},
        {{"gif", "a.tlb", ""}, "gif: OUT.gif must not be empty"},
        {{"gif", "a.tlb", "a.gif", "--seconds", "0"}, "--seconds: expects seconds from 0.02 to 600"},
        {{"gif", "a.tlb", "a.gif", "--seconds", "600.01"}, "--seconds: expects seconds from 0.02 to 600"},
        {{"gif", "a.tlb", "a.gif", "--seconds", "1.234"}, "--seconds: expects seconds from 0.02 to 600"},
        {{"gif", "a.tlb", "a.gif", "--seconds", "1."}, "--seconds: expects seconds from 0.02 to 600"},
        {{"gif", "a.tlb", "a.gif", "--seconds", "-1"}, "--seconds: expects seconds from 0.02 to 600"},
        {{"gif", "a.tlb", "a.gif", "--scale", "9"}, "--scale: expects a whole number from 1 to 8"},
        {{"gif", "a.tlb", "a.gif", "--raw"}, "--raw: unknown option"},
        {{"export", "a.tlb", "out", "--scale", "2"}, "--scale: unknown option"},
        {{"copy", "a.tlb", ""}, "copy: N must not be empty"},
        {{"cycle", "a.tlb", "A", "250", "", "1"}, "cycle: arguments must not be empty"},
        {{}, "expects a command (tlbtool --help lists them)"},
    };
    for (const Case& test : cases) {
        ToolArguments arguments;
        std::string error;
        // The expected message is printed on failure because it identifies the row better than the
        // words would.
        EXPECT_FALSE(parse_arguments(test.words, arguments, error)) << test.error;
        // Compares the whole message, unlike the frame test's prefix check, so any rewording must
        // be repeated in the table.
        EXPECT_EQ(error, test.error);
    }
}

// Columns and rows are whole divisions: 27 by 8 with cells of 8 by 4 gives 3 and 2, leaving 3
// pixels over at the right. If either direction has no whole cell, both counts are 0: a 7 by 8
// picture could hold two rows of height 4 but no column. Cell sizes of zero or less also give an
// empty grid.
TEST(Sheet, WholeCellsInReadingOrder)
{
    struct Case {
        int picture_width, picture_height, cell_width, cell_height;
        int columns, rows;
    };
    const Case cases[] = {
        {32, 16, 8, 8, 4, 2}, {27, 8, 8, 4, 3, 2},  // partial cells at the right are left out
        {8, 7, 8, 4, 1, 1},                         // and at the bottom
        {7, 8, 8, 4, 0, 0},                         // narrower than one cell
        {8, 8, 0, 4, 0, 0},   {8, 8, 4, -1, 0, 0},
    };
    for (const Case& test : cases) {
        SheetGrid grid = sheet_grid(test.picture_width, test.picture_height, test.cell_width, test.cell_height);
        EXPECT_EQ(grid.columns, test.columns) << test.picture_width << "x" << test.picture_height;
        EXPECT_EQ(grid.rows, test.rows) << test.picture_width << "x" << test.picture_height;
    }
    SheetGrid grid = sheet_grid(27, 8, 8, 4);
    const SheetCell expected[] = {{0, 0}, {8, 0}, {16, 0}, {0, 4}, {8, 4}, {16, 4}};
    // Cells are numbered along each row first. With 3 columns, index 4 is column 4 % 3 = 1 and row
    // 4 / 3 = 1, so it starts at (8, 4). The loop covers the grid's 3 x 2 cells and no index
    // beyond them.
    for (int i = 0; i < 6; i++) {
        SheetCell cell = sheet_cell(grid, i);
        EXPECT_EQ(cell.x, expected[i].x) << i;
        EXPECT_EQ(cell.y, expected[i].y) << i;
    }
}
