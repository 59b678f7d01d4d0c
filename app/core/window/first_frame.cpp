#include "core/window/first_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace ferrolyn {

namespace {

// Waits for the first expose of the top-level window (the widgets paint and
// flush while it is handled), then queues the work and goes. A widget covered
// by opaque children gets no paint event, so paints are not what it waits for.
class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QWidget* window, QObject* context, std::function<void()> work)
        : QObject(window), m_topLevel(window->window()), m_context(context), m_work(std::move(work))
    {
        if (QWindow* handle = m_topLevel->windowHandle())
            handle->installEventFilter(this);
        else
            m_topLevel->installEventFilter(this); // the native window comes with the first show
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_topLevel && event->type() == QEvent::Show) {
            if (QWindow* handle = m_topLevel->windowHandle()) {
                m_topLevel->removeEventFilter(this);
                handle->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Expose && !m_queued && qobject_cast<QWindow*>(watched)
                   && static_cast<QWindow*>(watched)->isExposed()) {
            m_queued = true;
            watched->removeEventFilter(this);
            // Queued behind the expose, so the frame reaches the screen first.
            QTimer::singleShot(0, this, [this] {
                if (m_context && m_work)
                    m_work();
                deleteLater();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_topLevel;
    QPointer<QObject> m_context;
    std::function<void()> m_work;
    bool m_queued = false;
};

} // namespace

void runAfterFirstFrame(QWidget* window, QObject* context, std::function<void()> work)
{
    if (!context)
        return;
    const QWindow* handle = window ? window->window()->windowHandle() : nullptr;
    if (!window || (window->isVisible() && handle && handle->isExposed())) {
        QTimer::singleShot(0, context, std::move(work));
        return;
    }
    new FirstFrameWatch(window, context, std::move(work));
}

} // namespace ferrolyn
