#pragma once

// Process start-up of the app, in its fixed order: crash reporting, the
// error hooks, the backend client with the credential-file session store and
// the header-adding transport, the seams that backend access leaves open,
// and the global key chords.

#include "features/auth_onboarding/user_secret_store.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace ferrolyn {

class GlobalKeyHandler;
class SupabaseHttpTransport;

struct StartupOptions {
    // The inner transport of the backend client (tests point it elsewhere);
    // the plain network transport when null.
    std::shared_ptr<SupabaseHttpTransport> transport;
    // Skip the crash reporter's own set-up (tests that install their own).
    bool initCrashReporting = true;
    // Where the credential file's per-user key is kept (tests: a store in a
    // temporary folder); the system keyring and the key file when empty.
    UserSecretStoresFactory userSecretStores;
};

// What start-up leaves in place, for as long as the process runs.
struct StartupResult {
    bool backendClientInitialized = false;
    GlobalKeyHandler* keyHandler = nullptr;
};

// Runs start-up once per process; a second call returns at once with the first result.
QCoro::Task<StartupResult> runStartup(StartupOptions options);

// Installs the process-wide seams (session refresher, dialog host, crash
// reporters, asset URLs). Part of runStartup; exposed for tests.
void installBackendSeams();

// Forgets what runStartup did (tests).
void resetStartupForTesting();

} // namespace ferrolyn
