// Libraries built in memory by the flows the editor and tlbtool run, from
// small palette pictures made here, and what their frames show.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/frame_edits.h"
#include "core/libfile.h"
#include "core/picture.h"
#include "tools/tlbtool.h"

using Pixels = std::vector<uint8_t>;

constexpr int PICTURE_WIDTH = 16, PICTURE_HEIGHT = 8;

// 15 colours, then magenta: pictures give 16 library colours from hardware colour 240.
inline std::array<RgbTriple, 256> picture_palette()
{
    std::array<RgbTriple, 256> palette{};
    for (int i = 0; i < 256; i++)
        palette[i] = RgbTriple{static_cast<uint8_t>(16 * i), static_cast<uint8_t>(255 - 16 * i),
                               static_cast<uint8_t>((37 * i) % 256)};
    palette[15] = MAGENTA;
    for (int i = 16; i < 256; i++)
        palette[i] = RgbTriple{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    return palette;
}

// A palette PNG of width x height indexes into picture_palette().
inline std::vector<uint8_t> picture_png(const Pixels& pixels, int width = PICTURE_WIDTH, int height = PICTURE_HEIGHT)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(encode_indexed_png(IndexedImage{width, height, pixels}, picture_palette(), false, bytes));
    return bytes;
}

// The base picture: every index 1..14, no two neighbours alike.
inline Pixels base_art()
{
    Pixels pixels(PICTURE_WIDTH * PICTURE_HEIGHT);
    for (int y = 0; y < PICTURE_HEIGHT; y++)
        for (int x = 0; x < PICTURE_WIDTH; x++)
            pixels[y * PICTURE_WIDTH + x] = static_cast<uint8_t>(1 + (x * 3 + y * 5 + (x * y) % 7) % 14);
    return pixels;
}

// The base with a block of w x h at x, y turned to other colours (seed varies them).
inline Pixels art_with_block(int x, int y, int w, int h, int seed)
{
    Pixels pixels = base_art();
    for (int row = y; row < y + h; row++)
        for (int column = x; column < x + w; column++) {
            uint8_t& pixel = pixels[row * PICTURE_WIDTH + column];
            pixel = static_cast<uint8_t>(1 + (pixel + seed + row) % 14);
        }
    return pixels;
}

// The base with the four corners of the rectangle from x0, y0 to x1, y1
// changed: few changes far apart, which a difference frame stores best.
inline Pixels art_with_corners(int x0, int y0, int x1, int y1, int seed)
{
    Pixels pixels = base_art();
    for (int y : {y0, y1})
        for (int x : {x0, x1}) {
            uint8_t& pixel = pixels[y * PICTURE_WIDTH + x];
            pixel = static_cast<uint8_t>(1 + (pixel + seed) % 14);
        }
    return pixels;
}

// Loads the picture for a flow; fails the test when it cannot.
inline Picture loaded_picture(const Pixels& pixels, int width = PICTURE_WIDTH, int height = PICTURE_HEIGHT)
{
    Picture picture{};
    EXPECT_TRUE(load_picture_bytes(picture_png(pixels, width, height), picture).ok());
    return picture;
}

inline CoreResult new_library(Workspace& work, const Pixels& pixels, int method = METHOD_PLANAR_RLE)
{
    Picture picture = loaded_picture(pixels);
    FrameValues values{};
    CoreResult result = flow_new_take(work, picture, values);
    values.method_choice = method;
    if (result.ok())
        result = flow_new_finish(work, values);
    close_picture(work.pending.picture);
    return result;
}

// Add with the values the dialog offers; method 0 keeps the offered one.
inline CoreResult add_frame(Workspace& work, const Pixels& pixels, int method = 0)
{
    Picture picture = loaded_picture(pixels);
    FrameValues values{};
    CoreResult result = flow_add_take(work, picture, values);
    if (method != 0)
        values.method_choice = method;
    if (result.ok())
        result = flow_add_finish(work, values);
    close_picture(work.pending.picture);
    return result;
}

inline CoreResult insert_frame(Workspace& work, int position, const Pixels& pixels, int method = 0)
{
    Picture picture = loaded_picture(pixels);
    FrameValues values{};
    CoreResult result = flow_insert_take(work, picture, position, values);
    if (method != 0)
        values.method_choice = method;
    if (result.ok())
        result = flow_insert_finish(work, position, values);
    close_picture(work.pending.picture);
    return result;
}

