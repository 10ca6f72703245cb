// tlbtool's command line: subcommands, their words and options, usage texts.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/tlbtool.h"

// Turns tlbtool's command line into a ToolArguments and holds the usage and version texts.
// parse_arguments resets the result, finds the command by its word, then walks the remaining
// words, sending those that start with two dashes through parse_option and keeping the others as
// positional words. The positional words are counted and checked for emptiness before any is
// indexed, then stored by command, and combinations of options are judged last because options may
// come in any order. The helpers that can refuse a word return false, and the parsing steps turn
// that into one error line through set_error. Paths are checked here only as text; no library or
// picture is opened.
struct CommandName {
    const char* word;     // as typed
    ToolCommand command;  // what it selects
};

// Words are matched exactly and case counts. The order matters too: nearest_command keeps the
// first of equally near words, so reordering the table can change which command a typing error
// suggests. A new command needs an entry here as well as a case in usage_text,
// positional_count_fits and, when it takes more than LIB, the switch in parse_arguments.
static constexpr CommandName command_names[] = {
    {"new", TOOL_NEW},         {"add", TOOL_ADD},
    {"copy", TOOL_COPY},       {"cut", TOOL_CUT},
    {"cycle", TOOL_CYCLE},     {"info", TOOL_INFO},
    {"check", TOOL_CHECK},     {"export", TOOL_EXPORT},
    {"gif", TOOL_GIF},         {"thumbnail", TOOL_THUMBNAIL},
    {"palette", TOOL_PALETTE}, {"recolour", TOOL_RECOLOR},
    {"html", TOOL_HTML},       {"delete", TOOL_DELETE},
    {"move", TOOL_MOVE},       {"insert", TOOL_INSERT},
    {"replace", TOOL_REPLACE}, {"unpack", TOOL_UNPACK},
    {"build", TOOL_BUILD},
};

// [SECTION] Usage texts

static const char usage_overview[] = "usage: tlbtool COMMAND ARGUMENTS...\n"
                                     "Builds, inspects, checks and exports tile libraries (*.tlb).\n"
                                     "\n"
                                     "  new LIB PICTURE [--cut X,Y,W,H] [--disp X,Y] [--palette-start N] [--method M]\n"
                                     "      [--palette FILE] [--exact]\n"
                                     "  add LIB PICTURE [--cut X,Y,W,H] [--disp X,Y] [--method M] [--exact]\n"
                                     "  add LIB SHEET --grid W,H [--skip-empty] [--disp X,Y] [--method M] [--exact]\n"
                                     "  copy LIB N\n"
                                     "  cut LIB\n"
                                     "  delete LIB N\n"
                                     "  move LIB N M\n"
                                     "  insert LIB N PICTURE [--cut X,Y,W,H] [--disp X,Y] [--method M] [--exact]\n"
                                     "  replace LIB N PICTURE [--cut X,Y,W,H] [--disp X,Y] [--method M] [--exact]\n"
                                     "  cycle LIB LETTER FIRST LENGTH PERIOD [forwards|backwards]\n"
                                     "  cycle LIB LETTER off\n"
                                     "  info LIB [--json]\n"
                                     "  check LIB [--json]\n"
                                     "  export LIB DIR [--raw] [--opaque] [--sheet [--sheet-format array|hash]]\n"
                                     "  gif LIB OUT.gif [--seconds S] [--scale N] [--frame-ms N]\n"
                                     "  thumbnail LIB OUT.png [--size N]\n"
                                     "  palette LIB OUT [--format F]\n"
                                     "  recolour LIB PALETTE [--exact]\n"
                                     "  html LIB OUT.html [--scale N]\n"
                                     "  unpack LIB DIR\n"
                                     "  build DIR/library.json OUT.tlb\n"
                                     "\n"
                                     "PICTURE is a PNG, PCX or GIF (- reads standard input); new and add take\n"
                                     "--frame K or --all-frames for an animated GIF.\n"
                                     "An output named - is standard output.\n"
                                     "tlbtool COMMAND --help describes one command.\n"
                                     "tlbtool --version prints the version.\n"
                                     "Exit status: 0 done, 1 refused or a fault found, 2 a bad command line.\n";

// The limits quoted here are enforced in parse_option: --palette-start takes 0 to 256 and --frame
// starts at 1. --method is checked there only as a number from 0 to 99, so the list of methods in
// this text is not what the parser tests.
static const char usage_new[] =
    "usage: tlbtool new LIB PICTURE [--cut X,Y,W,H] [--disp X,Y] [--palette-start N] [--method M]\n"
    "                               [--palette FILE] [--exact]\n"
    "Starts a library from a base picture (PNG, PCX or GIF; - reads standard\n"
    "input) and saves it as LIB.\n"
    "A palette picture gives the colours before its first magenta or transparent\n"
    "entry (of the first 240 and of its own palette, rounded up to even), or its\n"
    "whole palette when it ends before 240 without one; when its pixels use other\n"
    "entries it is read by its colours instead, as a truecolour picture is, and a\n"
    "note says so.\n"
    "A truecolour or grey PNG brings its own colours (at most 240), in the order\n"
    "they first appear; its transparent pixels and magenta ones are transparent.\n"
    "A GIF reads like a palette PNG, its transparent index transparent; an\n"
    "animated one gives its first frame as players compose it.\n"
    "  --palette FILE     a master palette (.gpl, .pal, .hex, .act or .png): every\n"
    "                     pixel takes the nearest of its colours, which the library\n"
    "                     stores, from hardware colour 256 minus their count\n"
    "  --cut X,Y,W,H      cut window; default 0,0 and the rest of the picture\n"
    "                     (a window reaching past the picture is cut to fit)\n"
    "  --disp X,Y         hot spot of the base frame; default 0,0\n"
    "  --palette-start N  first hardware colour of the library's colours (0 to 256);\n"
    "                     default 256 minus the colours before the first magenta\n"
    "  --method M         16 planar, 18 run-length (default), 21 mapped (its first\n"
    "                     colour and transparent pixels become colour 255)\n"
    "  --frame K          of an animated GIF, frame K (from 1)\n"
    "  --all-frames       every frame of an animated GIF, in order (at most 100)\n"
    "  --exact            refuse, and leave LIB as it was, when a frame would not\n"
    "                     show its picture exactly\n"
    "A frame that does not show its picture exactly gets one line on standard\n"
    "error: how many pixels changed, and why.\n";

