// Library files: the layout byte for byte, range packing, the header
// template, Reuse's state, refusals of damaged files, Save's temporary file.
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <gtest/gtest.h>

#include "core/bytes.h"
#include "core/encode.h"
#include "core/file_io.h"
#include "core/flows.h"
#include "core/libfile.h"
#include "core_util.h"

// There is no bounds check: at + 4 must not pass the end of bytes.
static uint32_t u32_at(const Bytes& bytes, size_t at)
{
    return read_u32le(bytes.data() + at);
}

static uint16_t u16_at(const Bytes& bytes, size_t at)
{
    return read_u16le(bytes.data() + at);
}

// The tests work on one Workspace, work. build fills its library directly, while save and reuse go
// through the same flows as the program, with files in the scratch directory. Tests then compare
// the file's bytes, the workspace, or both.
class CoreLibraryFile : public CoreTest {
protected:
    // A library of n frames (planar 4 x 2, then references to frame 1), c colours.
    void build(int frames, int colors)
    {
        clear_library(work.library, work.settings);
        // The colours end at hardware colour 255: 16 of them start at 256 - 16 = 240. The last two
        // fields, the range count and the frame kind, stay 0 here because saving works them out.
        work.library.info = LibraryInfo{1, static_cast<uint16_t>(256 - colors), static_cast<uint16_t>(colors), 0, 0};
        for (int i = 0; i < colors; ++i)
            work.library.library_colors[i] =
                RgbTriple{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 2), static_cast<uint8_t>(255 - i)};
        work.library.frame_count = static_cast<int16_t>(frames);
        for (int i = 0; i < frames; ++i) {
            EncodedFrame out{};
            if (i == 0) {
                Bytes pixels(8);
                // The pixels are hardware colours from the palette start on. With fewer than 8
                // colours the byte wraps: 4 colours give 252 to 255, then 0 to 3.
                for (int k = 0; k < 8; ++k)
                    pixels[k] = static_cast<uint8_t>(256 - colors + k);
                encode_planar(pixels, 4, 2, out);
                out.record.height = 2;
                // quad_width counts groups of four pixels, so a width of 4 is 1.
                out.record.quad_width = 1;
                out.record.x_disp = 1;
                out.record.y_disp = 2;
            } else {
                // References name their frame counting from 1, while store_frame counts from 0:
                // this 1 is the frame stored at index 0.
                make_reference(out, 1, 0, 0);
            }
            store_frame(work.library, i, out);
        }
    }

    // Saving is not free of side effects: it packs the cycle ranges and sets frame_kind in work as
    // well as in the file. Tests that compare two saves rely on the second finding nothing more to
    // change.
    Bytes save()
    {
        std::string path = scratch.file("saved.tlb");
        CoreResult result = flow_save_library(work, path.c_str());
        // An ASSERT cannot be used in a function that returns a value, so a failed save is noted
        // here and the test goes on.
        EXPECT_TRUE(result.ok()) << result.code;
        return read_file(path);
    }

    // The result is returned unchecked because many tests expect a refusal. The name lets them
    // tell which file a result's path refers to.
    CoreResult reuse(const Bytes& bytes, const char* name = "in.tlb")
    {
        std::string path = scratch.file(name);
        write_file(path, bytes);
        return flow_reuse_library(work, path.c_str());
    }
};

