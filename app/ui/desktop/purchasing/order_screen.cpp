/*
 * Builds the purchasing or quoting screen: the draft list, the order header over the line table,
 * and the summary column. State lives in the container's holders, not in the widgets. The view
 * follows those holders; changes queue one sync(), which computes fresh inputs and pushes them
 * into the parts. User actions travel the other way, as callbacks that start detached coroutines
 * on the controllers, whose changes lead back to sync(). Such tasks can outlast the view, so code
 * that resumes after a wait checks a QPointer or an AliveGuard before touching it.
 */
#include "ui/desktop/purchasing/order_screen.h"

#include "core/config/build_settings.h"

#include "ui/desktop/primitives/content_scroll_area.h"
#include "ui/desktop/share/share_style.h"

#include "core/config/client_config.h"
#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/providers/core_providers.h"
#include "core/router/app_router.h"
#include "features/auth_onboarding/auth_gate.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/bom_pdf_extractor/controllers/bom_upload_entry.h"
#include "features/order_management/order_management_arrival.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "features/purchase_order/checkout/place_order.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_actions.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/header/zdx_no_match_state.h"
#include "features/purchase_order/state/checkout_config_state.h"
#include "features/purchase_order/state/draft_list_load_failure.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "core/loading/submit_guard.h"
#include "features/bom_pdf_extractor/state/bom_upload_context.h"
#include "features/purchase_order/controller/po_share_compose.h"
#include "features/purchase_order/models/share_quote_summary.h"
#include "features/purchase_order/services/draft_service.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/share_quote/share_quote_card.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/lines_table_binding.h"
#include "features/purchase_order/controller/po_field_edit_commit.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/line_items/product_search/zdx_no_match_search_popup.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/purchasing/confirm_header_dialog.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_screen_cards.h"
#include "ui/desktop/purchasing/order_screen_rules.h"
#include "ui/desktop/purchasing/title_input.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/after_frame.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcOrderScreens, "ferrolyn.order.screens")

namespace order_screen_detail {

const QColor kCentreFill(0x19, 0x1A, 0x20);

// Draws `widget` at half opacity and lets no pointer input reach it while `busy`.
void dimWhileBusy(QWidget* widget, bool busy)
{
    // sync() calls this on each pass, so the effect is installed only when there is none yet;
    // otherwise each pass would replace it with a new one.
    if (busy && !widget->graphicsEffect()) {
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0.5);
        widget->setGraphicsEffect(effect);
    } else if (!busy && widget->graphicsEffect()) {
        // Setting a null effect makes Qt delete the installed one, so nothing else has to free it.
        widget->setGraphicsEffect(nullptr);
    }
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
}

// A missing id gives false, the same as a server id, so callers must also test that there is an
// id. For example "local-7" is local, while "7" and no id are not.
bool isLocalId(const std::optional<QString>& id)
{
    return id && id->startsWith(QStringLiteral("local-"));
}

// The veil over the centre while a draft loads.
class LoadingVeil : public QWidget {
public:
    explicit LoadingVeil(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("orderCentreVeil"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new CircularSpinner(32, 3, Qt::white, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 150));
    }
    // An ignored press would go on to the parent, the centre widget; accepting it ends it at the
    // veil.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// "Failed to load …", centred in white at 60 % opacity.
class ListFailedText : public QLabel {
public:
    ListFailedText(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("orderDraftListFailed"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        // An alpha of 153 out of 255 is the 60 %.
        setStyleSheet(QStringLiteral("color: rgba(255,255,255,153);"));
        m_scale = new ScaleBinding(this, [this]() { applyScale(); });
        applyScale();
    }

private:
    void applyScale()
    {
        TextStyle style;
        style.pixelSize = 14;
        style.weight = 500;
        setFont(m_scale->font(style));
        setContentsMargins(m_scale->px(16), 0, m_scale->px(16), 0);
    }
    ScaleBinding* m_scale;
};

// A free coroutine that owns copies of its arguments, so it does not depend on the widget that
// started it. If the container is already gone it finishes without doing anything.
QCoro::Task<void> commitJobPo(QPointer<ProviderContainer> c, PoMode mode, QString text)
{
    if (c)
        co_await c->read(poHeaderActionsProviderFor(mode)).onJobPoBlurred(std::move(text));
}

QCoro::Task<void> ensureSelectedIn(QPointer<ProviderContainer> c, PoMode mode, QString id)
{
    if (c)
        co_await c->read(purchaseOrderControllerProvider(mode)).ensureSelected(std::move(id));
}

// A tap on a card: when the open draft stays (its save failed) the list
// highlights it again, not the tapped card.
QCoro::Task<void> selectFromList(QPointer<ProviderContainer> c, PoMode mode, QPointer<OrderScreenView> view, QString id)
{
    // The failure is kept instead of being thrown at once, because the highlight must be put right
    // in both outcomes. It is rethrown at the end, so the caller still sees it.
    std::exception_ptr failure;
    try {
        co_await ensureSelectedIn(c, mode, id);
    } catch (...) {
        failure = std::current_exception();
    }
    // After the wait both the container and the view may be gone, and a view with a caller's panel
    // may have no list. Example: 12 is open, 15 is tapped and the save of 12 fails; the selected
    // id is still 12, so the list goes back to it.
    if (c && view && view->draftList() && c->read(selectedDraftIdProviderFor(mode)).state() != id)
        view->draftList()->showHostSelection();
    if (failure)
        std::rethrow_exception(failure);
}

// The returned task ends when the controller has finished sending, which lets the share card wait
// for it. The submission is owned here, so its parts can be moved out.
QCoro::Task<void> sendShareOf(QPointer<ProviderContainer> c, PoMode mode, QString id, ShareQuoteSubmission submission)
{
    if (c)
        co_await c->read(purchaseOrderControllerProvider(mode))
            .sendShare(std::move(id), std::move(submission.emailContent), std::move(submission.recipients));
}

// One key for each draft, so a share under way for draft 42, under "po.share.42", does not switch
// off sending for another draft.
QString shareSubmitKey(const QString& draftId)
{
    return QStringLiteral("po.share.") + draftId;
}

const QString kConvertSubmitKey = QStringLiteral("po.convertToPo");

// No saved addresses yet: the ship-to editor, then the buyer's new default
// address goes into the header.
QCoro::Task<void> addDeliveryAddress(QPointer<ProviderContainer> c, QPointer<QWidget> opener, PoMode mode)
{
    // The dialog can stay open for a long time, so container and opener are checked again before
    // the header is touched. If the opener has gone, the header is left alone.
    co_await showShipmentEditorDialog(c, opener);
    if (!c || !opener)
        co_return;
    co_await c->read(poHeaderActionsProviderFor(mode)).onDeliverToShipmentSaved();
}

} // namespace order_screen_detail

namespace osd = order_screen_detail;

// The two configurations are built on first use and live until the program ends, so the returned
// reference can be kept. A mode other than Purchase gets the quote one.
const OrderScreenConfig& orderScreenConfigFor(PoMode mode)
{
    static const OrderScreenConfig purchase{PoMode::Purchase, QStringLiteral("Failed to load purchase orders"),
                                            QStringLiteral("purchase"), QStringLiteral("purchase-update-pricing")};
    static const OrderScreenConfig quote{PoMode::Quote, QStringLiteral("Failed to load quotes"),
                                         QStringLiteral("quoting"), QString()};
    return mode == PoMode::Purchase ? purchase : quote;
}

// ---- UN-CONVERT ------------------------------------------------------------------------------------------------

UnconvertFab::UnconvertFab(Action onUnconvert, QWidget* parent) : QWidget(parent), m_action(std::move(onUnconvert))
{
    setObjectName(QStringLiteral("unconvertButton"));
    setAccessibleName(QStringLiteral("UN-CONVERT"));
    setAttribute(Qt::WA_Hover);
    // The button has a fixed size, so a scale change must set the size again and not just repaint.
    // The first size is set below, once m_scale exists, because sizeHint() measures with it.
    m_scale = new ScaleBinding(this, [this]() {
        setFixedSize(sizeHint());
        update();
    });
    setFixedSize(sizeHint());
    applyCursor();
}

QSize UnconvertFab::sizeHint() const
{
    return {m_scale->px(150), m_scale->px(44)};
}

// Must follow each change of m_busy: it sets the cursor and also shuts out pointer input while the
// action runs.
void UnconvertFab::applyCursor()
{
    setCursor(m_busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAttribute(Qt::WA_TransparentForMouseEvents, m_busy);
}

void UnconvertFab::handleTap()
{
    // run() sets m_busy before its first wait, and a QCoro task starts at once when called, so a
    // second tap is already stopped here.
    if (m_busy)
        return;
    launchDetached(QStringLiteral("orderScreen.unconvert"), run());
}

QCoro::Task<void> UnconvertFab::run()
{
    // The action may navigate away and so destroy this button while it is awaited. The guard is
    // taken first, and members are touched after the wait only if it still holds.
    const AliveGuard alive = m_lifetime.guard();
    m_busy = true;
    m_pressed = false;
    applyCursor();
    update();
    std::exception_ptr failure;
    try {
        if (m_action)
            co_await m_action();
    } catch (...) {
        // Held back so that the button leaves its busy state first; the rethrow below then reports
        // the failure to whoever started the task.
        failure = std::current_exception();
    }
    if (alive) {
        m_busy = false;
        applyCursor();
        update();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void UnconvertFab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_busy)
        p.setOpacity(0.55);
    QRectF box(rect());
    if (m_pressed) {
        // Pressing shrinks the pill by 1 % on each side: at 150 by 44 it loses 1.5 left and right
        // and 0.44 above and below. The widget's own size stays, so the clickable area does not
        // change.
        const double inset = box.width() * 0.01;
        box = box.adjusted(inset, box.height() * 0.01, -inset, -box.height() * 0.01);
    }
    QColor fill(0xFF, 0xE3, 0x52);
    // The press is tested before hover, since both are normally true during a click.
    if (m_pressed)
        fill = fill.darker(115);
    else if (m_hovered)
        fill = fill.lighter(110);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(path, fill);
    TextStyle style;
    style.pixelSize = 14;
    style.weight = 700;
    p.setFont(m_scale->font(style));
    p.setPen(QColor(0x15, 0x16, 0x1B));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("UN-CONVERT"));
}

void UnconvertFab::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void UnconvertFab::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_pressed = false;
    update();
}

