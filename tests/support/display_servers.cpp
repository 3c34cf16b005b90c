// Displays a test starts for the program: a virtual X server, a headless Wayland compositor, and a socket that takes connections and never answers (a hung server).
#include "support/display_servers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace glyfex::test {

namespace {

// Generous: a server that has not come up by then is broken, not slow.
constexpr int kStartMs = 30000;

} // namespace

SilentSocket::SilentSocket(const QString &name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const bool abstract = name.startsWith(QLatin1Char('@'));
    const QByteArray bytes = abstract ? name.mid(1).toLocal8Bit() : QFile::encodeName(name);
    const size_t offset = abstract ? 1 : 0; // an abstract name starts with a zero byte
    if (bytes.size() + offset >= sizeof address.sun_path) {
        m_problem = QStringLiteral("the name is too long");
        return;
    }
    std::memcpy(address.sun_path + offset, bytes.constData(), size_t(bytes.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(bytes.size()) + (abstract ? 0 : 1));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), length) != 0
        || ::listen(m_listener, 16) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_thread = std::thread([this] { acceptUntilStopped(); });
}

SilentSocket::~SilentSocket()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (int fd : m_taken)
        ::close(fd);
    for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void SilentSocket::acceptUntilStopped()
{
    for (;;) {
        pollfd watched[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents != 0)
            return;
        if (watched[0].revents & POLLIN) {
            // Taken and kept open: the client waits for an answer that never comes.
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                m_taken.push_back(fd);
        }
    }
}

std::unique_ptr<SilentSocket> SilentSocket::xDisplay()
{
    for (int n = 90; n < 1000; ++n) {
        const QString file = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (QFileInfo::exists(file) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        // X clients try the abstract socket of the display first; one a server holds is taken.
        auto socket = std::make_unique<SilentSocket>(QLatin1Char('@') + file);
        if (socket->problem().isEmpty()) {
            socket->m_display = QStringLiteral(":%1").arg(n);
            return socket;
        }
    }
    return std::make_unique<SilentSocket>(QString());
}

DisplayServer::~DisplayServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(kStartMs)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

std::unique_ptr<DisplayServer> DisplayServer::virtualScreen()
{
    auto server = std::make_unique<DisplayServer>();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        server->m_problem = QStringLiteral("Xvfb is not installed (scripts/setup.sh installs it)");
        return server;
    }
    // Xvfb picks a free display number and writes it on the descriptor given, once it takes connections.
    // Without -noreset it starts itself over each time its last client leaves, and a program that connects
    // just then (the display check's connection has just left) is refused.
    server->m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                   QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QDeadlineTimer deadline(kStartMs);
    while (!server->m_process.canReadLine() && server->m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
        server->m_process.waitForReadyRead(100);
    const QByteArray number = server->m_process.readLine().trimmed();
    if (number.isEmpty())
        server->m_problem = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server->m_process.readAllStandardError());
    else
        server->m_display = QLatin1Char(':') + QString::fromLatin1(number);
    return server;
}

std::unique_ptr<DisplayServer> DisplayServer::headlessCompositor(const QString &runtimeDir, const QString &socketName)
{
    auto server = std::make_unique<DisplayServer>();
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty()) {
        server->m_problem = QStringLiteral("weston is not installed (scripts/setup.sh installs it)");
        return server;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    for (const char *var : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY"})
        env.remove(QLatin1String(var));
    server->m_process.setProcessEnvironment(env);
    server->m_process.setProcessChannelMode(QProcess::MergedChannels);
    server->m_process.start(weston, {QStringLiteral("--backend=headless-backend.so"),
                                     QStringLiteral("--shell=fullscreen-shell.so"), QStringLiteral("--no-config"),
                                     QStringLiteral("--idle-time=0"), QStringLiteral("--socket=") + socketName});
    // The socket is there once weston takes connections; it answers them as soon as its loop runs.
    const QString socket = runtimeDir + QLatin1Char('/') + socketName;
    QDeadlineTimer deadline(kStartMs);
    while (!QFileInfo::exists(socket) && server->m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QThread::msleep(20);
    if (!QFileInfo::exists(socket))
        server->m_problem = QStringLiteral("weston did not start: ") + QString::fromLocal8Bit(server->m_process.readAll());
    else
        server->m_display = socketName;
    return server;
}

} // namespace glyfex::test
