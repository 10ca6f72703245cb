// The editor's command line and MORVEK_SCALE: scales, full screen, help and
// version, the option winning over the variable, and every refusal.
#include <gtest/gtest.h>

#include <vector>

#include "editor/options.h"

namespace {

// Runs lists of command line words and a value for MORVEK_SCALE through parse_editor_options and
// compares the returned fields with tables of expected results. The value comes in as a plain
// string, so a case sets it without touching the process environment; nullptr, the default, stands
// for an unset variable. The words start after the program's name, as a first word of "hero.tlb"
// is taken as the library. The tests share no state and can run in any order.
EditorOptions parse(std::vector<std::string_view> words, const char* variable = nullptr)
{
    return parse_editor_options(words, variable);
}

}  // namespace

// A later --scale replaces an earlier one: 2 and then 4 gives 4.
TEST(AppOptions, ScaleAndFullScreen)
{
    struct Case {
        std::vector<std::string_view> words;
        const char* variable;
        // 0 means that neither the words nor the variable chose a scale.
        int scale;
        bool fullscreen;
    } cases[] = {
        {{}, nullptr, 0, false},  // no arguments: the largest scale that fits
        {{}, "", 0, false},       // an empty variable is no variable
        {{}, "3", 3, false},
        {{"--scale", "1"}, nullptr, 1, false},
        {{"--scale=8"}, nullptr, 8, false},
        {{"--scale", "2"}, "5", 2, false},    // the option wins
        {{"--scale", "2"}, "abc", 2, false},  // and the variable is not read
        {{"--scale", "2", "--scale", "4"}, nullptr, 4, false},
        {{"--fullscreen"}, nullptr, 0, true},
        {{"--fullscreen", "--scale", "3"}, "1", 3, true},
        {{}, "8", 8, false},
    };
    for (const Case& c : cases) {
        EditorOptions options = parse(c.words, c.variable);
        EXPECT_EQ(options.action, OPTIONS_RUN) << options.message;
        // Rows that only set the variable have no words, so words[0] is read only after the empty
        // check.
        EXPECT_EQ(options.scale, c.scale) << (c.words.empty() ? "" : c.words[0]);
        EXPECT_EQ(options.fullscreen, c.fullscreen);
    }
}

// Only the words after "--" lose their meaning as options: in "--fullscreen -- -" full screen is
// still set and "-" becomes the library.
TEST(AppOptions, ALibraryToOpenAmongTheOptions)
{
    struct Case {
        std::vector<std::string_view> words;
        // An empty string is expected when no word names a library.
        const char* library;
        int scale;
        bool fullscreen;
    } cases[] = {
        {{"hero.tlb"}, "hero.tlb", 0, false},
        {{"--scale", "2", "/tmp/a b/hero.tlb"}, "/tmp/a b/hero.tlb", 2, false},
        {{"hero.tlb", "--fullscreen"}, "hero.tlb", 0, true},  // as a file manager may put it first
        {{"--", "--scale"}, "--scale", 0, false},             // after "--" a name may look like an option
        {{"--fullscreen", "--", "-"}, "-", 0, true},
        {{"--fullscreen"}, "", 0, true},
    };
    for (const Case& c : cases) {
        EditorOptions options = parse(c.words);
        EXPECT_EQ(options.action, OPTIONS_RUN) << options.message;
        // back() needs at least one word, so a row with an empty list must not be added to this
        // table.
        EXPECT_EQ(options.library, c.library) << c.words.back();
        EXPECT_EQ(options.scale, c.scale) << c.words.back();
        EXPECT_EQ(options.fullscreen, c.fullscreen) << c.words.back();
    }
}

