#pragma once

// Drops onto the e-mail canvas the way the window system delivers a drag:
// the payload a palette chip or a block handle carries (their own drag
// data), entering, moving
// over and released at a point of the window, received by the widget under
// that point that takes drops.

#include "ui/desktop/admin/email/email_template_canvas.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QWidget>

namespace ferrolyn::test {

struct EmailDropOutcome {
    bool entered = false;    // the target took the drag
    bool highlighted = false; // the canvas showed its drop marker while over it
    bool dropped = false;
};

inline EmailDropOutcome dropOnEmailCanvas(EmailTemplateCanvas* canvas, const QPoint& windowPos, const QMimeData& mime,
                                          bool leaveInstead = false)
{
    EmailDropOutcome out;
    QWidget* window = canvas->window();
    QWidget* target = window->childAt(windowPos);
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    if (!target)
        return out;
    const QPoint at = target->mapFrom(window, windowPos);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    out.entered = enter.isAccepted();
    if (!out.entered)
        return out;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    out.highlighted = canvas->dropHighlighted();
    if (leaveInstead) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return out;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    out.dropped = drop.isAccepted();
    return out;
}

} // namespace ferrolyn::test
