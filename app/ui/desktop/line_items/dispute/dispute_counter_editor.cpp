/*
 * Shows and edits a counter whose quantity, unit and date are held by the dispute tile. sync()
 * pulls those values into the controls, while edits go the other way through the tile's setters
 * and its revalidate, cancel and submit calls. The quantity field works directly on the tile's
 * text controller, so sync() does not copy its text. The m_syncing flag separates the two
 * directions, so that filling the unit dropdown is not taken for a user's choice. The constructor
 * builds the layout, then applies the scale, then syncs, and that order matters.
 */
#include "ui/desktop/line_items/dispute/dispute_counter_editor.h"

#include "ui/desktop/line_items/dispute/dispute_line_tile.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/product_search/create_po_unit_dropdown.h"
#include "ui/desktop/line_items/qty_increment_tooltip.h"
#include "ui/desktop/primitives/inner_shadow.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/shared/after_frame.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace dispute_counter_editor_detail {

TextStyle bandStyle(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 300;
    s.color = color;
    return s;
}

} // namespace dispute_counter_editor_detail

using dispute_counter_editor_detail::bandStyle;

// ---- quantity box

DisputeCounterQtyBox::DisputeCounterQtyBox(DisputeLineTile* tile, QWidget* parent)
    : QWidget(parent), m_tile(tile), m_field(new KitLineEdit(tile->counterQtyController(), this)),
      m_tooltip(new QtyIncrementTooltip(this)), m_scale(new ScaleBinding(this, [this] {
          // The size hint is computed from the scale, so the fixed size has to be set again
          // whenever the scale changes.
          setFixedSize(sizeHint());
          update();
      }))
{
    setObjectName(QStringLiteral("dispute.counterQtyBox"));
    m_field->setObjectName(QStringLiteral("dispute.counterQty"));
    m_field->setAccessibleName(QStringLiteral("Enter Counter Qty"));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFrame(false);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    TextStyle s;
    s.pixelSize = 14;
    m_field->setTextStyle(s);
    TextStyle hint = s.withSize(11).withColor(QColor(255, 255, 255, 110));
    m_field->setPlaceholder(QStringLiteral("Enter Counter Qty"), hint);
    m_field->setStyleSheet(QStringLiteral("background: transparent; border: none; color: white;"));
    // The filter's predicate accepts ASCII digits and '.', so signs, grouping commas, exponents
    // and digits of other scripts fail it. The second formatter deals with repeated dots, which
    // the per-character test cannot see.
    m_field->setFormatters({std::make_shared<CharacterFilterFormatter>(
                                [](QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'); }),
                            std::make_shared<SingleDotFormatter>()});
    setFixedSize(sizeHint());
}

// Asked of the tile at paint time and not cached, so a change of validity shows only after a
// repaint; sync() requests one.
bool DisputeCounterQtyBox::invalidLook() const
{
    return m_tile->counterQtyInvalid();
}

QSize DisputeCounterQtyBox::sizeHint() const
{
    return QSize(m_scale->px(95), m_scale->px(40));
}

void DisputeCounterQtyBox::resizeEvent(QResizeEvent*)
{
    const int m = m_scale->px(6);
    m_field->setGeometry(rect().adjusted(m, 0, -m, 0));
}

// Draws the background the field itself leaves transparent: a red vertical gradient for an invalid
// quantity, otherwise a faint white. The radius is scaled here, while the shadow spec is written
// in unscaled units and scaled as a whole at the end.
void DisputeCounterQtyBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = m_scale->pxF(8);
    const QRectF box(rect());
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    if (invalidLook()) {
        QLinearGradient g(box.topLeft(), box.bottomLeft());
        g.setColorAt(0, QColor(0xD9, 0x3B, 0x3B));
        g.setColorAt(1, QColor(0x8C, 0x1F, 0x1F));
        p.fillPath(path, g);
    } else {
        p.fillPath(path, QColor(255, 255, 255, 18));
    }
    // The focus belongs to the child field, not to this box, so the box gets no focus event of its
    // own; the editor's eventFilter() triggers the repaint. With focus the shadow becomes
    // shallower, its offset going from 2 to 1.
    const bool focused = m_field->hasFocus();
    InnerShadowSpec spec{QPointF(0, focused ? 1 : 2), focused ? 2.0 : 4.0, 0, QColor(0, 0, 0, 160), 8};
    paintInnerShadow(p, box, spec.scaled(m_scale->factor()));
}

// ---- editor

DisputeCounterEditor::DisputeCounterEditor(DisputeLineTile* tile, QWidget* parent)
    : QWidget(parent), m_tile(tile), m_qtyBox(new DisputeCounterQtyBox(tile, this)), m_unit(new CreatePoUnitDropdown({}, this)),
      m_dateBand(new QWidget(this)), m_dateLabel(new QLabel(m_dateBand)),
      m_dateButton(new DisputeActionButton(QStringLiteral("-"), {}, QColor(Qt::white), false)),
      m_datePicker(new DatePicker({}, m_dateBand)),
      m_cancel(new DisputeActionButton(QStringLiteral("Cancel Counter"), {}, std::nullopt, false, this)),
      m_submit(new DisputeActionButton(QStringLiteral("Submit"), {}, std::nullopt, false, this)),
      m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    // The date button is created without a parent, unlike the other two buttons; sync() hands it
    // to the date picker as its trigger.
    setObjectName(QStringLiteral("dispute.counterEditor"));
    m_dateButton->setObjectName(QStringLiteral("dispute.counterDate"));
    m_dateButton->setAccessibleName(QStringLiteral("Deliver By"));
    m_unit->setObjectName(QStringLiteral("dispute.counterUnit"));
    m_qtyBox->field()->setOnEdited([t = m_tile](const QString&) { t->revalidateCounterQty(); });
    // Lets eventFilter() see the field's focus changes, which alter the look of the surrounding
    // box.
    m_qtyBox->field()->installEventFilter(this);
    connect(m_unit, &CreatePoUnitDropdown::unitChosen, this, [this](const QString& unit) {
        // Ignores signals raised while sync() is setting the dropdown's inputs, which would
        // otherwise write the tile's own value back to it, and ignores an empty choice.
        if (!m_syncing && !unit.isEmpty())
            m_tile->setCounterUnit(unit);
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* band = new QHBoxLayout;
    band->setContentsMargins(0, 0, 0, 0);
    band->addWidget(m_qtyBox, 0, Qt::AlignVCenter);
    band->addSpacing(18);
    band->addWidget(m_unit, 0, Qt::AlignVCenter);
    band->addSpacing(1);
    auto* dateColumn = new QVBoxLayout(m_dateBand);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    dateColumn->setSpacing(2);
    m_dateLabel->setAlignment(Qt::AlignCenter);
    dateColumn->addWidget(m_dateLabel);
    dateColumn->addWidget(m_datePicker, 0, Qt::AlignHCenter);
    band->addWidget(m_dateBand, 1);
    // When the date band is hidden this stretch takes the spare width, so the quantity box and the
    // unit stay at the left.
    band->addStretch(1);
    column->addSpacing(1);
    column->addLayout(band);
    column->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_submit);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Has to follow the layout's creation, because applyScale() returns early while there is none.
    applyScale();
    sync();
}

DisputeCounterEditor::~DisputeCounterEditor() = default;

KitLineEdit* DisputeCounterEditor::qtyField() const
{
    return m_qtyBox->field();
}

void DisputeCounterEditor::applyScale()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The scale binding is created before the constructor builds the layout, so a call in between
    // is ignored.
    if (!column)
        return;
    m_dateLabel->setFont(m_scale->font(bandStyle(Qt::white)));
}

