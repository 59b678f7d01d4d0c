/*
 * Keeps a desktop entry on disk that ties the scheme to this executable and asks xdg-mime to make
 * it the default. registerUrlScheme takes the target from the running application and hands it to
 * registerUrlSchemeHandler, which compares the wanted bytes with the file before it writes. The
 * outcome speaks for the entry alone: an xdg-mime that is absent or won't start is still
 * `registered`.
 */
#include "features/deep_linking/url_scheme.h"

#include "core/navigation/deep_link_scheme.h"
#include "core/platform/xdg_entries.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcUrlScheme, "ferrolyn.deeplink")

namespace ferrolyn {

UrlSchemeOutcome registerUrlSchemeHandler(const UrlSchemeTarget& target)
{
    const QString path = applicationEntryPath(target.scheme);
    DesktopEntry entry;
    entry.name = target.displayName;
    entry.exec = desktopExecQuoted(target.executablePath) + QStringLiteral(" %u");
    entry.mimeTypes = {QStringLiteral("x-scheme-handler/") + target.scheme};
    entry.noDisplay = true;
    // Rendered before the file is read, so that a moved executable or a changed display name shows
    // up as a difference.
    const QByteArray wanted = desktopEntryText(entry).toUtf8();

    QFile current(path);
    // A file that is missing or can't be opened counts as different and goes on to the write.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == wanted)
        return UrlSchemeOutcome::unchanged;
    current.close();

    if (!writeDesktopEntry(path, entry)) {
        qCWarning(lcUrlScheme).noquote() << "[deeplink] Linux scheme registration failed: cannot write" << path;
        return UrlSchemeOutcome::failed;
    }
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        // xdg-mime takes the entry's file name, not its full path.
        const QStringList arguments{QStringLiteral("default"), QFileInfo(path).fileName(),
                                    QStringLiteral("x-scheme-handler/") + target.scheme};
        if (!QProcess::startDetached(xdgMime, arguments))
            qCWarning(lcUrlScheme).noquote() << "[deeplink] xdg-mime could not be started";
    }
    qCInfo(lcUrlScheme).noquote() << "[deeplink] registered Linux scheme " + target.scheme + ":// -> "
            + target.executablePath;
    return UrlSchemeOutcome::registered;
}

bool isHeadlessTestHost()
{
    if (qEnvironmentVariable("FERROLYN_HEADLESS_TEST") == QLatin1String("true"))
        return true;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().startsWith(QLatin1String("tst_"));
}

void registerUrlScheme(AppEnv env)
{
    if (isHeadlessTestHost())
        return;
    const QString name = QCoreApplication::applicationName();
    // A blank application name would leave the entry without a readable name, hence the fallback.
    registerUrlSchemeHandler({schemeForEnv(env), QCoreApplication::applicationFilePath(),
                              name.trimmed().isEmpty() ? QStringLiteral("MARDEX") : name});
}

} // namespace ferrolyn
