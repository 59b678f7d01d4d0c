/*
 * Fills the right column of the page with the account-setup card, the share form or the success
 * view. A listener on the right-panel provider calls sync(), which compares the provider's view
 * with the one last built and either passes on new products or swaps the widgets. A submission
 * locks the form, runs as a task that awaits the page, and unlocks the form afterwards if it still
 * exists. The close and share-again buttons only call the notifier; the new view then comes back
 * through the listener.
 */
#include "ui/desktop/instant_price_search/share_pricing_panel.h"

#include "core/async/async.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

SharePricing::SharePricing(SharePricingInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("sharePricing"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ShareEmailWindowInputs window;
    window.mode = ShareEmailMode::pricing;
    window.products = m_in.products;
    window.onClose = [this] {
        if (m_in.onClose)
            m_in.onClose();
    };
    // One send at a time: the window's SEND stays off until this one is done.
    window.onSend = [this](const ShareSubmission& submission) {
        // A submission without a handler is dropped here as well; going on would turn SEND off
        // with nobody to turn it on again.
        if (m_sending || !m_in.onSend)
            return;
        // Locked before the call, since a handler that finishes at once calls setSending(false)
        // itself; in the other order the form would stay locked.
        setSending(true);
        m_in.onSend(submission);
    };
    window.onEmojiPressed = [] {};
    m_window = new ShareEmailWindow(std::move(window), this);
    column->addWidget(new ShareWindowFrame(m_window, this));
}

void SharePricing::setProducts(const QList<ShareProduct>& products)
{
    // sync() passes the products on at every panel change that keeps the form, so an equal list
    // stops here and the window is left alone.
    if (products == m_in.products)
        return;
    m_in.products = products;
    m_window->setProducts(products);
}

void SharePricing::setSending(bool sending)
{
    m_sending = sending;
    m_window->setCanSubmit(!sending);
}

SharePricingSuccess::SharePricingSuccess(std::function<void()> onClose, std::function<void()> onShareAgain,
                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sharePricingSuccess"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new ShareEmailSuccess(ShareEmailMode::pricing, std::move(onClose), std::move(onShareAgain), this);
    column->addWidget(m_view, 0, Qt::AlignHCenter | Qt::AlignTop);
}

// Starts with neither builder nor watcher, which leaves the idle column empty.
const Provider<AccountSetupCardSeamHolder> accountSetupCardSeamProvider(
    "accountSetupCardSeamProvider", [](Ref&) { return std::make_shared<AccountSetupCardSeamHolder>(); });

InstantPriceSearchRightPanel::InstantPriceSearchRightPanel(InstantPriceSearchPage& page, QWidget* parent)
    : QWidget(parent), m_page(page), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_listener = page.container().read(rightPanelProvider.key()).listen([this](const auto&, const auto&) { sync(); });
    // The idle card follows the account setup and the location.
    if (const auto& watch = page.container().read(accountSetupCardSeamProvider.key()).watcher())
        m_cardWatch = watch(page.container(), [this] {
            // The card can change while the view stays idle. Clearing m_shown gets sync() past its
            // equality check, so the card is built anew. The other views need nothing, as a return
            // to idle builds the card anyway.
            if (m_shown == RightPanelView::idle) {
                m_shown.reset();
                sync();
            }
        });
    // m_shown is still empty and equals no view, so this first call builds the current one.
    sync();
}

bool InstantPriceSearchRightPanel::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void InstantPriceSearchRightPanel::fitHeight()
{
    const int limit = parentWidget() ? parentWidget()->height() : QWIDGETSIZE_MAX;
    // The height the content asks for, held between 0 and the parent's height: a hint of 900 in a
    // parent 700 high gives 700.
    const int h = std::min(limit, std::max(0, sizeHint().height()));
    if (h != height())
        resize(width(), h);
}

void InstantPriceSearchRightPanel::sync()
{
    RightPanelNotifier& panel = m_page.container().read(rightPanelProvider.key());
    const RightPanelState& state = panel.state();
    // The same view keeps its widgets, and with them what the buyer has typed; only the products
    // are passed on.
    if (m_shown == state.view) {
        if (m_compose)
            m_compose->setProducts(state.products);
        return;
    }
    m_shown = state.view;
    // Views are switched from their own buttons' clicks: let them go on a later turn.
    for (QWidget* old : {static_cast<QWidget*>(m_compose.data()), static_cast<QWidget*>(m_success.data()),
                         m_idle.data()})
        if (old) {
            // Hidden at once, because the old view lives until a later turn and a layout counts no
            // hidden widget in its size hint.
            old->hide();
            old->deleteLater();
        }
    // The pointers would clear themselves only at the actual deletion. Left set, they would make
    // the loop at the end show the old views again.
    m_compose = nullptr;
    m_success = nullptr;
    m_idle = nullptr;
    switch (state.view) {
    case RightPanelView::idle:
        if (const auto& card = m_page.container().read(accountSetupCardSeamProvider.key()).builder())
            m_idle = card(m_page.container(), this);
        if (m_idle)
            m_layout->addWidget(m_idle);
        break;
    case RightPanelView::compose: {
        SharePricingInputs in;
        in.products = state.products;
        in.onClose = [&panel]() { panel.close(); };
        in.onSend = [this](const ShareSubmission& submission) {
            // The form may be gone by the time the send is done, for instance after a switch to
            // the success view; the pointer is null then and the unlocking is skipped.
            QPointer<SharePricing> form(m_compose);
            launch(QStringLiteral("ips.shareSend"), [this, form, submission]() -> QCoro::Task<void> {
                co_await m_page.handleShareSend(submission);
                if (form)
                    form->setSending(false);
            });
        };
        m_compose = new SharePricing(std::move(in), this);
        m_layout->addWidget(m_compose);
        break;
    }
    case RightPanelView::success:
        m_success = new SharePricingSuccess([&panel]() { panel.close(); }, [&panel]() { panel.shareAgain(); }, this);
        m_layout->addWidget(m_success);
        break;
    }
    // Shown now, not on the layout's later turn, so the height below counts the new view.
    for (QWidget* shown : {static_cast<QWidget*>(m_compose.data()), static_cast<QWidget*>(m_success.data()),
                           m_idle.data()})
        if (shown)
            shown->show();
    fitHeight();
}

} // namespace ferrolyn
