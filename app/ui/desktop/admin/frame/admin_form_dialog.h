#pragma once

// The titled form card of the admin console: the same card as the admin
// question, of the caller's width, with the title fixed at the top and the
// form below it in a vertical scroll area that takes what height the window
// leaves, so a long form scrolls inside the card while the title stays.
// The caller decides whether a click outside or Escape dismisses it. A
// form with one input gives it the focus when the dialog opens.

#include "ui/desktop/admin/frame/admin_dialog.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QPointer>

class QScrollArea;

namespace ferrolyn {

class AdminFormDialog : public AdminDialogCard {
    Q_OBJECT
public:
    // `width` in base units (420 for small forms). The dialog takes `child`.
    AdminFormDialog(QWidget* context, const QString& title, double width, QWidget* child,
                    bool barrierDismissible = true);

    QWidget* content() const { return m_child; }
    QScrollArea* scrollArea() const { return m_scroll; }
    bool barrierDismissible() const { return m_barrierDismissible; }

    // Closes the dialog with a result (`accept`) or without (`reject`).
    void finishWith(bool result) { result ? accept() : reject(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitHeight();

    QWidget* m_child;
    QScrollArea* m_scroll;
    bool m_barrierDismissible;
};

// Shows `form` in a form dialog and completes when the dialog closes: true
// when the form finished with a result (its `finished(true)`), false after
// Cancel or a dismissal. The form lives until the next turn of the event
// loop, so the caller reads its outcome right after the await.
template <typename Form>
QCoro::Task<bool> showAdminForm(QWidget* context, QString title, double width, Form* form, bool barrierDismissible)
{
    QPointer<AdminFormDialog> dialog = new AdminFormDialog(context, title, width, form, barrierDismissible);
    QObject::connect(form, &Form::finished, dialog, [dialog](bool withResult) {
        if (dialog)
            dialog->finishWith(withResult);
    });
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    const bool accepted = dialog && dialog->result() == QDialog::Accepted;
    if (dialog)
        dialog->deleteLater();
    co_return accepted;
}

} // namespace ferrolyn
