// tlbtool, the command-line companion: the command line, the texts it prints,
// sprite-sheet cells and the PNG export. Every
// change to a library goes through the core's flows, as the editor's commands.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/encode.h"
#include "core/file_io.h"
#include "core/flows.h"
#include "core/libfile.h"
#include "core/library.h"
#include "core/palette_file.h"
#include "core/playback.h"

// [SECTION] Command line

enum ToolCommand {
    TOOL_NONE = 0,   // no subcommand: print the overview
    TOOL_NEW,        // new LIB PICTURE [--frame K | --all-frames]
    TOOL_ADD,        // add LIB PICTURE [--frame K | --all-frames] | add LIB SHEET --grid W,H
    TOOL_COPY,       // copy LIB N
    TOOL_CUT,        // cut LIB
    TOOL_CYCLE,      // cycle LIB LETTER ...
    TOOL_INFO,       // info LIB
    TOOL_CHECK,      // check LIB
    TOOL_EXPORT,     // export LIB DIR [--raw] [--opaque] [--sheet [--sheet-format F]]
    TOOL_GIF,        // gif LIB OUT.gif [--seconds S] [--scale N] [--frame-ms N]
    TOOL_THUMBNAIL,  // thumbnail LIB OUT.png [--size N]
    TOOL_PALETTE,    // palette LIB OUT [--format F]
    TOOL_RECOLOR,    // recolour LIB PALETTE
    TOOL_HTML,       // html LIB OUT.html [--scale N]
    TOOL_DELETE,     // delete LIB N
    TOOL_MOVE,       // move LIB N M
    TOOL_INSERT,     // insert LIB N PICTURE
    TOOL_REPLACE,    // replace LIB N PICTURE
    TOOL_UNPACK,     // unpack LIB DIR
    TOOL_BUILD,      // build DIR/library.json OUT.tlb (LIB is OUT.tlb)
};

enum RangeDirection { RANGE_FORWARDS = 0, RANGE_BACKWARDS = 1 };

// How the sheet's JSON lists its frames: an array of frames that name their
// file, or an object keyed by file name.
enum SheetFormat { SHEET_ARRAY = 0, SHEET_HASH };

struct ToolArguments {
    ToolCommand command;                      // the subcommand
    bool help;                                // --help: print the subcommand's usage and stop
    bool version;                             // --version: print version_text() and stop
    std::string library_path;                 // LIB
    std::string picture_path;                 // PICTURE or SHEET (new, add)
    std::string directory;                    // DIR (export)
    bool has_cut;                             // --cut given
    int cut_x, cut_y, cut_width, cut_height;  // --cut X,Y,W,H
    bool has_disp;                            // --disp given
    int disp_x, disp_y;                       // --disp X,Y
    bool has_palette_start;                   // --palette-start given (new)
    int palette_start;                        // --palette-start N
    bool has_method;                          // --method given
    int method;                               // --method M
    bool has_grid;                            // --grid given (add)
    int grid_width, grid_height;              // --grid W,H
    bool skip_empty;                          // --skip-empty (add --grid)
    int picture_frame;                        // --frame K (new, add); 0 when not given
    bool all_frames;                          // --all-frames (new, add)
    int frame_number;                         // copy, delete, move, insert, replace: 1-based N
    int position;                             // move: 1-based M
    std::string sources_path;                 // build: DIR/library.json
    int range_index;                          // cycle: 0 (A) to 11 (L)
    bool range_off;                           // cycle LETTER off
    int first_color, length, period;          // cycle LETTER FIRST LENGTH PERIOD
    RangeDirection direction;                 // forwards (default) or backwards
    bool raw;                                 // export --raw
    std::string output_path;                  // OUT.gif (gif)
    bool has_seconds;                         // --seconds given (gif)
    int centiseconds;                         // --seconds S, in hundredths
    int scale;                                // --scale N (gif, html); 0 when not given
    int frame_ms;                             // --frame-ms N (gif): the preview's pace; 0 when not given
    int size;                                 // --size N (thumbnail); 0 when not given
    std::string palette_path;                 // --palette FILE (new), PALETTE (recolour)
    PaletteFormat palette_format;             // palette: --format F, else OUT's extension (hex for -)
    bool json;                                // --json (info, check)
    bool sheet;                               // --sheet (export): one sheet and its JSON instead of frames
    bool has_sheet_format;                    // --sheet-format given
    SheetFormat sheet_format;                 // --sheet-format array|hash (export --sheet)
    bool opaque;                              // --opaque (export): no tRNS
    bool exact;                               // --exact (new, add, recolour): refuse any frame that loses pixels
};

