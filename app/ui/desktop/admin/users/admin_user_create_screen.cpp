/*
 * Builds the admin form for a new user and carries one submission from button press to result
 * dialog. A press launches submit(), which marks bad fields, asks the backend about the e-mail,
 * fetches the sealing key and sends the request; adminCreateOutcomeText() then words the answer.
 * The state is the text controllers plus two optional picks, and values() is the snapshot that
 * checking and sending share. Two background loads fill the company suggestions and the onboard
 * sources. The view's coroutines can resume after the widget is gone, so they test a QPointer
 * before touching members again.
 */
#include "ui/desktop/admin/users/admin_user_create_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_providers.h"
#include "features/admin/users/pre_approved_import.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "ui/desktop/admin/users/admin_company_suggestions.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_user_create_detail {

struct FieldSpec {
    const char* label;
    const char* hint;
    bool obscure;
};
// Gives the layout order and the lookup keys: a label is shown above its input and is also what
// field() searches for. values() and showErrors() repeat these strings and dereference the result
// directly, so a label changed here must change there too.
const FieldSpec kFields[] = {{"First Name", "e.g. Jane", false},
                             {"Last Name", "e.g. Doe", false},
                             {"Email", "jane.doe@example.com", false},
                             {"Main Company", "Main Company Name", false},
                             {"Company Entity/Location", "Company Entity/Location", false},
                             {"Passcode", "Min. 6 characters", true}};

// Waits for the decryption entity to load, so an early press is held back rather than refused. A
// missing entity or an empty key throws; submit() turns that into its failure message and
// createUser() is not reached.
QCoro::Task<QString> appKey(ProviderContainer* container)
{
    const std::optional<DecryptionEntity> entity = co_await container->read(decryptionEntityStateProvider).awaitLoaded();
    if (!entity || entity->decryption_key.isEmpty())
        throw std::runtime_error("decryptionEntity unavailable (space_5 decode failed)");
    const QString key = entity->decryption_key;
    co_return key;
}

} // namespace admin_user_create_detail

using namespace admin_user_create_detail;

// Success is the one result without a title, and an unapproved company is the one that sets
// offersCompanies, which makes submit() add the "Approve Company" answer. For a company named Acme
// the message reads: The company, "Acme" does not exist.
AdminCreateOutcomeText adminCreateOutcomeText(const CreateUserOutcome& outcome)
{
    const QString failed = QStringLiteral("Could Not Create User");
    if (const auto* ok = std::get_if<CreateUserSuccess>(&outcome))
        return {std::nullopt, ok->message, false};
    if (std::holds_alternative<CreateUserDuplicateEmail>(outcome))
        return {failed, QStringLiteral("User already exist!"), false};
    if (const auto* company = std::get_if<CreateUserCompanyNotApproved>(&outcome))
        return {failed, QStringLiteral("The company, \"%1\" does not exist.").arg(company->companyName), true};
    // std::get throws std::bad_variant_access for another alternative, so a new kind of outcome
    // needs its own branch above this line.
    return {failed, std::get<CreateUserGenericError>(outcome).message, false};
}

