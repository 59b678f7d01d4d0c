/*
 * Shows a quote's summary card inside the email share window and passes a finished submission to
 * the caller. The compose widget keeps its inputs as a member because the window's callbacks read
 * them later, and a summary change goes on to the card without rebuilding the window. Sending
 * closes the send gate first and then starts the caller's task; the gate opens again when the
 * caller says so. A separate widget holds the success view.
 */
#include "ui/desktop/share_quote/share_quote_card.h"

#include "core/async/async.h"
#include "ui/desktop/share/share_email_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ferrolyn {

namespace share_quote_detail {

QLabel* summaryLabel(const QString& text, bool strong, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(strong ? QStringLiteral("color: white; font-weight: 700; font-size: 14px;")
                            : QStringLiteral("color: rgba(255,255,255,170); font-size: 12px;"));
    return l;
}

} // namespace share_quote_detail

using namespace share_quote_detail;

ShareQuoteSummaryCard::ShareQuoteSummaryCard(ShareQuoteSummary summary, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shareQuoteSummary"));
    // A QWidget subclass paints a style sheet background only with this attribute; without it the
    // rounded dark panel would not show. The #shareQuoteSummary selector keeps the rule off the
    // labels.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#shareQuoteSummary { background: #23262D; border-radius: 10px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    m_left = new QWidget(this);
    new QVBoxLayout(m_left);
    m_left->layout()->setContentsMargins(0, 0, 0, 0);
    m_right = new QWidget(this);
    new QVBoxLayout(m_right);
    m_right->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_left, 1);
    row->addWidget(m_right, 0, Qt::AlignTop);
    // Fills both columns, so it has to come after their layouts exist.
    setSummary(std::move(summary));
}

void ShareQuoteSummaryCard::setSummary(ShareQuoteSummary summary)
{
    m_summary = std::move(summary);
    // Deleting a label also takes it out of its layout, so the rows added below start from an
    // empty column instead of piling up under the old ones.
    for (QWidget* column : {m_left, m_right})
        qDeleteAll(column->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
    auto* left = static_cast<QVBoxLayout*>(m_left->layout());
    left->addWidget(summaryLabel(m_summary.title, true, m_left));
    // An absent location or delivery date gets no row, so the left column has two to four labels.
    if (m_summary.location)
        left->addWidget(summaryLabel(*m_summary.location, false, m_left));
    left->addWidget(summaryLabel(m_summary.weight, false, m_left));
    if (m_summary.deliverBy)
        left->addWidget(summaryLabel(QStringLiteral("Deliver by ") + *m_summary.deliverBy, false, m_left));
    auto* right = static_cast<QVBoxLayout*>(m_right->layout());
    auto* total = summaryLabel(m_summary.total, true, m_right);
    total->setAlignment(Qt::AlignRight);
    right->addWidget(total);
    auto* lines = summaryLabel(QString::number(m_summary.lineCount) + QStringLiteral(" Lines"), false, m_right);
    lines->setAlignment(Qt::AlignRight);
    right->addWidget(lines);
}

// Reads the labels themselves, not m_summary, so it reports what was really built. The labels come
// back in creation order, which is also their order from top to bottom.
QStringList ShareQuoteSummaryCard::leftLines() const
{
    QStringList out;
    for (QLabel* l : m_left->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        out << l->text();
    return out;
}

QStringList ShareQuoteSummaryCard::rightLines() const
{
    QStringList out;
    for (QLabel* l : m_right->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        out << l->text();
    return out;
}

ShareQuoteCompose::ShareQuoteCompose(ShareQuoteComposeInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Starts without a parent and is handed to the window through summaryCard; m_card is kept for
    // later updates.
    m_card = new ShareQuoteSummaryCard(m_in.summary);
    ShareEmailWindowInputs window;
    window.mode = ShareEmailMode::quote;
    window.initialRecipients = m_in.initialRecipients;
    window.initialMessage = m_in.initialMessage;
    window.summaryCard = m_card;
    window.canSubmit = m_in.enabled;
    window.onClose = [this] {
        if (m_in.onClose)
            m_in.onClose();
    };
    window.onSend = [this](const ShareSubmission& submission) {
        // The flag is read when the send arrives, so one that comes after the gate has closed is
        // dropped here, whatever the window shows.
        if (!m_in.onSubmit || !m_in.enabled)
            return;
        // No second SEND until the caller says the draft may be shared again.
        setEnabledForSend(false);
        ShareQuoteSubmission out;
        out.recipients = submission.recipients;
        out.emailContent = submission.emailContent();
        launchDetached(QStringLiteral("shareQuote.send"), m_in.onSubmit(std::move(out)));
    };
    m_window = new ShareEmailWindow(std::move(window), this);
    m_window->setObjectName(QStringLiteral("shareQuoteCompose"));
    column->addWidget(new ShareWindowFrame(m_window, this));
}

ShareQuoteCompose::~ShareQuoteCompose() = default;

void ShareQuoteCompose::setSummary(ShareQuoteSummary summary)
{
    m_in.summary = summary;
    m_card->setSummary(std::move(summary));
}

// onSend tests m_in.enabled while the window is told separately, so both have to change together.
void ShareQuoteCompose::setEnabledForSend(bool enabled)
{
    m_in.enabled = enabled;
    m_window->setCanSubmit(enabled);
}

ShareQuoteSuccess::ShareQuoteSuccess(std::function<void()> onClose, std::function<void()> onShareAgain,
                                     QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_window = new ShareEmailSuccess(ShareEmailMode::quote, std::move(onClose), std::move(onShareAgain), this);
    column->addWidget(m_window, 0, Qt::AlignHCenter | Qt::AlignTop);
}

} // namespace ferrolyn
