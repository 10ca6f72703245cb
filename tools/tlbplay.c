/* tlbplay: plays a tile library in a window the way the editor's preview does:
   a frame every 128th timer event, in place over the first frame or as a
   strip of stand-alone frames, while the library's colours cycle on every
   timer event. Built on reader/tlb.h and Allegro 4 alone.

       tlbplay LIB [--scale N]
       tlbplay --help

   q or Escape quits. */
#define _POSIX_C_SOURCE 200809L
#include <allegro.h>
#ifdef ALLEGRO_WITH_XWINDOWS
#include <xalleg.h>
#endif
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define TLB_IMPLEMENTATION
#include "reader/tlb.h"

#define CANVAS_W 640
#define CANVAS_H 480
#define MAX_SCALE 4
#define ORIGIN_X 24 /* where the editor puts a frame's hot spot */
#define ORIGIN_Y 28
#define AREA_TOP 12    /* no frame starts above the frame area */
#define SECOND_ROW 88  /* a strip's second row lies this much lower */
#define STRIP_WRAP 432 /* a strip wraps once its next position passes this */
#define TIMER_MS 10    /* the editor's timer events come 10 ms apart */
#define STEP_EVERY 128 /* the preview steps on every 128th timer event */
#define LOOP_START 1   /* files keep no loop start; the editor reads them with 1 */

/* The preview's place in the library, as the editor keeps it. */
typedef struct Preview {
    const tlb_library* lib;
    BITMAP* canvas;  /* the 640 x 480 screen the frames are drawn on */
    int independent; /* frames are stand-alone pictures laid out as a strip */
    int strip_x;     /* where the strip's next frame goes; -1 once it is complete */
    int second_row;  /* the strip has wrapped */
    int next_frame;  /* what the next step shows */
} Preview;

static volatile int pending_events; /* timer events not yet handled */
static volatile int close_requested;

static void timer_event(void)
{
    pending_events++;
}
END_OF_FUNCTION(timer_event)

static void window_closed(void)
{
    close_requested = 1;
}

/* Draws frame index at the editor's place for it and moves the strip on. */
static void show_frame(Preview* preview, int index)
{
    tlb_frame frame;
    int top, left, pitch = preview->canvas->line[1] - preview->canvas->line[0];
    if (tlb_frame_info(preview->lib, index, &frame) != 0)
        return;
    if (preview->strip_x > STRIP_WRAP) {
        preview->strip_x = 0;
        preview->second_row = 1;
    }
    top = ORIGIN_Y - frame.y_disp < AREA_TOP ? AREA_TOP : ORIGIN_Y - frame.y_disp;
    top += preview->second_row ? SECOND_ROW : 0;
    left = ORIGIN_X + preview->strip_x - frame.x_disp;
    /* frames of method 23 show what lies under their 0 pixels */
    tlb_draw(preview->lib, index, preview->canvas->line[0], CANVAS_W, CANVAS_H, pitch, left + frame.x_disp,
             top + frame.y_disp, frame.method == TLB_METHOD_DELTA);

    if (preview->independent &&
        (frame.method == TLB_METHOD_PLANAR || frame.method == TLB_METHOD_MAPPED || frame.method == TLB_METHOD_DELTA)) {
        if (index == tlb_frame_count(preview->lib) - 1) {
            preview->strip_x = -1;
            preview->second_row = 0;
        } else {
            preview->strip_x += frame.width;
        }
    }
}

/* In place: frame 1, frame 2, then each later frame over frame 1, then back
   to the loop start. As a strip: the next frame, until the last is drawn.
   Returns 0 when nothing was drawn. */
static int preview_step(Preview* preview)
{
    int count = tlb_frame_count(preview->lib);
    int loop_frame = LOOP_START - 1 < count ? LOOP_START - 1 : count - 1;
    if (count <= 1 || preview->strip_x < 0)
        return 0;
    if (preview->next_frame > 1 && !preview->independent)
        show_frame(preview, 0);
    show_frame(preview, preview->next_frame);
    if (++preview->next_frame >= count)
        preview->next_frame = loop_frame;
    return 1;
}

/* Starts as the editor does on reading a library: frame 1 drawn, frame 2 next. */
static void start_preview(Preview* preview, const tlb_library* lib, BITMAP* canvas)
{
    tlb_frame first;
    memset(preview, 0, sizeof *preview);
    preview->lib = lib;
    preview->canvas = canvas;
    /* a frame 1 stored as a reference counts with its own method, 25 */
    if (tlb_frame_info(lib, 0, &first) == 0)
        preview->independent = first.method > 20 || first.shown != 0;
    show_frame(preview, 0);
    preview->next_frame = 1;
}

/* The 8-bit colours to Allegro's 6-bit palette. */
static void show_colors(unsigned char colors[256][3])
{
    PALETTE palette;
    int i;
    for (i = 0; i < 256; ++i) {
        palette[i].r = colors[i][0] >> 2;
        palette[i].g = colors[i][1] >> 2;
        palette[i].b = colors[i][2] >> 2;
    }
    set_palette(palette);
}