void UnconvertFab::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_busy && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void UnconvertFab::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Cleared before handleTap(), so the pressed look ends even if the release falls outside and
    // no action follows.
    const bool wasPressed = std::exchange(m_pressed, false);
    update();
    if (wasPressed && rect().contains(event->position().toPoint()))
        handleTap();
}

// ---- The view --------------------------------------------------------------------------------------------------

OrderScreenView::OrderScreenView(ProviderContainer& container, AppRouter& router, PoMode mode, QWidget* leftPanel,
                                 QWidget* parent)
    : PoTraversalScope(parent), m_container(container), m_guardedContainer(&container), m_router(router),
      m_config(orderScreenConfigFor(mode))
{
    // The order below matters: the parts are built first, then the holders are followed, then the
    // first sync() fills the parts. Work that may open a dialog waits until after the first frame.
    setObjectName(mode == PoMode::Purchase ? QStringLiteral("purchasingView") : QStringLiteral("quotingView"));
    const QString prefix = m_config.videoPrefix;

    // Left: the draft list (or the caller's panel).
    if (leftPanel) {
        // With a caller's panel the built-in list, its spinner and its failure text are not made.
        // Those pointers are therefore tested before each use in sync().
        m_left = leftPanel;
    } else {
        m_left = new QWidget;
        m_left->setObjectName(QStringLiteral("orderDraftList"));
        auto* column = new QVBoxLayout(m_left);
        column->setContentsMargins(0, 0, 0, 0);
        m_listSpinner = new CircularSpinner(28, 3, Qt::white, m_left);
        column->addWidget(m_listSpinner, 1, Qt::AlignCenter);
        m_listFailed = new osd::ListFailedText(m_config.failedText, m_left);
        m_listFailed->hide();
        column->addWidget(m_listFailed, 1);
        m_listSlot = new QWidget(m_left);
        m_listSlot->setObjectName(QStringLiteral("orderDraftListSlot"));
        auto* slotLayout = new QVBoxLayout(m_listSlot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_listSlot, 1);
    }

    // Centre: the header above the lines in one scroll shell, UN-CONVERT, the veil.
    m_centre = new QWidget;
    m_centre->setObjectName(QStringLiteral("orderCentre"));
    // The fill comes from the palette's Window colour, which a plain QWidget paints only when
    // autoFillBackground is on.
    m_centre->setAutoFillBackground(true);
    QPalette fill = m_centre->palette();
    fill.setColor(QPalette::Window, osd::kCentreFill);
    m_centre->setPalette(fill);
    // The help-video ids are read when the header builds its buttons.
    OrderHeaderInputs firstHeader;
    // Must match the ids that headerInputs() sends on later passes. For purchasing the first one
    // is "purchase-upload-bom".
    firstHeader.uploadBomVideoId = prefix + QStringLiteral("-upload-bom");
    firstHeader.updatePricingVideoId = m_config.updatePricingVideoId;
    m_header = new OrderHeaderInfo(std::move(firstHeader), &container);
    m_table = new LineItemsTable(container.read(schedulerProvider));
    QWidget* headerArea = new HoverVideoTarget(container, prefix + QStringLiteral("-header"), m_header);
    QWidget* tableArea = new HoverVideoTarget(container, prefix + QStringLiteral("-create-po"), m_table);
    m_shell = new PoScrollShell(headerArea, tableArea, false, m_centre);
    if (mode == PoMode::Purchase) {
        // Only the purchasing screen has this button, so m_fab is tested wherever it is used. The
        // lambda returns the task, which keeps the button busy until unconvert() is done.
        m_fab = new UnconvertFab([this]() { return unconvert(); }, m_centre);
        m_fab->hide();
    }
    m_veil = new osd::LoadingVeil(m_centre);
    m_veil->hide();

    // Right: the summary column.
    m_right = new QWidget;
    m_right->setObjectName(QStringLiteral("orderSummaryColumn"));
    auto* rightLayout = new QVBoxLayout(m_right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_summarySlot = new QWidget;
    m_summarySlot->setObjectName(QStringLiteral("orderSummarySlot"));
    auto* summaryLayout = new QVBoxLayout(m_summarySlot);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    // The column stands at its cards' height and scrolls when they pass the window's.
    m_rightScroll = new ContentScrollArea(m_summarySlot, m_right);
    m_rightScroll->setObjectName(QStringLiteral("orderSummaryScroll"));
    m_rightScroll->setStyleSheet(shareThinScrollStyle(30));
    rightLayout->addWidget(m_rightScroll);

    DesktopModuleBodyParts parts;
    parts.leftPanel = m_left;
    parts.showLeftDivider = true;
    parts.center = m_centre;
    parts.rightWindow = m_right;
    parts.rightWindowFillsHeight = false;
    m_body = new DesktopModuleBody(parts, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    m_centre->installEventFilter(this);

    m_tableBinding = new LinesTableOrderBinding(m_table, container, mode);
    // Callbacks that may run after this view is gone capture this pointer, which Qt clears on
    // destruction, rather than a bare this.
    QPointer<OrderScreenView> self(this);
    LineItemsTableCallbacks calls = lineItemsTableCallbacksFor(container, mode);
    m_table->setCallbacks(std::move(calls));

    // A Job/PO still being typed is committed before the open draft is saved or switched.
    m_committer = container.read(poFieldEditCommittersProviderFor(mode)).add([self]() {
        return self && self->m_header->titleInput()->commitPending();
    });

    // These are the holders whose changes lead to a sync(). If sync() or one of the input builders
    // starts to read another holder, follow it here too, or the screen stays stale until something
    // else changes.
    follow(container.read(poDraftsProvider.key()));
    follow(container.read(poDraftsLoadFailedProvider.key()));
    follow(container.read(selectedDraftIdProviderFor(mode)));
    follow(container.read(headerFormProviderFor(mode)));
    follow(container.read(poLinesProviderFor(mode)));
    follow(container.read(editSavingProviderFor(mode)));
    follow(container.read(draftSaveNoteProviderFor(mode)));
    follow(container.read(draftSelectingProviderFor(mode)));
    follow(container.read(deliveryDatesProviderFor(mode)));
    follow(container.read(headerGateProvider(mode)));
    follow(container.read(updatePricingInFlightProviderFor(mode)));
    follow(container.read(sellerPickupAddressProvider.key()));
    follow(container.read(checkoutAvailableStatesProvider.key()));
    follow(container.read(refStatesProvider.key()));
    follow(container.read(clientConfigProvider.key()));
    follow(container.read(fourDecimalUnitsProvider.key()));
    follow(container.read(zdxNoMatchProviderFor(mode)));
    follow(container.read(committedWeightProviderFor(mode)));
    follow(container.read(materialTotalProvider(mode)));
    follow(container.read(orderChargesProviderFor(mode)));
    follow(container.read(paymentMethodOptionsProviderFor(mode)));
    follow(container.read(paymentMethodNeedsSetupProviderFor(mode)));
    follow(container.read(netTermsAvailableBalanceProviderFor(mode)));
    follow(container.read(taxExemptIconVisibleProvider(mode)));
    follow(container.read(placeOrderEnabledProviderFor(mode)));
    follow(container.read(poActionEnabledProvider(mode)));
    // The guard itself: a holder of one key may be dropped and made anew.
    follow(container.read(submitGuardProvider));
    follow(container.read(shareComposeProviderFor(mode)));
    follow(container.read(tenantSalesTaxExemptProvider.key()));
    follow(container.read(referenceDataProvider.key()));
    follow(container.read(bomBackToReviewLoadingProvider.key()));

    // The saved addresses load once; the header rebuilds when they are in.
    launchDetached(QStringLiteral("orderScreen.addresses"), loadSavedAddresses());

    if (m_listSlot) {
        m_list = new RecordList(container, listInputs(), m_listSlot);
        m_listSlot->layout()->addWidget(m_list);
    }
    m_summary = new OrderSummary(container, summaryInputs(), m_summarySlot);
    m_summarySlot->layout()->addWidget(m_summary);
    // The builder may return null, in which case the summary stands without a setup card.
    if (QWidget* card = buildOrderAccountSetupCard(container, m_summarySlot))
        m_summarySlot->layout()->addWidget(card);

    // Fills the parts at once. Until now the header has only its video ids, and later passes come
    // through the queue.
    sync();
    runAfterFrame(this, [self]() {
        if (self)
            self->afterFirstFrame();
    });
}

OrderScreenView::~OrderScreenView()
{
    // What is still being typed reaches the local copy first: the window may be
    // closing, and the container go before any save below gets through.
    if (m_guardedContainer)
        m_guardedContainer->read(poFieldEditCommittersProviderFor(m_config.mode)).commitAll();
    // The flush below resets holders that this view follows. Cutting the connections first keeps
    // those changes from reaching a view that is being torn down.
    for (const auto& connection : m_connections)
        disconnect(connection);
    // The table stops following the holders before the flush below resets them.
    delete m_tableBinding;
    m_tableBinding = nullptr;
    // Dropped only after commitAll() above, which still needs the Job/PO field's committer to be
    // registered.
    m_committer = {};
    if (m_guardedContainer) {
        // The next visit starts on a fresh draft; the flush finishes in the background.
        launchDetached(QStringLiteral("orderScreen.flushAndReset"),
                       flushAndResetViaContainer(m_guardedContainer, m_config.mode));
    }
}

// Started from the constructor, so the container is there when the read begins. The result is not
// used here: the load fills the holder, and headerInputs() reads it from there on the next pass.
QCoro::Task<void> OrderScreenView::loadSavedAddresses()
{
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> c = m_guardedContainer;
    try {
        co_await c->read(deliveryAddressesProvider).addresses();
    } catch (...) {
        // An unloaded or failed list counts as empty.
    }
    // Runs after a failure as well, so the header settles on the empty list.
    if (alive)
        scheduleSync();
}

void OrderScreenView::afterFirstFrame()
{
    // One frame has passed since construction, and the container may have gone in that time.
    if (!m_guardedContainer)
        return;
    // Started detached, so the address seeding below does not wait for the buyer to answer a
    // dialog.
    launchDetached(QStringLiteral("orderScreen.confirmHeader"),
                   maybeShowConfirmPoHeaderDetails(m_guardedContainer, QPointer<QWidget>(this), m_config.mode));
    launchDetached(QStringLiteral("orderScreen.seedAddress"),
                   m_container.read(poHeaderActionsProviderFor(m_config.mode)).seedDefaultAddressIfFresh());
}

void OrderScreenView::follow(NotifierBase& notifier)
{
    // The connection is stored because the destructor has to cut it by hand before its flush.
    m_connections.push_back(connect(&notifier, &NotifierBase::changed, this, &OrderScreenView::scheduleSync));
}

void OrderScreenView::scheduleSync()
{
    // Merges changes made in the same turn. If a draft switch changes five holders, the first
    // queues a pass and the other four return here, so the parts are rebuilt once.
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    // Holders change inside widget callbacks: rebuild on the next turn, never during one.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // Cleared before sync(), so a change that sync() itself causes queues another pass
            // instead of being lost. With this as the context object, Qt drops the queued call if
            // the view is destroyed first.
            m_syncQueued = false;
            sync();
        },
        Qt::QueuedConnection);
}

