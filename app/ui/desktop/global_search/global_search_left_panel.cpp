/*
 * Shows search hits as one scrolling list of headers, cards and plain rows, painted by a delegate
 * instead of being built from a widget per row. Data flows through rebuild(), which reads the
 * results and record lists, refills m_records, m_rows and m_entries, and resets a list model that
 * merely points at those members. Painting, hit testing and scrolling then find their data through
 * the entry for a row. Cards are drawn by hidden stamp widgets or paint functions, so hover and
 * taps are worked out from geometry in eventFilter() and tapAt().
 */
#include "ui/desktop/global_search/global_search_left_panel.h"

#include "core/providers/provider.h"
#include "core/theme/app_theme.h"
#include "features/global_search/global_search.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "core/config/runtime_client.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/seller_orders/seller_order_groups.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "core/async/async.h"
#include "core/logging/logging.h"
#include "ui/desktop/draft_records/record_card.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"
#include "ui/desktop/order_management/order_list/order_management_card.h"
#include "ui/desktop/primitives/snack_bar.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/global_search/global_search_category_icon.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_parts.h"
#include "ui/responsive/ui_scale.h"

#include <QAbstractListModel>
#include <QDate>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVariantAnimation>
#include <QEasingCurve>
#include <QPixmap>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ferrolyn {

namespace global_search_left_panel_detail {

// Sizes before UI scaling; the delegate and tapAt() pass them through scaledPx or scaledPxF with
// the panel's factor. kDimmed is an opacity and is not scaled.
constexpr double kHeaderHeight = 34;
constexpr double kOtherHeight = 36;
constexpr double kCardGap = 2;
constexpr double kGroupGap = 10;
constexpr double kPad = 14;
constexpr double kDimmed = 0.3;

TextStyle textOf(double size, int weight, const QColor& color)
{
    return TextStyle().withSize(size).withWeight(weight).withColor(color);
}

// A painting stamp takes the hover look of the card it paints, as the pointer
// entering or leaving it would give.
void setStampHovered(QWidget* stamp, bool hovered)
{
    if (hovered) {
        QEnterEvent enter(QPointF(0, 0), QPointF(0, 0), QPointF(0, 0));
        // sendEvent delivers at once, so the stamp has handled the event before the caller renders
        // it, and the event can live on the stack.
        QCoreApplication::sendEvent(stamp, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(stamp, &leave);
    }
}

} // namespace global_search_left_panel_detail

namespace glp = global_search_left_panel_detail;

// The panel's entries for the list view; the panel paints them.
class SearchResultListModel : public QAbstractListModel {
public:
    explicit SearchResultListModel(QObject* parent) : QAbstractListModel(parent) {}

    // Keeps the two pointers without copying, so the rows and entries must outlive their use here;
    // the panel passes its own members. The begin and end calls make the view drop its indexes and
    // row layout even when the pointers are the same as before.
    void reset(const SearchResultRows* rows, const std::vector<SearchResultEntry>* entries)
    {
        beginResetModel();
        m_rows = rows;
        m_entries = entries;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat list: a valid parent is a row, and rows have no children. Before the first reset
        // the count is zero.
        return parent.isValid() || !m_entries ? 0 : int(m_entries->size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_entries || !index.isValid() || index.row() >= int(m_entries->size()))
            return {};
        const SearchResultEntry& e = (*m_entries)[std::size_t(index.row())];
        // The delegate paints from entry() and does not read this text, so it serves accessibility
        // and other readers of the model.
        if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole) {
            switch (e.kind) {
            case SearchResultEntry::Kind::header: return e.text;
            case SearchResultEntry::Kind::card: return m_rows->cards[std::size_t(e.index)].title;
            case SearchResultEntry::Kind::other: return m_rows->others[std::size_t(e.index)].label;
            }
        }
        return {};
    }
    // Returns null for a row out of range, including the -1 that an invalid QModelIndex reports.
    // The delegate, eventFilter() and tapAt() pass rows in unchecked and rely on that.
    const SearchResultEntry* entry(int row) const
    {
        return m_entries && row >= 0 && row < int(m_entries->size()) ? &(*m_entries)[std::size_t(row)] : nullptr;
    }
    const SearchResultRows* rows() const { return m_rows; }

private:
    const SearchResultRows* m_rows = nullptr;
    const std::vector<SearchResultEntry>* m_entries = nullptr;
};