/* Only a regular file this long or shorter is read, as tlbtool reads: more
   than any library can hold, far less than would strain the machine. */
#define MAX_LIBRARY_BYTES (256L << 20)

/* The whole regular file in a new buffer; NULL when it cannot be read, with
 *why "not a file" or "larger than 256 MiB" when that is the reason. */
static unsigned char* read_file(const char* path, size_t* size, const char** why)
{
    struct stat status;
    unsigned char* bytes = NULL;
    ssize_t got = 1;
    /* not held up by a pipe that nobody writes */
    int descriptor = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    *size = 0;
    *why = "";
    if (descriptor < 0)
        return NULL;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        *why = "not a file";
    else if (status.st_size > MAX_LIBRARY_BYTES)
        *why = "larger than 256 MiB";
    else
        bytes = malloc(status.st_size > 0 ? (size_t)status.st_size : 1);
    /* a file that shrank is read as far as it goes; one that grew, to its first length */
    while (bytes && *size < (size_t)status.st_size && got != 0) {
        got = read(descriptor, bytes + *size, (size_t)status.st_size - *size);
        if (got < 0 && errno != EINTR) {
            free(bytes);
            bytes = NULL;
        } else if (got > 0) {
            *size += (size_t)got;
        }
    }
    close(descriptor);
    return bytes;
}

/* What the X library says on standard error when a display refuses (the
   server's words) is caught while the player starts, so that its one line
   can say why; when all is well it is passed on. */
typedef struct CaughtErrors {
    int saved;      /* the real standard error; -1 when nothing is caught */
    int reading;    /* the pipe's end the caught words are read from */
    char text[256]; /* the first line caught, once released */
} CaughtErrors;

static void catch_errors(CaughtErrors* caught)
{
    int ends[2];
    caught->saved = -1;
    caught->text[0] = '\0';
    fflush(stderr);
    if (pipe(ends) != 0)
        return;
    /* never held up: words past what the pipe holds are lost, not waited on */
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    caught->saved = dup(STDERR_FILENO);
    if (caught->saved < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
        if (caught->saved >= 0)
            close(caught->saved);
        caught->saved = -1;
        close(ends[0]);
    } else {
        caught->reading = ends[0];
    }
    close(ends[1]);
}

/* Gives standard error back; what was caught is written to it when
   pass_on, and its first line that is not blank kept in text. */
static void release_errors(CaughtErrors* caught, int pass_on)
{
    char words[4096];
    size_t length = 0, start = 0, end;
    ssize_t got;
    if (caught->saved < 0)
        return;
    fflush(stderr);
    dup2(caught->saved, STDERR_FILENO);
    close(caught->saved);
    caught->saved = -1;
    while (length < sizeof words && (got = read(caught->reading, words + length, sizeof words - length)) > 0)
        length += (size_t)got;
    close(caught->reading);
    if (pass_on && length > 0)
        fwrite(words, 1, length, stderr);
    while (start < length && (words[start] == '\n' || words[start] == '\r' || words[start] == ' '))
        ++start;
    for (end = start; end < length && words[end] != '\n' && words[end] != '\r'; ++end)
        ;
    if (end - start >= sizeof caught->text)
        end = start + sizeof caught->text - 1;
    memcpy(caught->text, words + start, end - start);
    caught->text[end - start] = '\0';
}

/* Ends a start-up that failed at `what`, in one line with the reason:
   Allegro's, else the X library's own words, else what the display
   setting tells. Returns NULL, for open_window. */
static BITMAP* start_failed(CaughtErrors* caught, const char* what, int installed)
{
    char reason[256];
    const char* display = getenv("DISPLAY");
    snprintf(reason, sizeof reason, "%s", allegro_error);
    release_errors(caught, 0);
    if (!reason[0] && caught->text[0])
        snprintf(reason, sizeof reason, "%s", caught->text);
    if (!reason[0] && (!display || !display[0]))
        snprintf(reason, sizeof reason, "DISPLAY is not set");
    else if (!reason[0])
        snprintf(reason, sizeof reason, "cannot connect to the display %s", display);
    if (installed)
        allegro_exit();
    fprintf(stderr, "tlbplay: %s: %s\n", what, reason);
    return NULL;
}

#define USAGE_LINE "usage: tlbplay LIB [--scale N]   (N from 1 to %d)\n"

/* What --help prints. */
static void print_help(void)
{
    printf(USAGE_LINE, MAX_SCALE);
    printf("Plays a tile library (*.tlb) in a 640x480 window as the editor's preview\n"
           "does: a frame every 128th timer event (a timer event is 10 ms), in place over\n"
           "the first frame or as a strip, while the library's colours cycle.\n"
           "\n"
           "  --scale N  draw every pixel as an N x N block, N from 1 to %d (default 1)\n"
           "  --help     print this text and exit\n"
           "\n"
           "q, Escape or closing the window quits. Exit status: 0 when quit, 1 when the\n"
           "library cannot be read or no window opens, 2 for a bad command line.\n",
           MAX_SCALE);
}

/* LIB and --scale N, in either order, or --help alone (*help set); 0 when
   they are not that. */
