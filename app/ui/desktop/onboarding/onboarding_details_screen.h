/*
 * Declares a form widget that keeps the parts of its text rows in hashes keyed by string, with
 * accessors that look up an input or a text controller by field name. It works on a
 * ProviderContainer held by reference and leaves the page through an OnboardingGo callback. The
 * other accessors hand out the stored pointers without passing on ownership. Screen registration
 * goes through createOnboardingDetailsScreen and sees a plain QWidget.
 */
#pragma once

// "/onboarding-details": the sign-up form (user type, company, ZIP, name,
// e-mail twice, the password pair) and Next to the terms.

#include "features/onboarding/onboarding_form.h"
#include "ui/desktop/onboarding/terms_screens.h"
#include "ui/responsive/ui_scale.h"

#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace ferrolyn {

// Pointers are all this header needs of these types, so code that uses a returned control must
// include that control's own header.
class CompanyAutocompleteField;
class CreatePasswordBlock;
class CreatePasswordController;
class FocusHandle;
class FormInputField;
class OnboardingActionButton;
class OnboardingTextLink;
class SegmentedControl;
class TextController;

class OnboardingDetailsView : public QWidget {
    Q_OBJECT
public:
    OnboardingDetailsView(ProviderContainer& container, std::optional<OnboardingBackNavigation> back, OnboardingGo go,
                          QWidget* parent = nullptr);
    ~OnboardingDetailsView() override;

    SegmentedControl* userTypeControl() const { return m_userType; }
    CompanyAutocompleteField* companyField() const { return m_company; }
    // The text input of a field ("zipCode", "firstName", ...).
    FormInputField* input(const QString& field) const { return m_inputs.value(field); }
    CreatePasswordBlock* passwordBlock() const { return m_password; }
    OnboardingActionButton* nextButton() const { return m_next; }
    OnboardingTextLink* loginLink() const { return m_login; }
    // QHash::value gives null for a name that is not in the table, so check the result before
    // using it; input() behaves the same way.
    TextController* controller(const QString& field) const { return m_controllers.value(field); }
    CreatePasswordController* passwordController() const { return m_passwordController; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fieldChanged(const QString& field, const QString& text);
    void syncFromState();
    void relayout();
    void next();
    void emailLeft();

    // A reference, not a copy: the container must outlive this widget.
    ProviderContainer& m_container;
    OnboardingGo m_go;
    QWidget* m_card;
    QLabel* m_title;
    SegmentedControl* m_userType;
    QLabel* m_userTypeLabel;
    CompanyAutocompleteField* m_company;
    QHash<QString, FormInputField*> m_inputs;
    QHash<QString, TextController*> m_controllers;
    QHash<QString, FocusHandle*> m_focus;
    QHash<QString, QLabel*> m_labels;
    // QHash iterates in no defined order, so a sequence of rows has to be kept separately.
    std::vector<QString> m_rowOrder;
    CreatePasswordController* m_passwordController;
    CreatePasswordBlock* m_password;
    QLabel* m_passwordLabel;
    QLabel* m_confirmLabel;
    OnboardingTextLink* m_login;
    OnboardingActionButton* m_next;
    std::vector<ListenerHandle> m_listeners;
    ScaleBinding* m_scale;
};

QWidget* createOnboardingDetailsScreen(ProviderContainer& container, std::optional<OnboardingBackNavigation> back,
                                       OnboardingGo go);

} // namespace ferrolyn