// Exit statuses: done; a refusal, a file that cannot be used or a fault that
// check found; a bad command line.
constexpr int EXIT_DONE = 0;
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;

// Reads the words after the program name. On a bad command line returns false
// and sets `error` to "WORD: reason" (WORD the subcommand or the word at fault).
bool parse_arguments(std::span<const std::string_view> words, ToolArguments& arguments, std::string& error);

// The usage text of a subcommand (TOOL_NONE: the overview); static storage.
const char* usage_text(ToolCommand command);

// "tlbtool VERSION" and a newline; static storage.
const char* version_text();

// Runs parsed arguments from the start-up state; prints results on `out` and
// one line "tlbtool: FILE: reason" per error on `err`. Returns the exit status.
// A command that changes LIB holds its lock (lock_file) for the whole run and
// fails when another writer keeps it for LIBRARY_LOCK_WAIT_MS.
int run_tool(const ToolArguments& arguments, FILE* out, FILE* err);

// The whole program: parse, run, exit status (EXIT_DONE, EXIT_REFUSED or
// EXIT_USAGE). A run that ends done but lost some of its output on out fails
// with one line; one that lost some of err fails silently (nothing is left
// to tell it on).
int tool_main(int argc, char** argv, FILE* out, FILE* err);

// [SECTION] Messages

// What a run reports, as facts; failure_line words it. A new kind of message
// is one entry here and one case in messages.cpp.
enum ToolProblem {
    PROBLEM_CORE = 0,             // result: a refusal of the core's
    PROBLEM_METHOD_FOR_NEW,       // --method with new other than 16, 18 or 21
    PROBLEM_METHOD_FOR_ADD,       // --method with add other than 23 or 21
    PROBLEM_LIBRARY_IS_PICTURE,   // new LIB PICTURE naming one file twice
    PROBLEM_PICTURE_IS_TERMINAL,  // - for the picture with a terminal on standard input
    PROBLEM_TOO_MANY_FRAMES,      // --all-frames: value frames would make second_value
    PROBLEM_SHEET_TOO_SMALL,      // the sheet holds no whole cell of the grid
    PROBLEM_SHEET_EMPTY,          // --skip-empty left no cell
    PROBLEM_NO_WINDOW_SIZE,       // add without --cut to a library whose frame 1 has no picture
    PROBLEM_NO_SUCH_FRAME,        // copy N: value N, second_value the frame count
    PROBLEM_NOT_A_DIRECTORY,      // export DIR names something else
    PROBLEM_DIRECTORY_NOT_MADE,   // export DIR could not be made: error
    PROBLEM_OUTPUT_IS_LIBRARY,    // the output file named is the library
    PROBLEM_NOTHING_TO_SHOW,      // gif: no frame has pixels
    PROBLEM_NO_FRAMES_TO_SHOW,    // thumbnail: the library has no frames
    PROBLEM_FIRST_FRAME_EMPTY,    // thumbnail: frame 1 has no pixels
    PROBLEM_NO_COLORS_TO_WRITE,   // palette: the library has no colours
    PROBLEM_PALETTE_FAULT,        // a palette file's fault: detail, on line value (0: the file as a whole)
    PROBLEM_GIF_ENCODER,          // giflib failed: detail its message, empty when it gave none
    PROBLEM_PNG_ENCODER,          // libpng failed to encode a picture
    PROBLEM_PALETTE_ENCODER,      // a palette file could not be made
    PROBLEM_NO_PICTURE_TO_WRITE,  // an exported picture without pixels
    PROBLEM_SHEET_TOO_LARGE,      // export --sheet: a sheet of value x second_value pixels
    PROBLEM_NOT_REMOVED,          // a stale exported frame could not be removed: error
    PROBLEM_STANDARD_OUTPUT,      // writing standard output failed: error
    PROBLEM_INTERRUPTED,          // an ending signal came while the output was written; nothing written
    PROBLEM_METHOD_FOR_FIRST,     // --method for frame 1 other than 16, 18 or 21
    PROBLEM_METHOD_FOR_LATER,     // --method for a frame after frame 1 other than 23 or 21
    PROBLEM_NO_PLACE_TO_INSERT,   // insert N: value N, second_value the frame count
    // cycle: no range value (0 = A); bit i of second_value: range i exists; third_value 1: to switch off
    PROBLEM_NO_RANGE_LETTER,
    PROBLEM_SOURCES_FAULT,      // build: library.json or a picture is not as it must be: detail (frame value, 0 none)
    PROBLEM_BASE_WAS_REPLACED,  // build: frame 1's picture is new, and frame value is stored against the old one
    NOTE_UNPACKED_INEXACTLY,    // not a failure: build makes other bytes than LIB (frame value; 0 the header)
    PROBLEM_NOT_EXACT,          // --exact: a frame lost pixels (said before); LIB left as it was
    NOTE_COLUMNS_LEFT_OUT,      // not a failure: a window value wide loses its last second_value columns
    NOTE_FRAME_CHANGED,         // not a failure: changes, what storing a frame changed of its picture
    // not a failure: a palette picture read by its value colours, from entry second_value (-1: Add mapped it)
    NOTE_READ_BY_COLORS,
    NOTE_COLORS_LEFT_OUT,  // not a failure: recolour takes value colours of the palette's second_value
    // not a failure: --seconds shows value of second_value frames; a pass takes third_value hundredths
    NOTE_FRAMES_LEFT_OUT,
};

