// The editor's command line and the MORVEK_SCALE variable.
#include "editor/options.h"

// Turns the command line and the scale variable into one EditorOptions value, and holds the texts
// that help, version and faults print. Words are read left to right, and the first fault or the
// first option that only prints something ends the reading, so the order of words matters. Faults
// go through one helper that builds a fresh result with the finished message. The scale variable
// is looked at only after all words are read without such a stop, and only when no scale option
// was given. Nothing is printed here; the caller acts on the returned action.
static const char usage_line[] =
    "usage: morvek [--scale N] [--fullscreen] [--help] [--version] [--list-unsaved] [LIBRARY]\n";

// The first line repeats usage_line, and the scale limits are repeated in scale_range and
// parse_scale; a change to either must be made in all those places.
static const char help_text[] =
    "usage: morvek [--scale N] [--fullscreen] [--help] [--version] [--list-unsaved] [LIBRARY]\n"
    "Edits tile libraries (*.tlb) for 256-colour games in a 640x480, 256-colour\n"
    "screen: frames cut from PNG and PCX pictures, their colours and colour-cycling\n"
    "ranges. The library plays as an animation and cycles its colours while the\n"
    "editor waits. A LIBRARY named is opened at start as Reuse opens it.\n"
    "\n"
    "Options:\n"
    "  --scale N     draw every pixel as an N x N block, N from 1 to 8; by default\n"
    "                the largest N whose window fits the desktop with 80 rows to\n"
    "                spare. A scale that does not fit gives way to the largest that\n"
    "                does, with a note. MORVEK_SCALE=N in the environment does the\n"
    "                same; the option wins. Made larger (maximised, full screen, a\n"
    "                border dragged), the window shows the picture at the largest\n"
    "                N that fits, centred on black.\n"
    "  --fullscreen  cover the whole desktop without changing its video mode; the\n"
    "                picture is scaled by the largest N that fits (no more than a\n"
    "                scale asked for) and centred on black\n"
    "  --list-unsaved  print the unsaved libraries kept (newest first: path,\n"
    "                time, frames) and exit\n"
    "  --help        print this text and exit\n"
    "  --version     print the version and exit\n"
    "\n"
    "Keys (the same letters as in the Edit menu; rest the pointer on a title to\n"
    "open its menu):\n"
    "  n  New Tlb: start a library from a base picture\n"
    "  r  Reuse Tlb: open a library\n"
    "  a  Add Frame: add a frame cut from a picture\n"
    "  c  Copy Frame: add a frame that shows an earlier one\n"
    "  x  Cut Frame: remove the last frame\n"
    "  s  Save Tlb: save the library (a name without an extension gets .tlb)\n"
    "  l  Loop Start: the frame the preview loops back to\n"
    "  y  cYcle Tlb: edit the colour-cycling ranges\n"
    "  u, Ctrl-Z  Undo: the library as it was before the last change\n"
    "  Ctrl-Y, U  Redo: the change undone last, again\n"
    "  d  Delete Frame: remove any frame, by its number\n"
    "  m  Move Frame: move a frame, by its number, to another place\n"
    "  i  Insert Frame: a new frame from a picture, before any frame or at the end\n"
    "  p  rePlace Frame: a frame cut anew from a picture\n"
    "  e, q  Exit (unsaved work is kept, see below; it asks only when it cannot be)\n"
    "Save asks before it replaces a file that is not the library's own, or its own\n"
    "file when another program changed it since the editor read or saved it. The\n"
    "loop start is not stored in the file.\n"
    "In dialogs: Tab goes to the next field, Escape empties it, Left and Right\n"
    "move the cursor, Backspace and Delete remove the character before it, Return\n"
    "chooses the framed button. In the file selector, Escape on an empty name\n"
    "field leaves as Cancel does. In the colour-cycle dialog, A to L choose a\n"
    "range, a left click on the colour grid sets its first colour and a right\n"
    "click its last; any other key leaves the dialog.\n"
    "\n"
    "A library that is not what its file holds is kept when the editor ends,\n"
    "however it ends, and when New or Reuse replaces it, in $XDG_STATE_HOME/morvek/\n"
    "(~/.local/state/morvek/ without it) as unsaved-YYYYMMDD-HHMMSS.tlb. While it\n"
    "is unsaved it is also written there every few seconds (at most 10 s after a\n"
    "change, also while a dialog is open) as autosave-YYYYMMDD-HHMMSS.tlb, so that\n"
    "a crash loses nothing. The next start offers the newest kept library once;\n"
    "--list-unsaved lists them, and morvek PATH opens one.\n"
    "\n"
    "Exit status: 0 when the editor is left, 1 when no window can be opened or the\n"
    "display went away or failed it, 2 for a bad option or scale, 128 + N after\n"
    "signal N.\n";

