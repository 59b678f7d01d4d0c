/*
 * Builds and runs the login screen: two input pills, error texts, a reset link, the login button
 * and a join link, laid out by hand on a card of fixed size. Edits and focus changes set a little
 * state, which refresh() turns into pill looks, button state and eye visibility, while relayout()
 * computes the positions from the scale. The password input holds the text and caret but shows no
 * glyphs; an overlay reads that text at each paint and draws dots or characters. Submitting,
 * joining and resetting are callbacks from the owner, which shows a failure through
 * setErrorMessage() and setCredentialError().
 */
#include "ui/desktop/login/login_dialog.h"

#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "ui/desktop/common/auth_surface_card.h"
#include "ui/desktop/primitives/inner_shadow.h"
#include "ui/responsive/ui_scale.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

namespace ferrolyn {

namespace {

const QColor kErrorText(0xFF, 0x6B, 0x6B);
const QColor kPlaceholder(0x71, 0x73, 0x7F);

TextStyle inter(double size, int weight = 400, QColor color = Qt::white)
{
    TextStyle s;
    s.family = QStringLiteral("Inter");
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    return s;
}

TextStyle syncopate(double size, double spacing = 0, QColor color = Qt::white)
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = size;
    s.weight = 700;
    s.letterSpacing = spacing;
    s.color = color;
    return s;
}

// Both roles are set because a label takes its colour from WindowText and a line edit from Text.
void setTextColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

// Removes every white-space character, typed or pasted.
class NoWhitespaceValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Edits the input in place and accepts whatever is left, so typing is never refused. The
    // cursor moves back by the number of blanks that stood before it: "a b c" with the cursor at 4
    // becomes "abc" with the cursor at 2.
    State validate(QString& input, int& pos) const override
    {
        static const QRegularExpression blank(QStringLiteral("\\s"));
        const int before = int(input.left(pos).count(blank));
        input.remove(blank);
        pos = std::max(0, pos - before);
        return Acceptable;
    }
};

} // namespace

bool isLoginEmail(const QString& email)
{
    // Checked by hand: the first regular expression a process runs brings in
    // about 0.4 MiB of PCRE2's compiler, which the idle login screen would
    // otherwise pay for this check alone. "\s" is ASCII white space
    // (vertical tab included), "$" also passes before one final line feed, and
    // text that is not valid UTF-16 never matches.
    QStringView text(email);
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (!text.isValidUtf16())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || (u >= u'\t' && u <= u'\r'))
            return false;
    }
    // Position 0 is refused along with "not found", because the part before the '@' may not be
    // empty.
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0)
        return false;
    const QStringView domain = text.mid(at + 1);
    if (domain.contains(u'@'))
        return false;
    // A '.' with at least one character on either side.
    const qsizetype dot = domain.indexOf(u'.', 1);
    return dot > 0 && dot < domain.size() - 1;
}

// The email is trimmed before the check, as submit() trims it before sending. The password is
// counted as typed, spaces included, in UTF-16 units.
bool canSubmitLogin(const QString& email, const QString& password)
{
    return isLoginEmail(email.trimmed()) && password.size() >= 6;
}

