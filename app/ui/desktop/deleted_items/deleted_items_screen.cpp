/*
 * Shows the recycle bin in three columns: a filtered list, a read-only view of the selected item,
 * and its summary or restore button. The bin, the category and the selection live in provider
 * holders; clicks write to them, and each change signal runs rebuildLeft() and then
 * rebuildCentre(). Widgets are reused where possible: the list while the category stays, the
 * centre while the item is equal, whereas the right column is made anew each time. A restore runs
 * as a coroutine that may outlast the view, so it updates the holders through the container and
 * touches the view only after checking that it still exists.
 */
#include "ui/desktop/deleted_items/deleted_items_screen.h"

#include "core/async/async.h"
#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/auth_gate.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/models/share_quote_summary.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/search_pricing/services/price_search_suggestions.h"
#include "ui/desktop/common/price_displays.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/deleted_items/deleted_items_rules.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace deleted_items_screen_detail {

QLabel* label(const QString& text, const QString& css, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(css);
    l->setWordWrap(true);
    return l;
}

QString money(double value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toCurrencyString(value, QStringLiteral("$"), 2);
}

QString mutedCss()
{
    return QStringLiteral("color: %1; font-size: 12px; font-weight: 700;").arg(appTokens().textMuted.name());
}

const QString kValueCss = QStringLiteral("color: white; font-size: 14px;");
// The saved-search list's own inset (base units).
constexpr double kDraftListInset = 16;

// While a restore runs the button is disabled as well as relabelled, so the same item cannot be
// sent again from here. The accessible name stays the same in both states.
QPushButton* undeleteButton(bool busy, QWidget* parent)
{
    auto* button = new QPushButton(busy ? QStringLiteral("RESTORING...") : QStringLiteral("UNDELETE"), parent);
    button->setObjectName(QStringLiteral("deletedItemsUndelete"));
    button->setAccessibleName(QStringLiteral("Undelete"));
    button->setEnabled(!busy);
    button->setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    const QString accent = appTokens().accent.name();
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #121418; border: none; border-radius: 8px;"
                                         " font-weight: 700; font-size: 14px; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:disabled { background: #4A4E57; color: #C8CBD0; }")
                              .arg(accent, appTokens().accent.lighter(125).name()));
    return button;
}

QWidget* emptyPane(QWidget* parent)
{
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("deletedItemsEmptyPane"));
    auto* column = new QVBoxLayout(pane);
    auto* text = label(deletedItemsEmptyPaneText(), QStringLiteral("color: %1; font-size: 14px;").arg(appTokens().textMuted.name()), pane);
    text->setObjectName(QStringLiteral("deletedItemsEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    // One part of the free height goes above the text and two below, so it stands a third of the
    // way down.
    column->addStretch(1);
    column->addWidget(text);
    column->addStretch(2);
    return pane;
}

// The order screens' header, read-only: JOB / PO#, where and when it goes,
// the freight term (Duvanel) and the upload tile without an action.
OrderHeaderInfo* draftHeader(ProviderContainer& container, const PoDraftModel& draft, bool duvanel, QWidget* parent)
{
    const PoShippingDetails& ship = draft.shippingDetails;
    OrderHeaderInputs in;
    in.jobPo = draft.buyerInternalPo;
    in.addressValue.address1 = ship.line1;
    in.addressValue.address2 = ship.line2.value_or(QString());
    in.addressValue.city = ship.city;
    in.addressValue.state = ship.stateCode;
    in.addressValue.zip = ship.zip;
    // Text that does not start with a date gives none, and the header then gets no selected date.
    in.selectedDeliveryDate = parseDeletedDeliveryDate(draft.deliveryDate);
    in.editable = false;
    in.willCallEnabled = duvanel;
    in.freightTerm = draft.freightTerm;
    in.freightTermLocked = true;
    in.showUpdatePricing = false;
    auto* header = new OrderHeaderInfo(std::move(in), &container, parent);
    header->setObjectName(QStringLiteral("deletedDraftHeader"));
    return header;
}

// Every rebuild runs inside a holder's change, which a click in the part
// being replaced may have made (the filter pill's menu, UNDELETE): the old
// part leaves the layout at once and is deleted once that click is over.
void dropLater(QWidget* widget, QLayout* layout)
{
    if (!widget)
        return;
    // Leaving the layout does not hide a widget. Without this the old part would stay painted at
    // its last place, beside its replacement, until the event loop deletes it.
    widget->hide();
    layout->removeWidget(widget);
    widget->deleteLater();
}

} // namespace deleted_items_screen_detail

