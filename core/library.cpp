// The library, the frame settings, clearing, and the result texts.
#include "core/library.h"

void clear_library(TileLibrary& lib, FrameSettings& settings)
{
    lib.loop_start = 1;
    settings.base_x_disp = 0;
    settings.base_y_disp = 0;
    settings.independent_frames = false;
    for (int i = 0; i < lib.frame_count && i < MAX_FRAMES; ++i) {
        lib.frame_data[i].clear();
        lib.frame_data[i].shrink_to_fit();
    }
    lib.cycle_ranges.fill(CycleRange{});
    settings.base_pixels.clear();
    settings.base_pixels.shrink_to_fit();
}

void store_frame(TileLibrary& lib, int slot, EncodedFrame frame)
{
    if (slot < 0 || slot >= MAX_FRAMES)
        return;
    lib.frames[slot] = frame.record;
    lib.frame_data[slot] = std::move(frame.data);
}

bool library_is_full(const TileLibrary& lib)
{
    return lib.frame_count >= MAX_FRAMES;
}

bool cycle_range_valid(const CycleRange& range, int palette_start)
{
    if (range.length < 1)
        return false;
    return range.first_color >= palette_start && range.first_color + range.length - 1 <= 255;
}

CoreResult result_ok()
{
    return CoreResult{RESULT_OK, "", ""};
}

CoreResult result_alert(ResultCode code, const std::string& text, const std::string& detail)
{
    CoreResult result{code, "[0][" + text + "][OK]", text};
    for (char& c : result.reason)
        if (c == '|')
            c = ' ';
    if (!detail.empty())
        result.reason += " (" + detail + ")";
    return result;
}

CoreResult result_declined(const std::string& reason)
{
    return CoreResult{RESULT_DECLINED, "", reason};
}

std::string alert_file_name(const char* path)
{
    std::string name = path ? path : "";
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // '|' and ']' would break the alert string apart
    for (char& c : name)
        if (c == '|' || c == ']' || c == '[')
            c = '_';
    if (name.size() > 32)
        name.resize(32);
    return name;
}
