#pragma once

// Where the files of an admin environment's uploads go. PROD, and a sandbox
// served by the main backend, use the app's own storage under the signed-in
// session. A direct sandbox on a backend of its own uses that backend's
// storage with the sandbox's publishable key and the sandbox session's
// bearer, so its videos, captions and screenshots never land in production.

#include "core/network/interceptors/header_interceptors.h"
#include "core/providers/provider.h"
#include "core/services/file_storage_resumable_upload.h"
#include "core/services/file_storage_upload_service.h"
#include "features/admin/frame/admin_environment.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn {

class AdminEnvironmentStorage {
public:
    // The app's own storage.
    AdminEnvironmentStorage() = default;

    // The storage of `env`; `sandboxBearer` is asked at upload time.
    static AdminEnvironmentStorage of(ExternalApiKeyEnvironment env, bool sandboxDirect, AsyncTextSource sandboxBearer);
    // The same with the app's sandbox session.
    static AdminEnvironmentStorage of(ProviderContainer& container, ExternalApiKeyEnvironment env);

    // True when the files go to the sandbox backend's own storage.
    bool isSandboxBackend() const { return m_sandbox.has_value(); }
    // The storage base URL of the sandbox backend ("<project>/storage/v1"); empty for the app's.
    QString sandboxStorageUrl() const;

    // A tus upload of `stream`; the object's public URL.
    QCoro::Task<QString> uploadResumable(QString bucket, QString contentType, qint64 total, QString objectPath,
                                         ResumableUploadService::Progress progress, ByteBlockStream& stream) const;
    // One-request upload under folders/[prefix-]uuid[.ext].
    QCoro::Task<UploadedFileResult> uploadFile(QString bucket, QByteArray bytes, QStringList folders, QString fileName,
                                               std::optional<QString> contentType,
                                               std::optional<QString> prefix) const;

private:
    struct Sandbox {
        QString projectUrl;
        QString apiKey;
        AsyncTextSource bearer;
    };
    QCoro::Task<QString> sandboxBearer() const;

    std::optional<Sandbox> m_sandbox;
};

} // namespace ferrolyn