// Covers two forms that share one command and one positional count. What separates them is --grid:
// parse_arguments refuses --skip-empty without it, and refuses it together with --cut or
// --all-frames.
static const char usage_add[] = "usage: tlbtool add LIB PICTURE [--cut X,Y,W,H] [--disp X,Y] [--method M] [--exact]\n"
                                "       tlbtool add LIB SHEET --grid W,H [--skip-empty] [--disp X,Y] [--method M]\n"
                                "                                [--exact]\n"
                                "Adds a frame cut from PICTURE to LIB; a palette picture's pixels are\n"
                                "indexes into the library's colours, a truecolour or grey PNG's are\n"
                                "mapped to the nearest of them. With --grid, adds one frame per whole\n"
                                "W x H cell of SHEET, left to right, top to bottom.\n"
                                "  --cut X,Y,W,H  cut window; default 0,0 and the base picture's size\n"
                                "  --disp X,Y     hot spot; default the base picture's hot spot\n"
                                "  --method M     23 delta against the base where it keeps the picture, else\n"
                                "                 run-length or planar (default); 21 mapped (its first\n"
                                "                 colour and transparent pixels become colour 255)\n"
                                "  --grid W,H     cut a sprite sheet into cells of W x H pixels\n"
                                "  --skip-empty   leave out cells whose pixels are all 0 (all transparent\n"
                                "                 in a truecolour sheet)\n"
                                "  --frame K      of an animated GIF, frame K (from 1); default frame 1\n"
                                "  --all-frames   every frame of an animated GIF, in order; refused whole\n"
                                "                 when the library would pass 100 frames\n"
                                "  --exact        refuse, and leave LIB as it was, when a frame would not\n"
                                "                 show its picture exactly\n"
                                "PICTURE - reads standard input. A frame that does not show its picture\n"
                                "exactly gets one line on standard error: how many pixels changed, and why.\n";

// N is read by parse_arguments as a plain number; whether LIB has such a frame is not known until
// the library is read.
static const char usage_copy[] = "usage: tlbtool copy LIB N\n"
                                 "Appends a frame to LIB that shows frame N (a reference, not pixels).\n";

// One positional word is accepted, so a frame number after LIB is refused as a wrong number of
// arguments; delete is the command that takes one.
static const char usage_cut[] = "usage: tlbtool cut LIB\n"
                                "Removes the last frame of LIB.\n";

// Shares its parsing with copy: LIB and N, with no options of its own.
static const char usage_delete[] = "usage: tlbtool delete LIB N\n"
                                   "Deletes frame N of LIB. Every other frame shows what it showed: a copy of\n"
                                   "frame N takes its pixels, and when frame 1 goes the frames stored as\n"
                                   "differences from it are encoded again against the new frame 1.\n";

// Takes three positional words, stored as library_path, frame_number (N) and position (M).
static const char usage_move[] = "usage: tlbtool move LIB N M\n"
                                 "Moves frame N of LIB so that it becomes frame M; copies and the loop start\n"
                                 "follow it, and every frame shows what it showed.\n";

// Accepts the options of a single picture. --grid and --all-frames are not in its option_specs
// bits, so they are refused as unknown options here although add takes them.
static const char usage_insert[] =
    "usage: tlbtool insert LIB N PICTURE [--cut X,Y,W,H] [--disp X,Y] [--method M] [--frame K]\n"
    "                                    [--exact]\n"
    "Inserts a frame cut from PICTURE before frame N of LIB (N one past the last\n"
    "frame adds it at the end), as add cuts it; before frame 1 it becomes the\n"
    "base, and every frame goes on showing what it showed.\n"
    "  --cut X,Y,W,H  cut window; default 0,0 and the base picture's size\n"
    "  --disp X,Y     hot spot; default the base picture's hot spot\n"
    "  --method M     23 delta against the base (default), 21 mapped; for frame 1\n"
    "                 16 planar or 18 run-length, or 21 in a strip of mapped frames\n"
    "  --frame K      of an animated GIF, frame K (from 1)\n"
    "  --exact        refuse, and leave LIB as it was, when the frame would not\n"
    "                 show its picture exactly\n"
    "PICTURE - reads standard input.\n";

// Takes the same words and options as insert and is parsed by the same case, so a change to one
// command's syntax normally has to be made in both texts.
static const char usage_replace[] =
    "usage: tlbtool replace LIB N PICTURE [--cut X,Y,W,H] [--disp X,Y] [--method M] [--frame K]\n"
    "                                     [--exact]\n"
    "Replaces frame N of LIB with a frame cut from PICTURE; copies of frame N show\n"
    "the new picture, every other frame what it showed.\n"
    "  --cut X,Y,W,H  cut window; default 0,0 and the size of the picture frame N\n"
    "                 shows\n"
    "  --disp X,Y     hot spot; default the hot spot of the picture frame N shows\n"
    "  --method M     as insert; default 23, or 21 for a mapped frame\n"
    "  --frame K      of an animated GIF, frame K (from 1)\n"
    "  --exact        as insert\n"
    "PICTURE - reads standard input.\n";

// DIR goes into arguments.directory, the same field that export fills.
static const char usage_unpack[] = "usage: tlbtool unpack LIB DIR\n"
                                   "Writes LIB as sources: DIR/library.json (colours, palette start, cycle\n"
                                   "ranges by letter and a line per frame: its picture, hot spot and method, or\n"
                                   "the frame a copy shows) and DIR/frame-NNN.png, every stored frame's own\n"
                                   "pixels by their stored values. build makes LIB again from them, byte for\n"
                                   "byte.\n";

