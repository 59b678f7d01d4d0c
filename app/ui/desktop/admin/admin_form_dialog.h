#pragma once

// The titled form card of the admin console: the same card as the admin
// question, of the caller's width, with the title fixed at the top and the
// form below it in a vertical scroll area that takes what height the window
// leaves, so a long form scrolls inside the card while the title stays.
// The caller decides whether a click outside or Escape dismisses it.

#include "ui/desktop/admin/admin_dialog.h"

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
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    QWidget* m_child;
    QScrollArea* m_scroll;
    bool m_barrierDismissible;
};

} // namespace ferrolyn
