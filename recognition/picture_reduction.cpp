// Reduction of a work picture by a whole factor, by the ink majority of each block.
#include "recognition/picture_reduction.h"

#include "recognition/char_box.h"

#include <algorithm>
#include <array>
#include <climits>
#include <deque>
#include <utility>
#include <vector>

namespace glyfex::recognition {

int reductionFactor(int frameRows)
{
    if (frameRows <= kUnreducedFrameRows)
        return 1;
    return (frameRows + kUnreducedFrameRows - 1) / kUnreducedFrameRows;
}

namespace {

// The fewest pixels of a thin mark that keeps its blocks: a whole block at factor 2; at larger factors
// half a block is more.
constexpr int kMinMarkPixels = 4;

// The code of the reduced pixel for rows y0..y1-1 and columns x0..x1-1 of the picture; count is all zero
// on entry and again on return.
uint8_t reducedCode(const picture::CodeImage &image, InkCodes ink, int x0, int x1, int y0, int y1,
                    std::array<int, 256> &count)
{
    int inkPixels = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t *p = image.row(y);
        for (int x = x0; x < x1; ++x) {
            ++count[p[x]];
            inkPixels += ink.isInk(p[x]) ? 1 : 0;
        }
    }
    const int pixels = (y1 - y0) * (x1 - x0);
    uint8_t code = 0;
    if (2 * inkPixels >= pixels) {
        // A text code of 255 is "none" and never counted as ink.
        const int text = ink.text != 255 ? count[ink.text] : -1;
        const int outline = ink.outline != 255 ? count[ink.outline] : -1;
        code = text >= outline ? ink.text : ink.outline;
    } else {
        int best = -1;
        for (int y = y0; y < y1; ++y) {
            const uint8_t *p = image.row(y);
            for (int x = x0; x < x1; ++x) {
                const uint8_t c = p[x];
                if (!ink.isInk(c) && (count[c] > best || (count[c] == best && c < code))) {
                    best = count[c];
                    code = c;
                }
            }
        }
    }
    for (int y = y0; y < y1; ++y) {
        const uint8_t *p = image.row(y);
        for (int x = x0; x < x1; ++x)
            count[p[x]] = 0;
    }
    return code;
}

// The ink code that covers more of the block (the text code on a tie).
uint8_t inkCodeOf(const picture::CodeImage &image, InkCodes ink, int x0, int x1, int y0, int y1)
{
    int text = 0, outline = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t *p = image.row(y);
        for (int x = x0; x < x1; ++x) {
            text += ink.text != 255 && p[x] == ink.text;
            outline += ink.outline != 255 && p[x] == ink.outline && ink.outline != ink.text;
        }
    }
    return text >= outline && ink.text != 255 ? ink.text : ink.outline;
}

