#pragma once

// The buyer's order-confirmed card, and the modal layer that shows either
// order-confirmed card over the blurred window. The card only displays and
// reports; the screen that opens it decides what each action does.

#include "ui/desktop/order_management/order_confirmed/order_confirmed_parts.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>

class QScrollArea;

namespace ferrolyn {

struct BuyerOrderConfirmedInputs {
    QString poLabel;
    QString email;
    bool isZdx = false;
    QString tenantName;
    // The marketplace's purchase-order mailbox, shown as plain text.
    QString poMailbox;
    std::function<void()> onClose;
    std::function<void()> onThumbsUp;
    std::function<void()> onThumbsDown;
    std::function<void()> onCreateAnotherPo;
};

class BuyerOrderConfirmedDialog : public QWidget {
    Q_OBJECT
public:
    explicit BuyerOrderConfirmedDialog(BuyerOrderConfirmedInputs inputs, QWidget* parent = nullptr);

    OrderConfirmedFeedback feedback() const { return m_feedback; }
    OrderConfirmedFeedbackRow* feedbackRow() const { return m_feedbackRow; }
    OrderConfirmedPrimaryCta* primaryButton() const { return m_cta; }
    OrderConfirmedCloseButton* closeButton() const { return m_close; }
    // Every text the card shows, top to bottom (for tests and accessibility checks).
    QStringList shownTexts() const;
    QList<OrderConfirmedGhostLink*> links() const { return findChildren<OrderConfirmedGhostLink*>(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void select(OrderConfirmedFeedback feedback);
    void applyScale();
    void placeClose();

    BuyerOrderConfirmedInputs m_in;
    OrderConfirmedFeedback m_feedback = OrderConfirmedFeedback::none;
    OrderConfirmedFeedbackRow* m_feedbackRow = nullptr;
    OrderConfirmedPrimaryCta* m_cta = nullptr;
    OrderConfirmedCloseButton* m_close = nullptr;
    QWidget* m_panel = nullptr;
    ScaleBinding* m_scale = nullptr;
};

// A modal layer over `opener`'s window: the window blurred (sigma 3.5) under a
// black tint, the card centred in a scrollable area. A click outside and
// Escape do not close it; `dismiss` does. Fades in over 200 ms.
class OrderConfirmedLayer : public QDialog {
    Q_OBJECT
public:
    OrderConfirmedLayer(QWidget* opener, QWidget* card);
    ~OrderConfirmedLayer() override;

    QWidget* card() const { return m_card; }
    void dismiss();

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    QPointer<QWidget> m_window;
    QWidget* m_card;
    QScrollArea* m_scroll;
    QImage m_backdrop;
    bool m_done = false;
};

} // namespace ferrolyn
