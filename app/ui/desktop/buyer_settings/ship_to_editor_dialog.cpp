/*
 * Builds and runs the modal editor that creates, changes or deletes one ship-to location. The
 * constructor fills the widgets from the existing location or from a blank one with an optional
 * prefilled address. Edits to the address, hours and e-mail lists are collected in members, while
 * the plain text fields are read from their widgets when `value` assembles the model. `save` and
 * `remove` pass the work to the buyer settings actions and close the dialog on success. Field
 * errors come back through a shared provider that the dialog listens to, and other failures are
 * shown in an error dialog.
 */
#include "ui/desktop/buyer_settings/ship_to_editor_dialog.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/buyer_settings/buyer_settings_tab_parts.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "core/services/file_storage_upload_service.h"
#include "features/account/account_notifiers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/buyer_settings/buyer_settings_documents.h"
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/purchase_order/models/address_input_value.h"
#include "ui/desktop/buyer_settings/notifications_tab.h"
#include "ui/desktop/buyer_settings/payments_tab.h"
#include "features/buyer_settings/receiving_hours.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_form_support.h"
#include "ui/desktop/change_password/change_password_dialog.h"
#include "ui/desktop/resale_certificate/add_resale_cert_dialog.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/email_tag_input.h"
#include "features/seller_settings/seller_settings_models.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/common/file_upload_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace ferrolyn {

using namespace buyer_settings_tabs_detail;

// ---- Ship-to editor ----