QString OrderScreenView::clientId() const
{
    return m_container.read(clientConfigProvider).state().id;
}

std::optional<PoDraftModel> OrderScreenView::selectedDraft() const
{
    // Empty both when nothing is selected, as on a fresh draft, and when the controller does not
    // find the id. Callers treat the two alike.
    const std::optional<QString> id = m_container.read(selectedDraftIdProviderFor(m_config.mode)).state();
    if (!id)
        return std::nullopt;
    return m_container.read(purchaseOrderControllerProvider(m_config.mode)).findDraft(*id);
}

OrderHeaderInputs OrderScreenView::headerInputs()
{
    // Builds the whole set anew on each pass, so a field left unset here falls back to its default
    // rather than keeping its last value. The callbacks hold guarded pointers and look up their
    // target when they run.
    const PoMode mode = m_config.mode;
    const PoHeaderFormModel header = m_container.read(headerFormProviderFor(mode)).state();
    const QString client = clientId();
    const bool duvanel = client == QStringLiteral("duvanel");
    const std::optional<QString> selectedId = m_container.read(selectedDraftIdProviderFor(mode)).state();
    const std::optional<PoDraftModel> open = selectedDraft();
    const QList<StateRef> states = m_container.read(refStatesProvider).state();
    const auto& loadedAddresses = m_container.read(deliveryAddressesProvider).loaded();
    // Until the load has succeeded there is no list, and the header is given an empty one.
    const std::vector<PoDeliveryAddressModel> addresses =
        loadedAddresses ? *loadedAddresses : std::vector<PoDeliveryAddressModel>();
    const std::vector<PoDeliveryDateOptionModel> options = m_container.read(deliveryDatesProviderFor(mode)).state();
    const bool willCall = header.freightTerm == QStringLiteral("Will Call");

    OrderHeaderInputs in;
    in.jobPo = header.buyerInternalPo;
    // The open draft's save note ("Not saved yet", "Save refused") beside its Job/PO.
    const DraftSaveNote saveNote = m_container.read(draftSaveNoteProviderFor(mode)).state();
    // The form's own id comes first, and the selected id fills in when the form has none.
    const std::optional<QString> openId = header.id ? header.id : selectedId;
    // A note without a draft id belongs to whatever draft is open. One with an id shows only on
    // its own draft: a note for 12 stays hidden while 15 is open.
    if (!saveNote.note.isEmpty() && openId && (saveNote.draftId.isEmpty() || saveNote.draftId == *openId))
        in.saveNote = saveNote.note;
    in.addressValue = addressValueOf(header.shippingDetails);
    if (duvanel && willCall) {
        const PoShippingDetails pickup =
            sellerPickupShippingDetails(m_container.read(sellerPickupAddressProvider).state(), states);
        // The pickup address replaces the buyer's only if it has a first line; otherwise the
        // address set above stays.
        if (!pickup.line1.isEmpty())
            in.addressValue = addressValueOf(pickup);
    }
    in.selectedDeliveryDate = header.deliveryDate;
    in.allowedDeliveryDates = allowedDeliveryDatesOf(options);
    // The check takes a date with a time, so the chosen day is passed as its midnight. With no
    // date chosen the value stays empty.
    std::optional<QDateTime> chosen;
    if (header.deliveryDate)
        chosen = QDateTime(*header.deliveryDate, QTime(0, 0));
    in.deliveryDateInvalid = isDeliveryDateInvalid(chosen, options);
    in.savedAddresses = savedAddressOptionsOf(addresses, states);
    const QList<StateRef> checkoutStates = m_container.read(checkoutAvailableStatesProvider).state();
    // An empty list leaves selectableStateCodes at its default; setting it would offer a choice
    // with no states in it.
    if (!checkoutStates.isEmpty()) {
        QStringList codes;
        for (const StateRef& s : checkoutStates)
            codes << s.code;
        in.selectableStateCodes = codes;
    }
    in.addressZipError = header.zipError;
    in.addressStateError = header.stateError;
    // A pickup order for this client needs no ship-to address, so it does not count as lacking
    // one.
    in.noSavedAddresses = addresses.empty() && !(duvanel && willCall);
    in.editable = header.isEdit;
    in.willCallEnabled = duvanel;
    in.freightTerm = header.freightTerm;
    in.freightTermLocked = duvanel;
    in.showActionColumn = !(open && open->isConverted);
    // True only for a draft whose id is not a local one. Repricing works on such drafts alone, so
    // both the button and its callback depend on this.
    const bool saved = selectedId && !osd::isLocalId(selectedId);
    // For one client the button appears only once prices have expired. For the others it shows on
    // any saved draft, and stays disabled while prices are current or an update is running.
    in.showUpdatePricing = saved && (duvanel ? header.pricingExpired : true);
    in.updatePricingEnabled = header.pricingExpired && !m_container.read(updatePricingInFlightProviderFor(mode)).state();
    in.orderInfoFilled = isOrderInfoFilled(header);
    in.uploadBomVideoId = m_config.videoPrefix + QStringLiteral("-upload-bom");
    in.updatePricingVideoId = m_config.updatePricingVideoId;
    in.enteredBackward = []() { return !PoTraversalPolicy::lastMoveForward(); };

    QPointer<OrderScreenView> self(this);
    QPointer<ProviderContainer> c = &m_container;
    // Looks the actions up at the moment of the event and yields null once the container has gone,
    // so each callback below must test the result.
    auto actions = [c, mode]() -> PoHeaderActions* { return c ? &c->read(poHeaderActionsProviderFor(mode)) : nullptr; };
    in.onDeliveryDateChanged = [actions](const QDate& date) {
        if (auto* a = actions())
            launchDetached(QStringLiteral("orderHeader.date"), a->onDeliveryDateSelected(date));
    };
    in.onAddressChanged = [actions](const AddressInputValue& value) {
        if (auto* a = actions())
            launchDetached(QStringLiteral("orderHeader.address"), a->onDeliverToFieldsChanged(value));
    };
    in.onAddressBlur = [actions]() {
        if (auto* a = actions())
            launchDetached(QStringLiteral("orderHeader.addressBlur"), a->onShippingDetailsBlurred());
    };
    in.onSavedAddressSelected = [actions](const AddressSavedOption& option) {
        if (auto* a = actions())
            launchDetached(QStringLiteral("orderHeader.savedAddress"), a->applyDeliveryAddressById(option.id));
    };
    in.onJobPoFocus = [actions]() {
        if (auto* a = actions())
            a->onJobPoFocusGained();
    };
    // Captures the container and not the view: the commit needs only the mode and its own copy of
    // the text, and can finish after the view has closed.
    in.onJobPoBlur = [c, mode](const QString& text) {
        if (!c)
            return;
        // Tracked, so a draft switch waits for the commit's save.
        c->read(purchaseOrderControllerProvider(mode))
            .unawaitedTracked(QStringLiteral("jobPoBlur"), [c, mode, text]() { return osd::commitJobPo(c, mode, text); });
    };
    in.onAddShipment = [self, c, mode]() {
        if (self && c)
            launchDetached(QStringLiteral("orderHeader.addShipment"), osd::addDeliveryAddress(c, self.data(), mode));
    };
    in.onFreightTermChanged = [actions](const QString& term) {
        if (auto* a = actions())
            launchDetached(QStringLiteral("orderHeader.freight"), a->onFreightTermSelected(term));
    };
    // Without a saved draft the header gets no callback at all. updatePricing() tests the id
    // again, since the selection may have changed since this pass.
    if (saved)
        in.onUpdatePricing = [self]() {
            if (self)
                self->updatePricing();
        };
    in.onUploadBom = [self]() {
        if (self)
            self->uploadBom();
    };
    return in;
}

