#pragma once

// A desktop notification service of our own ("org.freedesktop.Notifications")
// for tests on a private session bus: it records each Notify call and lets a
// test emit the service's signals (a click is ActionInvoked).

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace ferrolyn::test {

// The notification service as the desktop offers it, recording each call.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString app, icon, summary, body;
        uint replaces = 0;
        QStringList actions;
        QVariantMap hints;
    };
    std::vector<Call> calls;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body-markup")};
    uint nextId = 40;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int)
    {
        calls.push_back({app, icon, summary, body, replaces, actions, hints});
        return replaces ? replaces : ++nextId;
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

// A private session bus: `dbus-daemon --session` run for the test.
class PrivateSessionBus {
public:
    // False (with the reason in `error`) when dbus-daemon is missing or does not start.
    bool start();
    ~PrivateSessionBus();
    QString address() const { return m_address; }
    QString error() const { return m_error; }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};

} // namespace ferrolyn::test
