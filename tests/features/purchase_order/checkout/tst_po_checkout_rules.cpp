#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/payment_methods.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

CreatePoLine pricedLine(int number)
{
    CreatePoLine line = CreatePoLine::empty(number);
    line.product = makeProductRow(Json{{"Product_ID", 100 + number}});
    line.quantity = 10;
    line.extendedPrice = 250;
    return line;
}

PoActionInputs readyInputs()
{
    PoActionInputs in;
    in.headerGateOpen = true;
    in.materialTotal = 500;
    in.committedWeight = 2000;
    in.minimumWeightLbs = 2000;
    in.lines = {pricedLine(1), pricedLine(2)};
    return in;
}

NetTermsStanding standing(BnplStatus status, std::optional<BnplAccountStatus> account = std::nullopt)
{
    NetTermsStanding s;
    s.status = status;
    s.accountStatus = account;
    s.availableCredit = 25000;
    s.restrictedAmount = 5000;
    s.desiredCreditLimit = 40000;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(NetTermsStanding)

class TestPoCheckoutRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orderActions_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("ready") << "" << true;
        QTest::addRow("pricing expired") << "expired" << false;
        QTest::addRow("state/zip being checked") << "validating" << false;
        QTest::addRow("header gate closed") << "gate" << false;
        QTest::addRow("nothing to buy") << "total" << false;
        QTest::addRow("1,999 lb under a 2,000 lb bracket") << "light" << false;
        QTest::addRow("no brackets loaded") << "noBrackets" << true;
        QTest::addRow("quantity marked invalid") << "invalidQty" << false;
        QTest::addRow("quantity absent") << "noQty" << false;
        QTest::addRow("quantity zero") << "zeroQty" << false;
        QTest::addRow("line not priced") << "noPrice" << false;
        QTest::addRow("line being priced") << "inFlight" << false;
        QTest::addRow("no live line") << "noLines" << false;
        QTest::addRow("skipped line without price ignored") << "skippedUnpriced" << true;
        QTest::addRow("empty row without product ignored") << "emptyRow" << true;
    }
    void orderActions()
    {
        QFETCH(QString, change);
        QFETCH(bool, enabled);
        PoActionInputs in = readyInputs();
        if (change == QLatin1String("expired"))
            in.pricingExpired = true;
        if (change == QLatin1String("validating"))
            in.validatingStateZip = true;
        if (change == QLatin1String("gate"))
            in.headerGateOpen = false;
        if (change == QLatin1String("total"))
            in.materialTotal = 0;
        if (change == QLatin1String("light"))
            in.committedWeight = 1999;
        if (change == QLatin1String("noBrackets")) {
            in.minimumWeightLbs = 0;
            in.committedWeight = 0;
        }
        if (change == QLatin1String("invalidQty"))
            in.lines[1].qtyInvalid = true;
        if (change == QLatin1String("noQty"))
            in.lines[1].quantity.reset();
        if (change == QLatin1String("zeroQty"))
            in.lines[1].quantity = 0;
        if (change == QLatin1String("noPrice"))
            in.lines[1].extendedPrice.reset();
        if (change == QLatin1String("inFlight"))
            in.pricingInFlight = {2};
        if (change == QLatin1String("noLines"))
            in.lines.clear();
        if (change == QLatin1String("skippedUnpriced")) {
            CreatePoLine skipped = pricedLine(3);
            skipped.lineStatus = QStringLiteral("SKIPPED");
            skipped.extendedPrice.reset();
            in.lines.push_back(skipped);
        }
        if (change == QLatin1String("emptyRow"))
            in.lines.push_back(CreatePoLine::empty(3));
        QCOMPARE(poActionEnabled(in), enabled);
    }

    void placeOrder_data()
    {
        QTest::addColumn<QString>("payment");
        QTest::addColumn<NetTermsStanding>("terms");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("enabled");
        const auto approved = standing(BnplStatus::approved, BnplAccountStatus::approved);
        const auto restricted = standing(BnplStatus::approved, BnplAccountStatus::restricted);
        QTest::addRow("cash in advance") << "ach_credit" << standing(BnplStatus::notApplied) << 99999.0 << "" << true;
        QTest::addRow("order actions disabled") << "ach_credit" << approved << 1.0 << "actions" << false;
        QTest::addRow("no payment method") << "" << approved << 1.0 << "" << false;
        QTest::addRow("date on a disabled option") << "ach_credit" << approved << 1.0 << "disabledDate" << false;
        QTest::addRow("date matching no option") << "ach_credit" << approved << 1.0 << "unknownDate" << false;
        QTest::addRow("no options loaded") << "ach_credit" << approved << 1.0 << "noOptions" << true;
        QTest::addRow("terms required, unchecked") << "ach_credit" << approved << 1.0 << "termsUnchecked" << false;
        QTest::addRow("terms required, checked") << "ach_credit" << approved << 1.0 << "termsChecked" << true;
        QTest::addRow("net terms within credit") << "mardex_pay" << approved << 25000.0 << "" << true;
        QTest::addRow("net terms above credit") << "mardex_pay" << approved << 25000.01 << "" << false;
        QTest::addRow("net terms not applied") << "mardex_pay" << standing(BnplStatus::notApplied) << 1.0 << "" << false;
        QTest::addRow("net terms rejected") << "mardex_pay" << standing(BnplStatus::rejected) << 1.0 << "" << false;
        QTest::addRow("on credit hold")
            << "mardex_pay" << standing(BnplStatus::approved, BnplAccountStatus::onCreditHold) << 1.0 << "" << false;
        QTest::addRow("restricted within amount") << "mardex_pay" << restricted << 5000.0 << "" << true;
        QTest::addRow("restricted above amount") << "mardex_pay" << restricted << 5001.0 << "" << false;
        NetTermsStanding noAmount = restricted;
        noAmount.restrictedAmount.reset();
        QTest::addRow("restricted without amount") << "mardex_pay" << noAmount << 0.01 << "" << false;
        // Pending: the available credit is the limit (0 here).
        NetTermsStanding pending = standing(BnplStatus::pending);
        pending.availableCredit = 0;
        QTest::addRow("pending application") << "mardex_pay" << pending << 1.0 << "" << false;
    }
    void placeOrder()
    {
        QFETCH(QString, payment);
        QFETCH(NetTermsStanding, terms);
        QFETCH(double, total);
        QFETCH(QString, change);
        QFETCH(bool, enabled);
        PlaceOrderInputs in;
        in.actionsEnabled = change != QLatin1String("actions");
        in.paymentMethod = payment.isEmpty() ? std::nullopt : std::optional<QString>(payment);
        in.netTerms = terms;
        in.orderTotal = total;
        in.deliveryDate = QDate(2026, 3, 6);
        in.deliveryDateOptions = {{1, QStringLiteral("Fri"), QStringLiteral("3/6/26"), false},
                                  {2, QStringLiteral("Sat"), QStringLiteral("3/7/2026"), true}};
        if (change == QLatin1String("disabledDate"))
            in.deliveryDate = QDate(2026, 3, 7);
        if (change == QLatin1String("unknownDate"))
            in.deliveryDate = QDate(2026, 3, 9);
        if (change == QLatin1String("noOptions")) {
            in.deliveryDate = QDate(2026, 3, 9);
            in.deliveryDateOptions.clear();
        }
        if (change.startsWith(QLatin1String("terms"))) {
            in.termsRequired = true;
            in.termsChecked = change == QLatin1String("termsChecked");
        }
        QCOMPARE(placeOrderEnabled(in), enabled);
    }

    void paymentOptions_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<NetTermsStanding>("terms");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("trailing"); // "-" for none
        const auto approved = standing(BnplStatus::approved, BnplAccountStatus::approved);
        const auto restricted = standing(BnplStatus::approved, BnplAccountStatus::restricted);
        const QStringList both{"ach_credit", "mardex_pay"};
        const QStringList netOnly{"mardex_pay"};
        QTest::addRow("approved") << "ferrolyn" << approved << both << "Net 30 Terms" << "$ 25,000.00";
        QTest::addRow("pending") << "ferrolyn" << standing(BnplStatus::pending) << both << "Net 30 Terms (Pending)"
                                 << "$ 40,000.00";
        QTest::addRow("not applied") << "ferrolyn" << standing(BnplStatus::notApplied) << both << "Net 30 Terms (Setup)" << "-";
        QTest::addRow("rejected") << "ferrolyn" << standing(BnplStatus::rejected) << both << "Net 30 Terms (Setup)" << "-";
        QTest::addRow("restricted") << "ferrolyn" << restricted << both << "Net 30 Terms (Restricted)" << "$ 5,000.00";
        QTest::addRow("on hold") << "ferrolyn" << standing(BnplStatus::approved, BnplAccountStatus::onCreditHold) << both
                                 << "Net 30 Terms (On Hold)" << "-";
        QTest::addRow("kestrom approved") << "kestrom" << approved << netOnly << "Net Terms" << "$ 25,000.00";
        QTest::addRow("zdx approved") << "zdx" << approved << netOnly << "Net Terms" << "-";
        QTest::addRow("zdx restricted") << "zdx" << restricted << netOnly << "Net Terms (Restricted)" << "-";
        QTest::addRow("duvanel restricted") << "duvanel" << restricted << both << "Net 30 Terms (Restricted)"
                                            << "$ 5,000.00";
        QTest::addRow("duvanel approved") << "duvanel" << approved << both << "Net 30 Terms" << "-";
        QTest::addRow("duvanel pending") << "duvanel" << standing(BnplStatus::pending) << both
                                         << "Net 30 Terms (Pending)" << "-";
        NetTermsStanding noLimit = standing(BnplStatus::pending);
        noLimit.desiredCreditLimit.reset();
        QTest::addRow("pending without a limit") << "ferrolyn" << noLimit << both << "Net 30 Terms (Pending)" << "$ 0.00";
    }
    void paymentOptions()
    {
        QFETCH(QString, tenant);
        QFETCH(NetTermsStanding, terms);
        QFETCH(QStringList, values);
        QFETCH(QString, label);
        QFETCH(QString, trailing);
        const auto options = paymentMethodOptions(tenant, terms);
        QStringList got;
        for (const auto& o : options)
            got << o.value;
        QCOMPARE(got, values);
        if (options.size() == 2) {
            QCOMPARE(options.front().label, QStringLiteral("Cash In Advance"));
            QVERIFY(!options.front().trailing);
        }
        QCOMPARE(options.back().label, label);
        QCOMPARE(options.back().trailing.value_or(QStringLiteral("-")), trailing);
    }

    void availableBalanceAndSetup_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<NetTermsStanding>("terms");
        QTest::addColumn<qint64>("balance"); // -1 for none
        QTest::addColumn<bool>("needsSetup");
        const auto approved = standing(BnplStatus::approved, BnplAccountStatus::approved);
        QTest::addRow("approved") << "ferrolyn" << approved << qint64(25000) << false;
        QTest::addRow("zdx") << "zdx" << approved << qint64(-1) << false;
        QTest::addRow("duvanel") << "duvanel" << approved << qint64(-1) << false;
        QTest::addRow("restricted") << "ferrolyn" << standing(BnplStatus::approved, BnplAccountStatus::restricted)
                                    << qint64(-1) << false;
        QTest::addRow("not applied") << "kestrom" << standing(BnplStatus::notApplied) << qint64(-1) << true;
        QTest::addRow("rejected") << "kestrom" << standing(BnplStatus::rejected) << qint64(-1) << true;
        QTest::addRow("pending") << "kestrom" << standing(BnplStatus::pending) << qint64(-1) << false;
    }
    void availableBalanceAndSetup()
    {
        QFETCH(QString, tenant);
        QFETCH(NetTermsStanding, terms);
        QFETCH(qint64, balance);
        QFETCH(bool, needsSetup);
        QCOMPARE(netTermsAvailableBalance(tenant, terms).value_or(-1), balance);
        QCOMPARE(paymentMethodNeedsSetup(terms), needsSetup);
    }

    void taxExemptIcon_data()
    {
        QTest::addColumn<QString>("freight");
        QTest::addColumn<double>("tax");
        QTest::addColumn<bool>("isEdit");
        QTest::addColumn<bool>("shown");
        QTest::addRow("taxed, editable") << "Delivered" << 12.5 << true << true;
        QTest::addRow("taxed, read-only") << "Delivered" << 12.5 << false << false;
        QTest::addRow("will call") << "Will Call" << 12.5 << true << false;
        QTest::addRow("no tax") << "Delivered" << 0.0 << true << false;
        QTest::addRow("no freight term") << "" << 3.0 << true << true;
    }
    void taxExemptIcon()
    {
        QFETCH(QString, freight);
        QFETCH(double, tax);
        QFETCH(bool, isEdit);
        QFETCH(bool, shown);
        QCOMPARE(taxExemptIconVisible(freight.isEmpty() ? std::nullopt : std::optional<QString>(freight), tax, isEdit),
                 shown);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPoCheckoutRules)
#include "tst_po_checkout_rules.moc"
