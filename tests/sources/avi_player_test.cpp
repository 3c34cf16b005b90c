// The video player against FFmpeg's own decode: every frame byte-equal in any order of access, the frame
// rate, position clamping, reopening by name, and damaged files.
#include "sources/avi_player.h"

#include "support/container_videos.h"
#include "support/test_data.h"
#include "support/test_video.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <random>

namespace glyfex::sources {
namespace {

// Fixture for the tests that make their own videos; each test gets its own temporary directory,
// and what it makes there lasts as long as the test.
class AviPlayerVideos : public ::testing::Test {
protected:
    // Makes the video named by c inside the fixture's directory. A failed make is recorded without
    // stopping the test and the path is still returned, so the caller's setFileName then fails on
    // it.
    QString make(const test::ContainerVideo &c)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(c.name));
        const QString error = test::makeVideo(path, c.source, c.filters, c.frames, c.codec);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }
    QTemporaryDir m_dir;
};

// Sets the position and draws it. The error message is read only when the draw failed, and the
// frame is returned even then.
BgrFrame frameAt(AviPlayer &player, int n)
{
    BgrFrame f;
    player.setPosition(n);
    const auto r = player.drawFrame(f);
    EXPECT_TRUE(r.ok()) << "frame " << n << ": " << (r.ok() ? "" : r.error().message().toStdString());
    return f;
}

