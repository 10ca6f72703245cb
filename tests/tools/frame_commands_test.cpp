// Delete, move, insert and replace over libraries holding difference frames,
// references to the base and to later frames, mapped frames, cycle ranges and
// a loop start: after each command every frame exports as the picture it is
// to show, check finds nothing, and the library reads back the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "tests/tools/library_steps.h"

// [SECTION] What each command is to leave

// A picture as the frame that is cut from it shows it: its indexes from
// hardware colour 240, and through method 21 every colour up to 240 as 255.
static IndexedImage as_shown(const Pixels& pixels, bool mapped)
{
    IndexedImage image{PICTURE_WIDTH, PICTURE_HEIGHT, pixels};
    for (uint8_t& pixel : image.pixels) {
        pixel = static_cast<uint8_t>(pixel + 240);
        if (mapped && pixel <= 240)
            pixel = 255;
    }
    return image;
}

enum Kind { DELETE, MOVE, INSERT, REPLACE };

struct Command {
    const char* name;
    Kind kind;
    int number, position;  // frame N; M for move
    Pixels art;            // insert, replace
};

// The frames, as identities (old indexes, -1 for the new one), after command.
static std::vector<int> order_after(const Command& command, int count)
{
    std::vector<int> order;
    for (int k = 0; k < count; k++)
        order.push_back(k);
    const int at = command.number - 1;
    switch (command.kind) {
    case DELETE: order.erase(order.begin() + at); break;
    case MOVE:
        order.erase(order.begin() + at);
        order.insert(order.begin() + (command.position - 1), at);
        break;
    case INSERT: order.insert(order.begin() + at, -1); break;
    case REPLACE: order[at] = -1; break;
    }
    return order;
}

struct Expected {
    std::vector<IndexedImage> frames;
    int loop_start;
};

// Every frame goes on showing what it showed; the new frame shows its
// picture, and so do the references to a replaced frame.
static Expected expected_after(const Workspace& work, const Command& command)
{
    const TileLibrary& library = work.library;
    const std::vector<IndexedImage> before = exported_frames(work);
    const std::vector<int> order = order_after(command, library.frame_count);
    const int replaced = command.kind == REPLACE ? command.number - 1 : -1;
    bool mapped = false;
    if (command.kind == REPLACE) {
        const int own = resolve_reference(library, replaced);
        mapped = own >= 0 && library.frames[own].method == METHOD_MAPPED;
    }
    // a strip's new frames are mapped, as they show alone
    mapped = mapped || work.settings.independent_frames;
    const IndexedImage fresh = as_shown(command.art, mapped);
    Expected expected{{}, library.loop_start};
    for (int k : order) {
        const bool follows = k >= 0 && replaced >= 0 && resolve_reference(library, k) == replaced;
        expected.frames.push_back(k < 0 || follows ? fresh : before[k]);
    }
    // it follows its frame; when that goes it stays on the frame that takes its number
    const auto loop = std::find(order.begin(), order.end(), library.loop_start - 1);
    if (loop != order.end())
        expected.loop_start = static_cast<int>(loop - order.begin()) + 1;
    return expected;
}

static CoreResult run(Workspace& work, const Command& command)
{
    switch (command.kind) {
    case DELETE: return flow_delete_frame(work, command.number);
    case MOVE: return flow_move_frame(work, command.number, command.position);
    case INSERT: return insert_frame(work, command.number, command.art);
    case REPLACE: return replace_frame(work, command.number, command.art);
    }
    return result_ok();
}

static void expect_frames(const std::vector<IndexedImage>& frames, const std::vector<IndexedImage>& expected)
{
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); i++) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(frames[i].width, expected[i].width);
        EXPECT_EQ(frames[i].height, expected[i].height);
        EXPECT_EQ(frames[i].pixels, expected[i].pixels);
    }
}

