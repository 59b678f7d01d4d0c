#include "features/order_management/edit/order_edit_types.h"

namespace ferrolyn {

const CreatePoLine* OrderEditOrder::baseLine(int lineNumber) const
{
    for (const CreatePoLine& line : createPoLines) {
        if (line.lineNumber == lineNumber)
            return &line;
    }
    return nullptr;
}

QString orderEditShortDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year() % 100);
}

} // namespace ferrolyn
