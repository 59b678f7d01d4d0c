/*
 * Works out where the older app of one client may be installed and recognises its traces. The
 * build's setting becomes a table, the table and the environment give candidate folder names, and
 * a folder made from such a name is tested on disk for a live install. For shortcuts, the folder
 * path is first brought into prefix form and then searched for in the raw bytes of the file.
 */
#include "features/legacy_app_removal/legacy_app_install.h"

#include "core/config/build_settings.h"

#include <QDir>
#include <QFileInfo>

namespace ferrolyn {

QMap<QString, QString> parseLegacyFolderTable(const QString& setting)
{
    QMap<QString, QString> table;
    for (const QString& pair : setting.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // Covers a missing "=" (-1) and a missing client ("=stem" gives 0).
        if (eq <= 0)
            continue;
        const QString client = pair.left(eq).trimmed();
        const QString stem = pair.mid(eq + 1).trimmed();
        // A stem is one folder name: no separators, no parent references.
        if (client.isEmpty() || stem.isEmpty() || stem.contains(QLatin1Char('/')) || stem.contains(QLatin1Char('\\')) ||
            stem.startsWith(QLatin1Char('.')))
            continue;
        // When a client appears twice, the later valid pair replaces the earlier one.
        table.insert(client, stem);
    }
    return table;
}

QMap<QString, QString> legacyInstallFolderNames()
{
#ifdef Q_OS_WIN
    return parseLegacyFolderTable(BuildSettings::current().legacyInstallFolders);
#else
    return {};
#endif
}

QStringList installFolderNamesFor(const QMap<QString, QString>& table, const QString& clientId, AppEnv env)
{
    const auto row = table.constFind(clientId);
    if (row == table.constEnd())
        return {};
    // Added after the replacement, so the "-" before the environment name stays in both spellings.
    // In production, "acme_app" gives "acme-app" and "acme_app", while "acme" gives a single name.
    const QString suffix = env == AppEnv::production ? QString() : QLatin1Char('-') + appEnvName(env);
    QStringList names;
    for (const QString& name : {QString(*row).replace(QLatin1Char('_'), QLatin1Char('-')) + suffix,
                                QString(*row).replace(QLatin1Char('-'), QLatin1Char('_')) + suffix}) {
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

bool isLiveInstall(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists() || !QFileInfo(dir.filePath(QStringLiteral("Update.exe"))).isFile() ||
        QFileInfo::exists(dir.filePath(QStringLiteral(".dead"))))
        return false;
    const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : subfolders) {
        if (name.startsWith(QLatin1String("app-")))
            return true;
    }
    return false;
}

QString folderSeparator(const QString& folder)
{
    return folder.contains(QLatin1Char('\\')) ? QStringLiteral("\\") : QStringLiteral("/");
}

// The closing separator keeps sibling folders apart: "C:\Apps\foo\" does not match a path in
// "C:\Apps\foo-dev".
QString folderPrefix(const QString& folder)
{
    QString trimmed = folder;
    while (trimmed.endsWith(QLatin1Char('\\')) || trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed + folderSeparator(folder);
}

bool shortcutPointsInto(const QByteArray& bytes, const QString& prefix)
{
    // An empty prefix is contained in any byte string and would match every shortcut.
    if (prefix.isEmpty())
        return false;
    QByteArray lowered = bytes;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    QString lowPrefix = prefix;
    bool ascii = true;
    for (QChar& c : lowPrefix) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
        if (c.unicode() >= 128)
            ascii = false;
    }
    QByteArray wide;
    wide.reserve(lowPrefix.size() * 2);
    // Low byte first: "c:\" becomes 63 00 3A 00 5C 00.
    for (QChar c : lowPrefix) {
        wide.append(static_cast<char>(c.unicode() & 0xff));
        wide.append(static_cast<char>(c.unicode() >> 8));
    }
    if (lowered.contains(wide))
        return true;
    return ascii && lowered.contains(lowPrefix.toLatin1());
}

} // namespace ferrolyn