// The one command whose first word is not the library: the sources come first and the library to
// write second, which parse_arguments sorts out by exchanging the paths.
static const char usage_build[] = "usage: tlbtool build DIR/library.json OUT.tlb\n"
                                  "Makes the library that the sources unpack wrote describe and saves it as\n"
                                  "OUT.tlb. A frame whose picture is not the one unpack wrote (a new file, or\n"
                                  "one changed) is replaced from it as replace does.\n";

// The letters and the limits of PERIOD quoted here are those parse_cycle tests. It also accepts
// the letters in lower case.
static const char usage_cycle[] = "usage: tlbtool cycle LIB LETTER FIRST LENGTH PERIOD [forwards|backwards]\n"
                                  "       tlbtool cycle LIB LETTER off\n"
                                  "Sets colour-cycle range LETTER (A to L) of LIB: LENGTH colours from\n"
                                  "hardware colour FIRST, stepping on every PERIOD-th timer event (1 to 255),\n"
                                  "forwards by default; 'off' switches the range off. Saving packs the active\n"
                                  "ranges to the front, so letters follow the order of the ranges in the file.\n";

// --json is shared with check through one option_specs entry and sets the same field.
static const char usage_info[] = "usage: tlbtool info LIB [--json]\n"
                                 "Prints the header and info fields, the colours, the cycle ranges and one\n"
                                 "listing line per frame, as the editor lists them.\n"
                                 "  --json  the same as one JSON object (its keys in tlbtool(1))\n";

// Takes LIB alone, like info and cut, so nothing beyond library_path is stored for it from the
// positional words.
static const char usage_check[] = "usage: tlbtool check LIB [--json]\n"
                                  "Exits 0 when LIB is a sound tile library; otherwise prints one line per\n"
                                  "fault and exits 1. Besides damage, frames whose pixels use colours\n"
                                  "outside the library's colours and a library of frames without colours\n"
                                  "are faults.\n"
                                  "  --json  one JSON object: library, sound, faults (text, fatal, and frame\n"
                                  "          for a fault of one frame)\n";

// Two rules in this text are enforced at the end of parse_arguments: a DIR of - needs --sheet, and
// --sheet-format needs --sheet.
static const char usage_export[] = "usage: tlbtool export LIB DIR [--raw] [--opaque] [--sheet [--sheet-format F]]\n"
                                   "Writes every frame of LIB as an indexed PNG DIR/frame-001.png, ... with\n"
                                   "the library's colours at their hardware indexes; each frame as the preview\n"
                                   "shows it in place (over the base picture at its hot spot). Frame files an\n"
                                   "earlier export of a longer library left in DIR are removed.\n"
                                   "  --raw     the decoded frame alone\n"
                                   "  --opaque  no transparency; by default index 0 is transparent (tRNS)\n"
                                   "  --sheet   instead, every frame in one grid, DIR/sheet.png, and its layout\n"
                                   "            as sprite-sheet importers read it, DIR/sheet.json; DIR - writes\n"
                                   "            the sheet PNG alone to standard output\n"
                                   "  --sheet-format F  the layout's frames as an array (array, the default)\n"
                                   "            or keyed by file name (hash)\n";

// The ranges for S, N and milliseconds repeat the bounds in parse_option, where seconds are held
// in hundredths (0.02 to 600 is 2 to 60000). Change the text, the bounds and the error messages
// together.
static const char usage_gif[] = "usage: tlbtool gif LIB OUT.gif [--seconds S] [--scale N] [--frame-ms N]\n"
                                "Writes the preview of LIB as an animated GIF that loops for ever: the\n"
                                "frames in the editor's preview order and pace, the colours cycling, the\n"
                                "frame area cut to what the frames cover; frame by frame as it is made.\n"
                                "  --seconds S   how long it plays (0.02 to 600, in hundredths at most);\n"
                                "                by default until every frame has shown and the preview is\n"
                                "                back at its loop start (at least the frames times the pace,\n"
                                "                at most 600 seconds); a note says how many frames S leaves out\n"
                                "  --scale N     each pixel as N x N pixels, 1 to 8 (default 1)\n"
                                "  --frame-ms N  a preview step every N ms (20 to 60000, to the nearest 10)\n"
                                "                instead of the editor's 1280; the colours cycle as ever\n";

// The 4096 here and in the error message is written out by hand, while parse_option tests against
// MAX_THUMBNAIL_SIZE; a change of that constant has to be carried into both texts.
static const char usage_thumbnail[] = "usage: tlbtool thumbnail LIB OUT.png [--size N]\n"
                                      "Writes frame 1 of LIB as Reuse shows it, in the library's colours, as a\n"
                                      "palette PNG at most N x N pixels, transparent where the frame shows colour 0:\n"
                                      "enlarged by the largest whole number that fits, or, when larger than N,\n"
                                      "reduced by the smallest whole number that fits (every such block one pixel).\n"
                                      "  --size N  the largest side, 1 to 4096 (default 128)\n";

// The order in which the format is chosen is fixed in parse_arguments: --format first, then hex
// for an OUT of -, then the ending of OUT's name.
static const char usage_palette[] = "usage: tlbtool palette LIB OUT [--format F]\n"
                                    "Writes the library's colours as a palette file, in the format OUT's name\n"
                                    "ends with: .gpl GIMP palette, .pal JASC palette, .hex one RRGGBB line a\n"
                                    "colour, .act Adobe colour table (772 bytes, with the count), .png a strip\n"
                                    "of 16 x 16 swatches (a palette PNG of exactly these colours).\n"
                                    "  --format F  gpl, pal, hex, act or png, whatever OUT is called;\n"
                                    "              for OUT - (standard output) the default is hex\n";

// The command is typed "recolour"; the spelling "recolor" is one edit away, so it is refused with
// "recolour" as the suggestion.
static const char usage_recolor[] = "usage: tlbtool recolour LIB PALETTE [--exact]\n"
                                    "Replaces the library's colours with the first colours of the palette file\n"
                                    "(any format palette writes, or a truecolour PNG: its colours in the order\n"
                                    "they first appear); the frames keep their pixels. A palette with fewer\n"
                                    "colours than the library is refused; one with more has the rest left\n"
                                    "out, which a line on standard error says.\n"
                                    "  --exact  refuse that, and leave LIB as it was\n";

