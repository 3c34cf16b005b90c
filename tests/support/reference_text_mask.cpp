// The text mask of a frame built the plain, slow way, pixel by pixel, as the yardstick of the fast analysis.
#include "support/reference_text_mask.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glyfex::test {

using picture::CodeImage;
using sources::BgrFrame;
using sources::FrameAnalysisOptions;

namespace {

// A classification of the area's pixels; outside the area nothing is set.
struct Flags {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> set;
    bool at(int x, int y) const
    {
        // Coordinates outside the area read as unset, so searches near the edge stop finding flags
        // there instead of reading out of range.
        return x >= 0 && y >= 0 && x < width && y < height && set[size_t(y) * size_t(width) + size_t(x)];
    }
};

// Is a flag set along direction (dx, dy) within reach: a line for the four sides, a square quadrant for
// the diagonals?
bool along(const Flags &f, int x, int y, int dx, int dy, int reach)
{
    // For a diagonal, d and e span a reach-by-reach square beside the pixel's own row and column:
    // reach 2 with (1, 1) tests x+1 to x+2 on rows y+1 to y+2.
    for (int d = 1; d <= reach; ++d) {
        if (dx == 0 || dy == 0) {
            if (f.at(x + dx * d, y + dy * d))
                return true;
            continue;
        }
        for (int e = 1; e <= reach; ++e) {
            if (f.at(x + dx * e, y + dy * d))
                return true;
        }
    }
    return false;
}

// Paints the outline colour, each channel clamped to 0–255, over the area's width above the first
// line, between lines and below the last, clipped to the frame.
void paintBands(BgrFrame &frame, const picture::Rect &area, int w, int h, const FrameAnalysisOptions &o)
{
    const auto band = [&](int first, int last) {
        for (int y = std::max(first + area.top, 0); y <= std::min(last + area.top, frame.height - 1); ++y) {
            for (int x = area.left; x < area.left + w && x < frame.width; ++x) {
                uint8_t *p = frame.pixel(x, y);
                p[0] = uint8_t(std::clamp(o.outlineColour.blue, 0, 255));
                p[1] = uint8_t(std::clamp(o.outlineColour.green, 0, 255));
                p[2] = uint8_t(std::clamp(o.outlineColour.red, 0, 255));
            }
        }
    };
    band(0, o.topOffset - 2);
    for (int i = 1; i < o.lineCount; ++i) {
        const int a = (o.lineHeight + o.space) * i + o.topOffset;
        band(a - o.space + 1, a - 2);
    }
    band((o.lineHeight + o.space) * o.lineCount + o.topOffset - o.space + 1, h - 2);
}

// Without useOutline a text pixel is text at once. With it, a text pixel stays text only when
// outline lies within exploreWidth on two opposite sides, or on two opposite diagonals plus a
// third. Any other outline pixel becomes border when text lies within textLineWidth in one of the
// eight directions and, with useOutline, some outline lies around it.
uint8_t decide(const Flags &text, const Flags &outline, int x, int y, const FrameAnalysisOptions &o)
{
    enum { Up, UpRight, Right, DownRight, Down, DownLeft, Left, UpLeft };
    static constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int m = o.exploreWidth();
    const bool t = text.at(x, y);
    const bool ol = outline.at(x, y);
    if (t && !o.useOutline)
        return sources::kMaskText;
    if (!t && !ol)
        return sources::kMaskNothing;
    bool dir[8];
    bool anyO = false;
    for (int k = 0; k < 8; ++k) {
        if (o.useOutline)
            dir[k] = along(outline, x, y, kDx[k], kDy[k], m);
        else
            dir[k] = k != Up && k != Down && along(text, x, y, kDx[k], kDy[k], m);
        anyO = anyO || dir[k];
    }
    const bool surrounded = (dir[Left] && dir[Right]) || (dir[Up] && dir[Down])
        || (dir[UpLeft] && dir[DownRight] && (dir[DownLeft] || dir[UpRight]))
        || (dir[DownLeft] && dir[UpRight] && (dir[UpLeft] || dir[DownRight]));
    if (t && surrounded)
        return sources::kMaskText;
    if (!ol || (o.useOutline && !anyO))
        return sources::kMaskNothing;
    for (int k = 0; k < 8; ++k) {
        if (along(text, x, y, kDx[k], kDy[k], o.textLineWidth))
            return sources::kMaskBorder;
    }
    return sources::kMaskNothing;
}

bool besideIs(const CodeImage &mask, int x, int y, uint8_t code)
{
    return mask.at(x - 1, y) == code || mask.at(x + 1, y) == code || mask.at(x, y - 1) == code
        || mask.at(x, y + 1) == code;
}

// One rule over the inside of the mask, each pixel decided from the mask as it stood before the rule.
template <class Rule>
void applyInside(CodeImage &mask, Rule rule)
{
    // Working from a copy keeps changes made earlier in a pass from deciding later pixels of the
    // same pass; the edge rows and columns stay unchanged.
    const CodeImage before = mask;
    for (int y = 1; y < mask.height - 1; ++y) {
        for (int x = 1; x < mask.width - 1; ++x)
            mask.at(x, y) = rule(before, x, y, before.at(x, y));
    }
}

int countText(const CodeImage &mask)
{
    return int(std::count(mask.bytes.begin(), mask.bytes.end(), uint8_t(sources::kMaskText)));
}

} // namespace

