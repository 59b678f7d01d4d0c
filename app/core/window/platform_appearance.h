#pragma once

// The desktop's light or dark preference, from the freedesktop settings
// portal ("org.freedesktop.appearance" "color-scheme": 1 prefers dark, 0 and 2
// are light). Without a session bus or portal it stays light.

#include "core/window/client_icons.h"

#include <QObject>
#include <QVariant>

class QDBusVariant;

namespace ferrolyn {

// The appearance of a portal reply (the value may arrive wrapped in variants).
Appearance appearanceFromColorScheme(const QVariant& value);

class PlatformAppearance : public QObject {
    Q_OBJECT
public:
    static PlatformAppearance& instance();

    Appearance current() const { return m_current; }
    // Reads the setting once (without blocking) and follows its changes.
    void watch();

Q_SIGNALS:
    void changed(Appearance appearance);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    explicit PlatformAppearance(QObject* parent);
    void update(Appearance appearance);

    Appearance m_current = Appearance::light;
    bool m_watching = false;
};

} // namespace ferrolyn
