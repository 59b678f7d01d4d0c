#pragma once

// The share card of the order screens' right column: the share window in
// quote mode with the draft's summary, and its success view.

#include "features/purchase_order/models/share_quote_summary.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;

namespace ferrolyn {

class ShareEmailSuccess;
class ShareEmailWindow;
class ScaleBinding;

struct ShareQuoteSubmission {
    QStringList recipients;
    // The message as HTML.
    QString emailContent;
};

// Title, location, weight and "Deliver by" on the left; total and "N Lines" on the right.
class ShareQuoteSummaryCard : public QWidget {
    Q_OBJECT
public:
    explicit ShareQuoteSummaryCard(ShareQuoteSummary summary, QWidget* parent = nullptr);
    void setSummary(ShareQuoteSummary summary);
    // The texts shown, left column then right column.
    QStringList leftLines() const;
    QStringList rightLines() const;

private:
    ShareQuoteSummary m_summary;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
};

struct ShareQuoteComposeInputs {
    QStringList initialRecipients;
    QString initialMessage;
    ShareQuoteSummary summary;
    bool enabled = true;
    std::function<void()> onClose;
    std::function<QCoro::Task<void>(ShareQuoteSubmission)> onSubmit;
};

class ShareQuoteCompose : public QWidget {
    Q_OBJECT
public:
    explicit ShareQuoteCompose(ShareQuoteComposeInputs inputs, QWidget* parent = nullptr);
    ~ShareQuoteCompose() override;

    void setSummary(ShareQuoteSummary summary);
    // The caller's send rule: the draft may be shared and no share of it is in flight.
    void setEnabledForSend(bool enabled);
    ShareEmailWindow* window() const { return m_window; }
    ShareQuoteSummaryCard* summaryCard() const { return m_card; }

private:
    ShareQuoteComposeInputs m_in;
    ShareEmailWindow* m_window = nullptr;
    ShareQuoteSummaryCard* m_card = nullptr;
};

class ShareQuoteSuccess : public QWidget {
    Q_OBJECT
public:
    ShareQuoteSuccess(std::function<void()> onClose, std::function<void()> onShareAgain, QWidget* parent = nullptr);
    ShareEmailSuccess* window() const { return m_window; }

private:
    ShareEmailSuccess* m_window = nullptr;
};

} // namespace ferrolyn