namespace dis = deleted_items_screen_detail;

QString deletedItemsEmptyPaneText()
{
    return QStringLiteral("This is the viewing pane.\nSelect from the list on the left to review deleted item.");
}

// The lines of one deleted draft, loaded once per draft id, in the order
// screens' line table with editing off.
class DeletedDraftLinesPane : public QWidget {
public:
    // Loading starts in the constructor and there is no way to switch drafts: another draft needs
    // a new pane. The container is held by reference and must outlive the pane.
    DeletedDraftLinesPane(ProviderContainer& container, const QString& draftId, QWidget* parent = nullptr)
        : QWidget(parent), m_container(container)
    {
        setObjectName(QStringLiteral("deletedDraftLines"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_spinner = new CircularSpinner(32, 3, appTokens().accent, this);
        m_spinner->setObjectName(QStringLiteral("deletedDraftLinesLoading"));
        m_layout->addWidget(m_spinner, 1, Qt::AlignCenter);
        m_status = dis::label(QString(), QStringLiteral("color: #9A9EA6; font-size: 14px;"), this);
        m_status->setAlignment(Qt::AlignCenter);
        m_status->hide();
        m_layout->addWidget(m_status, 1);
        launchDetached(QStringLiteral("deleted draft lines"), fetch(draftId));
    }

private:
    // The id is taken by value because the coroutine goes on after the constructor has returned,
    // when a reference to the caller's string might no longer be valid.
    QCoro::Task<void> fetch(QString id)
    {
        const AliveGuard alive(this);
        const DeletedItemsService service = m_container.read(deletedItemsServiceProvider);
        std::vector<Json> rows;
        bool failed = false;
        try {
            rows = co_await service.getDraftLines(id);
        } catch (const std::exception&) {
            failed = true;
        }
        // Choosing another item during the request deletes this pane. No member may be touched
        // before this check, the spinner included.
        if (!alive)
            co_return;
        m_spinner->hide();
        if (failed) {
            m_status->setObjectName(QStringLiteral("deletedDraftLinesError"));
            m_status->setText(QStringLiteral("Could not load line items for this deleted draft."));
            m_status->show();
            // After a failure the message stays and no table is made; loading again takes a new
            // pane.
            co_return;
        }
        LineItemsTableInputs in;
        for (const Json& row : rows)
            in.lines.push_back(deletedDraftLine(row));
        in.minRows = 5;
        in.growToFillViewport = false;
        in.editable = false;
        in.searchEnabled = false;
        in.fourDecimalUnits = m_container.read(fourDecimalUnitsProvider).state();
        in.newLineDateLabel = QStringLiteral("Deliver New Line by:");
        in.draftKey = id;
        // The table is created only once the lines are there. The hidden spinner and status label
        // take no room in the layout, so it gets the whole pane. A draft without lines still gets
        // a table, not a message.
        auto* table = new LineItemsTable(m_container.read(schedulerProvider), this);
        table->setObjectName(QStringLiteral("deletedDraftLinesTable"));
        table->setInputs(std::move(in));
        m_layout->addWidget(table, 1);
    }

    ProviderContainer& m_container;
    QVBoxLayout* m_layout = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QLabel* m_status = nullptr;
};

namespace deleted_items_screen_detail {
// Views alive now: a view that goes while a newer one shows leaves the selection to it.
int& liveViews()
{
    static int count = 0;
    return count;
}
} // namespace deleted_items_screen_detail

// The three columns are made once and stay; only their contents are replaced later. The order
// matters towards the end: subscriptions, then the scale binding, then the first drawing.
DeletedItemsView::DeletedItemsView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    ++dis::liveViews();
    setObjectName(QStringLiteral("deletedItemsView"));
    // Kept so the destructor can reach the selection without asking the container.
    m_selection = &container.read(selectedDeletedItemProvider);
    m_left = new QWidget;
    m_leftLayout = new QVBoxLayout(m_left);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_centre = new QWidget;
    m_centreLayout = new QVBoxLayout(m_centre);
    m_centreLayout->setContentsMargins(0, 0, 0, 0);
    m_right = new QWidget;
    m_rightLayout = new QVBoxLayout(m_right);
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    DesktopModuleBodyParts parts;
    parts.leftPanel = m_left;
    parts.showLeftDivider = true;
    parts.center = m_centre;
    parts.rightWindow = m_right;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DesktopModuleBody(parts, this));

