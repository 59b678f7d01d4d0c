#pragma once

// "How did you hear about Mardex?": the modal survey over the dimmed window,
// one row per source (the "other" row asks for the text), SUBMIT once a
// source is chosen. It closes itself when the survey flag drops.

#include "features/onboarding/onboard_source_survey.h"
#include "ui/responsive/ui_scale.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

namespace ferrolyn {

class OnboardingActionButton;

class HowDidYouHearSurveyDialog : public QWidget {
    Q_OBJECT
public:
    HowDidYouHearSurveyDialog(QList<OnboardSourceOption> options, std::function<void(const QString&)> onSubmit,
                              QWidget* parent = nullptr);

    // Clicking the chosen row again clears the choice.
    void toggleOption(int index);
    std::optional<int> selected() const { return m_selected; }
    bool canSubmit() const;
    void submit();
    QLineEdit* otherField() const { return m_other; }
    OnboardingActionButton* submitButton() const { return m_submit; }
    QWidget* row(int index) const { return m_rows.value(index); }

signals:
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void relayout();

    QList<OnboardSourceOption> m_options;
    std::function<void(const QString&)> m_onSubmit;
    std::optional<int> m_selected;
    bool m_submitting = false;
    QList<QWidget*> m_rows;
    QLineEdit* m_other;
    OnboardingActionButton* m_submit;
    ScaleBinding* m_scale;
};

// Opens the survey over `host`'s window; completes when it has closed (after
// a submission, or when `visible` turns false).
QCoro::Task<void> showHowDidYouHearSurvey(QWidget* host, QList<OnboardSourceOption> options,
                                          std::shared_ptr<ValueNotifier<bool>> visible,
                                          std::function<void(const QString&)> onSubmit);

} // namespace ferrolyn
