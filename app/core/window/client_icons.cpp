/*
 * Builds the paths of the icon files for an appearance and loads an icon from disk, drawing one
 * when the file gives no image. trayIcon and bannerIcon return relative asset paths;
 * absoluteAssetPath must turn them into file paths before loadAppIcon can find them whatever the
 * working directory is.
 */
#include "core/window/client_icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace ferrolyn {

namespace {

const QString kIconFolder = QStringLiteral("assets/client_icon");

// Needs no file: a blue rounded square with a bold "F", white for dark and nearly black for light.
QIcon drawnIcon(Appearance appearance)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF0095FF));
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    painter.setPen(appearance == Appearance::dark ? Qt::white : QColor(0xFF0F0F14));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("F"));
    // Painting must end before the pixmap is shared with the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QString appearanceName(Appearance appearance)
{
    return appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QString trayIcon(Appearance appearance)
{
    return kIconFolder + QStringLiteral("/win/tray_on_") + appearanceName(appearance) + QStringLiteral(".ico");
}

QString bannerIcon(Appearance appearance)
{
    return kIconFolder + QStringLiteral("/banner/banner_on_") + appearanceName(appearance) + QStringLiteral(".png");
}

QString absoluteAssetPath(const QString& assetPath)
{
    const QString data = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    return QDir::toNativeSeparators(QDir(data).filePath(assetPath));
}

QIcon loadAppIcon(const QString& filePath, Appearance appearance)
{
    if (QFileInfo(filePath).isFile()) {
        QIcon icon(filePath);
        // A QIcon made from a path does not tell whether the image can be read; a damaged file
        // shows up as having no sizes.
        if (!icon.availableSizes().isEmpty())
            return icon;
    }
    return drawnIcon(appearance);
}

} // namespace ferrolyn