    // Any of the three holders redraws both sides, since list marks, centre and summary depend on
    // more than one of them. The view is the connection's context, so the connections end with it.
    const auto follow = [this](NotifierBase& holder) {
        connect(&holder, &NotifierBase::changed, this, [this] {
            rebuildLeft();
            rebuildCentre();
        });
    };
    auto bin = std::make_shared<ProviderSubscription<DeletedItemsNotifier>>(container.watch(deletedItemsProvider));
    auto category = std::make_shared<ProviderSubscription<ValueNotifier<DeletedItemsCategory>>>(
        container.watch(deletedItemsCategoryProvider));
    auto selection =
        std::make_shared<ProviderSubscription<SelectedDeletedItemNotifier>>(container.watch(selectedDeletedItemProvider));
    follow(bin->get());
    follow(category->get());
    follow(selection->get());
    // Keeps the subscriptions for as long as the view; the local pointers alone would end with the
    // constructor.
    m_watches = {bin, category, selection};
    // The saved-search list's width is the column's in base units: it follows the scale too.
    m_scale = new ScaleBinding(this, [this] {
        applyLeftInsets();
        if (m_searchList)
            rebuildLeft();
    });
    // Must come after m_scale is set, because the insets of both sides are computed with it.
    rebuildLeft();
    rebuildCentre();
}

DeletedItemsView::~DeletedItemsView()
{
    *m_alive = false;
    // Counted down before the timer runs. If a new view was built before this one went, the count
    // goes from 2 to 1 and the selection stays; if this was the only one, it reaches 0 and the
    // selection is cleared.
    --dis::liveViews();
    // The next visit starts with an empty viewing pane.
    QPointer<SelectedDeletedItemNotifier> selection = m_selection;
    // Waits for the next turn of the event loop, so that a view built right after this one is
    // counted too. The lambda holds a guarded pointer to the holder and nothing of the dying view.
    QTimer::singleShot(0, [selection] {
        if (selection && dis::liveViews() == 0)
            selection->clear();
    });
}

bool DeletedItemsView::event(QEvent* event)
{
    // The saved-search list takes the left column's width from the nearest scope.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followNearestScope(this, m_layoutScope, [this] { rebuildLeft(); });
    return QWidget::event(event);
}

// Null while a draft category is shown, just as draftList() is null while saved searches are. A
// change of category replaces the widget, so callers should not keep the pointer.
SavedSearchListPanel* DeletedItemsView::searchList() const
{
    return m_searchList;
}

RecordList* DeletedItemsView::draftList() const
{
    return m_draftList;
}

// Set only while a saved search is selected. For a draft the restoring button is the summary's
// own, kept in m_draftUndelete.
QPushButton* DeletedItemsView::undeleteButton() const
{
    return m_undelete;
}

QWidget* DeletedItemsView::makeFilterPill()
{
    const DeletedItemsCategory current = m_container.read(deletedItemsCategoryProvider).state();
    SortPillInputs in;
    // The category travels through the pill as an int and is cast back in onChanged, so both
    // places must use the same enum.
    in.value = int(current);
    in.label = deletedItemsCategoryLabel(current);
    in.semanticLabel = QStringLiteral("Filter");
    for (DeletedItemsCategory c : deletedItemsFilterOptions(m_container.read(clientConfigProvider).state().isZdx()))
        in.options.push_back({QVariant(int(c)), deletedItemsCategoryLabel(c)});
    ProviderContainer* c = &m_container;
    // Captures the container, not the view or the pill: setting the category rebuilds the left
    // column and retires the list holding this very pill while its callback is still running.
    in.onChanged = [c](const QVariant& value) {
        c->read(deletedItemsCategoryProvider).set(DeletedItemsCategory(value.toInt()));
    };
    auto* pill = new SortPillDropdown(std::move(in));
    pill->setObjectName(QStringLiteral("deletedItemsFilter"));
    m_filter = pill;
    return pill;
}

