#pragma once

// The admin console's modal card: a message with a row of answers
// (`showAdminDialog`), the outcome message with its single "Ok"
// (`showAdminMessage`), the titled form card and its Cancel/submit row, and
// the two pieces they are made of.

#include <QCoroSignal>
#include <QCoroTask>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace ferrolyn {

class ScaleBinding;
struct AdminActionResult;

// A flat rounded button, at least 96 x 38: accent fill with a black label
// when primary, the control fill with a white label otherwise, the control
// fill with a muted label when it has no action.
class AdminDialogButton : public QPushButton {
    Q_OBJECT
public:
    AdminDialogButton(const QString& label, bool primary, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    bool isPrimary() const { return m_primary; }

private:
    void restyle();
    bool m_primary;
    std::function<void()> m_onPressed;
    ScaleBinding* m_scale;
};

// The dialog card: a frameless modal over the window with the card centred,
// on a dimmed copy of what the window shows (grabbed when it opens: a
// translucent top-level has nothing under it without a compositor); a click
// outside the card or Escape closes it without an answer.
class AdminDialogCard : public QDialog {
    Q_OBJECT
public:
    AdminDialogCard(QWidget* context, double width, const std::optional<QString>& title, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return m_body; }
    QWidget* card() const { return m_card; }
    // The answer pressed, or -1.
    int answer() const { return m_answer; }
    void answerWith(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_card;
    QVBoxLayout* m_body;
    QImage m_backdrop;
    int m_answer = -1;
};

// Builds the card of `showAdminDialog` (open, not yet answered); for tests and callers that await it.
AdminDialogCard* openAdminDialogCard(QWidget* context, const QStringList& answers, const QString& message,
                                     const std::optional<QString>& title);

template <typename T>
struct AdminDialogAnswer {
    QString label;
    T value;
};

// Shows the question and completes with the value of the answer pressed, or
// none when it was dismissed.
template <typename T>
QCoro::Task<std::optional<T>> showAdminDialog(QWidget* context, std::vector<AdminDialogAnswer<T>> answers,
                                              QString message, std::optional<QString> title = std::nullopt)
{
    QStringList labels;
    for (const auto& a : answers)
        labels << a.label;
    QPointer<AdminDialogCard> card = openAdminDialogCard(context, labels, message, title);
    co_await qCoro(card.data(), &QDialog::finished);
    const int index = card ? card->answer() : -1;
    if (card)
        card->deleteLater();
    if (index < 0 || index >= int(answers.size()))
        co_return std::nullopt;
    co_return answers[std::size_t(index)].value;
}

// The outcome of an admin action: its title and message with one "Ok".
QCoro::Task<void> showAdminMessage(QWidget* context, AdminActionResult result);

// The form's row: "Cancel" (always enabled) and the primary submit button,
// disabled while busy or without an action.
class AdminFormDialogButtons : public QWidget {
    Q_OBJECT
public:
    AdminFormDialogButtons(QString submitLabel, std::function<void()> onSubmit, std::function<void()> onCancel,
                           QWidget* parent = nullptr);
    void setBusy(bool busy, const QString& label);
    AdminDialogButton* submitButton() const { return m_submit; }
    AdminDialogButton* cancelButton() const { return m_cancel; }

private:
    AdminDialogButton* m_cancel;
    AdminDialogButton* m_submit;
    std::function<void()> m_onSubmit;
};

} // namespace ferrolyn
