#include "ui/desktop/common/change_password_form.h"

#include "features/onboarding/create_password_controller.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/blur.h"
#include "ui/shared/focus_handle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

const QColor kRed = QColor::fromRgba(0xFFFF4859);
const QColor kFormHint = QColor::fromRgba(0xFF616575);

TextStyle interStyle(double size, int weight = 400, QColor color = Qt::white, double lineHeight = 0)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    s.lineHeight = lineHeight;
    return s;
}

// An eye (open, or struck out) drawn in a square box.
void paintEye(QPainter& p, const QRectF& box, const QColor& color, bool struck)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double u = box.width() / 20;
    p.setPen(QPen(color, 1.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath eye;
    eye.moveTo(box.left() + 2 * u, box.center().y());
    eye.quadTo(box.center().x(), box.top() + 2 * u, box.right() - 2 * u, box.center().y());
    eye.quadTo(box.center().x(), box.bottom() - 2 * u, box.left() + 2 * u, box.center().y());
    p.drawPath(eye);
    p.drawEllipse(box.center(), 2.5 * u, 2.5 * u);
    if (struck)
        p.drawLine(box.topLeft() + QPointF(3 * u, 3 * u), box.bottomRight() - QPointF(3 * u, 3 * u));
    p.restore();
}

class ClickBox : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;
    ClickBox(Painter painter, std::function<void()> onClick, QWidget* parent = nullptr)
        : QWidget(parent), m_painter(std::move(painter)), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    bool enabledClick = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_painter)
            m_painter(p, rect());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (enabledClick && m_onClick)
            m_onClick();
    }

private:
    Painter m_painter;
    std::function<void()> m_onClick;
};

// Blurs a white/violet glow shape into an image of `size` (for the disabled button and the card glow).
QImage glow(const QSizeF& size, const QPainterPath& shape, const QColor& color, double sigma)
{
    QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, color);
    p.end();
    gaussianBlur(img, sigma);
    return img;
}

} // namespace

// ---- LegacyPasswordField ----

LegacyPasswordField::LegacyPasswordField(TextController* own, TextController* partner, FocusHandle* focus,
                                         const QString& hint, QWidget* parent)
    : QWidget(parent), m_own(own), m_partner(partner), m_focus(focus)
{
    setMouseTracking(true);
    m_edit = new KitLineEdit(own, this);
    m_edit->setTextStyle(interStyle(16));
    m_edit->setPlaceholder(hint, interStyle(16, 400, kFormHint));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setAccessibleName(hint);
    m_edit->setKeyHook([this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        if (m_onDone)
            m_onDone();
        return true;
    });
    m_focus->attach(m_edit);
    connect(m_focus, &FocusHandle::focusChanged, this, [this](bool has) {
        if (has)
            m_dots = false;
        else if (!m_own->text().isEmpty())
            m_dots = true;
        refresh();
    });
    connect(own, &TextController::valueChanged, this, [this] { refresh(); });
    connect(partner, &TextController::valueChanged, this, [this] { update(); });
    m_scale = new ScaleBinding(this, [this] { refresh(); });
    refresh();
}

std::vector<PasswordDot> LegacyPasswordField::dots() const
{
    return passwordDots(m_own->text(), m_partner->text());
}

QRect LegacyPasswordField::eyeRect() const
{
    if (m_own->text().isEmpty() || showingDots())
        return {};
    const QFontMetrics fm(m_edit->font());
    const QString shown = m_visible ? m_own->text() : QString(m_own->text().size(), QChar(0x2022));
    const int x = std::min(m_edit->x() + fm.horizontalAdvance(shown) + m_scale->px(8), width() - m_scale->px(15 + 20));
    return {x, (height() - m_scale->px(20)) / 2, m_scale->px(20), m_scale->px(20)};
}

QRect LegacyPasswordField::dotsRect() const
{
    return rect().adjusted(m_scale->px(24), 0, -m_scale->px(15), 0);
}

void LegacyPasswordField::refresh()
{
    setFixedHeight(m_scale->px(50));
    m_edit->setEchoMode(m_visible ? QLineEdit::Normal : QLineEdit::Password);
    m_edit->setGeometry(m_scale->px(24), 0, std::max(0, width() - m_scale->px(24 + 15 + 28)), height());
    m_edit->setVisible(!showingDots());
    update();
}

void LegacyPasswordField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0x0AFFFFFF));
    p.drawRoundedRect(QRectF(rect()), 12 * f, 12 * f);
    if (showingDots()) {
        double x = dotsRect().left();
        const double y = (height() - 7 * f) / 2;
        for (PasswordDot d : dots()) {
            const QColor c = d == PasswordDot::Match ? QColor::fromRgba(0xFFACFF24)
                : d == PasswordDot::Mismatch   ? kRed
                                               : QColor::fromRgba(0x80FFFFFF);
            p.setBrush(c);
            p.drawEllipse(QRectF(x, y, 7 * f, 7 * f));
            x += 10 * f;
        }
        return;
    }
    const QRect eye = eyeRect();
    if (!eye.isEmpty())
        paintEye(p, eye, kFormHint, !m_visible);
}

