/*
 * Runs the password reset as three steps on one page: email, code and new password.
 * ForgotPasswordScreen listens to forgotPasswordProvider; apply builds a new step widget when the
 * step changes and otherwise gives fresh inputs to the one on show. The step views check their own
 * text, gate their button and report through callbacks in those inputs, which call the notifier
 * and so lead to new states. A callback can therefore replace the inputs it came from, so each is
 * copied before it runs. Cancelling and completing both end in leaveForLogin.
 */
#include "ui/desktop/forgot_password/forgot_password_screen.h"

#include "ui/desktop/chrome/header_client_logo.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/network/models/api_exception.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/forgot_password_notifier.h"
#include "features/onboarding/create_password_controller.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/common/centred_scroll_page.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/forgot_password/forgot_password_parts.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/focus_handle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

using namespace forgot_password_detail;

namespace {

const QColor kErrorRed = QColor::fromRgba(0xFFFF4859);

// Covers the main and the keypad Enter key. Auto-repeat is left out, so holding the key down
// submits once.
bool isEnterDown(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat();
}

// The step's parts at fixed places in the card: 40 from its sides, below the wordmark.
QVBoxLayout* stepColumn(QWidget* step)
{
    auto* column = new QVBoxLayout(step);
    // Unscaled starting values; each step's constructor calls rescaleColumn before the step is
    // shown.
    column->setContentsMargins(40, 140, 40, 40);
    column->setSpacing(0);
    return column;
}

// CardFrame places the wordmark at a scaled 80 from the top, so the 140 top margin has to scale
// with it to stay below.
void rescaleColumn(QWidget* step, ScaleBinding* scale)
{
    if (auto* column = qobject_cast<QVBoxLayout*>(step->layout()))
        column->setContentsMargins(scale->px(40), scale->px(140), scale->px(40), scale->px(40));
}

QLabel* errorLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("stepError"));
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kErrorRed);
    label->setPalette(p);
    return label;
}

void focusAfterFirstFrame(QWidget* step, FocusHandle* focus)
{
    // The step is built without a parent and cannot take focus until CardFrame shows it, hence the
    // wait for a frame. The handle belongs to the step and may be gone by then, which the QPointer
    // detects.
    QPointer<FocusHandle> handle(focus);
    runAfterFrame(step, [handle] {
        if (handle && handle->canRequestFocus())
            handle->requestFocus();
    });
}

// Runs one step of the flow; a failed code request already shows on its step.
void runFlowStep(const QString& label, ProviderContainer* container,
                 std::function<QCoro::Task<void>(ForgotPasswordNotifier&)> step)
{
    // The container is held by plain pointer, so it has to outlive the running step; the screen
    // itself is not captured.
    launch(label, [container, step]() -> QCoro::Task<void> {
        // Only ApiException ends here. Any other exception leaves the coroutine and goes to
        // launch.
        try {
            co_await step(container->read(forgotPasswordProvider.key()));
        } catch (const ApiException&) {
        }
    });
}

// Keeps ASCII digits only.
bool isCodeDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, such as Arabic-Indic ones.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// ---- EmailStepView ----

