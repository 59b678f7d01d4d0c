/*
 * Turns keystrokes and pastes in a line's quantity field into optional numbers, and numbers back
 * into text. An edit first passes through the formatter, which calls `applyQuantityEdit` to
 * accept, trim or refuse it. `onEdited` then converts the resulting text with `quantityReportFor`
 * and hands it to the change callback. A refusal travels between those two steps in
 * `m_refusedEdit`, so the formatter has to run before the edited callback. Focus belongs to the
 * inner editor, and an event filter brings its changes back to this widget for painting and
 * reporting.
 */
#include "ui/desktop/line_items/create_po_quantity_input.h"

#include "ui/desktop/line_items/po_recessed_surface.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <utility>

namespace ferrolyn {

namespace quantity_input_detail {

// Digits with at most one point, from the start of the text.
QString leadingNumberPart(const QString& text)
{
    QString out;
    bool seenPoint = false;
    for (const QChar c : text) {
        // `isDigit` also accepts digits of other scripts, so the range check limits the result to
        // 0-9. "1.2.3" gives "1.2", and "-5" gives an empty text.
        if (c.isDigit() && c.unicode() < 128) {
            out += c;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            out += c;
        } else {
            break;
        }
    }
    return out;
}

// Accepts the empty text and a lone "." as well, so callers that need a value must test for those
// themselves.
bool isNumberText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    return pattern.match(text).hasMatch();
}

// A pasted piece without its surrounding blanks and, when it is grouped by
// thousands ("1,200" or "12,500.5"), without its commas.
QString cleanPaste(const QString& pasted)
{
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?$"));
    QString text = pasted.trimmed();
    // Commas go only when the whole piece is correctly grouped. "1,20" keeps its comma and then
    // fails the number test in `applyQuantityEdit`.
    if (grouped.match(text).hasMatch())
        text.remove(QLatin1Char(','));
    return text;
}

} // namespace quantity_input_detail

QString formatQuantityText(std::optional<double> quantity)
{
    if (!quantity || !std::isfinite(*quantity))
        return {};
    const double v = *quantity;
    // Whole numbers go through an integer because the 'g' format may switch to an exponent, and
    // 1200000 must read as plain digits. The 1e15 bound keeps the cast well inside the range of
    // `qint64`.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QuantityReport quantityReportFor(const QString& text)
{
    if (text.isEmpty())
        return {true, std::nullopt};
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || !quantity_input_detail::isNumberText(text))
        return {false, std::nullopt};
    return {true, v};
}

QuantityEditResult applyQuantityEdit(const TextEditingValue& oldValue, const TextEditingValue& newValue)
{
    using namespace quantity_input_detail;
    const QString& before = oldValue.text;
    const QString& after = newValue.text;
    // The inserted piece is whatever lies between the common start and the common end of the two
    // texts. Pasting " 1,200 " after "5" gives prefix 1 and suffix 0; the piece is cleaned to
    // "1200", the text becomes "51200" and the caret lands at 5.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix. Otherwise, going from "11" to "111", the same
    // characters would be counted at both ends and the inserted length would come out wrong.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    if (inserted.size() > 1) {
        const QString cleaned = cleanPaste(inserted);
        const QString text = after.left(prefix) + cleaned + after.right(suffix);
        if (!isNumberText(text) || (!cleaned.isEmpty() && cleaned == QStringLiteral(".")) ||
            (cleaned.isEmpty() && !inserted.trimmed().isEmpty()))
            return {oldValue, true};
        const int caret = int(prefix + cleaned.size());
        return {TextEditingValue{text, caret, caret, -1, -1}, false};
    }
    const QString kept = leadingNumberPart(after);
    if (kept == after)
        return {newValue, false};
    // Dropping characters can leave the caret beyond the end, so it is capped at the kept length;
    // a negative position also means the end.
    const int caret = std::min(int(kept.size()), newValue.selectionExtent < 0 ? int(kept.size()) : newValue.selectionExtent);
    return {TextEditingValue{kept, caret, caret, -1, -1}, false};
}

namespace quantity_input_detail {

class QuantityFormatter final : public TextInputFormatter {
public:
    explicit QuantityFormatter(std::function<void()> onRefused) : m_onRefused(std::move(onRefused)) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override
    {
        QuantityEditResult result = applyQuantityEdit(oldValue, newValue);
        if (result.refused && m_onRefused)
            m_onRefused();
        return result.value;
    }

private:
    std::function<void()> m_onRefused;
};

} // namespace quantity_input_detail

