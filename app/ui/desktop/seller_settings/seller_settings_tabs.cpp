#include "ui/desktop/seller_settings/seller_settings_tabs.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "features/account/account_notifiers.h"
#include "features/account/account_results.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "features/seller_settings/seller_settings.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/input_formatters.h"
#include "ui/shared/text_controller.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ferrolyn {

namespace seller_settings_tabs_detail {

const QString kSellerFieldStyle = QStringLiteral(
    "QLabel{color:white;}"
    "QLabel[readOnlyBox=\"true\"]{color:white;padding-left:16px;min-height:40px;}"
    "QLabel[note=\"true\"]{color:#9BA1AB;}"
    "QLabel[fieldError=\"true\"]{color:#FF5A5F;font-size:12px;}"
    "QComboBox{background:rgba(255,255,255,18);color:white;border:none;border-radius:12px;min-height:40px;padding-left:16px;}"
    "QComboBox[error=\"true\"]{border:1px solid #FF5A5F;}"
    "QComboBox QAbstractItemView{background:#20242B;color:white;selection-background-color:#2F3540;}"
    "QPushButton{background:rgba(255,255,255,18);color:#C9CDD4;border:none;border-radius:18px;min-height:36px;padding:0 18px;}"
    "QPushButton:hover{color:white;}"
    "QPushButton[stateCell=\"true\"]{border-radius:4px;min-height:20px;padding:0;color:#9BA1AB;background:transparent;}"
    "QPushButton[stateCell=\"true\"]:checked{background:#2F80ED;color:white;font-weight:bold;}"
    "QPushButton[claimSwitch=\"true\"]{border-radius:13px;min-height:26px;padding:0 8px;}"
    "QPushButton[claimSwitch=\"true\"]:checked{background:#2F80ED;color:white;}");

QWidget* sellerScrollBody(QWidget* content)
{
    content->setStyleSheet(kSellerFieldStyle);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}"));
    scroll->setWidget(content);
    return scroll;
}

AddressInputValue sellerInputValue(const CompanyAddressValue& a)
{
    return AddressInputValue{a.line1, a.line2, a.city, a.stateCode.isEmpty() ? std::nullopt : std::optional<QString>(a.stateCode),
                             a.zip};
}

CompanyAddressValue sellerAddressFrom(const AddressInputValue& v, const CompanyAddressValue& previous,
                                      const QList<StateRef>& states)
{
    CompanyAddressValue a;
    a.line1 = v.address1;
    a.line2 = v.address2;
    a.city = v.city;
    a.stateCode = v.state.value_or(QString());
    a.stateId = seller::resolveStateId(previous, a.stateCode, states);
    a.zip = v.zip;
    return a;
}

QStringList sellerStateCodes(const QList<StateRef>& states)
{
    QStringList codes;
    for (const StateRef& s : states)
        codes << s.code;
    return codes;
}

std::optional<QString> sellerErrorOf(const FormErrors& errors, const QString& key)
{
    return errors.contains(key) ? std::optional<QString>(errors.value(key)) : std::nullopt;
}

// The address input's settings shared by every tab: value, label, the
// reference states' codes and the four field messages.
AddressInputInputs sellerAddressInputs(AddressInputValue value, const QString& label, const QList<StateRef>& states,
                                       const FormErrors& errors)
{
    AddressInputInputs address;
    address.value = std::move(value);
    address.label = label;
    address.semanticsLabel = QStringLiteral("Address input");
    address.stateCodes = sellerStateCodes(states);
    address.line1Error = sellerErrorOf(errors, QStringLiteral("address.line1"));
    address.cityError = sellerErrorOf(errors, QStringLiteral("address.city"));
    address.stateError = sellerErrorOf(errors, QStringLiteral("address.state"));
    address.zipError = sellerErrorOf(errors, QStringLiteral("address.zip"));
    return address;
}

// Digits only, at most `limit` of them, the caret at the end.
class SellerDigitsFormatter final : public TextInputFormatter {
public:
    explicit SellerDigitsFormatter(int limit) : m_limit(limit) {}
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const override
    {
        return TextEditingValue::caretAtEnd(digitsOnly(next.text).left(m_limit));
    }

private:
    int m_limit;
};

// The phone display rule on every edit, the caret at the end.
class SellerPhoneFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const override
    {
        return TextEditingValue::caretAtEnd(seller::formatPhone(next.text));
    }
};

FormInputField* sellerTextField(TextController* text, FocusHandle* focus, const QString& key, const QString& accessible,
                                std::function<void(const QString&)> onChanged, QWidget* parent, InputFormatters formatters = {})
{
    FormInputOptions options;
    options.semanticsLabel = accessible;
    options.onChanged = std::move(onChanged);
    options.inputFormatters = std::move(formatters);
    auto* field = new FormInputField(text, focus, options, parent);
    field->setObjectName(key);
    return field;
}

SettingsFormRow* sellerRow(const QString& label, QWidget* field, bool divider, QWidget* parent, FocusHandle* focus = nullptr)
{
    auto* row = new SettingsFormRow(label, field, divider, parent);
    if (focus)
        QObject::connect(focus, &FocusHandle::focusChanged, row, &SettingsFormRow::setActive);
    return row;
}

QCoro::Task<void> showSellerSaveError(QPointer<QWidget> self, QPointer<ProviderContainer> container)
{
    if (!self || !container)
        co_return;
    const QString message = container->read(sellerSettingsApiErrorProvider).state().value_or(kSellerSettingsGenericError);
    co_await showSettingsError(self, message);
}

QWidget* sellerTabPage(QWidget* owner, SellerSettingsShell* shell)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    return owner;
}

} // namespace seller_settings_tabs_detail

using namespace seller_settings_tabs_detail;

// ---- Same As Company Address ---------------------------------------------

SameAsCompanyAddressCheckbox::SameAsCompanyAddressCheckbox(QWidget* parent)
    : QCheckBox(QStringLiteral("Same As Company Address"), parent)
{
    setObjectName(QStringLiteral("seller.pickup.sameAsCompany"));
    setAccessibleName(QStringLiteral("Same As Company Address"));
    QPalette p = palette();
    p.setColor(QPalette::Active, QPalette::WindowText, QColor(0xE6, 0xE8, 0xEB));
    p.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0xE6, 0xE8, 0xEB));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xE6, 0xE8, 0xEB, 0x66));
    setPalette(p);
    setState(false, false);
}

void SameAsCompanyAddressCheckbox::setState(bool checked, bool enabled)
{
    setEnabled(enabled);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    setChecked(checked && enabled);
}

void SameAsCompanyAddressCheckbox::focusInEvent(QFocusEvent* event)
{
    QCheckBox::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void SameAsCompanyAddressCheckbox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

void SameAsCompanyAddressCheckbox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (isEnabled())
            Q_EMIT toggleRequested();
        event->accept();
        return;
    default:
        QCheckBox::keyPressEvent(event);
    }
}

void SameAsCompanyAddressCheckbox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = hitButton(event->position().toPoint());
    QCheckBox::mouseReleaseEvent(event);
    if (inside && isEnabled() && event->button() == Qt::LeftButton)
        Q_EMIT toggleRequested();
}

// ---- Company -------------------------------------------------------------

SellerCompanyTabValue SellerCompanyTabValue::fromModel(const seller::CompanyFormModel& m)
{
    return SellerCompanyTabValue{m.companyName, sellerCompanyTypeFromLabel(m.companyType), sellerInputValue(m.address),
                                 m.arContactName, m.arContactEmails, m.sendInvoicesTo, m.shippingDocsTo};
}

seller::CompanyFormModel SellerCompanyTabValue::toModel(const seller::CompanyFormModel& current,
                                                        const QList<StateRef>& states) const
{
    seller::CompanyFormModel m;
    m.companyName = current.companyName;
    m.sendInvoicesTo = current.sendInvoicesTo;
    m.shippingDocsTo = current.shippingDocsTo;
    m.companyType = companyType ? sellerCompanyTypeLabel(*companyType) : QString();
    m.arContactName = arContactName;
    m.arContactEmails = arContactEmails;
    m.address = sellerAddressFrom(companyAddress, current.address, states);
    return m;
}

