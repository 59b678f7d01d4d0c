/*
 * Keeps the login and session entries in a credential file and turns storage failures into
 * ordinary misses. Each method of AuthCredentialStore passes its file work to guarded, which logs
 * the outcome and swallows exceptions, so callers get none or a plain return instead of an error.
 * The file store asks for its key through a callback that the provider at the end sets up.
 * LastLoginEmailStore works the same way on the preferences, but without logging.
 */
#include "features/auth_onboarding/auth_credential_store.h"

#include "core/logging/logging.h"
#include "features/app_bootup/decryption_entity_notifier.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcSecureStorage, "ferrolyn.auth.storage")

namespace ferrolyn {

namespace {

void log(const QString& message)
{
    qCDebug(lcSecureStorage).noquote() << "[SECURE_STORAGE] " + message;
}

// One flag for the whole process, shared by all stores and never reset. It is returned by
// reference so that the caller can test and set it in one step.
bool& unavailableWarned()
{
    static bool warned = false;
    return warned;
}

} // namespace

AuthCredentialStore::AuthCredentialStore(std::shared_ptr<CredentialFileStore> files) : m_files(std::move(files)) {}

QString AuthCredentialStore::maskEmail(const QString& email)
{
    // The qualified name is needed: a plain maskEmail would find this member first and call itself
    // without end.
    return ferrolyn::maskEmail(email);
}

// Runs the body and returns its result, or none when it throws. Callers cannot tell a failure from
// a missing entry; only the log can. The first failure is logged as a warning and later ones only
// at debug level. OK means that nothing was thrown, so it is logged for a miss too.
template <typename T, typename Body>
std::optional<T> AuthCredentialStore::guarded(const QString& label, Body&& body)
{
    try {
        std::optional<T> result = body();
        log(label + QStringLiteral(" OK"));
        return result;
    } catch (...) {
        const QString failure = describeException(std::current_exception());
        if (!std::exchange(unavailableWarned(), true)) {
            qCWarning(lcSecureStorage).noquote()
                << "[AUTH] credential storage unavailable — persistence disabled for this session: " + failure;
        }
        log(label + QStringLiteral(" FAILED — falling back: ") + failure);
        return std::nullopt;
    }
}

QCoro::Task<void> AuthCredentialStore::saveCredentials(QString email, QString password)
{
    log(QStringLiteral("saveCredentials(velk_auth_email, velk_auth_password) for ") + maskEmail(email.trimmed())
        + QStringLiteral(" — writing"));
    guarded<bool>(QStringLiteral("saveCredentials"), [&] {
        return std::optional<bool>(m_files->update([&](CredentialEntries& entries) {
            // The email is trimmed but the password is stored as typed, since spaces can be part
            // of it. Both are set in one update.
            entries.set(emailKey(), email.trimmed());
            entries.set(passwordKey(), password);
            return true;
        }));
    });
    co_return;
}

QCoro::Task<std::optional<StoredLogin>> AuthCredentialStore::readCredentials()
{
    log(QStringLiteral("readCredentials(velk_auth_email, velk_auth_password) — reading"));
    auto login = guarded<StoredLogin>(QStringLiteral("readCredentials"), [&]() -> std::optional<StoredLogin> {
        const auto entries = m_files->readAll();
        if (!entries)
            return std::nullopt;
        const QString email = entries->value(emailKey()).value_or(QString());
        const QString password = entries->value(passwordKey()).value_or(QString());
        // A login needs both halves. An absent entry was turned into an empty string above, so
        // absent and empty both count as a miss.
        if (email.isEmpty() || password.isEmpty())
            return std::nullopt;
        return StoredLogin{email, password};
    });
    if (login)
        log(QStringLiteral("readCredentials — hit for ") + maskEmail(login->email));
    else
        log(QStringLiteral("readCredentials — no stored credentials (miss)"));
    co_return login;
}

QCoro::Task<std::optional<QString>> AuthCredentialStore::readSessionJson()
{
    auto session = guarded<QString>(QStringLiteral("readSessionJson"), [&]() -> std::optional<QString> {
        const auto entries = m_files->readAll();
        const auto value = entries ? entries->value(sessionKey()) : std::nullopt;
        // Text of nothing but whitespace counts as a miss. Other text is returned untrimmed, just
        // as it was stored.
        if (!value || value->trimmed().isEmpty())
            return std::nullopt;
        return value;
    });
    if (session)
        log(QStringLiteral("readSessionJson — hit (%1 chars)").arg(session->size()));
    else
        log(QStringLiteral("readSessionJson — miss"));
    co_return session;
}

// Removes only the email and password, so a stored session stays; clearAll removes the whole file.
// The two steps are guarded separately, so a failure to update the file does not skip the removal
// of the copies.
QCoro::Task<void> AuthCredentialStore::clearCredentials()
{
    log(QStringLiteral("clearCredentials(velk_auth_email, velk_auth_password) — deleting"));
    guarded<bool>(QStringLiteral("clearCredentials"), [&] {
        return std::optional<bool>(m_files->update([](CredentialEntries& entries) {
            if (entries.isEmpty())
                return false;
            entries.remove(emailKey());
            entries.remove(passwordKey());
            return true;
        }));
    });
    // A set-aside unreadable copy may still hold the password.
    guarded<bool>(QStringLiteral("clearCredentials"), [&] {
        m_files->removeUnreadableCopies();
        return std::optional<bool>(true);
    });
    co_return;
}

QCoro::Task<void> AuthCredentialStore::clearAll()
{
    log(QStringLiteral("clearAll — removing the credential file"));
    guarded<bool>(QStringLiteral("clearAll"), [&] {
        m_files->deleteFile();
        return std::optional<bool>(true);
    });
    co_return;
}

// A failed read looks the same as no stored email.
std::optional<QString> LastLoginEmailStore::read() const
{
    try {
        return m_preferences.getString(key());
    } catch (...) {
        return std::nullopt;
    }
}

void LastLoginEmailStore::clear()
{
    // A failure is dropped, so the old email may remain stored after this returns.
    try {
        m_preferences.remove(key());
    } catch (...) {
    }
}

const Provider<AuthCredentialStore> authCredentialStoreProvider{
    "authCredentialStoreProvider", [](Ref& ref) {
        auto* bundle = &ref.watch(decryptionEntityProvider);
        // The callback reads the state each time it is called, not once at creation, so a key that
        // arrives later is picked up. Until then it returns none. It holds a plain pointer, so the
        // watched object has to outlive it.
        return std::make_shared<AuthCredentialStore>(std::make_shared<CredentialFileStore>(
            [bundle]() -> std::optional<QString> {
                const auto& entity = bundle->state();
                if (!entity)
                    return std::nullopt;
                return entity->decryption_key;
            }));
    }};

} // namespace ferrolyn
