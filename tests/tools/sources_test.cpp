// A library as sources: unpack then build gives the same bytes for libraries
// made by random runs of the commands, a picture replaced in library.json
// builds what replace makes, and sources that are not sound are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/tools/library_steps.h"

// [SECTION] Sources in memory

struct MemorySources {
    std::vector<SourceFile> files;  // the pictures, and library.json as unpack made it
    std::string text;               // library.json as build is to read it
};

static bool read_memory(void* context, const std::string& name, std::vector<uint8_t>& bytes, ToolFailure& failure)
{
    for (const SourceFile& file : static_cast<MemorySources*>(context)->files)
        if (file.name == name) {
            bytes = file.bytes;
            return true;
        }
    failure = tool_failure(PROBLEM_SOURCES_FAULT, name);
    failure.detail = "no such file";
    return false;
}

// The sources of the library file bytes, as unpack writes them.
static MemorySources unpacked(const std::vector<uint8_t>& bytes, bool& exact)
{
    auto work = std::make_unique<Workspace>();
    reuse_bytes(*work, bytes);
    MemorySources sources;
    int frame = 0;
    unpack_sources(work->library, bytes, sources.files, exact, frame);
    EXPECT_EQ(sources.files.at(0).name, "library.json");
    sources.text.assign(sources.files[0].bytes.begin(), sources.files[0].bytes.end());
    return sources;
}

// The library file that build makes of sources; empty, with failure set, when it refuses.
static std::vector<uint8_t> built(MemorySources& sources, ToolFailure& failure)
{
    auto work = std::make_unique<Workspace>();
    if (!build_from_sources(sources.text, SourceReader{read_memory, &sources}, *work, failure))
        return {};
    return library_bytes(work->library);
}

// [SECTION] Random libraries

class RandomLibrary {
public:
    explicit RandomLibrary(uint32_t seed) : random(seed) {}

    // A library made by 2 to 24 random commands, some saved and read back between them as tlbtool does.
    std::vector<uint8_t> make()
    {
        work = std::make_unique<Workspace>();
        const int methods[] = {METHOD_PLANAR, METHOD_PLANAR_RLE, METHOD_PLANAR_RLE, METHOD_MAPPED};
        start(methods[number(0, 3)]);
        const int steps = number(1, 23);
        for (int step = 0; step < steps && work->library.frame_count > 0; step++) {
            command();
            if (number(0, 3) == 0)
                reuse_bytes(*work, library_bytes(work->library));
        }
        return library_bytes(work->library);
    }

private:
    std::mt19937 random;
    std::unique_ptr<Workspace> work;

    int number(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(random);
    }

    // The base art with up to three blocks changed, or with runs, or all new.
    Pixels art()
    {
        Pixels pixels = base_art();
        switch (number(0, 6)) {
        case 0:
            for (uint8_t& pixel : pixels)
                pixel = static_cast<uint8_t>(number(0, 14));
            break;
        case 1:
            for (int y = 0; y < PICTURE_HEIGHT; y++)
                std::fill_n(pixels.begin() + y * PICTURE_WIDTH, number(0, PICTURE_WIDTH), number(0, 14));
            break;
        case 2:
        case 3:
            // a few changes far apart: a difference frame
            return art_with_corners(number(0, 3), number(0, 2), number(8, 15), number(4, 7), number(1, 13));
        default:
            for (int blocks = number(1, 3); blocks > 0; blocks--) {
                const int x = number(0, PICTURE_WIDTH - 1), y = number(0, PICTURE_HEIGHT - 1);
                const int w = number(1, PICTURE_WIDTH - x), h = number(1, PICTURE_HEIGHT - y);
                for (int row = y; row < y + h; row++)
                    for (int column = x; column < x + w; column++)
                        if (number(0, 2) != 0)
                            pixels[row * PICTURE_WIDTH + column] = static_cast<uint8_t>(number(0, 14));
            }
            break;
        }
        return pixels;
    }

