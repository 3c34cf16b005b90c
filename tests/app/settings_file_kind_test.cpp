// A Glyfex.ini that is a device, a pipe nobody writes or a link to a device: the program says so, starts on its defaults, never writes into it, and a stop signal still ends it.
#include "app/app.h"
#include "core/ini_store.h"
#include "core/version.h"
#include "ripping/ui/input_reading.h"

#include "support/app_test.h"
#include "support/display_servers.h"
#include "support/program_environment.h"
#include "support/qt_print.h"
#include "support/special_files.h"

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <ostream>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace glyfex::test {
namespace {

struct Kind {
    const char *name;
    SpecialFile kind;
};

const Kind kKinds[] = {
    {"DeviceLikeDevZero", SpecialFile::ZeroDevice},
    {"DeviceLikeDevFull", SpecialFile::FullDevice},
    {"PipeWithoutWriter", SpecialFile::LonelyPipe},
    {"LinkToDevZero", SpecialFile::LinkToZero},
};

void PrintTo(const Kind &k, std::ostream *os)
{
    *os << k.name;
}

std::string kindName(const ::testing::TestParamInfo<Kind> &info)
{
    return info.param.name;
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// ---- The program as main() builds it.

class SettingsFileKind : public AppTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(SettingsFileKind, IsSaidOnceTheDefaultsAreUsedAndNothingIsWrittenIntoIt)
{
    const QString ini = app.paths.configFile();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    if (const QString refused = makeSpecialFile(GetParam().kind, ini); !refused.isEmpty())
        GTEST_SKIP() << refused.toStdString();
    const struct stat made = statOf(ini);

    ASSERT_TRUE(endsWithin(30, ini, [this] { app.loadSettings(); })) << "the start waited on the settings file";
    ASSERT_EQ(prompt.shown.size(), 1) << prompt.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("warn: "))) << prompt.shown[0].toStdString();
    EXPECT_TRUE(prompt.shown[0].contains(QDir::toNativeSeparators(ini))) << prompt.shown[0].toStdString();
    EXPECT_TRUE(prompt.shown[0].contains(specialFileKindText(GetParam().kind))) << prompt.shown[0].toStdString();
    EXPECT_EQ(app.config.main.activePage, 11) << "the defaults";

    // A pipe read meanwhile would get whatever the close writes into it.
    const int reader = ::open(QFile::encodeName(ini).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    prompt.shown.clear();
    ASSERT_TRUE(endsWithin(30, ini, [this] { app.saveSettings(); })) << "the close waited on the settings file";
    ASSERT_EQ(prompt.shown.size(), 1) << "the settings were not saved, and the user is told";
    // What is said is the refused save and its reason, not a failed read.
    EXPECT_EQ(prompt.shown[0], QStringLiteral("error: Cannot write settings file (%1): it is %2, not a file")
                                   .arg(QDir::toNativeSeparators(ini), specialFileKindText(GetParam().kind)));
    if (GetParam().kind == SpecialFile::LonelyPipe) {
        ASSERT_GE(reader, 0);
        char byte;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes were written into the pipe";
    }
    if (reader >= 0)
        ::close(reader);
    const struct stat after = statOf(ini);
    EXPECT_EQ(after.st_ino, made.st_ino) << "the settings file's name was replaced";
    EXPECT_EQ(after.st_mode, made.st_mode);
    EXPECT_EQ(QDir(QFileInfo(ini).path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Glyfex.ini")})
        << "a temporary was left beside it";
}

INSTANTIATE_TEST_SUITE_P(, SettingsFileKind, ::testing::ValuesIn(kKinds), kindName);

// The input dialog's reading step says what a chosen file is instead of "no such file".
TEST(InputFileKind, AChosenInputThatIsNoFileIsRefusedWithWhatItIs)
{
    QTemporaryDir dir;
    const std::pair<const char *, SpecialFile> rows[] = {{"VTS_01_0.IFO", SpecialFile::LonelyPipe},
                                                         {"film.idx", SpecialFile::LinkToZero},
                                                         {"VTS_01_1.VOB", SpecialFile::LonelyPipe}};
    ScriptedPrompt prompt;
    const core::MessageTable messages;
    for (const auto &[name, kind] : rows) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        const QString refused = makeSpecialFile(kind, path);
        ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
        QString said;
        ASSERT_TRUE(endsWithin(30, path, [&] {
            auto read = ripping::ui::readInputFile(path, prompt, messages, {});
            said = read ? QString() : read.error().message();
        }));
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path))) << said.toStdString();
        EXPECT_TRUE(said.contains(specialFileKindText(kind))) << said.toStdString();
    }
    const QString missing = dir.filePath(QStringLiteral("gone.ifo"));
    auto read = ripping::ui::readInputFile(missing, prompt, messages, {});
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().message().contains(QStringLiteral("No such file"))) << read.error().message().toStdString();
}

