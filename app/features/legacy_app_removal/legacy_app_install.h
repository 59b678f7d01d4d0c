#pragma once

// Where the older per-client app lives: the build's folder table, the folder
// names of one client, the liveness test of an install folder and the test
// whether a shortcut file points into it.

#include "core/config/client_config.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ferrolyn {

// "client=stem;client=stem" -> client id -> stem; malformed pairs are skipped.
QMap<QString, QString> parseLegacyFolderTable(const QString& setting);

// The table of this build; empty on every platform but Windows.
QMap<QString, QString> legacyInstallFolderNames();

// The stem with "_" made "-", then with "-" made "_", each with the
// environment suffix ("-" + the env's name outside production); duplicates
// collapse. Empty for a client without a row.
QStringList installFolderNamesFor(const QMap<QString, QString>& table, const QString& clientId, AppEnv env);

// The folder holds "Update.exe" and an "app-" subfolder and no ".dead".
bool isLiveInstall(const QString& folder);

// The folder path without trailing separators plus one separator ("\" when
// the path contains one, else "/").
QString folderPrefix(const QString& folder);
QString folderSeparator(const QString& folder);

// Whether the shortcut's bytes mention `prefix` (A-Z folded only), as UTF-16LE
// or, for an ASCII prefix, one byte per character.
bool shortcutPointsInto(const QByteArray& bytes, const QString& prefix);

} // namespace ferrolyn