SellerCompanyTabScreen::SellerCompanyTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    QPointer<SellerCompanyTabScreen> self(this);
    m_value = m_initial = SellerCompanyTabValue::fromModel(container.read(sellerSettingsProvider).state().company);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    m_name = new SettingsReadOnlyDisplay(m_value.companyName, QStringLiteral("Company name"), content);
    m_name->setObjectName(QStringLiteral("seller.company.name"));
    rows->addWidget(sellerRow(QStringLiteral("Company Name"), m_name, true, content));

    SettingsMenuFieldInputs type;
    for (SellerCompanyType t : allSellerCompanyTypes())
        type.options.push_back(MenuOption{QVariant(int(t)), sellerCompanyTypeLabel(t), true, QString()});
    if (m_value.companyType)
        type.value = QVariant(int(*m_value.companyType));
    type.accessiblePrefix = QStringLiteral("Company type, ");
    // A pick never clears the type; Escape or a click outside keeps the current one.
    type.onSelected = [this](const QVariant& chosen) {
        SellerCompanyTabValue next = m_value;
        next.companyType = SellerCompanyType(chosen.toInt());
        emitValue(next);
    };
    m_type = new SettingsMenuField(type, content);
    m_type->setObjectName(QStringLiteral("seller.company.type"));
    rows->addWidget(sellerRow(QStringLiteral("Company Type"), m_type, true, content));

    AddressInputInputs address = sellerAddressInputs(m_value.companyAddress, QStringLiteral("Company Address"), container.read(refStatesProvider).state(), FormErrors{});
    address.onChanged = [self](const AddressInputValue& v) {
        if (self)
            self->addressChanged(v);
    };
    m_address = new AddressInput(address, content);
    m_address->setObjectName(QStringLiteral("seller.company.address"));
    auto* addressRow = sellerRow(QStringLiteral("Company Address"), m_address, true, content);
    rows->addWidget(addressRow);

    m_arNameText = new TextController(m_value.arContactName, this);
    m_arNameFocus = new FocusHandle(this);
    m_arName = sellerTextField(m_arNameText, m_arNameFocus, QStringLiteral("seller.company.arName"),
                               QStringLiteral("AR contact name"),
                               [self](const QString& text) {
                                   if (!self)
                                       return;
                                   SellerCompanyTabValue next = self->m_value;
                                   next.arContactName = text;
                                   self->emitValue(next);
                               },
                               content);
    rows->addWidget(sellerRow(QStringLiteral("AR Contact Name"), m_arName, true, content, m_arNameFocus));

    m_emailsHost = new QWidget(content);
    new QVBoxLayout(m_emailsHost);
    m_emailsHost->layout()->setContentsMargins(0, 0, 0, 0);
    rebuildEmails();
    rows->addWidget(sellerRow(QStringLiteral("AR Contact Email"), m_emailsHost, true, content));

    m_invoices = new SettingsReadOnlyDisplay(m_value.sendInvoicesTo, QStringLiteral("Send invoices to"), content);
    m_invoices->setObjectName(QStringLiteral("seller.company.invoiceEmail"));
    rows->addWidget(sellerRow(QStringLiteral("Send Invoices To"), m_invoices, true, content));
    m_docs = new SettingsReadOnlyDisplay(m_value.shippingDocsTo, QStringLiteral("Send order docs to"), content);
    m_docs->setObjectName(QStringLiteral("seller.company.orderDocsEmail"));
    rows->addWidget(sellerRow(QStringLiteral("Send Order Docs To"), m_docs, false, content));
    rows->addStretch(1);

    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::company, sellerScrollBody(content), this);
    sellerTabPage(this, m_shell);

    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const auto&, const auto&) { reseed(); });
    m_errorWatch = container.read(sellerCompanyFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_container)
            self->m_container->read(sellerCompanyFormErrorsProvider).set(FormErrors{});
    });
    emitValue(m_value);
}

SellerCompanyTabScreen::~SellerCompanyTabScreen()
{
    unregisterSellerSaveHandleLater(m_container, this);
}

void SellerCompanyTabScreen::addressChanged(const AddressInputValue& v)
{
    if (!m_container)
        return;
    const AddressInputValue previous = m_value.companyAddress;
    SellerCompanyTabValue next = m_value;
    next.companyAddress = v;
    emitValue(next);
    // Only a new state or zip is checked against each other, in the background.
    if (v.stateOrZipChangedFrom(previous)) {
        const CompanyAddressValue checked = sellerAddressFrom(v, m_container->read(sellerSettingsProvider).state().company.address,
                                                              m_container->read(refStatesProvider).state());
        launchDetached(QStringLiteral("SellerCompanyTab.stateZip"),
                       m_container->read(sellerSettingsProvider).validateCompanyStateZip(checked));
    }
}

EmailTagInputInputs SellerCompanyTabScreen::emailInputs(bool hasError)
{
    QPointer<SellerCompanyTabScreen> self(this);
    EmailTagInputInputs ar;
    ar.maxEmails = 5;
    ar.initialEmails = m_value.arContactEmails;
    ar.semanticLabel = QStringLiteral("AR contact email");
    ar.onChanged = [self](const QStringList& list) {
        if (!self)
            return;
        SellerCompanyTabValue next = self->m_value;
        next.arContactEmails = list;
        self->emitValue(next);
    };
    ar.hasError = hasError;
    return ar;
}

void SellerCompanyTabScreen::rebuildEmails()
{
    if (m_arEmails)
        m_arEmails->deleteLater();
    m_arEmails = new EmailTagInput(
        emailInputs(m_container && m_container->read(sellerCompanyFormErrorsProvider).state().contains(QStringLiteral("arContactEmails"))),
        m_emailsHost);
    m_arEmails->setObjectName(QStringLiteral("seller.company.arEmail"));
    m_emailsHost->layout()->addWidget(m_arEmails);
}

void SellerCompanyTabScreen::emitValue(SellerCompanyTabValue next)
{
    m_value = std::move(next);
    QPointer<SellerCompanyTabScreen> self(this);
    registerSellerSaveHandleLater(
        m_container, this, [self] { return self && self->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->save();
        });
}

// A new company part from the server replaces the tab only while it holds no edits.
void SellerCompanyTabScreen::reseed()
{
    if (!m_container || isDirty())
        return;
    const SellerCompanyTabValue fresh = SellerCompanyTabValue::fromModel(m_container->read(sellerSettingsProvider).state().company);
    if (fresh == m_initial)
        return;
    m_value = m_initial = fresh;
    m_name->setValue(fresh.companyName);
    m_type->setValue(fresh.companyType ? std::optional<QVariant>(int(*fresh.companyType)) : std::nullopt);
    refreshErrors();
    if (!m_arNameFocus->hasFocus() && m_arNameText->text() != fresh.arContactName)
        m_arNameText->setText(fresh.arContactName);
    rebuildEmails();
    m_invoices->setValue(fresh.sendInvoicesTo);
    m_docs->setValue(fresh.shippingDocsTo);
    emitValue(m_value);
}

void SellerCompanyTabScreen::refreshErrors()
{
    if (!m_container)
        return;
    QPointer<SellerCompanyTabScreen> self(this);
    const FormErrors errors = m_container->read(sellerCompanyFormErrorsProvider).state();
    m_type->setHasError(errors.contains(QStringLiteral("companyType")));
    m_arName->setHasError(errors.contains(QStringLiteral("arContactName")));
    AddressInputInputs address = sellerAddressInputs(m_value.companyAddress, QStringLiteral("Company Address"), m_container->read(refStatesProvider).state(), errors);
    address.onChanged = [self](const AddressInputValue& v) {
        if (self)
            self->addressChanged(v);
    };
    m_address->setInputs(address);
    if (m_arEmails)
        m_arEmails->setInputs(emailInputs(errors.contains(QStringLiteral("arContactEmails"))));
}

QCoro::Task<bool> SellerCompanyTabScreen::save()
{
    if (!m_container)
        co_return false;
    QPointer<SellerCompanyTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    SellerSettingsNotifier& settings = container->read(sellerSettingsProvider);
    const seller::CompanyFormModel model =
        m_value.toModel(settings.state().company, container->read(refStatesProvider).state());
    const bool ok = co_await settings.saveCompany(model);
    if (!self || !container)
        co_return ok;
    if (ok) {
        m_value = m_initial = SellerCompanyTabValue::fromModel(container->read(sellerSettingsProvider).state().company);
        m_initial = m_value;
        reseed();
        emitValue(m_value);
        co_return true;
    }
    const FormErrors errors = container->read(sellerCompanyFormErrorsProvider).state();
    if (errors.isEmpty()) {
        co_await showSellerSaveError(self.data(), container);
    } else if (errors.contains(QStringLiteral("companyType"))) {
        m_type->setFocus();
        m_type->openMenu();
    } else if (errors.contains(QStringLiteral("arContactName")) && !errors.contains(QStringLiteral("address.line1"))
               && !errors.contains(QStringLiteral("address.city")) && !errors.contains(QStringLiteral("address.state"))
               && !errors.contains(QStringLiteral("address.zip"))) {
        m_arNameFocus->requestFocus();
    }
    co_return false;
}

// ---- User ----------------------------------------------------------------