// Runs command on a fresh copy of the library that make builds, and holds
// every frame, the loop start, check, the ranges and a read back.
static void check_command(const std::function<void(Workspace&)>& make, const Command& command)
{
    SCOPED_TRACE(command.name);
    auto work = std::make_unique<Workspace>();
    make(*work);
    const Expected expected = expected_after(*work, command);
    const auto ranges = work->library.cycle_ranges;
    const bool strip = work->settings.independent_frames;
    ASSERT_TRUE(run(*work, command).ok());
    expect_frames(exported_frames(*work), expected.frames);
    EXPECT_EQ(work->library.loop_start, expected.loop_start);
    EXPECT_TRUE(faults_of(work->library).empty()) << faults_of(work->library)[0].text;
    EXPECT_EQ(std::memcmp(ranges.data(), work->library.cycle_ranges.data(), sizeof ranges), 0);
    // what the library plays like is in frame 1: a Reuse of the file finds the same
    auto again = std::make_unique<Workspace>();
    reuse_bytes(*again, library_bytes(work->library));
    EXPECT_EQ(again->settings.independent_frames, strip);
    expect_frames(exported_frames(*again), expected.frames);
}

// [SECTION] The table

TEST(FrameCommands, EveryFrameShowsWhatItShowedInPlace)
{
    const Pixels art = art_with_block(0, 4, 12, 4, 9);
    const Command commands[] = {
        {"delete the base", DELETE, 1, 0, {}},
        {"delete a reference to a later frame", DELETE, 2, 0, {}},
        {"delete a difference frame a copy shows", DELETE, 4, 0, {}},
        {"delete the encoder's copy of the base", DELETE, 6, 0, {}},
        {"delete the mapped frame, the last", DELETE, 7, 0, {}},
        {"move the base to the end", MOVE, 1, 7, {}},
        {"move a difference frame to the front", MOVE, 3, 1, {}},
        {"move the reference to the front", MOVE, 2, 1, {}},
        {"move the loop frame", MOVE, 3, 6, {}},
        {"move the mapped frame to the front", MOVE, 7, 1, {}},
        {"move a copy of the base to the front", MOVE, 5, 1, {}},
        {"insert before the base", INSERT, 1, 0, art},
        {"insert before the loop frame", INSERT, 3, 0, art},
        {"insert at the end", INSERT, 8, 0, art},
        {"replace the base", REPLACE, 1, 0, art},
        {"replace a frame a reference shows", REPLACE, 4, 0, art},
        {"replace the mapped frame", REPLACE, 7, 0, art},
        {"replace a reference", REPLACE, 5, 0, art},
        {"replace with the base's own picture", REPLACE, 3, 0, base_art()},
    };
    for (const Command& command : commands)
        check_command(in_place_library, command);
}

TEST(FrameCommands, EveryFrameShowsWhatItShowedInAStrip)
{
    const Pixels art = art_with_block(4, 0, 8, 8, 11);
    const Command commands[] = {
        {"delete the first frame", DELETE, 1, 0, {}},         {"delete a frame a copy shows", DELETE, 2, 0, {}},
        {"move the first frame to the end", MOVE, 1, 5, {}},  {"move the copy to the front", MOVE, 4, 1, {}},
        {"insert before the first frame", INSERT, 1, 0, art}, {"insert in the middle", INSERT, 3, 0, art},
        {"replace the first frame", REPLACE, 1, 0, art},      {"replace a frame a copy shows", REPLACE, 2, 0, art},
    };
    for (const Command& command : commands)
        check_command(strip_library, command);
}

// Commands one after another on one library, each checked against the last.
TEST(FrameCommands, CommandsInTurnKeepEveryPicture)
{
    auto work = std::make_unique<Workspace>();
    in_place_library(*work);
    const Command commands[] = {
        {"move 1 to 4", MOVE, 1, 4, {}},        {"delete 1", DELETE, 1, 0, {}},
        {"insert 1", INSERT, 1, 0, base_art()}, {"replace 2", REPLACE, 2, 0, art_with_block(0, 0, 4, 4, 2)},
        {"move 7 to 1", MOVE, 7, 1, {}},        {"delete 1", DELETE, 1, 0, {}},
        {"delete 1", DELETE, 1, 0, {}},         {"move 2 to 5", MOVE, 2, 5, {}},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        const Expected expected = expected_after(*work, command);
        ASSERT_TRUE(run(*work, command).ok());
        expect_frames(exported_frames(*work), expected.frames);
        EXPECT_EQ(work->library.loop_start, expected.loop_start);
        ASSERT_TRUE(faults_of(work->library).empty());
    }
}

// [SECTION] Rules in detail

