#pragma once

// Shared screen state of the settings pages: the save handle the shell's Save
// button runs, the save status, one field-message map per form and the text
// of the last failed backend action.

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

enum class SaveStatus { idle, saving, saved };

// A settings page's save handle: its dirty flag and its save action.
struct SettingsSaveHandle {
    bool isDirty = false;
    std::function<QCoro::Task<bool>()> save;
    // A handle is told apart by its flag and its owner.
    const void* owner = nullptr;
    bool operator==(const SettingsSaveHandle& other) const
    {
        return isDirty == other.isDirty && owner == other.owner && static_cast<bool>(save) == static_cast<bool>(other.save);
    }
};

// One handle per page: a page left but not yet deleted (it may still
// re-register as the document changes) never stands in for the next one.
class SettingsSaveHandleNotifier : public Notifier<std::vector<SettingsSaveHandle>> {
public:
    // Takes the handle in place of its owner's last one, unless that has the same dirty flag.
    void registerHandle(SettingsSaveHandle handle);
    // Drops the owner's handle.
    void unregister(const void* owner);
    // The owner's handle; none when it holds none.
    const SettingsSaveHandle* handleOf(const void* owner) const;
};

class SaveStatusNotifier : public ValueNotifier<SaveStatus> {
public:
    SaveStatusNotifier() : ValueNotifier<SaveStatus>(SaveStatus::idle) {}

    // The save row showing the status takes it (a new number each time), so
    // that a row going away resets it only while no newer row has taken it.
    std::uint64_t take() { return ++m_taken; }
    bool heldBy(std::uint64_t taker) const { return m_taken == taker; }

private:
    std::uint64_t m_taken = 0;
};

// An ordered map from field key ("address.zip") to its message.
class FormErrors {
public:
    FormErrors() = default;
    FormErrors(std::initializer_list<QPair<QString, QString>> entries);

    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return static_cast<int>(m_entries.size()); }
    bool contains(const QString& key) const;
    // The message, or empty.
    QString value(const QString& key) const;
    QStringList keys() const;
    // Replaces the message of a key in place, or appends it.
    void set(const QString& key, const QString& message);
    void remove(const QString& key);
    bool operator==(const FormErrors&) const = default;

private:
    QList<QPair<QString, QString>> m_entries;
};

using FormErrorsNotifier = ValueNotifier<FormErrors>;

extern const Provider<SettingsSaveHandleNotifier> buyerSettingsSaveHandleProvider;
extern const Provider<SaveStatusNotifier> saveStatusProvider;
extern const Provider<FormErrorsNotifier> companyFormErrorsProvider;
extern const Provider<FormErrorsNotifier> userFormErrorsProvider;
extern const Provider<FormErrorsNotifier> shipmentFormErrorsProvider;
extern const Provider<FormErrorsNotifier> paymentsFormErrorsProvider;
extern const Provider<ValueNotifier<std::optional<QString>>> buyerSettingsApiErrorProvider;

inline const QString kBuyerSettingsGenericError = QStringLiteral("Something went wrong. Please try again in sometime");

} // namespace ferrolyn
