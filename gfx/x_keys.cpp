// Keys of the window as the poll reads them: an X key symbol (the one the key
// gives unshifted) and the character it typed become the scan code x 256 +
// character byte that gx_translate_key turns into a key code, and the Shift,
// Ctrl and Alt keys become the held bits of the poll's shift word.
// Ctrl+Alt+End is the way out of a program that no longer answers.
#include <X11/keysym.h>

#include "gfx/input.h"
#include "gfx/internal.h"

namespace {

// The keys whose scan code the translation or the layer looks at.
struct ScanOf {
    unsigned long keysym;
    int scan;
};
constexpr ScanOf SCANS[] = {
    {XK_Escape, SCAN_ESC},  {XK_BackSpace, SCAN_BACKSPACE},
    {XK_Tab, SCAN_TAB},     {XK_Return, SCAN_ENTER},
    {XK_space, SCAN_SPACE}, {XK_Insert, SCAN_INSERT},
    {XK_Delete, SCAN_DEL},  {XK_Home, SCAN_HOME},
    {XK_End, SCAN_END},     {XK_Prior, SCAN_PGUP},
    {XK_Next, SCAN_PGDN},   {XK_Left, SCAN_LEFT},
    {XK_Right, SCAN_RIGHT}, {XK_Up, SCAN_UP},
    {XK_Down, SCAN_DOWN},   {XK_KP_Enter, SCAN_ENTER_PAD},
    {XK_KP_0, SCAN_0_PAD},  {XK_KP_Insert, SCAN_0_PAD},
};

int scan_of(unsigned long keysym)
{
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return SCAN_F1 + static_cast<int>(keysym - XK_F1);
    if (keysym >= XK_a && keysym <= XK_z)
        return SCAN_A + static_cast<int>(keysym - XK_a);
    for (const ScanOf& entry : SCANS)
        if (entry.keysym == keysym)
            return entry.scan;
    return 0;
}

// Shift, Ctrl, Alt, AltGr, the logo, Menu and the lock keys type nothing: they
// only change what the other keys type.
bool types_nothing(unsigned long keysym)
{
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || (keysym >= XK_ISO_Lock && keysym <= XK_ISO_Level5_Lock) ||
           keysym == XK_Mode_switch || keysym == XK_Num_Lock || keysym == XK_Menu || keysym == XK_Scroll_Lock;
}

}  // namespace

int gx_key_value(unsigned long keysym, unsigned long typed, int character, bool alt_held)
{
    if (types_nothing(keysym) || types_nothing(typed))
        return -1;
    // with Alt held a key types no character; a character past the byte's range types '^'
    const int byte = alt_held || character < 0 ? 0 : character <= 0xFF ? character : '^';
    return scan_of(keysym) << 8 | byte;
}

int gx_held_key(unsigned long keysym)
{
    switch (keysym) {
    case XK_Shift_R: return HELD_RIGHT_SHIFT;
    case XK_Shift_L: return HELD_LEFT_SHIFT;
    case XK_Control_L: return HELD_LEFT_CTRL;
    case XK_Control_R: return HELD_RIGHT_CTRL;
    case XK_Alt_L: return HELD_LEFT_ALT;
    default: return 0;
    }
}

int gx_first_character(const char* text, int length)
{
    if (length <= 0)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const int lead = bytes[0];
    int count = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (count < 0 || count >= length)
        return lead;  // not UTF-8: a byte of the locale's own set
    int value = count == 0 ? lead : lead & (0x3F >> count);
    for (int k = 1; k <= count; ++k) {
        if ((bytes[k] & 0xC0) != 0x80)
            return lead;
        value = value << 6 | (bytes[k] & 0x3F);
    }
    return value;
}

bool gx_ending_keys(unsigned long keysym, bool ctrl_held, bool alt_held)
{
    return keysym == XK_End && ctrl_held && alt_held;
}
