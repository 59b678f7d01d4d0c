// Creating an ad-hoc payee through stand-in outside steps: the steps run in
// order, the full bank numbers reach only the vault document and the
// supplier record, the payee record gets them masked with the vault id, the
// identifier follows the settings, and each failure ends the creation with
// its own message.

#include "features/admin/payments/make_a_payment_adhoc_account.h"

#include "core/services/cass_service.h"
#include "core/services/true_vault_service.h"

#include "support/async_test.h"

#include <QRegularExpression>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Stands in for the outside steps of an ad-hoc payee creation, so that the whole flow runs without
// a network. ports() hands out coroutines that first write their name to calls and then record
// what they were given or throw, as failAt says. The client configuration is the one port that
// leaves no entry in calls. A test sets up a fresh Steps, runs createAdhocAccount on its ports and
// then compares the order of the calls, the recorded data and the result.
struct Steps {
    std::optional<Json> referenceData = Json{
        {"general_settings", Json{{"cass_adhoc_seller_unique_identifier_prefix", "FA"},
                                  {"cass_disbursement_transaction_code", 210},
                                  {"cass_refund_transaction_code", "REF"}}},
        {"cass_disbursement_method", Json::array({Json{{"cass_code", "ACH"}}})}};
    QStringList calls;
    Json document;
    QString vaultId;
    Json supplier;
    QStringList payee; // account, id, routing, company, document id
    std::optional<QString> failAt;

    // The coroutines reach this object through the captured pointer, so the Steps must stay in
    // place until the creation has ended. The captures live in the closures and not in the
    // coroutine frames, so the ports have to last that long too.
    AdhocAccountPorts ports()
    {
        AdhocAccountPorts p;
        p.referenceData = [this]() -> QCoro::Task<std::optional<Json>> {
            calls << QStringLiteral("reference");
            co_return referenceData;
        };
        p.clientConfig = [] {
            ClientConfig c;
            c.extras = Json{{"truevault", Json{{"seller_vault_id", "seller-vault"}}},
                            {"cass", Json{{"client_key", "ferrolyn-dev"}}}};
            return c;
        };
        p.vaultToken = [this]() -> QCoro::Task<QString> {
            calls << QStringLiteral("vault token");
            co_return QStringLiteral("vt");
        };
        // The parameters are taken by value, so the coroutine frame owns them and no reference can
        // outlive its argument.
        p.createDocument = [this](QString, Json doc, QString vault) -> QCoro::Task<QString> {
            calls << QStringLiteral("document");
            // The name is in calls by now, so a failing step is listed as the last one, while
            // document and vaultId stay empty. An unset failAt equals no name, so by default
            // nothing throws.
            if (failAt == QLatin1String("document"))
                throw TrueVaultException(QStringLiteral("TrueVault createDocument response missing an id"));
            document = doc;
            vaultId = vault;
            co_return QStringLiteral("doc-1");
        };
        p.cassToken = [this]() -> QCoro::Task<QString> {
            calls << QStringLiteral("cass token");
            co_return QStringLiteral("ct");
        };
        p.createSupplier = [this](QString, Json body, QString) -> QCoro::Task<QString> {
            calls << QStringLiteral("supplier");
            supplier = body;
            // The identifier is echoed from the body, so the value that goes on to the payee is
            // the one the supplier was created with.
            co_return fromStd(body.value("uniqueIdentifier", std::string()));
        };
        p.createPayee = [this](QString account, QString id, QString routing, QString company, QString doc) -> QCoro::Task<void> {
            calls << QStringLiteral("payee");
            if (failAt == QLatin1String("payee"))
                throw MakeAPaymentApiError(QStringLiteral("This payee identifier is taken."));
            payee = {account, id, routing, company, doc};
            co_return;
        };
        p.reloadPayees = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("reload");
            co_return;
        };
        return p;
    }
};

// 47 characters long, so that the cut to 40 for the supplier shows: what is left ends in "Services
// o".
const QString kCompany = QStringLiteral("Lone Star Freight and Rigging Services of Texas");

} // namespace

class TstMakeAPaymentAdhocAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createsInThreePlacesWithTheNumbersMaskedOutsideTheVault()
    {
        Steps steps;
        const CreateAdhocAccountResult result =
            runTask(createAdhocAccount(steps.ports(), QStringLiteral("123456789012"), kCompany, QStringLiteral("011000015")));
        // The order is part of the contract: the payee needs the document id and the supplier's
        // identifier, and the list is reloaded once the payee exists.
        QCOMPARE(steps.calls, (QStringList{"reference", "vault token", "document", "cass token", "supplier", "payee", "reload"}));
        QCOMPARE(steps.vaultId, QStringLiteral("seller-vault"));
        // The whole document is compared: both bank numbers are there in full, and the members
        // without a value are sent as null, not left out.
        QCOMPARE(steps.document, (Json{{"company_name", toStd(kCompany)}, {"user_id", nullptr}, {"bank_name", nullptr},
                                       {"routing_number", "011000015"}, {"account_number", "123456789012"},
                                       {"pgpm_mapping_id", nullptr}}));
        // The identifier is made anew on every run, so it is read from the supplier, checked
        // against its pattern, and then serves as the expected value for the payee and the result.
        const QString id = fromStd(steps.supplier.value("uniqueIdentifier", std::string()));
        QVERIFY2(QRegularExpression(QStringLiteral("^FA[0-9a-f]{8}$")).match(id).hasMatch(), qPrintable(id));
        QCOMPARE(steps.supplier.value("masterDataType", std::string()), std::string("SUPPLIER"));
        QCOMPARE(fromStd(steps.supplier.value("masterDataName", std::string())), kCompany.left(40));
        QCOMPARE(steps.supplier.value("disbursementMethod", Json()), Json("ACH"));
        // Compared as Json, so the code must keep its kind: the number 210 passes, the text "210"
        // would not.
        QCOMPARE(steps.supplier.value("disbursementTransactionCode", Json()), Json(210));
        QCOMPARE(steps.supplier.value("refundAccountNumber", std::string()), std::string("123456789012"));
        QCOMPARE(steps.supplier.value("clientKey", std::string()), std::string("ferrolyn-dev"));
        // The last four digits stay: 12 digits become eight x and 9012, the 9 of the routing
        // number become five x and 0015. The company name is not cut here, unlike in the supplier.
        QCOMPARE(steps.payee, (QStringList{"xxxxxxxx9012", id, "xxxxx0015", kCompany, "doc-1"}));
        // std::get throws when the result holds a failure, so a creation that failed cannot slip
        // past the checks below.
        const auto& created = std::get<CreateAdhocAccountSuccess>(result).seller;
        QCOMPARE(created.cassUniqueId, id);
        QCOMPARE(created.accountNumber, std::optional<QString>(QStringLiteral("xxxxxxxx9012")));
        QCOMPARE(created.companyName, kCompany);
        QVERIFY(!created.isCurrentSeller && !created.email && !created.sellerName);
    }

    void identifierLength_data()
    {
        QTest::addColumn<Json>("length");
        QTest::addColumn<int>("digits");
        // Without a setting the length is 8. A given one is held between 1 and 32, so 0 becomes 1
        // and 50 becomes 32, and a fraction is cut off: 12.9 gives 12.
        QTest::newRow("none") << Json() << 8;
        QTest::newRow("0") << Json(0) << 1;
        QTest::newRow("50") << Json(50) << 32;
        QTest::newRow("12.9") << Json(12.9) << 12;
    }
    void identifierLength()
    {
        QFETCH(Json, length);
        QFETCH(int, digits);
        Json reference{{"general_settings", Json{{"cass_adhoc_seller_unique_identifier_prefix", "FER-A-"}}}};
        // For the row without a length the key stays out of the settings altogether.
        if (!length.is_null())
            reference["general_settings"]["cass_adhoc_seller_unique_identifier_length"] = length;
        const AdhocAccountSettings settings = AdhocAccountSettings::read(reference, ClientConfig{});
        const QString id = newAdhocPayeeIdentifier(settings.prefix, settings.length);
        // The anchors make the count exact: one digit more or less after the prefix fails the
        // match.
        QVERIFY2(QRegularExpression(QStringLiteral("^FER-A-[0-9a-f]{%1}$").arg(digits)).match(id).hasMatch(), qPrintable(id));
        // The reference data names no disbursement method, which reads as null and does not throw.
        QVERIFY(settings.disbursementMethod.is_null());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("message");
        // Lists the steps up to and including the one that fails, which also proves that no later
        // step ran.
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("no reference data") << "no-reference" << "Sorry unable to get reference data!" << QStringList{"reference"};
        // The length is the text "8" and is not converted. The settings are read before the first
        // vault call, so nothing has been created when this fails.
        QTest::newRow("a length of the wrong kind")
            << "bad-length" << "Could not create the new account. " << QStringList{"reference"};
        QTest::newRow("the vault refuses") << "document" << "TrueVault createDocument response missing an id"
                                           << QStringList{"reference", "vault token", "document"};
        // By this point the vault document and the supplier exist; the refusal ends the creation
        // before the reload.
        QTest::newRow("the backend refuses the payee")
            << "payee" << "This payee identifier is taken."
            << QStringList{"reference", "vault token", "document", "cass token", "supplier", "payee"};
    }
    void failures()
    {
        QFETCH(QString, case_);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        Steps steps;
        if (case_ == QLatin1String("no-reference"))
            steps.referenceData.reset();
        else if (case_ == QLatin1String("bad-length"))
            (*steps.referenceData)["general_settings"]["cass_adhoc_seller_unique_identifier_length"] = "8";
        else
            steps.failAt = case_;
        const CreateAdhocAccountResult result =
            runTask(createAdhocAccount(steps.ports(), QStringLiteral("123456789"), QStringLiteral("Acme"), QStringLiteral("011000015")));
        // Compared by its beginning because the general message can be followed by the details of
        // the error.
        QVERIFY(std::get<CreateAdhocAccountFailure>(result).message.startsWith(message));
        QCOMPARE(steps.calls, calls);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstMakeAPaymentAdhocAccount)
#include "tst_make_a_payment_adhoc_account.moc"
