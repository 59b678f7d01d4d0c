#pragma once

// The frame around every logged-in page: header, side navigation, the page
// area and the impersonation banner, laid out on the desktop grid. The
// router hosts it through `authenticatedShellFrame`, which receives the
// widget that holds the shell navigator's pages.

#include "ui/desktop/shell/shell_context.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ferrolyn {

class AppHeader;
class AppSideNav;
class ImpersonationBanner;
class LockedDesktopLayout;
class ShellController;

// Creates a layer as a child of `host` and returns it; the shell keeps it
// above its siblings and leaves its geometry and pointer handling to it.
using ShellLayerFactory = std::function<QWidget*(QWidget* host, ShellContext& context)>;

struct ShellLayers {
    // Over the page area only (hover-video overlay, picture-in-picture player).
    std::vector<ShellLayerFactory> pageOverlays;
    // Over the whole shell, header included (invite-team panel, then the
    // notification panel, the outermost).
    std::vector<ShellLayerFactory> panels;
};

class AuthenticatedShell : public QWidget {
    Q_OBJECT
public:
    AuthenticatedShell(ShellContext& context, QWidget* childHost, ShellLayers layers = {}, QWidget* parent = nullptr);
    ~AuthenticatedShell() override;

    ShellController* controller() const { return m_controller; }
    AppHeader* header() const { return m_header; }
    AppSideNav* sideNav() const { return m_sideNav; }
    QWidget* pageArea() const { return m_pageArea; }
    QWidget* childHost() const { return m_child; }
    ImpersonationBanner* banner() const { return m_banner; }
    LockedDesktopLayout* layout() const { return m_layout; }
    // Shown instead of everything while nobody is logged in.
    QWidget* spinnerPage() const { return m_spinnerPage; }
    QRect bodyRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshHeader();
    void refreshStatus();
    void relayout();

    ShellContext& m_ctx;
    ShellController* m_controller;
    LockedDesktopLayout* m_layout;
    QWidget* m_view = nullptr;
    AppHeader* m_header = nullptr;
    AppSideNav* m_sideNav = nullptr;
    QWidget* m_pageArea = nullptr;
    QPointer<QWidget> m_child;
    ImpersonationBanner* m_banner = nullptr;
    QWidget* m_spinnerPage = nullptr;
    std::vector<QPointer<QWidget>> m_pageLayers;
    std::vector<QPointer<QWidget>> m_panels;
    bool m_leavingForLogin = false;
};

// The router's shell frame: wraps the shell navigator's page host.
using AuthenticatedShellFrameFactory = std::function<QWidget*(QWidget* childHost)>;
AuthenticatedShellFrameFactory authenticatedShellFrame(ShellContext& context, ShellLayers layers);

} // namespace ferrolyn
