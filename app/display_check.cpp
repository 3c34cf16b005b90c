// Tries the X and Wayland connections the way Qt's platforms would, with a deadline, so that a display that is gone or hung is said in one line.
#include "app/display_check.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace glyfex::app {

namespace {

// How long a display has to answer the first request of a connection before it counts as gone: time
// enough for one forwarded over a slow link, short enough that a start on a hung one ends promptly.
constexpr int kAnswerSeconds = 4;

enum class Reply { Answered, Refused, Silent };

// Waits until fd can be read or the time to answer is up; false when it is up.
bool readableInTime(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, int(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// xcb_connect has no deadline of its own: a server that takes the connection and then says nothing (a
// hung one, a forwarded display whose far side is gone) holds it for ever. It runs in a child process
// that says how it went, and is killed when the time to answer is up.
Reply connectsInTime(const std::function<bool()> &connects)
{
    int verdict[2];
    if (::pipe2(verdict, O_CLOEXEC) != 0)
        return connects() ? Reply::Answered : Reply::Refused;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(verdict[0]);
        ::close(verdict[1]);
        return connects() ? Reply::Answered : Reply::Refused;
    }
    if (child == 0) {
        ::close(verdict[0]);
        const char answered = connects() ? 1 : 0;
        [[maybe_unused]] const ssize_t written = ::write(verdict[1], &answered, 1);
        ::_exit(0);
    }
    ::close(verdict[1]);
    char answered = 0;
    const bool inTime = readableInTime(verdict[0]);
    const bool said = inTime && ::read(verdict[0], &answered, 1) == 1;
    ::close(verdict[0]);
    if (!inTime)
        ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return !inTime ? Reply::Silent : said && answered ? Reply::Answered : Reply::Refused;
}

QString silence()
{
    return QStringLiteral("no answer within %1 s").arg(kAnswerSeconds);
}

// Why a display cannot be used. Qt passes over a platform whose display is not there, but waits for ever
// on one that took the connection and stays silent: no platform after a silent one is tried.
struct Problem {
    Problem(QString why, bool silentDisplay = false) : text(std::move(why)), silent(silentDisplay) {}
    QString text;
    bool silent;
};

// The reason an X display cannot be used, or nothing when a connection to it opens. libxcb is looked
// up at run time: it is what Qt's X platform connects through, and a machine without it has no X
// platform either.
std::optional<Problem> xProblem(const std::optional<QString> &display)
{
    if (!display)
        return QStringLiteral("DISPLAY is not set");
    if (display->isEmpty())
        return QStringLiteral("DISPLAY is empty");
    void *xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return QStringLiteral("the X display %1 cannot be reached: libxcb.so.1 is not installed").arg(*display);
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    std::optional<Problem> problem;
    if (!connect || !hasError || !disconnect) {
        problem = QStringLiteral("the X display %1 cannot be reached: libxcb.so.1 lacks xcb_connect").arg(*display);
    } else {
        const QByteArray name = display->toLocal8Bit();
        const Reply reply = connectsInTime([&] {
            void *connection = connect(name.constData(), nullptr);
            // xcb_connect never answers null: a failed connection is an object in an error state.
            const bool opened = connection && hasError(connection) == 0;
            if (connection)
                disconnect(connection);
            return opened;
        });
        if (reply == Reply::Refused)
            problem = QStringLiteral("the X display %1 does not answer").arg(*display);
        else if (reply == Reply::Silent)
            problem = Problem(QStringLiteral("the X display %1 does not answer: %2").arg(*display, silence()), true);
    }
    dlclose(xcb);
    return problem;
}

// The reason a Wayland display cannot be used, or nothing when its socket takes a connection.
std::optional<Problem> waylandProblem(const DisplayRequest &r)
{
    // A compositor that starts the program may hand it a connected socket instead of a name.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return std::nullopt;
    const QString name = r.waylandDisplay && !r.waylandDisplay->isEmpty() ? *r.waylandDisplay : QStringLiteral("wayland-0");
    QString path = name;
    if (!name.startsWith(QLatin1Char('/'))) {
        if (r.runtimeDir.isEmpty())
            return QStringLiteral("the Wayland display %1 has no socket folder: XDG_RUNTIME_DIR is not set").arg(name);
        path = r.runtimeDir + QLatin1Char('/') + name;
    }
    const QByteArray bytes = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(bytes.size()) >= sizeof address.sun_path)
        return QStringLiteral("the Wayland display %1 does not answer: its socket's path is too long").arg(name);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    const auto failed = [&](const QString &why) {
        return QStringLiteral("the Wayland display %1 does not answer at %2: %3").arg(name, path, why);
    };
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    // Taking the connection is not enough: a compositor that is hung takes it and says nothing. The
    // first request of the wire protocol, wl_display (object 1) sync (opcode 0, 12 bytes) making the
    // callback object 2, is answered at once by any compositor that works.
    const uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
    std::optional<Problem> problem;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        // A socket whose queue of connections is full belongs to a compositor that takes none: silent.
        problem = Problem(failed(QString::fromLocal8Bit(std::strerror(errno))), errno == EAGAIN);
    } else if (::send(fd, sync, sizeof sync, MSG_NOSIGNAL) != ssize_t(sizeof sync)) {
        problem = failed(QString::fromLocal8Bit(std::strerror(errno)));
    } else if (!readableInTime(fd)) {
        problem = Problem(failed(silence()), true);
    } else {
        char reply[32];
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        if (got == 0)
            problem = failed(QStringLiteral("it closed the connection"));
        else if (got < 0)
            problem = failed(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::close(fd);
    return problem;
}

// The platforms Qt tries: the one asked for (a list separated by ";", each with options after ":"),
// else X, and Wayland too where a Wayland display is named or the session is a Wayland one.
QStringList platformsTried(const DisplayRequest &r)
{
    QStringList tried;
    if (!r.platform.isEmpty()) {
        for (const QString &entry : r.platform.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            tried.append(entry.section(QLatin1Char(':'), 0, 0));
        return tried;
    }
    if (r.waylandDisplay.has_value() || r.sessionType == QLatin1String("wayland"))
        tried.append(QStringLiteral("wayland"));
    tried.append(QStringLiteral("xcb"));
    return tried;
}

std::optional<QString> environmentValue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

} // namespace

DisplayRequest DisplayRequest::fromEnvironment()
{
    DisplayRequest r;
    r.platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    r.xDisplay = environmentValue("DISPLAY");
    r.waylandDisplay = environmentValue("WAYLAND_DISPLAY");
    r.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    r.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    return r;
}

std::optional<QString> unreachableDisplay(const DisplayRequest &request)
{
    QStringList problems;
    for (const QString &platform : platformsTried(request)) {
        std::optional<Problem> problem;
        if (platform == QLatin1String("xcb"))
            problem = xProblem(request.xDisplay);
        else if (platform.startsWith(QLatin1String("wayland")))
            problem = waylandProblem(request);
        else
            return std::nullopt; // offscreen, minimal, vnc, a framebuffer: nothing to connect to first
        if (!problem)
            return std::nullopt;
        if (!problems.contains(problem->text))
            problems.append(problem->text);
        if (problem->silent)
            break;
    }
    if (problems.isEmpty())
        return std::nullopt;
    return problems.join(QStringLiteral(", and "));
}

} // namespace glyfex::app
