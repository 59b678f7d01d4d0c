#pragma once

// "COMPLETE YOUR ACCOUNT SETUP": one row per applicable settings section with
// its check mark, and CONTINUE to the first missing one. The role home pages
// place it in their right-hand panels through `maybeBuild`.

#include "features/onboarding/account_setup_status.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QSpacerItem;
class QVBoxLayout;

namespace ferrolyn {

class ProviderContainer;
class ScaleBinding;

// One section: the check icon and the step text; an incomplete row leads to its tab.
class AccountSetupStepRow : public QAbstractButton {
    Q_OBJECT
public:
    AccountSetupStepRow(AccountSetupSection section, bool complete, QWidget* parent = nullptr);
    AccountSetupSection section() const { return m_section; }
    bool isComplete() const { return m_complete; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AccountSetupSection m_section;
    bool m_complete;
    ScaleBinding* m_scale;
};

// "CONTINUE" on the accent gradient; inert without a destination.
class AccountSetupContinueButton : public QAbstractButton {
    Q_OBJECT
public:
    AccountSetupContinueButton(bool active, QWidget* parent = nullptr);
    bool isActive() const { return m_active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_active;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

class CompleteAccountSetupCard : public QWidget {
    Q_OBJECT
public:
    // `go` receives the destination path of a row or of CONTINUE.
    CompleteAccountSetupCard(const AccountSetupStatus& status, bool isSeller, std::function<void(const QString&)> go,
                             QWidget* parent = nullptr);

    // The card for the logged-in user on the role's home pages while a section
    // is missing; null otherwise. Navigation goes through the app's router.
    static QWidget* maybeBuild(ProviderContainer& container, QWidget* parent);

    QList<AccountSetupStepRow*> stepRows() const { return m_rows; }
    AccountSetupContinueButton* continueButton() const { return m_continue; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyScale();

    QList<AccountSetupStepRow*> m_rows;
    AccountSetupContinueButton* m_continue;
    QLabel* m_heading;
    QLabel* m_text;
    QVBoxLayout* m_layout;
    QVBoxLayout* m_rowLayout;
    QSpacerItem* m_gaps[3] = {};
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