// Paints headers, the feature screens' own cards and plain rows; reads the
// selection and the dim level from the panel.
class SearchResultDelegate : public QStyledItemDelegate {
public:
    SearchResultDelegate(GlobalSearchLeftPanel* panel, SearchResultListModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_panel(panel), m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const double f = UiScale::of(m_panel);
        const SearchResultEntry* e = m_model->entry(index.row());
        if (!e)
            return {};
        // Plain rows keep this height; headers and cards replace it. The gap under a card is part
        // of its row: at scale 1 a card 100 high takes 102 inside a group and 110 as the last of
        // one. paint() and tapAt() therefore compute the card box again without the gap.
        double h = glp::kOtherHeight;
        if (e->kind == SearchResultEntry::Kind::header)
            h = glp::kHeaderHeight;
        else if (e->kind == SearchResultEntry::Kind::card)
            h = m_panel->cardHeight(m_model->rows()->cards[std::size_t(e->index)]) +
                (e->lastOfGroup ? glp::kGroupGap : glp::kCardGap);
        return QSize(option.rect.width(), scaledPx(h, f));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const SearchResultEntry* e = m_model->entry(index.row());
        if (!e)
            return;
        const double f = UiScale::of(m_panel);
        const AppTokens& t = appTokens();
        const std::optional<QString> selected = m_panel->selectedHitId();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect);
        const double pad = scaledPxF(glp::kPad, f);
        bool isSelected = false;
        if (e->kind == SearchResultEntry::Kind::card)
            isSelected = selected && m_model->rows()->cards[std::size_t(e->index)].hit.id == *selected;
        // The selected card stays at full opacity, while the other rows follow the running fade.
        p->setOpacity(isSelected ? 1.0 : m_panel->dimOpacity());

        if (e->kind == SearchResultEntry::Kind::header) {
            p->setFont(scaledFont(glp::textOf(12, 700, t.textMuted), f));
            p->setPen(t.textMuted);
            p->drawText(r.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, e->text);
        } else if (e->kind == SearchResultEntry::Kind::card) {
            const SearchResultCard& card = m_model->rows()->cards[std::size_t(e->index)];
            // Uses the card's own height, since option.rect also covers the gap that sizeHint()
            // added.
            const QRectF box(r.left(), r.top(), r.width(), scaledPxF(m_panel->cardHeight(card), f));
            m_panel->paintCard(*p, box, card, isSelected, e->lastOfGroup, m_panel->hoveredEntry() == index.row());
        } else {
            const GlobalSearchResultItem& hit = m_model->rows()->others[std::size_t(e->index)];
            const QRectF row = r.adjusted(pad, 0, -pad, 0);
            p->setFont(scaledFont(glp::textOf(13, 400, Qt::white), f));
            p->setPen(Qt::white);
            const QFontMetricsF fm(p->font());
            const QString date = hit.dateText.value_or(QString());
            // Reserves the date's width plus one pad, so the label is cut off before it reaches
            // the date. With a row 250 wide, a date of 60 and a pad of 14, the label gets 176.
            const double dateWidth = date.isEmpty() ? 0 : fm.horizontalAdvance(date) + pad;
            p->drawText(QRectF(row.left(), row.top(), row.width() - dateWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(hit.label, Qt::ElideRight, row.width() - dateWidth));
            if (!date.isEmpty()) {
                p->setPen(t.textMuted);
                p->drawText(row, Qt::AlignRight | Qt::AlignVCenter, date);
            }
        }
        p->restore();
    }

private:
    GlobalSearchLeftPanel* m_panel;
    SearchResultListModel* m_model;
};