struct ToolFailure {
    ToolProblem problem = PROBLEM_CORE;
    std::string file;                 // what the line names: a path, an option ("--method"), "standard input"
    CoreResult result;                // PROBLEM_CORE: the core's result
    int value = 0, second_value = 0;  // the numbers the problem speaks of
    int third_value = 0;              // a third one, when it speaks of three
    int error = 0;                    // errno of the call that failed; 0 when none did
    std::string detail;               // a library's or a file reader's own words (giflib, a palette's fault)
    FrameChanges changes;             // NOTE_FRAME_CHANGED: what the frame lost
};

// A message about file: from a core result, or one of tlbtool's own.
ToolFailure core_failure(const std::string& file, const CoreResult& result);
ToolFailure tool_failure(ToolProblem problem, const std::string& file, int value = 0, int second_value = 0);

// The one line tlbtool prints for failure: "tlbtool: FILE: reason\n".
std::string failure_line(const ToolFailure& failure);

// [SECTION] Steps the subcommands share (tlbtool.cpp)

// Prints failure_line(failure) on err; returns EXIT_REFUSED.
int report(FILE* err, const ToolFailure& failure);
// Reuse of LIB into work; false after its line on err.
bool reuse(Workspace& work, const ToolArguments& arguments, FILE* err);
// Save of work's library as LIB: 0, or EXIT_REFUSED after its line.
int save(Workspace& work, const ToolArguments& arguments, FILE* err);
// PICTURE's bytes (- reads standard input); false after its line.
bool read_picture(const ToolArguments& arguments, std::vector<uint8_t>& bytes, FILE* err);
// PICTURE's frames from --frame K on; false after its line.
bool open_frames(const ToolArguments& arguments, const std::vector<uint8_t>& bytes, int frames_before,
                 PictureFrames& frames, FILE* err);
// The dialog's values: what it offers, with what the command line typed over it.
FrameValues typed_values(const FrameValues& offered, const ToolArguments& arguments);
// The note when values' window loses its last columns.
void note_columns_left_out(const Workspace& work, const FrameValues& values, const ToolArguments& arguments, FILE* err);
// The line for a frame that does not show its picture exactly; with --exact false, after the refusal.
bool frame_kept(const Workspace& work, const ToolArguments& arguments, FILE* err);
// The line when a palette picture was read by its colours.
void note_read_by_colors(const Workspace& work, const ToolArguments& arguments, FILE* err);
// The folder at path, made when missing; false with failure set when it
// cannot be made or something else is there.
bool make_directory(const std::string& path, ToolFailure& failure);
// A refusal while PICTURE is cut into LIB, naming the file it concerns; returns EXIT_REFUSED.
int report_cut(FILE* err, const ToolArguments& arguments, const CoreResult& result);

// [SECTION] Frame commands and sources (frames.cpp, unpack.cpp)

int run_delete(Workspace& work, const ToolArguments& arguments, FILE* err);
int run_move(Workspace& work, const ToolArguments& arguments, FILE* err);
int run_insert(Workspace& work, const ToolArguments& arguments, FILE* err);  // also replace
int run_unpack(Workspace& work, const ToolArguments& arguments, FILE* err);
int run_build(Workspace& work, const ToolArguments& arguments, FILE* err);