namespace login_detail {

// The pill behind an input: plain, focused or in error.
class PillFrame final : public QWidget {
public:
    explicit PillFrame(QWidget* parent) : QWidget(parent) { setCursor(Qt::IBeamCursor); }
    void setInput(QWidget* input) { m_input = input; }
    void setLook(bool focused, bool error)
    {
        // Called on every refresh, so an unchanged look must not cause a repaint.
        if (focused == m_focused && error == m_error)
            return;
        m_focused = focused;
        m_error = error;
        update();
    }
    bool errorLook() const { return m_error; }

protected:
    // The input does not cover the whole pill; a click on the margin beside it still puts the
    // caret into it.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_input)
            m_input->setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    void paintEvent(QPaintEvent*) override
    {
        const double f = UiScale::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        // Error is tested first, so a focused pill in error keeps the error look. Radii and
        // shadows are given at scale 1 and multiplied by the factor.
        if (m_error) {
            QPainterPath path;
            path.addRoundedRect(box, 12 * f, 12 * f);
            p.fillPath(path, QColor(0xFF, 0x48, 0x59));
            paintInnerShadow(p, box, InnerShadowSpec{{-2.2, -2.2}, 1.45, 0, Qt::black, 12}.scaled(f));
            paintInnerShadow(p, box, InnerShadowSpec{{2.2, 0}, 1.45, 0, Qt::black, 12}.scaled(f));
        } else if (m_focused) {
            QPainterPath path;
            path.addRoundedRect(box, 13.26 * f, 13.26 * f);
            p.fillPath(path, QColor(0x23, 0x24, 0x2A, 0x33));
            paintInnerShadow(p, box, InnerShadowSpec{{3, 3}, 3.7, 0, Qt::black, 13.26}.scaled(f));
        } else {
            QPainterPath path;
            path.addRoundedRect(box, 12 * f, 12 * f);
            p.fillPath(path, QColor(0xFF, 0xFF, 0xFF, 0x0F));
        }
    }

private:
    QPointer<QWidget> m_input;
    bool m_focused = false;
    bool m_error = false;
};

// What the user sees of the password: the input's own glyphs are transparent.
class PasswordOverlay final : public QWidget {
public:
    explicit PasswordOverlay(QWidget* parent) : QWidget(parent)
    {
        // The overlay lies over the input, so mouse events have to pass through it for clicks to
        // place the caret and select.
        setObjectName(QStringLiteral("passwordOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A line edit without a frame starts its text this far in: the overlay
    // draws from the same place, so the input's caret sits after the last glyph.
    static constexpr int kLineEditTextInset = 2;
    std::function<QString()> text;
    std::function<bool()> obscured;
    std::function<bool()> revealLast;

    // With the last character revealed, "secret" gives five dots and a "t"; fully masked it gives
    // six dots. The empty check must come first, because back() and the length minus one need at
    // least one character.
    static QString dotted(const QString& password, bool revealLast)
    {
        if (password.isEmpty())
            return QString();
        QString out(password.size() - (revealLast ? 1 : 0), QChar(0x2022));
        if (revealLast)
            out += password.back();
        return out;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QString value = text ? text() : QString();
        p.setClipRect(rect());
        const QRect area = rect().adjusted(kLineEditTextInset, 0, 0, 0);
        // The placeholder is drawn here, whether the password is obscured or not, since the
        // input's own text is transparent.
        if (value.isEmpty()) {
            p.setFont(UiScale::find(this) ? UiScale::find(this)->font(inter(16)) : font());
            p.setPen(kPlaceholder);
            p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Password"));
            return;
        }
        UiScale* scale = UiScale::find(this);
        if (!obscured || !obscured()) {
            p.setFont(scale ? scale->font(inter(16)) : font());
            p.setPen(Qt::white);
            p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, value);
            return;
        }
        const bool fresh = revealLast && revealLast();
        // The same content as dotted(), but drawn in two pieces, because the revealed character
        // has a smaller font: the dots at 19, then the character at 14, starting where the
        // measured dots end.
        const QString dots(value.size() - (fresh ? 1 : 0), QChar(0x2022));
        const QFont dotFont = scale ? scale->font(inter(19)) : font();
        p.setFont(dotFont);
        p.setPen(Qt::white);
        p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, dots);
        if (fresh) {
            const int x = QFontMetrics(dotFont).horizontalAdvance(dots);
            p.setFont(scale ? scale->font(inter(14)) : font());
            p.drawText(area.adjusted(x, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString(value.back()));
        }
    }
};

// The eye beside the password: crossed out while obscured.
class EyeToggle final : public QWidget {
public:
    explicit EyeToggle(QWidget* parent) : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("passwordEyeToggle"));
    }
    std::function<void()> onToggle;
    void setObscured(bool obscured)
    {
        m_obscured = obscured;
        setAccessibleName(obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onToggle)
            onToggle();
        // Accepting every button stops the press from reaching the pill underneath, which would
        // move the focus to the input.
        event->accept();
    }
    void paintEvent(QPaintEvent*) override
    {
        const double f = UiScale::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour(0x61, 0x65, 0x75);
        p.setPen(QPen(colour, 1.6 * f));
        const double s = 20 * f;
        const QRectF icon(rect().center().x() - s / 2, rect().center().y() - s / 2, s, s);
        QPainterPath eye;
        eye.moveTo(icon.left(), icon.center().y());
        // A quadratic curve reaches only halfway to its control point, so in the 20-unit box the
        // lids rise and fall 5 units from the centre. That leaves an eye 10 high around a pupil of
        // radius 3.
        eye.quadTo(icon.center().x(), icon.top(), icon.right(), icon.center().y());
        eye.quadTo(icon.center().x(), icon.bottom(), icon.left(), icon.center().y());
        p.drawPath(eye);
        p.drawEllipse(icon.center(), 3 * f, 3 * f);
        if (m_obscured)
            p.drawLine(icon.topLeft() + QPointF(2 * f, 2 * f), icon.bottomRight() - QPointF(2 * f, 2 * f));
    }

private:
    bool m_obscured = true;
};

class LoginButton final : public QWidget {
public:
    explicit LoginButton(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("loginButton"));
        setAccessibleName(QStringLiteral("Login"));
        setAttribute(Qt::WA_Hover);
    }
    std::function<void()> onTap;
    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Forgets a press begun before the change, so its release cannot trigger a tap once the
        // button becomes active again.
        m_pressed = false;
        update();
    }
    bool active() const { return m_active; }