GlobalSearchLeftPanel::GlobalSearchLeftPanel(ProviderContainer& container, OpenHit openHit, QWidget* parent)
    : QWidget(parent), m_container(container), m_open(std::move(openHit))
{
    setObjectName(QStringLiteral("globalSearchLeftPanel"));
    setAttribute(Qt::WA_Hover);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_createNew = new CreateNewButton(this);
    m_createNew->setState(false, {});
    layout->addWidget(m_createNew, 0, Qt::AlignLeft);
    m_title = new QLabel(QStringLiteral("SEARCH RESULTS"), this);
    m_title->setObjectName(QStringLiteral("globalSearchTitle"));
    layout->addWidget(m_title);

    m_sortPill = new SortPillDropdown(SortPillInputs{}, this);
    layout->addWidget(m_sortPill, 0, Qt::AlignLeft);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("globalSearchResultList"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setUniformItemSizes(false);
    // Without tracking, move events arrive only while a button is held, and the hover in
    // eventFilter() would not follow the pointer.
    m_view->setMouseTracking(true);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_model = new SearchResultListModel(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new SearchResultDelegate(this, m_model, this));
    // Mouse events in a scroll area go to its viewport, so the filter sits there and the positions
    // it sees are viewport coordinates.
    m_view->viewport()->installEventFilter(this);
    layout->addWidget(m_view, 1);

    // One saved-search tile, never shown, paints every pricing card and knows its icons.
    m_tileStamp = new SavedSearchItemTile(SavedSearchItemTileInputs{}, this);
    m_tileStamp->setVisible(false);

    m_dimFade = new QVariantAnimation(this);
    m_dimFade->setDuration(300);
    m_dimFade->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_dimFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dimOpacity = value.toDouble();
        applyDimOpacity();
    });

    m_empty = new QLabel(QStringLiteral("No search results found"), this);
    m_empty->setObjectName(QStringLiteral("globalSearchEmpty"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(m_empty, 1);

    const auto follow = [this](NotifierBase& holder) {
        connect(&holder, &NotifierBase::changed, this, [this] { rebuild(); });
    };
    auto search = std::make_shared<ProviderSubscription<GlobalSearchNotifier>>(container.watch(globalSearchProvider));
    follow(search->get());
    auto selection =
        std::make_shared<ProviderSubscription<GlobalSearchSelectionNotifier>>(container.watch(globalSearchSelectionProvider));
    follow(selection->get());
    // Holding the subscriptions here keeps them alive past the constructor; the local pointers
    // alone would release them at its end.
    m_watches = {search, selection};

    // m_scale has to be set before applyScale(), which reads it. rebuild() comes last because it
    // uses the model, pill, labels and fade created above.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    rebuild();
}

GlobalSearchLeftPanel::~GlobalSearchLeftPanel() = default;

std::optional<QString> GlobalSearchLeftPanel::selectedHitId() const
{
    // The id is copied out of the notifier's state, so the returned value survives a later change
    // of selection.
    const auto& selected = m_container.read(globalSearchSelectionProvider).state();
    return selected ? std::optional<QString>(selected->id) : std::nullopt;
}

void GlobalSearchLeftPanel::setSortOption(SavedSearchSortOption option)
{
    // Choosing the current option again does nothing; a new one goes through rebuild(), which
    // sorts the entries and also refreshes the pill's label.
    if (option == m_sort)
        return;
    m_sort = option;
    rebuild();
}

QString GlobalSearchLeftPanel::emptyText() const
{
    // isVisibleTo(this) tells whether the label would show within the panel, so the answer also
    // holds while the panel itself is hidden.
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}

// The rectangle is in viewport coordinates and includes the gap below a card. An id without an
// entry gives a null rectangle.
QRect GlobalSearchLeftPanel::entryRect(const QString& id) const
{
    const int row = searchResultEntryOf(m_entries, m_rows, id);
    return row < 0 ? QRect() : m_view->visualRect(m_model->index(row));
}

QSize GlobalSearchLeftPanel::sizeHint() const
{
    // Falls back to the unscaled 281 by 600 while there is no scale binding.
    return QSize(m_scale ? m_scale->px(281) : 281, m_scale ? m_scale->px(600) : 600);
}

void GlobalSearchLeftPanel::applyScale()
{
    const AppTokens& t = appTokens();
    m_title->setFont(m_scale->font(glp::textOf(16, 700, Qt::white)));
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    m_empty->setFont(m_scale->font(glp::textOf(14, 400, t.textMuted)));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
    layout()->setSpacing(m_scale->px(10));
    layout()->setContentsMargins(m_scale->px(14), m_scale->px(14), m_scale->px(10), 0);
    // Row heights come from the delegate and depend on the scale, but a change of scale sends no
    // model signal, so the view has to be told to measure the rows again.
    m_view->doItemsLayout();
}

// Gathers records for the categories that have hits, merges them with the results, then refreshes
// the model, the pill, the visible widget, the dimming and the scroll position. The records start
// out empty on each run, so a category that lost its hits leaves nothing behind.
void GlobalSearchLeftPanel::rebuild()
{
    const GlobalSearchResults& results = m_container.read(globalSearchProvider).state().results;
    SearchResultRecords records;
    const auto hasHits = [&results](GlobalSearchCategory c) {
        const auto it = results.categories.find(c);
        // A category that is present with an empty list counts as having no hits.
        return it != results.categories.end() && !it->second.empty();
    };
    // Record lists are followed only once their category has hits.
    const auto followOnce = [this](const auto& provider, bool& followed) -> auto& {
        using Holder = std::remove_reference_t<decltype(m_container.read(provider))>;
        // The flag lets the subscription be made once. It then stays for the panel's life, even if
        // a later search has no hits in that category.
        if (!followed) {
            followed = true;
            auto sub = std::make_shared<ProviderSubscription<Holder>>(m_container.watch(provider));
            // The zero timer runs rebuild() from the event loop, so a list that changes while
            // rebuild() is reading it does not enter it again. With the panel as context, a
            // pending call is dropped if the panel is destroyed.
            connect(&sub->get(), &NotifierBase::changed, this, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); });
            m_watches.push_back(sub);
        }
        return m_container.read(provider);
    };
    if (hasHits(GlobalSearchCategory::pricing))
        records.savedSearches = followOnce(savedSearchesProvider, m_followsSearches).state();
    if (hasHits(GlobalSearchCategory::order)) {
        const auto& state = followOnce(orderManagementListItemsProvider, m_followsOrders).state();
        if (state.hasData() && state.value)
            records.orders = *state.value;
    }
    if (hasHits(GlobalSearchCategory::previewOrder) || hasHits(GlobalSearchCategory::claimOrder)) {
        const SellerOrdersState& offered = followOnce(sellerOrdersProvider, m_followsSellerOrders).state();
        if (offered.hasData()) {
            const int minutes = sellerAvailInMinutes(m_container.read(referenceDataProvider).state().currentMap());
            // Maps state ids to codes once, so each order below needs one lookup. An unknown id
            // yields an empty code.
            QHash<qint64, QString> stateCodes;
            for (const StateRef& s : m_container.read(refStatesProvider).state())
                stateCodes.insert(s.id, s.code);
            // Taken once before the loop, so all rows are worked out against the same moment.
            const QDateTime now = QDateTime::currentDateTime();
            for (const SellerOrder& o : offered.orders) {
                const QString code = stateCodes.value(o.stateId);
                // Each offered order goes into both lists, so the same index means the same order
                // in either; only the mode differs.
                records.previewOrders.push_back(sellerOrderToPreviewOrder(o, minutes, false, SellerOrderMode::preview, code, now));
                records.claimOrders.push_back(sellerOrderToPreviewOrder(o, minutes, false, SellerOrderMode::claim, code, now));
            }
        }
    }
    if (hasHits(GlobalSearchCategory::quote) || hasHits(GlobalSearchCategory::purchase)) {
        const PoDraftListState& drafts = followOnce(poDraftsProvider, m_followsDrafts).state();
        // One followed list serves both categories. A draft of type Po goes to the purchase orders
        // and any other type to the quotes, even if only one of the categories has hits.
        for (const PoDraftModel& d : drafts.drafts)
            (d.orderType == PoDraftOrderType::Po ? records.purchaseOrders : records.quotes).push_back(d);
    }
    // These members form a chain of indexes and must be replaced together and in this order. For
    // instance, a card entry with index 2 means m_rows.cards[2], and if that is an order card with
    // recordIndex 5, its record is m_records.orders[5].
    m_records = std::move(records);
    m_rows = mergeSearchResultRows(results, m_records);
    m_entries = searchResultEntries(m_rows, m_sort, QDate::currentDate());
    m_model->reset(&m_rows, &m_entries);

    SortPillInputs pill;
    pill.value = int(m_sort);
    pill.label = savedSearchSortOptionLabel(m_sort);
    pill.semanticLabel = QStringLiteral("Sort");
    // The loop number is cast straight to the enum and comes back through onChanged as the same
    // int, so the options must keep the values 0 to 5. A further option needs a higher bound here.
    for (int i = 0; i < 6; ++i)
        pill.options.push_back({QVariant(i), savedSearchSortOptionLabel(SavedSearchSortOption(i))});
    pill.onChanged = [this](const QVariant& value) { setSortOption(SavedSearchSortOption(value.toInt())); };
    m_sortPill->setInputs(std::move(pill));

    // The list and the empty label both have stretch 1 in the layout; showing just one of them
    // gives it all the space that is left.
    const bool empty = m_entries.empty();
    m_view->setVisible(!empty);
    m_empty->setVisible(empty);
    updateDim();
    scrollSelectedIntoView();
}