void DeletedItemsView::applyLeftInsets()
{
    // The saved-search list keeps its own insets; the draft list, which has no
    // Create New row here, is set in so its heading stands where the
    // saved-search list's does, clear of the header line and the rail.
    const bool drafts = m_container.read(deletedItemsCategoryProvider).state() != DeletedItemsCategory::instantPricing;
    // In base units the draft list is set in by 16 from the left and by 32 from the top; saved
    // searches get 0 for both.
    const int side = drafts ? m_scale->px(dis::kDraftListInset) : 0;
    const int top = drafts ? m_scale->px(2 * dis::kDraftListInset) : 0;
    m_leftLayout->setContentsMargins(side, top, 0, 0);
}

// Fills the inputs of the list for the current category from the holders, then either builds that
// list or updates the one on show. At most one of m_searchList and m_draftList is set afterwards.
void DeletedItemsView::rebuildLeft()
{
    const DeletedItemsCategory category = m_container.read(deletedItemsCategoryProvider).state();
    const DeletedItemsResult& bin = m_container.read(deletedItemsProvider).state();
    const auto& selection = m_container.read(selectedDeletedItemProvider).state();
    // The mark needs a matching category: a selected quote is not marked in the purchasing list,
    // even if an id there were equal.
    const std::optional<QString> selectedId =
        selection && selection->category == category ? std::optional<QString>(selection->id) : std::nullopt;
    ProviderContainer* c = &m_container;
    QPointer<DeletedItemsView> self(this);
    // The category is fixed when the list is built, so a row always selects an item of the kind
    // its list shows.
    const auto select = [c, category](const QString& id) {
        c->read(selectedDeletedItemProvider).set(DeletedItemSelection{category, id});
    };
    const auto restoreRow = [self, category](const QString& id) {
        if (self)
            self->restore(id, category);
    };
    const bool rebuild = m_leftCategory != category;
    if (rebuild) {
        dis::dropLater(m_searchList, m_leftLayout);
        dis::dropLater(m_draftList, m_leftLayout);
        // The old lists live on until the event loop deletes them, so the pointers are cleared
        // now; otherwise the checks below would update a list that is on its way out.
        m_searchList = nullptr;
        m_draftList = nullptr;
        m_leftCategory = category;
    }
    if (category == DeletedItemsCategory::instantPricing) {
        SavedSearchListInputs in;
        const ProductMapping& mapping = m_container.read(productMappingProvider).state();
        const auto& brackets = m_container.read(weightPriceBracketsProvider).state();
        for (const SavedSearchModel& s : bin.savedSearches)
            in.items.append(toUiSavedSearch(s, mapping, brackets));
        in.selectedId = selectedId;
        // Used until a layout scope is found. With one, a 421.5 pixel column at scale 1.5 gives
        // 421.5 / 1.5 = 281 base units.
        in.width = 281;
        if (const auto metrics = DesktopLayoutScope::maybeOf(this))
            in.width = metrics->leftPanelWidth / UiScale::of(this); // window pixels to base units
        in.onSelect = select;
        in.title = QStringLiteral("DELETED ITEMS");
        in.titleColor = Qt::white;
        in.showHeaderRow = false;
        in.restoreMode = true;
        in.onRestore = restoreRow;
        in.restoringId = m_restoringId;
        // Within a category the list widget stays and only gets new inputs, so a selection or a
        // restore does not replace the row that was just clicked.
        if (rebuild || !m_searchList) {
            applyLeftInsets();
            in.sortControl = makeFilterPill();
            m_searchList = new SavedSearchListPanel(m_container, std::move(in), m_left);
            m_searchList->setObjectName(QStringLiteral("deletedItemsSearchList"));
            m_leftLayout->addWidget(m_searchList);
        } else {
            // Hands the current pill back with the new inputs, because makeFilterPill() would
            // create a second one.
            in.sortControl = m_searchList->inputs().sortControl;
            m_searchList->setInputs(std::move(in));
        }
        return;
    }
    RecordListInputs in;
    in.title = QStringLiteral("DELETED ITEMS");
    in.accentColor = Qt::white;
    // Saved searches have returned above, so whatever is not quoting here is purchasing.
    for (const PoDraftModel& d : category == DeletedItemsCategory::quoting ? bin.quotes : bin.purchaseOrders)
        in.items.push_back(poDraftToRecordItem(d));
    in.selectedId = selectedId;
    in.onSelect = select;
    in.showActionRow = false;
    in.restoreMode = true;
    in.onRestore = restoreRow;
    in.restoringId = m_restoringId;
    if (rebuild || !m_draftList) {
        applyLeftInsets();
        in.headerDropdown = makeFilterPill();
        m_draftList = new RecordList(m_container, std::move(in), m_left);
        m_draftList->setObjectName(QStringLiteral("deletedItemsDraftList"));
        m_leftLayout->addWidget(m_draftList);
    } else {
        // As with the saved searches, the pill already in the list is passed on.
        in.headerDropdown = m_draftList->inputs().headerDropdown;
        m_draftList->setInputs(std::move(in));
    }
}

