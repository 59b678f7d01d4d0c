/*
 * Builds the card that asks for a PO name and delivery date, and hands the result to callbacks
 * held in m_in. The constructor creates the children once. After that, applyInputs pushes m_in
 * into the date picker, applyScale recomputes the pixel sizes and refreshView decides whether the
 * view button has an action. A picked date is not stored here: it goes out through onDateChanged
 * and takes effect when the caller passes it back through setInputs. The typed text lives apart in
 * m_po, so new inputs leave it alone.
 */
#include "ui/desktop/order_detail/duplicate_order_dialog.h"

#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_header_edit_form.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/order_detail/order_field_box.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace duplicate_dialog_detail {

const QColor kCardFill = QColor::fromRgba(0xFF0F0F14);
const QColor kGreen = QColor::fromRgba(0xFF32FF6C);

OrderPillLook primaryLook()
{
    OrderPillLook look;
    look.fill = kGreen;
    look.text = Qt::black;
    look.hoverFill = QColor::fromRgba(0xFF2B2C32);
    look.hoverText = kGreen;
    // White at alpha 10 of 255, about 4 % opaque, so the card shows through.
    look.disabledFill = QColor(255, 255, 255, 10);
    look.disabledText = QColor::fromRgba(0xFF393E47);
    look.height = 36;
    look.padding = 20;
    look.radius = 500;
    look.font = TextStyle{QStringLiteral("Syncopate"), 12, 700, -0.48, 1.0, Qt::black};
    look.disabledCursor = Qt::ArrowCursor;
    return look;
}

OrderPillLook secondaryLook()
{
    OrderPillLook look;
    look.fill = Qt::transparent;
    look.hoverFill = QColor(Qt::transparent);
    look.text = QColor::fromRgba(0xFF71737F);
    look.hoverText = QColor(Qt::white);
    // One text line plus 22 of room: 12 * 1.3 = 15.6, and 15.6 + 22 = 37.6. The 12 and 1.3 repeat
    // the font's size and line factor below, so change them together.
    look.height = 12 * 1.3 + 22;
    look.padding = 0;
    look.font = TextStyle{QStringLiteral("SyncopateRegular"), 12, 400, -0.48, 1.3, QColor::fromRgba(0xFF71737F)};
    return look;
}

// The close glyph: a 12 x 12 cross with a pointing hand.
class CloseGlyph : public OrderGlyph {
public:
    CloseGlyph(std::function<void()> onTap, QWidget* parent)
        : OrderGlyph(QStringLiteral("assets/order_management/exit_mode.svg"), 12, QColor(Qt::white), parent),
          m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("duplicatePoClose"));
        // The glyph handles presses itself, so it must not let the pointer pass through to the
        // card.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Close"));
    }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

protected:
    // Acts on the press, not the release, and for whichever mouse button was used. Accepting the
    // event keeps it from travelling on to the dialog beneath.
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace duplicate_dialog_detail

namespace ddd = duplicate_dialog_detail;

