// Our frame encoders and decoders on 320 x 200 frames beside three baselines
// of the same frame: memcpy of its 64,000 bytes, Allegro's RLE sprite encoder
// and its drawing into a memory bitmap; then reading and writing a 100-frame
// library. Each of ours is printed as a ratio to the baselines at the end.
// The game reader's tlb_decode, tlb_draw and tlb_draw_planar on each method's
// frame, and on two frames of short runs, are printed beside memcpy of that
// frame's bytes and the core's decoder; this program links the reader
// compiled as C99 at READER_LEVEL, once for each of its row loops.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include "core/encode.h"
#include "core/flows.h"
#include "core/libfile.h"
#include "core/library.h"
#include "reader/tlb.h"
#include "reader_builds.h"

#ifndef READER_LEVEL
#define READER_LEVEL "as built"
#endif

constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
constexpr int PIXELS = WIDTH * HEIGHT;
constexpr int PALETTE_START = 16;

// [SECTION] Test frames

// A sprite-like frame: background 0, flat shapes (runs), a shaded band
// (literals) and a band of noise.
static std::vector<uint8_t> make_frame()
{
    std::vector<uint8_t> pixels(PIXELS, 0);
    uint32_t seed = 12345;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            uint8_t& pixel = pixels[static_cast<size_t>(y) * WIDTH + x];
            int dx = x - 100, dy = y - 90;
            if (dx * dx + dy * dy < 60 * 60)
                pixel = static_cast<uint8_t>(PALETTE_START + 20 + (dx * dx + dy * dy) / 400);
            else if (x > 180 && x < 300 && y > 20 && y < 120)
                pixel = static_cast<uint8_t>(PALETTE_START + 40 + (y / 10));
            else if (y >= 150 && y < 170)
                pixel = static_cast<uint8_t>(PALETTE_START + (x / 2) % 64);
            else if (y >= 170 && y < 190) {
                seed = seed * 1103515245 + 12345;
                pixel = static_cast<uint8_t>(PALETTE_START + (seed >> 16) % 200);
            }
        }
    return pixels;
}

// The frame with 8 x 8 blocks changed all over it (so nothing trims away),
// shifted by `variant` so that frames of a library differ.
static std::vector<uint8_t> make_added_frame(const std::vector<uint8_t>& base, int variant)
{
    std::vector<uint8_t> pixels = base;
    for (int block = 0; block < 60; ++block) {
        int bx = (block * 37 + variant * 8) % (WIDTH / 8);
        int by = (block * 11 + variant * 3) % (HEIGHT / 8);
        if (block == 0)
            bx = 0, by = 0;
        if (block == 1)
            bx = WIDTH / 8 - 1, by = HEIGHT / 8 - 1;
        for (int y = by * 8; y < by * 8 + 8; ++y)
            for (int x = bx * 8; x < bx * 8 + 8; ++x)
                pixels[static_cast<size_t>(y) * WIDTH + x] =
                    static_cast<uint8_t>(PALETTE_START + 100 + (x + y + variant) % 50);
    }
    return pixels;
}

// Short runs: every row is spans of 16 pixels, 4 in each plane, each of one
// colour or of 0 (a hole), drawn at random; so every run-length token is a run
// of 4 bytes of a plane row, and transparent draws meet holes of 16 pixels.
static std::vector<uint8_t> make_short_runs_frame()
{
    std::vector<uint8_t> pixels(PIXELS, 0);
    uint32_t seed = 777;
    auto random = [&seed](uint32_t range) {
        seed = seed * 1103515245 + 12345;
        return static_cast<int>((seed >> 16) % range);
    };
    for (int y = 0; y < HEIGHT; ++y) {
        int color = -1;
        for (int span = 0; span < WIDTH / 16; ++span) {
            int next = random(4) == 0 ? 0 : PALETTE_START + random(200);
            if (next == color)
                next = next == 0 ? PALETTE_START : next + 1;  // the same again would make one run of 8
            color = next;
            std::memset(&pixels[static_cast<size_t>(y) * WIDTH + span * 16], color, 16);
        }
    }
    return pixels;
}

