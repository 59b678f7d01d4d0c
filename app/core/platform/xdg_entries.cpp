#include "core/platform/xdg_entries.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ferrolyn {

namespace {

QString xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QFileInfo(value).isAbsolute())
        return QDir::cleanPath(value);
    return QDir(QDir::homePath()).filePath(QString::fromLatin1(fallbackUnderHome));
}

// Escapes of a desktop entry's string values (\s, \n, \t, \r, \\).
QString escapedValue(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

QString xdgConfigHome()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

QString xdgDataHome()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

QString desktopEntryFileName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        const bool keep = (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char('.');
        out += keep ? c : QLatin1Char('-');
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    if (out.isEmpty())
        out = QStringLiteral("app");
    return out + QStringLiteral(".desktop");
}

QString desktopExecQuoted(const QString& executablePath)
{
    // Inside double quotes the characters ", `, $ and \ take a backslash; the
    // value's own escaping then doubles each backslash.
    QString quoted;
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString desktopEntryText(const DesktopEntry& entry)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + escapedValue(entry.name) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + escapedValue(entry.exec) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    if (entry.noDisplay)
        text += QStringLiteral("NoDisplay=true\n");
    if (!entry.mimeTypes.isEmpty())
        text += QStringLiteral("MimeType=") + entry.mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    return text;
}

bool writeDesktopEntry(const QString& path, const DesktopEntry& entry)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(desktopEntryText(entry).toUtf8());
    return file.commit();
}

QString autostartEntryPath(const QString& name)
{
    return QDir(xdgConfigHome()).filePath(QStringLiteral("autostart/") + desktopEntryFileName(name));
}

QString applicationEntryPath(const QString& name)
{
    return QDir(xdgDataHome()).filePath(QStringLiteral("applications/") + desktopEntryFileName(name));
}

} // namespace ferrolyn
