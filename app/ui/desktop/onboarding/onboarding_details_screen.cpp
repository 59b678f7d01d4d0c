#include "ui/desktop/onboarding/onboarding_details_screen.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "features/onboarding/create_password_controller.h"
#include "features/onboarding/onboarding_service.h"
#include "ui/desktop/onboarding/company_autocomplete_field.h"
#include "ui/desktop/onboarding/create_password_block.h"
#include "ui/desktop/onboarding/onboarding_widgets.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/segmented_choice.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace ferrolyn {

namespace details_screen_detail {

struct RowSpec {
    const char* field;
    const char* label;
    const char* focusName;
};

const RowSpec kRows[] = {
    {"companyName", "Company Name", "ob-company"},
    {"zipCode", "enter zip code", "ob-zip"},
    {"firstName", "First name", "ob-first"},
    {"lastName", "last Name", "ob-last"},
    {"emailAddress", "email address", "ob-email"},
    {"reEnterEmailAddress", "re-enter email address", "ob-confirm-email"},
};

class FormCard : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<int> separators;
    double radius = 16;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.fillPath(path, QColor(0x1A, 0x1B, 0x22));
        p.setPen(QPen(QColor(255, 255, 255, 0x14), 1));
        p.drawPath(path);
        p.setPen(QPen(QColor(255, 255, 255, 0x12), 1));
        const int inset = int(radius * 2.5);
        for (int y : separators)
            p.drawLine(inset, y, width() - inset, y);
    }
};

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text.toUpper(), parent);
    label->setObjectName(QStringLiteral("sectionLabel"));
    return label;
}

} // namespace details_screen_detail

OnboardingDetailsView::OnboardingDetailsView(ProviderContainer& container, std::optional<OnboardingBackNavigation> back,
                                             OnboardingGo go, QWidget* parent)
    : QWidget(parent), m_container(container), m_go(std::move(go))
{
    using namespace details_screen_detail;
    setObjectName(QStringLiteral("onboardingDetailsView"));
    setAccessibleName(QStringLiteral("Create Account"));
    OnboardingFormNotifier& form = container.read(onboardingFormProvider);
    const OnboardingFormData initial = form.state().data;

    const ClientConfig client = container.read(clientConfigProvider).state();
    m_title = new QLabel(QStringLiteral("JOIN ") + client.name.toUpper(), this);
    m_title->setObjectName(QStringLiteral("joinTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: white;"));

    auto* card = new FormCard(this);
    card->setObjectName(QStringLiteral("formCard"));
    m_card = card;
    m_userTypeLabel = sectionLabel(QStringLiteral("Choose User Type"), card);
    m_userType = new SegmentedControl(SegmentedControl::Inputs{}, card);
    m_userType->setObjectName(QStringLiteral("userType"));

    for (const RowSpec& row : kRows) {
        const QString field = QString::fromLatin1(row.field);
        m_rowOrder.push_back(field);
        auto* controller = new TextController(initial.value(field), this);
        auto* focus = new FocusHandle(this);
        focus->setObjectName(QString::fromLatin1(row.focusName));
        m_controllers.insert(field, controller);
        m_focus.insert(field, focus);
        m_labels.insert(field, sectionLabel(QString::fromLatin1(row.label), card));
        connect(focus, &FocusHandle::focusChanged, this, [this] { syncFromState(); });
        if (field == QLatin1String("companyName"))
            continue;
        FormInputOptions options;
        options.semanticsLabel = field;
        if (field == QLatin1String("zipCode"))
            options.inputFormatters.push_back(std::make_shared<UsaZipFormatter>());
        if (field.contains(QLatin1String("mail")))
            options.keyboardType = KeyboardKind::Email;
        auto* input = new FormInputField(controller, focus, options, card);
        input->setObjectName(field + QStringLiteral("Input"));
        m_inputs.insert(field, input);
    }
    m_passwordLabel = sectionLabel(QStringLiteral("Create Password"), card);
    m_confirmLabel = sectionLabel(QStringLiteral("RE-ENTER PASSWORD"), card);
    m_passwordController = new CreatePasswordController(this);
    m_passwordController->passwordController()->setText(initial.password);
    m_passwordController->confirmController()->setText(initial.confirmPassword);
    m_password = new CreatePasswordBlock(m_passwordController, card);
    m_password->passwordBand()->editor()->installEventFilter(this);
    m_password->confirmBand()->editor()->installEventFilter(this);
    // Drawn over the rows below it, so its list lies above them.
    m_company = new CompanyAutocompleteField(m_controllers.value(QStringLiteral("companyName")),
                                             m_focus.value(QStringLiteral("companyName")), card);
    m_company->raise();

    m_login = new OnboardingTextLink(QStringLiteral("Already have an account? "), QStringLiteral("Login"), this);
    m_login->setObjectName(QStringLiteral("loginLink"));
    m_next = new OnboardingActionButton(QStringLiteral("Next"), QSize(194, 52), this);
    m_next->setObjectName(QStringLiteral("nextButton"));

    // Every change of a field's value (a caret move too) goes to the form.
    for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it) {
        const QString field = it.key();
        TextController* controller = it.value();
        connect(controller, &TextController::valueChanged, this,
                [this, field, controller] { fieldChanged(field, controller->text()); });
    }
    connect(m_passwordController->passwordController(), &TextController::valueChanged, this,
            [this] { fieldChanged(QStringLiteral("password"), m_passwordController->password()); });
    connect(m_passwordController->confirmController(), &TextController::valueChanged, this,
            [this] { fieldChanged(QStringLiteral("confirmPassword"), m_passwordController->confirmPassword()); });
    m_company->setOnSelected([this](int option) {
        const QString name = m_company->state().index().names().value(option);
        m_container.read(onboardingFormProvider).updateField(
            [name](const OnboardingFormData& d) { return d.with(QStringLiteral("companyName"), name); });
        m_container.read(onboardingFormProvider).clearFieldError(QStringLiteral("companyName"));
    });
    connect(m_focus.value(QStringLiteral("emailAddress")), &FocusHandle::focusChanged, this, [this](bool has) {
        if (!has)
            emailLeft();
    });

    CompanySuggestionsNotifier& suggestions = container.read(companySuggestionsProvider);
    auto applySuggestions = [this, &suggestions] {
        QStringList names;
        if (suggestions.state().status == CompanySuggestionsStatus::loaded)
            for (const CompanySuggestion& s : suggestions.state().suggestions)
                names.push_back(s.companyName);
        m_company->setOptions(names);
    };
    m_listeners.push_back(suggestions.listen([applySuggestions](const auto&, const auto&) { applySuggestions(); }));
    m_listeners.push_back(form.listen([this](const auto&, const auto&) { syncFromState(); }));
    applySuggestions();
    suggestions.ensureLoaded();

    m_login->setAction([this] {
        m_container.read(onboardingFormProvider).reset();
        m_go(QStringLiteral("/login"), RouteExtra());
    });
    m_next->setAction([this] { next(); });

    m_scale = new ScaleBinding(this, [this] { relayout(); });
    relayout();
    syncFromState();

    // After the first frame: a fresh visit starts empty, a return restores the form.
    QPointer<OnboardingDetailsView> self(this);
    QTimer::singleShot(0, this, [self, back] {
        if (!self)
            return;
        OnboardingFormNotifier& holder = self->m_container.read(onboardingFormProvider);
        if (back) {
            const OnboardingFormData data = back->data;
            holder.updateField([data](const OnboardingFormData&) { return data; });
        } else {
            holder.reset();
        }
    });
}

