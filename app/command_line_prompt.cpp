// Turns the questions of an unattended job into stderr lines and fixed answers.
#include "app/command_line_prompt.h"

#include <QRegularExpression>

#include <cstdio>

namespace glyfex::app {

QString CommandLinePrompt::oneLine(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return text.trimmed().replace(breaks, QStringLiteral(" "));
}

void CommandLinePrompt::say(const QString &text, bool warning)
{
    std::fprintf(stderr, "glyfex: %s%s\n", warning ? "warning: " : "", oneLine(text).toLocal8Bit().constData());
}

void CommandLinePrompt::warn(const QString &text)
{
    say(text, true);
}

void CommandLinePrompt::error(const QString &text)
{
    if (m_onError)
        m_onError(oneLine(text));
}

} // namespace glyfex::app