CreatePoQuantityInput::CreatePoQuantityInput(QWidget* parent) : QWidget(parent)
{
    m_controller = new TextController(this);
    m_edit = new KitLineEdit(m_controller, this);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setAccessibleName(QStringLiteral("Quantity"));
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    TextStyle style;
    style.pixelSize = 16;
    style.color = Qt::white;
    m_edit->setTextStyle(style);
    // The formatter is held through a shared pointer and may outlive this widget, so its callback
    // checks a guarded pointer.
    QPointer<CreatePoQuantityInput> self = this;
    m_edit->setFormatters({std::make_shared<quantity_input_detail::QuantityFormatter>([self] {
        if (!self)
            return;
        self->m_refusedEdit = true;
        if (self->m_onPasteRefused)
            self->m_onPasteRefused();
    })});
    m_edit->setOnEdited([this](const QString& text) { onEdited(text); });
    m_edit->installEventFilter(this);
    // `applyScale` reads `m_scale`, so the explicit first call has to follow the assignment.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void CreatePoQuantityInput::applyScale()
{
    setFixedSize(m_scale->px(95), m_scale->px(45));
    // Set here as well as in `resizeEvent`, since a hidden widget gets its resize event only once
    // it is shown.
    m_edit->setGeometry(rect().adjusted(m_scale->px(4), 0, -m_scale->px(4), 0));
    updateGeometry();
}

QSize CreatePoQuantityInput::sizeHint() const { return {m_scale->px(95), m_scale->px(45)}; }

void CreatePoQuantityInput::resizeEvent(QResizeEvent*)
{
    m_edit->setGeometry(rect().adjusted(m_scale->px(4), 0, -m_scale->px(4), 0));
}

void CreatePoQuantityInput::setQuantity(std::optional<double> quantity)
{
    // Typing "2.05" passes through "2.0", which reports 2; writing that back would shorten the
    // text to "2" under the user's caret.
    if (m_edit->hasFocus())
        return;
    resetQuantity(quantity);
}

void CreatePoQuantityInput::resetQuantity(std::optional<double> quantity)
{
    const QString text = formatQuantityText(quantity);
    if (m_controller->text() != text)
        m_controller->setText(text);
}

void CreatePoQuantityInput::setEnabledInput(bool enabled)
{
    if (m_enabled == enabled && m_edit->isReadOnly() == !enabled)
        return;
    m_enabled = enabled;
    m_edit->setReadOnly(!enabled);
    m_edit->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    const Qt::CursorShape cursor = enabled ? Qt::IBeamCursor : Qt::ForbiddenCursor;
    m_edit->setCursor(cursor);
    setCursor(cursor);
    // Losing focus runs the event filter, so the focus callback can fire from inside this call,
    // after `m_enabled` has changed.
    if (!enabled && m_edit->hasFocus())
        m_edit->clearFocus();
    update();
}

void CreatePoQuantityInput::setInvalid(bool invalid)
{
    if (m_invalid == invalid)
        return;
    m_invalid = invalid;
    update();
}

QString CreatePoQuantityInput::look() const
{
    if (m_invalid)
        return QStringLiteral("invalid");
    return m_edit->hasFocus() ? QStringLiteral("recessed") : QStringLiteral("plain");
}

void CreatePoQuantityInput::onEdited(const QString& text)
{
    // Reading the flag also clears it, so a refused paste suppresses one report and the next edit
    // is reported normally.
    if (std::exchange(m_refusedEdit, false))
        return;
    const QuantityReport report = quantityReportFor(text);
    if (report.reports && m_onChanged)
        m_onChanged(report.quantity);
}

bool CreatePoQuantityInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // `update` only schedules the repaint, so `paintEvent` reads the focus state after the
        // change has taken effect.
        update();
        if (m_onFocusChanged)
            m_onFocusChanged(event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}

void CreatePoQuantityInput::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double r = m_scale->pxF(10);
    // Same precedence as `look`: an invalid field stays red even while focused. Keep the two in
    // step.
    if (m_invalid) {
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        p.fillPath(path, QColor(0xE5, 0x3E, 0x3E));
    } else if (m_edit->hasFocus()) {
        // Takes the unscaled radius together with the factor, unlike the other branches, which use
        // the already scaled `r`.
        paintPoRecessedSurface(p, box, PoCornerRadii::all(10), m_scale->factor());
    } else {
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        p.fillPath(path, QColor(255, 255, 255, 18));
    }
}

} // namespace ferrolyn
