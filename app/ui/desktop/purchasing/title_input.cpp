/*
 * Runs a one-line title field whose typed text is kept from host updates while it has the focus,
 * apart from the cases decided in setInputs. An event filter on the inner editor turns focus
 * changes into the host's callbacks, and leaving the field trims the text and reports it.
 * m_reported holds the text last agreed with the host; setInputs and commitPending compare against
 * it to tell a new host value from the echo of a reported one. The look depends on focus and on
 * length, so both changes lead to a repaint.
 */
#include "ui/desktop/purchasing/title_input.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace ferrolyn {

namespace title_input_detail {

constexpr double kHeight = 40;
constexpr double kDefaultWidth = 242;
constexpr double kPadding = 12;

TextStyle fieldStyle(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 500;
    s.color = color;
    return s;
}

// The field's length cap. A title longer than the cap (one saved elsewhere)
// is shown whole and may be shortened a character at a time; only edits
// that lengthen it are refused. A paste keeps what fits.
class TitleLengthFormatter final : public TextInputFormatter {
public:
    explicit TitleLengthFormatter(int max) : m_max(max) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override
    {
        // Shortening and same-length edits pass at any length: with a cap of 20, a saved title of
        // 25 may go to 24, but typing a 26th character reaches the next check and is refused.
        if (newValue.text.size() <= m_max || newValue.text.size() <= oldValue.text.size())
            return newValue;
        if (oldValue.text.size() >= m_max)
            return oldValue;
        TextEditingValue cut = newValue;
        // Reached only from below the cap. With 18 characters and a paste of 5 at the end, 23 is
        // cut to 20, so two pasted characters stay and the cursor moves from 23 back to 20.
        cut.text = newValue.text.left(m_max);
        cut.selectionBase = std::min(cut.selectionBase, int(m_max));
        cut.selectionExtent = std::min(cut.selectionExtent, int(m_max));
        // The composing range could point past the cut, so it is dropped.
        cut.composingStart = cut.composingEnd = -1;
        return cut;
    }

private:
    int m_max;
};

} // namespace title_input_detail

