// The file selector's dialog run with scripted pointer and keys: accepting
// with a double or right click, single clicks that do not accept, Select
// that first filters and then closes, Cancel, the parent and extension
// buttons, the starting path and the current directory afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/fsel.h"
#include "toolkit/platform_fs.h"
#include "wait_script.h"

namespace {

// Absolute positions in the selector centred on the 640 x 480 screen (root at 161, 141).
constexpr int ROW_X = 240;
// Rows are 8 pixels apart and row 0 is hit at y 188, so row_y(2) gives 204.
int row_y(int k)
{
    return 188 + 8 * k;
}
constexpr int PARENT_X = 185, PARENT_Y = 173;
constexpr int SELECT_X = 270, SELECT_Y = 327;
constexpr int CANCEL_X = 378, CANCEL_Y = 327;
// The index leaves out the fixed "*" button, so k is the same number that fsel_ext_button_text
// takes; ext_y(1) gives 213.
int ext_y(int k)
{
    return 201 + 12 * k;
}  // k = 0..4 under the fixed "*"
constexpr int EXT_X = 388;
constexpr int SCROLL_ON_X = 464, SCROLL_Y = 327;

// Collects pointer and key input as one step per poll, with absolute positions rather than
// movements. Each method returns the script itself, so calls chain, and the order of the calls is
// the order of the input.
struct Script {
    std::vector<ScriptStep> steps;
    // A press the polled pointer cannot miss: move there, press, hold, release.
    Script& click(int x, int y, int button = 1)
    {
        steps.push_back({x, y, 0});
        steps.push_back({x, y, button});
        steps.push_back({x, y, button});
        steps.push_back({x, y, 0});
        return *this;
    }
    Script& key(int code)
    {
        // A key keeps the pointer where the last step left it, with no button down. A script that
        // starts with a key uses 600, 400, outside the centred selector, which ends near 478, 338.
        // The empty test is needed because back() on an empty vector is undefined.
        int x = steps.empty() ? 600 : steps.back().x;
        int y = steps.empty() ? 400 : steps.back().y;
        steps.push_back({x, y, 0, code});
        return *this;
    }
    // A poll with nothing new (the dialog reads the buttons once after each choice).
    Script& idle()
    {
        int x = steps.empty() ? 600 : steps.back().x;
        int y = steps.empty() ? 400 : steps.back().y;
        steps.push_back({x, y, 0});
        return *this;
    }
    Script& type(const char* text)
    {
        // The cast keeps bytes above 127 from turning into negative key codes where char is
        // signed.
        for (const char* c = text; *c; ++c)
            key(static_cast<unsigned char>(*c));
        return *this;
    }
};

// Each test gets its own directory tree, and path and name are passed to the selector as both
// input and output. A second run in the same test therefore starts from what the first one left in
// them.
class FselDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_offscreen_layer();
        // mkdtemp replaces the X characters in place, so the template has to be a writable array.
        char temp[] = "/tmp/morvek-fseldlg-XXXXXX";
        ASSERT_NE(mkdtemp(temp), nullptr);
        // The closing "/" lets tests append a file name directly, and it is also the form in which
        // the selector returns a directory.
        top = std::string(temp) + "/";
        // alpha has to come before alpha/deep, since mkdir does not create missing parents.
        for (const char* d : {"alpha", "beta", "alpha/deep"})
            ASSERT_EQ(mkdir((top + d).c_str(), 0755), 0);
        for (const char* f : {"anim.tlb", "zz.tlb", "notes.txt", "readme", "alpha/inner.tlb"}) {
            FILE* file = std::fopen((top + f).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fclose(file);
        }
        ASSERT_NE(getcwd(start_directory, sizeof start_directory), nullptr);
        // The operations table is global and can be replaced by a test, so it is reset before the
        // drive buttons are worked out from it.
        fs_operations = fs_posix_operations;
        fsel_setup_drives();
        std::snprintf(path, sizeof path, "%s", top.c_str());
        std::strcpy(name, "*.tlb");
    }
    void TearDown() override
    {
        end_script();
        // A script that runs out means the dialog was still waiting for input after the last
        // planned step.
        EXPECT_FALSE(input_script.exhausted) << "the selector did not end within its script";
        char now[FS_PATH_BYTES];
        ASSERT_NE(getcwd(now, sizeof now), nullptr);
        EXPECT_STREQ(now, start_directory) << "the current directory is the starting one again";
        std::system(("rm -rf '" + top + "'").c_str());
    }
    // Plays the script through one whole dialog and returns its accept flag: 1 for accepted, 0 for
    // cancelled.
    int16_t run(const Script& script)
    {
        begin_script(script.steps);
        // Starting at -1 shows up a selector that returns without setting the flag, since neither
        // 0 nor 1 is then reported.
        int16_t ok = -1;
        EXPECT_EQ(ui_file_select(path, name, &ok, "Pick"), 1);
        return ok;
    }

