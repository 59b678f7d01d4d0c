#include "ui/desktop/onboarding/create_password_block.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace create_password_detail {

const QColor kMatch = QColor::fromRgba(0xFF32FF6C);
const QColor kMismatch = QColor::fromRgba(0xFFFF4D4F);

TextStyle fieldStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.letterSpacing = 0.6;
    return s;
}

} // namespace create_password_detail

std::vector<QColor> passwordDotColors(const QString& own, const QString& comparison, bool compare)
{
    std::vector<QColor> colors;
    colors.reserve(size_t(own.size()));
    for (qsizetype i = 0; i < own.size(); ++i) {
        if (!compare)
            colors.push_back(Qt::white);
        else if (i < comparison.size())
            colors.push_back(comparison[i] == own[i] ? create_password_detail::kMatch : create_password_detail::kMismatch);
        else
            colors.push_back(QColor(255, 255, 255, 0x80));
    }
    return colors;
}

PasswordBand::PasswordBand(bool confirm, QWidget* parent) : QWidget(parent), m_confirm(confirm)
{
    setObjectName(confirm ? QStringLiteral("pw-confirm-band") : QStringLiteral("pw-upper-band"));
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(confirm ? QStringLiteral("confirm-pw-editor") : QStringLiteral("pw-upper-editable"));
    m_editor->setAccessibleName(confirm ? QStringLiteral("Confirm password") : QStringLiteral("Password"));
    m_editor->setFrame(false);
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_scale = new ScaleBinding(this, [this] { applyLook(); });
    connect(m_editor, &QLineEdit::textChanged, this, [this] { update(); });
    connect(m_editor, &QLineEdit::cursorPositionChanged, this, [this] { update(); });
    applyLook();
}

void PasswordBand::setShown(bool shown)
{
    m_shown = shown;
    applyLook();
}

bool PasswordBand::dotsShown() const
{
    return !m_shown && !m_editor->text().isEmpty();
}

bool PasswordBand::eyeShown() const
{
    return m_editor->hasFocus() || !m_editor->text().isEmpty();
}

std::vector<QColor> PasswordBand::dotColors() const
{
    const bool compare = dotsShown() && !m_editor->hasFocus();
    return passwordDotColors(m_editor->text(), compare ? m_comparison : QString(), compare);
}

void PasswordBand::applyLook()
{
    m_editor->setFont(m_scale->font(create_password_detail::fieldStyle()));
    m_editor->setEchoMode(m_confirm && !m_shown ? QLineEdit::Password : QLineEdit::Normal);
    // Masked characters are drawn transparent; the band paints dots and the caret.
    const QColor text = m_shown ? QColor(Qt::white) : QColor(0, 0, 0, 0);
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; "
                                           "selection-background-color: rgba(255,255,255,40); }")
                                .arg(text.name(QColor::HexArgb)));
    m_editor->setGeometry(m_scale->px(16), 0, width() - m_scale->px(16 + 44), height());
    update();
}

void PasswordBand::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_editor->setGeometry(m_scale->px(16), 0, width() - m_scale->px(16 + 44), height());
}

QRect PasswordBand::eyeRect() const
{
    const int side = m_scale->px(44);
    return QRect(width() - side, (height() - side) / 2, side, side);
}

void PasswordBand::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_active) {
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_scale->pxF(8), m_scale->pxF(8));
        p.fillPath(box, QColor(255, 255, 255, 0x0D));
        p.setPen(QPen(QColor(255, 255, 255, 0x1A), 1));
        p.drawPath(box);
    }
    const QString text = m_editor->text();
    const QFontMetrics fm(m_editor->font());
    const int left = m_editor->x() + m_editor->textMargins().left() + 2;
    if (dotsShown()) {
        const QString layout = m_confirm ? QString(text.size(), QChar(0x2022)) : text;
        const std::vector<QColor> colors = dotColors();
        const double d = m_scale->pxF(8);
        const double cy = height() / 2.0;
        double x = left;
        p.setPen(Qt::NoPen);
        for (qsizetype i = 0; i < text.size() && i < layout.size(); ++i) {
            const double advance = fm.horizontalAdvance(layout[i]);
            p.setBrush(colors[size_t(i)]);
            p.drawEllipse(QPointF(x + advance / 2, cy), d / 2, d / 2);
            x += advance;
        }
    }
    if (m_editor->hasFocus() && !m_shown) {
        const int at = m_editor->cursorPosition();
        const QString before = m_confirm ? QString(at, QChar(0x2022)) : text.left(at);
        const int x = left + fm.horizontalAdvance(before);
        const int h = m_scale->px(18);
        p.fillRect(QRect(x, (height() - h) / 2, 1, h), Qt::white);
    }
    if (eyeShown()) {
        const QRect eye = eyeRect();
        const QPointF c = eye.center();
        const double w = m_scale->pxF(9), h = m_scale->pxF(5.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 0xB3), m_scale->pxF(1.4)));
        QPainterPath lid;
        lid.moveTo(c.x() - w, c.y());
        lid.quadTo(c.x(), c.y() - 2 * h, c.x() + w, c.y());
        lid.quadTo(c.x(), c.y() + 2 * h, c.x() - w, c.y());
        p.drawPath(lid);
        p.drawEllipse(c, m_scale->pxF(2.4), m_scale->pxF(2.4));
        if (!m_shown)
            p.drawLine(QPointF(c.x() - w, c.y() + h * 1.4), QPointF(c.x() + w, c.y() - h * 1.4));
    }
}