// The frame with every other span of 16 pixels repainted: delta rows of
// literals of 4 bytes a plane between skips of 4.
static std::vector<uint8_t> make_short_runs_added(const std::vector<uint8_t>& base)
{
    std::vector<uint8_t> pixels = base;
    uint32_t seed = 4242;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            uint8_t& pixel = pixels[static_cast<size_t>(y) * WIDTH + x];
            if ((x / 16 + y) % 2 != 0)
                continue;
            seed = seed * 1103515245 + 12345;
            const uint8_t value = static_cast<uint8_t>(PALETTE_START + (seed >> 16) % 200);
            pixel = value == pixel ? static_cast<uint8_t>(value + 1) : value;
        }
    return pixels;
}

struct Fixture {
    std::vector<uint8_t> frame;               // the base frame, row-major
    std::vector<uint8_t> added;               // an added frame over it
    FrameSettings base;                       // base picture for encode_delta
    EncodedFrame planar, rle, mapped, delta;  // one of each method
    EncodedFrame rle_short, delta_short;      // run-length and delta frames of short runs
    TileLibrary* earlier;                     // 99 earlier frames for the duplicate search
    BITMAP* bitmap;                           // the frame as an Allegro memory bitmap
    BITMAP* target;                           // where draw_rle_sprite draws
    RLE_SPRITE* sprite;                       // the frame as an Allegro RLE sprite
    std::vector<uint8_t> file;                // the six frames above as one library file
};

static Fixture fixture;

static CutFrame cut_of(const std::vector<uint8_t>& pixels)
{
    return CutFrame{pixels, WIDTH, HEIGHT, 0, 0};
}