SellerUserTabScreen::SellerUserTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container), m_router(router)
{
    QPointer<SellerUserTabScreen> self(this);
    m_initial = container.read(sellerSettingsProvider).state().user;
    m_email = m_initial.emailId;
    m_phoneDigits = digitsOnly(m_initial.phone);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* type = new SettingsReadOnlyDisplay(QStringLiteral("Seller"), QStringLiteral("User type"), content);
    type->setObjectName(QStringLiteral("seller.user.userType"));
    rows->addWidget(sellerRow(QStringLiteral("User Type"), type, true, content));
    auto* names = new QWidget(content);
    auto* nameRow = new QHBoxLayout(names);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(8);
    m_first = new SettingsReadOnlyDisplay(m_initial.firstName, QStringLiteral("First name"), names);
    m_first->setObjectName(QStringLiteral("seller.user.firstName"));
    m_last = new SettingsReadOnlyDisplay(m_initial.lastName, QStringLiteral("Last name"), names);
    m_last->setObjectName(QStringLiteral("seller.user.lastName"));
    nameRow->addWidget(m_first, 1);
    nameRow->addWidget(m_last, 1);
    rows->addWidget(sellerRow(QStringLiteral("Your First & Last Name"), names, true, content));

    m_emailText = new TextController(m_email, this);
    m_emailFocus = new FocusHandle(this);
    m_emailField = sellerTextField(m_emailText, m_emailFocus, QStringLiteral("seller.user.email"), QStringLiteral("Email address"),
                                   [self](const QString& text) {
                                       if (!self)
                                           return;
                                       self->m_email = text;
                                       self->reset();
                                   },
                                   content);
    rows->addWidget(sellerRow(QStringLiteral("Your Email Address"), m_emailField, true, content, m_emailFocus));

    m_password = new QPushButton(QStringLiteral("Change Password"), content);
    m_password->setObjectName(QStringLiteral("seller.user.password"));
    m_password->setAccessibleName(QStringLiteral("Change password"));
    m_password->setCursor(Qt::PointingHandCursor);
    connect(m_password, &QPushButton::clicked, this, [self] {
        if (self)
            launchDetached(QStringLiteral("SellerUserTab.changePassword"), self->changePassword());
    });
    rows->addWidget(sellerRow(QStringLiteral("Your Password"), m_password, true, content));

    m_phoneText = new TextController(seller::formatPhone(m_phoneDigits), this);
    m_phoneFocus = new FocusHandle(this);
    m_phone = sellerTextField(m_phoneText, m_phoneFocus, QStringLiteral("seller.user.phone"), QStringLiteral("Phone number"),
                              [self](const QString& text) {
                                  if (!self)
                                      return;
                                  self->m_phoneDigits = digitsOnly(text);
                                  self->reset();
                              },
                              content, InputFormatters{std::make_shared<SellerPhoneFormatter>()});
    rows->addWidget(sellerRow(QStringLiteral("Your Phone Number"), m_phone, false, content, m_phoneFocus));
    rows->addStretch(1);

    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::user, sellerScrollBody(content), this);
    sellerTabPage(this, m_shell);
    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const SellerSettingsModel&, const SellerSettingsModel& next) {
        // Server changes are taken only while nothing is edited.
        if (isDirty() || next.user == m_initial)
            return;
        m_initial = next.user;
        m_first->setValue(next.user.firstName);
        m_last->setValue(next.user.lastName);
        m_email = next.user.emailId;
        m_phoneDigits = digitsOnly(next.user.phone);
        if (!m_emailFocus->hasFocus())
            m_emailText->setText(m_email);
        if (!m_phoneFocus->hasFocus())
            m_phoneText->setText(seller::formatPhone(m_phoneDigits));
        reset();
    });
    m_errorWatch = container.read(sellerUserFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_container)
            self->m_container->read(sellerUserFormErrorsProvider).set(FormErrors{});
    });
    reset();
}

SellerUserTabScreen::~SellerUserTabScreen()
{
    unregisterSellerSaveHandleLater(m_container, this);
}

bool SellerUserTabScreen::isDirty() const
{
    return m_email != m_initial.emailId || m_phoneDigits != digitsOnly(m_initial.phone);
}

void SellerUserTabScreen::reset()
{
    QPointer<SellerUserTabScreen> self(this);
    registerSellerSaveHandleLater(
        m_container, this, [self] { return self && self->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->save();
        });
}

void SellerUserTabScreen::refreshErrors()
{
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(sellerUserFormErrorsProvider).state();
    m_emailField->setHasError(errors.contains(QStringLiteral("email")));
    m_phone->setHasError(errors.contains(QStringLiteral("phone")));
}

QCoro::Task<bool> SellerUserTabScreen::save()
{
    if (!m_container)
        co_return false;
    QPointer<SellerUserTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    SellerSettingsNotifier& settings = container->read(sellerSettingsProvider);
    seller::UserFormModel model = settings.state().user;
    model.emailId = m_email;
    model.phone = m_phoneDigits;
    if (!settings.validateUser(model))
        co_return false;
    if (m_email == m_initial.emailId) {
        const bool ok = co_await settings.commitUser(model);
        if (!self || !container)
            co_return ok;
        if (ok) {
            m_initial = container->read(sellerSettingsProvider).state().user;
            m_email = m_initial.emailId;
            m_phoneDigits = digitsOnly(m_initial.phone);
            reset();
        } else {
            co_await showSellerSaveError(self.data(), container);
        }
        co_return ok;
    }
    const bool yes = co_await askSettingsYesNo(
        self, QStringLiteral("Are you sure you want to change your email? You will get logged out from all devices."));
    if (!self || !container)
        co_return false;
    if (!yes) {
        container->read(sellerSettingsProvider).discardUserToSaved();
        m_initial = container->read(sellerSettingsProvider).state().user;
        m_email = m_initial.emailId;
        m_phoneDigits = digitsOnly(m_initial.phone);
        m_emailText->setText(m_email);
        m_phoneText->setText(seller::formatPhone(m_phoneDigits));
        reset();
        co_return false;
    }
    const QString newEmail = m_email.trimmed();
    const EmailChangeResult requested = co_await container->read(emailChangeProvider).request(newEmail);
    if (!self || !container)
        co_return false;
    if (!requested.ok) {
        QString text = kSellerSettingsGenericError;
        if (requested.error && isKnownFieldError(*requested.error) && requested.message)
            text = *requested.message;
        else if (requested.error == EmailChangeError::rateLimited)
            text = QStringLiteral("Too many attempts. Please try again in a few minutes.");
        else if (requested.error == EmailChangeError::network)
            text = QStringLiteral("No internet connection. Please try again.");
        else if (requested.error == EmailChangeError::sendFailed)
            text = QStringLiteral("We couldn't send the code. Please try again.");
        co_await showSettingsError(self, text);
        co_return false;
    }
    const std::optional<QString> verified = co_await runEmailChangeCodeDialog(self.data(), container, newEmail);
    if (!verified || !self || !container)
        co_return false;
    m_initial.emailId = *verified;
    m_email = *verified;
    reset();
    co_await showSettingsSuccess(self, QStringLiteral("Email Changed Successfully"), std::chrono::milliseconds(5000));
    if (!self || !container)
        co_return true;
    container->read(selfInitiatedSecurityChangeProvider).set(false);
    AppRouter* router = &m_router;
    co_await performSecurityLogout(*container);
    if (self)
        router->go(QStringLiteral("/login"));
    co_return true;
}

// The change-password dialog: true once the password was changed.
QCoro::Task<bool> runSellerPasswordDialog(QPointer<QWidget> parent, QPointer<ProviderContainer> container, AppRouter* router)
{
    if (!parent || !container)
        co_return false;
    QPointer<QDialog> dialog = new QDialog(parent->window());
    dialog->setModal(true);
    dialog->setObjectName(QStringLiteral("seller.user.passwordDialog"));
    dialog->setStyleSheet(QStringLiteral("QDialog{background:#171A20;} QLabel{color:white;}"));
    dialog->setMaximumWidth(789);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(40, 56, 40, 56);
    column->addWidget(new QLabel(container->read(clientConfigProvider).state().name.toUpper(), dialog), 0, Qt::AlignHCenter);
    column->addWidget(new QLabel(QStringLiteral("CHANGE YOUR PASSWORD"), dialog), 0, Qt::AlignHCenter);
    auto busy = std::make_shared<bool>(false);
    auto changed = std::make_shared<bool>(false);
    ChangePasswordForm* form = nullptr;
    auto inputs = std::make_shared<ChangePasswordFormInputs>();
    inputs->showCurrentPasswordField = true;
    inputs->showForgotPasswordLink = true;
    inputs->submitLabel = QStringLiteral("SAVE PASSWORD");
    form = new ChangePasswordForm(*inputs, dialog);
    QPointer<ChangePasswordForm> guardedForm(form);
    // The form's callbacks hold the inputs weakly: the inputs own those callbacks.
    const std::weak_ptr<ChangePasswordFormInputs> weakInputs = inputs;
    inputs->onCurrentPasswordChanged = [weakInputs, guardedForm](const QString&) {
        const std::shared_ptr<ChangePasswordFormInputs> inputs = weakInputs.lock();
        if (inputs && guardedForm && inputs->currentPasswordError) {
            inputs->currentPasswordError.reset();
            QTimer::singleShot(0, guardedForm, [inputs, guardedForm] {
                if (guardedForm)
                    guardedForm->setInputs(*inputs);
            });
        }
    };
    inputs->onForgotPassword = [dialog, container, router] {
        auto leave = [](QPointer<QDialog> d, QPointer<ProviderContainer> c, AppRouter* r) -> QCoro::Task<void> {
            const bool yes = co_await askSettingsYesNo(d, QStringLiteral("Are you sure you want to leave and reset your password?"));
            if (!yes || !d || !c)
                co_return;
            d->reject();
            r->go(QStringLiteral("/forgot-password"));
            co_await performSecurityLogout(*c);
        };
        launchDetached(QStringLiteral("SellerUserTab.forgotPassword"), leave(dialog, container, router));
    };
    inputs->onSubmit = [dialog, container, busy, changed, weakInputs, guardedForm](const QString& current, const QString& password,
                                                                                   const QString& confirm) {
        const std::shared_ptr<ChangePasswordFormInputs> inputs = weakInputs.lock();
        if (*busy || !container || !inputs)
            return;
        auto run = [](QPointer<QDialog> d, QPointer<ProviderContainer> c, std::shared_ptr<bool> isBusy,
                      std::shared_ptr<bool> done, std::shared_ptr<ChangePasswordFormInputs> in,
                      QPointer<ChangePasswordForm> f, QString cur, QString pw, QString conf) -> QCoro::Task<void> {
            *isBusy = true;
            in->isSubmitting = true;
            in->currentPasswordError.reset();
            in->newPasswordError.reset();
            if (f)
                f->setInputs(*in);
            c->read(selfInitiatedSecurityChangeProvider).set(true);
            const ChangePasswordResult r = co_await c->read(changePasswordProvider).changePassword(conf, cur, pw);
            if (!d || !c)
                co_return;
            if (r.ok) {
                *done = true;
                d->accept();
                co_return;
            }
            c->read(selfInitiatedSecurityChangeProvider).set(false);
            *isBusy = false;
            in->isSubmitting = false;
            const QString text = r.message.value_or(kSellerSettingsGenericError);
            if (r.error == ChangePasswordError::wrongCurrentPassword)
                in->currentPasswordError = text;
            else if (r.error == ChangePasswordError::samePassword || r.error == ChangePasswordError::mismatch
                     || r.error == ChangePasswordError::passwordRule)
                in->newPasswordError = text;
            if (f)
                f->setInputs(*in);
            if (!in->currentPasswordError && !in->newPasswordError) {
                const QString shown = r.error == ChangePasswordError::rateLimited
                                          ? QStringLiteral("Too many attempts. Please try again in a few minutes.")
                                      : r.error == ChangePasswordError::network
                                          ? QStringLiteral("No internet connection. Please try again.")
                                          : kSellerSettingsGenericError;
                co_await showSettingsError(d, shown);
            }
        };
        launchDetached(QStringLiteral("SellerUserTab.savePassword"),
                       run(dialog, container, busy, changed, inputs, guardedForm, current, password, confirm));
    };
    form->setInputs(*inputs);
    column->addWidget(form);
    Completer<void> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed]() mutable { closed.complete(); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await closed;
    // A dialog closed while its change ran must not leave the flag raised.
    if (!*changed && container)
        container->read(selfInitiatedSecurityChangeProvider).set(false);
    co_return *changed;
}