// Writes only the fields that this screen decides into a set that the table binding holds. Fields
// it does not mention are left as the binding has them.
void OrderScreenView::applyTableInputs(LineItemsTableInputs& in) const
{
    const PoMode mode = m_config.mode;
    const QString client = clientId();
    in.minRows = 5;
    in.growToFillViewport = true;
    // One gate drives two fields: until the header is complete the table is marked as such and
    // product search stays off. sync() uses the same gate for scrolling.
    const bool gate = m_container.read(headerGateProvider(mode)).state();
    in.headerIncomplete = !gate;
    in.searchEnabled = gate;
    in.editable = m_container.read(headerFormProviderFor(mode)).state().isEdit;
    in.domesticToggleEnabled = client != QStringLiteral("zdx") && client != QStringLiteral("duvanel");
    in.qtySuggestionsEnabled = client != QStringLiteral("duvanel");
    in.bundleMultiplierApplies = bundleWeightMultiplierApplies(m_container.read(adminCheckoutConfigProvider).fetched(),
                                                               m_container.read(committedWeightProviderFor(mode)).state());
    in.fourDecimalUnits = m_container.read(fourDecimalUnitsProvider).state();
    in.zdxNoMatchEnabled = m_container.read(zdxNoMatchActionsProviderFor(mode)).isZdxNoMatchEnabled();
    in.refocusLineNumber = m_container.read(zdxNoMatchProviderFor(mode)).state().refocusLineNumber;
    in.bomLineActions = true;
    in.domesticHoverVideoId = m_config.videoPrefix + QStringLiteral("-domestic-only");
    in.partNumberHoverVideoId = m_config.videoPrefix + QStringLiteral("-part-number");
    in.hoverVideoContainer = m_guardedContainer;
    // A converted draft's lines keep their status.
    const std::optional<PoDraftModel> open = selectedDraft();
    in.lineStatusChangesEnabled = !(open && open->isConverted);
}

