// A picture's pixels as its decoders hand them on, a run of a row at a
// time, to what reads them: so that a picture is read as far as a reader
// needs and no further, and never held whole unless asked for.
#pragma once
#include <algorithm>
#include <cstdint>

// One pixel as a decoder hands it on: CELL_OPAQUE | value where the picture
// shows a colour, the value a palette entry or, in a picture of colours, the
// colour as 0xRRGGBB. Without CELL_OPAQUE the pixel shows nothing; a picture
// of colours keeps the colour it was given there in the low bits.
constexpr uint32_t CELL_CLEAR = 0;
constexpr uint32_t CELL_OPAQUE = 0x01000000;
constexpr uint32_t CELL_VALUE = 0x00FFFFFF;

inline bool cell_shows(uint32_t cell)
{
    return (cell & CELL_OPAQUE) != 0;
}

// A rectangle of a picture: columns x to x + width - 1, rows y to y + height - 1.
struct PictureRegion {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const
    {
        return x + width;
    }
    int bottom() const
    {
        return y + height;
    }
    bool empty() const
    {
        return width <= 0 || height <= 0;
    }
    int64_t area() const
    {
        return empty() ? 0 : int64_t{width} * height;
    }
    bool contains(const PictureRegion& other) const
    {
        return other.empty() ||
               (!empty() && other.x >= x && other.y >= y && other.right() <= right() && other.bottom() <= bottom());
    }
    bool operator==(const PictureRegion&) const = default;
};

inline PictureRegion intersect(const PictureRegion& a, const PictureRegion& b)
{
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
    if (right <= left || bottom <= top)
        return PictureRegion{left, top, 0, 0};
    return PictureRegion{left, top, right - left, bottom - top};
}

// Receives the cells of a picture as they are decoded: count cells of row y,
// from column x on, each step columns after the one before. Runs may come in
// any order (an interlaced picture's passes), but each pixel comes once.
class CellSink {
public:
    virtual ~CellSink() = default;
    virtual void cells(int y, int x, int step, const uint32_t* cells, int count) = 0;
    // count cells that show nothing (no colour kept)
    virtual void clear(int y, int x, int step, int count) = 0;
};
