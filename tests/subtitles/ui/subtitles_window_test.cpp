// The Subtitles window on the offscreen platform: caption and file name, list drawing, frame-rate boxes, clear, save and the code-page panel.
#include "subtitles/ui/subtitles_window.h"

#include "subtitles/code_pages.h"

#include "core/text_codec.h"
#include "support/app_test.h"
#include "subtitles/subtitle_builder.h"
#include "subtitles/ui/subtitle_line_delegate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace glyfex::subtitles::ui {
namespace {

using core::Answer;
using core::TimeCode;

// Asker handed to the builder; its one method returns a default-constructed Answer, so adding a
// subtitle never waits on a question.
class NoSkippedItems : public SkippedItemAsker {
public:
    Answer askSkippedItem() override { return {}; }
};

// Each test gets the application's Subtitles window from the AppTest harness and a fresh temporary
// folder. As the tests use them, prompt.answers queues answers that are taken in order,
// prompt.shown records each question's text, and files.names feeds the save and open dialogs, with
// an empty name meaning cancel. files.starts records where each dialog opened.
class SubtitlesWindowTest : public test::AppTest {
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // qobject_cast gives null when the harness's window is not a SubtitlesWindow, and the
        // fatal assertion then stops the test before its body runs.
        window = qobject_cast<SubtitlesWindow *>(app.subtitlesWindow());
        ASSERT_NE(window, nullptr);
        // The folder is made when the fixture is built. isValid is false if it could not be made,
        // and every path() would then point nowhere.
        ASSERT_TRUE(dir.isValid());
    }

    // Looks a child up by object name. A missing one records a non-fatal failure that names it and
    // still returns whatever findChild gave.
    template <typename T> T *child(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Pushes straight into the store, without the builder's checks, then asks the window to draw
    // the entry. The number passed is count() after the push, so the first call passes 1, the
    // second 2, and so on.
    void addSubtitle(int startMs, int stopMs, QStringList lines)
    {
        window->store().subs.push_back(test::makeSubtitle(core::millisecondsToTimeCode(startMs),
                                                          core::millisecondsToTimeCode(stopMs), std::move(lines)));
        window->renderSubtitle(window->store().count());
    }

    // Absolute name inside the temporary folder. The folder and everything written to it are
    // removed with the fixture.
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Gives an empty array when the file cannot be opened, so a missing file shows up as failed
    // content checks.
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    SubtitlesWindow *window = nullptr;
    QTemporaryDir dir;
};

// The expected names are the window's object names, so renaming a widget or action on the form
// breaks this test. Widgets are checked as QWidget and menu actions separately as QAction, because
// actions are not widgets.
TEST_F(SubtitlesWindowTest, HasItsFormAndComponentNames)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("Form3"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->acceptDrops());
    for (const char *name : {"pConversion", "LabelFont", "bbSetFont", "ComboBoxFont", "LabelCharSet", "ComboBoxCharSet",
                             "LabelCodePage", "cbCodePage", "bbDone", "bbSave", "Panel1", "Label1", "LabelNbSubTitle",
                             "LabelSkip", "ComboBoxFPS", "TntBitButtonSpellingCorrection",
                             "TntBitButtonTimeCorrection", "TntBitButtonOutputFormat", "TntBitButtonSplitText",
                             "TntBitButtonSaveAs", "bbConversion", "TntBitButtonClearSub", "SubFormat",
                             "CheckBoxFormat", "CheckBoxScrollDown", "UpDown1", "ListBoxSubtitle"})
        EXPECT_NE(window->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    for (const char *name : {"Saveas1", "OpenGlyfexFormat1", "Clear1", "PostOCRCorrection1", "TimeCorrection1",
                             "SetOutputFormat1", "Splitoutputfile1"})
        EXPECT_NE(window->findChild<QAction *>(QString::fromLatin1(name)), nullptr) << name;
    // Comparing counts ties the page box to codePageItems: the box holds as many entries as that
    // list.
    EXPECT_EQ(child<QComboBox>("cbCodePage")->count(), int(codePageItems().size())) << "every page offered converts";
    EXPECT_EQ(child<QComboBox>("cbCodePage")->currentText(), QStringLiteral("1252:ANSI - Latin I"));
    EXPECT_EQ(child<QComboBox>("ComboBoxFPS")->currentText(), QStringLiteral("23.976"));
}

// The caption drops the folders, whether written with Windows or POSIX separators. It replaces the
// last extension with the current format's own, or adds one when there is none. For example,
// "/films/a.b.gxt" under MicroDvd becomes "a.b.sub". fileName still returns the name exactly as
// given.
TEST_F(SubtitlesWindowTest, CaptionShowsTheNameWithTheFormatsExtension)
{
    // Before any name is set, the caption shows the default name with the Glyfex extension.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Subtitles | NewFile.gxt"));
    struct Case {
        OutputFormat format;
        const char *given;
        const char *caption;
    } cases[] = {
        {OutputFormat::Glyfex, "C:\\x\\new.sub", "Subtitles | new.gxt"},
        {OutputFormat::MicroDvd, "/films/a.b.gxt", "Subtitles | a.b.sub"},
        {OutputFormat::SubStationAlpha, "plain", "Subtitles | plain.ssa"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(window->setOutputFormat(c.format));
        window->setSubtitleFileName(QString::fromLatin1(c.given));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.caption)) << c.given;
        EXPECT_EQ(window->fileName(), QString::fromLatin1(c.given));
    }
}