QCoro::Task<void> SellerUserTabScreen::changePassword()
{
    QPointer<SellerUserTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    AppRouter* router = &m_router;
    const bool changed = co_await runSellerPasswordDialog(self.data(), container, router);
    if (!changed || !self || !container)
        co_return;
    co_await showSettingsSuccess(self, QStringLiteral("Password Changed Successfully"), std::chrono::milliseconds(5000));
    if (!self || !container)
        co_return;
    container->read(selfInitiatedSecurityChangeProvider).set(false);
    co_await performSecurityLogout(*container);
    if (self)
        router->go(QStringLiteral("/login"));
}

// ---- Shipments -----------------------------------------------------------

SellerShipmentsTabScreen::SellerShipmentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    QPointer<SellerShipmentsTabScreen> self(this);
    m_value = m_baseline = container.read(sellerSettingsProvider).state().shipments;
    const QList<StateRef> states = container.read(refStatesProvider).state();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);

    auto* stocking = new QBoxLayout(QBoxLayout::LeftToRight);
    m_stockingRow = stocking;
    auto* stockingLabel = new QLabel(QStringLiteral("MAIN STOCKING LOCATION"), content);
    stockingLabel->setObjectName(QStringLiteral("seller.ship.stockingLabel"));
    AddressInputInputs address = sellerAddressInputs(sellerInputValue(m_value.address), QStringLiteral("Main Stocking Location"), states, FormErrors{});
    address.width = 560;
    m_address = new AddressInput(address, content);
    m_address->setObjectName(QStringLiteral("seller.ship.stockingAddress"));
    stocking->addWidget(stockingLabel, 1);
    stocking->addWidget(m_address);
    column->addLayout(stocking);

    auto* fulfil = new QBoxLayout(QBoxLayout::LeftToRight);
    m_fulfilRow = fulfil;
    auto* fulfilText = new QVBoxLayout;
    auto* fulfilLabel = new QLabel(QStringLiteral("WHERE CAN YOU FULFILL ORDERS?"), content);
    fulfilLabel->setObjectName(QStringLiteral("seller.ship.fulfillLabel"));
    auto* helper = new QLabel(QStringLiteral("Select the states that apply to your delivery area."), content);
    helper->setObjectName(QStringLiteral("seller.ship.fulfillHelper"));
    helper->setProperty("note", true);
    fulfilText->addWidget(fulfilLabel);
    fulfilText->addWidget(helper);
    fulfil->addLayout(fulfilText, 1);
    m_selectAll = new QPushButton(QStringLiteral("SELECT ALL"), content);
    m_selectAll->setObjectName(QStringLiteral("seller.ship.selectAll"));
    m_selectAll->setAccessibleName(QStringLiteral("Select All"));
    m_selectAll->setFocusPolicy(Qt::NoFocus);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    m_deselectAll = new QPushButton(QStringLiteral("DESELECT ALL"), content);
    m_deselectAll->setObjectName(QStringLiteral("seller.ship.deselectAll"));
    m_deselectAll->setAccessibleName(QStringLiteral("Deselect All"));
    m_deselectAll->setFocusPolicy(Qt::NoFocus);
    m_deselectAll->setCursor(Qt::PointingHandCursor);
    // One 560 x 40 pair: "Select All" on the left half with a dark divider, "Deselect All" on the right.
    auto* pair = new QWidget(content);
    auto* pairRow = new QHBoxLayout(pair);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->setSpacing(0);
    m_selectAll->setFixedSize(280, 40);
    m_deselectAll->setFixedSize(280, 40);
    m_selectAll->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:#C9CDD4;border:none;border-radius:0px;border-top-left-radius:20px;"
                                              "border-bottom-left-radius:20px;border-right:1px solid #0D0F13;}"));
    m_deselectAll->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:#C9CDD4;border:none;border-radius:0px;border-top-right-radius:20px;"
                                                "border-bottom-right-radius:20px;}"));
    pairRow->addWidget(m_selectAll);
    pairRow->addWidget(m_deselectAll);
    fulfil->addWidget(pair, 0, Qt::AlignVCenter);
    column->addLayout(fulfil);
    m_content = content;
    connect(m_selectAll, &QPushButton::clicked, this, [this, states] {
        seller::ShipmentFormModel next = m_value;
        next.fulfillmentStateIds.clear();
        for (const StateRef& s : states)
            next.fulfillmentStateIds.insert(s.id);
        emitValue(next);
    });
    connect(m_deselectAll, &QPushButton::clicked, this, [this] {
        seller::ShipmentFormModel next = m_value;
        next.fulfillmentStateIds.clear();
        emitValue(next);
    });

    // States run top to bottom in three rows, then left to right.
    auto* grid = new QWidget(content);
    grid->setObjectName(QStringLiteral("seller.ship.stateGrid"));
    grid->setAccessibleName(QStringLiteral("Fulfillment states"));
    grid->setAttribute(Qt::WA_StyledBackground);
    grid->setStyleSheet(QStringLiteral("#seller\\.ship\\.stateGrid{background:rgba(255,255,255,14);border-radius:12px;}"));
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(24, 18, 24, 18);
    cells->setHorizontalSpacing(7);
    cells->setVerticalSpacing(4);
    for (int i = 0; i < states.size(); ++i) {
        const StateRef state = states[i];
        auto* cell = new QPushButton(state.code, grid);
        cell->setObjectName(QStringLiteral("seller.ship.stateCell.") + state.code);
        cell->setProperty("stateCell", true);
        cell->setAccessibleName(state.value);
        cell->setCheckable(true);
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setFixedSize(35, 20);
        connect(cell, &QPushButton::clicked, this, [this, id = state.id] {
            seller::ShipmentFormModel next = m_value;
            if (next.fulfillmentStateIds.contains(id))
                next.fulfillmentStateIds.remove(id);
            else
                next.fulfillmentStateIds.insert(id);
            emitValue(next);
        });
        cells->addWidget(cell, i % 3, i / 3);
        m_cells.append({state, cell});
    }
    column->addWidget(grid, 0, Qt::AlignHCenter);

    auto* claimLabel = new QLabel(QStringLiteral("ORDER CLAIM PREFERENCES"), content);
    claimLabel->setObjectName(QStringLiteral("seller.ship.claimLabel"));
    column->addWidget(claimLabel);
    auto* claimRow = new QHBoxLayout;
    m_claim = new QPushButton(content);
    m_claim->setObjectName(QStringLiteral("seller.ship.claimSwitch"));
    m_claim->setProperty("claimSwitch", true);
    m_claim->setAccessibleName(QStringLiteral("Apply selected locations to Available Orders"));
    m_claim->setCheckable(true);
    m_claim->setFocusPolicy(Qt::NoFocus);
    m_claim->setFixedSize(58, 26);
    connect(m_claim, &QPushButton::clicked, this, [this] {
        seller::ShipmentFormModel next = m_value;
        next.orderClaimPreferences = !m_value.orderClaimPreferences;
        emitValue(next);
    });
    auto* description = new QLabel(
        QStringLiteral("This setting will apply your selected locations to your Available Orders screen.\nYou will only see "
                       "Purchase Orders destined for delivery to your selected locations above. Select \u2018Yes\u2019 to "
                       "apply this setting. "),
        content);
    description->setObjectName(QStringLiteral("seller.ship.claimDescription"));
    description->setWordWrap(true);
    description->setMaximumWidth(779);
    description->setProperty("note", true);
    claimRow->addWidget(m_claim, 0, Qt::AlignLeft | Qt::AlignTop);
    claimRow->addSpacing(12);
    claimRow->addWidget(description, 1);
    column->addLayout(claimRow);
    column->addStretch(1);

    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::shipments, sellerScrollBody(content), this);
    // The viewport's width decides: the content itself is held at least as wide as its rows.
    if (QWidget* viewport = content->parentWidget())
        viewport->installEventFilter(this);
    sellerTabPage(this, m_shell);
    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const auto&, const auto&) { reseed(); });
    m_errorWatch = container.read(sellerShipmentFormErrorsProvider).listen([this](const auto&, const auto&) { refresh(); });
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_container)
            self->m_container->read(sellerShipmentFormErrorsProvider).set(FormErrors{});
    });
    emitValue(m_value);
    refresh();
}

