// Opening files that other programs wrote (FFmpeg's muxers, aeidon, iconv's re-encodings), and the file checks.
#include "subtitles/subtitle_loader.h"

#include "qt_printers.h"
#include "support/aeidon.h"
#include "support/ffmpeg_demux.h"
#include "support/test_data.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace glyfex::subtitles {
namespace {

using K = SubtitleFileKind;

double seconds(const core::TimeCode &t)
{
    return double(core::timeCodeToMilliseconds(t)) / 1000.0;
}

// Runs a tool and fails the test if it does not finish within 60 s or exits non-zero, with its
// standard error in the message. Under gtest an ASSERT here only returns from this helper, so the
// calling test still reaches its own checks.
void run(const QString &program, const QStringList &args, const QString &outputFile = {})
{
    QProcess p;
    // iconv writes its result to standard output, so callers that need a file pass one here.
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
}

// Loads from disk in the given code page and frame-rate text. The defaults are page 1252 and
// 23.976, which tests override for UTF-8 files and for the 25 fps MicroDVD file.
core::Result<LoadResult> loadFile(const QString &path, core::CodePage page = 1252, const char *rate = "23.976")
{
    LoadSettings settings;
    settings.codePage = page;
    settings.frameRateText = QString::fromLatin1(rate);
    // Every failed entry is a test failure unless a test expects it.
    return loadSubtitleFile(path, settings, [](int number, const core::Error &error) {
        // The entry number is the one the loader reports, so the failure message points at the
        // entry that would not parse.
        ADD_FAILURE() << "entry " << number << ": " << error.message().toStdString();
        // After IgnoreAll the loader asks nothing more (the readers test sees a single question),
        // so one load adds at most one failure however many entries break.
        return ParseErrorAnswer::IgnoreAll;
    });
}

// The file is refused before any entry is read (a question about one fails the test), and the message
// says what, names the file and says why.
void expectRefused(const QString &file, const char *what, const char *why)
{
    // Going through loadFile means any question about an entry also fails the test, which is how
    // "before any entry is read" is checked.
    auto loaded = loadFile(file);
    ASSERT_FALSE(loaded.ok()) << file.toStdString();
    EXPECT_EQ(loaded.error().what, QLatin1String(what)) << file.toStdString();
    EXPECT_EQ(loaded.error().where, file);
    // The reason is matched as a substring, so the rest of the message can be reworded without
    // touching the tests.
    EXPECT_TRUE(loaded.error().why.contains(QLatin1String(why))) << loaded.error().message().toStdString();
}

// A file in a format Glyfex does not read says so and which format it is.
void expectNotRead(const QString &file, const char *format)
{
    expectRefused(file, "Not a format Glyfex reads", format);
}

// The subtitles every producer is given: an accent, a second line, a time past the first hour.
const std::vector<test::AeidonSub> kSource = {
    {1.25, 3.5, 0, QStringLiteral("Hello")},
    {4.0, 6.0, 0, QStringLiteral("Two\nlines \u00E9t\u00E9")},
    {3725.5, 3727.0, 0, QStringLiteral("Late")},
};

// Gives each test its own temporary directory for the files that external tools write. The
// directory goes away with the fixture.
class Producers : public testing::Test {
protected:
    // If the directory cannot be made, the failed ASSERT in SetUp stops gtest from running the
    // test body.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A SubRip file of kSource, as the source FFmpeg converts from.
    QString sourceSrt()
    {
        // Each entry is numbered from 1 and its seconds are rounded to whole milliseconds before
        // formatting. For example, 3725.5 s becomes 3725500 ms, which is past the first hour.
        QByteArray srt;
        int n = 0;
        for (const auto &s : kSource) {
            const auto tc = [](double sec) {
                return core::formatTimeCode(core::millisecondsToTimeCode(int64_t(std::llround(sec * 1000)))).toUtf8();
            };
            // The trailing blank line ends each entry, as SubRip separates entries.
            srt += QByteArray::number(++n) + "\n" + tc(s.start) + " --> " + tc(s.end) + "\n" + s.text.toUtf8() + "\n\n";
        }
        // Every call rewrites source.srt at the same path, so tests can call this more than once.
        test::writeBytes(path("source.srt"), srt);
        return path("source.srt");
    }

