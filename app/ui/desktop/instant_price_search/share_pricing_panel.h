#pragma once

// The right column of the instant price search page: the price share form
// while the buyer composes a share, its success view after sending, and an
// empty box otherwise. It follows the right-panel holder.

#include "features/share/share_submission.h"
#include "ui/desktop/share/share_email_window.h"
#include "features/search_pricing/models/price_search_models.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace ferrolyn {

struct SharePricingInputs {
    QList<ShareProduct> products;
    std::function<void()> onClose;
    // Receives the submission with the products shown.
    std::function<void(const ShareSubmission&)> onSend;
};

// "SHARE\nPRICING": the share window in its pricing mode over the chosen products.
class SharePricing : public QWidget {
    Q_OBJECT
public:
    explicit SharePricing(SharePricingInputs inputs, QWidget* parent = nullptr);

    void setProducts(const QList<ShareProduct>& products);
    // While a send runs the window offers no second SEND.
    void setSending(bool sending);
    bool isSending() const { return m_sending; }
    ShareEmailWindow* window() const { return m_window; }

private:
    SharePricingInputs m_in;
    ShareEmailWindow* m_window;
    bool m_sending = false;
};

// "PRICING SENT" with "SHARE AGAIN".
class SharePricingSuccess : public QWidget {
    Q_OBJECT
public:
    SharePricingSuccess(std::function<void()> onClose, std::function<void()> onShareAgain, QWidget* parent = nullptr);
    ShareEmailSuccess* view() const { return m_view; }

private:
    ShareEmailSuccess* m_view;
};

// The account-setup card of the idle column, or null while the account is
// set up; the onboarding screens fill it. Without one the column stays empty.
using AccountSetupCardBuilder = std::function<QWidget*(ProviderContainer& container, QWidget* parent)>;

// Calls `onChange` whenever the card may have to appear, change or go; the
// returned handle keeps the watch.
using AccountSetupCardWatcher =
    std::function<std::shared_ptr<void>(ProviderContainer& container, std::function<void()> onChange)>;

class AccountSetupCardSeamHolder {
public:
    void set(AccountSetupCardBuilder builder) { m_builder = std::move(builder); }
    const AccountSetupCardBuilder& builder() const { return m_builder; }
    void setWatcher(AccountSetupCardWatcher watcher) { m_watcher = std::move(watcher); }
    const AccountSetupCardWatcher& watcher() const { return m_watcher; }

private:
    AccountSetupCardBuilder m_builder;
    AccountSetupCardWatcher m_watcher;
};

extern const Provider<AccountSetupCardSeamHolder> accountSetupCardSeamProvider;

// Shows the view of the right-panel holder; sending goes through the page.
class InstantPriceSearchRightPanel : public QWidget {
    Q_OBJECT
public:
    InstantPriceSearchRightPanel(InstantPriceSearchPage& page, QWidget* parent = nullptr);

    SharePricing* compose() const { return m_compose; }
    SharePricingSuccess* success() const { return m_success; }
    QWidget* idleCard() const { return m_idle; }

protected:
    bool event(QEvent* event) override;

private:
    void sync();
    // The page's body gives the column its height only when it lays out; a new view takes its own at once.
    void fitHeight();

    InstantPriceSearchPage& m_page;
    QVBoxLayout* m_layout;
    QPointer<SharePricing> m_compose;
    QPointer<SharePricingSuccess> m_success;
    QPointer<QWidget> m_idle;
    std::optional<RightPanelView> m_shown;
    ListenerHandle m_listener;
    std::shared_ptr<void> m_cardWatch;
};

} // namespace ferrolyn
