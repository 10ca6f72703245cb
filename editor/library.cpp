// The library, the frame settings, clearing, and the result texts.
#include "editor/library.h"

#include <cstring>

// Holds the library, the frame settings and the preview state as globals, puts them into their
// start state, and builds the results and alert strings that core calls hand back. The start state
// is set during static initialisation, before main runs. reset_core_state restores everything,
// while clear_library releases the old frames and leaves the count, header and colours for its
// caller to set.
TileLibrary library;
FrameSettings frame_settings;
PreviewState preview_state;

static void set_start_header(LibraryHeader& header)
{
    header = LibraryHeader{};
    std::memcpy(header.file_tag, "HLIB", 4);
    std::memcpy(header.library_tag, "TILE", 4);
}

static bool initialise_at_start_up()
{
    reset_core_state();
    return true;
}
// Must stay below the three globals: within a file they are constructed in order, and this
// initialiser writes to them.
static const bool initialised = initialise_at_start_up();

void reset_core_state()
{
    for (auto& data : library.frame_data)
        data.clear();
    library.frame_count = 0;
    library.frames.fill(FrameRecord{});
    library.frame_size.fill(0);
    set_start_header(library.header);
    library.info = LibraryInfo{};
    library.library_colors.fill(RgbTriple{});
    library.working_palette.fill(RgbTriple{});
    library.cycle_ranges.fill(CycleRange{});
    library.loop_start = 0;

    frame_settings = FrameSettings{};
    frame_settings.picture_mask = "*.png";
    preview_state = PreviewState{};
    (void)initialised;
}

void clear_library()
{
    library.loop_start = 1;
    frame_settings.base_x_disp = 0;
    frame_settings.base_y_disp = 0;
    frame_settings.independent_frames = false;
    preview_state = PreviewState{};
    // Relies on the old frame_count, so call this before setting a new one.
    for (int i = 0; i < library.frame_count && i < MAX_FRAMES; ++i) {
        library.frame_data[i].clear();
        library.frame_data[i].shrink_to_fit();
    }
    library.cycle_ranges.fill(CycleRange{});
    frame_settings.base_pixels.clear();
    frame_settings.base_pixels.shrink_to_fit();
}

bool library_is_full()
{
    return library.frame_count >= MAX_FRAMES;
}

bool cycle_range_valid(const CycleRange& range, int palette_start)
{
    if (range.length < 1)
        return false;
    // The last colour is first_color + length - 1: from 250 a length of 6 ends at 255 and passes,
    // 7 ends at 256 and fails.
    return range.first_color >= palette_start && range.first_color + range.length - 1 <= 255;
}

CoreResult result_ok()
{
    return CoreResult{RESULT_OK, "", ""};
}

CoreResult result_alert(ResultCode code, const std::string& text, const std::string& detail)
{
    // In the alert '|' separates lines, so the plain reason gets spaces instead; detail goes into
    // the reason only.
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
    // A null path gives an empty name; "a/b[1].tlb" becomes "b_1_.tlb".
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
