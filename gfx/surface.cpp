// The surface table, the screen mode, shadow redirection and the layer's
// start-up and shut-down.
#include <allegro.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/internal.h"
#include "gfx/raster.h"
#include "gfx/text.h"

// Keeps the table of drawing slots and ties slot 0 to the library's screen bitmap, slot 1 to a
// shadow buffer of the same size, and the rest to buffers opened on request. Starting installs the
// library, connects to the display unless the start is off-screen, then sets a mode, which opens
// the screen, rebuilds the shadow buffer and resets clips and colours. Redirection copies pixels
// and attributes to the shadow slot and back, with current_surface telling callers where to draw.
// Slot 0 has null pixels, so gx_screen_ready decides whether it can be drawn on.
Surface surfaces[SURFACE_COUNT];
int32_t current_surface = 0;
RasterForm screen_form;
RasterForm shadow_form;

int (*gx_hook_install_resources)() = nullptr;
int (*gx_hook_alert)(int default_button, const char* alert_string) = nullptr;

bool gx_screen_ready = false;

// Guards against a second install and tells the failure and stop paths whether there is a library
// to leave.
static bool allegro_installed = false;
static bool offscreen = false;  // no window: the screen is only drawn on, never shown

// ---------------------------------------------------------------------------
// Slots

Surface* gx_surface(int slot)
{
    if (slot < 0 || slot >= SURFACE_COUNT)
        return nullptr;
    return &surfaces[slot];
}

// Slot 0 has no buffer of its own, so a null pixels pointer there does not mean that it is
// unusable as it does for the other slots.
bool gx_drawable(int slot)
{
    const Surface* surface = gx_surface(slot);
    if (!surface)
        return false;
    if (slot == 0)
        return gx_screen_ready;
    return surface->pixels != nullptr;
}

// Clip rectangles are stored as given and may reach past the surface, so they are cut here at use.
// On a 320 x 200 surface, (-5, 10)-(400, 300) becomes (0, 10)-(319, 199). A clip wholly outside
// gives crossed corners, such as x1 330 with x2 319, which means nothing is inside.
WideRect gx_effective_clip(const Surface& surface)
{
    WideRect clip = {surface.clip_x1, surface.clip_y1, surface.clip_x2, surface.clip_y2};
    if (clip.x1 < 0)
        clip.x1 = 0;
    if (clip.y1 < 0)
        clip.y1 = 0;
    if (clip.x2 > surface.width - 1)
        clip.x2 = surface.width - 1;
    if (clip.y2 > surface.height - 1)
        clip.y2 = surface.height - 1;
    return clip;
}

// Needs width and height set first. Changes just the slot's fields: for slot 0 the library's
// bitmap must be told separately, as gx_set_clip does.
static void set_whole_clip(Surface& surface)
{
    surface.clip_x1 = 0;
    surface.clip_y1 = 0;
    surface.clip_x2 = static_cast<int16_t>(surface.width - 1);
    surface.clip_y2 = static_cast<int16_t>(surface.height - 1);
}

// The fields from width to fill_color, which the shadow screen shares with the screen.
static void copy_size_and_attributes(const Surface& from, Surface& to)
{
    to.width = from.width;
    to.height = from.height;
    to.clip_x1 = from.clip_x1;
    to.clip_y1 = from.clip_y1;
    to.clip_x2 = from.clip_x2;
    to.clip_y2 = from.clip_y2;
    to.mode = from.mode;
    to.font = from.font;
    to.text_color = from.text_color;
    to.text_effects = from.text_effects;
    to.line_color = from.line_color;
    to.fill_color = from.fill_color;
}

// The fields from clip_x1 to fill_color, handed over at shadow redirection.
static void copy_clip_and_attributes(const Surface& from, Surface& to)
{
    // The receiving slot's size is put back after the full copy, so a handover cannot make the
    // size disagree with the buffer.
    int16_t width = to.width, height = to.height;
    copy_size_and_attributes(from, to);
    to.width = width;
    to.height = height;
}

// ---------------------------------------------------------------------------
// The screen bitmap

void gx_screen_set_clip(int x1, int y1, int x2, int y2)
{
    if (!gx_screen_ready)
        return;
    set_clip_rect(gx_canvas, x1, y1, x2, y2);
    // Setting the rectangle does not itself turn clipping on, so it is switched on here.
    set_clip_state(gx_canvas, 1);
}

