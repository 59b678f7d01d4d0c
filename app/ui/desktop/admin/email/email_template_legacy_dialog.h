#pragma once

// The frame of the e-mail editor's form dialogs: the admin card with a
// header (title and a close cross), a thin line, and a body that scrolls
// once the card reaches 640 high while the header stays in place.

#include "ui/desktop/admin/frame/admin_dialog.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace ferrolyn {

class EmailTemplateLegacyDialog : public AdminDialogCard {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 640;

    EmailTemplateLegacyDialog(QWidget* context, const QString& title, double width);
    // The column the caller lays its form into.
    QVBoxLayout* form() const { return m_form; }
    QWidget* formWidget() const { return m_formWidget; }
    QScrollArea* scroller() const { return m_scroll; }
    QToolButton* closeButton() const { return m_close; }
    QLabel* titleLabel() const { return m_title; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    double m_scale;
    QLabel* m_title;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QWidget* m_formWidget;
    QVBoxLayout* m_form;
};

} // namespace ferrolyn
