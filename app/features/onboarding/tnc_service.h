#pragma once

// The tenant's terms and conditions: the reference list, the document for a
// user type, the acceptance of a logged-in user and where the user goes next.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

class SupabaseHttpTransport;
struct PostLoginUser;

struct TncReferenceEntry {
    int id = 0;
    QString version;
    QString userType;
    QString documentUrl;
    QString pdfUrl;
    bool operator==(const TncReferenceEntry&) const = default;
};

struct TncContent {
    TncReferenceEntry entry;
    QString html;
    bool operator==(const TncContent&) const = default;
};

// A reply that can never load, however often it is asked again: a value of
// the wrong JSON type, or no entry for the user type.
class TncProgramError : public std::runtime_error {
public:
    explicit TncProgramError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A terms document that did not answer 200.
class TncDocumentError : public std::runtime_error {
public:
    explicit TncDocumentError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The entries of a reference-list reply in reply order (non-objects skipped,
// null gives none). Throws TncProgramError for a value of the wrong type.
QList<TncReferenceEntry> parseTncReferenceEntries(const Json& body);
// The first entry whose type equals `userType` exactly; throws TncProgramError
// "No terms & conditions found for "<type>"" when there is none.
TncReferenceEntry pickTncEntry(const QList<TncReferenceEntry>& entries, const QString& userType);
// `url` with its query replaced by "ver=<epochMs>" (path and fragment kept).
QString tncDocumentRequestUrl(const QString& url, qint64 epochMs);
// The body decoded by the charset of `contentType` (UTF-8 for JSON without
// one, ISO-8859-1 otherwise and for unknown charsets).
QString decodeTncDocument(const QByteArray& body, const QByteArray& contentType);

// A plain GET of the document (none of the backend's headers); throws
// TncDocumentError "Failed to load terms document (<url>): HTTP <status>".
QCoro::Task<QString> fetchTncDocument(SupabaseHttpTransport& transport, const Clock& clock, QString url);
// The plain transport documents are fetched with.
SupabaseHttpTransport& tncDocumentTransport();

class TncService {
public:
    explicit TncService(ApiClient client) : m_client(std::move(client)) {}

    QCoro::Task<QList<TncReferenceEntry>> loadTncReferenceData() const;
    QCoro::Task<QString> fetchTermsDocument(QString url) const;
    // POST "/user/terms-conditions". A reply carrying "error_message" was
    // refused: it throws BusinessFailureException with that message.
    QCoro::Task<void> saveTermsCondition(int id, QString version) const;

private:
    ApiClient m_client;
};

// What an acceptance came to.
struct TncAgreeResult {
    bool accepted = false;
    // The backend's reason when it refused the acceptance (a reply with "error_message").
    std::optional<QString> refusal;
};

// True while an acceptance runs.
class TncAgreeNotifier : public Notifier<bool> {
public:
    explicit TncAgreeNotifier(ProviderContainer& container) : Notifier<bool>(false), m_container(&container) {}
    QCoro::Task<TncAgreeResult> agree(TncReferenceEntry entry);

private:
    QPointer<ProviderContainer> m_container;
};

// Where a user goes once the terms are accepted: "/change-password" while the
// password migration level is 1 or less, else "/preview-order" for a seller
// and "/home" for everybody else.
QString tncDestinationAfterAcceptance(const PostLoginUser& user);

// Declining: records the logout, forces it, then goes to "/login".
QCoro::Task<void> declineTnc(ProviderContainer& container);

// The state of a terms load for a page.
enum class TncLoadStatus { loading, loaded, failed };
struct TncLoadState {
    TncLoadStatus status = TncLoadStatus::loading;
    std::optional<TncContent> content;
    QString error;
    bool operator==(const TncLoadState&) const = default;
};

// Loads one terms content for a page under the global loader, retrying a
// failed request by itself (10 times, 200 ms doubling up to 6.4 s) while it
// reports loading; a program error fails at once. `retry` (the user's) keeps
// the failure shown until the new load ends.
class TncContentLoader : public Notifier<TncLoadState> {
public:
    using Load = std::function<QCoro::Task<TncContent>()>;
    TncContentLoader(ProviderContainer& container, Load load);

    void start();
    void retry();

    static constexpr int kMaxRetries = 10;
    static constexpr qint64 kFirstRetryMs = 200;
    static constexpr qint64 kMaxRetryMs = 6400;

private:
    QCoro::Task<void> run(bool keepFailure);

    QPointer<ProviderContainer> m_container;
    Load m_load;
    LoadGeneration m_generation;
    Lifetime m_lifetime;
};

// Loads the content for `userType` with `service` (list, pick, document).
QCoro::Task<TncContent> loadTncContent(TncService service, QString userType);

extern const Provider<TncService> tncServiceProvider;
extern const Provider<TncAgreeNotifier> tncAgreeProvider;

} // namespace ferrolyn
