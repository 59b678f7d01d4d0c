/*
 * Tracks the desktop's light or dark setting over the session bus and signals when it flips.
 * watch() subscribes to changes and sends one asynchronous read; both answers pass through
 * appearanceFromColorScheme() and end in update(), which stores the value and emits only on a real
 * change. A listener must therefore also read current() when it connects, since an unchanged value
 * gives no signal.
 */
#include "core/window/platform_appearance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace ferrolyn {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

} // namespace

// Unwraps at most four nested variants, so a doubly wrapped 1 takes two passes and gives dark; 0,
// 2 or a value that does not convert to a number gives light.
Appearance appearanceFromColorScheme(const QVariant& value)
{
    QVariant inner = value;
    for (int depth = 0; depth < 4 && inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>();
         ++depth)
        inner = inner.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    return ok && scheme == 1 ? Appearance::dark : Appearance::light;
}

PlatformAppearance::PlatformAppearance(QObject* parent) : QObject(parent) {}

PlatformAppearance& PlatformAppearance::instance()
{
    // The application object deletes its child; the QPointer then turns null instead of dangling.
    static QPointer<PlatformAppearance> appearance;
    if (!appearance)
        appearance = new PlatformAppearance(QCoreApplication::instance());
    return *appearance;
}

void PlatformAppearance::watch()
{
    if (m_watching)
        return;
    // Set before the bus check, so without a session bus later calls return early as well.
    m_watching = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made in between is not missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // An error reply leaves m_current as it was.
        const QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError())
            update(appearanceFromColorScheme(reply.value()));
        call->deleteLater();
    });
}

void PlatformAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == kGroup && key == kKey)
        update(appearanceFromColorScheme(value.variant()));
}

void PlatformAppearance::update(Appearance appearance)
{
    if (appearance == m_current)
        return;
    m_current = appearance;
    Q_EMIT changed(appearance);
}

} // namespace ferrolyn
