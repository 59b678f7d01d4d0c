/*
 * Takes over Qt's process-wide message handler while a capture object exists. The handler is a
 * static function with no object of its own, so it finds the capture through a file-level pointer,
 * and a mutex guards the collected lines because messages can come from other threads.
 */
#include "support/log_capture.h"

#include <QLoggingCategory>

namespace ferrolyn::test {

namespace {
LogCapture* g_active = nullptr;
}

LogCapture::LogCapture()
{
    QLoggingCategory::setFilterRules(QStringLiteral("ferrolyn.*=true"));
    g_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_active = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (!g_active)
        return;
    QMutexLocker lock(&g_active->m_mutex);
    g_active->m_lines.push_back(message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool LogCapture::contains(const QString& fragment) const
{
    return count(fragment) > 0;
}

int LogCapture::count(const QString& fragment) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    // A line counts once, however often the fragment occurs in it.
    for (const auto& line : m_lines)
        n += line.contains(fragment) ? 1 : 0;
    return n;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

} // namespace ferrolyn::test
