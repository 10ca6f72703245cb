// The editor's command line: how its window shows the screen, help and version.
#pragma once
#include <span>
#include <string>
#include <string_view>

enum OptionsAction : int {
    OPTIONS_RUN = 0,           // start the editor with the scale and full screen below
    OPTIONS_HELP = 1,          // print editor_help_text() on standard output, exit 0
    OPTIONS_VERSION = 2,       // print editor_version_text() on standard output, exit 0
    OPTIONS_BAD = 3,           // print the message on standard error, exit 2
    OPTIONS_LIST_UNSAVED = 4,  // print the kept unsaved libraries on standard output, exit 0
};

constexpr int OPTIONS_BAD_STATUS = 2;  // exit status of a bad command line or scale

struct EditorOptions {
    OptionsAction action;  // what the program does
    int scale;             // 1..8 as asked for, 0 for the largest that fits the desktop
    bool fullscreen;       // --fullscreen
    std::string library;   // LIBRARY to open at start, as Reuse does; empty for none
    std::string message;   // OPTIONS_BAD: the whole text for standard error, ending in a newline
};

// Reads the words after the program's name and the value of MORVEK_SCALE
// (null when it is not set; an empty value counts as not set). --scale wins
// over the variable, which is then not read. One word that is no option (or
// any word after "--") names the library to open; a second one is a fault.
// Stops at --help, --version, --list-unsaved or the first fault.
EditorOptions parse_editor_options(std::span<const std::string_view> words, const char* scale_variable);

const char* editor_help_text();     // the options and the keys; static text
const char* editor_usage_line();    // "usage: morvek ..." with its newline; static text
std::string editor_version_text();  // "morvek VERSION" with its newline
