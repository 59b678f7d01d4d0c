// The local backend's side of the account calls of the table of backend calls
// (account.json): each row's request is taken and answered with the row's
// reply keys, and a request that leaves out one of the row's keys is refused.
// A sealed row's keys are checked inside the envelope: each one left out of
// the sealed payload is refused too.

#include "dev_backend/tst_server_parts/backend_call_routes.h"

#include "core/encryption/credential_cipher.h"
#include "features/app_bootup/vozov5_service.h"
#include "seed/buyer_settings_seed.h"
#include "support/demo_sign_ins.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace backend_calls_routes_account {

// Plays each row of the "account" table against one shared backend process. prepare() first makes
// what the row needs through real calls and leaves it in m_values and m_tokens. One of three
// checks follows: sealedKeyNotNeeded for a sealed row, tokenRowNotTaken for the session refresh,
// rowNotTaken for the rest. Each returns an empty string for a pass or the reason for a failure.
// This suffix tells a sealed row from its plain twin and is cut off before prepare(), so both
// share the same preparation. Two further tests drop keys from list elements and from a
// notification choice.
const QString kSealedSuffix = QStringLiteral(" (sealed)");

// The last code the backend's outbox holds for `email`.
QString lastCodeFor(const QString& dataDir, const QString& email)
{
    // The file is read afresh on each call, so a code written since the last call is seen. If it
    // can't be opened, the code comes back empty.
    QFile outbox(dataDir + QStringLiteral("/outbox.log"));
    if (!outbox.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression line(QStringLiteral(" for %1: (\\d{6})$").arg(QRegularExpression::escape(email)));
    QString code;
    // There is no early exit: a later match overwrites an earlier one, so the code nearest the end
    // of the file wins.
    for (const QString& text : QString::fromUtf8(outbox.readAll()).split(u'\n'))
        if (const auto match = line.match(text); match.hasMatch())
            code = match.captured(1);
    return code;
}

// The last counter id of the first "deliver_by" trail found in `value`.
QString lastDeliverByCounter(const Json& value)
{
    // Searches depth first, and a filled trail at this level goes before the ones deeper down. For
    // {"a": {"deliver_by": [{"counter_id": 3}, {"counter_id": 8}]}} the answer is 8, from the last
    // entry of the trail.
    if (value.is_object()) {
        if (const auto trail = value.find("deliver_by"); trail != value.end() && trail->is_array() && !trail->empty())
            return jsonToText(trail->back().value("counter_id", Json()));
        for (const Json& member : value)
            if (const QString id = lastDeliverByCounter(member); !id.isEmpty())
                return id;
    } else if (value.is_array()) {
        for (const Json& member : value)
            if (const QString id = lastDeliverByCounter(member); !id.isEmpty())
                return id;
    }
    // Empty means nothing was found in this branch, which sends the caller's loop on to the next
    // member.
    return QString();
}

} // namespace backend_calls_routes_account