// The middle of a message: bad_scale puts the source before it and the refused value after it, as
// in "--scale expects a whole number from 1 to 8, not '9'". It also stands without a value when
// --scale is the last word.
static const char scale_range[] = "expects a whole number from 1 to 8";

const char* editor_help_text()
{
    return help_text;
}

const char* editor_usage_line()
{
    return usage_line;
}

std::string editor_version_text()
{
    return std::string("morvek ") + MORVEK_VERSION + "\n";
}

// 1..8 written as plain digits, nothing else.
static bool parse_scale(std::string_view text, int& scale)
{
    // The size is tested first, so text[0] is never read from an empty view. Exactly one character
    // is accepted, so "08", "+4" and "4 " are refused, and scale is left untouched on failure.
    if (text.size() != 1 || text[0] < '1' || text[0] > '8')
        return false;
    scale = text[0] - '0';
    return true;
}

// Starts from empty options, so a scale or library read before the fault is not handed back. The
// caller's message must already end in a newline; usage_line brings its own.
static EditorOptions bad(std::string message)
{
    EditorOptions options = {};
    options.action = OPTIONS_BAD;
    options.message = "morvek: " + message;
    return options;
}

static std::string bad_scale(std::string_view source, std::string_view value)
{
    return std::string(source) + " " + scale_range + ", not '" + std::string(value) + "'\n";
}

EditorOptions parse_editor_options(std::span<const std::string_view> words, const char* scale_variable)
{
    EditorOptions options = {};
    bool scale_given = false;
    bool library_given = false;
    bool options_ended = false;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string_view word = words[i];
        // A lone "-" counts as a library name, and after "--" so does a word such as "--help". An
        // empty word also lands here, as it does not start with "-", and is refused below.
        if (options_ended || word == "-" || !word.starts_with("-")) {
            if (library_given || word.empty())
                return bad("unexpected argument '" + std::string(word) + "'\n" + usage_line);
            // Copied into a string because the word is only a view of the caller's text.
            options.library = std::string(word);
            library_given = true;
            continue;
        }
        // Only the first "--" gets here; a second one is taken as a library name by the test
        // above.
        if (word == "--") {
            options_ended = true;
            continue;
        }
        // Words after this one are not checked: "--help --scale 9" prints the help, while "--scale
        // 9 --help" reports the bad scale.
        if (word == "--help" || word == "-h") {
            options.action = OPTIONS_HELP;
            return options;
        }
        if (word == "--version") {
            options.action = OPTIONS_VERSION;
            return options;
        }
        if (word == "--fullscreen") {
            options.fullscreen = true;
            continue;
        }
        if (word == "--list-unsaved") {
            options.action = OPTIONS_LIST_UNSAVED;
            return options;
        }
        std::string_view value;
        if (word == "--scale") {
            if (i + 1 == words.size())
                return bad(std::string("--scale ") + scale_range + "\n");
            // The next word is taken as the value whatever it looks like, so "--scale --help" is
            // reported as a bad scale and does not print the help.
            value = words[++i];
        } else if (word.starts_with("--scale=")) {
            // "--scale=" is 8 characters long, so "--scale=4" leaves "4". "--scale=" alone leaves
            // an empty value, which parse_scale refuses.
            value = word.substr(8);
        } else {
            return bad("unknown option '" + std::string(word) + "'\n" + usage_line);
        }
        // When the option is repeated, each value must be valid and the last one stays.
        if (!parse_scale(value, options.scale))
            return bad(bad_scale("--scale", value));
        scale_given = true;
    }
    // The order of the tests matters: null is ruled out before the first character is read, and
    // parse_scale, which stores the scale as it checks it, runs last. When neither source gives a
    // scale, it stays 0.
    if (!scale_given && scale_variable && scale_variable[0] && !parse_scale(scale_variable, options.scale))
        return bad(bad_scale("MORVEK_SCALE", scale_variable));
    options.action = OPTIONS_RUN;
    return options;
}
