#include "ui/desktop/common/centred_scroll_page.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace ferrolyn {

QScrollArea* makeCentredScrollPage(QWidget* parent, const QString& objectName,
                                   const std::function<QWidget*(QWidget* body)>& makeCard)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* centre = new QVBoxLayout(body);
    centre->setContentsMargins(0, 24, 0, 24);
    QWidget* card = makeCard(body);
    centre->addStretch(1);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // setWidget turns it on
    return scroll;
}

} // namespace ferrolyn