void LegacyPasswordField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh(); // the editor spans the new width
}

void LegacyPasswordField::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(eyeRect().contains(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void LegacyPasswordField::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    if (showingDots()) {
        m_dots = false;
        refresh();
        QPointer<FocusHandle> focus = m_focus;
        runAfterFrame(this, [focus] {
            if (focus)
                focus->requestFocus();
        });
        return;
    }
    if (eyeRect().contains(pos)) {
        m_visible = !m_visible; // the input keeps the focus
        refresh();
        return;
    }
    if (m_focus)
        m_focus->requestFocus();
}

// ---- LegacyPasswordFields ----

namespace {
// "next": the focus moves to the following focusable widget.
void moveFocusOn(QWidget* from)
{
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

class RequirementsRow : public QWidget {
public:
    RequirementsRow(LegacyPasswordFields* owner, double factor) : QWidget(owner), m_owner(owner), m_factor(factor) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double f = m_factor;
        const QRectF r = rect();
        p.fillRect(r, QColor::fromRgba(0xFF1B1C21));
        QLinearGradient g(r.bottomRight(), r.topLeft());
        g.setColorAt(0, QColor::fromRgba(0x54FFFFFF));
        g.setColorAt(1, QColor::fromRgba(0x001A1B20));
        p.setPen(QPen(QBrush(g), 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        const auto reqs = m_owner->requirements();
        p.setFont(scaledFont(interStyle(12, 300, Qt::white, 1.6), f));
        const QRectF inner = r.adjusted(20 * f, 0, -20 * f, 0);
        const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int i = 0; i < 3; ++i) {
            p.setPen(reqs[size_t(i)].second ? QColor::fromRgba(0xFF32FF6C) : QColor::fromRgba(0x80FFFFFF));
            p.drawText(inner, align[i] | Qt::AlignVCenter, reqs[size_t(i)].first);
        }
    }

private:
    LegacyPasswordFields* m_owner;
    double m_factor;
};
} // namespace

LegacyPasswordFields::LegacyPasswordFields(CreatePasswordController* controller, const QString& newHint,
                                           const QString& confirmHint, std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    m_new = new TextController(this);
    m_confirm = new TextController(this);
    m_newFocus = new FocusHandle(this);
    m_newFocus->setObjectName(QStringLiteral("forgot-password-new"));
    m_confirmFocus = new FocusHandle(this);
    m_confirmFocus->setObjectName(QStringLiteral("forgot-password-confirm"));
    m_scale = new ScaleBinding(this, [this] { update(); });

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_first = new LegacyPasswordField(m_new, m_confirm, m_newFocus, newHint, this);
    m_rules = new RequirementsRow(this, m_scale->factor());
    m_rules->setFixedHeight(m_scale->px(24));
    m_second = new LegacyPasswordField(m_confirm, m_new, m_confirmFocus, confirmHint, this);
    col->addWidget(m_first);
    col->addWidget(m_rules);
    col->addWidget(m_second);
    m_first->setOnDone([this] { m_confirmFocus->requestFocus(); });
    m_second->setOnDone([this, onSubmit] {
        if (onSubmit)
            onSubmit();
        else
            moveFocusOn(m_second->editor());
    });
    // Mirrored into the controller, never back.
    connect(m_new, &TextController::valueChanged, this, [this] {
        if (m_controller && m_controller->password() != m_new->text())
            m_controller->passwordController()->setText(m_new->text());
    });
    connect(m_confirm, &TextController::valueChanged, this, [this] {
        if (m_controller && m_controller->confirmPassword() != m_confirm->text())
            m_controller->confirmController()->setText(m_confirm->text());
    });
    if (m_controller)
        connect(m_controller, &CreatePasswordController::changed, m_rules, qOverload<>(&QWidget::update));
}

LegacyPasswordFields::~LegacyPasswordFields()
{
    m_newFocus->disconnect();
    m_confirmFocus->disconnect();
}

std::vector<std::pair<QString, bool>> LegacyPasswordFields::requirements() const
{
    const bool len = m_controller && m_controller->hasMinLength();
    const bool up = m_controller && m_controller->hasUppercase();
    const bool non = m_controller && m_controller->hasNonLetter();
    return {{QStringLiteral("8 Characters Min"), len}, {QStringLiteral("1 Uppercase"), up},
            {QStringLiteral("1 non-Letter"), non}};
}

void LegacyPasswordFields::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF r = rect();
    QPainterPath shape;
    shape.addRoundedRect(r, 13 * f, 13 * f);
    p.fillPath(shape, QColor::fromRgba(0xFF1B1C21));
    QLinearGradient g(r.bottomRight(), r.topLeft());
    g.setColorAt(0, QColor::fromRgba(0x54FFFFFF));
    g.setColorAt(1, QColor::fromRgba(0x541A1B20));
    p.setPen(QPen(QBrush(g), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 13 * f, 13 * f);
}

// ---- ChangePasswordForm ----

namespace {
void paintSubmitButton(QPainter& p, const QRect& rect, const QString& label, bool enabled, double f)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect;
    const double rad = 12 * f;
    if (enabled) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor::fromRgba(0xFF1C40E7));
        g.setColorAt(1, QColor::fromRgba(0xFF16B9FF));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(r, rad, rad);
    } else {
        QPainterPath box;
        box.addRoundedRect(r, rad, rad);
        p.fillPath(box, QColor(255, 255, 255, 26));
        p.save();
        p.setClipPath(box);
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, 70 * f, 70 * f));
        p.drawImage(QPointF(r.left() - 35 * f, r.top() - 35 * f), glow(QSizeF(140 * f, 140 * f),
                                                                       circle.translated(35 * f, 35 * f),
                                                                       QColor::fromRgba(0x809786FF), 20 * f));
        QPainterPath pill;
        pill.addRoundedRect(QRectF(35 * f, 35 * f, 119.29 * f, 50 * f), 25 * f, 25 * f);
        p.drawImage(QPointF(r.right() - 119.29 * f - 35 * f + 30 * f, r.bottom() - 50 * f - 35 * f + 20 * f),
                    glow(QSizeF(190 * f, 120 * f), pill, QColor::fromRgba(0x809786FF), 20 * f));
        p.restore();
    }
    TextStyle st;
    st.family = QStringLiteral("Syncopate");
    st.pixelSize = 18;
    st.weight = 700;
    st.letterSpacing = -0.72;
    p.setFont(scaledFont(st, f));
    p.setPen(enabled ? QColor(Qt::white) : QColor(255, 255, 255, 51));
    p.drawText(r, Qt::AlignCenter, label.toUpper());
}
} // namespace