    // The loaded subtitles have kSource's texts and, within tolerance seconds, its times.
    static void expectSource(const LoadResult &loaded, double tolerance, bool stops = true)
    {
        // The count is asserted first so that the loop below cannot index past kSource.
        ASSERT_EQ(loaded.store.count(), int(kSource.size()));
        // The store is read from 1 while kSource is indexed from 0, hence i - 1.
        for (int i = 1; i <= loaded.store.count(); ++i) {
            const Subtitle &s = loaded.store.at(i);
            EXPECT_NEAR(seconds(s.start), kSource[size_t(i - 1)].start, tolerance) << "subtitle " << i;
            // Formats that carry no stop times pass false, because their stops are made up by the
            // loader and cannot match kSource.
            if (stops) {
                EXPECT_NEAR(seconds(s.stop), kSource[size_t(i - 1)].end, tolerance) << "subtitle " << i;
            }
            // kSource writes line breaks as '\n', so the loaded lines are joined the same way to
            // compare them.
            EXPECT_EQ(s.lines.join(QLatin1Char('\n')), kSource[size_t(i - 1)].text) << "subtitle " << i;
        }
    }

    QTemporaryDir dir;
};

// FFmpeg numbers its SubRip output from 1, so the stated offset, which is the first number minus 1
// (101 gives 100 in the readers test), comes back as 0. A tolerance of 0.0005 s means the times
// must match to the millisecond.
TEST_F(Producers, FfmpegSubRipInUtf8AndReencodedByIconv)
{
    run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", sourceSrt(), path("ffmpeg.srt")});
    auto utf8 = loadFile(path("ffmpeg.srt"), 65001);
    ASSERT_TRUE(utf8.ok()) << utf8.error().message().toStdString();
    EXPECT_EQ(utf8->kind, K::Glyfex);
    expectSource(*utf8, 0.0005);
    EXPECT_EQ(utf8->options.glyfexOffset, 0);

    // Both re-encodings are loaded with page 1252. The UTF-16 one must be recognised by its
    // byte-order mark, and the CP1252 one reads correctly because é exists in that page.
    for (const char *page : {"CP1252", "UTF-16"}) {
        // The file is named after the iconv encoding, so each loop pass writes a separate file.
        const QString file = path(page);
        run(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", page, path("ffmpeg.srt")}, file);
        auto encoded = loadFile(file, 1252);
        ASSERT_TRUE(encoded.ok()) << page;
        expectSource(*encoded, 0.0005);
        EXPECT_EQ(encoded->hasByteOrderMark, QByteArray(page) == "UTF-16");
    }
}

TEST_F(Producers, FfmpegMicroDvdAtTheWindowsFrameRate)
{
    // FFmpeg's muxer writes the frame numbers of a MicroDVD stream, without a frame-rate line.
    QByteArray source;
    // Line breaks become '|', the MicroDVD line separator.
    for (const auto &s : kSource)
        source += "{" + QByteArray::number(std::llround(s.start * 25)) + "}{" + QByteArray::number(std::llround(s.end * 25)) +
                  "}" + QString(s.text).replace(QLatin1Char('\n'), QLatin1Char('|')).toUtf8() + "\n";
    test::writeBytes(path("source.sub"), source);
    // Copying the stream into the MicroDVD muxer keeps the frame numbers as they are.
    run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", path("source.sub"), "-map", "0", "-c", "copy", "-f",
                                   "microdvd", path("ffmpeg.sub")});
    // With no rate line in the file, the window's rate of 25 is what turns frames back into times.
    auto loaded = loadFile(path("ffmpeg.sub"), 65001, "25");
    ASSERT_TRUE(loaded.ok()) << loaded.error().message().toStdString();
    EXPECT_EQ(loaded->kind, K::MicroDvd);
    // One frame at 25 fps is 40 ms, so rounding to the nearest frame is off by at most 20 ms. For
    // example, 3.5 s becomes frame 88, which reads back as 3.52 s.
    expectSource(*loaded, 0.021); // the source's times to the nearest frame
}