std::vector<PoDraftModel> OrderScreenView::modeDrafts() const
{
    // The drafts holder serves both modes, so the list and the share card must go through this
    // filter. The holder's order is kept.
    std::vector<PoDraftModel> out;
    for (const PoDraftModel& d : m_container.read(poDraftsProvider).state().drafts)
        if (draftModeOf(d) == m_config.mode)
            out.push_back(d);
    return out;
}

RecordListInputs OrderScreenView::listInputs()
{
    const PoMode mode = m_config.mode;
    const std::optional<QString> selectedId = m_container.read(selectedDraftIdProviderFor(mode)).state();
    const std::optional<PoDraftModel> open = selectedDraft();
    QPointer<ProviderContainer> c = m_guardedContainer;
    auto controller = [c, mode]() -> PurchaseOrderController* {
        return c ? &c->read(purchaseOrderControllerProvider(mode)) : nullptr;
    };

    RecordListInputs in;
    in.title = mode == PoMode::Purchase ? QStringLiteral("PURCHASING") : QStringLiteral("QUOTING");
    // Create New and the title stand off the panel's edge as the price search's list does.
    in.headerInset = 16;
    // fromRgba() reads alpha first, then red, green and blue. The purchasing value is the same
    // yellow that fills the UN-CONVERT button.
    in.accentColor = QColor::fromRgba(mode == PoMode::Purchase ? 0xFFFFE352 : 0xFF32CCFF);
    for (const PoDraftModel& d : modeDrafts())
        in.items.push_back(poDraftToRecordItem(d));
    in.selectedId = selectedId;
    // A fresh draft has no id yet, so there is nothing to leave behind and Create New is off until
    // one is selected.
    in.canCreateNew = selectedId.has_value();
    in.onCreateNew = [controller]() {
        if (auto* ctl = controller())
            launchDetached(QStringLiteral("orderScreen.createNew"), ctl->flushAndReset());
    };
    QPointer<OrderScreenView> view(this);
    in.onSelect = [c, mode, view](const QString& id) {
        launchDetached(QStringLiteral("orderScreen.select"), osd::selectFromList(c, mode, view, id));
    };
    // Returns the task instead of detaching it, so the list can wait until the draft is open
    // before it shares.
    in.onBeforeShare = [c, mode](QString id) { return osd::ensureSelectedIn(c, mode, std::move(id)); };
    // Answers false once the container is gone, which leaves sharing off.
    in.shareEnabledFor = [controller](const QString& id) {
        auto* ctl = controller();
        return ctl && ctl->shareOptionsEnabledFor(id);
    };
    in.onShare = [controller](const QString& id) {
        if (auto* ctl = controller())
            ctl->onSharePressed(id);
    };
    in.onExportPdf = [controller](const QString& id) {
        if (auto* ctl = controller())
            launchDetached(QStringLiteral("orderScreen.exportPdf"), ctl->onExportPdfPressed(id));
    };
    in.onExportExcel = [controller](const QString& id) {
        if (auto* ctl = controller())
            launchDetached(QStringLiteral("orderScreen.exportExcel"), ctl->onExportExcelPressed(id));
    };
    in.onDelete = [controller](const QString& id) {
        if (auto* ctl = controller())
            launchDetached(QStringLiteral("orderScreen.delete"), ctl->deleteDraft(id));
    };
    in.onDeleteMany = [controller](const QStringList& ids) {
        if (auto* ctl = controller())
            launchDetached(QStringLiteral("orderScreen.deleteMany"), ctl->deleteDrafts(ids));
    };
    in.onSortChanged = [controller](RecordSortOption option) {
        if (auto* ctl = controller())
            ctl->setSort(option);
    };
    PoCheckoutActions& checkout = m_container.read(poCheckoutActionsProviderFor(mode));
    // Showing and enabling are separate: a draft that came from a BOM shows the button, while the
    // checkout actions decide whether it can be used.
    in.showBackToReview = open && open->bomId.has_value();
    in.canGoBackToReview = checkout.backToReviewEnabled();
    in.backToReviewLoading = m_container.read(bomBackToReviewLoadingProvider).state();
    if (const std::optional<PoDraftModel> draft = checkout.backToReviewDraft()) {
        QPointer<OrderScreenView> self(this);
        // A copy taken on this pass, so the click acts on the draft that was offered even if the
        // list has changed since.
        const PoDraftModel backTo = *draft;
        in.onBackToReview = [self, backTo]() {
            if (!self)
                return;
            BomScreenHooks hooks;
            hooks.screen = self->m_lifetime.guard();
            QPointer<OrderScreenView> view = self;
            // If the view has gone there is nobody to ask, and the question counts as answered
            // with no.
            hooks.confirm = [view](QString message) -> QCoro::Task<bool> {
                if (!view)
                    co_return false;
                co_return co_await confirmWithAppDialog(view.data(), std::move(message));
            };
            // A plain pointer with no guard of its own, so it is used only while the view still
            // exists.
            AppRouter* router = &self->m_router;
            hooks.navigate = [view, router](QString location, RouteExtra extra) {
                if (view)
                    router->go(location, extra);
            };
            launchDetached(QStringLiteral("orderScreen.backToReview"),
                           triggerBackToReview(self->m_container, std::move(hooks), backTo, self->m_config.mode));
        };
    }
    in.showActionRow = true;
    in.restoreMode = false;
    in.hoverVideoId = m_config.videoPrefix + QStringLiteral("-left-panel");
    in.createNewHoverVideoId = m_config.videoPrefix + QStringLiteral("-create-new");
    return in;
}