TitleInput::TitleInput(TitleInputInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_reported(m_in.value)
{
    setObjectName(QStringLiteral("titleInput"));
    m_ctrl = new TextController(m_in.value, this);
    m_edit = new KitLineEdit(m_ctrl, this);
    m_edit->setObjectName(QStringLiteral("titleInputEditor"));
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    m_edit->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_edit->setTextStyle(title_input_detail::fieldStyle(Qt::white));
    InputFormatters formatters;
    formatters.push_back(std::make_shared<title_input_detail::TitleLengthFormatter>(m_in.maxLength));
    m_edit->setFormatters(formatters);
    m_edit->setOnEdited([this](const QString& text) {
        // The callback is copied first because it may call setInputs, which replaces m_in while
        // the function still runs.
        if (const auto fn = m_in.onChanged)
            fn(text);
    });
    m_edit->installEventFilter(this);
    connect(m_ctrl, &TextController::valueChanged, this, [this]() { applyLimitState(); });
    m_edit->setAccessibleName(m_in.semanticsLabel);
    setFocusProxy(m_edit);
    m_scale = new ScaleBinding(this, [this]() { applyScale(); });
    applyEnabled();
    applyScale();
    // The first text was set before valueChanged was connected, so an overlong initial title is
    // marked here.
    applyLimitState();
}

void TitleInput::setInputs(TitleInputInputs inputs)
{
    const QString value = inputs.value;
    m_in = std::move(inputs);
    const bool focused = isFieldFocused();
    // While focused, a new value replaces the text once the typed text was handed
    // over (not the echo of that commit), or when nothing was typed since the
    // host's last value: a field that got the focus by itself (its row went
    // away) still follows a draft switch or reset.
    const bool untouched = m_ctrl->text() == m_reported;
    // Example: "A1" is committed and the host sends "A1" back; it equals m_reported, so the text
    // stays and the permission is kept. When "B2" follows, it replaces the text.
    const bool take = !focused || (value != m_reported && (m_takeNextHostValue || untouched));
    if (take) {
        if (value != m_ctrl->text())
            m_ctrl->setText(value);
        m_reported = value;
        if (focused) {
            m_takeNextHostValue = false;
            if (const auto fn = m_in.onFocusGained)
                fn(); // the field now edits the host's new value
        }
    }
    m_edit->setAccessibleName(m_in.semanticsLabel);
    applyEnabled();
    applyScale();
}

QString TitleInput::text() const
{
    return m_ctrl->text();
}

bool TitleInput::isOverLimit() const
{
    return m_ctrl->text().size() > m_in.maxLength;
}

QString TitleInput::overLimitMessage()
{
    return QStringLiteral("Job/PO must be 20 characters or less");
}

void TitleInput::applyLimitState()
{
    const QString message = isOverLimit() ? overLimitMessage() : QString();
    // The tooltip doubles as the memory of the last state, so typing within the same state causes
    // no extra work.
    if (toolTip() == message)
        return;
    setToolTip(message);
    m_edit->setToolTip(message);
    m_edit->setAccessibleDescription(message);
    update();
}

bool TitleInput::isFieldFocused() const
{
    return m_edit->hasFocus();
}

bool TitleInput::commitPending()
{
    if (!isFieldFocused())
        return false;
    // Set even when there is nothing new to report, so the next differing host value is still
    // taken.
    m_takeNextHostValue = true;
    const QString trimmed = m_ctrl->text().trimmed();
    if (trimmed == m_reported)
        return false;
    // Updated before the callback, since a host that answers at once through setInputs must find
    // its echo equal to m_reported.
    m_reported = trimmed;
    if (const auto fn = m_in.onBlurred)
        fn(trimmed);
    return true;
}

void TitleInput::applyEnabled()
{
    m_edit->setReadOnly(!m_in.enabled);
    m_edit->setFocusPolicy(m_in.enabled ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_in.enabled ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    m_edit->setCursor(m_in.enabled ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    // Losing the focus runs onFocusOut, so text typed before the field was disabled is still
    // reported.
    if (!m_in.enabled && m_edit->hasFocus())
        m_edit->clearFocus();
}

void TitleInput::applyScale()
{
    // No width gives 242, a positive width fixes both limits, and zero removes them so the layout
    // decides.
    const double w = m_in.width.value_or(title_input_detail::kDefaultWidth);
    if (w > 0) {
        setMinimumWidth(m_scale->px(w));
        setMaximumWidth(m_scale->px(w));
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    setFixedHeight(m_scale->px(title_input_detail::kHeight));
    const QColor placeholder = isFieldFocused() ? QColor(Qt::white) : QColor(0x8A, 0x8D, 0x96);
    m_edit->setPlaceholder(m_in.placeholder, title_input_detail::fieldStyle(placeholder));
    // The padding follows the scale even when the widget's size stays the same and Qt sends no
    // resize event, so the editor is placed by hand.
    resizeEvent(nullptr);
    update();
}

void TitleInput::resizeEvent(QResizeEvent*)
{
    const int pad = m_scale->px(title_input_detail::kPadding);
    m_edit->setGeometry(pad, 0, qMax(0, width() - 2 * pad), height());
}

void TitleInput::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // A press on the padding lands here rather than in the editor and is passed on as focus.
    if (m_in.enabled)
        m_edit->setFocus(Qt::MouseFocusReason);
}

bool TitleInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            onFocusIn();
        else if (event->type() == QEvent::FocusOut)
            onFocusOut();
    }
    return QWidget::eventFilter(watched, event);
}

void TitleInput::onFocusIn()
{
    if (const auto fn = m_in.onFocusGained)
        fn();
    applyScale();
}

void TitleInput::onFocusOut()
{
    const QString text = m_ctrl->text();
    const QString trimmed = text.trimmed();
    if (trimmed != text)
        m_ctrl->setText(trimmed);
    m_takeNextHostValue = false;
    m_reported = trimmed;
    if (const auto fn = m_in.onBlurred)
        fn(trimmed);
    applyScale();
}

void TitleInput::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath path;
    path.addRoundedRect(box, m_scale->pxF(6), m_scale->pxF(6));
    if (isOverLimit()) {
        // A title saved elsewhere that is longer than the field takes: outlined in red.
        p.save();
        p.setPen(QPen(QColor(0xFF, 0x5A, 0x5A), m_scale->pxF(1.5)));
        p.drawPath(path);
        p.restore();
    }
    if (!isFieldFocused()) {
        p.fillPath(path, QColor(255, 255, 255, 18));
        return;
    }
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(0x1E, 0x5E, 0xC8));
    fill.setColorAt(1, QColor(0x2F, 0x80, 0xED));
    p.fillPath(path, fill);
    // Inner shadow along the top and left edges.
    p.setClipPath(path);
    // Each shadow fades from alpha 90 to 0 over 4 units; the clip keeps both strips inside the
    // rounded corners.
    const double depth = m_scale->pxF(4);
    QLinearGradient top(box.topLeft(), box.topLeft() + QPointF(0, depth));
    top.setColorAt(0, QColor(0, 0, 0, 90));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), depth), top);
    QLinearGradient left(box.topLeft(), box.topLeft() + QPointF(depth, 0));
    left.setColorAt(0, QColor(0, 0, 0, 90));
    left.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(box.left(), box.top(), depth, box.height()), left);
}

} // namespace ferrolyn
