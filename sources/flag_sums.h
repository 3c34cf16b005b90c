// Counts of set flags in any rectangle of a plane of flag bytes, each in four reads (a summed-area table).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyfex::sources {

// The table reaches `margin` pixels beyond the plane on every side, where no flag is set, so that a
// rectangle around any plane pixel that stays within the margin needs no bounds tests.
class FlagSums {
public:
    // flags: width x height bytes, rows one after the other; a pixel counts when its byte has `bit` set.
    void build(const uint8_t *flags, uint8_t bit, int width, int height, int margin);

    // A rectangle relative to a pixel: columns x+left..x+right, rows y+top..y+bottom (inclusive; each
    // within -margin..margin), ready to be counted at any pixel.
    struct Box {
        std::ptrdiff_t afterBottomRight = 0;
        std::ptrdiff_t aboveRight = 0;
        std::ptrdiff_t afterBottomLeft = 0;
        std::ptrdiff_t aboveLeft = 0;
    };
    Box box(int left, int top, int right, int bottom) const;

    // Where pixel (x, y) of the plane stands in the table; the flags of a box around it are count(at, box).
    std::ptrdiff_t at(int x, int y) const { return std::ptrdiff_t(y + m_margin) * m_stride + (x + m_margin); }
    int count(std::ptrdiff_t at, const Box &b) const
    {
        const int32_t *s = m_sums.data() + at;
        return s[b.afterBottomRight] - s[b.aboveRight] - s[b.afterBottomLeft] + s[b.aboveLeft];
    }
    // The flags of rows y+top..y+bottom across the whole plane.
    int countRows(int y, int top, int bottom) const;

private:
    int m_margin = 0;
    std::ptrdiff_t m_stride = 0; // plane width + 2 x margin + 1
    int m_rows = 0;              // plane height + 2 x margin + 1
    std::vector<int32_t> m_sums; // [r][c]: the flags above row r and left of column c, margins included
};

} // namespace glyfex::sources
