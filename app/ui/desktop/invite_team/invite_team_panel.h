#pragma once

// The invite-team drop-down: the one share-by-e-mail window in its invite
// mode and its success view, switched by `InviteTeamPanelController`, and the
// overlay that places the panel at the top right of the shell over a catcher
// that closes it.

#include "features/invite_team/invite_team.h"
#include "ui/desktop/share/share_email_window.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace ferrolyn {

class OverlayPanelToggle;

class InviteTeamPanel : public QWidget {
    Q_OBJECT
public:
    explicit InviteTeamPanel(ProviderContainer& container, QWidget* parent = nullptr);

    InviteTeamPanelController& controller() { return m_controller; }
    // The share window in its invite mode, or its success view after a send.
    ShareEmailWindow* form() const { return m_form; }
    ShareEmailSuccess* success() const { return m_success; }

Q_SIGNALS:
    void contentChanged();

private:
    void sync();

    QPointer<ProviderContainer> m_container;
    InviteTeamPanelController m_controller;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_frame;
    QPointer<ShareEmailWindow> m_form;
    QPointer<ShareEmailSuccess> m_success;
};

// Where the panel goes, in base units: 10 below the header, its right edge
// `rightWindowContentInset` from the shell's right edge, `rightWindowContentWidth` wide.
struct InviteTeamPanelPlacement {
    std::function<double()> headerHeight;
    std::function<double()> rightWindowContentWidth;
    std::function<double()> rightWindowContentInset;
};

class InviteTeamPanelOverlay : public QWidget {
    Q_OBJECT
public:
    InviteTeamPanelOverlay(ProviderContainer& container, QWidget* child, InviteTeamPanelPlacement placement,
                           QWidget* parent = nullptr);
    ~InviteTeamPanelOverlay() override;

    InviteTeamPanel* panel() const;
    QWidget* catcher() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void place();

    QPointer<ProviderContainer> m_container;
    InviteTeamPanelPlacement m_placement;
    ScaleBinding* m_scale;
    std::unique_ptr<OverlayPanelToggle> m_toggle;
};

} // namespace ferrolyn
