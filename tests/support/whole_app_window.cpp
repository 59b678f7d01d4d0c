/*
 * Builds the app in a window inside the test process, signs in through its login form, and offers
 * small helpers for reading and picturing the result. `startAppAgainstBackend` goes first: it
 * starts the backend, puts its address and key into the environment, runs the app's start-up and
 * only then shows the window. `signInToHome` follows once the window is exposed. The window owns
 * the widgets under it, and the other pointers in `WholeAppWindow` merely refer to them.
 */
#include "support/whole_app_window.h"

#include "wiring/app_startup.h"
#include "wiring/app_wiring.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "support/async_test.h"
#include "support/dev_backend_process.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace ferrolyn::test {

namespace {

// As the runner's window: closing it stops the app there and then.
class RunnerLikeWindow final : public QWidget {
public:
    void setApp(RestartWidget* root) { m_root = root; }

protected:
    // Deletes the app before `close()` returns, so its teardown is done while the window still
    // exists. The guarded pointer is null afterwards, and a second close deletes nothing.
    void closeEvent(QCloseEvent* event) override
    {
        delete m_root.data();
        event->accept();
    }

private:
    QPointer<RestartWidget> m_root;
};

} // namespace

void pointAppAtBackend(const DevBackendProcess& backend)
{
    pointAppAtBackend(backend, backend.baseUrl());
}

// The variables hold for the whole test process until the next call replaces them. The key still
// comes from `backend` when the address is that of a proxy.
void pointAppAtBackend(const DevBackendProcess& backend, const QUrl& via)
{
    const QByteArray url = via.toString().toUtf8();
    const QByteArray key = backend.publishableKey().toUtf8();
    qputenv("FERROLYN_BACKEND_URL", url);
    qputenv("FERROLYN_BACKEND_ANON_KEY", key);
    qputenv("FERROLYN_SANDBOX_BACKEND_URL", url);
    qputenv("FERROLYN_SANDBOX_BACKEND_ANON_KEY", key);
}

WholeAppWindow showWholeApp(QSize size)
{
    WholeAppWindow app;
    auto window = std::make_unique<RunnerLikeWindow>();
    // `app.window` is a plain `QWidget` pointer, so the typed one is kept for `setApp`, which has
    // to wait until the root exists.
    RunnerLikeWindow* runnerWindow = window.get();
    app.window = std::move(window);
    app.window->resize(size);
    auto* layout = new QVBoxLayout(app.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* view = new QWidget(app.window.get());
    view->setObjectName(QStringLiteral("appRoot"));
    new UiScale(view);
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // `view` is captured by value because the callback may run again after this function has
    // returned.
    app.root = new RestartWidget(
        [view](ProviderContainer& container, QWidget* parent) -> QWidget* {
            return new VelkApp(container, appParts(view), parent);
        },
        [] { return appProviderOverrides(nullptr); }, view);
    viewLayout->addWidget(app.root);
    runnerWindow->setApp(app.root);
    app.view = view;
    app.window->show();
    return app;
}

// `backend` is filled even when its start fails, while `app` is assigned only after the start-up
// went through.
QString startAppAgainstBackend(const QString& backendExe, std::unique_ptr<DevBackendProcess>& backend,
                               WholeAppWindow& app, QSize size, const QStringList& backendArgs)
{
    backend = std::make_unique<DevBackendProcess>(backendExe, QStringList{QStringLiteral("--quiet")} + backendArgs);
    if (!backend->start())
        return QStringLiteral("the local backend did not start: ") + backend->error();
    // Has to come before `runStartup`, so that the settings are in place when the backend client
    // is set up.
    pointAppAtBackend(*backend);
    AppTheme::install(*qApp, AppTheme::dark());
    if (!runTask(runStartup(StartupOptions{})).backendClientInitialized)
        return QStringLiteral("the app's start-up did not set up its backend client");
    app = showWholeApp(size);
    if (!QTest::qWaitForWindowExposed(app.window.get()))
        return QStringLiteral("the window was not shown");
    return QString();
}

// `timeoutMs` applies to each wait separately, so the whole call can take several times as long.
QString signInToHome(QWidget* window, RestartWidget* root, const QString& email, const QString& password,
                     int timeoutMs)
{
    if (!submitLoginForm(window, email, password, timeoutMs))
        return QStringLiteral("the login form could not be submitted");
    // The waits run events that may delete the app, so each check tests this pointer before it
    // reads from the container.
    const QPointer<RestartWidget> app(root);
    if (!app)
        return QStringLiteral("the app is gone");
    auto location = [&app] { return app->container().read(appRouterProvider).location(); };
    if (!QTest::qWaitFor([&] { return app && location() == QLatin1String("/home"); }, timeoutMs))
        return app ? QStringLiteral("not on \"/home\" but on \"%1\"").arg(location()) : QStringLiteral("the app is gone");
    // "/home" can be reached before the products are there. An empty catalogue is not told apart
    // from one still loading and ends in the timeout.
    if (!QTest::qWaitFor([&] { return app && !app->container().read(productDataProvider).state().list().empty(); },
                         timeoutMs))
        return QStringLiteral("the catalogue did not load");
    return QString();
}

QString serverPricedShape(ProviderContainer& container)
{
    for (const Json& row : container.read(productDataProvider).state().list().toJson()) {
        // The flag may be a boolean or a number: true, 1 and 1.0 skip the row, while 0, a string
        // or a missing flag keep it.
        const auto safe = row.find("is_safe_product_code");
        if (safe != row.end() && (safe->is_boolean() ? safe->get<bool>() : (safe->is_number() && safe->get<double>() == 1)))
            continue;
        if (row.contains("Key2") && row["Key2"].is_string())
            return QString::fromStdString(row["Key2"].get<std::string>());
    }
    return {};
}

// The search covers the descendants of `root`, not `root` itself.
QLineEdit* lineEditIn(QWidget* root, const QString& name)
{
    QWidget* holder = root ? root->findChild<QWidget*>(name) : nullptr;
    if (!holder)
        return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(holder))
        return edit;
    return holder->findChild<QLineEdit*>();
}

bool submitLoginForm(QWidget* window, const QString& email, const QString& password, int timeoutMs)
{
    // Only the e-mail field is waited for; the password field and the button must be there by
    // then.
    if (!QTest::qWaitFor([&] { return lineEditIn(window, QStringLiteral("login-email")) != nullptr; }, timeoutMs))
        return false;
    QLineEdit* mail = lineEditIn(window, QStringLiteral("login-email"));
    QLineEdit* pass = lineEditIn(window, QStringLiteral("login-password"));
    auto* button = window->findChild<QWidget*>(QStringLiteral("loginButton"));
    if (!mail || !pass || !button)
        return false;
    mail->clear();
    pass->clear();
    QTest::keyClicks(mail, email);
    QTest::keyClicks(pass, password);
    // This wait has its own limit of 5000 ms, whatever `timeoutMs` is.
    if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 5000))
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// With the name "po" the first round writes "po_1366.png" and the second "po_1920.png". A grab of
// the window leaves out dialogs that are windows of their own, so these are saved separately.
void saveWindowShots(QWidget* window, const QString& name, int settleMs)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    for (int width : {1366, 1920}) {
        window->resize(width, width == 1366 ? 800 : 1080);
        QTest::qWait(settleMs);
        window->grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, name).arg(width));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window && top->isVisible() && qobject_cast<QDialog*>(top))
                top->grab().save(QStringLiteral("%1/%2_layer_%3.png").arg(dir, name).arg(width));
    }
    window->resize(1366, 800);
    QTest::qWait(100);
}

} // namespace ferrolyn::test
