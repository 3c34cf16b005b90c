// Videos whose clock is not one steady rate: frames that change their rate, times that repeat, a file
// joined to itself byte for byte, files that leave out repeated pictures, and files cut from a longer one.
// The player has as many frames as FFmpeg decodes, each the picture FFmpeg gives, and the run times each
// burned-in subtitle by the pictures' own clock.
#include "sources/video_run.h"

#include "core/time_code.h"
#include "support/test_video.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace glyfex;
using namespace glyfex::sources;

namespace {

const QString kFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

struct ShownText {
    int startMs;
    int endMs;
    int frameMs; // the frame interval where the text ends and starts: the times may be off by one frame
};

// How a file is made beyond the plain 160x90 picture at 25 frames a second.
struct Making {
    QString source;             // the lavfi source instead (with d= for a file made of all it gives)
    QString drawn;              // filters before the text: what moves or changes away from it
    bool dropRepeats = false;   // a picture that repeats the one before is left out; the rest keep their times
    bool streamCopied = false;  // the file is a stream copy (-c copy) of what was made, into its own container
    double copyFirstSeconds = 0; // ... of its first seconds only (-t)
    int packsBeforeKey = -1;    // the file is what was made from this many packs before a keyframe two fifths in
    // The file has FFmpeg's frames, not those made: it leaves some out or was cut.
    bool framesChanged() const { return dropRepeats || copyFirstSeconds > 0 || packsBeforeKey >= 0; }
};

struct ClockCase {
    const char *name;
    const char *file;
    int frames;         // made at 25 frames a second, then given the times of `times` (0: all the source gives)
    const char *times;  // setpts expression in seconds (N the frame's number), empty for 25 a second
    QStringList codec;
    int copies;         // the file written this many times one after the other, byte for byte
    std::vector<ShownText> texts; // as made: a file cut before a keyframe shows them that much earlier
    int fpsX1000;       // the rate the file gives (0: its average, not checked)
    bool ownTimes;      // the frames keep no one rate: each is timed by its own clock
    Making making{};
};

void PrintTo(const ClockCase &c, std::ostream *os) { *os << c.name; }

const QStringList kX264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                        QStringLiteral("veryfast"), QStringLiteral("-qp"), QStringLiteral("0"),
                        QStringLiteral("-g"), QStringLiteral("12"), QStringLiteral("-bf"), QStringLiteral("2"),
                        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
// As films are encoded: three B-frames in a pyramid, a keyframe every 250 frames; the B-frames always three,
// so that a cut falls on the same pictures with any encoder build.
const QStringList kX264Film{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                            QStringLiteral("veryfast"), QStringLiteral("-bf"), QStringLiteral("3"),
                            QStringLiteral("-x264-params"), QStringLiteral("b-adapt=0"), QStringLiteral("-pix_fmt"),
                            QStringLiteral("yuv420p")};
const QStringList kDvd{QStringLiteral("-target"), QStringLiteral("pal-dvd"), QStringLiteral("-s"),
                       QStringLiteral("176x144"), QStringLiteral("-g"), QStringLiteral("12"), QStringLiteral("-bf"),
                       QStringLiteral("2"), QStringLiteral("-an")};
const QStringList kMpeg2{QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-q:v"),
                         QStringLiteral("2"), QStringLiteral("-g"), QStringLiteral("12"), QStringLiteral("-bf"),
                         QStringLiteral("2"), QStringLiteral("-f"), QStringLiteral("mpeg")};

// A small yellow text at the top left, away from the subtitles; the expansion gives what it shows.
QString drawnAtTop(const QString &expansion)
{
    return QStringLiteral("drawtext=fontfile=%1:text='%2':fontsize=14:fontcolor=yellow:x=5:y=5").arg(kFont, expansion);
}

// Ten frames a second for 14.5 s; what is drawn changes at 1, 2, 3, 6, 7, 8, 9, 12, 13 and 14 s. The text
// shows from 1 to 3, 6 to 8 and 9 to 12 s: the last showing is one frame long and stays three seconds.
const QString kScreenSource = QStringLiteral("color=c=0x204060:s=160x90:r=10:d=14.5");
const QString kScreenCounter = drawnAtTop(QStringLiteral("%{eif\\:gte(t\\,2)+gte(t\\,7)+gte(t\\,13)+gte(t\\,14)\\:d}"));
const std::vector<ShownText> kScreenTexts{{1000, 3000, 100}, {6000, 8000, 100}, {9000, 12000, 100}};

std::vector<ClockCase> clockCases()
{
    return {
        {"ConstantRate", "constant.mp4", 200, "", kX264, 1, {{1000, 2000, 40}, {5000, 6500, 40}}, 25000, false},
        // 4 s at 25 frames a second, then 12.
        {"TwentyFiveThenTwelve", "slower.mp4", 148, "if(lt(N,100),N/25,4+(N-100)/12)", kX264, 1,
         {{1000, 2000, 40}, {5000, 6500, 84}}, 0, true},
        // 3 s at 25, 3 s at 10, 2 s at 50; the middle text starts and ends at 10 a second.
        {"TwentyFiveTenFifty", "three_rates.mp4", 205, "if(lt(N,75),N/25,if(lt(N,105),3+(N-75)/10,6+(N-105)/50))",
         kX264, 1, {{1000, 2000, 40}, {4000, 5500, 100}, {6500, 7500, 20}}, 0, true},
        // Every eighth frame has the time of the one before.
        {"RepeatedTimes", "repeated.mkv", 200, "(N-eq(mod(N,8),7))/25", kX264, 1, {{1000, 2000, 40}, {5000, 6500, 40}},
         25000, false},
        // A 4 s clip and the same bytes twice again: its clock starts again where each copy starts.
        {"JoinedToItselfByteForByte", "thrice.mpg", 100, "", kMpeg2, 3,
         {{1000, 2000, 40}, {5000, 6000, 40}, {9000, 10000, 40}}, 25000, false},
        // Animation at 24 a second drawn on twos (a new drawing every 83 ms) and held for half a second
        // every two and a half, its repeated pictures left out: about 100 ms a frame on average.
        {"OnTwosRepeatsLeftOut", "twos.mp4", 0, "", kX264, 1, {{3000, 6000, 42}, {10000, 13500, 42}}, 0, true,
         {QStringLiteral("color=c=0x204060:s=160x90:r=24:d=20"),
          drawnAtTop(QStringLiteral("%{eif\\:if(lt(mod(n\\,60)\\,48)\\,floor(mod(n\\,60)/2)\\,24)\\:d}")),
          true}},
        // A screen recording with a frame only where something changes: seconds between frames.
        {"ScreenRecording", "screen.mp4", 0, "", kX264, 1, kScreenTexts, 0, true,
         {kScreenSource, kScreenCounter, true}},
        // The same put into Matroska by a stream copy: its packets get their decode times only after a seek.
        {"ScreenRecordingCopiedIntoMatroska", "screen.mkv", 0, "", kX264, 1, kScreenTexts, 0, true,
         {kScreenSource, kScreenCounter, true, true}},
        // The first 12 s of a film stream-copied into a new file: the copy stops by decode time, so the three
        // B-frames before the last picture it keeps are not in it.
        {"Mp4CutByStreamCopy", "cut.mp4", 400, "", kX264Film, 1, {{3000, 6000, 40}, {9000, 11000, 40}}, 25000, false,
         {{}, drawnAtTop(QStringLiteral("%{n}")), false, true, 12.02}},
        // A title's later VOB file: cut on a pack boundary three packs before a keyframe, inside the picture
        // before it. Pictures of noise above the text make every picture span many packs.
        {"DvdCutInsideAPicture", "cut.vob", 200, "", kDvd, 1, {{4000, 5500, 40}, {6000, 7000, 40}}, 25000, false,
         {QStringLiteral("color=c=0x204060:s=176x144:r=25"),
          QStringLiteral("noise=alls=80:allf=t+u,drawbox=x=0:y=ih-34:w=iw:h=34:color=0x204060:t=fill"), false, false,
          0, 3}},
    };
}

// The text shown at every time of texts, as the frame's own clock has it (for a joined file, the copy's).
QString drawnText(const std::vector<ShownText> &texts, int copies)
{
    QString enable;
    for (const ShownText &t : texts) {
        if (t.startMs >= 4000 && copies > 1)
            continue; // shown by the copy
        if (!enable.isEmpty())
            enable += QLatin1Char('+');
        enable += QStringLiteral("gte(t\\,%1)*lt(t\\,%2)").arg(t.startMs / 1000.0).arg(t.endMs / 1000.0);
    }
    return QStringLiteral("drawtext=fontfile=%1:text=HELLO:fontsize=18:fontcolor=white:x=30:y=h-18:enable='%2'")
        .arg(kFont, enable);
}

QString makeClockVideo(const ClockCase &c, const QString &dir, QString &error)
{
    const Making &m = c.making;
    const QString path = dir + QLatin1Char('/') + QString::fromLatin1(c.file);
    QString made = path;
    if (c.copies > 1)
        made = path + QStringLiteral(".once.mpg");
    else if (m.streamCopied)
        made = path + QStringLiteral(".made.mp4");
    else if (m.packsBeforeKey >= 0)
        made = path + QStringLiteral(".made.vob");
    QString filters = drawnText(c.texts, c.copies);
    if (!m.drawn.isEmpty())
        filters = m.drawn + QLatin1Char(',') + filters;
    if (*c.times)
        filters = QStringLiteral("setpts='(%1)/TB',").arg(QString::fromLatin1(c.times)) + filters;
    if (m.dropRepeats)
        filters += QStringLiteral(",mpdecimate");
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     m.source.isEmpty() ? QStringLiteral("color=c=0x204060:s=160x90:r=25") : m.source,
                     QStringLiteral("-vf"), filters};
    if (c.frames > 0)
        args << QStringLiteral("-frames:v") << QString::number(c.frames);
    args << QStringLiteral("-fps_mode") << QStringLiteral("passthrough");
    error = test::runFfmpeg(args + c.codec + QStringList{made});
    if (!error.isEmpty() || made == path)
        return path;
    if (m.streamCopied) {
        QStringList copy{QStringLiteral("-i"), made, QStringLiteral("-c"), QStringLiteral("copy")};
        if (m.copyFirstSeconds > 0)
            copy << QStringLiteral("-t") << QString::number(m.copyFirstSeconds);
        error = test::runFfmpeg(copy + QStringList{path});
        return path;
    }
    if (m.packsBeforeKey >= 0) {
        error = test::cutPacksBeforeKeyframe(made, path, 0.4, m.packsBeforeKey);
        return path;
    }
    QFile in(made);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot join the copies");
        return path;
    }
    const QByteArray bytes = in.readAll();
    for (int i = 0; i < c.copies; ++i)
        out.write(bytes);
    return path;
}