OnboardingDetailsView::~OnboardingDetailsView()
{
    m_listeners.clear();
    // The text controllers go with this view; the password pair is wiped first.
    m_passwordController->passwordController()->setText(QString());
    m_passwordController->confirmController()->setText(QString());
}

void OnboardingDetailsView::fieldChanged(const QString& field, const QString& text)
{
    OnboardingFormNotifier& form = m_container.read(onboardingFormProvider);
    form.updateField([field, text](const OnboardingFormData& d) { return d.with(field, text); });
    form.clearFieldError(field);
}

void OnboardingDetailsView::syncFromState()
{
    const OnboardingFormState& state = m_container.read(onboardingFormProvider).state();
    // Controllers follow the form; each write also counts as a change of that field.
    for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it) {
        const QString value = state.data.value(it.key());
        if (it.value()->text() != value)
            it.value()->setText(value);
    }
    if (m_passwordController->password() != state.data.password)
        m_passwordController->passwordController()->setText(state.data.password);
    if (m_passwordController->confirmPassword() != state.data.confirmPassword)
        m_passwordController->confirmController()->setText(state.data.confirmPassword);

    const OnboardingFormState& now = m_container.read(onboardingFormProvider).state();
    SegmentedControl::Inputs userType;
    userType.options = {{QStringLiteral("BUYER"), QStringLiteral("BUYER")},
                        {QStringLiteral("SELLER"), QStringLiteral("SELLER")}};
    userType.selectedValue = now.data.userType;
    userType.hasError = now.errors.userType.has_value();
    userType.semanticLabel = QStringLiteral("User type");
    userType.onChanged = [this](const QString& value) { fieldChanged(QStringLiteral("userType"), value); };
    m_userType->setInputs(std::move(userType));
    for (auto it = m_inputs.begin(); it != m_inputs.end(); ++it)
        it.value()->setHasError(now.errors.of(it.key()).has_value());
    m_company->setHasError(now.errors.companyName.has_value());
    m_next->setActive(now.isDirty && !now.isSubmitting);
    m_next->setBusy(now.isSubmitting);
    for (auto it = m_labels.begin(); it != m_labels.end(); ++it) {
        const bool focused = m_focus.value(it.key()) && m_focus.value(it.key())->hasFocus();
        it.value()->setStyleSheet(focused ? QStringLiteral("color: white;")
                                          : QStringLiteral("color: rgba(255,255,255,0.5);"));
    }
    const bool pwFocused = m_password->passwordBand()->editor()->hasFocus();
    const bool confirmFocused = m_password->confirmBand()->editor()->hasFocus();
    m_passwordLabel->setStyleSheet(pwFocused ? QStringLiteral("color: white;")
                                             : QStringLiteral("color: rgba(255,255,255,0.5);"));
    m_confirmLabel->setStyleSheet(confirmFocused ? QStringLiteral("color: white;")
                                                 : QStringLiteral("color: rgba(255,255,255,0.5);"));
    m_userTypeLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.5);"));
}

