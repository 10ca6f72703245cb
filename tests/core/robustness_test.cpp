// Damaged input of every kind: mutated library files and pictures are either
// refused or read whole, never read outside their bytes (the sanitizers watch).
#include <gtest/gtest.h>

#include "core/encode.h"
#include "core/libfile.h"
#include "core/picture.h"
#include "core_util.h"

// A library with one frame of every method.
static Bytes sample_library()
{
    Workspace work;
    std::mt19937 random(2);
    work.library.info = LibraryInfo{1, 200, 56, 0, 0};
    work.library.cycle_ranges[1] = CycleRange{0, 2, 210, 5};
    FrameSettings base{};
    base.base_width = 16;
    base.base_height = 6;
    base.base_pixels = random_pixels(random, 96, 4);
    const uint8_t methods[] = {METHOD_PLANAR, METHOD_PLANAR_RLE, METHOD_MAPPED, METHOD_DELTA, METHOD_REFERENCE};
    for (int i = 0; i < 5; ++i) {
        CutFrame frame{base.base_pixels, 16, 6, 0, 0};
        frame.pixels[static_cast<size_t>(7 * i)] = 99;
        EncodedFrame out{};
        if (methods[i] == METHOD_DELTA) {
            encode_delta(frame, base, work.library, i, out);
        } else if (methods[i] == METHOD_REFERENCE) {
            make_reference(out, 2, 0, 0);
        } else {
            if (methods[i] == METHOD_MAPPED)
                encode_mapped(frame, 200, out);
            else if (methods[i] == METHOD_PLANAR)
                encode_planar(frame.pixels, 16, 6, out);
            else
                encode_planar_rle(frame.pixels, 16, 6, out);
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
    ASSERT_TRUE(parse_library(good, "good.tlb", staged).ok());
    std::mt19937 random(17);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = mutated(random, good);
        std::vector<LibraryFault> faults;
        find_library_faults(bytes, faults);
        CoreResult result = parse_library(bytes, "m.tlb", staged);
        bool fatal = false;
        for (const LibraryFault& fault : faults)
            fatal |= fault.fatal;
        ASSERT_EQ(result.ok(), !fatal) << round;
        if (!result.ok())
            continue;
        ++accepted;
        commit_library(work.library, work.settings, staged);
        Bytes pixels;
        FrameRecord shown{};
        for (int i = 0; i < work.library.frame_count; ++i)
            ASSERT_NE(decode_library_frame(work.library, i, pixels, shown), DECODE_SHORT) << round;
        Bytes again;
        SavedLayout layout{};
        serialize_library(work.library, again, layout);
        ASSERT_TRUE(parse_library(again, "again.tlb", staged).ok()) << round;
    }
    EXPECT_GT(accepted, 10);
}

TEST(CoreRobustness, MutatedPictures)
{
    std::mt19937 random(23);
    Bytes pixels = random_pixels(random, 24 * 10, 16);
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
                ASSERT_EQ(loaded.pixels.size(), static_cast<size_t>(loaded.width) * static_cast<size_t>(loaded.height));
            } else {
                ASSERT_FALSE(result.alert.empty());
                ASSERT_TRUE(loaded.pixels.empty());
            }
        }
    }
}
