// Which setup sections apply to a buyer or a seller and which are missing.

#include "features/onboarding/account_setup_status.h"

#include "core/config/runtime_client.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/seller_settings/seller_settings_data.h"

#include "support/expect_thrown.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Stands in for the real login holder and publishes a finished sign-in through setState, so a test
// can switch between buyer and seller without a login request.
class TestLogin : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    void logIn(const char* type)
    {
        // The state is filled locally and published by one setState call, so listeners do not see
        // a success without its user or its session.
        LoginAuthState s;
        s.status = LoginAuthStatus::success;
        s.user = PostLoginUser::fromJson(Json{{"id", 7}, {"email_id", "a@b.io"}, {"type", type}});
        s.sessionReady = true;
        setState(s);
    }
};

// A buyer map with every section filled (card on file, no net terms).
Json completeBuyerMap()
{
    // Buyer shipments are a list of ship-to places, while a seller's are an object, so the two
    // maps cannot share test paths. The address carries both a state code and a state id, which
    // lets a row remove one and keep the other.
    return Json::parse(R"({
        "company": {"name": "Acme", "type": "Fabricator", "ap_contact_name": "Bo", "ap_email_id": "ap@acme.io",
                    "send_invoices_to": "inv@acme.io",
                    "address": {"line1": "1 Main", "city": "Austin", "state_code": "TX", "state_id": 44, "zip": "78701"}},
        "user": {"first_name": "Ann", "last_name": "Lee", "email_id": "ann@acme.io", "phone": "5551234567"},
        "shipments": [{"id": "s1", "location_nickname": "Yard"}],
        "resale_certs": [{"id": "r1", "expiration_date": "never_expires"}],
        "payments": {"card": {"last4": "4242"}}
    })");
}

Json completeSellerMap()
{
    // Two values are deliberately untidy. The AR e-mail string has blanks and an empty entry for
    // the reading test, and the main stocking location has an empty address, which matters to the
    // one tenant that checks it.
    return Json::parse(R"({
        "company": {"name": "Steelco", "type": "Distributor", "ar_contact_name": "Di", "ar_email_id": " ar@s.io, ,x@s.io ",
                    "address": {"line1": "9 Mill", "city": "Gary", "state_code": "IN", "state_id": 15, "zip": "46401"}},
        "user": {"first_name": "Sam", "last_name": "Seller", "email_id": "sam@s.io", "phone": "5559876543"},
        "shipments": {"stocking_address": {"line1": "9 Mill", "city": "Gary", "state_code": "IN", "state_id": 15, "zip": "46401"},
                      "main_stocking_location": {"location_address": {}}},
        "payments": {"funding_settings": {"bank_name": "First", "routing_number": "021", "account_number": "123"},
                     "remittance_email": "pay@s.io"}
    })");
}

ClientConfig tenant(const QString& id)
{
    // Only the id is set, so any difference between tenants in these tests comes from the id and
    // not from another setting.
    ClientConfig c;
    c.id = id;
    return c;
}

QString names(const QList<AccountSetupSection>& sections)
{
    // Indexed by the enum's integer value, so the order here must match the declaration of
    // AccountSetupSection. A new section needs a name here too, or the lookup runs past the end of
    // the array.
    static const char* kNames[] = {"company", "user", "shipment", "resale", "payment"};
    QStringList out;
    for (AccountSetupSection s : sections)
        out << QString::fromLatin1(kNames[int(s)]);
    // An empty list joins to an empty string, which is how the tables write "nothing missing".
    return out.join(QLatin1Char(','));
}

// The incomplete sections in section order.
QString incompleteNames(const AccountSetupStatus& status)
{
    // Walks the applicable list rather than the incomplete set, so the text comes out in a fixed
    // order that can be compared as a string.
    QList<AccountSetupSection> list;
    for (AccountSetupSection s : status.applicable)
        if (status.incomplete.contains(s))
            list << s;
    // A section marked incomplete that does not apply shows as "!".
    QString out = names(list);
    // The list holds the sections that are both applicable and incomplete, so a size difference
    // means an incomplete section that does not apply. With company and user applicable and user
    // and resale incomplete, the result is "user!".
    if (list.size() != status.incomplete.size())
        out += QStringLiteral("!");
    return out;
}

