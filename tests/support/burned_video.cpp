// Videos with subtitles burned into the picture, made by ffmpeg from a known list of subtitles.
#include "support/burned_video.h"

#include "core/save_file.h"
#include "core/time_code.h"
#include "support/test_video.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace glyfex::test {

namespace {

// Font file used by drawtext. The lossless path names its font through the libass style instead.
const QString kFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

} // namespace

// Index of the first frame at or after ms, rounding up, in 64-bit so that long times at high rates
// do not overflow. At 25/1, 1001 ms gives (25025 + 999) / 1000 = 26, while exactly 1000 ms gives
// 25.
int BurnedVideo::frameAt(int ms) const
{
    const int64_t num = int64_t(ms) * rateNum();
    const int64_t den = int64_t(1000) * rateDen();
    return int((num + den - 1) / den);
}

// Lossless writes an SRT file and has libass burn it over a flat colour into ffv1. Every other
// kind draws each subtitle with drawtext onto a test pattern and encodes it with x264. If the SRT
// cannot be saved, the save error's message is returned and ffmpeg is not run.
QString makeBurnedVideo(const QString &path, const BurnedVideo &video)
{
    const QString size = QStringLiteral("%1x%2").arg(video.width).arg(video.height);
    const QString rate = QStringLiteral("%1/%2").arg(video.rateNum()).arg(video.rateDen());
    QStringList codec;
    QString source;
    QString filters;
    if (video.kind == BurnKind::Lossless) {
        QByteArray srt;
        // SRT entries are numbered from 1, and each one ends with a blank line.
        int n = 0;
        for (const BurnedSubtitle &s : video.subtitles) {
            srt += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                       .arg(++n)
                       .arg(core::formatTimeCode(core::millisecondsToTimeCode(s.startMs)),
                            core::formatTimeCode(core::millisecondsToTimeCode(s.endMs)), s.text)
                       .toUtf8();
        }
        // The file sits beside the video, because the subtitles filter reads it by path when
        // ffmpeg runs.
        const QString srtPath = path + QStringLiteral(".srt");
        auto saved = core::saveFile(srtPath, srt, QStringLiteral("Subtitles to burn in"), core::SaveSync::Unsynced);
        if (!saved)
            return saved.error().message();
        // A flat frame of the video's size and rate, so only the subtitles vary. For the font
        // size, 36 pixels on a 576-row frame gives 36 * 288 / 576 = 18.00. With no size given, 24
        // is passed as is.
        source = QStringLiteral("color=c=0x204060:s=%1:r=%2").arg(size, rate);
        // libass scales the style's sizes from 288 rows to the frame's height.
        const QString fontSize = video.fontPixels > 0
                                     ? QString::number(video.fontPixels * 288.0 / video.height, 'f', 2)
                                     : QStringLiteral("24");
        // Colours are &HBBGGRR: yellow text, black outline, no shadow.
        filters = QStringLiteral("subtitles=filename=%1:force_style='FontName=DejaVu Sans,FontSize=%2,"
                                 "PrimaryColour=&H0000FFFF,OutlineColour=&H00000000,BorderStyle=1,Outline=2,Shadow=0'")
                      .arg(srtPath, fontSize);
        // ffv1 is lossless, and bgr0 keeps every pixel's colour without chroma subsampling.
        codec = {QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr0")};
    } else {
        // band rows of padding go above and below the pattern, and the clamp always leaves at
        // least two rows of picture. At 576 rows, a band of 100 leaves a 376-row pattern, and a
        // band of 400 is cut to 287, leaving 2 rows.
        const int band = std::clamp(video.band, 0, (video.height - 2) / 2);
        const QString pictureSize = QStringLiteral("%1x%2").arg(video.width).arg(video.height - 2 * band);
        source = QStringLiteral("testsrc2=s=%1:r=%2").arg(pictureSize, rate);
        QStringList draws;
        if (band > 0) {
            // pad puts the pattern band rows down and fills the rest with the band colour. The
            // colour is written as six hex digits, so 0xff becomes 0000ff.
            draws << QStringLiteral("pad=%1:%2:0:%3:color=0x%4")
                         .arg(video.width)
                         .arg(video.height)
                         .arg(band)
                         .arg(video.bandColour, 6, 16, QLatin1Char('0'));
        }
        for (const BurnedSubtitle &s : video.subtitles) {
            // Defaults at 576 rows are font 36 (height / 16), border 2 (at least 2) and text
            // bottom 32 (height / 18). The enable window, in seconds to three decimals, shows each
            // text only from its start to its end.
            draws << QStringLiteral("drawtext=fontfile=%1:text='%2':fontcolor=white:fontsize=%3:borderw=%4:"
                                    "bordercolor=black:x=(w-tw)/2:y=h-th-%5:enable='between(t,%6,%7)'")
                         .arg(kFont, s.text)
                         .arg(video.fontPixels > 0 ? video.fontPixels : video.height / 16)
                         .arg(std::max(2, video.height / 200))
                         .arg(video.textBottom >= 0 ? video.textBottom : video.height / 18)
                         .arg(s.startMs / 1000.0, 0, 'f', 3)
                         .arg(s.endMs / 1000.0, 0, 'f', 3);
        }
        // The filters run in order: pad first, then each drawtext.
        filters = draws.join(QLatin1Char(','));
        codec = {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), video.preset,
                 QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    }
    // A non-empty codec list from the video replaces the one chosen above. The options appended
    // below apply to it too.
    if (!video.codec.isEmpty())
        codec = video.codec;
    if (!video.frameTimes.isEmpty()) {
        // Retimed in microseconds before the text is drawn, and written in milliseconds with the times as
        // they are (no frame made up or dropped; the source's 1/25 s would round 12 a second to 12.5).
        filters = QStringLiteral("settb=AVTB,setpts='(%1)/TB',").arg(video.frameTimes) + filters;
        codec << QStringLiteral("-fps_mode") << QStringLiteral("passthrough") << QStringLiteral("-enc_time_base")
              << QStringLiteral("1:1000");
    }
    // The noise bitstream filter drops the packet whose number is droppedPacket. The comma is
    // escaped so that ffmpeg keeps it inside the expression.
    if (video.droppedPacket >= 0)
        codec << QStringLiteral("-bsf:v") << QStringLiteral("noise=drop=eq(n\\,%1)").arg(video.droppedPacket);
    return makeVideo(path, source, filters, video.frames, codec);
}

} // namespace glyfex::test
