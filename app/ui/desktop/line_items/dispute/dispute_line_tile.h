#pragma once

// The row shown for a placed order's line under a line-level dispute: the
// line chip, the description card and the dispute panel with the counter
// trail, status notes, delivery dates and the viewer's actions. While a
// counter is entered, the counter editor takes the place of the actions.
// The tile keeps no dispute data: its owner hands in the dispute and the
// actions and rebuilds it through setInputs.

#include "features/order_management/models/dispute_line_info.h"
#include "ui/desktop/line_items/dispute/dispute_line_rules.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ferrolyn {

class CancelDropdownButton;
class DisputeActionButton;
class DisputeCardLeftBorder;
class DisputeCounterEditor;
class DisputeCounterRow;

struct DisputeRowColumns {
    double lnWidth = 90;
    double descWidth = 292;
    double totalWidth = 760;
};

// Quantity, upper-case unit, delivery date as M/D/YY or none.
using DisputeCounterAction = std::function<void(double, const QString&, const std::optional<QString>&)>;
using DisputeCounterAsyncAction =
    std::function<QCoro::Task<bool>(double, const QString&, const std::optional<QString>&)>;

struct DisputeLineTileInputs {
    int poLineNumber = 0;
    QString description;
    std::optional<QString> productTag;
    bool tagEditable = false;
    bool showZdxPart = false;
    std::optional<QString> zdxPartNumber;
    std::function<void(const QString&)> onTagChanged;
    std::function<void(const QString&)> onTagCommitted;
    DisputeRowColumns columns;
    DisputeLineInfo dispute;
    std::function<void()> onAccept;
    DisputeCounterAction onCounter;
    std::function<void()> onCancelLine;
    std::function<void()> onRevertToOriginal;
    std::function<void()> onAcceptFee;
    std::function<void()> onCounterFee;
    std::function<void()> onRescindCancel;
    std::function<void()> onReject;
    bool isSellerView = false;
    bool actionsDisabled = false;
    bool locked = false;
    std::optional<QString> lockedMessage;
    std::optional<QSet<QDate>> selectableDates;
    bool isFocusTarget = false;
    bool isStaged = false;
    QString lineDateLabel = QStringLiteral("Deliver New Line by:");
    bool collapseCancelLineTrail = false;
    std::function<void()> onRevertStaged;
    DisputeCounterAsyncAction onCounterAsync;
    std::optional<QString> stagedAction;
    std::optional<double> stagedQty;
    std::optional<QString> stagedQtyUnit;
    std::optional<double> stagedRestockingFee;
    std::optional<double> stagedSellerPricePerUnit;
    std::optional<double> stagedSellerLineTotal;

    DisputeStagedReply stagedReply() const;
};

class DisputeLineTile : public QWidget {
    Q_OBJECT
public:
    explicit DisputeLineTile(DisputeLineTileInputs inputs, QWidget* parent = nullptr);
    ~DisputeLineTile() override;

    void setInputs(DisputeLineTileInputs inputs);
    const DisputeLineTileInputs& inputs() const { return m_in; }
    // The dispute as every part of the tile reads it (a staged seller counter as its newest entry).
    const DisputeLineInfo& effectiveDispute() const { return m_effective; }

    // What is on screen now, for owners and tests.
    std::vector<DisputeCounterRow*> trailRows() const;
    DisputeCounterRow* repeatedRow() const { return m_repeatedRow; }
    DisputeActionButton* actionButton(const QString& label) const;
    CancelDropdownButton* cancelMenuButton() const { return m_cancelButton; }
    QWidget* revertStagedButton() const { return m_revertButton; }
    bool cancelMenuOpen() const { return m_cancelMenuOpen; }
    QString noteText() const;
    QStringList deliveryDateTexts() const;
    DisputeCardLeftBorder* cardBorder() const { return m_cardBorder; }
    QWidget* focusMarker() const { return m_marker; }
    QScrollArea* trailScroll() const { return m_trailScroll; }
    QWidget* descriptionCard() const { return m_card; }
    QWidget* lineChip() const { return m_chip; }

    // Counter editor.
    bool counterMode() const { return m_counter.mode; }
    DisputeCounterEditor* counterEditor() const { return m_editor; }
    TextController* counterQtyController() const { return m_counterQty; }
    QString counterUnit() const { return m_counter.unit; }
    std::optional<QDate> counterDate() const { return m_counter.date; }
    bool counterQtyInvalid() const { return m_counter.qtyInvalid; }
    bool submittingCounter() const { return m_counter.submitting; }
    bool submitCounterDisabled() const;
    // "Quantity can only be multiples of …" while the quantity is invalid, else none.
    std::optional<QString> counterIncrementMessage() const;

    void setCounterUnit(const QString& unit);
    void setCounterDate(const QDate& date);

    static double descriptionCardWidth(double viewportWidth, double descWidth);

signals:
    void counterModeChanged(bool open);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct CounterState {
        bool mode = false;
        QString unit = QStringLiteral("PC");
        std::optional<QDate> date;
        bool qtyInvalid = false;
        bool submitting = false;
    };

    friend class DisputeCounterEditor;

    void rebuild();
    void applyScale();
    void rebuildCard();
    void rebuildPanel();
    void clearDynamic();
    QWidget* keep(QWidget* widget);
    QWidget* buildTrail();
    QWidget* buildDeliveryDateBlock();
    QWidget* buildAcceptedDateStrip();
    QWidget* buildBuyerNote();
    QWidget* buildActionArea();
    QWidget* buildSellerArea();
    QWidget* buttonRow(const std::vector<QWidget*>& buttons, int gap, bool withRevert);
    QWidget* revertButton();
    // The button, the revert button when the line is staged, then the rest of the row.
    void addButtonWithRevert(DisputeActionButton* button, QWidget* row, QHBoxLayout* layout);
    void placeMarker();
    void pinCountersToNewest();
    void setCancelMenuOpen(bool open);

    void enterCounterMode();
    void cancelCounter();
    void submitCounter();
    void revalidateCounterQty();
    QCoro::Task<void> submitCounterAsync(double qty, QString unit, std::optional<QString> dateText);

    DisputeLineTileInputs m_in;
    DisputeLineInfo m_effective;
    ScaleBinding* m_scale;

    QWidget* m_lnCell = nullptr;
    QWidget* m_chip = nullptr;
    QWidget* m_card = nullptr;
    DisputeCardLeftBorder* m_cardBorder = nullptr;
    QWidget* m_panel = nullptr;
    QVBoxLayout* m_panelLayout = nullptr;
    QScrollArea* m_trailScroll = nullptr;
    QWidget* m_trailBody = nullptr;
    QPointer<QWidget> m_marker;
    std::vector<QPointer<QWidget>> m_dynamic;
    std::vector<DisputeCounterRow*> m_trailRows;
    DisputeCounterRow* m_repeatedRow = nullptr;
    QLabel* m_note = nullptr;
    std::vector<DisputeActionButton*> m_buttons;
    CancelDropdownButton* m_cancelButton = nullptr;
    QWidget* m_revertButton = nullptr;
    QStringList m_dateTexts;

    bool m_cancelMenuOpen = false;
    CounterState m_counter;
    TextController* m_counterQty;
    DisputeCounterEditor* m_editor = nullptr;
};

} // namespace ferrolyn
