/*
 * Decides where an admin upload goes and carries it out. Both of() factories settle the target
 * once: m_sandbox is filled only for a direct sandbox on a separate backend, and an empty
 * m_sandbox means the app's own storage. Each upload method branches on it first; the sandbox
 * branch gets a bearer through sandboxBearer, then builds its own transport for that one upload.
 * Project URL and key are fixed at creation, while the token is asked for at each upload.
 */
#include "features/admin/frame/admin_environment_storage.h"

#include "core/config/runtime_client.h"
#include "core/network/service_config.h"
#include "core/supabase/supabase_http.h"
#include "core/supabase/supabase_storage.h"

#include "core/logging/logging.h"

#include <QPointer>
#include <QUrl>

#include <memory>

namespace ferrolyn {

AdminEnvironmentStorage AdminEnvironmentStorage::of(ExternalApiKeyEnvironment env, bool sandboxDirect,
                                                    AsyncTextSource sandboxBearer)
{
    AdminEnvironmentStorage storage;
    // Like the REST client: only a direct sandbox on a separate backend has storage of its own.
    if (env != ExternalApiKeyEnvironment::sandbox || !sandboxDirect || !ServiceConfig::sandboxIsSeparateBackend())
        return storage;
    const QString project = adminSandboxProjectUrl();
    if (project.isEmpty())
        return storage;
    storage.m_sandbox = Sandbox{project, ServiceConfig::settings().sandboxPublishableKey, std::move(sandboxBearer)};
    return storage;
}

AdminEnvironmentStorage AdminEnvironmentStorage::of(ProviderContainer& container, ExternalApiKeyEnvironment env)
{
    // The direct setting is read here once, so a storage object already made does not follow a
    // later config change.
    const bool direct = adminSandboxDirect(container.read(clientConfigProvider).state());
    // Read at upload time: the session may be rebuilt while the storage is kept.
    const QPointer<ProviderContainer> c = &container;
    AsyncTextSource bearer = [c]() -> QCoro::Task<QString> {
        // The QPointer turns null when the container is destroyed. As this is a coroutine, the
        // exception reaches the caller at its co_await, where sandboxBearer catches it.
        if (!c)
            throw std::runtime_error("the app was rebuilt");
        co_return co_await c->read(sandboxAdminSessionProvider).accessToken();
    };
    return of(env, direct, std::move(bearer));
}

QString AdminEnvironmentStorage::sandboxStorageUrl() const
{
    return m_sandbox ? m_sandbox->projectUrl + QStringLiteral("/storage/v1") : QString();
}

// Gives a non-empty token or throws. The object must stay alive until the task ends, because the
// source being awaited belongs to m_sandbox.
QCoro::Task<QString> AdminEnvironmentStorage::sandboxBearer() const
{
    QString token;
    std::exception_ptr failed;
    try {
        if (m_sandbox && m_sandbox->bearer)
            token = co_await m_sandbox->bearer();
    } catch (...) {
        failed = std::current_exception();
    }
    // A throwing source, a missing source and an empty token all end here: the log gets the cause,
    // the caller one fixed message.
    if (failed || token.isEmpty()) {
        qCWarning(lcApp).noquote() << "[ADMIN] sandbox storage without a session:"
                                   << (failed ? describeException(failed) : QStringLiteral("empty token"));
        throw std::runtime_error("No sandbox session. Sign in again and retry.");
    }
    co_return token;
}

// `stream` is held by reference, so the caller keeps it alive until the task has finished.
QCoro::Task<QString> AdminEnvironmentStorage::uploadResumable(QString bucket, QString contentType, qint64 total,
                                                              QString objectPath,
                                                              ResumableUploadService::Progress progress,
                                                              ByteBlockStream& stream) const
{
    if (!m_sandbox) {
        co_return co_await ResumableUploadService::upload(std::move(bucket), std::move(contentType), total,
                                                          std::move(objectPath), std::move(progress), stream);
    }
    const Sandbox sandbox = *m_sandbox;
    ResumableUploadContext context;
    // The token comes first, so without a session the upload fails before any file data is sent.
    // This one token is handed over for the whole upload.
    context.accessToken = co_await sandboxBearer();
    context.storageUrl = sandboxStorageUrl();
    NetworkSupabaseTransport transport;
    // Used only to build public URLs, hence the empty token source. The lambda shares ownership,
    // so the client lives as long as the context's callback.
    auto storage = std::make_shared<SupabaseStorageClient>(QUrl(sandbox.projectUrl), sandbox.apiKey, transport,
                                                           SupabaseStorageClient::TokenSource());
    context.publicUrl = [storage](const QString& b, const QString& p) { return storage->publicUrl(b, p); };
    context.transport = &transport;
    // The context points at the local transport. Awaiting here keeps this coroutine frame, and so
    // the transport, alive until the upload ends; returning the inner task unawaited would leave
    // that pointer dangling.
    co_return co_await ResumableUploadService::upload(std::move(context), std::move(bucket), std::move(contentType),
                                                      total, std::move(objectPath), std::move(progress), stream);
}

QCoro::Task<UploadedFileResult> AdminEnvironmentStorage::uploadFile(QString bucket, QByteArray bytes,
                                                                    QStringList folders, QString fileName,
                                                                    std::optional<QString> contentType,
                                                                    std::optional<QString> prefix) const
{
    if (!m_sandbox) {
        co_return co_await SupabaseFileUploadService::upload(std::move(bucket), std::move(bytes), std::move(folders),
                                                             std::move(fileName), std::move(contentType),
                                                             std::move(prefix));
    }
    const Sandbox sandbox = *m_sandbox;
    const QString token = co_await sandboxBearer();
    NetworkSupabaseTransport transport;
    // The client asks for its token through a callback; it gets a copy of the one already fetched,
    // so no second sign-in can start in mid-upload.
    SupabaseStorageClient storage(QUrl(sandbox.projectUrl), sandbox.apiKey, transport, [token] { return token; });
    co_return co_await SupabaseFileUploadService::upload(storage, std::move(bucket), std::move(bytes),
                                                         std::move(folders), std::move(fileName),
                                                         std::move(contentType), std::move(prefix));
}

} // namespace ferrolyn