// --scale has the same bounds as for gif because both commands go through one branch of
// parse_option.
static const char usage_html[] = "usage: tlbtool html LIB OUT.html [--scale N]\n"
                                 "Writes one self-contained web page that plays LIB with its colour cycling:\n"
                                 "a timer event every 10 ms turns the ranges due, every 128th shows the next\n"
                                 "frame over frame 1, in frame 1's box, colour 0 transparent. The player and\n"
                                 "the library are inline; the page fetches nothing. Space pauses and plays,\n"
                                 "the right and left arrows step a timer event (Shift+right: the next frame).\n"
                                 "OUT.html#event=E&paused&bare shows only the picture at event E, paused, at\n"
                                 "scale 1 at the page's top-left on a transparent background.\n"
                                 "  --scale N  each pixel as N x N pixels of the page, 1 to 8 (default 1)\n";

// The returned text is static, so the caller must not free it and may keep the pointer. After a
// help request with no command or an unknown one, command is still TOOL_NONE and the overview is
// returned.
const char* usage_text(ToolCommand command)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a command added without a usage text.
    switch (command) {
    case TOOL_NEW: return usage_new;
    case TOOL_ADD: return usage_add;
    case TOOL_COPY: return usage_copy;
    case TOOL_CUT: return usage_cut;
    case TOOL_CYCLE: return usage_cycle;
    case TOOL_INFO: return usage_info;
    case TOOL_CHECK: return usage_check;
    case TOOL_EXPORT: return usage_export;
    case TOOL_GIF: return usage_gif;
    case TOOL_THUMBNAIL: return usage_thumbnail;
    case TOOL_PALETTE: return usage_palette;
    case TOOL_RECOLOR: return usage_recolor;
    case TOOL_HTML: return usage_html;
    case TOOL_DELETE: return usage_delete;
    case TOOL_MOVE: return usage_move;
    case TOOL_INSERT: return usage_insert;
    case TOOL_REPLACE: return usage_replace;
    case TOOL_UNPACK: return usage_unpack;
    case TOOL_BUILD: return usage_build;
    case TOOL_NONE: break;
    }
    // Reached for TOOL_NONE, and for a value that is none of the cases above.
    return usage_overview;
}

const char* version_text()
{
    // The pieces are joined at compile time, so MORVEK_VERSION must expand to a string literal; a
    // bare number would not compile here.
    return "tlbtool " MORVEK_VERSION "\n";
}

// [SECTION] Numbers

// A whole decimal number within minimum..maximum, nothing else in the word.
static bool parse_number(std::string_view word, int minimum, int maximum, int& value)
{
    // The length limit keeps absurdly long words away from the conversion. It counts characters,
    // not value, so thirteen digits are refused even when they are leading zeros.
    if (word.empty() || word.size() > 12)
        return false;
    // strtol needs a terminated string, which a string_view does not promise: in a list such as
    // "1,2" the view of "1" is followed by a comma.
    std::string text(word);
    const char* start = text.c_str();
    // strtol would itself skip leading spaces and accept a plus sign. Testing the first character
    // keeps " 5" and "+5" out.
    if (!(start[0] == '-' || (start[0] >= '0' && start[0] <= '9')))
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would otherwise make a good number look bad.
    errno = 0;
    long number = std::strtol(start, &end, 10);
    // Each test catches a different input: errno a number too large for long, *end trailing text
    // as in "12px", end == start a lone "-" with no digits, and the last two a number outside the
    // caller's range. value is left untouched on each of these failures.
    if (errno != 0 || *end != '\0' || end == start || number < minimum || number > maximum)
        return false;
    value = static_cast<int>(number);
    return true;
}

// A decimal number of seconds with at most two places, as hundredths within
// minimum..maximum ("1.5" is 150).
static bool parse_hundredths(std::string_view word, int minimum, int maximum, int& value)
{
    // With no point in the word, find returns npos and substr(0, npos) yields the whole word, so
    // "3" and "3.5" take the same path. A second point ends up in places and fails the digit test.
    const size_t point = word.find('.');
    std::string_view whole = word.substr(0, point);
    std::string_view places = point == std::string_view::npos ? std::string_view() : word.substr(point + 1);
    // Both sides of a point need digits, so ".5" and "1." are refused. At most six whole digits
    // keep the sum at or below 99999999, which fits even a 32-bit long, so the arithmetic below
    // cannot overflow.
    if (whole.empty() || whole.size() > 6 || places.size() > 2 || (point != std::string_view::npos && places.empty()))
        return false;
    long hundredths = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return false;
        hundredths = hundredths * 10 + (c - '0');
    }
    // From here the total is in hundredths: for "1.5", 1 has become 100, and the loop adds 5 * 10
    // for the first place and 0 for the missing second one, giving 150.
    hundredths *= 100;
    for (size_t k = 0; k < 2; ++k) {
        // A missing place counts as '0', which makes "1.5" equal to "1.50". Integer digits are
        // used throughout, so no rounding can move a value across a limit.
        const char c = k < places.size() ? places[k] : '0';
        if (c < '0' || c > '9')
            return false;
        hundredths += (c - '0') * (k == 0 ? 10 : 1);
    }
    // The caller's bounds are in hundredths as well; no sign is accepted above, so the total
    // cannot be negative.
    if (hundredths < minimum || hundredths > maximum)
        return false;
    value = static_cast<int>(hundredths);
    return true;
}

// count numbers separated by commas, each within minimum..maximum.
static bool parse_number_list(std::string_view word, int count, int minimum, int maximum, int* values)
{
    for (int i = 0; i < count; i++) {
        size_t comma = word.find(',');
        bool last = i == count - 1;
        // A comma must follow each number but the last, and none may follow the last. With count
        // 4, "1,2,3" fails at its third number because no comma is left, and "1,2,3,4,5" fails at
        // the fourth because one is.
        if (last != (comma == std::string_view::npos))
            return false;
        // Numbers before the faulty one have already been written to values when this fails, so
        // callers pass a local array and copy from it only after success. An empty item, as in
        // "1,,3", is refused by parse_number.
        if (!parse_number(word.substr(0, comma), minimum, maximum, values[i]))
            return false;
        // Drops the number just read and its comma, so the next round starts at the next number.
        if (!last)
            word.remove_prefix(comma + 1);
    }
    return true;
}