    // Offered values, now and then another window, hot spot or method.
    FrameValues typed(FrameValues values, bool base)
    {
        if (number(0, 3) == 0) {
            values.cut_x = number(0, 8);
            values.cut_y = number(0, 4);
            values.cut_width = 4 * number(1, 4);
            values.cut_height = number(1, 8);
        }
        if (number(0, 3) == 0) {
            values.disp_x = number(-6, 10);
            values.disp_y = number(-4, 8);
        }
        if (!base && number(0, 4) == 0)
            values.method_choice = METHOD_MAPPED;
        return values;
    }

    void start(int method)
    {
        Picture picture = loaded_picture(art());
        FrameValues values{};
        ASSERT_TRUE(flow_new_take(*work, picture, values).ok());
        values = typed(values, true);
        values.method_choice = method;
        ASSERT_TRUE(flow_new_finish(*work, values).ok());
        close_picture(work->pending.picture);
    }

    // A frame cut from new art: added, inserted or replaced; refusals change nothing and are let be.
    void cut_frame(int kind)
    {
        Picture picture = loaded_picture(art());
        FrameValues values{};
        const int count = work->library.frame_count;
        const int number_given = kind == 0 ? 0 : number(1, kind == 1 ? count + 1 : count);
        CoreResult result = kind == 0   ? flow_add_take(*work, picture, values)
                            : kind == 1 ? flow_insert_take(*work, picture, number_given, values)
                                        : flow_replace_take(*work, picture, number_given, values);
        values = typed(values, number_given == 1);
        if (result.ok())
            result = kind == 0   ? flow_add_finish(*work, values)
                     : kind == 1 ? flow_insert_finish(*work, number_given, values)
                                 : flow_replace_finish(*work, number_given, values);
        close_picture(work->pending.picture);
    }

    void command()
    {
        const int count = work->library.frame_count;
        switch (number(0, 9)) {
        case 0:
        case 1: cut_frame(0); break;
        case 2: flow_copy_frame(*work, number(1, count)); break;
        case 3:
            if (count > 1)
                flow_cut_frame(*work);
            break;
        case 4: {
            const int first = number(240, 254);
            flow_set_cycle_range(*work, number(0, 3),
                                 CycleRange{static_cast<uint8_t>(number(0, 1)), static_cast<uint8_t>(number(1, 9)),
                                            static_cast<uint8_t>(first), static_cast<uint8_t>(number(1, 256 - first))});
            if (number(0, 2) == 0)
                flow_cycle_range_off(*work, number(0, 3));
            break;
        }
        case 5:
            if (count > 1)
                flow_delete_frame(*work, number(1, count));
            break;
        case 6: flow_move_frame(*work, number(1, count), number(1, count)); break;
        case 7: cut_frame(1); break;
        case 8: cut_frame(2); break;
        default: flow_loop_start(*work, number(1, count)); break;
        }
    }
};

TEST(Sources, UnpackThenBuildGivesTheSameBytesForTwoHundredLibraries)
{
    RandomLibrary libraries(26);
    int frames = 0, references = 0, deltas = 0, mapped = 0, ranges = 0;
    for (int round = 0; round < 200; round++) {
        SCOPED_TRACE("library " + std::to_string(round));
        const std::vector<uint8_t> bytes = libraries.make();
        auto library = std::make_unique<TileLibrary>();
        ASSERT_TRUE(parse_library(bytes, "x.tlb", *library).ok());
        for (int i = 0; i < library->frame_count; i++) {
            references += library->frames[i].method == METHOD_REFERENCE;
            deltas += library->frames[i].method == METHOD_DELTA;
            mapped += library->frames[i].method == METHOD_MAPPED;
        }
        frames += library->frame_count;
        ranges += library->info.range_count;

        bool exact = false;
        MemorySources sources = unpacked(bytes, exact);
        EXPECT_TRUE(exact);
        ToolFailure failure;
        EXPECT_EQ(built(sources, failure), bytes) << failure_line(failure);
    }
    // the runs made what the property is about
    EXPECT_GT(frames, 600);
    EXPECT_GT(references, 60);
    EXPECT_GT(deltas, 20);
    EXPECT_GT(mapped, 60);
    EXPECT_GT(ranges, 60);
}