// Redraws the centre only when the shown item differs, but the right column on every call, because
// its button changes with the state of the restore.
void DeletedItemsView::rebuildCentre()
{
    const DeletedItemsResult& bin = m_container.read(deletedItemsProvider).state();
    const auto& selection = m_container.read(selectedDeletedItemProvider).state();
    const DeletedItemModel model = selectedDeletedItemModel(bin, selection);
    // Compares the whole model, not just the id, so changed data also redraws. An equal model
    // keeps the pane, which saves a draft from loading its lines again when only the restoring
    // mark changes.
    const bool sameItem = m_centrePane && model == m_shownModel;
    m_shownModel = model;
    const bool busy = selection && m_restoringId == selection->id;
    ProviderContainer* c = &m_container;
    QPointer<DeletedItemsView> self(this);
    // Reads the selection at the time of the click, so the button restores what is selected then,
    // not what was selected when it was built.
    const auto undeleteSelected = [self, c] {
        const auto& sel = c->read(selectedDeletedItemProvider).state();
        if (self && sel)
            self->restore(sel->id, sel->category);
    };

    if (!sameItem) {
        dis::dropLater(m_centrePane, m_centreLayout);
        m_centrePane = nullptr;
        if (const auto* search = std::get_if<SavedSearchModel>(&model)) {
            // The helpers below look up an id in a list of searches, so the one search is wrapped
            // in a list of its own.
            const SavedSearchList one{*search};
            const std::optional<QString> id = search->id;
            PriceSearchInputs in;
            in.catalogue = m_container.read(priceSearchSuggestionIndexProvider).state();
            const QHash<QString, double> prices = initialPricesFor(id, one);
            // The prices are copied into the function because the panel calls it after this method
            // has ended. A product without a saved price gets 0.
            in.priceFor = [prices](const PriceSearchProduct& p, const PriceSearchContext&) { return prices.value(p.productId, 0); };
            const ProductMapping mapping = m_container.read(productMappingProvider).state();
            // Carries its own copy of the mapping for the same reason; a product the mapping does
            // not know counts as not safe.
            in.isSafeProduct = [mapping](const PriceSearchProduct& p) {
                const CatalogueRow* row = mapping.find(p.productId);
                return row && isSafeProductRow(*row);
            };
            in.fourDecimalUnits = m_container.read(fourDecimalUnitsProvider).state();
            in.initialResults = initialResultsFor(id, one);
            in.initialPrices = prices;
            PriceSearchInitial defaults;
            defaults.orderSize = 5000;
            in.initial = initialCtxFor(id, one, defaults);
            // Set after initialCtxFor(), so the unit is cwt and the title empty whatever the saved
            // search holds; the title is passed as expiredTitle instead.
            in.initial.unit = PricingUnit::cwt;
            in.initial.title.clear();
            in.emptyResultsGraphic = QStringLiteral(":/assets/upArrow_emptySearchResult.svg");
            in.expired = true;
            in.expiredTitle = search->title.isEmpty() ? QStringLiteral("Untitled") : search->title;
            in.expiredCreatedAt = search->createdAt;
            in.zipEditable = false;
            auto* panel = new PriceSearchPanel(std::move(in), m_centre);
            panel->setObjectName(QStringLiteral("deleted-") + search->id);
            m_centrePane = panel;
        } else if (const auto* draft = std::get_if<PoDraftModel>(&model)) {
            auto* pane = new QWidget(m_centre);
            pane->setObjectName(QStringLiteral("deletedDraftPane"));
            auto* column = new QVBoxLayout(pane);
            column->setContentsMargins(0, 0, 0, 0);
            // The header above the lines, scrolled as one, as on the order screens.
            OrderHeaderInfo* header =
                dis::draftHeader(m_container, *draft, m_container.read(clientConfigProvider).state().isDuvanel(), nullptr);
            // Creating the lines pane starts its request, so each new draft pane loads once. The
            // header is made without a parent and handed to the scroll shell.
            column->addWidget(new PoScrollShell(header, new DeletedDraftLinesPane(m_container, draft->id), true, pane), 1);
            m_centrePane = pane;
        } else {
            m_centrePane = dis::emptyPane(m_centre);
        }
        m_centreLayout->addWidget(m_centrePane);
    }

    dis::dropLater(m_rightPane, m_rightLayout);
    m_rightPane = nullptr;
    // Both buttons belong to the column just dropped, so neither pointer may outlive this step;
    // the branches below set the one that applies.
    m_undelete = nullptr;
    m_draftUndelete = nullptr;
    auto* right = new QWidget(m_right);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (const auto* draft = std::get_if<PoDraftModel>(&model)) {
        const ClientConfig& client = m_container.read(clientConfigProvider).state();
        const DeletedDraftSummary s =
            deletedDraftSummary(*draft, client.id, m_container.read(tenantSalesTaxExemptProvider).state());
        // Everything that is not a purchase order uses the quote layout of the summary.
        const PoMode mode = draft->orderType == PoDraftOrderType::Po ? PoMode::Purchase : PoMode::Quote;
        // The order screens' summary, read-only; its action button restores.
        OrderSummaryInputs in;
        in.config = poModeConfigFor(mode);
        in.committedWeight = draft->totalWeight;
        in.weightBrackets = orderSummaryStateInputs(m_container, mode).weightBrackets;
        in.materialTotal = s.materialTotal;
        in.salesTax = s.salesTax.value_or(0);
        // Keeps an unknown tax apart from a real zero: none is passed as 0 with this flag on, a
        // stored 0 as 0 with it off.
        in.salesTaxTbdWhenZero = !s.salesTax;
        in.deposit = s.deposit;
        in.showDeposit = true;
        in.subscription = s.subscription.value_or(0);
        in.showSubscription = s.subscription.has_value();
        // The total already worked out by deletedDraftSummary() is given as the override, so a
        // total stored with the draft is the one passed on.
        in.totalOverride = s.total;
        if (s.showPaymentMethod && !s.paymentMethod.isEmpty())
            in.paymentMethod = s.paymentMethod;
        in.paymentMethodEnabled = false;
        in.showPaymentMethodArrow = false;
        in.showPrimaryAction = true;
        in.actionLabelOverride = busy ? QStringLiteral("RESTORING...") : QStringLiteral("UNDELETE");
        in.primaryActionEnabled = !busy;
        in.onPrimaryAction = undeleteSelected;
        in.showTerms = false;
        in.showEstimateNote = false;
        auto* summary = new OrderSummary(m_container, std::move(in), right);
        summary->setObjectName(QStringLiteral("deletedDraftSummary"));
        // Null if the summary's button is of another type.
        m_draftUndelete = qobject_cast<OrderSummaryActionButton*>(summary->primaryButton());
        column->addWidget(summary);
    } else if (!std::holds_alternative<std::monostate>(model)) {
        // Level with the frozen search's top, clear of the header line.
        column->setContentsMargins(0, m_scale->px(dis::kDraftListInset), 0, 0);
        m_undelete = dis::undeleteButton(busy, right);
        // Tied to the column rather than the view, so the connection goes when this column is
        // deleted.
        connect(m_undelete, &QPushButton::clicked, right, undeleteSelected);
        column->addWidget(m_undelete);
    }
    // Takes up the spare height so the summary or button stays at the top.
    column->addStretch(1);
    m_rightPane = right;
    m_rightLayout->addWidget(right);
}

