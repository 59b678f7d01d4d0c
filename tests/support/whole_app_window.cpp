#include "support/whole_app_window.h"

#include "app_wiring.h"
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
    const QByteArray url = backend.baseUrl().toString().toUtf8();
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
    if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 5000))
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

void saveWindowShots(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    for (int width : {1366, 1920}) {
        window->resize(width, width == 1366 ? 800 : 1080);
        QTest::qWait(400);
        window->grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, name).arg(width));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window && top->isVisible() && qobject_cast<QDialog*>(top))
                top->grab().save(QStringLiteral("%1/%2_layer_%3.png").arg(dir, name).arg(width));
    }
    window->resize(1366, 800);
    QTest::qWait(100);
}

} // namespace ferrolyn::test
