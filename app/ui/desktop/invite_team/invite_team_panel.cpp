/*
 * Shows the invite form or its success view in a panel, and places that panel over a child widget.
 * Each change of the controller runs sync(), which builds the view that is due, drops the other
 * one and hands the sending state and the error to the form. It ends by emitting contentChanged,
 * on which the overlay places the panel anew, as it also does on a resize or a change of scale.
 * The overlay gives the toggle a factory for the panel and lets it follow the open provider.
 */
#include "ui/desktop/invite_team/invite_team_panel.h"

#include "ui/desktop/common/overlay_panel_toggle.h"
#include "ui/desktop/share/share_email_window.h"
#include "ui/desktop/share/share_recipients_input.h"

#include <QVBoxLayout>

namespace ferrolyn {

// ---- panel ----

InviteTeamPanel::InviteTeamPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container), m_controller(container)
{
    setObjectName(QStringLiteral("inviteTeamPanel"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_controller, &NotifierBase::changed, this, &InviteTeamPanel::sync);
    // The overlay connects to contentChanged only after construction, so it does not hear the
    // signal of this first call.
    sync();
}

void InviteTeamPanel::sync()
{
    const auto& state = m_controller.state();
    auto onClose = [this] { m_controller.close(); };
    if (state.sent) {
        if (m_frame) {
            m_frame->hide();
            m_frame->deleteLater();
            // Both are cleared now because the deletion comes later; until then a set m_form would
            // make the other branch reuse the hidden form.
            m_frame = nullptr;
            m_form = nullptr;
        }
        if (!m_success) {
            m_success = new ShareEmailSuccess(ShareEmailMode::invite, onClose, [this] { m_controller.shareAgain(); }, this);
            m_layout->addWidget(m_success, 0, Qt::AlignHCenter | Qt::AlignTop);
            m_success->show();
            m_success->setFocus();
        }
    } else {
        if (m_success) {
            m_success->hide();
            m_success->deleteLater();
            m_success = nullptr;
        }
        // An existing form is kept, so a send that starts or fails updates only SEND and the error
        // text.
        if (!m_form) {
            ShareEmailWindowInputs in;
            in.mode = ShareEmailMode::invite;
            // Read once, when the form is built. A container that is already gone gives no sender.
            in.senderEmail = m_container ? m_container->read(inviteSenderEmailProvider).state() : std::nullopt;
            in.onClose = onClose;
            // The controller ignores a send while one is in flight; the window's SEND is off meanwhile too.
            in.onSend = [this](const ShareSubmission& submission) {
                launchDetached(QStringLiteral("invite team send"), m_controller.send(submission));
            };
            in.onEmojiPressed = [] {};
            m_form = new ShareEmailWindow(std::move(in));
            m_frame = new ShareWindowFrame(m_form, this);
            m_layout->addWidget(m_frame);
            m_frame->show();
            m_form->recipientsInput()->setFocus();
        }
        m_form->setCanSubmit(!state.sending);
        m_form->setErrorText(state.error);
    }
    Q_EMIT contentChanged();
}

// ---- overlay ----

InviteTeamPanelOverlay::InviteTeamPanelOverlay(ProviderContainer& container, QWidget* child,
                                               InviteTeamPanelPlacement placement, QWidget* parent)
    : QWidget(parent), m_container(&container), m_placement(std::move(placement))
{
    setObjectName(QStringLiteral("inviteTeamPanelOverlay"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_scale = new ScaleBinding(this, [this] { place(); });
    auto makePanel = [this]() -> QWidget* {
        auto* panel = new InviteTeamPanel(*m_container, this);
        connect(panel, &InviteTeamPanel::contentChanged, this, &InviteTeamPanelOverlay::place);
        return panel;
    };
    m_toggle = std::make_unique<OverlayPanelToggle>(
        this, OverlayPanelToggle::Parts{QStringLiteral("invitePanelCatcher"), makePanel, [this] { place(); }});
    // Last, since a panel can be placed only once m_scale and m_toggle are both set.
    m_toggle->follow(container, inviteTeamPanelOpenProvider);
}

// Defined here because the header only forward-declares OverlayPanelToggle, and the unique_ptr
// needs the complete type to delete it.
InviteTeamPanelOverlay::~InviteTeamPanelOverlay() = default;

// The cast holds because makePanel creates nothing but an InviteTeamPanel; null stays null.
InviteTeamPanel* InviteTeamPanelOverlay::panel() const { return static_cast<InviteTeamPanel*>(m_toggle->panel()); }

QWidget* InviteTeamPanelOverlay::catcher() const { return m_toggle->catcher(); }

void InviteTeamPanelOverlay::place()
{
    InviteTeamPanel* shown = m_toggle ? panel() : nullptr;
    if (!shown)
        return;
    const double f = m_scale->factor();
    auto value = [](const std::function<double()>& fn, double fallback) { return fn ? fn() : fallback; };
    const int width = scaledPx(value(m_placement.rightWindowContentWidth, 400), f);
    const int inset = scaledPx(value(m_placement.rightWindowContentInset, 16), f);
    const int top = scaledPx(value(m_placement.headerHeight, 0) + 10, f);
    shown->setFixedWidth(width);
    // Settles a pending layout first, so that the height asked for below counts the new content.
    if (shown->layout())
        shown->layout()->activate();
    const int wanted = shown->hasHeightForWidth() ? shown->heightForWidth(width) : shown->sizeHint().height();
    // The room below `top` wins over both hints: a wanted height of 900 in a shell 800 high with
    // `top` at 74 gives 726.
    const int h = qMin(qMax(wanted, shown->minimumSizeHint().height()), qMax(0, height() - top));
    // With the fallbacks at factor 1, a shell 1200 wide puts the left edge at 1200 - 16 - 400 =
    // 784.
    shown->setGeometry(this->width() - inset - width, top, width, h);
    shown->raise();
}

void InviteTeamPanelOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace ferrolyn
