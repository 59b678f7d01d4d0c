#pragma once

// The Secret Service through the keyring module (libapp_keyring.so, libsecret
// with gio and gobject), loaded the first time a key is looked up.

#include <QByteArray>
#include <QString>

namespace ferrolyn {

enum class KeyringAnswer : int {
    missing = 0,     // no such key
    found = 1,       // the key's text is in `out`
    unavailable = 2, // the service does not answer now (`error` says why)
};

// The C entries the module exports. `scope` names the key; `label` is shown
// in keyring managers.
using KeyringLookupFunction = KeyringAnswer (*)(const QByteArray* scope, QByteArray* out, QString* error);
using KeyringStoreFunction = KeyringAnswer (*)(const QByteArray* scope, const QByteArray* label,
                                               const QByteArray* secret, QString* error);
inline constexpr char kKeyringModule[] = "app_keyring"; // libapp_keyring.so
inline constexpr char kKeyringLookupSymbol[] = "ferrolyn_keyring_lookup";
inline constexpr char kKeyringStoreSymbol[] = "ferrolyn_keyring_store";

} // namespace ferrolyn