// With n frames the offset table at 16 has n + 2 entries: the info block, each frame, and the end
// of the file. For 3 frames the info block is at 16 + 4 * 5 = 36. Its 8 bytes and 16 colours of 3
// bytes bring the first frame to 36 + 8 + 48 = 92. The count at 8 is frames plus one, so 4.
TEST_F(CoreLibraryFile, LayoutOfThreeFramesSixteenColors)
{
    build(3, 16);
    Bytes file = save();
    ASSERT_EQ(file.size(), 92u + 16 + 14 + 14);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "HLIB");
    EXPECT_EQ(u32_at(file, 4), file.size());
    EXPECT_EQ(u16_at(file, 8), 4);
    EXPECT_EQ(u16_at(file, 10), 0);
    EXPECT_EQ(u32_at(file, 12), 0x454C4954u);
    EXPECT_EQ(u32_at(file, 16), 36u);
    EXPECT_EQ(u32_at(file, 20), 92u);
    EXPECT_EQ(u32_at(file, 24), 92u + 16);
    EXPECT_EQ(u32_at(file, 28), 92u + 16 + 14);
    EXPECT_EQ(u32_at(file, 32), file.size());
    EXPECT_EQ(u16_at(file, 36), 1);         // content_flags
    EXPECT_EQ(u16_at(file, 38), 240);       // palette_start
    EXPECT_EQ(u16_at(file, 40), 16);        // color_count
    EXPECT_EQ(file[42], 0);                 // range_count
    EXPECT_EQ(file[43], 24);                // frame_kind
    EXPECT_EQ(file[44 + 3 * 15 + 2], 240);  // blue of colour 15, at 91
    // frame 0: record then data; frame 1: a 14-byte reference
    EXPECT_EQ(Bytes(file.begin() + 92, file.begin() + 100), (Bytes{2, 0, 2, 0, 1, 0, 1, 16}));
    // The method is the last byte of the 8-byte record, 25 for a reference where frame 0 has 16.
    // The byte after it is the number of the frame referred to.
    EXPECT_EQ(Bytes(file.begin() + 108, file.begin() + 122), (Bytes{0, 0, 0, 0, 0, 0, 0, 25, 1, 1, 0, 0, 0, 0}));
}

TEST_F(CoreLibraryFile, FrameKindAndEmptyLibraries)
{
    struct KindCase {
        int frames;
        uint8_t kind;
    };
    // Only a library of exactly one frame gets kind 8; none at all counts like several and gets
    // 24. The info block starts at 24 + 4 * frames, and the kind is its byte 7.
    for (KindCase test : {KindCase{0, 24}, KindCase{1, 8}, KindCase{2, 24}}) {
        build(test.frames, 10);
        Bytes file = save();
        EXPECT_EQ(file[24 + 4 * test.frames + 7], test.kind) << test.frames;
        EXPECT_EQ(work.library.info.frame_kind, test.kind);
    }
    build(0, 10);
    work.library.cycle_ranges[4] = CycleRange{0, 3, 250, 4};
    Bytes file = save();
    // Without frames the table holds two offsets, the info block at 24 and the end of the file.
    // After it come 8 bytes of info, 10 colours in 30 bytes and one range in 4, so 66 in all.
    EXPECT_EQ(file.size(), 24u + 8 + 30 + 4);
    EXPECT_EQ(u32_at(file, 20), file.size());
    ASSERT_TRUE(reuse(file).ok());
    EXPECT_EQ(work.library.frame_count, 0);
    EXPECT_EQ(work.library.cycle_ranges[0].first_color, 250);
    // There is no first frame to decode, so no base picture is left.
    EXPECT_TRUE(work.settings.base_pixels.empty());
}

TEST_F(CoreLibraryFile, RangesArePackedWhenSaved)
{
    build(2, 16);
    Bytes file = save();
    EXPECT_EQ(u16_at(file, 20 + 12), 1);
    // Slots 3 and 7 hold ranges that are on, and slot 5 one with period 0, which counts as off.
    // The file gets the first two in slot order, the range count becomes 2 and the content flags
    // go from 1 to 3.
    work.library.cycle_ranges[3] = CycleRange{0, 3, 240, 4};
    work.library.cycle_ranges[7] = CycleRange{1, 9, 244, 2};
    work.library.cycle_ranges[5] = CycleRange{0, 0, 250, 2};  // off: dropped
    file = save();
    const size_t info = 20 + 12;
    EXPECT_EQ(u16_at(file, info), 3);
    EXPECT_EQ(file[info + 6], 2);
    const size_t ranges = info + 8 + 48;
    EXPECT_EQ(Bytes(file.begin() + ranges, file.begin() + ranges + 8), (Bytes{0, 3, 240, 4, 1, 9, 244, 2}));
    EXPECT_EQ(u32_at(file, 20), ranges + 8);
    EXPECT_EQ(work.library.cycle_ranges[0].first_color, 240);
    EXPECT_EQ(work.library.cycle_ranges[1].first_color, 244);
    // Packing moved the ranges in memory to slots 0 and 1; the slots they left must be cleared, or
    // the next save would write them twice.
    for (int i = 2; i < MAX_CYCLE_RANGES; ++i)
        EXPECT_EQ(work.library.cycle_ranges[i].period | work.library.cycle_ranges[i].first_color, 0) << i;
}

