#pragma once

// The development backend: settings, the data folder, the store, tenant keys,
// sessions, realtime and the HTTP routes of every surface.

#include "server/auth_sessions.h"
#include "server/http_core.h"
#include "server/order_store.h"
#include "server/realtime_hub.h"
#include "server/store.h"

#include "seed/seed_data.h"
#include "seed/server_crypto.h"

#include <QDir>
#include <QFile>
#include <QObject>

#include <optional>

#include <functional>
#include <memory>
#include <vector>

class QAbstractHttpServer;

namespace ferrolyn::devbackend {

class HttpListener;

struct BackendSettings {
    QString dataDir;
    quint16 port = 0;
    int tokenTtlSeconds = 3600;
    // How long a used refresh token still works (the hosted auth server's default).
    int refreshReuseSeconds = 10;
    QString demoPassword; // empty: the seed's default
    bool quiet = false;
    qint64 maxJsonBody = 1 << 20;       // functions and auth calls
    qint64 maxUploadBody = 8 << 20;     // storage uploads and tus chunks
    qint64 maxWorkbookBody = 64 << 20;  // reference-data sheets sent whole and their row chunks
    // Accepts POST /__dev/faults: the next calls to a path answer with a given status (tests only).
    bool testFaults = false;
    // A realtime socket silent for this long is closed.
    int realtimeHeartbeatTimeoutSeconds = 60;
    // How long one OCR job may take, waiting for an earlier one included.
    int ocrDeadlineSeconds = 120;
    // An order held in the buyer's edit mode is offered again when the
    // buyer's app has not renewed the hold (POST edit-mode) for this long.
    int editLeaseSeconds = 300;
    // How long a signed order-document link works.
    int documentLinkSeconds = 3600;
    // Extra seeded orders for load tests.
    int seedOrders = 0;
    // Extra videos in one more library section (load tests: 2000).
    int seedVideos = 0;
    // Catalogue rows of a new data folder (a folder keeps the count it was seeded with).
    int catalogueRows = 6000;
    // How long an impersonation lasts at most.
    int impersonationSeconds = 2 * 3600;
    // The app-config's "external_api_enabled" and "admin_sandbox_from_env".
    bool externalApi = false;
    bool adminSandboxFromEnv = false;
    // The client build the demo tenant's console runs as ("mardex", "zdx", ...);
    // its navigation rules decide what the demo tenant's staff may call. Empty: the tenant's own.
    QString consoleClient;
    // When set: one line per request and per realtime send, with the monotonic
    // clock's nanoseconds, appended to this file (latency measurements).
    QString traceFile;
};

class Backend : public QObject {
    Q_OBJECT
public:
    // Opens the data folder, seeding it when it is new. Throws std::runtime_error.
    explicit Backend(BackendSettings settings, QObject* parent = nullptr);
    ~Backend() override;

    // Binds 127.0.0.1; the port (0 when it failed).
    quint16 listen();
    // "http://127.0.0.1:<port>" once listening (empty before).
    QString baseUrl() const { return m_baseUrl; }

    const BackendSettings& settings() const { return m_settings; }
    QString publishableKey() const { return m_publishableKey; }
    Store& store() { return *m_store; }
    OrderStore& orders() { return *m_orders; }
    const TenantKeys& keys() const { return m_keys; }
    // A security-token rotation: the new secret and its encrypted token, kept in the key file.
    void rotateSecuritySecret(const QString& secret, const QString& securityToken);
    // The catalogue this data folder was seeded with, built on first use.
    const Json& catalogue();
    // The weights of the catalogue's products, built with it.
    const ProductWeights& productWeights();
    Sessions& sessions() { return *m_sessions; }
    RealtimeHub& realtime() { return *m_realtime; }
    QDir dataDir() const { return QDir(m_settings.dataDir); }

    const Router& router() const { return m_router; }
    // One request through the caps and the route table.
    Reply handle(Request& request);
    // The largest body a request to `path` may carry; held as the bytes arrive.
    qint64 bodyCapFor(const QString& path) const;

    // Order changes ("created", "edited", "cancelled", "released", ...) for the routes that follow orders.
    using OrderListener = std::function<void(const OrderRow&, const QString& change)>;
    void addOrderListener(OrderListener listener) { m_orderListeners.push_back(std::move(listener)); }
    void notifyOrderChanged(const OrderRow& order, const QString& change)
    {
        for (const OrderListener& listener : m_orderListeners)
            listener(order, change);
    }

