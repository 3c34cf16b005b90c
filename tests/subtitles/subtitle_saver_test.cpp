// Saving: the byte layout of Unicode and code-page files (checked against iconv), the palette file, the
// viewer index, the Unicode question, and failures that must leave earlier files alone.
#include "subtitles/code_pages.h"
#include "subtitles/renderer.h"
#include "subtitles/subtitle_loader.h"
#include "subtitles/subtitle_saver.h"

#include "qt_printers.h"
#include "subtitle_builder.h"
#include "support/test_data.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

namespace glyfex::subtitles {
namespace {

// Records what the user is told and answers confirmations from a script.
class ScriptedPrompt : public core::UserPrompt {
public:
    QStringList warnings;
    // Every warning and error text is stored here in order, so a test can count them and search
    // them for words.
    QStringList questions;
    core::Answer answer = core::Answer::No;
    void warn(const QString &text) override { warnings << text; }
    void error(const QString &text) override { warnings << text; }
    void inform(const QString &) override {}
    // Both confirm and ask record the question and return the same scripted answer. A test can
    // count the questions put but cannot answer them differently.
    core::Answer confirm(const QString &text) override
    {
        questions << text;
        return answer;
    }
    core::Answer ask(const QString &text) override
    {
        questions << text;
        return answer;
    }
};

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected non-empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Saver : public testing::Test {
protected:
    QTemporaryDir dir;
    core::MessageTable messages;
    ScriptedPrompt prompt;

    QString path(const QString &name) const { return dir.filePath(name); }

    // Every call goes through the fixture's one prompt, so warnings and questions build up across
    // calls within a test.
    core::Result<SaveReport> save(SaveRequest request)
    {
        return saveSubtitleFile(request, messages, prompt);
    }
};

TEST_F(Saver, UnicodeFileHasByteOrderMarkAndWideLineEnds)
{
    SaveRequest r;
    r.path = path(QStringLiteral("u.gxt"));
    r.lines = {QStringLiteral("1"), QStringLiteral("Ωa")};
    r.unicode = true;
    ASSERT_TRUE(save(r).ok());
    // The length 16 is given because the bytes hold NULs: 2 for the mark FF FE, 6 for "1" CR LF in
    // UTF-16LE, 2 for Ω (U+03A9, low byte first) and 6 for "a" CR LF.
    EXPECT_EQ(readAll(r.path), QByteArray("\xFF\xFE" "1\0\r\0\n\0" "\xA9\x03" "a\0\r\0\n\0", 16));
}

TEST_F(Saver, AnsiFileHasCrLfAndNoByteOrderMarkAndTheTrailer)
{
    SaveRequest r;
    r.path = path(QStringLiteral("a.sub"));
    r.format = OutputFormat::Subviewer;
    r.lines = {QStringLiteral("[00:00:01]"), QStringLiteral("Où")};
    r.codePage = 1252;
    const auto report = save(r);
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report->saved);
    // ù is 0xF9 in 1252. The Subviewer file gets two trailer lines the request did not hold, each
    // with CR LF, and no mark in front.
    EXPECT_EQ(readAll(r.path), QByteArray("[00:00:01]\r\nO\xF9\r\n[END]\r\n******** End Script ********\r\n"));
    EXPECT_TRUE(prompt.warnings.isEmpty());
}

TEST_F(Saver, IAuthorListIsNotSavedAsItsScript)
{
    SaveRequest r;
    r.path = path(QStringLiteral("ia.txt"));
    r.format = OutputFormat::IAuthor;
    r.lines = {QStringLiteral("1")};
    // The IAuthor format is refused, and the path check shows no file is left behind.
    EXPECT_FALSE(save(r).ok());
    EXPECT_FALSE(QFile::exists(r.path));
}

TEST_F(Saver, EmptyListSavesNothing)
{
    SaveRequest r;
    r.path = path(QStringLiteral("none.gxt"));
    // An empty list is not an error: the result is ok, saved is false and no file is created.
    const auto report = save(r);
    ASSERT_TRUE(report.ok());
    EXPECT_FALSE(report->saved);
    EXPECT_FALSE(QFile::exists(r.path));
}

// The bytes iconv makes of the same text, with CR LF line ends, from UTF-8; with the byte-order mark
// (U+FEFF) in front when asked.
QByteArray iconvOf(const QStringList &lines, const char *iconvName, bool marked = false)
{
    // If iconv cannot be started, waitForStarted fails and the output read back is empty, so the
    // comparison fails as well.
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                      QString::fromLatin1(iconvName)});
    EXPECT_TRUE(p.waitForStarted());
    // Each line, the last included, is ended with CR LF to match what the saver writes, and the
    // text is sent as UTF-8. U+FEFF goes in front only for rows whose page writes a mark.
    p.write(((marked ? QStringLiteral("\uFEFF") : QString()) + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // Closing the write channel gives iconv its end of input; without it iconv would not finish
    // before the 30-second wait runs out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << iconvName << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

struct CodePageCase {
    uint16_t codePage;
    const char *iconvName;
    const char *text; // UTF-8; every character is one the page holds
    bool marked = false; // the file begins with the page's byte-order mark
};

// The row's name, so that test names stay readable and stable.
void PrintTo(const CodePageCase &c, std::ostream *os)
{
    *os << "cp" << c.codePage;
}

class CodePageOutput : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageOutput, MatchesIconv)
{
    const CodePageCase &c = GetParam();
    QTemporaryDir dir;
    core::MessageTable messages;
    ScriptedPrompt prompt;
    // The rendered .gxt entry, so numbers, times and the text all go through the page.
    SubtitleStore store;
    Subtitle s;
    s.start = {0, 0, 1, 250};
    s.stop = {0, 0, 2, 500};
    // '|' splits a row's text into lines, so each row makes one subtitle with two lines.
    s.lines = QString::fromUtf8(c.text).split(QLatin1Char('|'));
    store.subs.push_back(s);
    Renderer renderer;
    renderer.rebuild(store);

    SaveRequest r;
    r.path = dir.filePath(QStringLiteral("cp.gxt"));
    r.lines = renderer.lines();
    r.codePage = c.codePage;
    const auto report = saveSubtitleFile(r, messages, prompt);
    ASSERT_TRUE(report.ok()) << report.error().message().toStdString();
    // Every character of the row is one the page holds, so nothing may be counted as unmappable.
    EXPECT_EQ(report->unmappable, 0);
    // The saved bytes must equal what iconv makes of the same rendered lines in the matching
    // encoding.
    EXPECT_EQ(readAll(r.path), iconvOf(r.lines, c.iconvName, c.marked));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, CodePageOutput,
    testing::Values(CodePageCase{1250, "CP1250", "Příliš žluťoučký kůň|úpěl ďábelské ódy"},
                    CodePageCase{1251, "CP1251", "Съешь же ещё этих|мягких булок"},
                    CodePageCase{1252, "CP1252", "Où est l'été ?|Ça coûte 5 € — «non»"},
                    CodePageCase{1253, "CP1253", "Ξεσκεπάζω την|ψυχοφθόρα βδελυγμία"},
                    CodePageCase{1254, "CP1254", "Pijamalı hasta yağız şoföre|çabucak güvendi"},
                    CodePageCase{1255, "CP1255", "דג סקרן שט בים|מאוכזב ולפתע"},
                    CodePageCase{1256, "CP1256", "نص حكيم له سر|قاطع وذو شأن"},
                    CodePageCase{874, "CP874", "เป็นมนุษย์สุดประเสริฐ|เลิศคุณค่า"},
                    CodePageCase{932, "CP932", "いろはにほへと|ちりぬるを ｶﾀｶﾅ"},
                    CodePageCase{936, "CP936", "我能吞下玻璃|而不伤身体"},
                    CodePageCase{949, "CP949", "다람쥐 헌 쳇바퀴에|타고파"},
                    CodePageCase{950, "CP950", "我能吞下玻璃|而不傷身體"},
                    CodePageCase{65001, "UTF-8", "Où|Ω 我 🎬"},
                    CodePageCase{1200, "UTF-16LE", "Où|Ω 我 🎬", true},
                    CodePageCase{1201, "UTF-16BE", "Où|Ω 我 🎬", true},
                    CodePageCase{12000, "UTF-32LE", "Où|Ω 我 🎬", true},
                    CodePageCase{12001, "UTF-32BE", "Où|Ω 我 🎬", true}),
    [](const auto &info) { return "cp" + std::to_string(info.param.codePage); });

// Every Unicode page the save panel offers writes a file that opens again with the same subtitles, read
// as a first open reads it (in the default page, 1252 here); UTF-8, opened in its own page as after a
// choice on the panel, is the control.
TEST_F(Saver, UnicodePagesOfTheSavePanelOpenAgain)
{
    SubtitleStore store;
    store.subs = {test::makeSubtitle({0, 0, 1, 250}, {0, 0, 2, 500}, {QStringLiteral("Où"), QStringLiteral("Ω 我 🎬")}),
                  test::makeSubtitle({0, 1, 2, 3}, {0, 1, 4, 5}, {QStringLiteral("Привет")})};
    Renderer renderer;
    renderer.rebuild(store);
    int offered = 0;
    // Only the Unicode pages among the panel's items are saved and reopened; every other item is
    // skipped.
    for (const char *item : codePageItems()) {
        const uint16_t page = codePageOfItem(QString::fromLatin1(item));
        if (page != 1200 && page != 1201 && page != 12000 && page != 12001 && page != 65001)
            continue;
        ++offered;
        SaveRequest r;
        r.path = path(QStringLiteral("cp%1.gxt").arg(page));
        r.lines = renderer.lines();
        r.codePage = page;
        ASSERT_TRUE(save(r).ok()) << page;
        LoadSettings settings;
        // Marked files are read in the default 1252 to show that the mark alone picks the
        // encoding. UTF-8 is saved without a mark, so it must be read in 65001.
        settings.codePage = page == 65001 ? 65001 : 1252;
        auto loaded = loadSubtitleFile(r.path, settings, {});
        ASSERT_TRUE(loaded.ok()) << page << ": " << loaded.error().message().toStdString();
        EXPECT_EQ(loaded->hasByteOrderMark, page != 65001) << page;
        ASSERT_EQ(loaded->store.count(), store.count()) << page;
        // Store positions run from 1 to count, as at() is used here.
        for (int i = 1; i <= store.count(); ++i) {
            EXPECT_EQ(loaded->store.at(i).start, store.at(i).start) << page;
            EXPECT_EQ(loaded->store.at(i).stop, store.at(i).stop) << page;
            EXPECT_EQ(loaded->store.at(i).lines, store.at(i).lines) << page;
        }
    }
    // Keeps the test from passing with no page checked if the panel offers no Unicode page.
    EXPECT_GE(offered, 1);
}

TEST_F(Saver, CharactersThePageCannotHoldAreCountedAndTheSaveGoesAhead)
{
    SaveRequest r;
    r.path = path(QStringLiteral("lossy.gxt"));
    // Ω and 我 in the first line are not in 1252; é in the second line is 0xE9 there.
    r.lines = {QStringLiteral("Ω and 我"), QStringLiteral("é")};
    r.codePage = 1252;
    const auto report = save(r);
    ASSERT_TRUE(report.ok());
    // Two lost characters give unmappable 2, one warning naming "2 characters" and a '?' in place
    // of each in the file.
    EXPECT_EQ(report->unmappable, 2);
    ASSERT_EQ(prompt.warnings.size(), 1);
    EXPECT_TRUE(prompt.warnings[0].contains(QStringLiteral("2 characters"))) << prompt.warnings[0].toStdString();
    EXPECT_EQ(readAll(r.path), QByteArray("? and ?\r\n\xE9\r\n"));
}

TEST_F(Saver, UnknownCodePageAbortsAndLeavesThePreviousFile)
{
    SaveRequest r;
    r.path = path(QStringLiteral("keep.stl"));
    r.format = OutputFormat::SpruceStl;
    // The earlier content lets the check after the failure tell whether the file was touched.
    test::writeBytes(r.path, "previous");
    r.lines = {QStringLiteral("text")};
    // 4711 is not a page the saver knows, so the save stops with an error that names the number.
    r.codePage = 4711;
    r.palette = stlPalette({0x808080, 0, 0xFFFFFF, 0});
    const auto report = save(r);
    ASSERT_FALSE(report.ok());
    EXPECT_TRUE(report.error().message().contains(QStringLiteral("Text NOT saved!")));
    EXPECT_TRUE(report.error().message().contains(QStringLiteral("4711"))) << report.error().message().toStdString();
    EXPECT_EQ(readAll(r.path), QByteArray("previous"));
    // No palette file is written either, although the request holds a palette.
    EXPECT_FALSE(QFile::exists(paletteFilePath(r.path)));
}

TEST_F(Saver, UnwritablePlaceIsReportedAndNoPaletteIsWritten)
{
    test::writeBytes(path(QStringLiteral("file")), "x");
    SaveRequest r;
    // A path beneath a regular file cannot be created, so opening it for writing fails.
    r.path = path(QStringLiteral("file/inside.stl")); // a folder that is a file
    r.format = OutputFormat::SpruceStl;
    r.lines = {QStringLiteral("text")};
    r.palette = stlPalette({0x808080, 0, 0xFFFFFF, 0});
    const auto report = save(r);
    ASSERT_FALSE(report.ok());
    EXPECT_TRUE(report.error().message().contains(QStringLiteral("Cannot write to file")));
    // Only the file made above remains: neither the subtitle file nor its palette was created.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"file"});
}

TEST_F(Saver, SprucePaletteFileHoldsTheFourColours)
{
    SaveRequest r;
    r.path = path(QStringLiteral("sp.stl"));
    r.format = OutputFormat::SpruceStl;
    r.lines = {QStringLiteral("//")};
    // Colour values are 0x00BBGGRR: red in the low byte.
    r.palette = stlPalette({0x808080, 0x0000FF, 0xFF0000, 0x00FF00});
    const auto report = save(r);
    ASSERT_TRUE(report.ok());
    // The palette path is the subtitle path with .stl replaced by .spf, so sp.stl gives sp.spf.
    EXPECT_EQ(report->palettePath, path(QStringLiteral("sp.spf")));
    // The palette file is 64 bytes. Each colour takes four bytes, low byte first, and every byte
    // not set below stays zero.
    QByteArray expected(64, '\0');
    expected.replace(0, 12, QByteArray("\x80\x80\x80\0\xFF\0\0\0\0\0\xFF\0", 12));
    // The first three colours fill bytes 0 to 11. The fourth, 0x00FF00, is bytes 12 to 15 as 00 FF
    // 00 00, so only byte 13 is non-zero there.
    expected.replace(13, 1, QByteArray("\xFF", 1));
    EXPECT_EQ(readAll(report->palettePath), expected);
}

TEST_F(Saver, ViewerIndexHasOneCountLineOnEverySave)
{
    SaveRequest r;
    r.path = path(QStringLiteral("v.gxt"));
    r.lines = {QStringLiteral("1")};
    // Two entries are given, so the index file starts with the count line "2".
    r.viewerIndex = SaveRequest::ViewerIndex{dir.path(), {QStringLiteral("0,25,50,100,420"), QStringLiteral("1,100,126,100,420")}};
    // Saving twice and checking after each save shows the index is rewritten, not appended, so the
    // count line appears once.
    for (int i = 0; i < 2; ++i) {
        const auto report = save(r);
        ASSERT_TRUE(report.ok());
        EXPECT_EQ(readAll(report->indexPath), QByteArray("2\r\n0,25,50,100,420\r\n1,100,126,100,420\r\n"));
    }
}

TEST(SaveAs, UnicodeQuestionOnlyForCharactersAboveLatin1)
{
    core::MessageTable messages;
    // Each row holds the inputs, the scripted answer, the expected choice and how many questions
    // must be put.
    struct Case {
        const char *name;
        bool isUnicode;
        bool commandLine;
        core::Answer answer;
        SaveEncoding expected;
        int questions;
    } cases[] = {
        {"Latin1OpensThePanel", false, false, core::Answer::Yes, SaveEncoding::ChooseCodePage, 0},
        {"UnicodeYes", true, false, core::Answer::Yes, SaveEncoding::Unicode, 1},
        {"UnicodeNoOpensThePanel", true, false, core::Answer::No, SaveEncoding::ChooseCodePage, 1},
        {"CommandLineUnicode", true, true, core::Answer::No, SaveEncoding::Unicode, 0},
        {"CommandLineLatin1", false, true, core::Answer::Yes, SaveEncoding::AnsiNow, 0},
    };
    for (const Case &c : cases) {
        // A fresh prompt for each row keeps one row's questions out of the next row's count.
        ScriptedPrompt prompt;
        prompt.answer = c.answer;
        // The rows show the question is put only outside the command line and only for Unicode
        // text. On the command line Unicode text is saved as Unicode and other text as ANSI at
        // once.
        EXPECT_EQ(chooseSaveEncoding(c.isUnicode, c.commandLine, messages, prompt), c.expected) << c.name;
        ASSERT_EQ(prompt.questions.size(), c.questions) << c.name;
        if (c.questions) {
            EXPECT_EQ(prompt.questions[0],
                      QStringLiteral("Subtitle contains non-standard characters.\r\nSave as UniCode instead of ANSI?"));
        }
    }
}

TEST_F(Saver, ReplacingAnExistingFileIsAskedOutsideTheCommandLine)
{
    const QString existing = path(QStringLiteral("old.gxt"));
    test::writeBytes(existing, "x");
    prompt.answer = core::Answer::No;
    // A path that does not exist needs no question, so the call returns true even with No
    // scripted.
    EXPECT_TRUE(confirmReplace(path(QStringLiteral("new.gxt")), false, messages, prompt));
    EXPECT_TRUE(prompt.questions.isEmpty());
    // With No, an existing file is not replaced, and the question names the file without its
    // folder.
    EXPECT_FALSE(confirmReplace(existing, false, messages, prompt));
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0], QStringLiteral("Warning\r\nFile old.gxt already exists! Replace?"));
    prompt.answer = core::Answer::Yes;
    EXPECT_TRUE(confirmReplace(existing, false, messages, prompt));
    // With commandLine true no question is put, so the count stays at two.
    EXPECT_TRUE(confirmReplace(existing, true, messages, prompt));
    EXPECT_EQ(prompt.questions.size(), 2);
    // On the command line the format's extension is appended to the given base path.
    EXPECT_EQ(commandLineSavePath(QStringLiteral("/out/film"), OutputFormat::SubStationAlpha), QStringLiteral("/out/film.ssa"));
}

TEST(SaveAs, AnsiFileNameTakesTheLanguageAndTheFormatsExtension)
{
    // The language item's part before '|' goes between the base name and the extension, and the
    // video's extension is dropped. With no language only the extension changes.
    EXPECT_EQ(ansiSaveFileName(QStringLiteral("/dvd/VTS_01_1.VOB"), QStringLiteral("English|en"), OutputFormat::Glyfex),
              QStringLiteral("/dvd/VTS_01_1.English.gxt"));
    EXPECT_EQ(ansiSaveFileName(QStringLiteral("/v/movie.avi"), QString(), OutputFormat::SubStationAlpha),
              QStringLiteral("/v/movie.ssa"));
}

} // namespace
} // namespace glyfex::subtitles
