// Counts of set flags in any rectangle of a plane of flag bytes, each in four reads (a summed-area table).
#include "sources/flag_sums.h"

#include <algorithm>

namespace glyfex::sources {

void FlagSums::build(const uint8_t *flags, uint8_t bit, int width, int height, int margin)
{
    m_margin = margin;
    m_stride = std::ptrdiff_t(width) + 2 * margin + 1;
    m_rows = height + 2 * margin + 1;
    m_sums.resize(size_t(m_stride) * size_t(m_rows));
    int32_t *sums = m_sums.data();
    // Row 0 and the margin's rows above the plane count nothing.
    std::fill(sums, sums + m_stride * (margin + 1), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = flags + size_t(y) * size_t(width);
        const int32_t *above = sums + m_stride * (y + margin);
        int32_t *out = sums + m_stride * (y + margin + 1);
        // Column 0 and the left margin: nothing left of them.
        std::fill(out, out + margin + 1, 0);
        int32_t run = 0;
        for (int x = 0; x < width; ++x) {
            run += (row[x] & bit) != 0;
            out[x + margin + 1] = above[x + margin + 1] + run;
        }
        // The right margin adds nothing to the row.
        for (std::ptrdiff_t c = std::ptrdiff_t(width) + margin + 1; c < m_stride; ++c)
            out[c] = above[c] + run;
    }
    // Below the plane the rows add nothing either.
    for (int r = height + margin + 1; r < m_rows; ++r)
        std::copy_n(sums + m_stride * (r - 1), m_stride, sums + m_stride * r);
}

FlagSums::Box FlagSums::box(int left, int top, int right, int bottom) const
{
    Box b;
    b.afterBottomRight = std::ptrdiff_t(bottom + 1) * m_stride + (right + 1);
    b.aboveRight = std::ptrdiff_t(top) * m_stride + (right + 1);
    b.afterBottomLeft = std::ptrdiff_t(bottom + 1) * m_stride + left;
    b.aboveLeft = std::ptrdiff_t(top) * m_stride + left;
    return b;
}

int FlagSums::countRows(int y, int top, int bottom) const
{
    const int32_t *s = m_sums.data();
    const std::ptrdiff_t last = m_stride - 1;
    return s[std::ptrdiff_t(y + m_margin + bottom + 1) * m_stride + last] - s[std::ptrdiff_t(y + m_margin + top) * m_stride + last];
}

} // namespace glyfex::sources