bool SellerShipmentsTabScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (m_content && watched == m_content->parentWidget() && event->type() == QEvent::Resize)
        applyContentWidth(static_cast<QResizeEvent*>(event)->size().width());
    return QWidget::eventFilter(watched, event);
}

void SellerShipmentsTabScreen::applyContentWidth(int width)
{
    const double scale = UiScale::of(this);
    const bool narrow = width < kNarrowBelow * (scale > 0 ? scale : 1.0);
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    m_stockingRow->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_stockingRow->setSpacing(narrow ? 8 : -1);
    m_fulfilRow->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_fulfilRow->setSpacing(narrow ? 12 : -1);
    // Stacked, the controls keep their own width at the left edge.
    const Qt::Alignment controls = narrow ? Qt::AlignLeft : Qt::Alignment();
    m_stockingRow->setAlignment(m_address, controls);
    if (QLayoutItem* pair = m_fulfilRow->itemAt(m_fulfilRow->count() - 1); pair && pair->widget())
        m_fulfilRow->setAlignment(pair->widget(), narrow ? Qt::AlignLeft : Qt::AlignVCenter);
}

SellerShipmentsTabScreen::~SellerShipmentsTabScreen()
{
    unregisterSellerSaveHandleLater(m_container, this);
}

QPushButton* SellerShipmentsTabScreen::stateCell(const QString& code) const
{
    for (const auto& [state, cell] : m_cells)
        if (state.code == code)
            return cell;
    return nullptr;
}

void SellerShipmentsTabScreen::emitValue(seller::ShipmentFormModel next)
{
    m_value = std::move(next);
    for (const auto& [state, cell] : m_cells)
        cell->setChecked(m_value.fulfillmentStateIds.contains(state.id));
    m_claim->setChecked(m_value.orderClaimPreferences);
    m_claim->setText(m_value.orderClaimPreferences ? QStringLiteral("YES") : QStringLiteral("NO"));
    QPointer<SellerShipmentsTabScreen> self(this);
    registerSellerSaveHandleLater(
        m_container, this, [self] { return self && self->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->save();
        });
}

void SellerShipmentsTabScreen::reseed()
{
    if (!m_container || isDirty())
        return;
    const seller::ShipmentFormModel fresh = m_container->read(sellerSettingsProvider).state().shipments;
    if (fresh == m_baseline)
        return;
    m_baseline = fresh;
    emitValue(fresh);
    refresh();
}

void SellerShipmentsTabScreen::refresh()
{
    if (!m_container)
        return;
    QPointer<SellerShipmentsTabScreen> self(this);
    for (const auto& [state, cell] : m_cells)
        cell->setChecked(m_value.fulfillmentStateIds.contains(state.id));
    m_claim->setChecked(m_value.orderClaimPreferences);
    m_claim->setText(m_value.orderClaimPreferences ? QStringLiteral("YES") : QStringLiteral("NO"));
    const FormErrors errors = m_container->read(sellerShipmentFormErrorsProvider).state();
    const QList<StateRef> states = m_container->read(refStatesProvider).state();
    AddressInputInputs address = sellerAddressInputs(sellerInputValue(m_value.address), QStringLiteral("Main Stocking Location"), states, errors);
    address.width = 560;
    address.onChanged = [self](const AddressInputValue& v) {
        if (!self || !self->m_container)
            return;
        const CompanyAddressValue previous = self->m_value.address;
        seller::ShipmentFormModel next = self->m_value;
        next.address = sellerAddressFrom(v, previous, self->m_container->read(refStatesProvider).state());
        const bool recheck = next.address.stateCode != previous.stateCode || next.address.zip != previous.zip;
        const CompanyAddressValue checked = next.address;
        self->emitValue(next);
        if (recheck)
            launchDetached(QStringLiteral("SellerShipmentsTab.stateZip"),
                           self->m_container->read(sellerSettingsProvider).validateShipmentStateZip(checked));
    };
    m_address->setInputs(address);
}

QCoro::Task<bool> SellerShipmentsTabScreen::save()
{
    if (!m_container)
        co_return false;
    QPointer<SellerShipmentsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    const bool ok = co_await container->read(sellerSettingsProvider).saveShipment(m_value);
    if (!self || !container)
        co_return ok;
    if (ok) {
        m_baseline = container->read(sellerSettingsProvider).state().shipments;
        emitValue(m_baseline);
    } else if (container->read(sellerShipmentFormErrorsProvider).state().isEmpty()) {
        co_await showSellerSaveError(self.data(), container);
    }
    co_return ok;
}

// ---- Pickup location (Duvanel) -------------------------------------------

namespace seller_settings_tabs_detail {

SettingsMenuField* sellerHourField(const QString& objectName, const QString& accessible, QWidget* parent)
{
    SettingsMenuFieldInputs in;
    in.centred = true;
    in.height = 30;
    in.radius = 4;
    in.placeholder = QStringLiteral("Closed");
    auto* field = new SettingsMenuField(in, parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessible);
    field->setFixedWidth(69);
    return field;
}

} // namespace seller_settings_tabs_detail

