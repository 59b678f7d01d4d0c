/*
 * Turns the host's inputs and a controller's state into a panel of buttons, a heading, a sort
 * control and two card lists, of which at most one is visible. New inputs are stored, handed to
 * the controller and followed by a rebuild, which asks the controller for a layout and copies it
 * into the two row models. One delegate per list paints those rows, reading the dim and slide
 * values that the list animates. Mouse events on either viewport are caught by an event filter,
 * hit-tested against the card geometry, and sent to a host callback, the share popover or the
 * controller's tap. The controller reports its own changes through a callback that runs the same
 * rebuild.
 */
#include "ui/desktop/draft_records/record_list.h"

#include "core/providers/core_providers.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_parts.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/painted_accessible.h"

#include <QAbstractListModel>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ferrolyn {

namespace record_list_detail {

// In base units: sizeHint multiplies it by the scale factor, so at factor 1.5 a header row is 48
// pixels high.
constexpr double kHeaderHeight = 32;

TextStyle listText(double size, int weight, const QColor& color = Qt::white)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    return s;
}

} // namespace record_list_detail

using namespace record_list_detail;

// Flat rows of a list: per group a header row, then its cards.
class RecordListModel : public QAbstractListModel {
public:
    struct Row {
        bool header = false;
        RecordBucket bucket = RecordBucket::today;
        RecordItem item;
        // Set by RecordList::rebuild on the final card of a group and passed on to the card
        // painter. Headers and converted rows leave it false.
        bool lastInGroup = false;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row is checked before the unsigned cast below, which would otherwise index past the
        // vector for a stale index.
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Row& r = m_rows[static_cast<size_t>(index.row())];
        if (role == Qt::DisplayRole)
            return r.header ? savedSearchBucketLabel(r.bucket) : r.item.title;
        // Screen readers get the amount as well as the title, joined as "title, amount", since the
        // delegate paints the card without child widgets that could be read out.
        if (role == Qt::AccessibleTextRole)
            return r.header ? savedSearchBucketLabel(r.bucket) : r.item.title + QStringLiteral(", ") + r.item.amount;
        return {};
    }
    const Row& row(int i) const { return m_rows[static_cast<size_t>(i)]; }

    // Replaces the rows; a change of shape resets, a change of content repaints.
    void setRows(std::vector<Row> rows)
    {
        // Shape means the same number of rows with the same header flag, bucket and item id in the
        // same order. A new title or amount keeps the shape, while an added, removed or reordered
        // card changes it. Keeping the model alive in the first case avoids a reset, which would
        // make the view drop its scroll position and other per-row state.
        const bool sameShape = rows.size() == m_rows.size() &&
                               std::equal(rows.begin(), rows.end(), m_rows.begin(), [](const Row& a, const Row& b) {
                                   return a.header == b.header && a.bucket == b.bucket && a.item.id == b.item.id;
                               });
        if (sameShape) {
            m_rows = std::move(rows);
            // With no rows the last index would be row -1, so an empty list replaced by an empty
            // list emits nothing.
            if (!m_rows.empty())
                emit dataChanged(index(0), index(rowCount() - 1));
            return;
        }
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    int rowOf(const QString& id) const
    {
        // Headers are skipped because they carry a default item, whose id must not match a lookup.
        // The search is linear and returns the first match, or -1 if there is none.
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (!m_rows[i].header && m_rows[i].item.id == id)
                return static_cast<int>(i);
        return -1;
    }

private:
    std::vector<Row> m_rows;
};

// Paints group headers and cards at the list's scale, dimmed as the list says.
class RecordCardDelegate : public QStyledItemDelegate {
public:
    RecordCardDelegate(RecordList* list, RecordListModel* model, bool converted)
        : QStyledItemDelegate(list), m_list(list), m_model(model), m_converted(converted)
    {
    }