// The refusal has to name the format so the user knows what the file is.
TEST_F(Producers, FfmpegAdvancedSubStationIsNoReadableFormat)
{
    run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", sourceSrt(), path("ffmpeg.ass")});
    expectNotRead(path("ffmpeg.ass"), "SubStation Alpha");
}

// A row of the aeidon table. format and encoding are the names passed to aeidon, page is the code
// page handed to the loader, and tolerance and stops are passed to expectSource.
struct AeidonCase {
    const char *name;
    const char *format;
    K kind;
    const char *encoding;
    core::CodePage page;
    double tolerance;
    bool stops;
};

// Listings show a row by its name rather than by its bytes, which hold pointers and change from run to run.
void PrintTo(const AeidonCase &c, std::ostream *os) { *os << c.name; }

// Reuses Producers for its temporary directory and expectSource.
class AeidonFiles : public Producers, public testing::WithParamInterface<AeidonCase> {};

TEST_P(AeidonFiles, LoadWithTheirTimesAndTexts)
{
    const AeidonCase &c = GetParam();
    const QString file = path("aeidon.txt");
    // The file is named aeidon.txt for every format, so the kind has to be detected from the
    // content, not from the extension.
    test::writeWithAeidon(file, c.format, c.encoding, kSource);
    // The page decides how files without a mark are decoded, such as cp1250 and iso8859_1. The
    // utf_16 row passes 1252 and relies on the byte-order mark instead.
    auto loaded = loadFile(file, c.page);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message().toStdString();
    EXPECT_EQ(loaded->kind, c.kind);
    expectSource(*loaded, c.tolerance, c.stops);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AeidonFiles,
    testing::Values(AeidonCase{"SubRip", "SUBRIP", K::Glyfex, "utf_8", 65001, 0.0005, true},
                    // aeidon's MicroDVD files count frames at 23.976 per second.
                    AeidonCase{"MicroDvd", "MICRODVD", K::MicroDvd, "cp1250", 1250, 0.021, true},
                    AeidonCase{"Mpl2", "MPL2", K::Mpl2, "utf_8", 65001, 0.051, true},
                    // Whole seconds and no stops.
                    AeidonCase{"TmPlayer", "TMPLAYER", K::TmPlayer, "iso8859_1", 1252, 0.5, false},
                    AeidonCase{"SubViewer2", "SUBVIEWER2", K::SubViewer2, "utf_16", 1252, 0.0005, true}),
    [](const auto &info) { return std::string(info.param.name); });

// aeidon's SSA output has to be refused with the format named, just like FFmpeg's ASS output.
TEST_F(Producers, AeidonSubStationAlphaIsNoReadableFormat)
{
    test::writeWithAeidon(path("aeidon.ssa"), "SSA", "utf_8", kSource);
    expectNotRead(path("aeidon.ssa"), "SubStation Alpha");
}

// --- files as other programs and other systems leave them (tests/data/subtitles/elsewhere) -------------------

struct ElsewhereCase {
    // The name labels the gtest case. file is a name below the elsewhere data directory.
    const char *name;
    const char *file;
    K kind;
    // The subtitles, one a line, as "start-stop:line|line" in ms; a line's colour follows it as #rrggbb
    // when it is not white.
    const char16_t *entries;
    // Readers of the same file: FFmpeg's demuxer of that name, aeidon's format in that encoding.
    const char *ffmpeg = nullptr;
    // A null ffmpeg or aeidon skips the comparison with that reader, and aeidonEncoding is only
    // read when aeidon is set.
    const char *aeidon = nullptr;
    const char *aeidonEncoding = nullptr;
};