OrderSummaryInputs OrderScreenView::summaryInputs()
{
    const PoMode mode = m_config.mode;
    const QString client = clientId();
    // For these clients the payment method is fixed and the terms and estimate note appear; the
    // purchase branch below turns on this flag.
    const bool netTermsTenant = client == QStringLiteral("zdx") || client == QStringLiteral("kestrom");
    const std::optional<PoDraftModel> open = selectedDraft();
    const bool converted = open && open->isConverted;
    const PoHeaderFormModel header = m_container.read(headerFormProviderFor(mode)).state();
    QPointer<OrderScreenView> self(this);
    QPointer<ProviderContainer> c = m_guardedContainer;

    // Starts from the values derived from state and then overrides what depends on the screen. The
    // assignments below must therefore come after this line.
    OrderSummaryInputs in = orderSummaryStateInputs(m_container, mode);
    in.salesTaxTbdWhenZero = netTermsTenant || m_container.read(tenantSalesTaxExemptProvider).state();
    in.subscription = 0;
    in.showSubscription = client == QStringLiteral("mardex");
    in.totalOverride.reset();
    // A converted draft has already taken this step, so its main button is hidden.
    in.showPrimaryAction = !converted;
    in.actionLabelOverride.reset();
    in.onTaxExemptTap = [self, c, mode]() {
        if (self && c)
            launchDetached(QStringLiteral("orderScreen.resaleCert"),
                           openOrderResaleCertDialog(c, QPointer<QWidget>(self.data()), mode));
    };
    if (mode == PoMode::Purchase) {
        in.paymentMethodEnabled = header.isEdit && !netTermsTenant;
        // While the order is being placed the button is off as well as relabelled, so a second
        // click cannot start a second order.
        const bool placing = m_container.read(isSubmittingProvider(kPlaceOrderSubmitKey)).state();
        in.primaryActionEnabled = m_container.read(placeOrderEnabledProviderFor(mode)).state() && !placing;
        // While the order is on its way the button says so.
        if (placing)
            in.actionLabelOverride = QStringLiteral("PLACING ORDER...");
        in.showTerms = netTermsTenant && !converted;
        in.showEstimateNote = netTermsTenant && !converted;
        in.showPaymentMethodArrow = !netTermsTenant;
        in.termsUrl = termsOfSaleUrlFor(client, BuildSettings::current());
        in.onTermsChanged = [c, mode](bool checked) {
            if (c)
                c->read(poCheckoutActionsProviderFor(mode)).onTermsCheckedChanged(checked);
        };
        in.onPaymentMethodChanged = [self](const QString& method) {
            if (self)
                launchDetached(QStringLiteral("orderScreen.payment"), self->selectPaymentMethod(method));
        };
        in.onPrimaryAction = [self]() {
            if (self)
                launchDetached(QStringLiteral("orderScreen.placeOrder"), self->placeOrder());
        };
    } else {
        // A quote takes no payment, so credit, method and options that orderSummaryStateInputs()
        // may have filled in are cleared, as are the terms fields further down.
        in.availableCredit.reset();
        in.paymentMethod.reset();
        in.paymentMethodOptions.clear();
        in.paymentMethodEnabled = true;
        // Works like the placing flag of the purchase branch, under the key for conversion.
        const bool converting = m_container.read(isSubmittingProvider(osd::kConvertSubmitKey)).state();
        in.primaryActionEnabled = m_container.read(poActionEnabledProvider(mode)).state() && !converting;
        if (converting)
            in.actionLabelOverride = QStringLiteral("CONVERTING...");
        in.showTerms = false;
        in.showEstimateNote = false;
        in.showPaymentMethodArrow = true;
        in.termsAccepted = false;
        in.onTermsChanged = {};
        in.termsUrl.reset();
        in.onPaymentMethodChanged = {};
        in.onPrimaryAction = [self]() {
            if (self)
                launchDetached(QStringLiteral("orderScreen.convertToPo"), self->convertToPo());
        };
    }
    return in;
}

