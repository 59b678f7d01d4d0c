// The draft share, the create-PO session log and the buyer settings of the
// local backend: each limited to the caller's own drafts and records.

#include "features/buyer_settings/buyer_settings_models.h"
#include "features/seller_settings/seller_settings.h"
#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"
#include "server/store.h"

#include "support/demo_sign_ins.h"

#include <QDir>
#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

// One backend process serves all tests here, so what they store adds up. The checks for exactly
// one stored entry hold because a single test writes to draft_shares and a single one to
// po_sessions; another test that adds to either list for the buyer would break those counts.
class TstPoSessionRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Both tokens are fetched once in initTestCase. m_other belongs to the admin account and plays
    // the signed-in caller who does not own the buyer's records.
    QString m_buyer;
    QString m_other;

    QString tokenOf(const QString& kind) { return m_backend->signIn(demoAccountOfKind(kind).email, kGivenDemoPassword); }

    // An empty token stands for a caller who is not signed in; the tests expect 401 for it, as
    // opposed to 403 or 404 for a known caller.
    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }

    QString saveDraft(const QString& token)
    {
        const RawReply saved = call("POST", QStringLiteral("buyer/drafts"), token,
                                    sampleRequest(QStringLiteral("draft created"), Json{{"buyer_internal_po", "Job"}, {"order_type", "PO"}, {"cart_items", Json::array()}}));
        // This throws instead of using QVERIFY because the Qt Test macros leave the function with
        // a plain return, which does not compile in a function that returns a value.
        if (saved.status != 200)
            throw std::runtime_error("draft save failed");
        return fromStd(saved.json().value("id", std::string()));
    }

    // What the backend stored for the demo account of `kind` under `list`.
    Json storedList(const QString& list, const QString& kind)
    {
        // Opens the running backend's own database file, so the tests compare what was really
        // stored and not what a reply claims.
        Store store(QDir(m_backend->dataDir()).filePath(QStringLiteral("backend.sqlite3")));
        const std::optional<UserRow> user = store.userByEmail(demoAccountOfKind(kind).email);
        if (!user)
            throw std::runtime_error("no such user");
        // Each list is one JSON text under the key "list:user id". Text that does not parse
        // becomes an empty array, and the checks for an untouched list rely on that. An unknown
        // account throws above, so a mistyped kind cannot pass for an empty list.
        return tryParseJson(store.meta(list + QLatin1Char(':') + QString::number(user->id)).toUtf8())
            .value_or(Json::array());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The process has to be running before the two sign-ins, which ask it for tokens.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_buyer = tokenOf(QStringLiteral("buyer"));
        m_other = tokenOf(QStringLiteral("admin"));
    }
    void cleanupTestCase() { m_backend.reset(); }

    void shareIsRecordedOnlyForTheOwnersDraft()
    {
        const QString draft = saveDraft(m_buyer);
        const Json body{{"id", toStd(draft)}, {"to_email", "a@x.com;b@y.com"}, {"email_content", nullptr}};

        // Another user's draft gives 404, the same answer as an id that does not exist further
        // down, so the reply does not tell a stranger that the draft is there.
        QCOMPARE(call("POST", QStringLiteral("buyer/drafts/share"), m_other, body).status, 404);
        QCOMPARE(call("POST", QStringLiteral("buyer/drafts/share"), QString(), body).status, 401);
        // These two checks must come before the successful share: they show that the refused calls
        // left no entry with either the caller or the owner.
        QVERIFY(storedList(QStringLiteral("draft_shares"), QStringLiteral("admin")).empty());
        QVERIFY(storedList(QStringLiteral("draft_shares"), QStringLiteral("buyer")).empty());

        // Each refused body is a copy of the good one with a single field changed, so the status
        // can be put down to that field: an unknown id gives 404, an empty recipient 400.
        Json unknown = body;
        unknown["id"] = "no-such-draft";
        QCOMPARE(call("POST", QStringLiteral("buyer/drafts/share"), m_buyer, unknown).status, 404);
        Json noRecipient = body;
        noRecipient["to_email"] = "";
        QCOMPARE(call("POST", QStringLiteral("buyer/drafts/share"), m_buyer, noRecipient).status, 400);

        const RawReply shared = call("POST", QStringLiteral("buyer/drafts/share"), m_buyer, body);
        QCOMPARE(shared.status, 200);
        const Json stored = storedList(QStringLiteral("draft_shares"), QStringLiteral("buyer"));
        // Five share calls were made by now and four were refused, so one entry means that only
        // the accepted call was recorded.
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored[0]["id"], Json(toStd(draft)));
        // Several recipients stay one string, semicolon included; they are not split into a list.
        QCOMPARE(stored[0]["to_email"], Json("a@x.com;b@y.com"));
        QVERIFY(stored[0]["email_content"].is_null());
    }

    void sessionRecordIsStoredForTheCaller()
    {
        const Json record = Json::parse(R"({"session_id":"s-1","close_status":"CANCEL","po_number":null,
            "internal_po_number":"Job 7","shipping_details":{"line1":"1 Main","line2":null,"city":"Town","zip":"10001",
            "state_id":5,"state_code":"NY"},"freight_term":null,"delivery_date":"12/9/31","payment_method":null,
            "response":null})");
        // The two refused calls come first, so the count of one below also shows that neither of
        // them stored anything.
        QCOMPARE(call("POST", QStringLiteral("buyer/po-sessions"), m_buyer, Json{{"close_status", nullptr}}).status, 400);
        QCOMPARE(call("POST", QStringLiteral("buyer/po-sessions"), QString(), record).status, 401);
        QCOMPARE(call("POST", QStringLiteral("buyer/po-sessions"), m_buyer, record).status, 200);

        const Json mine = storedList(QStringLiteral("po_sessions"), QStringLiteral("buyer"));
        QCOMPARE(mine.size(), std::size_t(1));
        QCOMPARE(mine[0]["session_id"], Json("s-1"));
        QCOMPARE(mine[0]["close_status"], Json("CANCEL"));
        // The date is kept as the text that was sent and is not turned into another format.
        QCOMPARE(mine[0]["delivery_date"], Json("12/9/31"));
        QVERIFY(storedList(QStringLiteral("po_sessions"), QStringLiteral("admin")).empty());
    }

    void buyerSettingsListTheCallersOwnLocations()
    {
        // The address route supplies the values the settings are measured against. It must not be
        // empty, because element 0 of both lists is read below.
        const Json addresses = call("GET", QStringLiteral("buyer/delivery-address"), m_buyer).json();
        QVERIFY(!addresses.empty());
        const RawReply reply = call("GET", QStringLiteral("buyer/settings"), m_buyer);
        QCOMPARE(reply.status, 200);
        const Json settings = reply.json();
        QVERIFY(settings["user"].is_object());
        QVERIFY(settings["user"].contains("phone"));
        QCOMPARE(settings["shipments"].size(), addresses.size());
        QCOMPARE(settings["shipments"][0]["id"], addresses[0]["id"]);
        const Json theirs = call("GET", QStringLiteral("buyer/settings"), m_other).json();
        // The admin may have any number of locations; what counts is that the buyer's first one is
        // not among them.
        for (const Json& location : theirs["shipments"])
            QVERIFY(location["id"] != addresses[0]["id"]);
        QCOMPARE(call("GET", QStringLiteral("buyer/settings"), QString()).status, 401);
    }

    // Both settings replies read into the app's models; seller settings are the seller's own.
    void settingsRepliesReadIntoTheAppModels()
    {
        const BuyerSettingsModel buyer =
            BuyerSettingsModel::fromBuyingPreference(call("GET", QStringLiteral("buyer/settings"), m_buyer).json(), nullptr);
        // The e-mail address is checked after conversion, so a user object the model could not
        // read would fail here even though the route answered.
        QCOMPARE(buyer.user.email, demoAccountOfKind(QStringLiteral("buyer")).email);
        QVERIFY(!buyer.shipments.items.isEmpty());

        const RawReply reply = call("GET", QStringLiteral("seller/settings"), tokenOf(QStringLiteral("seller")));
        QCOMPARE(reply.status, 200);
        const SellerSettingsModel seller = SellerSettingsModel::fromSellingPreference(reply.json(), 0);
        QCOMPARE(seller.user.emailId, demoAccountOfKind(QStringLiteral("seller")).email);
        QVERIFY(!seller.user.firstName.isEmpty());
        // A signed-in buyer has the wrong role for seller settings and gets 403, while a caller
        // without a token gets 401.
        QCOMPARE(call("GET", QStringLiteral("seller/settings"), m_buyer).status, 403);
        QCOMPARE(call("GET", QStringLiteral("seller/settings"), QString()).status, 401);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstPoSessionRoutes)
#include "tst_po_session_routes.moc"
