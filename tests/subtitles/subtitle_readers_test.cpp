// The format detection, the line reader and the 14 readers, on hand-made files and on our own writers' files.
#include "subtitles/format_writers.h"
#include "subtitles/renderer.h"
#include "subtitles/subtitle_loader.h"
#include "subtitles/subtitle_saver.h"

#include "qt_printers.h"
#include "subtitle_builder.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace glyfex::subtitles {
namespace {

using core::TimeCode;
using K = SubtitleFileKind;

int64_t ms(const TimeCode &t)
{
    return core::timeCodeToMilliseconds(t);
}

// Answers the failed-entry question from a list (then Ignore) and keeps the entry numbers it was asked about.
struct ScriptedAnswers {
    // The answers are handed out front first. Once they run out, every further question gets
    // Ignore.
    std::vector<ParseErrorAnswer> answers;
    // Records the entry number of every question, in the order asked.
    std::vector<int> askedAbout{};
    ParseErrorHandler handler()
    {
        // The handler captures this, so the ScriptedAnswers has to outlive any load that uses it.
        return [this](int number, const core::Error &) {
            askedAbout.push_back(number);
            if (answers.empty())
                return ParseErrorAnswer::Ignore;
            const ParseErrorAnswer a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
    }
};

// Loads bytes under the name "test file". Without answers, an empty ParseErrorHandler is passed.
core::Result<LoadResult> load(const QByteArray &bytes, ScriptedAnswers *answers = nullptr,
                              LoadSettings settings = {})
{
    return loadSubtitleBytes(bytes, QStringLiteral("test file"), settings,
                             answers ? answers->handler() : ParseErrorHandler());
}

// The subtitles of a file that must load, as "start-stop:line|line" with times in ms.
QStringList entries(const QByteArray &bytes, LoadSettings settings = {})
{
    // A failed load is reported and an empty list is returned, so the caller's comparison also
    // fails and the test goes on to its other cases.
    auto loaded = load(bytes, nullptr, settings);
    if (!loaded) {
        ADD_FAILURE() << loaded.error().message().toStdString();
        return {};
    }
    QStringList out;
    for (const Subtitle &s : loaded->store.subs)
        out << QStringLiteral("%1-%2:%3").arg(ms(s.start)).arg(ms(s.stop)).arg(s.lines.join(QLatin1Char('|')));
    return out;
}

// --- detection -----------------------------------------------------------------------------------------

TEST(SubtitleFileKind, TheLastTestThatHoldsDecides)
{
    // Each row gives a file's first two lines and the kind expected from them. Case matters:
    // "[INFORMATION]" followed by "[TITLE]" is SubViewer 2, but "[information]" is MPL2. A line
    // that no format matches, such as a SubStation "Dialogue:", gives Unknown.
    const struct {
        const char16_t *first;
        const char16_t *second;
        K kind;
    } cases[] = {
        {u"1", u"00:00:01,000 --> 00:00:03,000", K::Glyfex},
        {u"-1", u"00:00:01,000 --> 00:00:03,000", K::Unknown},
        {u"{1}{1}23.976", u"{100}{200}Text", K::MicroDvd},
        {u"{00:00:01}{00:00:03}Text", u"", K::PowerDivX},
        {u"[INFORMATION]", u"[TITLE]", K::SubViewer2},
        {u"[information]", u"", K::Mpl2},
        {u"[TITLE]", u"x", K::Mpl2},
        {u"[12][35]Hello", u"", K::Mpl2},
        {u"[00:00:01]Text", u"", K::Dks},
        {u"00:00:01:Text", u"", K::TmPlayer},
        {u"0:00:01=Text", u"", K::TmPlayer},
        {u"00:00:01,1=Text", u"00:00:01,2=Text", K::TmPlayerMultiLine},
        {u"0:00:01.00,0:00:03.00,NTP Text", u"", K::TurboTitler},
        {u"30,84,0,Hello", u"", K::Mpl},
        {u"/30", u"Hello", K::MacSub},
        {u"{* VIPLAY SUBTITLE FILE *}", u"", K::ViPlay},
        {u"% Zero G 1.0", u"E 1 0:00:01.00", K::ZeroG},
        {u"     30,     84, \"Hello\"", u"", K::Phoenix},
        {u"Dialogue: Marked=0", u"", K::Unknown},
        {u"", u"", K::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detectSubtitleFileKind(QStringView(c.first), QStringView(c.second)), c.kind)
            << QString::fromUtf16(c.first).toStdString();
}

// --- the line reader --------------------------------------------------------------------------------------

// The text in a wide encoding, its byte-order mark in front when given.
QByteArray wide(const QString &text, QStringConverter::Encoding encoding, QByteArray mark = {})
{
    // The mark is prepended as raw bytes, so each case controls exactly which mark, if any, comes
    // in front.
    return mark + QStringEncoder(encoding, QStringConverter::Flag::Stateless).encode(text);
}

TEST(SubtitleLineReader, EndsLinesAsTheFileDoesAndDecodesBeforeSplitting)
{
    using E = QStringConverter::Encoding;
    // pageOfMark is the code page the byte-order mark selected, or 0 when the bytes carry no mark.
    // For example, 1200 and 1201 are UTF-16 LE and BE, 12000 and 12001 are UTF-32 LE and BE, and
    // 65001 is UTF-8.
    const struct {
        const char *name;
        QByteArray bytes;
        core::CodePage page;
        QStringList lines;
        core::CodePage pageOfMark;
    } cases[] = {
        {"LF", "a\nb\n\nc", 1252, {"a", "b", "", "c"}, 0},
        {"CR LF", "a\r\nb\r\n\r\nc\r\n", 1252, {"a", "b", "", "c"}, 0},
        {"CR alone, as old Mac files end lines", "a\rb\r\rc\r", 1252, {"a", "b", "", "c"}, 0},
        {"CR CR LF is one line end", "a\r\r\nb\r\r\n\r\r\nc", 1252, {"a", "b", "", "c"}, 0},
        {"mixed", "a\r\nb\rc\n\nd\r\r", 1252, {"a", "b", "c", "", "d", ""}, 0},
        // Only the code units U+000A and U+000D end lines: U+0A0D and U+010D are characters.
        {"UTF-16LE mark", wide(QStringLiteral("\u010D\u0A0D\r\nx\ry\n"), E::Utf16LE, "\xFF\xFE"), 1252,
         {QStringLiteral("\u010D\u0A0D"), "x", "y"}, 1200},
        {"UTF-16BE mark", wide(QStringLiteral("\u010D\u0A0D\r\nx\ry\n"), E::Utf16BE, "\xFE\xFF"), 1252,
         {QStringLiteral("\u010D\u0A0D"), "x", "y"}, 1201},
        {"UTF-32LE mark", wide(QStringLiteral("\u010D\U0001F3AC\r\nx"), E::Utf32LE, QByteArray("\xFF\xFE\0\0", 4)),
         1252, {QStringLiteral("\u010D\U0001F3AC"), "x"}, 12000},
        {"UTF-32BE mark", wide(QStringLiteral("\u010D\r\nx"), E::Utf32BE, QByteArray("\0\0\xFE\xFF", 4)), 1252,
         {QStringLiteral("\u010D"), "x"}, 12001},
        {"the UTF-8 mark wins over the page", "\xEF\xBB\xBF" "1\n\xC3\xA9t\xC3\xA9\n", 1251, {"1", QStringLiteral("été")},
         65001},
        {"UTF-16BE without a mark, read in its page", wide(QStringLiteral("a\u0A0D\nb"), E::Utf16BE), 1201,
         {QStringLiteral("a\u0A0D"), "b"}, 0},
        {"a mark needs one byte more", QByteArray("\xFF\xFE", 2), 1252, {QStringLiteral("\u00FF\u00FE")}, 0},
        {"NUL padding after the text", QByteArray("a\r\n") + QByteArray(4096, '\0'), 1252, {"a"}, 0},
        {"NUL padding after UTF-16 text", wide(QStringLiteral("a\n"), E::Utf16LE, "\xFF\xFE") + QByteArray(4095, '\0'),
         1252, {"a"}, 1200},
    };
    // Every line-end style gives the same lines. A final line end adds no empty line, but "d\r\r"
    // gives "d" and then an empty line. Two bytes FF FE with nothing after them are read as ÿþ in
    // page 1252, and trailing NUL padding is dropped without counting as NUL.
    for (const auto &c : cases) {
        auto file = SubtitleLineReader::fromBytes(c.bytes, c.page);
        ASSERT_TRUE(file.ok()) << c.name;
        EXPECT_EQ(file->lines(), c.lines) << c.name;
        EXPECT_EQ(file->pageOfMark(), c.pageOfMark) << c.name;
        EXPECT_FALSE(file->holdsNul()) << c.name;
    }
    // A NUL before the end of the text, or zeros alone.
    for (const QByteArray &binary : {QByteArray("a\0b\n", 4), QByteArray("\0\0\x01\xBA\0a", 6), QByteArray(16, '\0')}) {
        auto file = SubtitleLineReader::fromBytes(binary, 1252);
        ASSERT_TRUE(file.ok());
        EXPECT_TRUE(file->holdsNul()) << binary.toHex().toStdString();
    }
}

// --- the readers on hand-made files ---------------------------------------------------------------------

TEST(SubtitleReaders, ReadEachLayout)
{
    // Each row is a small file of one layout and its expected "start-stop:lines" entries. Stops
    // missing from a file are made up from the settings below.
    const struct {
        const char *name;
        QByteArray file;
        QStringList expected;
    } cases[] = {
        {"gxt, colour and style tags", "\n\n1\r\n00:00:01,000 --> 00:00:03,500\r\n<font color=\"#ff8000\">Hi</font>\r\n{y:i}{y:b}So\r\n\r\n",
         {"1000-3500:Hi|<b><i>So</i></b>"}},
        {"MicroDVD without rate line uses the window's", "{25}{50}A|B\n{100}{}C\n",
         {"1043-2085:A|B", "4171-6673:C"}},
        {"MicroDVD rate line", "{1}{1}25.000\n{25}{50}A\n", {"1000-2000:A"}},
        {"MicroDVD short rate line", "{0}{0}25\n{25}{50}A\n", {"1000-2000:A"}},
        {"MicroDVD 11-character rate line", "{1}{1}23.98\n{2398}{4796}A\n", {"100000-200000:A"}},
        {"MicroDVD carried style", "{1}{50}{Y:i}One|Two|{y:b}Three|\n{60}{90}{y:i}One|Two\n",
         {"42-2085:<i>One</i>|<i>Two</i>|<b><i>Three</i></b>", "2503-3754:<i>One</i>|Two"}},
        {"Mpl2", "[10][25]A|B\n[30][]C\n", {"1000-2500:A|B", "3000-5500:C"}},
        {"TMPlayer", "00:00:05:Hello\n00:00:07:\n0:00:10=World|Two\n",
         {"5000-6800:Hello", "7000-9500:", "10000-12500:World|Two"}},
        {"TMPlayer numbered", "00:01:02,1=A\n00:01:02,2=B C \n00:01:05,1=D\n00:01:05,2=\n",
         {"62000-64500:A|B C", "65000-67500:D"}},
        {"Mpl", "25,50,0,A|B\n", {"1043-2085:A|B"}},
        {"Dks", "[00:00:05]A[br]B\n[00:00:06]C\n", {"5000-5800:A|B", "6000-8500:C"}},
        {"MacSUB", "/25\nA\nB\n/50\n/75\n/100\n", {"1043-2085:A|B"}},
        {"ViPlay", "{* VIPLAY SUBTITLE FILE *}\n00:00:01,000-00:00:02,500=A|B\n", {"1000-2500:A|B"}},
        {"ZeroG reads its first entry", "% Zero G 1.0\n\nE 1 0:00:01.00 0:00:02.50 Default NTP A\\nB\n",
         {"1000-2500:A|B"}},
        {"Turbo Titler", "0:00:01.00,0:00:02.50,NTP A|B\n", {"1000-2500:A|B"}},
        {"PowerDivX", "{00:00:01}{00:00:03}A|B\n", {"1000-3000:A|B"}},
        {"Phoenix wider than seven columns", "   1362,   1382, \"A|B\"\n123456789,123456800, \"C\"\n",
         {"56807-57641:A|B", "5149182057-5149182516:C"}},
        {"SubViewer 2 without a colour line", "[INFORMATION]\n[TITLE]T\n[END INFORMATION]\n[SUBTITLE]\n"
                                              "00:00:01.25,00:00:03.50\nA[br]<font color=\"#00ff00\">B</font>\n",
         {"1250-3500:A|B"}},
        {"SubViewer 2 with blank lines in its header", "[INFORMATION]\n\n[TITLE]T\n\n[COLF]&HFFFFFF,[STYLE]no,[SIZE]18,[FONT]Arial\n"
                                                       "\n00:00:01.25,00:00:03.50\nA\n",
         {"1250-3500:A"}},
        {"gxt colour tag that never closes is text", "1\n00:00:01,000 --> 00:00:02,000\n<font color=\"#00ff00\" Hi\n",
         {"1000-2000:<font color=\"#00ff00\" Hi"}},
        {"gxt number line in the text that no times line follows", "1\n00:00:01,000 --> 00:00:02,000\nIn\n1984\n\n",
         {"1000-2000:In|1984"}},
        {"entries at 0 are dropped only where the format says",
         "00:00:00:Zero\n00:00:01:One\n", {"1000-3500:One"}},
    };
    // Worked examples: MicroDVD frame 25 at 23.976 fps is 1042.7 → 1043 ms. TMPlayer "Hello" at
    // 5000 stops at 6800, which is 200 ms before the next start, while the empty entry at 7000
    // keeps its 2.5 s default of 9500 because that ends before 9800. Phoenix 1362 gives 56807 ms.
    LoadSettings settings; // 23.976 fps, 2.5 s for entries without a stop, 200 ms gap
    for (const auto &c : cases)
        EXPECT_EQ(entries(c.file, settings), c.expected) << c.name;
}

TEST(SubtitleReaders, StatedOptionsComeBack)
{
    // The first entry number 101 gives offset 100. The X1/X2/Y1/Y2 fields mark the file as
    // extended and become the subtitle's rectangle.
    auto gxt = load("101\n00:00:01,000 --> 00:00:02,000  X1:100 X2:620 Y1:400 Y2:450\nA\n");
    ASSERT_TRUE(gxt.ok());
    EXPECT_EQ(gxt->options.glyfexOffset, 100);
    EXPECT_EQ(gxt->options.glyfexExtended, true);
    const Subtitle &s = gxt->store.at(1);
    EXPECT_EQ((std::array{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom}), (std::array{100, 400, 620, 450}));

    // [SOURCE] is empty and [DELAY] is not a number, so the first keeps its default and the second
    // reads as 0. [STYLE]it gives italic without bold.
    auto sv2 = load("[INFORMATION]\n[TITLE]Film\n[SOURCE]\n[DELAY]x\n[CD TRACK]2\n[COLF]&HFFFFFF,[STYLE]it,[SIZE]24,[FONT]Sans Serif\n"
                    "00:00:01.00,00:00:02.00\nA\n");
    ASSERT_TRUE(sv2.ok());
    FormatOptions options;
    sv2->options.applyTo(options);
    EXPECT_EQ(options.sv2Title, QStringLiteral("Film"));
    EXPECT_EQ(options.sv2Source, FormatOptions{}.sv2Source) << "an empty source keeps the option";
    EXPECT_EQ(options.sv2Delay, 0);
    EXPECT_EQ(options.sv2CdTrack, 2);
    EXPECT_TRUE(options.sv2Font.italic);
    EXPECT_FALSE(options.sv2Font.bold);
    EXPECT_EQ(options.sv2Font.size, 24);
    EXPECT_EQ(options.sv2Font.name, QStringLiteral("Sans Serif"));

    // 29.970 is read from the rate line, so frame 30 is 30 / 29.97 s = 1001 ms.
    auto microDvd = load("{1}{1}29.970\n{30}{60}A\n");
    ASSERT_TRUE(microDvd.ok());
    EXPECT_EQ(microDvd->options.frameRateText, QStringLiteral("29.970"));
    EXPECT_EQ(microDvd->options.frameRateIndex, 1) << "NTSC frame time codes at 29.97 fps";
    EXPECT_EQ(ms(microDvd->store.at(1).start), 1001);
}

TEST(SubtitleReaders, FailedEntriesAskOnceEachUnlessToldOtherwise)
{
    // Two bad entries between good ones; blank lines at the end ask nothing.
    const QByteArray file = "00:00:01:A\nxx:00:02:B\n00:00:03:C\n00:0y:04:D\n00:00:05:E\n\n\n\n";
    ScriptedAnswers ignore;
    auto all = load(file, &ignore);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->store.count(), 3);
    EXPECT_EQ(all->failedEntries, 2);
    EXPECT_EQ(ignore.askedAbout, (std::vector<int>{2, 3})) << "the number the entry would have had";

    // A first answer of IgnoreAll ends the questions, so only B is asked about.
    ScriptedAnswers yesToAll{{ParseErrorAnswer::IgnoreAll}};
    ASSERT_TRUE(load(file, &yesToAll).ok());
    EXPECT_EQ(yesToAll.askedAbout.size(), 1u);

    // Stop still gives an ok result, but flagged as cancelled and with no subtitles.
    ScriptedAnswers cancel{{ParseErrorAnswer::Stop}};
    auto stopped = load(file, &cancel);
    ASSERT_TRUE(stopped.ok());
    EXPECT_TRUE(stopped->cancelled);
    EXPECT_TRUE(stopped->store.isEmpty()) << "a cancelled open gives nothing to take";
}

TEST(SubtitleReaders, FaultsOfTheLayoutsAreRefusedSoundly)
{
    // A blank times line fails its entry instead of taking the previous entry's times.
    ScriptedAnswers answers;
    // Entry 2's times line is blank, so entry 2 fails and C becomes the second subtitle.
    auto gxt = load("1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n\nB\n\n3\n00:00:05,000 --> 00:00:06,000\nC\n", &answers);
    ASSERT_TRUE(gxt.ok());
    ASSERT_EQ(gxt->store.count(), 2);
    EXPECT_EQ(gxt->store.at(2).lines, QStringList{"C"});
    EXPECT_EQ(answers.askedAbout, std::vector<int>{2}) << "the .gxt entry number";

    // A failed entry takes its own lines with it, up to the next entry even without a blank line.
    const struct {
        const char *name;
        QByteArray file;
        QStringList read;
        std::vector<int> askedAbout;
    } failures[] = {
        {".gxt entry without a blank line after it",
         "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:xx,000 --> 00:00:04,000\nB\n3\n00:00:05,000 --> 00:00:06,000\nC\n",
         {"1000-2000:A", "5000-6000:C"}, {2}},
        {"SubViewer 2 line that is no times line, last in the file",
         "[INFORMATION]\n[COLF]&HFFFFFF,[STYLE]no,[SIZE]18,[FONT]Arial\n00:00:01.00,00:00:02.00\nA\n\nstray text\n",
         {"1000-2000:A"}, {2}},
    };
    // In the .gxt case, B's bad entry runs until the next number and times line even without a
    // blank line between them, so C is still read.
    for (const auto &c : failures) {
        ScriptedAnswers asked;
        auto loaded = load(c.file, &asked);
        ASSERT_TRUE(loaded.ok()) << c.name;
        QStringList read;
        for (const Subtitle &sub : loaded->store.subs)
            read << QStringLiteral("%1-%2:%3").arg(ms(sub.start)).arg(ms(sub.stop)).arg(sub.lines.join(QLatin1Char('|')));
        EXPECT_EQ(read, c.read) << c.name;
        EXPECT_EQ(asked.askedAbout, c.askedAbout) << c.name;
    }

    // A repaired stop never ends before its own start, whatever the gap.
    LoadSettings wideGap;
    // A at 5000 would stop at 7000 − 5000 = 2000, which is before its start, so the stop is held
    // at 5000.
    wideGap.minGapMs = 5000;
    EXPECT_EQ(entries("00:00:05:A\n00:00:07:B\n", wideGap), (QStringList{"5000-5000:A", "7000-9500:B"}));

    // Frame rates of 0 or less are refused: the window's for the frame formats, a file's rate line is not used.
    LoadSettings noRate;
    noRate.frameRateText = QStringLiteral("0");
    // An MPL file counts in frames, so a window rate of 0 refuses the whole load, while TMPlayer
    // times load without one.
    auto refused = load("25,50,0,A\n", nullptr, noRate);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().why.contains(QStringLiteral("above zero")));
    EXPECT_TRUE(load("00:00:05:A\n", nullptr, noRate).ok()) << "formats without frames do not need the rate";
    // A rate line of 0.000 is dropped with one warning. The entries are then timed at the window's
    // 23.976, so frame 25 is 1043 ms.
    auto zeroLine = load("{1}{1}0.000\n{25}{50}A\n");
    ASSERT_TRUE(zeroLine.ok());
    EXPECT_FALSE(zeroLine->options.frameRateText.has_value());
    EXPECT_EQ(zeroLine->warnings.size(), 1);
    EXPECT_EQ(ms(zeroLine->store.at(1).start), 1043) << "timed at the window's rate";