    // Written by the list's hover and leave handlers and read in paint; -1 means no card is under
    // the pointer. Whoever changes it must also repaint the viewport, because the delegate does
    // not do so itself.
    int hoveredRow = -1;
    RecordCardLook::Icon hoveredIcon = RecordCardLook::Icon::none;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const double f = UiScale::of(m_list);
        const bool header = m_model->row(index.row()).header;
        // Headers and cards differ in height, which is why the views run with uniform item sizes
        // off. The rounding gives whole pixels, and a change of scale reaches the view only
        // through the layoutChanged signal sent in applyScale.
        return {option.rect.width(), qRound((header ? kHeaderHeight : kRecordCardHeight) * f)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const double f = UiScale::of(m_list);
        const RecordListModel::Row& r = m_model->row(index.row());
        const RecordListController& c = *m_list->m_ctrl;
        // Opacity, font and pen set here would leak into the next row, so both ways out of this
        // method restore the painter.
        p->save();
        if (r.header) {
            p->setOpacity(m_list->m_dim);
            const QRectF bar(option.rect);
            p->fillRect(bar, QColor(0x24, 0x26, 0x2C));
            p->setFont(scaledFont(listText(11, 700, QColor(255, 255, 255, 170)), f));
            p->setPen(QColor(255, 255, 255, 170));
            p->drawText(bar.adjusted(16 * f, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        savedSearchBucketLabel(r.bucket).toUpper());
            p->restore();
            return;
        }
        // The selected card keeps full opacity while the cards around it fade. That is why dimming
        // is done row by row here and not with one opacity effect over the whole view, as is done
        // for the top section. Converted cards are not dimmed at all.
        const bool selected = c.selectedId() == r.item.id;
        if (!m_converted && !selected)
            p->setOpacity(m_list->m_dim);
        RecordCardLook look;
        look.selected = selected;
        look.multiSelected = !m_converted && c.isMultiSelected(r.item.id);
        look.hovered = hoveredRow == index.row();
        // The icon counts only for the hovered row, so a value left over from an earlier hover has
        // no effect once hoveredRow is -1.
        look.hoveredIcon = look.hovered ? hoveredIcon : RecordCardLook::Icon::none;
        look.lastInGroup = !m_converted && r.lastInGroup;
        if (m_list->m_sliding.contains(r.item.id)) {
            // One 0 to 1 run drives two steps in turn. The title moves during the first third, and
            // the meta part from 0.333 to 0.444. At m_slide 0.2 the title is at about 0.6 and the
            // meta part is clamped to 0; at 0.4 the title is clamped to 1 and the meta part is at
            // 0.067 / 0.111, about 0.6.
            look.titleSlide = std::clamp(m_list->m_slide / 0.333, 0.0, 1.0);
            look.metaSlide = std::clamp((m_list->m_slide - 0.333) / (0.444 - 0.333), 0.0, 1.0);
        }
        paintRecordCard(*p, QRectF(option.rect), f, r.item, m_list->actionsFor(r.item, m_converted), look);
        p->restore();
    }

private:
    RecordList* m_list;
    RecordListModel* m_model;
    bool m_converted;
};

// A text pill of the action row ("Back to Review") or the "CONVERTED" bar.
class RecordListPill : public QWidget {
public:
    enum class Kind { backToReview, convertedBar };
    RecordListPill(Kind kind, QString label, QWidget* parent) : QWidget(parent), m_kind(kind), m_label(std::move(label))
    {
        setAccessibleName(m_kind == Kind::convertedBar ? QStringLiteral("Converted") : m_label);
        AccessibleDescription a11y;
        a11y.role = QAccessible::Button;
        // The accessible state is read through lambdas at the time of the query, so setState need
        // not push anything to the description.
        a11y.enabled = [this] { return m_active; };
        if (m_kind == Kind::convertedBar)
            a11y.value = [this] { return m_expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"); };
        describeAccessible(this, std::move(a11y));
        m_scale = new ScaleBinding(this, [this] {
            updateGeometry();
            update();
        });
    }
    // Replaces the whole state at once, including the tap handler, and repaints. Opacity is
    // separate from active, so a pill can refuse taps and still be drawn at full strength, as
    // "Back to Review" is while it loads.
    void setState(bool active, double opacity, bool busy, bool expanded, std::function<void()> onTap)
    {
        m_active = active;
        m_opacity = opacity;
        m_busy = busy;
        m_expanded = expanded;
        m_onTap = std::move(onTap);
        setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    bool isActive() const { return m_active; }
    QSize sizeHint() const override
    {
        if (m_kind == Kind::convertedBar)
            return {m_scale->px(280), m_scale->px(40)};
        const QFontMetrics fm(m_scale->font(listText(12, 500)));
        // The 40 extra units must cover the insets used in paintEvent: 26 on the left for the
        // glyph and 10 on the right, which leaves 4 spare. The font here must stay the same as the
        // one the label is drawn with, or the text may be cut off.
        return {fm.horizontalAdvance(m_label) + m_scale->px(40), m_scale->px(32)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double f = m_scale->factor();
        p.setOpacity(m_opacity);
        if (m_kind == Kind::convertedBar) {
            p.fillRect(rect(), QColor(0x24, 0x26, 0x2C));
            p.setFont(m_scale->font(listText(12, 700)));
            p.setPen(Qt::white);
            p.drawText(rect().adjusted(qRound(16 * f), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_label);
            // The triangle is centred 24 units from the right edge. With y growing downwards, the
            // first polygon has its flat side on top and points down for expanded; the second
            // points up for collapsed. At factor 1 it is 10 wide and 5 high.
            const QPointF c(width() - 24 * f, height() / 2.0);
            const double s = 5 * f;
            QPolygonF tri = m_expanded ? QPolygonF{c + QPointF(-s, -s / 2), c + QPointF(s, -s / 2), c + QPointF(0, s / 2)}
                                       : QPolygonF{c + QPointF(-s, s / 2), c + QPointF(s, s / 2), c + QPointF(0, -s / 2)};
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPolygon(tri);
            return;
        }
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        p.fillPath(pill, QColor(255, 255, 255, 22));
        p.setPen(Qt::white);
        const QRectF glyph(12 * f, height() / 2.0 - 5 * f, 6 * f, 10 * f);
        if (m_busy) {
            p.setPen(QPen(Qt::white, 1.5));
            // Angles are in sixteenths of a degree: the arc starts at 12 o'clock and covers 270
            // degrees, a ring with one quarter open. Its box is 10 units wide and starts 2 units
            // left of the chevron's 6-unit box, so both glyphs share the centre at x = 15 units.
            p.drawArc(QRectF(glyph.left() - 2 * f, glyph.top(), 10 * f, 10 * f), 90 * 16, 270 * 16);
        } else {
            p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF{glyph.topRight(), QPointF(glyph.left(), glyph.center().y()), glyph.bottomRight()});
        }
        p.setFont(m_scale->font(listText(12, 500)));
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(qRound(26 * f), 0, -qRound(10 * f), 0), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The press grabs the mouse, so the release arrives here even when the pointer has left
        // the pill. The rectangle test lets the user cancel by dragging off before letting go.
        if (m_active && m_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    Kind m_kind;
    QString m_label;
    bool m_active = false;
    bool m_busy = false;
    bool m_expanded = false;
    double m_opacity = 1;
    std::function<void()> m_onTap;
    ScaleBinding* m_scale = nullptr;
};

namespace record_list_detail {

QListView* makeListView(QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setFrameShape(QFrame::NoFrame);
    // The view's own selection and focus are off because the controller holds the selection and
    // the delegate paints it.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events come only while a button is held, and the event filter could
    // not follow a plain hover.
    view->setMouseTracking(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A permanent scroll bar keeps the width available to the cards the same whether or not the
    // rows overflow.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setUniformItemSizes(false);
    view->setStyleSheet(QStringLiteral(
        "QListView { background: transparent; }"
        "QScrollBar:vertical { width: 5px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,90); border-radius: 2px; min-height: 40px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    view->viewport()->setAutoFillBackground(false);
    return view;
}

} // namespace record_list_detail

RecordList::RecordList(ProviderContainer& container, RecordListInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(&container), m_in(std::move(inputs))
{
    Scheduler& scheduler = container.read(schedulerProvider);
    m_ctrl = std::make_unique<RecordListController>(scheduler, m_in.items, m_in.selectedId,
                                                    RecordListController::Callbacks{});
    // Each callback looks up the handler in m_in when it fires, not when it is installed. A later
    // setInputs can therefore swap the host's handlers without wiring the controller again, and a
    // missing handler is simply skipped.
    m_ctrl->setCallbacks({[this](const QString& id) {
                              if (m_in.onSelect)
                                  m_in.onSelect(id);
                          },
                          [this](const QStringList& ids) {
                              if (m_in.onDeleteMany)
                                  m_in.onDeleteMany(ids);
                          },
                          [this](RecordSortOption option) {
                              if (m_in.onSortChanged)
                                  m_in.onSortChanged(option);
                          },
                          [this] { rebuild(); }});

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The whole panel plays its help video; Create New plays its own.
    tagHoverVideo(this, &container, m_in.hoverVideoId);

    m_top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(m_top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    m_actionRow = new QWidget(m_top);
    m_actionLayout = new QHBoxLayout(m_actionRow);
    m_actionLayout->setContentsMargins(0, 0, 0, 0);
    m_createNew = new CreateNewButton(m_actionRow);
    m_createNew->setObjectName(QStringLiteral("createNewDraft"));
    m_createNew->setAccessibleName(QStringLiteral("Create new"));
    QWidget* createNew = m_createNew;
    // With a video id the button is wrapped in a hover target, and the wrapper goes into the
    // layout in its place. m_createNew still points to the button itself, so state changes need
    // not know about the wrapper.
    if (!m_in.createNewHoverVideoId.isEmpty())
        createNew = new HoverVideoTarget(container, m_in.createNewHoverVideoId, m_createNew, m_actionRow);
    m_actionLayout->addWidget(createNew, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_actionLayout->addStretch(1);
    m_backToReview = new RecordListPill(RecordListPill::Kind::backToReview, QStringLiteral("Back to Review"), m_actionRow);
    m_actionLayout->addWidget(m_backToReview);
    topLayout->addWidget(m_actionRow);
    m_heading = new QLabel(m_top);
    topLayout->addWidget(m_heading);
    m_sortSlot = new QWidget(m_top);
    auto* sortLayout = new QHBoxLayout(m_sortSlot);
    sortLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(m_sortSlot);
    // This effect fades the action row, heading and sort control together; its opacity follows
    // m_dim.
    m_top->setGraphicsEffect(new QGraphicsOpacityEffect(m_top));
    m_layout->addWidget(m_top);

    m_model = new RecordListModel(this);
    m_view = makeListView(this);
    m_view->setObjectName(QStringLiteral("draftRecordList"));
    m_view->setModel(m_model);
    m_delegate = new RecordCardDelegate(this, m_model, false);
    m_view->setItemDelegate(m_delegate);
    // Mouse events of an item view go to its viewport, not to the view, so the filter has to sit
    // there.
    m_view->viewport()->installEventFilter(this);
    // The grouped list, the empty panel and the converted list all have stretch 1, but rebuild
    // shows just one of them at a time, so the visible one takes the free height.
    m_layout->addWidget(m_view, 1);

    m_empty = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    auto* todayHeader = new QLabel(QStringLiteral("TODAY"), m_empty);
    todayHeader->setObjectName(QStringLiteral("emptyTodayHeader"));
    todayHeader->setStyleSheet(QStringLiteral("background: #24262C; color: rgba(255,255,255,170); padding: 8px 16px;"));
    m_emptyLabel = new QLabel(m_empty);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("background: #1B1D22; color: rgba(255,255,255,150); padding: 24px;"));
    emptyLayout->addWidget(todayHeader);
    emptyLayout->addWidget(m_emptyLabel);
    emptyLayout->addStretch(1);
    m_layout->addWidget(m_empty, 1);

    m_convertedToggle = new RecordListPill(RecordListPill::Kind::convertedBar, QStringLiteral("CONVERTED"), this);
    m_layout->addWidget(m_convertedToggle);
    m_convertedModel = new RecordListModel(this);
    m_convertedView = makeListView(this);
    m_convertedView->setObjectName(QStringLiteral("convertedRecordList"));
    m_convertedView->setModel(m_convertedModel);
    m_convertedDelegate = new RecordCardDelegate(this, m_convertedModel, true);
    m_convertedView->setItemDelegate(m_convertedDelegate);
    m_convertedView->viewport()->installEventFilter(this);
    m_layout->addWidget(m_convertedView, 1);

    m_popover = new RecordSharePopover(m_view->viewport());

    m_dimAnim = new QVariantAnimation(this);
    m_dimAnim->setDuration(300);
    m_dimAnim->setEasingCurve(QEasingCurve::InOutCubic);
    // One value feeds both kinds of dimming: the opacity effect on the top section and, through
    // m_dim, the rows the delegate paints. The viewport has to be repainted by hand because the
    // model has not changed.
    connect(m_dimAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_dim = v.toDouble();
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_top->graphicsEffect()))
            effect->setOpacity(m_dim);
        m_view->viewport()->update();
    });
    m_slideAnim = new QVariantAnimation(this);
    m_slideAnim->setDuration(3000);
    m_slideAnim->setStartValue(0.0);
    m_slideAnim->setEndValue(1.0);
    connect(m_slideAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_slide = v.toDouble();
        m_view->viewport()->update();
    });
    // Once the run is over, cards are painted without slide values again. Until then the delegate
    // looks up each card's id in this set.
    connect(m_slideAnim, &QVariantAnimation::finished, this, [this] { m_sliding.clear(); });

    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    rebuildSort();
    applyScale();
    rebuild();
    // Only the first frame sees the dim target without animation.
    m_dim = (m_ctrl->selectedId() && !m_pointerInside) ? 0.3 : 1.0;
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_top->graphicsEffect()))
        effect->setOpacity(m_dim);
}

RecordList::~RecordList()
{
    // A bulk delete still inside its undo window is dropped.
    m_ctrl->cancelPending();
    // The views are children and are destroyed later, by the base class. Taking the filters off
    // here ends their link to this object while its members still exist.
    m_view->viewport()->removeEventFilter(this);
    m_convertedView->viewport()->removeEventFilter(this);
}

void RecordList::setInputs(RecordListInputs inputs)
{
    // Compared before m_in is overwritten, since the old value is gone afterwards.
    const bool insetChanged = inputs.headerInset != m_in.headerInset;
    m_in = std::move(inputs);
    if (insetChanged)
        applyScale();
    m_ctrl->hostUpdate(m_in.items, m_in.selectedId);
    if (!m_ctrl->arrivedIds().isEmpty()) {
        startSlide(m_ctrl->arrivedIds());
        QPointer<RecordList> self(this);
        // Clearing waits for the next turn of the event loop, so the rebuilds below still run with
        // the arrived ids in place. The ids for the animation are already copied into m_sliding
        // and are not affected.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_ctrl->clearArrived();
        });
    }
    rebuildSort();
    rebuild();
}

void RecordList::startSlide(const QSet<QString>& ids)
{
    // A new arrival replaces the ids of a slide still running, and those cards jump to their final
    // look. Stopping a run midway does not emit finished, so the handler that clears m_sliding
    // does not wipe the ids stored here.
    m_sliding = ids;
    m_slide = 0;
    m_slideAnim->stop();
    m_slideAnim->start();
}

// Builds the actions for one card from the host's handlers. Paint, hover and click all call it
// with the same arguments for a given card, so they agree on what the card offers. A handler the
// host did not set stays empty in the result.
RecordCardActions RecordList::actionsFor(const RecordItem& item, bool converted) const
{
    RecordCardActions a;
    a.restoreMode = m_in.restoreMode;
    // An unset restoringId equals no id, so no card shows as restoring then.
    a.isRestoring = m_in.restoringId == item.id;
    // The handler and the id are copied into the lambda, so it stays valid if the inputs or the
    // model rows are replaced later.
    if (m_in.onRestore)
        a.onRestore = [cb = m_in.onRestore, id = item.id] { cb(id); };
    // Converted cards get only the restore fields; sharing, export and delete are left at their
    // defaults.
    if (converted)
        return a;
    // Without a predicate from the host, sharing is off for each card.
    a.shareEnabled = m_in.shareEnabledFor ? m_in.shareEnabledFor(item.id) : false;
    a.onBeforeShare = m_in.onBeforeShare;
    a.onShare = m_in.onShare;
    a.onExportPdf = m_in.onExportPdf;
    a.onExportExcel = m_in.onExportExcel;
    if (m_in.onDelete)
        a.onDelete = [cb = m_in.onDelete, id = item.id] { cb(id); };
    return a;
}

// Brings the rows, the visible sections and the labels in line with the controller and m_in. It
// runs after new inputs and whenever the controller reports a change, and can be repeated freely
// because the models and the action row compare with what they already hold.
void RecordList::rebuild()
{
    // The clock comes from the container so that it can be replaced there; if the container is
    // already gone, the system clock is used. Both branches give local time.
    const QDateTime now = m_container ? m_container->read(clockProvider).now().toLocalTime()
                                      : QDateTime::currentDateTime();
    const RecordListLayout layout = m_ctrl->layout(now);

    std::vector<RecordListModel::Row> rows;
    // Flattens the groups. A group with two cards becomes three rows: a header, a card, and a card
    // marked as last in its group. Items are copied into the rows, so the model does not depend on
    // the layout's pointers after this method returns.
    for (const RecordGroup& g : layout.groups) {
        rows.push_back({true, g.bucket, {}, false});
        for (size_t i = 0; i < g.items.size(); ++i)
            rows.push_back({false, g.bucket, *g.items[i], i + 1 == g.items.size()});
    }
    m_model->setRows(std::move(rows));
    std::vector<RecordListModel::Row> converted;
    // These rows have no headers. The bucket is only a filler, but it must be the same for each
    // row, because setRows compares it when it looks for a change of shape.
    for (const RecordItem* r : layout.converted)
        converted.push_back({false, RecordBucket::today, *r, false});
    m_convertedModel->setRows(std::move(converted));

    const bool hasConverted = !layout.converted.empty();
    // When the last converted record goes away, this turns false even if the controller still has
    // the section open, and the grouped list or the empty panel comes back.
    const bool expanded = hasConverted && m_ctrl->showConverted();
    m_view->setVisible(!expanded && !layout.groups.empty());
    m_empty->setVisible(!expanded && layout.groups.empty());
    m_emptyLabel->setText(QStringLiteral("Your ") + m_in.title.toLower() + QStringLiteral(" activity will be saved here"));
    m_convertedToggle->setVisible(hasConverted);
    m_convertedToggle->setState(true, 1.0, false, expanded, [this] { m_ctrl->toggleConverted(); });
    m_convertedView->setVisible(expanded);

    m_heading->setText(m_in.title.toUpper());
    QPalette pal = m_heading->palette();
    pal.setColor(QPalette::WindowText, m_in.accentColor);
    m_heading->setPalette(pal);

    rebuildActionRow();
    updateDim();
    m_view->viewport()->update();
    m_convertedView->viewport()->update();
}

void RecordList::rebuildActionRow()
{
    m_actionRow->setVisible(m_in.showActionRow);
    // While a bulk delete can still be undone, "Create New" is disabled and the undo pill takes
    // the place of the delete pill.
    const bool pending = m_ctrl->undoWindowOpen();
    m_createNew->setState(m_in.canCreateNew && !pending, [this] {
        if (m_in.onCreateNew)
            m_in.onCreateNew();
    });
    m_backToReview->setVisible(m_in.showBackToReview);
    // Taps need both permission and no loading in progress, but only missing permission halves the
    // opacity. While loading, the pill stays bright and shows the arc in place of the chevron.
    m_backToReview->setState(m_in.canGoBackToReview && !m_in.backToReviewLoading, m_in.canGoBackToReview ? 1.0 : 0.5,
                             m_in.backToReviewLoading, false, [this] {
                                 if (m_in.onBackToReview)
                                     m_in.onBackToReview();
                             });
    const int count = static_cast<int>(m_ctrl->selection().size());
    // 0 is no pill, 1 is bulk delete, 2 is undo. An open undo window wins over any selection, and
    // a single selected card gives no bulk pill.
    const int kind = pending ? 2 : (count > 1 ? 1 : 0);
    // Keeps the current pill unless its kind changes or the number on the delete pill does. Going
    // from 2 to 3 selected cards builds a new pill; going from 0 to 1 changes nothing.
    if (kind == m_rightKind && (kind != 1 || count == m_rightCount))
        return;
    m_rightKind = kind;
    m_rightCount = count;
    for (QPointer<SavedSearchPillButton>* pill : {&m_bulkDelete, &m_undo}) {
        if (*pill) {
            // Possibly inside its own click handler.
            (*pill)->hide();
            (*pill)->deleteLater();
            *pill = nullptr;
        }
    }
    if (kind == 1) {
        m_bulkDelete = SavedSearchPillButton::bulkDelete(count, [this] { m_ctrl->confirmBulkDelete(); }, m_actionRow);
        m_bulkDelete->setObjectName(QStringLiteral("bulkDeleteDrafts"));
        m_bulkDelete->setAccessibleName(QStringLiteral("Delete %1 selected").arg(count));
        m_actionLayout->addWidget(m_bulkDelete);
        m_bulkDelete->show();
    } else if (kind == 2) {
        m_undo = SavedSearchPillButton::undo([this] { m_ctrl->undoBulkDelete(); }, m_actionRow);
        m_undo->setObjectName(QStringLiteral("undoDeleteDrafts"));
        m_actionLayout->addWidget(m_undo);
        m_undo->show();
    }
}

void RecordList::rebuildSort()
{
    QLayout* slot = m_sortSlot->layout();
    // A dropdown from the host takes the slot, and the sort pill is removed. m_in holds it in a
    // QPointer, so if the widget is destroyed elsewhere this test turns false and the next call
    // builds the sort pill.
    if (m_in.headerDropdown) {
        if (m_sortPill) {
            delete m_sortPill;
            m_sortPill = nullptr;
        }
        // Runs on each setInputs, so the parent test keeps a dropdown that is already in place
        // from being added to the layout again.
        if (m_in.headerDropdown->parentWidget() != m_sortSlot) {
            m_in.headerDropdown->setParent(m_sortSlot);
            slot->addWidget(m_in.headerDropdown);
            m_in.headerDropdown->show();
        }
        return;
    }
    SortPillInputs in;
    // The options travel as plain integers, and onChanged casts the chosen one back to the enum.
    // Value and options must use the same cast for the current one to be found.
    in.value = static_cast<int>(m_ctrl->sort());
    in.label = recordSortOptionLabel(m_ctrl->sort());
    in.semanticLabel = QStringLiteral("Sort");
    for (RecordSortOption o : {RecordSortOption::newestToOldest, RecordSortOption::oldestToNewest,
                               RecordSortOption::aToZ, RecordSortOption::zToA, RecordSortOption::highestToLowest,
                               RecordSortOption::lowestToHighest})
        in.options.push_back({static_cast<int>(o), recordSortOptionLabel(o)});
    in.onChanged = [this](const QVariant& v) {
        m_ctrl->setSort(static_cast<RecordSortOption>(v.toInt()));
        // Refreshes the pill's value and label from the controller after the new order is set.
        rebuildSort();
    };
    if (!m_sortPill) {
        m_sortPill = new SortPillDropdown(std::move(in), m_sortSlot);
        m_sortPill->setObjectName(QStringLiteral("draftSortPill"));
        // The cast holds because the constructor gives the slot a QHBoxLayout; the stretch that
        // follows keeps the pill at its natural width on the left.
        static_cast<QHBoxLayout*>(slot)->addWidget(m_sortPill, 0, Qt::AlignLeft);
        static_cast<QHBoxLayout*>(slot)->addStretch(1);
    } else {
        m_sortPill->setInputs(std::move(in));
    }
}

// Applies sizes that depend on the scale factor or on headerInset. Widgets that hold their own
// ScaleBinding, such as the pills, are not handled here.
void RecordList::applyScale()
{
    m_layout->setSpacing(m_scale->px(10));
    m_top->layout()->setSpacing(m_scale->px(10));
    const int inset = m_scale->px(m_in.headerInset);
    // There is no bottom margin because the spacing of the outer layout already separates this
    // block from the list.
    m_top->layout()->setContentsMargins(inset, inset, inset, 0);
    TextStyle heading;
    heading.family = QStringLiteral("Syncopate");
    heading.pixelSize = 20;
    heading.weight = 700;
    m_heading->setFont(m_scale->font(heading));
    m_emptyLabel->setFont(m_scale->font(listText(13, 400)));
    // No rows change here. The signal makes the view lay itself out again and ask the delegate for
    // row heights at the new scale.
    m_model->layoutChanged();
    m_convertedModel->layoutChanged();
}

void RecordList::updateDim()
{
    // Fades to 0.3 only while a card is selected and the pointer is outside the panel; isDimmed
    // uses the same condition and must change with it.
    const double target = (m_ctrl->selectedId() && !m_pointerInside) ? 0.3 : 1.0;
    // A fade already heading for this target is left to finish; starting it again on each rebuild
    // would stretch it out. The 1 is added to both sides because qFuzzyCompare is unreliable near
    // zero.
    if (qFuzzyCompare(m_dimAnim->endValue().toDouble() + 1, target + 1) && m_dimAnim->state() == QAbstractAnimation::Running)
        return;
    if (qFuzzyCompare(m_dim + 1, target + 1))
        return;
    m_dimAnim->stop();
    // Starts from the current value, so a fade that turns round halfway, say at 0.6, continues
    // from there without a jump.
    m_dimAnim->setStartValue(m_dim);
    m_dimAnim->setEndValue(target);
    m_dimAnim->start();
}

bool RecordList::isDimmed() const
{
    return m_ctrl->selectedId() && !m_pointerInside;
}

void RecordList::enterEvent(QEnterEvent*)
{
    if (m_pointerInside)
        return;
    m_pointerInside = true;
    updateDim();
}

void RecordList::leaveEvent(QEvent*)
{
    if (!m_pointerInside)
        return;
    m_pointerInside = false;
    m_delegate->hoveredRow = -1;
    m_convertedDelegate->hoveredRow = -1;
    m_view->viewport()->update();
    m_convertedView->viewport()->update();
    updateDim();
}

bool RecordList::eventFilter(QObject* watched, QEvent* event)
{
    QListView* view = watched == m_view->viewport()            ? m_view
                      : watched == m_convertedView->viewport() ? m_convertedView
                                                               : nullptr;
    if (!view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            onViewClick(view, e->position().toPoint(), e->modifiers());
        // Press, double click and release are kept from the view, so its own press and selection
        // handling does not run and a click acts on release. The second release of a double click
        // counts as another click.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseMove:
        onViewHover(view, static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::Leave: {
        // The pointer may leave one view and still be inside the panel, so only this view's hover
        // is cleared; dimming is left to leaveEvent.
        auto* delegate = view == m_view ? m_delegate : m_convertedDelegate;
        delegate->hoveredRow = -1;
        view->viewport()->update();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RecordList::onViewHover(QListView* view, const QPoint& pos)
{
    auto* delegate = view == m_view ? m_delegate : m_convertedDelegate;
    auto* model = view == m_view ? m_model : m_convertedModel;
    const QModelIndex index = view->indexAt(pos);
    int row = -1;
    RecordCardLook::Icon icon = RecordCardLook::Icon::none;
    // A header or blank space leaves row at -1, which gives the arrow cursor and clears the
    // highlight.
    if (index.isValid() && !model->row(index.row()).header) {
        row = index.row();
        const RecordItem& item = model->row(row).item;
        // Uses the same hit test, scale factor and actions as onViewClick, so the icon that lights
        // up is the one a click would trigger.
        icon = recordCardIconAt(pos, QRectF(view->visualRect(index)), m_scale->factor(), item,
                                actionsFor(item, view != m_view));
    }
    view->viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Move events come in quick succession; the viewport is repainted only when the row or the
    // icon under the pointer has changed.
    if (row == delegate->hoveredRow && icon == delegate->hoveredIcon)
        return;
    delegate->hoveredRow = row;
    delegate->hoveredIcon = icon;
    view->viewport()->update();
}

void RecordList::onViewClick(QListView* view, const QPoint& pos, Qt::KeyboardModifiers mods)
{
    auto* model = view == m_view ? m_model : m_convertedModel;
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid() || model->row(index.row()).header)
        return;
    // A copy, not a reference: the handlers below may lead to a rebuild that replaces the model's
    // rows while the item is still in use.
    const RecordItem item = model->row(index.row()).item;
    const QRectF card(view->visualRect(index));
    const RecordCardActions actions = actionsFor(item, view != m_view);
    switch (recordCardIconAt(pos, card, m_scale->factor(), item, actions)) {
    case RecordCardLook::Icon::share:
        m_popover->press(item, actions, recordCardHitAreas(card, m_scale->factor()).share.toAlignedRect());
        return;
    case RecordCardLook::Icon::remove:
        actions.onDelete();
        return;
    case RecordCardLook::Icon::restore:
        actions.onRestore();
        return;
    case RecordCardLook::Icon::none:
        break;
    }
    // Reached only when no icon was hit. The controller decides what the tap means, with Shift
    // passed along as a flag.
    m_ctrl->tap(item.id, mods.testFlag(Qt::ShiftModifier));
}

QStringList RecordList::groupLabels() const
{
    QStringList out;
    // The empty panel paints its "TODAY" header as a plain label outside the model, so it is
    // reported by hand. isVisibleTo tests visibility relative to this widget and works even if the
    // window has not been shown.
    if (m_empty->isVisibleTo(this) || (!m_view->isVisibleTo(this) && m_model->rowCount() == 0))
        return {QStringLiteral("Today")};
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->row(i).header)
            out << savedSearchBucketLabel(m_model->row(i).bucket);
    return out;
}

QStringList RecordList::shownIds() const
{
    const bool expanded = m_convertedView->isVisibleTo(this);
    const RecordListModel* model = expanded ? m_convertedModel : m_model;
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        if (!model->row(i).header)
            out << model->row(i).item.id;
    return out;
}

QRect RecordList::cardRect(const QString& id) const
{
    // Searches the grouped model only, so an id found just among the converted cards gives an
    // empty rectangle.
    const int row = m_model->rowOf(id);
    if (row < 0)
        return {};
    return m_view->visualRect(m_model->index(row));
}

QWidget* RecordList::createNewPill() const
{
    return m_createNew;
}

QWidget* RecordList::bulkDeletePill() const
{
    // The pointer is cleared when rebuildActionRow retires the pill, so this is null even before
    // the deferred deletion has run.
    return m_bulkDelete;
}

QWidget* RecordList::undoPill() const
{
    return m_undo;
}

QWidget* RecordList::backToReviewPill() const
{
    return m_backToReview;
}

QWidget* RecordList::convertedToggle() const
{
    return m_convertedToggle->isVisibleTo(this) ? m_convertedToggle : nullptr;
}

QString RecordList::emptyText() const
{
    return m_empty->isVisibleTo(this) ? m_emptyLabel->text() : QString();
}

} // namespace ferrolyn