TEST_F(CoreLibraryFile, ReadingAndSavingAgainIsByteIdentical)
{
    build(3, 16);
    // The range sits in slot 0 already, so packing has nothing to move between the two saves.
    work.library.cycle_ranges[0] = CycleRange{0, 3, 240, 4};
    Bytes first = save();
    ASSERT_TRUE(reuse(first).ok());
    EXPECT_EQ(save(), first);
}

TEST_F(CoreLibraryFile, HeaderTemplateCarriesThroughReuseAndNew)
{
    build(1, 16);
    Bytes file = save();
    // The first four bytes and the 16-bit value at 10 are not checked on reading, only carried
    // along, so any values do for the test.
    std::memcpy(file.data(), "ABCD", 4);
    file[10] = 0x34;
    file[11] = 0x12;
    ASSERT_TRUE(reuse(file).ok());
    Bytes again = save();
    EXPECT_EQ(std::string(again.begin(), again.begin() + 4), "ABCD");
    EXPECT_EQ(u16_at(again, 10), 0x1234);

    // a New keeps the template
    std::string picture = scratch.file("p.pcx");
    write_file(picture, make_pcx(8, 2, Bytes(16, 3)));
    FrameValues values{};
    ASSERT_TRUE(flow_new_open(work, picture.c_str(), values).ok());
    ASSERT_TRUE(flow_new_finish(work, values).ok());
    again = save();
    EXPECT_EQ(std::string(again.begin(), again.begin() + 4), "ABCD");
    EXPECT_EQ(u16_at(again, 10), 0x1234);

    // a refused file leaves it too, and the library in memory
    const Bytes before_refusal = again;
    // A successful Reuse would set loop_start to 1, so a 3 that survives shows that the refusal
    // changed nothing. It is not stored in the file, which is why the saves can still be compared.
    work.library.loop_start = 3;
    Bytes bad = file;
    // Byte 12 belongs to the tag that is checked, unlike the four bytes at the start.
    bad[12] = 'X';
    CoreResult refused = reuse(bad, "bad.tlb");
    EXPECT_EQ(refused.code, RESULT_NOT_A_TILE);
    EXPECT_EQ(refused.role, ROLE_LIBRARY);
    EXPECT_EQ(refused.path, scratch.file("bad.tlb"));
    EXPECT_EQ(std::string(work.library.header.file_tag, work.library.header.file_tag + 4), "ABCD");
    EXPECT_EQ(work.library.loop_start, 3);
    EXPECT_FALSE(work.settings.base_pixels.empty());
    again = save();
    EXPECT_EQ(u32_at(again, 12), 0x454C4954u);
    EXPECT_EQ(again, before_refusal);
}

TEST_F(CoreLibraryFile, ReuseSetsTheEditorState)
{
    build(2, 16);
    // This method in the first frame is what makes Reuse turn independent_frames on; the planar
    // frame further down leaves it off.
    work.library.frames[0].method = METHOD_MAPPED;
    Bytes file = save();
    // A fresh workspace makes sure that the values checked come from the file. The two set next
    // are leftovers that Reuse must overwrite.
    work = Workspace{};
    work.library.loop_start = 5;
    work.settings.base_x_disp = 77;
    ASSERT_TRUE(reuse(file).ok());
    EXPECT_EQ(work.library.loop_start, 1);
    EXPECT_EQ(work.settings.palette_start, 240);
    EXPECT_EQ(work.settings.base_width, 4);
    EXPECT_EQ(work.settings.base_height, 2);
    EXPECT_EQ(work.settings.base_x_disp, 1);
    EXPECT_EQ(work.settings.base_y_disp, 2);
    EXPECT_TRUE(work.settings.independent_frames);
    EXPECT_EQ(work.settings.base_pixels, (Bytes{240, 241, 242, 243, 244, 245, 246, 247}));
    // colour 255 is entry 15 here and covered by the library's colours
    EXPECT_EQ(work.library.working_palette[15].green, 30);

    build(1, 10);
    // Ten colours from 200 on cover hardware colours 200 to 209. Entry 3 is colour 203 and comes
    // from the library, with blue 255 - 3 = 252. Entry 55 is colour 255, past the library's
    // colours, so the working palette fills it from elsewhere.
    work.library.info.palette_start = 200;
    file = save();
    work = Workspace{};
    ASSERT_TRUE(reuse(file).ok());
    EXPECT_EQ(work.library.working_palette[255 - 200].green, 124);
    EXPECT_EQ(work.library.working_palette[255 - 200].red, 0);
    EXPECT_EQ(work.library.working_palette[3].blue, 252);
    EXPECT_FALSE(work.settings.independent_frames);
}