void PrintTo(const ElsewhereCase &c, std::ostream *os) { *os << c.name; }

// Resolves a file name inside the shared test data tree under subtitles/elsewhere.
QString elsewhere(const char *file)
{
    return test::dataPath(QStringLiteral("subtitles/elsewhere/") + QLatin1String(file));
}

// Renders each subtitle as "start-stop:line|line" in milliseconds. A line whose colour is not
// 0xFFFFFF gets six zero-padded lowercase hex digits, so 0x00FF80 appears as "#00ff80".
QStringList entriesOf(const SubtitleStore &store)
{
    QStringList out;
    for (const Subtitle &s : store.subs) {
        QStringList lines;
        for (int i = 0; i < s.lineCount(); ++i) {
            // lineColours is indexed in step with lines, one colour per line.
            const uint32_t colour = s.lineColours[size_t(i)];
            lines << s.lines[i] + (colour == 0xFFFFFF ? QString() : QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0')));
        }
        out << QStringLiteral("%1-%2:%3")
                   .arg(core::timeCodeToMilliseconds(s.start))
                   .arg(core::timeCodeToMilliseconds(s.stop))
                   .arg(lines.join(QLatin1Char('|')));
    }
    return out;
}

// The text a reader shows, without markup, line breaks of every format as '\n', no blank lines.
QString plainText(QString text)
{
    // The pattern is static so that it is compiled once for all calls. It removes both <…> tags
    // and {…} codes.
    static const QRegularExpression markup(QStringLiteral("<[^>]*>|\\{[^}]*\\}"));
    // Tags are removed before line breaks are handled, so a '|' or [br] inside a tag is not taken
    // as a break. NULs are dropped for readers that keep padding.
    text.remove(markup).remove(QChar(u'\0'));
    text.replace(QStringLiteral("[br]"), QStringLiteral("\n")).replace(QLatin1Char('|'), QLatin1Char('\n'));
    QStringList lines;
    // Lines are trimmed and blank ones dropped. For example, "{y:i}A|<b>B</b>\n" becomes "A\nB",
    // so trailing newlines and blanks that another reader keeps do not count as a difference.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

// A subtitle as another reader gives it: times in ms, plain text.
struct Event {
    // Start and stop in milliseconds, so that times from different readers can be compared
    // directly.
    int64_t start;
    int64_t stop;
    QString text;
};

// Puts our subtitles through the same plainText as the other readers' text, so markup and break
// styles do not count as differences.
std::vector<Event> eventsOf(const SubtitleStore &store)
{
    std::vector<Event> out;
    for (const Subtitle &s : store.subs)
        out.push_back({core::timeCodeToMilliseconds(s.start), core::timeCodeToMilliseconds(s.stop),
                       plainText(s.lines.join(QLatin1Char('\n')))});
    return out;
}

void expectSameEvents(const std::vector<Event> &ours, const std::vector<Event> &theirs, const char *who)
{
    // The sizes are asserted first so that theirs[i] below stays in range.
    ASSERT_EQ(ours.size(), theirs.size()) << who;
    for (size_t i = 0; i < ours.size(); ++i) {
        // One millisecond of slack absorbs rounding when another reader's time units are converted
        // to milliseconds.
        EXPECT_NEAR(ours[i].start, theirs[i].start, 1) << who << ", subtitle " << i + 1;
        EXPECT_NEAR(ours[i].stop, theirs[i].stop, 1) << who << ", subtitle " << i + 1;
        EXPECT_EQ(ours[i].text, theirs[i].text) << who << ", subtitle " << i + 1;
    }
}

class FilesFromElsewhere : public testing::TestWithParam<ElsewhereCase> {};

TEST_P(FilesFromElsewhere, ReadAsOtherReadersReadThem)
{
    const ElsewhereCase &c = GetParam();
    const QString file = elsewhere(c.file);
    // Read as a first open reads a file without a mark, in the default page.
    auto loaded = loadFile(file, 1252);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message().toStdString();
    EXPECT_EQ(loaded->kind, c.kind);
    // The exact form comes first, including markup and colours. The comparisons with other readers
    // after it only see plain text.
    EXPECT_EQ(entriesOf(loaded->store), QString::fromUtf16(c.entries).split(QLatin1Char('\n')));
    const std::vector<Event> ours = eventsOf(loaded->store);
    if (c.ffmpeg) {
        AVRational base{};
        std::vector<Event> theirs;
        for (const test::DemuxedEvent &e : test::demuxSubtitles(file, c.ffmpeg, &base)) {
            // Converts time-base ticks to milliseconds as t × num × 1000 / den, then rounds. For
            // example, with a base of 1/100, 125 ticks becomes 1250 ms.
            const auto ms = [&](int64_t t) { return int64_t(std::llround(double(t) * base.num * 1000 / base.den)); };
            // FFmpeg gives a start and a duration, so the stop is their sum.
            theirs.push_back({ms(e.pts), ms(e.pts + e.duration), plainText(e.text)});
        }
        expectSameEvents(ours, theirs, "FFmpeg");
    }
    if (c.aeidon) {
        std::vector<Event> theirs;
        // aeidon gives times in seconds, which are rounded to the nearest millisecond.
        for (const test::AeidonSub &s : test::readWithAeidon(file, c.aeidon, c.aeidonEncoding))
            theirs.push_back({std::llround(s.start * 1000), std::llround(s.end * 1000), plainText(s.text)});
        expectSameEvents(ours, theirs, "aeidon");
    }
}

// The same three subtitles in three text forms. kAccented carries Latin, Cyrillic and Greek
// letters for the files with marks. kThreeOneLineEach gives the second subtitle one line instead
// of two.
constexpr const char16_t *kThree = u"1000-2500:One\n3000-4000:Two|lines\n5250-6750:Three";
constexpr const char16_t *kAccented = u"1000-2500:Déjà vu\n3000-4000:Привет,|мир\n5250-6750:Ελλάδα";
constexpr const char16_t *kThreeOneLineEach = u"1000-2500:One\n3000-4000:Two\n5250-6750:Three";

// Rows without an FFmpeg demuxer or aeidon format, such as the UTF-32 files, are checked only
// against their expected entries.
INSTANTIATE_TEST_SUITE_P(
    Files, FilesFromElsewhere,
    testing::Values(
        ElsewhereCase{"Lf", "lf.srt", K::Glyfex, kThree, "srt", "SUBRIP", "ascii"},
        ElsewhereCase{"CrLf", "crlf.srt", K::Glyfex, kThree, "srt", "SUBRIP", "ascii"},
        ElsewhereCase{"CrOnly", "cr.srt", K::Glyfex, kThree, "srt", "SUBRIP", "ascii"},
        ElsewhereCase{"CrCrLf", "crcrlf.srt", K::Glyfex, kThree, "srt"},
        ElsewhereCase{"MixedLineEnds", "mixed.srt", K::Glyfex, kThree, "srt", "SUBRIP", "ascii"},
        ElsewhereCase{"Utf8Mark", "utf8_mark.srt", K::Glyfex, kAccented, "srt", "SUBRIP", "utf_8_sig"},
        ElsewhereCase{"Utf16LeMark", "utf16le_mark.srt", K::Glyfex, kAccented, "srt", "SUBRIP", "utf_16"},
        ElsewhereCase{"Utf16BeMark", "utf16be_mark.srt", K::Glyfex, kAccented, "srt", "SUBRIP", "utf_16"},
        ElsewhereCase{"Utf32LeMark", "utf32le_mark.srt", K::Glyfex, kAccented},
        ElsewhereCase{"Utf32BeMark", "utf32be_mark.srt", K::Glyfex, kAccented},
        ElsewhereCase{"NulPadding", "nul_padded.srt", K::Glyfex, kThree, "srt", "SUBRIP", "ascii"},
        ElsewhereCase{"FontTagWithMoreAttributes", "font_attributes.srt", K::Glyfex,
                      u"1000-2500:Green text#00ff00\n3000-4000:Orange#ff8000|plain", "srt", "SUBRIP", "ascii"},
        ElsewhereCase{"MicroDvdSeveralMarks", "microdvd_marks.sub", K::MicroDvd,
                      u"1000-2000:<b><i><u>Text</u></i></b>\n3000-4000:<b><u>Both</u></b>|plain\n"
                      u"5000-6000:<b><i>One</i></b>|<i>Two</i>",
                      "microdvd"},
        ElsewhereCase{"MissingBlankLine", "missing_blank.srt", K::Glyfex, kThreeOneLineEach, "srt", "SUBRIP", "ascii"},
        ElsewhereCase{"ArrowWithoutSpaces", "arrow_no_spaces.srt", K::Glyfex, kThreeOneLineEach, "srt"},
        ElsewhereCase{"SubViewer2SecondLineFirstAndLast", "subviewer2_two_lines.sub", K::SubViewer2,
                      u"1000-2500:First|second line\n3000-4000:Two|lines\n5250-6750:Last|line", "subviewer"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SubtitleFileChecks, FilesInFormatsGlyfexDoesNotReadSayWhatTheyAre)
{
    // Each file must be refused with a message that names its format.
    const struct {
        const char *file; // below tests/data/subtitles
        const char *format;
    } cases[] = {
        {"elsewhere/film.ass", "SubStation Alpha"},
        {"elsewhere/film.ssa", "SubStation Alpha"},
        {"elsewhere/song.lrc", "LRC"},
        {"elsewhere/timed_only.lrc", "LRC"},
        // Glyfex writes SubViewer 1 but does not read it.
        {"golden/13.sub", "SubViewer 1"},
    };
    // The paths are relative to tests/data/subtitles, unlike the elsewhere() helper.
    for (const auto &c : cases)
        expectNotRead(test::dataPath(QStringLiteral("subtitles/") + QLatin1String(c.file)), c.format);
    // A VOB stays no subtitle file, NUL padding or not.
    expectRefused(test::dataPath(QStringLiteral("dvd-pal-sans/dvd/VIDEO_TS/VTS_01_1.VOB")), "Not a subtitle file", "NUL");
}

// Each case has to fail on what the file is, before any entry is parsed. No handler is given,
// because no question should come up.
TEST(SubtitleFileChecks, WhatIsNoSubtitleFileIsRefusedBeforeReading)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("video.vob"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with a valid SubRip entry, so only its size can make it be refused.
        f.write("1\n00:00:01,000 --> 00:00:02,000\nA\n");
        ASSERT_TRUE(f.resize(kMaxSubtitleFileBytes + 1)); // sparse: no disk space taken
    }
    const struct {
        QString path;
        const char *what;
    } cases[] = {
        {big, "Not a subtitle file"},
        {test::dataPath(QStringLiteral("dvd-pal-sans/dvd/VIDEO_TS/VTS_01_1.VOB")), "Not a subtitle file"},
        {test::dataPath(QStringLiteral("dvd-pal-sans/vobsub.sub")), "Not a subtitle file"},
        {dir.path(), "Not a subtitle file"},
        {dir.filePath(QStringLiteral("missing.srt")), "Subtitle file not opened"},
    };
    // Directories, oversized and binary files give "Not a subtitle file", and a path that does not
    // exist gives "Subtitle file not opened". Every case must also give a reason.
    for (const auto &c : cases) {
        auto loaded = loadSubtitleFile(c.path, {}, {});
        ASSERT_FALSE(loaded.ok()) << c.path.toStdString();
        EXPECT_EQ(loaded.error().what, QLatin1String(c.what)) << c.path.toStdString();
        EXPECT_FALSE(loaded.error().why.isEmpty());
    }
}

} // namespace
} // namespace glyfex::subtitles