// A mark of thin strokes (an apostrophe, a comma, the tail of a serif quote) may cover less than half of
// every block it touches and would leave no ink at all. Such a mark, a group of ink pixels touching
// each other (diagonally too) of which no block became ink, with ink enough for half a block at least,
// keeps the blocks it touches that have no ink next to them (all eight neighbours), so that it stays a
// glyph of its own and never glues to another. Strokes of a glyph that has ink somewhere keep the
// majority rule: letters do not thicken.
void keepVanishedMarks(const picture::CodeImage &image, InkCodes ink, int factor, const std::vector<int> &tops,
                       const std::vector<int> &rowOf, picture::CodeImage &out)
{
    const int width = out.width;
    const int height = out.height;
    std::vector<uint8_t> majority(size_t(width) * size_t(height));
    for (int ry = 0; ry < height; ++ry)
        for (int rx = 0; rx < width; ++rx)
            majority[size_t(ry) * size_t(width) + size_t(rx)] = ink.isInk(out.at(rx, ry)) ? 1 : 0;
    const auto majorityAt = [&](int rx, int ry) {
        return rx >= 0 && ry >= 0 && rx < width && ry < height && majority[size_t(ry) * size_t(width) + size_t(rx)];
    };
    // A block apart: no ink itself and none around it.
    const auto apart = [&](int rx, int ry) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (majorityAt(rx + dx, ry + dy))
                    return false;
        return true;
    };
    std::vector<uint8_t> seen(size_t(image.width) * size_t(image.height));
    std::vector<std::pair<int, int>> mark;
    std::vector<std::pair<int, int>> blocks;
    // Only a mark with a block apart can keep anything: the search starts there, so the letters of
    // ordinary text, whose thin edges lie beside their own ink, are not walked at all.
    for (int ry = 0; ry < height; ++ry) {
        for (int rx = 0; rx < width; ++rx) {
            if (!apart(rx, ry))
                continue;
            const int x1 = std::min((rx + 1) * factor, image.width);
            for (int sy = tops[size_t(ry)]; sy < tops[size_t(ry) + 1]; ++sy) {
                for (int sx = rx * factor; sx < x1; ++sx) {
                    if (!ink.isInk(image.at(sx, sy)) || seen[size_t(sy) * size_t(image.width) + size_t(sx)])
                        continue;
                    mark.clear();
                    mark.emplace_back(sx, sy);
                    seen[size_t(sy) * size_t(image.width) + size_t(sx)] = 1;
                    bool carried = false;
                    for (size_t i = 0; i < mark.size(); ++i) {
                        const auto [x, y] = mark[i];
                        carried = carried || majorityAt(x / factor, rowOf[size_t(y)]);
                        for (int dy = -1; dy <= 1; ++dy) {
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int nx = x + dx, ny = y + dy;
                                if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height)
                                    continue;
                                uint8_t &s = seen[size_t(ny) * size_t(image.width) + size_t(nx)];
                                if (!s && ink.isInk(image.at(nx, ny))) {
                                    s = 1;
                                    mark.emplace_back(nx, ny);
                                }
                            }
                        }
                    }
                    // Less ink than half a block is a speck, dropped as the majority rule drops it; so is
                    // less than a whole block at factor 2, where half a block is two pixels of an edge.
                    if (carried || 2 * int(mark.size()) < factor * factor || int(mark.size()) < kMinMarkPixels)
                        continue;
                    blocks.clear();
                    for (const auto &[x, y] : mark)
                        blocks.emplace_back(x / factor, rowOf[size_t(y)]);
                    std::sort(blocks.begin(), blocks.end());
                    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
                    for (const auto &[bx, by] : blocks) {
                        if (!apart(bx, by))
                            continue;
                        const int x0 = bx * factor;
                        out.at(bx, by) = inkCodeOf(image, ink, x0, std::min(x0 + factor, image.width), tops[size_t(by)],
                                                   tops[size_t(by) + 1]);
                    }
                }
            }
        }
    }
}

// A run of ink pixels on one row of the picture: columns x0..x1. A link is one pixel of the smoothed
// edge that joins the group's ink (x0 == x1); it holds no ink.
struct InkRun {
    int y;
    int x0;
    int x1;
    bool link = false;
};

// The groups of ink pixels touching each other (diagonally too), as runs: the runs of every row are
// joined with those of the row above that they touch. A pixel of the edge code that touches ink of two
// groups joins them, and so do two edge pixels side by side that touch one group each: a hairline that
// the text colour leaves out, drawn in the edge colour alone. Edge pixels further apart from the ink
// join nothing: a gap between two letters is as wide. The runs of group g are runs[start[g]] up to
// runs[start[g + 1]].
struct InkGroups {
    std::vector<InkRun> runs;
    std::vector<size_t> start;
};

int rootOf(std::vector<int> &parent, int k)
{
    while (parent[size_t(k)] != k) {
        parent[size_t(k)] = parent[size_t(parent[size_t(k)])];
        k = parent[size_t(k)];
    }
    return k;
}

