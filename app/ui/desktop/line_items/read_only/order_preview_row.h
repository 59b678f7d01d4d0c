#pragma once

// One ordinary row of the read-only order lines: line chip, description
// block (with the ZDX part line and the part number), quantity, unit price,
// extended amount and, for a disputed line, the counter-count badge. Read out
// as one accessible summary.

#include "features/order_management/models/order_preview_line.h"
#include "ui/desktop/line_items/read_only/order_line_columns.h"
#include "ui/responsive/ui_scale.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class DisputeBadge;
class SellerPartNumberField;

enum class OrderPreviewChrome { preview, orderManagement };

struct OrderPreviewRowInputs {
    OrderPreviewLine line;
    int fallbackLineNumber = 1;
    bool isZdxTenant = false;
    OrderLineColumns columns;
    OrderPreviewChrome chrome = OrderPreviewChrome::preview;
    double topInset = 0;
    QSet<QString> fourDecimalUnits;
    std::function<void(const std::optional<QString>&)> onTagCommit;
    bool tagEditable = false;
};

class OrderPreviewRow : public QWidget {
    Q_OBJECT
public:
    explicit OrderPreviewRow(OrderPreviewRowInputs inputs, QWidget* parent = nullptr);

    void setInputs(OrderPreviewRowInputs inputs);
    const OrderPreviewRowInputs& inputs() const { return m_in; }

    int lineNumber() const;
    QString quantityText() const;
    QString unitPriceText() const;
    QString extendedText() const;
    // The description block's lines as drawn (ZDX part line, description, part number).
    QStringList descriptionLines() const;
    QString semanticsSummary() const;
    DisputeBadge* badge() const { return m_badge; }
    SellerPartNumberField* partNumberField() const { return m_partField; }
    QWidget* lineChip() const { return m_chip; }

    // Height in base units for these inputs, without building a row.
    static double logicalHeightFor(const OrderPreviewRowInputs& inputs);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    bool showsPartField() const;
    bool showsTagText() const;
    OrderPreviewRowInputs m_in;
    QWidget* m_chip = nullptr;
    DisputeBadge* m_badge = nullptr;
    SellerPartNumberField* m_partField = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
