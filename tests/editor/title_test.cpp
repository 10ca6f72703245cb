// The window's title from the library's file and its unsaved state.
#include <gtest/gtest.h>

#include "editor/title.h"

TEST(WindowTitle, NamesTheFileAndMarksUnsavedChanges)
{
    struct Case {
        const char* path;
        bool changed;
        const char* title;
    } cases[] = {
        {"", false, "Morvek"},
        {"", true, "Morvek *"},  // a new library, saved nowhere yet
        {"/home/ann/games/hero.tlb", false, "Morvek - hero.tlb"},
        {"/home/ann/games/hero.tlb", true, "Morvek - hero.tlb *"},
        {"hero.tlb", true, "Morvek - hero.tlb *"},
        {"/tmp/h\xc3\xa9ros.tlb", false, "Morvek - h\xc3\xa9ros.tlb"},  // a UTF-8 name as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(window_title(c.path, c.changed), c.title) << c.path << " " << c.changed;
}