// Damaged files are refused and the library in memory stays as it was.
TEST_F(CoreLibraryFile, DamagedFilesAreRefusedBeforeAnythingChanges)
{
    build(3, 16);
    const Bytes good = save();
    struct DamageCase {
        const char* name;
        void (*damage)(Bytes&);
        const char* fault;
    };
    // The offsets are those of the layout test, since good has the same 3 frames and 16 colours. A
    // count of 102 means 101 frames. Offset 80 for the second frame lies before the first frame's
    // 92. Cutting to 30 bytes ends inside the table, which reaches 36. A height of 9 needs 4 * 9 =
    // 36 bytes where 8 are stored. Faults number frames from 1, so byte 116, in the first
    // reference, is reported for frame 2.
    const DamageCase cases[] = {
        {"too many frames", [](Bytes& b) { b[8] = 102; }, "more than 100 frames"},
        {"no table", [](Bytes& b) { b[8] = 0; }, "no offset table"},
        {"too many colours",
         [](Bytes& b) {
             // Low byte first, 1 and 1 make 257, one more than allowed.
             b[40] = 1;
             b[41] = 1;
         },
         "more than 256 colours"},
        {"too many ranges",
         [](Bytes& b) {
             b[36] = 3;
             b[42] = 13;
         },
         "more than 12 cycle ranges"},
        {"palette start", [](Bytes& b) { b[39] = 1; }, "palette start above 256"},
        {"decreasing offsets", [](Bytes& b) { b[24] = 80; }, "frame 1: offsets out of order"},
        {"short file", [](Bytes& b) { b.erase(b.end() - 3, b.end()); }, "file shorter than its offsets"},
        {"header only", [](Bytes& b) { b.erase(b.begin() + 30, b.end()); }, "file shorter than its table"},
        {"data too short", [](Bytes& b) { b[92] = 9; }, "frame 1: data too short"},
        {"missing frame", [](Bytes& b) { b[116] = 7; }, "frame 2: refers to no frame"},
        {"unknown method", [](Bytes& b) { b[99] = 17; }, "frame 1: unknown method 17"},
        {"negative height", [](Bytes& b) { b[93] = 0x80; }, "frame 1: negative height"},
    };
    for (const DamageCase& test : cases) {
        // The library in memory differs from the damaged file, with 2 frames against 3 and 8
        // colours against 16, so anything taken over from the file would show in the checks below.
        build(2, 8);
        work.library.loop_start = 2;
        const Bytes before = save();
        Bytes damaged = good;
        test.damage(damaged);
        CoreResult result = reuse(damaged, "dam.tlb");
        EXPECT_EQ(result.code, RESULT_BAD_LIBRARY) << test.name;
        EXPECT_EQ(result.path, scratch.file("dam.tlb")) << test.name;
        EXPECT_EQ(result.detail, test.fault) << test.name;
        EXPECT_EQ(work.library.frame_count, 2) << test.name;
        EXPECT_EQ(work.library.loop_start, 2) << test.name;
        EXPECT_EQ(save(), before) << test.name;
    }
}

TEST_F(CoreLibraryFile, FaultsThatDoNotRefuseAreListed)
{
    build(2, 16);
    work.library.cycle_ranges[0] = CycleRange{0, 1, 250, 10};  // reaches past 255
    Bytes file = save();
    file.push_back(0);
    // The sound file has 122 bytes: 24 + 8 of table and info, 48 of colours, 4 of range, 16 + 14
    // of frames, and 8 of table for the two frames. The size field now says 1, and the added byte
    // lies past the last offset.
    file[4] = 1;
    file[34] = 245;  // palette start: 16 colours reach 260
    std::vector<LibraryFault> faults;
    find_library_faults(file, faults);
    std::vector<std::string> texts;
    for (const LibraryFault& fault : faults) {
        // The list is compared in order below, so a check that moves within find_library_faults
        // changes this test.
        EXPECT_FALSE(fault.fatal) << fault.text;
        texts.push_back(fault.text);
    }
    // the palette start moved under the frames: frame 1's pixels left the colours
    EXPECT_EQ(texts, (std::vector<std::string>{"5 colours past hardware colour 255", "1 bytes after the last frame",
                                               "file_size is not 122", "range A: colours outside the palette",
                                               "frame 1: 5 pixels use colours outside the library's colours"}));
    ASSERT_TRUE(reuse(file).ok());
    EXPECT_EQ(work.library.cycle_ranges[0].length, 10);  // kept as read
}

