/*
 * Builds the address of a patch's notes file, fetches it and returns the text only if the file
 * names the patch asked for. The base address and release version are fixed at construction; the
 * release goes into the path and is compared again with what the file says. An exception from the
 * request or the reading is logged and becomes none, so missing notes look the same to the caller
 * whatever the cause.
 */
#include "features/app_update/services/patch_notes_service.h"

#include "core/logging/logging.h"
#include "core/services/package_info.h"
#include "features/app_update/app_update_log.h"
#include "features/app_update/models/patch_notes.h"

namespace ferrolyn {

PatchNotesService::PatchNotesService(HttpClient http, QString baseUrl, QString releaseVersion)
    : m_http(std::move(http)), m_base(std::move(baseUrl)), m_release(std::move(releaseVersion))
{
    // noteUrl adds its own slash after the base, so one at the end would be doubled.
    if (m_base.endsWith(QLatin1Char('/')))
        m_base.chop(1);
}

QString PatchNotesService::pathVersion(const QString& releaseVersion)
{
    // Only this copy changes; m_release keeps its "+", the form that fetch compares with the
    // file's release_version.
    QString path = releaseVersion;
    const qsizetype plus = path.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        path[plus] = QLatin1Char('-');
    return path;
}

QString PatchNotesService::installedReleaseVersion()
{
    const std::optional<PackageInfo> info = installedPackageInfo();
    if (!info || info->version.isEmpty())
        return QString();
    return info->version + QLatin1Char('+') + info->buildNumber;
}

QString PatchNotesService::noteUrl(const QString& clientId, int patchNumber, const QString& releaseVersion) const
{
    return m_base + QLatin1Char('/') + clientId + QStringLiteral("/patch-notes/") + pathVersion(releaseVersion) +
           QLatin1Char('/') + QString::number(patchNumber) + QStringLiteral(".json");
}

QCoro::Task<std::optional<QString>> PatchNotesService::fetch(QString clientId, int patchNumber)
{
    // An empty client id would leave an empty path segment, so no request is made.
    if (clientId.isEmpty() || m_base.isEmpty())
        co_return std::nullopt;
    const QString url = noteUrl(clientId, patchNumber, m_release);
    try {
        RequestOptions request;
        request.responseType = ResponseType::Bytes;
        HttpResponse response;
        try {
            response = co_await m_http.get(url, request);
        } catch (const HttpFailure& failure) {
            // A failure that carries a response means the server answered, so it goes on to the
            // status test below; one without goes to the outer handler and is logged as a failed
            // fetch.
            if (!failure.response)
                throw;
            response = *failure.response;
        }
        if (response.statusCode >= 400) {
            qCInfo(lcAppUpdate).noquote() << "[patch-notes]" << response.statusCode << "for" << url;
            co_return std::nullopt;
        }
        const std::optional<PatchNotes> notes = PatchNotes::tryParse(response.raw);
        if (!notes)
            co_return std::nullopt;
        // A file for patch 3 is refused when patch 4 was asked for. A file that names no release
        // is accepted on the patch number alone.
        if (notes->patchNumber == patchNumber && (notes->releaseVersion.isEmpty() || notes->releaseVersion == m_release))
            co_return notes->notes;
        qCInfo(lcAppUpdate).noquote() << QStringLiteral("[patch-notes] stale: file is %1 patch %2, expected %3 patch %4")
                                             .arg(notes->releaseVersion)
                                             .arg(notes->patchNumber)
                                             .arg(m_release)
                                             .arg(patchNumber);
        co_return std::nullopt;
    } catch (...) {
        qCInfo(lcAppUpdate).noquote() << "[patch-notes] fetch failed:" << describeException(std::current_exception());
        co_return std::nullopt;
    }
}

} // namespace ferrolyn