// One file of a library's sources, by its name in them.
struct SourceFile {
    std::string name;            // "library.json", "frame-001.png", ...
    std::vector<uint8_t> bytes;  // its bytes, owned
};

// Reads a file of the sources by the name library.json gives it; false with
// failure set (naming it) when it cannot.
struct SourceReader {
    bool (*read)(void* context, const std::string& name, std::vector<uint8_t>& bytes, ToolFailure& failure);
    void* context;
};

// The sources of library (as Reuse leaves it): library.json's text (keys
// sorted, a frame a line) and a palette PNG of every stored frame's own
// pixels by their stored values, index 0 marked transparent in frames that
// draw it so. exact is false when building them makes bytes other than
// file (then inexact_frame is the first frame that differs, 0 for the rest
// of the file).
void unpack_sources(const TileLibrary& library, std::span<const uint8_t> file, std::vector<SourceFile>& sources,
                    bool& exact, int& inexact_frame);

// The library library.json's text describes, into work (as Reuse of its file
// leaves it): every stored frame from its picture's stored values, and a
// frame whose picture is not the one unpack wrote replaced from it as
// replace does. False with failure set.
bool build_from_sources(const std::string& json_text, SourceReader reader, Workspace& work, ToolFailure& failure);

// [SECTION] info

// The `info` text of library (header, info, colours, ranges, one listing line
// per frame); `name` heads it. Returns a new string.
std::string format_info(const TileLibrary& library, const std::string& name);

// The same as a JSON object (keys in tlbtool(1)), two spaces an indent, ending
// with a newline.
std::string format_info_json(const TileLibrary& library, const std::string& name);

// What `check --json` prints for the faults of the library file `name`.
std::string format_check_json(const std::string& name, const std::vector<LibraryFault>& faults);

// [SECTION] Sprite sheets

struct SheetGrid {
    int columns, rows;            // whole cells across and down
    int cell_width, cell_height;  // size of one cell
};

struct SheetCell {
    int x, y;  // picture column and row of the cell's top-left pixel
};

// The whole W x H cells of a picture; a partial cell at the right or bottom
// edge is left out. No cells (0 x 0) for sizes below 1.
SheetGrid sheet_grid(int picture_width, int picture_height, int cell_width, int cell_height);

// Cell index (0 .. columns x rows - 1) of the grid, left to right, top to bottom.
SheetCell sheet_cell(const SheetGrid& grid, int64_t index);

struct HotSpot {
    int x, y;  // picture column and row of the point drawn at the origin
};

// [SECTION] Export

struct IndexedImage {
    int width, height;            // at least 1 x 1
    std::vector<uint8_t> pixels;  // width x height indexes, row-major
};

// Draws frame over canvas with the frame's top-left at (left, top), clipped;
// with transparent, pixels of value 0 are skipped, as the preview's
// transparent copy does for methods above METHOD_MAPPED.
void draw_frame_over(IndexedImage& canvas, const IndexedImage& frame, int left, int top, bool transparent);

// The 256 hardware colours an exported frame uses: library colour k at
// palette_start + k, every other entry black.
std::array<RgbTriple, 256> export_palette(const TileLibrary& library);

// Frame `index` of library as `export` writes it: raw the decoded frame alone;
// otherwise as the in-place preview shows it, a frame other than the first
// drawn over the base at its hot spot (a strip library's frames, as settings
// tell, stand alone). A frame with no pixels gives one pixel of index 0.
IndexedImage export_image(const TileLibrary& library, const FrameSettings& settings, int index, bool raw);

// Where the hot spot of export_image's picture lies in it: the base's for a
// frame drawn over the base, else the frame's own (a reference's, the frame
// it shows).
HotSpot export_hot_spot(const TileLibrary& library, const FrameSettings& settings, int index, bool raw);

// [SECTION] Sheets out

// One sheet of several pictures: a grid of equal cells, as near square as
// whole cells allow, the cells as large as the largest picture.
struct SheetLayout {
    SheetGrid grid;     // columns x rows of cell_width x cell_height
    int width, height;  // the sheet's size
};

// The layout for frames (at least one): ceil(sqrt(count)) columns.
SheetLayout sheet_layout(std::span<const IndexedImage> frames);

// frames in layout's cells in reading order, each at its cell's top-left,
// the rest index 0. False, with failure set (PROBLEM_SHEET_TOO_LARGE; its
// file left empty), beyond MAX_PICTURE_PIXELS (the sheet could not be read back).
bool compose_sheet(std::span<const IndexedImage> frames, const SheetLayout& layout, IndexedImage& sheet,
                   ToolFailure& failure);

