#include "ui/desktop/seller_orders/claim_dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace claim_dialogs_detail {
const QColor kPanel = QColor::fromRgba(0xFF17181C);
const QColor kCard = QColor::fromRgba(0xFF24262D);
const QString kAcceptEnabled = QStringLiteral(
    "QPushButton { border: none; border-radius: 8px; color: white; font-size: 16px; font-weight: 700;"
    " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1E6BFF, stop:1 #32CCFF); }"
    " QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4A8BFF, stop:1 #6ADBFF); }"
    " QPushButton:pressed { background: #1E6BFF; }");
const QString kAcceptDisabled = QStringLiteral(
    "QPushButton { border: none; border-radius: 8px; color: rgba(255,255,255,77); font-size: 16px;"
    " font-weight: 700; background: rgba(255,255,255,20); }");
const QString kSecondary = QStringLiteral(
    "QPushButton { border: 1px solid rgba(255,255,255,150); border-radius: 8px; color: rgba(255,255,255,180);"
    " font-size: 16px; font-weight: 700; background: transparent; }"
    " QPushButton:hover { color: white; border-color: white; } QPushButton:disabled { color: rgba(255,255,255,90);"
    " border-color: rgba(255,255,255,60); }");

QLabel* dialogText(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}
} // namespace claim_dialogs_detail

void paintSellerDialogPanel(QWidget* panel, double radius)
{
    QPainter p(panel);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(panel->rect()), radius, radius);
    p.fillPath(path, claim_dialogs_detail::kPanel);
}

ClaimAgreementRow::ClaimAgreementRow(bool ticked, QWidget* parent)
    : QWidget(parent)
    , m_ticked(ticked)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("I understand and agree."));
}

QSize ClaimAgreementRow::sizeHint() const { return {240, 32}; }

void ClaimAgreementRow::toggle()
{
    m_ticked = !m_ticked;
    update();
    emit toggled(m_ticked);
}

void ClaimAgreementRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        toggle();
    }
}

void ClaimAgreementRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggle();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClaimAgreementRow::focusInEvent(QFocusEvent*) { update(); }
void ClaimAgreementRow::focusOutEvent(QFocusEvent*) { update(); }

void ClaimAgreementRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(4, (height() - 20) / 2.0, 20, 20);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 1));
        p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), 5, 5);
    }
    p.setPen(QPen(QColor::fromRgba(0xFF32CCFF), 1.5));
    p.setBrush(m_ticked ? QColor::fromRgba(0xFF32CCFF) : Qt::transparent);
    p.drawRoundedRect(box, 3, 3);
    if (m_ticked) {
        p.setPen(QPen(QColor::fromRgba(0xFF17181C), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {box.topLeft() + QPointF(4.5, 10.5), box.topLeft() + QPointF(8.5, 14.5),
                                box.topLeft() + QPointF(15.5, 6)};
        p.drawPolyline(tick, 3);
    }
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(box.right() + 12, 0, width() - box.right() - 12, height()), Qt::AlignVCenter | Qt::AlignLeft,
               accessibleName());
}

const QStringList& OrderConfirmationDialog::terms()
{
    static const QStringList list{
        QStringLiteral("All delivered material must be new, prime, within the stated tolerance per the product "
                       "specification and include mill test reports."),
        QStringLiteral("Material must be packaged & loaded for forklift or magnetic offloading."),
        QStringLiteral("Strip load only, no pyramid loading for pipe."),
        QStringLiteral("Material must be reasonably free of oxidation and pitting."),
        QStringLiteral("Maximum bundle weight is 5,000 pounds."),
        QStringLiteral("By \u201CAccepting Order,\u201D you agree to fulfill this order (including delivery, fuel "
                       "surcharges and other fulfillment-related items) at the published price.  The only acceptable "
                       "variance between the published price and your future invoices will be reasonable quantity "
                       "reconciliations (ie. ordered vs shipped)."),
    };
    return list;
}

