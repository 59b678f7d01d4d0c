/*
 * Fetches the product catalogue and shows it in a grid with two filter toggles, sorting and a copy
 * button painted inside one column. load() hands the rows to showCatalogue(), which fills m_all;
 * refilter() puts the kept rows in m_rows, resort() fills m_order with positions in m_rows, and
 * showRows() gives the grid a reader that goes through m_order. A toggle re-enters at refilter()
 * and a sort change at resort(), so neither fetches again. The copy button is no widget: a
 * delegate paints it and an event filter finds the pointer on it, both using copyIconRect().
 */
#include "ui/desktop/admin/catalog/product_listing_screen.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "features/auth_onboarding/catalogue_service.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ferrolyn {

namespace product_listing_screen_detail {

// Icon and slot are in unscaled units that pass through scaledPx before use. The slot is the strip
// kept free of text at the right end of the cell, and the icon is centred in it.
constexpr double kCopyIconUnits = 16;
constexpr double kCopySlotUnits = 28;
constexpr int kBubbleLifeMs = 2000;
constexpr int kIconFadeMs = 150;
constexpr double kRestOpacity = 0.4;

// The copy button's square inside a cell of the search-text column.
QRect copyIconRect(const QRect& cell, double factor)
{
    const int size = scaledPx(kCopyIconUnits, factor);
    const int slot = scaledPx(kCopySlotUnits, factor);
    // At factor 1 the slot is 28 and the icon 16, so a cell whose right() is 300 gets its icon at
    // x = 300 - 28 + 6 = 278, with about 6 px free on both sides.
    return QRect(cell.right() - slot + (slot - size) / 2, cell.center().y() - size / 2, size, size);
}

// The grid's own painting for the text, narrowed so it stops before the copy
// button, and the button drawn at 40 % (full while the pointer is on it).
class CopyCellDelegate : public QStyledItemDelegate {
public:
    // The table becomes the parent and deletes this delegate with itself. The base delegate is
    // only borrowed, so it must live as long as this one.
    CopyCellDelegate(QAbstractItemDelegate* base, QTableView* table)
        : QStyledItemDelegate(table), m_base(base), m_table(table)
    {
    }
    // The button under the pointer fades to full, the one it left back to 40 %.
    QPersistentModelIndex hovered;
    // Both indexes are kept between events, so they are persistent: they follow their cell when
    // the model moves rows and turn invalid when it is removed.
    QPersistentModelIndex left;
    double hoveredOpacity = kRestOpacity;
    double leftOpacity = kRestOpacity;

