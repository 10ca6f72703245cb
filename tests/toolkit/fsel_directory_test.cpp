// The file selector's logic on a temporary directory tree: reading, sorting,
// masks, row texts, scrolling bounds, path cutting and normalisation, the
// extension buttons, unreadable directories and the places behind the drives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "toolkit/fsel.h"
#include "toolkit/menu.h"
#include "toolkit/platform_fs.h"
#include "wait_script.h"

namespace {

// ASSERT_NE returns from this helper alone: a failure here is recorded, but the calling test runs
// on. The same holds for make_dir and remove_tree.
void make_file(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fclose(file);
}

// mkdir makes one level at a time, so a caller makes the outer directory before the inner one.
void make_dir(const std::string& path)
{
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

// The single quotes keep the shell from splitting the path at blanks or expanding it, so the path
// itself must hold no single quote.
void remove_tree(const std::string& path)
{
    std::string command = "rm -rf '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// The index counts listed names, not entries read: fsel_listed turns it into an index of
// fsel_entries. An entry keeps its name split at the last dot, so the whole name is joined in a
// local buffer and copied into the returned string.
std::string whole_name(int listed_index)
{
    char out[FSEL_ENTRY_BYTES * 2];
    return fsel_entry_full_name(fsel_entries[fsel_listed[listed_index]], out, sizeof out);
}

std::vector<std::string> listed_names()
{
    std::vector<std::string> names;
    for (int i = 0; i < fsel_listed_count; ++i)
        names.push_back(whole_name(i));
    return names;
}

// The button texts from the head on, so that the order can be compared as well as the contents.
std::vector<std::string> ext_buttons()
{
    std::vector<std::string> texts;
    for (int k = 0; k < 5; ++k)
        texts.push_back(fsel_ext_button_text(k));
    return texts;
}

// Gives each test an empty temporary tree and points the selector's global path and name at
// buffers of the fixture, so that the logic runs without the dialog. Because the selector's state
// is global, TearDown puts the pointers, the file operations and the current directory back.
class FselTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_offscreen_layer();
        ASSERT_NE(ui_fsel_tree, nullptr);
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char temp[] = "/tmp/morvek-fsel-XXXXXX";
        ASSERT_NE(mkdtemp(temp), nullptr);
        root = temp;
        // The tests append names straight to root, and the selector's paths are compared with it,
        // so it must end in "/".
        root += "/";
        ASSERT_NE(getcwd(start_directory, sizeof start_directory), nullptr);
        // The old pointers are kept because the fixture's buffers are gone after the test; the
        // globals must not go on pointing into them.
        saved_path = fsel_path;
        saved_name = fsel_name;
        fsel_path = path;
        fsel_name = name;
        // With the mask "*", a read lists the directories and the files without an extension.
        // Tests that need other files set a mask and call fsel_filter.
        std::strcpy(name, "*");
    }
    void TearDown() override
    {
        // Some tests replace single members of fs_operations; without this the next test would run
        // with their refusing or faked functions.
        fs_operations = fs_posix_operations;
        fsel_path = saved_path;
        fsel_name = saved_name;
        // A test may have made the temporary tree its current directory, so the process leaves it
        // before the tree is removed.
        ASSERT_EQ(chdir(start_directory), 0);
        remove_tree(root);
    }
    void set_path(const std::string& text)
    {
        std::snprintf(path, sizeof path, "%s", text.c_str());
    }
    void set_name(const char* text)
    {
        std::snprintf(name, sizeof name, "%s", text);
    }
    // Reads a directory with the mask now in name, so fsel_listed is already filtered afterwards.
    // The path buffer may hold another path than the one given, since a directory that cannot be
    // entered is cut back.
    void read(const std::string& directory)
    {
        set_path(directory);
        fsel_read_directory(FSEL_NO_REDRAW);
    }
    const char* row_text(int k) const
    {
        return ui_fsel_tree[FSEL_OBJ_ROW0 + k].spec.string;
    }
    bool greyed(int object) const
    {
        return (ui_fsel_tree[object].flags & UIF_GREYED) != 0;
    }

    std::string root;
    char path[FSEL_PATH_BYTES] = {};
    char name[FSEL_NAME_BYTES] = {};
    char start_directory[FS_PATH_BYTES] = {};
    char* saved_path = nullptr;
    char* saved_name = nullptr;
};

// The cases fix the rules: "?" takes one character, and "*" takes the rest but needs at least one,
// so "abc*" matches "abcd" and not "abc". What follows the "*" is not compared: "a*z" matches
// "abcy". Upper and lower case differ.
TEST(FselMatch, PositionByPosition)
{
    struct Case {
        const char* pattern;
        const char* text;
        int matches;
    };
    const Case cases[] = {
        {"*", "anim", 1}, {"*", "", 0},       {"abc*", "abc", 0}, {"abc*", "abcd", 1}, {"t?b", "tlb", 1},
        {"t?b", "tb", 0}, {"tlb", "TLB", 0},  {"tlb", "tlb", 1},  {"", "", 1},         {"", "x", 0},
        {"a", "", 0},     {"a*z", "abcy", 1}, {"??", "ab", 1},    {"??", "abc", 0},    {"anim", "anima", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsel_match(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;
}

TEST_F(FselTest, DirectoriesComeFirstAndEachGroupIsSortedByteWise)
{
    for (const char* d : {"zeta", "Alpha", "beta", ".git"})
        make_dir(root + d);
    for (const char* f : {"readme", "anim.tlb", "anim.TLB", "a.txt", "b.tar.gz", ".hidden", "abc", "Zed.c", "anim"})
        make_file(root + f);
    read(root);
    // Three directories and eight files: ".git" and ".hidden" are not counted.
    EXPECT_EQ(fsel_total, 11) << "names beginning with \".\" are skipped";
    EXPECT_EQ(fsel_dir_count, 3);
    // Byte order puts capitals before small letters, so "Zed.c" precedes "a.txt" and "anim.TLB"
    // precedes "anim.tlb". A name without an extension comes before the same name with one.
    std::vector<std::string> expected = {"Alpha", "beta",     "zeta",     "Zed.c",    "a.txt", "abc",
                                         "anim",  "anim.TLB", "anim.tlb", "b.tar.gz", "readme"};
    set_name("*.*");
    fsel_filter();
    std::vector<std::string> all;
    // This loop walks fsel_entries itself, not fsel_listed, so it sees the names that the mask
    // "*.*" leaves out, such as "readme".
    for (int i = 0; i < fsel_total; ++i) {
        char out[FSEL_ENTRY_BYTES * 2];
        all.push_back(fsel_entry_full_name(fsel_entries[i], out, sizeof out));
    }
    EXPECT_EQ(all, expected);
    // Index 9 follows from the order above: three directories at 0 to 2, then six files from
    // "Zed.c" at 3 to "anim.tlb" at 8.
    const FselEntry& tar = fsel_entries[9];
    EXPECT_STREQ(tar.name, "b.tar") << "split at the last dot";
    EXPECT_STREQ(tar.ext, "gz");
    EXPECT_EQ(fsel_top, 0);
}

TEST_F(FselTest, MasksListDirectoriesAndTheMatchingFiles)
{
    make_dir(root + "sub");
    for (const char* f : {"readme", "anim.tlb", "anim.TLB", "a.txt", "abc", "abcd", "dot."})
        make_file(root + f);
    read(root);
    struct Case {
        const char* mask;
        std::vector<std::string> listed;
    };
    // Name and extension are matched apart, and "sub" is listed under every mask. "dot." has an
    // empty extension, which "*" does not match, so it is missing under "*.*" and appears under
    // "*" with the names that have no dot.
    const Case cases[] = {
        {"*", {"sub", "abc", "abcd", "dot.", "readme"}},
        {"*.*", {"sub", "a.txt", "anim.TLB", "anim.tlb"}},
        {"*.tlb", {"sub", "anim.tlb"}},
        {"*.t?b", {"sub", "anim.tlb"}},
        {"*.TLB", {"sub", "anim.TLB"}},
        {"abc*", {"sub", "abcd"}},
        {"*.xyz", {"sub"}},
        {"anim.tlb", {"sub", "anim.tlb"}},
    };
    for (const Case& c : cases) {
        set_name(c.mask);
        fsel_filter();
        EXPECT_EQ(listed_names(), c.listed) << c.mask;
    }
}

TEST_F(FselTest, RowsShowEighteenCharactersAndTheirColors)
{
    struct Case {
        const char* entry;
        int16_t is_dir;
        const char* row;
    };
    // A row holds 18 characters. A base of 14, the dot and "txt" just fit; with a base of 15 the
    // row becomes 14 characters, "~" and "txt". When the extension itself is too long, the row is
    // cut after 17 characters and ends in "~"; a name without a dot is cut at 18 with no mark.
    const Case cases[] = {
        {"readme", 0, "readme"},
        {"sub", 1, "sub"},
        {"abcdefghijklmnopqrstu.txt", 0, "abcdefghijklmn~txt"},
        {"abcdefghijklmn.txt", 0, "abcdefghijklmn.txt"},
        {"abcdefghijklmno.txt", 0, "abcdefghijklmn~txt"},
        {"abcdefghijklmnopqrstuvwxyz", 0, "abcdefghijklmnopqr"},
        {"a.verylongextension1", 0, "a.verylongextensi~"},
        {"x.c", 0, "x.c"},
        // characters the font cannot draw: one mark each, the rest as it is, counted as characters
        {"h\xc3\xa9ros \xc3\xbcn\xc3\xaf \xf0\x9f\x90\x89.tlb", 0, "h\x05ros \x05n\x05 \x05.tlb"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.png",
         0, "\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05~png"},
        {"bad\xff"
         "byte\x01",
         1,
         "bad\x05"
         "byte\x05"},
        {"\xe2\x82", 0, "\x05"},  // a sequence cut short is one character too
    };
    const int count = static_cast<int>(std::size(cases));
    for (int i = 0; i < count; ++i) {
        // The entries are filled in directly, so no files are needed, not even for names with
        // invalid bytes. The split at the last dot must match what the directory read produces,
        // with has_dot telling "readme" from a name that ends in a dot.
        FselEntry& e = fsel_entries[i];
        const char* dot = std::strrchr(cases[i].entry, '.');
        std::snprintf(e.name, sizeof e.name, "%.*s", dot ? static_cast<int>(dot - cases[i].entry) : 255,
                      cases[i].entry);
        std::snprintf(e.ext, sizeof e.ext, "%s", dot ? dot + 1 : "");
        e.has_dot = dot ? 1 : 0;
        e.is_dir = cases[i].is_dir;
        fsel_listed[i] = static_cast<int16_t>(i);
    }
    // Entries and listed names correspond one to one here, so row i shows case i. The cases must
    // not outnumber the 16 row objects.
    fsel_total = fsel_listed_count = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
        fsel_format_row(i, FSEL_OBJ_ROW0 + i);
        EXPECT_STREQ(row_text(i), cases[i].row) << cases[i].entry;
        // strlen counts bytes, which equals characters here because a mark is a single byte.
        EXPECT_LE(std::strlen(row_text(i)), 18u);
        // Colour 1 marks a file and 2 a directory.
        EXPECT_EQ(ui_fsel_tree[FSEL_OBJ_ROW0 + i].colors, cases[i].is_dir + 1);
    }
}

TEST(FselDrawable, ACharacterTheFontCannotDrawIsOneMark)
{
    char out[16];
    // The result is the number of characters written, without the terminator: two four-byte
    // sequences give 2, and a buffer of 16 bytes holds at most 15. A size of 0 gives 0.
    EXPECT_EQ(fsel_drawable_text("plain ~ text", out, sizeof out), 12);
    EXPECT_STREQ(out, "plain ~ text");
    EXPECT_EQ(fsel_drawable_text("\xf0\x9f\x90\x89\xf0\x9f\x90\x89", out, sizeof out), 2);
    EXPECT_STREQ(out, "\x05\x05");
    EXPECT_EQ(fsel_drawable_text("abcdefghijklmnopqrstuvwxyz", out, sizeof out), 15) << "cut to the buffer";
    EXPECT_EQ(fsel_drawable_text("x", out, 0), 0);
}

TEST_F(FselTest, LongNamesAreKeptWhole)
{
    std::string long_base(120, 'n');
    make_file(root + long_base + ".txt");
    read(root);
    set_name("*.txt");
    fsel_filter();
    ASSERT_EQ(fsel_listed_count, 1);
    EXPECT_EQ(whole_name(0), long_base + ".txt");
    fsel_refresh(FSEL_NO_REDRAW);
    // The row is cut to 14 characters, "~" and "txt", while the entry still holds all 120, so what
    // is shown is no source for the file's name.
    EXPECT_STREQ(row_text(0), "nnnnnnnnnnnnnn~txt");
}

TEST_F(FselTest, ScrollButtonsFollowTheTop)
{
    for (int i = 0; i < 40; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "f%02d", i);
        make_file(root + file);
    }
    read(root);
    ASSERT_EQ(fsel_listed_count, 40);
    struct Case {
        int16_t top;
        bool back_greyed, on_greyed;
        int blank_rows;
    };
    // With 40 names and 16 rows, the tops 0 and 16 fill the page. From 32 only 8 names are left,
    // so 8 rows are blank and there is nothing further to scroll to.
    const Case cases[] = {{0, true, false, 0}, {16, false, false, 0}, {32, false, true, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        fsel_top = c.top;
        fsel_refresh(FSEL_NO_REDRAW);
        EXPECT_EQ(greyed(FSEL_OBJ_BACK), c.back_greyed);
        EXPECT_EQ(greyed(FSEL_OBJ_ON), c.on_greyed);
        char first[8];
        std::snprintf(first, sizeof first, "f%02d", c.top);
        EXPECT_STREQ(row_text(0), first);
        // Unused rows hold 18 blanks, the full width of a row, rather than an empty string. With 8
        // blank rows the loop checks rows 8 to 15.
        for (int k = 16 - c.blank_rows; k < 16; ++k)
            EXPECT_STREQ(row_text(k), "                  ");
    }
    // Exactly 16 listed: nothing to scroll to.
    set_name("f0*");
    fsel_filter();
    fsel_top = 0;
    fsel_refresh(FSEL_NO_REDRAW);
    // "f0*" matches f00 to f09, which is less than one page, so the button for scrolling on is
    // greyed even at top 0.
    EXPECT_EQ(fsel_listed_count, 10);
    EXPECT_TRUE(greyed(FSEL_OBJ_ON));
}

TEST_F(FselTest, CuttingTheLastComponent)
{
    struct Case {
        const char* before;
        bool cut;
        const char* after;
    };
    // A "/" at the end belongs to the last component, so "/work/sub/" and "/work/sub" give the
    // same result, and what remains ends in "/". The root and a text without "/" cannot be cut:
    // the result is false and the text stays, which lets a cut-back loop end.
    const Case cases[] = {
        {"/work/sub/", true, "/work/"},
        {"/work/sub", true, "/work/"},
        {"/work/", true, "/"},
        {"/a", true, "/"},
        {"/", false, "/"},
        {"name", false, "name"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.before);
        EXPECT_EQ(fsel_cut_last_component(buffer), c.cut) << c.before;
        EXPECT_STREQ(buffer, c.after) << c.before;
    }
}

TEST_F(FselTest, NormalisingSlashesAndRelativePaths)
{
    make_dir(root + "sub");
    ASSERT_EQ(chdir(root.c_str()), 0);
    char cwd[FS_PATH_BYTES];
    // The expected paths use what getcwd reports, not root, because the two differ when the
    // temporary directory is reached through a symbolic link.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    struct Case {
        const char* before;
        std::string after;
    };
    const Case cases[] = {
        {"/x\\y\\", "/x/y/"},
        {"sub\\deeper/", std::string(cwd) + "/sub/deeper/"},
        {"", std::string(cwd) + "/"},
        {"/already/absolute/", "/already/absolute/"},
    };
    for (const Case& c : cases) {
        set_path(c.before);
        fsel_normalize_path();
        EXPECT_EQ(std::string(path), c.after) << c.before;
    }
    // A relative path too long for the field is cut at a "/" so that it fits.
    std::string long_relative;
    // This makes 300 characters, which set_path cuts to the buffer if needed. With the current
    // directory put in front, the path would outgrow the field.
    for (int i = 0; i < 30; ++i)
        long_relative += "component/";
    set_path(long_relative);
    fsel_normalize_path();
    EXPECT_LT(std::strlen(path), static_cast<size_t>(FSEL_PATH_BYTES));
    // rfind with start 0 can match at the beginning alone, so this checks that the path starts
    // with the current directory. The cut may take components from the end but not from the front.
    EXPECT_EQ(std::string(path).rfind(std::string(cwd) + "/component/", 0), 0u);
    EXPECT_EQ(path[std::strlen(path) - 1], '/');
}

TEST_F(FselTest, ExtensionButtonsHoldTheNewestFirst)
{
    // The buttons are global state left over from earlier tests; five new extensions push out
    // whatever they held, so the test starts from known contents.
    for (const char* mask : {"*.e1", "*.e2", "*.e3", "*.e4", "*.e5"})
        EXPECT_TRUE(fsel_remember_ext(mask));
    EXPECT_EQ(ext_buttons(), (std::vector<std::string>{"e5", "e4", "e3", "e2", "e1"}));
    struct Case {
        const char* mask;
        bool remembered;
        std::vector<std::string> after;
    };
    // The cases build on one another: each starts from the buttons the one before left, so their
    // order matters. A mask without a dot, with an empty extension or with "*" as its extension is
    // refused and changes nothing.
    const Case cases[] = {
        {"*.e3", true, {"e3", "e5", "e4", "e2", "e1"}},           // an existing one moves to the head
        {"picture.jpeg", true, {"jp*", "e3", "e5", "e4", "e2"}},  // longer than three: two and "*"; the last goes
        {"*.jpg", true, {"jpg", "jp*", "e3", "e5", "e4"}},
        {"*.jp*", true, {"jp*", "jpg", "e3", "e5", "e4"}},  // "jp*" was there: moves up
        {"*", false, {"jp*", "jpg", "e3", "e5", "e4"}},
        {"*.*", false, {"jp*", "jpg", "e3", "e5", "e4"}},
        {"dot.", false, {"jp*", "jpg", "e3", "e5", "e4"}},
        {"a.b.c  ", true, {"c  ", "jp*", "jpg", "e3", "e5"}},  // blanks are compared exactly
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fsel_remember_ext(c.mask), c.remembered) << c.mask;
        EXPECT_EQ(ext_buttons(), c.after) << c.mask;
    }
    // This takes the bare extension instead of a mask and also puts it at the head, so "e5" drops
    // off the end.
    ui_fsel_set_ext("pcx");
    EXPECT_EQ(ext_buttons(), (std::vector<std::string>{"pcx", "c  ", "jp*", "jpg", "e3"}));
    EXPECT_STREQ(ui_fsel_tree[FSEL_OBJ_EXT0].spec.string, "pcx") << "the buttons show the texts";
}

TEST_F(FselTest, PathsThatCannotBeEnteredAreCutBack)
{
    make_dir(root + "sub");
    make_file(root + "anim.tlb");
    make_file(root + "sub/inner.txt");
    struct Case {
        std::string start;
        std::string listed;
    };
    // The cut-back repeats until a directory can be entered: "missing/deeper/" first loses
    // "deeper/" and then "missing/".
    const Case cases[] = {
        {root + "anim.tlb", root},         // a file name left in the path
        {root + "missing/deeper/", root},  // directories that do not exist
        {root + "sub", root + "sub/"},     // typed without the "/": it is added
        {root + "sub/", root + "sub/"},
    };
    for (const Case& c : cases) {
        read(c.start);
        EXPECT_EQ(std::string(path), c.listed) << c.start;
    }
}

// Simulated permissions: directories whose listing is refused, and a root that cannot be entered.
std::string refused_directory;
// The path is compared as text, so refused_directory must be spelled with its final "/". Other
// directories go to fs_posix_operations directly; going through fs_operations would call this
// function again without end. The refusal does not depend on file modes, so it also holds when the
// tests run as root.
int refusing_list(const char* directory, FsVisit visit, void* context)
{
    if (refused_directory == directory)
        return 0;
    return fs_posix_operations.list_directory(directory, visit, context);
}
int refusing_change(const char*)
{
    return 0;
}

TEST_F(FselTest, UnreadableDirectoriesAreCutBackToAReadableAncestor)
{
    make_dir(root + "locked");
    make_dir(root + "locked/inner");
    make_file(root + "visible.txt");
    refused_directory = root + "locked/";
    fs_operations.list_directory = refusing_list;
    // Entering the directory still works here and its listing is what fails, so this shows that a
    // failed listing leads to a cut-back too.
    read(root + "locked/");
    EXPECT_EQ(std::string(path), root);
    set_name("*.txt");
    fsel_filter();
    // The refused directory remains visible as an entry of its parent; just its own contents are
    // out of reach.
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"locked", "visible.txt"}));

    // Nothing at all can be entered: the cut-back stops at "/" with an empty list.
    fs_operations.change_directory = refusing_change;
    set_path(root + "locked/inner/");
    // The entries of the read before must not survive a failed one, so both counts below are back
    // to 0.
    EXPECT_EQ(fsel_read_directory(FSEL_NO_REDRAW), 0);
    EXPECT_STREQ(path, "/");
    EXPECT_EQ(fsel_total, 0);
    EXPECT_EQ(fsel_listed_count, 0);
}