InkGroups inkGroups(const picture::CodeImage &image, InkCodes ink, uint8_t edge)
{
    std::vector<InkRun> runs;
    std::vector<size_t> rowStart(size_t(image.height) + 1);
    for (int y = 0; y < image.height; ++y) {
        rowStart[size_t(y)] = runs.size();
        const uint8_t *p = image.row(y);
        for (int x = 0; x < image.width;) {
            if (!ink.isInk(p[x])) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < image.width && ink.isInk(p[x]))
                ++x;
            runs.push_back({y, x0, x - 1});
        }
    }
    rowStart[size_t(image.height)] = runs.size();
    std::vector<int> parent(runs.size());
    for (size_t k = 0; k < runs.size(); ++k)
        parent[k] = int(k);
    for (int y = 1; y < image.height; ++y) {
        size_t above = rowStart[size_t(y) - 1];
        for (size_t k = rowStart[size_t(y)]; k < rowStart[size_t(y) + 1]; ++k) {
            while (above < rowStart[size_t(y)] && runs[above].x1 < runs[k].x0 - 1)
                ++above;
            for (size_t a = above; a < rowStart[size_t(y)] && runs[a].x0 <= runs[k].x1 + 1; ++a)
                parent[size_t(rootOf(parent, int(a)))] = rootOf(parent, int(k));
        }
    }
    // Edge pixels that join groups, alone or two side by side (a hairline two pixels long): each
    // becomes a run of its own, in the group it joined.
    if (edge != 255 && !ink.isInk(edge)) {
        // The ink runs an edge pixel touches (at most three per row), and for the edge pixels of this
        // row and the row above, those runs by column.
        struct Touching {
            int x = 0;
            int y = 0;
            int count = 0;
            std::array<int, 9> runs{};
        };
        std::array<std::vector<int>, 2> indexOfColumn;
        indexOfColumn[0].assign(size_t(image.width), -1);
        indexOfColumn[1].assign(size_t(image.width), -1);
        std::vector<Touching> rowPixels[2];
        // Joins the groups of the runs that a and b touch; whether any were apart.
        const auto join = [&](const Touching &a, const Touching &b) {
            bool joined = false;
            const int root = rootOf(parent, a.runs[0]);
            for (const Touching *t : {&a, &b})
                for (int k = 0; k < t->count; ++k)
                    if (const int r = rootOf(parent, t->runs[size_t(k)]); r != root) {
                        parent[size_t(r)] = root;
                        joined = true;
                    }
            return joined;
        };
        const auto addLink = [&](const Touching &t) {
            parent.push_back(rootOf(parent, t.runs[0]));
            runs.push_back({t.y, t.x, t.x, true});
        };
        for (int y = 0; y < image.height; ++y) {
            std::vector<int> &here = indexOfColumn[size_t(y & 1)];
            const std::vector<int> &above = indexOfColumn[size_t((y + 1) & 1)];
            std::vector<Touching> &pixels = rowPixels[y & 1];
            const std::vector<Touching> &pixelsAbove = rowPixels[(y + 1) & 1];
            for (const Touching &t : pixels)
                here[size_t(t.x)] = -1;
            pixels.clear();
            // The first run of rows y - 1, y and y + 1 that may reach the column at hand.
            std::array<size_t, 3> cursor{};
            for (int r = 0; r < 3; ++r) {
                const int row = std::clamp(y - 1 + r, 0, image.height - 1);
                cursor[size_t(r)] = rowStart[size_t(row)];
            }
            const uint8_t *p = image.row(y);
            for (int x = 0; x < image.width; ++x) {
                if (p[x] != edge)
                    continue;
                Touching t;
                t.x = x;
                t.y = y;
                for (int r = 0; r < 3; ++r) {
                    const int row = y - 1 + r;
                    if (row < 0 || row >= image.height)
                        continue;
                    size_t &k = cursor[size_t(r)];
                    while (k < rowStart[size_t(row) + 1] && runs[k].x1 < x - 1)
                        ++k;
                    for (size_t j = k; j < rowStart[size_t(row) + 1] && runs[j].x0 <= x + 1; ++j)
                        t.runs[size_t(t.count++)] = int(j);
                }
                if (t.count == 0)
                    continue;
                if (join(t, t))
                    addLink(t);
                // The edge pixels before it that touch ink: left, and the three above.
                const auto pairWith = [&](int index, const std::vector<Touching> &from) {
                    if (index >= 0 && join(t, from[size_t(index)])) {
                        addLink(t);
                        addLink(from[size_t(index)]);
                    }
                };
                if (x > 0)
                    pairWith(here[size_t(x) - 1], pixels);
                if (y > 0)
                    for (int nx = std::max(0, x - 1); nx <= std::min(image.width - 1, x + 1); ++nx)
                        pairWith(above[size_t(nx)], pixelsAbove);
                here[size_t(x)] = int(pixels.size());
                pixels.push_back(t);
            }
        }
    }
    // Counted out by group.
    std::vector<int> groupOfRoot(runs.size(), -1);
    std::vector<int> groupOfRun(runs.size());
    InkGroups out;
    for (size_t k = 0; k < runs.size(); ++k) {
        int &g = groupOfRoot[size_t(rootOf(parent, int(k)))];
        if (g < 0) {
            g = int(out.start.size());
            out.start.push_back(0);
        }
        groupOfRun[k] = g;
        ++out.start[size_t(g)];
    }
    size_t total = 0;
    for (size_t &n : out.start)
        total += std::exchange(n, total);
    out.start.push_back(total);
    out.runs.resize(runs.size());
    std::vector<size_t> next(out.start.begin(), out.start.end() - 1);
    for (size_t k = 0; k < runs.size(); ++k)
        out.runs[next[size_t(groupOfRun[k])]++] = runs[k];
    return out;
}