// [SECTION] Parsing

struct OptionSpec {
    const char* name;   // "--cut"
    unsigned commands;  // bit per ToolCommand that accepts it
};

// Gives each command its own bit for OptionSpec::commands. The command's value must be smaller
// than the number of bits in unsigned, or the shift is undefined.
static constexpr unsigned bit(ToolCommand command)
{
    return 1u << command;
}

// Decides which command accepts which option; it does not say whether the option takes a value. A
// new option also needs its own branch in parse_option, because the last branch there sets raw for
// whatever reaches it, and an option without a value must be added to the flag test there too.
static constexpr OptionSpec option_specs[] = {
    {"--cut", bit(TOOL_NEW) | bit(TOOL_ADD) | bit(TOOL_INSERT) | bit(TOOL_REPLACE)},
    {"--disp", bit(TOOL_NEW) | bit(TOOL_ADD) | bit(TOOL_INSERT) | bit(TOOL_REPLACE)},
    {"--palette-start", bit(TOOL_NEW)},
    {"--method", bit(TOOL_NEW) | bit(TOOL_ADD) | bit(TOOL_INSERT) | bit(TOOL_REPLACE)},
    {"--grid", bit(TOOL_ADD)},
    {"--skip-empty", bit(TOOL_ADD)},
    {"--frame", bit(TOOL_NEW) | bit(TOOL_ADD) | bit(TOOL_INSERT) | bit(TOOL_REPLACE)},
    {"--all-frames", bit(TOOL_NEW) | bit(TOOL_ADD)},
    {"--raw", bit(TOOL_EXPORT)},
    {"--sheet", bit(TOOL_EXPORT)},
    {"--json", bit(TOOL_INFO) | bit(TOOL_CHECK)},
    {"--seconds", bit(TOOL_GIF)},
    {"--scale", bit(TOOL_GIF) | bit(TOOL_HTML)},
    {"--frame-ms", bit(TOOL_GIF)},
    {"--size", bit(TOOL_THUMBNAIL)},
    {"--format", bit(TOOL_PALETTE)},
    {"--palette", bit(TOOL_NEW)},
    {"--exact", bit(TOOL_NEW) | bit(TOOL_ADD) | bit(TOOL_RECOLOR) | bit(TOOL_INSERT) | bit(TOOL_REPLACE)},
    {"--opaque", bit(TOOL_EXPORT)},
    {"--sheet-format", bit(TOOL_EXPORT)},
};

// Returns false in each case so that a caller can write the message and fail in one return
// statement. The message has the form "word: reason", and both parts are copied, so a temporary
// string may supply the reason.
static bool set_error(std::string& error, std::string_view word, const char* reason)
{
    error = std::string(word) + ": " + reason;
    return false;
}

static bool option_accepted(std::string_view word, ToolCommand command)
{
    // An option that exists but belongs to another command gives the same answer as one that does
    // not exist: "--grid" with new is reported as an unknown option.
    for (const OptionSpec& spec : option_specs)
        if (word == spec.name)
            return (spec.commands & bit(command)) != 0;
    return false;
}