ShipToEditorDialog::ShipToEditorDialog(ProviderContainer& container, std::optional<ShipmentFormModel> existing, QWidget* parent,
                                       std::optional<CompanyAddressValue> prefill)
    : QDialog(parent), m_container(&container), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("shipment.editor"));
    setModal(true);
    setWindowTitle(m_existing ? QStringLiteral("Edit Ship-to") : QStringLiteral("Create New Ship-to"));
    setStyleSheet(QStringLiteral("QDialog{background:#171A20;} QLabel{color:white;}") + kFieldStyle);
    setMinimumWidth(760);
    const BuyerSettingsModel& settings = container.read(buyerSettingsProvider).state().model;
    // Counted once at opening; it decides below whether the default choice is locked and whether
    // Delete works.
    const int locationCount = int(settings.shipments.items.size());
    const bool zdx = container.read(clientConfigProvider).state().isZdx();
    // The company address the checkbox copies: only one with a first line.
    if (!settings.company.address.line1.isEmpty())
        m_company = settings.company.address;
    // An existing location wins over `prefill`, which is used only when a new one is created.
    ShipmentFormModel m = m_existing.value_or(ShipmentFormModel{});
    if (!m_existing && prefill)
        m.address = *prefill;
    // `m_addressValue`, not the address widget, is what `value` later saves. Code that changes the
    // address has to update this member as well as the widget's inputs.
    m_addressValue = m.address;
    auto* column = new QVBoxLayout(this);
    auto line = [this](const QString& text, const QString& key) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(key);
        return edit;
    };
    // Shown only for the ZDX tenant and a location that carries an approval; anything neither
    // approved nor rejected reads as Pending. `m_status` otherwise stays unset, which the
    // placement of the default row further down relies on.
    if (zdx && m_existing && m_existing->hasApproval) {
        const ShipmentApproval approval = m_existing->approval;
        m_status = new QLabel(approval == ShipmentApproval::approved   ? QStringLiteral("Approved")
                              : approval == ShipmentApproval::rejected ? QStringLiteral("Rejected")
                                                                       : QStringLiteral("Pending"),
                              this);
        m_status->setObjectName(QStringLiteral("shipment.status"));
        m_status->setStyleSheet(QStringLiteral("color:%1;").arg(approval == ShipmentApproval::approved   ? QStringLiteral("#32D583")
                                                                 : approval == ShipmentApproval::rejected ? QStringLiteral("#FF5A5F")
                                                                                                          : QStringLiteral("#FDB022")));
        column->addWidget(new SettingsFormRow(QStringLiteral("Status"), m_status, true, this));
    }
    m_nickname = line(m.locationNickName, QStringLiteral("shipment.nickname"));
    column->addWidget(new SettingsFormRow(QStringLiteral("Location Nickname"), m_nickname, true, this));
    AddressInputInputs address;
    address.value = toInputValue(m.address);
    address.label = QStringLiteral("Ship-to Address");
    address.semanticsLabel = QStringLiteral("Address input");
    address.stateCodes = stateCodesOf(container.read(refStatesProvider).state());
    // Callbacks and coroutines below hold this guarded pointer, because they can run after the
    // dialog has been deleted.
    QPointer<ShipToEditorDialog> self(this);
    address.onChanged = [self](const AddressInputValue& value) {
        if (!self || !self->m_container)
            return;
        // Taken before `m_addressValue` is overwritten, since the comparison needs the old state
        // and ZIP. Editing the street or city alone starts no state/ZIP check.
        const AddressInputValue previous = toInputValue(self->m_addressValue);
        self->m_addressValue = fromInputValue(value, self->m_addressValue, self->m_container->read(refStatesProvider).state());
        if (value.stateOrZipChangedFrom(previous))
            launchDetached(QStringLiteral("ShipToEditor.stateZip"),
                           self->m_container->read(buyerSettingsActionsProvider).validateShipmentStateZip(self->m_addressValue));
    };
    m_address = new AddressInput(address, this);
    m_address->setObjectName(QStringLiteral("shipment.address"));
    m_sameAsCompany = new SameAsCompanyAddressCheckbox(this);
    m_sameAsCompany->setObjectName(QStringLiteral("shipment.sameAsCompany"));
    // Without a usable company address the second argument is false, and `toggleSameAsCompany`
    // returns early as well.
    m_sameAsCompany->setState(false, m_company.has_value());
    connect(m_sameAsCompany, &SameAsCompanyAddressCheckbox::toggleRequested, this, &ShipToEditorDialog::toggleSameAsCompany);
    SettingsFormRowOptions addressOptions;
    addressOptions.labelBelow = m_sameAsCompany;
    auto* addressRow = new SettingsFormRow(QStringLiteral("Address"), m_address, addressOptions, this);
    new buyer_settings_tabs_detail::FitAddressToFormRow(m_address, addressRow, 560);
    column->addWidget(addressRow);

    auto* hours = new QWidget(this);
    auto* grid = new QHBoxLayout(hours);
    grid->setContentsMargins(0, 0, 0, 0);
    // The loop below and the menu arrays use the indexes 0 to 4, so the stored hours are taken
    // only when there are exactly five rows. Any other count, such as an empty list for a new
    // location, is replaced by what `parseReceivingHours` gives for an empty array.
    m_hours = m.receivingHours.size() == 5 ? m.receivingHours : parseReceivingHours(Json::array());
    for (int d = 0; d < 5; ++d) {
        auto* day = new QVBoxLayout;
        day->addWidget(new QLabel(m_hours[d].displayName, hours));
        // Each day gets two menus, named by day index and end: the first day has
        // `shipment.hours.0.from` and `shipment.hours.0.to`.
        for (bool isFrom : {true, false}) {
            SettingsMenuFieldInputs in;
            in.centred = true;
            in.height = 30;
            in.radius = 4;
            in.placeholder = QStringLiteral("Closed");
            // A choice goes through the whole row, and both menus of the day are then rebuilt,
            // because the times one end offers are worked out from the row that holds the other.
            in.onSelected = [this, d, isFrom](const QVariant& v) {
                m_hours[d] = applyReceivingHourSelection(m_hours[d], isFrom, v.toString());
                refreshHours(d);
            };
            auto* field = new SettingsMenuField(in, hours);
            field->setObjectName(QStringLiteral("shipment.hours.%1.%2").arg(d).arg(isFrom ? QStringLiteral("from") : QStringLiteral("to")));
            field->setAccessibleName(m_hours[d].displayName + (isFrom ? QStringLiteral(" from") : QStringLiteral(" to")));
            (isFrom ? m_from : m_to)[d] = field;
            day->addWidget(field);
        }
        // Must follow the inner loop: it touches both menus of the day, and it is what gives them
        // their options and first value.
        refreshHours(d);
        grid->addLayout(day);
    }
    column->addWidget(new SettingsFormRow(QStringLiteral("Receiving Hours"), hours, true, this));

    // The documents' recipients, the appointment and its contact are not asked of the ZDX tenant.
    m_apptRequired = m.deliveryApptRequired;
    // For the ZDX tenant the widgets of this block are not created. `m_appointment` being null is
    // how `value` and `setAppointmentRequired` recognise that case later.
    if (!zdx) {
        // Filled before `emailRow` runs, since the input takes its starting addresses from the
        // member. The same holds for `m_contactEmails` below.
        m_docsEmails = m.shippingDocsEmails;
        // A five-address list kept in `list` as it is edited, in its own row.
        auto emailRow = [this, self, column](QStringList ShipToEditorDialog::*list, const QString& accessible,
                                             const QString& key, const QString& label) {
            // The pointer to member lets one helper serve both e-mail lists: it names the list to
            // read now and the one to write on every change.
            auto* input = new EmailTagInput(settings_form::emailListInputs(this->*list, accessible,
                                                                           [self, list](const QStringList& emails) {
                                                                               if (self)
                                                                                   self.data()->*list = emails;
                                                                           }),
                                            this);
            input->setObjectName(key);
            column->addWidget(new SettingsFormRow(label, input, true, this));
            return input;
        };
        m_docs = emailRow(&ShipToEditorDialog::m_docsEmails, QStringLiteral("Email shipping docs to"),
                          QStringLiteral("shipment.docsEmail"), QStringLiteral("Email Docs To"));

        SettingsMenuFieldInputs appt;
        appt.options = {MenuOption{QVariant(true), QStringLiteral("Yes"), true, QString()},
                        MenuOption{QVariant(false), QStringLiteral("No"), true, QString()}};
        appt.value = QVariant(m.deliveryApptRequired);
        appt.accessiblePrefix = QStringLiteral("Delivery appointment required, ");
        appt.onSelected = [this](const QVariant& v) { setAppointmentRequired(v.toBool()); };
        m_appointment = new SettingsMenuField(appt, this);
        m_appointment->setObjectName(QStringLiteral("shipment.apptRequired"));
        column->addWidget(new SettingsFormRow(QStringLiteral("Delivery Appt Required?"), m_appointment, true, this));
        const QString contactKeys[] = {QStringLiteral("firstName"), QStringLiteral("lastName"), QStringLiteral("phone")};
        const QString contactTexts[] = {m.deliveryContact.firstName, m.deliveryContact.lastName, m.deliveryContact.phone};
        const QString contactLabels[] = {QStringLiteral("Contact First Name"), QStringLiteral("Contact Last Name"),
                                         QStringLiteral("Contact Phone")};
        // The positions matter: `value` reads 0 as first name, 1 as last name and 2 as phone.
        for (int i = 0; i < 3; ++i) {
            m_contact[i] = line(contactTexts[i], QStringLiteral("shipment.contact.") + contactKeys[i]);
            column->addWidget(new SettingsFormRow(contactLabels[i], m_contact[i], true, this));
        }
        // The model keeps the contact's addresses in one string. It is split for editing here and
        // joined again in `value`.
        m_contactEmails = seller::splitContactEmails(m.deliveryContact.email);
        m_contactEmail = emailRow(&ShipToEditorDialog::m_contactEmails, QStringLiteral("Delivery contact email"),
                                  QStringLiteral("shipment.contact.email"), QStringLiteral("Contact Email"));
    }
    m_default = new QComboBox(this);
    m_default->setObjectName(QStringLiteral("shipment.isDefault"));
    m_default->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    // The first location, and the default itself, are the default: shown as Yes, not to be changed here.
    const bool defaultLocked = (!m_existing && locationCount == 0) || (m_existing && m_existing->isDefault);
    // With no locations yet, a new one shows Yes and is locked. When a location that is not the
    // default is edited, the box shows No and can be changed.
    m_default->setCurrentIndex(m.isDefault || defaultLocked ? 1 : 0);
    m_default->setEnabled(!defaultLocked);
    // The row is created late but belongs near the top. The status row, if there is one, sits at
    // index 0, so this one goes to 1, otherwise to 0.
    column->insertWidget(m_status ? 1 : 0, new SettingsFormRow(QStringLiteral("Set as Default"), m_default, true, this));
    m_errors = new QLabel(this);
    m_errors->setObjectName(QStringLiteral("shipment.errors"));
    m_errors->setStyleSheet(QStringLiteral("color:#FF5A5F;"));
    m_errors->setWordWrap(true);
    column->addWidget(m_errors);
    auto* buttons = new QHBoxLayout;
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("shipment.delete"));
    // A location without an id has not been stored, so there is nothing to delete and the button
    // is hidden.
    m_delete->setVisible(m_existing && m_existing->id);
    // Only one of several locations, and not the default, can be deleted.
    m_deleteActive = m_existing && m_existing->id && locationCount >= 2 && !m_existing->isDefault;
    // The button is dimmed but stays enabled. What stops the deletion is the `m_deleteActive` test
    // in the click handler, repeated in `remove`.
    if (!m_deleteActive)
        m_delete->setStyleSheet(QStringLiteral("QPushButton{color:rgba(255,255,255,77);}"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("shipment.save"));
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [self] {
        // Tested here and again inside the coroutine, as the dialog may be gone by the time its
        // body runs.
        if (self)
            launch(QStringLiteral("ShipToEditor.save"), [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->save();
            });
    });
    connect(m_delete, &QPushButton::clicked, this, [self] {
        if (self && self->m_deleteActive)
            launch(QStringLiteral("ShipToEditor.delete"), [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->remove();
            });
    });
    // Added last because `refreshErrors` uses the error label and the address input, which have to
    // exist by then.
    m_errorWatch = container.read(shipmentFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    // The errors live in a provider outside the dialog, so messages from an earlier editor would
    // otherwise still be there.
    container.read(shipmentFormErrorsProvider).set(FormErrors{});
}