// Goes through the real builder: addSubtitle places the entry in the store and returns a report,
// and subtitleAdded is the window's reaction to that report.
TEST_F(SubtitlesWindowTest, AddedSubtitlesAreListedAndCounted)
{
    NoSkippedItems asker;
    NewSubtitle added;
    added.lines = {QStringLiteral("Привет"), QStringLiteral("<i>second</i>")};
    added.fromPicture = true;
    added.start = core::millisecondsToTimeCode(1000);
    added.stop = core::millisecondsToTimeCode(2500);
    // The qualified name calls the library function, not the fixture helper that has the same
    // name.
    auto report = glyfex::subtitles::addSubtitle(window->store(), added, {}, asker);
    ASSERT_TRUE(report);
    window->subtitleAdded(*report);

    EXPECT_EQ(child<QLabel>("LabelNbSubTitle")->text(), QStringLiteral("1"));
    QStringList listed;
    for (int i = 0; i < window->list()->count(); ++i)
        listed << window->list()->item(i)->text();
    // One subtitle fills five rows: its number, the time range in SRT form, each text line with
    // tags kept as text, and an empty separator row.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("1"), QStringLiteral("00:00:01,000 --> 00:00:02,500"),
                                   QStringLiteral("Привет"), QStringLiteral("<i>second</i>"), QString()}));
    EXPECT_EQ(child<QLabel>("SubFormat")->text(), QStringLiteral("UNICODE"));
    EXPECT_TRUE(window->isModified());
}

// The encoding label is green for ANSI text and red once a line needs Unicode, and goes back to green
// when the text is cleared, whatever came in between.
TEST_F(SubtitlesWindowTest, EncodingLabelColourFollowsTheText)
{
    auto *label = child<QLabel>("SubFormat");
    // The text and the colour are paired, so each check compares both at once.
    const auto shown = [&] { return std::make_pair(label->text(), label->palette().color(QPalette::WindowText)); };
    const QColor green(0x00, 0x80, 0x00);
    const QColor red(0xFF, 0x00, 0x00);
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ANSI"), green));
    addSubtitle(1000, 2000, {QStringLiteral("plain")});
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ANSI"), green));
    addSubtitle(3000, 4000, {QStringLiteral("Привет")});
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("UNICODE"), red));
    addSubtitle(5000, 6000, {QStringLiteral("plain again")});
    // The label reflects the whole text, not only the last line added.
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("UNICODE"), red));
    // clearWithoutQuestion empties the window without the unsaved-text question that
    // clearSubtitles may ask.
    window->clearWithoutQuestion();
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ANSI"), green));
    addSubtitle(1000, 2000, {QStringLiteral("plain")});
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ANSI"), green));
}

// What the list draws for one line: the colours found in the painted picture.
struct Painted {
    // red is set by a strongly red pixel and white by a near-white one. Antialiased edges and the
    // background count as neither.
    bool red = false;
    bool white = false;
};

