#pragma once

// The contract between the runner and the app library it loads at run time
// ("data/libapp.so" beside the executable). The runner resolves the C entry
// kAppEntrySymbol, creates the engine with the command-line arguments, registers
// its plug-ins through registrar(), adopts view() as the main window's content,
// then calls start(). Deleting the engine stops the app.

#include <QStringList>

class QWidget;

namespace ferrolyn::platform {

class PluginRegistrar;

// Raised whenever the shape of this contract changes.
inline constexpr int kAppAbiVersion = 1;
inline constexpr char kAppEntrySymbol[] = "ferrolyn_app_create";

class AppEngine {
public:
    virtual ~AppEngine() = default;

    virtual PluginRegistrar& registrar() = 0;
    // The app's root content; the engine deletes it when it goes unless the
    // window has deleted it already.
    virtual QWidget* view() = 0;
    // Runs the app; the plug-ins are registered by now.
    virtual void start() = 0;
};

// Returns a new engine, or null when the ABI version differs or the app
// cannot start. The arguments are those of the command line after the program.
using AppEntryFunction = AppEngine* (*)(int abiVersion, const QStringList* arguments);

} // namespace ferrolyn::platform
