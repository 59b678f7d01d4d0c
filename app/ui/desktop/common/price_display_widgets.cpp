/*
 * Paints a price whose digits roll like an odometer, a restocking-fee note and a small badge. For
 * the price, `setText()` compares the old and new text place by place and starts one animation per
 * changed digit. Each animation step stores a fractional position and asks for a repaint, and
 * `paintEvent()` turns that position into a vertical shift of a digit column. Digit cells share
 * one cached size, measured at scale 1 and multiplied by the current factor.
 */
#include "ui/desktop/common/price_display_widgets.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace ferrolyn {

namespace {
QString withDecimal(double v)
{
    // Twelve significant digits without trailing zeros: 24 becomes "24" and then "24.0", while 1.1
    // stays "1.1". Exponent forms are left as they are.
    QString t = QString::number(v, 'g', 12);
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')))
        t += QStringLiteral(".0");
    return t;
}
} // namespace

QString digitMetricsKey(const TextStyle& style)
{
    return style.family + QLatin1Char('_') + withDecimal(style.pixelSize) + QLatin1Char('_')
        + withDecimal(style.lineHeight);
}

DigitMetrics digitMetrics(const TextStyle& style)
{
    static QHash<QString, DigitMetrics> cache; // never emptied
    const QString key = digitMetricsKey(style);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const QFontMetricsF fm(scaledFont(style, 1));
    DigitMetrics m;
    for (int d = 0; d <= 9; ++d) {
        const QString s = QString::number(d);
        m.width = std::max(m.width, fm.horizontalAdvance(s));
        // A 24-pixel style with line height 1.1 gives 26.4; a line height of 0 falls back to the
        // font's own height.
        const double line = style.lineHeight > 0 ? style.pixelSize * style.lineHeight : fm.height();
        m.height = std::max(m.height, line);
    }
    cache.insert(key, m);
    return m;
}

QEasingCurve odometerEasing()
{
    QEasingCurve c(QEasingCurve::BezierSpline);
    // One segment from the implied start (0, 0); its last point must be (1, 1), where the curve
    // ends.
    c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return c;
}

OdometerPrice::OdometerPrice(const QString& text, const TextStyle& style, QWidget* parent)
    : QWidget(parent), m_style(style)
{
    // `sizeHint()` and `paintEvent()` read `m_scale`, so it is set before the text. The first text
    // has no predecessor, so its digits roll up from 0.
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
    setText(text);
}

void OdometerPrice::startRoll(Digit& d, int place, int from, int to)
{
    d.target = to;
    // A new place that shows 0 starts and ends at 0, so it is set directly without an animation.
    if (from == to) {
        if (!d.anim || d.anim->state() != QAbstractAnimation::Running)
            d.position = to;
        return;
    }
    // Assigning here destroys the digit's earlier animation, which ends a roll still under way.
    d.anim = std::make_unique<QVariantAnimation>();
    d.anim->setDuration(1000);
    d.anim->setEasingCurve(odometerEasing());
    d.anim->setStartValue(double(from));
    d.anim->setEndValue(double(to));
    QVariantAnimation* anim = d.anim.get();
    connect(anim, &QVariantAnimation::valueChanged, this, [this, place, anim](const QVariant& v) {
        // Looked up by place: the digit entries move when the text changes.
        if (place < int(m_digits.size()) && m_digits[size_t(place)].anim.get() == anim) {
            m_digits[size_t(place)].position = v.toDouble();
            update();
        }
    });
    // The digit still sits in `next` of `setText()` here, so a value sent during `start()` misses
    // the lookup above. The start position is therefore set by hand.
    d.position = from;
    d.anim->start();
}

void OdometerPrice::setText(const QString& text)
{
    const QString previous = m_text;
    m_text = text;
    const auto places = odometerPlaces(previous, text);
    // One entry per character, so an index into the text is also an index into the digits. From
    // "9" to "10", place 0 rolls 9 to 1 and place 1 is a new, still 0.
    std::vector<Digit> next(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        if (!places[i].digit)
            continue;
        const bool hadDigit = i < m_digits.size() && i < size_t(previous.size()) && previous[qsizetype(i)].isDigit();
        if (hadDigit) {
            // Moving the entry takes its running animation along, so a digit whose target is
            // unchanged finishes its roll undisturbed.
            next[i] = std::move(m_digits[i]);
            // A change during a roll starts from the previous target, not from the position reached.
            if (next[i].target != places[i].to)
                startRoll(next[i], int(i), next[i].target, places[i].to);
        } else {
            startRoll(next[i], int(i), 0, places[i].to);
        }
    }
    // Entries not moved into `next` are destroyed here with their animations. `paintEvent()`
    // indexes this vector by text position without a bounds check, so both must keep the same
    // length.
    m_digits = std::move(next);
    updateGeometry();
    update();
}

