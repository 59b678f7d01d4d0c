#pragma once

// Pieces every settings tab builds its form from: the scrolling page body,
// the address field's value in and out of the settings model, its inputs
// with the four field messages, and the save-handle cycle a tab runs after
// each edit (the shell's Save runs the handle of the visible tab).

#include "core/providers/provider.h"
#include "features/account/account_results.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "features/purchase_order/models/address_input_value.h"
#include "features/settings_common/settings_form_state.h"
#include "ui/desktop/common/address_input.h"
#include "ui/shared/focus_handle.h"
#include "ui/desktop/common/email_tag_input.h" // after focus_handle.h: its inline accessors need the type

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace ferrolyn {

struct StateRef;

namespace settings_form {

// The page body in a frameless, transparent scroll area.
QWidget* scrollBody(QWidget* content);

AddressInputValue toInputValue(const CompanyAddressValue& address);

// How a state code maps to its id, given the address last loaded.
using StateIdResolver = std::optional<qint64> (*)(const CompanyAddressValue& loaded, const QString& code,
                                                 const QList<StateRef>& states);
CompanyAddressValue fromInputValue(const AddressInputValue& value, const CompanyAddressValue& loaded,
                                   const QList<StateRef>& states, StateIdResolver resolve);

QStringList stateCodesOf(const QList<StateRef>& states);
// The message of `key`, none when the field has none.
std::optional<QString> errorOf(const FormErrors& errors, const QString& key);

// The address input's settings: value, label, the reference states' codes and
// the messages of "address.line1", "address.city", "address.state" and "address.zip".
AddressInputInputs addressInputs(AddressInputValue value, const QString& label, const QList<StateRef>& states,
                                 const FormErrors& errors);

// What a refused e-mail change request tells the user: the field message the
// backend sent for a known error, a fixed text for the rate limit, the
// network and a code that was not sent, else `generic`.
QString emailChangeRequestMessage(const EmailChangeResult& requested, const QString& generic);

// An e-mail list field of at most five addresses.
EmailTagInputInputs emailListInputs(QStringList initial, const QString& accessible,
                                    std::function<void(const QStringList&)> onChanged, bool hasError = false);

using RegisterSaveHandle = void (*)(QPointer<ProviderContainer> container, QObject* owner, std::function<bool()> isDirty,
                                    std::function<QCoro::Task<bool>()> save);

// Registers the tab's handle (its dirty flag and its `save()`) through `registerLater`.
template <typename Tab>
void registerTabSaveHandle(RegisterSaveHandle registerLater, QPointer<ProviderContainer> container, Tab* tab)
{
    QPointer<Tab> self(tab);
    registerLater(
        container, tab, [self] { return self && self->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->save();
        });
}

} // namespace settings_form

} // namespace ferrolyn
