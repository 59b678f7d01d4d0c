#pragma once

// The line chip and the description card a dispute tile shows, built from
// the line editor's own widgets.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

struct DisputeDescriptionCardInputs {
    QString description;
    std::optional<QString> productTag;
    bool hideTagField = false;
    bool tagEnabled = false;
    std::function<void(const QString&)> onTagChanged;
    std::function<void(const QString&)> onTagCommitted;
    std::optional<QString> topLabel; // "ZDX PART: …"
};

// The read-only line chip ("USA\nONLY" while domestic-only).
QWidget* makeDisputeLineChip(int lineNumber, bool domesticOnly, double columnWidth, QWidget* parent);
void updateDisputeLineChip(QWidget* chip, int lineNumber, bool domesticOnly, double columnWidth);

// Fills `card` (162 high) with the filled description; `leftInset` moves the content right.
void updateDisputeDescriptionCard(QWidget* card, const DisputeDescriptionCardInputs& inputs, int leftInset);
// The card's content widget, for owners and tests.
QWidget* disputeDescriptionContent(QWidget* card);

} // namespace ferrolyn
