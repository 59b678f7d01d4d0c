/*
 * Installs a Qt message handler that drops debug messages and hands the others to the handler it
 * replaced, or to stderr when there was none.
 */
#include "core/services/console_logs.h"

#include <QString>

#include <cstdio>

namespace ferrolyn {

namespace {

QtMessageHandler g_previous = nullptr;

void dropDebugLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    if (g_previous) {
        g_previous(type, context, message);
        return;
    }
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

QtMessageHandler silenceConsoleLogsOutsideDebug()
{
#ifdef QT_NO_DEBUG
    return silenceConsoleLogsOutsideDebug(false);
#else
    return silenceConsoleLogsOutsideDebug(true);
#endif
}

QtMessageHandler silenceConsoleLogsOutsideDebug(bool debugBuild)
{
    if (debugBuild)
        return nullptr;
    QtMessageHandler previous = qInstallMessageHandler(dropDebugLines);
    // On a second call the handler found is dropDebugLines itself; keeping it as g_previous would
    // make it call itself without end.
    if (previous != dropDebugLines)
        g_previous = previous;
    return previous;
}

} // namespace ferrolyn