ChangePasswordForm::ChangePasswordForm(ChangePasswordFormInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    m_scale = new ScaleBinding(this, [this] { rebuild(); });
    m_current = new TextController(this);
    m_currentFocus = new FocusHandle(this);
    m_password = new CreatePasswordController(this);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_eye = new ClickBox([this](QPainter& p, const QRect& r) { paintEye(p, r, kFormHint, !m_obscureCurrent); },
                         [this] {
                             m_obscureCurrent = !m_obscureCurrent;
                             rebuild();
                         });
    m_eye->setFixedSize(20, 20);
    FormInputOptions o;
    o.hint = QStringLiteral("Enter your current password");
    o.obscure = true;
    o.height = 50;
    o.radius = 12;
    o.padding = QMarginsF(24, 0, 15, 0);
    o.fontSize = 16;
    o.letterSpacing = 0.64;
    o.hintColor = kFormHint;
    o.trailing = m_eye;
    o.onChanged = [this](const QString& t) {
        if (m_in.onCurrentPasswordChanged)
            m_in.onCurrentPasswordChanged(t);
        rebuild();
    };
    m_currentField = new FormInputField(m_current, m_currentFocus, o, this);
    col->addWidget(m_currentField);
    m_currentError = new QLabel(this);
    m_currentError->setStyleSheet(QStringLiteral("color: #FF4859;"));
    col->addSpacing(4);
    col->addWidget(m_currentError);

    m_forgot = new ClickBox(
        [](QPainter& p, const QRect& r) {
            p.setFont(scaledFont(interStyle(12), 1));
            p.setPen(QColor::fromRgba(0xFFBFF0B2));
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Forgot Password?"));
        },
        [this] {
            if (m_in.onForgotPassword)
                m_in.onForgotPassword();
        },
        this);
    m_forgot->setFixedHeight(16);
    m_forgot->setAccessibleName(QStringLiteral("Forgot Password?"));
    m_forgotSpace = new QWidget(this);
    m_forgotSpace->setFixedHeight(8);
    col->addWidget(m_forgotSpace);
    col->addWidget(m_forgot);
    m_forgotGap = new QWidget(this);
    m_forgotGap->setFixedHeight(24);
    col->addWidget(m_forgotGap);

    m_fields = new LegacyPasswordFields(m_password, QStringLiteral("New Password"),
                                        QStringLiteral("Re-Enter New Password"), [this] { submit(); }, this);
    col->addWidget(m_fields);
    col->addSpacing(4);
    m_newError = new QLabel(this);
    m_newError->setStyleSheet(QStringLiteral("color: #FF4859;"));
    col->addWidget(m_newError);
    col->addSpacing(88);
    m_submit = new ClickBox(
        [this](QPainter& p, const QRect& r) { paintSubmitButton(p, r, m_in.submitLabel, isValid(), m_scale->factor()); },
        [this] { submit(); }, this);
    m_submit->setFixedHeight(50);
    col->addWidget(m_submit);
    col->addSpacing(81);

    connect(m_password, &CreatePasswordController::changed, this, [this] { rebuild(); });
    rebuild();
}