TEST_F(FselTest, AtMost640EntriesAreRead)
{
    for (int i = 0; i < 700; ++i) {
        char file[32];
        // Three digits with leading zeros make byte order the same as number order.
        std::snprintf(file, sizeof file, "n%03d.dat", i);
        make_file(root + file);
    }
    read(root);
    EXPECT_EQ(fsel_total, 640);
    set_name("*.dat");
    fsel_filter();
    EXPECT_EQ(fsel_listed_count, 640);
    // Which 640 of the 700 files are read depends on the order the file system returns them in, so
    // the test checks order and not particular names. The strict comparison also rules out an
    // entry read twice.
    for (int i = 1; i < fsel_total; ++i)
        EXPECT_LT(std::strcmp(fsel_entries[i - 1].name, fsel_entries[i].name), 0) << "the entries read are sorted";
}

TEST(FselPlaces, MountPointsUnderMediaAndMnt)
{
    // The second field of a line is the mount point. "/mnt" itself counts, "/mediaX" does not, the
    // repeated "/media/usb" is kept once, "\040" becomes a blank, and the last line counts without
    // a line end. The results are sorted and end in "/".
    const char* table = "/dev/sda1 / ext4 rw 0 0\n"
                        "proc /proc proc rw 0 0\n"
                        "/dev/sdb1 /media/usb vfat rw 0 0\n"
                        "/dev/sdc1 /mnt/data ext4 rw 0 0\n"
                        "/dev/sdd1 /mnt/my\\040disk ext4 rw 0 0\n"
                        "/dev/sdb1 /media/usb vfat rw 0 0\n"
                        "/dev/sde1 /mediaX ext4 rw 0 0\n"
                        "server:/x /mnt nfs rw 0 0\n"
                        "/dev/sdf1 /media/cam vfat rw 0 0";
    static char points[7][FS_PATH_BYTES];
    int count = fs_parse_mount_points(table, points, 7);
    std::vector<std::string> found(points, points + count);
    EXPECT_EQ(found, (std::vector<std::string>{"/media/cam/", "/media/usb/", "/mnt/", "/mnt/data/", "/mnt/my disk/"}));
    EXPECT_EQ(fs_parse_mount_points(table, points, 2), 2);
    EXPECT_EQ(fs_parse_mount_points("", points, 7), 0);
}