// Replaces the list's content with one item and paints it with the list's own delegate into an
// offscreen image. The result therefore depends on the window's current output format and the
// CheckBoxFormat state. The row height comes from lineHeight, so the option matches a real row.
Painted paintLine(SubtitlesWindow *window, const QString &text)
{
    window->list()->clear();
    window->list()->addItem(text);
    auto *delegate = window->list()->itemDelegate();
    QStyleOptionViewItem option;
    option.font = window->list()->font();
    option.rect = QRect(0, 0, 400, SubtitleLineDelegate::lineHeight(option.font));
    option.palette = window->list()->palette();
    QImage image(option.rect.size(), QImage::Format_RGB32);
    // The background is filled with a colour that passes neither test below, so only painted text
    // counts.
    image.fill(Qt::gray);
    {
        // The painter is scoped so that it ends before the pixels are read.
        QPainter painter(&image);
        delegate->paint(&painter, option, window->list()->model()->index(0, 0));
    }
    Painted p;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A red channel above 200 with green and blue under 60 counts as red. All three
            // channels above 200 count as white.
            p.red |= c.red() > 200 && c.green() < 60 && c.blue() < 60;
            p.white |= c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
    }
    return p;
}

TEST_F(SubtitlesWindowTest, FontColourTagsAreDrawnOnlyForGlyfexWithFormatting)
{
    const QString line = QStringLiteral("<font color=\"#ff0000\">AAAA</font>BBBB");
    Painted formatted = paintLine(window, line);
    EXPECT_TRUE(formatted.red);
    EXPECT_TRUE(formatted.white) << "after </font> the text is white again";

    // With formatting off, the tags are drawn as plain text, so no red pixel appears.
    child<QCheckBox>("CheckBoxFormat")->setChecked(false);
    EXPECT_FALSE(paintLine(window, line).red);
    // Formatting is switched back on, so the MicroDvd check below tests the format alone.
    child<QCheckBox>("CheckBoxFormat")->setChecked(true);

    ASSERT_TRUE(window->setOutputFormat(OutputFormat::MicroDvd));
    // Formats other than Glyfex disable the formatting box.
    EXPECT_FALSE(child<QCheckBox>("CheckBoxFormat")->isEnabled());
    EXPECT_FALSE(paintLine(window, line).red) << "other formats show the tags as text";
}

TEST_F(SubtitlesWindowTest, NonLatinTextIsDrawn)
{
    // Each script must leave white pixels, meaning its glyphs were actually drawn and not left
    // blank.
    for (const char *text : {"Привет", "Καλημέρα", "日本語"}) {
        const Painted p = paintLine(window, QString::fromUtf8(text));
        EXPECT_TRUE(p.white) << text;
    }
}

// Four editable boxes are linked with ComboBoxFPS, and a change in any one of them is copied to
// all the others.
TEST_F(SubtitlesWindowTest, FrameRateBoxesFollowEachOther)
{
    QWidget host;
    QList<QComboBox *> boxes;
    for (int i = 0; i < 4; ++i) {
        auto *box = new QComboBox(&host);
        box->setEditable(true);
        box->addItems({QStringLiteral("23.976"), QStringLiteral("25.000"), QStringLiteral("29.970")});
        boxes << box;
    }
    window->linkFrameRateBoxes(boxes);
    auto *fps = child<QComboBox>("ComboBoxFPS");

    boxes[3]->setCurrentText(QStringLiteral("29.970")); // the Phoenix box
    EXPECT_EQ(fps->currentText(), QStringLiteral("29.970"));
    for (QComboBox *box : boxes)
        EXPECT_EQ(box->currentText(), QStringLiteral("29.970"));

    fps->setCurrentText(QStringLiteral("25.000"));
    for (QComboBox *box : boxes)
        EXPECT_EQ(box->currentText(), QStringLiteral("25.000"));
    // The window's box also drives the renderer, which keeps the rate times 1000 as an integer:
    // "25.000" gives 25000.
    EXPECT_EQ(window->renderer().frameRateX1000(), 25000u);
}