TEST_F(CoreLibraryFile, OpenCreateAndReplaceFailures)
{
    CoreResult result = flow_reuse_library(work, scratch.file("missing.tlb").c_str());
    EXPECT_EQ(result.code, RESULT_OPEN_FAILED);
    EXPECT_EQ(result.path, scratch.file("missing.tlb"));
    EXPECT_EQ(result.error, ENOENT);

    build(1, 4);
    result = flow_save_library(work, scratch.file("no/such/dir/out.tlb").c_str());
    EXPECT_EQ(result.code, RESULT_CREATE_FAILED);
    EXPECT_EQ(result.path, scratch.file("no/such/dir/out.tlb"));
    EXPECT_EQ(result.error, ENOENT);

    // a directory in the way of the rename: refused, nothing left behind
    std::string blocked = scratch.file("blocked.tlb");
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    // Packing would move this range to slot 0. Finding it still in slot 2 after the failed save
    // shows that memory is changed only once the file is in place.
    work.library.cycle_ranges[2] = CycleRange{0, 1, 252, 2};
    result = flow_save_library(work, blocked.c_str());
    EXPECT_EQ(result.code, RESULT_WRITE_FAILED);
    EXPECT_EQ(result.error, EISDIR);
    EXPECT_EQ(work.library.cycle_ranges[2].period, 1);  // not packed: nothing changed
    int entries = 0;
    DIR* dir = opendir(scratch.path.c_str());
    while (dirent* entry = readdir(dir))
        entries += entry->d_name[0] != '.';
    closedir(dir);
    // The blocking directory is the one entry expected; a temporary file left by either failed
    // save would make it more.
    EXPECT_EQ(entries, 1);

    // an existing file is replaced whole
    std::string target = scratch.file("old.tlb");
    // The old file is longer than the new library, so an overwrite in place would leave a tail and
    // the size would not match the size field.
    write_file(target, Bytes(5000, 0xAA));
    ASSERT_TRUE(flow_save_library(work, target.c_str()).ok());
    Bytes written = read_file(target);
    EXPECT_EQ(written.size(), u32_at(written, 4));
}

