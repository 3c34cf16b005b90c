// HD VobSub material for tests and benchmarks: subtitles drawn smoothed with Qt's text rendering onto a 1920x1080 frame, encoded by FFmpeg.
#pragma once

#include <cstddef> // before code_image.h, which uses size_t
#include "picture/code_image.h"
#include "support/character_map.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace glyfex::test {

// One subtitle: its start and its lines in SubRip markup, where <i>...</i> draws the words italic.
struct HdSubtitle {
    uint32_t startMs = 0;
    QStringList lines;
};

// How the smoothed picture is brought to the four codes of a VobSub.
enum class HdLevels {
    // By how much of each pixel the text covers: code 1 from half of it, code 2 (grey) from a quarter
    // to a half, the outline (code 3) or the background below.
    ByCover,
    // As Blu-ray-to-VobSub converters do it, by the brightness of the picture composited white text
    // over black outline: pixels the two together cover less than half of are the background, the
    // others code 1 from a brightness of 210 of 255 (the text covers about 82 % of them), code 2 from
    // 160 (63 %), code 3 below. Strokes thinner than a pixel then show in code 2 alone.
    ByBrightness,
};

// How the text is drawn: family and size in pixels (the font's em), white and smoothed as Blu-ray
// subtitles are, with a black outline of that many pixels around it (0: none), brought to the four
// codes by levels.
struct HdTextStyle {
    QString family = QStringLiteral("DejaVu Sans");
    int pixelSize = 56;
    int outline = 0;
    int frameWidth = 1920;
    int frameHeight = 1080;
    HdLevels levels = HdLevels::ByCover;
};

// The subtitles of a sample text: letters, digits, punctuation and accented capitals and small
// letters, some lines italic, from the 17th on lines crowded with thin letters and marks (l, i, I,
// apostrophes, colons, dashes, the digit 1); count of them, two lines each where the text has two.
std::vector<HdSubtitle> sampleHdSubtitles(int count);

// The picture of one subtitle as writeHdVobSub encodes it: the ink cut out with a margin, the text as
// code 1, its smoothed edge as code 2, its outline as code 3, 0 around; x and y place it on the frame.
// Empty when it draws nothing. characters: which character each code-1 pixel was drawn for.
struct HdPicture {
    picture::CodeImage codes;
    int x = 0;
    int y = 0;
    CharacterMap characters;
};
HdPicture drawHdSubtitle(const HdSubtitle &subtitle, const HdTextStyle &style);

// Writes base.sub, base.idx and base.srt (the ground truth, markup kept) into dir, one picture per
// subtitle centred near the bottom of the frame, and base.chars, where each picture's characters were
// drawn (writeCharacterMaps). Needs a QGuiApplication. Empty on success, else what failed.
QString writeHdVobSub(const QString &dir, const QString &base, const std::vector<HdSubtitle> &subtitles,
                      const HdTextStyle &style);

} // namespace glyfex::test