    // An unset index is invalid and equals no painted cell, so with the pointer off the icons this
    // falls through to the resting 0.4.
    double opacityOf(const QModelIndex& index) const
    {
        if (index == hovered)
            return hoveredOpacity;
        if (index == left)
            return leftOpacity;
        return kRestOpacity;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const double factor = UiScale::of(m_table);
        const int slot = scaledPx(kCopySlotUnits, factor);
        QStyleOptionViewItem narrowed = option;
        narrowed.rect.setRight(option.rect.right() - slot);
        const AppTokens& t = AppTokens::dark();
        painter->save();
        // The base delegate paints only the narrowed rectangle, so the odd-row stripe and the
        // bottom line are continued by hand across the slot. They have to match the look of the
        // rest of the row, or a seam shows before the icon.
        const QRect rest(narrowed.rect.right() + 1, option.rect.top(), slot, option.rect.height());
        if (index.row() % 2 == 1)
            painter->fillRect(rest, QColor(255, 255, 255, 10));
        painter->setPen(QPen(t.border, 1));
        painter->drawLine(rest.bottomLeft(), rest.bottomRight());
        painter->restore();
        m_base->paint(painter, narrowed, index);

        const QRect icon = copyIconRect(option.rect, factor);
        // A second save and restore keeps the opacity and antialiasing of the icon from leaking
        // into the cells painted next with the same painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(opacityOf(index));
        painter->setPen(QPen(t.textPrimary, std::max(1.0, 1.4 * factor)));
        painter->setBrush(Qt::NoBrush);
        const QRectF r(icon);
        // The icon is two overlapping squares, each 62 % of its side: 9.92 px for a 16 px icon,
        // one in the top left corner and one in the bottom right.
        const double w = r.width() * 0.62;
        const double radius = 2 * factor;
        painter->drawRoundedRect(QRectF(r.left(), r.top(), w, w), radius, radius);
        // The front square is filled so that it hides the corner of the one behind it.
        painter->setBrush(t.surface);
        painter->drawRoundedRect(QRectF(r.right() - w, r.bottom() - w, w, w), radius, radius);
        painter->restore();
    }

private:
    QAbstractItemDelegate* m_base;
    QTableView* m_table;
};

// Presses, hovers and tooltips over the copy buttons of the visible rows.
class CopyCellInput : public QObject {
public:
    CopyCellInput(QTableView* table, CopyCellDelegate* delegate, std::function<void(int row, QPoint global)> copy)
        : QObject(table), m_table(table), m_delegate(delegate), m_copy(std::move(copy))
    {
        // Without mouse tracking the viewport gets move events only while a button is held, and
        // hovering would go unnoticed.
        table->viewport()->setMouseTracking(true);
        table->viewport()->installEventFilter(this);
        // One 0 to 1 animation drives both fades, so the icon being entered and the one being left
        // change in step.
        m_fade = new QVariantAnimation(this);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fade->setDuration(kIconFadeMs);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const double p = v.toDouble();
            // Rises from 0.4 to 1.0; halfway, at p = 0.5, it is 0.7.
            m_delegate->hoveredOpacity = kRestOpacity + (1.0 - kRestOpacity) * p;
            // Falls from the opacity the icon had when the pointer left it. An icon left at 0.7 is
            // back at 0.4 when p is 0.5, and the max holds it there for the rest of the fade.
            m_delegate->leftOpacity = std::max(kRestOpacity, m_leftFrom - (1.0 - kRestOpacity) * p);
            repaint(m_delegate->hovered);
            repaint(m_delegate->left);
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            setHovered(iconAt(move->position().toPoint()));
            break;
        }
        // No move event follows once the pointer is outside the viewport, so the hover has to be
        // cleared here.
        case QEvent::Leave:
            setHovered(QModelIndex());
            break;
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            const QModelIndex index = iconAt(press->position().toPoint());
            if (press->button() == Qt::LeftButton && index.isValid()) {
                m_copy(index.row(), press->globalPosition().toPoint());
                // Consuming the press keeps the table from also treating it as a click on the
                // cell. A press beside the icon, or with another button, goes on to the table.
                return true;
            }
            break;
        }
        case QEvent::ToolTip: {
            const auto* help = static_cast<QHelpEvent*>(event);
            // Anywhere but on an icon the event is passed on, so the table's own tooltip handling
            // still runs.
            if (iconAt(help->pos()).isValid()) {
                QToolTip::showText(help->globalPos(), QStringLiteral("Copy to clipboard"), m_table->viewport());
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // Returns the index only for a point on the icon in the copy column, and an invalid index
    // otherwise. The target is 3 px larger than the icon on each side, so a 16 px icon reacts over
    // 22 px.
    QModelIndex iconAt(QPoint pos) const
    {
        const QModelIndex index = m_table->indexAt(pos);
        if (!index.isValid() || index.column() != ProductListingScreen::kCopyColumn)
            return {};
        return copyIconRect(m_table->visualRect(index), UiScale::of(m_table)).adjusted(-3, -3, 3, 3).contains(pos)
                   ? index
                   : QModelIndex();
    }
    void setHovered(const QModelIndex& index)
    {
        // Moves within one icon stop here; otherwise each of them would restart the fade.
        if (m_delegate->hovered == index)
            return;
        // The state of the old icon must be moved to left before hovered is overwritten. Leaving
        // an icon that had only reached 0.7 makes it fade down from 0.7, while the new one starts
        // at 0.4.
        m_delegate->left = m_delegate->hovered;
        m_leftFrom = m_delegate->hoveredOpacity;
        m_delegate->leftOpacity = m_leftFrom;
        m_delegate->hovered = index;
        m_delegate->hoveredOpacity = kRestOpacity;
        // start() does nothing on a running animation, so it is stopped first to begin again at 0.
        m_fade->stop();
        m_fade->start();
    }
    void repaint(const QModelIndex& index) const
    {
        // Either index may be invalid, for example when the pointer came from outside the icons,
        // and then there is no cell to update.
        if (index.isValid())
            m_table->viewport()->update(m_table->visualRect(index));
    }

    QTableView* m_table;
    CopyCellDelegate* m_delegate;
    QVariantAnimation* m_fade = nullptr;
    double m_leftFrom = kRestOpacity;
    std::function<void(int, QPoint)> m_copy;
};

// "Item copied", above the press point: fades in while rising 4 px over the
// first tenth of its 2 s, holds, fades out over the last fifth. It ignores the pointer.
QWidget* showCopiedBubble(QWidget* host, QPoint globalPress)
{
    const AppTokens& t = AppTokens::dark();
    const double factor = UiScale::of(host);
    auto* bubble = new QLabel(QStringLiteral("Item copied"), host);
    bubble->setObjectName(QStringLiteral("productListingCopiedBubble"));
    bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    bubble->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:%4px %5px;font-size:%6px;}")
                              .arg(t.surface.name(), t.textPrimary.name(), t.border.name())
                              .arg(scaledPx(4, factor))
                              .arg(scaledPx(8, factor))
                              .arg(scaledPx(12, factor)));
    // The position below depends on the width and height of the bubble, so it is sized only after
    // text and style are set.
    bubble->adjustSize();
    const QPoint local = host->mapFromGlobal(globalPress);
    const int gap = scaledPx(8, factor);
    const int rise = scaledPx(4, factor);
    // Centred over the press point, with its lower edge a scaled 8 px above it.
    const QPoint rest(local.x() - bubble->width() / 2, local.y() - gap - bubble->height());
    auto* opacity = new QGraphicsOpacityEffect(bubble);
    opacity->setOpacity(0);
    bubble->setGraphicsEffect(opacity);
    bubble->move(rest + QPoint(0, rise));
    // A child added to a window that is already visible stays hidden until it is shown explicitly;
    // raise() then puts it above its siblings.
    bubble->show();
    bubble->raise();
    auto* life = new QVariantAnimation(bubble);
    life->setStartValue(0.0);
    life->setEndValue(1.0);
    life->setDuration(kBubbleLifeMs);
    QObject::connect(life, &QVariantAnimation::valueChanged, bubble, [bubble, opacity, rest, rise](const QVariant& v) {
        const double p = v.toDouble();
        // With a life of 2000 ms this branch covers the first 200 ms. At p = 0.05 the opacity is
        // 0.5 and, at factor 1, the bubble still sits 4 * 0.5 = 2 px below its resting place.
        if (p < 0.1) {
            opacity->setOpacity(p / 0.1);
            bubble->move(rest + QPoint(0, int(std::lround(rise * (1 - p / 0.1)))));
        } else if (p < 0.8) {
            opacity->setOpacity(1);
            bubble->move(rest);
        } else {
            // Runs from 1600 ms to the end: p = 0.9 gives 0.5. The max guards against a tiny
            // negative value from rounding.
            opacity->setOpacity(std::max(0.0, (1 - p) / 0.2));
        }
    });
    // The effect and the animation are children of the bubble and go with it. The screen holds the
    // bubble in a QPointer, which then becomes null by itself.
    QObject::connect(life, &QVariantAnimation::finished, bubble, &QObject::deleteLater);
    life->start();
    return bubble;
}

