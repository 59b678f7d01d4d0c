/*
 * Turns a product description into upper-cased rows and draws them, with separate treatment for
 * large product names. The text is split at line breaks, then each part is either shrunk to one
 * row or wrapped to the widget's width, and the rows are stacked at a fixed height. drawnLines()
 * and paintEvent() work this out separately from the same helpers, so a change to wrapping or row
 * limits has to be made in both. Nothing is cached: each paint wraps the text anew at the current
 * width and scale.
 */
#include "ui/desktop/line_items/product_search/description_text.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QTextLayout>

#include <cmath>

namespace ferrolyn {

namespace description_text_detail {

// Both layouts end at six rows: the large one has its shrunk first row plus five.
constexpr int kPlainMaxLines = 6;
constexpr int kLargeRestMaxLines = 5;

// `text` broken into lines `width` wide with `font` (no clipping).
QStringList wrapLines(const QString& text, const QFont& font, double width)
{
    QStringList out;
    for (const QString& paragraph : descriptionLines(text)) {
        // An empty paragraph keeps a blank row, so deliberate gaps in the description survive and
        // count towards the row limit.
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the next createLine(), which begins where this line
            // ended. The minimum of 1 keeps a widget without width from passing zero.
            line.setLineWidth(std::max(1.0, width));
            // Trimming removes the blank left at a wrap point, and also any indentation the
            // paragraph began with.
            out << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return out;
}

} // namespace description_text_detail

double poDescriptionCardWidth(double maxWidth)
{
    // NaN and infinity fail the finite test and get the minimum, as does a small width: 200 gives
    // 292, while 400 stays 400.
    if (std::isfinite(maxWidth) && maxWidth > 0 && maxWidth >= kPoDescriptionCardMinWidth)
        return maxWidth;
    return kPoDescriptionCardMinWidth;
}

bool hasLargeProductName(const QString& description)
{
    if (description.isEmpty())
        return false;
    const QString first = descriptionLines(description).constFirst().toLower();
    return first.contains(QLatin1String("miscellaneous")) || first.contains(QLatin1String("unequal"));
}

// Empty parts are kept, so even an empty text gives one entry and callers may use constFirst()
// without a check.
QStringList descriptionLines(const QString& text) { return text.split(u'\n'); }

double fittedLineScale(double naturalWidth, double available)
{
    // A text 300 wide in 240 gives 0.8. A zero, negative or infinite width gives 1, so a widget
    // not yet laid out does not shrink its font to nothing.
    if (std::isfinite(available) && available > 0 && available < naturalWidth)
        return available / naturalWidth;
    return 1.0;
}

QFont fittedLineFont(const QString& text, const TextStyle& style, double factor, double availablePx)
{
    const QFont natural = scaledFont(style, factor);
    const double w = QFontMetricsF(natural).horizontalAdvance(text);
    const double s = fittedLineScale(w, availablePx);
    if (s >= 1.0)
        return natural;
    // The text is measured with the scaled font, but the shrink goes into the unscaled style
    // because scaledFont() applies `factor` again. With a scale of 0.8, size 14 becomes 11.2.
    // Letter spacing shrinks too, as it is part of the measured width.
    TextStyle shrunk = style;
    shrunk.pixelSize = style.pixelSize * s;
    shrunk.letterSpacing = style.letterSpacing * s;
    return scaledFont(shrunk, factor);
}

void paintFittedFirstLine(QPainter& painter, const QRectF& box, const QString& text, const TextStyle& style,
                          double factor)
{
    painter.save();
    painter.setClipRect(box);
    painter.setFont(fittedLineFont(text, style, factor, box.width()));
    painter.setPen(style.color);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

DescriptionText::DescriptionText(const QString& description, bool boldFirstLine, QWidget* parent)
    : QWidget(parent), m_description(description), m_bold(boldFirstLine),
      m_scale(new ScaleBinding(this, [this] { update(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void DescriptionText::setDescription(const QString& description, bool boldFirstLine)
{
    if (description == m_description && boldFirstLine == m_bold)
        return;
    m_description = description;
    m_bold = boldFirstLine;
    update();
}

TextStyle DescriptionText::plainStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 400;
    s.lineHeight = 1.3;
    s.color = Qt::white;
    return s;
}

TextStyle DescriptionText::firstLineStyle() { return plainStyle().withWeight(600); }

QFont DescriptionText::firstLineFont() const
{
    // Upper-cased before measuring, since capitals are usually wider and the fit must hold for the
    // text as drawn.
    const QString first = descriptionLines(m_description.toUpper()).constFirst();
    const TextStyle style = m_bold ? firstLineStyle() : plainStyle();
    if (hasLargeProductName(m_description))
        return fittedLineFont(first, style, m_scale->factor(), width());
    return scaledFont(style, m_scale->factor());
}

QStringList DescriptionText::drawnLines() const
{
    const QStringList lines = descriptionLines(m_description.toUpper());
    const double f = m_scale->factor();
    const QFont plain = scaledFont(plainStyle(), f);
    if (hasLargeProductName(m_description)) {
        QStringList out{lines.constFirst()};
        const QStringList rest =
            description_text_detail::wrapLines(lines.mid(1).join(u'\n'), plain, width());
        // The check is needed because wrapping an empty string yields one blank row, which a
        // description of a single line would otherwise gain.
        if (lines.size() > 1)
            out << rest.mid(0, description_text_detail::kLargeRestMaxLines);
        return out;
    }
    // The first line is wrapped in its own (heavier) font.
    QStringList out = description_text_detail::wrapLines(lines.constFirst(), firstLineFont(), width());
    if (lines.size() > 1)
        out << description_text_detail::wrapLines(lines.mid(1).join(u'\n'), plain, width());
    // The limit covers both parts together: a first line wrapped into 2 rows leaves room for 4 of
    // the rest.
    return out.mid(0, description_text_detail::kPlainMaxLines);
}

void DescriptionText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(rect());
    const double f = m_scale->factor();
    const QStringList lines = descriptionLines(m_description.toUpper());
    const TextStyle first = m_bold ? firstLineStyle() : plainStyle();
    const TextStyle plain = plainStyle();
    // Each row has the plain style's height, 14 * 1.3 = 18.2 pixels at factor 1, even when the
    // first line is heavier or shrunk. That keeps the rows evenly spaced.
    const double lineH = plain.pixelSize * plain.lineHeight * f;
    double y = 0;
    if (hasLargeProductName(m_description)) {
        paintFittedFirstLine(p, QRectF(0, 0, width(), lineH), lines.constFirst(), first, f);
        y = lineH;
        if (lines.size() > 1) {
            const QStringList rest = description_text_detail::wrapLines(lines.mid(1).join(u'\n'), scaledFont(plain, f), width());
            p.setFont(scaledFont(plain, f));
            p.setPen(plain.color);
            for (int i = 0; i < std::min<int>(rest.size(), description_text_detail::kLargeRestMaxLines); ++i, y += lineH)
                p.drawText(QRectF(0, y, width(), lineH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, rest[i]);
        }
        return;
    }
    const QFont firstFont = scaledFont(first, f);
    const QFont plainFont = scaledFont(plain, f);
    // The first line is wrapped with the font it is drawn in; measured with the lighter one, its
    // rows could come out too wide.
    const QStringList head = description_text_detail::wrapLines(lines.constFirst(), firstFont, width());
    const QStringList rest = lines.size() > 1
        ? description_text_detail::wrapLines(lines.mid(1).join(u'\n'), plainFont, width())
        : QStringList();
    int drawn = 0;
    for (const QString& line : head) {
        // `drawn` runs on through both loops. Six rows pass the test with values 0 to 5, and the
        // seventh ends the painting, so a long first line can use up all the space.
        if (drawn++ >= description_text_detail::kPlainMaxLines)
            return;
        p.setFont(firstFont);
        p.setPen(first.color);
        p.drawText(QRectF(0, y, width(), lineH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineH;
    }
    for (const QString& line : rest) {
        if (drawn++ >= description_text_detail::kPlainMaxLines)
            return;
        p.setFont(plainFont);
        p.setPen(plain.color);
        p.drawText(QRectF(0, y, width(), lineH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineH;
    }
}

} // namespace ferrolyn
