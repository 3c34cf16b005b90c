// Quote marks and apostrophes taught as a user teaches them, in reading order, on DVD and HD VobSubs read through the program, then read again.
#include "app/run_wiring.h"
#include "recognition/glyph.h"
#include "recognition/scripted_answerer.h"
#include "ripping/ui/input_dialog.h"
#include "subtitles/ui/subtitles_window.h"
#include "support/app_test.h"
#include "support/covering_teacher.h"
#include "support/hd_vobsub.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace glyfex {
namespace {

struct QuoteCase {
    const char *name;
    const char *family;
    int pixels;
    int frameWidth;
    int frameHeight;
    const char *first;  // the first subtitle, taught as it is read
    const char *second; // the same marks again, most of them known by now
};

void PrintTo(const QuoteCase &c, std::ostream *os)
{
    *os << c.name;
}

class TaughtQuotes : public test::AppTest, public testing::WithParamInterface<QuoteCase> {};

// Counts the questions on their way to the teacher.
struct CountingAsker : recognition::GlyphAsker {
    explicit CountingAsker(recognition::GlyphAsker &teacher) : teacher(teacher) {}
    recognition::GlyphAnswer askGlyph(const recognition::GlyphQuestion &q) override
    {
        ++asked;
        return teacher.askGlyph(q);
    }
    recognition::GlyphAsker &teacher;
    int asked = 0;
};

// The teacher answers what each highlighted glyph covers: after the apostrophe is known, the first
// stroke of a double quote must not be read as an apostrophe with only the second asked; the pair is
// asked and learnt. An opening quote stands close to its word, and an opening curly quote is not the
// closing one. A second run over the disc reads the same text without a question.
TEST_P(TaughtQuotes, EachMarkReadsAsTheUserTaughtIt)
{
    const QuoteCase &c = GetParam();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    test::HdTextStyle style;
    style.family = QString::fromLatin1(c.family);
    style.pixelSize = c.pixels;
    style.outline = 2;
    style.frameWidth = c.frameWidth;
    style.frameHeight = c.frameHeight;
    const std::vector<test::HdSubtitle> subtitles = {
        {1000, {QString::fromUtf8(c.first)}},
        {4000, {QString::fromUtf8(c.second)}},
    };
    const QString written = test::writeHdVobSub(scratch.path(), QStringLiteral("q"), subtitles, style);
    ASSERT_TRUE(written.isEmpty()) << written.toStdString();
    auto maps = test::readCharacterMaps(scratch.filePath(QStringLiteral("q.chars")));
    ASSERT_TRUE(maps.ok()) << maps.error().message().toStdString();

    app::RunWiring &wiring = app.run();
    test::CoveringTeacher teacher(*maps);
    CountingAsker asker(teacher);
    wiring.setGlyphAsker(&asker);
    app.ocr.spaceWidth = c.frameHeight > 576 ? (c.pixels + 3) / 7 : (c.pixels + 3) / 4;
    ripping::ui::InputDialog *input = app.inputDialog();
    const auto readTheDisc = [&] {
        ASSERT_TRUE(input->openInputFile(scratch.filePath(QStringLiteral("q.idx"))))
            << prompt.shown.join(QLatin1Char('\n')).toStdString();
        input->selectStream(0);
        input->setAction(picture::ActionMode::RecogniseText);
        ASSERT_TRUE(input->start()) << prompt.shown.join(QLatin1Char('\n')).toStdString();
        ASSERT_NO_FATAL_FAILURE(test::tickToTheEnd(app));
    };
    const subtitles::SubtitleStore &store = wiring.subtitlesWindow().store();
    const auto expectTheText = [&](const char *run) {
        ASSERT_EQ(store.count(), 2) << run;
        EXPECT_EQ(store.at(1).lines.join(QLatin1Char('|')).toStdString(), c.first) << run;
        EXPECT_EQ(store.at(2).lines.join(QLatin1Char('|')).toStdString(), c.second) << run;
    };
    ASSERT_NO_FATAL_FAILURE(readTheDisc());
    EXPECT_EQ(teacher.unanswerable(), 0);
    ASSERT_NO_FATAL_FAILURE(expectTheText("run 1"));

    const int taught = asker.asked;
    prompt.answers = {core::Answer::No, core::Answer::Yes}; // a new text; the unsaved one may go
    ASSERT_NO_FATAL_FAILURE(readTheDisc());
    EXPECT_EQ(asker.asked, taught) << "run 2 asks nothing";
    ASSERT_NO_FATAL_FAILURE(expectTheText("run 2"));
    // No answer taught a shape as nothing.
    const recognition::CharMatrix &matrix = wiring.matrix();
    for (int i = 1; i <= matrix.count(); ++i)
        EXPECT_NE(matrix.entry(i).text.length, 0) << "entry " << i;
}

std::string caseName(const testing::TestParamInfo<QuoteCase> &info)
{
    return info.param.name;
}

const QuoteCase kCases[] = {
    {"Hd_DejaVu56", "DejaVu Sans", 56, 1920, 1080, "It's \"Go\"", "\"Stop,\" he said. It's late."},
    {"Hd_Liberation48", "Liberation Sans", 48, 1920, 1080, "It's \"Go\"", "\"Stop,\" he said. It's late."},
    {"Dvd_DejaVu28", "DejaVu Sans", 28, 720, 576, "It's \"Go\"", "\"Stop,\" he said. It's late."},
    {"Hd_CurlyQuotes", "DejaVu Sans", 56, 1920, 1080, "It\u2019s \u201cGo\u201d", "\u201cStop,\u201d he said. It\u2019s late."},
    // At half size the second stroke of a double quote may read as the first stroke of another or as
    // nothing: the first alone became an apostrophe.
    {"Hd_DejaVu48", "DejaVu Sans", 48, 1920, 1080, "It's \"Go\"", "He said \"no\""},
    {"Hd_DejaVu60", "DejaVu Sans", 60, 1920, 1080, "\"Quick,\" she said.", "It's \"Go\" or nothing, Lil."},
    {"Hd_LiberationSerif52", "Liberation Serif", 52, 1920, 1080, "We're \"here\" now.",
     "\"Stop,\" he said. It's \"late\"."},
    {"Hd_DejaVuSerif44", "DejaVu Serif", 44, 1920, 1080, "It's late. \"Quick,\" she said.", "He said \"no\" and \"yes\"."},
    // An opening double quote before an A stood a word apart from it.
    {"Hd_DejaVu56_QuoteBeforeA", "DejaVu Sans", 56, 1920, 1080, "\"Ami\" and 'Go'", "\"All\" \"And\""},
    {"Dvd_DejaVu40_QuoteBeforeA", "DejaVu Sans", 40, 720, 576, "\"Ami\" and 'Go'", "\"All\" \"And\""},
    // Opening curly quotes after closing ones read as the closing ones.
    {"Hd_CurlyAfterClosing", "DejaVu Sans", 48, 1920, 1080, "She'd said \u201cyes\u201d, then \u201cwait\u201d.",
     "\u201cyes\u201d \u201cwait\u201d"},
    {"Hd_SingleCurlyAfterClosing", "DejaVu Serif", 44, 1920, 1080, "She\u2019d said \u201cyes\u201d, then \u201cwait\u201d.",
     "\u201cyes\u201d \u201cAmi\u201d \u2018Go\u2019 it\u2019s"},
    {"Dvd_CurlyAfterClosing", "DejaVu Sans", 28, 720, 576, "She\u2019d said \u201cyes\u201d, then \u201cwait\u201d.",
     "\u201cAll\u201d \u2018Vie\u2019 \u2018Go\u2019"},
};

INSTANTIATE_TEST_SUITE_P(Marks, TaughtQuotes, testing::ValuesIn(kCases), caseName);

} // namespace
} // namespace glyfex