ChangePasswordForm::~ChangePasswordForm()
{
    m_password->disconnect(this);
    m_currentFocus->disconnect();
}

void ChangePasswordForm::setInputs(ChangePasswordFormInputs inputs)
{
    m_in = std::move(inputs);
    rebuild();
}

bool ChangePasswordForm::isValid() const
{
    return changePasswordFormValid({m_in.isSubmitting, m_in.showCurrentPasswordField, m_current->text(),
                                    m_password->isValid()});
}

void ChangePasswordForm::submit()
{
    if (!isValid())
        return;
    const QString current = changePasswordCurrentToSend(m_in.showCurrentPasswordField, m_current->text(),
                                                        m_in.lockedCurrentPassword);
    if (m_in.onSubmit)
        m_in.onSubmit(current, m_password->password(), m_password->confirmPassword());
}

void ChangePasswordForm::rebuild()
{
    m_currentField->setVisible(m_in.showCurrentPasswordField);
    m_currentField->setHasError(m_in.currentPasswordError.has_value());
    m_currentField->editor()->setEchoMode(m_obscureCurrent ? QLineEdit::Password : QLineEdit::Normal);
    m_currentError->setVisible(m_in.showCurrentPasswordField && m_in.currentPasswordError.has_value());
    m_currentError->setText(m_in.currentPasswordError.value_or(QString()));
    m_currentError->setFont(m_scale->font(interStyle(12, 400, kRed)));
    m_forgot->setVisible(m_in.showForgotPasswordLink);
    m_forgotSpace->setVisible(m_in.showForgotPasswordLink);
    m_newError->setVisible(m_in.newPasswordError.has_value());
    m_newError->setText(m_in.newPasswordError.value_or(QString()));
    m_newError->setFont(m_scale->font(interStyle(12, 400, kRed)));
    const bool valid = isValid();
    static_cast<ClickBox*>(m_submit)->enabledClick = valid;
    m_submit->setCursor(valid ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    m_submit->setEnabled(valid);
    m_submit->setAccessibleName(m_in.submitLabel.toUpper());
    m_eye->update();
    m_submit->update();
}

// ---- ChangePasswordDialogSurface ----

ChangePasswordDialogSurface::ChangePasswordDialogSurface(QWidget* content, std::function<void()> onClose,
                                                         QWidget* parent)
    : QWidget(parent)
{
    m_scale = new ScaleBinding(this, [this] {
        setFixedWidth(m_scale->px(560));
        update();
    });
    setFixedWidth(m_scale->px(560));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(m_scale->px(40), m_scale->px(24), m_scale->px(40), 0);
    content->setParent(this);
    col->addWidget(content);
    m_close = new ClickBox(
        [](QPainter& p, const QRect& r) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(255, 255, 255, 128), 1.6, Qt::SolidLine, Qt::RoundCap));
            const QRectF c = QRectF(r).adjusted(4, 4, -4, -4);
            p.drawLine(c.topLeft(), c.bottomRight());
            p.drawLine(c.topRight(), c.bottomLeft());
        },
        std::move(onClose), this);
    m_close->setFixedSize(m_scale->px(20), m_scale->px(20));
    m_close->setAccessibleName(QStringLiteral("Close"));
}

void ChangePasswordDialogSurface::paintEvent(QPaintEvent*)
{
    m_close->move(width() - m_scale->px(24) - m_close->width(), m_scale->px(24));
    m_close->raise();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 20 * f, 20 * f);
    p.setClipPath(card);
    p.fillPath(card, QColor::fromRgba(0xFF191A20));
    // Violet glow just above the top-left corner.
    QPainterPath circle;
    circle.addEllipse(QRectF(150 * f, 150 * f, 200 * f, 200 * f));
    p.drawImage(QPointF(-150 * f, -350 * f + 0), glow(QSizeF(500 * f, 500 * f), circle, QColor::fromRgba(0xFF9786FF), 50 * f));
    QRadialGradient g(QPointF(173.133 * f, -9.49244 * f), 147.05 * f);
    g.setColorAt(0, QColor::fromRgba(0x66FFFFFF));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(g), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 19.5 * f, 19.5 * f);
}

} // namespace ferrolyn