// Where an exported picture's pixels sit in the frame's whole box, as the
// sheet's JSON tells it: the box is what the frame shows in place (the base
// and the frame together, or the frame alone in a strip), the pixels the
// decoded frame for --raw, the whole box otherwise.
struct SourceBox {
    int box_width, box_height;  // sourceSize
    int x, y;                   // spriteSourceSize's place of the picture in the box
    HotSpot hot_spot;           // the hot spot in the box
};

// The box of export_image's picture of frame index.
SourceBox export_source_box(const TileLibrary& library, const FrameSettings& settings, int index, bool raw);

// The sheet's layout as sprite-sheet importers read it: "frames" (filename,
// frame, rotated, trimmed, spriteSourceSize, sourceSize, pivot, hotspot,
// duration in ms), an array or keyed by filename, and "meta" (app, version,
// image, format, size, scale). trimmed is true where the picture is not its
// whole box; pivot and hotspot are in the box.
std::string sheet_json(std::span<const IndexedImage> frames, std::span<const SourceBox> boxes,
                       const SheetLayout& layout, const std::string& image_name, SheetFormat format);

// The bytes of an 8-bit palette PNG of image; `transparent_zero` adds tRNS
// making index 0 transparent. False when libpng fails.
bool encode_indexed_png(const IndexedImage& image, const std::array<RgbTriple, 256>& palette, bool transparent_zero,
                        std::vector<uint8_t>& bytes);

// The one way a command writes what it makes. Writes bytes to the output
// the user named: "-" is out (standard output), written and flushed with its
// error flag checked, so that nothing lost before passes unseen; anything
// else a file written as Save writes a library. False on failure, with
// failure naming the output ("standard output" for -).
bool write_output(const std::string& path, std::span<const uint8_t> bytes, FILE* out, ToolFailure& failure);

// The same for text (info's lines, check's faults, a usage).
bool write_output(const std::string& path, std::string_view text, FILE* out, ToolFailure& failure);

// Flushes out (standard output) and checks its error flag. False, with
// failure set (PROBLEM_STANDARD_OUTPUT, errno when a call gave one), when
// anything written to it was lost.
bool flush_standard_output(FILE* out, ToolFailure& failure);

// The files of one export, written as one: each output staged into the set
// takes its name only when commit_outputs finds them all complete, so that a
// failure leaves the folder as it was. False on failure, with failure
// naming the file.
bool stage_output(FileSet& outputs, const std::string& path, std::span<const uint8_t> bytes, ToolFailure& failure);
bool commit_outputs(FileSet& outputs, ToolFailure& failure);

// Stages the PNG of image as `path` into outputs. False on failure, with
// `failure` set; nothing of the set has taken its name then.
bool write_indexed_png(FileSet& outputs, const std::string& path, const IndexedImage& image,
                       const std::array<RgbTriple, 256>& palette, bool transparent_zero, ToolFailure& failure);

// [SECTION] Thumbnails

constexpr int DEFAULT_THUMBNAIL_SIZE = 128;  // what a file manager asks for most
constexpr int MAX_THUMBNAIL_SIZE = 4096;

// The whole number a picture of width x height is enlarged by (positive) or
// reduced by (negative: every block of that many pixels a side becomes one)
// so that it is as large as fits in size x size.
int thumbnail_factor(int width, int height, int size);

// image enlarged or reduced by thumbnail_factor; a reduced pixel takes the
// colour at the middle of its block.
IndexedImage fit_thumbnail(const IndexedImage& image, int size);

// Frame 1 of library as Reuse shows it (decoded, a reference followed) fitted
// into size x size. False, with failure set (PROBLEM_NO_FRAMES_TO_SHOW,
// PROBLEM_FIRST_FRAME_EMPTY; its file left empty), when the library has no
// frames or frame 1 no pixels.
bool thumbnail_image(const TileLibrary& library, int size, IndexedImage& image, ToolFailure& failure);

// [SECTION] Animated GIF

constexpr int MAX_GIF_CENTISECONDS = 60000;  // ten minutes

struct GifOptions {
    int centiseconds;  // how long the GIF plays; 0 for one pass
    int pace;          // timer events between two preview steps (the editor's: PREVIEW_PACE)
    int scale;         // each pixel as scale x scale pixels
};