void GlobalSearchLeftPanel::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    updateDim();
    QWidget::enterEvent(event);
}

void GlobalSearchLeftPanel::leaveEvent(QEvent* event)
{
    m_hovered = false;
    updateDim();
    QWidget::leaveEvent(event);
}

void GlobalSearchLeftPanel::updateDim()
{
    // Dims only while a hit is selected and the pointer is outside. With no selection the panel
    // stays at full opacity wherever the pointer is.
    const bool dim = !m_hovered && selectedHitId().has_value();
    // rebuild() calls this on each run, so an unchanged target must not restart the fade.
    if (dim == m_dimmed)
        return;
    m_dimmed = dim;
    // Fades from wherever a running fade has got to.
    m_dimFade->stop();
    // If the pointer leaves when the opacity has climbed back to 0.6, the new fade runs from 0.6
    // to 0.3 and still takes the full 300 ms.
    m_dimFade->setStartValue(m_dimOpacity);
    m_dimFade->setEndValue(dim ? glp::kDimmed : 1.0);
    m_dimFade->start();
}

void GlobalSearchLeftPanel::applyDimOpacity()
{
    // The list is left out because an effect on it would also dim the selected card; its rows read
    // the opacity in the delegate.
    for (QWidget* w : {static_cast<QWidget*>(m_createNew), static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_sortPill),
                       static_cast<QWidget*>(m_empty)}) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        if (!effect) {
            // Made on first use; setGraphicsEffect hands ownership to the widget, and later calls
            // find the effect again.
            effect = new QGraphicsOpacityEffect(w);
            w->setGraphicsEffect(effect);
        }
        effect->setOpacity(m_dimOpacity);
        // Full opacity costs nothing to draw.
        effect->setEnabled(m_dimOpacity < 1.0);
    }
    // The rows take up the new opacity when they are next painted, so a repaint is requested for
    // each step of the fade.
    m_view->viewport()->update();
}

