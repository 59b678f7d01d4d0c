// The keyring module (libapp_keyring.so): the credential file's per-user key
// in the Secret Service through libsecret. It links Qt Core and libsecret
// only, never the app library.

#include "features/auth_onboarding/keyring_module.h"

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <type_traits>

namespace {

// Lookup and store both use this schema, so an item saved by one is found by the other. Changing
// the schema name or the "file" attribute would leave items already stored out of reach.
const SecretSchema* credentialKeySchema()
{
    // Static, because the returned pointer must outlive the call. The entry with a null name ends
    // the attribute list.
    static const SecretSchema schema = {
        "com.ferrolyn.CredentialFileKey",
        SECRET_SCHEMA_NONE,
        {{"file", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Takes ownership of `error`, which may be null; the text then reads "no answer". `text` may be
// null too.
ferrolyn::KeyringAnswer unavailable(GError* error, QString* text)
{
    if (text)
        *text = QString::fromUtf8(error ? error->message : "no answer");
    // Freed only now, since the message copied above belongs to it.
    if (error)
        g_error_free(error);
    return ferrolyn::KeyringAnswer::unavailable;
}

} // namespace

extern "C" Q_DECL_EXPORT ferrolyn::KeyringAnswer ferrolyn_keyring_lookup(const QByteArray* scope, QByteArray* out,
                                                                        QString* error)
{
    if (!scope || !out)
        return unavailable(nullptr, error);
    GError* failure = nullptr;
    // Blocks the calling thread until the service answers. The attributes are a variable argument
    // list of name and value pairs, which the last nullptr must end.
    gchar* found = secret_password_lookup_sync(credentialKeySchema(), nullptr, &failure, "file", scope->constData(),
                                               nullptr);
    // Checked before `found`: a null password comes back both on an error and when no item
    // matches, and only the latter is `missing`.
    if (failure)
        return unavailable(failure, error);
    if (!found)
        return ferrolyn::KeyringAnswer::missing;
    *out = QByteArray(found);
    // libsecret allocated the password, so its own function releases it, after the copy.
    secret_password_free(found);
    return ferrolyn::KeyringAnswer::found;
}

extern "C" Q_DECL_EXPORT ferrolyn::KeyringAnswer ferrolyn_keyring_store(const QByteArray* scope,
                                                                       const QByteArray* label,
                                                                       const QByteArray* secret, QString* error)
{
    if (!scope || !label || !secret)
        return unavailable(nullptr, error);
    GError* failure = nullptr;
    // An item with the same "file" value is replaced. The secret is passed as a C string, so it
    // has to be text without zero bytes.
    const gboolean stored = secret_password_store_sync(credentialKeySchema(), SECRET_COLLECTION_DEFAULT,
                                                       label->constData(), secret->constData(), nullptr, &failure,
                                                       "file", scope->constData(), nullptr);
    if (failure || !stored)
        return unavailable(failure, error);
    // For a store, `found` means the key was saved.
    return ferrolyn::KeyringAnswer::found;
}

static_assert(std::is_same_v<decltype(&ferrolyn_keyring_lookup), ferrolyn::KeyringLookupFunction>,
              "the exported entry must match the app's declaration");
static_assert(std::is_same_v<decltype(&ferrolyn_keyring_store), ferrolyn::KeyringStoreFunction>,
              "the exported entry must match the app's declaration");