AdminGridColumnDef fixedColumn(const QString& label)
{
    return AdminGridColumnDef{label, 1, 200.0, 200, Qt::AlignLeft, true};
}

AdminGridColumnDef flexColumn(const QString& label, double minWidth)
{
    return AdminGridColumnDef{label, 2, std::nullopt, minWidth, Qt::AlignLeft, true};
}

// These are the keys under which a row's values are looked up, not header texts. columnNameOf()
// returns them and rebuildGrid() sets the matching titles.
const QString kProductId = QStringLiteral("Product_ID");
const QString kDescription = QStringLiteral("UI_Description");
const QString kPum = QStringLiteral("PUM_Dropdown_Options");

} // namespace product_listing_screen_detail

using namespace product_listing_screen_detail;

ProductListingScreen::ProductListingScreen(Fetch fetch, QWidget* parent) : QWidget(parent), m_fetch(std::move(fetch))
{
    setObjectName(QStringLiteral("productListingScreen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(12);
    m_layout->addWidget(new AdminPageTitle(QStringLiteral("Product Listing"), this));

    m_toggles = new QWidget(this);
    auto* toggles = new QHBoxLayout(m_toggles);
    toggles->setContentsMargins(0, 0, 0, 0);
    toggles->setSpacing(20);
    const AppTokens& t = AppTokens::dark();
    const QString toggleStyle =
        QStringLiteral("QCheckBox{color:%1;font-size:13px;spacing:8px;}QCheckBox::indicator{width:15px;height:15px;"
                       "border:1px solid %2;border-radius:3px;background:%3;}QCheckBox::indicator:checked{background:%4;"
                       "border-color:%4;}")
            .arg(t.textPrimary.name(), t.textMuted.name(), t.inputFill.name(), t.accent.name());
    m_ft = new QCheckBox(QStringLiteral("Has Ft_Bdl"), m_toggles);
    m_ft->setObjectName(QStringLiteral("productListingFtBdl"));
    m_pc = new QCheckBox(QStringLiteral("Has Pc_Bdl"), m_toggles);
    m_pc->setObjectName(QStringLiteral("productListingPcBdl"));
    for (QCheckBox* box : {m_ft, m_pc}) {
        box->setStyleSheet(toggleStyle);
        box->setCursor(Qt::PointingHandCursor);
        toggles->addWidget(box);
    }
    toggles->addStretch(1);
    connect(m_ft, &QCheckBox::toggled, this, [this](bool on) {
        m_filters.onlyFtBdl = on;
        refilter();
    });
    connect(m_pc, &QCheckBox::toggled, this, [this](bool on) {
        m_filters.onlyPcBdl = on;
        refilter();
    });
    // Stays hidden until showCatalogue() has found out which bundle columns the catalogue has.
    m_toggles->hide();
    m_layout->addWidget(m_toggles);

    // The grid has to exist before load(), which calls showLoading() on it straight away.
    rebuildGrid();
    load();
}

// The members of this class are destroyed before the QWidget destructor deletes the child grid, so
// the grid must let go of its reader here, while the rows still exist.
ProductListingScreen::~ProductListingScreen()
{
    // The bubble lives in the window, above every page: it goes with the screen.
    delete m_bubble.data();
    // The grid's reader points into this screen's rows.
    if (m_grid)
        m_grid->clearRows();
}

void ProductListingScreen::load()
{
    // Each load takes a new number, and an answer is used only if its number is still the current
    // one.
    const int generation = ++m_generation;
    m_grid->showLoading();
    QPointer<ProductListingScreen> self(this);
    const Fetch fetch = m_fetch;
    launch(QStringLiteral("[ADMIN] product listing"), [self, fetch, generation]() -> QCoro::Task<void> {
        std::shared_ptr<const ProductRows> rows;
        try {
            rows = co_await fetch();
        } catch (const std::exception& e) {
            qWarning("[ADMIN] product listing: the catalogue could not be loaded: %s", e.what());
        }
        // The page may have been closed during the wait, so self is tested before anything is read
        // through it. If load 2 starts while load 1 is pending, the answer to load 1 finds
        // m_generation at 2 and is dropped, even if it failed.
        if (!self || self->m_generation != generation)
            co_return;
        // Null covers both a fetch that threw and one that returned no rows object. An empty
        // catalogue is not null and is shown as an empty grid.
        if (!rows) {
            self->m_grid->showFailed();
            co_return;
        }
        self->showCatalogue(std::move(rows));
    });
}

void ProductListingScreen::showCatalogue(std::shared_ptr<const ProductRows> rows)
{
    m_catalogue = std::move(rows);
    const ProductListingColumns columns = ProductListingColumns::fromRows(*m_catalogue);
    // The grid is replaced only when the set of columns changed. With the same columns the
    // existing grid stays, along with the sort chosen in it.
    const bool rebuild = !(columns == m_columns);
    m_columns = columns;
    m_ft->setVisible(m_columns.hasFtBdl);
    m_pc->setVisible(m_columns.hasPcBdl);
    m_toggles->setVisible(m_columns.hasFtBdl || m_columns.hasPcBdl);
    if (rebuild)
        rebuildGrid();
    // Must follow the update of m_columns, which it takes as input. The result is kept apart from
    // the filtered rows, so a toggle can start again from the full list.
    m_all = productListingRows(*m_catalogue, m_columns);
    refilter();
}

// Maps a grid column to the key of its value, in the order in which rebuildGrid() adds the
// columns. With two bundle columns, 3 and 4 are the bundles, 5 gives at = 0 and so the PUM key,
// and 6 gives at = 1 and so the first order increment column. The copy column has no key and
// yields an empty string, as does a column past the end.
QString ProductListingScreen::columnNameOf(int column) const
{
    if (column == 0)
        return kProductId;
    if (column == 1)
        return kDescription;
    if (column == kCopyColumn)
        return QString();
    int at = column - 3;
    if (at < m_columns.bundleColumns.size())
        return m_columns.bundleColumns[at];
    at -= int(m_columns.bundleColumns.size());
    if (at == 0)
        return kPum;
    return m_columns.orderIncrementColumns.value(at - 1);
}

void ProductListingScreen::rebuildGrid()
{
    // The order here and the arithmetic in columnNameOf() must change together, and "What to
    // Search" must stay at kCopyColumn.
    std::vector<AdminGridColumnDef> defs{fixedColumn(QStringLiteral("Product ID")),
                                         flexColumn(QStringLiteral("UI Description"), 250),
                                         flexColumn(QStringLiteral("What to Search"), 300)};
    for (const QString& name : m_columns.bundleColumns)
        defs.push_back(fixedColumn(name));
    defs.push_back(fixedColumn(QStringLiteral("PUM Dropdown Options")));
    for (const QString& name : m_columns.orderIncrementColumns)
        defs.push_back(fixedColumn(name));

    AdminGridOptions options;
    options.emptyText = QStringLiteral("No Rows To Show");
    options.errorText = QStringLiteral("Could not load the product catalog.");
    options.showPageSize = false;
    options.showSearch = false;
    auto* grid = new AdminDataGrid(std::move(defs), options, this);
    grid->setObjectName(QStringLiteral("productListingGrid"));
    grid->setQuery(AdminGridQuery{});
    if (m_grid) {
        // deleteLater() leaves the old grid alive until control returns to the event loop, so its
        // reader is removed now, before the rows it reads are replaced.
        m_grid->clearRows();
        delete m_layout->replaceWidget(m_grid, grid); // the old item is ours
        m_grid->deleteLater();
    } else {
        m_layout->addWidget(grid, 1);
    }
    m_grid = grid;
    // Sorting leaves the set of rows alone, so only the order is computed again.
    connect(grid, &AdminDataGrid::sortChanged, this, [this](const std::optional<AdminGridSort>&) {
        resort();
        showRows();
    });
    QTableView* table = grid->table();
    // Wraps the delegate the grid already uses, so that the text in the copy column is painted
    // like that in the other columns.
    auto* delegate = new CopyCellDelegate(table->itemDelegate(), table);
    table->setItemDelegateForColumn(kCopyColumn, delegate);
    // No pointer is kept: the table is the parent of the object and deletes it when the grid goes.
    // The row it reports is the position shown, which is what copyRow() expects.
    new CopyCellInput(table, delegate, [this](int row, QPoint global) { copyRow(row, global); });
    grid->showLoading();
}

void ProductListingScreen::refilter()
{
    if (!m_catalogue)
        return;
    // Filters from m_all, not from the previous result, so switching a toggle off brings its rows
    // back.
    m_rows = filterProductListing(m_all, m_filters);
    // Has to run before showRows(): after the filter shrinks m_rows, the old m_order may hold
    // positions past its end.
    resort();
    showRows();
}

ProductListingSortKey ProductListingScreen::sortKeyOf(const ProductListingRow& row, int column) const
{
    if (column == kCopyColumn)
        return ProductListingSortKey::ofText(row.whatToSearch);
    const QByteArray name = columnNameOf(column).toUtf8();
    return ProductListingSortKey::ofColumn(row.raw, std::string_view(name.constData(), std::size_t(name.size())));
}

void ProductListingScreen::resort()
{
    const std::optional<AdminGridSort>& sort = m_grid->sort();
    // Without a sort the order is 0, 1, 2 and so on, which keeps the rows as the filter left them.
    if (!sort || sort->column < 0) {
        m_order.resize(m_rows.size());
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = int(i);
        return;
    }
    const int column = sort->column;
    // This column has no key in the raw row, so it is sorted by its full search text.
    if (column == kCopyColumn) {
        m_order = productListingOrder(
            int(m_rows.size()), [this](int i) { return ProductListingSortKey::ofText(m_rows[std::size_t(i)].whatToSearch); },
            sort->direction == AdminSortDirection::Ascending);
        return;
    }
    const QByteArray name = columnNameOf(column).toUtf8();
    // key only points at the bytes of name, so name has to stay alive until the ordering is done.
    // Both are made once here, not for each row.
    const std::string_view key(name.constData(), std::size_t(name.size()));
    m_order = productListingOrder(
        int(m_rows.size()), [this, key](int i) { return ProductListingSortKey::ofColumn(m_rows[std::size_t(i)].raw, key); },
        sort->direction == AdminSortDirection::Ascending);
}

// The text is flattened to one line for display only; copyRow() puts the unchanged search text on
// the clipboard.
AdminGridCell ProductListingScreen::cellOf(const ProductListingRow& row, int column) const
{
    if (column == kCopyColumn)
        return {productListingOneLine(row.whatToSearch), std::nullopt};
    return {productListingOneLine(row.text(columnNameOf(column))), std::nullopt};
}

void ProductListingScreen::showRows()
{
    const int count = int(m_order.size());
    // The grid calls this reader with shown positions. With m_order = {2, 0, 1}, grid row 0 reads
    // m_rows[2]. The reader captures this, hence the clearRows() calls before a grid or the screen
    // goes away.
    m_grid->showPage(count, count, count == 0 ? 0 : 1, 1, [this](int row, int column) {
        return cellOf(m_rows[std::size_t(m_order[std::size_t(row)])], column);
    });
}

void ProductListingScreen::copyRow(int row, QPoint globalPress)
{
    // The method is public, so a row outside the shown range is ignored here instead of indexing
    // past m_order.
    if (row < 0 || row >= shownRowCount())
        return;
    QApplication::clipboard()->setText(shownRow(row).whatToSearch);
    // A second copy within two seconds replaces the bubble, so they do not pile up.
    if (m_bubble)
        delete m_bubble.data();
    // The window is the host, so the edges of the table do not clip the bubble. It is therefore
    // not a child of this screen, and the destructor has to delete it.
    m_bubble = showCopiedBubble(window(), globalPress);
}

void registerProductListingScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-product-listing"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        // The fetch is stored in the screen and may run after the container is gone, so the
        // container is held weakly and tested on each call.
        QPointer<ProviderContainer> container(context.container);
        auto fetch = [container]() {
            // load() calls the fetch inside its try block, so this ends as the failed state of the
            // grid.
            if (!container)
                throw std::runtime_error("the app is closing");
            return container->read(catalogueServiceProvider).fetchRawProductCatalog();
        };
        return adminShellPage(match, context, new ProductListingScreen(fetch));
    });
}

} // namespace ferrolyn