SellerPickupTabScreen::SellerPickupTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    QPointer<SellerPickupTabScreen> self(this);
    m_value = m_baseline = container.read(sellerSettingsProvider).state().mainStockingLocation;
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new QLabel(QStringLiteral("MAIN STOCKING LOCATION"), content));
    auto* note = new QLabel(QStringLiteral("These location details will be displayed on the Buyer\u2019s Order Confirmation as "
                                           "will call / pickup instructions."),
                            content);
    note->setProperty("note", true);
    note->setWordWrap(true);
    rows->addWidget(note);

    auto text = [&](TextController*& ctrl, const QString& initial, const QString& key, const QString& accessible,
                    std::function<void(seller::AlternateShipmentFormModel&, const QString&)> apply,
                    InputFormatters formatters = {}) {
        ctrl = new TextController(initial, this);
        auto* focus = new FocusHandle(this);
        return sellerTextField(ctrl, focus, key, accessible,
                               [self, apply](const QString& t) {
                                   if (!self)
                                       return;
                                   seller::AlternateShipmentFormModel next = self->m_value;
                                   apply(next, t);
                                   self->emitValue(next);
                               },
                               content, std::move(formatters));
    };
    m_nameField = text(m_name, m_value.locationName, QStringLiteral("seller.pickup.locationName"),
                       QStringLiteral("Location Name"), [](auto& m, const QString& t) { m.locationName = t; });
    rows->addWidget(sellerRow(QStringLiteral("Location Name"), m_nameField, true, content));
    AddressInputInputs address = sellerAddressInputs(sellerInputValue(m_value.address), QStringLiteral("Location Address"), container.read(refStatesProvider).state(), FormErrors{});
    m_address = new AddressInput(address, content);
    m_address->setObjectName(QStringLiteral("seller.pickup.address"));
    m_sameAsCompanyBox = new SameAsCompanyAddressCheckbox(content);
    connect(m_sameAsCompanyBox, &SameAsCompanyAddressCheckbox::toggleRequested, this, &SellerPickupTabScreen::toggleSameAsCompany);
    {
        SettingsFormRowOptions options;
        options.labelBelow = m_sameAsCompanyBox;
        auto* row = new SettingsFormRow(QStringLiteral("Location Address"), m_address, options, content);
        connect(m_sameAsCompanyBox, &SameAsCompanyAddressCheckbox::focusChanged, row, &SettingsFormRow::setActive);
        rows->addWidget(row);
    }

    auto* hours = new QWidget(content);
    auto* hoursRow = new QHBoxLayout(hours);
    hoursRow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_value.loadingHours.size(); ++i) {
        const ReceivingHoursRow& r = m_value.loadingHours[i];
        auto* day = new QVBoxLayout;
        day->addWidget(new QLabel(r.displayName.toUpper(), hours));
        SettingsMenuField* from = sellerHourField(QStringLiteral("seller.pickup.hours.%1.from").arg(i), r.displayName + QStringLiteral(" from"), hours);
        SettingsMenuField* to = sellerHourField(QStringLiteral("seller.pickup.hours.%1.to").arg(i), r.displayName + QStringLiteral(" to"), hours);
        day->addWidget(from);
        day->addWidget(to);
        hoursRow->addLayout(day);
        m_hours.append(qMakePair(from, to));
        for (bool isFrom : {true, false}) {
            SettingsMenuField* field = isFrom ? from : to;
            SettingsMenuFieldInputs in = field->inputs();
            in.onSelected = [self, i, isFrom](const QVariant& chosen) {
                if (!self || i >= self->m_value.loadingHours.size())
                    return;
                seller::AlternateShipmentFormModel next = self->m_value;
                const ReceivingHoursRow row = next.loadingHours[i];
                if (!seller::isReceivingHourSelectable(row, isFrom, chosen.toString()))
                    return;
                next.loadingHours[i] = seller::applyReceivingHourSelection(row, isFrom, chosen.toString());
                self->emitValue(next);
                self->refresh();
            };
            field->setInputs(in);
        }
    }
    rows->addWidget(sellerRow(QStringLiteral("Loading Hours"), hours, true, content));

    SettingsMenuFieldInputs appt;
    appt.options = {MenuOption{QVariant(true), QStringLiteral("Yes"), true, QString()},
                    MenuOption{QVariant(false), QStringLiteral("No"), true, QString()}};
    appt.value = QVariant(m_value.pickupApptRequired);
    appt.accessiblePrefix = QStringLiteral("Pickup appointment required, ");
    appt.onSelected = [self](const QVariant& chosen) {
        if (!self)
            return;
        seller::AlternateShipmentFormModel next = self->m_value;
        next.pickupApptRequired = chosen.toBool();
        self->emitValue(next);
    };
    m_appt = new SettingsMenuField(appt, content);
    m_appt->setObjectName(QStringLiteral("seller.pickup.appt"));
    rows->addWidget(sellerRow(QStringLiteral("Pickup Appt Required?"), m_appt, true, content));

    auto* contact = new QWidget(content);
    auto* contactRow = new QHBoxLayout(contact);
    contactRow->setContentsMargins(0, 0, 0, 0);
    contactRow->setSpacing(14);
    m_firstField = text(m_first, m_value.pickupContact.firstName, QStringLiteral("seller.pickup.firstName"),
                        QStringLiteral("Pickup contact first name"),
                        [](auto& m, const QString& t) { m.pickupContact.firstName = t; });
    m_lastField = text(m_last, m_value.pickupContact.lastName, QStringLiteral("seller.pickup.lastName"),
                       QStringLiteral("Pickup contact last name"),
                       [](auto& m, const QString& t) { m.pickupContact.lastName = t; });
    contactRow->addWidget(m_firstField);
    contactRow->addWidget(m_lastField);
    rows->addWidget(sellerRow(QStringLiteral("Pickup Contact Name"), contact, true, content));
    auto* phoneBox = new QWidget(content);
    auto* phoneColumn = new QVBoxLayout(phoneBox);
    phoneColumn->setContentsMargins(0, 0, 0, 0);
    phoneColumn->addWidget(text(m_phone, seller::formatPhone(m_value.pickupContact.phone), QStringLiteral("seller.pickup.phone"),
                                QStringLiteral("Pickup phone number"),
                                [](auto& m, const QString& t) { m.pickupContact.phone = digitsOnly(t); },
                                InputFormatters{std::make_shared<SellerPhoneFormatter>()}));
    m_phoneError = new QLabel(phoneBox);
    m_phoneError->setProperty("fieldError", true);
    phoneColumn->addWidget(m_phoneError);
    rows->addWidget(sellerRow(QStringLiteral("Pickup Phone Number"), phoneBox, true, content));
    auto* emailBox = new QWidget(content);
    auto* emailColumn = new QVBoxLayout(emailBox);
    emailColumn->setContentsMargins(0, 0, 0, 0);
    m_emailHost = new QWidget(emailBox);
    auto* emailHostLayout = new QVBoxLayout(m_emailHost);
    emailHostLayout->setContentsMargins(0, 0, 0, 0);
    emailColumn->addWidget(m_emailHost);
    rebuildEmails();
    m_emailError = new QLabel(emailBox);
    m_emailError->setProperty("fieldError", true);
    emailColumn->addWidget(m_emailError);
    rows->addWidget(sellerRow(QStringLiteral("Pickup Email Address"), emailBox, true, content));
    rows->addWidget(sellerRow(QStringLiteral("Additional Instructions"),
                              text(m_instructions, m_value.additionalInstructions, QStringLiteral("seller.pickup.instructions"),
                                   QStringLiteral("Additional instructions"),
                                   [](auto& m, const QString& t) { m.additionalInstructions = t; }),
                              false, content));
    rows->addStretch(1);

    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::shipments, sellerScrollBody(content), this);
    sellerTabPage(this, m_shell);
    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const auto&, const auto&) { reseed(); });
    m_errorWatch = container.read(sellerAlternateShipmentFormErrorsProvider).listen([this](const auto&, const auto&) { refresh(); });
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_container)
            self->m_container->read(sellerAlternateShipmentFormErrorsProvider).set(FormErrors{});
    });
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_name)
            if (auto* field = self->findChild<QWidget*>(QStringLiteral("seller.pickup.locationName")))
                field->setFocus(Qt::OtherFocusReason);
    });
    emitValue(m_value);
    refresh();
}

SellerPickupTabScreen::~SellerPickupTabScreen()
{
    unregisterSellerSaveHandleLater(m_container, this);
}

void SellerPickupTabScreen::emitValue(seller::AlternateShipmentFormModel next)
{
    m_value = std::move(next);
    QPointer<SellerPickupTabScreen> self(this);
    registerSellerSaveHandleLater(
        m_container, this, [self] { return self && self->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->save();
        });
}

void SellerPickupTabScreen::reseed()
{
    if (!m_container || isDirty())
        return;
    const seller::AlternateShipmentFormModel fresh = m_container->read(sellerSettingsProvider).state().mainStockingLocation;
    if (fresh == m_baseline)
        return;
    m_baseline = fresh;
    m_value = fresh;
    m_name->setText(fresh.locationName);
    m_first->setText(fresh.pickupContact.firstName);
    m_last->setText(fresh.pickupContact.lastName);
    m_phone->setText(seller::formatPhone(fresh.pickupContact.phone));
    rebuildEmails();
    m_instructions->setText(fresh.additionalInstructions);
    m_appt->setValue(QVariant(fresh.pickupApptRequired));
    refresh();
    emitValue(fresh);
}

EmailTagInputInputs SellerPickupTabScreen::emailInputs(bool hasError)
{
    QPointer<SellerPickupTabScreen> self(this);
    EmailTagInputInputs in;
    in.width = 365;
    in.minHeight = 40;
    in.maxHeight = 80;
    in.maxEmails = 5;
    in.initialEmails = seller::splitContactEmails(m_value.pickupContact.email);
    in.semanticLabel = QStringLiteral("Pickup email address");
    in.hasError = hasError;
    in.onChanged = [self](const QStringList& list) {
        if (!self)
            return;
        seller::AlternateShipmentFormModel next = self->m_value;
        next.pickupContact.email = seller::joinContactEmails(list);
        self->emitValue(next);
    };
    return in;
}

void SellerPickupTabScreen::rebuildEmails()
{
    if (m_emailInput)
        m_emailInput->deleteLater();
    const bool hasError = m_container && m_container->read(sellerAlternateShipmentFormErrorsProvider).state().contains(
                                             QStringLiteral("pickupContact.email"));
    m_emailInput = new EmailTagInput(emailInputs(hasError), m_emailHost);
    m_emailInput->setObjectName(QStringLiteral("seller.pickup.email"));
    m_emailHost->layout()->addWidget(m_emailInput);
}

bool SellerPickupTabScreen::companyAddressPresent() const
{
    return m_container && !m_container->read(sellerSettingsProvider).state().company.address.line1.isEmpty();
}

void SellerPickupTabScreen::toggleSameAsCompany()
{
    if (!companyAddressPresent())
        return;
    m_sameAsCompany = !m_sameAsCompany;
    if (m_sameAsCompany) {
        seller::AlternateShipmentFormModel next = m_value;
        next.address = m_container->read(sellerSettingsProvider).state().company.address;
        emitValue(next);
    }
    refresh();
}

void SellerPickupTabScreen::refresh()
{
    if (!m_container)
        return;
    QPointer<SellerPickupTabScreen> self(this);
    m_sameAsCompanyBox->setState(m_sameAsCompany, companyAddressPresent());
    for (int i = 0; i < m_hours.size() && i < m_value.loadingHours.size(); ++i) {
        const ReceivingHoursRow& r = m_value.loadingHours[i];
        for (bool isFrom : {true, false}) {
            SettingsMenuField* field = isFrom ? m_hours[i].first : m_hours[i].second;
            SettingsMenuFieldInputs in = field->inputs();
            in.options.clear();
            for (const QString& value : seller::receivingHourChoices(isFrom))
                in.options.push_back(MenuOption{QVariant(value), seller::formatShipmentHour(value),
                                                seller::isReceivingHourSelectable(r, isFrom, value), QString()});
            in.value = QVariant(r.isAvailable ? (isFrom ? r.from : r.to) : QStringLiteral("closed"));
            field->setInputs(in);
        }
    }
    const FormErrors errors = m_container->read(sellerAlternateShipmentFormErrorsProvider).state();
    m_phoneError->setText(errors.value(QStringLiteral("pickupContact.phone")));
    m_emailError->setText(errors.value(QStringLiteral("pickupContact.email")));
    m_nameField->setHasError(errors.contains(QStringLiteral("locationName")));
    m_firstField->setHasError(errors.contains(QStringLiteral("pickupContact.firstName")));
    m_lastField->setHasError(errors.contains(QStringLiteral("pickupContact.lastName")));
    m_emailInput->setInputs(emailInputs(errors.contains(QStringLiteral("pickupContact.email"))));
    AddressInputInputs address = sellerAddressInputs(sellerInputValue(m_value.address), QStringLiteral("Location Address"), m_container->read(refStatesProvider).state(), errors);
    address.locked = m_sameAsCompany;
    address.onChanged = [self](const AddressInputValue& v) {
        if (!self || !self->m_container)
            return;
        const CompanyAddressValue previous = self->m_value.address;
        seller::AlternateShipmentFormModel next = self->m_value;
        next.address = sellerAddressFrom(v, previous, self->m_container->read(refStatesProvider).state());
        const bool recheck = next.address.stateCode != previous.stateCode || next.address.zip != previous.zip;
        const CompanyAddressValue checked = next.address;
        self->emitValue(next);
        if (recheck)
            launchDetached(QStringLiteral("SellerPickupTab.stateZip"),
                           self->m_container->read(sellerSettingsProvider).validateAlternateShipmentStateZip(checked));
    };
    m_address->setInputs(address);
}