static void build_fixture()
{
    fixture.frame = make_frame();
    fixture.added = make_added_frame(fixture.frame, 0);
    fixture.base = FrameSettings{};
    fixture.base.base_pixels = fixture.frame;
    fixture.base.base_width = WIDTH;
    fixture.base.base_height = HEIGHT;

    CutFrame whole = cut_of(fixture.frame);
    encode_planar(fixture.frame, WIDTH, HEIGHT, fixture.planar);
    complete_record(fixture.planar, whole);
    encode_planar_rle(fixture.frame, WIDTH, HEIGHT, fixture.rle);
    complete_record(fixture.rle, whole);
    CutFrame mapped = cut_of(fixture.frame);
    encode_mapped(mapped, PALETTE_START, fixture.mapped);
    complete_record(fixture.mapped, mapped);

    // The earlier frames hold data of the same size as the new frame's,
    // differing only in the last byte: the search compares them all in full.
    static TileLibrary earlier;
    CutFrame added = cut_of(fixture.added);
    encode_delta(added, fixture.base, earlier, 1, fixture.delta);
    earlier.frame_count = 99;
    for (int i = 1; i < 99; ++i) {
        EncodedFrame differing = fixture.delta;
        differing.data.back() ^= 0x55;
        store_frame(earlier, i, std::move(differing));
    }
    fixture.earlier = &earlier;

    fixture.bitmap = create_bitmap(WIDTH, HEIGHT);
    fixture.target = create_bitmap(WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        std::memcpy(fixture.bitmap->line[y], &fixture.frame[static_cast<size_t>(y) * WIDTH], WIDTH);
    clear_to_color(fixture.target, 0);
    fixture.sprite = get_rle_sprite(fixture.bitmap);

    const std::vector<uint8_t> short_runs = make_short_runs_frame();
    CutFrame short_whole = cut_of(short_runs);
    encode_planar_rle(short_runs, WIDTH, HEIGHT, fixture.rle_short);
    complete_record(fixture.rle_short, short_whole);
    FrameSettings short_base{};
    short_base.base_pixels = short_runs;
    short_base.base_width = WIDTH;
    short_base.base_height = HEIGHT;
    static TileLibrary nothing_earlier;
    CutFrame short_added = cut_of(make_short_runs_added(short_runs));
    encode_delta(short_added, short_base, nothing_earlier, 1, fixture.delta_short);

    static TileLibrary file_library;
    const EncodedFrame* frames[] = {&fixture.planar, &fixture.rle,       &fixture.mapped,
                                    &fixture.delta,  &fixture.rle_short, &fixture.delta_short};
    for (int i = 0; i < 6; ++i) {
        store_frame(file_library, i, *frames[i]);
    }
    file_library.frame_count = 6;
    std::memcpy(file_library.header.library_tag, "TILE", 4);
    SavedLayout layout{};
    serialize_library(file_library, fixture.file, layout);
}

// [SECTION] Baselines

static void baseline_memcpy(benchmark::State& state)
{
    std::vector<uint8_t> copy(PIXELS);
    for (auto _ : state) {
        std::memcpy(copy.data(), fixture.frame.data(), PIXELS);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(baseline_memcpy);

static void baseline_get_rle_sprite(benchmark::State& state)
{
    for (auto _ : state) {
        RLE_SPRITE* sprite = get_rle_sprite(fixture.bitmap);
        benchmark::DoNotOptimize(sprite);
        destroy_rle_sprite(sprite);
    }
}
BENCHMARK(baseline_get_rle_sprite);

static void baseline_draw_rle_sprite(benchmark::State& state)
{
    for (auto _ : state) {
        draw_rle_sprite(fixture.target, fixture.sprite, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(baseline_draw_rle_sprite);

// [SECTION] Our encoders

static void encode_planar_320x200(benchmark::State& state)
{
    for (auto _ : state) {
        EncodedFrame out;
        encode_planar(fixture.frame, WIDTH, HEIGHT, out);
        benchmark::DoNotOptimize(out.data.data());
    }
}
BENCHMARK(encode_planar_320x200);

// The encoders' buffers are kept from frame to frame, as the editor keeps them.
static void encode_planar_rle_320x200(benchmark::State& state)
{
    EncodeScratch scratch;
    for (auto _ : state) {
        EncodedFrame out;
        encode_planar_rle(fixture.frame, WIDTH, HEIGHT, out, scratch);
        benchmark::DoNotOptimize(out.data.data());
    }
}
BENCHMARK(encode_planar_rle_320x200);

// Includes copying the frame, which the encoder trims in place.
static void encode_mapped_320x200(benchmark::State& state)
{
    for (auto _ : state) {
        CutFrame frame = cut_of(fixture.frame);
        EncodedFrame out;
        encode_mapped(frame, PALETTE_START, out);
        benchmark::DoNotOptimize(out.data.data());
    }
}
BENCHMARK(encode_mapped_320x200);

// Trim, tokens, run-length and the duplicate search over 99 earlier frames;
// includes copying the frame, which the encoder takes over.
static void encode_delta_320x200(benchmark::State& state)
{
    EncodeScratch scratch;
    for (auto _ : state) {
        CutFrame frame = cut_of(fixture.added);
        EncodedFrame out;
        encode_delta(frame, fixture.base, *fixture.earlier, 99, out, scratch);
        benchmark::DoNotOptimize(out.data.data());
    }
}
BENCHMARK(encode_delta_320x200);

// [SECTION] Our decoders (into a 320 x 200 byte-per-pixel buffer)

// The decoders' buffers are kept from frame to frame, as the preview keeps them.
template <typename Decode>
static void decode_loop(benchmark::State& state, Decode decode, const EncodedFrame& frame)
{
    std::vector<uint8_t> pixels(PIXELS, 0);
    DecodeScratch buffers;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode(frame.data, WIDTH, frame.record.height, pixels.data(), buffers));
        benchmark::ClobberMemory();
    }
}

static void decode_planar_320x200(benchmark::State& state)
{
    decode_loop(
        state,
        [](std::span<const uint8_t> data, int width, int height, uint8_t* pixels, DecodeScratch&) {
            return decode_planar(data, width, height, pixels);
        },
        fixture.planar);
}
BENCHMARK(decode_planar_320x200);
static void decode_mapped_320x200(benchmark::State& state)
{
    decode_loop(
        state,
        [](std::span<const uint8_t> data, int width, int height, uint8_t* pixels, DecodeScratch&) {
            return decode_planar(data, width, height, pixels);
        },
        fixture.mapped);
}
BENCHMARK(decode_mapped_320x200);
static void decode_planar_rle_320x200(benchmark::State& state)
{
    decode_loop(
        state,
        [](std::span<const uint8_t> data, int width, int height, uint8_t* pixels, DecodeScratch& buffers) {
            return decode_planar_rle(data, width, height, pixels, buffers);
        },
        fixture.rle);
}
BENCHMARK(decode_planar_rle_320x200);
static void decode_delta_320x200(benchmark::State& state)
{
    decode_loop(
        state,
        [](std::span<const uint8_t> data, int width, int height, uint8_t* pixels, DecodeScratch& buffers) {
            return decode_delta(data, width, height, pixels, buffers);
        },
        fixture.delta);
}
BENCHMARK(decode_delta_320x200);
static void decode_planar_rle_short_320x200(benchmark::State& state)
{
    decode_loop(
        state,
        [](std::span<const uint8_t> data, int width, int height, uint8_t* pixels, DecodeScratch& buffers) {
            return decode_planar_rle(data, width, height, pixels, buffers);
        },
        fixture.rle_short);
}
BENCHMARK(decode_planar_rle_short_320x200);
static void decode_delta_short_320x200(benchmark::State& state)
{
    decode_loop(
        state,
        [](std::span<const uint8_t> data, int width, int height, uint8_t* pixels, DecodeScratch& buffers) {
            return decode_delta(data, width, height, pixels, buffers);
        },
        fixture.delta_short);
}
BENCHMARK(decode_delta_short_320x200);

// The display's whole step for a delta frame: size, clear, decode.
static void decode_frame_delta_320x200(benchmark::State& state)
{
    std::vector<uint8_t> pixels;
    DecodeScratch buffers;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_frame(fixture.delta.record, fixture.delta.data, pixels, buffers));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(decode_frame_delta_320x200);

// [SECTION] Token walks

// Each token's length is in its control byte, so a decoder cannot find a token
// before it has read the one in front: walking the control bytes alone, with
// nothing stored, is a floor for the run-length and delta decoders.
static void walk_planar_rle_tokens(benchmark::State& state, const std::vector<uint8_t>& data)
{
    size_t tokens = 0;
    for (auto _ : state) {
        tokens = 0;
        for (size_t at = 0; at < data.size(); ++tokens)
            at += data[at] <= 127 ? data[at] + 2u : 2u;
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = static_cast<double>(tokens);
}

static void walk_delta_tokens(benchmark::State& state, const std::vector<uint8_t>& data)
{
    size_t tokens = 0;
    for (auto _ : state) {
        tokens = 0;
        for (size_t at = 0; at < data.size(); ++tokens) {
            unsigned token = data[at++];
            if (token != 0 && token < 128)
                at += token;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = static_cast<double>(tokens);
}

static void walk_planar_rle_tokens_320x200(benchmark::State& state)
{
    walk_planar_rle_tokens(state, fixture.rle.data);
}
BENCHMARK(walk_planar_rle_tokens_320x200);
static void walk_delta_tokens_320x200(benchmark::State& state)
{
    walk_delta_tokens(state, fixture.delta.data);
}
BENCHMARK(walk_delta_tokens_320x200);
static void walk_planar_rle_short_tokens_320x200(benchmark::State& state)
{
    walk_planar_rle_tokens(state, fixture.rle_short.data);
}
BENCHMARK(walk_planar_rle_short_tokens_320x200);
static void walk_delta_short_tokens_320x200(benchmark::State& state)
{
    walk_delta_tokens(state, fixture.delta_short.data);
}
BENCHMARK(walk_delta_short_tokens_320x200);

// [SECTION] Library files of 100 frames

static std::string library_path()
{
    static std::string path = "/tmp/morvek-bench-" + std::to_string(::getpid()) + ".tlb";
    return path;
}

static void fill_library(Workspace& work)
{
    clear_library(work.library, work.settings);
    work.library.info = LibraryInfo{1, PALETTE_START, 240, 0, 0};
    for (int k = 0; k < 240; ++k)
        work.library.library_colors[k] =
            RgbTriple{static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k / 2)};
    store_frame(work.library, 0, fixture.rle);
    FrameSettings base = fixture.base;
    for (int i = 1; i < MAX_FRAMES; ++i) {
        CutFrame frame = cut_of(make_added_frame(fixture.frame, i));
        EncodedFrame out;
        encode_delta(frame, base, work.library, i, out);
        store_frame(work.library, i, std::move(out));
        work.library.frame_count = static_cast<int16_t>(i + 1);
    }
}

static void write_library_100_frames(benchmark::State& state)
{
    auto owned = std::make_unique<Workspace>();
    Workspace& work = *owned;
    fill_library(work);
    for (auto _ : state) {
        CoreResult result = save_library_file(work.library, library_path().c_str());
        if (!result.ok())
            state.SkipWithError(("refused with result code " + std::to_string(result.code)).c_str());
    }
    state.counters["bytes"] = static_cast<double>(work.library.header.file_size);
}
BENCHMARK(write_library_100_frames)->Unit(benchmark::kMillisecond);

static void read_library_100_frames(benchmark::State& state)
{
    auto owned = std::make_unique<Workspace>();
    Workspace& work = *owned;
    fill_library(work);
    save_library_file(work.library, library_path().c_str());
    for (auto _ : state) {
        CoreResult result = load_library_file(work.library, work.settings, library_path().c_str());
        if (!result.ok())
            state.SkipWithError(("refused with result code " + std::to_string(result.code)).c_str());
    }
    if (work.library.frame_count != MAX_FRAMES)
        state.SkipWithError("library read back with the wrong frame count");
}
BENCHMARK(read_library_100_frames)->Unit(benchmark::kMillisecond);

// [SECTION] Ratios

// Keeps each benchmark's real time (nanoseconds per iteration) as it reports.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    std::set<std::string> medians;  // names whose time is a median of repetitions

    RatioReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // with repetitions, the median stands for the benchmark
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            const std::string name = run.run_name.str();
            if (!median && medians.count(name) != 0)
                continue;
            if (median)
                medians.insert(name);
            nanoseconds[name] = run.GetAdjustedRealTime() * ratio_to_nanoseconds(run.time_unit);
        }
    }

private:
    static double ratio_to_nanoseconds(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        default: return 1.0;
        }
    }
};

// A benchmark's time in nanoseconds, 0 when it did not run.
static double time_in(const std::map<std::string, double>& times, const char* name)
{
    auto found = times.find(name);
    return found == times.end() ? 0.0 : found->second;
}

static void print_ratios(const std::map<std::string, double>& times)
{
    auto time_of = [&](const char* name) { return time_in(times, name); };
    double copy = time_of("baseline_memcpy");
    double encode = time_of("baseline_get_rle_sprite");
    double draw = time_of("baseline_draw_rle_sprite");
    if (copy <= 0 || encode <= 0 || draw <= 0)
        return;
    std::printf("\n%-28s %12s %10s %14s %15s\n", "ours (320x200)", "ns", "x memcpy", "x get_rle_spr", "x draw_rle_spr");
    const char* ours[] = {"encode_planar_320x200",          "encode_planar_rle_320x200",
                          "encode_mapped_320x200",          "encode_delta_320x200",
                          "decode_planar_320x200",          "decode_mapped_320x200",
                          "decode_planar_rle_320x200",      "decode_delta_320x200",
                          "decode_frame_delta_320x200",     "walk_planar_rle_tokens_320x200",
                          "walk_delta_tokens_320x200",      "decode_planar_rle_short_320x200",
                          "decode_delta_short_320x200",     "walk_planar_rle_short_tokens_320x200",
                          "walk_delta_short_tokens_320x200"};
    for (const char* name : ours) {
        double time = time_of(name);
        if (time > 0)
            std::printf("%-28s %12.0f %10.2f %14.3f %15.3f\n", name, time, time / copy, time / encode, time / draw);
    }
    std::printf("\ntargets:\n");
    bool all = true;
    const char* decoders[] = {"decode_planar_320x200", "decode_mapped_320x200", "decode_planar_rle_320x200",
                              "decode_delta_320x200"};
    for (const char* name : decoders) {
        bool met = time_of(name) <= draw;
        all &= met;
        std::printf("  %-40s %s (%.3f x draw_rle_sprite, at most 1)\n", name, met ? "met" : "MISSED",
                    time_of(name) / draw);
    }
    bool delta_met = time_of("encode_delta_320x200") <= encode / 10;
    all &= delta_met;
    std::printf("  %-40s %s (%.3f x get_rle_sprite, at most 0.1)\n", "encode_delta_320x200",
                delta_met ? "met" : "MISSED", time_of("encode_delta_320x200") / encode);
    for (const char* name : {"write_library_100_frames", "read_library_100_frames"}) {
        bool met = time_of(name) > 0 && time_of(name) <= 30e6;
        all &= met;
        std::printf("  %-40s %s (%.2f ms, at most 30)\n", name, met ? "met" : "MISSED", time_of(name) / 1e6);
    }
    std::printf("all targets %s\n", all ? "met" : "NOT met");
}

// [SECTION] The game reader on the same frames

// The frames of fixture.file, with the core's decoder of each.
struct ReaderCase {
    const char* method;  // as in the benchmark names
    int index;           // frame of fixture.file
    const char* core;    // the core's decoder of the same frame
    double most;         // target: at most this many times memcpy of the frame's bytes
};

static const ReaderCase reader_cases[] = {
    {"planar", 0, "decode_planar_320x200", 3},
    {"planar_rle", 1, "decode_planar_rle_320x200", 12},
    {"mapped", 2, "decode_mapped_320x200", 3},
    {"delta", 3, "decode_delta_320x200", 12},
    {"planar_rle_short", 4, "decode_planar_rle_short_320x200", 12},
    {"delta_short", 5, "decode_delta_short_320x200", 12},
};

// A transparent draw takes at most this many times its opaque draw.
constexpr double TRANSPARENT_MOST = 1.3;

// The reader's builds, best first; each reads fixture.file through its own
// tlb_open. The AVX2 build runs only where the processor has AVX2.
struct ReaderBuild {
    const reader_build* calls;
    tlb_library lib;
    bool runs;
};

static ReaderBuild reader_builds[] = {{&reader_avx2, {}, false}, {&reader_sse2, {}, false}, {&reader_c, {}, false}};

static bool has_avx2()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The screens a frame is drawn on whole, at its hot spot's place on them.
struct ReaderScreens {
    std::vector<uint8_t> chunky = std::vector<uint8_t>(PIXELS, 7);
    std::vector<uint8_t> planes[4];
    unsigned char* plane_pointers[4];
    ReaderScreens()
    {
        for (int p = 0; p < 4; ++p) {
            planes[p].assign(PIXELS / 4, 7);
            plane_pointers[p] = planes[p].data();
        }
    }
};

static tlb_frame reader_frame(const ReaderBuild& build, int index)
{
    tlb_frame frame{};
    build.calls->frame_info(&build.lib, index, &frame);
    return frame;
}

static size_t frame_bytes(int index)
{
    const tlb_frame frame = reader_frame(reader_builds[2], index);
    return static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
}

static void reader_memcpy(benchmark::State& state, int index)
{
    const size_t bytes = frame_bytes(index);
    std::vector<uint8_t> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), fixture.frame.data(), bytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

static void reader_decode(benchmark::State& state, const ReaderBuild& build, int index)
{
    const tlb_frame frame = reader_frame(build, index);
    std::vector<uint8_t> pixels(frame_bytes(index), 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(build.calls->decode(&build.lib, index, pixels.data(), frame.width));
        benchmark::ClobberMemory();
    }
}

static void reader_draw(benchmark::State& state, const ReaderBuild& build, int index, int transparent)
{
    const tlb_frame frame = reader_frame(build, index);
    ReaderScreens screens;
    for (auto _ : state) {
        benchmark::DoNotOptimize(build.calls->draw(&build.lib, index, screens.chunky.data(), WIDTH, HEIGHT, WIDTH,
                                                   frame.x_disp, frame.y_disp, transparent));
        benchmark::ClobberMemory();
    }
}

static void reader_draw_planar(benchmark::State& state, const ReaderBuild& build, int index, int transparent)
{
    const tlb_frame frame = reader_frame(build, index);
    ReaderScreens screens;
    for (auto _ : state) {
        benchmark::DoNotOptimize(build.calls->draw_planar(&build.lib, index, screens.plane_pointers, WIDTH / 4, WIDTH,
                                                          HEIGHT, frame.x_disp, frame.y_disp, transparent));
        benchmark::ClobberMemory();
    }
}

// The reader's calls in the order its table prints them.
static const char* const reader_calls[] = {"tlb_decode", "tlb_draw/opaque", "tlb_draw/transparent",
                                           "tlb_draw_planar/opaque", "tlb_draw_planar/transparent"};

// call/method/build, as "tlb_draw/transparent/planar/avx2"; memcpy has no build.
static std::string reader_name(const char* call, const ReaderCase& c, const char* build = nullptr)
{
    return std::string(call) + "/" + c.method + (build ? std::string("/") + build : std::string());
}

static void register_reader_benchmarks()
{
    for (ReaderBuild& build : reader_builds) {
        const bool opened = build.calls->open(&build.lib, fixture.file.data(), fixture.file.size()) == 0;
        if (!opened)
            std::fprintf(stderr, "bench_codec: the %s reader refuses the frames' library\n", build.calls->name);
        build.runs = opened && (build.calls != &reader_avx2 || has_avx2());
    }
    for (const ReaderCase& c : reader_cases) {
        const int index = c.index;
        benchmark::RegisterBenchmark(reader_name("memcpy", c).c_str(),
                                     [index](benchmark::State& state) { reader_memcpy(state, index); });
        for (const ReaderBuild& build : reader_builds) {
            if (!build.runs)
                continue;
            const ReaderBuild* b = &build;
            const char* name = build.calls->name;
            benchmark::RegisterBenchmark(reader_name("tlb_decode", c, name).c_str(),
                                         [b, index](benchmark::State& state) { reader_decode(state, *b, index); });
            for (int transparent = 0; transparent < 2; ++transparent) {
                const char* kind = transparent ? "transparent" : "opaque";
                benchmark::RegisterBenchmark(
                    reader_name((std::string("tlb_draw/") + kind).c_str(), c, name).c_str(),
                    [b, index, transparent](benchmark::State& state) { reader_draw(state, *b, index, transparent); });
                benchmark::RegisterBenchmark(
                    reader_name((std::string("tlb_draw_planar/") + kind).c_str(), c, name).c_str(),
                    [b, index, transparent](benchmark::State& state) {
                        reader_draw_planar(state, *b, index, transparent);
                    });
            }
        }
    }
}

// Each reader call of each build beside memcpy of the frame's bytes, the
// core's decoder of the frame and the same call of the plain C build; the
// targets hold for the best build: at most c.most x memcpy, a transparent
// draw at most TRANSPARENT_MOST x the opaque one.
static void print_reader_ratios(const std::map<std::string, double>& times)
{
    auto time_of = [&](const std::string& name) { return time_in(times, name.c_str()); };
    const ReaderBuild* best = nullptr;
    for (const ReaderBuild& build : reader_builds)
        if (!best && build.runs)
            best = &build;
    if (!best)
        return;
    std::printf("\ngame reader compiled as C99 at %s (320x200 frames; ns; x memcpy of the frame's bytes, x the "
                "core's decoder, x the plain C build, transparent x opaque)\n",
                READER_LEVEL);
    std::printf("%-42s %9s %9s %9s %9s %9s %9s\n", "call/method/build", "ns", "x memcpy", "x core", "x plain C",
                "x opaque", "target");
    bool all = true, any = false;
    for (const ReaderCase& c : reader_cases) {
        const double copy = time_of(reader_name("memcpy", c)), core = time_of(c.core);
        if (copy <= 0 || core <= 0)
            continue;
        std::printf("%-42s %9.0f %9s %9.2f   (%zu bytes)\n", reader_name("memcpy", c).c_str(), copy, "1.00",
                    copy / core, frame_bytes(c.index));
        std::printf("%-42s %9.0f %9.2f %9s\n", c.core, core, core / copy, "1.00");
        for (const char* call : reader_calls)
            for (const ReaderBuild& build : reader_builds) {
                const char* name = build.calls->name;
                const double time = time_of(reader_name(call, c, name));
                if (time <= 0)
                    continue;
                const double plain = time_of(reader_name(call, c, "c"));
                const std::string call_name(call);
                const size_t cut = call_name.rfind("/transparent");
                double opaque = 0;
                if (cut != std::string::npos)
                    opaque = time_of(reader_name((call_name.substr(0, cut) + "/opaque").c_str(), c, name));
                const bool met =
                    time <= c.most * copy && (cut == std::string::npos || time <= TRANSPARENT_MOST * opaque);
                if (&build == best) {
                    any = true;
                    all &= met;
                }
                char ratio[16] = "";
                if (opaque > 0)
                    std::snprintf(ratio, sizeof ratio, "%.2f", time / opaque);
                std::printf("%-42s %9.0f %9.2f %9.2f %9.2f %9s   %s\n", reader_name(call, c, name).c_str(), time,
                            time / copy, time / core, plain > 0 ? time / plain : 0.0, ratio,
                            &build == best ? (met ? "met" : "MISSED") : "");
            }
    }
    if (any)
        std::printf("reader targets for the %s build (x 3 memcpy planar and mapped, 12 run-length and delta; "
                    "transparent %.1f x opaque) %s\n",
                    best->calls->name, TRANSPARENT_MOST, all ? "all met" : "NOT all met");
}

int main(int argc, char** argv)
{
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "bench_codec: Allegro did not start\n");
        return 1;
    }
    set_color_depth(8);
    build_fixture();
    std::printf("frame: %d bytes; planar %zu, run-length %zu (method %d), mapped %zu, delta %zu (method %d); "
                "Allegro RLE sprite %d bytes\n",
                PIXELS, fixture.planar.data.size(), fixture.rle.data.size(), fixture.rle.record.method,
                fixture.mapped.data.size(), fixture.delta.data.size(), fixture.delta.record.method,
                fixture.sprite->size);
    std::printf("short runs: run-length %zu (method %d), delta %zu (method %d); AVX2 %s\n",
                fixture.rle_short.data.size(), fixture.rle_short.record.method, fixture.delta_short.data.size(),
                fixture.delta_short.record.method, has_avx2() ? "here" : "not here: its build is left out");
    benchmark::Initialize(&argc, argv);
    register_reader_benchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(reporter.nanoseconds);
    print_reader_ratios(reporter.nanoseconds);
    ::unlink(library_path().c_str());
    destroy_rle_sprite(fixture.sprite);
    destroy_bitmap(fixture.bitmap);
    destroy_bitmap(fixture.target);
    benchmark::Shutdown();
    return 0;
}
