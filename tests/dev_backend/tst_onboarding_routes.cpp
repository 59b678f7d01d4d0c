// The local backend's sign-up and terms calls: approval by the seeded domain
// rule, the terms list with its documents, acceptance and its refusals, the
// onboarding answer and team invitations.

#include "tst_server_parts/backend_process.h"

#include "core/encryption/credential_cipher.h"
#include "features/app_bootup/vozov5_service.h"
#include "seed/onboarding_seed.h"
#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

// Sign-up and login bodies are sealed with a key that initTestCase reads from a picture the
// backend serves, so that step has to succeed before signup() or login() is used. The tests share
// one backend, and accounts, accepted terms and outbox lines remain between them; they use
// separate addresses or compare before and after to stay apart. Many refusals here come with
// status 200 and an "error_message", so the status alone does not decide the result.
class TstOnboardingRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Filled once in initTestCase; signup() and login() both seal with its decryption_key.
    DecryptionEntity m_entity;

    // Builds a complete sign-up with the current terms version, seals it, wraps it in the envelope
    // and posts it with the publishable key. Only the address, user type and tenant header vary,
    // so a different outcome between calls comes from those or from accounts already made.
    RawReply signup(const QString& email, const QString& type = QStringLiteral("BUYER"),
                    const QByteArray& tenant = "ferrolyn")
    {
        const Json payload{{"email", email},           {"password", "Steel!2026x"}, {"first_name", "Ana"},
                           {"last_name", "Reyes"},     {"user_type", type},         {"company_name", "Acme"},
                           {"zip_code", "46204"},      {"client_company", "Acme"},  {"device_id", "d-1"},
                           {"terms_id", 1},            {"terms_version", toStd(currentTermsVersion())}};
        const QByteArray body =
            dumpJson(CredentialCipher::envelope(CredentialCipher::sealWithNonce(payload, m_entity.decryption_key)));
        return m_backend->send("POST", m_backend->functionUrl(QStringLiteral("auth/signup")), body,
                               {{"apikey", m_backend->publishableKey().toUtf8()}, {"x-tenant-id", tenant}});
    }

    // Uses the password that signup() sets, so it fits accounts made there and not the demo
    // accounts. The tenant header says where the account is looked up.
    RawReply login(const QString& email, const QByteArray& tenant)
    {
        const Json credentials{{"email", toStd(email)}, {"password", "Steel!2026x"}, {"device_id", "d-1"},
                               {"is_manual_login", true}};
        return m_backend->send(
            "POST", m_backend->functionUrl(QStringLiteral("auth/login")),
            dumpJson(CredentialCipher::envelope(CredentialCipher::sealWithNonce(credentials, m_entity.decryption_key))),
            {{"apikey", m_backend->publishableKey().toUtf8()}, {"x-tenant-id", tenant}});
    }

    // A log that cannot be opened, for instance because nothing has been written yet, reads as
    // empty text. That lets a caller take it as the starting point for a later comparison.
    QString outbox() const
    {
        QFile file(m_backend->dataDir() + QStringLiteral("/outbox.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        const RawReply picture = m_backend->send(
            "GET", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png"));
        // Checked before the key is taken from the bytes, so an error page is not read as the
        // picture.
        QCOMPARE(picture.status, 200);
        m_entity = Vozov5Service::entityFromImageBytes(picture.body);
    }
    void cleanupTestCase() { m_backend.reset(); }

    void signupIsApprovedByDomain_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("approved");
        QTest::addRow("listed domain") << "new.buyer@approved.ferrolyn.test" << true;
        QTest::addRow("other domain") << "new.buyer@mill.example" << false;
    }
    void signupIsApprovedByDomain()
    {
        QFETCH(QString, email);
        QFETCH(bool, approved);
        const RawReply reply = signup(email);
        QCOMPARE(reply.status, 200);
        // The fallback is the opposite of what is expected, so a reply without "approved" fails in
        // both rows. For the listed domain a missing field reads as false against true.
        QCOMPARE(reply.json().value("approved", !approved), approved);
        // Only an approved sign-up comes with a session at once.
        QCOMPARE(reply.json().contains("session"), approved);
        // A pending account cannot sign in until it has been reviewed.
        QCOMPARE(login(email, "ferrolyn").status, approved ? 200 : 403);
        // The same address again is refused.
        QCOMPARE(signup(email).status, 409);
    }

    // The new account joins the tenant the key serves; a header naming another
    // tenant is refused and makes no account there.
    void signupJoinsTheServedTenantOnly_data()
    {
        QTest::addColumn<QByteArray>("named");
        QTest::addColumn<bool>("taken");
        QTest::addRow("the served tenant") << QByteArray("ferrolyn") << true;
        QTest::addRow("no tenant named") << QByteArray() << true;
        QTest::addRow("another tenant") << QByteArray("mardex") << false;
        QTest::addRow("an unknown tenant") << QByteArray("nowhere") << false;
    }
    void signupJoinsTheServedTenantOnly()
    {
        QFETCH(QByteArray, named);
        QFETCH(bool, taken);
        // Each row gets its own address, such as "tenant.mardex@..." or "tenant.none@...", so no
        // row meets the 409 for a repeated address. All use the approved domain, which leaves the
        // tenant header as the only cause of a refusal.
        const QString email = QStringLiteral("tenant.%1@approved.ferrolyn.test").arg(QString::fromLatin1(named.isEmpty() ? "none" : named));
        const RawReply reply = signup(email, QStringLiteral("BUYER"), named);
        QCOMPARE(reply.status, taken ? 200 : 403);
        // A login with no matching account gives 400, unlike the 403 of an account waiting for
        // approval, so 400 here shows that nothing was created.
        QCOMPARE(login(email, "ferrolyn").status, taken ? 200 : 400);
        // Looks in the tenant the refused header named, to show that the account was not made
        // there instead.
        if (!named.isEmpty() && !taken)
            QCOMPARE(login(email, named).status, 400);
        // Holds for accepted rows too: an account in the served tenant is not visible from another
        // one.
        QCOMPARE(login(email, "mardex").status, 400);
    }

    // A seller who signs up belongs to a seller company from the start and can claim.
    void aSignedUpSellerClaims()
    {
        const RawReply reply = signup(QStringLiteral("new.seller@approved.ferrolyn.test"), QStringLiteral("SELLER"));
        QCOMPARE(reply.status, 200);
        // A missing session falls back to an empty object, so a sign-up without approval is caught
        // by the token check below and not later in the order calls.
        const QString token = jsonString(reply.json().value("session", Json::object()), "access_token");
        QVERIFY(!token.isEmpty());
        QString po;
        // Takes the first offer still marked READY_TO_CLAIM; once po is set, later offers are
        // passed over.
        for (const Json& offer : m_backend->call("GET", QStringLiteral("orders/seller/available"), token).json())
            if (po.isEmpty() && jsonString(offer, "claimed_by") == QLatin1String("READY_TO_CLAIM"))
                po = jsonString(offer, "buyer_po_number");
        QVERIFY2(!po.isEmpty(), "the seed offers a claimable order");
        QCOMPARE(m_backend->call("POST", QStringLiteral("orders/seller/claim"), token, Json{{"buyer_po_number", toStd(po)}}).status,
                 200);
    }

    void companiesAndDeviceApproval()
    {
        // Both calls here carry only the publishable key and no user token, as they would before
        // anyone has signed in.
        const QByteArray key = m_backend->publishableKey().toUtf8();
        const RawReply companies = m_backend->send("GET", m_backend->functionUrl(QStringLiteral("user/company")), {},
                                                   {{"apikey", key}});
        QCOMPARE(companies.status, 200);
        // Compared as std::size_t because QCOMPARE needs both sides to have the same type.
        QCOMPARE(companies.json().size(), std::size_t(300));
        QCOMPARE(companies.json()[0].value("id", 0), 1);
        const RawReply device = m_backend->send(
            "GET", m_backend->functionUrl(QStringLiteral("user/device-id-approval?email=buyer@demo.ferrolyn.test&device-id=x")),
            {}, {{"apikey", key}});
        // The device id "x" is not an approved one for this buyer, and the whole reply has to be
        // just that status.
        QCOMPARE(device.json(), (Json{{"status", false}}));
    }

    void termsListServesDocumentsForEachType()
    {
        const QString buyer = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        const Json entries = m_backend->call("GET", QStringLiteral("reference-data/terms-conditions"), buyer).json();
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(jsonString(entries[0], "type"), QStringLiteral("BUYER"));
        // The list has to offer the version the demo buyer's own record names as current, or the
        // two would disagree about what needs accepting.
        QCOMPARE(jsonString(entries[0], "terms_conditions_version"),
                 jsonString(demoAccountOfKind(QStringLiteral("buyer")).user, "current_tnc_version"));
        // The entry holds a complete URL, so it goes to send() directly. The added query must not
        // stop the document from being found.
        const RawReply html = m_backend->send("GET", jsonString(entries[1], "document_url") + QStringLiteral("?ver=1"));
        QCOMPARE(html.status, 200);
        QVERIFY(html.body.contains("Seller Terms and Conditions"));
        const RawReply pdf = m_backend->send("GET", jsonString(entries[0], "tnc_pdf_url"));
        QCOMPARE(pdf.status, 200);
        // A PDF file begins with these bytes, so this tells a real document from an error text
        // sent with status 200.
        QVERIFY(pdf.body.startsWith("%PDF"));
    }

    void acceptanceRecordsOnlyTheCurrentTermsOfTheUsersType_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("other type's terms") << 2 << currentTermsVersion() << false;
        QTest::addRow("old version") << 1 << QStringLiteral("1") << false;
        QTest::addRow("unknown id") << 9 << currentTermsVersion() << false;
        // Has to stay the last row. Acceptance is stored for the shared account, so a refused row
        // after it would find the current version already recorded and fail.
        QTest::addRow("current buyer terms") << 1 << currentTermsVersion() << true;
    }
    void acceptanceRecordsOnlyTheCurrentTermsOfTheUsersType()
    {
        QFETCH(int, id);
        QFETCH(QString, version);
        QFETCH(bool, accepted);
        // This account starts without the current version accepted, which makes a wrongly recorded
        // acceptance visible.
        const QString token = m_backend->signIn(QStringLiteral("outdated@demo.ferrolyn.test"), kGivenDemoPassword);
        const RawReply reply = m_backend->call("POST", QStringLiteral("user/terms-conditions"), token,
                                               Json{{"terms_condition_id", id}, {"terms_conditions_version", version}});
        QCOMPARE(reply.status, 200);
        // Refusal and acceptance both answer 200; only the "error_message" tells them apart.
        QCOMPARE(reply.json().contains("error_message"), !accepted);
        // Reads the user back through a separate call, so the check covers what was stored and not
        // just what the reply claimed.
        const Json session = m_backend->call("GET", QStringLiteral("auth/session"), token).json();
        const QString stored = jsonString(session["user"], "accepted_tnc_version");
        QCOMPARE(stored == currentTermsVersion(), accepted);
    }

    void onboardingAnswerIsStored()
    {
        const QString token = m_backend->signIn(demoAccountOfKind(QStringLiteral("seller")).email, kGivenDemoPassword);
        // An answer made only of blanks is refused through "error_message", just like a bad
        // acceptance of terms.
        QVERIFY(m_backend->call("POST", QStringLiteral("user/save/onboard-source"), token, Json{{"onboard_source", " "}})
                    .json()
                    .contains("error_message"));
        QCOMPARE(m_backend->call("POST", QStringLiteral("user/save/onboard-source"), token,
                                 Json{{"onboard_source", "linkedin"}})
                     .status,
                 200);
        const Json session = m_backend->call("GET", QStringLiteral("auth/session"), token).json();
        QCOMPARE(jsonString(session["user"], "onboard_source"), QStringLiteral("linkedin"));
    }

    // Invitations name their recipients in one text joined by ";" without blanks, at most 50;
    // a list, a blank or an address split at its own ";" is refused.
    void invitationsGoToTheOutbox_data()
    {
        // Holds JSON text, quotes included, and is parsed in the test. One column can thus carry
        // both a plain string and the list that must be refused.
        QTest::addColumn<QByteArray>("toEmail");
        QTest::addColumn<int>("sent"); // 0: refused with an "error_message"
        QTest::addColumn<QString>("logged");
        QTest::newRow("two addresses") << QByteArray(R"("ana@mill.example;bo@mill.example")") << 2
                                       << "ana@mill.example, bo@mill.example";
        QTest::newRow("one address") << QByteArray(R"("ana@mill.example")") << 1 << "to ana@mill.example";
        // The comma lies inside the quoted local part, so this is one address and must reach the
        // log whole.
        QTest::newRow("quoted local part") << QByteArray("\"\\\"ops,yard\\\"@mill.example\"") << 1 << "\"ops,yard\"@mill.example";
        // Splitting at ";" leaves "ops and yard"@mill.example, each with an unmatched quote, so
        // neither piece is an address.
        QTest::newRow("quoted part split at its ;") << QByteArray("\"\\\"ops;yard\\\"@mill.example\"") << 0 << "";
        QTest::newRow("blank after the ;") << QByteArray(R"("ana@mill.example; bo@mill.example")") << 0 << "";
        QTest::newRow("one bad address") << QByteArray(R"("ana@mill.example;not-an-address")") << 0 << "not-an-address";
        QTest::newRow("a list") << QByteArray(R"(["ana@mill.example","bo@mill.example"])") << 0 << "";
        QTest::newRow("empty text") << QByteArray(R"("")") << 0 << "";
        QByteArray many = "\"";
        for (int i = 0; i < 51; ++i)
            many += (i ? ";" : "") + QByteArray::number(i) + "@mill.example";
        QTest::newRow("51 addresses") << many + "\"" << 0 << "50@mill.example";
    }
    void invitationsGoToTheOutbox()
    {
        QFETCH(QByteArray, toEmail);
        QFETCH(int, sent);
        QFETCH(QString, logged);
        const QString token = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        const QString before = outbox();
        const RawReply reply = m_backend->call("POST", QStringLiteral("user/share-widget-request"), token,
                                               Json{{"to_email", Json::parse(toEmail.toStdString())}, {"email_content", "<p>Hi</p>"}});
        QCOMPARE(reply.status, 200);
        // The log already holds lines from earlier rows, so only the text added after the saved
        // length is examined. This relies on the log growing at its end.
        const QString added = outbox().mid(before.size());
        if (sent == 0) {
            QVERIFY(reply.json().contains("error_message"));
            // One bad address refuses the whole request: the good address beside it gets no
            // invitation either.
            QVERIFY(!added.contains(QStringLiteral("team invitation")));
            return;
        }
        QCOMPARE(reply.json(), (Json{{"sent", sent}}));
        QVERIFY(added.contains(QStringLiteral("team invitation from user")));
        QVERIFY2(added.contains(logged), qPrintable(added));
    }

    // What a client sends is cleaned again on receipt: a client that skips its own
    // cleaning gets no scheme, style or image past the backend.
    void invitationContentIsCleanedOnReceipt()
    {
        const QString token = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        // Carries one case of each kind: a style attribute, a link with an unwanted scheme, an
        // ordinary https link and a remote image.
        const char* hostile = "<p style=\"position:fixed;top:0\">Hi <a href=\"ms-msdt:/id x\">fix</a>"
                              "<a href=\"https://mill.example/a\">site</a><img src=\"https://t.example/o.gif\"></p>";
        const RawReply reply = m_backend->call("POST", QStringLiteral("user/share-widget-request"), token,
                                               Json{{"to_email", "ana@mill.example"}, {"email_content", hostile}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json(), (Json{{"sent", 1}}));

        // A named connection keeps this lookup apart from Qt's default database connection.
        const QString connection = QStringLiteral("onboarding-routes-records");
        // Declared outside the block so that the text outlives the database objects.
        QString body;
        {
            // The block ends the lives of the query and the database handle before
            // removeDatabase() runs; Qt warns about a connection still in use if either remains.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(QDir(m_backend->dataDir()).filePath(QStringLiteral("backend.sqlite3")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // Earlier tests store invitations as well, so the highest rowid picks the one just
            // sent.
            QVERIFY(query.exec(QStringLiteral("SELECT body FROM records WHERE kind = 'team-invitation' ORDER BY rowid DESC LIMIT 1")));
            QVERIFY(query.next());
            body = query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(connection);
        const Json stored = Json::parse(body.toStdString());
        // The style is gone from the paragraph, the first link keeps its text but loses its href,
        // the https link is unchanged and the image has disappeared.
        QCOMPARE(stored.at("email_content"), Json("<p>Hi <a>fix</a><a href=\"https://mill.example/a\">site</a></p>"));
    }

    void invitationsNeedASession()
    {
        // The empty token stands for a caller who has not signed in; the refusal is a real 401
        // here, not a 200 with "error_message".
        QCOMPARE(m_backend->call("POST", QStringLiteral("user/share-widget-request"), QString(),
                                 Json{{"to_email", "a@b.cc"}})
                     .status,
                 401);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstOnboardingRoutes)
#include "tst_onboarding_routes.moc"