// Checking copies the company address whole and locks the address input; unchecking leaves the copy editable.
void ShipToEditorDialog::toggleSameAsCompany()
{
    if (!m_company)
        return;
    // The checkbox only asks for a toggle. The state is kept here and handed back through
    // `setState`.
    m_sameAsCompanyChecked = !m_sameAsCompanyChecked;
    if (m_sameAsCompanyChecked)
        m_addressValue = *m_company;
    m_sameAsCompany->setState(m_sameAsCompanyChecked, true);
    // Starting from the current inputs keeps the change callback, state codes and errors; only the
    // value and the lock are replaced.
    AddressInputInputs in = m_address->inputs();
    in.value = toInputValue(m_addressValue);
    in.locked = m_sameAsCompanyChecked;
    m_address->setInputs(in);
}

// Opens the editor for a new location and finishes when it has closed, whatever the outcome. Both
// pointers are guarded and taken by value, so the coroutine holds its own copies.
QCoro::Task<void> showShipmentEditorDialog(QPointer<ProviderContainer> container, QPointer<QWidget> opener)
{
    if (!container)
        co_return;
    std::optional<CompanyAddressValue> company = container->read(buyerSettingsProvider).state().model.company.address;
    // A first line of nothing but spaces counts as no address, and the form then starts blank.
    if (company->line1.trimmed().isEmpty())
        company.reset();
    auto* dialog = new ShipToEditorDialog(*container, std::nullopt, opener ? opener->window() : nullptr, std::move(company));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Completer<void> closed;
    // A normal close emits `finished` and later, through `WA_DeleteOnClose`, `destroyed`. The test
    // keeps the second signal from completing the same completer again.
    QObject::connect(dialog, &QDialog::finished, [closed]() mutable {
        if (!closed.isCompleted())
            closed.complete();
    });
    // Covers a dialog deleted without finishing, for example together with its parent window.
    // Without this the await below would never resume.
    QObject::connect(dialog, &QObject::destroyed, [closed]() mutable {
        if (!closed.isCompleted())
            closed.complete();
    });
    // `open` returns at once, so the waiting is done by the completer. `dialog` must not be used
    // after the await, since it may already be deleted.
    dialog->open();
    co_await closed;
}