class SubtitleTimes : public VideoRunHost, public picture::PictureSink {
public:
    std::vector<picture::DisplayTimes> times;

    void frameShown(int, const BgrFrame &, const FrameAnalysis &) override {}
    bool pump() override { return true; }
    bool takeRestart() override { return false; }
    void subtitleFound(int, int, const BgrFrame &) override {}
    void subtitleDropped() override {}
    core::Result<void> recognise(const picture::DecodedPicture &, const picture::DisplayTimes &shown,
                                 const picture::Rect &) override
    {
        times.push_back(shown);
        return {};
    }
};

class VideoClock : public ::testing::TestWithParam<ClockCase> {
protected:
    void SetUp() override
    {
        const ClockCase &c = GetParam();
        QString error;
        path = makeClockVideo(c, dir.path(), error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        oracle = test::ffmpegBgrFrames(path);
        ASSERT_FALSE(oracle.empty());
        const auto opened = player.setFileName(path);
        ASSERT_TRUE(opened.ok()) << opened.error().message().toStdString();
    }

    // FFmpeg's picture of frame n.
    bool sameAsFfmpeg(const BgrFrame &frame, int n) const
    {
        const size_t size = size_t(frame.width) * size_t(frame.height) * 3;
        return frame.bytes.size() == size && (size_t(n) + 1) * size <= oracle.size()
               && std::memcmp(frame.bytes.data(), oracle.data() + size_t(n) * size, size) == 0;
    }

    QTemporaryDir dir;
    QString path;
    std::vector<uint8_t> oracle;
    AviPlayer player;
};

TEST_P(VideoClock, HasFfmpegsFramesInAnyOrder)
{
    const ClockCase &c = GetParam();
    const size_t frameBytes = size_t(player.width()) * size_t(player.height()) * 3;
    ASSERT_GE(player.width(), 160);
    EXPECT_EQ(size_t(player.frameCount()), oracle.size() / frameBytes);
    if (!c.making.framesChanged()) {
        EXPECT_EQ(player.frameCount(), c.frames * c.copies);
    }
    if (c.fpsX1000 > 0) {
        EXPECT_EQ(player.fpsX1000(), c.fpsX1000);
    }
    EXPECT_EQ(player.ownTimes(), c.ownTimes);
    // One after the other, then jumping back and forth (between the copies of a joined file).
    std::vector<int> order;
    for (int n = 0; n < player.frameCount(); ++n)
        order.push_back(n);
    const int count = player.frameCount();
    for (int n : {count - 1, 3, count / 2 + 7, count / 4, count - 20, 30, count / 2 - 5}) {
        if (n >= 0 && n < count) // a file of a few frames has fewer
            order.push_back(n);
    }
    for (int n : order) {
        player.setPosition(n);
        BgrFrame frame;
        const auto drawn = player.drawFrame(frame);
        ASSERT_TRUE(drawn.ok()) << "frame " << n << ": " << drawn.error().message().toStdString();
        ASSERT_TRUE(sameAsFfmpeg(frame, n)) << "frame " << n;
    }
}

TEST_P(VideoClock, SubtitlesAreTimedByTheirPictures)
{
    const ClockCase &c = GetParam();
    FrameAnalysis analysis;
    ASSERT_TRUE(analysis.setArea(defaultVideoArea(player.width(), player.height()), player.width(), player.height()).ok());
    analysis.textRange = rangeAround(Rgb{255, 255, 255}, {50, 50, 50});
    analysis.fattenRange = fattenRangeOf(analysis.textRange, {10, 10, 10});
    analysis.outlineRange = rangeAround(Rgb{0x20, 0x40, 0x60}, {20, 20, 20});
    VideoRunOptions options;
    options.minPixels = 40;
    SubtitleTimes found;
    const auto outcome = runVideo(player, analysis, options, -1, found, found);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message().toStdString();
    EXPECT_EQ(outcome->undecodable, 0);
    ASSERT_EQ(found.times.size(), c.texts.size());
    // A file cut before a keyframe starts with it: the frames made before it are not there.
    const int cutMs = c.making.packsBeforeKey >= 0 ? (c.frames - player.frameCount()) * 1000 / 25 : 0;
    for (size_t i = 0; i < c.texts.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "subtitle " << i);
        const ShownText &t = c.texts[i];
        const int64_t start = core::timeCodeToMilliseconds(found.times[i].start);
        const int64_t stop = core::timeCodeToMilliseconds(found.times[i].stop);
        EXPECT_NEAR(double(start), t.startMs - cutMs, t.frameMs);
        // The stop: in a file of one rate the start of the subtitle's last frame; in a file with its own
        // times, when the frame after it starts, however long it stays.
        EXPECT_NEAR(double(stop), t.endMs - cutMs, t.frameMs);
        // Frame and time lead to each other.
        auto frame = player.frameAtTime(found.times[i].start, uint32_t(player.fpsX1000()));
        ASSERT_TRUE(frame.ok());
        auto back = player.frameTime(int(*frame), uint32_t(player.fpsX1000()));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, found.times[i].start);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VideoClock, ::testing::ValuesIn(clockCases()),
                         [](const ::testing::TestParamInfo<ClockCase> &info) { return std::string(info.param.name); });

} // namespace
