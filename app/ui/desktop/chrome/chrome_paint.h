#pragma once

// Small drawing helpers of the chrome: SVG assets with a painted stand-in
// when the asset is not bundled, tinted glyphs and text fonts.

#include "core/theme/app_theme.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

namespace ferrolyn {

// Draws the asset ("assets/...", looked up as a resource and beside the app)
// tinted with `tint`; returns false when the asset cannot be found.
bool drawTintedSvg(QPainter& p, const QString& asset, const QRectF& box, const QColor& tint);
bool drawSvg(QPainter& p, const QString& asset, const QRectF& box);
// A picture asset decoded; null for SVG or an asset that cannot be found or read.
QImage readRasterAsset(const QString& asset);
bool isSvgAsset(const QString& asset);

TextStyle chromeText(const char* family, double size, int weight, const QColor& color, double letterSpacing = 0);

} // namespace ferrolyn