// Starts from the existing location so that its id and whatever else the form does not show are
// kept.
ShipmentFormModel ShipToEditorDialog::value() const
{
    ShipmentFormModel m = m_existing.value_or(ShipmentFormModel{});
    m.locationNickName = m_nickname->text();
    m.address = m_addressValue;
    // When the appointment rows were not built, the stored contact, document e-mails and
    // appointment flag pass through unchanged.
    if (m_appointment) {
        m.deliveryApptRequired = m_apptRequired;
        m.deliveryContact = DeliveryContact{m_contact[0]->text(), m_contact[1]->text(), digitsOnly(m_contact[2]->text()),
                                            seller::joinContactEmails(m_contactEmails)};
        m.shippingDocsEmails = m_docsEmails;
    }
    // Index 1 is Yes, by the order in which the items were added.
    m.isDefault = m_default->currentIndex() == 1;
    m.receivingHours = m_hours;
    return m;
}

void ShipToEditorDialog::setAppointmentRequired(bool required)
{
    if (!m_appointment)
        return;
    m_apptRequired = required;
    m_appointment->setValue(QVariant(required));
    // Without an appointment there is no contact to keep.
    if (!required) {
        // Choosing No erases the contact at once, and switching back to Yes does not bring it
        // back.
        for (QLineEdit* field : m_contact)
            field->clear();
        // `value` joins the saved addresses from this list, so it has to be emptied along with the
        // visible input.
        m_contactEmails.clear();
        EmailTagInputInputs in;
        in.maxEmails = 5;
        in.semanticLabel = QStringLiteral("Delivery contact email");
        QPointer<ShipToEditorDialog> self(this);
        in.onChanged = [self](const QStringList& list) {
            if (self)
                self->m_contactEmails = list;
        };
        // The e-mail input is not cleared but replaced by an empty one with a row of its own. It
        // reuses the object name, so a lookup by name still has a match.
        auto* fresh = new EmailTagInput(in, this);
        fresh->setObjectName(QStringLiteral("shipment.contact.email"));
        if (auto* row = qobject_cast<SettingsFormRow*>(m_contactEmail->parentWidget())) {
            auto* replacement = new SettingsFormRow(QStringLiteral("Contact Email"), fresh, true, this);
            // `replaceWidget` puts the new row at the old one's place in the column. The old row
            // is deleted later, taking the old input with it, which is why `m_contactEmail` is
            // pointed at the new input below.
            layout()->replaceWidget(row, replacement);
            row->deleteLater();
        }
        m_contactEmail = fresh;
    }
    // Updates the "Required" hints of the contact fields, which depend on the new choice.
    refreshErrors();
}

