// `tlbtool gif`: the preview as an animated GIF. The library is played as the
// editor plays it, timer event by timer event (a hundredth of a second each):
// frames in the preview's order and places, colours cycling; every change
// becomes a GIF frame of what changed, the rest left transparent.
#include <gif_lib.h>

#include <algorithm>

#include "core/encode.h"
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

void preview_player_event(PreviewPlayer& player)
{
    player.last_step = timer_step(player.library, player.settings.independent_frames, EDITOR_KEPT_COLORS,
                                  player.working, player.events, player.state);
    for (int i = 0; i < player.last_step.preview.count; ++i)
        show(player, player.last_step.preview.frames[i]);
}

namespace {

RgbTriple hardware_color(const PreviewPlayer& player, int color)
{
    const int k = color - player.library.info.palette_start;
    if (k < 0 || k >= player.library.info.color_count || k >= MAX_COLORS)
        return RgbTriple{0, 0, 0};
    return player.working[k];
}

// [SECTION] Writing GIF frames

struct GifOutput {
    GifFileType* file = nullptr;
    std::vector<uint8_t> bytes;
};

int append_gif_bytes(GifFileType* file, const GifByteType* data, int length)
{
    auto* output = static_cast<GifOutput*>(file->UserData);
    output->bytes.insert(output->bytes.end(), data, data + length);
    return length;
}

// One picture of the crop: an RGB triple a pixel, packed as 0xRRGGBB.
using Picture24 = std::vector<uint32_t>;

uint32_t packed(const RgbTriple& rgb)
{
    return static_cast<uint32_t>(rgb.red) << 16 | static_cast<uint32_t>(rgb.green) << 8 | rgb.blue;
}

Picture24 picture_of(const PreviewPlayer& player, const PlayedArea& crop)
{
    std::array<uint32_t, 256> colors{};
    for (int c = 0; c < 256; ++c)
        colors[c] = packed(hardware_color(player, c));
    Picture24 picture;
    picture.reserve(static_cast<size_t>(crop.x2 - crop.x1 + 1) * static_cast<size_t>(crop.y2 - crop.y1 + 1));
    for (int y = crop.y1; y <= crop.y2; ++y)
        for (int x = crop.x1; x <= crop.x2; ++x)
            picture.push_back(
                colors[player.screen.pixels[static_cast<size_t>(y) * SCREEN_WIDTH + static_cast<size_t>(x)]]);
    return picture;
}

// A frame waiting for its delay, which the next change decides.
struct PendingFrame {
    PlayedArea box;                // in crop pixels
    std::vector<uint8_t> indexes;  // box's pixels, row after row, in the frame's colour map
    std::vector<GifColorType> colors;
    int transparent = NO_TRANSPARENT_COLOR;
};

// The box of pixels that differ between two pictures of the crop, and its
// pixels as indexes into a colour map of their own; unchanged pixels in the
// box are transparent where a colour map entry is left for it.
PendingFrame frame_between(const Picture24& before, const Picture24& now, int width, int height)
{
    PendingFrame frame;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (before.empty() || before[at] != now[at])
                frame.box.add(x, y, x, y);
        }
    if (frame.box.empty())
        return frame;
    std::vector<uint32_t> palette;
    for (int y = frame.box.y1; y <= frame.box.y2; ++y)
        for (int x = frame.box.x1; x <= frame.box.x2; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if ((before.empty() || before[at] != now[at]) &&
                std::find(palette.begin(), palette.end(), now[at]) == palette.end())
                palette.push_back(now[at]);
        }
    // the crop holds at most 256 colours, so without transparency they always fit
    const bool keep_unchanged = palette.size() < 256;
    if (keep_unchanged)
        frame.transparent = 0;
    frame.colors.push_back(GifColorType{0, 0, 0});
    if (!keep_unchanged)
        frame.colors.clear();
    for (uint32_t color : palette)
        frame.colors.push_back(GifColorType{static_cast<GifByteType>(color >> 16), static_cast<GifByteType>(color >> 8),
                                            static_cast<GifByteType>(color)});
    for (int y = frame.box.y1; y <= frame.box.y2; ++y)
        for (int x = frame.box.x1; x <= frame.box.x2; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (keep_unchanged && !before.empty() && before[at] == now[at]) {
                frame.indexes.push_back(0);
                continue;
            }
            const size_t index =
                static_cast<size_t>(std::find(palette.begin(), palette.end(), now[at]) - palette.begin());
            frame.indexes.push_back(static_cast<uint8_t>(index + (keep_unchanged ? 1 : 0)));
        }
    return frame;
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

}  // namespace

// [SECTION] The whole GIF

int default_gif_centiseconds(const TileLibrary& library)
{
    // one pass through the frames, at least two seconds, at most a minute
    const int pass = library.frame_count * PREVIEW_PACE * EVENT_CENTISECONDS;
    return std::clamp(pass, 200, 6000);
}

bool encode_preview_gif(const TileLibrary& library, const FrameSettings& settings, int centiseconds, int scale,
                        std::vector<uint8_t>& bytes, ToolFailure& failure)
{
    const int events = std::max(1, centiseconds / EVENT_CENTISECONDS);
    // what the frames cover over the whole time gives the crop
    PreviewPlayer survey{library, settings};
    start_preview_player(survey);
    for (int event = 0; event < events; ++event)
        preview_player_event(survey);
    if (survey.covered.empty()) {
        failure = tool_failure(PROBLEM_NOTHING_TO_SHOW, "");
        return false;
    }
    const PlayedArea crop = survey.covered;
    const int width = crop.x2 - crop.x1 + 1, height = crop.y2 - crop.y1 + 1;

    GifOutput output;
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

    PreviewPlayer player{library, settings};
    start_preview_player(player);
    Picture24 shown;  // what the GIF shows so far
    PendingFrame pending = frame_between(shown, picture_of(player, crop), width, height);
    shown = picture_of(player, crop);
    int pending_since = 0;
    // a change shows only when the frame before it and the change itself can each last the shortest delay
    for (int event = 1; event <= events - SHORTEST_DELAY && written; ++event) {
        preview_player_event(player);
        if (event - pending_since < SHORTEST_DELAY)
            continue;
        Picture24 now = picture_of(player, crop);
        if (now == shown)
            continue;
        written = put_frame(output.file, pending, (event - pending_since) * EVENT_CENTISECONDS, scale);
        pending = frame_between(shown, now, width, height);
        shown = std::move(now);
        pending_since = event;
    }
    if (written)
        written = put_frame(output.file, pending, (events - pending_since) * EVENT_CENTISECONDS, scale);
    if (EGifCloseFile(output.file, &error) != GIF_OK)
        written = false;
    if (!written) {
        failure = tool_failure(PROBLEM_GIF_ENCODER, "");
        return false;
    }
    bytes = std::move(output.bytes);
    return true;
}