TEST_F(SubtitlesWindowTest, ClearAsksWhileTheTextIsNotSaved)
{
    addSubtitle(1000, 2000, {QStringLiteral("one")});
    window->setSubtitleFileName(QStringLiteral("/x/film.gxt"));

    // The queued No refuses the clear, so the subtitle stays in the store.
    prompt.answers = {Answer::No};
    EXPECT_FALSE(window->clearSubtitles());
    EXPECT_EQ(window->store().count(), 1);
    ASSERT_EQ(prompt.shown.size(), 1);
    // Recorded prompts read as a kind, then the title and the message lines, joined with CR LF.
    EXPECT_EQ(prompt.shown[0],
              QStringLiteral("confirm: Confirm\r\nText NOT saved!\r\nDo you really want to clear all text?"));

    prompt.answers = {Answer::Yes};
    EXPECT_TRUE(window->clearSubtitles());
    EXPECT_EQ(window->store().count(), 0);
    EXPECT_EQ(child<QLabel>("LabelNbSubTitle")->text(), QStringLiteral("0"));
    // Clearing also drops the file name set above and brings back the default name.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Subtitles | NewFile.gxt"));
    EXPECT_FALSE(window->isModified());

    prompt.shown.clear();
    // After a clear nothing is unsaved, so clearSubtitles returns true without asking.
    EXPECT_TRUE(window->clearSubtitles());
    EXPECT_TRUE(prompt.shown.isEmpty()) << "nothing unsaved, nothing asked";
}

TEST_F(SubtitlesWindowTest, SkippedPicturesAreCountedBesideTheIndex)
{
    auto *skip = child<QLabel>("LabelSkip");
    EXPECT_TRUE(skip->isHidden());
    // showSkippedCount makes the label visible, and clearing the subtitles hides it again.
    window->showSkippedCount(3);
    EXPECT_FALSE(skip->isHidden());
    EXPECT_EQ(skip->text(), QStringLiteral("(+3 skipped - too small / short)"));
    prompt.answers = {Answer::Yes};
    window->clearSubtitles();
    EXPECT_TRUE(skip->isHidden());
}

TEST_F(SubtitlesWindowTest, UpDownGoesToTheFirstOrLastLine)
{
    addSubtitle(1000, 2000, {QStringLiteral("one")});
    addSubtitle(3000, 4000, {QStringLiteral("two")});
    EXPECT_EQ(child<QLabel>("LabelNbSubTitle")->text(), QStringLiteral("2"));
    // The UpDown1 buttons jump to the ends of the list rather than moving one row. Two subtitles
    // fill ten rows, so Down lands on row 9 and Up on row 0.
    QTest::mouseClick(child<QToolButton>("UpDown1Down"), Qt::LeftButton);
    EXPECT_EQ(window->list()->currentRow(), window->list()->count() - 1);
    QTest::mouseClick(child<QToolButton>("UpDown1Up"), Qt::LeftButton);
    EXPECT_EQ(window->list()->currentRow(), 0);
}

// Auto scroll keeps the newest subtitle in sight, also for subtitles added while the window was hidden
// (a command-line run adds them all unseen) once it is shown.
TEST_F(SubtitlesWindowTest, AutoScrollShowsTheNewestSubtitleAlsoAfterAHiddenRun)
{
    ASSERT_TRUE(child<QCheckBox>("CheckBoxScrollDown")->isChecked());
    window->hide();
    // Sixty subtitles make 300 rows, more than a window 300 pixels high can show.
    for (int i = 0; i < 60; ++i)
        addSubtitle(1000 * i, 1000 * i + 500, {QStringLiteral("line %1").arg(i)});
    window->resize(600, 300);
    window->show();
    // processEvents lets the show and the layout run, so the scroll bar has its final range before
    // it is read.
    QCoreApplication::processEvents();
    QScrollBar *bar = window->list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list must be longer than the window";
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled to the top by hand. The next subtitle added must bring the view back to the bottom.
    bar->setValue(0);
    addSubtitle(100000, 100500, {QStringLiteral("shown")});
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(SubtitlesWindowTest, UnicodeTextSavedAsUtf16AfterYes)
{
    addSubtitle(1000, 2000, {QStringLiteral("Ωμέγα")});
    // Yes answers the Unicode question. The file is then written at once, without the conversion
    // panel.
    prompt.answers = {Answer::Yes};
    files.names = {path("greek.gxt")};
    window->saveAs();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0],
              QStringLiteral("confirm: Subtitle contains non-standard characters.\r\nSave as UniCode instead of ANSI?"));
    const QByteArray bytes = readAll(path("greek.gxt"));
    // FF FE is the UTF-16 little-endian byte-order mark, and each line ends with CR LF as 16-bit
    // units.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_TRUE(bytes.endsWith(QByteArray("\r\0\n\0", 4)));
    // Skips the two-byte mark and reads the rest as 16-bit units, so (size - 2) / 2 is the number
    // of units.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Ωμέγα")));
    EXPECT_FALSE(window->isModified());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Subtitles | greek.gxt"));
    EXPECT_FALSE(window->conversionPanelShown());
}

