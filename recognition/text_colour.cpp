// Text colour detection: which of the four subpicture codes are ink for segmentation.
#include "recognition/text_colour.h"

#include <algorithm>
#include <cstdlib>

namespace glyfex::recognition {

std::optional<InkCodes> detectTextColours(const picture::CodeImage &image, ColourCandidates &candidates)
{
    std::array<int64_t, 4> pixels{};
    for (uint8_t code : image.bytes)
        if (code < 4)
            ++pixels[code];
    for (int k = 0; k < 4; ++k)
        if (candidates[k] != CandidateAbsent && pixels[k] == 0)
            candidates[k] = CandidateAbsent;

    int present = 0;
    for (uint8_t v : candidates)
        if (v != CandidateAbsent)
            ++present;
    if (present == 0)
        return std::nullopt;

    InkCodes ink;
    auto firstText = [&](int after) {
        for (int k = after + 1; k < 4; ++k)
            if (candidates[k] == CandidateText)
                return uint8_t(k);
        return uint8_t(255);
    };
    if (present == 1) {
        for (int k = 0; k < 4; ++k)
            if (candidates[k] != CandidateAbsent)
                ink.text = uint8_t(k);
        return ink;
    }

    // The first present code met on the top row, from the left, is the background.
    if (image.height > 0) {
        const uint8_t *top = image.row(0);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t code = top[x];
            if (code < 4 && candidates[code] != CandidateAbsent) {
                candidates[code] = CandidateBackground;
                break;
            }
        }
    }
    ink.text = firstText(-1);
    if (present == 2)
        return ink;
    ink.outline = ink.text == 255 ? uint8_t(255) : firstText(ink.text);

    // Is there a row where exactly two text candidates meet? Only then can one be told from the other.
    bool pairRow = false;
    for (int y = 0; y < image.height && !pairRow; ++y) {
        std::array<bool, 4> seen{};
        const uint8_t *row = image.row(y);
        for (int x = 0; x < image.width; ++x)
            if (row[x] < 4 && candidates[row[x]] == CandidateText)
                seen[row[x]] = true;
        pairRow = int(seen[0]) + int(seen[1]) + int(seen[2]) + int(seen[3]) == 2;
    }
    if (!pairRow || ink.outline == 255)
        return ink;

    const int64_t textCount = pixels[ink.text];
    const int64_t outlineCount = pixels[ink.outline];
    const int64_t ratio = textCount * 100 / outlineCount;
    bool dropText;
    if (ratio < 50 || ratio > 150) {
        dropText = textCount <= outlineCount;
    } else {
        // The code that starts further left in the rows where both start close together surrounds the
        // other: it is the outline.
        int64_t textTotal = 0;
        int64_t outlineTotal = 0;
        for (int y = 0; y < image.height; ++y) {
            const uint8_t *row = image.row(y);
            int firstTextCol = -1;
            int firstOutlineCol = -1;
            for (int x = 0; x < image.width && (firstTextCol < 0 || firstOutlineCol < 0); ++x) {
                if (firstTextCol < 0 && row[x] == ink.text)
                    firstTextCol = x;
                else if (firstOutlineCol < 0 && row[x] == ink.outline)
                    firstOutlineCol = x;
            }
            if (firstTextCol >= 0 && firstOutlineCol >= 0 && std::abs(firstTextCol - firstOutlineCol) < 4) {
                textTotal += firstTextCol;
                outlineTotal += firstOutlineCol;
            }
        }
        dropText = textTotal <= outlineTotal;
    }
    if (dropText) {
        candidates[ink.text] = CandidateBackground;
        ink.text = 255;
    } else {
        candidates[ink.outline] = CandidateBackground;
        ink.outline = 255;
    }
    return ink;
}

