#pragma once

// The one process-wide "the app is showing the fatal-error screen" flag, and
// the guard that turns a screen whose construction throws into an empty box
// plus that flag.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace ferrolyn {

class FatalErrorNotifier final : public QObject {
    Q_OBJECT
public:
    static FatalErrorNotifier& instance();

    bool value() const { return m_value; }
    // Sets the flag on the next turn of the event loop (never while a screen
    // is being built); several reports before then set it once.
    void reportFatal();
    // Clears the flag at once (and drops a pending report).
    void reset();

Q_SIGNALS:
    void changed(bool value);

private:
    FatalErrorNotifier() = default;
    bool m_value = false;
    bool m_pending = false;
    unsigned m_generation = 0;
};

// Builds a screen part; when the builder throws, the failure is logged and
// reported as an unhandled error, the fatal flag is raised and an empty
// zero-size widget stands in for the part.
QWidget* buildGuarded(const QString& what, const std::function<QWidget*()>& build, QWidget* parent = nullptr);

} // namespace ferrolyn
