#pragma once

// What the delivery-date preview needs besides the calendar: the buyers it
// can be asked for (active buyers of the user list, matched by e-mail or full
// name while typing) and the checkout time read from the hour field.

#include "features/admin/frame/admin_service.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace ferrolyn {

// "First Last".
QString holidayPreviewFullName(const AdminUserListItem& user);

class HolidayPreviewBuyerIndex {
public:
    HolidayPreviewBuyerIndex() = default;
    // Keeps the active buyers, in the list's order.
    explicit HolidayPreviewBuyerIndex(const std::vector<AdminUserListItem>& users);

    const std::vector<AdminUserListItem>& buyers() const { return m_buyers; }
    // Positions in `buyers()` of the buyers offered for `typed`: all while it
    // is empty, else those whose e-mail or full name contains it (any case).
    std::vector<int> matches(const QString& typed) const;

private:
    std::vector<AdminUserListItem> m_buyers;
    std::vector<QString> m_emails; // lower-cased
    std::vector<QString> m_names;  // lower-cased full names
};

// The hour field's text split at blanks: the first piece is the hour, the
// second (upper-cased) the meridiem; a missing meridiem keeps `meridiem`.
void readHolidayPreviewHourText(const QString& text, QString& hour, QString& meridiem);

// The checkout time: `day` at the hour typed (9 when it is not a number) on a
// 12-hour clock. "AM" turns 12 into 0; any other meridiem adds 12 except to 12.
// Hours past the day carry into the following days.
QDateTime holidayPreviewCheckoutTime(const QDate& day, const QString& hourText, const QString& meridiem);

} // namespace ferrolyn
