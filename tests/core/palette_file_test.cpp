// Palette files: every format written and read back, files as other programs
// write them, and each kind of bad file refused with its line and reason.
#include <sys/resource.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/palette_file.h"

using Bytes = std::vector<uint8_t>;

// Turns a literal into bytes one for one, with no terminating zero, so line numbers and byte
// positions in the cases are those of the literal.
static Bytes bytes_of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Colour k is (k, 255 - k, k * 37 mod 256), so colour 7 is 7, 248, 3. Up to 256 colours the red
// alone tells them apart, so a lost, doubled or swapped entry shows in same(). At k = 256 the
// casts wrap and colour 0 comes again.
static std::vector<RgbTriple> ramp(int count)
{
    std::vector<RgbTriple> colors;
    for (int k = 0; k < count; ++k)
        colors.push_back(
            RgbTriple{static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k), static_cast<uint8_t>((k * 37) & 0xFF)});
    return colors;
}

// Length and order count as well as the values, so a reader that pads a short palette to 256
// entries fails here.
static bool same(const std::vector<RgbTriple>& a, const std::vector<RgbTriple>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].red != b[k].red || a[k].green != b[k].green || a[k].blue != b[k].blue)
            return false;
    return true;
}

TEST(PaletteFile, FormatsByExtensionAndByName)
{
    // The extension is what follows the last dot, in either case: the dot in dir.x and the first
    // one in a.b.hex decide nothing.
    EXPECT_EQ(palette_format_of_path("dir.x/master.GPL"), PALETTE_GIMP);
    EXPECT_EQ(palette_format_of_path("a.pal"), PALETTE_JASC);
    EXPECT_EQ(palette_format_of_path("a.b.hex"), PALETTE_HEX);
    EXPECT_EQ(palette_format_of_path("a.Act"), PALETTE_ACT);
    EXPECT_EQ(palette_format_of_path("strip.png"), PALETTE_PNG);
    EXPECT_EQ(palette_format_of_path("a.txt"), PALETTE_UNKNOWN);
    // An extension needs a dot with a name before it in the last part of the path. A bare gpl, the
    // hidden file .gpl and a dot in a directory name all give PALETTE_UNKNOWN.
    EXPECT_EQ(palette_format_of_path("gpl"), PALETTE_UNKNOWN);
    EXPECT_EQ(palette_format_of_path(".gpl"), PALETTE_UNKNOWN);
    EXPECT_EQ(palette_format_of_path("dir.gpl/name"), PALETTE_UNKNOWN);
    // Names given outright are the extension words, not the enumerators: act is known, while gimp
    // is not, although the constant is PALETTE_GIMP.
    EXPECT_EQ(palette_format_named("act"), PALETTE_ACT);
    EXPECT_EQ(palette_format_named("gimp"), PALETTE_UNKNOWN);
}

TEST(PaletteFile, EveryFormatReadsBackWhatItWrote)
{
    // The counts take in both ends of the range, 1 and 256. 256 does not fit in one byte, so a
    // count kept in a byte would come back as 0, and 255 is the last one that does fit.
    for (PaletteFormat format : {PALETTE_GIMP, PALETTE_JASC, PALETTE_HEX, PALETTE_ACT, PALETTE_PNG})
        for (int count : {1, 2, 16, 255, 256}) {
            const std::vector<RgbTriple> colors = ramp(count);
            Bytes bytes;
            ASSERT_TRUE(write_palette_file(colors, format, "ramp", bytes)) << format;
            std::vector<RgbTriple> read;
            PaletteFault fault;
            // the name's format, which a PNG, GIMP and JASC file override by their first bytes
            ASSERT_TRUE(read_palette_file(bytes, format, read, fault)) << format << " " << count << ": " << fault.text;
            EXPECT_TRUE(same(read, colors)) << format << " " << count;
        }
    Bytes bytes;
    // The writer takes 1 to 256 colours and a known format. Both neighbours of that range, 0 and
    // 257, are refused with false, not cut down or written empty.
    EXPECT_FALSE(write_palette_file({}, PALETTE_GIMP, "none", bytes));
    EXPECT_FALSE(write_palette_file(ramp(257), PALETTE_HEX, "many", bytes));
    EXPECT_FALSE(write_palette_file(ramp(4), PALETTE_UNKNOWN, "which", bytes));
}