// Gives the height before scaling and without the gap. The delegate's sizeHint() and paint() and
// tapAt() all start from it, so row size, drawn box and click area agree. Quotes and purchases
// share the default case.
double GlobalSearchLeftPanel::cardHeight(const SearchResultCard& card) const
{
    switch (card.hit.category) {
    case GlobalSearchCategory::pricing: return kSavedSearchTileHeight;
    case GlobalSearchCategory::previewOrder:
    case GlobalSearchCategory::claimOrder: return PreviewOrderRow::kHeight;
    case GlobalSearchCategory::order:
        return card.recordIndex >= 0 ? orderManagementCardHeight(m_records.orders[std::size_t(card.recordIndex)])
                                     : glp::kOtherHeight;
    default: return kRecordCardHeight;
    }
}

// Sets up the one shared tile for this card and returns it. The next call overwrites it, so the
// caller must render or measure it straight away. The panel keeps ownership.
SavedSearchItemTile* GlobalSearchLeftPanel::stampTile(const SearchResultCard& card, const QSize& size, bool selected,
                                                      bool lastInGroup, bool hovered) const
{
    SavedSearchItemTileInputs in;
    in.search = toUiSavedSearch(m_records.savedSearches[card.recordIndex], m_container.read(productMappingProvider).state(),
                                m_container.read(weightPriceBracketsProvider).state());
    in.selected = selected;
    in.showCategoryIcon = true;
    in.lastInGroup = lastInGroup;
    // Share and rename do nothing here; delete is handled by the panel's tap.
    in.onShare = [] {};
    in.onDelete = [] {};
    m_tileStamp->setInputs(std::move(in));
    // Comes before the loop below, so that a fade started by the hover event is finished there as
    // well.
    glp::setStampHovered(m_tileStamp, hovered);
    // The stamp paints one card after another: its colour change lands at once.
    for (QVariantAnimation* fade : m_tileStamp->findChildren<QVariantAnimation*>())
        if (fade->state() == QAbstractAnimation::Running)
            fade->setCurrentTime(fade->totalDuration());
    if (m_tileStamp->size() != size) {
        const QSize old = m_tileStamp->size();
        m_tileStamp->resize(size);
        // Hidden, so the tile lays out its icons only when told.
        QResizeEvent resized(size, old);
        QCoreApplication::sendEvent(m_tileStamp, &resized);
    }
    return m_tileStamp;
}