void ShipToEditorDialog::refreshHours(int day)
{
    const ReceivingHoursRow& row = m_hours[day];
    for (bool isFrom : {true, false}) {
        SettingsMenuField* field = (isFrom ? m_from : m_to)[day];
        // Taking the field's own inputs as the base keeps its size settings and the `onSelected`
        // callback; the options are rebuilt from scratch.
        SettingsMenuFieldInputs in = field->inputs();
        in.options.clear();
        for (const QString& value : receivingHourChoices(isFrom))
            in.options.push_back(MenuOption{QVariant(value), formatShipmentHour(value), isReceivingHourSelectable(row, isFrom, value), QString()});
        // On an unavailable day both menus show the closed entry, whatever times the row still
        // holds.
        in.value = row.isAvailable ? QVariant(isFrom ? row.from : row.to) : QVariant(QStringLiteral("closed"));
        field->setInputs(in);
    }
}

void ShipToEditorDialog::refreshErrors()
{
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(shipmentFormErrorsProvider).state();
    // The label lists every error, one per line. The four address errors are also handed to the
    // address input, so those appear in both places.
    QStringList lines;
    for (const QString& key : errors.keys())
        lines << errors.value(key);
    m_errors->setText(lines.join(QLatin1Char('\n')));
    AddressInputInputs in = m_address->inputs();
    in.line1Error = errorOf(errors, QStringLiteral("address.line1"));
    in.cityError = errorOf(errors, QStringLiteral("address.city"));
    in.stateError = errorOf(errors, QStringLiteral("address.state"));
    in.zipError = errorOf(errors, QStringLiteral("address.zip"));
    m_address->setInputs(in);
    // This is only a hint in the empty field; nothing is checked here.
    const bool contactRequired = m_apptRequired;
    // The entries are null when the contact rows were not built, hence the test.
    for (QLineEdit* field : m_contact)
        if (field)
            field->setPlaceholderText(contactRequired ? QStringLiteral("Required") : QString());
}

