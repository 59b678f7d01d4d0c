#pragma once

// The read-only order headers: the buyer's (PO summary, "Fulfilled By:" and
// "PO Create Date:" panels) and the seller's (PO summary, buyer box and the
// delivery bars, which a dispute trail may replace). No controls.

#include "features/order_management/models/order_management_selected_order_detail.h"
#include "ui/responsive/ui_scale.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace ferrolyn {

// Pieces of the headers that the edit form shares.
namespace order_headers_detail {
TextStyle headerLabelStyle();
TextStyle headerValueStyle();
QLabel* headerText(const QString& text, const TextStyle& style, const QColor& color, QWidget* parent,
                   const ScaleBinding* scale);
// A panel with a header line and two centred value lines, `gap` apart.
QWidget* statisticsPanel(const QString& header, const QString& first, const QString& second, double gap,
                         QWidget* parent, const ScaleBinding* s);
} // namespace order_headers_detail

struct OrderDetailsReadOnlyInputs {
    QString poName;
    QDate deliveryDate;
    OrderDetailsAddress deliveryAddress;
    QString counterpartyName;
    QString counterpartyCompanyName;
    QDateTime poCreateDate;
    QString freightTerm;
    bool deliverByDisputeOpen = false;
    bool deliverToDisputeOpen = false;
    bool deliveryDateFieldFocused = false;
    bool deliveryAddressFieldFocused = false;
};

class OrderDetailsReadOnly : public QWidget {
    Q_OBJECT
public:
    explicit OrderDetailsReadOnly(OrderDetailsReadOnlyInputs inputs, QWidget* parent = nullptr);
    QLabel* deliveryDateValue() const { return m_date; }
    QLabel* addressValue() const { return m_address; }
    QLabel* deliveryDateLabel() const { return m_dateLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    // The attention pointer, shown before the focused row.
    QWidget* pointer() const { return m_pointer; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePointer();
    OrderDetailsReadOnlyInputs m_in;
    QWidget* m_summary = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLabel* m_address = nullptr;
    QWidget* m_pointer = nullptr;
    ScaleBinding* m_scale;
};

struct SellerOrderHeaderInputs {
    QString poName;
    std::optional<QString> sellerPoNumber;
    std::optional<double> totalWeight;
    bool totalWeightChanged = false;
    std::optional<QString> freightTerm;
    QString counterpartyName;
    QString counterpartyCompanyName;
    QDate deliveryDate;
    QString addressText;
    QWidget* deliverByCard = nullptr; // taken over when given
    QWidget* deliverToCard = nullptr;
};

class SellerOrderHeaderInfo : public QWidget {
    Q_OBJECT
public:
    explicit SellerOrderHeaderInfo(SellerOrderHeaderInputs inputs, QWidget* parent = nullptr);
    QString poText() const;
    QString weightText() const;
    QLabel* deliveryBarLabel() const { return m_byLabel; }
    QLabel* addressBarLabel() const { return m_toLabel; }

private:
    SellerOrderHeaderInputs m_in;
    QLabel* m_byLabel = nullptr;
    QLabel* m_toLabel = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