TEST(AppOptions, HelpAndVersion)
{
    EXPECT_EQ(parse({"--help"}).action, OPTIONS_HELP);
    EXPECT_EQ(parse({"-h"}).action, OPTIONS_HELP);
    // Help wins over running even when a valid option comes before it.
    EXPECT_EQ(parse({"--scale", "2", "--help"}).action, OPTIONS_HELP);
    EXPECT_EQ(parse({"--version"}).action, OPTIONS_VERSION);
    EXPECT_EQ(parse({"--help"}, "0").action, OPTIONS_HELP) << "a bad variable does not stop help";
    // The expected text is built from MORVEK_VERSION, so a new version number needs no change
    // here.
    EXPECT_EQ(editor_version_text(), std::string("morvek ") + MORVEK_VERSION + "\n");

    std::string help = editor_help_text();
    // The search is for exact substrings, capitals included, as in "cYcle Tlb"; the wording around
    // them is free to change.
    for (const char* text : {"--scale N", "--fullscreen", "--help", "--version", "MORVEK_SCALE", "New Tlb", "Reuse Tlb",
                             "Add Frame", "Copy Frame", "Cut Frame", "Save Tlb", "Loop Start", "cYcle Tlb", "Exit",
                             "Exit status", "Delete Frame", "Move Frame", "Insert Frame", "rePlace Frame"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

TEST(AppOptions, TheListOfKeptWorkAndTheHelpOnIt)
{
    const struct {
        std::vector<std::string_view> words;
        OptionsAction action;
        // A name given along with --list-unsaved is accepted without a refusal, but library stays
        // empty.
        const char* library;
        int scale;
    } cases[] = {
        {{"--scale", "2", "/tmp/a b.tlb"}, OPTIONS_RUN, "/tmp/a b.tlb", 2},
        {{"--list-unsaved"}, OPTIONS_LIST_UNSAVED, "", 0},
        {{"--list-unsaved", "hero.tlb"}, OPTIONS_LIST_UNSAVED, "", 0},
    };
    for (const auto& c : cases) {
        const EditorOptions options = parse(c.words);
        EXPECT_EQ(options.action, c.action) << options.message;
        EXPECT_EQ(options.library, c.library);
        EXPECT_EQ(options.scale, c.scale);
    }
    const std::string help = editor_help_text();
    for (const char* text : {"LIB", "--list-unsaved", "Undo", "Redo", "autosave-", "loop start is not stored"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

// "--scale=" has an empty value, which the message quotes as '', while a final "--scale" has no
// value at all and its message ends after the range.
TEST(AppOptions, RefusalsSayWhatWasWrong)
{
    struct Case {
        std::vector<std::string_view> words;
        const char* variable;
        // The text up to its newline, without the usage line, which the loop adds where it
        // belongs.
        const char* message;
    } cases[] = {
        {{"--scale", "0"}, nullptr, "morvek: --scale expects a whole number from 1 to 8, not '0'\n"},
        {{"--scale", "9"}, nullptr, "morvek: --scale expects a whole number from 1 to 8, not '9'\n"},
        {{"--scale", "two"}, nullptr, "morvek: --scale expects a whole number from 1 to 8, not 'two'\n"},
        {{"--scale", "02"}, nullptr, "morvek: --scale expects a whole number from 1 to 8, not '02'\n"},
        {{"--scale", "-1"}, nullptr, "morvek: --scale expects a whole number from 1 to 8, not '-1'\n"},
        {{"--scale="}, nullptr, "morvek: --scale expects a whole number from 1 to 8, not ''\n"},
        {{"--scale"}, nullptr, "morvek: --scale expects a whole number from 1 to 8\n"},
        {{}, "12", "morvek: MORVEK_SCALE expects a whole number from 1 to 8, not '12'\n"},
        {{"--fullscreen"}, " 2", "morvek: MORVEK_SCALE expects a whole number from 1 to 8, not ' 2'\n"},
        {{"--frobnicate"}, nullptr, "morvek: unknown option '--frobnicate'\n"},
        {{"-s", "2"}, nullptr, "morvek: unknown option '-s'\n"},
        {{"one.tlb", "two.tlb"}, nullptr, "morvek: unexpected argument 'two.tlb'\n"},
        {{"--", "one.tlb", "--fullscreen"}, nullptr, "morvek: unexpected argument '--fullscreen'\n"},
        {{""}, nullptr, "morvek: unexpected argument ''\n"},
    };
    for (const Case& c : cases) {
        EditorOptions options = parse(c.words, c.variable);
        EXPECT_EQ(options.action, OPTIONS_BAD);
        std::string message = c.message;
        // The quote in "option '" matters: "unknown option '-s'" matches and gets the usage line,
        // while the scale messages contain neither text and are compared as they stand.
        if (message.find("argument") != std::string::npos || message.find("option '") != std::string::npos)
            message += editor_usage_line();  // a word the editor does not know gets the usage line too
        EXPECT_EQ(options.message, message);
    }
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the rest of the line open.
    EXPECT_EQ(std::string(editor_usage_line()).rfind("usage: morvek ", 0), 0u);
}
