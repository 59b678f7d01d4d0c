#pragma once

// Display records of the draft list's cards and of the share panel's summary,
// with their money, weight and date texts.

#include "features/purchase_order/models/po_draft_model.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct RecordItem {
    QString id;
    QString title;
    QString amount;
    std::optional<QString> location;
    QString weight;
    QString dateLabel;
    QDateTime date;
    bool isConverted = false;
    bool operator==(const RecordItem&) const = default;
};

struct ShareQuoteSummary {
    QString title;
    std::optional<QString> location;
    QString weight;
    std::optional<QString> deliverBy;
    QString total;
    int lineCount = 0;
    bool operator==(const ShareQuoteSummary&) const = default;
};

struct PaymentMethodOption {
    QString value;
    QString label;
    std::optional<QString> trailing;
    bool operator==(const PaymentMethodOption&) const = default;
};

RecordItem poDraftToRecordItem(const PoDraftModel& draft);

// The mode whose state holds a draft: Purchase for a PO, Quote otherwise.
PoMode shareSummaryModeFor(const PoDraftModel& draft);

// What the summary reads of the state: the mode's selected draft id and live
// lines, and the draft's lines as last loaded (none while loading or failed).
struct ShareSummarySources {
    std::optional<QString> selectedDraftId;
    std::vector<CreatePoLine> liveLines;
    std::optional<std::vector<PoDraftLineModel>> loadedLines;
};

ShareQuoteSummary buildShareQuoteSummary(const PoDraftModel& draft, const ShareSummarySources& sources);

// "$1,234.50": two decimals rounded from the exact binary value, halves away from zero.
QString formatCardMoney(double amount);
// "$ 1,234.50".
QString formatCardMoneySpaced(double amount);
// "12,346 LBS"; 0 gives "0 LBS".
QString formatCardWeight(double weight);
// "3/7/2025 @ 9:05am" in local time.
QString formatCardDate(const QDateTime& date);
// City and state code as the cards show them, or none.
std::optional<QString> shippingLocationText(const PoShippingDetails& details);

} // namespace ferrolyn