RecordCardActions GlobalSearchLeftPanel::draftActions() const
{
    RecordCardActions actions;
    // The callback is empty because tapAt() starts the real deletion. Painting and hit testing
    // both use this set of actions, so they work from the same icons.
    actions.onDelete = [] {};
    return actions;
}

void GlobalSearchLeftPanel::paintCard(QPainter& p, const QRectF& box, const SearchResultCard& card, bool selected,
                                      bool lastInGroup, bool hovered) const
{
    const double f = UiScale::of(this);
    switch (card.hit.category) {
    case GlobalSearchCategory::pricing: {
        SavedSearchItemTile* tile = stampTile(card, box.size().toSize(), selected, lastInGroup, hovered);
        const qreal dpr = m_view->viewport()->devicePixelRatioF();
        // The picture is sized in device pixels and then marked with the ratio: a 260 by 100 card
        // at ratio 2 gets 520 by 200 pixels and is still drawn at 260 by 100.
        QPixmap picture(box.size().toSize() * dpr);
        picture.setDevicePixelRatio(dpr);
        // A new pixmap has undefined contents, so it is cleared before the tile is drawn on it.
        picture.fill(Qt::transparent);
        // DrawChildren without the window background flag keeps the parts the tile does not paint
        // transparent. Going through a picture also lets the painter's opacity apply once to the
        // finished card, instead of to each overlapping part.
        tile->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        p.drawPixmap(box.topLeft(), picture);
        break;
    }
    case GlobalSearchCategory::previewOrder:
    case GlobalSearchCategory::claimOrder: {
        const bool claim = card.hit.category == GlobalSearchCategory::claimOrder;
        const bool duvanel = m_container.read(clientConfigProvider).state().isDuvanel();
        // The mode is fixed when a row widget is constructed, so previews and claims need a stamp
        // each.
        std::unique_ptr<PreviewOrderRow>& stamp = claim ? m_claimStamp : m_previewStamp;
        if (!stamp || m_stampDuvanel != duvanel) {
            m_previewStamp.reset();
            m_claimStamp.reset();
            m_stampDuvanel = duvanel;
        }
        // The cast is needed because this method is const and a parent pointer is not. The stamp
        // has two owners, but the unique_ptr member is destroyed first, and deleting a child
        // widget takes it off its parent's list.
        if (!stamp) {
            // Children of the panel for its scale, never shown.
            stamp.reset(new PreviewOrderRow(claim ? SellerOrderMode::claim : SellerOrderMode::preview, duvanel,
                                            const_cast<GlobalSearchLeftPanel*>(this)));
            stamp->setVisible(false);
        }
        // recordIndex counts within the list of the card's own mode.
        const auto& rows = claim ? m_records.claimOrders : m_records.previewOrders;
        stamp->setOrder(rows[std::size_t(card.recordIndex)]);
        stamp->setSelected(selected);
        glp::setStampHovered(stamp.get(), hovered);
        stamp->resize(box.size().toSize());
        const qreal dpr = m_view->viewport()->devicePixelRatioF();
        QPixmap picture(box.size().toSize() * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        stamp->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        p.drawPixmap(box.topLeft(), picture);
        break;
    }
    case GlobalSearchCategory::order: {
        OrderCardLook look;
        look.selected = selected;
        look.hovered = hovered;
        look.showCategoryIcon = true;
        look.isLast = lastInGroup;
        paintOrderManagementCard(p, box, f, m_records.orders[std::size_t(card.recordIndex)], look);
        break;
    }
    default: {
        RecordCardLook look;
        look.selected = selected;
        look.hovered = hovered;
        look.lastInGroup = lastInGroup;
        look.category = card.hit.category;
        // A card without a draft is painted from a blank RecordItem, and tapAt() skips the icon
        // test for it.
        paintRecordCard(p, box, f, card.draft.value_or(RecordItem{}), draftActions(), look);
        break;
    }
    }
}

bool GlobalSearchLeftPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseMove) {
        // Over empty space indexAt gives an invalid index with row -1, for which entry() returns
        // null, so the hover is cleared. Headers and plain rows clear it too.
        const int row = m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
        const SearchResultEntry* entry = m_model->entry(row);
        setHoveredEntry(entry && entry->kind == SearchResultEntry::Kind::card ? row : -1);
    } else if (watched == m_view->viewport() && event->type() == QEvent::Leave) {
        setHoveredEntry(-1);
    }
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Opening a hit may replace the screen's left side, this panel with it.
            const QPointer<GlobalSearchLeftPanel> self(this);
            tapAt(mouse->position().toPoint());
            // If the tap destroyed the panel, the base class must not be called on it; returning
            // true ends the handling of the event without touching a member.
            if (!self)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GlobalSearchLeftPanel::setHoveredEntry(int entry)
{
    // Move events come in quick succession, so a repaint is asked for only when the pointer
    // reaches another entry.
    if (entry == m_hoveredEntry)
        return;
    m_hoveredEntry = entry;
    m_view->viewport()->update();
}