// The most pieces a glyph cut by its hairlines falls into (the stem and two arches of a serif "m", with
// room to spare); a group cut into more is no letter but a pattern, left as the majority rule made it.
constexpr int kMaxGlyphPieces = 8;

// A thin join inside a glyph (the hairline where the arch of a serif "n" or "h" leaves its stem) may
// cover less than half of every block it crosses, and the majority rule cuts the glyph in pieces that
// are read apart, a stem as an "l". A group of ink pixels touching each other (diagonally too) whose
// own ink blocks lie in pieces that touch nowhere keeps, as ink, the fewest of the blocks it touches
// that join them again, never crossing the ink of another group. A glyph that stays whole is not
// changed, nor is a group larger than a glyph can be or cut into more than kMaxGlyphPieces pieces.
void rejoinBrokenGlyphs(const picture::CodeImage &image, InkCodes ink, uint8_t edge, int factor,
                        const std::vector<int> &tops, const std::vector<int> &rowOf, picture::CodeImage &out)
{
    const int width = out.width;
    const int height = out.height;
    const auto inkBlock = [&](int block) { return ink.isInk(out.bytes[size_t(block)]); };

    // The pieces of the reduced picture: ink blocks touching each other (diagonally too).
    std::vector<int> piece(size_t(width) * size_t(height), -1);
    std::vector<int> stack;
    int pieces = 0;
    for (int startBlock = 0; startBlock < width * height; ++startBlock) {
        if (piece[size_t(startBlock)] >= 0 || !inkBlock(startBlock))
            continue;
        piece[size_t(startBlock)] = pieces;
        stack.assign(1, startBlock);
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            const int bx = k % width, by = k / width;
            for (int ny = std::max(0, by - 1); ny <= std::min(height - 1, by + 1); ++ny)
                for (int nx = std::max(0, bx - 1); nx <= std::min(width - 1, bx + 1); ++nx)
                    if (piece[size_t(ny * width + nx)] < 0 && inkBlock(ny * width + nx)) {
                        piece[size_t(ny * width + nx)] = pieces;
                        stack.push_back(ny * width + nx);
                    }
        }
        ++pieces;
    }
    // Pieces joined again: each piece's label leads to the label of the piece it became part of.
    std::vector<int> joinedTo(size_t(pieces), 0);
    for (int p = 0; p < pieces; ++p)
        joinedTo[size_t(p)] = p;
    const auto pieceOf = [&](int block) {
        const int p = piece[size_t(block)];
        return p < 0 ? p : rootOf(joinedTo, p);
    };

    // A block is the group's own when the group's pixels alone make it ink; a block that is ink with
    // the help of another group's pixels belongs to that one as much.
    const auto ownBlock = [&](int block, int pixels) {
        const int bx = block % width, by = block / width;
        const int area = (std::min((bx + 1) * factor, image.width) - bx * factor) * (tops[size_t(by) + 1] - tops[size_t(by)]);
        return piece[size_t(block)] >= 0 && 2 * pixels >= area;
    };
    std::vector<int> groupPieces;
    std::vector<int> pixelsIn(size_t(width) * size_t(height), 0); // of the group at hand, 0 again after it
    std::vector<int> blocks; // the blocks the group touches
    std::vector<uint8_t> inGroup(size_t(width) * size_t(height), 0); // those blocks, 0 again after it
    std::vector<uint8_t> own;
    std::vector<int> cost, from;
    const InkGroups groups = inkGroups(image, ink, edge);
    for (size_t g = 0; g + 1 < groups.start.size(); ++g) {
        blocks.clear();
        int left = width, right = -1, top = height, bottom = -1;
        for (size_t k = groups.start[g]; k < groups.start[g + 1]; ++k) {
            const InkRun &r = groups.runs[k];
            const int row = rowOf[size_t(r.y)];
            left = std::min(left, r.x0 / factor);
            right = std::max(right, r.x1 / factor);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
            for (int bx = r.x0 / factor; bx <= r.x1 / factor; ++bx) {
                const int block = row * width + bx;
                if (!inGroup[size_t(block)]) {
                    inGroup[size_t(block)] = 1;
                    blocks.push_back(block);
                }
                if (!r.link)
                    pixelsIn[size_t(block)] += std::min(r.x1 + 1, (bx + 1) * factor) - std::max(r.x0, bx * factor);
            }
        }
        // Whole unless its own blocks lie in two pieces or more.
        groupPieces.clear();
        if (right - left < kGlyphMaxWidth && bottom - top < kGlyphMaxHeight) {
            for (int block : blocks) {
                const int p = pieceOf(block);
                if (ownBlock(block, pixelsIn[size_t(block)])
                    && std::find(groupPieces.begin(), groupPieces.end(), p) == groupPieces.end())
                    groupPieces.push_back(p);
                if (int(groupPieces.size()) > kMaxGlyphPieces)
                    break;
            }
        }
        bool broken = groupPieces.size() > 1 && int(groupPieces.size()) <= kMaxGlyphPieces;
        const int first = broken ? groupPieces.front() : -1;
        if (broken) {
            std::sort(blocks.begin(), blocks.end());
            own.resize(blocks.size());
            for (size_t i = 0; i < blocks.size(); ++i)
                own[i] = ownBlock(blocks[i], pixelsIn[size_t(blocks[i])]) ? 1 : 0;
        }
        for (int block : blocks) {
            pixelsIn[size_t(block)] = 0;
            inGroup[size_t(block)] = 0;
        }
        // Joined to the first piece one at a time, each by the path over the touched blocks that has
        // the fewest blocks without ink.
        while (broken) {
            cost.assign(blocks.size(), INT_MAX);
            from.assign(blocks.size(), -1);
            std::deque<size_t> paths;
            for (size_t i = 0; i < blocks.size(); ++i) {
                if (pieceOf(blocks[i]) == first) {
                    cost[i] = 0;
                    paths.push_back(i);
                }
            }
            size_t reached = blocks.size();
            while (!paths.empty()) {
                const size_t k = paths.front();
                paths.pop_front();
                if (pieceOf(blocks[k]) != first && own[k]) {
                    reached = k;
                    break;
                }
                const int bx = blocks[k] % width, by = blocks[k] / width;
                for (int ny = by - 1; ny <= by + 1; ++ny) {
                    for (int nx = std::max(0, bx - 1); nx <= std::min(width - 1, bx + 1); ++nx) {
                        const auto it = std::lower_bound(blocks.begin(), blocks.end(), ny * width + nx);
                        if (it == blocks.end() || *it != ny * width + nx)
                            continue;
                        const size_t n = size_t(it - blocks.begin());
                        const int np = pieceOf(*it);
                        if (np >= 0 && np != first && !own[n])
                            continue;
                        const int step = np >= 0 ? 0 : 1;
                        if (cost[k] + step < cost[n]) {
                            cost[n] = cost[k] + step;
                            from[n] = int(k);
                            step == 0 ? paths.push_front(n) : paths.push_back(n);
                        }
                    }
                }
            }
            if (reached == blocks.size())
                break;
            // The piece reached and the blocks on the way become part of the first piece.
            joinedTo[size_t(pieceOf(blocks[reached]))] = first;
            for (int k = from[reached]; k >= 0 && pieceOf(blocks[size_t(k)]) != first; k = from[size_t(k)]) {
                const int bx = blocks[size_t(k)] % width, by = blocks[size_t(k)] / width;
                const int x0 = bx * factor;
                out.at(bx, by) = inkCodeOf(image, ink, x0, std::min(x0 + factor, image.width), tops[size_t(by)],
                                           tops[size_t(by) + 1]);
                piece[size_t(blocks[size_t(k)])] = first;
            }
        }
    }
}

