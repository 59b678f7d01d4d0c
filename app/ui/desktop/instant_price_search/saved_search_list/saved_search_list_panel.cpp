/*
 * Builds the saved-search column: a header row, a heading, a sort control and a scrolling list of
 * tiles grouped under bucket labels. Host data arrives through setInputs() and user actions go to
 * the controller, whose changed callback leads back to rebuild(), so the widgets are always
 * derived from m_in plus the controller's state. Tiles are kept by id across rebuilds, while
 * labels, gaps and message boxes are made anew. Host callbacks may re-enter the panel or destroy
 * it, which is why many handlers copy the callback or hold a QPointer. A separate fade dims the
 * column while a search is selected and the mouse is elsewhere.
 */
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"

#include "core/providers/core_providers.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_parts.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/after_frame.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ferrolyn {

namespace {

// The order of the options in the dropdown. Each option travels as the enum's integer value, not
// as its position here, so reordering this table changes only the display.
constexpr SavedSearchSortOption kSortOrder[] = {
    SavedSearchSortOption::newestToOldest, SavedSearchSortOption::oldestToNewest, SavedSearchSortOption::aToZ,
    SavedSearchSortOption::zToA,           SavedSearchSortOption::highestToLowest, SavedSearchSortOption::lowestToHighest,
};

TextStyle displayStyle(double size, const QColor& color)
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = size;
    s.weight = 700;
    s.color = color;
    return s;
}

QString colourCss(const QColor& c)
{
    return QStringLiteral("color: rgba(%1,%2,%3,%4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// A bucket label over its group ("TODAY").
QLabel* groupHeader(const QString& label, ScaleBinding* scale, QWidget* parent)
{
    auto* l = new QLabel(label.toUpper(), parent);
    l->setObjectName(QStringLiteral("savedSearchGroupHeader"));
    l->setFont(scale->font(displayStyle(11, QColor(0xFF9B9EAC))));
    // The colour goes into the palette rather than a style sheet because paintDim() fades these
    // labels by rewriting the palette's alpha, and a style sheet colour would take precedence over
    // it.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0xFF9B9EAC));
    l->setPalette(pal);
    l->setContentsMargins(0, 0, 0, scale->px(8));
    return l;
}

// A strip of fixed height filled with one colour. It has no state worth keeping, so rebuildList()
// throws the old strips away and makes new ones.
class ColourStrip : public QWidget {
public:
    ColourStrip(const QColor& colour, int height, QWidget* parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, colour);
        setPalette(pal);
        setFixedHeight(height);
    }
};

} // namespace