// Sets the value at a "/"-separated path of the map; a null value removes the key.
void setAt(Json& map, const QString& path, const Json& value)
{
    // The pointer descends one object per key and stops before the last. For
    // "company/address/state_id" it ends on the address, where state_id is then set or erased. A
    // single key such as "shipments" skips the loop and changes the top level.
    Json* at = &map;
    const QStringList keys = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i + 1 < keys.size(); ++i)
        at = &(*at)[keys[i].toStdString()];
    // Erasing, rather than storing a JSON null, makes the model meet an absent key.
    if (value.is_null())
        at->erase(keys.last().toStdString());
    else
        (*at)[keys.last().toStdString()] = value;
}

} // namespace

// Qt Test runs each test once per row of the function with the same name plus "_data". The tables
// start from a complete settings map and change one path per row, so a wrong result points at one
// rule.
class TestAccountSetupStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buyerStatus_data()
    {
        // The values streamed into a row must follow the order and types of these columns, and
        // QFETCH finds them again by column name.
        QTest::addColumn<QString>("tenantId");
        QTest::addColumn<bool>("taxExempt");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value"); // JSON; null removes the key
        QTest::addColumn<QString>("applicable");
        QTest::addColumn<QString>("incomplete");

        const QString all = QStringLiteral("company,user,shipment,resale,payment");
        // An empty path means the map stays as it is. The value is then not parsed either, which
        // matters because parsing an empty string as JSON would throw.
        QTest::newRow("complete") << "mardex" << false << "" << "" << all << "";
        // A buyer's company name is not checked, unlike a seller's, where the same blank value
        // makes the company section incomplete.
        QTest::newRow("blank company name still complete") << "mardex" << false << "company/name" << "\"  \"" << all << "";
        // The state code "TX" is still in the map here, so this row shows that the address is
        // judged by its state id.
        QTest::newRow("state code without state id") << "mardex" << false << "company/address/state_id" << "null" << all
                                                     << "company";
        QTest::newRow("blank city") << "mardex" << false << "company/address/city" << "\" \"" << all << "company";
        // The text splits at the comma into two blank entries. Both are dropped, so it counts as
        // no address at all.
        QTest::newRow("no AP e-mails") << "mardex" << false << "company/ap_email_id" << "\" , \"" << all << "company";
        QTest::newRow("no invoice e-mails") << "mardex" << false << "company/send_invoices_to" << "null" << all
                                            << "company";
        QTest::newRow("no phone") << "mardex" << false << "user/phone" << "\"\"" << all << "user";
        QTest::newRow("no ship-to") << "mardex" << false << "shipments" << "[]" << all << "shipment";
        QTest::newRow("no certificate") << "mardex" << false << "resale_certs" << "[]" << all << "resale";
        // The value replaces the whole payments object, so the card is gone and the net-terms
        // record alone completes the section, whatever it contains.
        QTest::newRow("no card, net terms") << "mardex" << false << "payments" << R"({"bnpl_settings": {"x": 1}})" << all
                                            << "";
        QTest::newRow("no payment record") << "mardex" << false << "payments" << "{}" << all << "payment";
        // With the exemption the resale section leaves the applicable list, so the empty
        // certificate list is not reported as missing.
        QTest::newRow("tax exempt tenant") << "mardex" << true << "resale_certs" << "[]"
                                           << "company,user,shipment,payment" << "";
        // The exemption flag is false here, so it is the tenant id that removes the resale
        // section.
        QTest::newRow("own tenant") << "ferrolyn" << false << "resale_certs" << "[]" << "company,user,shipment,payment"
                                    << "";
        // This tenant drops both resale and shipment, so an empty ship-to list leaves the setup
        // complete.
        QTest::newRow("duvanel") << "duvanel" << false << "shipments" << "[]" << "company,user,payment" << "";
        // The untouched map has a card but no net terms, and for this tenant that leaves payment
        // missing.
        QTest::newRow("zdx: card does not count") << "zdx" << false << "" << "" << "company,user,shipment,payment"
                                                  << "payment";
        // The phone is gone, yet payment is the one missing section, and that comes from the card
        // as in the row above. The user section stays complete.
        QTest::newRow("zdx: no phone") << "zdx" << false << "user/phone" << "null"
                                                      << "company,user,shipment,payment" << "payment";
    }
    void buyerStatus()
    {
        QFETCH(QString, tenantId);
        QFETCH(bool, taxExempt);
        QFETCH(QString, path);
        QFETCH(QString, value);
        QFETCH(QString, applicable);
        QFETCH(QString, incomplete);
        // Each row builds its own map, so a change made for one row cannot leak into the next.
        Json map = completeBuyerMap();
        if (!path.isEmpty())
            setAt(map, path, Json::parse(value.toStdString()));
        const auto status = validateBuyerAccountSetup(BuyerSettingsModel::fromBuyingPreference(map, nullptr),
                                                      tenant(tenantId), taxExempt);
        QCOMPARE(names(status.applicable), applicable);
        QCOMPARE(incompleteNames(status), incomplete);
        // Ties isValid to the list: it must be true exactly when no section is incomplete.
        QCOMPARE(status.isValid(), incomplete.isEmpty());
    }

    // ZDX needs neither the AP fields nor the phone, but net terms for payment.
    void zdxBuyerWithNetTermsOnly()
    {
        Json map = completeBuyerMap();
        map["company"].erase("ap_contact_name");
        map["company"].erase("ap_email_id");
        map["company"].erase("send_invoices_to");
        map["user"].erase("phone");
        // Replacing the object also removes the card, so net terms alone must carry the section. A
        // pending status is enough.
        map["payments"] = Json{{"bnpl_settings", {{"bnpl_status", "PENDING"}}}};
        const auto status =
            validateBuyerAccountSetup(BuyerSettingsModel::fromBuyingPreference(map, nullptr), tenant("zdx"), false);
        QVERIFY(status.isValid());
        // With nothing missing there is no first section, so the optional must be empty rather
        // than hold a default section.
        QCOMPARE(status.firstIncomplete(), std::optional<AccountSetupSection>());
    }

    // Before the settings load every applicable section counts as missing.
    void emptyBuyerModelIsIncompleteEverywhere()
    {
        // A default-constructed model stands for settings that have not arrived. Treating it as
        // incomplete keeps an unloaded account from passing as set up.
        const auto status = validateBuyerAccountSetup(BuyerSettingsModel{}, tenant("mardex"), false);
        QCOMPARE(incompleteNames(status), QStringLiteral("company,user,shipment,resale,payment"));
        // When several sections are missing, the earliest in section order is returned, here
        // company out of five.
        QCOMPARE(status.firstIncomplete(), std::optional(AccountSetupSection::company));
    }

    void sellerStatus_data()
    {
        // There is no column for the applicable sections, because the test expects the same four
        // for every row.
        QTest::addColumn<QString>("tenantId");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("incomplete");
        QTest::newRow("complete") << "mardex" << "" << "" << "";
        // The state id remains, so the address is still complete. The next row removes the id
        // instead and loses the section.
        QTest::newRow("stocking address without state code") << "mardex" << "shipments/stocking_address/state_code"
                                                             << "null" << "";
        QTest::newRow("stocking address without state id") << "mardex" << "shipments/stocking_address/state_id" << "null"
                                                           << "shipment";
        // The map is unchanged and its stocking address is filled, but this tenant reads the main
        // stocking location, whose address is empty.
        QTest::newRow("duvanel tests the main location") << "duvanel" << "" << "" << "shipment";
        // The address given here has a state id and no state code, so the rule that the id decides
        // holds for the main location as well.
        QTest::newRow("duvanel main location filled")
            << "duvanel" << "shipments/main_stocking_location/location_address"
            << R"({"line1": "1 Yard", "city": "Toledo", "state_id": 36, "zip": "43604"})" << "";
        QTest::newRow("blank company name") << "mardex" << "company/name" << "\" \"" << "company";
        // Two commas give three empty entries and therefore no usable address.
        QTest::newRow("no AR e-mails") << "mardex" << "company/ar_email_id" << "\",,\"" << "company";
        QTest::newRow("no phone") << "mardex" << "user/phone" << "null" << "user";
        QTest::newRow("no remittance e-mails") << "mardex" << "payments/remittance_email" << "null" << "payment";
        QTest::newRow("no routing number") << "mardex" << "payments/funding_settings/routing_number" << "\"\""
                                           << "payment";
    }
    void sellerStatus()
    {
        QFETCH(QString, tenantId);
        QFETCH(QString, path);
        QFETCH(QString, value);
        QFETCH(QString, incomplete);
        Json map = completeSellerMap();
        if (!path.isEmpty())
            setAt(map, path, Json::parse(value.toStdString()));
        const auto status = validateSellerAccountSetup(SellerSettingsModel::fromSellingPreference(map, 0), tenant(tenantId));
        // Resale certificates are a buyer's matter, so the section must be absent for each seller
        // row, whichever tenant it uses.
        QCOMPARE(names(status.applicable), QStringLiteral("company,user,shipment,payment"));
        QCOMPARE(incompleteNames(status), incomplete);
    }

    void sellerSettingsReading()
    {
        const SellerSettingsModel m = SellerSettingsModel::fromSellingPreference(completeSellerMap(), 0);
        // The string is split at commas, each part is trimmed and the blank middle part is
        // dropped, leaving two addresses. The extra parentheses keep the comma inside the braces
        // from splitting the macro's arguments.
        QCOMPARE(m.company.arContactEmails, (QStringList{"ar@s.io", "x@s.io"}));
        QCOMPARE(m.shipments.address.stateId, std::optional<qint64>(15));
        // An empty address object reads the same as a default address, and the next check shows
        // that a missing company does too. Callers can therefore compare with a default value to
        // find an unfilled address.
        QCOMPARE(m.mainStockingLocation.address, CompanyAddressValue{});
        QCOMPARE(SellerSettingsModel::fromSellingPreference(Json::object(), 0).company.address, CompanyAddressValue{});
        // Absent keys are tolerated, but a value of the wrong type is an error: a numeric phone
        // throws, and so does an array in place of the settings object.
        expectThrown<std::invalid_argument>([] { SellerSettingsModel::fromSellingPreference(Json{{"user", {{"phone", 5}}}}, 0); });
        expectThrown<std::invalid_argument>([] { SellerSettingsModel::fromSellingPreference(Json::array(), 0); });
    }

    void homePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("buyer");
        QTest::addColumn<bool>("seller");
        QTest::newRow("home") << "/home" << true << false;
        // A plain prefix test would accept this path because it starts with "/home". The match
        // must end at the end of the path or at a slash, as "/home/saved" in the next row does.
        QTest::newRow("homework") << "/homework" << false << false;
        QTest::newRow("below home") << "/home/saved" << true << false;
        QTest::newRow("quote") << "/quote" << true << false;
        QTest::newRow("create-po") << "/create-po" << true << false;
        QTest::newRow("order one below") << "/order-management/123" << true << true;
        QTest::newRow("order management") << "/order-management" << true << true;
        QTest::newRow("preview order") << "/preview-order" << false << true;
        QTest::newRow("claim order below") << "/claim-order/9" << false << true;
        // The settings pages are where the missing sections get filled in, and they do not count
        // as home paths for either role.
        QTest::newRow("settings") << "/buyer-settings/company" << false << false;
        QTest::newRow("root") << "/" << false << false;
    }
    void homePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, buyer);
        QFETCH(bool, seller);
        // The second argument selects the role: false asks for a buyer, true for a seller.
        QCOMPARE(isAccountSetupHomePath(path, false), buyer);
        QCOMPARE(isAccountSetupHomePath(path, true), seller);
    }

    void destinations_data()
    {
        QTest::addColumn<AccountSetupSection>("section");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<QString>("seller");
        QTest::newRow("company") << AccountSetupSection::company << "Add Company Information"
                                 << "/buyer-settings/company" << "/seller-settings/company";
        QTest::newRow("user") << AccountSetupSection::user << "Add User Information" << "/buyer-settings/user"
                              << "/seller-settings/user";
        QTest::newRow("shipment") << AccountSetupSection::shipment << "Add Shipments Details"
                                  << "/buyer-settings/shipments" << "/seller-settings/shipments";
        // A seller has no page for certificates, so the seller's destination falls back to the
        // settings root.
        QTest::newRow("resale") << AccountSetupSection::resale << "Add Resale Certs" << "/buyer-settings/resale-certs"
                                << "/seller-settings";
        QTest::newRow("payment") << AccountSetupSection::payment << "Add Payments" << "/buyer-settings/payments"
                                 << "/seller-settings/payments";
    }
    void destinations()
    {
        QFETCH(AccountSetupSection, section);
        QFETCH(QString, step);
        QFETCH(QString, buyer);
        QFETCH(QString, seller);
        QCOMPARE(accountSetupStepText(section), step);
        QCOMPARE(accountSetupDestination(section, false), buyer);
        QCOMPARE(accountSetupDestination(section, true), seller);
    }

    // The status follows the settings, the tax exemption and the role as they change.
    void statusFollowsItsInputs()
    {
        // The test keeps its own pointer to the notifier it hands to the container, so it can flip
        // the exemption later.
        auto exempt = std::make_shared<ValueNotifier<bool>>(false);
        ProviderContainer container{{
            clientConfigProvider.overrideWithValue(std::make_shared<ValueNotifier<ClientConfig>>(tenant("mardex"))),
            tenantSalesTaxExemptProvider.overrideWithValue(exempt),
            loginAuthProvider.overrideWith([](Ref& ref) { return std::make_shared<TestLogin>(ref.container()); }),
        }};
        // The reference is taken once and read after every change below, so the checks prove that
        // this same notifier is updated and need not be fetched again.
        const ValueNotifier<AccountSetupStatus>& status = container.read(accountSetupStatusProvider);
        QCOMPARE(incompleteNames(status.state()), QStringLiteral("company,user,shipment,resale,payment"));

        Json map = completeBuyerMap();
        map.erase("resale_certs");
        // The map lacks certificates, so the count drops from five missing sections to resale
        // alone.
        container.read(priceSearchBuyerSettingsProvider).set(map);
        QCOMPARE(incompleteNames(status.state()), QStringLiteral("resale"));
        // Nothing in the settings changes here. The status turns valid because the exemption
        // removes the one missing section from the applicable list.
        exempt->set(true);
        QVERIFY(status.state().isValid());
        QCOMPARE(names(status.state().applicable), QStringLiteral("company,user,shipment,payment"));

        // The cast is valid because the override above creates a TestLogin for this provider.
        auto& login = static_cast<TestLogin&>(container.read(loginAuthProvider));
        login.logIn("SELLER");
        // The role switch brings in the seller settings, which are still unloaded, so all four
        // seller sections are missing although the buyer side was complete.
        QCOMPARE(incompleteNames(status.state()), QStringLiteral("company,user,shipment,payment"));
        // The seller settings arrive as a broadcast carrying a complete map, and the status must
        // pick that up as well.
        container.read(sellerSettingsDataProvider).onBroadcast(QStringLiteral("updateSellerCompany"), completeSellerMap());
        QVERIFY(status.state().isValid());
        // The buyer settings set earlier are still held, so returning to the buyer role is valid
        // at once.
        login.logIn("BUYER");
        QVERIFY(status.state().isValid());
        // Clearing the settings makes the sections missing again. Resale is not among them because
        // the exemption is still on.
        container.read(priceSearchBuyerSettingsProvider).set(std::nullopt);
        QCOMPARE(incompleteNames(status.state()), QStringLiteral("company,user,shipment,payment"));
    }
};

// A Q_OBJECT class declared in a .cpp file needs its generated .moc file included after the class,
// or the meta-object code is missing at link time.
FERROLYN_TEST_GUILESS_MAIN(TestAccountSetupStatus)
#include "tst_account_setup_status.moc"