// Reads one option (and its value) at words[i]; i moves past what it used.
static bool parse_option(std::span<const std::string_view> words, size_t& i, ToolArguments& arguments,
                         std::string& error)
{
    std::string_view option = words[i];
    // Checked before the value is looked at, so an unknown option at the end of the line is
    // reported as unknown and not as lacking a value.
    if (!option_accepted(option, arguments.command))
        return set_error(error, option, "unknown option");
    // Options named here take no value. One left out of this list would swallow the next word as
    // its value.
    bool flag = option == "--skip-empty" || option == "--raw" || option == "--all-frames" || option == "--sheet" ||
                option == "--json" || option == "--exact" || option == "--opaque";
    std::string_view value;
    if (!flag) {
        if (i + 1 >= words.size())
            return set_error(error, option, "needs a value");
        // The next word is taken whatever it looks like, which lets "--disp -4,2" carry a negative
        // number. It also means that in "--cut --help" the second word is the value of --cut, not
        // a request for help.
        value = words[++i];
    }
    // Together with the step above, i moves by one for a flag and by two for an option with a
    // value, so the caller's loop continues at the first unread word. When the same option is
    // given twice, the later value replaces the earlier one.
    i++;
    if (option == "--cut") {
        int numbers[4];
        // The bounds are those of a signed 16-bit number. The four values are only parsed here;
        // how the window fits the picture cannot be judged until a picture is read.
        if (!parse_number_list(value, 4, -32768, 32767, numbers))
            return set_error(error, option, "expects X,Y,W,H");
        // The has_ flags record that an option was given, so that a value typed by the user can be
        // told from a default: "--cut 0,0,16,16" and no --cut at all are different requests.
        arguments.has_cut = true;
        arguments.cut_x = numbers[0];
        arguments.cut_y = numbers[1];
        arguments.cut_width = numbers[2];
        arguments.cut_height = numbers[3];
    } else if (option == "--disp") {
        int numbers[2];
        if (!parse_number_list(value, 2, -32768, 32767, numbers))
            return set_error(error, option, "expects X,Y");
        arguments.has_disp = true;
        arguments.disp_x = numbers[0];
        arguments.disp_y = numbers[1];
    } else if (option == "--palette-start") {
        if (!parse_number(value, 0, 256, arguments.palette_start))
            return set_error(error, option, "expects a number from 0 to 256");
        arguments.has_palette_start = true;
    } else if (option == "--method") {
        // Two digits are enough for the parser; it does not decide which methods the command can
        // use.
        if (!parse_number(value, 0, 99, arguments.method))
            return set_error(error, option, "expects a method number");
        arguments.has_method = true;
    } else if (option == "--grid") {
        int numbers[2];
        if (!parse_number_list(value, 2, 1, 32767, numbers))
            return set_error(error, option, "expects W,H, each from 1 to 32767");
        // The list check has already excluded 0, so 4 is the smallest width that passes; 32 is
        // accepted and 30 refused. The height has no such rule.
        if (numbers[0] % 4 != 0)
            return set_error(error, option,
                             "W must be a multiple of 4 (frames are stored in whole groups of 4 columns)");
        arguments.has_grid = true;
        arguments.grid_width = numbers[0];
        arguments.grid_height = numbers[1];
    } else if (option == "--seconds") {
        // The bounds are hundredths of a second: 2 is 0.02 s and 60000 is 600 s.
        if (!parse_hundredths(value, 2, 60000, arguments.centiseconds))
            return set_error(error, option, "expects seconds from 0.02 to 600");
        arguments.has_seconds = true;
    } else if (option == "--scale") {
        if (!parse_number(value, 1, 8, arguments.scale))
            return set_error(error, option, "expects a whole number from 1 to 8");
    } else if (option == "--format") {
        arguments.palette_format = palette_format_named(value);
        // PALETTE_UNKNOWN also stands for "no --format given" when parse_arguments later picks a
        // format. An unrecognised name therefore has to be refused here, or it would be silently
        // replaced by the format of the output's name.
        if (arguments.palette_format == PALETTE_UNKNOWN)
            return set_error(error, option, "expects gpl, pal, hex, act or png");
    } else if (option == "--palette") {
        if (value.empty())
            return set_error(error, option, "FILE must not be empty");
        // recolour stores its positional PALETTE in this same field. The two cannot collide
        // because only new accepts --palette.
        arguments.palette_path = std::string(value);
    } else if (option == "--frame-ms") {
        if (!parse_number(value, 20, 60000, arguments.frame_ms))
            return set_error(error, option, "expects milliseconds from 20 to 60000");
    } else if (option == "--size") {
        if (!parse_number(value, 1, MAX_THUMBNAIL_SIZE, arguments.size))
            return set_error(error, option, "expects a whole number from 1 to 4096");
    } else if (option == "--frame") {
        // Numbering starts at 1, which leaves 0 free to mean that --frame was not given; the check
        // against --all-frames relies on that.
        if (!parse_number(value, 1, 65535, arguments.picture_frame))
            return set_error(error, option, "expects a frame number from 1 to 65535");
    } else if (option == "--all-frames") {
        arguments.all_frames = true;
    } else if (option == "--skip-empty") {
        arguments.skip_empty = true;
    } else if (option == "--sheet") {
        arguments.sheet = true;
    } else if (option == "--json") {
        arguments.json = true;
    } else if (option == "--exact") {
        arguments.exact = true;
    } else if (option == "--opaque") {
        arguments.opaque = true;
    } else if (option == "--sheet-format") {
        if (value == "array")
            arguments.sheet_format = SHEET_ARRAY;
        else if (value == "hash")
            arguments.sheet_format = SHEET_HASH;
        else
            return set_error(error, option, "expects array or hash");
        arguments.has_sheet_format = true;
    } else {
        // What remains is --raw: option_accepted has refused words outside option_specs, and the
        // other names in that table have a branch above.
        arguments.raw = true;
    }
    return true;
}

// The cycle words after LIB: LETTER off | LETTER FIRST LENGTH PERIOD [direction].
static bool parse_cycle(std::span<const std::string_view> positional, ToolArguments& arguments, std::string& error)
{
    // The positional count was already limited to 3 to 6 by the caller. This test makes the
    // indexing of words 1 and 2 below valid from within the function as well.
    if (positional.size() < 3)
        return set_error(error, "cycle", "expects LIB LETTER and FIRST LENGTH PERIOD or off");
    std::string_view letter = positional[1];
    // A word of any other length becomes 0, which lies below 'A' and so fails the range test along
    // with the wrong letters.
    char code = letter.size() == 1 ? letter[0] : 0;
    // Lower case is folded to upper case for a to l only; other characters pass through unchanged
    // and are refused next.
    if (code >= 'a' && code <= 'l')
        code = static_cast<char>(code - 'a' + 'A');
    if (code < 'A' || code > 'L')
        return set_error(error, letter, "not a range letter A to L");
    // Letters become indexes from 0: "c" is folded to 'C' and gives 2, and 'L' gives 11.
    arguments.range_index = code - 'A';
    // "off" counts only as the last of exactly three words. With further words it is treated as
    // FIRST or the count is wrong, and either way the command is refused. The numeric fields keep
    // their reset values when a range is switched off.
    if (positional.size() == 3 && positional[2] == "off") {
        arguments.range_off = true;
        return true;
    }
    // Covers what the caller's 3 to 6 still lets through: three words whose last is not "off", and
    // four words, where PERIOD is missing.
    if (positional.size() < 5 || positional.size() > 6)
        return set_error(error, "cycle", "expects LIB LETTER and FIRST LENGTH PERIOD or off");
    if (!parse_number(positional[2], 0, 255, arguments.first_color))
        return set_error(error, positional[2], "FIRST must be a colour from 0 to 255");
    if (!parse_number(positional[3], 1, 255, arguments.length))
        return set_error(error, positional[3], "LENGTH must be from 1 to 255");
    // 0 is refused rather than taken as a stopped range, and the message points to "off" as the
    // way to do that.
    if (!parse_number(positional[4], 1, 255, arguments.period))
        return set_error(error, positional[4], "PERIOD must be from 1 to 255 (off switches a range off)");
    // Without a sixth word, direction keeps the value it got when parse_arguments reset the
    // structure.
    if (positional.size() == 6) {
        if (positional[5] == "forwards")
            arguments.direction = RANGE_FORWARDS;
        else if (positional[5] == "backwards")
            arguments.direction = RANGE_BACKWARDS;
        else
            return set_error(error, positional[5], "expects forwards or backwards");
    }
    return true;
}