// Builds the widget tree. The object names of the title and the inner column are more than labels:
// title() and applyScale look the widgets up by them. The order in which spacers are added matters
// too, since applyScale resizes them by position.
DuplicatePoDialog::DuplicatePoDialog(DuplicatePoDialogInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    setObjectName(QStringLiteral("duplicatePoDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    col->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("ORDER DUPLICATED SUCCESSFULLY"), this);
    title->setObjectName(QStringLiteral("duplicatePoTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    col->addWidget(title);
    col->addSpacing(40);

    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("duplicatePoInner"));
    auto* innerCol = new QVBoxLayout(inner);
    innerCol->setSpacing(0);
    m_edit = new KitLineEdit(&m_po);
    m_edit->setObjectName(QStringLiteral("duplicate-po-number"));
    m_edit->setAccessibleName(QStringLiteral("JOB / PO#"));
    m_edit->setFrame(false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    m_edit->setFormatters({std::make_shared<OrderPoNameLengthFormatter>(kPoMaxLength)});
    // Every edit can turn the name from blank to filled or back, so the view button is
    // reconsidered each time.
    m_edit->setOnEdited([this](const QString&) { refreshView(); });
    m_edit->installEventFilter(this);
    m_box = new OrderFieldBox(m_edit, OrderFieldBoxLook{12, 16, 6, true}, inner);
    m_box->setObjectName(QStringLiteral("duplicatePoBox"));
    innerCol->addWidget(m_box);
    innerCol->addSpacing(16);

    m_dateArea = new QWidget(inner);
    m_dateArea->setObjectName(QStringLiteral("duplicatePoDateArea"));
    // The area around the picker is watched for two things: presses while no dates are available,
    // and resizes.
    m_dateArea->installEventFilter(this);
    auto* dateRow = new QHBoxLayout(m_dateArea);
    dateRow->setContentsMargins(0, 0, 0, 0);
    DatePickerInputs d;
    d.width = 0;
    m_picker = new DatePicker(std::move(d), m_dateArea);
    m_picker->setObjectName(QStringLiteral("duplicatePoDatePicker"));
    dateRow->addWidget(m_picker);
    innerCol->addWidget(m_dateArea);
    innerCol->addSpacing(40);

    auto* view = new OrderPillButton(QStringLiteral("VIEW DUPLICATE PO DRAFT"), ddd::primaryLook(), inner);
    view->setObjectName(QStringLiteral("duplicatePoView"));
    m_view = view;
    innerCol->addWidget(view);
    innerCol->addSpacing(4);
    auto* undo = new OrderPillButton(QStringLiteral("UNDO DUPLICATION"), ddd::secondaryLook(), inner);
    undo->setObjectName(QStringLiteral("duplicatePoUndo"));
    undo->setAction([this] {
        if (m_in.onUndoDuplication)
            m_in.onUndoDuplication();
    });
    m_undo = undo;
    innerCol->addWidget(undo);
    col->addWidget(inner);

    m_close = new ddd::CloseGlyph(
        [this] {
            // Unlike the view button, this works without a date or a name; the choice then carries
            // an empty optional as its date.
            if (!m_in.onClose)
                return;
            const QString po = m_po.text().trimmed();
            m_in.onClose({m_in.deliveryDate, po.isEmpty() ? QStringLiteral("Untitled") : po});
        },
        this);
    // These two run last because they dereference the children made above: applyInputs needs the
    // picker, the date area and m_view, and applyScale needs the title, inner column, field box
    // and close glyph.
    applyInputs();
    applyScale();
}

DuplicatePoDialog::~DuplicatePoDialog()
{
    // Detached at the start of teardown, so a later focus change of the field no longer enters
    // eventFilter, which uses m_box and m_scale.
    if (m_edit)
        m_edit->removeEventFilter(this);
}

QString DuplicatePoDialog::title() const
{
    auto* t = findChild<QLabel*>(QStringLiteral("duplicatePoTitle"));
    return t ? t->text() : QString();
}

// Text made only of spaces counts as no name, so "   " with a date still gives false.
bool DuplicatePoDialog::canView() const { return !m_po.text().trimmed().isEmpty() && m_in.deliveryDate.has_value(); }

// Recomputes each scaled size from its design value, so it can run any number of times without
// drift. With px returning its argument unchanged, the card is 504 wide, the inner column 504 - 2
// * 64 = 376 and the field 376 - 2 * 63 = 250.
void DuplicatePoDialog::applyScale()
{
    auto* col = static_cast<QVBoxLayout*>(layout());
    col->setContentsMargins(m_scale->px(64), m_scale->px(80), m_scale->px(64), m_scale->px(80));
    setFixedWidth(m_scale->px(504));
    // Item 0 is the title and item 1 the gap below it, as added in the constructor.
    if (QLayoutItem* gap = col->itemAt(1))
        if (QSpacerItem* s = gap->spacerItem())
            s->changeSize(0, m_scale->px(40));
    auto* inner = findChild<QWidget*>(QStringLiteral("duplicatePoInner"));
    inner->layout()->setContentsMargins(m_scale->px(63), 0, m_scale->px(63), 0);
    auto* innerCol = static_cast<QVBoxLayout*>(inner->layout());
    // Design heights of the inner column's spacers from top to bottom: below the field, below the
    // date area and between the buttons. A spacer added in the constructor needs its height here
    // at the same position.
    const int gaps[] = {16, 40, 4};
    int g = 0;
    for (int i = 0; i < innerCol->count() && g < 3; ++i)
        if (QSpacerItem* s = innerCol->itemAt(i)->spacerItem())
            s->changeSize(0, m_scale->px(gaps[g++]));
    auto* title = findChild<QLabel*>(QStringLiteral("duplicatePoTitle"));
    title->setFont(m_scale->font(TextStyle{QStringLiteral("Syncopate"), 24, 700, -0.96, 1.3, Qt::white}));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(pal);
    m_edit->setTextStyle(TextStyle{QStringLiteral("Inter"), 15, 400, 0.6, 0, Qt::white});
    m_edit->setPlaceholder(QStringLiteral("JOB / PO#"),
                           TextStyle{QStringLiteral("SyncopateRegular"), 14, 400, 0.56, 1.0,
                                     m_box->focused() ? QColor(Qt::white) : QColor::fromRgba(0xFF616575)});
    m_dateArea->setFixedHeight(m_scale->px(40));
    m_box->setFixedHeight(m_scale->px(40));
    // The glyph sits outside the layout, so it is placed by hand 24 from the top and right edges:
    // at an unscaled width of 504, x is 504 - 24 - 12 = 468. resizeEvent repeats this for the
    // actual width.
    m_close->setGeometry(width() - m_scale->px(24) - m_scale->px(12), m_scale->px(24), m_scale->px(12),
                         m_scale->px(12));
    m_close->raise();
    layout()->invalidate();
}

void DuplicatePoDialog::applyInputs()
{
    // Starts from the picker's present inputs, so fields not set below keep their values.
    DatePickerInputs d = m_picker->inputs();
    d.value = m_in.deliveryDate;
    d.label = m_in.isWillCall ? QStringLiteral("Pickup By") : QStringLiteral("Deliver By");
    d.width = 0;
    d.enabled = !m_in.noDatesAvailable;
    // With no dates, the limit and the change handler are dropped and an open menu is closed, so
    // it cannot stay up over a picker that is now disabled.
    if (m_in.noDatesAvailable) {
        d.allowedDates.reset();
        d.onChanged = nullptr;
        if (m_picker->isMenuOpen())
            m_picker->closeMenu();
    } else {
        d.allowedDates = m_in.allowedDates;
        // Looks up m_in when a date is picked, not when the handler is made.
        d.onChanged = [this](const QDate& date) {
            if (m_in.onDateChanged)
                m_in.onDateChanged(date);
        };
    }
    m_picker->setInputs(std::move(d));
    // The inert picker ignores the pointer; its area reports the click.
    m_picker->setAttribute(Qt::WA_TransparentForMouseEvents, m_in.noDatesAvailable);
    m_dateArea->setCursor(m_in.noDatesAvailable ? Qt::ForbiddenCursor : Qt::ArrowCursor);
    refreshView();
}

void DuplicatePoDialog::setInputs(DuplicatePoDialogInputs inputs)
{
    // Replaces the whole set, callbacks included. To change one field, copy inputs(), alter the
    // copy and pass it back.
    m_in = std::move(inputs);
    applyInputs();
}

void DuplicatePoDialog::refreshView()
{
    // The cast holds because the constructor stores an OrderPillButton in m_view and nothing else
    // assigns it.
    auto* view = static_cast<OrderPillButton*>(m_view);
    if (canView())
        view->setAction([this] {
            // Checked again on the click, so the choice is built from the name and date as they
            // are then.
            if (m_in.onViewDraft && canView())
                m_in.onViewDraft({m_in.deliveryDate, m_po.text().trimmed()});
        });
    else
        view->setAction(nullptr);
}

void DuplicatePoDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ddd::kCardFill);
    const double r = m_scale->pxF(50);
    p.drawRoundedRect(QRectF(rect()), r, r);
}

void DuplicatePoDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyScale();
    // Focused as soon as the dialog opens.
    QPointer<KitLineEdit> edit(m_edit);
    // Deferred to the next event loop pass, after the show event has been handled. By then the
    // field may be hidden or gone, hence the guarded pointer and the visibility test.
    QTimer::singleShot(0, this, [edit] {
        if (edit && edit->isVisible())
            edit->setFocus(Qt::OtherFocusReason);
    });
}

void DuplicatePoDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_close->setGeometry(width() - m_scale->px(24) - m_scale->px(12), m_scale->px(24), m_scale->px(12),
                         m_scale->px(12));
    m_close->raise();
}

bool DuplicatePoDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The box must learn its focus state first, because applyScale reads it to pick the
        // placeholder colour. The event still goes on to the field.
        m_box->setFocused(event->type() == QEvent::FocusIn);
        applyScale();
    } else if (watched == m_dateArea && event->type() == QEvent::MouseButtonPress && m_in.noDatesAvailable) {
        static_cast<QMouseEvent*>(event)->accept();
        if (m_in.onNoDatesTap)
            m_in.onNoDatesTap();
        // The press ends here; other watched events fall through to the base class.
        return true;
    } else if (watched == m_dateArea && event->type() == QEvent::Resize) {
        m_close->raise();
    }
    return QWidget::eventFilter(watched, event);
}

OrderModalLayer* showDuplicatePoDialog(QWidget* opener, DuplicatePoDialog* dialog)
{
    OrderModalLayerOptions options;
    options.barrierDismisses = false;
    auto* layer = new OrderModalLayer(opener, dialog, options);
    layer->setObjectName(QStringLiteral("duplicatePoLayer"));
    layer->present();
    return layer;
}

} // namespace ferrolyn
