#pragma once

// The read-only table of a placed order's lines: a header of five titles and
// one row per line, each a dispute tile (seller view), a canceled line under
// its banner, or an ordinary row with its new delivery date. Rows are built
// only while they are in view (plus a margin); dispute tiles, once built,
// stay so that a counter being entered survives scrolling.

#include "features/order_management/models/dispute_line_info.h"
#include "features/order_management/models/order_preview_line.h"
#include "ui/desktop/line_items/dispute/dispute_line_tile.h"
#include "ui/desktop/line_items/read_only/order_line_columns.h"
#include "ui/desktop/line_items/read_only/order_preview_row.h"
#include "ui/responsive/ui_scale.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVariantAnimation;

namespace ferrolyn {

struct CanceledLineRecord {
    QString cancelDate;
    std::optional<double> restockingFee;
};

struct StagedSellerPrices {
    std::optional<double> sellerLineTotal;
    std::optional<double> sellerPricePerUnit;
};

struct OrderPreviewInputs {
    std::vector<OrderPreviewLine> lines;
    OrderPreviewChrome chrome = OrderPreviewChrome::preview;
    bool isZdxTenant = false;
    // PO line, product id, part number or none.
    std::function<void(int, const QString&, const std::optional<QString>&)> onProductTagCommit;
    QString lineDateLabel = QStringLiteral("Deliver New Line by:");
    bool collapseCancelLineTrail = false;
    QMap<int, DisputeLineInfo> lineDisputes;
    std::function<void(int)> onDisputeAccept;
    std::function<void(int)> onDisputeReject;
    std::function<void(int)> onDisputeAcceptFee;
    std::function<void(int)> onDisputeCounterFee;
    std::function<void(int)> onRevertStaged;
    std::function<void(int, double, const QString&, const std::optional<QString>&)> onDisputeCounter;
    std::function<QCoro::Task<bool>(int, double, const QString&, const std::optional<QString>&)> onDisputeCounterAsync;
    bool disputeActionsDisabled = false;
    // The buyer's tiles (Accept, Counter, Cancel Line, Revert; fee answers) instead of the seller's.
    bool buyerView = false;
    std::function<void(int)> onDisputeCancelLine;
    std::function<void(int)> onDisputeRevert;
    std::function<void(int)> onDisputeRescindFee;
    bool disputesLocked = false;
    std::optional<QString> disputeLockMessage;
    std::optional<QSet<QDate>> disputeSelectableDates;
    std::optional<int> focusedDisputeLine;
    int focusRequest = 0;
    QSet<int> stagedLines;
    QMap<int, QString> stagedActions;
    QMap<int, double> stagedQtys;
    QMap<int, QString> stagedQtyUnits;
    QMap<int, double> stagedRestockingFees;
    QMap<int, StagedSellerPrices> stagedSellerPrices;
    QMap<int, CanceledLineRecord> canceledLines;
    QSet<QString> fourDecimalUnits;
};

class OrderPreview : public QWidget {
    Q_OBJECT
public:
    explicit OrderPreview(OrderPreviewInputs inputs, QWidget* parent = nullptr);
    ~OrderPreview() override;

    void setInputs(OrderPreviewInputs inputs);
    const OrderPreviewInputs& inputs() const { return m_in; }

    // The geometry in force (after the chrome's inset).
    OrderLineColumns columns() const { return m_columns; }
    // PO line of the row at `position`: its PO line number, else position + 1.
    int poLineAt(int position) const;

    // Rows built now, by position.
    QList<int> builtPositions() const;
    QWidget* rowWidget(int position) const;
    OrderPreviewRow* previewRowAt(int position) const;
    DisputeLineTile* disputeTileFor(int poLine) const;
    QScrollArea* rowsViewport() const { return m_scroll; }
    bool canceledLineOpen(int poLine) const { return m_expandedCanceled.contains(poLine); }
    // Top of a row in the rows' coordinates (pixels).
    int rowTop(int position) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class RowKind { disputed, canceled, ordinary };
    struct RowSlot {
        RowKind kind = RowKind::ordinary;
        int poLine = 0;
        int height = 0; // pixels
        int top = 0;
        int gapAfter = 0;
        QPointer<QWidget> widget;
    };

    void relayout();
    void computeSlots();
    void syncRows();
    QWidget* buildRow(int position);
    void updateRow(int position);
    QWidget* buildDisputeTile(int position);
    QWidget* buildCanceledRow(int position);
    QWidget* buildOrdinaryRow(int position);
    DisputeLineTileInputs tileInputs(int position) const;
    OrderPreviewRowInputs rowInputs(int position, double topInset, bool tagEditable) const;
    std::function<void(const std::optional<QString>&)> rowTagCommit(int position) const;
    void commitDisputeTag(int poLine, const QString& text);
    void toggleCanceled(int poLine);
    void scrollToFocusedLine();
    int innerWidth() const;

    OrderPreviewInputs m_in;
    OrderLineColumns m_columns;
    ScaleBinding* m_scale;
    QWidget* m_header;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QWidget* m_frame = nullptr;
    std::vector<RowSlot> m_slots;
    QHash<int, QPointer<DisputeLineTile>> m_tiles; // kept once built, by PO line
    QSet<int> m_expandedCanceled;
    QHash<int, QString> m_tagAtEditStart;
    int m_lastFocusRequest = 0;
    QVariantAnimation* m_scrollAnim = nullptr;
    bool m_syncing = false;
};

} // namespace ferrolyn
