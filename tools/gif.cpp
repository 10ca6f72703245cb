// `tlbtool gif`: the preview as an animated GIF. The library is played as the
// editor plays it, timer event by timer event (a hundredth of a second each):
// frames in the preview's order and places, colours cycling; every change
// becomes a GIF frame of what changed, the rest left transparent. Frames are
// written as they are made, so a long GIF needs no more memory than a short one.
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/encode.h"
#include "core/file_io.h"
#include "core/playback.h"
#include "tools/tlbtool.h"

// [SECTION] Playing the library

namespace {

constexpr int EVENT_CENTISECONDS = 1;  // the editor's wait asks for a timer event every 10 ms
constexpr int SHORTEST_DELAY = 2;      // hundredths; players show shorter ones far longer

}  // namespace

void PlayedArea::add(int left, int top, int right, int bottom)
{
    x1 = std::min(x1, left);
    y1 = std::min(y1, top);
    x2 = std::max(x2, right);
    y2 = std::max(y2, bottom);
}

static void show(PreviewPlayer& player, int index)
{
    FrameRecord shown{};
    decode_library_frame(player.library, index, player.decoded, shown, player.buffers);
    const FramePlacement at =
        place_frame(player.state, shown, index, player.library.frame_count, player.settings.independent_frames);
    if (index >= 0 && index < MAX_FRAMES && !player.shown[index]) {
        player.shown[index] = true;
        player.shown_count++;
    }
    if (player.decoded.empty() ||
        static_cast<size_t>(at.width) * static_cast<size_t>(at.height) != player.decoded.size())
        return;
    const int left = std::max(at.left, 0), top = std::max(at.top, 0);
    const int right = std::min(at.left + at.width, SCREEN_WIDTH) - 1;
    const int bottom = std::min(at.top + at.height, SCREEN_HEIGHT) - 1;
    if (right < left || bottom < top)
        return;
    IndexedImage frame{at.width, at.height, std::move(player.decoded)};
    draw_frame_over(player.screen, frame, at.left, at.top, draws_transparent(shown.method));
    player.decoded = std::move(frame.pixels);
    player.covered.add(left, top, right, bottom);
}

void start_preview_player(PreviewPlayer& player)
{
    // entries past the library's colours hold what Reuse left there (green 124 at colour 255)
    player.working = player.library.working_palette;
    const int count = std::min<int>(player.library.info.color_count, MAX_COLORS);
    for (int k = 0; k < count; ++k)
        player.working[k] = player.library.library_colors[k];
    show(player, 0);
    player.state.preview_frame = 1;
}

// The frame the preview loops back to.
static int loop_frame(const TileLibrary& library)
{
    return std::clamp(library.loop_start - 1, 0, std::max(library.frame_count - 1, 0));
}

// Shows the preview step of this event; the pass ends just before the step
// that shows the loop frame again once every frame has shown, or one step
// after the last frame when the preview stops (a finished strip, a single frame).
static bool show_step(PreviewPlayer& player, const PreviewPlan& plan)
{
    const bool all_shown = player.shown_count >= player.library.frame_count;
    if (!player.pass_done && all_shown &&
        (plan.count == 0 || plan.frames[plan.count - 1] == loop_frame(player.library))) {
        player.pass_done = true;
        player.pass_end = plan.count == 0 ? player.last_step + player.pace : player.event;
    }
    for (int i = 0; i < plan.count; ++i)
        show(player, plan.frames[i]);
    if (plan.count > 0)
        player.last_step = player.event;
    return plan.count > 0;
}

bool preview_player_event(PreviewPlayer& player)
{
    player.done = timer_step(player.library, player.settings.independent_frames, EDITOR_KEPT_COLORS, player.pace,
                             player.working, player.events, player.state);
    player.event++;
    const bool stepped = preview_due(player.events, player.pace) && show_step(player, player.done.preview);
    return player.done.turned != 0 || stepped;
}