TEST(Sources, TheTextIsStableAndHoldsAFrameALine)
{
    auto work = std::make_unique<Workspace>();
    in_place_library(*work);
    const std::vector<uint8_t> bytes = library_bytes(work->library);
    bool exact = false;
    const MemorySources sources = unpacked(bytes, exact);
    EXPECT_EQ(unpacked(bytes, exact).text, sources.text);
    const std::string& text = sources.text;
    // every frame's line, in order
    for (int number = 1; number <= work->library.frame_count; number++) {
        const std::string key = "\"number\": " + std::to_string(number) + ",";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << number;
        const size_t line = text.rfind('\n', at) + 1;
        EXPECT_EQ(text.compare(line, 5, "    {"), 0) << number;
        EXPECT_EQ(text.find('\n', line), text.find("}", at) + 1 + (number < work->library.frame_count)) << number;
    }
    EXPECT_NE(text.find("\n    {\"method\": 25, \"number\": 2, \"ref_x\": 4, \"ref_y\": 6, \"uses\": 4},\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n    {\"direction\": \"forwards\", \"first\": 240, \"length\": 4, \"letter\": \"A\", "
                        "\"period\": 3},\n"),
              std::string::npos)
        << text;
    // a stored frame's picture holds its own pixels by their stored values
    for (const SourceFile& file : sources.files)
        if (file.name == "frame-003.png") {
            Picture picture{};
            ASSERT_TRUE(load_picture_bytes(file.bytes, picture).ok());
            std::vector<uint8_t> pixels;
            decode_frame(work->library.frames[2], work->library.frame_data[2], pixels);
            EXPECT_EQ(picture.pixels, pixels);
        }
}

// [SECTION] A picture replaced

// library.json with frame number's picture named new.png, which holds pixels.
static void name_new_picture(MemorySources& sources, int number, const Pixels& pixels)
{
    char old_name[64];
    std::snprintf(old_name, sizeof old_name, "\"picture\": \"frame-%03d.png\"", number);
    const size_t at = sources.text.find(old_name);
    ASSERT_NE(at, std::string::npos);
    sources.text.replace(at, std::strlen(old_name), "\"picture\": \"new.png\"");
    sources.files.push_back(SourceFile{"new.png", picture_png(pixels)});
}

// frame-NNN.png itself drawn over with pixels.
static void draw_over_picture(MemorySources& sources, int number, const Pixels& pixels)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", number);
    for (SourceFile& file : sources.files)
        if (file.name == name)
            file.bytes = picture_png(pixels);
}

TEST(Sources, BuildOfAReplacedPictureEqualsReplace)
{
    // every stored frame of both libraries but the base of the one played in place, which frames are stored against
    struct Case {
        const char* name;
        void (*make)(Workspace&);
        int frame;
    };
    const Case cases[] = {
        {"a difference frame a copy shows", in_place_library, 4},
        {"a difference frame", in_place_library, 3},
        {"the mapped frame", in_place_library, 7},
        {"a strip's first frame", strip_library, 1},
        {"a strip's frame a copy shows", strip_library, 2},
        {"a strip's last frame", strip_library, 5},
    };
    const Pixels art = art_with_block(2, 1, 9, 5, 8);
    for (const Case& c : cases)
        for (bool renamed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (renamed ? ", named anew" : ", drawn over"));
            auto work = std::make_unique<Workspace>();
            c.make(*work);
            const std::vector<uint8_t> bytes = library_bytes(work->library);
            bool exact = false;
            MemorySources sources = unpacked(bytes, exact);
            if (renamed)
                name_new_picture(sources, c.frame, art);
            else
                draw_over_picture(sources, c.frame, art);
            ToolFailure failure;
            const std::vector<uint8_t> from_sources = built(sources, failure);
            ASSERT_FALSE(from_sources.empty()) << failure_line(failure);

            reuse_bytes(*work, bytes);
            ASSERT_TRUE(replace_frame(*work, c.frame, art).ok());
            EXPECT_EQ(from_sources, library_bytes(work->library));
            EXPECT_NE(from_sources, bytes);
        }
}