// The picture reduced along the given row blocks: reduced row r stands for rows tops[r]..tops[r+1]-1.
picture::CodeImage reduceRows(const picture::CodeImage &image, InkCodes ink, uint8_t edge, int factor,
                              const std::vector<int> &tops)
{
    const int width = (image.width + factor - 1) / factor;
    const int height = int(tops.size()) - 1;
    picture::CodeImage out(width, height, 0);
    std::array<int, 256> count{};
    for (int ry = 0; ry < height; ++ry) {
        for (int rx = 0; rx < width; ++rx) {
            const int x0 = rx * factor;
            out.at(rx, ry) = reducedCode(image, ink, x0, std::min(x0 + factor, image.width), tops[size_t(ry)],
                                         tops[size_t(ry) + 1], count);
        }
    }
    // The reduced row of each row of the picture.
    std::vector<int> rowOf(size_t(image.height));
    for (int ry = 0; ry < height; ++ry)
        for (int y = tops[size_t(ry)]; y < tops[size_t(ry) + 1]; ++y)
            rowOf[size_t(y)] = ry;
    keepVanishedMarks(image, ink, factor, tops, rowOf, out);
    rejoinBrokenGlyphs(image, ink, edge, factor, tops, rowOf, out);
    return out;
}

bool rowHasInk(const picture::CodeImage &image, InkCodes ink, int y)
{
    const uint8_t *p = image.row(y);
    for (int x = 0; x < image.width; ++x)
        if (ink.isInk(p[x]))
            return true;
    return false;
}

} // namespace