    std::string top;
    char path[FSEL_PATH_BYTES] = {};
    char name[FSEL_NAME_BYTES] = {};
    char start_directory[FS_PATH_BYTES] = {};
};

// Rows at the top: alpha, beta, anim.tlb, zz.tlb.
TEST_F(FselDialogTest, DoubleClickOnAFileAcceptsIt)
{
    EXPECT_EQ(run(Script().click(ROW_X, row_y(2)).click(ROW_X, row_y(2))), 1);
    EXPECT_STREQ(name, "anim.tlb");
    EXPECT_EQ(std::string(path), top);
}

// What the fourth row shows between two polls, as the wait hook sees it.
std::string fourth_row_seen;
void note_fourth_row(int32_t)
{
    if (const char* text = ui_fsel_tree[FSEL_OBJ_ROW0 + 3].spec.string)
        fourth_row_seen = text;
}

// A name the font cannot draw whole is listed with its marks and can be chosen as it is.
TEST_F(FselDialogTest, ANameInUtf8IsShownWithMarksAndChosenWhole)
{
    const std::string heros = "h\xc3\xa9ros \xc3\xbcn\xc3\xaf \xf0\x9f\x90\x89.tlb";  // sorts after anim.tlb
    FILE* file = std::fopen((top + heros).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    fourth_row_seen.clear();
    ui_set_wait_hook(note_fourth_row);
    EXPECT_EQ(run(Script().click(ROW_X, row_y(3)).click(ROW_X, row_y(3))), 1);
    ui_set_wait_hook(nullptr);
    EXPECT_EQ(fourth_row_seen, "h\x05ros \x05n\x05 \x05.tlb");
    EXPECT_EQ(std::string(name), heros) << "chosen by its whole name";
}

TEST_F(FselDialogTest, ClicksOnTwoDifferentFilesDoNotAcceptAndCancelKeepsTheName)
{
    // Each single click copies the file's name into the field, so Cancel returns 0 but leaves
    // zz.tlb, the last one clicked.
    EXPECT_EQ(run(Script().click(ROW_X, row_y(2)).click(ROW_X, row_y(3)).click(CANCEL_X, CANCEL_Y)), 0);
    EXPECT_STREQ(name, "zz.tlb");
}

TEST_F(FselDialogTest, AFileNameLongerThanItsRowIsReturnedWhole)
{
    // The name has 30 characters while a row shows 18, so a result taken from the row text would
    // be cut. "_" sorts before "n", which puts this file in row 2.
    const std::string long_name = "a_rather_long_picture_name.tlb";  // sorts before anim.tlb
    FILE* file = std::fopen((top + long_name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(run(Script().click(ROW_X, row_y(2)).click(ROW_X, row_y(2))), 1);
    EXPECT_EQ(std::string(name), long_name);
}

TEST_F(FselDialogTest, AFileClickOfAnEarlierRunDoesNotMakeTheNextClickADoubleClick)
{
    EXPECT_EQ(run(Script().click(ROW_X, row_y(2)).click(CANCEL_X, CANCEL_Y)), 0);
    EXPECT_STREQ(name, "anim.tlb");
    // The first run left anim.tlb in the name, so the mask is put back to give both runs the same
    // start. If the clicked row were remembered between runs, the next click would accept and
    // return 1.
    std::strcpy(name, "*.tlb");
    EXPECT_EQ(run(Script().click(ROW_X, row_y(2)).click(CANCEL_X, CANCEL_Y)), 0);
    EXPECT_STREQ(name, "anim.tlb");
}

TEST_F(FselDialogTest, RightClickOnAFileAcceptsAtOnce)
{
    EXPECT_EQ(run(Script().click(ROW_X, row_y(3), 2)), 1);
    EXPECT_STREQ(name, "zz.tlb");
}

// One click is enough to enter a directory, whereas a file needs two. Inside alpha the mask is
// still *.tlb, so row 0 is deep and row 1 is inner.tlb.
TEST_F(FselDialogTest, BrowsingIntoADirectoryAndBack)
{
    // Into alpha (deep, inner.tlb), up again, then into alpha and accept inner.tlb.
    EXPECT_EQ(run(Script()
                      .click(ROW_X, row_y(0))
                      .click(PARENT_X, PARENT_Y)
                      .click(ROW_X, row_y(0))
                      .click(ROW_X, row_y(1))
                      .click(ROW_X, row_y(1))),
              1);
    EXPECT_EQ(std::string(path), top + "alpha/");
    EXPECT_STREQ(name, "inner.tlb");
}

TEST_F(FselDialogTest, ParentOnTheRootDoesNothing)
{
    // What "/" lists differs between machines, so the script clicks no row here.
    std::strcpy(path, "/");
    EXPECT_EQ(run(Script().click(PARENT_X, PARENT_Y).click(CANCEL_X, CANCEL_Y)), 0);
    EXPECT_STREQ(path, "/");
}

TEST_F(FselDialogTest, TypedMaskFiltersOnTheFirstSelectAndClosesOnTheSecond)
{
    Script script;
    // Escape clears the old mask, and Return then acts as Select. As the mask is new, this only
    // filters, leaving alpha, beta and notes.txt.
    script.key(KC_ESCAPE).type("*.txt").key(KC_ENTER);
    script.click(ROW_X, row_y(2)).click(SELECT_X, SELECT_Y);
    EXPECT_EQ(run(script), 1);
    EXPECT_STREQ(name, "notes.txt") << "row 2 held notes.txt once the mask *.txt was in force";

    std::strcpy(name, "*.tlb");
    // With no file clicked in between, the second Return accepts the mask itself as the name.
    EXPECT_EQ(run(Script().key(KC_ESCAPE).type("*.txt").key(KC_ENTER).idle().key(KC_ENTER)), 1);
    EXPECT_STREQ(name, "*.txt");
}

TEST_F(FselDialogTest, EscapeEmptiesTheNameFieldAndOnAnEmptyOneLeavesAsCancelDoes)
{
    EXPECT_EQ(run(Script().key(KC_ESCAPE).key(KC_ESCAPE)), 0);
    EXPECT_STREQ(name, "") << "the field's last text, as Cancel leaves it";
    EXPECT_EQ(std::string(path), top);

    std::strcpy(name, "*.tlb");
    EXPECT_EQ(run(Script().key(KC_ESCAPE).type("zz.tlb").key(KC_ENTER).idle().key(KC_ENTER)), 1)
        << "one Escape empties the field and the dialog stays";
    EXPECT_STREQ(name, "zz.tlb");

    std::strcpy(name, "*.tlb");
    Script into_alpha;
    // The first click enters alpha, and cancelling does not undo that: path comes back as the
    // directory last shown.
    into_alpha.click(ROW_X, row_y(0)).key(KC_ESCAPE).key(KC_ESCAPE);
    EXPECT_EQ(run(into_alpha), 0) << "Escape leaves from a directory browsed into too";
    EXPECT_EQ(std::string(path), top + "alpha/");
}

TEST_F(FselDialogTest, TypedPathIsEnteredOnSelect)
{
    Script script;
    script.click(300, 156);  // the path field
    // The path is typed without a closing "/", yet it is returned with one.
    script.key(KC_ESCAPE).type((top + "alpha").c_str()).key(KC_ENTER);
    script.click(ROW_X, row_y(1)).click(ROW_X, row_y(1));
    EXPECT_EQ(run(script), 1);
    EXPECT_EQ(std::string(path), top + "alpha/");
    EXPECT_STREQ(name, "inner.tlb");
}

TEST_F(FselDialogTest, ExtensionButtonsSetTheMask)
{
    for (const char* mask : {"*.c  ", "*.doc", "*.txt"})
        fsel_remember_ext(mask);
    // Entry remembers "tlb": the buttons read tlb, txt, doc, "c  ", and one older one.
    EXPECT_EQ(run(Script().click(EXT_X, ext_y(1)).click(ROW_X, row_y(2)).click(ROW_X, row_y(2))), 1);
    EXPECT_STREQ(name, "notes.txt");
    EXPECT_STREQ(fsel_ext_button_text(0), "txt") << "the chosen extension moved to the head";
    EXPECT_STREQ(fsel_ext_button_text(1), "tlb");

    // "c  " gives the mask "*.c  ", which lists no file whose extension is c.
    std::strcpy(name, "*.tlb");
    // Entering with *.tlb moves tlb back to the head, giving tlb, txt, doc, "c  ", so the last is
    // at k = 3. The button filters by itself, and one Select is then enough to close.
    EXPECT_EQ(run(Script().click(EXT_X, ext_y(3)).click(SELECT_X, SELECT_Y)), 1);
    EXPECT_STREQ(name, "*.c  ");
    EXPECT_EQ(fsel_listed_count, fsel_dir_count);
}

TEST_F(FselDialogTest, StartingPathsEmptyOrNamingAFile)
{
    ASSERT_EQ(chdir(top.c_str()), 0);
    char here[FS_PATH_BYTES];
    // getcwd may spell the directory differently from top when a link is involved, so the expected
    // path is taken from it.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    path[0] = '\0';
    EXPECT_EQ(run(Script().click(CANCEL_X, CANCEL_Y)), 0);
    EXPECT_EQ(std::string(path), std::string(here) + "/");

    std::snprintf(path, sizeof path, "%sanim.tlb", top.c_str());
    EXPECT_EQ(run(Script().click(CANCEL_X, CANCEL_Y)), 0);
    EXPECT_EQ(std::string(path), top);

    name[0] = '\0';  // an empty name lists as "*"
    EXPECT_EQ(run(Script().click(ROW_X, row_y(2)).click(ROW_X, row_y(2))), 1);
    EXPECT_STREQ(name, "readme");
    // TearDown compares the current directory with the starting one, so the test has to undo its
    // own chdir.
    ASSERT_EQ(chdir(start_directory), 0);
}

TEST_F(FselDialogTest, ScrollingShowsTheNextSixteen)
{
    for (int i = 0; i < 20; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%sf%02d.tlb", top.c_str(), i);
        FILE* handle = std::fopen(file, "wb");
        ASSERT_NE(handle, nullptr);
        std::fclose(handle);
    }
    // Listed: alpha, beta, anim.tlb, f00..f19, zz.tlb: 24 entries; row 0 of the second page is f13.
    EXPECT_EQ(run(Script().click(SCROLL_ON_X, SCROLL_Y).click(ROW_X, row_y(0)).click(ROW_X, row_y(0))), 1);
    EXPECT_STREQ(name, "f13.tlb");
}

TEST_F(FselDialogTest, NamesThatDoNotFitTheBuffersAreRefusedWithAnAlert)
{
    // A directory whose path would pass 255 characters, and a file name of 150 characters.
    std::string deep = top;
    // The top is 27 characters long and each level adds 41, so the loop ends at 232. That still
    // fits the path field, but 60 more characters and a "/" make 293.
    while (deep.size() < 200) {
        deep += std::string(40, 'd') + "/";
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    ASSERT_EQ(mkdir((deep + std::string(60, 'e')).c_str(), 0755), 0);
    std::string long_file = deep + std::string(150, 'f') + ".tlb";
    FILE* file = std::fopen(long_file.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    std::snprintf(path, sizeof path, "%s", deep.c_str());
    // Rows: the directory, then the file; each click brings an alert that Return closes.
    EXPECT_EQ(run(Script()
                      .click(ROW_X, row_y(0))
                      .idle()
                      .key(KC_ENTER)
                      .idle()
                      .click(ROW_X, row_y(1))
                      .idle()
                      .key(KC_ENTER)
                      .idle()
                      .click(CANCEL_X, CANCEL_Y)),
              0);
    EXPECT_EQ(std::string(path), deep) << "the directory was not entered";
    EXPECT_STREQ(name, "*.tlb") << "the name was not replaced by a cut one";
}

}  // namespace