void OrderScreenView::syncShareCard()
{
    const PoMode mode = m_config.mode;
    const ShareComposeState share = m_container.read(shareComposeProviderFor(mode)).state();
    // Stays empty when no share is open and also when the shared draft is no longer among this
    // mode's drafts, so deleting that draft closes its card.
    std::optional<PoDraftModel> draft;
    if (share.view != ShareQuoteView::idle && share.draftId)
        for (const PoDraftModel& d : modeDrafts())
            if (d.id == *share.draftId)
                draft = d;
    // Names the card that should be shown by view and draft: view value 1 on draft 42 gives
    // "1:42". An empty key stands for no card.
    std::optional<QString> key;
    if (draft)
        key = QString::number(int(share.view)) + QLatin1Char(':') + draft->id;
    QPointer<ProviderContainer> c = m_guardedContainer;
    auto controller = [c, mode]() -> PurchaseOrderController* {
        return c ? &c->read(purchaseOrderControllerProvider(mode)) : nullptr;
    };
    ShareSummarySources sources;
    sources.selectedDraftId = m_container.read(selectedDraftIdProviderFor(mode)).state();
    sources.liveLines = m_container.read(poLinesProviderFor(mode)).lines();
    // The draft is tested first because the other conditions read its id.
    const bool sendEnabled = draft && m_container.read(purchaseOrderControllerProvider(mode)).shareOptionsEnabledFor(draft->id) &&
                             !m_container.read(isSubmittingProvider(osd::shareSubmitKey(draft->id))).state();
    // The same key keeps the same card, so text typed into it survives later passes; only the
    // summary and the send state are refreshed. With no card, or with the success card, the cast
    // gives null and nothing happens.
    if (key == m_shareCardKey) {
        if (auto* compose = qobject_cast<ShareQuoteCompose*>(m_shareCard.data())) {
            compose->setSummary(buildShareQuoteSummary(*draft, sources));
            compose->setEnabledForSend(sendEnabled);
        }
        return;
    }
    // The key changed, so the old card goes. Deleting is harmless when there was none, and it also
    // takes the card out of the layout.
    delete m_shareCard;
    m_shareCardKey = key;
    if (!draft)
        return;
    auto close = [controller]() {
        if (auto* ctl = controller())
            ctl->closeShareCompose();
    };
    if (share.view == ShareQuoteView::success) {
        m_shareCard = new ShareQuoteSuccess(close, [controller]() {
            if (auto* ctl = controller())
                ctl->shareAgain();
        }, m_summarySlot);
    } else {
        ShareQuoteComposeInputs in;
        in.summary = buildShareQuoteSummary(*draft, sources);
        in.enabled = sendEnabled;
        in.onClose = close;
        const QString id = draft->id;
        // Returns the task so the card can follow the sending to its end. The draft id is a copy
        // and does not depend on the card or the view.
        in.onSubmit = [c, mode, id](ShareQuoteSubmission submission) {
            return osd::sendShareOf(c, mode, id, std::move(submission));
        };
        m_shareCard = new ShareQuoteCompose(std::move(in), m_summarySlot);
    }
    m_summarySlot->layout()->addWidget(m_shareCard);
}

ZdxNoMatchPopupLayer* OrderScreenView::noMatchPopup() const
{
    return qobject_cast<ZdxNoMatchPopupLayer*>(m_noMatchPopup.data());
}

void OrderScreenView::syncNoMatchPopup()
{
    if (!m_container.read(zdxNoMatchProviderFor(m_config.mode)).state().popupOpen) {
        // Re-arms the latch once the flag is down, so the next time it turns true a popup opens
        // again.
        m_noMatchWasOpen = false;
        return;
    }
    // Opens once each time the flag turns true, and only over a shown screen.
    if (m_noMatchWasOpen || m_noMatchPopup || !isVisible())
        return;
    // Set only when the popup is really opened. If the screen is hidden when the flag turns true,
    // the latch stays down and a later pass can still open it.
    m_noMatchWasOpen = true;
    // Closing it in any way dismisses the mode's popup state; the layer deletes itself.
    m_noMatchPopup = showZdxNoMatchSearchPopup(this, m_container, m_config.mode);
}

void OrderScreenView::sync()
{
    // Pushes state into every part in one pass. The steps that show, hide or resize come after the
    // new inputs, and the overlays are placed last, when the button's visibility is settled.
    const PoMode mode = m_config.mode;
    m_header->setInputs(headerInputs());
    if (m_list)
        m_list->setInputs(listInputs());
    if (m_summary)
        m_summary->setInputs(summaryInputs());
    syncShareCard();
    m_tableBinding->updateInputs([this](LineItemsTableInputs& in) { applyTableInputs(in); });
    const bool gate = m_container.read(headerGateProvider(mode)).state();
    m_shell->setBodyScrollable(gate);
    // A new draft or another one opens at its top; the open draft taking its
    // first id or its server id keeps its place.
    const std::optional<QString> openId = m_container.read(selectedDraftIdProviderFor(mode)).state();
    if (openId != m_scrolledDraftId) {
        // Traced: no id to "local-3" keeps the place; "local-3" to "81" keeps it if the first was
        // promoted to the second; "81" to "90" scrolls to the top, and so does "81" to no id.
        const bool sameDraft = openId && (!m_scrolledDraftId || resolvePromotedDraftId(m_scrolledDraftId) == openId);
        if (!sameDraft)
            m_shell->scrollToCombined(0);
        m_scrolledDraftId = openId;
    }

    const std::optional<PoDraftModel> open = selectedDraft();
    if (m_fab)
        m_fab->setVisible(open && open->isConvertedDraftPo);
    const bool selecting = m_container.read(draftSelectingProviderFor(mode)).state();
    m_veil->setVisible(selecting);
    // Saving dims only the side columns, so the buyer can go on working in the centre. The veil
    // over the centre is for switching drafts.
    const bool busy = selecting || m_container.read(editSavingProviderFor(mode)).state();
    osd::dimWhileBusy(m_left, busy);
    osd::dimWhileBusy(m_right, busy);
    const bool listLoaded = m_container.read(poDraftsProvider).state().loaded;
    const bool listFailed = m_container.read(poDraftsLoadFailedProvider).state();
    if (m_listSpinner)
        m_listSpinner->setVisible(!listLoaded);
    if (m_listFailed) {
        // The rest of the screen keeps working on the open draft.
        m_listFailed->setVisible(listLoaded && listFailed);
        // m_listSlot is made together with m_listFailed, so the test above covers both. While the
        // list is loading the slot stays visible; only a failed load hides it in favour of the
        // text.
        m_listSlot->setVisible(!(listLoaded && listFailed));
    }
    syncNoMatchPopup();
    placeCentreOverlays();
}

void OrderScreenView::resizeEvent(QResizeEvent* event)
{
    PoTraversalScope::resizeEvent(event);
    placeCentreOverlays();
}