// Takes a position in viewport coordinates. Headers and empty space do nothing, plain rows open
// their hit, and cards check their delete icon before opening.
void GlobalSearchLeftPanel::tapAt(const QPoint& pos)
{
    const QModelIndex index = m_view->indexAt(pos);
    const SearchResultEntry* e = m_model->entry(index.row());
    if (!e || e->kind == SearchResultEntry::Kind::header)
        return;
    // The call runs on copies: opening a hit of another kind rebuilds the
    // results screen, and this panel with it, from inside the call.
    const OpenHit open = m_open;
    if (e->kind == SearchResultEntry::Kind::other) {
        const GlobalSearchResultItem hit = m_rows.others[std::size_t(e->index)];
        if (open)
            open(hit);
        return;
    }
    const SearchResultCard card = m_rows.cards[std::size_t(e->index)];
    const QRect rect = m_view->visualRect(index);
    const double f = UiScale::of(this);
    // The box starts at 0,0 to match the local position and leaves out the gap. At scale 1, for a
    // card 100 high whose row starts at y 200, a click at 305 has local y 105 and is ignored.
    const QRectF box(0, 0, rect.width(), scaledPxF(cardHeight(card), f));
    const QPointF local = QPointF(pos - rect.topLeft());
    if (!box.contains(local))
        return;
    if (card.hit.category == GlobalSearchCategory::pricing) {
        // The tile gets the size it is painted with, so its icon areas match the picture.
        // Selection and hover are off because only the positions matter here.
        SavedSearchItemTile* tile = stampTile(card, box.size().toSize(), false, e->lastOfGroup, false);
        if (QWidget* area = tile->iconArea(QStringLiteral("Delete search"))) {
            // The icon area is mapped into the tile's coordinates, which are those of the local
            // position. Returning after the delete keeps the same tap from also opening the hit.
            if (QRect(area->mapTo(tile, QPoint()), area->size()).contains(local.toPoint())) {
                deletePricingRow(card.hit.id);
                return;
            }
        }
    } else if ((card.hit.category == GlobalSearchCategory::quote || card.hit.category == GlobalSearchCategory::purchase) &&
               card.draft) {
        // Uses the same kind of box, scale and actions as paintCard(), so the tested icon lies
        // where it was drawn.
        if (recordCardIconAt(local, box, f, *card.draft, draftActions()) == RecordCardLook::Icon::remove) {
            // The controller is looked up by mode, so the draft has to be deleted through the one
            // for its own category.
            const PoMode mode = card.hit.category == GlobalSearchCategory::quote ? PoMode::Quote : PoMode::Purchase;
            launchDetached(QStringLiteral("global search: delete draft"),
                           m_container.read(purchaseOrderControllerProvider(mode)).deleteDraft(card.hit.id));
            return;
        }
    }
    // Reached by a tap on the card that did not land on its delete icon.
    if (open)
        open(card.hit);
}

