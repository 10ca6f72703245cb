// A small menu bar over a patterned screen: waits with ui_wait_event as the
// editor does and prints every menu message and key on stdout; "q", the
// Quit item or closing the window ends it.
#include <cstdio>
#include <cstring>

#include "gfx/gfx.h"
#include "toolkit/toolkit.h"

namespace {

// The values index menu[], so build_menu's links, the title and item numbers in a message and the
// test for ITEM_QUIT all speak of the same slots. OBJECT_COUNT sizes the array and has to stay
// last.
enum : int {
    ROOT,
    BAR,
    TITLES,
    TITLE_DESK,
    TITLE_EDIT,
    BOXES,
    DESK_BOX,
    ITEM_ABOUT,
    ITEM_LINE,
    EDIT_BOX,
    ITEM_ADD,
    ITEM_CUT,
    ITEM_QUIT,
    OBJECT_COUNT
};

// Rows are picked by position in build_menu, so a new text in the middle shifts the words of the
// objects after it. A row holds 19 characters and its end; the longest here have 16.
char texts[][20] = {" Desk ",        " Edit ",        "  About the demo", "----------------",
                    "  A Add Frame", "  X Cut Frame", "  Q Quit"};

UiObject menu[OBJECT_COUNT];

// An index of -1 means no object. The next of a last child leads back to its parent, as
// ITEM_LINE's leads to DESK_BOX, and only ROOT has none.
void set(int i, int next, int first, int last, uint8_t type, uint8_t flags, int x, int y, int w, int h,
         char* text = nullptr)
{
    UiObject& o = menu[i];
    o.next = static_cast<int16_t>(next);
    o.first_child = static_cast<int16_t>(first);
    o.last_child = static_cast<int16_t>(last);
    o.type = type;
    o.flags = flags;
    o.colors = 0x00;  // black text and frames
    o.font = 0;
    o.frame_mode = 0;
    o.fill = 1;  // on white
    o.spec.string = text;
    o.x = static_cast<int16_t>(x);
    o.y = static_cast<int16_t>(y);
    o.w = static_cast<uint16_t>(w);
    o.h = static_cast<uint16_t>(h);
}

// Positions count from the parent: TITLE_EDIT at 48 inside TITLES at 16 stands at 64, which is why
// EDIT_BOX, whose parent starts at 0, has x 64. UIF_LAST belongs on the array's final slot, so it
// must move if an item is added after ITEM_QUIT.
void build_menu()
{
    set(ROOT, -1, BAR, BOXES, OT_CLEAR_BOX, 0, 0, 0, 1, 120);
    set(BAR, BOXES, TITLES, TITLES, OT_BOX, 0, 0, 0, 1, 11);
    set(TITLES, BAR, TITLE_DESK, TITLE_EDIT, OT_CLEAR_BOX, 0, 16, 0, 96, 11);
    set(TITLE_DESK, TITLE_EDIT, -1, -1, OT_MENU_TITLE, 0, 0, 1, 48, 9, texts[0]);
    set(TITLE_EDIT, TITLES, -1, -1, OT_MENU_TITLE, 0, 48, 1, 48, 9, texts[1]);
    set(BOXES, ROOT, DESK_BOX, EDIT_BOX, OT_CLEAR_BOX, 0, 0, 11, 1, 109);
    set(DESK_BOX, EDIT_BOX, ITEM_ABOUT, ITEM_LINE, OT_BOX, UIF_FRAMED, 16, 1, 136, 16);
    set(ITEM_ABOUT, ITEM_LINE, -1, -1, OT_LABEL, 0, 0, 0, 136, 8, texts[2]);
    set(ITEM_LINE, DESK_BOX, -1, -1, OT_LABEL, UIF_GREYED, 0, 8, 136, 8, texts[3]);
    set(EDIT_BOX, BOXES, ITEM_ADD, ITEM_QUIT, OT_BOX, UIF_FRAMED, 64, 1, 120, 28);
    set(ITEM_ADD, ITEM_CUT, -1, -1, OT_LABEL, 0, 0, 0, 120, 8, texts[4]);
    set(ITEM_CUT, ITEM_QUIT, -1, -1, OT_LABEL, 0, 0, 8, 120, 8, texts[5]);
    set(ITEM_QUIT, EDIT_BOX, -1, -1, OT_LABEL, UIF_LAST, 0, 16, 120, 8, texts[6]);
}

// Stripes of colours 2..7 so that a drop-down's background shows if it is not restored.
void paint_background()
{
    // Both corners belong to the rectangle: the last stripe, 59, has colour 2 + 59 % 6 = 7 and
    // covers rows 472 to 479.
    for (int stripe = 0; stripe < 480 / 8; ++stripe) {
        gx_set_fill_color(0, 2 + stripe % 6);
        gx_fill_rect(0, CornerRect{0, static_cast<int16_t>(stripe * 8), 639, static_cast<int16_t>(stripe * 8 + 7)});
    }
    gx_set_fill_color(0, 0);
}

}  // namespace

int main()
{
    ui_attach();
    gx_start(SCREEN_MODE_640);
    // The menu's objects use colour 1 as fill and 0 for text and frames, so these two make it
    // black on white.
    gx_set_color(1, RgbTriple{255, 255, 255});
    gx_set_color(0, RgbTriple{0, 0, 0});
    gx_load_palette();
    paint_background();
    build_menu();
    ui_menu_bar(menu, 1);
    std::printf("ready\n");
    std::fflush(stdout);

    int timer_events = 0;
    for (;;) {
        // Cleared on each pass, so a choice from an earlier wait cannot be read again.
        MenuMessage message{};
        WaitRequest request;
        request.flags = WAIT_KEY | WAIT_BUTTON | WAIT_MESSAGE | WAIT_TIMER;
        request.message = &message;
        request.timer_ticks = 10;
        const WaitResult wait = ui_wait(request);
        const int result = wait.conditions;
        const int16_t key = wait.key;
        // Conditions are bits and several may come together, so a tick is counted without ending
        // the pass.
        if (result & WAIT_TIMER)
            ++timer_events;
        if (result & WAIT_QUIT) {
            std::printf("quit\n");
            break;
        }
        if (result & WAIT_KEY) {
            std::printf("key %d\n", key);
            std::fflush(stdout);
            if (key == 'q')
                break;
            // A key ends the pass: a message or button from the same wait is not printed.
            continue;
        }
        if ((result & WAIT_MESSAGE) && message.code == MENU_CHOSEN) {
            ui_menu_title(menu, message.title, 1);
            std::printf("message %d title %d item %d \"%s\"\n", message.code, message.title, message.item,
                        menu[message.item].spec.string);
            std::fflush(stdout);
            if (message.item == ITEM_QUIT)
                break;
            continue;
        }
        if (result & WAIT_BUTTON) {
            std::printf("button at %d %d\n", wait.x, wait.y);
            std::fflush(stdout);
        }
    }
    // Each way out of the loop is a break, so the count is printed however the demo ends.
    std::printf("timer events %d\n", timer_events);
    std::fflush(stdout);
    gx_stop();
}
