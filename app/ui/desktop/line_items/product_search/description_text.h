#pragma once

// Text pieces of the description card: the width rule every look of the
// card shares, a one-line text that shrinks to fit, and the upper-cased
// description with its heavier first line.

#include "core/theme/app_theme.h"
#include "ui/responsive/ui_scale.h"

#include <QPainter>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace ferrolyn {

inline constexpr double kPoDescriptionCardMinWidth = 292;
inline constexpr double kPoDescriptionCardHeight = 162;

// The offered width when finite, above 0 and at least 292; else 292 (base units).
double poDescriptionCardWidth(double maxWidth);

// The first line, lower-cased, names a "miscellaneous" or "unequal" product.
bool hasLargeProductName(const QString& description);

// The text split at "\n" (one line without a break).
QStringList descriptionLines(const QString& text);

// Shrink factor of a one-line text `naturalWidth` wide in `available`: below
// 1 only when `available` is finite, positive and narrower; never above 1.
double fittedLineScale(double naturalWidth, double available);
// `style` at `factor`, shrunk so that `text` fits `availablePx` (size and letter spacing).
QFont fittedLineFont(const QString& text, const TextStyle& style, double factor, double availablePx);
// Draws `text` on one line in `box` (its height kept), shrunk to the box width, clipped.
void paintFittedFirstLine(QPainter& painter, const QRectF& box, const QString& text, const TextStyle& style,
                          double factor);

// The card's description: upper-cased, first line heavier when `boldFirstLine`;
// a large product name shrinks its first line to one line and shows at most 5
// more; otherwise at most 6 wrapped lines. Overflow is clipped.
class DescriptionText : public QWidget {
    Q_OBJECT
public:
    DescriptionText(const QString& description, bool boldFirstLine, QWidget* parent = nullptr);
    void setDescription(const QString& description, bool boldFirstLine);
    const QString& description() const { return m_description; }
    // Lines drawn at the current width (after wrapping, before clipping).
    QStringList drawnLines() const;
    // Font of the first line as drawn.
    QFont firstLineFont() const;

    static TextStyle plainStyle();
    static TextStyle firstLineStyle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_description;
    bool m_bold = true;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