TEST_F(SubtitlesWindowTest, ShowingOrReformattingSavedTextKeepsItSaved)
{
    addSubtitle(1000, 2000, {QStringLiteral("Ωμέγα")});
    prompt.answers = {Answer::Yes};
    files.names = {path("saved.gxt")};
    window->saveAs();
    ASSERT_FALSE(window->isModified());
    // Showing, hiding and changing the format redraw the list but must not mark the text modified.
    // Only a new subtitle does.
    window->show();
    window->hide();
    ASSERT_TRUE(window->setOutputFormat(OutputFormat::SubStationAlpha));
    EXPECT_FALSE(window->isModified()) << "no subtitle changed";
    addSubtitle(3000, 4000, {QStringLiteral("new")});
    EXPECT_TRUE(window->isModified());
}

TEST_F(SubtitlesWindowTest, LatinTextOpensTheSavePanelWithoutAQuestion)
{
    addSubtitle(1000, 2000, {QStringLiteral("Où est-il ?")});
    // Text that code page 1252 can hold raises no Unicode question. Save As opens the conversion
    // panel in Save mode instead of writing.
    window->saveAs();
    EXPECT_TRUE(prompt.shown.isEmpty());
    ASSERT_TRUE(window->conversionPanelShown());
    EXPECT_EQ(window->panelMode(), SubtitlesWindow::PanelMode::Save);
    EXPECT_TRUE(child<QPushButton>("bbSave")->isVisibleTo(window));
    EXPECT_FALSE(child<QPushButton>("bbDone")->isVisibleTo(window));
    // While the panel is open, the font box is disabled, Panel1 is hidden and the Save As action
    // is disabled. They are restored once the panel closes.
    EXPECT_FALSE(child<QComboBox>("ComboBoxFont")->isEnabled());
    EXPECT_TRUE(child<QWidget>("Panel1")->isHidden());
    EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("Saveas1"))->isEnabled());
    // With the panel shown, the window is at least 190 pixels high.
    EXPECT_GE(window->height(), 190);

    files.names = {path("latin.gxt")};
    // Clicking bbSave asks for the name, writes the file and closes the panel.
    QTest::mouseClick(child<QPushButton>("bbSave"), Qt::LeftButton);
    const QByteArray bytes = readAll(path("latin.gxt"));
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    // The accented letter becomes a single 1252 byte, with no byte-order mark.
    EXPECT_TRUE(bytes.contains("O\xF9 est-il ?\r\n")) << "1252 bytes with CR LF";
    EXPECT_FALSE(window->conversionPanelShown());
    EXPECT_FALSE(child<QWidget>("Panel1")->isHidden());
    EXPECT_TRUE(child<QComboBox>("ComboBoxFont")->isEnabled());
    EXPECT_TRUE(window->findChild<QAction *>(QStringLiteral("Saveas1"))->isEnabled());
}

TEST_F(SubtitlesWindowTest, AnsiSaveCountsWhatTheCodePageCannotHold)
{
    addSubtitle(1000, 2000, {QStringLiteral("Ωμέγα and €")});
    // No turns down Unicode, so the panel opens for text that 1252 cannot fully hold.
    prompt.answers = {Answer::No};
    window->saveAs();
    ASSERT_TRUE(window->conversionPanelShown());
    EXPECT_FALSE(window->isUnicode());

    files.names = {path("ansi.gxt")};
    prompt.shown.clear();
    window->saveAnsi();
    ASSERT_EQ(prompt.shown.size(), 1);
    // The five Greek letters have no place in 1252 and each becomes '?'. The euro sign exists in
    // 1252 and is kept as one byte.
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("warn: Warning\r\n5 characters cannot be written in code page 1252")))
        << prompt.shown[0].toStdString();
    const QByteArray bytes = readAll(path("ansi.gxt"));
    EXPECT_TRUE(bytes.contains("????? and \x80\r\n"));
    EXPECT_TRUE(window->isUnicode()) << "the flag is as Save As found it";
}

