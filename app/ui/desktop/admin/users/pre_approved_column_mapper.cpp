/*
 * Lets the user assign file headers to two slots by drag and drop, with the mapping object as the
 * single source of truth. A chip starts a drag that carries its header as mime data, and a slot
 * decodes it and emits a signal without changing itself. The mapper then updates the mapping and
 * calls rebuildChips(), which redraws chips and slots from it and emits changed(). This runs while
 * the dragged chip is still inside its own drag, so old chips are deleted later, not at once.
 */
#include "ui/desktop/admin/users/pre_approved_column_mapper.h"

#include "ui/desktop/common/flow_layout.h"

#include "core/theme/app_tokens.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace pre_approved_column_mapper_detail {

constexpr int kChipSpacing = 8;
constexpr int kSlotLabelWidth = 72;
// The chips' width inside the 460-wide dialog, less its margins, at the smallest scale.
constexpr int kChipAreaWidth = 340;

// The dragging fill is the accent colour at alpha 46 of 255, about 18 percent, which is why the
// fill is written with HexArgb: the plain name() would drop the alpha. The border rule is tied to
// the object name because QLabel is a QFrame too, and the labels inside would otherwise match it.
QString chipStyle(bool dragging)
{
    const AppTokens& t = AppTokens::dark();
    const QColor fill = dragging ? QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 46) : t.inputFill;
    return QStringLiteral("QFrame#preApprovedColumnChip{background:%1;border:1px solid %2;border-radius:6px;}"
                          "QLabel{color:%3;background:transparent;border:none;}")
        .arg(fill.name(QColor::HexArgb), (dragging ? t.accent : t.border).name(), t.textPrimary.name());
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    return label;
}

} // namespace pre_approved_column_mapper_detail

using namespace pre_approved_column_mapper_detail;

// The caller owns the result until it hands it to a QDrag. The UTF-8 encoding has to match the
// decoding in PreApprovedColumnSlot::dropEvent().
QMimeData* preApprovedColumnMime(const QString& header)
{
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kPreApprovedColumnMime), header.toUtf8());
    return mime;
}

// ---- Chip ---------------------------------------------------------------------

PreApprovedColumnChip::PreApprovedColumnChip(const QString& header, QWidget* parent) : QFrame(parent), m_header(header)
{
    // The selector in chipStyle() refers to this name, so the two must change together.
    setObjectName(QStringLiteral("preApprovedColumnChip"));
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(header);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 5, 10, 5);
    layout->setSpacing(6);
    auto* handle = new QLabel(QStringLiteral("\u2807"), this); // the drag handle
    auto* text = new QLabel(header, this);
    layout->addWidget(handle);
    layout->addWidget(text);
    setDraggingLook(false);
}

void PreApprovedColumnChip::setDraggingLook(bool dragging)
{
    setStyleSheet(chipStyle(dragging));
}

// Puts on the highlighted style just for the grab and takes it off again. No event loop turn lies
// between, so the chip on screen is not repainted highlighted.
QPixmap PreApprovedColumnChip::draggingPicture()
{
    setDraggingLook(true);
    const QPixmap picture = grab();
    setDraggingLook(false);
    return picture;
}

void PreApprovedColumnChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position().toPoint();
        m_pressed = true;
    }
    QFrame::mousePressEvent(event);
}

// Starts a drag once the pointer has moved far enough from the press with the left button held.
// With a start distance of 10, a move by 4 and 5 pixels (9 in all) is still a click, and one by 5
// and 5 starts the drag.
void PreApprovedColumnChip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    // Cleared before the drag, which takes over the mouse until the drop; otherwise a later move
    // could start a second drag without a new press.
    m_pressed = false;
    QPointer<PreApprovedColumnChip> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(preApprovedColumnMime(m_header));
    // Grabbed before the opacity effect is set, so the travelling picture is at full strength.
    drag->setPixmap(draggingPicture());
    drag->setHotSpot(m_pressAt); // the grab point stays under the pointer
    // What stays in place while the chip travels: a faint copy.
    auto* faint = new QGraphicsOpacityEffect(this);
    faint->setOpacity(0.35);
    // The chip takes ownership of the effect, and setting null afterwards deletes it.
    setGraphicsEffect(faint);
    // Blocks in its own event loop until the drop, so the slot's signal and the mapper's rebuild
    // run inside this call.
    drag->exec(Qt::MoveAction);
    // A drop onto a slot rebuilds the chips, which deletes this one.
    if (self)
        setGraphicsEffect(nullptr);
}

// ---- Slot ---------------------------------------------------------------------

