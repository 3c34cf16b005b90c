// The close that SIGTERM or SIGINT starts in the program with its windows: kept until the main window is up, never held by a message that only informs.
#include "app/signal_close.h"

#include "app/app.h"
#include "app/command_line_prompt.h"
#include "ripping/ui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace glyfex::app {

SignalClose::SignalClose(App &app) : m_app(app), m_shown(app.prompt())
{
    m_app.setPrompt(this);
    if (QWidget *main = m_app.mainWindow())
        main->installEventFilter(this); // after the run's filter, so this one sees the close first
}

SignalClose::~SignalClose()
{
    if (QWidget *main = m_app.mainWindow())
        main->removeEventFilter(this);
    m_app.setPrompt(&m_shown);
}

void SignalClose::request(int)
{
    m_requested = true;
    // Messages with OK only that are up now wait for nobody: said on stderr and closed, the code that
    // showed them goes on as after OK.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->isVisible() || box->standardButtons() != QMessageBox::Ok)
            continue;
        CommandLinePrompt::say(box->text(), box->icon() == QMessageBox::Warning);
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
    }
    // A close under way (the user's, waiting on a question) is the signal's close from now on; before
    // the main window is up the signal waits for it.
    if (m_inClose || !m_windowUp)
        return;
    QTimer::singleShot(0, this, &SignalClose::closeMainWindow);
}

void SignalClose::windowShown()
{
    m_windowUp = true;
    if (m_requested)
        QTimer::singleShot(0, this, &SignalClose::closeMainWindow);
}

void SignalClose::closeMainWindow()
{
    if (QWidget *main = m_app.mainWindow())
        main->close();
}

bool SignalClose::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_app.mainWindow() || event->type() != QEvent::Close || m_inClose)
        return QObject::eventFilter(watched, event);
    // The close is handled here, through the other filters and the window, so that its outcome is known:
    // a close refused by a question (not one put off until a running pass returns) ends the signal's.
    QPointer<QObject> main = watched;
    m_inClose = true;
    QCoreApplication::sendEvent(watched, event);
    m_inClose = false;
    if (main && !event->isAccepted() && !m_app.mainWindow()->closePending())
        m_requested = false;
    return true;
}

void SignalClose::warn(const QString &text)
{
    if (m_requested)
        CommandLinePrompt::say(text, true);
    else
        m_shown.warn(text);
}

void SignalClose::error(const QString &text)
{
    if (m_requested)
        CommandLinePrompt::say(text, false);
    else
        m_shown.error(text);
}

void SignalClose::inform(const QString &text)
{
    if (m_requested)
        CommandLinePrompt::say(text, false);
    else
        m_shown.inform(text);
}

core::Answer SignalClose::confirm(const QString &text)
{
    return m_shown.confirm(text);
}

core::Answer SignalClose::ask(const QString &text)
{
    return m_shown.ask(text);
}

core::Answer SignalClose::confirmYesNo(const QString &text)
{
    return m_shown.confirmYesNo(text);
}

core::Answer SignalClose::askIgnore(const QString &text)
{
    return m_shown.askIgnore(text);
}

} // namespace glyfex::app
