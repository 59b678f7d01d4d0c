/*
 * Builds the form for a main stocking location and moves edits between its widgets, a local model
 * and the settings provider. Edit callbacks copy m_value, change the copy and pass it to
 * emitValue(), which stores it and registers the save handle again. Two listeners bring provider
 * changes in: one runs reseed(), which gives way to unsaved edits, the other refresh(), which
 * redraws hours, address, emails and error marks. save() sends a trimmed copy and, on success,
 * adopts the provider's state as baseline. The checkbox only requests a toggle; the screen decides
 * and sets its state.
 */
#include "ui/desktop/seller_settings/seller_pickup_tab.h"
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

// ---- Same As Company Address ---------------------------------------------

SameAsCompanyAddressCheckbox::SameAsCompanyAddressCheckbox(QWidget* parent)
    : QCheckBox(QStringLiteral("Same As Company Address"), parent)
{
    setObjectName(QStringLiteral("seller.pickup.sameAsCompany"));
    setAccessibleName(QStringLiteral("Same As Company Address"));
    QPalette p = palette();
    p.setColor(QPalette::Active, QPalette::WindowText, QColor(0xE6, 0xE8, 0xEB));
    p.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0xE6, 0xE8, 0xEB));
    // Alpha 0x66 is 102 of 255, so the disabled label is drawn at 40 percent of the colour the
    // other two groups use.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xE6, 0xE8, 0xEB, 0x66));
    setPalette(p);
    // Starts unchecked and disabled; the screen's refresh() enables it once there is a company
    // address to copy.
    setState(false, false);
}

// Sets the display without emitting toggleRequested, so refresh() can call it as often as it likes
// without starting another toggle.
void SameAsCompanyAddressCheckbox::setState(bool checked, bool enabled)
{
    setEnabled(enabled);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    // setState(true, false) leaves the box unchecked: a disabled box shows no tick, whatever flag
    // the caller holds.
    setChecked(checked && enabled);
}

// The signal lets the form row light up while the box has focus; the box sits below the row's
// label and is not the row's own field.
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

// Enter, Return and Space stop here. QCheckBox does not see them, so its own Space handling cannot
// run as well, and accepting the event keeps Enter from travelling on to a parent widget.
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

// The base handler still runs for its pressed look and its signals, but nextCheckState() is empty,
// so it leaves the tick alone. The change comes from the screen, which answers toggleRequested by
// calling setState().
void SameAsCompanyAddressCheckbox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = hitButton(event->position().toPoint());
    QCheckBox::mouseReleaseEvent(event);
    if (inside && isEnabled() && event->button() == Qt::LeftButton)
        Q_EMIT toggleRequested();
}

// ---- Pickup location (Duvanel) -------------------------------------------

namespace seller_settings_tabs_detail {

// Makes an hour menu without options or a callback. The constructor adds onSelected and refresh()
// fills in the options and value, so the field is of no use until both have run.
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

// The order matters: the rows are built from m_value, then the shell wraps them, then the
// listeners start, and the last calls register the save handle and fill the widgets.
SellerPickupTabScreen::SellerPickupTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    // Callbacks given to child widgets capture this guarded pointer and test it, so one that runs
    // after the screen is gone returns without touching it.
    QPointer<SellerPickupTabScreen> self(this);
    // Both copies start equal, so the tab opens clean.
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

    // Builds a text field and ties it to one model member. The controller is returned through ctrl
    // so that reseed() can set its text later; apply writes the typed text into a copy of m_value,
    // and the other members keep their latest values.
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
    // These first inputs carry no errors, no lock and no onChanged. refresh(), called at the end
    // of the constructor, supplies all three.
    AddressInputInputs address = settings_form::addressInputs(settings_form::toInputValue(m_value.address), QStringLiteral("Location Address"), container.read(refStatesProvider).state(), FormErrors{});
    m_address = new AddressInput(address, content);
    m_address->setObjectName(QStringLiteral("seller.pickup.address"));
    m_sameAsCompanyBox = new SameAsCompanyAddressCheckbox(content);
    connect(m_sameAsCompanyBox, &SameAsCompanyAddressCheckbox::toggleRequested, this, &SellerPickupTabScreen::toggleSameAsCompany);
    {
        SettingsFormRowOptions options;
        options.labelBelow = m_sameAsCompanyBox;
        auto* row = new SettingsFormRow(QStringLiteral("Location Address"), m_address, options, content);
        // The box is outside the row's field, so its focus has to be passed to the row by hand.
        connect(m_sameAsCompanyBox, &SameAsCompanyAddressCheckbox::focusChanged, row, &SettingsFormRow::setActive);
        rows->addWidget(row);
    }