EmailStepView::EmailStepView(EmailStepInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("forgot-password-email"));
    m_text = new TextController(this);
    m_focus = new FocusHandle(this);
    m_focus->setObjectName(QStringLiteral("forgot-password-email"));
    auto* column = stepColumn(this);
    // The client name goes into the text once, here; refresh does not rewrite it.
    m_help = new HelpBlock(
        QStringLiteral("Enter your email in the cell on the below and press \"Submit\". Shortly after submitting, you "
                       "will receive an email from %1. That email will contain a one-time-code that you will use to "
                       "create a new password.")
            .arg(m_in.clientName),
        1.25, 0.36, this);
    FormInputOptions options;
    options.hint = QStringLiteral("Enter Your Email");
    options.keyboardType = KeyboardKind::Email;
    options.semanticsLabel = QStringLiteral("Email");
    options.height = 50;
    options.onChanged = [this](const QString&) {
        // The button follows the new text first; onEdited may then bring new inputs, and setInputs
        // refreshes again.
        refresh();
        const auto call = m_in.onEdited; // the inputs may be replaced during the call
        if (call)
            call();
    };
    options.onSubmitted = [this](const QString&) { submit(); };
    m_field = new FormInputField(m_text, m_focus, options, this);
    m_field->setObjectName(QStringLiteral("emailField"));
    m_error = errorLabel(this);
    // Nothing calls setActive on this link, so the user can still cancel while a request is
    // running.
    m_cancel = new LinkButton(QStringLiteral("Cancel Reset"), false, this);
    m_cancel->setObjectName(QStringLiteral("cancelResetLink"));
    m_cancel->setAction([this] {
        const auto call = m_in.onCancel; // the inputs may be replaced during the call
        if (call)
            call();
    });
    m_button = new PrimaryButton(QStringLiteral("Submit"), true, this);
    m_button->setObjectName(QStringLiteral("submitButton"));
    m_button->setAction([this] { submit(); });

    column->addWidget(m_help);
    column->addSpacing(24);
    column->addWidget(m_field);
    column->addSpacing(8);
    auto* row = new QHBoxLayout;
    // The error takes the spare width and wraps there, while the cancel link keeps to the right.
    row->addWidget(m_error, 1, Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_cancel, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(row);
    // The stretch pushes the button down to the card's bottom margin, whatever the height of the
    // help and error text.
    column->addStretch(1);
    column->addWidget(m_button);

    m_scale = new ScaleBinding(this, [this] {
        rescaleColumn(this, m_scale);
        refresh();
    });
    // The first scaling is done by hand. refresh() uses m_scale, the field, the error label and
    // the button, so it can run only once all of them exist.
    rescaleColumn(this, m_scale);
    refresh();
    focusAfterFirstFrame(this, m_focus);
}

void EmailStepView::setInputs(EmailStepInputs inputs)
{
    // Replaces the old callbacks, which may be the very ones now running; that is why the callers
    // copy them first. The typed text lives in m_text and is kept.
    m_in = std::move(inputs);
    refresh();
}

bool EmailStepView::canSubmit() const
{
    // Spaces around the address are dropped here and again in submit(), so the address checked is
    // the address sent.
    return !m_in.busy && isForgotPasswordEmail(m_text->text().trimmed());
}

QWidget* EmailStepView::submitButton() const { return m_button; }
QWidget* EmailStepView::cancelLink() const { return m_cancel; }
// isVisibleTo asks whether the label would show if this view did, so the result is right even
// while the view is off screen.
QString EmailStepView::errorText() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }
QString EmailStepView::helpText() const { return m_help->text(); }

void EmailStepView::submit()
{
    const auto call = m_in.onSubmit; // the inputs may be replaced during the call
    // Enter reaches this without passing the button's enabled state, so the check is repeated
    // here.
    if (canSubmit() && call)
        call(m_text->text().trimmed());
}

void EmailStepView::refresh()
{
    // The optional decides, not the text: an empty string that is present still marks the field
    // and shows the label. Without a value the hidden label takes no room in the row.
    m_field->setHasError(m_in.errorText.has_value());
    m_error->setText(m_in.errorText.value_or(QString()));
    m_error->setVisible(m_in.errorText.has_value());
    m_error->setFont(m_scale->font(interText(13)));
    m_button->setActive(canSubmit());
}

void EmailStepView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isEnterDown(event))
            submit();
        // Accepted for repeats too, so a held Enter does not travel on to the parent widgets.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- OtpStepView ----