picture::CodeImage reducePicture(const picture::CodeImage &image, InkCodes ink, int factor, uint8_t edge)
{
    if (factor <= 1 || image.empty())
        return image;
    std::vector<int> tops;
    for (int y = 0; y < image.height; y += factor)
        tops.push_back(y);
    tops.push_back(image.height);
    return reduceRows(image, ink, edge, factor, tops);
}

ReducedPicture reduceByBands(const picture::CodeImage &image, InkCodes ink, int factor, uint8_t edge)
{
    ReducedPicture out;
    if (factor <= 1 || image.empty()) {
        out.image = image;
        for (int y = 0; y <= image.height; ++y)
            out.sourceTop.push_back(y);
        out.reducedRow.resize(size_t(image.height));
        for (int y = 0; y < image.height; ++y)
            out.reducedRow[size_t(y)] = y;
        return out;
    }
    std::vector<bool> inked(size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        inked[size_t(y)] = rowHasInk(image, ink, y);
    out.reducedRow.resize(size_t(image.height));
    int y = 0;
    while (y < image.height) {
        int end = y + 1;
        while (end < image.height && inked[size_t(end)] == inked[size_t(y)])
            ++end;
        for (int top = y; top < end; top += factor) {
            const int r = int(out.sourceTop.size());
            out.sourceTop.push_back(top);
            for (int k = top; k < std::min(top + factor, end); ++k)
                out.reducedRow[size_t(k)] = r;
        }
        y = end;
    }
    out.sourceTop.push_back(image.height);
    out.image = reduceRows(image, ink, edge, factor, out.sourceTop);
    return out;
}

} // namespace glyfex::recognition