    auto* hours = new QWidget(content);
    auto* hoursRow = new QHBoxLayout(hours);
    hoursRow->setContentsMargins(0, 0, 0, 0);
    // The pairs of menus are created once, from the days in the model at this moment. Later code
    // matches menus to days by index and checks both sizes, because a reseeded model may hold a
    // different number of rows.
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
        // The first pass wires the opening menu and the second the closing one. i and isFrom are
        // captured by value, so each callback keeps its own day and side.
        for (bool isFrom : {true, false}) {
            SettingsMenuField* field = isFrom ? from : to;
            SettingsMenuFieldInputs in = field->inputs();
            in.onSelected = [self, i, isFrom](const QVariant& chosen) {
                if (!self || i >= self->m_value.loadingHours.size())
                    return;
                seller::AlternateShipmentFormModel next = self->m_value;
                const ReceivingHoursRow row = next.loadingHours[i];
                // The choice is tested again against the current row, since the options shown were
                // computed at the last refresh(). A refused choice leaves the model as it was.
                if (!seller::isReceivingHourSelectable(row, isFrom, chosen.toString()))
                    return;
                next.loadingHours[i] = seller::applyReceivingHourSelection(row, isFrom, chosen.toString());
                self->emitValue(next);
                // Whether an hour can be picked depends on the whole row, so a new opening time
                // may change what the closing menu offers. Both are rebuilt here.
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
    // No refresh() is needed, as no other widget depends on this answer.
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
    // The field shows the formatted number while the model receives only what digitsOnly()
    // returns, so punctuation added for display does not make the form dirty.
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
    // Needs m_emailHost and its layout in place, and must come before the first refresh(), which
    // uses m_emailInput without a null check.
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
    // The listeners start only now because reseed() and refresh() use the widgets built above
    // without checking them.
    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const auto&, const auto&) { reseed(); });
    m_errorWatch = container.read(sellerAlternateShipmentFormErrorsProvider).listen([this](const auto&, const auto&) { refresh(); });
    // Clears errors left in the shared provider, for example by an earlier visit to this tab. It
    // waits for the event loop, so the provider is not written to while the screen is still being
    // constructed.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_container)
            self->m_container->read(sellerAlternateShipmentFormErrorsProvider).set(FormErrors{});
    });
    // Focus is also delayed until the event loop runs, when the caller has had the chance to place
    // and show the new widget.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_name)
            if (auto* field = self->findChild<QWidget*>(QStringLiteral("seller.pickup.locationName")))
                field->setFocus(Qt::OtherFocusReason);
    });
    // The value does not change here; the call is made for its side effect of registering the save
    // handle before any edit.
    emitValue(m_value);
    refresh();
}

SellerPickupTabScreen::~SellerPickupTabScreen()
{
    // Takes back the handle that emitValue() registered under the same this pointer.
    unregisterSellerSaveHandleLater(m_container, this);
}

// Every edit ends here. The model is taken by value, so passing m_value or m_baseline itself is
// fine: the move empties only the parameter. Widgets are not redrawn, so a caller whose change
// shows up in other fields must call refresh() too.
void SellerPickupTabScreen::emitValue(seller::AlternateShipmentFormModel next)
{
    m_value = std::move(next);
    settings_form::registerTabSaveHandle(&registerSellerSaveHandleLater, m_container, this);
}

