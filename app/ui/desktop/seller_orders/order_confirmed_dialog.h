#pragma once

// The seller's answer to a successful claim, shown by order management once
// it has selected the claimed order: the PO numbers, where the purchase order
// went, what to do next, a thumbs up or down, and "CLAIM ANOTHER ORDER".

#include <QWidget>

class QLabel;
class QPushButton;

namespace ferrolyn {

enum class SellerConfirmedFeedback { none, thumbsUp, thumbsDown };

struct OrderConfirmedTexts {
    QString buyerInternalPo;
    QString sellerPoNumber;
    QString emailId;
    bool isZdx = false;
};

// The order-acknowledgement mailbox the non-ZDX text points to.
inline const QString kSellerOrderAckMailbox = QStringLiteral("orders@ferrolyn.com");

// "PO# " is drawn bold in front of this: "<internal> (<seller po>)", upper-cased.
QString orderConfirmedPoText(const QString& buyerInternalPo, const QString& sellerPoNumber);

class OrderConfirmedDialog : public QWidget {
    Q_OBJECT
public:
    explicit OrderConfirmedDialog(OrderConfirmedTexts texts, QWidget* parent = nullptr);

    SellerConfirmedFeedback feedback() const { return m_feedback; }
    QPushButton* thumbsUp() const { return m_up; }
    QPushButton* thumbsDown() const { return m_down; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* claimAnotherButton() const { return m_claimAnother; }
    // Every text the dialog shows, top to bottom.
    QStringList shownTexts() const;

signals:
    void closeRequested();
    void feedbackChosen(SellerConfirmedFeedback feedback);
    void claimAnotherRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(SellerConfirmedFeedback feedback);

    SellerConfirmedFeedback m_feedback = SellerConfirmedFeedback::none;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_claimAnother = nullptr;
};

} // namespace ferrolyn