// fake_place_root has no context argument, so the test hands it the two directories through these
// variables.
std::string fake_home;
std::string fake_mount;
// Returns 1 with the root of a place, or 0 when the place has none. The second mount is given a
// directory that does not exist, so the test can tell a place with no root from one whose root is
// missing.
int fake_place_root(int place, char* buffer, int size)
{
    const char* root = place == FS_PLACE_ROOT              ? "/"
                       : place == FS_PLACE_HOME            ? fake_home.c_str()
                       : place == FS_PLACE_FIRST_MOUNT     ? fake_mount.c_str()
                       : place == FS_PLACE_FIRST_MOUNT + 1 ? "/does/not/exist/"
                                                           : nullptr;
    if (!root)
        return 0;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", root);
    return 1;
}

TEST_F(FselTest, DriveButtonsStandForPlacesAndTheLongestPrefixIsSelected)
{
    make_dir(root + "home");
    make_dir(root + "media");
    fake_home = root + "home/";
    fake_mount = root + "media/";
    fs_operations.place_root = fake_place_root;
    // The buttons are set up from place_root, so the replacement must be in force before this
    // call.
    fsel_setup_drives();
    EXPECT_TRUE(fsel_drives_tested);
    // A and B are greyed, C is the root, D the home directory and E the first mount. F has a root
    // that does not exist and the rest have none, so they are greyed as well.
    const bool expected_greyed[11] = {true, true, false, false, false, true, true, true, true, true, true};
    for (int d = 0; d < 11; ++d) {
        EXPECT_EQ(greyed(FSEL_OBJ_DRIVE0 + d), expected_greyed[d]) << static_cast<char>('A' + d);
        EXPECT_EQ(fsel_drive_exists(d), expected_greyed[d] ? 0 : 1) << static_cast<char>('A' + d);
        EXPECT_EQ(ui_fsel_tree[FSEL_OBJ_DRIVE0 + d].flags & UIF_HIGHLIGHT, 0);
    }
    struct Case {
        std::string path;
        int place;
    };
    // "/" is a prefix of all these paths, so it wins only when no longer place fits. Prefixes
    // count by whole components: "home/deep/" belongs to place 3, but "homework/" falls back to 2.
    // A missing final "/" makes no difference.
    const Case cases[] = {
        {"/etc/", 2},
        {"/", 2},
        {root + "home/", 3},
        {root + "home", 3},
        {root + "home/deep/", 3},
        {root + "homework/", 2},
        {root + "media/x/", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsel_place_for_path(c.path.c_str()), c.place) << c.path;
}

}  // namespace
