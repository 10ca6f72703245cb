// The library listing's line for one frame.
#include "core/listing.h"

#include <cstdio>

#include "core/encode.h"

std::string listing_line(const TileLibrary& lib, int index)
{
    // The MAX_FRAMES test keeps the array reads in bounds even when frame_count is larger.
    if (index < 0 || index >= lib.frame_count || index >= MAX_FRAMES)
        return "";
    char line[80];
    const FrameRecord& record = lib.frames[index];
    if (record.method == METHOD_REFERENCE) {
        // ref_frame is 256 plus a 1-based number, so the low byte is that number: 259 gives 3.
        int target = read_reference(lib.frame_data[index]).ref_frame & 0xFF;
        std::snprintf(line, sizeof line, "%d uses %d     ", index + 1, target);
    } else {
        std::snprintf(line, sizeof line, "%d w%2d h%3d x%2d y%2d m%d", index + 1, static_cast<int>(record.quad_width),
                      static_cast<int>(record.height), static_cast<int>(record.x_disp), static_cast<int>(record.y_disp),
                      static_cast<int>(record.method));
    }
    return line;
}