void gx_screen_clear(int color)
{
    if (!gx_screen_ready)
        return;
    clear_to_color(gx_canvas, color);
    // The library draws into memory, so the whole screen is reported as changed for the next
    // present to show it.
    gx_screen_touched(0, 0, gx_canvas->w - 1, gx_canvas->h - 1);
}

void gx_screen_palette(const PaletteEntry* entries)
{
    static_assert(sizeof(PaletteEntry) == sizeof(RGB), "palette entries are the library's RGB");
    if (!gx_screen_ready)
        return;
    gx_display_colors(entries);
    if (gx_has_display())
        return;
    // Reached when nothing shows the screen: the colours then go to the library's own palette. The
    // cast relies on the size check above.
    RGB* colors = reinterpret_cast<RGB*>(const_cast<PaletteEntry*>(entries));
    set_palette_range(colors, 0, PALETTE_SIZE - 1, FALSE);
}

// The reason is added after a colon when it is not empty. Leaving the library is skipped if it was
// not installed.
[[noreturn]] static void fail_start(const char* what, const char* reason)
{
    if (reason[0])
        std::fprintf(stderr, "morvek: %s: %s\n", what, reason);
    else
        std::fprintf(stderr, "morvek: %s\n", what);
    if (allegro_installed)
        allegro_exit();
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void gx_fail_start(const char* what)
{
    fail_start(what, allegro_installed ? allegro_error : "");
}

// What the X library says on standard error when a display refuses (the
// server's own words) is caught while the display is opened, so that the one line
// of a failed start can give it as the reason; when all is well it is passed on.
struct CaughtErrors {
    int saved = -1;    // the real standard error; -1 when nothing is caught
    int reading = -1;  // the pipe's end the caught words are read from
};

// Points descriptor 2 at a pipe, so words written by any library in the process are caught. On
// failure saved stays -1, which makes release_errors do nothing. Each successful call must be
// paired with release_errors, or standard error stays in the pipe.
static CaughtErrors catch_errors()
{
    CaughtErrors caught;
    int ends[2];
    // Anything already buffered goes to the real standard error before the descriptor is switched.
    std::fflush(stderr);
    if (::pipe(ends) != 0)
        return caught;
    // never held up: words past what the pipe holds are lost, not waited on
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    caught.saved = ::dup(STDERR_FILENO);
    if (caught.saved >= 0 && ::dup2(ends[1], STDERR_FILENO) >= 0) {
        caught.reading = ends[0];
    } else {
        if (caught.saved >= 0)
            ::close(caught.saved);
        caught.saved = -1;
        ::close(ends[0]);
    }
    ::close(ends[1]);
    return caught;
}

// Gives standard error back, writing what was caught to it when pass_on;
// returns the first line caught that is not blank.
static std::string release_errors(CaughtErrors& caught, bool pass_on)
{
    if (caught.saved < 0)
        return "";
    // Buffered words must reach the pipe before the descriptor is restored. Restoring it also
    // closes the pipe's last write end here, so the reads below finish at end of file instead of
    // waiting for more.
    std::fflush(stderr);
    ::dup2(caught.saved, STDERR_FILENO);
    ::close(caught.saved);
    caught.saved = -1;
    std::string words;
    char block[1024];
    ssize_t got;
    while (words.size() < 4096 && (got = ::read(caught.reading, block, sizeof block)) > 0)
        words.append(block, static_cast<size_t>(got));
    ::close(caught.reading);
    if (pass_on)
        std::fwrite(words.data(), 1, words.size(), stderr);
    const size_t start = words.find_first_not_of(" \r\n");
    if (start == std::string::npos)
        return "";
    // Without a line end the count is larger than what remains, and substr then takes everything
    // to the end.
    return words.substr(start, words.find_first_of("\r\n", start) - start);
}

// An off-screen start needs no window, while any other mode setting requires gx_start to have
// installed the library.
static void open_screen(int width, int height)
{
    if (!offscreen && !allegro_installed)
        gx_fail_start("the screen mode was set before gx_start");
    gx_open_screen(width, height, !offscreen);
}

// ---------------------------------------------------------------------------
// Mode setting and shadow redirection

static void set_screen_mode(int mode)
{
    static const int16_t sizes[3][2] = {{320, 200}, {640, 480}, {800, 600}};
    Surface& screen_slot = surfaces[0];
    Surface& shadow_slot = surfaces[1];

    screen_slot.mode = static_cast<int16_t>(mode);
    if (mode >= 0 && mode <= 2) {
        screen_slot.width = sizes[mode][0];
        screen_slot.height = sizes[mode][1];
    } else if (screen_slot.width <= 0 || screen_slot.height <= 0) {
        screen_slot.width = 640;  // no previous size to keep
        screen_slot.height = 480;
    }
    open_screen(screen_slot.width, screen_slot.height);

    // The old shadow buffer goes with the old size. shadow_form borrows this pointer, so it must
    // be refilled below whenever the buffer is replaced.
    std::free(shadow_slot.pixels);
    shadow_slot.pixels =
        static_cast<uint8_t*>(std::calloc(static_cast<size_t>(screen_slot.width) * screen_slot.height, 1));
    if (!shadow_slot.pixels)
        gx_fail_start("no memory for the shadow screen");
    screen_form = {nullptr, screen_slot.width, screen_slot.height};
    shadow_form = {shadow_slot.pixels, screen_slot.width, screen_slot.height};

    // Comes after the screen is opened, because this call also sets the clip of the library's
    // bitmap, which is skipped while no screen exists.
    gx_set_clip(0, 0, nullptr);
    set_whole_clip(shadow_slot);
    screen_slot.text_color = 1;
    screen_slot.line_color = 1;
    screen_slot.fill_color = 0;
    // Gives slot 1 its size as well, which must match the buffer just allocated.
    copy_size_and_attributes(screen_slot, shadow_slot);

    gx_input_for_mode(screen_slot.width, screen_slot.height);
    gx_palette_for_mode(mode);
}

static void copy_whole_screen(const RasterForm& from, const RasterForm& to)
{
    // Corners are inclusive, so a 320 x 200 screen is (0, 0)-(319, 199).
    CornerRect whole = {0, 0, static_cast<int16_t>(screen_form.width - 1),
                        static_cast<int16_t>(screen_form.height - 1)};
    gx_copy_raster(0, COPY_REPLACE, CopyRects{whole, whole}, from, to);
}

void gx_set_mode(int operation, int mode)
{
    if (operation == SHADOW_BEGIN) {
        // A repeated begin is ignored: copying the screen again would overwrite what was drawn on
        // the shadow. An end without a begin is ignored likewise.
        if (current_surface != 0)
            return;
        // The pointer is hidden from here until redirection ends.
        gx_mouse_off();
        current_surface = 1;
        copy_whole_screen(screen_form, shadow_form);
        copy_clip_and_attributes(surfaces[0], surfaces[1]);
    } else if (operation == SHADOW_END) {
        if (current_surface != 1)
            return;
        // Copied before the attributes are handed back, so slot 0's own clip applies to the copy,
        // not one set on the shadow meanwhile.
        copy_whole_screen(shadow_form, screen_form);
        copy_clip_and_attributes(surfaces[1], surfaces[0]);
        // The handover wrote the slot's fields directly, so the library's bitmap still has the old
        // clip until this call.
        gx_screen_set_clip(surfaces[0].clip_x1, surfaces[0].clip_y1, surfaces[0].clip_x2, surfaces[0].clip_y2);
        current_surface = 0;
        gx_mouse_on();
    } else {
        set_screen_mode(mode);
    }
}

void gx_set_title(const char* title)
{
    gx_window_set_title(title);
}

int gx_get_mode()
{
    return surfaces[0].mode;
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

static void start_common(int mode)
{
    gx_clock_start();
    gx_set_mode(SET_SCREEN_MODE, mode);
    gx_input_start();
    if (gx_hook_install_resources)
        gx_hook_install_resources();
    gx_fonts_start();
    gx_set_font(current_surface, 0);
}

// The library draws in memory only. The window, its keys and its pointer
// are the layer's own (x_window.cpp), and the tick is read from the clock, so
// nothing of the library runs beside the program: it has no thread that wakes.
int gx_start(int mode)
{
    gx_ending_prepare();
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        gx_fail_start("cannot start the graphics library");
    allegro_installed = true;
    // characters are typed in the user's locale, as its input method composes them
    std::setlocale(LC_ALL, "");
    // The words are caught just around the connection attempt. On success they are passed on; on
    // failure their first line becomes the reason in the one message printed.
    CaughtErrors caught = catch_errors();
    const bool connected = gx_window_connect();
    const std::string said = release_errors(caught, connected);
    if (!connected)
        fail_start("cannot start the graphics library (is an X display available?)", said.c_str());
    gx_ending_start();
    start_common(mode);
    return 1;
}

int gx_start_offscreen(int mode)
{
    if (!allegro_installed) {
        if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
            return -1;
        allegro_installed = true;
    }
    // Must be set before the mode, since open_screen reads it to decide whether to open a window.
    offscreen = true;
    start_common(mode);
    return 1;
}

void gx_stop()
{
    // The cursor bitmap belongs to the library, so it is destroyed before the library is left.
    gx_input_stop();
    if (allegro_installed)
        allegro_exit();
    gx_end_process();
}

// ---------------------------------------------------------------------------
// Attributes

void gx_set_clip(int slot, int flag, const CornerRect* rect)
{
    Surface* surface = gx_surface(slot);
    if (!surface)
        return;
    // The rectangle is stored unchecked, and gx_effective_clip cuts it to the surface later.
    if (flag && rect) {
        surface->clip_x1 = rect->x1;
        surface->clip_y1 = rect->y1;
        surface->clip_x2 = rect->x2;
        surface->clip_y2 = rect->y2;
    } else {
        set_whole_clip(*surface);
    }
    if (slot == 0)
        gx_screen_set_clip(surface->clip_x1, surface->clip_y1, surface->clip_x2, surface->clip_y2);
}

// The field pointer selects which attribute to store. Values keep their low byte: 300 becomes 44
// and -1 becomes 255. A slot outside the table stores nothing but still returns the masked value.
static int set_byte_attribute(int slot, uint16_t Surface::*field, int value)
{
    Surface* surface = gx_surface(slot);
    if (!surface)
        return value & 0xFF;
    surface->*field = static_cast<uint16_t>(value & 0xFF);
    return surface->*field;
}

int gx_set_text_color(int slot, int color)
{
    return set_byte_attribute(slot, &Surface::text_color, color);
}
int gx_set_text_effects(int slot, int bits)
{
    return set_byte_attribute(slot, &Surface::text_effects, bits);
}
int gx_set_line_color(int slot, int color)
{
    return set_byte_attribute(slot, &Surface::line_color, color);
}
int gx_set_fill_color(int slot, int color)
{
    return set_byte_attribute(slot, &Surface::fill_color, color);
}

// An unregistered number falls back to font 0. The number is checked even when the slot is
// invalid, so the return value is the same either way.
int gx_set_font(int slot, int font_number)
{
    if (font_number < 0 || font_number >= font_count)
        font_number = 0;
    Surface* surface = gx_surface(slot);
    if (surface)
        surface->font = static_cast<int16_t>(font_number);
    return font_number;
}

// ---------------------------------------------------------------------------
// Off-screen surfaces

int gx_open_surface(int* slot, int width, int height)
{
    // Sizes are kept in 16-bit fields, so anything above 32767 is refused before the narrowing
    // casts.
    if (!slot || width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX)
        return -1;
    for (int number = 2; number < SURFACE_COUNT; ++number) {
        Surface& surface = surfaces[number];
        // A non-null buffer is what marks a slot as taken; if the allocation below fails, the
        // pointer stays null and the slot stays free.
        if (surface.pixels)
            continue;
        surface.pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width) * height, 1));
        if (!surface.pixels)
            return -1;
        surface.width = static_cast<int16_t>(width);
        surface.height = static_cast<int16_t>(height);
        set_whole_clip(surface);
        surface.mode = -1;
        surface.text_color = 1;
        surface.line_color = 1;
        surface.fill_color = 0;
        int previous = *slot;
        *slot = number;
        return previous;
    }
    return -1;
}

void gx_close_surface(int slot)
{
    if (slot < 2 || slot >= SURFACE_COUNT)
        return;
    std::free(surfaces[slot].pixels);
    // Marks the slot free for gx_open_surface and makes a second close harmless, as freeing null
    // does nothing.
    surfaces[slot].pixels = nullptr;
}

void gx_clear_surface(int slot)
{
    Surface* surface = gx_surface(slot);
    if (!surface || !gx_drawable(slot))
        return;
    if (slot == 0) {
        // Read before hiding, so a pointer that was already hidden stays hidden afterwards.
        bool was_shown = mouse_shown != 0;
        gx_mouse_off();
        gx_screen_clear(surface->fill_color);
        if (was_shown)
            gx_mouse_on();
        return;
    }
    // Fills the whole buffer whatever the clip rectangle is. One byte is one pixel, and the setter
    // keeps fill_color within a byte.
    std::memset(surface->pixels, surface->fill_color, static_cast<size_t>(surface->width) * surface->height);
}
