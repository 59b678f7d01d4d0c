#pragma once

// Small drawing helpers of the chrome: SVG assets with a painted stand-in
// when the asset is not bundled, tinted glyphs and text fonts.

#include "core/theme/app_theme.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

namespace ferrolyn {

// Draws the asset ("assets/...", looked up as a resource and beside the app)
// tinted with `tint`; returns false when the asset cannot be found.
bool drawTintedSvg(QPainter& p, const QString& asset, const QRectF& box, const QColor& tint);
bool drawSvg(QPainter& p, const QString& asset, const QRectF& box);
// An SVG asset drawn as vectors, any other as its picture; false when it cannot be found or read.
bool drawAsset(QPainter& p, const QString& asset, const QRectF& box);
// The pixel size of a picture asset; invalid for SVG or a missing asset.
QSize rasterAssetSize(const QString& asset);

TextStyle chromeText(const char* family, double size, int weight, const QColor& color, double letterSpacing = 0);

} // namespace ferrolyn