void PasswordBand::mousePressEvent(QMouseEvent* event)
{
    if (eyeShown() && eyeRect().contains(event->position().toPoint())) {
        setShown(!m_shown);
        return;
    }
    m_editor->setFocus(Qt::MouseFocusReason);
}

CreatePasswordBlock::CreatePasswordBlock(CreatePasswordController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("createPassword"));
    setAccessibleName(QStringLiteral("Create password"));
    m_password = new PasswordBand(false, this);
    m_confirm = new PasswordBand(true, this);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    for (PasswordBand* band : {m_password, m_confirm})
        band->editor()->installEventFilter(this);
    TextController* pw = controller->passwordController();
    TextController* confirm = controller->confirmController();
    m_password->editor()->setText(pw->text());
    m_confirm->editor()->setText(confirm->text());
    connect(m_password->editor(), &QLineEdit::textEdited, pw, [pw](const QString& t) { pw->setText(t); });
    connect(m_confirm->editor(), &QLineEdit::textEdited, confirm, [confirm](const QString& t) { confirm->setText(t); });
    connect(pw, &TextController::valueChanged, this, [this, pw] {
        if (m_password->editor()->text() != pw->text())
            m_password->editor()->setText(pw->text());
        sync();
    });
    connect(confirm, &TextController::valueChanged, this, [this, confirm] {
        if (m_confirm->editor()->text() != confirm->text())
            m_confirm->editor()->setText(confirm->text());
        sync();
    });
    relayout();
    sync();
}

bool CreatePasswordBlock::active() const
{
    return m_password->editor()->hasFocus() || m_confirm->editor()->hasFocus();
}

std::vector<std::pair<QString, bool>> CreatePasswordBlock::rules() const
{
    if (!m_controller)
        return {};
    return {{QStringLiteral("8 Characters Min"), m_controller->hasMinLength()},
            {QStringLiteral("1 Uppercase"), m_controller->hasUppercase()},
            {QStringLiteral("1 non-Letter"), m_controller->hasNonLetter()}};
}

void CreatePasswordBlock::relayout()
{
    setFixedSize(m_scale->px(365), m_scale->px(104));
    m_password->setGeometry(0, 0, width(), m_scale->px(40));
    m_confirm->setGeometry(0, m_scale->px(64), width(), m_scale->px(40));
    update();
}

void CreatePasswordBlock::sync()
{
    const bool isActive = active();
    m_password->setActive(isActive);
    m_confirm->setActive(isActive);
    m_password->setComparison(m_confirm->editor()->text());
    m_confirm->setComparison(m_password->editor()->text());
    update();
}

bool CreatePasswordBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        sync();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_password->editor())
                m_confirm->editor()->setFocus(Qt::TabFocusReason);
            else if (watched == m_confirm->editor())
                m_confirm->editor()->clearFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CreatePasswordBlock::paintEvent(QPaintEvent*)
{
    if (!active())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_scale->pxF(8), m_scale->pxF(8));
    p.fillPath(card, QColor(0x22, 0x23, 0x2C));
    p.setPen(QPen(QColor(255, 255, 255, 0x26), 1));
    p.drawPath(card);
    TextStyle s;
    s.pixelSize = 11;
    p.setFont(m_scale->font(s));
    int x = m_scale->px(16);
    const QRect band(0, m_scale->px(43), width(), m_scale->px(18));
    for (const auto& [label, met] : rules()) {
        p.setPen(met ? create_password_detail::kMatch : QColor(255, 255, 255, 0x80));
        const int w = QFontMetrics(p.font()).horizontalAdvance(label);
        p.drawText(QRect(x, band.y(), w + 2, band.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        x += w + m_scale->px(18);
    }
}

} // namespace ferrolyn