PreApprovedColumnSlot::PreApprovedColumnSlot(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("preApprovedColumnSlot"));
    setAcceptDrops(true);
    setMinimumHeight(40);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 6, 4);
    m_text = new QLabel(this);
    m_clear = new QToolButton(this);
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_clear);
    connect(m_clear, &QToolButton::clicked, this, &PreApprovedColumnSlot::cleared);
    // Puts on the empty look. It has to come after both children exist, since setHeader() uses
    // them.
    setHeader(std::nullopt);
}

// Only changes the display and emits nothing, so the mapper can call it from a handler of this
// slot's own signals without a loop. A header with empty text still counts as filled.
void PreApprovedColumnSlot::setHeader(const std::optional<QString>& header)
{
    m_filled = header.has_value();
    m_text->setText(m_filled ? *header : QStringLiteral("Drop a column here"));
    m_clear->setVisible(m_filled);
    restyle();
}

// The style sheet covers only the label's colour; the box is drawn in paintEvent() from the same
// two flags, hence the explicit update().
void PreApprovedColumnSlot::restyle()
{
    const AppTokens& t = AppTokens::dark();
    m_text->setStyleSheet(QStringLiteral("color:%1;background:transparent;")
                              .arg((m_filled || m_hovered ? t.accent : t.textMuted).name()));
    update();
}

void PreApprovedColumnSlot::dragEnterEvent(QDragEnterEvent* event)
{
    // An enter event left unaccepted means Qt delivers no drop here, so dragged text or files from
    // elsewhere do not light up the slot.
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kPreApprovedColumnMime)))
        return;
    event->acceptProposedAction();
    m_hovered = true;
    restyle();
}

void PreApprovedColumnSlot::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_hovered = false;
    restyle();
    QFrame::dragLeaveEvent(event);
}

void PreApprovedColumnSlot::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the hover look has to be ended here as well.
    m_hovered = false;
    restyle();
    const QString format = QString::fromLatin1(kPreApprovedColumnMime);
    if (!event->mimeData()->hasFormat(format))
        return;
    event->acceptProposedAction();
    // Emitted last, because the mapper's handler runs within the emit and calls setHeader() on
    // this slot.
    emit dropped(QString::fromUtf8(event->mimeData()->data(format)));
}

