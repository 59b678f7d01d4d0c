#include "ui/desktop/order_management/main_panel/order_main_panel.h"

#include "core/async/async.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/order_management/order_management_formatters.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/order_management/providers/seller_dispute_staging.h"
#include "ui/desktop/order_management/main_panel/order_document_download.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace order_main_panel_detail {

QString optionalText(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace order_main_panel_detail

namespace omp = order_main_panel_detail;

OrderDetailPaneInputs orderMainPanelInputs(const OrderManagementSelectedOrderDetail& d, bool isSeller,
                                           const QSet<QString>& fourDecimalUnits,
                                           std::function<void(const QString&)> onDownload)
{
    OrderDetailPaneInputs in;
    in.isSeller = isSeller;
    in.freightTerm = omp::optionalText(d.freightTerm);

    in.poName = d.buyerInternalPo;
    if (d.deliveryDate)
        in.deliveryDate = d.deliveryDate->date();
    in.deliveryAddress = d.address;
    in.counterpartyName = d.counterpartyName;
    in.counterpartyCompanyName = d.counterpartyCompanyName;
    in.poCreateDate = d.createdDate;
    in.deliverByDisputeOpen = d.deliverByDispute.has_value();
    in.deliverToDisputeOpen = d.deliverToDispute.has_value();
    if (isSeller) {
        in.sellerPoNumber = d.sellerPoNumber;
        in.totalWeight = d.totalWeight;
        in.totalWeightChanged = d.weightChangedByDispute;
    }

    in.isCanceled = d.isCanceled;
    in.isClosed = d.isClosed;
    in.cancelDate = d.cancelDate;
    in.restockingFee = d.restockingFee;

    const bool inactive = d.isCanceled || d.allLinesInactive;
    in.readOnlyMenu.isSeller = isSeller;
    in.readOnlyMenu.onDownload = std::move(onDownload);
    in.readOnlyMenu.confirmationReady = omp::hasText(d.orderPdfUrl);
    in.readOnlyMenu.confirmationBlocked = inactive;
    in.readOnlyMenu.invoiceReady = omp::hasText(d.invoiceUrl);

    if (isSeller) {
        in.previewLines.lines = d.lines;
        in.previewLines.lineDisputes = d.lineDisputes;
        for (auto it = d.canceledLines.cbegin(); it != d.canceledLines.cend(); ++it)
            in.previewLines.canceledLines.insert(it.key(),
                                                 CanceledLineRecord{omp::optionalText(it->cancelDate), it->restockingFee});
        // Answers to the buyer's requests are not offered from this pane.
        in.previewLines.disputeActionsDisabled = true;
    } else {
        in.buyerLines.lines = d.createPoLines;
        in.buyerLines.editable = false;
        in.buyerLines.searchEnabled = false;
        in.buyerLines.domesticToggleEnabled = false;
        in.buyerLines.qtySuggestionsEnabled = false;
        in.buyerLines.fourDecimalUnits = fourDecimalUnits;
        in.buyerLines.draftKey = d.id;
    }
    return in;
}

OrderMainPanel::OrderMainPanel(ProviderContainer& container, bool isSeller, QWidget* parent)
    : QWidget(parent), m_container(container), m_guarded(&container), m_isSeller(isSeller)
{
    setObjectName(isSeller ? QStringLiteral("sellerOrderMainPanel") : QStringLiteral("buyerOrderMainPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    m_empty = new OrderManagementEmptyState;
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("orderMainPanelStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.6); font-size: 12px;"));
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_status);

    m_selection = container.watch(selectedOrderManagementIdProvider);
    m_detail = container.watch(orderManagementSelectedOrderDetailProvider);
    connect(&m_selection.get(), &NotifierBase::changed, this, [this] { rebuild(); });
    connect(&m_detail.get(), &NotifierBase::changed, this, [this] { rebuild(); });
    rebuild();
}

OrderMainPanel::~OrderMainPanel() = default;

bool OrderMainPanel::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

bool OrderMainPanel::showsStatus() const
{
    return m_stack->currentWidget() == m_status;
}

void OrderMainPanel::onOrderChanged()
{
    if (!m_isSeller)
        return;
    // The previous order's staged replies are dropped, never sent.
    QPointer<OrderMainPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_guarded)
            self->m_guarded->read(sellerDisputeStagingProvider).reset();
    });
}

void OrderMainPanel::rebuild()
{
    const std::optional<QString> selected = m_selection->state();
    if (selected != m_lastSelectedId) {
        const bool hadOne = m_lastSelectedId.has_value();
        m_lastSelectedId = selected;
        if (hadOne || selected)
            onOrderChanged();
    }
    const SelectedOrderDetailState& state = m_detail->state();
    const bool isError = selected && state.detail.hasError();
    if (isError && !m_wasError) {
        QPointer<OrderMainPanel> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                launchDetached(QStringLiteral("order detail failure"),
                               [](QPointer<OrderMainPanel> p) -> QCoro::Task<void> {
                                   if (p)
                                       co_await showOrderManagementError(
                                           p.data(), QStringLiteral("Something went wrong. Please try again in sometime"));
                               }(self));
        });
    }
    m_wasError = isError;

    if (!selected) {
        showDetail(nullptr);
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    if (state.detail.isLoading()) {
        showDetail(nullptr);
        m_status->setText(QStringLiteral("Loading order\u2026"));
        m_stack->setCurrentWidget(m_status);
        return;
    }
    if (state.detail.hasError()) {
        showDetail(nullptr);
        m_status->setText(QStringLiteral("Could not load this order.\n") + state.detail.error);
        m_stack->setCurrentWidget(m_status);
        return;
    }
    if (!state.detail.value) {
        showDetail(nullptr);
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    showDetail(state.detail.value);
}

void OrderMainPanel::showDetail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail)
{
    // The same detail (a refetch only raised its flag) keeps the pane as it is.
    if (detail && detail == m_shown && m_pane) {
        m_stack->setCurrentWidget(m_pane);
        return;
    }
    m_shown = detail;
    if (m_pane) {
        m_stack->removeWidget(m_pane);
        m_pane->deleteLater();
        m_pane = nullptr;
    }
    if (!detail)
        return;
    QPointer<OrderMainPanel> self(this);
    auto onDownload = [self, c = m_guarded, detail](const QString& kind) {
        if (!self || !c)
            return;
        launchDetached(QStringLiteral("order document download"),
                       downloadOrderDocument(c, QPointer<QObject>(self.data()), kind, *detail));
    };
    const QSet<QString> units = m_container.read(fourDecimalUnitsProvider).state();
    m_pane = new OrderManagementOrderDetail(orderMainPanelInputs(*detail, m_isSeller, units, std::move(onDownload)),
                                            m_container.read(schedulerProvider), &m_container);
    m_pane->setObjectName(QStringLiteral("orderMainPanelDetail"));
    m_stack->addWidget(m_pane);
    m_stack->setCurrentWidget(m_pane);
}

BuyerMainPanel::BuyerMainPanel(ProviderContainer& container, QWidget* parent) : OrderMainPanel(container, false, parent)
{
}

SellerMainPanel::SellerMainPanel(ProviderContainer& container, QWidget* parent) : OrderMainPanel(container, true, parent)
{
}

} // namespace ferrolyn
