// The close that SIGTERM or SIGINT starts in the program with its windows: kept until the main window is up, never held by a message that only informs.
#pragma once

#include "core/user_prompt.h"

#include <QObject>

namespace glyfex::app {

class App;

// A stop signal closes the main window the way its close button does: the matrix and unsaved-text
// questions are asked, and their Cancel or No keeps the program running. A signal that comes before the
// main window is up (while a start-up warning is shown) is kept and acted on once the window is shown.
// From the signal until its close is done or refused, nobody may be there to press OK: a message with
// OK only (one already shown, or one the close brings up, such as a refused settings save) is said on
// stderr instead, and the close goes on.
//
// It stands between the application and the prompt it had (the message boxes) for the program's life.
class SignalClose : public QObject, public core::UserPrompt {
    Q_OBJECT
public:
    // Made after app.createWindows(): it watches the main window's close.
    explicit SignalClose(App &app);
    ~SignalClose() override;
    SignalClose(const SignalClose &) = delete;
    SignalClose &operator=(const SignalClose &) = delete;

    // A stop signal has come (called on the event loop).
    void request(int signal);
    // The main window is shown: a signal kept until now closes it.
    void windowShown();
    // A signal's close is under way: from the signal until its close is refused (or the program ends).
    bool closing() const { return m_requested; }

    void warn(const QString &text) override;
    void error(const QString &text) override;
    void inform(const QString &text) override;
    core::Answer confirm(const QString &text) override;
    core::Answer ask(const QString &text) override;
    core::Answer confirmYesNo(const QString &text) override;
    core::Answer askIgnore(const QString &text) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeMainWindow();

    App &m_app;
    core::UserPrompt &m_shown; // the prompt the application had: message boxes
    bool m_requested = false;
    bool m_windowUp = false;
    bool m_inClose = false; // the main window's close event is being handled
};

} // namespace glyfex::app