void OnboardingDetailsView::relayout()
{
    const int w = m_scale->px(940);
    setFixedWidth(w);
    m_title->setFont(m_scale->font(onboardingTitleStyle(28)));
    m_title->setGeometry(0, 0, w, m_scale->px(40));
    const int cardTop = m_scale->px(40 + 32);
    m_card->setGeometry(0, cardTop, w, m_scale->px(616));
    static_cast<details_screen_detail::FormCard*>(m_card)->radius = m_scale->pxF(16);
    TextStyle labelStyle = onboardingTitleStyle(12);
    const int labelX = m_scale->px(48);
    const int inputX = w - m_scale->px(48) - m_scale->px(365);
    const int labelW = inputX - labelX - m_scale->px(16);
    auto placeLabel = [&](QLabel* label, int rowTop, int rowHeight) {
        label->setFont(m_scale->font(labelStyle));
        label->setGeometry(labelX, rowTop, labelW, rowHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    int y = m_scale->px(32);
    placeLabel(m_userTypeLabel, y, m_scale->px(40));
    m_userType->setGeometry(inputX, y, m_scale->px(365), m_scale->px(40));
    y += m_scale->px(40 + 24);
    std::vector<int> separators;
    for (const QString& field : m_rowOrder) {
        separators.push_back(y);
        const int rowHeight = m_scale->px(56);
        placeLabel(m_labels.value(field), y, rowHeight);
        const int inputY = y + m_scale->px(8);
        if (field == QLatin1String("companyName"))
            m_company->move(inputX, inputY);
        else
            m_inputs.value(field)->setGeometry(inputX, inputY, m_scale->px(365), m_scale->px(40));
        y += rowHeight;
    }
    separators.push_back(y);
    static_cast<details_screen_detail::FormCard*>(m_card)->separators = separators;
    y += m_scale->px(16);
    placeLabel(m_passwordLabel, y, m_scale->px(40));
    placeLabel(m_confirmLabel, y + m_scale->px(64), m_scale->px(40));
    m_password->move(inputX, y);
    m_company->raise();
    const int rowTop = cardTop + m_card->height() + m_scale->px(32);
    const QSize link = m_login->sizeHint();
    m_login->setGeometry(0, rowTop + (m_scale->px(52) - link.height()) / 2, link.width(), link.height());
    m_next->move(w - m_next->sizeHint().width(), rowTop);
    setFixedHeight(rowTop + m_scale->px(52));
}

bool OnboardingDetailsView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, [this] { syncFromState(); });
    return QWidget::eventFilter(watched, event);
}

void OnboardingDetailsView::next()
{
    QPointer<OnboardingDetailsView> self(this);
    ProviderContainer* c = &m_container;
    launch(QStringLiteral("sign-up details"), [self, c]() -> QCoro::Task<void> {
        const bool ok = co_await c->read(onboardingFormProvider).submit();
        if (!ok || !self)
            co_return;
        const OnboardingFormData data = c->read(onboardingFormProvider).state().data;
        self->m_go(QStringLiteral("/onboarding-tnc"), RouteExtra::of(data));
    });
}

void OnboardingDetailsView::emailLeft()
{
    const QString email = m_controllers.value(QStringLiteral("emailAddress"))->text().trimmed();
    if (email.isEmpty())
        return;
    QPointer<OnboardingDetailsView> self(this);
    ProviderContainer* c = &m_container;
    launch(QStringLiteral("device approval"), [self, c, email]() -> QCoro::Task<void> {
        bool approved = false;
        try {
            approved = co_await c->read(onboardingFormProvider).checkEmailExists(email);
        } catch (...) {
            qCInfo(lcApp) << "[OnboardingDetailsView] device approval check failed";
        }
        if (approved && self)
            self->m_go(QStringLiteral("/login"), RouteExtra());
    });
}

QWidget* createOnboardingDetailsScreen(ProviderContainer& container, std::optional<OnboardingBackNavigation> back,
                                       OnboardingGo go)
{
    auto* view = new OnboardingDetailsView(container, std::move(back), std::move(go));
    return new OnboardingPageFrame(container, QStringLiteral("onboardingDetailsScreen"), view);
}

} // namespace ferrolyn
