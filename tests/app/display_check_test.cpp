// Which window platforms the display check tries and what it finds, on real servers (Xvfb, a headless weston) and on sockets that take a connection and never answer.
#include "app/display_check.h"

#include "support/display_servers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace glyfex::app {
namespace {

using test::DisplayServer;
using test::SilentSocket;

struct Row {
    const char *name;
    DisplayRequest request;
    bool reachable;
    const char *says = ""; // a part of the reason when not
};

TEST(DisplayCheck, TriesThePlatformsQtTriesInItsOrder)
{
    qunsetenv("WAYLAND_SOCKET");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.path();
    const auto compositor = DisplayServer::headlessCompositor(runtime, QStringLiteral("wayland-0"));
    if (!compositor->problem().isEmpty())
        GTEST_SKIP() << compositor->problem().toStdString();
    const auto screen = DisplayServer::virtualScreen();
    if (!screen->problem().isEmpty())
        GTEST_SKIP() << screen->problem().toStdString();
    // A hung compositor and a hung X server: each takes the connection and says nothing.
    SilentSocket hungCompositor(dir.filePath(QStringLiteral("wayland-1")));
    ASSERT_TRUE(hungCompositor.problem().isEmpty()) << hungCompositor.problem().toStdString();
    const auto hungX = SilentSocket::xDisplay();
    ASSERT_TRUE(hungX->problem().isEmpty()) << hungX->problem().toStdString();

    const auto request = [&](QString platform, std::optional<QString> x, std::optional<QString> wayland,
                             QString session = {}) {
        return DisplayRequest{std::move(platform), std::move(x), std::move(wayland), runtime, std::move(session)};
    };
    const Row rows[] = {
        {"OffscreenNeedsNoDisplay", request(QStringLiteral("offscreen"), std::nullopt, std::nullopt), true},
        {"OptionsAfterThePlatformName", request(QStringLiteral("minimal:enable_fonts"), std::nullopt, std::nullopt), true},
        {"AListFallsBackToAPlatformWithoutDisplay",
         request(QStringLiteral("wayland;offscreen"), std::nullopt, QStringLiteral("wayland-9")), true},
        {"XChosenWithoutDisplay", request(QStringLiteral("xcb"), std::nullopt, QStringLiteral("wayland-0")), false,
         "DISPLAY is not set"},
        {"XDisplayAnswers", request({}, screen->display(), std::nullopt), true},
        {"XChosenAndAnswering", request(QStringLiteral("xcb"), screen->display(), std::nullopt), true},
        {"XDisplayHung", request({}, hungX->display(), std::nullopt), false, "does not answer: no answer within"},
        {"WaylandSocketAnswers", request({}, std::nullopt, QStringLiteral("wayland-0")), true},
        {"WaylandSocketByItsPath", request({}, std::nullopt, dir.filePath(QStringLiteral("wayland-0"))), true},
        {"WaylandSessionFindsTheFirstSocket", request({}, std::nullopt, std::nullopt, QStringLiteral("wayland")), true},
        {"WaylandSocketHung", request({}, std::nullopt, QStringLiteral("wayland-1")), false,
         "wayland-1 does not answer at"},
        // Qt passes over a compositor that is not there for X, but would wait on a hung one for ever.
        {"MissingWaylandFallsBackToX", request({}, screen->display(), QStringLiteral("wayland-9")), true},
        {"HungWaylandIsNotPassedOver", request({}, screen->display(), QStringLiteral("wayland-1")), false,
         "wayland-1 does not answer at"},
        {"WaylandSocketMissing", request({}, std::nullopt, QStringLiteral("wayland-9")), false,
         "wayland-9 does not answer at"},
        {"WaylandChosenWithoutSocketFolder",
         DisplayRequest{QStringLiteral("wayland"), std::nullopt, QStringLiteral("wayland-0"), {}, {}}, false,
         "XDG_RUNTIME_DIR is not set"},
        // Without a Wayland display or session only X is tried, though wayland-0 answers.
        {"XOnlyOutsideAWaylandSession", request({}, QString(), std::nullopt), false, "DISPLAY is empty"},
        {"BothSaidWhenNeitherAnswers", request({}, QString(), QStringLiteral("wayland-9")), false,
         "No such file or directory, and DISPLAY is empty"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::optional<QString> problem = unreachableDisplay(r.request);
        EXPECT_EQ(!problem, r.reachable) << (problem ? problem->toStdString() : "reachable");
        if (problem) {
            EXPECT_TRUE(problem->contains(QLatin1String(r.says))) << problem->toStdString();
        }
    }
}

} // namespace
} // namespace glyfex::app