OtpStepView::OtpStepView(OtpStepInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("forgot-password-otp"));
    m_text = new TextController(this);
    m_focus = new FocusHandle(this);
    m_focus->setObjectName(QStringLiteral("forgot-password-otp"));
    auto* column = stepColumn(this);
    m_help = new HelpBlock(QStringLiteral("The one-time-password (OTP) has been emailed to %1. Enter the OTP in the "
                                          "cell below.")
                               .arg(m_in.email),
                           1.4, 0.42, this);
    FormInputOptions options;
    options.hint = QStringLiteral("Enter Code");
    options.keyboardType = KeyboardKind::Number;
    // The digit filter stands before the length cap. Filtered first, a pasted "12-34 56" keeps all
    // six digits; capped first, it would be cut to "12-34 " and leave 1234.
    options.inputFormatters = {std::make_shared<CharacterFilterFormatter>(isCodeDigit),
                               std::make_shared<MaxLengthFormatter>(6)};
    options.semanticsLabel = QStringLiteral("OTP");
    options.height = 50;
    options.onChanged = [this](const QString&) {
        refresh();
        const auto call = m_in.onEdited; // the inputs may be replaced during the call
        if (call)
            call();
    };
    options.onSubmitted = [this](const QString&) { submit(); };
    m_field = new FormInputField(m_text, m_focus, options, this);
    m_field->setObjectName(QStringLiteral("otpField"));
    m_error = errorLabel(this);
    // Created without text; refresh() fills in the label that fits resendDisabled.
    m_resend = new LinkButton(QString(), false, this);
    m_resend->setObjectName(QStringLiteral("resendLink"));
    m_resend->setAction([this] {
        const auto call = m_in.onResend; // the inputs may be replaced during the call
        // The link is never made inactive, so this test is what stops a second request while
        // resending is disabled.
        if (!m_in.resendDisabled && call)
            call();
    });
    m_cancel = new LinkButton(QStringLiteral("Cancel Reset"), false, this);
    m_cancel->setObjectName(QStringLiteral("cancelResetLink"));
    m_cancel->setAction([this] {
        const auto call = m_in.onCancel; // the inputs may be replaced during the call
        if (call)
            call();
    });
    m_button = new PrimaryButton(QStringLiteral("Submit"), true, this);
    m_button->setObjectName(QStringLiteral("submitButton"));
    m_button->setAction([this] { submit(); });

    column->addWidget(m_help);
    column->addSpacing(24);
    column->addWidget(m_field);
    column->addSpacing(8);
    // The error has its own row here, because the resend link takes the left side of the row
    // below.
    column->addWidget(m_error);
    column->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->addWidget(m_resend, 1, Qt::AlignLeft);
    row->addWidget(m_cancel, 0, Qt::AlignRight);
    column->addLayout(row);
    column->addStretch(1);
    column->addWidget(m_button);

    m_scale = new ScaleBinding(this, [this] {
        rescaleColumn(this, m_scale);
        refresh();
    });
    rescaleColumn(this, m_scale);
    refresh();
    focusAfterFirstFrame(this, m_focus);
}

void OtpStepView::setInputs(OtpStepInputs inputs)
{
    m_in = std::move(inputs);
    refresh();
}

bool OtpStepView::canSubmit() const
{
    return !m_in.busy && m_text->text().size() == 6;
}

QWidget* OtpStepView::submitButton() const { return m_button; }
QWidget* OtpStepView::resendLink() const { return m_resend; }
QWidget* OtpStepView::cancelLink() const { return m_cancel; }
QString OtpStepView::errorText() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }
QString OtpStepView::helpText() const { return m_help->text(); }

// While resending is disabled the link doubles as the confirmation that a code went out.
QString OtpStepView::resendLabel() const
{
    return m_in.resendDisabled ? QStringLiteral("Code re-sent. Please check your email.") : QStringLiteral("Re-Send Code");
}

void OtpStepView::submit()
{
    const auto call = m_in.onSubmit; // the inputs may be replaced during the call
    if (canSubmit() && call)
        call(m_text->text());
}

