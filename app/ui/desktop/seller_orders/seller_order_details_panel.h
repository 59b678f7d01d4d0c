#pragma once

// The right panel of the seller screens: the selected order's money totals,
// what happens to it on this screen, the claim time (preview) and the
// screen's one action (ACCEPT ORDER / UNDELETE).

#include "features/seller_orders/seller_order.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QLabel;

namespace ferrolyn {

class ScaleBinding;

struct SellerOrderDetailsInputs {
    SellerOrderMode mode = SellerOrderMode::preview;
    std::optional<SellerOrder> order;
    std::optional<QDateTime> availableAt;
    bool hasAction = false;
    bool salesTaxPending = false;
};

QString sellerOrderDetailsExplanation(SellerOrderMode mode);

// The gradient action button of the panel.
class SellerDetailsActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SellerDetailsActionButton(const QString& caption, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

class SellerOrderDetailsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SellerOrderDetailsPanel(SellerOrderMode mode, QWidget* parent = nullptr);

    void setInputs(const SellerOrderDetailsInputs& inputs);

    QString materialText() const;
    QString salesTaxText() const;
    QString totalText() const;
    QString explanationText() const;
    // "AVAILABLE TO CLAIM @ …" while shown, else empty.
    QString claimTimeText() const;
    // Null on the preview screen.
    SellerDetailsActionButton* actionButton() const { return m_action; }

signals:
    void actionRequested();

private:
    void applyScale();

    QWidget* m_card;
    QLabel* m_materialLabel;
    QLabel* m_taxLabel;
    QLabel* m_totalLabel;
    QLabel* m_material;
    QLabel* m_tax;
    QLabel* m_total;
    QLabel* m_explanation;
    QLabel* m_claimTime;
    SellerDetailsActionButton* m_action = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