namespace {

uint32_t packed(const RgbTriple& rgb)
{
    return static_cast<uint32_t>(rgb.red) << 16 | static_cast<uint32_t>(rgb.green) << 8 | rgb.blue;
}

// [SECTION] Shots of the crop

// What the GIF shows at one moment: the crop's hardware colours and the
// 256 colours they stand for then.
struct Shot {
    std::vector<uint8_t> indexes;     // the crop's pixels, row after row; empty before the first shot
    std::array<uint32_t, 256> rgb{};  // packed 0xRRGGBB of each hardware colour
    uint32_t at(size_t pixel) const
    {
        return rgb[indexes[pixel]];
    }
};

void take_shot(const PreviewPlayer& player, const PlayedArea& crop, Shot& shot)
{
    const int start = player.library.info.palette_start;
    for (int color = 0; color < 256; ++color) {
        const int k = color - start;
        const bool library_color = k >= 0 && k < player.library.info.color_count && k < MAX_COLORS;
        shot.rgb[color] = library_color ? packed(player.working[k]) : 0;
    }
    const size_t width = static_cast<size_t>(crop.x2 - crop.x1 + 1);
    shot.indexes.resize(width * static_cast<size_t>(crop.y2 - crop.y1 + 1));
    uint8_t* to = shot.indexes.data();
    for (int y = crop.y1; y <= crop.y2; ++y, to += width)
        std::memcpy(to, player.screen.pixels.data() + static_cast<size_t>(y) * SCREEN_WIDTH + crop.x1, width);
}

bool same_picture(const Shot& before, const Shot& now)
{
    if (before.indexes.empty())
        return false;
    for (size_t at = 0; at < now.indexes.size(); ++at)
        if (before.at(at) != now.at(at))
            return false;
    return true;
}

// [SECTION] GIF frames

// A frame waiting for its delay, which the next change decides.
struct PendingFrame {
    PlayedArea box;                // in crop pixels
    std::vector<uint8_t> indexes;  // box's pixels, row after row, in the frame's colour map
    std::vector<GifColorType> colors;
    int transparent = NO_TRANSPARENT_COLOR;
};

// The frame's colour map: the colours of the changed pixels in the order
// they first appear, looked up through a table of the 256 hardware colours.
struct FrameColors {
    std::vector<uint32_t> palette;     // distinct colours
    std::array<int16_t, 256> entry{};  // hardware colour -> index in palette, -1 until seen
};

int16_t color_entry(FrameColors& colors, const Shot& now, uint8_t hardware)
{
    int16_t& entry = colors.entry[hardware];
    if (entry >= 0)
        return entry;
    // two hardware colours may stand for one colour: they share an entry
    const uint32_t rgb = now.rgb[hardware];
    const auto found = std::find(colors.palette.begin(), colors.palette.end(), rgb);
    entry = static_cast<int16_t>(found - colors.palette.begin());
    if (found == colors.palette.end())
        colors.palette.push_back(rgb);
    return entry;
}

// The box of pixels that differ between two shots, and its pixels as indexes
// into a colour map of their own; unchanged pixels in the box are
// transparent where a colour map entry is left for it.
void frame_between(const Shot& before, const Shot& now, int width, int height, PendingFrame& frame)
{
    // the buffers are kept from frame to frame
    frame.box = PlayedArea{};
    frame.indexes.clear();
    frame.colors.clear();
    frame.transparent = NO_TRANSPARENT_COLOR;
    const bool first = before.indexes.empty();
    auto changed = [&](size_t at) { return first || before.at(at) != now.at(at); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (changed(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)))
                frame.box.add(x, y, x, y);
    if (frame.box.empty())
        return;
    FrameColors colors;
    colors.entry.fill(-1);
    for (int y = frame.box.y1; y <= frame.box.y2; ++y)
        for (int x = frame.box.x1; x <= frame.box.x2; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (changed(at))
                color_entry(colors, now, now.indexes[at]);
        }
    // the crop holds at most 256 colours, so without transparency they always fit
    const bool keep_unchanged = colors.palette.size() < 256;
    if (keep_unchanged) {
        frame.transparent = 0;
        frame.colors.push_back(GifColorType{0, 0, 0});
    }
    for (uint32_t color : colors.palette)
        frame.colors.push_back(GifColorType{static_cast<GifByteType>(color >> 16), static_cast<GifByteType>(color >> 8),
                                            static_cast<GifByteType>(color)});
    const int offset = keep_unchanged ? 1 : 0;
    frame.indexes.reserve(static_cast<size_t>(frame.box.x2 - frame.box.x1 + 1) *
                          static_cast<size_t>(frame.box.y2 - frame.box.y1 + 1));
    for (int y = frame.box.y1; y <= frame.box.y2; ++y)
        for (int x = frame.box.x1; x <= frame.box.x2; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (keep_unchanged && !changed(at))
                frame.indexes.push_back(0);
            else
                frame.indexes.push_back(static_cast<uint8_t>(color_entry(colors, now, now.indexes[at]) + offset));
        }
}

// [SECTION] Writing the GIF

// giflib's output: gathered into blocks and handed to the sink.
struct GifOutput {
    GifFileType* file = nullptr;
    ByteSink sink;
    std::vector<uint8_t> block;
    bool failed = false;
};

constexpr size_t OUTPUT_BLOCK = 1 << 16;

bool flush_output(GifOutput& output)
{
    if (!output.failed && !output.block.empty() && !output.sink.write(output.sink.context, output.block))
        output.failed = true;
    output.block.clear();
    return !output.failed;
}

int append_gif_bytes(GifFileType* file, const GifByteType* data, int length)
{
    auto* output = static_cast<GifOutput*>(file->UserData);
    output->block.insert(output->block.end(), data, data + length);
    if (output->block.size() >= OUTPUT_BLOCK && !flush_output(*output))
        return 0;
    return length;
}

bool put_loop_forever(GifFileType* file)
{
    const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType repeat[] = {1, 0, 0};  // loop count 0: for ever
    return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(file, sizeof application, application) == GIF_OK &&
           EGifPutExtensionBlock(file, sizeof repeat, repeat) == GIF_OK && EGifPutExtensionTrailer(file) == GIF_OK;
}

bool put_frame(GifFileType* file, const PendingFrame& frame, int delay, int scale)
{
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, frame.transparent};
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK)
        return false;
    int size = 2;
    while (size < static_cast<int>(frame.colors.size()))
        size *= 2;
    std::vector<GifColorType> colors = frame.colors;
    colors.resize(static_cast<size_t>(size), GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(size, colors.data());
    if (!map)
        return false;
    const int width = frame.box.x2 - frame.box.x1 + 1, height = frame.box.y2 - frame.box.y1 + 1;
    bool written = EGifPutImageDesc(file, frame.box.x1 * scale, frame.box.y1 * scale, width * scale, height * scale,
                                    false, map) == GIF_OK;
    GifFreeMapObject(map);
    std::vector<GifPixelType> line(static_cast<size_t>(width) * static_cast<size_t>(scale));
    for (int y = 0; y < height && written; ++y) {
        for (int x = 0; x < width; ++x)
            std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(x) * scale, scale,
                        frame.indexes[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
        for (int repeat = 0; repeat < scale && written; ++repeat)
            written = EGifPutLine(file, line.data(), static_cast<int>(line.size())) == GIF_OK;
    }
    return written;
}

// The crop and the pass, from playing the library without writing: what the
// frames cover in the first `events`, and how long one pass takes (played on
// to find it, at most MAX_GIF_CENTISECONDS).
void survey(const TileLibrary& library, const FrameSettings& settings, int pace, int events, PlayedArea& crop,
            GifPlay& play)
{
    PreviewPlayer player{library, settings, pace};
    start_preview_player(player);
    const int limit = MAX_GIF_CENTISECONDS / EVENT_CENTISECONDS;
    while (player.event < limit && (player.event < events || !player.pass_done)) {
        preview_player_event(player);
        if (player.event == events)
            crop = player.covered;
    }
    if (events > player.event)
        crop = player.covered;
    const int pass = player.pass_done ? player.pass_end : limit;
    play.pass_centiseconds =
        std::clamp(std::max(pass, library.frame_count * pace), SHORTEST_DELAY, limit) * EVENT_CENTISECONDS;
}

// The sinks: a file being written as Save writes, or a stream; each words
// its own failure.
struct FileSink {
    FileWriter* writer;
    ToolFailure* failure;
    std::string path;
};

struct StreamSink {
    FILE* out;
    ToolFailure* failure;
};

bool sink_file(void* context, std::span<const uint8_t> bytes)
{
    auto* sink = static_cast<FileSink*>(context);
    if (write_file_more(*sink->writer, bytes))
        return true;
    *sink->failure = core_failure(
        sink->path, result_of_file(RESULT_WRITE_FAILED, ROLE_OUTPUT, sink->path.c_str(), sink->writer->error));
    return false;
}

bool sink_stream(void* context, std::span<const uint8_t> bytes)
{
    auto* sink = static_cast<StreamSink*>(context);
    if (std::fwrite(bytes.data(), 1, bytes.size(), sink->out) == bytes.size())
        return true;
    *sink->failure = tool_failure(PROBLEM_STANDARD_OUTPUT, "standard output");
    sink->failure->error = errno;
    return false;
}

}  // namespace

