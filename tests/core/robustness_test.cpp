// Damaged input of every kind: mutated library files and pictures are either
// refused or read whole, never read outside their bytes (the sanitizers
// watch), and pictures that claim more than they hold take little memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "core/bytes.h"
#include "core/encode.h"
#include "core/libfile.h"
#include "core/picture.h"
#include "core_util.h"

// A library with one frame of every method.
static Bytes sample_library()
{
    // Local to this function; only the serialized bytes leave it.
    Workspace work;
    std::mt19937 random(2);
    work.library.info = LibraryInfo{1, 200, 56, 0, 0};
    work.library.cycle_ranges[1] = CycleRange{0, 2, 210, 5};
    FrameSettings base{};
    base.base_width = 16;
    base.base_height = 6;
    base.base_pixels = random_pixels(random, 96, 4);
    // The position in this list becomes the frame number, which the reference frame below depends
    // on.
    const uint8_t methods[] = {METHOD_PLANAR, METHOD_PLANAR_RLE, METHOD_MAPPED, METHOD_DELTA, METHOD_REFERENCE};
    for (int i = 0; i < 5; ++i) {
        CutFrame frame{base.base_pixels, 16, 6, 0, 0};
        // Frames 0 to 4 get the value 99 at pixel 0, 7, 14, 21 and 28, so no two of them are
        // changed in the same place.
        frame.pixels[static_cast<size_t>(7 * i)] = 99;
        EncodedFrame out{};
        // The delta frame is encoded against base, from which it differs by at most the pixel set
        // above.
        if (methods[i] == METHOD_DELTA) {
            encode_delta(frame, base, work.library, i, out);
        } else if (methods[i] == METHOD_REFERENCE) {
            // Refers to frame 2, the mapped one, which the loop has already stored by then.
            make_reference(out, 2, 0, 0);
        } else {
            if (methods[i] == METHOD_MAPPED)
                encode_mapped(frame, 200, out);
            else if (methods[i] == METHOD_PLANAR)
                encode_planar(frame.pixels, 16, 6, out);
            else
                encode_planar_rle(frame.pixels, 16, 6, out);
            // Called for the three methods that encode the frame's pixels by themselves; the delta
            // and reference branches skip it.
            complete_record(out, frame);
        }
        store_frame(work.library, i, out);
    }
    work.library.frame_count = 5;
    Bytes bytes;
    SavedLayout layout{};
    serialize_library(work.library, bytes, layout);
    return bytes;
}

TEST(CoreRobustness, MutatedLibraries)
{
    const Bytes good = sample_library();
    Workspace work;
    TileLibrary staged;
    // If the unchanged library were refused, the rounds below would say nothing about mutations.
    ASSERT_TRUE(parse_library(good, "good.tlb", staged).ok());
    std::mt19937 random(17);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        // Starts from the good bytes each time, so damage does not pile up over the rounds.
        Bytes bytes = mutated(random, good);
        std::vector<LibraryFault> faults;
        find_library_faults(bytes, faults);
        CoreResult result = parse_library(bytes, "m.tlb", staged);
        bool fatal = false;
        for (const LibraryFault& fault : faults)
            fatal |= fault.fatal;
        // The fault finder and the parser read the same bytes and must agree: a library is
        // accepted exactly when none of its faults is fatal.
        ASSERT_EQ(result.ok(), !fatal) << round;
        if (!result.ok())
            continue;
        ++accepted;
        // Only an accepted library is committed, and it takes the place of the one from an earlier
        // round.
        commit_library(work.library, work.settings, staged);
        Bytes pixels;
        FrameRecord shown{};
        // Other decode results are allowed for a damaged frame; an accepted library must just not
        // have a record that runs out of bytes.
        for (int i = 0; i < work.library.frame_count; ++i)
            ASSERT_NE(decode_library_frame(work.library, i, pixels, shown), DECODE_SHORT) << round;
        // Whatever was accepted must also be writable in a form that the parser takes again.
        Bytes again;
        SavedLayout layout{};
        serialize_library(work.library, again, layout);
        ASSERT_TRUE(parse_library(again, "again.tlb", staged).ok()) << round;
    }
    // Without this the test would also pass if nearly each mutation were refused and the checks
    // above hardly ran.
    EXPECT_GT(accepted, 10);
}

TEST(CoreRobustness, MutatedPictures)
{
    std::mt19937 random(23);
    Bytes pixels = random_pixels(random, 24 * 10, 16);
    // The four cover packed and interlaced PNG and PCX of even and odd width; the last needs 23 *
    // 10 = 230 pixels.
    const Bytes pictures[] = {make_png(24, 10, 4, false, pixels, 16), make_png(24, 10, 8, true, pixels, 16),
                              make_pcx(24, 10, pixels), make_pcx(23, 10, Bytes(pixels.begin(), pixels.begin() + 230))};
    for (const Bytes& good : pictures) {
        Picture picture{};
        ASSERT_TRUE(load_picture_bytes(good, picture).ok());
        for (int round = 0; round < 1500; ++round) {
            Bytes bytes = mutated(random, good);
            Picture loaded{};
            CoreResult result = load_picture_bytes(bytes, loaded);
            if (result.ok()) {
                // An accepted picture must have an index for each pixel, so a file that ends early
                // cannot pass as a shorter picture.
                ASSERT_EQ(loaded.pixels.size(), static_cast<size_t>(loaded.width) * static_cast<size_t>(loaded.height));
            } else {
                ASSERT_EQ(result.role, ROLE_PICTURE);
                ASSERT_TRUE(loaded.pixels.empty());
            }
        }
    }
}

