/*
 * Finds the buyers that match a typed text and turns the typed hour into a checkout time. The
 * index lower-cases e-mails and names once when it is built, so each search only lower-cases what
 * was typed. It holds copies, so a changed user list needs a new index.
 */
#include "features/admin/catalog/holiday_preview_buyers.h"

#include <QStringList>

namespace ferrolyn {

QString holidayPreviewFullName(const AdminUserListItem& user)
{
    return user.firstName + QLatin1Char(' ') + user.lastName;
}

HolidayPreviewBuyerIndex::HolidayPreviewBuyerIndex(const std::vector<AdminUserListItem>& users)
{
    for (const AdminUserListItem& u : users) {
        if (u.type != AdminUserType::Buyer || !u.isActive)
            continue;
        // The three lists grow together: one position means the same buyer in each, and matches()
        // relies on that.
        m_buyers.push_back(u);
        m_emails.push_back(u.email.toLower());
        m_names.push_back(holidayPreviewFullName(u).toLower());
    }
}

std::vector<int> HolidayPreviewBuyerIndex::matches(const QString& typed) const
{
    std::vector<int> out;
    if (typed.isEmpty()) {
        out.resize(m_buyers.size());
        for (size_t i = 0; i < m_buyers.size(); ++i)
            out[i] = int(i);
        return out;
    }
    const QString needle = typed.toLower();
    for (size_t i = 0; i < m_buyers.size(); ++i) {
        if (m_emails[i].contains(needle) || m_names[i].contains(needle))
            out.push_back(int(i));
    }
    return out;
}

void readHolidayPreviewHourText(const QString& text, QString& hour, QString& meridiem)
{
    const QStringList pieces = text.trimmed().split(QLatin1Char(' '));
    hour = pieces.value(0);
    if (pieces.size() >= 2)
        meridiem = pieces[1].toUpper();
}

QDateTime holidayPreviewCheckoutTime(const QDate& day, const QString& hourText, const QString& meridiem)
{
    bool ok = false;
    int h = hourText.toInt(&ok);
    if (!ok)
        h = 9;
    if (meridiem == QLatin1String("AM")) {
        if (h == 12)
            h = 0;
    } else if (h != 12) {
        h += 12;
    }
    // Whole days first so that large hours carry over without overflowing a QTime.
    const QDate date = day.addDays(h / 24 - (h % 24 < 0 ? 1 : 0));
    // The added 24 keeps the hour in 0 to 23 for negative input too. "13" with "PM" is 25, which
    // gives 01:00 the next day; "-1" with "AM" gives 23:00 the day before.
    const int rest = ((h % 24) + 24) % 24;
    return QDateTime(date, QTime(rest, 0));
}

} // namespace ferrolyn
