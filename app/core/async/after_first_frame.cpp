/*
 * Holds start-up work back until a window is first exposed or the fallback time has run out. A
 * single watch object, a child of the application, filters the application's events and keeps the
 * queued work. The expose event or the timer leads to release(), which runs the queue in order;
 * work that comes later is posted straight to the event loop.
 */
#include "core/async/after_first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace ferrolyn {

namespace {

// Watches the application's events until a window is first exposed.
class FirstFrameWatch final : public QObject {
public:
    static FirstFrameWatch& instance()
    {
        // The application deletes the watch as its child and the QPointer then turns null, so a
        // later application object gets a fresh one.
        static QPointer<FirstFrameWatch> watch;
        if (!watch)
            watch = new FirstFrameWatch(QCoreApplication::instance());
        return *watch;
    }

    void add(QObject* context, std::function<void()> work)
    {
        if (m_painted) {
            QTimer::singleShot(0, context, std::move(work));
            return;
        }
        m_waiting.push_back({QPointer<QObject>(context), std::move(work)});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window is painted as it is first exposed: run on the next turn.
        if (!m_painted && event->type() == QEvent::Expose && watched->isWindowType())
            QTimer::singleShot(0, this, [this] { release(); });
        return false;
    }

private:
    explicit FirstFrameWatch(QObject* parent) : QObject(parent)
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(kAfterFirstFrameFallbackMs, this, [this] { release(); });
    }

    void release()
    {
        // Several expose events and the fallback timer can each queue a call; the first one wins.
        if (m_painted)
            return;
        m_painted = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // The list is emptied before the work runs, so work that adds more work does not change
        // the list being walked.
        for (auto& [context, work] : std::exchange(m_waiting, {})) {
            if (context)
                work();
        }
    }

    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> work;
    };
    bool m_painted = false;
    std::vector<Waiting> m_waiting;
};

} // namespace

void runAfterFirstFrame(QObject* context, std::function<void()> work)
{
    // Without an application there is no event loop to wait for, so the work runs inside this
    // call.
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    FirstFrameWatch::instance().add(context, std::move(work));
}

} // namespace ferrolyn