// ---- The real program.

// Whether the program's main thread waits in its event loop (the start warning's or the window's): the
// system call it sits in is one of the poll family. A start reading a device sits in read, one waiting
// for a pipe's writer in open.
bool waitsInItsEventLoop(qint64 pid)
{
    QFile syscall(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const long number = syscall.readAll().split(' ').value(0).toLong(&ok);
#if defined(__x86_64__)
    const long pollFamily[] = {7 /* poll */, 23 /* select */, 232 /* epoll_wait */, 270 /* pselect6 */, 271 /* ppoll */,
                               281 /* epoll_pwait */};
#elif defined(__aarch64__)
    const long pollFamily[] = {22 /* epoll_pwait */, 72 /* pselect6 */, 73 /* ppoll */};
#else
    const long pollFamily[] = {-1};
#endif
    return ok && std::find(std::begin(pollFamily), std::end(pollFamily), number) != std::end(pollFamily);
}

qint64 residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

class ProgramWithSettingsFileKind : public ::testing::TestWithParam<Kind> {};

// The window program started on such a settings file comes up (showing its warning) with its memory
// bounded, and leaves the file as it was.
TEST_P(ProgramWithSettingsFileKind, ComesUpWithoutWaitingOrReadingWithoutEnd)
{
    QTemporaryDir dir;
    // Away from the build tree, so no Glyfex.ini beside it makes it a portable install.
    const QString program = dir.filePath(QStringLiteral("glyfex"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GLYFEX_EXECUTABLE), program));
    // The configuration folder of a per-user install: the organisation's, then the program's.
    const QString configDir = dir.filePath(QStringLiteral("XDG_CONFIG_HOME/Glyfex/Glyfex"));
    ASSERT_TRUE(QDir().mkpath(configDir));
    const QString ini = configDir + QStringLiteral("/Glyfex.ini");
    if (const QString refused = makeSpecialFile(GetParam().kind, ini); !refused.isEmpty())
        GTEST_SKIP() << refused.toStdString();
    const struct stat made = statOf(ini);

    QProcess p;
    p.setProcessEnvironment(scratchUserEnvironment(dir.path()));
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(p.waitForStarted(60000)) << p.errorString().toStdString();
    // Generous: this waits for the program to come up, it measures nothing. A program past a gigabyte
    // reads the device without end and is stopped there, before it takes the machine's memory.
    constexpr qint64 kMemoryLimitKb = 1024 * 1024;
    bool up = false;
    qint64 resident = 0;
    for (int i = 0; i < 6000 && p.state() == QProcess::Running && !up && resident < kMemoryLimitKb; ++i) {
        QThread::msleep(10);
        up = waitsInItsEventLoop(p.processId());
        resident = residentKilobytes(p.processId());
    }
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(60000);
    EXPECT_TRUE(running) << "the program ended at the start";
    EXPECT_TRUE(up) << "the program never came up: it waits for the pipe or reads the device";
    EXPECT_LT(resident, kMemoryLimitKb) << "kilobytes in memory";
    const struct stat after = statOf(ini);
    EXPECT_EQ(after.st_ino, made.st_ino) << "the settings file's name was replaced";
    EXPECT_EQ(after.st_mode, made.st_mode);
}

INSTANTIATE_TEST_SUITE_P(, ProgramWithSettingsFileKind, ::testing::ValuesIn(kKinds), kindName);

// ---- The real program on a virtual X server, ended by a stop signal.

// Generous: a program still running this long after the signal waits for something that never comes.
constexpr int kEndMs = 20000;