// The rows run in table order on the same accounts and leave their changes behind. A preparation
// therefore looks at the present state, or makes a fresh record, instead of counting on what the
// seed or an earlier row left.
class TstBackendCallsRoutesAccount : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Read from the tenant's picture in initTestCase. Each payload sealed in this class uses it,
    // so it must be set before the first row is prepared.
    QString m_key;
    // Session tokens by kind of caller. "buyer", "seller", "settings buyer" and "guest" are set
    // once in initTestCase; "reset" is added by prepare() for the one row that sets a new
    // password.
    QHash<QString, QString> m_tokens;
    // Run-time values by name, put into the rows' samples by filledIn. A new insert replaces the
    // old value, so a row gets what its own preparation made last.
    QHash<QString, QString> m_values;
    // Raised on each prepare(), so two addresses made in the same millisecond still differ.
    int m_fresh = 0;

    const QString& key() const { return m_key; }

    // The publishable key stands where the other calls pass a session token, so no account has to
    // be signed in.
    RawReply guestPost(const QString& path, const Json& body)
    {
        return m_backend->call("POST", path, m_backend->publishableKey(), body);
    }

    RawReply buyerCall(const QByteArray& method, const QString& path, const Json& body = nullptr)
    {
        return m_backend->call(method, path, m_tokens["buyer"], body);
    }
    // The net-terms helpers go through this account's session, while buyerSettingsIds and the
    // certificate and ship-to steps use buyerCall. A step and the read that checks it must use the
    // same one of the two.
    RawReply termsBuyerCall(const QByteArray& method, const QString& path, const Json& body = nullptr)
    {
        return m_backend->call(method, path, m_tokens["settings buyer"], body);
    }

    // The buyer's net-terms status ("" for none) and whether a credit increase is asked.
    Json buyerNetTerms()
    {
        // value() falls back to its default only for a missing key: a key that is there but null
        // comes back as null, and calling value() on that would throw. Hence the is_object() test
        // at each level. With "payments": null the result is an empty object, which callers may
        // search freely.
        const Json payments = termsBuyerCall("GET", QStringLiteral("buyer/settings")).json().value("payments", Json::object());
        const Json bnpl = payments.is_object() ? payments.value("bnpl_settings", Json::object()) : Json::object();
        return bnpl.is_object() ? bnpl : Json::object();
    }

    // A vault document of the buyer's, named for the application.
    void buyerVaultDocument()
    {
        // The vault takes the access token as the user name of Basic authorization with an empty
        // password, which is why a colon is added before the base64 step.
        const QString token = jsonToText(termsBuyerCall("GET", QStringLiteral("user/truevault-access-token")).json());
        const RawReply doc = m_backend->send(
            "POST", m_backend->baseUrl() + QStringLiteral("/truevault/v2/vaults/buyer-vault/documents"),
            dumpJson(Json{{"document", Json{{"net_30_ein", "987654321"}}}}),
            {{"authorization", "Basic " + (token + u':').toUtf8().toBase64()}});
        // prepare() stores the seller's document under the same name, so a row that needs one has
        // to make its own just before it runs.
        m_values.insert(QStringLiteral("vault_document"), jsonToText(doc.json()["document"].value("id", Json())));
    }

    // Brings the buyer's net terms to `wanted` ("", "PENDING" or "APPROVED").
    void buyerNetTermsAt(const QString& wanted)
    {
        // Walks the status forward from where it stands. From none to "APPROVED" it stores a vault
        // document, applies, counts the status as "PENDING" and then approves. From "PENDING" to
        // none it withdraws the application. No branch leads back from "APPROVED": asked for less,
        // the method leaves that status as it is.
        QString status = jsonString(buyerNetTerms(), "bnpl_status");
        if (status == wanted)
            return;
        if (status == QLatin1String("PENDING") && wanted.isEmpty()) {
            termsBuyerCall("DELETE", QStringLiteral("buyer/settings/payments/bnpl-request"));
            return;
        }
        if (status.isEmpty()) {
            // The document must exist before the sample is filled in, because filledIn reads its
            // id from m_values at that moment.
            buyerVaultDocument();
            termsBuyerCall("POST", QStringLiteral("buyer/settings/payments"),
                      filledIn(sampleRequest(QStringLiteral("buyer net terms applied")), m_values));
            // Set by hand, not read back, so that the approval below also runs for an application
            // made just now.
            status = QStringLiteral("PENDING");
        }
        if (status == QLatin1String("PENDING") && wanted == QLatin1String("APPROVED"))
            termsBuyerCall("POST", QStringLiteral("test/buyer-settings/net-terms/approve"));
    }

    // The ids of the buyer's rows under `key` of the settings.
    QStringList buyerSettingsIds(const char* key)
    {
        QStringList ids;
        // Missing rows under the key give an empty list, so the caller can compare the ids before
        // and after a change without a special case.
        for (const Json& row : buyerCall("GET", QStringLiteral("buyer/settings")).json().value(key, Json::array()))
            ids << jsonToText(row.value("id", Json()));
        return ids;
    }

    // A claimed order of the seller and its first line: its id, PO number and the line's keys.
    void sellerOrderLine()
    {
        // Takes the first order that has a seller PO number and at least one line. The lines are
        // read from the order's detail, hence the second call for each order. When no order fits,
        // m_values stays as it was.
        for (const Json& order : m_backend->call("GET", QStringLiteral("seller/orders"), m_tokens["seller"]).json()) {
            const QString id = jsonToText(order.value("id", Json()));
            const Json detail = m_backend->call("GET", QStringLiteral("seller/orders/") + id, m_tokens["seller"]).json();
            const Json items = detail.value("cart_items", Json::array());
            if (jsonString(order, "seller_po_number").isEmpty() || !items.is_array() || items.empty())
                continue;
            const Json& line = items.front();
            // These values describe one line of one order and must be stored together: a price
            // sent with another order's line keys would not name the same goods.
            m_values.insert(QStringLiteral("seller_order_id"), id);
            m_values.insert(QStringLiteral("seller_po"), jsonString(order, "seller_po_number"));
            m_values.insert(QStringLiteral("po_line"), jsonToText(line.value("po_line", Json())));
            m_values.insert(QStringLiteral("product_id"), jsonToText(line.value("product_id", Json())));
            m_values.insert(QStringLiteral("qty_unit"), jsonString(line, "qty_unit"));
            m_values.insert(QStringLiteral("price_unit"), jsonString(line, "price_unit"));
            return;
        }
    }

    // A new password-reset code for `email`, from the outbox.
    QString resetCode(const QString& email)
    {
        // The request must come before the outbox is read: lastCodeFor returns the last code for
        // the address, which is then the one just asked for.
        guestPost(QStringLiteral("auth/password-reset"), Json{{"email", toStd(email)}});
        return backend_calls_routes_account::lastCodeFor(m_backend->dataDir(), email);
    }

    // The run-time values the row `name` (or its sealed twin) needs, made just
    // before it runs: codes are used up by the call that checks them.
    void prepare(const QString& name)
    {
        m_values.insert(QStringLiteral("new_email"), QStringLiteral("new-%1-%2@stone.example")
                                                         .arg(QDateTime::currentMSecsSinceEpoch())
                                                         .arg(++m_fresh));
        if (name == QLatin1String("password reset code check")) {
            m_values.insert(QStringLiteral("reset_code"), resetCode(kDemoBuyer));
        } else if (name == QLatin1String("new password after a reset")) {
            // A reset ends every session of the account: not one the other rows use.
            const RawReply verified = guestPost(
                QStringLiteral("auth/password-reset/verification"),
                CredentialCipher::envelope(CredentialCipher::sealWithNonce(
                    Json{{"email", toStd(kDemoSecondSeller)}, {"otp", toStd(resetCode(kDemoSecondSeller))}}, key())));
            // The reset token is stored as a session token, not among the values, because it is
            // what the row signs its call with. The sealed verification before it uses up the
            // code.
            m_tokens.insert(QStringLiteral("reset"), jsonString(verified.json(), "reset_token"));
        } else if (name == QLatin1String("seller's staged reply")) {
            // The buyer asks for another delivery date on a claimed order; the seller's reply accepts it.
            for (const Json& order : m_backend->call("GET", QStringLiteral("seller/orders"), m_tokens["seller"]).json()) {
                // An order that can't be disputed answers with a refusal and the next one is
                // tried. The buyer's call names the buyer's PO number, while the seller's reply is
                // given the seller's PO number of the same order.
                const RawReply asked = m_backend->call(
                    "POST", QStringLiteral("orders/dispute"), m_tokens["buyer"],
                    Json{{"po_number", toStd(jsonString(order, "buyer_po_number"))},
                         {"order_level", Json{{"deliver_by", Json{{"delivery_date", "1/5/27"}}}}}});
                if (refusedReply(asked))
                    continue;
                // Read after the dispute, so that the last entry of the delivery date's trail is
                // the buyer's new request. Its counter id is what the seller's reply has to name.
                const Json detail = m_backend->call("GET", QStringLiteral("seller/orders/") + jsonToText(order.value("id", Json())),
                                                    m_tokens["seller"]).json();
                m_values.insert(QStringLiteral("disputed_po"), jsonString(order, "seller_po_number"));
                m_values.insert(QStringLiteral("date_counter"), backend_calls_routes_account::lastDeliverByCounter(detail));
                break;
            }
        } else if (name == QLatin1String("session refresh")) {
            // The token service is called directly because the refresh token is read from its raw
            // reply.
            const RawReply login = m_backend->send(
                "POST", m_backend->baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
                dumpJson(Json{{"email", toStd(kDemoStaff)}, {"password", toStd(kGivenDemoPassword)}}),
                {{"apikey", m_backend->publishableKey().toUtf8()}});
            m_values.insert(QStringLiteral("refresh_token"), jsonString(login.json(), "refresh_token"));
        } else if (name == QLatin1String("terms accepted")) {
            // The version is read from the backend and not written here, so the row keeps up when
            // the terms in the reference data change.
            for (const Json& entry :
                 m_backend->call("GET", QStringLiteral("reference-data/terms-conditions"), m_tokens["guest"]).json())
                if (jsonString(entry, "type") == QLatin1String("BUYER"))
                    m_values.insert(QStringLiteral("terms_version"), jsonString(entry, "terms_conditions_version"));
        } else if (name.startsWith(QLatin1String("seller funding"))) {
            // The numbers are kept in the vault first; the save names that document.
            const QString token = jsonToText(
                m_backend->call("GET", QStringLiteral("user/truevault-access-token"), m_tokens["seller"]).json());
            // Works like buyerVaultDocument, but with the seller's token and the seller's vault.
            // The name is compared by its beginning, so several funding rows can share this step.
            const RawReply doc = m_backend->send(
                "POST", m_backend->baseUrl() + QStringLiteral("/truevault/v2/vaults/seller-vault/documents"),
                dumpJson(Json{{"document", Json{{"bank_name", "Lexington Trust"}}}}),
                {{"authorization", "Basic " + (token + u':').toUtf8().toBase64()}});
            m_values.insert(QStringLiteral("vault_document"), jsonToText(doc.json()["document"].value("id", Json())));
        } else if (name == QLatin1String("chat messages")) {
            // The chat of a claimed order of the buyer that is open.
            for (const Json& order : m_backend->call("GET", QStringLiteral("buyer/orders"), m_tokens["buyer"]).json()) {
                // An order without a seller PO number is unclaimed and is skipped. The first chat
                // that answers 200 ends the search.
                if (jsonString(order, "seller_po_number").isEmpty())
                    continue;
                const RawReply chat = m_backend->call("POST", QStringLiteral("chat/start-chat"), m_tokens["buyer"],
                                                      Json{{"reference_id", toStd(jsonString(order, "buyer_po_number"))}});
                if (chat.status == 200) {
                    m_values.insert(QStringLiteral("channel_id"), jsonToText(chat.json().value("channel_id", Json())));
                    break;
                }
            }
        } else if (name == QLatin1String("seller payment supplier")) {
            // A supplier registered with the payment service first.
            const QString token = jsonToText(
                m_backend->call("GET", QStringLiteral("seller/settings/payments/cass-access-token"), m_tokens["seller"]).json());
            // This service takes its own access token as a Bearer token, unlike the vault. The
            // identifier is then taken from the reply, so the row names the supplier as the
            // service holds it.
            const RawReply supplier = m_backend->send(
                "POST", m_backend->baseUrl() + QStringLiteral("/cass/v1/master-data"),
                dumpJson(Json{{"masterDataType", "Supplier"},
                              {"uniqueIdentifier", "seller-of-the-test"},
                              {"disbursementRoutingNumber", "111000025"},
                              {"disbursementAccountNumber", "000123454321"}}),
                {{"authorization", "Bearer " + token.toUtf8()}});
            m_values.insert(QStringLiteral("supplier_id"), jsonString(supplier.json(), "uniqueIdentifier"));
        } else if (name == QLatin1String("buyer net terms applied")) {
            // An application still pending is withdrawn first, so that the row makes a first
            // application. The document comes last, so the row names a fresh one and not one used
            // by an earlier application.
            buyerNetTermsAt(QString());
            buyerVaultDocument();
        } else if (name == QLatin1String("buyer net terms application withdrawn")) {
            buyerNetTermsAt(QStringLiteral("PENDING"));
        } else if (name == QLatin1String("buyer credit increase asked")) {
            buyerNetTermsAt(QStringLiteral("APPROVED"));
        } else if (name == QLatin1String("buyer credit increase withdrawn")) {
            // An increase can be withdrawn once one has been asked for, which in turn is prepared
            // on approved terms. The contains() test avoids asking a second time when the row
            // before has left its request open.
            buyerNetTermsAt(QStringLiteral("APPROVED"));
            if (!buyerNetTerms().contains("credit_increase_request"))
                termsBuyerCall("POST", QStringLiteral("buyer/settings/credit-increase-requests"),
                          sampleRequest(QStringLiteral("buyer credit increase asked")));
        } else if (name == QLatin1String("buyer resale certificate deleted")) {
            // Adds a certificate of its own to delete, so the row does not depend on the seed or
            // on the add row having run. The reply is read as a list of ids; any other shape gives
            // an empty id.
            const Json ids = buyerCall("POST", QStringLiteral("buyer/settings/resale-certificates"),
                                   backendCallRow(QStringLiteral("buyer resale certificate added")).sample)
                             .json();
            m_values.insert(QStringLiteral("resale_cert_id"), ids.is_array() && !ids.empty() ? jsonToText(ids.front()) : QString());
        } else if (name == QLatin1String("buyer ship-to location deleted")) {
            // The new location is found by comparing the ids before and after the save. With 4 and
            // 5 before and 4, 5 and 6 after, the id to delete is 6.
            const QStringList before = buyerSettingsIds("shipments");
            buyerCall("POST", QStringLiteral("buyer/settings/shipments"),
                      sampleRequest(QStringLiteral("buyer shipping location"), Json{{"address_nickname", "Dock to drop"}}));
            for (const QString& id : buyerSettingsIds("shipments"))
                if (!before.contains(id))
                    m_values.insert(QStringLiteral("ship_to_id"), id);
        } else if (name == QLatin1String("seller line price") || name == QLatin1String("seller order detail")) {
            sellerOrderLine();
        } else if (name == QLatin1String("e-mail change check")) {
            // The code is looked up under the new address, not the one the buyer signs in with.
            m_backend->call("POST", QStringLiteral("account/email-change"), m_tokens["buyer"],
                            Json{{"new_email", "buyer.new@mill.example"}});
            m_values.insert(QStringLiteral("email_code"),
                            backend_calls_routes_account::lastCodeFor(m_backend->dataDir(), QStringLiteral("buyer.new@mill.example")));
        }
        // Must stay after the branches above, because the sample is filled in with the values they
        // have just made. For "password reset code check" the row with the suffix is looked up and
        // its sealed payload is stored as "sealed:password reset code check". A row without a
        // sealed twin stores nothing here.
        const QString sealedName = name + backend_calls_routes_account::kSealedSuffix;
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("account")))
            if (row.name == sealedName)
                m_values.insert(QStringLiteral("sealed:") + name,
                                CredentialCipher::sealWithNonce(filledIn(row.sample, m_values), key()));
    }

    // Empty when each key of the sealed row, left out of the payload, is refused.
    QString sealedKeyNotNeeded(const BackendCallRow& row)
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        Json payload = filledIn(row.sample, m_values);
        // The nonce and the time are put in by hand and the payload is sealed with seal(), so the
        // loop below can leave these two out just like the row's other keys.
        payload["nonce"] = "bm9uY2Utb2YtdGhlLXRlc3Q=";
        payload["ts"] = now;
        // Checks the full payload against the table first. If it were already wrong, the refusals
        // below could come from that fault and prove nothing about the key left out.
        if (const QString shape = requestMismatch(row, payload); !shape.isEmpty())
            return QStringLiteral("the table's own payload: ") + shape;
        // Each round starts from the full payload, so exactly one key is missing at a time: with
        // keys a and b, one request lacks a and the next lacks b. The first one that is not
        // refused ends the check, with the reply as the reason.
        for (const QString& left : requiredRequestKeys(row)) {
            Json without = payload;
            without.erase(toStd(left));
            const Json body = CredentialCipher::envelope(CredentialCipher::seal(without, key()));
            const RawReply reply = callRow(*m_backend, row, body, m_tokens, m_values);
            if (!refusedReply(reply))
                return QStringLiteral("taken without \"%1\" in the envelope: %2").arg(left, QString::fromUtf8(reply.body));
        }
        return QString();
    }

    // The token service sits below the project's root, not the functions base.
    RawReply tokenCall(const BackendCallRow& row, const Json& body, bool withQuery)
    {
        QString url = m_backend->baseUrl() + u'/' + row.path;
        // Leaving the query off is a case of its own: tokenRowNotTaken uses it to show that
        // grant_type is needed.
        if (withQuery)
            url += QStringLiteral("?grant_type=") + jsonString(row.query, "grant_type");
        return m_backend->send("POST", url, dumpJson(body), {{"apikey", m_backend->publishableKey().toUtf8()}});
    }
    QString tokenRowNotTaken(const BackendCallRow& row)
    {
        // The two incomplete requests go first and the full one last. The refresh token is thus
        // still unspent when the request without grant_type carries it, and that refusal can't be
        // put down to a used token.
        const Json body = filledIn(row.sample, m_values);
        if (!refusedReply(tokenCall(row, Json::object(), true)))
            return QStringLiteral("taken without \"refresh_token\"");
        if (!refusedReply(tokenCall(row, body, false)))
            return QStringLiteral("taken without the query's \"grant_type\"");
        const RawReply reply = tokenCall(row, body, true);
        // The status is checked before the keys, so an error reply is reported with its code and
        // body and not as a list of missing keys.
        if (reply.status != 200)
            return QString::number(reply.status) + u' ' + QString::fromUtf8(reply.body);
        return replyMismatch(row, reply.json());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        // The tenant's key bundle, as the app reads it.
        const RawReply picture = m_backend->send(
            "GET", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png"));
        // Without the picture there is no key to seal with, so a failure here stops the run before
        // any row is tried.
        QCOMPARE(picture.status, 200);
        m_key = Vozov5Service::entityFromImageBytes(picture.body).decryption_key;
        for (const QString& kind : {QStringLiteral("buyer"), QStringLiteral("seller")})
            m_tokens.insert(kind, m_backend->signIn(demoAccountOfKind(kind).email, kGivenDemoPassword));
        m_tokens.insert(QStringLiteral("settings buyer"), m_backend->signIn(kSettingsBuyerEmail, kGivenDemoPassword));
        // Stored like a session token, so a call made as a guest looks up its token in the same
        // way as the others.
        m_tokens.insert(QStringLiteral("guest"), m_backend->publishableKey());
        m_values.insert(QStringLiteral("buyer_email"), kDemoBuyer);
        m_values.insert(QStringLiteral("password"), kGivenDemoPassword);
        m_values.insert(QStringLiteral("tenant"), kDemoTenant);
    }
    void cleanupTestCase() { m_backend.reset(); }

    void theBackendTakesTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("account")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theBackendTakesTheRowsRequest()
    {
        using namespace backend_calls_routes_account;
        QFETCH(QString, name);
        const BackendCallRow& row = backendCallRow(name);
        const bool sealed = name.endsWith(kSealedSuffix);
        // The suffix is 9 characters long, so "session check (sealed)" is prepared as "session
        // check". This must come before the checks below, which read the values it leaves.
        prepare(sealed ? name.chopped(kSealedSuffix.size()) : name);
        const QString wrong = sealed                                     ? sealedKeyNotNeeded(row)
                              : name == QLatin1String("session refresh") ? tokenRowNotTaken(row)
                                                                         : rowNotTaken(*m_backend, row, m_tokens, m_values);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The keys inside a list element the row names are needed too.
    void aListElementNeedsEachOfItsKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("left");
        // The base row and the key to drop are separate columns, so one test body serves both
        // kinds of list: five keys of an order line and four of a certificate.
        for (const char* key : {"po_line", "qty", "qty_unit", "product_id", "price_unit"})
            QTest::newRow(qPrintable(QStringLiteral("line price without ") + QLatin1String(key))) << "seller line price" << key;
        for (const char* key : {"file_name", "cerificate_url_s3", "state_id", "expiration_date"})
            QTest::newRow(qPrintable(QStringLiteral("certificate without ") + QLatin1String(key)))
                << "buyer resale certificate added" << key;
    }
    void aListElementNeedsEachOfItsKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, left);
        const BackendCallRow& row = backendCallRow(name);
        prepare(name);
        Json body = filledIn(row.sample, m_values);
        // A certificate request is itself a list, while a line price keeps its list under
        // "order_line_level". The reference points into body, so the erase below changes the
        // request that is sent; a copy would leave it complete.
        Json& element = body.is_array() ? body[0] : body["order_line_level"][0];
        element.erase(toStd(left));
        const RawReply reply = callRow(*m_backend, row, body, m_tokens, m_values);
        QVERIFY2(refusedReply(reply), reply.body.constData());
    }

    // The saved choices of an event carry all three channels: none is taken as off.
    void aNotificationChoiceNeedsEveryChannel_data()
    {
        // The tag is for reading, the value is the key that is dropped: the "desktop" row leaves
        // out "pusher".
        QTest::addColumn<QString>("left");
        QTest::newRow("e-mail") << "email";
        QTest::newRow("text") << "text";
        QTest::newRow("desktop") << "pusher";
    }
    void aNotificationChoiceNeedsEveryChannel()
    {
        QFETCH(QString, left);
        // "text" is false on purpose: a channel that is switched off is still sent, which is
        // different from one that is missing.
        Json choice{{"email", true}, {"text", false}, {"pusher", true}};
        choice.erase(toStd(left));
        const RawReply reply = m_backend->call("POST", QStringLiteral("notifications/settings"), m_tokens["buyer"],
                                               Json{{"chat_message", choice}});
        // Asks for exactly 422 and not just any refusal, so an expired session or a wrong path
        // can't pass for the missing channel.
        QCOMPARE(reply.status, 422);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstBackendCallsRoutesAccount)
#include "tst_backend_calls_routes_account.moc"
