// The keyboard as the window reads it: an X key symbol and the character it
// typed to the poll's key code, the Shift, Ctrl and Alt keys held, and typed
// keys waiting for the polls, one a poll, each with its own shift keys.
#include <X11/keysym.h>

#include "gfx_test.h"

namespace {

using KeysTest = GfxTest;

constexpr unsigned long NO_SYMBOL = 0;  // a key or level without a symbol

// What a poll reports for a key, or -1 when the key types nothing.
int code_of(unsigned long keysym, unsigned long typed, int character, bool alt_held)
{
    const int value = gx_key_value(keysym, typed, character, alt_held);
    return value < 0 ? -1 : gx_translate_key(value);
}

// Takes what waits, so a test starts with no key typed and none held.
void drain()
{
    gx_keys_released();
    int value = 0, shift = 0;
    while (gx_take_key(&value, &shift)) {
    }
}

}  // namespace

TEST(Keys, KeySymbolsAndCharactersGiveTheKeyCodes)
{
    struct Case {
        const char* what;
        unsigned long keysym;  // the key's unshifted symbol
        unsigned long typed;   // the symbol it typed with the modifiers held
        int character;         // what the input method made of it
        bool alt;
        int code;
    } cases[] = {
        {"F1", XK_F1, XK_F1, 0, false, 323},
        {"F12", XK_F12, XK_F12, 0, false, 334},
        {"Alt+F1", XK_F1, XK_F1, 0, true, 323},
        {"Up of the cursor block", XK_Up, XK_Up, 0, false, KC_UP},
        {"Left", XK_Left, XK_Left, 0, false, KC_LEFT},
        {"Right", XK_Right, XK_Right, 0, false, KC_RIGHT},
        {"Down", XK_Down, XK_Down, 0, false, KC_DOWN},
        {"Up of the keypad, Num Lock on", XK_KP_Up, XK_KP_8, '8', false, '8'},
        {"Up of the keypad, Num Lock off", XK_KP_Up, XK_KP_Up, 0, false, 0},
        {"Delete", XK_Delete, XK_Delete, 127, false, KC_DELETE},
        {"Delete of the keypad", XK_KP_Delete, XK_KP_Decimal, '.', false, '.'},
        {"Backspace", XK_BackSpace, XK_BackSpace, 8, false, KC_BACKSPACE},
        {"Space", XK_space, XK_space, ' ', false, 32},
        {"Ctrl+Space", XK_space, XK_space, 0, false, 32},
        {"Alt+Space", XK_space, XK_space, ' ', true, 32},
        {"Enter", XK_Return, XK_Return, 13, false, 13},
        {"Ctrl+Enter", XK_Return, XK_Return, 13, false, 13},
        {"Alt+Enter", XK_Return, XK_Return, 13, true, 13},
        {"Enter of the keypad", XK_KP_Enter, XK_KP_Enter, 13, false, 13},
        {"Escape", XK_Escape, XK_Escape, 27, false, 27},
        {"Tab", XK_Tab, XK_Tab, 9, false, 9},
        {"Shift+Tab", XK_Tab, XK_ISO_Left_Tab, 0, false, 0},
        {"a", XK_a, XK_a, 'a', false, 'a'},
        {"Shift+a", XK_a, XK_A, 'A', false, 'A'},
        {"Ctrl+a", XK_a, XK_a, 1, false, 1},
        {"Alt+a", XK_a, XK_a, 'a', true, 0},
        {"Ctrl+2", XK_2, XK_2, 0, false, 0},
        {"a Latin-1 letter", XK_eacute, XK_eacute, 0xE9, false, 0xE9},
        {"a character past Latin-1", XK_EuroSign, XK_EuroSign, 0x20AC, false, '^'},
        {"Insert", XK_Insert, XK_Insert, 0, false, 0},
        {"Home", XK_Home, XK_Home, 0, false, 0},
        {"End", XK_End, XK_End, 0, false, 0},
        {"Page Up", XK_Prior, XK_Prior, 0, false, 0},
        {"Page Down", XK_Next, XK_Next, 0, false, 0},
        {"Print", XK_Print, XK_Print, 0, false, 0},
        {"a key of no symbol the layer knows", XK_Pause, XK_Pause, 0, false, 0},
        {"left Shift", XK_Shift_L, XK_Shift_L, 0, false, -1},
        {"right Ctrl", XK_Control_R, XK_Control_R, 0, false, -1},
        {"left Alt", XK_Alt_L, XK_Meta_L, 0, true, -1},
        {"AltGr", XK_ISO_Level3_Shift, XK_ISO_Level3_Shift, 0, false, -1},
        {"Caps Lock", XK_Caps_Lock, XK_Caps_Lock, 0, false, -1},
        {"Num Lock", XK_Num_Lock, XK_Num_Lock, 0, false, -1},
        {"Scroll Lock", XK_Scroll_Lock, XK_Scroll_Lock, 0, false, -1},
        {"the logo key", XK_Super_L, XK_Super_L, 0, false, -1},
        {"Menu", XK_Menu, XK_Menu, 0, false, -1},
        {"a modifier only on the shifted level", NO_SYMBOL, XK_Hyper_L, 0, false, -1},
        {"a composed character: no key symbol", NO_SYMBOL, XK_eacute, 0xE9, false, 0xE9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(code_of(c.keysym, c.typed, c.character, c.alt), c.code) << c.what;
}

TEST(Keys, FirstCharacterOfTheInputMethodsText)
{
    struct Case {
        const char* text;
        int length;
        int character;
    } cases[] = {
        {"", 0, 0},
        {"a", 1, 'a'},
        {"\0", 1, 0},  // Ctrl+Space, Ctrl+2
        {"\x1a", 1, 26},
        {"\xc3\xa9", 2, 0xE9},
        {"\xe2\x82\xac", 3, 0x20AC},
        {"\xf0\x9f\x98\x80", 4, 0x1F600},
        {"ab", 2, 'a'},
        {"\xe9", 1, 0xE9},      // a Latin-1 byte, not UTF-8
        {"\xe2\x82", 2, 0xE2},  // cut short
        {"\xc3\x28", 2, 0xC3},  // no continuation byte
        {"\x80", 1, 0x80},      // a continuation byte first
    };
    for (const Case& c : cases)
        EXPECT_EQ(gx_first_character(c.text, c.length), c.character) << c.length << " bytes";
}

TEST(Keys, HeldKeysByTheirSymbols)
{
    EXPECT_EQ(gx_held_key(XK_Shift_R), HELD_RIGHT_SHIFT);
    EXPECT_EQ(gx_held_key(XK_Shift_L), HELD_LEFT_SHIFT);
    EXPECT_EQ(gx_held_key(XK_Control_L), HELD_LEFT_CTRL);
    EXPECT_EQ(gx_held_key(XK_Control_R), HELD_RIGHT_CTRL);
    EXPECT_EQ(gx_held_key(XK_Alt_L), HELD_LEFT_ALT);
    EXPECT_EQ(gx_held_key(XK_Alt_R), 0) << "the right Alt is AltGr";
    EXPECT_EQ(gx_held_key(XK_ISO_Level3_Shift), 0);
    EXPECT_EQ(gx_held_key(XK_a), 0);
}

TEST(Keys, CtrlAltEndAsksToEnd)
{
    EXPECT_TRUE(gx_ending_keys(XK_End, true, true));
    EXPECT_FALSE(gx_ending_keys(XK_End, true, false));
    EXPECT_FALSE(gx_ending_keys(XK_End, false, true));
    EXPECT_FALSE(gx_ending_keys(XK_KP_End, true, true)) << "the keypad's End is a digit key";
    EXPECT_FALSE(gx_ending_keys(XK_Delete, true, true));
}

TEST_F(KeysTest, EachKeyComesWithTheShiftKeysHeldWhenItWasTyped)
{
    drain();
    // Ctrl+Enter typed and let go, then Shift+a, before the next poll
    gx_key_held(HELD_LEFT_CTRL, true);
    gx_key_typed(SCAN_ENTER << 8 | 13);
    gx_key_held(HELD_LEFT_CTRL, false);
    gx_key_held(HELD_RIGHT_SHIFT, true);
    gx_key_typed(SCAN_A << 8 | 'A');
    gx_key_held(HELD_RIGHT_SHIFT, false);
    gx_key_held(HELD_LEFT_ALT, true);  // still held at the polls
    struct Poll {
        int events, key, shift;
    } polls[] = {
        {EV_KEY, 13, SHIFT_CTRL}, {EV_KEY, 'A', SHIFT_RIGHT}, {0, 0, SHIFT_ALT},  // no key: the keys held now
    };
    for (const Poll& p : polls) {
        gx_poll_input();
        EXPECT_EQ(poll_events & EV_KEY, p.events);
        EXPECT_EQ(poll_key, p.key);
        EXPECT_EQ(poll_shift, p.shift);
    }
    gx_key_held(HELD_LEFT_CTRL, true);
    gx_key_held(HELD_RIGHT_CTRL, true);
    gx_key_held(HELD_LEFT_CTRL, false);
    gx_key_held(HELD_LEFT_SHIFT, true);
    gx_poll_input();
    EXPECT_EQ(poll_shift, SHIFT_CTRL | SHIFT_LEFT | SHIFT_ALT) << "either Ctrl";
    gx_keys_released();  // the window lost the keyboard while they were down
    gx_poll_input();
    EXPECT_EQ(poll_shift, 0);
}

TEST_F(KeysTest, KeysTypedFasterThanThePollsComeInOrderUntilTheQueueIsFull)
{
    drain();
    for (int k = 0; k < 70; ++k)
        gx_key_typed(SCAN_A << 8 | ('a' + k % 26));
    for (int k = 0; k < 64; ++k) {
        gx_poll_input();
        ASSERT_EQ(poll_events & EV_KEY, EV_KEY) << k;
        ASSERT_EQ(poll_key, 'a' + k % 26) << k;
    }
    gx_poll_input();
    EXPECT_EQ(poll_events & EV_KEY, 0) << "the keys typed into a full queue are lost";
}
