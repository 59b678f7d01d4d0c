// Reading the seller settings document into its form models, their checks,
// and the bank-number rules (checksum, masking, what an edit clears).

#include "features/seller_settings/seller_settings.h"
#include "features/seller_settings/seller_settings_models.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

Json parse(const char* text)
{
    return Json::parse(text);
}

// Joins all errors as key=message with a bar between them, so one comparison checks the full set.
// An empty string means no errors, and an unexpected extra error fails the row too.
QString errorsText(const FormErrors& e)
{
    QStringList parts;
    for (const QString& key : e.keys())
        parts << key + QLatin1Char('=') + e.value(key);
    return parts.join(QLatin1Char('|'));
}

// A company that passes every check, so a row that spoils one field must yield that field's error
// and no other.
seller::CompanyFormModel validCompany()
{
    seller::CompanyFormModel m;
    m.companyType = QStringLiteral("Mill");
    m.address = CompanyAddressValue{QStringLiteral("1 Dock St"), {}, QStringLiteral("Houston"), QStringLiteral("TX"), 44,
                                    QStringLiteral("77029")};
    m.arContactName = QStringLiteral("Ana");
    m.arContactEmails = {QStringLiteral("ar@mill.example")};
    return m;
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name without that ending. Qt Test
// runs the test slot once per row, so each run builds its own model and no state carries over.
class TestSellerSettingsModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentReadsIntoTheModel()
    {
        const Json doc = parse(R"({
            "company": {"name": "Gulf", "type": "Mill", "ar_email_id": " a@g.io , ,b@g.io ", "send_invoices_to": ""},
            "user": {"first_name": "Gail", "phone": "7135550188"},
            "shipments": {"order_fulfillment_states": [44, 44.0, 37], "order_claim_preferences": 1.0,
                          "main_stocking_location": {"location_name": "Yard", "pickup_appt_required": "1",
                              "loading_hours": [{"day": "Monday", "from": "8"}, {"day": "Holiday", "from": "1"},
                                                {"day": "Tuesday", "is_available": false, "is_user_available": true}]}},
            "payments": {"funding_settings": {"bank_name": "Lexington", "routing_number": "xxxxx0021"},
                         "remittance_email": "r@g.io"}})");
        const SellerSettingsModel m = SellerSettingsModel::fromSellingPreference(doc, 9);
        // The one text is split at commas, each part is trimmed, and the blank middle part is
        // dropped, which leaves two addresses from three parts.
        QCOMPARE(m.company.arContactEmails, (QStringList{"a@g.io", "b@g.io"}));
        // The document has send_invoices_to as an empty text and no shipping address at all; both
        // cases fall back to the marketplace mailbox.
        QCOMPARE(m.company.sendInvoicesTo, marketplaceInvoiceMailbox());
        QCOMPARE(m.company.shippingDocsTo, marketplaceShippingDocsMailbox());
        // 44 and 44.0 are the same state id, so three entries give a set of two.
        QCOMPARE(m.shipments.fulfillmentStateIds, (QSet<qint64>{44, 37}));
        QVERIFY(m.shipments.orderClaimPreferences);
        QVERIFY(!m.mainStockingLocation.pickupApptRequired); // a text is no flag
        const QList<ReceivingHoursRow>& hours = m.mainStockingLocation.loadingHours;
        // The document lists three rows, one of them for an unknown day, but the result is still
        // one row for each weekday, Monday first. Rows are matched by day name, not by position.
        QCOMPARE(hours.size(), 7);
        QCOMPARE(hours[0].from, QStringLiteral("8"));
        // Tuesday carries both flags with opposite values; is_available decides and
        // is_user_available does not override it.
        QVERIFY(!hours[1].isAvailable);
        // Had the "Holiday" row been appended or had it taken a slot, Sunday would not be the
        // seventh day.
        QCOMPARE(hours[6].day, QStringLiteral("Sunday"));
        QCOMPARE(m.payments.bankName1, QStringLiteral("Lexington"));
        // The mapping id comes from the second argument, 9 here, and not from the document.
        QCOMPARE(m.payments.pgpmMappingId, qint64(9));

        // Without a document the addressees stay empty.
        QVERIFY(SellerSettingsModel::empty(0).company.sendInvoicesTo.isEmpty());
        // Without a pickup location: the seven default days.
        const SellerSettingsModel bare = SellerSettingsModel::fromSellingPreference(Json::object(), 0);
        QCOMPARE(bare.mainStockingLocation.loadingHours, seller::defaultLoadingHours());
    }

    void claimPreferenceFlag_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("set");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1.0") << "1.0" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("0") << "0" << false;
        // The inner quotes are part of the JSON, so this is the text "1" and not the number, and
        // it does not set the flag.
        QTest::newRow("text 1") << "\"1\"" << false;
        QTest::newRow("missing") << "" << false;
    }
    void claimPreferenceFlag()
    {
        QFETCH(QString, value);
        QFETCH(bool, set);
        // The value is raw JSON pasted into an object. An empty value would not parse there, so it
        // stands for a document without the key.
        const Json shipments = value.isEmpty() ? Json::object()
                                               : Json::parse("{\"order_claim_preferences\": " + value.toStdString() + "}");
        QCOMPARE(seller::ShipmentFormModel::fromJson(shipments).orderClaimPreferences, set);
    }

    void companyChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("errors");
        QTest::newRow("valid") << "" << "" << "";
        QTest::newRow("no type") << "type" << "" << "companyType=Company type is required";
        QTest::newRow("four-digit zip") << "zip" << "7702" << "address.zip=Zip must be exactly 5 digits";
        // Two spaces count as no zip, so the message is the one for a missing value and not the
        // one about five digits.
        QTest::newRow("blank zip") << "zip" << "  " << "address.zip=Zip is required";
        QTest::newRow("blank city") << "city" << " " << "address.city=City is required";
        QTest::newRow("no AR e-mail") << "emails" << "" << "arContactEmails=AR Contact Email is required";
        // An address whose domain has no dot is rejected, so the at sign alone is not enough.
        QTest::newRow("bad AR e-mail") << "emails" << "ar@mill" << "arContactEmails=Enter valid email";
    }
    void companyChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, errors);
        seller::CompanyFormModel m = validCompany();
        // The "valid" row names no field, matches none of the branches and so tests the untouched
        // company.
        if (field == u"type")
            m.companyType = value;
        else if (field == u"zip")
            m.address.zip = value;
        else if (field == u"city")
            m.address.city = value;
        else if (field == u"emails")
            m.arContactEmails = value.isEmpty() ? QStringList() : QStringList{value};
        QCOMPARE(errorsText(m.errors()), errors);
    }

    void userAndPickupChecks_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("userErrors");
        QTest::addColumn<bool>("pickupPhoneError");
        // Only digits count: 3 + 3 + 3 makes nine, although the text has thirteen characters.
        QTest::newRow("nine digits among signs") << "(713) 555-018" << "phone=Phone number must have at least 10 digits" << true;
        // Ten is a minimum and not an exact length, so a leading country digit is accepted.
        QTest::newRow("eleven digits") << "1 713 555 0188" << "" << false;
        // Signs without a single digit count as an empty phone, which gives the "required" message
        // instead of the one about length.
        QTest::newRow("none") << "--" << "phone=Phone number is required" << true;
    }
    void userAndPickupChecks()
    {
        QFETCH(QString, phone);
        QFETCH(QString, userErrors);
        QFETCH(bool, pickupPhoneError);
        // The first two fields stay empty; the eleven-digit row expects no errors at all, so these
        // blanks must not be reported.
        const seller::UserFormModel user{{}, {}, QStringLiteral("g@g.io"), phone};
        QCOMPARE(errorsText(user.errors()), userErrors);
        seller::AlternateShipmentFormModel pickup;
        pickup.pickupContact.phone = phone;
        // The pickup model is otherwise blank and may report other fields, so only the phone key
        // is looked up instead of comparing all errors.
        QCOMPARE(pickup.errors().contains(QStringLiteral("pickupContact.phone")), pickupPhoneError);
    }

    // The pickup zip is looser than the company zip: "7702" passes here but fails the company
    // check, which wants exactly five digits. The two rules must not be merged.
    void pickupZipNeedsFourCharacters()
    {
        seller::AlternateShipmentFormModel pickup;
        pickup.address.zip = QStringLiteral("770");
        QCOMPARE(pickup.errors().value(QStringLiteral("address.zip")), QStringLiteral("Zip code must be at least 4 digits"));
        pickup.address.zip = QStringLiteral("7702");
        QVERIFY(!pickup.errors().contains(QStringLiteral("address.zip")));
    }

    void bankNumberChecks_data()
    {
        QTest::addColumn<QString>("routing");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("errors");
        // The routing checksum weights the digits 3, 7, 1 in turn, and the sum must be a multiple
        // of ten. For 021000021 that is 14 + 1 + 14 + 1 = 30, which passes; ending in 2 instead,
        // as in the next row, gives 31.
        QTest::newRow("checksum passes") << "021000021" << "12345678" << "";
        QTest::newRow("last digit changed") << "021000022" << "12345678" << "routingNo=ACH Credit is not valid";
        QTest::newRow("eight digits") << "02100002" << "12345678" << "routingNo=ACH Credit is not valid";
        // A masked number has lost its leading digits, so no checksum can be computed. It is
        // accepted as the stored value left unedited.
        QTest::newRow("masked routing") << "xxxxx0021" << "12345678" << "";
        // Only x counts as a mask character, so other letters in front make this an invalid number
        // and not a masked one.
        QTest::newRow("masked with letters before") << "abxx0021" << "12345678" << "routingNo=ACH Credit is not valid";
        // This row and the next two fix the account limits: 7 digits fail, 17 pass and 18 fail,
        // while the 8-digit account in the other rows passes.
        QTest::newRow("account 7 digits") << "021000021" << "1234567" << "accountNo=ACH Credit is not valid";
        QTest::newRow("account 17 digits") << "021000021" << "12345678901234567" << "";
        QTest::newRow("account 18 digits") << "021000021" << "123456789012345678" << "accountNo=ACH Credit is not valid";
        QTest::newRow("masked account") << "021000021" << "xxxxxxx5678" << "";
        // A mask must leave four digits visible; with two, the text is neither a masked nor a full
        // account number.
        QTest::newRow("masked account, two digits") << "021000021" << "xxxx78" << "accountNo=ACH Credit is not valid";
    }
    void bankNumberChecks()
    {
        QFETCH(QString, routing);
        QFETCH(QString, account);
        QFETCH(QString, errors);
        // Bank name and remittance address are filled in so that any error can come only from the
        // two numbers under test.
        seller::PaymentsFormModel m;
        m.bankName1 = QStringLiteral("Lexington Bank");
        m.routingNo = routing;
        m.accountNo = account;
        m.remittanceEmails = {QStringLiteral("r@g.io")};
        QCOMPARE(errorsText(m.achErrors()), errors);
    }

    void masking()
    {
        // Nine characters become five x and the last four digits; a text of four characters has
        // nothing to hide and stays as it is.
        QCOMPARE(seller::maskLastFour(QStringLiteral("021000021")), QStringLiteral("xxxxx0021"));
        QCOMPARE(seller::maskLastFour(QStringLiteral("0021")), QStringLiteral("0021"));
        QVERIFY(seller::isMaskedBankNumber(QStringLiteral("xxxxx0021")));
        // The name contains an x but does not have the form of x characters followed by four
        // digits.
        QVERIFY(!seller::isMaskedBankNumber(QStringLiteral("Lexington")));
        QVERIFY(!seller::isMaskedBankNumber(QStringLiteral("xx021")));
    }

    // Typing into one bank field clears the masked numbers in the others;
    // a bank name is a name, never a masked number, whatever its letters.
    void bankEditsClearOnlyMaskedNumbers_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("routing");
        QTest::addColumn<QString>("account");
        // The typed 0210 replaces the routing number and the masked account is emptied, since a
        // mask cannot be saved beside a new number. The bank name stays, despite its x.
        QTest::newRow("routing edit") << int(SellerBankField::routing) << "Lexington" << "0210" << "";
        QTest::newRow("account edit") << int(SellerBankField::account) << "Lexington" << "" << "9";
        // A new bank name makes both stored numbers stale, so both masks are cleared.
        QTest::newRow("bank edit") << int(SellerBankField::bankName) << "Lexingtonx" << "" << "";
    }
    void bankEditsClearOnlyMaskedNumbers()
    {
        QFETCH(int, field);
        QFETCH(QString, bank);
        QFETCH(QString, routing);
        QFETCH(QString, account);
        seller::PaymentsFormModel stored;
        stored.bankName1 = QStringLiteral("Lexington");
        stored.routingNo = QStringLiteral("xxxxx0021");
        stored.accountNo = QStringLiteral("xxxxxx5678");
        const auto f = SellerBankField(field);
        // The typed text depends on the field and equals the value that the row expects in that
        // same field.
        const QString typed = f == SellerBankField::routing ? QStringLiteral("0210")
                              : f == SellerBankField::account ? QStringLiteral("9")
                                                              : QStringLiteral("Lexingtonx");
        const seller::PaymentsFormModel next = seller::withBankEdit(stored, f, typed);
        QCOMPARE(next.bankName1, bank);
        QCOMPARE(next.routingNo, routing);
        QCOMPARE(next.accountNo, account);
    }

    void stateIdResolution()
    {
        const QList<StateRef> states{{44, QStringLiteral("TX"), QStringLiteral("Texas")},
                                     {37, QStringLiteral("OK"), QStringLiteral("Oklahoma")}};
        // The stored id 99 differs from the 44 that the list gives for TX, so the result shows
        // which source was used.
        const CompanyAddressValue kept{{}, {}, {}, QStringLiteral("TX"), 99, {}};
        // The state code is unchanged, so the stored id is kept even when the state list is empty,
        // for instance before it has loaded.
        QCOMPARE(seller::resolveStateId(kept, QStringLiteral("TX"), {}), std::optional<qint64>(99));
        // A changed code is looked up in the list, which gives 37.
        QCOMPARE(seller::resolveStateId(kept, QStringLiteral("OK"), states), std::optional<qint64>(37));
        // An unknown code gives no id; falling back to 99 would pair the new code with the old
        // state.
        QCOMPARE(seller::resolveStateId(kept, QStringLiteral("ZZ"), states), std::nullopt);
        QCOMPARE(sellerCompanyTypeFromLabel(QStringLiteral("machine shop")), std::nullopt);
    }

    void achMappingTakesTheFirstSellerAchEntry()
    {
        const Json two = parse(R"({"pgpm_mapping": [{"user_type": "buyer", "payment_method": "ACH", "id": 1},
                                                   {"user_type": "seller", "payment_method": "ACH", "id": 4},
                                                   {"user_type": "seller", "payment_method": "ACH", "id": 5}]})");
        // The buyer entry is skipped although its method matches, and of the two seller entries
        // the first wins, so the result is 4 and not 5.
        QCOMPARE(achPgpmMappingIdOf(&two), qint64(4));
        const Json none = parse(R"({"pgpm_mapping": []})");
        // An empty mapping list and a null document both give 0, so callers must read 0 as "no
        // mapping".
        QCOMPARE(achPgpmMappingIdOf(&none), qint64(0));
        QCOMPARE(achPgpmMappingIdOf(nullptr), qint64(0));
    }

    void phoneFormats_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("3") << "713" << "713";
        // A dash appears only once a digit follows it: three digits stay bare, the fourth brings
        // the first dash and the seventh the second.
        QTest::newRow("4") << "7135" << "713-5";
        QTest::newRow("7") << "7135550" << "713-555-0";
        QTest::newRow("10 with signs") << "(713) 555-0188" << "713-555-0188";
        // The leading 1 is not treated as a country code. The first ten digits, 1713555018, are
        // grouped 3-3-4 and the final 8 is dropped.
        QTest::newRow("11 keeps the first ten") << "17135550188" << "171-355-5018";
        QTest::newRow("no digits") << "abc" << "";
    }
    void phoneFormats()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(seller::formatPhone(typed), shown);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSellerSettingsModels)
#include "tst_seller_settings_models.moc"
