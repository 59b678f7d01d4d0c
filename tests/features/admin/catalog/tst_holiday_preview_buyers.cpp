// The delivery-date preview's buyer matching (active buyers only, by e-mail
// or full name) and the checkout time read from the hour field.

#include "features/admin/catalog/holiday_preview_buyers.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Two things are tested: an index built from a small fixed user list and asked for typed texts,
// and the hour field turned into a checkout time. The second takes two steps in a fixed order, as
// the hour text is first read into an hour and a meridiem, and these are then combined with the
// date.
AdminUserListItem user(const char* id, const char* first, const char* last, const char* email,
                       AdminUserType type = AdminUserType::Buyer, bool active = true)
{
    AdminUserListItem u;
    u.id = QString::fromUtf8(id);
    u.firstName = QString::fromUtf8(first);
    u.lastName = QString::fromUtf8(last);
    u.email = QString::fromUtf8(email);
    u.type = type;
    u.isActive = active;
    return u;
}

// Users 3 and 4 must never be found, being inactive and a seller. Users 1 and 5 share an e-mail
// domain and the letters "dan", so one text can match both; the tests rely on the ids and on this
// order.
std::vector<AdminUserListItem> someUsers()
{
    return {user("1", "Dana", "Holt", "dana@northmill.test"),
            user("2", "Ravi", "Okafor", "purchasing@steelbay.test"),
            user("3", "Lena", "Marsh", "lena@closed.test", AdminUserType::Buyer, false),
            user("4", "Sam", "Quill", "sam@millyard-seller.test", AdminUserType::Seller),
            user("5", "Holly", "Dane", "h.dane@northmill.test")};
}

} // namespace

class TestHolidayPreviewBuyers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesActiveBuyersByEmailOrName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty offers every active buyer in order") << "" << QStringList{"1", "2", "5"};
        QTest::newRow("e-mail, any case") << "NORTHMILL" << QStringList{"1", "5"};
        // The text spans both names, so it matches only when they are joined with one blank, as in
        // "Ravi Okafor".
        QTest::newRow("first and last name with the blank") << "ravi oka" << QStringList{"2"};
        QTest::newRow("part of a name in either") << "dan" << QStringList{"1", "5"};
        QTest::newRow("an inactive buyer is never offered") << "lena" << QStringList{};
        QTest::newRow("a seller's e-mail matches nothing") << "millyard" << QStringList{};
        // The leading blank matches the one between "Dana" and "Holt".
        QTest::newRow("the blank is not trimmed") << " holt" << QStringList{"1"};
    }

    void matchesActiveBuyersByEmailOrName()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, ids);
        const HolidayPreviewBuyerIndex index(someUsers());
        QStringList got;
        // A match is a position in the index's own buyers(), not in the list it was built from,
        // which also holds users that are not offered.
        for (int i : index.matches(typed))
            got << index.buyers()[size_t(i)].id;
        QCOMPARE(got, ids);
    }

    void hourFieldAndCheckoutTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("meridiemBefore");
        QTest::addColumn<QDateTime>("expected");
        const QDate eve(2026, 12, 24);
        QTest::newRow("defaults") << "09 AM" << "AM" << QDateTime(eve, QTime(9, 0));
        QTest::newRow("12 am is midnight, meridiem upper-cased") << "12 am" << "PM" << QDateTime(eve, QTime(0, 0));
        QTest::newRow("12 PM stays noon") << "12 PM" << "AM" << QDateTime(eve, QTime(12, 0));
        // No meridiem is typed, so the earlier PM stays and 7 becomes 19.
        QTest::newRow("an hour alone keeps the meridiem") << "7" << "PM" << QDateTime(eve, QTime(19, 0));
        // Only the hour falls back: 9 with the typed PM gives 21:00.
        QTest::newRow("not a number reads as 9") << "abc PM" << "AM" << QDateTime(eve, QTime(21, 0));
        // The text brings no meridiem and the one before is empty, so 3 becomes 15.
        QTest::newRow("an empty meridiem counts as PM") << "3 " << "" << QDateTime(eve, QTime(15, 0));
        // Hour 30 is 24 + 6, which is 06:00 on the next day.
        QTest::newRow("hours past the day carry over") << "30 AM" << "AM" << QDateTime(eve.addDays(1), QTime(6, 0));
        QTest::newRow("blanks around are trimmed") << "  8 am  " << "PM" << QDateTime(eve, QTime(8, 0));
    }

    void hourFieldAndCheckoutTime()
    {
        QFETCH(QString, typed);
        QFETCH(QString, meridiemBefore);
        QFETCH(QDateTime, expected);
        QString hour = QStringLiteral("09");
        QString meridiem = meridiemBefore;
        // Hour and meridiem are read and rewritten in place, so they must hold the earlier values
        // before this call and be passed on only after it.
        readHolidayPreviewHourText(typed, hour, meridiem);
        QCOMPARE(holidayPreviewCheckoutTime(QDate(2026, 12, 24), hour, meridiem), expected);
    }
};

FERROLYN_TEST_MAIN(TestHolidayPreviewBuyers)
#include "tst_holiday_preview_buyers.moc"