TEST_F(SubtitlesWindowTest, AnsiSaveNamesTheFileAfterTheSourceAndLanguage)
{
    addSubtitle(1000, 2000, {QStringLiteral("x")});
    window->setSourceFileName(QStringLiteral("/dvd/VIDEO_TS/VTS_01_1.VOB"));
    // Latin text, so no question: the panel opens, and saveAnsi below brings up the dialog.
    window->saveAs();
    files.names = {QString()}; // cancelled
    window->saveAnsi();
    ASSERT_FALSE(files.starts.isEmpty());
    // The ANSI dialog starts on the source's base name, with the format's extension in place of
    // the VOB one.
    EXPECT_TRUE(files.starts.last().endsWith(QStringLiteral("VTS_01_1.gxt"))) << files.starts.last().toStdString();
    EXPECT_TRUE(window->isModified()) << "a cancelled save keeps the text unsaved";
}

// The save dialog starts beside the run's source, in Unicode and ANSI alike; after a save it starts where
// the user saved, until the next run names another source.
TEST_F(SubtitlesWindowTest, SaveAsStartsInTheSourcesFolder)
{
    addSubtitle(1000, 2000, {QStringLiteral("Ωμέγα")});
    const QString disc = path("disc/VIDEO_TS");
    window->setSourceFileName(disc + QStringLiteral("/VTS_01_1.VOB"));
    prompt.answers = {Answer::Yes};
    files.names = {QString()}; // cancelled
    window->saveAs();
    // Each saveAs opens one dialog. Here the name is cancelled, so nothing is saved.
    ASSERT_EQ(files.starts.size(), 1);
    // The dialog starts at the folder itself or at a file name in it.
    auto startsIn = [&](const QString &folder) {
        const QString start = files.starts.last();
        return start == folder || QFileInfo(start).absolutePath() == folder;
    };
    EXPECT_TRUE(startsIn(disc)) << files.starts.last().toStdString();

    // No sends the save through the panel, and the panel's dialog is the second start. It names
    // the file after the source.
    prompt.answers = {Answer::No};
    window->saveAs();
    files.names = {QString()};
    window->saveAnsi();
    ASSERT_EQ(files.starts.size(), 2);
    EXPECT_EQ(files.starts.last(), disc + QStringLiteral("/VTS_01_1.gxt"));

    QDir().mkpath(path("elsewhere"));
    // Two Yes answers, one for the Unicode question of each Save As run. The second dialog is
    // cancelled, and the test only looks at where it starts.
    prompt.answers = {Answer::Yes, Answer::Yes};
    files.names = {path("elsewhere/film.gxt"), QString()};
    window->saveAs();
    ASSERT_TRUE(QFile::exists(path("elsewhere/film.gxt")));
    // The second Save As starts in the folder just saved to, not beside the source.
    window->saveAs();
    EXPECT_TRUE(startsIn(path("elsewhere"))) << files.starts.last().toStdString();

    // A new source sends the start back to its own folder, even though no such folder is made
    // here.
    window->setSourceFileName(path("second/VTS_02_1.VOB"));
    prompt.answers = {Answer::Yes};
    window->saveAs();
    EXPECT_TRUE(startsIn(path("second"))) << files.starts.last().toStdString();
}

