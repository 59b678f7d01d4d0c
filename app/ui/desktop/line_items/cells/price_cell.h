#pragma once

// The unit-price cell of an editable order line: the price-change arrow and
// the price text; with a price history of two entries or more, hovering the
// cell shows the history in a popover under it and a click pins it open.

#include "features/purchase_order/models/create_po_line.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>
#include <vector>

namespace ferrolyn {

class CloseOverlayOnRouteCovered;
class OverlayEntry;

using PriceHistory = std::vector<PriceHistoryEntry>;

enum class PriceChange { increased, decreased };

// The history when it has at least two entries, else none.
std::optional<PriceHistory> usablePriceHistory(const std::optional<PriceHistory>& history);
// Direction of the current price against the first entry's price for the
// pricing unit; none without a usable history or when they are equal.
std::optional<PriceChange> priceChangeOf(const std::optional<PriceHistory>& history, double unitPrice,
                                         const QString& pricingUnit);
// "Price increased, view history" / "Price decreased, view history".
QString priceChangeAccessibleLabel(PriceChange change);
// The tone of entry `index`'s price: none for the first entry and for a price
// (for `pricingUnit`) equal to the first entry's.
std::optional<PriceChange> priceHistoryEntryTone(const PriceHistory& entries, std::size_t index,
                                                 const QString& pricingUnit);
QColor priceChangeColor(PriceChange change);
// A filled triangle in `box`: apex up for an increase, down for a decrease.
void paintPriceChangeArrow(QPainter& painter, const QRectF& box, PriceChange change);

// One-line white 14 px price text, clipped.
class PriceText : public QWidget {
    Q_OBJECT
public:
    explicit PriceText(const QString& text = {}, Qt::Alignment alignment = Qt::AlignCenter, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Qt::Alignment m_alignment;
    ScaleBinding* m_scale;
};

// A 10 x 10 arrow and a 4 px gap, or nothing (zero size, hidden).
class PriceChangeArrow : public QWidget {
    Q_OBJECT
public:
    explicit PriceChangeArrow(QWidget* parent = nullptr);
    void setLine(const std::optional<PriceHistory>& history, std::optional<double> unitPrice, const QString& pricingUnit);
    std::optional<PriceChange> change() const { return m_change; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<PriceChange> m_change;
    ScaleBinding* m_scale;
};

// One history entry: date at the left; quantity, unit, price (toned), price unit and total at the right.
class PriceHistoryRow : public QWidget {
    Q_OBJECT
public:
    PriceHistoryRow(const PriceHistoryEntry& entry, std::optional<PriceChange> tone, const QSet<QString>& fourDecimalUnits,
                    QWidget* parent = nullptr);
    // The texts in drawing order: date, quantity, quantity unit, price, price unit, total.
    QStringList texts() const { return m_texts; }
    std::optional<PriceChange> tone() const { return m_tone; }
    // Rows of one panel share their column widths.
    void alignWith(QList<PriceHistoryRow*> rows);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Pixel width of each text column, the widest among the aligned rows.
    QList<double> columnWidths() const;

    QStringList m_texts;
    std::optional<PriceChange> m_tone;
    QList<PriceHistoryRow*> m_aligned;
    ScaleBinding* m_scale;
};

// The popover's panel: one row per entry, in list order.
class PriceHistoryPopoverContent : public QWidget {
    Q_OBJECT
public:
    PriceHistoryPopoverContent(PriceHistory entries, QString pricingUnit, QSet<QString> fourDecimalUnits,
                               QWidget* parent = nullptr);
    void setUnits(const QString& pricingUnit, const QSet<QString>& fourDecimalUnits);
    QList<PriceHistoryRow*> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    PriceHistory m_entries;
    QString m_pricingUnit;
    QSet<QString> m_fourDecimalUnits;
    QList<PriceHistoryRow*> m_rows;
};

struct PriceCellInputs {
    std::optional<PriceHistory> history;
    std::optional<double> unitPrice;
    QString pricingUnit = QStringLiteral("PC");
    QSet<QString> fourDecimalUnits;
};

class PriceCell : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 42;
    static constexpr double kPopoverWidth = 337;

    explicit PriceCell(PriceCellInputs inputs = {}, QWidget* parent = nullptr);
    ~PriceCell() override;

    void setInputs(PriceCellInputs inputs);
    const PriceCellInputs& inputs() const { return m_in; }

    // Clears hover and pin and removes the popover (also on a route push).
    void closeOverlay();
    bool isPopoverShown() const { return !m_entry.isNull(); }
    bool isHovering() const { return m_hovering; }
    bool isPinned() const { return m_clicked; }
    bool hasHistory() const { return usablePriceHistory(m_in.history).has_value(); }
    PriceHistoryPopoverContent* popover() const { return m_popover; }
    PriceChangeArrow* arrow() const { return m_arrow; }
    PriceText* priceText() const { return m_text; }

    QSize sizeHint() const override;

signals:
    void popoverShownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setHovering(bool value);
    void toggleClicked();
    void syncOverlay();
    void removePopover();
    void placePopover();
    void layoutContent();

    PriceCellInputs m_in;
    PriceChangeArrow* m_arrow;
    PriceText* m_text;
    bool m_hovering = false;
    bool m_clicked = false;
    QPointer<OverlayEntry> m_entry;
    QPointer<PriceHistoryPopoverContent> m_popover;
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