TEST(FrameCommands, ReferencesToADeletedFrameTakeItsBytesOnce)
{
    auto work = std::make_unique<Workspace>();
    ASSERT_TRUE(new_library(*work, base_art()).ok());
    ASSERT_TRUE(add_frame(*work, art_with_corners(1, 1, 14, 6, 1)).ok());
    ASSERT_TRUE(flow_copy_frame(*work, 2).ok());
    ASSERT_TRUE(flow_copy_frame(*work, 2).ok());
    const FrameRecord record = work->library.frames[1];
    const Pixels data = work->library.frame_data[1];
    ASSERT_TRUE(flow_delete_frame(*work, 2).ok());
    const TileLibrary& library = work->library;
    ASSERT_EQ(library.frame_count, 3);
    // the first copy is now the frame itself, the second a reference to it
    EXPECT_EQ(std::memcmp(&library.frames[1], &record, sizeof record), 0);
    EXPECT_EQ(library.frame_data[1], data);
    EXPECT_EQ(resolve_reference(library, 2), 1);
    EXPECT_EQ(library.frames[2].method, METHOD_REFERENCE);
}

// A frame that shows the old base's colour 0 where the new base has another
// colour: a difference frame cannot make that pixel, so the frame is stored
// so that it shows it all the same.
TEST(FrameCommands, AFrameShowingColourZeroKeepsItOverANewBase)
{
    auto work = std::make_unique<Workspace>();
    TileLibrary& library = work->library;
    library.info.palette_start = 240;
    library.info.color_count = 16;
    const auto planar = [&](int slot, const Pixels& pixels, int width, int height, int x_disp) {
        CutFrame cut{pixels, width, height, x_disp, 0};
        EncodedFrame frame{};
        encode_planar(pixels, width, height, frame);
        complete_record(frame, cut);
        store_frame(library, slot, frame);
    };
    Pixels base = as_shown(base_art(), false).pixels;
    base[3 * PICTURE_WIDTH + 2] = 0;
    Pixels next = base;
    next[3 * PICTURE_WIDTH + 2] = 247;
    planar(0, base, PICTURE_WIDTH, PICTURE_HEIGHT, 0);
    planar(1, next, PICTURE_WIDTH, PICTURE_HEIGHT, 0);
    planar(2, Pixels{241, 242, 243, 244}, 4, 1, -8);  // a patch at column 8 of row 0
    library.frame_count = 3;
    library.loop_start = 1;
    take_base_picture(library, work->settings);
    const std::vector<IndexedImage> before = exported_frames(*work);
    ASSERT_EQ(before[2].pixels[3 * PICTURE_WIDTH + 2], 0);

    ASSERT_TRUE(flow_delete_frame(*work, 1).ok());
    expect_frames(exported_frames(*work), {before[1], before[2]});
    EXPECT_TRUE(faults_of(library).empty());
}

