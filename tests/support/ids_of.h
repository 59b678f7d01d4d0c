#pragma once

// The ids of a list of records, for comparing a list's order in one line.

#include <QStringList>

namespace ferrolyn::test {

// The `id` of each element of `items`, in order.
template <typename Items>
QStringList idsOf(const Items& items)
{
    QStringList ids;
    for (const auto& item : items)
        ids << item.id;
    return ids;
}

} // namespace ferrolyn::test