void OtpStepView::refresh()
{
    m_field->setHasError(m_in.errorText.has_value());
    m_error->setText(m_in.errorText.value_or(QString()));
    m_error->setVisible(m_in.errorText.has_value());
    m_error->setFont(m_scale->font(interText(13)));
    // Goes through setLabel, so the accessible name and the elided text follow the change as well.
    m_resend->setLabel(resendLabel());
    m_button->setActive(canSubmit());
}

void OtpStepView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Same rule as on the email step: the first press submits, repeats are swallowed.
        if (isEnterDown(event))
            submit();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- NewPasswordStepView ----

NewPasswordStepView::NewPasswordStepView(NewPasswordStepInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("forgot-password-password"));
    m_controller = new CreatePasswordController(this);
    auto* column = stepColumn(this);
    auto* title = new QLabel(QStringLiteral("SET NEW PASSWORD"), this);
    title->setObjectName(QStringLiteral("stepTitle"));
    title->setAlignment(Qt::AlignHCenter);
    title->setAccessibleName(QStringLiteral("SET NEW PASSWORD"));
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(p);
    // The fields get submit() as their callback, which tests canSubmit() again, so it does nothing
    // while the passwords are invalid or a save is running.
    m_fields = new LegacyPasswordFields(m_controller, QStringLiteral("New Password"),
                                        QStringLiteral("Re-Enter New Password"), [this] { submit(); }, this);
    m_cancel = new LinkButton(QStringLiteral("Cancel Reset"), false, this);
    m_cancel->setObjectName(QStringLiteral("cancelResetLink"));
    m_cancel->setAction([this] {
        const auto call = m_in.onCancel; // the inputs may be replaced during the call
        if (call)
            call();
    });
    m_button = new PrimaryButton(QStringLiteral("Save Password"), false, this);
    m_button->setObjectName(QStringLiteral("savePasswordButton"));
    m_button->setAction([this] { submit(); });
    // The button is refreshed from the controller's signal, so edits in either password field need
    // no handler here.
    connect(m_controller, &CreatePasswordController::changed, this, [this] { refresh(); });

    column->addWidget(title);
    column->addSpacing(24);
    column->addWidget(m_fields);
    column->addSpacing(8);
    column->addWidget(m_cancel, 0, Qt::AlignRight);
    column->addStretch(1);
    column->addWidget(m_button);

    // The title is captured as a plain pointer; it is a child of this view, as the binding is
    // given this as its owner too.
    m_scale = new ScaleBinding(this, [this, title] {
        rescaleColumn(this, m_scale);
        title->setFont(m_scale->font(syncopateBold(16, 1.28)));
        refresh();
    });
    rescaleColumn(this, m_scale);
    title->setFont(m_scale->font(syncopateBold(16, 1.28)));
    refresh();
}

NewPasswordStepView::~NewPasswordStepView()
{
    // The fields go first; they watch the controller's texts.
    delete m_fields;
    // Left to Qt, the fields would be deleted in the QWidget destructor, which runs after this
    // call.
    m_controller->dispose();
}

void NewPasswordStepView::setInputs(NewPasswordStepInputs inputs)
{
    m_in = std::move(inputs);
    refresh();
}

bool NewPasswordStepView::canSubmit() const
{
    // The password rules live in the controller; this only adds that no request may be running.
    return !m_in.busy && m_controller->isValid();
}

QWidget* NewPasswordStepView::submitButton() const { return m_button; }
QWidget* NewPasswordStepView::cancelLink() const { return m_cancel; }

void NewPasswordStepView::submit()
{
    const auto call = m_in.onSubmit; // the inputs may be replaced during the call
    if (canSubmit() && call)
        call(m_controller->password());
}

void NewPasswordStepView::refresh()
{
    m_button->setActive(canSubmit());
}

// ---- ForgotPasswordView ----