OrderConfirmationDialog::OrderConfirmationDialog(bool agreed, QWidget* parent)
    : QWidget(parent)
{
    using namespace claim_dialogs_detail;
    setFixedSize(557, 672);
    setAccessibleName(QStringLiteral("Order confirmation. Important."));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 20);
    column->setSpacing(12);

    auto* title = dialogText(QStringLiteral("IMPORTANT"),
                             QStringLiteral("background: #24262D; border-radius: 12px; color: white; font-size: 32px;"
                                            " font-weight: 800;"),
                             this);
    title->setAlignment(Qt::AlignCenter);
    title->setFixedSize(533, 109);
    column->addWidget(title);

    auto* termsCard = new QWidget(this);
    termsCard->setFixedSize(533, 368);
    termsCard->setObjectName(QStringLiteral("claimTermsCard"));
    termsCard->setStyleSheet(QStringLiteral("#claimTermsCard { background: #24262D; border-radius: 12px; }"));
    auto* termsColumn = new QVBoxLayout(termsCard);
    termsColumn->setContentsMargins(20, 16, 20, 16);
    termsColumn->setSpacing(8);
    for (const QString& term : terms())
        termsColumn->addWidget(dialogText(QStringLiteral("\u2022  ") + term,
                                          QStringLiteral("color: white; font-size: 14px;"), termsCard));
    termsColumn->addStretch(1);
    column->addWidget(termsCard);

    m_agreement = new ClaimAgreementRow(agreed, this);
    column->addWidget(m_agreement, 0, Qt::AlignHCenter);
    connect(m_agreement, &ClaimAgreementRow::toggled, this, [this](bool ticked) {
        refreshButtons();
        emit agreedChanged(ticked);
    });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setFixedSize(212, 57);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setStyleSheet(kSecondary);
    m_accept = new QPushButton(QStringLiteral("ACCEPT ORDER"), this);
    m_accept->setAccessibleName(QStringLiteral("Accept Order"));
    m_accept->setFixedSize(309, 57);
    m_accept->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_accept);
    column->addStretch(1);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_actionsEnabled)
            emit cancelRequested();
    });
    connect(m_accept, &QPushButton::clicked, this, [this] {
        if (m_actionsEnabled && m_agreement->isTicked())
            emit acceptRequested();
    });
    refreshButtons();
}

void OrderConfirmationDialog::setActionsEnabled(bool enabled)
{
    m_actionsEnabled = enabled;
    refreshButtons();
}

void OrderConfirmationDialog::refreshButtons()
{
    using namespace claim_dialogs_detail;
    m_cancel->setEnabled(m_actionsEnabled);
    m_cancel->setCursor(m_actionsEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const bool accept = m_actionsEnabled && m_agreement->isTicked();
    m_accept->setEnabled(accept);
    m_accept->setStyleSheet(accept ? kAcceptEnabled : kAcceptDisabled);
    // A disabled button still shows its cursor through the dialog.
    m_accept->setCursor(accept ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

void OrderConfirmationDialog::paintEvent(QPaintEvent*) { paintSellerDialogPanel(this, 20); }

JustMissedItDialog::JustMissedItDialog(QWidget* parent)
    : QWidget(parent)
{
    using namespace claim_dialogs_detail;
    const QString second = QStringLiteral("This order was just claimed by another supplier.");
    const QString third = QStringLiteral("Continue to review more orders & click \"Accept Order\" as soon as you know "
                                         "you can fulfill the order. Good luck!");
    setAccessibleName(QStringLiteral("YOU JUST MISSED IT! ") + second + QStringLiteral(" ") + third);
    setFixedWidth(555);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 40);
    column->setSpacing(16);
    auto* title = dialogText(QStringLiteral("YOU JUST MISSED IT!"),
                             QStringLiteral("color: white; font-size: 30px; font-weight: 800;"), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    for (const QString& text : {second, third}) {
        QLabel* label = dialogText(text, QStringLiteral("color: white; font-size: 16px;"), this);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    m_claimAnother = new QPushButton(QStringLiteral("CLAIM ANOTHER ORDER"), this);
    m_claimAnother->setAccessibleName(QStringLiteral("Claim Another Order"));
    m_claimAnother->setFixedHeight(60);
    m_claimAnother->setCursor(Qt::PointingHandCursor);
    m_claimAnother->setStyleSheet(kAcceptEnabled);
    column->addSpacing(8);
    column->addWidget(m_claimAnother);
    m_close = new QPushButton(QStringLiteral("\u2715"), this);
    m_close->setAccessibleName(QStringLiteral("Close dialog"));
    m_close->setFixedSize(44, 44);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                          " color: rgba(255,255,255,217); font-size: 14px; }"
                                          " QPushButton:hover { color: white; }"));
    m_close->move(555 - 44 - 16, 16);
    connect(m_claimAnother, &QPushButton::clicked, this, &JustMissedItDialog::claimAnotherRequested);
    connect(m_close, &QPushButton::clicked, this, &JustMissedItDialog::claimAnotherRequested);
    adjustSize();
}

void JustMissedItDialog::paintEvent(QPaintEvent*) { paintSellerDialogPanel(this, 50); }

} // namespace ferrolyn