protected:
    bool event(QEvent* e) override
    {
        // The paint reads underMouse(), so entering and leaving need a repaint of their own.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_active && e->button() == Qt::LeftButton) {
            m_pressed = true;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The flag is cleared whatever happens next. A tap needs the press and the release both on
        // an active button, so dragging off before letting go cancels it.
        const bool wasPressed = std::exchange(m_pressed, false);
        update();
        if (m_active && wasPressed && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        const double f = UiScale::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12 * f, 12 * f);
        UiScale* scale = UiScale::find(this);
        if (m_active) {
            // The opacity stays in force for the label drawn below, so gradient and text fade
            // together.
            p.setOpacity(m_pressed ? 0.85 : (underMouse() ? 0.95 : 1.0));
            const QRectF r = rect();
            // The gradient is nearly vertical with a slight tilt: on a button of 480 by 50 it runs
            // from 52.8 left and 24.5 above the centre to the same distance on the other side.
            QLinearGradient g(r.center() + QPointF(-0.22 * r.width() / 2, -0.98 * r.height() / 2),
                              r.center() + QPointF(0.22 * r.width() / 2, 0.98 * r.height() / 2));
            g.setColorAt(0, QColor(0x1C, 0x40, 0xE7));
            g.setColorAt(1, QColor(0x16, 0xB9, 0xFF));
            p.fillPath(path, g);
        } else {
            p.fillPath(path, QColor(255, 255, 255, 26));
        }
        p.setFont(scale ? scale->font(syncopate(20, -0.8)) : font());
        p.setPen(m_active ? QColor(Qt::white) : QColor(255, 255, 255, 0x33));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("LOGIN"));
    }

private:
    bool m_active = false;
    bool m_pressed = false;
};

class TextLink final : public QLabel {
public:
    TextLink(const QString& name, QWidget* parent) : QLabel(parent)
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    std::function<void()> onTap;
    QColor normal = Qt::white;
    std::optional<QColor> hover;

protected:
    bool event(QEvent* e) override
    {
        // Without a hover colour the link keeps its normal one.
        if (hover && (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave))
            setTextColor(this, e->type() == QEvent::HoverEnter ? *hover : normal);
        return QLabel::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Acts on release inside the link, so moving away before letting go cancels the tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
};

} // namespace login_detail

using namespace login_detail;

// Holds the pending call that masks the last typed character; there is one at most, as
// onPasswordChanged() cancels the old call before scheduling another.
struct LoginDialog::RevealTimer {
    TimerHandle handle;
};