TEST_F(CoreLibraryFile, SaveWritesThroughLinksAndLeavesWriteProtectedFiles)
{
    build(2, 4);
    std::string real = scratch.file("real.tlb");
    write_file(real, Bytes(40, 0x11));
    ASSERT_EQ(mkdir(scratch.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("real.tlb", scratch.file("link.tlb").c_str()), 0);
    // A link's relative target counts from the link's own directory, so this one leads out of sub
    // to link.tlb and from there to real.tlb. The dangling link's target does not exist yet and
    // has to be created by the save.
    ASSERT_EQ(symlink("../link.tlb", scratch.file("sub/chain.tlb").c_str()), 0);
    ASSERT_EQ(symlink("made.tlb", scratch.file("dangling.tlb").c_str()), 0);
    struct Case {
        const char* saved_as;  // the path given to Save
        const char* written;   // the file that must hold the library
    };
    const Case cases[] = {{"link.tlb", "real.tlb"}, {"sub/chain.tlb", "real.tlb"}, {"dangling.tlb", "made.tlb"}};
    for (const Case& test : cases) {
        // The old content is put back for each case, so a library written by the case before
        // cannot pass for this one's.
        write_file(real, Bytes(40, 0x11));
        ASSERT_TRUE(flow_save_library(work, scratch.file(test.saved_as).c_str()).ok()) << test.saved_as;
        struct stat status;
        // lstat looks at the link itself; stat would follow it and could not show that the save
        // had replaced it with a plain file.
        ASSERT_EQ(lstat(scratch.file(test.saved_as).c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << test.saved_as;
        Bytes written = read_file(scratch.file(test.written));
        ASSERT_GE(written.size(), 16u) << test.saved_as;
        EXPECT_EQ(u16_at(written, 8), 3) << test.saved_as;
    }

    // a file without write permission: refused even where the permission could be overridden
    write_file(real, Bytes(40, 0x11));
    ASSERT_EQ(chmod(real.c_str(), 0444), 0);
    work.library.cycle_ranges[2] = CycleRange{0, 1, 252, 2};
    for (const char* name : {"real.tlb", "link.tlb"}) {
        CoreResult result = flow_save_library(work, scratch.file(name).c_str());
        EXPECT_EQ(result.code, RESULT_CREATE_FAILED) << name;
        EXPECT_EQ(result.refusal, REFUSED_WRITE_PROTECTED) << name;
        EXPECT_EQ(result.path, scratch.file(name)) << name;
        EXPECT_EQ(read_file(real), Bytes(40, 0x11)) << name;
    }
    EXPECT_EQ(work.library.cycle_ranges[2].period, 1);  // not packed: nothing changed
    int strays = 0;
    DIR* dir = opendir(scratch.path.c_str());
    // The dot after .tlb tells a temporary file from the files made here, whose names end in .tlb.
    while (dirent* entry = readdir(dir))
        strays += std::strstr(entry->d_name, ".tlb.") != nullptr;  // a temporary file
    closedir(dir);
    EXPECT_EQ(strays, 0);
}

TEST_F(CoreLibraryFile, DevicesAndPipesAreToldFromFilesAndDirectories)
{
    std::string plain = scratch.file("plain.png"), folder = scratch.file("folder"), pipe = scratch.file("pipe.tlb");
    std::fclose(std::fopen(plain.c_str(), "wb"));
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(symlink(pipe.c_str(), scratch.file("link.tlb").c_str()), 0);
    ASSERT_EQ(symlink(plain.c_str(), scratch.file("file-link.png").c_str()), 0);
    // Links are followed, so a link to the pipe counts as a device and a link to a file does not.
    // A missing name is no device either, which lets a save create it.
    const struct {
        std::string path;
        bool device;
    } cases[] = {
        {plain, false},
        {folder, false},
        {scratch.file("missing.tlb"), false},
        {scratch.file("file-link.png"), false},
        {pipe, true},
        {scratch.file("link.tlb"), true},
        {"/dev/zero", true},
        {"/dev/null", true},
    };
    for (const auto& c : cases) {
        // Starting from true shows that names_device really writes false here, as pipes and
        // character devices are not block devices. The flag is checked for devices only.
        bool block = true;
        EXPECT_EQ(names_device(c.path.c_str(), &block), c.device) << c.path;
        if (c.device) {
            EXPECT_FALSE(block) << c.path;
        }
    }
}

TEST_F(CoreLibraryFile, SaveWritesIntoPipesAndDevicesInsteadOfReplacingThem)
{
    build(2, 4);
    const Bytes expected = save();
    std::string pipe = scratch.file("pipe.tlb");
    // Opening a pipe to write waits until someone has it open to read. The reader therefore comes
    // before the save, and O_NONBLOCK keeps its own open from waiting for a writer.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // the library is far smaller than the pipe's buffer: the save does not wait for the reader
    int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    CoreResult result = flow_save_library(work, pipe.c_str());
    EXPECT_TRUE(result.ok()) << result.code;
    // The 16 spare bytes let anything written after the library show up as a difference in length.
    Bytes received(expected.size() + 16);
    ssize_t got = read(reader, received.data(), received.size());
    close(reader);
    received.resize(got > 0 ? static_cast<size_t>(got) : 0);
    EXPECT_EQ(received, expected);

    // a character device like the null device, where one can be made
    std::string device = scratch.file("null.tlb");
    // Making a device node usually needs privileges; where it fails, this part is skipped and the
    // test still passes.
    if (mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0) {
        EXPECT_TRUE(flow_save_library(work, device.c_str()).ok());
    }
    for (const std::string& path : {pipe, device}) {
        struct stat status;
        // A save that renamed a temporary file over the path would leave a regular file here. A
        // device that could not be made fails lstat and is passed over.
        if (lstat(path.c_str(), &status) == 0) {
            EXPECT_FALSE(S_ISREG(status.st_mode)) << path;
        }
    }
    int strays = 0;
    DIR* dir = opendir(scratch.path.c_str());
    while (dirent* entry = readdir(dir))
        strays += std::strstr(entry->d_name, ".tlb.") != nullptr;
    closedir(dir);
    EXPECT_EQ(strays, 0);
}
