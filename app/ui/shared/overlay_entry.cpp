#include "ui/shared/overlay_entry.h"

#include "ui/responsive/ui_scale.h"

#include <QEvent>
#include <QMouseEvent>

namespace ferrolyn {

namespace {

class Barrier : public QWidget {
public:
    Barrier(QWidget* window, std::function<void()> onTap) : QWidget(window), m_onTap(std::move(onTap))
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_onTap)
            m_onTap(); // may destroy this barrier
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

OverlayEntry::OverlayEntry(QWidget* anchor, QWidget* content, OverlayEntryOptions options)
    : QObject(anchor), m_anchor(anchor), m_window(anchor->window()), m_content(content)
{
    if (options.barrier) {
        m_barrier = new Barrier(m_window, std::move(options.onBarrierTap));
        m_barrier->setGeometry(m_window->rect());
        m_barrier->show();
        m_barrier->raise();
    }
    // Linked before the reparenting, so that the content's bindings resolve
    // to the anchor's scale when it moves into the window.
    UiScale::setScaleSource(m_content, anchor);
    if (m_barrier)
        UiScale::setScaleSource(m_barrier, anchor);
    m_content->setParent(m_window);
    if (options.ignoresPointer)
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_content->show();
    m_content->raise();
    m_window->installEventFilter(this);
    watchAnchorChain();
    m_lastAnchorRect = anchorRect();
}

void OverlayEntry::watchAnchorChain()
{
    // The anchor and its ancestors below the window.
    for (QWidget* w = m_anchor; w && w != m_window; w = w->parentWidget())
        w->installEventFilter(this);
}

OverlayEntry::~OverlayEntry()
{
    // Hidden at once, deleted later: the entry may be closed from inside an
    // event handler of its own barrier or content.
    for (QWidget* w : {m_content.data(), m_barrier.data()}) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
}

QRect OverlayEntry::anchorRect() const
{
    if (!m_anchor || !m_window)
        return {};
    return QRect(m_anchor->mapTo(m_window, QPoint(0, 0)), m_anchor->size());
}

void OverlayEntry::setContentGeometry(const QRect& rect)
{
    if (!m_content)
        return;
    m_content->setGeometry(rect);
    m_content->raise();
}

bool OverlayEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize && m_barrier)
        m_barrier->setGeometry(m_window->rect());
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched != m_window && m_content) {
            const QRect now = anchorRect();
            // Show and Hide always count: the owner hides the content with an unlaid anchor.
            if (now != m_lastAnchorRect || event->type() == QEvent::Show || event->type() == QEvent::Hide) {
                m_lastAnchorRect = now;
                emit anchorMoved();
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ferrolyn