ReferenceMask referenceTextMask(BgrFrame &frame, const sources::FrameAnalysis &settings)
{
    using namespace sources;
    const FrameAnalysisOptions &o = settings.options;
    const picture::Rect &area = settings.area();
    ReferenceMask out;
    out.mask.reset(area.width(), area.height(), kMaskUnexamined);
    CodeImage &mask = out.mask;
    const int w = mask.width;
    const int h = mask.height;
    // A missing area, or one reaching past the frame, leaves the mask unexamined with count 1.
    if (!settings.hasArea() || area.right >= frame.width || area.bottom >= frame.height)
        return out;
    // The bands go onto the frame before its pixels are read, so they are classified in the
    // outline colour.
    if (o.drawLines)
        paintBands(frame, area, w, h, o);

    Flags text{w, h, std::vector<uint8_t>(size_t(w) * size_t(h))};
    Flags fatten = text;
    Flags outline = text;
    int count = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t *px = frame.pixel(area.left + x, area.top + y);
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            text.set[i] = settings.textRange.contains(px);
            fatten.set[i] = settings.fattenRange.contains(px);
            outline.set[i] = settings.outlineRange.contains(px);
            count += text.set[i];
        }
    }
    // Too few text pixels: the mask stays unexamined, and count is still the text pixels plus one.
    if (count <= o.minPixels) {
        out.count = count + 1;
        return out;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            mask.at(x, y) = decide(text, outline, x, y, o);
    }
    count = countText(mask);
    if (count <= o.minPixels) {
        out.count = count + 1;
        return out;
    }

    // Drops lone text and border pixels, those without a 4-neighbour of the same code.
    applyInside(mask, [](const CodeImage &m, int x, int y, uint8_t v) {
        return (v == kMaskText || v == kMaskBorder) && !besideIs(m, x, y, v) ? uint8_t(kMaskNothing) : v;
    });
    if (o.useOutline) {
        // The six pairs are all pairs of the four sides, so any other pixel with two border
        // neighbours becomes border.
        applyInside(mask, [](const CodeImage &m, int x, int y, uint8_t v) {
            if (v == kMaskText || v == kMaskBorder)
                return v;
            const bool l = m.at(x - 1, y) == kMaskBorder;
            const bool r = m.at(x + 1, y) == kMaskBorder;
            const bool u = m.at(x, y - 1) == kMaskBorder;
            const bool d = m.at(x, y + 1) == kMaskBorder;
            return (l && r) || (u && d) || (u && r) || (u && l) || (d && r) || (d && l) ? uint8_t(kMaskBorder) : v;
        });
    }
    // Each text pixel on the area's edge seeds a kMaskOpen flood fill, so pieces touching the edge
    // leave the text and its count.
    if (o.fillOpen) {
        for (int y = 0; y < h; ++y) {
            for (int x : {0, w - 1}) {
                if (mask.at(x, y) == kMaskText)
                    floodFill(mask, x, y, kMaskOpen);
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y : {0, h - 1}) {
                if (mask.at(x, y) == kMaskText)
                    floodFill(mask, x, y, kMaskOpen);
            }
        }
    }
    if (o.fillLarge) {
        // 1.2 line heights rounded with lines (40 gives 48), else ten stroke widths (3 gives 30).
        const int size = o.drawLines ? int(std::nearbyint(o.lineHeight * 1.2)) : o.textLineWidth * 10;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (mask.at(x, y) != kMaskText)
                    continue;
                // Marking the piece kMaskMeasuring, measuring it within ±size of its seed and
                // refilling it kMaskSmall or kMaskLarge takes it out of kMaskText, so each piece
                // is seeded once. A piece running past the window spans at least size there and
                // counts large: with size 48, a 30×20 piece is small and a 60-pixel-wide one
                // large.
                floodFill(mask, x, y, kMaskMeasuring);
                int minX = w, maxX = -1, minY = h, maxY = -1;
                for (int wy = std::max(y - size, 0); wy <= std::min(y + size, h - 1); ++wy) {
                    for (int wx = std::max(x - size, 0); wx <= std::min(x + size, w - 1); ++wx) {
                        if (mask.at(wx, wy) != kMaskMeasuring)
                            continue;
                        minX = std::min(minX, wx);
                        maxX = std::max(maxX, wx);
                        minY = std::min(minY, wy);
                        maxY = std::max(maxY, wy);
                    }
                }
                floodFill(mask, x, y, maxX - minX < size && maxY - minY < size ? kMaskSmall : kMaskLarge);
            }
        }
        // Small pieces return to text; large ones keep kMaskLarge and leave the count.
        for (uint8_t &v : mask.bytes) {
            if (v == kMaskMeasuring || v == kMaskSmall)
                v = kMaskText;
        }
    }
    if (o.fatten) {
        // Grows text by one pixel: a fatten-range pixel that is not text, nor border with
        // useOutline, turns text when a 4-neighbour was text before the pass.
        applyInside(mask, [&](const CodeImage &m, int x, int y, uint8_t v) {
            if (v == kMaskText || !fatten.at(x, y) || (o.useOutline && v == kMaskBorder))
                return v;
            return besideIs(m, x, y, kMaskText) ? uint8_t(kMaskText) : v;
        });
    }
    if (o.drawLines) {
        // Lines and sides are filled by the analysis's own methods, not rebuilt here.
        settings.fillBetweenLines(mask);
        if (o.fillSides)
            settings.fillSides(mask);
    }
    out.count = countText(mask) + 1;
    return out;
}

} // namespace glyfex::test
