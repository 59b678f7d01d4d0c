// Reading the raw buyer settings map into the typed models.

#include "features/buyer_settings/buyer_settings_models.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/search_pricing/providers/price_search_header_providers.h"

#include "support/expect_thrown.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Takes a plain C string so that the tests can pass raw string literals straight in. The table
// tests hold their JSON as QString and call Json::parse themselves after toStdString().
Json parse(const char* text)
{
    return Json::parse(text);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. Most tests give a raw map to one
// model's factory and check the fields. Two go further: wrongKindsFailTheConversion also checks
// the state built from a bad map, and holderFollowsTheRawMap goes through the providers.
class TestBuyerSettingsModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyMapGivesTheEmptyModel()
    {
        const BuyerSettingsModel m = BuyerSettingsModel::fromBuyingPreference(Json::object(), nullptr);
        QCOMPARE(m, BuyerSettingsModel{});
        QCOMPARE(m.company.address.stateId, std::optional<qint64>());
        QCOMPARE(m.payments.bnplStatus, BnplStatus::notApplied);
        // The account status starts as approved even though nothing was applied for. In the
        // bnplStatus table only the on-hold and restricted texts move it away from that, so it has
        // to be read together with bnplStatus.
        QCOMPARE(m.payments.bnplAccountStatus, BnplAccountStatus::approved);
        QVERIFY(!m.payments.hasCard && !m.payments.hasBnplSettings);
    }

    void companyAndUserAreRead()
    {
        const BuyerSettingsModel m = BuyerSettingsModel::fromBuyingPreference(parse(R"({
            "company": {"name": "Acme", "type": "Fabricator", "ap_contact_name": "Bo",
                        "ap_email_id": " a@x.io ,  b@x.io,, ", "send_invoices_to": null,
                        "address": {"line1": "1 Main", "city": "Austin", "state_code": "TX", "state_id": 44, "zip": "78701"}},
            "user": {"first_name": "Ann", "last_name": "Lee", "email_id": "ann@acme.io", "phone": "(555) 123-4567"}
        })"), nullptr);
        QCOMPARE(m.company.companyName, QStringLiteral("Acme"));
        QCOMPARE(m.company.apContactEmails, (QStringList{"a@x.io", "b@x.io"}));
        // A null is read as an empty list and is not a conversion failure, unlike a value of the
        // wrong kind.
        QVERIFY(m.company.sendInvoicesTo.isEmpty());
        QCOMPARE(m.company.address.stateId, std::optional<qint64>(44));
        QCOMPARE(m.company.address.stateCode, QStringLiteral("TX"));
        QCOMPARE(m.user.phone, QStringLiteral("(555) 123-4567"));
        // A company without an address has the empty address.
        const CompanyFormModel bare = CompanyFormModel::fromBuyingPreference(parse(R"({"company": {"name": "A"}})"));
        QCOMPARE(bare.address, CompanyAddressValue{});
    }

    // Every row is well-formed JSON, so parsing succeeds and the exception can only come from the
    // conversion.
    void wrongKindsFailTheConversion_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::newRow("name as number") << R"({"company": {"name": 5}})";
        // Text is not turned into a number here: "44" fails where 44 is read as the state id.
        QTest::newRow("state id as text") << R"({"company": {"address": {"state_id": "44"}}})";
        QTest::newRow("company as list") << R"({"company": []})";
        // This flag is expected as an integer. The value 1 is accepted in shipToLocationsAreRead,
        // while true is an error.
        QTest::newRow("appointment flag as bool") << R"({"shipments": [{"is_appt_required": true}]})";
        QTest::newRow("shipments as object") << R"({"shipments": {"id": "s1"}})";
        QTest::newRow("reply not an object") << R"([1, 2])";
    }
    void wrongKindsFailTheConversion()
    {
        QFETCH(QString, settings);
        const Json map = Json::parse(settings.toStdString());
        // The factory throws on a bad map, while buyerSettingsStateFor below turns the same
        // failure into an error text, so its callers need no try block.
        expectThrown<std::invalid_argument>([&] { BuyerSettingsModel::fromBuyingPreference(map, nullptr); });
        // The holder keeps the empty model and says why.
        const BuyerSettingsState state = buyerSettingsStateFor(map, nullptr);
        // One bad field discards the whole model; no half-read settings are kept.
        QCOMPARE(state.model, BuyerSettingsModel{});
        QVERIFY(!state.error.isEmpty());
    }

    void shipToLocationsAreRead()
    {
        // The locations are listed under delivery_address here, while the holder test supplies
        // them under shipments.
        const ShipmentsListModel list = ShipmentsListModel::fromBuyingPreference(parse(R"({
            "delivery_address": [{"id": "s1", "location_nickname": "Yard", "line1": "2 Dock", "city": "Waco",
                                  "state_code": "TX", "state_id": 44, "zip": "76701", "is_appt_required": 1,
                                  "is_default": 0, "shipping_docs_to": "d@x.io", "first_name": "Cy",
                                  "availability": [
                                      {"day": "Monday", "from": "8", "to": "17", "is_available": 1},
                                      {"day": "Monday", "from": "9"},
                                      {"day": "Saturday"},
                                      {"day": "Wednesday", "is_user_available": 0}]}]
        })"));
        QCOMPARE(list.items.size(), 1);
        const ShipmentFormModel& s = list.items[0];
        QCOMPARE(s.id, std::optional<QString>("s1"));
        QCOMPARE(s.address.stateId, std::optional<qint64>(44));
        QVERIFY(s.deliveryApptRequired);
        QVERIFY(!s.isDefault);
        QCOMPARE(s.deliveryContact.firstName, QStringLiteral("Cy"));
        // Without an is_approved key the approval is pending and hasApproval is false. A null key
        // also gives pending but sets hasApproval, so the flag tells the two cases apart.
        QVERIFY(!s.hasApproval);
        QCOMPARE(s.approval, ShipmentApproval::pending);
        // The result is always the five weekdays, whatever was sent. Saturday is dropped, and
        // Tuesday, Thursday and Friday are added although the input lacks them.
        QCOMPARE(s.receivingHours.size(), 5);
        QStringList days;
        for (const ReceivingHoursRow& r : s.receivingHours)
            days << r.day + QLatin1Char(' ') + r.displayName + QLatin1Char(' ') + r.from + QLatin1Char('-') + r.to
                        + (r.isAvailable ? QString() : QStringLiteral(" closed"));
        // The first Monday wins, so its hours stay 8-17 and the second row's 9 is ignored.
        // Wednesday was sent without hours and gets 7-16, but stays closed. The double space marks
        // an empty displayName: rows from the input carry none here, while the filled-in days have
        // a short name such as Tue.
        QCOMPARE(days, (QStringList{"Monday  8-17", "Tuesday Tue 7-16", "Wednesday  7-16 closed", "Thursday Thu 7-16",
                                    "Friday Fri 7-16"}));
    }

    void hoursAvailability_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("available");
        QTest::newRow("neither key") << R"({"day": "Monday"})" << true;
        QTest::newRow("user key 0") << R"({"is_user_available": 0})" << false;
        // is_available takes precedence: its false stands although is_user_available is 1.
        QTest::newRow("bool false") << R"({"is_available": false, "is_user_available": 1})" << false;
        QTest::newRow("integer 1") << R"({"is_available": 1})" << true;
        // Among integers, 1 means available; 2 is not treated as true.
        QTest::newRow("integer 2") << R"({"is_available": 2})" << false;
    }
    void hoursAvailability()
    {
        QFETCH(QString, row);
        QFETCH(bool, available);
        QCOMPARE(ReceivingHoursRow::fromJson(Json::parse(row.toStdString())).isAvailable, available);
    }

    // The values are JSON texts, so 1 and "1" are different inputs. Numbers equal to 1 or 0 decide
    // like true and false, and anything else leaves the approval pending without throwing.
    void approval_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<ShipmentApproval>("approval");
        QTest::newRow("true") << "true" << ShipmentApproval::approved;
        QTest::newRow("1") << "1" << ShipmentApproval::approved;
        QTest::newRow("1.0") << "1.0" << ShipmentApproval::approved;
        QTest::newRow("false") << "false" << ShipmentApproval::rejected;
        QTest::newRow("0") << "0" << ShipmentApproval::rejected;
        QTest::newRow("2") << "2" << ShipmentApproval::pending;
        QTest::newRow("text 1") << "\"1\"" << ShipmentApproval::pending;
        QTest::newRow("null") << "null" << ShipmentApproval::pending;
        QTest::newRow("fraction") << "0.5" << ShipmentApproval::pending;
    }
    void approval()
    {
        QFETCH(QString, value);
        QFETCH(ShipmentApproval, approval);
        const Json location = Json{{"is_approved", Json::parse(value.toStdString())}};
        const ShipmentFormModel s = ShipmentFormModel::fromJson(location);
        QCOMPARE(s.approval, approval);
        // Holds for the null row too, because the flag follows the presence of the key and not its
        // value.
        QVERIFY(s.hasApproval);
    }

    // Dates are month/day/year with a four-digit year. One-digit months and days and surrounding
    // blanks are accepted; text that is no real calendar date gives no date and does not throw.
    void expirationDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("padded") << "02/28/2025" << QDate(2025, 2, 28);
        QTest::newRow("short and blanks") << " 2/3/2025 " << QDate(2025, 2, 3);
        QTest::newRow("month 13") << "13/01/2025" << QDate();
        QTest::newRow("29 Feb of a common year") << "2/29/2023" << QDate();
        QTest::newRow("two-digit year") << "1/1/99" << QDate();
        QTest::newRow("day 0") << "1/0/2025" << QDate();
        QTest::newRow("dashes") << "2025-02-28" << QDate();
    }
    void expirationDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const ResaleCertRecord r = ResaleCertRecord::fromJson(Json{{"expiration_date", text.toStdString()}});
        // value_or maps a missing date to the invalid QDate, which is what the table uses for rows
        // without a date.
        QCOMPARE(r.expirationDate.value_or(QDate()), date);
        // An unreadable date must not pass for a certificate that never expires; that takes the
        // never_expires text.
        QVERIFY(!r.neverExpires);
    }

    void resaleCertificatesAreRead()
    {
        const ResaleCertsListModel list = ResaleCertsListModel::fromBuyingPreference(parse(R"({
            "resale_certificate": [
                {"id": "r1", "expiration_date": "never_expires", "cerificate_url_s3": "store/x.pdf",
                 "state_code": ["TX", 7], "status": "aPPROVED", "is_deletable": 1.0},
                {"id": "r2", "certificate_url": null, "cerificate_url_s3": "store/ignored.pdf", "status": "gone"}]
        })"));
        QCOMPARE(list.items.size(), 2);
        const ResaleCertRecord& never = list.items[0];
        QVERIFY(never.neverExpires);
        QVERIFY(!never.expirationDate);
        // certificate_url is absent from this record, so the second key supplies the path.
        QCOMPARE(never.certificateUrl, std::optional<QString>("store/x.pdf"));
        // The number 7 becomes the text "7", whereas a number as the company name is an error.
        QCOMPARE(never.stateCodes, (QStringList{"TX", "7"}));
        // Letter case is ignored for this status, unlike the bnpl status.
        QCOMPARE(never.status, ResaleCertStatus::approved);
        QVERIFY(never.isDeletable);
        // The primary key present but null wins over the misspelt one.
        QCOMPARE(list.items[1].certificateUrl, std::optional<QString>());
        // An unknown status such as "gone" falls back to pending.
        QCOMPARE(list.items[1].status, ResaleCertStatus::pending);
        QVERIFY(!list.items[1].isDeletable);
    }

    void bnplStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<BnplStatus>("bnpl");
        QTest::addColumn<BnplAccountStatus>("account");
        QTest::newRow("on hold with blanks") << "  ON HOLD " << BnplStatus::approved << BnplAccountStatus::onCreditHold;
        QTest::newRow("restricted") << "RESTRICTED" << BnplStatus::approved << BnplAccountStatus::restricted;
        QTest::newRow("pending") << "PENDING" << BnplStatus::pending << BnplAccountStatus::approved;
        // The match is case-sensitive after trimming. Lower-case pending is therefore not
        // recognised, and a non-blank text that is not recognised counts as approved.
        QTest::newRow("pending lower case") << "pending" << BnplStatus::approved << BnplAccountStatus::approved;
        QTest::newRow("rejected") << "REJECTED" << BnplStatus::rejected << BnplAccountStatus::approved;
        // Blank text counts as no status at all, which gives notApplied and not approved.
        QTest::newRow("blank") << "   " << BnplStatus::notApplied << BnplAccountStatus::approved;
    }
    void bnplStatus()
    {
        QFETCH(QString, status);
        QFETCH(BnplStatus, bnpl);
        QFETCH(BnplAccountStatus, account);
        const Json settings = Json{{"payments", {{"bnpl_settings", {{"bnpl_status", status.toStdString()}}}}}};
        const PaymentsFormModel p = PaymentsFormModel::fromBuyingPreference(settings, nullptr);
        QCOMPARE(p.bnplStatus, bnpl);
        QCOMPARE(p.bnplAccountStatus, account);
        QVERIFY(p.hasBnplSettings);
    }

    void paymentAmountsAndAccounts()
    {
        // The reference data carries the tenant's own account, which fills gaps in the buyer's
        // bank details below.
        const Json reference = parse(R"({"account_routing_number": {"routing_number": "021", "account_number": "999",
                                                                    "account_name": "Tenant"}})");
        const PaymentsFormModel p = PaymentsFormModel::fromBuyingPreference(parse(R"({
            "ach_credit": {"bank_name": "First", "account_number": "123"},
            "card": {"last4": "4242"},
            "bnpl_settings": {"mardex_credit_limit": "12,000", "balance_credit_limit": 5000,
                              "outstanding_amount": 1999.5, "mardex_available_credit_limit": "-2.5",
                              "requested_credit_limit": " ", "max_restricted_amount": "750.4",
                              "duns": "12", "ein_number": "34"}
        })"), &reference);
        // The first key wins even when it is not a number.
        QCOMPARE(p.creditLimit, qint64(0));
        // Amounts round to whole numbers with halves going away from zero: 1999.5 becomes 2000 and
        // "-2.5" becomes -3.
        QCOMPARE(p.outstandingAmount, qint64(2000));
        QCOMPARE(p.availableCreditLimit, qint64(-3));
        // A blank optional amount stays without a value, so it can be told apart from a real 0.
        QCOMPARE(p.desiredCreditLimit, std::optional<qint64>());
        QCOMPARE(p.maxRestrictedAmount, std::optional<qint64>(750));
        QVERIFY(!p.isNet30FormFilled());
        QVERIFY(p.hasCard);
        QCOMPARE(p.bankName, QStringLiteral("First"));
        // The buyer's own number 123 wins over the reference's 999. The routing number and account
        // name are missing from ach_credit, so they come from the reference.
        QCOMPARE(p.accountNumber, QStringLiteral("123"));
        QCOMPARE(p.routingNumber, QStringLiteral("021"));
        QCOMPARE(p.accountName, QStringLiteral("Tenant"));
        // This field takes the reference's number even though the buyer has an account number.
        QCOMPARE(p.ciaAccountNumber, QStringLiteral("999"));
    }

    void presenceOfCardAndNetTerms_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("bnpl");
        // An empty object or list counts as no card, so the key being there is not enough.
        QTest::newRow("empty card object") << R"({"card": {}})" << false << false;
        // The fallback works key by key: bnpl_settings is found at the top level although a
        // payments object exists.
        QTest::newRow("empty list") << R"({"payments": {"card": []}, "bnpl_settings": {"x": 1}})" << false << true;
        QTest::newRow("flag") << R"({"card": true})" << true << false;
        QTest::newRow("payments key wins") << R"({"payments": {"card": {"a": 1}}, "card": {}})" << true << false;
        // Here null counts as absent and the top-level card is used, the reverse of
        // certificate_url, where a null stops the fallback.
        QTest::newRow("null under payments falls back") << R"({"payments": {"card": null}, "card": {"a": 1}})" << true
                                                        << false;
    }
    void presenceOfCardAndNetTerms()
    {
        QFETCH(QString, settings);
        QFETCH(bool, card);
        QFETCH(bool, bnpl);
        const PaymentsFormModel p = PaymentsFormModel::fromBuyingPreference(Json::parse(settings.toStdString()), nullptr);
        QCOMPARE(p.hasCard, card);
        QCOMPARE(p.hasBnplSettings, bnpl);
    }

    // The typed settings follow the raw map as it loads, changes and clears.
    void holderFollowsTheRawMap()
    {
        ProviderContainer container;
        auto& raw = container.read(priceSearchBuyerSettingsProvider);
        // The typed holder is read before the first set, so the later checks show an existing
        // holder updating itself and not one built from the new map.
        const ValueNotifier<BuyerSettingsState>& typed = container.read(buyerSettingsProvider);
        QCOMPARE(typed.state().model, BuyerSettingsModel{});
        raw.set(parse(R"({"user": {"first_name": "Ann"}, "shipments": [{"id": "s1"}]})"));
        QCOMPARE(typed.state().model.user.firstName, QStringLiteral("Ann"));
        QCOMPARE(typed.state().model.shipments.items.size(), 1);
        raw.set(std::nullopt);
        // The whole state is compared, so clearing the raw map must leave no error text as well as
        // an empty model.
        QCOMPARE(typed.state(), BuyerSettingsState{});
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc include has to follow it here for
// its meta-object code to be built.
FERROLYN_TEST_GUILESS_MAIN(TestBuyerSettingsModels)
#include "tst_buyer_settings_models.moc"
