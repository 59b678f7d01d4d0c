#pragma once

// Fetches the release notes of a code-push patch:
// {base}/<client>/patch-notes/<version>-<build>/<patch>.json.

#include "core/network/http_client.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ferrolyn {

class PatchNotesService {
public:
    // `baseUrl` empty: there are never notes. `releaseVersion` "1.4.0+27".
    PatchNotesService(HttpClient http, QString baseUrl, QString releaseVersion);

    // The notes text of that patch, or none (logged) when missing, malformed or stale.
    QCoro::Task<std::optional<QString>> fetch(QString clientId, int patchNumber);
    QString noteUrl(const QString& clientId, int patchNumber, const QString& releaseVersion) const;
    const QString& releaseVersion() const { return m_release; }

    // The first "+" of the release version replaced by "-".
    static QString pathVersion(const QString& releaseVersion);
    // The installed package's "version+build"; empty without a version.
    static QString installedReleaseVersion();

private:
    HttpClient m_http;
    QString m_base;
    QString m_release;
};

} // namespace ferrolyn