static int parse_arguments(int argc, char** argv, const char** path, int* scale, int* help)
{
    int i;
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        *help = 1;
        return 1;
    }
    for (i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            char* end;
            long value = strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 1 || value > MAX_SCALE)
                return 0;
            *scale = value;
        } else if (argv[i][0] != '-' && argv[i][0] != '\0' && !*path) {
            *path = argv[i];
        } else {
            return 0;
        }
    }
    return *path != NULL;
}

/* "tlbplay - NAME" with the library's file name, without its folders. */
static const char* window_title(const char* path)
{
    static char title[256];
    const char* slash = strrchr(path, '/');
    snprintf(title, sizeof title, "tlbplay - %s", slash ? slash + 1 : path);
    return title;
}

/* Starts Allegro and opens the window, the timer events counting; every
   step is checked, since a call after one that failed would use what was
   never made. The frame area to draw on, or NULL after one line on
   standard error. */
static BITMAP* open_window(const char* path, int scale)
{
    CaughtErrors caught;
    BITMAP* canvas;
    char what[64];
#ifdef ALLEGRO_WITH_XWINDOWS
    /* the window's class, so that task bars match it to its launcher */
    xwin_set_window_name("tlbplay", "tlbplay");
#endif
    catch_errors(&caught);
    if (allegro_init() != 0)
        return start_failed(&caught, "cannot start the graphics library (is an X display available?)", 0);
    if (install_keyboard() != 0)
        return start_failed(&caught, "cannot use the keyboard", 1);
    if (install_timer() != 0)
        return start_failed(&caught, "cannot start the timer", 1);
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, CANVAS_W * scale, CANVAS_H * scale, 0, 0) != 0) {
        snprintf(what, sizeof what, "no %dx%d window", CANVAS_W * scale, CANVAS_H * scale);
        return start_failed(&caught, what, 1);
    }
    set_window_title(window_title(path));
    if (set_close_button_callback(window_closed) != 0)
        return start_failed(&caught, "the window has no close button to quit by", 1);
    canvas = create_bitmap(CANVAS_W, CANVAS_H);
    if (!canvas)
        return start_failed(&caught, "no memory for the frame area", 1);
    clear_to_color(canvas, 0);
    LOCK_VARIABLE(pending_events);
    LOCK_FUNCTION(timer_event);
    if (install_int(timer_event, TIMER_MS) != 0) {
        destroy_bitmap(canvas);
        return start_failed(&caught, "cannot start the timer events", 1);
    }
    release_errors(&caught, 1);
    return canvas;
}

int main(int argc, char** argv)
{
    const char* path = NULL;
    int scale = 1, help = 0, result, event = 0, quit = 0, drawn = 1;
    size_t size;
    unsigned char *bytes, colors[256][3], shown[256][3];
    const unsigned char* library_colors;
    const char* why;
    int first_color, color_count;
    tlb_library lib;
    BITMAP* canvas;
    Preview preview;

    if (!parse_arguments(argc, argv, &path, &scale, &help)) {
        fprintf(stderr, USAGE_LINE, MAX_SCALE);
        return 2;
    }
    if (help) {
        print_help();
        return 0;
    }
    bytes = read_file(path, &size, &why);
    if (!bytes) {
        if (why[0])
            fprintf(stderr, "tlbplay: %s: cannot be read (%s)\n", path, why);
        else
            fprintf(stderr, "tlbplay: %s: cannot be read\n", path);
        return 1;
    }
    result = tlb_open(&lib, bytes, size);
    if (result != 0) {
        fprintf(stderr, "tlbplay: %s: %s\n", path, tlb_error_text(result));
        return 1;
    }

    canvas = open_window(path, scale);
    if (!canvas) {
        free(bytes);
        return 1;
    }

    memset(colors, 0, sizeof colors);
    tlb_colors(&lib, &first_color, &color_count, &library_colors);
    memcpy(colors[first_color], library_colors, 3 * color_count);
    show_colors(colors);
    memcpy(shown, colors, sizeof shown);
    start_preview(&preview, &lib, canvas);

    while (!quit && !close_requested) {
        for (; pending_events > 0; pending_events--) {
            event = (event + 1) & 0xFFFF; /* the editor's counter is 16 bits wide */
            tlb_cycle_tick(&lib, colors, event);
            if (event % STEP_EVERY == 0)
                drawn |= preview_step(&preview);
        }
        if (memcmp(shown, colors, sizeof shown) != 0) {
            show_colors(colors);
            memcpy(shown, colors, sizeof shown);
        }
        if (drawn)
            stretch_blit(canvas, screen, 0, 0, CANVAS_W, CANVAS_H, 0, 0, CANVAS_W * scale, CANVAS_H * scale);
        drawn = 0;
        while (keypressed()) {
            int key = readkey();
            quit |= (key & 0xFF) == 'q' || key >> 8 == KEY_ESC;
        }
        rest(TIMER_MS);
    }
    destroy_bitmap(canvas);
    free(bytes);
    return 0;
}
END_OF_MAIN()
