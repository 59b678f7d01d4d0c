// The recycle-bin screen's rules: the filter per tenant, the delivery date,
// the lines of a deleted draft with their fall-backs, the summary figures and
// the restore failure's message.

#include "core/network/models/api_exception.h"
#include "ui/desktop/deleted_items/deleted_items_rules.h"

#include <QtTest>

using namespace ferrolyn;

// QTest stores column values in QVariant, so the optional date has to be known to the meta-type
// system before addColumn and QFETCH use it. The macro must stand at global scope, outside the
// class.
Q_DECLARE_METATYPE(std::optional<QDate>)

class TestDeletedItemsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filterOptions()
    {
        // With true the instant pricing category is left out and two remain. With false it comes
        // first of three.
        QCOMPARE(deletedItemsFilterOptions(true),
                 (std::vector<DeletedItemsCategory>{DeletedItemsCategory::quoting, DeletedItemsCategory::purchasing}));
        QCOMPARE(deletedItemsFilterOptions(false).size(), std::size_t(3));
        QCOMPARE(deletedItemsFilterOptions(false).front(), DeletedItemsCategory::instantPricing);
    }

    void deliveryDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QDate>>("date");
        QTest::newRow("with a time") << "3/7/2025 10:00" << std::optional<QDate>(QDate(2025, 3, 7));
        // Only the month/day/year form is read. Other text gives no date instead of a guess.
        QTest::newRow("iso is not read") << "2025-03-07" << std::optional<QDate>();
        QTest::newRow("empty") << "" << std::optional<QDate>();
        // Values past the end roll over instead of failing. Month 13 of 2025 becomes January 2026.
        // In the next row February 2025 has 28 days, so day 30 becomes 2 March.
        QTest::newRow("month past the end") << "13/1/2025" << std::optional<QDate>(QDate(2026, 1, 1));
        QTest::newRow("day past the end") << "2/30/2025" << std::optional<QDate>(QDate(2025, 3, 2));
    }
    void deliveryDates()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QDate>, date);
        QCOMPARE(parseDeletedDeliveryDate(text), date);
        // A missing value does not depend on the row, so this repeats with each one. It gives the
        // same result as empty text.
        QCOMPARE(parseDeletedDeliveryDate(std::nullopt), std::optional<QDate>());
    }

    void linesAndTheirFallbacks()
    {
        // The numbers arrive as strings except the line total, which is a JSON number. Both forms
        // must be read.
        const CreatePoLine full = deletedDraftLine(Json::parse(
            R"({"po_line":"3","description":"W8x10","qty":"4.5","qty_unit":"EA","buyer_price_per_unit":"12.25",
                "price_unit":"CWT","product_tag":"T-1","buyer_line_total":55.1})"));
        QCOMPARE(full.lineNumber, 3);
        QCOMPARE(full.description, std::optional<QString>("W8x10"));
        QCOMPARE(full.quantity, std::optional<double>(4.5));
        QCOMPARE(full.quantityUnit, QStringLiteral("EA"));
        QCOMPARE(full.unitPrice, std::optional<double>(12.25));
        QCOMPARE(full.pricingUnit, QStringLiteral("CWT"));
        QCOMPARE(full.productTag, std::optional<QString>("T-1"));
        QCOMPARE(full.extendedPrice, std::optional<double>(55.1));
        QVERIFY(!full.domesticOnly && !full.isBundleFeeApplied && !full.qtyInvalid);

        // Unreadable numbers do not all fall back alike. Line number and quantity become 0, while
        // the line total becomes empty. Both units default to PC when absent.
        const CreatePoLine bare = deletedDraftLine(Json::parse(R"({"po_line":"x","qty":"many","buyer_line_total":"n/a"})"));
        QCOMPARE(bare.lineNumber, 0);
        QCOMPARE(bare.quantity, std::optional<double>(0));
        QCOMPARE(bare.quantityUnit, QStringLiteral("PC"));
        QCOMPARE(bare.pricingUnit, QStringLiteral("PC"));
        QVERIFY(!bare.description && !bare.unitPrice && !bare.productTag && !bare.extendedPrice);
    }

    void summaries_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("exempt");
        QTest::addColumn<double>("salesTax");
        QTest::addColumn<bool>("taxShown");
        QTest::addColumn<bool>("subscriptionShown");
        // A tax of 0 is shown only for a tenant that is neither zdx nor exempt. A tax above 0 is
        // shown in both rows that have one, and the subscription only for mardex.
        QTest::newRow("zdx with no tax: TBD") << "zdx" << false << 0.0 << false << false;
        QTest::newRow("zdx with tax") << "zdx" << false << 7.0 << true << false;
        QTest::newRow("exempt tenant with no tax") << "ferrolyn" << true << 0.0 << false << false;
        QTest::newRow("plain tenant with no tax") << "ferrolyn" << false << 0.0 << true << false;
        QTest::newRow("mardex shows the subscription") << "mardex" << false << 3.0 << true << true;
    }
    void summaries()
    {
        QFETCH(QString, client);
        QFETCH(bool, exempt);
        QFETCH(double, salesTax);
        QFETCH(bool, taxShown);
        QFETCH(bool, subscriptionShown);
        // The draft is parsed from the bare minimum and the amounts are then set directly, so the
        // sums do not depend on how the amounts are read from JSON.
        PoDraftModel d = PoDraftModel::fromJson(Json{{"id", "d1"}, {"order_type", "PO"}});
        d.buyerPoPrice = 100;
        d.salesTax = salesTax;
        d.processingFees = 2;
        d.depositAmount = 10;
        d.subscription = 5;
        const DeletedDraftSummary s = deletedDraftSummary(d, client, exempt);
        QCOMPARE(s.salesTax.has_value(), taxShown);
        QCOMPARE(s.subscription.has_value(), subscriptionShown);
        // The total counts amounts even when their own row is hidden. For "zdx with tax" it is 100
        // + 7 + 2 + 10 + 5 = 124, although the subscription of 5 is not shown.
        QCOMPARE(s.total, 100 + salesTax + 2 + 10 + 5);
        QVERIFY(s.showPaymentMethod);
        // A stored purchase total replaces the computed sum, so 42 wins over the parts set above.
        // Changing the type to a quote only affects the payment method.
        d.totalPurchase = 42;
        d.orderType = PoDraftOrderType::Quote;
        QCOMPARE(deletedDraftSummary(d, client, exempt).total, 42.0);
        QVERIFY(!deletedDraftSummary(d, client, exempt).showPaymentMethod);
    }

    void restoreMessages()
    {
        // Wraps the error in an exception_ptr, the form the message function takes. The same
        // server text goes with both statuses, so only the status decides whether it is shown.
        const auto server = [](int status) {
            return std::make_exception_ptr(ServerApiException(status, Json(), "/buyer/deleted-items/restore", std::nullopt,
                                                              QStringLiteral("Already restored.")));
        };
        QCOMPARE(deletedItemsRestoreErrorMessage(server(422)), QStringLiteral("Already restored."));
        QCOMPARE(deletedItemsRestoreErrorMessage(server(500)),
                 QStringLiteral("Something went wrong. Please try again in sometime"));
        // An exception that is not an API error gets the general text, and its own "x" is not
        // shown to the user.
        QCOMPARE(deletedItemsRestoreErrorMessage(std::make_exception_ptr(std::runtime_error("x"))),
                 QStringLiteral("Something went wrong. Please try again in sometime"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestDeletedItemsRules)
#include "tst_deleted_items_rules.moc"