// The container is held by reference and must outlive the view. The key is not fetched here:
// submit() calls the callback each time it sends.
AdminCreateUserView::AdminCreateUserView(ProviderContainer& container, std::function<QCoro::Task<QString>()> key,
                                         QWidget* parent)
    : QWidget(parent), m_container(container), m_key(std::move(key))
{
    setObjectName(QStringLiteral("adminCreateUser"));
    const AppTokens& t = AppTokens::dark();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(16);
    outer->addWidget(new AdminPageTitle(QStringLiteral("Create User"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet because QScrollArea::setWidget() below takes ownership of it.
    auto* card = new QWidget;
    card->setMaximumWidth(720);
    auto* layout = new QVBoxLayout(card);
    layout->setSpacing(8);
    const auto label = [card, layout, &t](const QString& text) {
        auto* l = new QLabel(text, card);
        l->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
        layout->addWidget(l);
    };
    for (const FieldSpec& spec : kFields) {
        label(QString::fromLatin1(spec.label));
        FormInputField::Options options;
        options.hint = QString::fromLatin1(spec.hint);
        options.obscure = spec.obscure;
        if (QLatin1String(spec.label) == QLatin1String("Email"))
            options.keyboardType = KeyboardKind::Email;
        // Quiet until the first submit attempt, so a form still being filled in shows no marks.
        // After an attempt each edit re-evaluates the whole form.
        options.onChanged = [this](const QString&) {
            if (m_attempted)
                showErrors();
        };
        auto* field = new FormInputField(new TextController(card), new FocusHandle(card), std::move(options), card);
        m_fields.emplace_back(QString::fromLatin1(spec.label), field);
        layout->addWidget(field);
    }
    label(QStringLiteral("Type"));
    AdminDropdownOptions type;
    type.options = {QStringLiteral("BUYER"), QStringLiteral("SELLER")};
    type.hint = QStringLiteral("Choose One");
    // m_type is assigned after this handler is built; the handler reaches it through this at pick
    // time, when it is set. Any text but SELLER is stored as Buyer, which fits the two options
    // above.
    type.onChanged = [this](const QString& picked) {
        m_typeValue = picked == QLatin1String("SELLER") ? AdminUserType::Seller : AdminUserType::Buyer;
        m_type->setValue(picked);
        if (m_attempted)
            showErrors();
    };
    m_type = new AdminDropdownField(type, card);
    layout->addWidget(m_type);
    label(QStringLiteral("Onboard Source"));
    AdminDropdownOptions source;
    // Starts without options; the onboard source load at the end of the constructor supplies them.
    source.hint = QStringLiteral("Choose One");
    source.onChanged = [this](const QString& picked) {
        m_sourceValue = picked;
        m_source->setValue(picked);
        if (m_attempted)
            showErrors();
    };
    m_source = new AdminDropdownField(source, card);
    layout->addWidget(m_source);
    // Starts without a handler. setBusy(false) below installs it, so that call has to come after
    // this line.
    m_create = new AdminDialogButton(QStringLiteral("Create User"), true, {}, card);
    layout->addSpacing(8);
    layout->addWidget(m_create, 0, Qt::AlignRight);
    layout->addStretch(1);
    scroll->setWidget(card);
    outer->addWidget(scroll, 1);
    auto* companiesError = new QLabel(QStringLiteral("Could not load companies. Please try again."), this);
    companiesError->setAlignment(Qt::AlignCenter);
    companiesError->setStyleSheet(QStringLiteral("color:%1;").arg(t.danger.name()));
    companiesError->hide();
    m_companiesError = companiesError;
    // Has the same stretch as the scroll area, so it takes over the free space once the form is
    // hidden.
    outer->addWidget(companiesError, 1);
    m_suggestions = new AdminCompanySuggestions(field(QStringLiteral("Main Company")),
                                                field(QStringLiteral("Company Entity/Location")), this);
    setBusy(false);

    QPointer<AdminCreateUserView> self(this);
    const AdminService service = container.read(adminServiceProvider);
    QPointer<QScrollArea> form(scroll);
    launch(QStringLiteral("[ADMIN] company list"), [self, service, form]() -> QCoro::Task<void> {
        AdminCompanyListLoad load = co_await loadAdminCompanyList(service);
        if (!self)
            co_return;
        // Without the companies nothing can be submitted.
        if (load.failed && form) {
            form->hide();
            self->m_companiesError->show();
        }
        self->m_suggestions->setCompanies(std::move(load.companies));
    });
    launch(QStringLiteral("[ADMIN] onboard sources"), [self, service]() -> QCoro::Task<void> {
        QStringList names;
        try {
            names = co_await service.getOnboardSources();
        } catch (...) {
            // A failed list counts as empty.
        }
        if (self)
            self->m_source->setOptions(names);
    });
}

// Exact, case-sensitive search by label; an unknown label gives nullptr. The widget belongs to the
// form's card, so callers must not delete it.
FormInputField* AdminCreateUserView::field(const QString& label) const
{
    for (const auto& [name, f] : m_fields)
        if (name == label)
            return f;
    return nullptr;
}

// Trims each text except the passcode, whose leading and trailing spaces count and are sent as
// typed.
AdminNewUser AdminCreateUserView::values() const
{
    AdminNewUser u;
    u.firstName = adminTrimmed(field(QStringLiteral("First Name"))->controller()->text());
    u.lastName = adminTrimmed(field(QStringLiteral("Last Name"))->controller()->text());
    u.email = adminTrimmed(field(QStringLiteral("Email"))->controller()->text());
    u.companyName = adminTrimmed(field(QStringLiteral("Main Company"))->controller()->text());
    u.clientCompany = adminTrimmed(field(QStringLiteral("Company Entity/Location"))->controller()->text());
    u.password = field(QStringLiteral("Passcode"))->controller()->text();
    u.onboardSource = m_sourceValue.value_or(QString());
    // Buyer merely fills the gap while nothing is picked. submit() does not send that default,
    // because valid() demands a real pick first.
    u.type = m_typeValue.value_or(AdminUserType::Buyer);
    return u;
}

// Tests the two picks through their optionals, since values() hides a missing one behind a
// default. The passcode limit applies to the untrimmed text: "abc12" has 5 characters and is
// refused, while the same text with a trailing space has 6 and passes.
bool AdminCreateUserView::valid() const
{
    const AdminNewUser u = values();
    return !u.firstName.isEmpty() && !u.lastName.isEmpty() && adminEmailPatternMatches(u.email) && !u.companyName.isEmpty()
           && !adminHasAngleBrackets(u.companyName) && !u.clientCompany.isEmpty() && !adminHasAngleBrackets(u.clientCompany)
           && u.password.size() >= 6 && m_typeValue && m_sourceValue;
}

void AdminCreateUserView::showErrors()
{
    const AdminNewUser u = values();
    field(QStringLiteral("First Name"))->setHasError(u.firstName.isEmpty());
    field(QStringLiteral("Last Name"))->setHasError(u.lastName.isEmpty());
    field(QStringLiteral("Email"))->setHasError(!adminEmailPatternMatches(u.email));
    field(QStringLiteral("Main Company"))->setHasError(u.companyName.isEmpty());
    field(QStringLiteral("Company Entity/Location"))->setHasError(u.clientCompany.isEmpty());
    field(QStringLiteral("Passcode"))->setHasError(u.password.size() < 6);
    m_type->setHasError(!m_typeValue);
    m_source->setHasError(!m_sourceValue);
}

// Taking the handler away, not just changing the text, is what stops a second press during a
// submission. submit() is public and so checks m_busy as well.
void AdminCreateUserView::setBusy(bool busy)
{
    m_busy = busy;
    m_create->setText(busy ? QStringLiteral("Creating\u2026") : QStringLiteral("Create User"));
    QPointer<AdminCreateUserView> self(this);
    m_create->setOnPressed(busy ? std::function<void()>() : [self] {
        if (self)
            launch(QStringLiteral("[ADMIN] create user"), [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->submit();
            });
    });
}

void AdminCreateUserView::clearForm()
{
    for (const auto& [name, f] : m_fields) {
        f->controller()->clear();
        f->setHasError(false);
    }
    m_typeValue.reset();
    m_sourceValue.reset();
    m_type->setValue(std::nullopt);
    m_source->setValue(std::nullopt);
    m_type->setHasError(false);
    m_source->setHasError(false);
    // Were this left set, the first letter typed for the next user would mark the fields that are
    // still empty.
    m_attempted = false;
}

QCoro::Task<void> AdminCreateUserView::submit()
{
    if (m_busy)
        co_return;
    m_attempted = true;
    showErrors();
    if (!valid())
        co_return;
    QPointer<AdminCreateUserView> self(this);
    // Taken before the first wait, so edits made while the check or the confirmation is pending do
    // not alter what is sent.
    const AdminNewUser user = values();
    const AdminService service = m_container.read(adminServiceProvider);
    // Busy from here until the creation has ended, the confirmation included.
    setBusy(true);
    bool accepted = false;
    try {
        accepted = co_await service.checkEmailValid(user.email);
    } catch (...) {
        // A check that breaks down is treated like a refused address: the admin is asked instead
        // of being blocked.
        accepted = false;
    }
    if (!self)
        co_return;
    if (!accepted) {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> go = co_await showAdminDialog<bool>(
            this, std::move(answers), QStringLiteral("Email is not valid\nDo you want to continue ?"));
        if (!self)
            co_return;
        // No answer counts as No. This path returns early, so it has to free the button itself.
        if (!go.value_or(false)) {
            setBusy(false);
            co_return;
        }
    }
    std::optional<CreateUserOutcome> outcome;
    QString failure;
    // Key and creation share one try, so a failure of either ends the same way: outcome stays
    // empty and failure holds the text.
    try {
        const QString key = co_await m_key();
        outcome = co_await service.createUser(user, key);
    } catch (...) {
        failure = adminFailureMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(false);
    if (!outcome) {
        // Not a refusal: the form keeps its values for another try.
        const AdminActionResult failed{false, QStringLiteral("Could Not Create User"), failure};
        co_await showAdminMessage(this, failed);
        co_return;
    }
    const AdminCreateOutcomeText text = adminCreateOutcomeText(*outcome);
    // Cleared on success only; after a refusal the values stay so that they can be corrected.
    if (std::holds_alternative<CreateUserSuccess>(*outcome))
        clearForm();
    // An empty message means no dialog at all, whichever outcome it came from.
    if (text.message.isEmpty())
        co_return;
    if (text.offersCompanies) {
        std::vector<AdminDialogAnswer<QString>> answers{{QStringLiteral("Approve Company"), QStringLiteral("nav")},
                                                        {QStringLiteral("Ok"), QStringLiteral("ok")}};
        const std::optional<QString> answer = co_await showAdminDialog<QString>(this, std::move(answers), text.message, text.title);
        // The page can vanish while the dialog is open, hence the new check of self. An optional
        // without a value does not equal "nav", so an unanswered dialog does not navigate.
        if (self && answer == QStringLiteral("nav"))
            m_container.read(appRouterProvider).go(QStringLiteral("/admin/user/pending-company-list"));
        co_return;
    }
    std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
    co_await showAdminDialog<bool>(this, std::move(ok), text.message, text.title);
}

void registerAdminUserCreateScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-user-create"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer& container = *context.container;
        // The callback captures this pointer by value, so it does not refer to locals of the
        // builder, which has returned long before a submission asks for the key.
        ProviderContainer* c = &container;
        auto* view = new AdminCreateUserView(container, [c]() { return admin_user_create_detail::appKey(c); });
        return adminShellPage(match, context, view);
    });
}

} // namespace ferrolyn