// Cancel stays enabled, so the dialog can be closed while a call is running. `save` and `remove`
// therefore test `self` after each await before touching it.
void ShipToEditorDialog::setBusy(bool busy)
{
    m_save->setEnabled(!busy);
    m_delete->setEnabled(!busy);
}

QCoro::Task<bool> ShipToEditorDialog::save()
{
    if (!m_container)
        co_return false;
    QPointer<ShipToEditorDialog> self(this);
    QPointer<ProviderContainer> container = m_container;
    setBusy(true);
    // `value()` is evaluated before the coroutine suspends, so the form is sent as it stood at the
    // click.
    const bool ok = co_await container->read(buyerSettingsActionsProvider).saveShipment(value());
    // If the dialog went away in the meantime, the result is still returned but no widget is
    // touched.
    if (!self || !container)
        co_return ok;
    setBusy(false);
    if (ok) {
        accept();
        co_return true;
    }
    // Field errors are already shown in the form by the watch. The error dialog is for failures
    // that left none, such as a failed request, and falls back to the generic text when no message
    // was stored.
    if (container->read(shipmentFormErrorsProvider).state().isEmpty())
        co_await showSettingsError(self, container->read(buyerSettingsApiErrorProvider).state().value_or(kBuyerSettingsGenericError));
    co_return false;
}

QCoro::Task<bool> ShipToEditorDialog::remove()
{
    // Repeats the click handler's test and also covers a location without an id, so
    // `*m_existing->id` below is valid for any caller.
    if (!m_container || !m_existing || !m_existing->id || !m_deleteActive)
        co_return false;
    QPointer<ShipToEditorDialog> self(this);
    QPointer<ProviderContainer> container = m_container;
    // The id is taken now: the list may change while the question is open.
    const QString id = *m_existing->id;
    const bool yes = co_await askSettingsYesNo(self, QStringLiteral("Are you sure you want to delete?"));
    // The dialog or the container may have gone while the question was open, so a Yes alone is not
    // enough to go on.
    if (!yes || !self || !container)
        co_return false;
    // The buttons are disabled only after the Yes; answering No leaves the form as it was.
    setBusy(true);
    const bool ok = co_await container->read(buyerSettingsActionsProvider).deleteShipment(id);
    if (!self || !container)
        co_return ok;
    setBusy(false);
    if (ok) {
        accept();
        co_return true;
    }
    // Unlike in `save`, a failure here always opens the error dialog, because a deletion has no
    // form fields to mark.
    co_await showSettingsError(self, container->read(buyerSettingsApiErrorProvider).state().value_or(kBuyerSettingsGenericError));
    co_return false;
}

} // namespace ferrolyn