// The "Create New" pill on the left; the bulk-delete or undo pill on the right.
class SavedSearchListHeaderRow : public QWidget {
public:
    SavedSearchListHeaderRow(ProviderContainer* container, const QString& createNewVideoId, QWidget* parent)
        : QWidget(parent), m_createNew(new CreateNewButton)
    {
        m_createNew->setObjectName(QStringLiteral("createNewSearch"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        QWidget* left = m_createNew;
        // The hover target wraps the button only when there is a video to show. createNew()
        // returns the button itself in both cases, so callers need not know about the wrapper.
        if (container && !createNewVideoId.isEmpty())
            left = new HoverVideoTarget(*container, createNewVideoId, m_createNew);
        row->addWidget(left, 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addStretch(1);
        m_right = new QHBoxLayout;
        m_right->setContentsMargins(0, 0, 0, 0);
        row->addLayout(m_right);
    }

    CreateNewButton* createNew() const { return m_createNew; }
    SavedSearchPillButton* pill() const { return m_pill; }

    // kind: 0 none, 1 bulk delete with `count`, 2 undo.
    void setRight(int kind, int count, std::function<void()> action)
    {
        // With the same kind and count the existing pill stays and the new action is dropped. This
        // works because the actions passed in capture only the panel and read the controller when
        // clicked. An action that captured changing data would go stale here.
        if (kind == m_kind && count == m_count) {
            return;
        }
        m_kind = kind;
        m_count = count;
        if (m_pill) {
            // Possibly inside its own click handler.
            m_pill->hide();
            m_pill->deleteLater();
            m_pill = nullptr;
        }
        if (kind == 1)
            m_pill = SavedSearchPillButton::bulkDelete(count, std::move(action));
        else if (kind == 2)
            m_pill = SavedSearchPillButton::undo(std::move(action));
        if (m_pill) {
            m_right->addWidget(m_pill);
            m_pill->show();
        }
    }

private:
    CreateNewButton* m_createNew;
    QHBoxLayout* m_right;
    QPointer<SavedSearchPillButton> m_pill;
    int m_kind = 0;
    int m_count = 0;
};

SavedSearchListPanel::SavedSearchListPanel(ProviderContainer& container, SavedSearchListInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(&container), m_in(std::move(inputs)),
      m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    SavedSearchListController::Callbacks cb;
    // Host callbacks run as copies: the host may call setInputs from inside them.
    cb.onSelect = [this](const QString& id) {
        if (auto select = m_in.onSelect)
            select(QString(id));
    };
    cb.onDeselect = [this] {
        if (auto deselect = m_in.onDeselect)
            deselect();
    };
    cb.onDelete = [this](const QString& id) {
        if (auto del = m_in.onDelete)
            del(QString(id));
    };
    // Each notification from the controller rebuilds the whole panel, so a handler that changes
    // the controller must expect its own tile to receive new inputs before the call returns.
    cb.changed = [this] { rebuild(); };
    m_ctrl = std::make_unique<SavedSearchListController>(container.read(schedulerProvider), m_in.items, m_in.selectedId,
                                                         std::move(cb));

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    m_layout = new QVBoxLayout(m_body);
    m_layout->setContentsMargins(16, 16, 0, 0);
    m_layout->setSpacing(0);
    if (!m_in.hoverVideoId.isEmpty())
        m_outer->addWidget(new HoverVideoTarget(container, m_in.hoverVideoId, m_body));
    else
        m_outer->addWidget(m_body);

    m_header = new SavedSearchListHeaderRow(&container, m_in.createNewHoverVideoId, m_body);
    m_layout->addWidget(m_header);
    m_layout->addSpacing(16);
    m_heading = new QLabel(m_body);
    m_heading->setObjectName(QStringLiteral("savedSearchListHeading"));
    m_layout->addWidget(m_heading);
    m_layout->addSpacing(12);
    m_sortSlot = new QWidget(m_body);
    auto* sortLayout = new QVBoxLayout(m_sortSlot);
    sortLayout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_sortSlot);
    m_layout->addSpacing(16);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always-present bar keeps the viewport width constant, so tiles do not change width when
    // the list grows past the visible height.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport, #savedSearchListHost "
                                           "{ background: transparent; border: none; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listHost = new QWidget;
    m_listHost->setObjectName(QStringLiteral("savedSearchListHost"));
    m_listHost->setAttribute(Qt::WA_TranslucentBackground);
    auto* listLayout = new QVBoxLayout(m_listHost);
    listLayout->setContentsMargins(0, 0, 12, 16);
    listLayout->setSpacing(0);
    m_scroll->setWidget(m_listHost);
    m_layout->addWidget(m_scroll, 1);

    m_dimAnim = new QVariantAnimation(this);
    m_dimAnim->setDuration(300);
    m_dimAnim->setEasingCurve(QEasingCurve::InOutCubic);
    // The current value is stored on every step, so that a fade reversed halfway can start from
    // what is on screen and a rebuild during the fade can repaint new labels at the same opacity.
    connect(m_dimAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_dimOpacity = v.toDouble();
        paintDim();
    });

    // Must come last: it runs the first rebuild(), which uses the header, heading, sort slot, list
    // host and fade animation created above.
    applyScale();
}

SavedSearchListPanel::~SavedSearchListPanel()
{
    // Searches still waiting for their undo window are not deleted.
    m_ctrl->cancelPending();
    // With the callbacks emptied, a notify() during teardown finds nothing to call and cannot
    // start a rebuild of a panel that is being destroyed.
    m_ctrl->setCallbacks({});
}

void SavedSearchListPanel::setInputs(SavedSearchListInputs inputs)
{
    // Remembered before m_in is overwritten. The old control is deleted only if it was really
    // replaced and still sits in the sort slot; one that the host has moved to another parent is
    // left alone.
    const QPointer<QWidget> oldSort = m_in.sortControl;
    m_in = std::move(inputs);
    if (oldSort && oldSort != m_in.sortControl && oldSort->parent() == m_sortSlot)
        oldSort->deleteLater();
    // Must follow the assignment of m_in and precede rebuild(), because the tiles take their
    // selection and slide-in flags from the controller. hostUpdate() does not notify, hence the
    // explicit rebuild below.
    m_ctrl->hostUpdate(m_in.items, m_in.selectedId);
    setFixedWidth(m_scale->px(m_in.width)); // the column may have changed
    rebuild();
    // Arrivals are flagged for one frame only. clearArrived() then notifies, and the resulting
    // second rebuild passes slideIn as false, so later rebuilds do not mark the same tiles as new
    // again.
    if (!m_ctrl->arrivedIds().isEmpty()) {
        QPointer<SavedSearchListPanel> self(this);
        runAfterFrame(this, [self] {
            if (self)
                self->m_ctrl->clearArrived();
        });
    }
}

QSize SavedSearchListPanel::sizeHint() const
{
    return {m_scale->px(m_in.width), m_scale->px(600)};
}

void SavedSearchListPanel::applyScale()
{
    // Pixel sizes and fonts are computed while the parts are rebuilt, so a scale change needs a
    // full rebuild and not just new margins.
    setFixedWidth(m_scale->px(m_in.width));
    m_layout->setContentsMargins(m_scale->px(16), m_scale->px(16), 0, 0);
    rebuild();
}

SavedSearchItemTile* SavedSearchListPanel::tileFor(const QString& id) const
{
    const auto it = m_tiles.constFind(id);
    // m_tiles also holds tiles whose search is in the items but not currently listed, such as
    // those waiting for the undo window. They are hidden explicitly and count as absent here.
    // isHidden() ignores hidden ancestors, so tiles are still found while the panel itself is not
    // on screen.
    if (it == m_tiles.constEnd() || !*it || (*it)->isHidden())
        return nullptr;
    return *it;
}

QStringList SavedSearchListPanel::groupLabels() const
{
    return m_groupLabels;
}

void SavedSearchListPanel::rebuild()
{
    // The dimming comes last because rebuildList() has just created labels at full opacity and may
    // have changed which tile is selected.
    rebuildHeader();
    rebuildSort();
    rebuildList();
    applyDim();
}

void SavedSearchListPanel::rebuildHeader()
{
    m_header->setVisible(m_in.showHeaderRow);
    const bool undo = m_ctrl->undoWindowOpen();
    // While the undo window is open no new search can be started from here, whatever the host
    // allows.
    m_header->createNew()->setState(
        m_in.createNewEnabled && !undo,
        [this] {
            if (auto create = m_in.onCreateNew)
                create();
        },
        m_in.createNewBusy);
    // Undo takes precedence over bulk delete, so a multi-selection made during the undo window
    // gets its pill only once that window has closed. Example: with A selected, Shift-clicking B
    // shows the delete pill with count 2, and confirming replaces it with the undo pill.
    if (undo)
        m_header->setRight(2, 0, [this] { m_ctrl->undoBulkDelete(); });
    else if (!m_ctrl->multiSelection().isEmpty())
        m_header->setRight(1, int(m_ctrl->multiSelection().size()), [this] { m_ctrl->confirmBulkDelete(); });
    else
        m_header->setRight(0, 0, {});

    m_heading->setText(m_in.title.toUpper());
    m_heading->setFont(m_scale->font(displayStyle(16, m_in.titleColor)));
    m_heading->setStyleSheet(colourCss(m_in.titleColor));
}

void SavedSearchListPanel::rebuildSort()
{
    auto* slot = static_cast<QVBoxLayout*>(m_sortSlot->layout());
    if (m_in.sortControl) {
        if (m_sortPill)
            m_sortPill->hide();
        // A host control is moved into the slot once. Later rebuilds with the same control only
        // show it again, so it is not reparented each time.
        if (m_customSort != m_in.sortControl) {
            m_customSort = m_in.sortControl;
            m_customSort->setParent(m_sortSlot);
            slot->addWidget(m_customSort);
        }
        m_customSort->show();
        return;
    }
    SortPillInputs in;
    in.value = int(m_ctrl->sort());
    in.label = savedSearchSortOptionLabel(m_ctrl->sort());
    in.semanticLabel = QStringLiteral("Sort");
    for (SavedSearchSortOption o : kSortOrder)
        in.options.push_back({QVariant(int(o)), savedSearchSortOptionLabel(o)});
    in.onChanged = [this](const QVariant& v) {
        const auto option = static_cast<SavedSearchSortOption>(v.toInt());
        if (option != m_ctrl->sort())
            m_ctrl->setSort(option);
    };
    if (!m_sortPill) {
        m_sortPill = new SortPillDropdown(std::move(in), m_sortSlot);
        slot->addWidget(m_sortPill, 0, Qt::AlignLeft);
    } else {
        m_sortPill->setInputs(std::move(in));
    }
    // The column has a left margin of 16 and none on the right, so taking off 32 leaves a matching
    // 16 free on the right. A width of 300 gives a pill of 268 base units.
    m_sortPill->setFixedWidth(m_scale->px(m_in.width - 32));
    m_sortPill->show();
}

QWidget* SavedSearchListPanel::loadFailedBox()
{
    auto* box = new QWidget(m_listHost);
    box->setObjectName(QStringLiteral("savedSearchLoadFailed"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and rounded corners on the box itself; a bare rule
    // would also apply to the label and button inside it.
    box->setStyleSheet(QStringLiteral("#savedSearchLoadFailed { background: #222329; border-radius: %1px; }").arg(m_scale->px(8)));
    auto* column = new QVBoxLayout(box);
    const int pad = m_scale->px(12);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(m_scale->px(8));
    auto* text = new QLabel(m_in.loadError, box);
    text->setObjectName(QStringLiteral("savedSearchLoadError"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(m_scale->font(TextStyle{}.withSize(12).withColor(QColor(0xFFFF8A80))));
    text->setStyleSheet(QStringLiteral("QLabel { color: #FF8A80; }"));
    column->addWidget(text);
    auto* retry = new QPushButton(QStringLiteral("Retry"), box);
    retry->setObjectName(QStringLiteral("savedSearchLoadRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setFont(m_scale->font(TextStyle{}.withSize(12).withWeight(600)));
    retry->setStyleSheet(QStringLiteral("QPushButton { color: #FFFFFF; background: #32353F; border: none; border-radius: %1px;"
                                        " padding: %2px %3px; } QPushButton:hover { background: #3D414D; }")
                             .arg(m_scale->px(6))
                             .arg(m_scale->px(6))
                             .arg(m_scale->px(16)));
    QPointer<SavedSearchListPanel> self(this);
    connect(retry, &QPushButton::clicked, box, [self] {
        // Running one frame later lets the click finish before the host reacts, since a reload may
        // rebuild the list and discard this button. The panel and the callback are tested again
        // then, because either may have gone in the meantime.
        if (self && self->m_in.onRetryLoad)
            runAfterFrame(self, [self] {
                if (self && self->m_in.onRetryLoad)
                    self->m_in.onRetryLoad();
            });
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    box->show();
    return box;
}

void SavedSearchListPanel::rebuildList()
{
    auto* layout = static_cast<QVBoxLayout*>(m_listHost->layout());
    // Take everything out; tiles are kept by id, the rest is made again.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so tiles survive this loop as
        // children of the list host. Other widgets are hidden at once but deleted later, because
        // the rebuild may have been started from a handler of one of them.
        if (QWidget* w = item->widget()) {
            if (!qobject_cast<SavedSearchItemTile*>(w)) {
                w->hide();
                w->deleteLater();
            }
        }
        delete item;
    }
    // Built from all items, including those pending deletion, so their tiles are merely hidden and
    // undo can bring the same widgets back.
    QSet<QString> present;
    for (const SavedSearch& s : std::as_const(m_in.items))
        present.insert(s.id);
    // Drops tiles whose search has left the items, and entries whose widget is already gone.
    // Deletion is deferred because the tile's own click may have led here.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!present.contains(it.key()) || !*it) {
            if (*it) {
                (*it)->hide();
                (*it)->deleteLater();
            }
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    // Kept tiles stay shown through the rebuild: hiding one would take the focus
    // from its title field (a rename started by selecting the tile would end).
    QSet<const QWidget*> placed;
    // Hides kept tiles that got no place in this pass. Example: with A, B and C listed, confirming
    // a bulk delete of A and B places only C, and A and B are hidden but stay in m_tiles.
    const auto hideUnplaced = [this, &placed, layout] {
        for (const QPointer<SavedSearchItemTile>& tile : std::as_const(m_tiles))
            if (tile && !placed.contains(tile.data()))
                tile->hide();
        layout->activate(); // the kept tiles move to their new places now
    };

    // Read once per rebuild, so that every search is sorted into its bucket against the same
    // moment.
    const QDateTime now = m_container ? m_container->read(clockProvider).now() : QDateTime::currentDateTime();
    const QList<SavedSearchGroup> groups = m_ctrl->groups(m_in.items, now);
    m_groupLabels.clear();
    // This also happens when items exist but every one is pending deletion. The load error is
    // shown only in this branch; with anything left to list, the rows take its place.
    if (groups.isEmpty()) {
        m_groupLabels << savedSearchBucketLabel(SavedSearchBucket::today);
        QLabel* header = groupHeader(m_groupLabels.last(), m_scale, m_listHost);
        layout->addWidget(header);
        header->show();
        if (!m_in.loadError.isEmpty()) {
            layout->addWidget(loadFailedBox());
            layout->addStretch(1);
            return;
        }
        auto* box = new QLabel(QStringLiteral("Your Instant Pricing activity will be saved here"), m_listHost);
        box->setObjectName(QStringLiteral("savedSearchEmptyMessage"));
        box->setWordWrap(true);
        box->setAlignment(Qt::AlignCenter);
        box->setMinimumHeight(m_scale->px(80));
        box->setFont(m_scale->font(TextStyle{}.withSize(12).withColor(QColor(0xFF9B9EAC))));
        box->setStyleSheet(QStringLiteral("QLabel { color: #9B9EAC; background: #222329; border-radius: %1px; padding: %2px; }")
                               .arg(m_scale->px(8))
                               .arg(m_scale->px(12)));
        layout->addWidget(box);
        box->show();
        layout->addStretch(1);
        hideUnplaced();
        return;
    }

    for (qsizetype g = 0; g < groups.size(); ++g) {
        const SavedSearchGroup& group = groups[g];
        m_groupLabels << savedSearchBucketLabel(group.bucket);
        QLabel* header = groupHeader(m_groupLabels.last(), m_scale, m_listHost);
        layout->addWidget(header);
        header->show();
        for (qsizetype i = 0; i < group.searches.size(); ++i) {
            const SavedSearch& s = group.searches[i];
            const QString id = s.id;
            SavedSearchItemTileInputs in;
            in.search = s;
            in.selected = m_ctrl->selectedId() == id;
            in.multiSelected = m_ctrl->multiSelection().contains(id);
            in.onTap = [this, id](bool shift) { m_ctrl->tap(id, shift); };
            // Each call runs on copies: the host may rebuild or drop the panel from inside any callback.
            QPointer<SavedSearchListPanel> self(this);
            // The tile's callback stays empty when the host has none, so the tile can tell that
            // sharing is not offered. Delete and restore below follow the same pattern.
            if (m_in.onShare)
                in.onShare = [self, id] {
                    if (!self)
                        return;
                    // Selecting first means the host hears onSelect before onShare if another
                    // search was selected. That call may destroy the panel, so self is tested
                    // again before m_in is read.
                    self->m_ctrl->selectIfNeeded(id);
                    if (self && self->m_in.onShare) {
                        auto share = self->m_in.onShare;
                        share(id);
                    }
                };
            if (m_in.onDelete)
                in.onDelete = [self, id] {
                    if (!self)
                        return;
                    self->m_ctrl->selectIfNeeded(id);
                    if (self && self->m_in.onDelete) {
                        auto del = self->m_in.onDelete;
                        del(id);
                    }
                };
            in.onTitleEdited = [self, id](const QString& title) {
                if (self && self->m_in.onTitleEdited) {
                    auto edited = self->m_in.onTitleEdited;
                    edited(id, title);
                }
            };
            // Renaming selects the search, which rebuilds the list while the title field has
            // focus. That is the case the kept, still visible tiles exist for.
            in.onEditStart = [self, id] {
                if (self)
                    self->m_ctrl->selectIfNeeded(id);
            };
            in.restoreMode = m_in.restoreMode;
            in.restoring = m_in.restoringId == id;
            if (m_in.onRestore)
                in.onRestore = [self, id] {
                    if (self && self->m_in.onRestore) {
                        auto restore = self->m_in.onRestore;
                        restore(id);
                    }
                };
            in.showCategoryIcon = false;
            in.slideIn = m_ctrl->arrivedIds().contains(id);
            in.lastInGroup = i == group.searches.size() - 1;
            // A search without a note yields an empty string, which the tile takes as having
            // nothing unsaved.
            in.unsavedNote = m_in.unsavedNotes.value(id);

            // A new id inserts a null pointer, which is then filled through this reference; a
            // known id reuses its widget. Ids must be unique across the groups, since a repeated
            // one would reach the same tile.
            QPointer<SavedSearchItemTile>& tile = m_tiles[id];
            if (!tile)
                tile = new SavedSearchItemTile(std::move(in), m_listHost);
            else
                tile->setInputs(std::move(in));
            layout->addWidget(tile);
            tile->show();
            placed.insert(tile.data());
            // Strips go only between tiles: three searches in a group get two strips, and a single
            // search gets none.
            if (i + 1 < group.searches.size()) {
                auto* gap = new ColourStrip(QColor(0xFF222329), m_scale->px(2), m_listHost);
                layout->addWidget(gap);
                gap->show();
            }
        }
        if (g + 1 < groups.size())
            layout->addSpacing(m_scale->px(10));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // viewport.
    layout->addStretch(1);
    hideUnplaced();
}

void SavedSearchListPanel::applyDim()
{
    if (!m_in.dimWhenSelected) {
        m_dimmed = false;
        return;
    }
    // The header parts through opacity effects; tiles and group headers paint their own opacity
    // (one effect per tile re-renders the whole list on every animation frame).
    if (m_dimEffects.isEmpty()) {
        // The effects are created once, on the first call with dimming enabled, and belong to
        // widgets that live as long as the panel. Later calls only change their opacity.
        for (QWidget* w : {static_cast<QWidget*>(m_header), static_cast<QWidget*>(m_heading), m_sortSlot}) {
            auto* e = new QGraphicsOpacityEffect(w);
            w->setGraphicsEffect(e);
            m_dimEffects.append(e);
        }
    }
    // Moving the mouse over the panel lifts the dimming without touching the selection.
    const bool dimmed = m_ctrl->selectedId().has_value() && !m_hovered;
    if (dimmed != m_dimmed) {
        m_dimmed = dimmed;
        m_dimAnim->stop();
        // Starting from the current opacity avoids a jump when the direction changes midway: if
        // the mouse enters at 0.6, the fade runs from 0.6 to 1.0.
        m_dimAnim->setStartValue(m_dimOpacity);
        m_dimAnim->setEndValue(dimmed ? 0.3 : 1.0);
        m_dimAnim->start();
    }
    // Needed even when no fade starts, because a rebuild may have added labels and tiles that do
    // not have the current opacity yet.
    paintDim();
}

void SavedSearchListPanel::paintDim()
{
    if (!m_in.dimWhenSelected)
        return;
    for (QGraphicsOpacityEffect* e : std::as_const(m_dimEffects))
        e->setOpacity(m_dimOpacity);
    QLayout* layout = m_listHost->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // Spacers have no widget, and both casts return null for a null pointer, so spacers and
        // colour strips pass through untouched.
        QWidget* w = layout->itemAt(i)->widget();
        if (auto* tile = qobject_cast<SavedSearchItemTile*>(w)) {
            // The selected tile stays bright.
            tile->setDimOpacity(tile->inputs().selected ? 1.0 : m_dimOpacity);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            QPalette pal = label->palette();
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
                QColor c = pal.color(role);
                c.setAlphaF(float(m_dimOpacity));
                pal.setColor(role, c);
            }
            label->setPalette(pal);
        }
    }
}

void SavedSearchListPanel::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_hovered)
        return;
    m_hovered = true;
    // Only the dimming depends on the hover state, so no rebuild is needed here or on leaving.
    applyDim();
}

void SavedSearchListPanel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_hovered)
        return;
    m_hovered = false;
    applyDim();
}

} // namespace ferrolyn
