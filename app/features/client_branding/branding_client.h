#pragma once

// Which client the window title, tray and header brand with, also while boot
// is held by maintenance or cannot reach the backend.

#include "core/config/client_config.h"
#include "core/network/connectivity_signals.h"
#include "core/providers/provider.h"

#include <QUrl>

#include <optional>

namespace ferrolyn {

struct AppStatusState;
struct RuntimeClientState;

// The branding rule over its three sources.
ClientConfig brandingClientOf(const RuntimeClientState& runtime, const AppStatusState& status,
                              const BootUnreachable& unreachable);

// The public URL of the client's "app/logo.png", none when asset storage is not configured.
std::optional<QUrl> clientLogoUrl(const ClientConfig& client);
// The public URL of the logo printed on the client's invoices ("logo/logo.png"
// in its asset folder), none when asset storage is not configured.
std::optional<QUrl> invoiceLogoUrl(const ClientConfig& client);

extern const Provider<ValueNotifier<ClientConfig>> brandingClientProvider;

} // namespace ferrolyn