TEST(Sources, ANewBaseBuildsOnlyWhenNoFrameIsStoredAgainstTheOldOne)
{
    auto work = std::make_unique<Workspace>();
    in_place_library(*work);
    bool exact = false;
    MemorySources sources = unpacked(library_bytes(work->library), exact);
    name_new_picture(sources, 1, art_with_block(0, 0, 8, 8, 3));
    ToolFailure failure;
    EXPECT_TRUE(built(sources, failure).empty());
    EXPECT_EQ(failure.problem, PROBLEM_BASE_WAS_REPLACED);
    EXPECT_EQ(failure.value, 2);  // a copy of frame 4, a difference frame

    // frames that cover the whole base with pixels of their own do not show it
    work = std::make_unique<Workspace>();
    ASSERT_TRUE(new_library(*work, base_art()).ok());
    ASSERT_TRUE(add_frame(*work, art_with_block(0, 0, 16, 8, 5), METHOD_MAPPED).ok());
    ASSERT_TRUE(flow_copy_frame(*work, 1).ok());
    const std::vector<uint8_t> bytes = library_bytes(work->library);
    sources = unpacked(bytes, exact);
    const Pixels art = art_with_block(0, 0, 8, 8, 3);
    name_new_picture(sources, 1, art);
    const std::vector<uint8_t> from_sources = built(sources, failure);
    ASSERT_FALSE(from_sources.empty()) << failure_line(failure);
    reuse_bytes(*work, bytes);
    ASSERT_TRUE(replace_frame(*work, 1, art).ok());
    EXPECT_EQ(from_sources, library_bytes(work->library));
}

// [SECTION] Sources that are not sound

TEST(Sources, FaultsAreRefusedWithTheirReason)
{
    auto work = std::make_unique<Workspace>();
    in_place_library(*work);
    bool exact = false;
    const MemorySources good = unpacked(library_bytes(work->library), exact);
    struct Case {
        const char* name;
        std::string from, to;  // text replaced in library.json
        std::string reason;    // in the line build prints
    };
    const Case cases[] = {
        {"not JSON", "{\n", "[\n", "not JSON"},
        {"another format", "morvek library sources", "other", "\"format\""},
        {"a later version", "\"version\": 1", "\"version\": 2", "\"version\" must be 1"},
        {"frames out of order", "\"number\": 2,", "\"number\": 3,", "numbered 1, 2, 3"},
        {"a reference to no frame", "\"uses\": 4}", "\"uses\": 9}",
         "frame 2: \"uses\" must be a whole number from 1 to 7"},
        {"a width not a multiple of 4", "\"width\": 16, \"x_disp\": 4", "\"width\": 15, \"x_disp\": 4",
         "\"width\" must be a multiple of 4"},
        {"a missing picture", "\"picture\": \"frame-003.png\"", "\"picture\": \"gone.png\"", "gone.png"},
        {"a bad colour", "\"#", "\"#g", "colour 1 must be \"#rrggbb\""},
        {"a range letter twice", "\"letter\": \"B\"", "\"letter\": \"A\"", "a \"letter\" of its own"},
        {"an unknown method", "\"method\": 21", "\"method\": 22", "\"method\" must be 16, 18, 21, 23 or 25"},
        {"a palette start too high", "\"palette_start\": 240", "\"palette_start\": 257",
         "\"palette_start\" must be a whole number from 0 to 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySources sources = good;
        const size_t at = sources.text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        sources.text.replace(at, c.from.size(), c.to);
        ToolFailure failure;
        EXPECT_TRUE(built(sources, failure).empty());
        const std::string line = failure_line(failure);
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
}