// A null scheduler means the system one. The widgets are created before the scale binding because
// its callback, relayout(), touches nearly all of them.
LoginDialog::LoginDialog(QString clientName, Scheduler* scheduler, QWidget* parent)
    : QWidget(parent), m_clientName(std::move(clientName)),
      m_scheduler(scheduler ? scheduler : &Scheduler::system()), m_revealTimer(std::make_unique<RevealTimer>())
{
    setObjectName(QStringLiteral("loginDialog"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("login-root"));
    m_content->setFocusPolicy(Qt::NoFocus);
    m_card = new AuthSurfaceCard(m_content, 560, 563, this);

    m_wordmark = new QLabel(m_content);
    m_wordmark->setObjectName(QStringLiteral("loginWordmark"));
    m_wordmark->setAlignment(Qt::AlignCenter);
    setTextColor(m_wordmark, Qt::white);

    m_emailPill = new PillFrame(m_content);
    m_email = new QLineEdit(m_emailPill);
    m_email->setObjectName(QStringLiteral("login-email"));
    m_email->setFrame(false);
    m_email->setPlaceholderText(QStringLiteral("Login Email"));
    m_email->setValidator(new NoWhitespaceValidator(m_email));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    m_emailPill->setInput(m_email);
    QPalette emailPalette = m_email->palette();
    emailPalette.setColor(QPalette::PlaceholderText, kPlaceholder);
    m_email->setPalette(emailPalette);

    m_emailErrorLabel = new QLabel(m_content);
    m_emailErrorLabel->setObjectName(QStringLiteral("emailError"));
    setTextColor(m_emailErrorLabel, kErrorText);
    m_emailErrorLabel->hide();

    m_passwordPill = new PillFrame(m_content);
    m_password = new QLineEdit(m_passwordPill);
    m_password->setObjectName(QStringLiteral("login-password"));
    m_password->setFrame(false);
    // The echo mode stays Password even when the eye reveals the text; only the overlay switches,
    // so the real input never draws the characters itself.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // The overlay draws the text; the input's own glyphs stay invisible.
    m_password->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: transparent; selection-color: transparent;"
                       " lineedit-password-character: 8226; }"));
    m_passwordPill->setInput(m_password);
    // Created after the input and in the same pill, so it is stacked above it; the eye comes after
    // both.
    m_overlay = new PasswordOverlay(m_passwordPill);
    m_overlay->text = [this] { return m_password->text(); };
    m_overlay->obscured = [this] { return m_obscured; };
    m_overlay->revealLast = [this] { return m_revealLast; };
    m_eye = new EyeToggle(m_passwordPill);
    m_eye->setObscured(true);
    // The font has to change with the flag, since dots and clear text have different sizes; see
    // applyPasswordLook().
    m_eye->onToggle = [this] {
        m_obscured = !m_obscured;
        m_eye->setObscured(m_obscured);
        applyPasswordLook();
        m_overlay->update();
    };

    m_loginError = new QLabel(m_content);
    m_loginError->setObjectName(QStringLiteral("loginError"));
    m_loginError->setWordWrap(true);
    m_loginError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColor(m_loginError, kErrorText);
    m_loginError->hide();

    m_reset = new TextLink(QStringLiteral("resetPasswordLink"), m_content);
    m_reset->setText(QStringLiteral("Reset Password"));
    m_reset->setAccessibleName(QStringLiteral("Reset Password"));
    m_reset->normal = QColor(0xBF, 0xF0, 0xB2);
    setTextColor(m_reset, m_reset->normal);
    m_reset->onTap = [this] {
        if (m_forgot)
            m_forgot();
    };

    m_button = new LoginButton(m_content);
    m_button->onTap = [this] { submit(); };

    m_joinLink = new TextLink(QStringLiteral("joinLink"), m_content);
    m_joinLink->normal = QColor(0x8C, 0x8B, 0x99);
    m_joinLink->hover = QColor(0x1F, 0xBB, 0xFF);
    setTextColor(m_joinLink, m_joinLink->normal);
    m_joinLink->onTap = [this] {
        if (m_join)
            m_join();
    };

    setTabOrder(m_email, m_password);
    m_email->installEventFilter(this);
    m_password->installEventFilter(this);

    // An error message goes away with the first edit and is judged again only when the field loses
    // focus, so nobody is corrected while still typing.
    connect(m_email, &QLineEdit::textChanged, this, [this] {
        setEmailError(std::nullopt);
        refresh();
    });
    connect(m_password, &QLineEdit::textChanged, this, [this](const QString& text) { onPasswordChanged(text); });
    connect(m_email, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { submit(); });

    m_scale = new ScaleBinding(this, [this] { relayout(); });
    setClientName(m_clientName);
    relayout();
    refresh();
    m_email->setFocus(Qt::OtherFocusReason);
    // Asks for the focus again on the next pass of the event loop, after the code that is creating
    // the dialog has had its turn. Bound to this dialog, the call is dropped if the dialog is gone
    // by then.
    QTimer::singleShot(0, this, [this] { m_email->setFocus(Qt::OtherFocusReason); });
}