picture::CodeImage buildColourImage(const picture::CodeImage &image, const std::array<uint8_t, 4> &colourMap)
{
    picture::CodeImage out(image.width, image.height);
    for (size_t i = 0; i < image.bytes.size(); ++i) {
        const uint8_t code = image.bytes[i];
        out.bytes[i] = colourMap[code < 4 ? code : 0];
    }
    return out;
}

std::array<uint32_t, 4> codeColours(const std::array<uint8_t, 4> &colourMap, const std::array<uint32_t, 16> &dvdPalette)
{
    std::array<uint32_t, 4> out{};
    for (int k = 0; k < 4; ++k) {
        const uint32_t bgr = dvdPalette[colourMap[k] & 15];
        out[k] = (bgr & 0x00FF00) | (bgr & 0xFF) << 16 | (bgr >> 16 & 0xFF);
    }
    return out;
}

uint8_t detectEdgeCode(const picture::CodeImage &image, InkCodes ink)
{
    if (image.empty())
        return 255;
    std::array<int64_t, 4> border{};
    const auto countBorder = [&](int x, int y) {
        if (const uint8_t c = image.at(x, y); c < 4)
            ++border[c];
    };
    for (int x = 0; x < image.width; ++x) {
        countBorder(x, 0);
        countBorder(x, image.height - 1);
    }
    for (int y = 1; y + 1 < image.height; ++y) {
        countBorder(0, y);
        countBorder(image.width - 1, y);
    }
    int background = 0;
    for (int k = 1; k < 4; ++k)
        if (border[size_t(k)] > border[size_t(background)])
            background = k;

    // Per code: its pixels, and those of them with a text pixel among their eight neighbours, counted
    // for every code at once (count[2 * code + 1] the touching ones) in one pass over each row. Four
    // tables, by column, so that neighbouring pixels of one code do not wait on one counter.
    std::array<std::array<int32_t, 512>, 4> count{};
    const int width = image.width;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t *above = image.row(std::max(0, y - 1));
        const uint8_t *p = image.row(y);
        const uint8_t *below = image.row(std::min(image.height - 1, y + 1));
        const auto textIn = [&](int x) {
            return x < width ? uint8_t((above[x] == ink.text) | (p[x] == ink.text) | (below[x] == ink.text)) : uint8_t(0);
        };
        uint8_t left = 0, here = textIn(0);
        for (int x = 0; x < width; ++x) {
            const uint8_t right = textIn(x + 1);
            ++count[size_t(x & 3)][2 * size_t(p[x]) + (left | here | right)];
            left = here;
            here = right;
        }
    }
    std::array<int64_t, 4> pixels{};
    std::array<int64_t, 4> touching{};
    for (uint8_t c = 0; c < 4; ++c) {
        if (ink.isInk(c) || c == background)
            continue;
        for (const auto &table : count) {
            pixels[c] += table[2 * size_t(c)] + table[2 * size_t(c) + 1];
            touching[c] += table[2 * size_t(c) + 1];
        }
    }
    int edge = 255;
    int others = 0;
    for (int k = 0; k < 4; ++k) {
        if (pixels[size_t(k)] == 0)
            continue;
        ++others;
        if (4 * touching[size_t(k)] >= 3 * pixels[size_t(k)]
            && (edge == 255 || touching[size_t(k)] * pixels[size_t(edge)] > touching[size_t(edge)] * pixels[size_t(k)]))
            edge = k;
    }
    // Without an outline beside it the code is the outline itself (a thin one touches the text all round).
    return others >= 2 && ink.text != 255 ? uint8_t(edge) : uint8_t(255);
}

std::optional<InkCodes> inkCodesOfChoice(const std::array<bool, 4> &checked)
{
    InkCodes ink;
    int count = 0;
    for (uint8_t code = 0; code < 4; ++code) {
        if (!checked[code])
            continue;
        if (++count == 1)
            ink.text = code;
        else
            ink.outline = code;
    }
    if (count < 1 || count > 2)
        return std::nullopt;
    return ink;
}

} // namespace glyfex::recognition
