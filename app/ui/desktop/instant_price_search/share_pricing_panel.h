#pragma once

// The right column of the instant price search page: the price share form
// while the buyer composes a share, its success view after sending, and an
// empty box otherwise. It follows the right-panel holder.

#include "features/invite_team/invite_team.h"
#include "features/search_pricing/models/price_search_models.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace ferrolyn {

struct SharePricingInputs {
    QList<ShareProduct> products;
    std::function<void()> onClose;
    // Receives the recipients and the message; the products are the panel's.
    std::function<void(const ShareSubmission&)> onSend;
    QString title = QStringLiteral("SHARE\nPRICING");
    // Shown instead of the product rows (the quote share); sending then needs no products.
    QWidget* summary = nullptr;
};

// "SHARE\nPRICING": recipients, message and the products to share.
class SharePricing : public QWidget {
    Q_OBJECT
public:
    explicit SharePricing(SharePricingInputs inputs, QWidget* parent = nullptr);

    void setProducts(const QList<ShareProduct>& products);
    void setSending(bool sending);

    // Addresses typed so far, split at blanks, "," and ";".
    QStringList recipients() const;
    // Why the typed addresses cannot be sent to, or none.
    std::optional<QString> recipientError() const;
    bool canSend() const;
    ShareSubmission submission() const;

    QLineEdit* recipientEntry() const { return m_recipients; }
    QTextEdit* messageEditor() const { return m_message; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* closeButton() const { return m_close; }
    QStringList productLines() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildProducts();
    void updateSend();

    SharePricingInputs m_in;
    bool m_sending = false;
    QLineEdit* m_recipients;
    QLabel* m_recipientError;
    QTextEdit* m_message;
    QWidget* m_productList;
    QVBoxLayout* m_productLayout;
    QPushButton* m_send;
    QPushButton* m_close;
};

// "PRICING SENT" with "SHARE AGAIN".
class SharePricingSuccess : public QWidget {
    Q_OBJECT
public:
    SharePricingSuccess(std::function<void()> onClose, std::function<void()> onShareAgain, QWidget* parent = nullptr);
    QPushButton* shareAgainButton() const { return m_again; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onClose;
    QPushButton* m_again;
    QPushButton* m_close;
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