double OdometerPrice::positionAt(int place) const
{
    if (place < 0 || place >= int(m_digits.size()))
        return 0;
    return m_digits[size_t(place)].position;
}

QSize OdometerPrice::sizeHint() const
{
    const DigitMetrics m = digitMetrics(m_style);
    const double f = m_scale->factor();
    const QFontMetricsF fm(m_scale->font(m_style));
    double w = 0;
    // Digits take a fixed cell and other characters their own width, so the price keeps its width
    // while digits roll.
    for (const QChar c : m_text)
        w += c.isDigit() ? m.width * f : fm.horizontalAdvance(c);
    // `toSize()` rounds to the nearest pixel and can round down; the extra pixel makes up for it:
    // 50.4 becomes 50, then 51.
    return QSizeF(w, m.height * f).toSize() + QSize(1, 0);
}

void OdometerPrice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const DigitMetrics m = digitMetrics(m_style);
    const double f = m_scale->factor();
    const double cw = m.width * f, ch = m.height * f;
    p.setFont(m_scale->font(m_style));
    p.setPen(m_style.color);
    const QFontMetricsF fm(p.font());
    double x = 0;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QChar c = m_text[i];
        if (!c.isDigit()) {
            const double w = fm.horizontalAdvance(c);
            p.drawText(QRectF(x, 0, w, ch), Qt::AlignCenter, QString(c));
            x += w;
            continue;
        }
        // A column of 0..9 moved up by position x height, seen through a one-digit window.
        p.save();
        // The clip hides the rest of the column; `save()` and `restore()` keep it from affecting
        // the next character.
        p.setClipRect(QRectF(x, 0, cw, ch));
        // At position 3.5 and a cell height of 26.4 the shift is 92.4: digit 3 is drawn at -13.2
        // and digit 4 at 13.2, half of each in view.
        const double shift = m_digits[size_t(i)].position * ch;
        for (int d = 0; d <= 9; ++d)
            p.drawText(QRectF(x, d * ch - shift, cw, ch), Qt::AlignCenter, QString::number(d));
        p.restore();
        x += cw;
    }
}

CanceledLineRestockingFeeNote::CanceledLineRestockingFeeNote(double fee, const QString& dateLabel, QWidget* parent)
    : QWidget(parent), m_text(restockingFeeNoteText(fee, dateLabel))
{
    // The text is only painted, so assistive tools get it through the accessible name.
    setAccessibleName(m_text);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

static TextStyle noteStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 400;
    s.lineHeight = 1.4;
    s.color = QColor::fromRgb(0xFF, 0x48, 0x48);
    return s;
}

QSize CanceledLineRestockingFeeNote::sizeHint() const
{
    // Room for two 19.6-unit lines between paddings of 8, 55.2 in all, whatever the length of the
    // text.
    return {m_scale->px(300), m_scale->px(8 + 2 * 14 * 1.4 + 8)};
}

void CanceledLineRestockingFeeNote::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const TextStyle st = noteStyle();
    p.setFont(m_scale->font(st));
    p.setPen(st.color);
    const QRect inner = rect().adjusted(m_scale->px(16), m_scale->px(8), -m_scale->px(12), -m_scale->px(8));
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

UsaMadeBadge::UsaMadeBadge(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Domestic (USA) material"));
    setFixedSize(13, 13); // 13 / factor in scaled units: always 13 pixels
}

void UsaMadeBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QSvgRenderer svg(QStringLiteral(":/assets/instant_price_search/usa_made_badge.svg"));
    // If the image cannot be loaded, nothing is painted and the badge still takes up its space.
    if (svg.isValid())
        svg.render(&p, QRectF(rect()));
}

} // namespace ferrolyn
