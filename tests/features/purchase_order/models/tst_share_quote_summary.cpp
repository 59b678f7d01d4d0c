/*
 * Checks the text shown for a draft in the share summary and on record cards, such as title,
 * place, weight, total and line count. Two sample drafts, a quote and a purchase order, go through
 * both builders, and the formatting helpers are then tested alone on edge values. The line count
 * depends on which draft is selected: that one is counted from the live lines, another from the
 * loaded ones. Expected clock times are Chicago time, set before the tests run.
 */
#include "features/purchase_order/models/share_quote_summary.h"

#include <QTest>

#include <ctime>

using namespace ferrolyn;

namespace {

// Leaves totalPurchase unset, so the shown total is built from the parts: 1000 + 82.5 gives
// $1,082.50. The weight ends in .5 to show rounding up, from 12345.5 to 12,346.
PoDraftModel quoteDraft()
{
    PoDraftModel d;
    d.id = "q-1";
    d.buyerInternalPo = "Job 12";
    d.buyerPoPrice = 1000;
    d.salesTax = 82.5;
    d.totalWeight = 12345.5;
    d.deliveryDate = "6/3/26";
    d.shippingDetails.city = "Dallas";
    d.shippingDetails.stateCode = "TX";
    d.createdDate = QDateTime(QDate(2025, 3, 7), QTime(9, 5), Qt::LocalTime);
    return d;
}

// Holds the edge values: no city, an empty delivery date that must show as none, and a weight of
// 0.4 that rounds to 0.
PoDraftModel poDraft()
{
    PoDraftModel d;
    d.id = "po-3";
    d.orderType = PoDraftOrderType::Po;
    d.buyerInternalPo = "PO 9";
    d.totalPurchase = 0; // a stored total wins even when the parts add to more
    d.buyerPoPrice = 500;
    d.totalWeight = 0.4;
    d.deliveryDate = QString();
    d.shippingDetails.stateCode = "TX";
    d.isConverted = true;
    d.createdDate = QDateTime(QDate(2025, 3, 7), QTime(12, 0), Qt::LocalTime);
    return d;
}

CreatePoLine live(int n, const std::optional<QString>& description, const std::optional<QString>& status)
{
    CreatePoLine l = CreatePoLine::empty(n);
    l.description = description;
    l.lineStatus = status;
    return l;
}

PoDraftLineModel saved(const QString& description, const QString& status)
{
    PoDraftLineModel l;
    l.description = description;
    l.lineStatus = status;
    return l;
}

} // namespace

class TestShareQuoteSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "America/Chicago");
        tzset();
    }

    void quoteSummaryFollowsTheOpenDraft()
    {
        const PoDraftModel d = quoteDraft();
        QCOMPARE(shareSummaryModeFor(d), PoMode::Quote);
        ShareSummarySources sources;
        sources.selectedDraftId = "q-1";
        sources.liveLines = {live(1, QString("FLAT"), std::nullopt), live(2, QString("ANGLE"), QString("deleted")),
                             live(3, QString("PIPE"), QString("DELETED")), live(4, std::nullopt, std::nullopt)};
        sources.loadedLines = std::vector<PoDraftLineModel>{saved("X", "active")}; // not used for the open draft
        const ShareQuoteSummary s = buildShareQuoteSummary(d, sources);
        QCOMPARE(s.title, QString("Job 12"));
        QCOMPARE(s.location, std::optional<QString>("Dallas, TX"));
        QCOMPARE(s.weight, QString("12,346 LBS"));
        QCOMPARE(s.deliverBy, std::optional<QString>("6/3/26"));
        QCOMPARE(s.total, QString("$1,082.50"));
        QCOMPARE(s.lineCount, 2); // the lower-case "deleted" still counts; the empty last row does not
    }

    // Another draft is selected, so the loaded lines are counted: A and C count, the line with an
    // empty description and the SKIPPED one do not. The live list would give 1 instead of 2.
    void poSummaryUsesLoadedLines()
    {
        const PoDraftModel d = poDraft();
        QCOMPARE(shareSummaryModeFor(d), PoMode::Purchase);
        ShareSummarySources sources;
        sources.selectedDraftId = "other";
        sources.liveLines = {live(1, QString("FLAT"), std::nullopt)};
        sources.loadedLines = std::vector<PoDraftLineModel>{saved("A", "active"), saved("", "active"),
                                                            saved("B", "SKIPPED"), saved("C", "active")};
        const ShareQuoteSummary s = buildShareQuoteSummary(d, sources);
        QCOMPARE(s.title, QString("PO 9"));
        QCOMPARE(s.location, std::optional<QString>("TX"));
        QCOMPARE(s.weight, QString("0 LBS"));
        QCOMPARE(s.deliverBy, std::nullopt);
        QCOMPARE(s.total, QString("$0.00"));
        QCOMPARE(s.lineCount, 2);

        // With no loaded lines the count is 0; it must not fall back to the live lines, which
        // belong to the other draft.
        sources.loadedLines.reset(); // still loading or failed
        QCOMPARE(buildShareQuoteSummary(d, sources).lineCount, 0);
    }

    void draftCards()
    {
        const RecordItem q = poDraftToRecordItem(quoteDraft());
        QCOMPARE(q.id, QString("q-1"));
        QCOMPARE(q.title, QString("Job 12"));
        QCOMPARE(q.amount, QString("$1,082.50"));
        QCOMPARE(q.location, std::optional<QString>("Dallas, TX"));
        QCOMPARE(q.weight, QString("12,346 LBS"));
        QCOMPARE(q.dateLabel, QString("3/7/2025 @ 9:05am"));
        QCOMPARE(q.date, quoteDraft().createdDate);
        QVERIFY(!q.isConverted);

        const RecordItem p = poDraftToRecordItem(poDraft());
        QCOMPARE(p.amount, QString("$0.00"));
        QCOMPARE(p.dateLabel, QString("3/7/2025 @ 12:00pm"));
        QVERIFY(p.isConverted);
    }

    // A QString column cannot hold an absent value, so "-" stands for it. That keeps a missing
    // state code apart from an empty one, though both leave just the city, with no trailing comma.
    void location_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("state"); // "-" = none
        QTest::addColumn<QString>("text");  // "-" = none
        QTest::addRow("state only") << "" << "TX" << "TX";
        QTest::addRow("city without state") << "Dallas" << "-" << "Dallas";
        QTest::addRow("empty state code") << "Dallas" << "" << "Dallas";
        QTest::addRow("both empty") << "" << "-" << "-";
    }
    void location()
    {
        QFETCH(QString, city);
        QFETCH(QString, state);
        QFETCH(QString, text);
        PoShippingDetails d;
        d.city = city;
        d.stateCode = state == "-" ? std::nullopt : std::optional<QString>(state);
        QCOMPARE(shippingLocationText(d), text == "-" ? std::nullopt : std::optional<QString>(text));
    }

    // Money rounds to cents on the exact binary value. 0.125 is stored exactly, so it is a true
    // half and goes up to 0.13, while 1.005 is stored slightly below the half and gives 1.00.
    void formats_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("money grouped") << "money" << 1234567.891 << "$1,234,567.89";
        QTest::addRow("money exact half away from zero") << "money" << 0.125 << "$0.13";
        QTest::addRow("money 0.005 is just above a half") << "money" << 0.005 << "$0.01";
        QTest::addRow("money from the binary value, not the text") << "money" << 1.005 << "$1.00";
        QTest::addRow("money negative") << "money" << -1234.5 << "-$1,234.50";
        QTest::addRow("money negative zero") << "money" << -0.0 << "$0.00";
        QTest::addRow("money carry into a new group") << "money" << 999.995 << "$1,000.00";
        QTest::addRow("spaced money") << "spaced" << 1234.5 << "$ 1,234.50";
        QTest::addRow("spaced negative money") << "spaced" << -12.0 << "-$ 12.00";
        QTest::addRow("weight rounds to 0") << "weight" << 0.4 << "0 LBS";
        QTest::addRow("weight half up") << "weight" << 999.5 << "1,000 LBS";
        QTest::addRow("weight zero") << "weight" << 0.0 << "0 LBS";
    }
    void formats()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, text);
        // The kind column picks the formatter, and a kind other than "money" or "spaced" is
        // formatted as a weight.
        if (kind == "money")
            QCOMPARE(formatCardMoney(value), text);
        else if (kind == "spaced")
            QCOMPARE(formatCardMoneySpaced(value), text);
        else
            QCOMPARE(formatCardWeight(value), text);
    }

    void cardDates_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        QTest::addRow("morning") << QDateTime(QDate(2025, 3, 7), QTime(9, 5)) << "3/7/2025 @ 9:05am";
        QTest::addRow("noon") << QDateTime(QDate(2025, 3, 7), QTime(12, 0)) << "3/7/2025 @ 12:00pm";
        QTest::addRow("after midnight") << QDateTime(QDate(2025, 3, 7), QTime(0, 30)) << "3/7/2025 @ 12:30am";
        // In December Chicago is six hours behind UTC, so 03:15 on December 1 is shown as 9:15pm
        // on November 30. Day and month change along with the hour.
        QTest::addRow("UTC shown in local time")
            << QDateTime(QDate(2025, 12, 1), QTime(3, 15), Qt::UTC) << "11/30/2025 @ 9:15pm";
    }
    void cardDates()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(formatCardDate(date), text);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestShareQuoteSummary)
#include "tst_share_quote_summary.moc"