void PreApprovedColumnSlot::paintEvent(QPaintEvent*)
{
    const AppTokens& t = AppTokens::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one pixel wide line falls on whole pixels and is not cut off: a
    // slot 100 wide is outlined from 0.5 to 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_filled) {
        p.setPen(QPen(t.accent, 1));
        p.setBrush(QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 30));
    } else {
        p.setPen(QPen(m_hovered ? t.accent : t.border, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(box, 8, 8);
}

// ---- Mapper -------------------------------------------------------------------

PreApprovedColumnMapper::PreApprovedColumnMapper(QStringList headers, QWidget* parent)
    : QWidget(parent), m_mapping(std::move(headers))
{
    setObjectName(QStringLiteral("preApprovedColumnMapper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* intro = new QLabel(QStringLiteral("Drag each of your file's columns onto the matching required field."), this);
    intro->setWordWrap(true);
    // Two lines in the dialog's width, known before the dialog sizes itself; a
    // fixed height, so the scroll area does not follow the width.
    QSizePolicy introPolicy = intro->sizePolicy();
    introPolicy.setHeightForWidth(false);
    intro->setSizePolicy(introPolicy);
    intro->setMinimumHeight(2 * intro->fontMetrics().lineSpacing() + 2);
    layout->addWidget(intro);
    layout->addWidget(sectionLabel(QStringLiteral("Your Header"), this));
    m_chipArea = new QWidget(this);
    // The area keeps a fixed height (room for every header), so the dialog's
    // scroll area never has to follow its width.
    new FlowLayout(m_chipArea, FlowLayout::Options{kChipSpacing, false, 400});
    m_chipArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Room for every header as a chip, so the dialog keeps its size as chips come and go.
    {
        // Headers already sitting in a slot are added to the available ones, since clearing the
        // slot turns them back into chips that need room.
        QStringList all = m_mapping.available();
        for (const auto slot : {PreApprovedHeaderMapping::Slot::Email, PreApprovedHeaderMapping::Slot::Cohort})
            if (m_mapping.slot(slot))
                all << *m_mapping.slot(slot);
        // Plays through the line breaking with the chips' size hints. Three chips of 150 by 30
        // give two on the first line (158 + 150 = 308 fits into 340), while the third would reach
        // 316 + 150 = 466 and wraps. The height is then 30 + 8 + 30 = 68, and the area gets 70.
        int x = 0, lines = 0, lineHeight = 0, height = 0;
        for (const QString& header : all) {
            // A parentless chip that is never shown and dies with each pass; it is built only to
            // ask for its size.
            PreApprovedColumnChip probe(header);
            const QSize hint = probe.sizeHint();
            if (lines == 0 || (x > 0 && x + hint.width() > kChipAreaWidth)) {
                height += (lines > 0 ? lineHeight + kChipSpacing : 0);
                x = 0;
                lineHeight = 0;
                ++lines;
            }
            x += hint.width() + kChipSpacing;
            lineHeight = std::max(lineHeight, hint.height());
        }
        height += lineHeight;
        m_chipArea->setFixedHeight(height + 2);
    }
    layout->addWidget(m_chipArea);
    // Shown in the chips' place once every column is in a slot.
    m_allMapped = new QLabel(QStringLiteral("All columns mapped."), m_chipArea);
    m_allMapped->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    m_allMapped->hide();
    layout->addSpacing(6);
    layout->addWidget(sectionLabel(QStringLiteral("Required Header"), this));
    using Slot = PreApprovedHeaderMapping::Slot;
    // The order is fixed: index 0 is Email and 1 is Cohort, as slotFor() and rebuildChips() also
    // assume.
    for (int i = 0; i < 2; ++i) {
        const Slot slot = i == 0 ? Slot::Email : Slot::Cohort;
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* label = new QLabel(i == 0 ? QStringLiteral("Email") : QStringLiteral("Cohort"), this);
        label->setFixedWidth(kSlotLabelWidth);
        row->addWidget(label);
        m_slots[std::size_t(i)] = new PreApprovedColumnSlot(this);
        m_slots[std::size_t(i)]->setAccessibleName(label->text());
        row->addWidget(m_slots[std::size_t(i)], 1);
        layout->addLayout(row);
        // The slot is captured by value because the loop variable is gone when the signal fires.
        // The handler changes only the mapping and leaves the display to rebuildChips().
        connect(m_slots[std::size_t(i)], &PreApprovedColumnSlot::dropped, this, [this, slot](const QString& header) {
            m_mapping.assign(slot, header);
            rebuildChips();
        });
        connect(m_slots[std::size_t(i)], &PreApprovedColumnSlot::cleared, this, [this, slot] {
            m_mapping.clear(slot);
            rebuildChips();
        });
    }
    // Needs the chip area, the label and both slots, so it comes last. The changed() it emits here
    // precedes any connection from outside; an owner has to read the first state through
    // mapping().
    rebuildChips();
}

// Reads the chips from the layout, not from the area's children, where chips waiting for deletion
// may still be found. The cast skips the "All columns mapped." label, which can sit in the same
// layout.
QList<PreApprovedColumnChip*> PreApprovedColumnMapper::chips() const
{
    QList<PreApprovedColumnChip*> out;
    QLayout* flow = m_chipArea->layout();
    for (int i = 0; i < flow->count(); ++i)
        if (auto* chip = qobject_cast<PreApprovedColumnChip*>(flow->itemAt(i)->widget()))
            out << chip;
    return out;
}

// Empties the layout and fills it again from the mapping, so chips and slots cannot drift apart.
// If available() returns two headers, two chips appear; if it returns none, the label takes their
// place.
void PreApprovedColumnMapper::rebuildChips()
{
    QLayout* flow = m_chipArea->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (auto* chip = qobject_cast<PreApprovedColumnChip*>(item->widget())) {
            // Hidden at once, because deletion waits for the event loop and the old chip would
            // otherwise show among the new ones.
            chip->hide();
            chip->deleteLater(); // a chip may be inside its own drag when this runs
        }
        // Deletes only the layout item, which does not own its widget. The label thus survives as
        // a child of the area and can be added again.
        delete item;
    }
    for (const QString& header : m_mapping.available()) {
        auto* chip = new PreApprovedColumnChip(header, m_chipArea);
        flow->addWidget(chip);
        chip->show(); // at once, not on the next turn, while the dialog is up
    }
    if (m_mapping.available().isEmpty())
        flow->addWidget(m_allMapped);
    m_allMapped->setVisible(m_mapping.available().isEmpty());
    using Slot = PreApprovedHeaderMapping::Slot;
    // Both slots are read back from the mapping, whichever of them the drop or the clear
    // concerned.
    m_slots[0]->setHeader(m_mapping.slot(Slot::Email));
    m_slots[1]->setHeader(m_mapping.slot(Slot::Cohort));
    flow->invalidate();
    updateGeometry();
    // Emitted last, so a listener that calls mapping() or chips() sees the finished state.
    emit changed();
}

} // namespace ferrolyn
