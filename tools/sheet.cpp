// Sprite sheets: the whole cells of a picture in reading order, and a sheet
// of the library's frames with the layout other engines import.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/picture.h"
#include "core/preview.h"
#include "tools/tlbtool.h"

// Divides a picture into equal cells numbered row by row from the top left, and packs frames into
// such a grid as one picture with a JSON description. For output, sheet_layout sizes the grid
// first, then compose_sheet draws the frames and sheet_json describes them. Both take each
// position from sheet_cell, so picture and JSON agree only when given the same frames, in the same
// order, with the same layout.
SheetGrid sheet_grid(int picture_width, int picture_height, int cell_width, int cell_height)
{
    // Testing the cell sizes first also keeps zero out of the divisions below.
    if (cell_width < 1 || cell_height < 1 || picture_width < cell_width || picture_height < cell_height)
        return SheetGrid{0, 0, cell_width, cell_height};
    // Integer division drops partial cells: a picture 100 wide with cells 32 wide has 3 columns,
    // and its last 4 pixels belong to none.
    return SheetGrid{picture_width / cell_width, picture_height / cell_height, cell_width, cell_height};
}

SheetCell sheet_cell(const SheetGrid& grid, int64_t index)
{
    // The grid must have at least one column, so an empty result of sheet_grid cannot be used
    // here. With 3 columns, index 4 lands in column 1, row 1.
    int column = static_cast<int>(index % grid.columns);
    int row = static_cast<int>(index / grid.columns);
    return SheetCell{column * grid.cell_width, row * grid.cell_height};
}

// [SECTION] Sheets out

SheetLayout sheet_layout(std::span<const IndexedImage> frames)
{
    const int count = static_cast<int>(frames.size());
    // Finds the smallest column count whose square holds all frames; the rows are then rounded up.
    // Five frames give 3 columns and 2 rows; none give 1 column and 0 rows.
    int columns = 1;
    while (columns * columns < count)
        ++columns;
    SheetGrid grid{columns, (count + columns - 1) / columns, 1, 1};
    for (const IndexedImage& frame : frames) {
        grid.cell_width = std::max(grid.cell_width, frame.width);
        grid.cell_height = std::max(grid.cell_height, frame.height);
    }
    return SheetLayout{grid, grid.columns * grid.cell_width, grid.rows * grid.cell_height};
}

bool compose_sheet(std::span<const IndexedImage> frames, const SheetLayout& layout, IndexedImage& sheet,
                   ToolFailure& failure)
{
    // Widened before multiplying, so the product cannot overflow int ahead of the limit check.
    const int64_t pixels = static_cast<int64_t>(layout.width) * layout.height;
    // Checked before the allocation, so a refused layout leaves the caller's sheet as it was.
    if (pixels > MAX_PICTURE_PIXELS || layout.width > MAX_PICTURE_SIDE || layout.height > MAX_PICTURE_SIDE) {
        failure = tool_failure(PROBLEM_SHEET_TOO_LARGE, "", layout.width, layout.height);
        return false;
    }
    sheet = IndexedImage{layout.width, layout.height, std::vector<uint8_t>(static_cast<size_t>(pixels), 0)};
    for (size_t index = 0; index < frames.size(); ++index) {
        const SheetCell cell = sheet_cell(layout.grid, static_cast<int64_t>(index));
        draw_frame_over(sheet, frames[index], cell.x, cell.y, false);
    }
    return true;
}

std::string sheet_json(std::span<const IndexedImage> frames, std::span<const SourceBox> boxes,
                       const SheetLayout& layout, const std::string& image_name, SheetFormat format)
{
    using Json = nlohmann::ordered_json;
    // a frame stays up for one preview step: PREVIEW_PACE timer events of 10 ms
    constexpr int duration_ms = PREVIEW_PACE * 10;
    Json list = format == SHEET_HASH ? Json::object() : Json::array();
    for (size_t index = 0; index < frames.size(); ++index) {
        const SheetCell cell = sheet_cell(layout.grid, static_cast<int64_t>(index));
        const int w = frames[index].width, h = frames[index].height;
        // A frame without a box counts as its own untrimmed source, with the hot spot at its top
        // left corner.
        const SourceBox box = index < boxes.size() ? boxes[index] : SourceBox{w, h, 0, 0, HotSpot{0, 0}};
        const bool trimmed = box.x != 0 || box.y != 0 || w != box.box_width || h != box.box_height;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%03d.png", static_cast<int>(index) + 1);
        Json frame = Json::object();
        if (format == SHEET_ARRAY)
            frame["filename"] = name;
        frame["frame"] = {{"x", cell.x}, {"y", cell.y}, {"w", w}, {"h", h}};
        frame["rotated"] = false;
        frame["trimmed"] = trimmed;
        frame["spriteSourceSize"] = {{"x", box.x}, {"y", box.y}, {"w", w}, {"h", h}};
        frame["sourceSize"] = {{"w", box.box_width}, {"h", box.box_height}};
        // The pivot is the hot spot as a fraction of the source box: 8 in a box 32 wide gives
        // 0.25.
        frame["pivot"] = {{"x", static_cast<double>(box.hot_spot.x) / box.box_width},
                          {"y", static_cast<double>(box.hot_spot.y) / box.box_height}};
        frame["hotspot"] = {{"x", box.hot_spot.x}, {"y", box.hot_spot.y}};
        frame["duration"] = duration_ms;
        if (format == SHEET_HASH)
            list[name] = std::move(frame);
        else
            list.push_back(std::move(frame));
    }
    const Json json = {{"frames", list},
                       {"meta",
                        {{"app", "tlbtool"},
                         {"version", MORVEK_VERSION},
                         {"image", image_name},
                         {"format", "I8"},
                         {"size", {{"w", layout.width}, {"h", layout.height}}},
                         {"scale", "1"}}}};
    // Bytes in the image name that are not valid UTF-8 become replacement characters; the default
    // handler would throw.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