// Refreshes the controls from the tile. It has to run after any change of the tile's values that
// the editor should show, since apart from the painted invalid look the editor does not read them
// by itself. There is no early return between setting and clearing m_syncing; one added here would
// leave unit choices ignored.
void DisputeCounterEditor::sync()
{
    m_syncing = true;
    const DisputeLineTileInputs& in = m_tile->inputs();
    const DisputeLineInfo& dispute = m_tile->effectiveDispute();
    QStringList options = dispute.quantityUnitOptions();
    for (QString& o : options)
        o = o.toUpper();
    // Keeps the current unit selectable even if the dispute does not offer it. Options "ft" and
    // "lb" with the current unit "EA" become "EA", "FT", "LB". The match is case-sensitive and is
    // made after the options are upper-cased.
    if (!options.contains(m_tile->counterUnit()))
        options.prepend(m_tile->counterUnit());
    CreatePoUnitDropdown::Inputs unit;
    unit.value = m_tile->counterUnit();
    unit.options = options;
    unit.semanticLabel = QStringLiteral("Counter quantity unit");
    unit.enabled = true;
    unit.skipTraversal = false;
    m_unit->setInputs(unit);

    const bool dateDispute = dispute.isDeliveryDateDispute();
    // Only the visibility depends on the kind of dispute; the label, button and picker below are
    // filled either way.
    m_dateBand->setVisible(dateDispute);
    m_dateLabel->setText(in.lineDateLabel);
    m_dateLabel->setStyleSheet(QStringLiteral("color: %1;").arg(dispute_colors::lightGrey().name()));
    m_dateButton->setLabel(dispute_rules::formatCounterDate(m_tile->counterDate()));
    DatePickerInputs date;
    date.value = m_tile->counterDate();
    date.label = QStringLiteral("Deliver By");
    date.allowedDates = in.selectableDates;
    date.businessDaysOnly = true;
    date.trigger = m_dateButton;
    date.onChanged = [t = m_tile](const QDate& day) {
        // The picker reports from inside its own menu: rebuild after it has closed.
        runAfterFrame(t, [t, day] { t->setCounterDate(day); });
    };
    m_datePicker->setInputs(date);
    // Read after setLabel() above, because the button's size hint can change with the date text
    // and the picker is fixed to that size.
    m_datePicker->setFixedSize(m_dateButton->sizeHint());

    // A locked line gets an empty function, which takes the cancel action away.
    m_cancel->setOnTap(in.locked ? std::function<void()>() : [t = m_tile] { t->cancelCounter(); });
    const bool submitting = m_tile->submittingCounter();
    m_submit->setLabel(submitting ? QStringLiteral("Saving…")
                                  : (in.isSellerView ? QStringLiteral("Save Counter") : QStringLiteral("Submit")));
    // A save in progress also blocks the button, so a second tap cannot submit the same counter
    // again.
    const bool disabled = submitting || m_tile->submitCounterDisabled();
    m_submit->setOnTap(disabled ? std::function<void()>() : [t = m_tile] { t->submitCounter(); });

    const std::optional<QString> message = m_tile->counterIncrementMessage();
    m_qtyBox->tooltip()->setMessage(message);
    // The invalid look may have changed in the tile without any event reaching the box.
    m_qtyBox->update();
    m_syncing = false;
}

bool DisputeCounterEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event goes on to the base class, so the field still handles its own focus
    // change.
    if (watched == m_qtyBox->field() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_qtyBox->update();
    return QWidget::eventFilter(watched, event);
}

bool DisputeCounterEditor::datePickerOpen() const
{
    return m_datePicker->isMenuOpen();
}

} // namespace ferrolyn
