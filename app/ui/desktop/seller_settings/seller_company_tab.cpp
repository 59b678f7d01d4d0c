/*
 * Shows the seller's company details as an editable form and saves them through the seller
 * settings notifier. Two copies of the form drive it: m_value is what the fields say now,
 * m_initial is what the store last gave, and the tab is dirty while they differ. A field callback
 * copies m_value, changes one member and hands the copy to emitValue(), which stores it and
 * registers the save handle again. Changes in the store come back through two listeners: one
 * reseeds a form without edits, the other refreshes the error marks.
 */
#include "ui/desktop/seller_settings/seller_company_tab.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/seller_settings/seller_settings_tab_parts.h"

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
#include "ui/desktop/settings_form/settings_form_support.h"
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

using namespace seller_settings_tabs_detail;

// ---- Company -------------------------------------------------------------

SellerCompanyTabValue SellerCompanyTabValue::fromModel(const seller::CompanyFormModel& m)
{
    // The braces fill the struct by position, so this order must follow the member order in the
    // header. Several members are QString, so swapping sendInvoicesTo and shippingDocsTo, for
    // example, would still compile.
    return SellerCompanyTabValue{m.companyName, sellerCompanyTypeFromLabel(m.companyType), settings_form::toInputValue(m.address),
                                 m.arContactName, m.arContactEmails, m.sendInvoicesTo, m.shippingDocsTo};
}

seller::CompanyFormModel SellerCompanyTabValue::toModel(const seller::CompanyFormModel& current,
                                                        const QList<StateRef>& states) const
{
    // The model starts from its defaults, not from current, so a field added to CompanyFormModel
    // has to be assigned here too or a save sends its default value.
    seller::CompanyFormModel m;
    m.companyName = current.companyName;
    m.sendInvoicesTo = current.sendInvoicesTo;
    m.shippingDocsTo = current.shippingDocsTo;
    // The model keeps the type as its label text, so the enum is turned back into that text; with
    // no type chosen a null string is written.
    m.companyType = companyType ? sellerCompanyTypeLabel(*companyType) : QString();
    m.arContactName = arContactName;
    m.arContactEmails = arContactEmails;
    m.address = sellerAddressFrom(companyAddress, current.address, states);
    return m;
}

SellerCompanyTabScreen::SellerCompanyTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    // A QPointer becomes null when the widget is destroyed, so a callback that runs late can test
    // it before touching the tab.
    QPointer<SellerCompanyTabScreen> self(this);
    // Both copies start equal, so the tab opens clean. This has to come first, because the fields
    // below take their first content from m_value.
    m_value = m_initial = SellerCompanyTabValue::fromModel(container.read(sellerSettingsProvider).state().company);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    m_name = new SettingsReadOnlyDisplay(m_value.companyName, QStringLiteral("Company name"), content);
    m_name->setObjectName(QStringLiteral("seller.company.name"));
    rows->addWidget(sellerRow(QStringLiteral("Company Name"), m_name, true, content));

    // Each option carries its enum value as an int inside a QVariant; onSelected casts that int
    // back to the enum.
    SettingsMenuFieldInputs type;
    for (SellerCompanyType t : allSellerCompanyTypes())
        type.options.push_back(MenuOption{QVariant(int(t)), sellerCompanyTypeLabel(t), true, QString()});
    // The test keeps an empty optional from being dereferenced; without a type, no value is
    // assigned to the field inputs.
    if (m_value.companyType)
        type.value = QVariant(int(*m_value.companyType));
    type.accessiblePrefix = QStringLiteral("Company type, ");
    // A pick never clears the type; Escape or a click outside keeps the current one.
    type.onSelected = [this](const QVariant& chosen) {
        // emitValue() replaces the whole value, so the change is made on a full copy to keep the
        // edits of the other fields.
        SellerCompanyTabValue next = m_value;
        next.companyType = SellerCompanyType(chosen.toInt());
        emitValue(next);
    };
    m_type = new SettingsMenuField(type, content);
    m_type->setObjectName(QStringLiteral("seller.company.type"));
    rows->addWidget(sellerRow(QStringLiteral("Company Type"), m_type, true, content));

    AddressInputInputs address = settings_form::addressInputs(m_value.companyAddress, QStringLiteral("Company Address"), container.read(refStatesProvider).state(), FormErrors{});
    address.onChanged = [self](const AddressInputValue& v) {
        if (self)
            self->addressChanged(v);
    };
    m_address = new AddressInput(address, content);
    m_address->setObjectName(QStringLiteral("seller.company.address"));
    auto* addressRow = sellerRow(QStringLiteral("Company Address"), m_address, true, content);
    rows->addWidget(addressRow);

    // The controller and the focus handle are kept as members because reseed() needs both: one to
    // write the text, the other to learn whether the user is in the field.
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

    // The host holds the row's place in the form while rebuildEmails() swaps the tag input inside
    // it. Host and layout must both exist before that call, which adds the new input to the
    // layout.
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

    // The listeners are attached after every field exists, since reseed() and refreshErrors() use
    // most of the field pointers without a null test.
    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const auto&, const auto&) { reseed(); });
    m_errorWatch = container.read(sellerCompanyFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    // Errors left from an earlier visit are cleared on the next turn of the event loop, after
    // construction has finished. With this as the context object, Qt drops the call if the tab is
    // destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_container)
            self->m_container->read(sellerCompanyFormErrorsProvider).set(FormErrors{});
    });
    // The value does not change here; the call is made to register the save handle for the first
    // time. The argument is passed by value, so moving it into m_value is well defined.
    emitValue(m_value);
}

