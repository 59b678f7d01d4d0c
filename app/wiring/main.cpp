/*
 * Exports the factory that the runner calls and implements the engine it gets back. The
 * constructor installs theme and dialogs and makes an empty root widget; start runs the
 * asynchronous start-up and then fills that root with a RestartWidget. Its callbacks make a new
 * VelkApp and new overrides on demand, while the plugins and the root view stay with the engine.
 */
#include "wiring/main.h"

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "wiring/app_wiring.h"
#include "core/async/async.h"
#include "core/config/runtime_client.h"

#include "core/common/app_dialog.h"
#include "core/logging/logging.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/common/app_dialog.h"
#include "ui/responsive/ui_scale.h"
#include "core/platform/deep_link_stream.h"
#include "core/platform/native_plugins.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>
#include <type_traits>

namespace ferrolyn {

namespace {

class MainAppEngine final : public platform::AppEngine {
public:
    explicit MainAppEngine(QStringList arguments) : m_arguments(std::move(arguments))
    {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            AppTheme::install(*app, AppTheme::dark());
        // Qt 6.4's GStreamer media back end crashes on this platform's help
        // videos; the FFmpeg one plays them.
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        setAppDialogBuilder(desktopAppDialogBuilder());
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("appRoot"));
        QPalette palette = m_view->palette();
        palette.setColor(QPalette::Window, AppTheme::current().tokens().background);
        m_view->setPalette(palette);
        m_view->setAutoFillBackground(true);
        // Every metric below the root follows the window width.
        new UiScale(m_view);
        auto* layout = new QVBoxLayout(m_view);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    ~MainAppEngine() override
    {
        // The runner adopts the view and may have deleted it already; the QPointer is then null
        // and the delete does nothing. Otherwise the widgets go here, before m_plugins, which the
        // overrides point into, is destroyed.
        delete m_view.data();
    }

    platform::PluginRegistrar& registrar() override { return m_plugins; }
    QWidget* view() override { return m_view.data(); }

    void start() override
    {
        launch(QStringLiteral("start-up"), [this]() -> QCoro::Task<void> {
            // This copy lives in the coroutine, so the test after the await does not touch `this`,
            // which may be gone by then along with the view.
            QPointer<QWidget> view = m_view;
            co_await runStartup(StartupOptions{});
            if (!view)
                co_return;
            buildRoot();
        });
    }

private:
    void buildRoot()
    {
        QWidget* view = m_view.data();
        auto* root = new RestartWidget(
            [view](ProviderContainer& container, QWidget* parent) -> QWidget* {
                return new VelkApp(container, appParts(view), parent);
            },
            [this] { return appProviderOverrides(&m_plugins); }, m_view);
        m_view->layout()->addWidget(root);
    }

public:

private:
    QStringList m_arguments;
    platform::NativePlugins m_plugins;
    QPointer<QWidget> m_view;
};

} // namespace

} // namespace ferrolyn

extern "C" ferrolyn::platform::AppEngine* ferrolyn_app_create(int abiVersion, const QStringList* arguments)
{
    // Checked before anything else, because a runner built for another contract could not call the
    // engine's virtual methods correctly. It gets null instead of an engine.
    if (abiVersion != ferrolyn::platform::kAppAbiVersion)
        return nullptr;
    return new ferrolyn::MainAppEngine(arguments ? *arguments : QStringList());
}

static_assert(std::is_same_v<decltype(&ferrolyn_app_create), ferrolyn::platform::AppEntryFunction>,
              "the exported entry must match the runner's contract");