QCoro::Task<bool> SellerPickupTabScreen::save()
{
    if (!m_container)
        co_return false;
    QPointer<SellerPickupTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    seller::AlternateShipmentFormModel model = m_value;
    model.locationName = model.locationName.trimmed();
    model.pickupContact.firstName = model.pickupContact.firstName.trimmed();
    model.pickupContact.lastName = model.pickupContact.lastName.trimmed();
    model.additionalInstructions = model.additionalInstructions.trimmed();
    model.pickupContact.phone = digitsOnly(model.pickupContact.phone);
    const bool ok = co_await container->read(sellerSettingsProvider).saveAlternateShipment(model);
    if (!self || !container)
        co_return ok;
    if (ok) {
        m_baseline = container->read(sellerSettingsProvider).state().mainStockingLocation;
        emitValue(m_baseline);
    } else if (container->read(sellerAlternateShipmentFormErrorsProvider).state().isEmpty()) {
        co_await showSellerSaveError(self.data(), container);
    }
    co_return ok;
}

// ---- Payments ------------------------------------------------------------

SellerPaymentsTabScreen::SellerPaymentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container), m_router(router)
{
    QPointer<SellerPaymentsTabScreen> self(this);
    m_value = m_baseline = container.read(sellerSettingsProvider).state().payments;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("seller.payments.tab"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString client = container.read(clientConfigProvider).state().name;
    auto* header = new QLabel(QStringLiteral("Enter your company's bank information to be funded by %1 via ACH Credit. All "
                                             "invoices from your company must be emailed to <b>%2</b> to be recorded for "
                                             "payment. All information will be encrypted immediately upon entry.")
                                  .arg(client.toHtmlEscaped(), marketplaceInvoiceMailbox().toHtmlEscaped()),
                              content);
    header->setWordWrap(true);
    header->setTextFormat(Qt::RichText);
    column->addWidget(header);
    column->addSpacing(24);
    column->addWidget(new QLabel(QStringLiteral("ACH CREDIT"), content));

    m_bankText = new TextController(m_value.bankName1, this);
    m_bankFocus = new FocusHandle(this);
    m_bank = sellerTextField(m_bankText, m_bankFocus, QStringLiteral("seller.payments.bankName"), QStringLiteral("Bank name"),
                             [self](const QString& t) {
                                 if (self)
                                     self->bankEdited(SellerBankField::bankName, t);
                             },
                             content);
    column->addWidget(sellerRow(QStringLiteral("Bank Name"), m_bank, true, content, m_bankFocus));
    m_routingText = new TextController(m_value.routingNo, this);
    m_routingFocus = new FocusHandle(this);
    m_routing = sellerTextField(m_routingText, m_routingFocus, QStringLiteral("seller.payments.routing"),
                                QStringLiteral("Bank routing number"),
                                [self](const QString& t) {
                                    if (self)
                                        self->bankEdited(SellerBankField::routing, t);
                                },
                                content, InputFormatters{std::make_shared<SellerDigitsFormatter>(9)});
    column->addWidget(sellerRow(QStringLiteral("Bank Routing Number"), m_routing, true, content, m_routingFocus));
    m_accountText = new TextController(m_value.accountNo, this);
    m_accountFocus = new FocusHandle(this);
    m_account = sellerTextField(m_accountText, m_accountFocus, QStringLiteral("seller.payments.account"),
                                QStringLiteral("Bank account number"),
                                [self](const QString& t) {
                                    if (self)
                                        self->bankEdited(SellerBankField::account, t);
                                },
                                content, InputFormatters{std::make_shared<SellerDigitsFormatter>(17)});
    column->addWidget(sellerRow(QStringLiteral("Bank Account Number"), m_account, true, content, m_accountFocus));
    m_emailsHost = new QWidget(content);
    new QVBoxLayout(m_emailsHost);
    m_emailsHost->layout()->setContentsMargins(0, 0, 0, 0);
    rebuildEmails();
    column->addWidget(sellerRow(QStringLiteral("Remittance Email"), m_emailsHost, false, content));
    column->addStretch(1);

    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::payments, sellerScrollBody(content), this);
    sellerTabPage(this, m_shell);
    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const auto&, const auto&) { reseed(); });
    m_errorWatch = container.read(sellerPaymentsFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_container)
            return;
        self->m_container->read(sellerPaymentsFormErrorsProvider).set(FormErrors{});
        launchDetached(QStringLiteral("SellerPaymentsTab.prompt"), self->promptForMissingDetails());
    });
    bankEdited(SellerBankField::bankName, m_value.bankName1);
    m_value = m_baseline;
}

SellerPaymentsTabScreen::~SellerPaymentsTabScreen()
{
    unregisterSellerSaveHandleLater(m_container, this);
}

EmailTagInputInputs SellerPaymentsTabScreen::emailInputs(bool hasError)
{
    QPointer<SellerPaymentsTabScreen> self(this);
    EmailTagInputInputs inputs;
    inputs.maxEmails = 5;
    inputs.initialEmails = m_value.remittanceEmails;
    inputs.semanticLabel = QStringLiteral("Remittance email");
    inputs.onChanged = [self](const QStringList& list) {
        if (!self)
            return;
        self->m_value.remittanceEmails = list;
        self->bankEdited(SellerBankField::bankName, self->m_value.bankName1);
    };
    inputs.hasError = hasError;
    return inputs;
}

void SellerPaymentsTabScreen::rebuildEmails()
{
    if (m_remittance)
        m_remittance->deleteLater();
    m_remittance = new EmailTagInput(
        emailInputs(m_container && m_container->read(sellerPaymentsFormErrorsProvider).state().contains(QStringLiteral("remittanceEmails"))),
        m_emailsHost);
    m_remittance->setObjectName(QStringLiteral("seller.payments.remittanceEmail"));
    m_emailsHost->layout()->addWidget(m_remittance);
}

void SellerPaymentsTabScreen::bankEdited(SellerBankField field, const QString& text)
{
    if (m_applying)
        return;
    const QString current = field == SellerBankField::bankName ? m_value.bankName1
                            : field == SellerBankField::routing ? m_value.routingNo
                                                                : m_value.accountNo;
    // Only a real edit clears the other masked numbers (re-registering the handle passes the same text).
    if (text != current) {
        m_value = seller::withBankEdit(m_value, field, text);
        m_applying = true;
        if (m_routingText->text() != m_value.routingNo)
            m_routingText->setText(m_value.routingNo);
        if (m_accountText->text() != m_value.accountNo)
            m_accountText->setText(m_value.accountNo);
        m_applying = false;
    }
    QPointer<SellerPaymentsTabScreen> self(this);
    registerSellerSaveHandleLater(
        m_container, this, [self] { return self && self->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->save();
        });
}

void SellerPaymentsTabScreen::reseed()
{
    if (!m_container || isDirty())
        return;
    const seller::PaymentsFormModel fresh = m_container->read(sellerSettingsProvider).state().payments;
    if (fresh == m_baseline)
        return;
    m_value = m_baseline = fresh;
    m_applying = true;
    if (!m_bankFocus->hasFocus())
        m_bankText->setText(fresh.bankName1);
    if (!m_routingFocus->hasFocus())
        m_routingText->setText(fresh.routingNo);
    if (!m_accountFocus->hasFocus())
        m_accountText->setText(fresh.accountNo);
    m_applying = false;
    rebuildEmails();
    bankEdited(SellerBankField::bankName, m_value.bankName1);
}

void SellerPaymentsTabScreen::refreshErrors()
{
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(sellerPaymentsFormErrorsProvider).state();
    m_bank->setHasError(errors.contains(QStringLiteral("bankName1")));
    m_routing->setHasError(errors.contains(QStringLiteral("routingNo")));
    m_account->setHasError(errors.contains(QStringLiteral("accountNo")));
    if (m_remittance)
        m_remittance->setInputs(emailInputs(errors.contains(QStringLiteral("remittanceEmails"))));
}

QCoro::Task<bool> SellerPaymentsTabScreen::save()
{
    if (!m_container || !isDirty())
        co_return false;
    QPointer<SellerPaymentsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    const bool ok = co_await container->read(sellerSettingsProvider).savePayments(m_value);
    if (!self || !container)
        co_return ok;
    if (ok) {
        // The full numbers are dropped: the fields show the backend's masked ones.
        const seller::PaymentsFormModel fresh = container->read(sellerSettingsProvider).state().payments;
        m_value = m_baseline = fresh;
        m_applying = true;
        m_bankText->setText(fresh.bankName1);
        m_routingText->setText(fresh.routingNo);
        m_accountText->setText(fresh.accountNo);
        m_applying = false;
        bankEdited(SellerBankField::bankName, m_value.bankName1);
        co_return true;
    }
    const std::optional<QString> message = container->read(sellerPaymentsSaveErrorProvider).state();
    if (message) {
        container->read(sellerPaymentsSaveErrorProvider).set(std::nullopt);
        co_await showSettingsError(self, *message);
    }
    co_return false;
}

