// The library, the frame settings, clearing, and the results.
#include "core/library.h"

// The loop walks frame_count, so the caller lowers frame_count after this call; set to 0 first, it
// would leave every frame's bytes allocated. Records, header, info and colours keep their values.
void clear_library(TileLibrary& lib, FrameSettings& settings)
{
    lib.loop_start = 1;
    settings.base_x_disp = 0;
    settings.base_y_disp = 0;
    settings.independent_frames = false;
    for (int i = 0; i < lib.frame_count && i < MAX_FRAMES; ++i) {
        // clear() alone keeps the capacity; shrink_to_fit asks for the memory back.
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
    // The last colour is first_color + length - 1: from 250, length 6 ends at 255 and passes,
    // length 7 ends at 256 and fails.
    return range.first_color >= palette_start && range.first_color + range.length - 1 <= 255;
}

CoreResult result_ok()
{
    return CoreResult{};
}

CoreResult result_of(ResultCode code, ResultRole role, int value, int second_value)
{
    CoreResult result;
    result.code = code;
    result.role = role;
    result.value = value;
    result.second_value = second_value;
    return result;
}

CoreResult result_of_file(ResultCode code, ResultRole role, const char* path, int error, FileRefusal refusal)
{
    CoreResult result = result_of(code, role);
    result.path = path ? path : "";
    result.error = error;
    result.refusal = refusal;
    return result;
}