// Save As onto a file that is there asks the program's own question about the name that will be
// written: a name typed without an extension gets the format's first. Only Yes replaces the file.
TEST_F(SubtitlesWindowTest, SaveAsOverAnExistingFileAsksFirst)
{
    const struct {
        const char *name;
        const char *typed;
        Answer answer;
        bool replaced;
    } cases[] = {
        {"with_extension_yes", "film.gxt", Answer::Yes, true},
        {"with_extension_no", "film.gxt", Answer::No, false},
        {"without_extension_yes", "film", Answer::Yes, true},
        {"without_extension_no", "film", Answer::No, false},
    };
    addSubtitle(1000, 2000, {QStringLiteral("Ωμέγα")});
    const QString existing = path("film.gxt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's earlier file");
        }
        // The default name and one more subtitle make every case start unsaved.
        window->setSubtitleFileName(QStringLiteral("NewFile"));
        addSubtitle(3000, 4000, {QStringLiteral("more")}); // unsaved again
        prompt.shown.clear();
        // The first answer is for the Unicode question, the second for the replace question.
        prompt.answers = {Answer::Yes, c.answer}; // Unicode, then the file
        files.names = {path(c.typed)};
        window->saveAs();
        ASSERT_EQ(prompt.shown.size(), 2);
        EXPECT_EQ(prompt.shown[1], QStringLiteral("confirm: Warning\r\nFile film.gxt already exists! Replace?"));
        const QByteArray bytes = readAll(existing);
        // Only a replaced file starts with the UTF-16 mark. After No, the old bytes stay, the text
        // stays modified and the caption keeps the default name.
        EXPECT_EQ(bytes.startsWith("\xFF\xFE"), c.replaced);
        EXPECT_EQ(bytes == "the user's earlier file", !c.replaced);
        EXPECT_EQ(window->isModified(), !c.replaced);
        EXPECT_EQ(window->windowTitle(), c.replaced ? QStringLiteral("Subtitles | film.gxt") : QStringLiteral("Subtitles | NewFile.gxt"));
        EXPECT_FALSE(QFile::exists(path("film"))) << "nothing is written under the name as typed";
    }

    // A new name typed without an extension is saved with the format's.
    prompt.answers = {Answer::Yes};
    files.names = {path("fresh")};
    window->saveAs();
    // The name typed without an extension is written as fresh.gxt, and nothing is written under
    // the bare name.
    EXPECT_TRUE(readAll(path("fresh.gxt")).startsWith("\xFF\xFE"));
    EXPECT_FALSE(QFile::exists(path("fresh")));
}

TEST_F(SubtitlesWindowTest, CommandLineSaveAsksNothing)
{
    addSubtitle(1000, 2000, {QStringLiteral("plain")});
    // In command-line mode, saveAs writes to the name from setCommandLineOutput with the format's
    // extension added. No question is asked and no dialog opens, so files.titles stays empty.
    app.commandLineMode = true;
    window->setCommandLineOutput(path("out"));
    window->saveAs();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(files.titles.isEmpty());
    EXPECT_TRUE(readAll(path("out.gxt")).contains("plain\r\n"));
}

TEST_F(SubtitlesWindowTest, AFailedSaveIsReportedAndTheTextStaysUnsaved)
{
    addSubtitle(1000, 2000, {QStringLiteral("plain")});
    // No answers are queued. Latin text opens the panel without asking, and the folder that does
    // not exist makes the write fail.
    prompt.answers = {};
    window->saveAs();
    files.names = {path("missing-folder/out.gxt")};
    window->saveAnsi();
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_TRUE(prompt.shown.last().startsWith(QStringLiteral("error: Error\r\nText NOT saved!")))
        << prompt.shown.last().toStdString();
    // After the failure the error prompt starts with "Text NOT saved!" and the text stays
    // modified.
    EXPECT_TRUE(window->isModified());
}

TEST_F(SubtitlesWindowTest, CharsetChoosesItsCodePage)
{
    // Choosing a font fills the charset box, and DEFAULT_CHARSET always comes last.
    window->chooseFontName(QStringLiteral("DejaVu Sans"));
    auto *charsets = child<QComboBox>("ComboBoxCharSet");
    EXPECT_EQ(charsets->itemText(charsets->count() - 1), QStringLiteral("DEFAULT_CHARSET"));
    ASSERT_GE(charsets->findText(QStringLiteral("RUSSIAN_CHARSET")), 0);
    // A charset also selects its code page in cbCodePage. The page box can then be changed on its
    // own, as the last check shows.
    window->chooseCharsetName(QStringLiteral("RUSSIAN_CHARSET"));
    EXPECT_EQ(child<QComboBox>("cbCodePage")->currentText(), QStringLiteral("1251:ANSI - Cyrillic"));
    EXPECT_EQ(window->textCharset(), 204);
    EXPECT_EQ(window->codePage(), 1251);

    child<QComboBox>("cbCodePage")->setCurrentText(QStringLiteral("1253:ANSI - Greek"));
    EXPECT_EQ(window->codePage(), 1253);
}