QCoro::Task<void> SellerPaymentsTabScreen::promptForMissingDetails()
{
    if (m_prompted || !m_container)
        co_return;
    QPointer<SellerPaymentsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    const SellerSettingsModel model = container->read(sellerSettingsProvider).state();
    const bool noAddress = model.company.address.line1.isEmpty();
    const bool noPhone = model.user.phone.isEmpty();
    if (!noAddress && !noPhone)
        co_return;
    m_prompted = true;
    const QString prompt = noAddress ? QStringLiteral("Please update your company address and phone number")
                                     : QStringLiteral("Please update your phone number");
    co_await showSettingsInfo(self, prompt);
    if (!self)
        co_return;
    AppRouter* router = &m_router;
    const QString target = noAddress ? QStringLiteral("/seller-settings/company") : QStringLiteral("/seller-settings/user");
    QTimer::singleShot(0, self, [router, target] { router->go(target); });
}

// ---- Notifications ---------------------------------------------------------

bool isSellerFacingEvent(const NotificationEventDef& event)
{
    return !event.toUserType || *event.toUserType == QLatin1String("seller") || *event.toUserType == QLatin1String("user");
}

SellerNotificationsTabScreen::SellerNotificationsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("seller.notifications.tab"));
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(16);
    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::notifications, sellerScrollBody(m_content), this);
    sellerTabPage(this, m_shell);
    NotificationSettingsNotifier& holder = container.read(notificationSettingsProvider);
    m_stateWatch = holder.listen([this](const NotificationSettingsState& previous, const NotificationSettingsState& next) {
        if (next.phase == NotificationSettingsState::Phase::error && previous.phase != NotificationSettingsState::Phase::error) {
            QPointer<SellerNotificationsTabScreen> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self)
                    launchDetached(QStringLiteral("SellerNotificationsTab.error"), showSettingsError(self, kSellerSettingsGenericError));
            });
        }
        seed(next);
    });
    seed(holder.state());
}

SellerNotificationsTabScreen::~SellerNotificationsTabScreen()
{
    unregisterSellerSaveHandleLater(m_container, this);
}

void SellerNotificationsTabScreen::seed(const NotificationSettingsState& state)
{
    if (state.phase == NotificationSettingsState::Phase::data && (!m_seed || !(*m_seed == state.model))) {
        m_seed = state.model;
        m_draft = state.model;
    }
    rebuild();
    scheduleHandle();
}

QPushButton* SellerNotificationsTabScreen::chip(const QString& column, NotificationChannelKind kind) const
{
    const QString name = QStringLiteral("seller.notifications.chip.") + column
                         + (kind == NotificationChannelKind::email ? QStringLiteral(".email") : QStringLiteral(".desktop"));
    return m_content->findChild<QPushButton*>(name);
}

void SellerNotificationsTabScreen::toggle(const QString& column, NotificationChannelKind kind)
{
    if (!m_draft)
        return;
    const NotificationChannels current = m_draft->prefsFor(column);
    const bool now = kind == NotificationChannelKind::email ? current.email : current.pusher;
    m_draft = m_draft->withChannel(column, kind, !now);
    rebuild();
    scheduleHandle();
}

void SellerNotificationsTabScreen::scheduleHandle()
{
    if (!m_draft)
        return;
    QPointer<SellerNotificationsTabScreen> self(this);
    registerSellerSaveHandleLater(
        m_container, this,
        [self] {
            if (!self || !self->m_container || !self->m_draft)
                return false;
            NotificationSettingsNotifier& holder = self->m_container->read(notificationSettingsProvider);
            // Before any load or save the shown model is the baseline.
            return holder.saved() ? holder.isDirty(*self->m_draft) : !(*self->m_draft == holder.state().model);
        },
        [self]() -> QCoro::Task<bool> {
            if (!self || !self->m_container || !self->m_draft)
                co_return false;
            const NotificationSettingsModel draft = *self->m_draft;
            const bool ok = co_await self->m_container->read(notificationSettingsProvider).save(draft);
            if (ok && self)
                self->scheduleHandle();
            co_return ok;
        });
}

void SellerNotificationsTabScreen::rebuild()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!m_container)
        return;
    const NotificationSettingsState& state = m_container->read(notificationSettingsProvider).state();
    if (state.phase == NotificationSettingsState::Phase::error) {
        auto* failed = new QLabel(QStringLiteral("Failed to load notification settings."), m_content);
        failed->setProperty("note", true);
        m_rows->addWidget(failed, 0, Qt::AlignCenter);
        return;
    }
    if (state.phase == NotificationSettingsState::Phase::loading || !m_draft) {
        m_rows->addWidget(new QLabel(QStringLiteral("Loading\u2026"), m_content), 0, Qt::AlignCenter);
        return;
    }
    auto* legend = new QLabel(
        QStringLiteral("Some notifications are required and unable to opt-out. Select the notifications you would like to "
                       "receive and how you would like receive them: by <b>Email</b> [E], or <b>Desktop</b> [D]."),
        m_content);
    legend->setObjectName(QStringLiteral("seller.notifications.legend"));
    legend->setWordWrap(true);
    m_rows->addWidget(legend);
    m_rows->addSpacing(8);
    for (SellerNotificationCategoryName name : {SellerNotificationCategoryName::userAccount,
                                                SellerNotificationCategoryName::orderUpdates,
                                                SellerNotificationCategoryName::appFeatures}) {
        const QString label = sellerNotificationCategoryLabel(name);
        std::vector<NotificationEventDef> events;
        for (const NotificationCategory& category : m_draft->categories)
            if (category.name == label)
                for (const NotificationEventDef& e : category.events)
                    if (isSellerFacingEvent(e))
                        events.push_back(e);
        if (events.empty())
            continue;
        auto* section = new QWidget(m_content);
        section->setObjectName(QStringLiteral("seller.notifications.section.") + sellerNotificationCategoryKey(name));
        section->setAttribute(Qt::WA_StyledBackground);
        section->setStyleSheet(QStringLiteral("background:rgba(255,255,255,10);border-radius:12px;"));
        auto* sectionRow = new QHBoxLayout(section);
        auto* header = new QLabel(label, section);
        header->setObjectName(QStringLiteral("seller.notifications.sectionHeader.") + sellerNotificationCategoryKey(name));
        header->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;background:transparent;"));
        sectionRow->addWidget(header, 4);
        auto* eventColumn = new QVBoxLayout;
        for (const NotificationEventDef& e : events) {
            auto* row = new QHBoxLayout;
            auto* title = new QLabel(e.displayTitle.toUpper(), section);
            title->setObjectName(QStringLiteral("seller.notifications.row.label.") + e.referenceColumn);
            title->setToolTip(e.tooltip);
            title->setStyleSheet(QStringLiteral("background:transparent;"));
            row->addWidget(title, 1);
            const NotificationChannels prefs = m_draft->prefsFor(e.referenceColumn);
            for (NotificationChannelKind kind : {NotificationChannelKind::email, NotificationChannelKind::desktop}) {
                const bool isEmail = kind == NotificationChannelKind::email;
                auto* chip = new QPushButton(isEmail ? QStringLiteral("E") : QStringLiteral("D"), section);
                chip->setObjectName(QStringLiteral("seller.notifications.chip.") + e.referenceColumn
                                    + (isEmail ? QStringLiteral(".email") : QStringLiteral(".desktop")));
                chip->setCheckable(true);
                chip->setChecked(isEmail ? prefs.email : prefs.pusher);
                const bool enabled = e.offers(kind);
                chip->setEnabled(enabled);
                chip->setCursor(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
                chip->setAccessibleName((isEmail ? QStringLiteral("Email") : QStringLiteral("Desktop"))
                                        + QStringLiteral(" notifications for ") + e.displayTitle.toLower());
                chip->setFixedSize(16, 16);
                const QString fill = isEmail ? QStringLiteral("#F5A623") : QStringLiteral("#2F80ED");
                chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #9BA1AB;border-radius:3px;color:#9BA1AB;"
                                                   "background:transparent;min-height:16px;padding:0;font-size:10px;}"
                                                   "QPushButton:hover{border-color:white;color:white;}"
                                                   "QPushButton:checked{background:%1;color:#0D0F13;border-color:%1;}"
                                                   "QPushButton:disabled{color:rgba(155,161,171,90);border-color:rgba(155,161,171,90);}")
                                        .arg(fill));
                const QString column = e.referenceColumn;
                connect(chip, &QPushButton::clicked, this, [this, column, kind] { toggle(column, kind); });
                row->addWidget(chip);
                row->addSpacing(isEmail ? 24 : 0);
            }
            eventColumn->addLayout(row);
        }
        sectionRow->addLayout(eventColumn, 6);
        m_rows->addWidget(section);
    }
    m_rows->addStretch(1);
}

void registerSellerSettingsScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("seller-settings-company"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new SellerCompanyTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("seller-settings-user"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new SellerUserTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("seller-settings-shipments"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        if (c.container->read(clientConfigProvider).state().isDuvanel())
            return new SellerPickupTabScreen(*c.container, c.router);
        return new SellerShipmentsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("seller-settings-payments"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new SellerPaymentsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("seller-settings-notifications"),
                           [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
                               return new SellerNotificationsTabScreen(*c.container, c.router);
                           });
}

} // namespace ferrolyn