LoginDialog::~LoginDialog()
{
    m_revealTimer->handle.cancel();
}

void LoginDialog::setSubmitAction(std::optional<SubmitAction> action)
{
    m_submit = std::move(action);
}

void LoginDialog::setJoinAction(std::function<void()> action)
{
    m_join = std::move(action);
}

void LoginDialog::setForgotPasswordAction(std::function<void()> action)
{
    m_forgot = std::move(action);
}

// An empty message counts as none, so it neither shows the label nor moves the reset link. A real
// change needs a relayout, because the link makes room for the text.
void LoginDialog::setErrorMessage(const std::optional<QString>& message)
{
    const std::optional<QString> shown = message && !message->isEmpty() ? message : std::nullopt;
    if (shown == m_errorMessage)
        return;
    m_errorMessage = shown;
    m_loginError->setText(shown.value_or(QString()));
    m_loginError->setVisible(shown.has_value());
    relayout();
}

// Stays set until the caller passes false; editing the password does not clear it.
void LoginDialog::setCredentialError(bool error)
{
    m_credentialError = error;
    refresh();
}

void LoginDialog::setClientName(const QString& name)
{
    m_clientName = name;
    m_wordmark->setText(name.toUpper());
    m_wordmark->setAccessibleName(name.toUpper());
    m_joinLink->setText(QStringLiteral("JOIN ") + name.toUpper());
    m_joinLink->setAccessibleName(QStringLiteral("Join ") + name);
    relayout();
}

bool LoginDialog::canSubmit() const
{
    return canSubmitLogin(m_email->text(), m_password->text());
}

QString LoginDialog::displayedPassword() const
{
    const QString text = m_password->text();
    return m_obscured ? PasswordOverlay::dotted(text, m_revealLast) : text;
}

bool LoginDialog::emailPillInError() const
{
    return m_emailPill->errorLook();
}

bool LoginDialog::passwordPillInError() const
{
    return m_passwordPill->errorLook();
}

QSize LoginDialog::sizeHint() const
{
    return m_card->sizeHint();
}

void LoginDialog::submit()
{
    // Checked again here because Return in the password field leads here without asking whether
    // the button is active. The action may be absent or an empty function, and both mean do
    // nothing.
    if (!canSubmit() || !m_submit || !*m_submit)
        return;
    (*m_submit)(LoginSubmission{m_email->text().trimmed(), m_password->text()});
}

// Recomputes the looks from the current texts, focus and errors, so calling it once too often does
// no harm; call it after changing any of these.
void LoginDialog::refresh()
{
    m_button->setActive(canSubmit());
    m_emailPill->setLook(m_email->hasFocus(), m_emailError.has_value());
    m_passwordPill->setLook(m_password->hasFocus(), m_credentialError);
    m_eye->setVisible(!m_password->text().isEmpty());
    m_overlay->update();
}

void LoginDialog::setEmailError(std::optional<QString> error)
{
    // Returning on an unchanged error spares a full relayout for each keystroke. When the error
    // does change, the password pill moves, so a new text alone would not be enough.
    if (error == m_emailError)
        return;
    m_emailError = std::move(error);
    m_emailErrorLabel->setText(m_emailError.value_or(QString()));
    m_emailErrorLabel->setVisible(m_emailError.has_value());
    relayout();
    refresh();
}

