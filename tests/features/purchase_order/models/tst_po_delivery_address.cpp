/*
 * Checks the address and delivery-date rules of an order: reading delivery and pickup rows,
 * choosing the default address, deciding which address id goes into a payload, and parsing dates
 * typed or listed as text. Row readers accept numbers for some text fields but throw
 * PoRowTypeError for others, and the tests fix that boundary. The date parsers return local times,
 * so the time zone is set once before any test runs.
 */
#include "features/purchase_order/models/address_input_value.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QTest>

#include <ctime>

using namespace ferrolyn;

namespace {

const PoSavedAddress kSaved{"addr-1", "1 Main St", std::nullopt, "Dallas", 44, "75001"};

// Built by position, and the order differs from that of the saved address: city comes before line1
// here. Both are strings, so swapping them would still compile.
PoAddressFields fieldsOf(const PoSavedAddress& a)
{
    return {a.city, a.line1, a.line2, a.stateId, a.zip};
}

} // namespace

class TestPoDeliveryAddress : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots. A fixed zone makes local times the same on
    // every machine, and tzset makes the C runtime read the changed variable.
    void initTestCase()
    {
        qputenv("TZ", "America/Chicago");
        tzset();
    }

    void deliveryAddressRow()
    {
        // Numeric ids, zips and hours become text, so 17 reads as "17". The number 1 counts as
        // true for the default flag, and the missing active flag leaves the address active.
        const auto a = PoDeliveryAddressModel::fromJson(Json::parse(
            R"({"id":"a1","user_id":17,"zip":75001,"line1":"1 Main","is_default":1,"buyer_impersonator_id":9,
                "user_delivery_receiving_availability_details":[{"day":"mon","from":7,"to":"16","is_user_available":true}]})"));
        QCOMPARE(a.userId, QString("17"));
        QCOMPARE(a.zip, QString("75001"));
        QVERIFY(a.isDefault);
        QVERIFY(a.isActive);
        QCOMPARE(a.buyerImpersonatorId, std::optional<QString>("9"));
        QCOMPARE(a.receivingHours.size(), std::size_t(1));
        QCOMPARE(a.receivingHours[0].from, QString("7"));
        QCOMPARE(a.receivingHours[0].to, QString("16"));
        QVERIFY(a.receivingHours[0].isUserAvailable);
    }

    // Absent and null mean active, so only an explicit value can switch an address off. The text
    // "1" does switch it off, because it is not the number 1.
    void activeFlag_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("active");
        QTest::addRow("absent") << "" << true;
        QTest::addRow("null") << "null" << true;
        QTest::addRow("0") << "0" << false;
        QTest::addRow("false") << "false" << false;
        QTest::addRow("text 1") << R"("1")" << false;
        QTest::addRow("1") << "1" << true;
    }
    void activeFlag()
    {
        QFETCH(QString, value);
        QFETCH(bool, active);
        Json row = Json::parse(R"({"id":"a1"})");
        // The empty cell means the key is left out entirely, which differs from the row that
        // stores a JSON null.
        if (!value.isEmpty())
            row["is_active"] = Json::parse(toStd(value));
        QCOMPARE(PoDeliveryAddressModel::fromJson(row).isActive, active);
    }

    void pickupAddressRows()
    {
        const auto p = SellerPickupAddressModel::fromJson(Json::parse(
            R"({"seller_company_name":"Steelco","location_address":{"line1":"9 Dock","zip":"75002","state_id":44},
                "loading_hours":[{"day":"tue","from":6,"to":14}],"pickup_appt_required":1})"));
        QCOMPARE(p.locationAddress.zip, QString("75002"));
        QCOMPARE(p.loadingHours[0].from, QString("6"));
        QVERIFY(p.pickupApptRequired);
        // A reply without a location still yields a default one rather than an error.
        QCOMPARE(SellerPickupAddressModel::fromJson(Json::object()).locationAddress, SellerPickupLocationAddress{});
        // Unlike a delivery address, a pickup zip must be a text.
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError,
                                 SellerPickupLocationAddress::fromJson(Json::parse(R"({"zip":75001})")));
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError,
                                 SellerPickupAddressModel::fromJson(Json::parse(R"({"loading_hours":[5]})")));
        // The address id must be text, although user_id in the same kind of row may be a number.
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError, PoDeliveryAddressModel::fromJson(Json::parse(R"({"id":1})")));
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError,
                                 PoDeliveryDateOptionModel::fromJson(Json::parse(R"({"days_to_add":"2"})")));
    }

    void defaultAddress()
    {
        QVERIFY(!defaultDeliveryAddressOf({}));
        PoDeliveryAddressModel a, b;
        a.id = "a";
        b.id = "b";
        // With no flagged address the first one is used; below, a flagged one wins even from
        // second place.
        QCOMPARE(defaultDeliveryAddressOf({a, b})->id, QString("a"));
        b.isDefault = true;
        QCOMPARE(defaultDeliveryAddressOf({a, b})->id, QString("b"));
    }

    void payloadAddressId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("line2"); // "-" = none
        QTest::addColumn<QString>("expected"); // "-" = none
        QTest::addRow("unchanged saved address keeps its id") << "addr-1" << "Dallas" << "-" << "addr-1";
        QTest::addRow("city in another case: edited by hand") << "addr-1" << "DALLAS" << "-" << "-";
        QTest::addRow("empty line 2 equals an absent one") << "addr-1" << "Dallas" << "" << "addr-1";
        // This id is not in the saved list, so there is nothing to compare with, and it is kept
        // although the city differs.
        QTest::addRow("id the client cannot check is sent unchanged") << "addr-9" << "Austin" << "-" << "addr-9";
        QTest::addRow("empty id is none") << "" << "Dallas" << "-" << "-";
    }
    void payloadAddressId()
    {
        QFETCH(QString, id);
        QFETCH(QString, city);
        QFETCH(QString, line2);
        QFETCH(QString, expected);
        PoAddressFields fields = fieldsOf(kSaved);
        fields.city = city;
        fields.line2 = line2 == "-" ? std::nullopt : std::optional<QString>(line2);
        const auto got = poPayloadDeliveryAddressId(fields, id, {kSaved});
        QCOMPARE(got, expected == "-" ? std::nullopt : std::optional<QString>(expected));
    }

    void addressChangeComparesEveryPart()
    {
        QVERIFY(!poDeliveryAddressChanged(fieldsOf(kSaved), kSaved));
        auto f = fieldsOf(kSaved);
        f.stateId = std::nullopt;
        QVERIFY(poDeliveryAddressChanged(f, kSaved));
        f = fieldsOf(kSaved);
        // The comparison is exact: even a trailing blank in the zip counts as a change.
        f.zip = "75001 ";
        QVERIFY(poDeliveryAddressChanged(f, kSaved));
    }

    void payloadLine2()
    {
        QCOMPARE(poPayloadLine2(QString("   ")), std::nullopt);
        QCOMPARE(poPayloadLine2(QString("   "), true), std::optional<QString>(""));
        QCOMPARE(poPayloadLine2(QString(" Suite 4 ")), std::optional<QString>("Suite 4"));
        // The third argument turns trimming off, so the outer blanks survive.
        QCOMPARE(poPayloadLine2(QString(" Suite 4 "), false, false), std::optional<QString>(" Suite 4 "));
        QCOMPARE(poPayloadLine2(QString()), std::nullopt);
        // A line that is absent stays absent, even when empty text is allowed.
        QCOMPARE(poPayloadLine2(std::nullopt, true), std::nullopt);
    }

    void addressInputValue()
    {
        AddressInputValue v{"1 Main", "", "Dallas", QString("TX"), "75001"};
        QVERIFY(v.isValid());
        // The zip must be exactly five ASCII digits. The last sample uses full-width digits, which
        // a Unicode-aware digit test would accept.
        for (const QString zip : {"7500", "75001-1234", " 75001", "７５００１"}) {
            AddressInputValue bad = v;
            bad.zip = zip;
            QVERIFY2(!bad.isValid(), qPrintable(zip));
        }
        AddressInputValue noState = v;
        noState.state = std::nullopt;
        QVERIFY(!noState.isValid());
        QVERIFY(v.stateOrZipChangedFrom(noState));
        AddressInputValue otherCity = v;
        otherCity.city = "Austin";
        // A new city alone does not count, since this check looks at state and zip only.
        QVERIFY(!v.stateOrZipChangedFrom(otherCity));
        // An empty second line is written as null, not as empty text.
        QCOMPARE(QString::fromStdString(v.toJson().dump()),
                 QString(R"({"address1":"1 Main","address2":null,"city":"Dallas","state":"TX","zip":"75001"})"));
    }

    void dateOptionValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid = none
        QTest::addRow("padded four-digit year") << "06/01/2026" << QDate(2026, 6, 1);
        QTest::addRow("two-digit year gets 2000") << "6/1/26" << QDate(2026, 6, 1);
        QTest::addRow("blanks around") << "  6/1/2026 " << QDate(2026, 6, 1);
        QTest::addRow("three-digit year as written") << "6/1/126" << QDate(126, 6, 1);
        QTest::addRow("year 99 is 2099") << "1/2/99" << QDate(2099, 1, 2);
        QTest::addRow("month 13 rolls into the next year") << "13/1/2026" << QDate(2027, 1, 1);
        // February 2026 has 28 days, so day 30 runs two days over and lands on 2 March.
        // Out-of-range parts roll over instead of being refused.
        QTest::addRow("30 February rolls into March") << "2/30/2026" << QDate(2026, 3, 2);
        QTest::addRow("day 0 is the last of the month before") << "3/0/2026" << QDate(2026, 2, 28);
        QTest::addRow("ISO form is not an option value") << "2026-06-01" << QDate();
        QTest::addRow("empty") << "" << QDate();
    }
    void dateOptionValues()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const auto got = parseDeliveryDateOptionValue(text);
        // An invalid QDate in the table stands for no result, so validity and presence must agree.
        QCOMPARE(got.has_value(), date.isValid());
        if (got) {
            QCOMPARE(got->date(), date);
            QCOMPARE(got->time(), QTime(0, 0));
            QCOMPARE(got->timeSpec(), Qt::LocalTime);
        }
    }

    void draftListDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid = none
        // Hour 12 is the special case of the 12-hour clock: 12 am becomes hour 0, while 12 PM
        // stays 12.
        QTest::addRow("12:30 am is half past midnight")
            << "6/1/2026 12:30 am" << QDateTime(QDate(2026, 6, 1), QTime(0, 30));
        QTest::addRow("12:05 PM is noon") << "6/1/2026 12:05 PM" << QDateTime(QDate(2026, 6, 1), QTime(12, 5));
        QTest::addRow("3:00PM without a blank") << "6/1/2026 3:00PM" << QDateTime(QDate(2026, 6, 1), QTime(15, 0));
        // 11:75 PM is 23:75, which is 15 minutes past midnight on 2 June.
        QTest::addRow("minutes roll over into the next day")
            << "6/1/2026 11:75 PM" << QDateTime(QDate(2026, 6, 2), QTime(0, 15));
        // Text without a time is read by the option rules, which allow a two-digit year and give
        // midnight. Once a time is present, the year needs four digits, as the next row shows.
        QTest::addRow("option form first") << "6/1/26" << QDateTime(QDate(2026, 6, 1), QTime(0, 0));
        QTest::addRow("two-digit year with a time") << "6/1/26 3:00 PM" << QDateTime();
        QTest::addRow("24-hour time") << "6/1/2026 15:00" << QDateTime();
    }
    void draftListDates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto got = parseDraftListDeliveryDate(text);
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(*got, expected);
        QVERIFY(!parseDraftListDeliveryDate(std::nullopt));
    }

    void deliveryDateInvalid()
    {
        const QDateTime past(QDate(2020, 1, 1), QTime(0, 0));
        // With no options to compare against, no date is called invalid, not even one long past.
        QVERIFY(!isDeliveryDateInvalid(past, {}));
        QVERIFY(!isDeliveryDateInvalid(std::nullopt, {{1, "Tomorrow", "6/2/26", false}}));
        // The unreadable first entry must be passed over without hiding the later ones. The option
        // for 6/2 differs from the one for 6/3 in its last field, which is true.
        const std::vector<PoDeliveryDateOptionModel> options{
            {0, "Bad", "not a date", false}, {1, "Tue", "6/2/26", true}, {2, "Wed", "6/3/2026", false}};
        // 6/2 is listed but still invalid because of that field. 6/3 at 17:00 is accepted although
        // its option parses to midnight, so only the day is compared. 6/4 is invalid because no
        // option names it.
        QVERIFY(isDeliveryDateInvalid(QDateTime(QDate(2026, 6, 2), QTime(9, 0)), options));
        QVERIFY(!isDeliveryDateInvalid(QDateTime(QDate(2026, 6, 3), QTime(17, 0)), options));
        QVERIFY(isDeliveryDateInvalid(QDateTime(QDate(2026, 6, 4), QTime(0, 0)), options));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPoDeliveryAddress)
#include "tst_po_delivery_address.moc"
