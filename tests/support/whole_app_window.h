#pragma once

// The whole app as the runner shows it, for end-to-end tests against the
// local backend process.

#include "wiring/app.h"

#include <QLineEdit>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace ferrolyn::test {

class DevBackendProcess;

// The settings scripts/run gives the app: the backend and the sandbox both at `backend`.
void pointAppAtBackend(const DevBackendProcess& backend);
// The same with the app's calls going to `via` (a proxy in front of `backend`).
void pointAppAtBackend(const DevBackendProcess& backend, const QUrl& via);

// The runner's window holding the app's view ("appRoot", with its UiScale),
// the app built by `VelkApp` and `appParts` inside a `RestartWidget`; shown.
// Closing the window deletes the app at once, as the runner does.
struct WholeAppWindow {
    std::unique_ptr<QWidget> window;
    QWidget* view = nullptr;
    RestartWidget* root = nullptr;
};
WholeAppWindow showWholeApp(QSize size = QSize(1440, 900));

// What every end-to-end suite starts with: the local backend at `backendExe`
// (started with "--quiet" and `backendArgs`), the app pointed at it as
// scripts/run does, started, and shown at `size`. Empty when it all went,
// else what failed.
QString startAppAgainstBackend(const QString& backendExe, std::unique_ptr<DevBackendProcess>& backend,
                               WholeAppWindow& app, QSize size, const QStringList& backendArgs = {});

// Signs in through the login screen and waits for "/home" and the catalogue.
// Empty when there, else what failed.
QString signInToHome(QWidget* window, RestartWidget* root, const QString& email, const QString& password,
                     int timeoutMs);

// The shape words ("Key2") of a catalogue product the server prices (not a
// safe product); empty when the catalogue has none.
QString serverPricedShape(ProviderContainer& container);

// The line edit of that object name, or the one inside the widget of that name.
QLineEdit* lineEditIn(QWidget* root, const QString& name);

// Replaces the login screen's e-mail and password with these and presses its button
// once it is enabled; false when the screen or a control is missing within `timeoutMs`.
bool submitLoginForm(QWidget* window, const QString& email, const QString& password, int timeoutMs);

// Under Xvfb, with FERROLYN_SHOT_DIR set: `window` saved as "<name>_1366.png" and "<name>_1920.png"
// (1366 x 800 and 1920 x 1080), and any dialog open as a window of its own as "<name>_layer_<width>.png";
// the window ends at 1366 x 800; each grab waits `settleMs` after the resize. Nothing without the variable.
void saveWindowShots(QWidget* window, const QString& name, int settleMs = 400);

} // namespace ferrolyn::test
