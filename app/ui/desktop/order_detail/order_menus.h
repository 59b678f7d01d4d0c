#pragma once

// The order action rows above the header: read-only (buyer: Edit Order,
// Download, Duplicate, Cancel; seller: Download, Cancel Order) and, while a
// buyer edits, Undo, Request Changes and Cancel; and the Exit Edit Mode
// button. They only present and enable; every action is the caller's.
// At most one drop-down menu is open; it closes on a pick, a click outside,
// a route change and when its row goes.

#include "ui/desktop/order_detail/order_action_gate.h"
#include "ui/desktop/order_detail/order_export_dropdown.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ferrolyn {

class CloseOverlayOnRouteCovered;
class OrderPillButton;
class OverlayEntry;
class ProviderContainer;

// A pill with a label, an optional glyph and a chevron section; a click
// toggles its menu, which it shows in the window's overlay when told.
class OrderMenuSplitButton : public QWidget {
    Q_OBJECT
public:
    OrderMenuSplitButton(const QString& label, const QString& glyph, bool destructive, QWidget* parent = nullptr);
    ~OrderMenuSplitButton() override;

    void setLabel(const QString& label);
    void setOnToggle(std::function<void()> onToggle) { m_onToggle = std::move(onToggle); }
    // Dark fill with white label and glyph (the edit row's Cancel with ticked lines).
    void setSelectionLook(bool on);
    QString label() const { return m_label; }
    QColor labelColor() const;

    void showMenu(std::vector<OrderMenuOption> options, double fontSize, std::function<void(const QVariant&)> onPick,
                  std::function<void()> onDismiss, double dropOffset, const QString& menuKey);
    void hideMenu();
    bool menuShown() const { return bool(m_overlay); }
    OrderExportDropdown* menu() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeMenu();
    QString m_label;
    QString m_glyph;
    bool m_destructive;
    bool m_selectionLook = false;
    bool m_hovered = false;
    double m_dropOffset = 38;
    std::function<void()> m_onToggle;
    std::unique_ptr<OverlayEntry> m_overlay;
    ScaleBinding* m_scale;
};

struct OrderMenuReadOnlyInputs {
    bool isSeller = false;
    std::function<void()> onEditOrder;
    std::function<void(const QString&)> onDownload;
    std::function<void()> onDuplicate;
    std::function<void()> onCancelSelectedLines;
    std::function<void()> onCancelEntireOrder;
    int selectedLineCount = 0;
    bool canCancelSelectedLines = false;
    bool showCancel = false;
    std::function<void()> onSellerCancelOrder;
    bool confirmationReady = false;
    bool confirmationBlocked = false;
    bool invoiceReady = false;
};

class OrderManagementMenuReadOnly : public QWidget {
    Q_OBJECT
public:
    // `container` (may be null) gives Edit Order and Duplicate their help videos.
    OrderManagementMenuReadOnly(OrderMenuReadOnlyInputs inputs, ProviderContainer* container,
                                QWidget* parent = nullptr);
    ~OrderManagementMenuReadOnly() override;

    const OrderMenuReadOnlyInputs& inputs() const { return m_in; }
    OrderPillButton* editButton() const { return m_edit; }
    OrderPillButton* duplicateButton() const { return m_duplicate; }
    OrderPillButton* sellerCancelButton() const { return m_sellerCancel; }
    OrderMenuSplitButton* downloadButton() const { return m_download; }
    OrderMenuSplitButton* cancelButton() const { return m_cancel; }
    bool downloadOpen() const { return m_downloadOpen; }
    bool cancelOpen() const { return m_cancelOpen; }
    void toggleDownload();
    void toggleCancel();
    void closeMenus();

private:
    void openDownload();
    void openCancel();

    OrderMenuReadOnlyInputs m_in;
    OrderPillButton* m_edit = nullptr;
    OrderPillButton* m_duplicate = nullptr;
    OrderPillButton* m_sellerCancel = nullptr;
    OrderMenuSplitButton* m_download = nullptr;
    OrderMenuSplitButton* m_cancel = nullptr;
    bool m_downloadOpen = false;
    bool m_cancelOpen = false;
    CloseOverlayOnRouteCovered* m_routeCover;
};

struct OrderMenuEditModeInputs {
    std::function<void()> onUndo;
    std::function<void()> onRequestChanges;
    // With a gate, Request Changes sends through it instead (busy while on its way).
    OrderActionGate* gate = nullptr;
    GuardedAction requestChangesSend;
    std::function<void()> onCancelSelectedLines;
    std::function<void()> onCancelEntireOrder;
    int selectedLineCount = 0;
    bool canUndo = false;
    bool showUndo = true;
    bool canRequestChanges = false;
    bool canCancelSelectedLines = false;
    bool showCancel = false;
};

class OrderManagementMenuEditMode : public QWidget {
    Q_OBJECT
public:
    explicit OrderManagementMenuEditMode(OrderMenuEditModeInputs inputs, QWidget* parent = nullptr);
    ~OrderManagementMenuEditMode() override;

    // New enabled states and actions in place, so a press that is under way is not lost.
    // Which buttons exist (`showUndo`, `showCancel`) stays as built.
    void setInputs(OrderMenuEditModeInputs inputs);
    const OrderMenuEditModeInputs& inputs() const { return m_in; }

    OrderPillButton* undoButton() const { return m_undo; }
    OrderPillButton* requestChangesButton() const { return m_request; }
    OrderMenuSplitButton* cancelButton() const { return m_cancel; }
    bool cancelOpen() const { return m_cancelOpen; }
    void toggleCancel();
    void closeMenus();

private:
    void applyRequestChangesAction();

    OrderMenuEditModeInputs m_in;
    OrderPillButton* m_undo = nullptr;
    OrderPillButton* m_request = nullptr;
    OrderMenuSplitButton* m_cancel = nullptr;
    bool m_cancelOpen = false;
    CloseOverlayOnRouteCovered* m_routeCover;
};

// "Exit Edit Mode" with a cross one space after the label.
class OrderEditExitButton : public QWidget {
    Q_OBJECT
public:
    explicit OrderEditExitButton(std::function<void()> onExit, QWidget* parent = nullptr);
    bool isActive() const { return bool(m_onExit); }
    // The advance of one space of the label style (width of "a a" minus "aa").
    double exitGap() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onExit;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