void GlobalSearchLeftPanel::deletePricingRow(const QString& id)
{
    launchDetached(QStringLiteral("global search: delete price search"), deletePricingRowBody(id));
}

// The id is taken by value because a coroutine keeps its parameters in its own frame; a reference
// could dangle once the caller has returned.
QCoro::Task<void> GlobalSearchLeftPanel::deletePricingRowBody(QString id)
{
    // The panel can be destroyed while the request runs. After the co_await the code therefore
    // uses only locals: the guarded pointer, tested before the message is shown, and the container
    // pointer, whose target must outlive the request.
    QPointer<GlobalSearchLeftPanel> self(this);
    ProviderContainer* container = &m_container;
    const SearchPricingService service = container->read(searchPricingServiceProvider);
    QStringList ids; // gcc 12 cannot keep a braced list alive across co_await
    ids.append(id);
    // The local lists are changed only after the service call succeeds, so a failure leaves the
    // card where it was.
    try {
        co_await service.deleteSearch(ids);
    } catch (...) {
        const QString why = describeException(std::current_exception());
        if (self)
            SnackBar::show(self, QStringLiteral("Failed to delete: ") + why);
        co_return;
    }
    // The hit stays in the results and moves to "Other matches".
    const std::optional<SavedSearchModel> removed = container->read(savedSearchesProvider).remove(id);
    // remove() gives nothing if the search is no longer in the list, and then nothing is added to
    // the deleted ones.
    if (removed)
        container->read(deletedSearchesProvider).add(removed->asDeleted());
}

void GlobalSearchLeftPanel::scrollSelectedIntoView()
{
    const std::optional<QString> id = selectedHitId();
    if (!id)
        return;
    const int index = searchResultEntryOf(m_entries, m_rows, *id);
    // The same hit in the same row does not scroll again, so a rebuild leaves the list where the
    // user moved it. If a new sort order takes the hit from row 4 to row 9, it is brought into
    // view once more.
    if (index < 0 || (m_lastScrolledId == id && m_lastScrolledIndex == index))
        return;
    m_lastScrolledId = id;
    m_lastScrolledIndex = index;
    QPointer<GlobalSearchLeftPanel> self(this);
    // Waits for the event loop, so the view can settle after the model reset. Another rebuild may
    // shorten the list in the meantime, hence the fresh check of the row count.
    QTimer::singleShot(0, this, [self, index] {
        if (!self || index >= self->m_model->rowCount())
            return;
        self->m_view->scrollTo(self->m_model->index(index), QAbstractItemView::EnsureVisible);
    });
}

} // namespace ferrolyn
