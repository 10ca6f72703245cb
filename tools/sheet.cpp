// Sprite sheets: the whole cells of a picture in reading order.
#include "tools/tlbtool.h"

SheetGrid sheet_grid(int picture_width, int picture_height, int cell_width, int cell_height)
{
    if (cell_width < 1 || cell_height < 1 || picture_width < cell_width || picture_height < cell_height)
        return SheetGrid{0, 0, cell_width, cell_height};
    return SheetGrid{picture_width / cell_width, picture_height / cell_height, cell_width, cell_height};
}

SheetCell sheet_cell(const SheetGrid& grid, int64_t index)
{
    int column = static_cast<int>(index % grid.columns);
    int row = static_cast<int>(index / grid.columns);
    return SheetCell{column * grid.cell_width, row * grid.cell_height};
}