TEST_F(SubtitlesWindowTest, LoadModePreviewsTheRawLinesInTheChosenPage)
{
    addSubtitle(1000, 2000, {QStringLiteral("kept")});
    // 1251 holds these letters, so the encoded value is present and can be dereferenced.
    const QByteArray cyrillic = *core::TextCodec::encode(QStringLiteral("Привет"), 1251);
    window->setRawFile("1\r\n00:00:01,000 --> 00:00:02,000\r\n" + cyrillic + "\r\n");
    window->showConversionPanel(SubtitlesWindow::PanelMode::Load);
    EXPECT_TRUE(child<QPushButton>("bbDone")->isVisibleTo(window));
    EXPECT_TRUE(child<QComboBox>("ComboBoxFont")->isEnabled());

    // In Load mode the raw bytes from setRawFile are decoded with the chosen page, one list row
    // per line. The final CR LF adds no empty row.
    child<QComboBox>("cbCodePage")->setCurrentText(QStringLiteral("1251:ANSI - Cyrillic"));
    ASSERT_EQ(window->list()->count(), 3);
    EXPECT_EQ(window->list()->item(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(window->list()->item(2)->text(), QStringLiteral("Привет"));

    QString reread;
    bool first = false;
    // The loader gets the file name and whether this is the first load. Both are captured so the
    // test sees each call.
    window->setLoader([&](const QString &file, bool firstLoad) {
        reread = file;
        first = firstLoad;
    });
    files.names = {path("film.gxt")};
    // Yes answers the question asked while the added subtitle is unsaved.
    prompt.answers = {Answer::Yes};
    window->openFile(); // names the file the panel reads again
    EXPECT_TRUE(first);
    reread.clear();
    // Done calls the loader again with the same file and firstLoad false, then closes the panel.
    QTest::mouseClick(child<QPushButton>("bbDone"), Qt::LeftButton);
    EXPECT_EQ(reread, path("film.gxt"));
    EXPECT_FALSE(first) << "Done reads the same file again";
    EXPECT_FALSE(window->conversionPanelShown());
}

TEST_F(SubtitlesWindowTest, DroppedFileOpensTheOpenDialogOnIt)
{
    window->setLoader(nullptr); // the window on its own, before the application's run gives it its reader
    addSubtitle(1000, 2000, {QStringLiteral("unsaved")});
    // Sends a drag-enter and then a drop, as a real drag would. The result is whether the enter
    // was accepted, which decides whether the drop takes effect.
    auto drop = [&](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
        return enter.isAccepted();
    };
    EXPECT_FALSE(drop({QUrl::fromLocalFile(path("dropped.srt"))})) << "nothing reads subtitle files yet";
    EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("OpenGlyfexFormat1"))->isEnabled());
    window->setLoader([](const QString &, bool) {});
    EXPECT_TRUE(window->findChild<QAction *>(QStringLiteral("OpenGlyfexFormat1"))->isEnabled());
    // A URL that is not a local file is refused at drag-enter, and no question is asked.
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/x.gxt"))}));
    EXPECT_TRUE(prompt.shown.isEmpty()) << "links that are not local files are ignored";

    prompt.answers = {Answer::Yes};
    // With two files dropped and unsaved text, the window asks once. The Open dialog then starts
    // on the first dropped file only.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(path("dropped.srt")), QUrl::fromLocalFile(path("second.srt"))}));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].contains(QStringLiteral("Do you really want to open another file?")));
    ASSERT_EQ(files.starts.size(), 1);
    EXPECT_EQ(files.starts[0], path("dropped.srt"));
    EXPECT_EQ(files.filterIndexes[0], 7) << "the Glyfex filter";
}

TEST_F(SubtitlesWindowTest, ShowingPlacesItUnderTheMainWindow)
{
    QWidget *main = window->parentWidget();
    ASSERT_NE(main, nullptr);
    main->setGeometry(60, 60, 640, 440); // wholly on the test screen, which is 800 x 600
    main->show();
    window->show();
    // frameGeometry includes the decorations. The window's left and bottom frame edges line up
    // with those of the main window.
    const QRect mainFrame = main->frameGeometry();
    EXPECT_EQ(window->frameGeometry().left(), mainFrame.left());
    EXPECT_EQ(window->frameGeometry().bottom(), mainFrame.bottom());
    // Both windows are hidden again.
    window->hide();
    main->hide();
}

} // namespace
} // namespace glyfex::subtitles::ui