// position is the index among the positional words, with 0 the first word after the command. The
// names match those in the usage texts, so the message points at the word the user has to fill in.
static const char* empty_argument_text(ToolCommand command, size_t position)
{
    if (position == 0)
        return command == TOOL_BUILD ? "DIR/library.json must not be empty" : "LIB must not be empty";
    // Commands with two positional words need no test of position here, since 0 is dealt with
    // above; those with three tell 1 from 2. The later words of cycle get the general text below.
    switch (command) {
    case TOOL_NEW:
    case TOOL_ADD: return "PICTURE must not be empty";
    case TOOL_EXPORT: return "DIR must not be empty";
    case TOOL_GIF: return "OUT.gif must not be empty";
    case TOOL_THUMBNAIL: return "OUT.png must not be empty";
    case TOOL_PALETTE: return "OUT must not be empty";
    case TOOL_HTML: return "OUT.html must not be empty";
    case TOOL_RECOLOR: return "PALETTE must not be empty";
    case TOOL_COPY:
    case TOOL_DELETE: return "N must not be empty";
    case TOOL_MOVE: return position == 1 ? "N must not be empty" : "M must not be empty";
    case TOOL_INSERT:
    case TOOL_REPLACE: return position == 1 ? "N must not be empty" : "PICTURE must not be empty";
    case TOOL_UNPACK: return "DIR must not be empty";
    case TOOL_BUILD: return "OUT.tlb must not be empty";
    default: break;
    }
    return "arguments must not be empty";
}

// Number of positional words (after the subcommand) each command takes.
static bool positional_count_fits(ToolCommand command, size_t count)
{
    // parse_arguments indexes the positional words without further size tests, so these counts
    // must match what its switch reads. Raising an index there without raising the count here
    // would read past the end of the vector.
    switch (command) {
    case TOOL_NEW:
    case TOOL_ADD:
    case TOOL_COPY:
    case TOOL_EXPORT:
    case TOOL_GIF:
    case TOOL_THUMBNAIL:
    case TOOL_PALETTE:
    case TOOL_RECOLOR:
    case TOOL_DELETE:
    case TOOL_UNPACK:
    case TOOL_BUILD:
    case TOOL_HTML: return count == 2;
    case TOOL_MOVE:
    case TOOL_INSERT:
    case TOOL_REPLACE: return count == 3;
    case TOOL_CUT:
    case TOOL_INFO:
    case TOOL_CHECK: return count == 1;
    // The span is coarse: "LIB LETTER off" is 3 words and the full form with a direction is 6.
    // parse_cycle rejects the lengths in between that make no sense.
    case TOOL_CYCLE: return count >= 3 && count <= 6;
    case TOOL_NONE: break;
    }
    return false;
}

// Edits between two words: insertions, deletions, changes and swaps of two
// neighbouring letters ("nwe" is one swap from "new").
static size_t edit_distance(std::string_view first, std::string_view second)
{
    // cost[i][j] is the fewest edits that turn the first i letters of first into the first j of
    // second. The extra row and column stand for empty beginnings, where i deletions or j
    // insertions are needed, and they let the loops below look back without a special case for an
    // empty word.
    std::vector<std::vector<size_t>> cost(first.size() + 1, std::vector<size_t>(second.size() + 1, 0));
    for (size_t i = 0; i <= first.size(); i++)
        cost[i][0] = i;
    for (size_t j = 0; j <= second.size(); j++)
        cost[0][j] = j;
    for (size_t i = 1; i <= first.size(); i++)
        for (size_t j = 1; j <= second.size(); j++) {
            const size_t change = first[i - 1] == second[j - 1] ? 0 : 1;
            // The three candidates are a deletion, an insertion, and keeping or changing the
            // current pair of letters, the last costing nothing when they are equal.
            cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1, cost[i - 1][j - 1] + change});
            // Two crossed letters cost one edit instead of two. For "nwe" against "new" at i = j =
            // 3, 'e' and 'w' match crosswise, so the result is cost[1][1] + 1 = 1. The tests i > 1
            // and j > 1 come first because they keep the indexes from going below zero.
            if (i > 1 && j > 1 && first[i - 1] == second[j - 2] && first[i - 2] == second[j - 1])
                cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
        }
    return cost[first.size()][second.size()];
}

// The command a mistyped word most likely meant: the nearest within a third
// of its letters (at least one edit), the first listed of equally near ones;
// null when none is that near.
static const char* nearest_command(std::string_view word)
{
    const char* nearest = nullptr;
    // best starts one above the largest distance allowed, since the test below is strict. A
    // three-letter word gets max(1, 1) + 1 = 2, so one edit is allowed; a nine-letter word gets 4,
    // so up to three are. An empty word finds nothing, as the shortest commands have three
    // letters.
    size_t best = std::max<size_t>(1, word.size() / 3) + 1;
    for (const CommandName& name : command_names) {
        const size_t distance = edit_distance(word, name.word);
        // Being strictly less does two jobs: it enforces the limit and keeps the earlier entry of
        // command_names on a tie.
        if (distance < best) {
            best = distance;
            nearest = name.word;
        }
    }
    return nearest;
}