// What a GIF holds, found while it is made.
struct GifPlay {
    int centiseconds;  // how long it plays
    int frames_shown;  // the library's frames it shows
    // one pass: until every frame has shown and the preview is back at its loop start, at least the frames
    // times the pace, at most MAX_GIF_CENTISECONDS
    int pass_centiseconds;
};

// Where bytes go as they are made; write returns false to stop.
struct ByteSink {
    bool (*write)(void* context, std::span<const uint8_t> bytes);
    void* context;
};

// The timer events between preview steps for --frame-ms (0: the editor's pace).
int gif_pace(int frame_ms);

// The part of the frame area that frames have drawn over; inclusive corners,
// empty while x2 < x1.
struct PlayedArea {
    int x1 = SCREEN_WIDTH, y1 = SCREEN_HEIGHT, x2 = -1, y2 = -1;
    bool empty() const
    {
        return x2 < x1 || y2 < y1;
    }
    void add(int left, int top, int right, int bottom);  // grows to take in the rectangle
};

// The frame area and hardware colours as the editor holds them while it
// waits, played by tlbtool gif: what Reuse draws, then event after event.
struct PreviewPlayer {
    const TileLibrary& library;     // played, not owned
    const FrameSettings& settings;  // its independent_frames, not owned
    int pace;                       // timer events between two preview steps
    IndexedImage screen{SCREEN_WIDTH, SCREEN_HEIGHT,
                        std::vector<uint8_t>(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0)};
    std::array<RgbTriple, MAX_COLORS> working{};  // entry k is hardware colour palette_start + k
    PreviewState state{};                         // the preview's place
    int16_t events = 0;                           // the editor's wrapping count, which the cycle periods divide
    int event = 0;                                // events since the start
    TimerStep done{};                             // what the last event did
    PlayedArea covered;                           // what the frames have drawn over so far
    std::vector<uint8_t> decoded;                 // the frame being drawn
    DecodeScratch buffers;                        // the decoder's
    std::array<bool, MAX_FRAMES> shown{};         // frames shown so far
    int shown_count = 0;
    int last_step = 0;       // event of the last preview step that showed a frame
    int pass_end = 0;        // event at which every frame has shown and the preview is back at its loop start
    bool pass_done = false;  // pass_end is known
};

// What the editor shows after Reuse: frame 1 on a wiped frame area, the
// library's colours unrotated, the preview to go on with frame 2.
void start_preview_player(PreviewPlayer& player);

// One timer event as the editor's: timer_step with the editor's colours kept
// at the player's pace, then the planned frames drawn. True when it changed a
// colour or drew a frame.
bool preview_player_event(PreviewPlayer& player);

// The library played as the editor's preview plays it, from what Reuse shows,
// at options' pace, for options.centiseconds (one timer event each) or one
// pass: the frame area cropped to what the frames cover, each pixel scale x
// scale, looping for ever; written to sink frame by frame. False, with
// failure set (PROBLEM_NOTHING_TO_SHOW, PROBLEM_GIF_ENCODER or
// PROBLEM_INTERRUPTED with its file left empty, or the sink's own), when no
// frame has pixels, giflib or the sink fails, or an ending signal waits.
bool encode_preview_gif(const TileLibrary& library, const FrameSettings& settings, const GifOptions& options,
                        ByteSink sink, GifPlay& play, ToolFailure& failure);

// encode_preview_gif into path as Save writes (a temporary file beside it,
// renamed over it at the end), or into out for "-". False on failure, with
// failure set and nothing left at path that was not there.
bool write_preview_gif(const std::string& path, FILE* out, const TileLibrary& library, const FrameSettings& settings,
                       const GifOptions& options, GifPlay& play, ToolFailure& failure);

// [SECTION] Web pages

// bytes as base64 (RFC 4648, with padding, no line breaks).
std::string base64_text(std::span<const uint8_t> bytes);

// text for an HTML page: & < > " ' as entities, a byte of no UTF-8
// character as U+FFFD.
std::string html_text(std::string_view text);

// The page that plays the library file `library` (sound, as Reuse reads it),
// titled name, at scale: web/page.html with the web player and the library
// inline, nothing fetched.
std::string html_page(std::span<const uint8_t> library, std::string_view name, int scale);

// tlbtool html: the page of LIB into OUT.html (- standard output), written as
// Save writes a library; a library Reuse refuses makes no page.
int run_html(const ToolArguments& arguments, FILE* out, FILE* err);