ForgotPasswordView::ForgotPasswordView(const ClientConfig& client, AppEnv env, QWidget* parent)
    : QWidget(parent), m_client(client)
{
    setObjectName(QStringLiteral("forgotPasswordView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new AppHeader(this);
    m_header->setObjectName(QStringLiteral("forgotPasswordHeader"));
    column->addWidget(m_header);

    // Captures by reference, so it has to run before the constructor returns. It also sets m_card,
    // which setStep() and step() use without a null check.
    auto makeCard = [&](QWidget* body) { return m_card = new CardFrame(client.wordmark(), body); };
    column->addWidget(makeCentredScrollPage(this, QStringLiteral("forgotPasswordScroll"), makeCard), 1);
    setEnvironment(env);
}

void ForgotPasswordView::setStep(QWidget* step)
{
    m_card->setStep(step);
}

QWidget* ForgotPasswordView::step() const
{
    return m_card->step();
}

// Called again whenever the environment changes, since both the label and the brand name depend on
// it. The inputs are rebuilt whole each time.
void ForgotPasswordView::setEnvironment(AppEnv env)
{
    AppHeaderInputs in;
    in.envLabel = envLabelFor(env);
    in.appEnv = env;
    in.showControls = false;
    in.brandName = m_client.displayName(env);
    in.logoAsset = m_client.logoAsset();
    // Has to come before setInputs, so that the window controls are part of what the header
    // receives.
    bindAppWindowControls(in);
    m_header->setInputs(in);
}

void ForgotPasswordView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(0xFF0F0F14));
}

void ForgotPasswordView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Read again on each resize and rounded to the nearest pixel, not cut off.
    m_header->setFixedHeight(int(std::lround(m_header->headerHeight())));
}

// ---- ForgotPasswordScreen ----

ForgotPasswordScreen::ForgotPasswordScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    const ClientConfig client = container.read(clientConfigProvider.key()).state();
    auto& env = container.read(appEnvProvider.key());
    m_view = new ForgotPasswordView(client, env.state(), this);
    followClientLogo(*m_view->header(), container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    ForgotPasswordNotifier& flow = container.read(forgotPasswordProvider.key());
    m_stateListener = flow.listen([this](const ForgotPasswordState& previous, const ForgotPasswordState& next) {
        apply(previous, next, false);
    });
    m_envListener = env.listen([this](const AppEnv&, const AppEnv& next) { m_view->setEnvironment(next); });
    // Passes the current state as both previous and next; first = true then builds a step although
    // nothing differs.
    apply(flow.state(), flow.state(), true);
}

ForgotPasswordScreen::~ForgotPasswordScreen()
{
    // Both listeners use this and m_view, so they are dropped before the base class deletes the
    // child widgets.
    m_stateListener.reset();
    m_envListener.reset();
}

QWidget* ForgotPasswordScreen::stepView() const
{
    return m_view->step();
}

void ForgotPasswordScreen::leaveForLogin()
{
    // The flow is cancelled before the route changes, so the reset does not stay open behind the
    // login page.
    m_container.read(forgotPasswordProvider.key()).cancel();
    authGo(QStringLiteral("/login"));
}

void ForgotPasswordScreen::apply(const ForgotPasswordState& previous, const ForgotPasswordState& next, bool first)
{
    // Reacts only to the change from not completed to completed, so further completed states do
    // not navigate again. The first call is left out, which keeps navigation out of the
    // constructor.
    if (!first && next.completed && !previous.completed) {
        leaveForLogin();
        return;
    }
    // A rebuild loses the typed text and the focus, so it is done only for another step or an
    // empty card. A wrong code, for example, goes from otp to otp: updateStep shows the error and
    // the digits stay in the field.
    if (first || next.step != previous.step || !m_view->step())
        m_view->setStep(buildStep(next));
    else
        updateStep(next);
}

