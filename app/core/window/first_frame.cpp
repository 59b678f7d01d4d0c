#include "core/window/first_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace ferrolyn {

namespace {

// Waits for the window's first paint, then queues the work and goes.
class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QWidget* window, QObject* context, std::function<void()> work)
        : QObject(window), m_context(context), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            watched->removeEventFilter(this);
            // Queued behind the paint, so the frame reaches the screen first.
            QTimer::singleShot(0, this, [this] {
                if (m_context && m_work)
                    m_work();
                deleteLater();
            });
        }
        return false;
    }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_work;
    bool m_queued = false;
};

} // namespace

void runAfterFirstFrame(QWidget* window, QObject* context, std::function<void()> work)
{
    if (!context)
        return;
    if (!window || (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed())) {
        QTimer::singleShot(0, context, std::move(work));
        return;
    }
    new FirstFrameWatch(window, context, std::move(work));
}

} // namespace ferrolyn
