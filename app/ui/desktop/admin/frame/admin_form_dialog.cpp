/*
 * Puts a caller's form into a scroll area inside the shared dialog card and keeps that area as
 * tall as the form wants or the window allows. `fitHeight` works the height out again on each
 * resize and on each layout request of the form. The mouse and key handlers hold back outside
 * clicks and Escape when the barrier is not dismissible, and pass the rest to the base card. On
 * show, the focus goes to the form's input if there is exactly one.
 */
#include "ui/desktop/admin/frame/admin_form_dialog.h"

#include "ui/responsive/ui_scale.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

// Read-only text widgets do not count as inputs, even though they may take the focus.
bool takesText(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(w))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    return qobject_cast<QAbstractSpinBox*>(w) != nullptr;
}

// The one input of `form` that can take the focus, in its tab order; none when
// the form has several (an edit form's loaded text is not put under the caret).
QWidget* onlyInput(QWidget* form)
{
    if (!form)
        return nullptr;
    QWidget* found = nullptr;
    QWidget* w = form;
    // The focus chain is a ring through the whole window, so the walk ends on returning to `form`,
    // and widgets outside the form are filtered out below.
    do {
        if (w != form && form->isAncestorOf(w) && takesText(w) && w->isEnabled() && w->isVisibleTo(form)
            && (w->focusPolicy() & Qt::TabFocus)) {
            if (found)
                return nullptr;
            found = w;
        }
        w = w->nextInFocusChain();
    } while (w && w != form);
    return found;
}

} // namespace

AdminFormDialog::AdminFormDialog(QWidget* context, const QString& title, double width, QWidget* child,
                                 bool barrierDismissible)
    : AdminDialogCard(context, width, title), m_child(child), m_barrierDismissible(barrierDismissible)
{
    setObjectName(QStringLiteral("adminFormDialog"));
    m_scroll = new QScrollArea(card());
    m_scroll->setObjectName(QStringLiteral("adminFormDialogScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_scroll->viewport()->setAutoFillBackground(false);
    if (m_child) {
        m_child->setParent(m_scroll);
        m_child->setAutoFillBackground(false);
        m_scroll->setWidget(m_child);
        // A form that grows (a message shown under its fields) keeps its
        // buttons in sight while the window has room.
        m_child->installEventFilter(this);
    }
    body()->addWidget(m_scroll, 1);
    fitHeight();
}

void AdminFormDialog::fitHeight()
{
    if (!m_child)
        return;
    const double f = UiScale::of(this);
    // The card may take the window's height less a margin on each side.
    const int room = height() > 0 ? height() - scaledPx(48, f) : scaledPx(640, f);
    const QMargins m = body()->contentsMargins();
    int titleHeight = 0;
    for (int i = 0; i < body()->count(); ++i) {
        QWidget* w = body()->itemAt(i)->widget();
        if (w && w != m_scroll)
            titleHeight += w->sizeHint().height() + body()->spacing();
    }
    const int content = m_child->sizeHint().height();
    // For instance, at factor 1 with a window height of 800, margins of 20 and 20 and a title
    // block of 40, the room is 752 and 752 - 80 = 672 is left: a form of 300 gets 300, one of 900
    // gets 672 and scrolls. The floor of 80 keeps a strip of the form in a very low window.
    const int available = std::max(scaledPx(80, f), room - m.top() - m.bottom() - titleHeight);
    m_scroll->setFixedHeight(std::min(content, available));
}

bool AdminFormDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches: the request still goes on to the form, which needs it to lay itself
    // out.
    if (watched == m_child && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return AdminDialogCard::eventFilter(watched, event);
}

void AdminFormDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_barrierDismissible && !card()->geometry().contains(event->position().toPoint()))
        return;
    AdminDialogCard::mousePressEvent(event);
}

void AdminFormDialog::keyPressEvent(QKeyEvent* event)
{
    if (!m_barrierDismissible && event->key() == Qt::Key_Escape)
        return;
    AdminDialogCard::keyPressEvent(event);
}

void AdminFormDialog::resizeEvent(QResizeEvent* event)
{
    AdminDialogCard::resizeEvent(event);
    fitHeight();
}

void AdminFormDialog::showEvent(QShowEvent* event)
{
    AdminDialogCard::showEvent(event);
    if (QWidget* input = onlyInput(m_child))
        input->setFocus(Qt::OtherFocusReason);
}

} // namespace ferrolyn