// Brings in settings that changed elsewhere. If the user has edited anything, the new state is
// ignored as a whole, not merged, and the old baseline stays.
void SellerPickupTabScreen::reseed()
{
    if (!m_container || isDirty())
        return;
    const seller::AlternateShipmentFormModel fresh = m_container->read(sellerSettingsProvider).state().mainStockingLocation;
    // The provider reports changes to other settings as well; without this test each of them would
    // rewrite the text fields and rebuild the email input.
    if (fresh == m_baseline)
        return;
    // Both copies are set before any widget, because rebuildEmails() and refresh() read m_value
    // and would otherwise show the old location.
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

// Used both to create the email input and to update it, so its limits and callback stay the same
// in either case. The model keeps the addresses as one string: it is split into a list here and
// joined again in onChanged.
EmailTagInputInputs SellerPickupTabScreen::emailInputs(bool hasError)
{
    QPointer<SellerPickupTabScreen> self(this);
    EmailTagInputInputs in;
    in.width = 365;
    in.minHeight = 40;
    in.maxHeight = 80;
    // At most five addresses; the box is between 40 and 80 high.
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

// Replaces the email input with a new one seeded from m_value, so m_value must be up to date
// first. The old widget is deleted later, from the event loop, which allows for a call made while
// one of its own handlers is running.
void SellerPickupTabScreen::rebuildEmails()
{
    if (m_emailInput)
        m_emailInput->deleteLater();
    // Without a container the input is built with no error mark.
    const bool hasError = m_container && m_container->read(sellerAlternateShipmentFormErrorsProvider).state().contains(
                                             QStringLiteral("pickupContact.email"));
    m_emailInput = new EmailTagInput(emailInputs(hasError), m_emailHost);
    m_emailInput->setObjectName(QStringLiteral("seller.pickup.email"));
    m_emailHost->layout()->addWidget(m_emailInput);
}

// Only the first address line counts: a company address with a city and zip but an empty line1 is
// treated as absent, and the checkbox stays disabled.
bool SellerPickupTabScreen::companyAddressPresent() const
{
    return m_container && !m_container->read(sellerSettingsProvider).state().company.address.line1.isEmpty();
}

// Ticking copies the company address into the model once and locks the address input. Unticking
// changes no data: the copied address stays as a starting point and the input is unlocked.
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
    // Shows the new tick, the address and the lock, none of which emitValue() touches.
    refresh();
}

// Redraws what depends on the model, the errors or the company address. The text controllers are
// left alone, so a refresh in the middle of typing does not reset the text; only reseed() writes
// to them.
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
            // Starting from the current inputs keeps the onSelected callback set in the
            // constructor. The options must be cleared, or each refresh would append the full list
            // again.
            SettingsMenuFieldInputs in = field->inputs();
            in.options.clear();
            for (const QString& value : seller::receivingHourChoices(isFrom))
                in.options.push_back(MenuOption{QVariant(value), seller::formatShipmentHour(value),
                                                seller::isReceivingHourSelectable(r, isFrom, value), QString()});
            // A day that is not available shows "closed" in both menus, even if its row still
            // holds from and to times.
            in.value = QVariant(r.isAvailable ? (isFrom ? r.from : r.to) : QStringLiteral("closed"));
            field->setInputs(in);
        }
    }
    // Errors are keyed by the dotted path of the model member, such as pickupContact.phone, so
    // these strings must match the keys the validation uses.
    const FormErrors errors = m_container->read(sellerAlternateShipmentFormErrorsProvider).state();
    m_phoneError->setText(errors.value(QStringLiteral("pickupContact.phone")));
    m_emailError->setText(errors.value(QStringLiteral("pickupContact.email")));
    m_nameField->setHasError(errors.contains(QStringLiteral("locationName")));
    m_firstField->setHasError(errors.contains(QStringLiteral("pickupContact.firstName")));
    m_lastField->setHasError(errors.contains(QStringLiteral("pickupContact.lastName")));
    m_emailInput->setInputs(emailInputs(errors.contains(QStringLiteral("pickupContact.email"))));
    AddressInputInputs address = settings_form::addressInputs(settings_form::toInputValue(m_value.address), QStringLiteral("Location Address"), m_container->read(refStatesProvider).state(), errors);
    // While the company address is in use, the input shows it but is locked.
    address.locked = m_sameAsCompany;
    address.onChanged = [self](const AddressInputValue& v) {
        if (!self || !self->m_container)
            return;
        // The old address is kept for two purposes: sellerAddressFrom() builds the new one with
        // it, and the comparison below needs it after the edit.
        const CompanyAddressValue previous = self->m_value.address;
        seller::AlternateShipmentFormModel next = self->m_value;
        next.address = sellerAddressFrom(v, previous, self->m_container->read(refStatesProvider).state());
        // The state and zip check is started only when one of the two changed. Going from zip
        // 97201 to 97202 starts it; a new street line alone does not.
        const bool recheck = next.address.stateCode != previous.stateCode || next.address.zip != previous.zip;
        const CompanyAddressValue checked = next.address;
        // The edit is stored before the check starts, so the form already holds the new address
        // while the check runs.
        self->emitValue(next);
        // Detached because this callback cannot wait. The check gets its own copy of the address,
        // so later typing does not alter what it is checking.
        if (recheck)
            launchDetached(QStringLiteral("SellerPickupTab.stateZip"),
                           self->m_container->read(sellerSettingsProvider).validateAlternateShipmentStateZip(checked));
    };
    m_address->setInputs(address);
}

// Returns false at once without a container, otherwise the provider's result. On failure m_value
// is kept, so the user's input is still there for another try.
QCoro::Task<bool> SellerPickupTabScreen::save()
{
    if (!m_container)
        co_return false;
    // The tab may be closed or the container destroyed while the save is awaited. These guarded
    // locals live in the coroutine frame, so they can still be tested when members can no longer
    // be read.
    QPointer<SellerPickupTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    // Trimming is done on a copy, so a failed save does not change the edited value. A name of "
    // Dock 4 " is sent as "Dock 4".
    seller::AlternateShipmentFormModel model = m_value;
    model.locationName = model.locationName.trimmed();
    model.pickupContact.firstName = model.pickupContact.firstName.trimmed();
    model.pickupContact.lastName = model.pickupContact.lastName.trimmed();
    model.additionalInstructions = model.additionalInstructions.trimmed();
    model.pickupContact.phone = digitsOnly(model.pickupContact.phone);
    const bool ok = co_await container->read(sellerSettingsProvider).saveAlternateShipment(model);
    // The save has finished even if the screen has not survived it, so its result is still
    // returned, but no member is touched.
    if (!self || !container)
        co_return ok;
    if (ok) {
        // The baseline is read back from the provider rather than taken from the sent model, so
        // any change made to it on the way is included. Setting m_value to the same data makes the
        // form clean.
        m_baseline = container->read(sellerSettingsProvider).state().mainStockingLocation;
        emitValue(m_baseline);
    } else if (container->read(sellerAlternateShipmentFormErrorsProvider).state().isEmpty()) {
        // Shown only when no field error explains the failure; otherwise the marks set by
        // refresh() already tell the user what to correct.
        co_await showSellerSaveError(self.data(), container);
    }
    co_return ok;
}

} // namespace ferrolyn