// The shell, veil and button sit in the centre without a layout, so their geometry is set by hand
// here, on each resize and at the end of each sync().
void OrderScreenView::placeCentreOverlays()
{
    const QRect area = m_centre->rect();
    m_shell->setGeometry(area);
    m_veil->setGeometry(area);
    if (m_fab) {
        // Falls back to an unscaled 24 when no UiScale is found for this widget.
        const int margin = UiScale::find(this) ? UiScale::find(this)->px(24) : 24;
        // QRect::right() is the last pixel inside, one less than the width. In a centre 1000 wide,
        // with a button of 150 and a margin of 24, x is 999 - 150 - 24 = 825.
        m_fab->move(area.right() - m_fab->width() - margin, area.bottom() - m_fab->height() - margin);
        m_fab->raise();
    }
    // Raised after the button, so the veil covers UN-CONVERT too while a draft loads.
    m_veil->raise();
}

// ---- Actions ---------------------------------------------------------------------------------------------------

void OrderScreenView::updatePricing()
{
    const std::optional<QString> id = m_container.read(selectedDraftIdProviderFor(m_config.mode)).state();
    // A draft with no id or a local one is skipped, as headerInputs() offers the action only for
    // saved drafts.
    if (!id || osd::isLocalId(id))
        return;
    launchDetached(QStringLiteral("orderScreen.updatePricing"),
                   m_container.read(purchaseOrderControllerProvider(m_config.mode)).onUpdatePricingPressed(*id));
}

void OrderScreenView::uploadBom()
{
    BomScreenHooks hooks;
    // Lets the upload flow tell whether this screen still exists. The hooks below test the view
    // themselves and do nothing, or answer no, once it has gone.
    hooks.screen = m_lifetime.guard();
    QPointer<OrderScreenView> self(this);
    hooks.confirm = [self](QString message) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await confirmWithAppDialog(self.data(), std::move(message));
    };
    AppRouter* router = &m_router;
    hooks.navigate = [self, router](QString location, RouteExtra extra) {
        if (self)
            router->go(location, extra);
    };
    const PoMode mode = m_config.mode;
    // The header state and the draft id are read at the click, so the upload starts from what the
    // buyer sees at that moment.
    launchDetached(QStringLiteral("orderScreen.uploadBom"),
                   triggerBomUpload(m_container, std::move(hooks), m_container.read(headerFormProviderFor(mode)).state(),
                                    mode, m_container.read(selectedDraftIdProviderFor(mode)).state()));
}

QCoro::Task<void> OrderScreenView::convertToPo()
{
    const AliveGuard alive = m_lifetime.guard();
    const QString id = co_await m_container.read(purchaseOrderControllerProvider(PoMode::Quote)).convertToPo();
    // An empty id means that nothing was converted. A view that is gone or no longer visible means
    // the buyer has moved on, and navigating then would pull them back.
    if (id.isEmpty() || !alive || !isVisible())
        co_return;
    qCInfo(lcOrderScreens).noquote() << QStringLiteral("[convertToPo] navigating to ") + QStringLiteral("/create-po") +
                                            QStringLiteral(", current route=") + m_router.location();
    m_router.go(QStringLiteral("/create-po"));
}

QCoro::Task<void> OrderScreenView::placeOrder()
{
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> c = m_guardedContainer;
    const QString poNumber = co_await m_container.read(poCheckoutActionsProviderFor(m_config.mode)).onPlaceOrderPressed();
    // The members, the router among them, may be used only after alive has been tested. An empty
    // number keeps the buyer on this screen.
    if (poNumber.isEmpty() || !alive || !c || !isVisible())
        co_return;
    // Set before navigating, so the new order's number is already there when the order management
    // screen opens.
    c->read(orderManagementArrivalProvider).set({poNumber});
    m_router.go(QStringLiteral("/order-management"));
}

QCoro::Task<void> OrderScreenView::selectPaymentMethod(QString method)
{
    const AliveGuard alive = m_lifetime.guard();
    // Read before the wait, so that the decision below rests on the state in which the buyer made
    // the choice and not on what the selection changes.
    const bool needsSetup = m_container.read(paymentMethodNeedsSetupProviderFor(m_config.mode)).state();
    co_await m_container.read(poCheckoutActionsProviderFor(m_config.mode)).onPaymentMethodSelected(method);
    if (!alive || !isVisible())
        co_return;
    if (method == QStringLiteral("mardex_pay") && needsSetup)
        m_router.go(QStringLiteral("/buyer-settings/payments"));
}

QCoro::Task<void> OrderScreenView::unconvert()
{
    const AliveGuard alive = m_lifetime.guard();
    try {
        co_await m_container.read(purchaseOrderControllerProvider(PoMode::Purchase)).unconvertToQuote();
    } catch (...) {
        // Ending normally also lets the UN-CONVERT button leave its busy state without a second
        // error report.
        co_return; // the controller has told the buyer; the screen stays
    }
    if (!alive || !isVisible())
        co_return;
    // Navigation may destroy this view together with the button whose run() awaits this task,
    // which is why run() checks its own guard afterwards.
    m_router.go(QStringLiteral("/quote"));
}

// ---- Screens ---------------------------------------------------------------------------------------------------

OrderScreen::OrderScreen(ProviderContainer& container, AppRouter& router, PoMode mode, QWidget* leftPanel,
                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(mode == PoMode::Purchase ? QStringLiteral("purchasingScreen") : QStringLiteral("quotingScreen"));
    QPointer<QWidget> left(leftPanel);
    if (leftPanel) {
        // The panel is adopted and hidden until the gate admits a buyer. If that never happens it
        // is still a child here and is deleted with the screen.
        leftPanel->setParent(this);
        leftPanel->hide();
    }
    AppRouter* r = &router;
    // The gate builds the view only for a user who passes the buyer test. The caller's panel is
    // held through a QPointer: if it has been deleted by then, the view receives null and makes
    // its own list.
    m_gate = new AuthGate(
        container, [](const PostLoginUser& user) { return user.isBuyer(); },
        [&container, r, mode, left](const PostLoginUser&, const QString&) -> QWidget* {
            if (left)
                left->show();
            return new OrderScreenView(container, *r, mode, left.data());
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);
}

// Null until the gate has built its screen, and also if it shows another kind of widget, so
// callers must test the result.
OrderScreenView* OrderScreen::view() const
{
    return qobject_cast<OrderScreenView*>(static_cast<AuthGate*>(m_gate)->screen());
}

QWidget* createPurchasingScreen(ProviderContainer& container, AppRouter& router)
{
    return new OrderScreen(container, router, PoMode::Purchase);
}

QWidget* createQuotingScreen(ProviderContainer& container, AppRouter& router)
{
    return new OrderScreen(container, router, PoMode::Quote);
}

} // namespace ferrolyn