inline CoreResult replace_frame(Workspace& work, int frame_number, const Pixels& pixels, int method = 0)
{
    Picture picture = loaded_picture(pixels);
    FrameValues values{};
    CoreResult result = flow_replace_take(work, picture, frame_number, values);
    if (method != 0)
        values.method_choice = method;
    if (result.ok())
        result = flow_replace_finish(work, frame_number, values);
    close_picture(work.pending.picture);
    return result;
}

inline std::vector<uint8_t> library_bytes(const TileLibrary& library)
{
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    serialize_library(library, bytes, layout);
    return bytes;
}

// The workspace as tlbtool finds the library at its next run: saved, then read back.
inline void reuse_bytes(Workspace& work, const std::vector<uint8_t>& bytes)
{
    auto staged = std::make_unique<TileLibrary>();
    const CoreResult parsed = parse_library(bytes, "x.tlb", *staged);
    ASSERT_TRUE(parsed.ok()) << parsed.detail;
    work = Workspace{};
    commit_library(work.library, work.settings, *staged);
}

// Every frame as export writes it.
inline std::vector<IndexedImage> exported_frames(const Workspace& work)
{
    std::vector<IndexedImage> frames;
    for (int index = 0; index < work.library.frame_count; index++)
        frames.push_back(export_image(work.library, work.settings, index, false));
    return frames;
}

// The faults check finds in the library as saved.
inline std::vector<LibraryFault> faults_of(const TileLibrary& library)
{
    std::vector<LibraryFault> faults;
    find_library_faults(library_bytes(library), faults);
    return faults;
}

// [SECTION] Two libraries

// Played in place: a base with a hot spot, two difference frames, a copy of
// the base, a frame equal to the base (the encoder's reference), a mapped
// frame, and a copy of frame 3 moved in front of it (a reference to a later
// frame); ranges A and B; loop start 3.
inline void in_place_library(Workspace& work)
{
    Picture picture = loaded_picture(base_art());
    FrameValues values{};
    ASSERT_TRUE(flow_new_take(work, picture, values).ok());
    values.disp_x = 4;
    values.disp_y = 6;
    ASSERT_TRUE(flow_new_finish(work, values).ok());
    close_picture(work.pending.picture);
    ASSERT_TRUE(add_frame(work, art_with_corners(1, 1, 14, 6, 1)).ok());
    ASSERT_TRUE(add_frame(work, art_with_corners(3, 0, 12, 7, 2)).ok());
    ASSERT_TRUE(flow_copy_frame(work, 1).ok());
    ASSERT_TRUE(add_frame(work, base_art()).ok());
    ASSERT_TRUE(add_frame(work, art_with_block(0, 0, 16, 8, 3), METHOD_MAPPED).ok());
    ASSERT_TRUE(flow_copy_frame(work, 3).ok());
    ASSERT_TRUE(flow_move_frame(work, 7, 2).ok());
    ASSERT_TRUE(flow_set_cycle_range(work, 0, CycleRange{0, 3, 240, 4}).ok());
    ASSERT_TRUE(flow_set_cycle_range(work, 1, CycleRange{1, 1, 248, 6}).ok());
    ASSERT_TRUE(flow_loop_start(work, 3).ok());
    const TileLibrary& library = work.library;
    ASSERT_EQ(library.frame_count, 7);
    // the mix the table is about
    EXPECT_EQ(library.frames[1].method, METHOD_REFERENCE);
    EXPECT_EQ(resolve_reference(library, 1), 3);
    EXPECT_EQ(library.frames[2].method, METHOD_DELTA);
    EXPECT_EQ(library.frames[3].method, METHOD_DELTA);
    EXPECT_EQ(resolve_reference(library, 4), 0);
    EXPECT_EQ(resolve_reference(library, 5), 0);
    EXPECT_EQ(library.frames[6].method, METHOD_MAPPED);
}

// A strip of mapped frames with a copy; loop start 2.
inline void strip_library(Workspace& work)
{
    ASSERT_TRUE(new_library(work, base_art(), METHOD_MAPPED).ok());
    ASSERT_TRUE(add_frame(work, art_with_block(0, 0, 8, 8, 4), METHOD_MAPPED).ok());
    ASSERT_TRUE(add_frame(work, art_with_block(4, 0, 12, 8, 5), METHOD_MAPPED).ok());
    ASSERT_TRUE(flow_copy_frame(work, 2).ok());
    ASSERT_TRUE(add_frame(work, art_with_block(0, 4, 16, 4, 6), METHOD_MAPPED).ok());
    ASSERT_TRUE(flow_loop_start(work, 2).ok());
    ASSERT_TRUE(work.settings.independent_frames);
}
