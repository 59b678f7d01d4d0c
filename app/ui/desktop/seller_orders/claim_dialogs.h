#pragma once

// The dialogs of a claim: the fulfilment terms the seller accepts, and the
// answer when another supplier claimed the order first. They send nothing:
// every choice goes to the seller view as a signal. Sizes and fonts are in
// base units, scaled with the window's UiScale.

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ferrolyn {

class ScaleBinding;

// The dark rounded panel every seller dialog sits on.
void paintSellerDialogPanel(QWidget* panel, double radius);

// "I understand and agree.": one control, toggled by a click or, while
// focused, by Space or Enter.
class ClaimAgreementRow : public QWidget {
    Q_OBJECT
public:
    explicit ClaimAgreementRow(bool ticked, QWidget* parent = nullptr);
    bool isTicked() const { return m_ticked; }
    QSize sizeHint() const override;
    void setFactor(double factor);

signals:
    void toggled(bool ticked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void toggle();
    bool m_ticked;
    double m_factor = 1;
};

class OrderConfirmationDialog : public QWidget {
    Q_OBJECT
public:
    explicit OrderConfirmationDialog(bool agreed, QWidget* parent = nullptr);

    static const QStringList& terms();
    bool isAgreed() const { return m_agreement->isTicked(); }
    // Off while a claim is in flight: neither button works.
    void setActionsEnabled(bool enabled);
    bool actionsEnabled() const { return m_actionsEnabled; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* acceptButton() const { return m_accept; }
    ClaimAgreementRow* agreementRow() const { return m_agreement; }

signals:
    void cancelRequested();
    void acceptRequested();
    void agreedChanged(bool agreed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshButtons();
    void applyScale();

    QVBoxLayout* m_column = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_termsCard = nullptr;
    QVBoxLayout* m_termsColumn = nullptr;
    QList<QLabel*> m_termLabels;
    ClaimAgreementRow* m_agreement = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_accept = nullptr;
    ScaleBinding* m_scale = nullptr;
    bool m_actionsEnabled = true;
};

class JustMissedItDialog : public QWidget {
    Q_OBJECT
public:
    explicit JustMissedItDialog(QWidget* parent = nullptr);
    QPushButton* claimAnotherButton() const { return m_claimAnother; }
    QPushButton* closeButton() const { return m_close; }

signals:
    void claimAnotherRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyScale();

    QVBoxLayout* m_column = nullptr;
    QLabel* m_title = nullptr;
    QList<QLabel*> m_lines;
    QPushButton* m_claimAnother = nullptr;
    QPushButton* m_close = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
