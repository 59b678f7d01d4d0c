/*
 * Keeps the settings pages' save handles and the forms' messages, and defines the providers that
 * share them. Both collections are lists searched front to back, and a write first looks for its
 * owner or key, so neither gathers duplicates. Handle changes are made on a copy that goes out
 * through `setState`.
 */
#include "features/settings_common/settings_form_state.h"

namespace ferrolyn {

void SettingsSaveHandleNotifier::registerHandle(SettingsSaveHandle handle)
{
    const SettingsSaveHandle* held = handleOf(handle.owner);
    // With an unchanged flag the held handle stays, together with its earlier `save` action; a new
    // action alone does not replace it.
    if (held && held->isDirty == handle.isDirty)
        return;
    std::vector<SettingsSaveHandle> next = state();
    std::erase_if(next, [&](const SettingsSaveHandle& h) { return h.owner == handle.owner; });
    // Moved only after the erase, whose test still reads `handle.owner`. The replaced handle goes
    // to the end: with owners A and B, registering A again gives B, A.
    next.push_back(std::move(handle));
    setState(std::move(next));
}

void SettingsSaveHandleNotifier::unregister(const void* owner)
{
    if (!handleOf(owner))
        return;
    std::vector<SettingsSaveHandle> next = state();
    std::erase_if(next, [&](const SettingsSaveHandle& h) { return h.owner == owner; });
    setState(std::move(next));
}

// The pointer leads into the current state's vector, so use it before the next register or
// unregister and do not keep it.
const SettingsSaveHandle* SettingsSaveHandleNotifier::handleOf(const void* owner) const
{
    for (const SettingsSaveHandle& h : state())
        if (h.owner == owner)
            return &h;
    return nullptr;
}

FormErrors::FormErrors(std::initializer_list<QPair<QString, QString>> entries)
{
    // Going through `set` folds repeated keys: a=1, b=2, a=3 ends as a=3, b=2.
    for (const auto& entry : entries)
        set(entry.first, entry.second);
}

bool FormErrors::contains(const QString& key) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&key](const auto& e) { return e.first == key; });
}

// A missing key and a key with an empty message read the same here; `contains` tells them apart.
QString FormErrors::value(const QString& key) const
{
    for (const auto& entry : m_entries)
        if (entry.first == key)
            return entry.second;
    return {};
}

QStringList FormErrors::keys() const
{
    QStringList out;
    for (const auto& entry : m_entries)
        out << entry.first;
    return out;
}

void FormErrors::set(const QString& key, const QString& message)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            // Overwriting in place keeps the key's position, which matters because equality
            // compares the entries in order.
            entry.second = message;
            return;
        }
    }
    m_entries.append({key, message});
}

void FormErrors::remove(const QString& key)
{
    m_entries.removeIf([&key](const auto& e) { return e.first == key; });
}

const Provider<SettingsSaveHandleNotifier> buyerSettingsSaveHandleProvider(
    "buyerSettingsSaveHandleProvider", [](Ref&) { return std::make_shared<SettingsSaveHandleNotifier>(); });

const Provider<SaveStatusNotifier> saveStatusProvider(
    "saveStatusProvider", [](Ref&) { return std::make_shared<SaveStatusNotifier>(); });

const Provider<FormErrorsNotifier> companyFormErrorsProvider(
    "companyFormErrorsProvider", [](Ref&) { return std::make_shared<FormErrorsNotifier>(); });
const Provider<FormErrorsNotifier> userFormErrorsProvider(
    "userFormErrorsProvider", [](Ref&) { return std::make_shared<FormErrorsNotifier>(); });
const Provider<FormErrorsNotifier> shipmentFormErrorsProvider(
    "shipmentFormErrorsProvider", [](Ref&) { return std::make_shared<FormErrorsNotifier>(); });
const Provider<FormErrorsNotifier> paymentsFormErrorsProvider(
    "paymentsFormErrorsProvider", [](Ref&) { return std::make_shared<FormErrorsNotifier>(); });

// Starts as nullopt, which stays distinct from an error with an empty text.
const Provider<ValueNotifier<std::optional<QString>>> buyerSettingsApiErrorProvider(
    "buyerSettingsApiErrorProvider",
    [](Ref&) { return std::make_shared<ValueNotifier<std::optional<QString>>>(std::nullopt); });

} // namespace ferrolyn