    // Fixed-position fields of short lines are read without reaching past their end.
    for (const char *shortLine : {"{* VIPLAY *}\n0", "% Zero G\nE", "{00:0", "[0", "/", "{1}{", "1\n0"}) {
        ScriptedAnswers quiet;
        EXPECT_FALSE(load(shortLine, &quiet).ok()) << shortLine;
    }

    // Binary data and files that are not subtitles.
    EXPECT_TRUE(load(QByteArray("1\n00:00:01,000 --> 00:00:02,000\nA") + '\0' + "B\n").error().what.contains(
        QStringLiteral("Not a subtitle file")));
    // Empty input, whitespace only, and a UTF-16 mark with a single newline all load as Unknown
    // with no error.
    for (const QByteArray &unknown : {QByteArray(), QByteArray("\n \n"), QByteArray("\xFF\xFE\x0A\x00", 4)}) {
        auto none = load(unknown);
        ASSERT_TRUE(none.ok());
        EXPECT_EQ(none->kind, K::Unknown);
    }
    ScriptedAnswers onlyFailures;
    // Both MPL2 entries fail, and a file with no readable entry is refused as a whole.
    auto nothing = load("[12][x]A\n[y][30]B\n", &onlyFailures);
    ASSERT_FALSE(nothing.ok()) << "a file of which nothing could be read is no load";
    EXPECT_TRUE(nothing.error().why.contains(QStringLiteral("none of its")));
}

TEST(SubtitleReaders, TheStoreLimitEndsReadingWithAWarning)
{
    QByteArray file;
    // Each MPL2 entry is 0.5 s long, every second from 1 s on, with five more entries than the
    // store holds.
    for (int i = 0; i < SubtitleStore::kCapacity + 5; ++i)
        file += "[" + QByteArray::number(i * 10 + 10) + "][" + QByteArray::number(i * 10 + 15) + "]x\n";
    auto loaded = load(file);
    ASSERT_TRUE(loaded.ok());
    // Reading stops at kCapacity, and the cut is reported as one warning.
    EXPECT_EQ(loaded->store.count(), SubtitleStore::kCapacity);
    EXPECT_EQ(loaded->warnings.size(), 1);
}

// --- our own files read back ------------------------------------------------------------------------------

SubtitleStore roundTripStore()
{
    using test::makeSubtitle;
    // Accents, Cyrillic, style tags, a three-line subtitle and later times give every writer
    // something to keep.
    SubtitleStore store;
    store.subs = {
        makeSubtitle({0, 0, 1, 250}, {0, 0, 3, 995}, {QStringLiteral("<i>Où est-il ?</i>")}),
        makeSubtitle({0, 1, 2, 512}, {0, 1, 5, 0}, {QStringLiteral("Première ligne,"), QStringLiteral("l'été dernier.")}),
        makeSubtitle({1, 2, 3, 456}, {1, 2, 6, 789}, {QStringLiteral("<b>Ça va</b>"), QStringLiteral("très bien")}),
        makeSubtitle({2, 0, 0, 40}, {2, 0, 2, 960}, {QStringLiteral("Привет"), QStringLiteral("Two"), QStringLiteral("Three")}),
    };
    // One coloured line gives the formats that keep colours something to write back.
    store.subs[1].lineColours[1] = 0x00FF80;
    return store;
}

QByteArray written(OutputFormat format, const FormatOptions &options, const SubtitleStore &store)
{
    Renderer renderer;
    // EXPECT rather than ASSERT, because this helper returns a value. On failure the empty array
    // makes the byte comparison fail.
    EXPECT_TRUE(renderer.setOutput(format, options).ok());
    renderer.rebuild(store);
    // The format's trailer lines are added after the rendered lines so that the whole file is
    // written.
    auto bytes = encodeSubtitleText(renderer.lines() + trailerLines(format), true, 1252);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : QByteArray();
}

struct RoundTrip {
    const char *name;
    OutputFormat format;
    K kind;
    // An empty function leaves the options at their defaults, apart from the 25.000 rate set in
    // the test.
    std::function<void(FormatOptions &)> options;
};

// Listings show a row by its name rather than by its bytes, which hold pointers and change from run to run.
void PrintTo(const RoundTrip &r, std::ostream *os) { *os << r.name; }

class OwnFiles : public testing::TestWithParam<RoundTrip> {};

TEST_P(OwnFiles, WriteReadWriteGivesTheSameBytes)
{
    const RoundTrip &c = GetParam();
    FormatOptions options;
    // The writer and the loader share this rate, so frame-based formats turn back into the same
    // times.
    options.frameRateText = QStringLiteral("25.000");
    if (c.options)
        c.options(options);
    const QByteArray first = written(c.format, options, roundTripStore());
    LoadSettings settings;
    settings.frameRateText = options.frameRateText;
    ScriptedAnswers answers;
    auto loaded = loadSubtitleBytes(first, QStringLiteral("own file"), settings, answers.handler());
    ASSERT_TRUE(loaded.ok()) << loaded.error().message().toStdString();
    EXPECT_EQ(loaded->kind, c.kind);
    // Our own files must load without a single failed entry.
    EXPECT_TRUE(answers.askedAbout.empty());
    EXPECT_EQ(loaded->store.count(), roundTripStore().count());
    // Options that the file states are laid over the first ones, so the second write uses what was
    // read back.
    loaded->options.applyTo(options);
    EXPECT_EQ(written(c.format, options, loaded->store), first);
}

INSTANTIATE_TEST_SUITE_P(
    AllFourteen, OwnFiles,
    testing::Values(
        RoundTrip{"Glyfex", OutputFormat::Glyfex, K::Glyfex, [](FormatOptions &o) { o.glyfexOffset = 100; }},
        RoundTrip{"GlyfexExtendedWithColours", OutputFormat::Glyfex, K::Glyfex,
                  [](FormatOptions &o) {
                      o.glyfexExtended = true;
                      o.glyfexFontColourTags = true;
                  }},
        RoundTrip{"MicroDvd", OutputFormat::MicroDvd, K::MicroDvd, {}},
        RoundTrip{"MicroDvdWithoutRateLine", OutputFormat::MicroDvd, K::MicroDvd,
                  [](FormatOptions &o) { o.microDvdRateLine = false; }},
        RoundTrip{"Mpl2", OutputFormat::Mpl2, K::Mpl2, {}},
        RoundTrip{"TmPlayer", OutputFormat::TmPlayer, K::TmPlayer, {}},
        RoundTrip{"TmPlayerShortHours", OutputFormat::TmPlayer, K::TmPlayer, [](FormatOptions &o) { o.tmPlayerVariant = 4; }},
        RoundTrip{"TmPlayerNumbered", OutputFormat::TmPlayer, K::TmPlayerMultiLine,
                  [](FormatOptions &o) { o.tmPlayerVariant = 5; }},
        RoundTrip{"Mpl", OutputFormat::Mpl, K::Mpl, {}},
        RoundTrip{"Dks", OutputFormat::Dks, K::Dks, {}},
        RoundTrip{"MacSub", OutputFormat::MacSub, K::MacSub, {}},
        RoundTrip{"ViPlay", OutputFormat::ViPlay, K::ViPlay, {}},
        RoundTrip{"ZeroG", OutputFormat::ZeroG, K::ZeroG, {}},
        RoundTrip{"TurboTitler", OutputFormat::TurboTitler, K::TurboTitler, {}},
        RoundTrip{"PowerDivX", OutputFormat::PowerDivX, K::PowerDivX, {}},
        RoundTrip{"Phoenix", OutputFormat::PhoenixJapanimation, K::Phoenix, {}},
        RoundTrip{"SubViewer2", OutputFormat::Subviewer2, K::SubViewer2,
                  [](FormatOptions &o) {
                      o.sv2Title = QStringLiteral("Title");
                      o.sv2Font.italic = true;
                      o.sv2Font.size = 22;
                  }},
        RoundTrip{"SubViewer2WithColours", OutputFormat::Subviewer2, K::SubViewer2,
                  [](FormatOptions &o) { o.sv2PreserveStyles = true; }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace glyfex::subtitles
