// Displays a test starts for the program: a virtual X server, a headless Wayland compositor, and a socket that takes connections and never answers (a hung server).
#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <thread>
#include <vector>

namespace glyfex::test {

// A Unix socket that takes every connection and never writes a byte: a hung X server or compositor,
// or a forwarded display whose far side is gone. name: a path, or "@name" for Linux's abstract
// namespace (which X clients try first, and which leaves no file behind).
class SilentSocket {
public:
    explicit SilentSocket(const QString &name);
    ~SilentSocket();
    SilentSocket(const SilentSocket &) = delete;
    SilentSocket &operator=(const SilentSocket &) = delete;

    // Why it does not listen (empty when it does).
    QString problem() const { return m_problem; }

    // A silent X display: the socket of the first display from 90 on that no server on this machine
    // uses; display() names it (":N").
    static std::unique_ptr<SilentSocket> xDisplay();
    QString display() const { return m_display; }

private:
    void acceptUntilStopped();

    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::vector<int> m_taken;
    std::thread m_thread;
    QString m_problem;
    QString m_display;
};

// A server the program really talks to, started for one test and ended with it.
class DisplayServer {
public:
    DisplayServer() = default;
    ~DisplayServer();
    DisplayServer(const DisplayServer &) = delete;
    DisplayServer &operator=(const DisplayServer &) = delete;

    // Empty when it runs; otherwise why not (a tool that is missing: scripts/setup.sh installs it).
    QString problem() const { return m_problem; }

    // Xvfb on a free display of its own choosing, 1366 x 768; display() is its ":N".
    static std::unique_ptr<DisplayServer> virtualScreen();
    // Weston without any output device, listening as runtimeDir/socketName (runtimeDir: mode 0700).
    static std::unique_ptr<DisplayServer> headlessCompositor(const QString &runtimeDir, const QString &socketName);

    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
    QString m_problem;
};

} // namespace glyfex::test