    // A 401 unless the request carries the publishable key (apikey header or bearer).
    void requirePublishableKey(const Request& request) const;

private:
    void seed();
    // The demo buyer's and seller's placed orders (and the load-test extras).
    void seedOrders();
    // Each tenant's key-bundle picture of the current keys.
    void writeKeyBundles();
    // The account's ship-to locations, settings and drafts.
    void seedOrdering(const DemoAccount& account, qint64 userId);
    Reply dispatchOnce(Request& request);
    std::optional<Reply> injectedFault(const Request& request);
    // Records a change made in an impersonated session beside the staff user behind it.
    void auditImpersonatedWrite(const Request& request, Reply& reply);
    void trace(const QByteArray& line);

    struct InjectedFault {
        QByteArray method;
        QString path;
        int status = 500;
        int remaining = 1;
    };
    std::vector<InjectedFault> m_faults;
    std::vector<OrderListener> m_orderListeners;
    std::unique_ptr<QFile> m_trace;

    BackendSettings m_settings;
    QString m_baseUrl;
    std::optional<Json> m_catalogue;
    std::optional<ProductWeights> m_productWeights;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<OrderStore> m_orders;
    TenantKeys m_keys;
    QString m_publishableKey;
    std::unique_ptr<Sessions> m_sessions;
    std::unique_ptr<RealtimeHub> m_realtime;
    Router m_router;
    std::unique_ptr<HttpListener> m_http;
};

// The seed's view of a stored user.
DemoAccount accountOf(const UserRow& row);
// True for an admin account.
bool isAdmin(const Caller& caller);

// Per-user JSON lists kept in the store's meta table under "<list>:<user id>".
// `hasUserList` tells a list never written from one emptied later.
Json userListOf(Store& store, const QString& list, qint64 userId);
bool hasUserList(Store& store, const QString& list, qint64 userId);
void setUserList(Store& store, const QString& list, qint64 userId, const Json& rows);
// The caller's realtime topic: "user:" + tenant + ":" + user id.
QString userTopicOf(const Caller& caller);

// The path prefix of the edge functions.
inline const QString kFunctionsPath = QStringLiteral("/functions/v1/");
// 422 "validation_failed" with `message`.
HttpError validationFailed(const QString& message);
// 409 "conflict" with `message`.
HttpError conflictError(const QString& message);
// Now in UTC as the stored rows write it ("yyyy-MM-dd HH:mm:ss").
QString nowStoredText();
// A JSON value kept as text in the store's meta table; `fallback` when absent or unreadable.
Json metaJson(Backend& backend, const QString& key, const Json& fallback);
void setMetaJson(Backend& backend, const QString& key, const Json& value);
// Appends a timestamped line to the data folder's outbox.log (the mail the backend would send).
void writeOutbox(Backend& backend, const QString& line);
// 2 for a super admin, 1 for an admin, else 0.
int roleRank(const QString& role);

// The names of the per-user lists that several surfaces share.
inline const QString kDeliveryAddressList = QStringLiteral("delivery_addresses");
inline const QString kResaleCertificateList = QStringLiteral("resale_certificates");

// Each surface's routes.
void addAuthRoutes(Router& router, Backend& backend);
void addFunctionRoutes(Router& router, Backend& backend);
void addVideoRoutes(Router& router, Backend& backend);
void addStorageRoutes(Router& router, Backend& backend);
void addDraftRoutes(Router& router, Backend& backend);
void addCheckoutRoutes(Router& router, Backend& backend);
void addBomRoutes(Router& router, Backend& backend);
void addPoSessionRoutes(Router& router, Backend& backend);
void addShareRoutes(Router& router, Backend& backend);
void addBuyerSettingsRoutes(Router& router, Backend& backend);
void addOrderRoutes(Router& router, Backend& backend);
// Order chats, their signed upload and download links and the chat topic check.
void addChatRoutes(Router& router, Backend& backend);
// Sign-up, terms, the onboarding answer and team invitations.
void addOnboardingRoutes(Router& router, Backend& backend);
// The accounts that meet the terms page (outdated terms, password migration level 1).
// `passwordHash` is hashPassword's text of the demo password.
void seedOnboardingAccounts(Backend& backend, const QString& passwordHash);
// {"approved": ...} for a new sign-up by the seed's approval rule.
Json signupReview(const QString& email);
// The catch-up lists, notification settings, the push token and the test-only live event.
void addNotificationServiceRoutes(Router& router, Backend& backend);
// In-app and catch-up rows of every notification event for the demo buyer and seller.
void seedNotificationRows(Backend& backend);
// The seller settings document, its saves and the payment-service stand-in.
void addSellerSettingsRoutes(Router& router, Backend& backend);
// Seller claiming; registered before the surfaces whose seller paths it answers.
void addSellerOrderRoutes(Router& router, Backend& backend);

} // namespace ferrolyn::devbackend
