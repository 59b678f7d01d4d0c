/*
 * Builds a dispute from a short list of counters, filling both the history entries and the
 * dispute's own summary fields so that the two agree.
 */
#pragma once

// Small line disputes for the dispute tile's tests.

#include "features/order_management/models/dispute_line_info.h"

#include <initializer_list>

namespace ferrolyn::test {

struct CounterSpec {
    const char* author; // nullptr: none
    double qty;
    const char* status;
    const char* date = nullptr;
    // A fee of 0 or less stands for no fee at all and leaves the dispute's fee empty.
    double fee = 0;
};

// Counters oldest first; the dispute's latest fields follow the last one.
inline DisputeLineInfo disputeOf(std::initializer_list<CounterSpec> specs, const char* event = nullptr)
{
    DisputeLineInfo d;
    int i = 0;
    std::optional<double> previousFee;
    for (const CounterSpec& s : specs) {
        DisputeLineCounterEntry e;
        e.index = i;
        if (s.author)
            e.createdBy = QString::fromLatin1(s.author);
        e.counterNumber = QString::number(i);
        e.qty = s.qty;
        e.qtyUnit = QStringLiteral("PC");
        e.priceUnit = QStringLiteral("LB");
        e.pricePerUnit = 0.052;
        e.lineTotal = 1234.5;
        e.counterStatus = QString::fromLatin1(s.status);
        d.counters.push_back(e);
        // Only the first counter sets the original values. Its date, if given, also gives the
        // dispute an original delivery date.
        if (i == 0) {
            d.originalQty = s.qty;
            d.originalQtyUnit = e.qtyUnit;
            if (s.date)
                d.originalDeliveryDate = QString::fromLatin1(s.date);
        }
        // Saved before the fee is overwritten, so after the loop it holds the fee of the last
        // counter but one. Fees of 200 and then 150 end as previous 200 and current 150.
        previousFee = d.restockingFee;
        d.counterId = QStringLiteral("c%1").arg(i);
        d.counterStatus = e.counterStatus.value_or(QStringLiteral("PENDING"));
        d.createdBy = e.createdBy;
        d.latestQty = s.qty;
        d.latestQtyUnit = e.qtyUnit;
        d.latestDeliveryDate = s.date ? std::optional<QString>(QString::fromLatin1(s.date)) : std::nullopt;
        d.restockingFee = s.fee > 0 ? std::optional<double>(s.fee) : std::nullopt;
        ++i;
    }
    d.previousRestockingFee = previousFee;
    if (event)
        d.event = QString::fromLatin1(event);
    return d;
}

} // namespace ferrolyn::test