SellerCompanyTabScreen::~SellerCompanyTabScreen()
{
    // Withdraws the handle that emitValue() registered for this tab, so that it does not stay
    // behind when the tab is gone.
    unregisterSellerSaveHandleLater(m_container, this);
}

void SellerCompanyTabScreen::addressChanged(const AddressInputValue& v)
{
    if (!m_container)
        return;
    // This must be a copy taken before emitValue(): a reference would already show the new
    // address, and the comparison below would never find a change.
    const AddressInputValue previous = m_value.companyAddress;
    SellerCompanyTabValue next = m_value;
    next.companyAddress = v;
    emitValue(next);
    // Only a new state or zip is checked against each other, in the background.
    if (v.stateOrZipChangedFrom(previous)) {
        // The address is put together the same way as in toModel(), from the input, the stored
        // address and the state list, so the check sees what a save would send.
        const CompanyAddressValue checked = sellerAddressFrom(v, m_container->read(sellerSettingsProvider).state().company.address,
                                                              m_container->read(refStatesProvider).state());
        launchDetached(QStringLiteral("SellerCompanyTab.stateZip"),
                       m_container->read(sellerSettingsProvider).validateCompanyStateZip(checked));
    }
}

// Serves both the first construction and later error refreshes. The list comes from m_value, so a
// refresh passes on the addresses as edited, not as loaded.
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
    // reseed() replaces the whole input to bring in a new list, while refreshErrors() only updates
    // the existing one. deleteLater() lets the old input finish any event it is still handling.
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
    // The value is stored before registering, so anything the registration reads from the tab is
    // already current.
    m_value = std::move(next);
    settings_form::registerTabSaveHandle(&registerSellerSaveHandleLater, m_container, this);
}

// A new company part from the server replaces the tab only while it holds no edits.
void SellerCompanyTabScreen::reseed()
{
    if (!m_container || isDirty())
        return;
    const SellerCompanyTabValue fresh = SellerCompanyTabValue::fromModel(m_container->read(sellerSettingsProvider).state().company);
    // The provider also holds the payments and user parts, so a notification need not concern the
    // company; an unchanged company part ends here without touching the fields.
    if (fresh == m_initial)
        return;
    // Both copies move together before the widgets are updated. The tab stays clean, and the
    // helpers called below read the fresh value.
    m_value = m_initial = fresh;
    m_name->setValue(fresh.companyName);
    m_type->setValue(fresh.companyType ? std::optional<QVariant>(int(*fresh.companyType)) : std::nullopt);
    // This call also brings the fresh address into its field, because refreshErrors() builds the
    // address inputs from m_value.
    refreshErrors();
    // Text is not replaced while the user is in the field, and equal text is not written again.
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
    // The inputs are built anew with the errors and states of this moment, so onChanged has to be
    // set again, or the field would lose its link to addressChanged().
    AddressInputInputs address = settings_form::addressInputs(m_value.companyAddress, QStringLiteral("Company Address"), m_container->read(refStatesProvider).state(), errors);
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
    // The tab or the container can be destroyed while the save is awaited. These locals live in
    // the coroutine frame and can still be tested afterwards, which members of a destroyed tab
    // cannot.
    QPointer<SellerCompanyTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    SellerSettingsNotifier& settings = container->read(sellerSettingsProvider);
    const seller::CompanyFormModel model =
        m_value.toModel(settings.state().company, container->read(refStatesProvider).state());
    const bool ok = co_await settings.saveCompany(model);
    // The outcome is still returned to the caller, but nothing that belongs to the tab is touched
    // any more.
    if (!self || !container)
        co_return ok;
    if (ok) {
        // The form takes over what the store holds after the save rather than the model that was
        // sent, so any change made on the way shows up in the baseline.
        m_value = m_initial = SellerCompanyTabValue::fromModel(container->read(sellerSettingsProvider).state().company);
        m_initial = m_value;
        reseed();
        emitValue(m_value);
        co_return true;
    }
    const FormErrors errors = container->read(sellerCompanyFormErrorsProvider).state();
    // A failure without field errors has no field to point to, so a dialog reports it. Otherwise
    // the marks are left to refreshErrors() and only the focus is chosen here.
    if (errors.isEmpty()) {
        co_await showSellerSaveError(self.data(), container);
    } else if (errors.contains(QStringLiteral("companyType"))) {
        // The type is tested first, so it wins when several fields fail; opening the menu lets the
        // user choose at once.
        m_type->setFocus();
        m_type->openMenu();
    } else if (errors.contains(QStringLiteral("arContactName")) && !errors.contains(QStringLiteral("address.line1"))
               && !errors.contains(QStringLiteral("address.city")) && !errors.contains(QStringLiteral("address.state"))
               && !errors.contains(QStringLiteral("address.zip"))) {
        // Reached only when the address has no error under these four keys. With arContactName
        // alone the name gets the focus; with arContactName and address.zip this method moves no
        // focus.
        m_arNameFocus->requestFocus();
    }
    co_return false;
}

} // namespace ferrolyn