// The orders in which a freshly opened player is asked for frames: the first frame a viewer shows (0 or
// 1), playing through, stepping back, jumping about with repeats, the end first, and all of it in one go.
std::vector<int> forward(int frames)
{
    // Frame numbers 0 to frames - 1 in order; empty for zero frames.
    std::vector<int> all(static_cast<size_t>(frames));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

std::vector<int> backward(int frames)
{
    std::vector<int> all = forward(frames);
    std::reverse(all.begin(), all.end());
    return all;
}

std::vector<int> shuffled(int frames)
{
    std::vector<int> order = forward(frames);
    // A fixed seed, so every run asks the same order and a failing frame number can be asked
    // again.
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<int> all;
    for (int n : order) {
        all.push_back(n);
        // Each multiple of 3 is asked twice in a row, so drawing the frame just drawn is checked
        // too: 6 is asked as 6, 6.
        if (n % 3 == 0)
            all.push_back(n);
    }
    return all;
}

// One way of walking a freshly opened player's frames, given its frame count.
struct AccessCase {
    const char *name;
    std::vector<int> (*order)(int frames);
};

// The first two orders ignore the count and take at least three frames, and "last frame" at least
// two.
const AccessCase kAccessCases[] = {
    {"frame 0", [](int) { return std::vector<int>{0, 1, 2}; }},
    {"frame 1", [](int) { return std::vector<int>{1, 0, 1, 2}; }},
    {"sequential", forward},
    {"backward", backward},
    {"shuffled", shuffled},
    {"last frame", [](int frames) { return std::vector<int>{frames - 1, frames - 2, frames - 1, 0}; }},
    {"forward, backward, shuffled", [](int frames) {
         // All three orders run on one player, so whatever one order leaves in the player is
         // carried into the next.
         std::vector<int> all = forward(frames);
         for (const auto &more : {backward(frames), shuffled(frames)})
             all.insert(all.end(), more.begin(), more.end());
         return all;
     }},
};

class AviPlayerContainers : public ::testing::TestWithParam<test::ContainerVideo> {
protected:
    QTemporaryDir m_dir;
};

TEST_P(AviPlayerContainers, FramesEqualFfmpegsDecodeInAnyOrder)
{
    const test::ContainerVideo &c = GetParam();
    QString error;
    // An empty path means the video could not be had, and error says why.
    const QString path = test::containerVideoPath(c, m_dir.path(), error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    // Every frame that FFmpeg decodes, as BGR bytes back to back: frame n starts at n times the
    // bytes of a frame.
    const std::vector<uint8_t> oracle = test::ffmpegBgrFrames(path);
    ASSERT_FALSE(oracle.empty());

    // Each order gets a newly opened player, so no order sees frames cached by another.
    for (const AccessCase &access : kAccessCases) {
        SCOPED_TRACE(access.name);
        AviPlayer player;
        const auto opened = player.setFileName(path);
        ASSERT_TRUE(opened.ok()) << opened.error().message().toStdString();
        // Three bytes a pixel: a 720x576 frame is 720 * 576 * 3 = 1,244,160 bytes.
        const size_t frameBytes = size_t(player.width()) * size_t(player.height()) * 3;
        // The decode must split into whole frames of the player's size; otherwise the sizes
        // disagree and the frame comparison below would be meaningless.
        ASSERT_EQ(oracle.size() % frameBytes, 0u);
        ASSERT_EQ(size_t(player.frameCount()), oracle.size() / frameBytes) << "FFmpeg's frame count";
        // A copied video's count is checked only against FFmpeg's count, not against the count it
        // was made with.
        if (!c.copiedFrom) {
            ASSERT_EQ(player.frameCount(), c.frames);
        }
        EXPECT_EQ(player.fpsX1000(), c.fpsX1000);
        EXPECT_TRUE(player.rateKnown());
        for (int n : access.order(player.frameCount())) {
            const BgrFrame f = frameAt(player, n);
            ASSERT_EQ(f.width, player.width()) << "frame " << n;
            ASSERT_EQ(f.height, player.height());
            ASSERT_TRUE(std::equal(f.bytes.begin(), f.bytes.end(), oracle.begin() + ptrdiff_t(frameBytes * size_t(n))))
                << "frame " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Videos, AviPlayerContainers, ::testing::ValuesIn(test::containerVideos()),
                         [](const auto &info) { return test::containerVideoTestName(info.param); });

// First and last must differ, or the clamped draws below could not show which of them was drawn.
TEST_F(AviPlayerVideos, PositionIsClampedToTheFrames)
{
    const test::ContainerVideo c = test::containerVideos()[0];
    AviPlayer player;
    ASSERT_TRUE(player.setFileName(make(c)).ok());
    const BgrFrame last = frameAt(player, c.frames - 1);
    const BgrFrame first = frameAt(player, 0);
    EXPECT_NE(first, last);

    struct Case {
        int position;
        int clamped;
    };
    // A position at or past the end reads the last frame, and any negative one reads frame 0.
    for (const Case k : {Case{c.frames + 40, c.frames - 1}, Case{c.frames, c.frames - 1}, Case{-1, 0},
                         Case{-1000, 0}}) {
        BgrFrame f;
        player.setPosition(k.position);
        ASSERT_TRUE(player.drawFrame(f).ok());
        EXPECT_EQ(player.position(), k.clamped) << k.position;
        EXPECT_EQ(f, k.clamped == 0 ? first : last) << k.position;
    }
}

TEST_F(AviPlayerVideos, SetFileNameOpensOnlyANewName)
{
    const test::ContainerVideo c = test::containerVideos()[0];
    const QString path = make(c);
    AviPlayer player;
    ASSERT_TRUE(player.setFileName(path).ok());
    player.setPosition(5);
    // The same name again must leave the open file and its position as they were.
    EXPECT_TRUE(player.setFileName(path).ok());
    EXPECT_EQ(player.position(), 5) << "the same name reopened the file";

    // An empty name fails and closes the player, but the last width is kept; the 720 is that of
    // the first container video.
    EXPECT_FALSE(player.setFileName(QString()).ok());
    EXPECT_FALSE(player.opened());
    EXPECT_EQ(player.frameCount(), 0);
    EXPECT_EQ(player.width(), 720) << "closing keeps the size";
    BgrFrame untouched;
    // A closed player draws nothing and leaves the target empty.
    EXPECT_FALSE(player.drawFrame(untouched).ok());
    EXPECT_TRUE(untouched.bytes.empty());

    // Closing does not block reopening the same name.
    ASSERT_TRUE(player.setFileName(path).ok());
    EXPECT_TRUE(player.opened());
    EXPECT_EQ(player.frameCount(), c.frames);
}

TEST_F(AviPlayerVideos, DamagedFilesFailWithTheirName)
{
    const test::ContainerVideo c = test::containerVideos()[1];
    QFile good(make(c));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    struct Case {
        const char *name;
        QByteArray content;
    };
    // Bytes that follow a simple formula, the same every run: i = 0 gives 11 and i = 1 gives 48.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 37 + 11) & 0xFF);
    // An empty file, noise, the first 200 bytes of a real file, and subtitle text named as a
    // video; each must fail with a message that names the file.
    const std::vector<Case> cases{
        {"empty.mp4", QByteArray()},
        {"garbage.mkv", garbage},
        {"cut.mp4", bytes.left(200)},
        {"text.avi", QByteArray("1\n00:00:01,000 --> 00:00:02,000\nnot a video\n")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString path = m_dir.filePath(QString::fromLatin1(k.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(k.content);
        f.close();

        AviPlayer player;
        const auto r = player.setFileName(path);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().message().contains(QString::fromLatin1(k.name))) << r.error().message().toStdString();
        EXPECT_FALSE(player.opened());
        EXPECT_EQ(player.frameCount(), 0);
    }

    // A file whose middle is damaged still opens; each frame either decodes or says it cannot.
    QByteArray hurt = bytes;
    // XORs up to 2000 bytes from the middle on; the size bound keeps a short file in range.
    for (qsizetype i = hurt.size() / 2; i < hurt.size() / 2 + 2000 && i < hurt.size(); ++i)
        hurt[i] = char(hurt[i] ^ 0x5A);
    const QString path = m_dir.filePath(QStringLiteral("hurt.mp4"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(hurt);
    f.close();
    AviPlayer player;
    // The damaged file may or may not open. Only if it opens are the frames drawn, last to first,
    // and any frame that draws must be full sized.
    if (player.setFileName(path).ok()) {
        for (int n = player.frameCount() - 1; n >= 0; --n) {
            BgrFrame frame;
            player.setPosition(n);
            if (player.drawFrame(frame).ok()) {
                EXPECT_EQ(frame.bytes.size(), size_t(player.width()) * size_t(player.height()) * 3);
            }
        }
    }
}

// The pixel format FFmpeg gives the file's video in, as its name.
std::string pixelFormatOf(const QString &path)
{
    // "unreadable" when the file will not open, "none" when it has no stream info or no video
    // stream, otherwise FFmpeg's name for the format.
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return "unreadable";
    std::string name = "none";
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // av_get_pix_fmt_name gives null for a format it has no name for, which leaves "none".
        if (const char *n = video >= 0 ? av_get_pix_fmt_name(AVPixelFormat(format->streams[video]->codecpar->format)) : nullptr)
            name = n;
    }
    avformat_close_input(&format);
    return name;
}

// A video made with one codec and pixel format; pixelFormat is what FFmpeg must then report for
// the file, so a codec that quietly converts fails the test.
struct PixelFormatCase {
    const char *name; // the file's name
    const char *pixelFormat;
    QString source;
    QStringList codec;
};

void PrintTo(const PixelFormatCase &c, std::ostream *os)
{
    *os << c.name;
}

// The pixel formats videos come in, with sizes whose rows of colour are shared by two picture rows and
// sizes where the last row has its own.
std::vector<PixelFormatCase> pixelFormatCases()
{
    // The encoder and pixel format arguments; rows append options of their own after them.
    const auto codec = [](const char *name, const char *pixelFormat) {
        return QStringList{QStringLiteral("-c:v"), QString::fromLatin1(name), QStringLiteral("-pix_fmt"),
                           QString::fromLatin1(pixelFormat)};
    };
    const QString pal = QStringLiteral("testsrc2=s=720x576:r=25");
    // Odd width and height, so at 4:2:0 the last picture row and column have a colour row and
    // column of their own.
    const QString odd = QStringLiteral("testsrc2=s=321x243:r=25");
    return {
        {"x264_yuv420p.mp4", "yuv420p", pal, codec("libx264", "yuv420p") << QStringLiteral("-preset") << QStringLiteral("veryfast")},
        {"x264_hd_yuv420p.mkv", "yuv420p", QStringLiteral("testsrc2=s=1920x1080:r=25"),
         codec("libx264", "yuv420p") << QStringLiteral("-preset") << QStringLiteral("veryfast")},
        {"ffv1_odd_yuv420p.mkv", "yuv420p", odd, codec("ffv1", "yuv420p")},
        {"mpeg2_interlaced_yuv420p.mpg", "yuv420p", pal,
         codec("mpeg2video", "yuv420p") << QStringLiteral("-flags") << QStringLiteral("+ilme+ildct")},
        {"mjpeg_yuvj420p.avi", "yuvj420p", QStringLiteral("testsrc2=s=352x288:r=25"), codec("mjpeg", "yuvj420p")},
        {"ffv1_yuv422p.mkv", "yuv422p", pal, codec("ffv1", "yuv422p")},
        {"ffv1_odd_yuv422p.mkv", "yuv422p", odd, codec("ffv1", "yuv422p")},
        {"raw_nv12.nut", "nv12", pal, codec("rawvideo", "nv12")},
        {"raw_odd_nv12.nut", "nv12", odd, codec("rawvideo", "nv12")},
        {"png_rgb24.mkv", "rgb24", pal, codec("png", "rgb24")},
        {"raw_bgr24.avi", "bgr24", odd, codec("rawvideo", "bgr24")},
    };
}

class AviPlayerRows : public ::testing::TestWithParam<PixelFormatCase> {
protected:
    QTemporaryDir m_dir;
};

// A band of rows comes out byte for byte as the same rows of the whole frame, wherever it starts (on a row
// that shares its colour with the row above too) and however many rows it has; the target's other rows
// keep what they held. Drawn first from the decoder, then again from the pictures the player keeps.
TEST_P(AviPlayerRows, ABandOfRowsEqualsThoseRowsOfTheWholeFrame)
{
    const PixelFormatCase &c = GetParam();
    const QString path = m_dir.filePath(QString::fromLatin1(c.name));
    constexpr int kFrames = 4;
    const QString error = test::makeVideo(path, c.source, QString(), kFrames, c.codec);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(pixelFormatOf(path), c.pixelFormat);
    AviPlayer player;
    ASSERT_TRUE(player.setFileName(path).ok());
    const int h = player.height();
    const size_t rowBytes = size_t(player.width()) * 3;
    // For h = 576 this is 575 * 80 / 100 = 460.
    const int area = (h - 1) * 80 / 100; // the top of the area a video run starts with
    struct Band {
        int first, last;
    };
    // The bands start on even and odd rows, hold one row or many, and the last two reach outside
    // the frame; those are checked after clamping to 0..h-1.
    const std::vector<Band> bands{{area, h - 1}, {0, 0},         {1, 1},         {0, h - 1},     {1, h - 2},
                                  {2, 5},        {3, 3},         {3, 6},         {h / 2, h / 2}, {h / 2 + 1, h / 2 + 4},
                                  {area + 1, h - 2}, {h - 2, h - 1}, {h - 1, h - 1}, {-5, 2},     {h - 3, h + 40}};
    // Rows outside a band must still hold this value after drawRows, which shows they were not
    // written.
    constexpr uint8_t kUntouched = 0xA5;
    // Sizes must equal the whole frame's; rows in b equal the whole frame's rows, and every byte
    // of the other rows equals outside.
    const auto checkBand = [&](const BgrFrame &whole, const BgrFrame &band, Band b, uint8_t outside) {
        ASSERT_EQ(band.width, whole.width);
        ASSERT_EQ(band.height, whole.height);
        ASSERT_EQ(band.bytes.size(), whole.bytes.size());
        for (int y = 0; y < h; ++y) {
            const auto row = band.bytes.begin() + ptrdiff_t(size_t(y) * rowBytes);
            if (y >= b.first && y <= b.last)
                ASSERT_TRUE(std::equal(row, row + ptrdiff_t(rowBytes), whole.bytes.begin() + ptrdiff_t(size_t(y) * rowBytes)))
                    << "row " << y << " of band " << b.first << ".." << b.last;
            else
                ASSERT_EQ(std::count(row, row + ptrdiff_t(rowBytes), outside), ptrdiff_t(rowBytes))
                    << "row " << y << " outside band " << b.first << ".." << b.last;
        }
    };
    for (int n = 0; n < kFrames; ++n) {
        SCOPED_TRACE(::testing::Message() << "frame " << n);
        // From the decoder into an empty target: rows outside the band are black.
        BgrFrame first;
        player.setPosition(n);
        ASSERT_TRUE(player.drawRows(first, bands[0].first, bands[0].last).ok());
        // The whole frame is drawn after the band, so this first band came from the decoder and
        // not from a kept picture.
        const BgrFrame whole = frameAt(player, n);
        ASSERT_NO_FATAL_FAILURE(checkBand(whole, first, bands[0], 0));
        // Each later band at the same position can come from the picture the player now keeps.
        for (const Band &b : bands) {
            BgrFrame band{whole.width, whole.height, std::vector<uint8_t>(whole.bytes.size(), kUntouched)};
            player.setPosition(n);
            ASSERT_TRUE(player.drawRows(band, b.first, b.last).ok());
            ASSERT_NO_FATAL_FAILURE(checkBand(whole, band, {std::max(b.first, 0), std::min(b.last, h - 1)}, kUntouched));
        }
        // The frame before is kept too: its rows still come out as its own.
        if (n > 0) {
            const BgrFrame before = frameAt(player, n - 1);
            BgrFrame band{whole.width, whole.height, std::vector<uint8_t>(whole.bytes.size(), kUntouched)};
            player.setPosition(n);
            ASSERT_TRUE(player.drawRows(band, 3, h - 4).ok());
            ASSERT_NO_FATAL_FAILURE(checkBand(whole, band, {3, h - 4}, kUntouched));
            EXPECT_NE(before, whole);
        }
    }
}

// The name is put through the same test-name function as the container videos, with only the name
// set.
INSTANTIATE_TEST_SUITE_P(PixelFormats, AviPlayerRows, ::testing::ValuesIn(pixelFormatCases()),
                         [](const auto &info) {
                             test::ContainerVideo named{};
                             named.name = info.param.name;
                             return test::containerVideoTestName(named);
                         });

// The rate as num/den times 1000, halves rounding to even: 30000/1001 is 29970.03 giving 29970,
// 1/2000 is 0.5 giving 0, 3/2000 is 1.5 giving 2, 1/400 is 2.5 giving 2. A zero or negative rate
// and a zero denominator give 0.
TEST(AviPlayerRate, RateTimesThousandRoundsHalfToEven)
{
    struct Case {
        int64_t num, den;
        int expected;
    };
    for (const Case c : {Case{30000, 1001, 29970}, Case{24000, 1001, 23976}, Case{25, 1, 25000},
                         Case{60000, 1001, 59940}, Case{1, 2000, 0}, Case{3, 2000, 2}, Case{1, 400, 2},
                         Case{0, 1, 0}, Case{25, 0, 0}, Case{-25, 1, 0}}) {
        EXPECT_EQ(rateX1000(c.num, c.den), c.expected) << c.num << "/" << c.den;
    }
}

} // namespace
} // namespace glyfex::sources
