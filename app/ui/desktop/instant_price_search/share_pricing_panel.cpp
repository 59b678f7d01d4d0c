#include "ui/desktop/instant_price_search/share_pricing_panel.h"

#include "core/pricing/pricing_rules.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

const QColor kErrorRed(0xFF, 0x5A, 0x5A);

QLabel* textLabel(const QString& text, double size, int weight, QWidget* parent, const QColor& colour = Qt::white,
                  const QString& family = QStringLiteral("Inter"))
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font(family);
    font.setPixelSize(static_cast<int>(size));
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QPushButton* button(const QString& text, const QString& accessible, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAccessibleName(accessible);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

SharePricing::SharePricing(SharePricingInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("sharePricing"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* top = new QHBoxLayout();
    top->addWidget(textLabel(m_in.title, 16, 700, this, Qt::white, QStringLiteral("Syncopate")),
                   1);
    m_close = button(QStringLiteral("\u2715"), QStringLiteral("Close"), this);
    top->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(top);

    column->addWidget(textLabel(QStringLiteral("Enter send-to email address.\nYou can enter multiple email addresses."),
                                12, 400, this, QColor(0xB3, 0xB3, 0xB3)));
    m_recipients = new QLineEdit(this);
    m_recipients->setObjectName(QStringLiteral("shareRecipients"));
    m_recipients->setAccessibleName(QStringLiteral("Recipients"));
    column->addWidget(m_recipients);
    m_recipientError = textLabel(QString(), 12, 400, this, kErrorRed);
    m_recipientError->hide();
    column->addWidget(m_recipientError);

    m_message = new QTextEdit(this);
    m_message->setAccessibleName(QStringLiteral("Message"));
    m_message->setPlaceholderText(QStringLiteral(
        "Write a message to your friend here to be included in the email with the product pricing. We don\u2019t "
        "want your friend to think this is a Spam email... "));
    m_message->setAcceptRichText(true);
    m_message->setMinimumHeight(96);
    column->addWidget(m_message);

    m_productList = new QWidget(this);
    m_productLayout = new QVBoxLayout(m_productList);
    m_productLayout->setContentsMargins(0, 0, 0, 0);
    m_productLayout->setSpacing(6);
    column->addWidget(m_productList);
    if (m_in.summary) {
        m_in.summary->setParent(this);
        column->addWidget(m_in.summary);
    }

    m_send = button(QStringLiteral("SEND"), QStringLiteral("Send pricing"), this);
    m_send->setObjectName(QStringLiteral("shareSend"));
    column->addWidget(m_send);
    column->addStretch(1);

    connect(m_recipients, &QLineEdit::textChanged, this, &SharePricing::updateSend);
    connect(m_close, &QPushButton::clicked, this, [this]() {
        if (m_in.onClose)
            m_in.onClose();
    });
    connect(m_send, &QPushButton::clicked, this, [this]() {
        if (canSend() && m_in.onSend)
            m_in.onSend(submission());
    });
    rebuildProducts();
    updateSend();
}

void SharePricing::setProducts(const QList<ShareProduct>& products)
{
    if (products == m_in.products)
        return;
    m_in.products = products;
    rebuildProducts();
    updateSend();
}

void SharePricing::setSending(bool sending)
{
    m_sending = sending;
    updateSend();
}

QStringList SharePricing::recipients() const
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    return m_recipients->text().split(separators, Qt::SkipEmptyParts);
}

std::optional<QString> SharePricing::recipientError() const
{
    QStringList seen;
    for (const QString& r : recipients()) {
        if (const auto error = inviteRecipientError(r, seen, std::nullopt))
            return *error + QStringLiteral(": ") + r;
        seen << r;
    }
    return std::nullopt;
}

bool SharePricing::canSend() const
{
    return !m_sending && !recipients().isEmpty() && !recipientError() && (m_in.summary || !m_in.products.isEmpty());
}

ShareSubmission SharePricing::submission() const
{
    ShareSubmission s;
    s.recipients = recipients();
    s.messageText = m_message->toPlainText();
    // Only a message with formatting goes as HTML; plain text is converted on sending.
    s.messageHtml = m_message->toPlainText().trimmed().isEmpty() ? QString() : m_message->toHtml();
    if (s.messageText.trimmed().isEmpty())
        s.messageText.clear();
    return s;
}

QStringList SharePricing::productLines() const
{
    QStringList out;
    for (const ShareProduct& p : m_in.products)
        out << p.description + QStringLiteral(" $") + formatPriceWithCommas(p.price, p.decimals)
                   + QStringLiteral(" PER ") + p.unitLabel;
    return out;
}

void SharePricing::rebuildProducts()
{
    while (QLayoutItem* item = m_productLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ShareProduct& p : m_in.products) {
        auto* row = new QWidget(m_productList);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(textLabel(p.description, 13, 400, row), 1);
        h->addWidget(textLabel(QStringLiteral("$") + formatPriceWithCommas(p.price, p.decimals) + QStringLiteral("\nPER ")
                                   + p.unitLabel,
                               13, 600, row),
                     0, Qt::AlignRight);
        m_productLayout->addWidget(row);
    }
}

void SharePricing::updateSend()
{
    const std::optional<QString> error = recipientError();
    m_recipientError->setText(error.value_or(QString()));
    m_recipientError->setVisible(error.has_value());
    m_send->setEnabled(canSend());
}

void SharePricing::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_in.onClose) {
        m_in.onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

SharePricingSuccess::SharePricingSuccess(std::function<void()> onClose, std::function<void()> onShareAgain,
                                         QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("sharePricingSuccess"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* top = new QHBoxLayout();
    top->addWidget(textLabel(QStringLiteral("SUCCESS"), 16, 700, this, Qt::white, QStringLiteral("Syncopate")), 1);
    m_close = button(QStringLiteral("\u2715"), QStringLiteral("Close"), this);
    top->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(textLabel(QStringLiteral("PRICING SENT"), 14, 400, this));
    m_again = button(QStringLiteral("SHARE AGAIN"), QStringLiteral("Share again"), this);
    column->addWidget(m_again);
    column->addStretch(1);
    connect(m_close, &QPushButton::clicked, this, [this]() {
        if (m_onClose)
            m_onClose();
    });
    connect(m_again, &QPushButton::clicked, this, [again = std::move(onShareAgain)]() {
        if (again)
            again();
    });
}

void SharePricingSuccess::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_onClose) {
        m_onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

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
            if (m_shown == RightPanelView::idle) {
                m_shown.reset();
                sync();
            }
        });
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
    const int h = std::min(limit, std::max(0, sizeHint().height()));
    if (h != height())
        resize(width(), h);
}

void InstantPriceSearchRightPanel::sync()
{
    RightPanelNotifier& panel = m_page.container().read(rightPanelProvider.key());
    const RightPanelState& state = panel.state();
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
            old->hide();
            old->deleteLater();
        }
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
            QPointer<SharePricing> form(m_compose);
            form->setSending(true);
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