// m_restoringId is a plain member, not a holder, so changing it sends no signal and both sides
// have to be redrawn by hand.
void DeletedItemsView::refreshRestoring()
{
    rebuildLeft();
    rebuildCentre();
}

// Marks the item as busy, sends the request and, once it succeeds, takes the item out of the bin.
// Rows and the right column's button both end here. There is one mark for the whole view: if B is
// restored while A is still running, the mark moves to B, and A's end leaves it there.
void DeletedItemsView::restore(const QString& id, DeletedItemsCategory category)
{
    m_restoringId = id;
    refreshRestoring();
    ProviderContainer* c = &m_container;
    QPointer<DeletedItemsView> self(this);
    // The task holds its own copies of the flag, the id and the category, since the view may be
    // deleted during the request. The destructor sets the shared flag to false.
    std::shared_ptr<bool> alive = m_alive;
    launch(QStringLiteral("deleted items restore"), [c, self, alive, id, category]() -> QCoro::Task<void> {
        const DeletedItemsService service = c->read(deletedItemsServiceProvider);
        std::exception_ptr failure;
        try {
            co_await service.restore(category, id);
        } catch (...) {
            // The exception is kept for later because C++ does not allow co_await inside a catch
            // block, and the dialog below is awaited.
            failure = std::current_exception();
        }
        const bool shown = *alive && self;
        // Only the mark of this restore goes: a later one keeps its own.
        if (shown && self->m_restoringId == id) {
            self->m_restoringId.reset();
            self->refreshRestoring();
        }
        if (failure) {
            // The dialog is opened on the view, so a failure after the user has left shows
            // nothing. Either way the item stays in the bin and the selection is unchanged.
            if (shown) {
                std::vector<AppDialogAction<int>> actions{{QStringLiteral("Ok"), 0}};
                co_await showAppDialog<int>(self.data(), std::move(actions), deletedItemsRestoreErrorMessage(failure),
                                            AppDialogStatus::error);
            }
            co_return;
        }
        // Done even when the view is gone, so the next visit does not list the restored item. With
        // a view on show, the holder's change redraws it.
        c->read(deletedItemsProvider).remove(id, category);
        SelectedDeletedItemNotifier& selection = c->read(selectedDeletedItemProvider);
        // The user may have picked another item during the request; that selection must stay.
        if (selection.state() && selection.state()->id == id)
            selection.clear();
    });
}

BuyerDeletedItemsScreen::BuyerDeletedItemsScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("buyerDeletedItemsScreen"));
    // The gate gets a test for buyers and a factory, so the view, with its subscriptions, is made
    // by the gate and not by this constructor.
    m_gate = new AuthGate(
        container, [](const PostLoginUser& user) { return user.isBuyer(); },
        [&container](const PostLoginUser&, const QString&) -> QWidget* { return new DeletedItemsView(container); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);
}

// Null when the gate's current screen is not a DeletedItemsView, so callers have to check.
DeletedItemsView* BuyerDeletedItemsScreen::view() const
{
    return qobject_cast<DeletedItemsView*>(static_cast<AuthGate*>(m_gate)->screen());
}

void registerDeletedItemsScreen(ScreenRegistry& screens)
{
    // Each call of the factory makes a new screen. The context's container is dereferenced without
    // a check, so it must be set.
    screens.registerScreen(QStringLiteral("buyer-deleted-items"), [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
        return new BuyerDeletedItemsScreen(*context.container);
    });
}

} // namespace ferrolyn
