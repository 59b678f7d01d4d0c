#pragma once

// How the order detail's buttons send: an action that reaches the backend is
// named by a key (order and action, `OrderSubmitGuard::keyFor`) and runs through a gate that refuses a
// second start while the first is in flight; buttons watch the gate to show
// they are busy. Order management installs a gate over its submit guard.

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace ferrolyn {

class SubmitGuardNotifier;

// An action that sends something. Empty `run`: the control is disabled.
struct GuardedAction {
    QString key;
    std::function<QCoro::Task<void>()> run;
    explicit operator bool() const { return bool(run); }
};

class OrderActionGate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isBusy(const QString& key) const = 0;
    // Starts the action unless its key is in flight (then nothing happens).
    // A failure is the action's to report; the gate only logs it.
    virtual void submit(const GuardedAction& action) = 0;

signals:
    // Some key started or ended.
    void busyChanged();
};

// The gate over the app's submit guard.
class SubmitGuardActionGate : public OrderActionGate {
    Q_OBJECT
public:
    explicit SubmitGuardActionGate(SubmitGuardNotifier& guard, QObject* parent = nullptr);
    ~SubmitGuardActionGate() override;
    bool isBusy(const QString& key) const override;
    void submit(const GuardedAction& action) override;

private:
    SubmitGuardNotifier& m_guard;
    ListenerHandle m_listener;
};

} // namespace ferrolyn