// [SECTION] Pictures that claim more than they hold

static void put_chunk(Bytes& png, const char* kind, const Bytes& data, uint32_t claimed_length)
{
    Bytes body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    // PNG stores numbers with the high byte first, so 13 is written as 0, 0, 0, 13. The length is
    // the claimed one and need not match data.
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<uint8_t>(claimed_length >> shift));
    png.insert(png.end(), body.begin(), body.end());
    // The CRC covers the chunk's name and data but not its length, so a false length leaves it
    // correct.
    const uLong crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<uint8_t>(crc >> shift));
}

static Bytes png_claiming(uint32_t width, uint32_t height, int color_type, const char* chunk)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>(value >> shift));
    // Bit depth 8 and the colour type, then 0 for compression, filter and no interlacing.
    header.insert(header.end(), {8, static_cast<uint8_t>(color_type), 0, 0, 0});
    put_chunk(png, "IHDR", header, 13);
    // the chunk's header alone, claiming 2 GiB
    png.insert(png.end(), {0x7F, 0xFF, 0xFF, 0xFF});
    // The file ends here, after 41 bytes: 8 of signature, 25 of IHDR and 8 for this chunk's length
    // and name.
    png.insert(png.end(), chunk, chunk + 4);
    return png;
}

// Peak memory (KiB) of a child that opens path for New, as the editor and tlbtool do.
static long new_open_peak(const std::string& path, ResultCode& code)
{
    // The peak is kept per process and never falls, so each open needs a process of its own to be
    // measured separately.
    const pid_t child = fork();
    if (child == 0) {
        Workspace work;
        FrameValues offered{};
        // _exit leaves without running the test program's exit handlers a second time. The parent
        // sees only the low 8 bits, so a result code has to fit in 0 to 255.
        _exit(static_cast<int>(flow_new_open(work, path.c_str(), offered).code));
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    // A child ended by a signal gives RESULT_BAD_VALUE, which no case expects, so a crash fails
    // the test.
    code = WIFEXITED(status) ? static_cast<ResultCode>(WEXITSTATUS(status)) : RESULT_BAD_VALUE;
    return usage.ru_maxrss;
}

TEST(CoreRobustness, PicturesClaimingMoreThanTheyHoldTakeLittleMemory)
{
    ScratchDir scratch;
    Bytes pcx = make_pcx(4, 1, Bytes(4, 5));
    // Leaves only the header, whose sizes are then overwritten with the large ones.
    pcx.resize(128);
    store_u16le(&pcx[8], 32766);  // 32767 x 2048, rows of 32767 bytes
    store_u16le(&pcx[10], 2047);
    store_u16le(&pcx[66], 32767);
    // Each pair of 0xC1 bytes is a run of one pixel, so the 20 bytes yield 10 pixels out of some
    // 67 million.
    pcx.insert(pcx.end(), 20, 0xC1);
    // Sizes are stored low byte first: 0xFF, 0x7F is 32767 and 0x00, 0x08 is 2048. A table of two
    // colours follows, then the end mark, with no image in between.
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0x7F, 0x00, 0x08, 0x80, 0, 0, 0, 0, 0, 9, 9, 9, ';'};
    struct ClaimCase {
        const char* name;
        Bytes bytes;
        ResultCode code;
    };
    const ClaimCase cases[] = {
        {"tEXt of 2 GiB", png_claiming(8, 8, PNG_COLOR_TYPE_PALETTE, "tEXt"), RESULT_PNG_ERROR},
        {"zTXt of 2 GiB", png_claiming(8, 8, PNG_COLOR_TYPE_PALETTE, "zTXt"), RESULT_PNG_ERROR},
        {"iTXt of 2 GiB", png_claiming(8, 8, PNG_COLOR_TYPE_PALETTE, "iTXt"), RESULT_PNG_ERROR},
        {"sPLT of 2 GiB", png_claiming(8, 8, PNG_COLOR_TYPE_PALETTE, "sPLT"), RESULT_PNG_ERROR},
        {"pCAL of 2 GiB", png_claiming(8, 8, PNG_COLOR_TYPE_PALETTE, "pCAL"), RESULT_PNG_ERROR},
        {"8192 x 8192 RGBA", png_claiming(8192, 8192, PNG_COLOR_TYPE_RGBA, "IDAT"), RESULT_PNG_ERROR},
        {"PCX of 32767 x 2048", pcx, RESULT_PCX_TRUNCATED},
        {"GIF of 32767 x 2048", Bytes(std::begin(gif), std::end(gif)), RESULT_GIF_ERROR},
    };
    const std::string good = scratch.file("good.pcx");
    write_file(good, make_pcx(8, 2, Bytes(16, 1)));
    ResultCode code = RESULT_BAD_VALUE;
    // The baseline: what a child needs for an ordinary small picture, including the memory it
    // shares with the test program.
    const long good_peak = new_open_peak(good, code);
    ASSERT_EQ(code, RESULT_OK);
    for (const ClaimCase& test : cases) {
        const std::string path = scratch.file("claim.bin");
        write_file(path, test.bytes);
        const long peak = new_open_peak(path, code);
        EXPECT_EQ(code, test.code) << test.name;
        // Allows 24 MiB above the baseline. Holding the claimed picture would go far beyond that:
        // 8192 x 8192 pixels of 4 bytes are 256 MiB, and 32767 x 2048 of one byte about 64 MiB.
        EXPECT_LT(peak, good_peak + 24 * 1024) << test.name << " took " << peak << " KiB";
    }
}
