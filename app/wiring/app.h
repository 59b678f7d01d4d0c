#pragma once

// The root of the app: `RestartWidget` owns the state container and the app
// built in it, and `restartApp()` discards both and builds them again;
// `VelkApp` shows the routed app, or the fatal-error screen while the fatal
// flag is up.

#include "core/providers/provider.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QStackedLayout;

namespace ferrolyn {

class RestartWidget final : public QWidget {
    Q_OBJECT
public:
    // Builds the app inside a fresh container; called at construction and after each restart.
    using Builder = std::function<QWidget*(ProviderContainer& container, QWidget* parent)>;
    using Overrides = std::function<std::vector<ProviderOverride>()>;

    explicit RestartWidget(Builder builder, Overrides overrides = {}, QWidget* parent = nullptr);
    ~RestartWidget() override;

    // Clears the fatal flag; when a RestartWidget is live, its container and
    // every screen are built again on the next turn of the event loop.
    static void restartApp();
    static RestartWidget* live();

    ProviderContainer& container() const { return *m_container; }
    QWidget* content() const { return m_content; }
    // How many times the app was built (1 after construction).
    int generation() const { return m_generation; }
    bool rebuildPending() const { return m_rebuildPending; }

Q_SIGNALS:
    void rebuilt();

private:
    void rebuild();
    void scheduleRebuild();

    Builder m_builder;
    Overrides m_overrides;
    std::unique_ptr<ProviderContainer> m_container;
    QPointer<QWidget> m_content;
    int m_generation = 0;
    bool m_rebuildPending = false;
};

// What the root app is made of, beyond the routed app itself.
struct VelkAppParts {
    // The router-driven app (built guarded: a throw shows the fatal screen).
    std::function<QWidget*(ProviderContainer&, QWidget* parent)> routedApp;
    // Runs at once when the app is built (URL scheme, tray, start at login).
    std::function<void(ProviderContainer&)> platformInit;
    // Runs after the first frame (starts boot).
    std::function<void(ProviderContainer&)> afterFirstFrame;
    // Holders kept alive for as long as this app lives.
    std::function<std::vector<std::shared_ptr<void>>(ProviderContainer&)> keepAlive;
    // The window title for the current client and environment.
    std::function<QString(ProviderContainer&)> title;
};

class VelkApp final : public QWidget {
    Q_OBJECT
public:
    VelkApp(ProviderContainer& container, VelkAppParts parts, QWidget* parent = nullptr);
    ~VelkApp() override;

    bool showsFatalScreen() const;
    QWidget* routedApp() const { return m_routed; }
    QWidget* fallback() const { return m_fallback; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyFatal(bool fatal);
    void applyTitle();

    ProviderContainer& m_container;
    VelkAppParts m_parts;
    QStackedLayout* m_stack = nullptr;
    QPointer<QWidget> m_routed;
    QPointer<QWidget> m_fallback;
    std::vector<std::shared_ptr<void>> m_keepAlive;
    bool m_firstFrameSeen = false;
};

} // namespace ferrolyn
