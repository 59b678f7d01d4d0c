#pragma once

// The app's icon files (asset paths under "assets/client_icon"); they vary
// with the platform's appearance only, not with the client.

#include <QIcon>
#include <QString>

namespace ferrolyn {

enum class Appearance { light, dark };

QString appearanceName(Appearance appearance);

// Tray and window icon: "assets/client_icon/win/tray_on_<appearance>.ico".
QString trayIcon(Appearance appearance);
// Banner of toast notifications: "assets/client_icon/banner/banner_on_<appearance>.png".
QString bannerIcon(Appearance appearance);

// The absolute path of an asset file: the running executable's folder +
// "/data/" + the asset path (the bundle copies the assets beside the app library).
QString absoluteAssetPath(const QString& assetPath);

// The icon of the file, or a plain drawn icon when the file is missing or
// unreadable, so that the tray never shows an empty slot.
QIcon loadAppIcon(const QString& filePath, Appearance appearance);

} // namespace ferrolyn