TEST(PaletteFile, TheWrittenFormsAreThoseOtherProgramsRead)
{
    const std::vector<RgbTriple> colors = {{255, 0, 16}, {1, 2, 3}};
    Bytes bytes;
    // The name holds a line end on purpose. Written as it is, it would start a second header line
    // reading "x"; the writer puts a space there instead. The numbers are padded to three places,
    // and a tab comes before each colour's name.
    ASSERT_TRUE(write_palette_file(colors, PALETTE_GIMP, "hero\nx", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "GIMP Palette\nName: hero x\nColumns: 16\n#\n255   0  16\tIndex 0\n  1   2   3\tIndex 1\n");
    // JASC has no place for a name, so an empty one is passed. Its lines end in CR LF and its
    // numbers are not padded, unlike the GIMP form above.
    ASSERT_TRUE(write_palette_file(colors, PALETTE_JASC, "", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "JASC-PAL\r\n0100\r\n2\r\n255 0 16\r\n1 2 3\r\n");
    ASSERT_TRUE(write_palette_file(colors, PALETTE_HEX, "", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ff0010\n010203\n");
    ASSERT_TRUE(write_palette_file(colors, PALETTE_ACT, "", bytes));
    // 256 colours of 3 bytes are 768, and a 4-byte tail makes 772, whatever the number of colours
    // in use.
    ASSERT_EQ(bytes.size(), 772u);
    // Two colours fill the first 6 bytes; the seventh shows that unused entries are written as 0.
    EXPECT_EQ((Bytes(bytes.begin(), bytes.begin() + 7)), (Bytes{255, 0, 16, 1, 2, 3, 0}));
    EXPECT_EQ((Bytes(bytes.begin() + 768, bytes.end())), (Bytes{0, 2, 0xFF, 0xFF}));  // count 2, none transparent
}

TEST(PaletteFile, FilesAsEditorsWriteThem)
{
    // named stands for the format the file's name suggests. It can differ from what text holds:
    // the second case calls a GIMP file PALETTE_HEX and must still read as GIMP by its first line.
    struct Case {
        const char* what;
        PaletteFormat named;
        std::string text;
        std::vector<RgbTriple> colors;
    };
    const Case cases[] = {
        {"GIMP with a header, comments, names and CR LF",
         PALETTE_GIMP,
         "GIMP Palette\r\nName: Master\r\nColumns: 4\r\n#\r\n# two colours\r\n  0  16 255\tDeep blue sea\r\n"
         "\r\n255 255 255 white\r\n",
         {{0, 16, 255}, {255, 255, 255}}},
        {"GIMP without names, read whatever the file is called",
         PALETTE_HEX,
         "GIMP Palette\n1 2 3\n4 5 6",
         {{1, 2, 3}, {4, 5, 6}}},
        {"GIMP with RGBA channels", PALETTE_GIMP, "GIMP Palette\nChannels: RGBA\n1 2 3 128 half\n", {{1, 2, 3}}},
        {"GIMP after a byte order mark", PALETTE_GIMP, "\xEF\xBB\xBFGIMP Palette\n9 9 9\n", {{9, 9, 9}}},
        {"JASC with a blank line at the end",
         PALETTE_JASC,
         "JASC-PAL\r\n0100\r\n2\r\n0 0 0\r\n10 20 30\r\n\r\n",
         {{0, 0, 0}, {10, 20, 30}}},
        {"hex in either case, # and no final line end",
         PALETTE_HEX,
         "FF8000\n#00ff7f\n\n  0a0B0c  ",
         {{255, 128, 0}, {0, 255, 127}, {10, 11, 12}}},
        {"JASC with CR line ends, as older tools wrote",
         PALETTE_JASC,
         "JASC-PAL\r0100\r2\r0 0 0\r10 20 30\r",
         {{0, 0, 0}, {10, 20, 30}}},
        {"GIMP with CR line ends and a blank line", PALETTE_GIMP, "GIMP Palette\rName: old\r\r1 2 3 a\r", {{1, 2, 3}}},
        {"hex with CR, LF and CR LF mixed",
         PALETTE_HEX,
         "010203\r040506\n070809\r\n0a0b0c",
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
    };
    for (const Case& test : cases) {
        std::vector<RgbTriple> colors;
        PaletteFault fault;
        // EXPECT, not ASSERT, lets the remaining cases run after one fails, and the case's words
        // and the fault's text tell which one it was.
        EXPECT_TRUE(read_palette_file(bytes_of(test.text), test.named, colors, fault))
            << test.what << ": " << fault.text;
        EXPECT_TRUE(same(colors, test.colors)) << test.what;
    }
    // a 768-byte table is 256 colours
    Bytes table(768, 7);
    std::vector<RgbTriple> colors;
    PaletteFault fault;
    ASSERT_TRUE(read_palette_file(table, PALETTE_ACT, colors, fault));
    EXPECT_EQ(colors.size(), 256u);
    // a 772-byte table of 16 colours, none transparent or one of its own (0 to 15)
    for (int transparent : {0xFFFF, 0, 15}) {
        // The table is full of 7s, so the tail must be set byte by byte, high byte first: count 0,
        // 16 is 16. For transparent, 0xFFFF means none, and 0 and 15 are the first and last
        // indexes that 16 colours have.
        Bytes counted(772, 7);
        counted[768] = 0;
        counted[769] = 16;
        counted[770] = static_cast<uint8_t>(transparent >> 8);
        counted[771] = static_cast<uint8_t>(transparent);
        ASSERT_TRUE(read_palette_file(counted, PALETTE_ACT, colors, fault)) << transparent << ": " << fault.text;
        // colors still holds the result of the read before, 256 entries at first. A size of 16
        // shows that the reader replaces the list and does not add to it.
        EXPECT_EQ(colors.size(), 16u);
    }
}

static std::string gimp_lines(int count)
{
    std::string text = "GIMP Palette\nName: many\n";
    for (int k = 0; k < count; ++k)
        text += std::to_string(k % 256) + " 0 0\n";
    return text;
}

TEST(PaletteFile, BadFilesNameTheLineAndWhatIsWrong)
{
    // line is 0 where the fault belongs to the file as a whole and not to one line. says is a part
    // of the fault's text, so the wording around it may change freely.
    struct Case {
        const char* what;
        PaletteFormat named;
        Bytes bytes;
        int line;
        const char* says;
    };
    Bytes binary;
    for (int k = 0; k < 600; ++k)
        binary.push_back(static_cast<uint8_t>((k * 131 + 7) & 0xFF));
    Bytes zero_count(772, 0);
    // 16 colours, colour 300 transparent; and 16 colours, colour 16
    Bytes transparent_past(772, 0), transparent_next(772, 0);
    // 16 colours have the indexes 0 to 15. 300 is stored as 1 and 44, since 256 + 44 = 300, and 16
    // as 0 and 16, the first index past the end. A check written with <= would let the second one
    // through.
    transparent_past[769] = transparent_next[769] = 16;
    transparent_past[770] = 1;
    transparent_past[771] = 300 - 256;
    transparent_next[771] = 16;
    const Case cases[] = {
        {"GIMP of no colours", PALETTE_GIMP, bytes_of("GIMP Palette\nName: none\n# nothing\n"), 0, "no colours"},
        {"GIMP of 300 colours", PALETTE_GIMP, bytes_of(gimp_lines(300)), 259, "more than 256 colours"},
        {"GIMP line of 4 numbers", PALETTE_GIMP, bytes_of("GIMP Palette\n1 2 3\n1 2 3 4\n"), 3, "four numbers"},
        {"GIMP number past 255", PALETTE_GIMP, bytes_of("GIMP Palette\n1 256 3 x\n"), 2, "0 to 255 (\"256\")"},
        {"GIMP short line", PALETTE_GIMP, bytes_of("GIMP Palette\n1 2\n"), 2, "three numbers"},
        {"GIMP without its first line", PALETTE_GIMP, bytes_of("Name: x\n1 2 3\n"), 1, "GIMP Palette"},
        {"binary named .gpl", PALETTE_GIMP, binary, 1, "not text"},
        {"binary named .hex", PALETTE_HEX, binary, 1, "not text"},
        {"binary named .act", PALETTE_ACT, binary, 0, "600 bytes"},
        {"binary named .png", PALETTE_PNG, binary, 0, "PNG"},
        {"JASC of 0 colours", PALETTE_JASC, bytes_of("JASC-PAL\r\n0100\r\n0\r\n"), 3, "no colours"},
        {"JASC of 300 colours", PALETTE_JASC, bytes_of("JASC-PAL\r\n0100\r\n300\r\n"), 3, "at most 256"},
        {"JASC line of 4 numbers", PALETTE_JASC, bytes_of("JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n1 2 3 4\r\n"), 5,
         "nothing more"},
        {"JASC shorter than its count", PALETTE_JASC, bytes_of("JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n"), 5, "2 of 3"},
        {"JASC longer than its count", PALETTE_JASC, bytes_of("JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n"), 5,
         "more colours than line 3 says"},
        {"JASC of another version", PALETTE_JASC, bytes_of("JASC-PAL\n0200\n1\n1 2 3\n"), 2, "0100"},
        {"hex of no colours", PALETTE_HEX, bytes_of("\n\n"), 0, "no colours"},
        {"hex of 8 digits", PALETTE_HEX, bytes_of("ff0000\nff00ff00\n"), 2, "RRGGBB"},
        {"act counting 0", PALETTE_ACT, zero_count, 0, "no colours"},
        {"act whose transparent colour is 300 of 16", PALETTE_ACT, transparent_past, 0,
         "says colour 300 is transparent, past its 16 colours"},
        {"act whose transparent colour is 16 of 16", PALETTE_ACT, transparent_next, 0, "colour 16 is transparent"},
        {"GIMP line of 4 numbers, CR line ends", PALETTE_GIMP, bytes_of("GIMP Palette\r1 2 3\r\r1 2 3 4\r"), 4,
         "four numbers"},
        {"a CR CR LF line end is a blank line, never a byte inside one", PALETTE_HEX,
         bytes_of("010203\r\r\n04\x01"
                  "506\r"),
         3, "not text (a byte 0x01)"},
        {"unknown format", PALETTE_UNKNOWN, bytes_of("1 2 3\n"), 0, "not a palette file"},
    };
    for (const Case& test : cases) {
        // Starts with one colour in the list, so that the check for an empty one below proves a
        // refused read clears what the caller passed in.
        std::vector<RgbTriple> colors = {{1, 1, 1}};
        PaletteFault fault;
        EXPECT_FALSE(read_palette_file(test.bytes, test.named, colors, fault)) << test.what;
        EXPECT_EQ(fault.line, test.line) << test.what << ": " << fault.text;
        EXPECT_NE(fault.text.find(test.says), std::string::npos) << test.what << ": " << fault.text;
        EXPECT_TRUE(colors.empty()) << test.what;
    }
}

// Appends one PNG chunk: length, kind, data and CRC, both numbers with the high byte first. kind
// must have at least four characters, as exactly four are copied.
static void add_chunk(Bytes& png, const char* kind, const Bytes& data)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<uint8_t>(data.size() >> shift));
    // Taken after the length is written, because the CRC covers the kind and the data but not the
    // length. Starting earlier would make every chunk fail its check.
    const size_t start = png.size();
    png.insert(png.end(), kind, kind + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<uint8_t>(crc >> shift));
}

TEST(PaletteFile, APngClaimingAHugePictureIsRefusedUnread)
{
    // a palette PNG that claims 30000 x 30000 pixels: a header, one colour and a scrap of data
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 0x7530 is 30000 for both sides, then depth 8 and colour type 3, a palette. At a byte a pixel
    // that is 900 million bytes claimed by a file of about a hundred.
    add_chunk(png, "IHDR", {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 3, 0, 0, 0});
    add_chunk(png, "PLTE", {1, 2, 3});
    add_chunk(png, "IDAT", {0x78, 0x9C, 0x63, 0, 0, 0, 1, 0, 1});
    add_chunk(png, "IEND", {});
    // ru_maxrss is the highest resident size the process has reached, in kilobytes on Linux. The
    // difference is how far the read raised that peak, and 32 * 1024 allows 32 MiB, far less than
    // the claimed picture needs.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::vector<RgbTriple> colors;
    PaletteFault fault;
    EXPECT_FALSE(read_palette_file(png, PALETTE_PNG, colors, fault));
    // The whole text is compared, so a refusal for another reason, such as the broken image data,
    // does not pass for this one.
    EXPECT_EQ(fault.text, "a picture too large for a palette");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kilobytes more at the peak";
}