// Returns true with arguments filled, or with help or version set, in which case the remaining
// fields may be incomplete and must not be acted on. On false, error holds the message and
// arguments may be partly filled. The paths are copied into strings, so words need not outlive the
// call.
bool parse_arguments(std::span<const std::string_view> words, ToolArguments& arguments, std::string& error)
{
    // Clears whatever an earlier call left behind. The code below also depends on the reset
    // values: a command of TOOL_NONE means not found, and a picture_frame of 0 means not given.
    arguments = ToolArguments{};
    if (words.empty()) {
        error = "expects a command (tlbtool --help lists them)";
        return false;
    }
    // Recognised only as the first word; after a command it goes to parse_option and is refused as
    // an unknown option.
    if (words[0] == "--version") {
        arguments.version = true;
        return true;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        arguments.help = true;
        // "help gif" selects the text of that command. An unknown second word is not an error:
        // command stays TOOL_NONE, for which usage_text gives the overview.
        if (words.size() > 1) {
            for (const CommandName& name : command_names)
                if (words[1] == name.word)
                    arguments.command = name.command;
        }
        return true;
    }
    for (const CommandName& name : command_names)
        if (words[0] == name.word)
            arguments.command = name.command;
    if (arguments.command == TOOL_NONE) {
        // Looked up only after the exact match has failed, so a correct word never pays for the
        // distance tables.
        const char* nearest = nearest_command(words[0]);
        if (nearest)
            return set_error(
                error, words[0],
                (std::string("unknown command (did you mean ") + nearest + "? tlbtool --help lists them)").c_str());
        return set_error(error, words[0], "unknown command (tlbtool --help lists them)");
    }

    std::vector<std::string_view> positional;
    // The loop has no step of its own because parse_option advances i by one or two words; the
    // other path advances it itself.
    for (size_t i = 1; i < words.size();) {
        std::string_view word = words[i];
        // Help wins over missing or surplus positional words, since those are counted after the
        // loop. An option error earlier on the line is still reported first, because the words are
        // read from left to right.
        if (word == "--help" || word == "-h") {
            arguments.help = true;
            return true;
        }
        // Two dashes are needed to make an option, so "-" for standard input or output and
        // negative numbers such as "-3" stay positional. Options may therefore stand before,
        // between or after the positional words.
        if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
            if (!parse_option(words, i, arguments, error))
                return false;
            continue;
        }
        positional.push_back(word);
        i++;
    }

    std::string command_word(words[0]);
    // Must come before the code below that indexes positional: once it passes, each command has at
    // least its first word and the others its case reads.
    if (!positional_count_fits(arguments.command, positional.size()))
        return set_error(error, command_word, "wrong number of arguments (see --help)");
    // An empty word still counts as a word above, for example when a shell variable in quotes is
    // unset. Catching it here names the argument instead of passing on an empty path.
    for (size_t k = 0; k < positional.size(); k++)
        if (positional[k].empty())
            return set_error(error, command_word, empty_argument_text(arguments.command, k));
    // Right for the commands that begin with LIB, and all that cut, info and check need; build
    // corrects it in its case below.
    arguments.library_path = std::string(positional[0]);
    switch (arguments.command) {
    case TOOL_NEW:
    case TOOL_ADD: arguments.picture_path = std::string(positional[1]); break;
    case TOOL_COPY:
    case TOOL_DELETE:
        // The bounds only keep the number within 16 bits. Whether the library has that frame is
        // left to the code that opens it.
        if (!parse_number(positional[1], -32768, 32767, arguments.frame_number))
            return set_error(error, positional[1], "N must be a frame number");
        break;
    case TOOL_MOVE:
        // N and M are tested separately so that the message names the one that is wrong.
        if (!parse_number(positional[1], -32768, 32767, arguments.frame_number))
            return set_error(error, positional[1], "N must be a frame number");
        if (!parse_number(positional[2], -32768, 32767, arguments.position))
            return set_error(error, positional[2], "M must be a frame number");
        break;
    case TOOL_INSERT:
    case TOOL_REPLACE:
        if (!parse_number(positional[1], -32768, 32767, arguments.frame_number))
            return set_error(error, positional[1], "N must be a frame number");
        arguments.picture_path = std::string(positional[2]);
        break;
    case TOOL_UNPACK: arguments.directory = std::string(positional[1]); break;
    case TOOL_BUILD:
        // For build the first word is the sources file, so it is moved out of library_path before
        // the second word takes that place. "build d/library.json out.tlb" ends with sources_path
        // "d/library.json" and library_path "out.tlb"; swapping these two statements would lose
        // the sources path.
        arguments.sources_path = arguments.library_path;
        arguments.library_path = std::string(positional[1]);
        break;
    case TOOL_EXPORT: arguments.directory = std::string(positional[1]); break;
    case TOOL_GIF:
    case TOOL_THUMBNAIL:
    case TOOL_HTML: arguments.output_path = std::string(positional[1]); break;
    case TOOL_PALETTE:
        arguments.output_path = std::string(positional[1]);
        // Still unknown means that no --format was given. Standard output has no name to judge by
        // and gets hex; otherwise the path decides. With --format the ending of OUT is not looked
        // at, so "--format act" can write to a file of any name.
        if (arguments.palette_format == PALETTE_UNKNOWN)
            arguments.palette_format =
                arguments.output_path == "-" ? PALETTE_HEX : palette_format_of_path(arguments.output_path);
        // Tested a second time because the path may have given no format either; after this a
        // palette command always carries a known one.
        if (arguments.palette_format == PALETTE_UNKNOWN)
            return set_error(error, positional[1],
                             "no palette format by that name (end it with .gpl, .pal, .hex, .act or .png, or give "
                             "--format)");
        break;
    case TOOL_RECOLOR: arguments.palette_path = std::string(positional[1]); break;
    case TOOL_CYCLE:
        // Receives the whole list, LIB included, so its indexes start at 1 for the letter. It
        // writes its own error message.
        if (!parse_cycle(positional, arguments, error))
            return false;
        break;
    default: break;
    }
    // Rules between options are tested after the loop because an option may precede the one it
    // depends on: "--skip-empty --grid 16,16" is as good as the reverse order.
    if (arguments.skip_empty && !arguments.has_grid)
        return set_error(error, "--skip-empty", "needs --grid");
    // Both options say which part of the picture to cut, one as a single window and the other as a
    // series of cells, so one of them would have to be ignored.
    if (arguments.has_grid && arguments.has_cut)
        return set_error(error, "--grid", "cannot be combined with --cut");
    // Separate frame files cannot share one output stream. The command is tested as well because
    // unpack also fills directory.
    if (arguments.command == TOOL_EXPORT && arguments.directory == "-" && !arguments.sheet)
        return set_error(error, "-", "export writes a file per frame; only --sheet writes to standard output");
    // Tests the has_ flag and not the format itself, so asking for the default "array" without
    // --sheet is refused too.
    if (arguments.has_sheet_format && !arguments.sheet)
        return set_error(error, "--sheet-format", "needs --sheet");
    // picture_frame has no has_ flag; a value other than 0 shows that --frame was given, as
    // parse_option accepts nothing below 1.
    if (arguments.all_frames && (arguments.picture_frame != 0 || arguments.has_grid))
        return set_error(error, "--all-frames", "cannot be combined with --frame or --grid");
    return true;
}