TEST(FrameCommands, RefusalsChangeNothing)
{
    const auto full = [](Workspace& w) {
        in_place_library(w);
        while (w.library.frame_count < MAX_FRAMES)
            ASSERT_TRUE(flow_copy_frame(w, 3).ok());
    };
    // a frame Add stored as run-length or plain against a strip's mapped base
    const auto strip_with_whole_frame = [](Workspace& w) {
        strip_library(w);
        ASSERT_TRUE(add_frame(w, art_with_block(0, 0, 16, 8, 7), METHOD_DELTA).ok());
        ASSERT_LT(w.library.frames[5].method, 20);
    };
    struct Case {
        const char* name;
        std::function<void(Workspace&)> make;
        std::function<CoreResult(Workspace&)> command;
        ResultCode code;
        int value;
    };
    const Case cases[] = {
        {"delete 0", in_place_library, [](Workspace& w) { return flow_delete_frame(w, 0); }, RESULT_DECLINED, 0},
        {"delete past the end", in_place_library, [](Workspace& w) { return flow_delete_frame(w, 8); }, RESULT_DECLINED,
         8},
        {"move from past the end", in_place_library, [](Workspace& w) { return flow_move_frame(w, 9, 1); },
         RESULT_DECLINED, 9},
        {"move to past the end", in_place_library, [](Workspace& w) { return flow_move_frame(w, 1, 8); },
         RESULT_DECLINED, 8},
        {"insert two past the end", in_place_library, [](Workspace& w) { return insert_frame(w, 9, base_art()); },
         RESULT_DECLINED, 9},
        {"replace past the end", in_place_library, [](Workspace& w) { return replace_frame(w, 8, base_art()); },
         RESULT_DECLINED, 8},
        {"insert a mapped frame 1 in place", in_place_library,
         [](Workspace& w) { return insert_frame(w, 1, base_art(), METHOD_MAPPED); }, RESULT_FIRST_FRAME_METHOD,
         METHOD_MAPPED},
        {"replace a strip's frame 1 with run-length", strip_library,
         [](Workspace& w) { return replace_frame(w, 1, base_art(), METHOD_PLANAR_RLE); }, RESULT_FIRST_FRAME_METHOD,
         METHOD_PLANAR_RLE},
        {"a strip's frame 1 made whole by a move", strip_with_whole_frame,
         [](Workspace& w) { return flow_move_frame(w, 6, 1); }, RESULT_FIRST_FRAME_METHOD, -1},
        {"a strip's frame 1 made whole by a delete", strip_with_whole_frame,
         [](Workspace& w) {
             for (int n = 5; n >= 2; n--)
                 EXPECT_TRUE(flow_delete_frame(w, n).ok());
             return flow_delete_frame(w, 1);
         },
         RESULT_FIRST_FRAME_METHOD, -1},
        {"insert into a full library", full, [](Workspace& w) { return insert_frame(w, 2, base_art()); },
         RESULT_LIBRARY_FULL, 0},
        {"insert into an empty library", [](Workspace&) {}, [](Workspace& w) { return flow_insert_room(w.library, 1); },
         RESULT_NO_LIBRARY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto work = std::make_unique<Workspace>();
        c.make(*work);
        auto before = std::make_unique<Workspace>(*work);
        const CoreResult result = c.command(*work);
        EXPECT_EQ(result.code, c.code);
        if (c.value >= 0) {
            EXPECT_EQ(result.value, c.value);
        }
        if (std::string(c.name).find("by a delete") != std::string::npos)
            continue;  // the deletes before it were done
        EXPECT_EQ(library_bytes(work->library), library_bytes(before->library));
        EXPECT_EQ(work->library.loop_start, before->library.loop_start);
        EXPECT_EQ(work->settings.base_pixels, before->settings.base_pixels);
        EXPECT_EQ(work->settings.cut_width, before->settings.cut_width);
        EXPECT_EQ(work->settings.disp_x, before->settings.disp_x);
    }
}

TEST(FrameCommands, DeletingTheOnlyFrameEmptiesTheLibraryAsCutDoes)
{
    auto deleted = std::make_unique<Workspace>(), cut = std::make_unique<Workspace>();
    ASSERT_TRUE(new_library(*deleted, base_art()).ok());
    ASSERT_TRUE(new_library(*cut, base_art()).ok());
    ASSERT_TRUE(flow_delete_frame(*deleted, 1).ok());
    ASSERT_TRUE(flow_cut_frame(*cut).ok());
    EXPECT_EQ(deleted->library.frame_count, 0);
    EXPECT_EQ(library_bytes(deleted->library), library_bytes(cut->library));
}

TEST(FrameCommands, MovingAFrameToItsOwnPlaceChangesNothing)
{
    auto work = std::make_unique<Workspace>();
    in_place_library(*work);
    const std::vector<uint8_t> bytes = library_bytes(work->library);
    EXPECT_TRUE(flow_move_frame(*work, 3, 3).ok());
    EXPECT_EQ(library_bytes(work->library), bytes);
}

TEST(FrameCommands, ReplaceOffersTheWindowTheFrameShows)
{
    auto work = std::make_unique<Workspace>();
    in_place_library(*work);
    Picture picture = loaded_picture(base_art());
    FrameValues offered{};
    // a difference frame shows the whole base picture at the base's hot spot
    ASSERT_TRUE(flow_replace_take(*work, picture, 3, offered).ok());
    EXPECT_EQ((std::array<int, 5>{offered.cut_width, offered.cut_height, offered.disp_x, offered.disp_y,
                                  offered.method_choice}),
              (std::array<int, 5>{16, 8, 4, 6, METHOD_DELTA}));
    close_picture(work->pending.picture);
    picture = loaded_picture(base_art());
    ASSERT_TRUE(flow_replace_take(*work, picture, 7, offered).ok());
    EXPECT_EQ(offered.method_choice, METHOD_MAPPED);
    close_picture(work->pending.picture);
    picture = loaded_picture(base_art());
    ASSERT_TRUE(flow_replace_take(*work, picture, 1, offered).ok());
    EXPECT_EQ(offered.method_choice, work->library.frames[0].method);
    close_picture(work->pending.picture);
}