class SignalWithSettingsFileKind : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite()
    {
        s_screen = DisplayServer::virtualScreen();
        if (s_screen->problem().isEmpty() && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            s_skip = QStringLiteral("xdotool is not installed (scripts/setup.sh installs it)");
        else
            s_skip = s_screen->problem();
    }
    static void TearDownTestSuite() { s_screen.reset(); }

    void SetUp() override
    {
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
        // Away from the build tree, so no Glyfex.ini beside it makes it a portable install.
        m_program = m_dir.filePath(QStringLiteral("glyfex"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(GLYFEX_EXECUTABLE), m_program));
        const QString configDir = m_dir.filePath(QStringLiteral("XDG_CONFIG_HOME/Glyfex/Glyfex"));
        ASSERT_TRUE(QDir().mkpath(configDir));
        m_ini = configDir + QStringLiteral("/Glyfex.ini");
        if (const QString refused = makeSpecialFile(GetParam().kind, m_ini); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        m_made = statOf(m_ini);
    }

    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(60000);
        }
        if (m_reader >= 0)
            ::close(m_reader);
    }

    QProcessEnvironment screenEnvironment() const
    {
        QProcessEnvironment env = scratchUserEnvironment(m_dir.path());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), s_screen->display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Starts the program and waits until its start-up warning about the settings file is up; a reader
    // of the pipe is opened then, which gets whatever the program writes into it afterwards.
    void startToTheWarning()
    {
        m_process.setProcessEnvironment(screenEnvironment());
        m_process.start(m_program, {});
        ASSERT_TRUE(m_process.waitForStarted(60000)) << m_process.errorString().toStdString();
        // The message box bears the program's name alone; the main window adds the version.
        m_warning = waitForWindow(QStringLiteral("Glyfex"));
        ASSERT_FALSE(m_warning.isEmpty()) << "no start-up warning: " << m_process.readAllStandardError().toStdString();
        if (GetParam().kind == SpecialFile::LonelyPipe) {
            m_reader = ::open(QFile::encodeName(m_ini).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(m_reader, 0);
        }
    }

    // The id of the program's visible window titled exactly title, once there is one (empty when the
    // program ends first, or after a minute).
    QString waitForWindow(const QString &title)
    {
        const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && m_process.state() == QProcess::Running;) {
            const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                           QString::number(m_process.processId()), QStringLiteral("--name"), pattern});
            if (!found.isEmpty())
                return found.section(QLatin1Char('\n'), 0, 0);
            QThread::msleep(100);
        }
        return {};
    }

    QString xdotool(const QStringList &arguments) const
    {
        QProcess x;
        x.setProcessEnvironment(screenEnvironment());
        x.start(QStringLiteral("xdotool"), arguments);
        x.waitForFinished(30000);
        return QString::fromLocal8Bit(x.readAllStandardOutput()).trimmed();
    }

    // The user presses Enter in a window: its default button.
    void pressEnterIn(const QString &window) const
    {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"), QStringLiteral("Return")});
    }

    // The program ended by itself within the deadline after the signal, as a close ends it, said the
    // refused save on stderr instead of waiting on its OK, and left the settings file as it was.
    void expectEndedByTheSignalsClose()
    {
        const bool ended = m_process.waitForFinished(kEndMs);
        const QString errors = QString::fromLocal8Bit(m_process.readAllStandardError());
        ASSERT_TRUE(ended) << "still running after the signal: it waits on a message. stderr: " << errors.toStdString();
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_process.exitCode(), 0) << errors.toStdString();
        const QString refused = QStringLiteral("glyfex: Cannot write settings file (%1): it is %2, not a file\n")
                                    .arg(QDir::toNativeSeparators(m_ini), specialFileKindText(GetParam().kind));
        EXPECT_TRUE(errors.contains(refused)) << errors.toStdString();
        if (m_reader >= 0) {
            char byte;
            EXPECT_LE(::read(m_reader, &byte, 1), 0) << "bytes were written into the pipe";
        }
        const struct stat after = statOf(m_ini);
        EXPECT_EQ(after.st_ino, m_made.st_ino) << "the settings file's name was replaced";
        EXPECT_EQ(after.st_mode, m_made.st_mode);
    }

    static inline std::unique_ptr<DisplayServer> s_screen;
    static inline QString s_skip;
    QTemporaryDir m_dir;
    QString m_program;
    QString m_ini;
    struct stat m_made {};
    QProcess m_process;
    QString m_warning;
    int m_reader = -1;
};

// Nobody may be at the screen to press OK: the signal is kept, the warning said on stderr, and the
// program closes as soon as it can.
TEST_P(SignalWithSettingsFileKind, ASignalDuringTheStartWarningIsKeptAndEndsTheProgram)
{
    startToTheWarning();
    ASSERT_EQ(::kill(pid_t(m_process.processId()), SIGTERM), 0);
    expectEndedByTheSignalsClose();
}

TEST_P(SignalWithSettingsFileKind, ASignalToTheRunningProgramIsNotHeldByTheRefusedSave)
{
    startToTheWarning();
    pressEnterIn(m_warning);
    ASSERT_FALSE(waitForWindow(QStringLiteral("Glyfex ") + QLatin1String(core::kProgramVersion)).isEmpty())
        << "the main window did not come up: " << m_process.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(m_process.processId()), SIGTERM), 0);
    expectEndedByTheSignalsClose();
}

INSTANTIATE_TEST_SUITE_P(, SignalWithSettingsFileKind, ::testing::ValuesIn(kKinds), kindName);

} // namespace
} // namespace glyfex::test