EmailStepInputs ForgotPasswordScreen::emailInputs(const ForgotPasswordState& state)
{
    ProviderContainer* c = &m_container;
    EmailStepInputs in;
    in.clientName = c->read(clientConfigProvider.key()).state().name;
    // The field's own error wins; the flow error shows only when there is none.
    in.errorText = state.emailError ? state.emailError : state.resetFlowError;
    in.busy = state.isBusy;
    // The email is copied into the inner lambda, because the reference may end while the coroutine
    // is still running.
    in.onSubmit = [c](const QString& email) {
        runFlowStep(QStringLiteral("forgot password e-mail"), c,
                    [email](ForgotPasswordNotifier& flow) { return flow.submitEmail(email); });
    };
    // Capturing this is fine here: the step view sits inside the screen's widget tree and is
    // deleted with it.
    in.onCancel = [this] { leaveForLogin(); };
    in.onEdited = [c] { c->read(forgotPasswordProvider.key()).clearResetFlowError(); };
    return in;
}

OtpStepInputs ForgotPasswordScreen::otpInputs(const ForgotPasswordState& state)
{
    ProviderContainer* c = &m_container;
    OtpStepInputs in;
    in.email = state.email;
    in.errorText = state.otpError;
    in.resendDisabled = state.resendDisabled;
    in.busy = state.isBusy;
    // Captures the container and not the screen, so a request can finish after the user has left
    // the page.
    in.onSubmit = [c](const QString& code) {
        runFlowStep(QStringLiteral("forgot password code"), c,
                    [code](ForgotPasswordNotifier& flow) { return flow.submitOtp(code); });
    };
    in.onResend = [c] {
        runFlowStep(QStringLiteral("forgot password re-send"), c,
                    [](ForgotPasswordNotifier& flow) { return flow.resendOtp(); });
    };
    in.onCancel = [this] { leaveForLogin(); };
    // Edits to the code go to a different notifier call than edits to the email, which clear only
    // the flow error.
    in.onEdited = [c] { c->read(forgotPasswordProvider.key()).onOtpFieldEdited(); };
    return in;
}

NewPasswordStepInputs ForgotPasswordScreen::passwordInputs(const ForgotPasswordState& state)
{
    ProviderContainer* c = &m_container;
    NewPasswordStepInputs in;
    // Sets no error text, unlike the other two steps; busy is the only state passed on.
    in.busy = state.isBusy;
    in.onSubmit = [c](const QString& password) {
        runFlowStep(QStringLiteral("forgot password save"), c,
                    [password](ForgotPasswordNotifier& flow) { return flow.submitNewPassword(password); });
    };
    in.onCancel = [this] { leaveForLogin(); };
    return in;
}

QWidget* ForgotPasswordScreen::buildStep(const ForgotPasswordState& state)
{
    switch (state.step) {
    case ForgotPasswordStep::email:
        // The views are created without a parent; CardFrame::setStep adopts them and later deletes
        // them.
        return new EmailStepView(emailInputs(state));
    case ForgotPasswordStep::otp:
        return new OtpStepView(otpInputs(state));
    case ForgotPasswordStep::password:
        return new NewPasswordStepView(passwordInputs(state));
    }
    // Reached only by a value outside the three cases. The card then stays empty, and apply tries
    // to build again on the next state.
    return nullptr;
}

void ForgotPasswordScreen::updateStep(const ForgotPasswordState& state)
{
    // The widget's class decides, not state.step; the two agree because apply rebuilds whenever
    // the step changes. An unknown or null widget is left alone.
    QWidget* step = m_view->step();
    if (auto* email = qobject_cast<EmailStepView*>(step))
        email->setInputs(emailInputs(state));
    else if (auto* otp = qobject_cast<OtpStepView*>(step))
        otp->setInputs(otpInputs(state));
    else if (auto* password = qobject_cast<NewPasswordStepView*>(step))
        password->setInputs(passwordInputs(state));
}

} // namespace ferrolyn
