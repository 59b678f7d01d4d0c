/*
 * Checks that the draft list is narrowed to one mode and then sorted by the chosen option, and
 * that a selected draft is found by its id within that mode only. One fixed list serves all the
 * cases, with names in mixed case, one missing date and a single purchase order among the quotes.
 */
#include "features/purchase_order/state/draft_list_sort.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

PoDraftModel d(const char* id, PoDraftOrderType type, const char* name, const char* created, double price)
{
    PoDraftModel m;
    m.id = QString::fromLatin1(id);
    m.orderType = type;
    m.buyerInternalPo = QString::fromLatin1(name);
    // A null date gives an invalid QDateTime, the missing date that the sort has to place.
    m.createdDate = created ? QDateTime::fromString(QString::fromLatin1(created), Qt::ISODate) : QDateTime();
    m.buyerPoPrice = price;
    return m;
}

const std::vector<PoDraftModel> kList = {
    d("a", PoDraftOrderType::Quote, "beams", "2026-03-02T10:00:00Z", 900),
    d("b", PoDraftOrderType::Quote, "Angles", "2026-03-05T10:00:00Z", 15.5),
    d("p", PoDraftOrderType::Po, "zinc", "2026-03-09T10:00:00Z", 100000),
    d("c", PoDraftOrderType::Quote, "Channel", nullptr, 1200),
};

QStringList ids(const std::vector<PoDraftModel>& list)
{
    QStringList out;
    for (const auto& m : list)
        out << m.id;
    return out;
}

} // namespace

class TestDraftListSort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sortsTheModesDrafts_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("newest, missing date as epoch") << int(RecordSortOption::newestToOldest) << QStringList{"b", "a", "c"};
        QTest::addRow("oldest") << int(RecordSortOption::oldestToNewest) << QStringList{"c", "a", "b"};
        // With case counted, "Channel" would come before "beams" and the order would be b, c, a.
        QTest::addRow("a to z ignores case") << int(RecordSortOption::aToZ) << QStringList{"b", "a", "c"};
        QTest::addRow("z to a") << int(RecordSortOption::zToA) << QStringList{"c", "a", "b"};
        // By price the quotes run 1200, 900, 15.5. The order p at 100000 would lead if the mode
        // were not filtered.
        QTest::addRow("highest total") << int(RecordSortOption::highestToLowest) << QStringList{"c", "a", "b"};
        QTest::addRow("lowest total") << int(RecordSortOption::lowestToHighest) << QStringList{"b", "a", "c"};
    }
    void sortsTheModesDrafts()
    {
        QFETCH(int, option);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(draftsForMode(kList, PoMode::Quote, RecordSortOption(option))), expected);
        QCOMPARE(ids(draftsForMode(kList, PoMode::Purchase, RecordSortOption(option))), QStringList{"p"});
    }

    void selectedDraftFollowsIdAndMode()
    {
        QCOMPARE(selectedDraftIn(kList, PoMode::Quote, RecordSortOption::aToZ, QStringLiteral("a"))->buyerInternalPo,
                 QStringLiteral("beams"));
        // "p" is in the list, but as a purchase order, so looking for it among the quotes finds
        // nothing.
        QVERIFY(!selectedDraftIn(kList, PoMode::Quote, RecordSortOption::aToZ, QStringLiteral("p")));
        QVERIFY(!selectedDraftIn(kList, PoMode::Quote, RecordSortOption::aToZ, std::nullopt));
        QCOMPARE(recordSortOptionLabel(RecordSortOption::highestToLowest), QStringLiteral("Highest to Lowest"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestDraftListSort)
#include "tst_draft_list_sort.moc"
