// The demo buyer's seeded drafts, ship-to locations and settings, read with
// the app's own models.

#include "seed/seed_data.h"

#include "features/buyer_settings/buyer_settings_models.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/models/po_draft_model.h"

#include <QSet>
#include <QTest>

#include <map>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

namespace {

const Json& catalogue()
{
    static const Json rows = catalogueRows();
    return rows;
}

DemoAccount buyer()
{
    return demoAccountOfKind(QStringLiteral("buyer"));
}

// The group a draft list puts a creation date in, by calendar dates: "Today",
// "Yesterday", then the week (from Monday), last week, the month, last month, the year.
QString groupOf(const QDate& day, const QDate& today)
{
    const QDate weekStart = today.addDays(1 - today.dayOfWeek());
    const QDate monthStart(today.year(), today.month(), 1);
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    if (day >= weekStart)
        return QStringLiteral("This Week");
    if (day >= weekStart.addDays(-7))
        return QStringLiteral("Last Week");
    if (day >= monthStart)
        return QStringLiteral("This Month");
    if (day >= monthStart.addMonths(-1))
        return QStringLiteral("Last Month");
    if (day >= QDate(today.year(), 1, 1))
        return QStringLiteral("This Year");
    return QStringLiteral("Older");
}

// The groups that can hold a date on the day `today`.
QSet<QString> possibleGroups(const QDate& today)
{
    QSet<QString> groups;
    for (QDate day = today; day >= QDate(today.year() - 1, 1, 1); day = day.addDays(-1))
        groups.insert(groupOf(day, today));
    return groups;
}

QDateTime localNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

std::vector<PoDraftModel> modelsOf(const Json& rows)
{
    std::vector<PoDraftModel> out;
    for (const Json& row : rows)
        out.push_back(PoDraftModel::fromJson(row));
    return out;
}

} // namespace

class TestBuyerSeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // On any day both kinds of draft appear in every group that day can show.
    void draftsFillEveryDateGroup_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("a Wednesday in May") << localNoon(2026, 5, 13);
        QTest::newRow("a Monday") << localNoon(2026, 5, 11);
        QTest::newRow("a Tuesday on the 1st") << localNoon(2026, 9, 1);
        QTest::newRow("a Sunday in January") << localNoon(2026, 1, 4);
        QTest::newRow("in February") << localNoon(2026, 2, 20);
        QTest::newRow("just after midnight") << QDateTime(QDate(2026, 12, 27), QTime(0, 5));
    }
    void draftsFillEveryDateGroup()
    {
        QFETCH(QDateTime, now);
        const std::vector<PoDraftModel> drafts = modelsOf(draftsFor(buyer(), now, catalogue()));
        std::map<QString, QSet<QString>> kindsByGroup;
        for (const PoDraftModel& draft : drafts) {
            QVERIFY2(draft.createdDate <= now.addSecs(60), qPrintable(draft.buyerInternalPo));
            kindsByGroup[groupOf(draft.createdDate.toLocalTime().date(), now.date())].insert(
                draft.orderType == PoDraftOrderType::Po ? QStringLiteral("PO") : QStringLiteral("QUOTE"));
        }
        for (const QString& group : possibleGroups(now.date()))
            QVERIFY2((kindsByGroup[group] == QSet<QString>{QStringLiteral("PO"), QStringLiteral("QUOTE")}),
                     qPrintable(group));
    }

    void draftsAreDeterministicWithUniqueIds()
    {
        const QDateTime now = localNoon(2026, 5, 13);
        const Json first = draftsFor(buyer(), now, catalogue());
        QVERIFY(draftsFor(buyer(), now, catalogue()) == first);
        QSet<QString> ids;
        for (const Json& row : first)
            ids.insert(jsonToText(row["id"]));
        QCOMPARE(ids.size(), qsizetype(first.size()));
        QVERIFY(draftsFor(demoAccountOfKind(QStringLiteral("seller")), now, catalogue()).empty());
    }

    // A seeded title is one a buyer could have typed: converting the draft
    // must not ask for it to be shortened.
    void draftTitlesFitTheJobPoField()
    {
        QSet<QString> titles;
        const std::vector<PoDraftModel> drafts = modelsOf(draftsFor(buyer(), localNoon(2026, 5, 13), catalogue()));
        for (const PoDraftModel& d : drafts) {
            QVERIFY2(d.buyerInternalPo.size() <= 20, qPrintable(d.buyerInternalPo));
            QVERIFY2(!d.buyerInternalPo.trimmed().isEmpty() && d.buyerInternalPo == d.buyerInternalPo.trimmed(),
                     qPrintable(d.buyerInternalPo));
            titles.insert(d.buyerInternalPo);
        }
        QCOMPARE(titles.size(), qsizetype(drafts.size()));
    }

    // The drafts the order screens need to show each of their states.
    void draftsCoverTheSpecialCases()
    {
        const QDateTime now = localNoon(2026, 5, 13);
        const Json rows = draftsFor(buyer(), now, catalogue());
        const std::vector<PoDraftModel> drafts = modelsOf(rows);
        auto count = [&](auto test) { return std::count_if(drafts.begin(), drafts.end(), test); };
        QCOMPARE(count([](const PoDraftModel& d) { return d.isConvertedDraftPo && d.orderType == PoDraftOrderType::Po; }), 1);
        QCOMPARE(count([](const PoDraftModel& d) { return d.pricingExpired; }), 1);
        QCOMPARE(count([](const PoDraftModel& d) { return d.source == QLatin1String("BOM-QUOTE") && d.bomId; }), 1);
        // Delivery dates are "M/D/YY"; one lies before the seeding day, so it is no longer offered.
        int past = 0;
        for (const PoDraftModel& d : drafts) {
            if (!d.deliveryDate)
                continue;
            const QStringList parts = d.deliveryDate->split(QLatin1Char('/'));
            QCOMPARE(parts.size(), 3);
            const QDate date(2000 + parts[2].toInt(), parts[0].toInt(), parts[1].toInt());
            QVERIFY(date.isValid());
            past += date < now.date() ? 1 : 0;
        }
        QCOMPARE(past, 1);
        std::size_t largest = 0;
        for (const Json& row : rows) {
            largest = std::max(largest, row["cart_items"].size());
            for (const Json& item : row["cart_items"])
                PoDraftLineModel::fromJson(item);
        }
        QCOMPARE(largest, std::size_t(500));
        // Every draft delivers to one of the buyer's saved locations.
        QSet<QString> locations;
        for (const Json& address : deliveryAddressesFor(buyer()))
            locations.insert(PoDeliveryAddressModel::fromJson(address).id);
        for (const PoDraftModel& d : drafts)
            QVERIFY(locations.contains(d.shippingDetails.deliveryAddressId.value_or(QString())));
    }

    // Stored prices are what the pricing call answers at the draft's weight, after
    // the buyer's spread, so opening a draft does not find it expired.
    void linePricesMatchThePricingCall()
    {
        const DemoAccount account = buyer();
        const double rate = account.user.value("buyer_spread_rate", 1.0);
        const ProductWeights weights(catalogue());
        std::map<qint64, const Json*> products;
        for (const Json& row : catalogue())
            products[row.value("Product_ID", qint64(0))] = &row;
        int checked = 0;
        for (const Json& row : draftsFor(account, localNoon(2026, 5, 13), catalogue())) {
            if (row["pricing_expired"] == Json(true))
                continue;
            double weight = 0;
            double total = 0;
            for (const Json& item : row["cart_items"]) {
                weight += item["line_weight"].get<double>();
                total += item["buyer_line_total"].get<double>();
            }
            QCOMPARE(row["total_weight"].get<double>(), std::round(weight * 100) / 100);
            QVERIFY(std::abs(row["buyer_po_price"].get<double>() - total) < 0.01);
            for (const Json& item : row["cart_items"]) {
                const qint64 id = item["product_id"].get<qint64>();
                const bool safe = products.at(id)->value("is_safe_product_code", false);
                const double cwt = unitPricesFor(id, std::llround(weight), weights)["cwt"].get<double>() * (safe ? 1.0 : rate);
                QCOMPARE(item["buyer_price_per_unit"].get<double>(), std::round(cwt * 100) / 100);
                QVERIFY(item["price_unit"] == Json("CWT"));
                ++checked;
            }
        }
        QVERIFY(checked > 500);
    }

    // A seeded line costs its pieces at its own piece price, which is what its
    // pieces weigh at its pound price: the client extends a repriced line as
    // quantity x "pc", so changing a quantity does not change the price per piece.
    void lineTotalsArePiecesAtThePiecePrice()
    {
        std::map<qint64, const Json*> products;
        for (const Json& row : catalogue())
            products[row.value("Product_ID", qint64(0))] = &row;
        int multiPiece = 0;
        for (const Json& row : draftsFor(buyer(), localNoon(2026, 5, 13), catalogue())) {
            for (const Json& item : row["cart_items"]) {
                const Json& product = *products.at(item["product_id"].get<qint64>());
                const Json& prices = item["prices_list"];
                const double qty = item["qty"].get<double>();
                const double pc = prices["pc"].get<double>();
                const QString what = QStringLiteral("%1: %2 x %3 = %4")
                                         .arg(QString::fromStdString(item["description"].get<std::string>()))
                                         .arg(qty)
                                         .arg(pc)
                                         .arg(item["buyer_line_total"].get<double>());
                QVERIFY2(std::abs(item["buyer_line_total"].get<double>() - qty * pc) < 0.01, qPrintable(what));
                // Within the rounding of the pound price to four places and of the piece price to cents.
                const double perPiece = product["Weight_Per_Piece"].get<double>();
                QVERIFY2(std::abs(pc - prices["lb"].get<double>() * perPiece) < 0.011 + 0.00005 * perPiece, qPrintable(what));
                QCOMPARE(item["line_weight"].get<double>(), qty * perPiece);
                multiPiece += qty > 1 ? 1 : 0;
            }
        }
        QVERIFY(multiPiece > 0);
    }

    // A phone, a company address and approved net terms whose available credit
    // does not cover every draft.
    void settingsSeedReadsIntoTheAppModel()
    {
        const DemoAccount account = buyer();
        Json map = buyerSettingsSeed(account);
        map["user"] = account.user;
        map["shipments"] = Json::array();
        for (Json location : deliveryAddressesFor(account)) {
            location["is_default"] = location["is_default"] == Json(true) ? 1 : 0;
            location["is_appt_required"] = location["is_appt_required"] == Json(true) ? 1 : 0;
            map["shipments"].push_back(location);
        }
        const BuyerSettingsModel model = BuyerSettingsModel::fromBuyingPreference(map, nullptr);
        QVERIFY(!model.user.phone.isEmpty());
        QVERIFY(!model.company.address.line1.isEmpty());
        QVERIFY(model.company.address.stateId);
        QCOMPARE(model.payments.bnplStatus, BnplStatus::approved);
        QCOMPARE(model.payments.availableCreditLimit, kSeedAvailableCredit);
        QCOMPARE(model.shipments.items.size(), 2);
        QVERIFY(model.shipments.items[0].isDefault);
        QVERIFY(model.shipments.items[1].deliveryApptRequired);
        QCOMPARE(model.shipments.items[1].deliveryContact.firstName, QStringLiteral("Rita"));
        // Hours carry the short labels that the app's ship-to editor writes.
        for (const ShipmentFormModel& location : model.shipments.items)
            for (const ReceivingHoursRow& row : location.receivingHours)
                QCOMPARE(row.displayName, row.day.left(3));

        int above = 0;
        int below = 0;
        QStringList totals;
        for (const PoDraftModel& d : modelsOf(draftsFor(account, localNoon(2026, 5, 13), catalogue()))) {
            (d.buyerPoPrice > kSeedAvailableCredit ? above : below) += 1;
            totals << QString::number(d.buyerPoPrice, 'f', 2);
        }
        QVERIFY2(above >= 1 && below >= 3, qPrintable(totals.join(QLatin1String(", "))));
        QVERIFY(buyerSettingsSeed(demoAccountOfKind(QStringLiteral("seller")))["payments"].empty());
    }

    void pickupAddressOnlyForTheWillCallTenant()
    {
        QVERIFY(pickupAddressFor(QStringLiteral("ferrolyn")).is_null());
        const SellerPickupAddressModel pickup = SellerPickupAddressModel::fromJson(pickupAddressFor(QStringLiteral("duvanel")));
        QVERIFY(!pickup.locationAddress.line1.isEmpty());
        QCOMPARE(pickup.locationAddress.zip.size(), 5);
        QCOMPARE(pickup.loadingHours.size(), std::size_t(5));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestBuyerSeed)
#include "tst_buyer_seed.moc"
