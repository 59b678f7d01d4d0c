#include "support/whole_app_window.h"

#include "app_wiring.h"
#include "support/dev_backend_process.h"
#include "ui/responsive/ui_scale.h"

#include <QVBoxLayout>

namespace ferrolyn::test {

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
    app.window = std::make_unique<QWidget>();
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

} // namespace ferrolyn::test
