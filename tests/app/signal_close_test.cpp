// A stop signal's close of the program with its windows, raised for real: its questions still protect unsaved text, a pass running then finishes first, and the messages that only inform go to stderr.
#include "app/app.h"
#include "app/signal_close.h"
#include "app/termination_signals.h"
#include "ripping/ui/main_window.h"

#include "support/app_test.h"
#include "support/special_files.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace glyfex::test {
namespace {

// What the program writes on stderr meanwhile, read back when it ends.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_file.open();
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

struct NoReading : ripping::ui::BatchFileReader {
    std::function<void()> read;
    void readFile(const QString &) override { read(); }
};

// The application as main() builds it for its windows, on a settings file that is a pipe: its save at
// close is refused, an error with OK only.
class SignalCloseTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        const QString ini = app.paths.configFile();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
        ASSERT_TRUE(makeSpecialFile(SpecialFile::LonelyPipe, ini).isEmpty());
        app.loadSettings();
        ASSERT_EQ(prompt.shown.size(), 1) << "the start's warning";
        prompt.shown.clear();
        signalClose = std::make_unique<app::SignalClose>(app);
        stopSignals = std::make_unique<app::TerminationSignals>([this](int signal) { signalClose->request(signal); });
        ASSERT_TRUE(stopSignals->installed());
        main = app.mainWindow();
        main->show();
        signalClose->windowShown();
    }

    void TearDown() override
    {
        stopSignals.reset();
        signalClose.reset();
    }

    // Sends SIGTERM to this process and lets the event loop act on it, until until() holds (at most a
    // generous while: a close that never comes fails the test, it measures nothing).
    void terminate(const std::function<bool()> &until)
    {
        ASSERT_EQ(::raise(SIGTERM), 0);
        for (QDeadlineTimer deadline(10000); !until() && !deadline.hasExpired();)
            QTest::qWait(10);
    }

    QString refusedSave() const
    {
        return QStringLiteral("glyfex: Cannot write settings file (%1): it is a named pipe, not a file\n")
            .arg(QDir::toNativeSeparators(app.paths.configFile()));
    }

    std::unique_ptr<app::SignalClose> signalClose;
    std::unique_ptr<app::TerminationSignals> stopSignals;
    ripping::ui::MainWindow *main = nullptr;
};

// The question about unsaved text is asked as at any close; its No keeps the program, and the person who
// answered it sees the next message again.
TEST_F(SignalCloseTest, TheUnsavedTextQuestionStillAsksAndItsNoKeepsTheProgram)
{
    const QString question = QStringLiteral("confirm: Confirm\r\nText NOT saved!\rDo you really want to quit?");
    ASSERT_TRUE(app.subtitleSink.addPictureSubtitle(QStringLiteral("movie00001.bmp"), {}, {}, 0, 0).ok());
    prompt.answers = {core::Answer::No};
    terminate([&] { return !prompt.shown.isEmpty(); });
    EXPECT_EQ(prompt.shown, QStringList{question});
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(signalClose->closing());
    app.prompt().error(QStringLiteral("shown again"));
    EXPECT_EQ(prompt.shown.last(), QStringLiteral("error: shown again"));

    // Another signal, and Yes this time: the close goes on past the refused save without showing it.
    prompt.shown.clear();
    prompt.answers = {core::Answer::Yes};
    StderrCapture stderrText;
    terminate([&] { return !main->isVisible(); });
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(prompt.shown, QStringList{question});
    EXPECT_EQ(stderrText.text(), refusedSave());
}

// A signal while a pass reads: the close waits for the pass to return, then goes on without waiting on
// the refused save's OK.
TEST_F(SignalCloseTest, ASignalDuringAPassClosesOnceThePassHasReturned)
{
    NoReading reader;
    bool visibleWhileReading = false;
    reader.read = [&] {
        terminate([&] { return main->closePending(); });
        visibleWhileReading = main->isVisible();
    };
    main->setFileReader(&reader);
    app.batch.vobList = {QStringLiteral("/dvd/VTS_01_1.VOB")};
    app.batch.vobSizes.assign(1, 2048);
    app.batch.currentFile = 0;
    app.batch.paused = false;
    StderrCapture stderrText;
    main->batchTick();
    EXPECT_TRUE(visibleWhileReading) << "the window stays while the pass runs";
    EXPECT_FALSE(main->isVisible()) << "closed once the pass returned";
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stderrText.text(), refusedSave());
}

} // namespace
} // namespace glyfex::test