void LoginDialog::onPasswordChanged(const QString& text)
{
    // The earlier call must go first, or it would mask the new character too soon.
    m_revealTimer->handle.cancel();
    // Only growth reveals a character: going from 3 to 4 shows three dots and the new character
    // until the delayed call runs. Deleting, or replacing with the same length, masks everything
    // at once. A paste reveals just the last character of the whole text.
    if (text.size() > m_previousPasswordLength) {
        m_revealLast = true;
        QPointer<LoginDialog> self(this);
        m_revealTimer->handle = m_scheduler->callLater(1000, [self] {
            if (!self)
                return;
            self->m_revealLast = false;
            self->m_overlay->update();
        });
    } else {
        m_revealLast = false;
    }
    m_previousPasswordLength = text.size();
    refresh();
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_email || watched == m_password) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                if (watched == m_email)
                    m_password->setFocus(Qt::TabFocusReason);
                else
                    submit();
                // Consuming the key keeps the line edit from emitting returnPressed as well, which
                // would submit a second time.
                return true;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            if (watched == m_email && event->type() == QEvent::FocusOut) {
                const QString trimmed = m_email->text().trimmed();
                // An empty email is not reported as wrong, so tabbing through the field shows
                // nothing, while "joe@host" is refused for lack of a dot. The button stays
                // inactive in both cases.
                if (trimmed.isEmpty() || isLoginEmail(trimmed))
                    setEmailError(std::nullopt);
                else
                    setEmailError(QStringLiteral("Invalid email address"));
            }
            // Qt moves the focus before sending these events, so hasFocus() in refresh() already
            // gives the new state.
            refresh();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs on each toggle and each relayout, since both the obscured flag and the scale decide the
// font.
void LoginDialog::applyPasswordLook()
{
    // The input lays its (invisible) glyphs out in the overlay's dot font, so
    // its caret follows the dots drawn over it.
    if (m_scale)
        m_password->setFont(m_scale->font(inter(m_obscured ? 19 : 16)));
}

void LoginDialog::relayout()
{
    // The setters call this too, so it has to do nothing until the scale binding exists.
    if (!m_scale)
        return;
    auto px = [this](double units) { return m_scale->px(units); };
    m_wordmark->setFont(m_scale->font(syncopate(28, -1.12)));
    m_email->setFont(m_scale->font(inter(16)));
    applyPasswordLook();
    m_emailErrorLabel->setFont(m_scale->font(inter(14, 500)));
    m_loginError->setFont(m_scale->font(inter(14, 500)));
    m_reset->setFont(m_scale->font(inter(14, 500)));
    m_joinLink->setFont(m_scale->font(syncopate(16)));

    const int cardWidth = px(560);
    m_wordmark->setGeometry(0, px(80), cardWidth, m_wordmark->sizeHint().height());

    int y = px(148);
    m_emailPill->setGeometry(px(40), y, px(480), px(50));
    y += px(50);
    // At scale 1 the email pill ends at 198. Without an error the password pill starts at 222;
    // with an error label 17 high it starts at 198 + 6 + 17 + 10 = 231. Everything from the login
    // error down has a fixed position, so this shift must stay small enough for the pill to end
    // above 288.
    if (m_emailError) {
        y += px(6);
        const int h = m_emailErrorLabel->sizeHint().height();
        m_emailErrorLabel->setGeometry(px(40), y, px(480), h);
        y += h + px(10);
    } else {
        y += px(24);
    }
    m_passwordPill->setGeometry(px(40), y, px(480), px(50));

    const int inset = px(24);
    m_email->setGeometry(inset, 0, px(480) - inset * 2, px(50));
    const int eye = px(44);
    // At scale 1 this is 480 - 24 - 20 - 44 - 6 = 386. The overlay takes exactly the same
    // rectangle, which its dots need to line up with the caret.
    const int textWidth = px(480) - inset - px(20) - eye - px(6);
    m_password->setGeometry(inset, 0, textWidth, px(50));
    m_overlay->setGeometry(m_password->geometry());
    // The 44-unit click area starts at 24 + 386 + 20 - 12 = 418 and ends at 462; the 20-unit icon
    // is centred in it.
    m_eye->setGeometry(inset + textWidth + px(20) - px(12), (px(50) - eye) / 2, eye, eye);

    m_loginError->setGeometry(px(40), px(288), px(480), m_loginError->heightForWidth(px(480)));
    // With a message the link drops by 30, from 288 to 318, to leave the first position to the
    // error text; the button at 352 does not move.
    const int resetTop = m_errorMessage ? px(318) : px(288);
    m_reset->setGeometry(px(40), resetTop, m_reset->sizeHint().width(), m_reset->sizeHint().height());
    m_button->setGeometry(px(40), px(352), px(480), px(50));
    const QSize join = m_joinLink->sizeHint();
    m_joinLink->setGeometry((cardWidth - join.width()) / 2, px(490), join.width(), join.height());

    m_card->move(0, 0);
    setFixedSize(m_card->sizeHint());
    update();
}

} // namespace ferrolyn
