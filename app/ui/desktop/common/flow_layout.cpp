/*
 * Flows items into lines. place does the work for both measuring and moving, so the height
 * reported for a width matches the real layout.
 */
#include "ui/desktop/common/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace ferrolyn {

namespace {

bool hiddenOnPurpose(const QLayoutItem* item)
{
    const QWidget* w = item->widget();
    // A new child also reports isHidden before its first show; the attribute is set only once show
    // or hide was called explicitly.
    return w && w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden();
}

QSize itemSize(const QLayoutItem* item)
{
    const QWidget* w = item->widget();
    return w ? w->sizeHint().expandedTo(w->minimumSize()) : item->sizeHint();
}

} // namespace

FlowLayout::FlowLayout(QWidget* parent, Options options) : QLayout(parent), m_options(options)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::sizeHint() const
{
    if (m_options.heightForWidth)
        return minimumSize();
    const int width = geometry().width() > 0 ? geometry().width() : m_options.widthBeforeLayout;
    return QSize(width, heightForWidth(width));
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!hiddenOnPurpose(item))
            size = size.expandedTo(itemSize(item));
    return size;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (hiddenOnPurpose(item))
            continue;
        const QSize hint = itemSize(item);
        // The first item of a line never wraps, even if too wide. QRect::right() is one less than
        // the true edge, hence the + 1. With width 100, spacing 10 and three 40 x 20 items, the
        // third moves to y = 30 and the height is 50.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_options.spacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_options.spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

} // namespace ferrolyn