// [SECTION] The whole GIF

int gif_pace(int frame_ms)
{
    if (frame_ms <= 0)
        return PREVIEW_PACE;
    // timer events of 10 ms, to the nearest
    return std::max(1, (frame_ms + 5) / 10);
}

bool encode_preview_gif(const TileLibrary& library, const FrameSettings& settings, const GifOptions& options,
                        ByteSink sink, GifPlay& play, ToolFailure& failure)
{
    const int pace = std::max(1, options.pace);
    PlayedArea crop;
    play = GifPlay{};
    survey(library, settings, pace, std::max(1, options.centiseconds / EVENT_CENTISECONDS), crop, play);
    play.centiseconds = options.centiseconds > 0 ? options.centiseconds : play.pass_centiseconds;
    const int events = std::max(1, play.centiseconds / EVENT_CENTISECONDS);
    if (options.centiseconds <= 0) {
        PreviewPlayer again{library, settings, pace};
        start_preview_player(again);
        while (again.event < events)
            preview_player_event(again);
        crop = again.covered;
    }
    if (crop.empty()) {
        failure = tool_failure(PROBLEM_NOTHING_TO_SHOW, "");
        return false;
    }
    const int width = crop.x2 - crop.x1 + 1, height = crop.y2 - crop.y1 + 1;
    const int scale = std::max(1, options.scale);

    GifOutput output;
    output.sink = sink;
    int error = 0;
    output.file = EGifOpen(&output, append_gif_bytes, &error);
    if (!output.file) {
        failure = tool_failure(PROBLEM_GIF_ENCODER, "");
        const char* message = GifErrorString(error);
        failure.detail = message ? message : "";
        return false;
    }
    EGifSetGifVersion(output.file, true);
    bool written = EGifPutScreenDesc(output.file, width * scale, height * scale, 8, 0, nullptr) == GIF_OK &&
                   put_loop_forever(output.file);

    PreviewPlayer player{library, settings, pace};
    start_preview_player(player);
    Shot shown, now;  // what the GIF shows so far, and the screen now
    take_shot(player, crop, now);
    PendingFrame pending;
    frame_between(shown, now, width, height, pending);
    std::swap(shown, now);
    int pending_since = 0;
    bool changed = false;  // something changed since the last shot
    bool interrupted = false;
    // a change shows only when the frame before it and the change itself can each last the shortest delay
    for (int event = 1; event <= events - SHORTEST_DELAY && written; ++event) {
        changed = preview_player_event(player) || changed;
        if (event - pending_since < SHORTEST_DELAY || !changed)
            continue;
        changed = false;
        take_shot(player, crop, now);
        if (same_picture(shown, now))
            continue;
        written = put_frame(output.file, pending, (event - pending_since) * EVENT_CENTISECONDS, scale);
        frame_between(shown, now, width, height, pending);
        std::swap(shown, now);
        pending_since = event;
        if (ending_signal_pending()) {
            interrupted = true;
            written = false;
        }
    }
    play.frames_shown = player.shown_count;
    if (written)
        written = put_frame(output.file, pending, (events - pending_since) * EVENT_CENTISECONDS, scale);
    if (EGifCloseFile(output.file, &error) != GIF_OK)
        written = false;
    if (written && !flush_output(output))
        written = false;
    if (written)
        return true;
    // the sink has set failure when it refused the bytes
    if (!output.failed)
        failure = tool_failure(interrupted ? PROBLEM_INTERRUPTED : PROBLEM_GIF_ENCODER, "");
    return false;
}

bool write_preview_gif(const std::string& path, FILE* out, const TileLibrary& library, const FrameSettings& settings,
                       const GifOptions& options, GifPlay& play, ToolFailure& failure)
{
    if (path == "-") {
        StreamSink stream{out, &failure};
        if (!encode_preview_gif(library, settings, options, ByteSink{sink_stream, &stream}, play, failure))
            return false;
        return flush_standard_output(out, failure);
    }
    FileWriter writer;
    FileWrite written = open_file_writer(path.c_str(), writer);
    FileSink file{&writer, &failure, path};
    if (written.ok() && !encode_preview_gif(library, settings, options, ByteSink{sink_file, &file}, play, failure)) {
        abandon_file_writer(writer);
        return false;
    }
    if (written.ok())
        written = finish_file_writer(writer);
    if (written.ok())
        return true;
    const ResultCode code = written.status == FILE_NOT_CREATED ? RESULT_CREATE_FAILED : RESULT_WRITE_FAILED;
    failure = core_failure(path, result_of_file(code, ROLE_OUTPUT, path.c_str(), written.error, written.refusal));
    return false;
}
