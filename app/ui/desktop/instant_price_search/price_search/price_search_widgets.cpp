/*
 * Draws the price search panel and turns input into controller calls. State flows one way: the
 * controller's change signal runs PanelView::sync, which syncs the header or the expired header
 * and then the results area, and that syncs its rows, toolbar and suggestions. Clicks and keys go
 * back to the controller, and the widgets are redrawn by the next sync instead of changing the
 * data themselves. Hover, open menus and the query box's first look are the view's own state. Each
 * sync decides contents and visibility, and the place functions then compute geometry from them,
 * so the order is sync first, place last.
 */
#include "ui/desktop/instant_price_search/price_search/price_search_widgets.h"

#include "core/pricing/pricing_rules.h"
#include "features/hover_video/hover_video_session.h"
#include "ui/desktop/common/price_display_widgets.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/instant_price_search/price_search/expired_header.h"
#include "ui/desktop/instant_price_search/search_result/search_result.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/input_formatters.h"
#include "ui/shared/overlay_entry.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace ferrolyn::price_search_detail {

namespace {

const QColor kPanel(0x19, 0x1A, 0x20);
const QColor kGrey(0x9B, 0x9E, 0xAC);
const QColor kYellow(0xFF, 0xE3, 0x52);
const QColor kRed(0xFF, 0x48, 0x48);
const QColor kFaint(0xFF, 0xFF, 0xFF, 0x0A);
const QColor kClearFill(0x27, 0x27, 0x2D);
const QColor kFieldFill(0x22, 0x23, 0x2A);
const QColor kMenuFill(0x30, 0x30, 0x36, 0xF0);

constexpr double kHeaderTop = 16;
constexpr double kResultsTop = 157;
constexpr double kFieldHeight = 64;
constexpr double kToolbarHeight = 35.6;

QFont interFont(double px, int weight = 400)
{
    // The size is rounded and kept at 1 or more, because Qt rejects a pixel size of zero, which a
    // very small scale factor could otherwise produce.
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(std::max(1, qRound(px)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont displayFont(double px)
{
    QFont f(QStringLiteral("Syncopate"));
    f.setPixelSize(std::max(1, qRound(px)));
    f.setBold(true);
    return f;
}

void drawCaret(QPainter& p, const QRectF& box, const QColor& color)
{
    // A triangle pointing down, its base along the top of the box. fillPath takes the colour
    // directly, so the caller's pen and brush stay as they were.
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.center().x(), box.bottom());
    path.closeSubpath();
    p.fillPath(path, color);
}

QList<DropOption> labelsOf(const QStringList& labels)
{
    QList<DropOption> out;
    for (const QString& l : labels)
        out.append({l});
    return out;
}

} // namespace

// ---- menu ----

DropdownMenu::DropdownMenu(const QList<DropOption>& options, int current, int minWidth,
                           std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("priceSearchDropdownMenu"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 6, 7, 6);
    layout->setSpacing(8);
    // The menu is as wide as its widest label or minWidth, whichever is larger. With a minWidth of
    // 90 and a label 100 wide, the item needs 100 + 16 = 116, and the menu gets 116 + 12 = 128,
    // the 12 being the left and right margins of 5 and 7.
    int widest = minWidth;
    for (int i = 0; i < options.size(); ++i) {
        // A current index of -1 matches no item, so the menu opens with nothing ticked.
        const bool selected = i == current;
        // The selected state is captured by value. That holds because a menu is built anew for
        // each opening and does not change its selection while open.
        auto* item = new PaintedButton(options[i].label, [selected](QPainter& p, const PaintedButton& b) {
            const bool lit = selected || b.hovered();
            if (lit) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0x26));
                p.drawRoundedRect(QRectF(b.rect()), 6, 6);
            }
            p.setPen(Qt::white);
            p.setFont(interFont(13, lit ? 700 : 400));
            p.drawText(QRectF(b.rect()).adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(p.font()).elidedText(b.text(), Qt::ElideRight, b.width() - 16));
        });
        item->setCheckable(true);
        item->setChecked(selected);
        item->setAccessibleName(options[i].label);
        item->setAction([onSelect, i] { onSelect(i); });
        // Measured in the bold weight although items rest in the regular one: a hovered or
        // selected label turns bold and would be cut short if the width came from the regular
        // text. The 16 covers the 8 pixel insets on both sides.
        const int w = QFontMetrics(interFont(13, 700)).horizontalAdvance(options[i].label) + 16;
        widest = std::max(widest, w);
        item->setFixedHint(QSize(w, 30));
        item->setMinimumHeight(30);
        layout->addWidget(item);
    }
    setMinimumWidth(widest + 12);
    adjustSize();
}

void DropdownMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kMenuFill);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

// ---- painted button ----

PaintedButton::PaintedButton(const QString& text, Painter painter, QWidget* parent)
    : QAbstractButton(parent), m_painter(std::move(painter))
{
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // A click runs a copy of the action. The action can lead to setAction on this same button, as
    // a toolbar sync does, or to the menu holding the button being closed, and the running
    // function must outlive both.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) {
            auto action = m_action;
            action();
        }
    });
    setCursor(Qt::PointingHandCursor);
}

void PaintedButton::setAction(std::function<void()> action)
{
    // The action decides whether the button works: an empty function disables it and shows the
    // forbidden cursor, and a later non-empty one enables it again. Callers therefore gate a
    // button by what they pass here.
    m_action = std::move(action);
    setEnabled(static_cast<bool>(m_action));
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    // A button disabled under the pointer ends its hover at once and tells its listeners, so that
    // it is not left drawn as lit.
    if (!m_action && m_hovered) {
        m_hovered = false;
        emit hoverChanged(false);
    }
    update();
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_painter)
        m_painter(p, *this);
}

void PaintedButton::enterEvent(QEnterEvent*)
{
    // Hover is not recorded while disabled, so a button that becomes enabled under a resting
    // pointer lights up only when the pointer enters again.
    if (!isEnabled())
        return;
    m_hovered = true;
    emit hoverChanged(true);
    update();
}

void PaintedButton::leaveEvent(QEvent*)
{
    // Keeps the signals paired: hoverChanged(false) follows only an earlier hoverChanged(true),
    // and is not repeated when setAction has already ended the hover.
    if (!m_hovered)
        return;
    m_hovered = false;
    emit hoverChanged(false);
    update();
}

// ---- dropdown field ----

DropdownField::DropdownField(const QString& label, const QString& spokenLabel, QWidget* parent)
    : QAbstractButton(parent), m_label(label)
{
    setAccessibleName(spokenLabel);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        setFocus(Qt::MouseFocusReason);
        toggle();
    });
    // When the page under the field is covered, an open menu would be left floating above it, so
    // the field hands over a test for the menu and a way to close it.
    m_routeClose = new CloseOverlayOnRouteCovered(this, [this] { return isMenuOpen(); }, [this] { closeMenu(); });
    m_scale = new ScaleBinding(this, [this] { update(); });
}

// The menu's callbacks capture this field, so the menu must not outlive it.
DropdownField::~DropdownField() { closeMenu(); }

// The options and the current index are read at the next openMenu, and the change handler when an
// item is picked. The shown text is drawn as given, so the field can display a value that is not
// among its options, in which case current is -1.
void DropdownField::setOptions(const QList<DropOption>& options, int current, const QString& shownText,
                               std::function<void(int)> onChange)
{
    m_options = options;
    m_current = current;
    m_shown = shownText;
    m_onChange = std::move(onChange);
    setAccessibleDescription(shownText);
    update();
}

void DropdownField::toggle()
{
    if (isMenuOpen())
        closeMenu();
    else
        openMenu();
}

void DropdownField::openMenu()
{
    if (isMenuOpen())
        return;
    // The menu is at least as wide as the field. Before the field has been laid out its width can
    // be 0, and a scaled 160 is used instead.
    auto* menu = new DropdownMenu(m_options, m_current, width() > 0 ? width() : m_scale->px(160), [this](int i) {
        // The handler is copied and the menu closed before the change runs, because the change can
        // bring a sync that replaces m_onChange. After closeMenu only the locals are used, since
        // the menu holding this closure may be gone.
        auto change = m_onChange;
        closeMenu();
        if (change)
            change(i);
    });
    OverlayEntryOptions options;
    // The barrier catches a tap beside the menu and closes it.
    options.barrier = true;
    options.onBarrierTap = [this] { closeMenu(); };
    m_entry = new OverlayEntry(this, menu, options);
    const QRect anchor = m_entry->anchorRect();
    const QSize size(std::max(menu->sizeHint().width(), anchor.width()), menu->sizeHint().height());
    // QRect::bottom is the last row inside the rectangle, hence the extra 1. For a field at y 100
    // and 64 high, bottom is 163, so with a scale factor of 1 the menu starts at 163 + 1 + 4 =
    // 168.
    m_entry->setContentGeometry(QRect(QPoint(anchor.left(), anchor.bottom() + 1 + m_scale->px(4)), size));
    update();
}

// May be called with no menu open, as the destructor does. The pointer is cleared and the field
// repainted, because isMenuOpen decides the caret's colour.
void DropdownField::closeMenu()
{
    if (m_entry)
        delete m_entry.data();
    m_entry = nullptr;
    update();
}

void DropdownField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        toggle();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape is consumed only while it closes the menu. Otherwise it is ignored, and Qt passes
        // it on to the parent, so a surrounding dialog or page can still react to it.
        if (isMenuOpen()) {
            closeMenu();
            event->accept();
            return;
        }
        event->ignore();
        return;
    default:
        event->ignore();
    }
}

void DropdownField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The sizes below are design pixels multiplied by the scale factor. The label takes the upper
    // 30 and the value the lower 34, which together make up kFieldHeight.
    const double f = m_scale->factor();
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(kFieldFill);
    p.drawRoundedRect(r, 8 * f, 8 * f);
    p.setPen(kGrey);
    p.setFont(interFont(12 * f, 500));
    p.drawText(QRectF(10 * f, 0, r.width() - 20 * f, 30 * f), Qt::AlignLeft | Qt::AlignBottom, m_label);
    p.setPen(Qt::white);
    p.setFont(interFont(14 * f, 600));
    // The value starts 10 from the left and ends 26 from the right. The caret starts 20 from the
    // right, so 6 stay free between an elided text and the caret.
    const QRectF valueBox(10 * f, 30 * f, r.width() - 36 * f, 34 * f);
    p.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(m_shown, Qt::ElideRight, static_cast<int>(valueBox.width())));
    drawCaret(p, QRectF(r.width() - 20 * f, 30 * f + 13 * f, 9 * f, 6 * f), isMenuOpen() ? kYellow : kGrey);
    if (hasFocus()) {
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0x40), 1));
        p.setBrush(Qt::NoBrush);
        // Moved in by half a pixel so that the line, 1 wide, falls on whole pixels and is not cut
        // off at the widget's edge.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8 * f, 8 * f);
    }
}

// ---- header ----

namespace {

// The magnifier: a circle of radius 0.27 w at 0.42 w, a handle out to 0.86 w.
class SearchIcon : public QWidget {
public:
    explicit SearchIcon(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setColor(const QColor& c)
    {
        // applyQueryLook sets the colour on each focus or text change, so an unchanged colour is
        // dropped to avoid a needless repaint.
        if (c == m_color)
            return;
        m_color = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double r = 0.27 * w;
        const QPointF c(0.42 * w, 0.42 * height());
        p.setPen(QPen(m_color, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
        // On the diagonal, a step of 0.75 r in both directions ends about 1.06 r from the centre,
        // so the handle begins just outside the circle.
        const double d = 0.75 * r;
        p.drawLine(QPointF(c.x() + d, c.y() + d), QPointF(0.86 * w, 0.86 * height()));
    }

private:
    QColor m_color = Qt::white;
};

} // namespace

SearchHeader::SearchHeader(PriceSearchController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    m_zipText = new TextController(controller->zipText(), this);
    m_queryText = new TextController(this);

    m_zipBox = new QWidget(this);
    m_zipBox->setAccessibleName(QStringLiteral("Destination ZIP code"));
    tagHoverVideo(m_zipBox, controller->inputs().container, QStringLiteral("search-zip"));
    m_zipBox->setAttribute(Qt::WA_StyledBackground);
    m_zipBox->setStyleSheet(QStringLiteral("background: #FF22232A; border-radius: 8px;"));
    m_zipLabel = new QLabel(m_zipBox);
    m_zipLabel->setObjectName(QStringLiteral("priceSearchZipLabel"));
    m_zipLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_zipEdit = new KitLineEdit(m_zipText, m_zipBox);
    m_zipEdit->setObjectName(QStringLiteral("priceSearchZip"));
    m_zipEdit->setAccessibleName(QStringLiteral("Destination ZIP code"));
    m_zipEdit->setFormatters({std::make_shared<UsaZipFormatter>()});
    m_zipEdit->setInputMethodHints(Qt::ImhDigitsOnly);
    m_zipEdit->setTextStyle(TextStyle{QStringLiteral("Inter"), 14, 600, 0, 0, Qt::white});
    m_zipEdit->setStyleSheet(QStringLiteral("background: transparent; border: none; color: white;"));
    // The filter sees the field lose focus, which is how the end of ZIP editing is reported to the
    // controller.
    m_zipEdit->installEventFilter(this);
    // While sync copies the controller's text into the field, valueChanged fires as well. The
    // m_syncing guard keeps that text from being sent back as if the user had typed it.
    connect(m_zipText, &TextController::valueChanged, this, [this](const TextEditingValue& v) {
        if (!m_syncing)
            m_controller->setZipText(v.text);
    });

    m_orderSize = new DropdownField(QStringLiteral("Order Size (LB)"), QStringLiteral("Order size in pounds"), this);
    m_orderSize->setObjectName(QStringLiteral("priceSearchOrderSize"));
    tagHoverVideo(m_orderSize, controller->inputs().container, QStringLiteral("order-size-on-search"));
    m_unit = new DropdownField(QStringLiteral("Pricing Units"), QStringLiteral("Pricing units"), this);
    m_unit->setObjectName(QStringLiteral("priceSearchUnit"));
    tagHoverVideo(m_unit, controller->inputs().container, QStringLiteral("pricing-unit-on-search"));
    m_domestic = new DropdownField(QStringLiteral("Domestic Required"), QStringLiteral("Domestic required"), this);
    m_domestic->setObjectName(QStringLiteral("priceSearchDomestic"));
    tagHoverVideo(m_domestic, controller->inputs().container, QStringLiteral("domestic-only-search"));

    m_queryBox = new QWidget(this);
    m_queryBox->setObjectName(QStringLiteral("priceSearchQueryBox"));
    m_queryBox->setAttribute(Qt::WA_StyledBackground);
    m_icon = new SearchIcon(m_queryBox);
    m_queryEdit = new KitLineEdit(m_queryText, m_queryBox);
    m_queryEdit->setObjectName(QStringLiteral("priceSearchQuery"));
    m_queryEdit->setAccessibleName(QStringLiteral("Search by product"));
    m_queryEdit->setTextStyle(TextStyle{QStringLiteral("Inter"), 14, 400, 0, 0, Qt::white});
    m_queryEdit->setStyleSheet(QStringLiteral("background: transparent; border: none; color: white;"));
    m_queryEdit->installEventFilter(this);
    // Returns true for a key handled here. The arrows move the suggestion highlight, and Tab and
    // Enter pick the highlighted product, so Tab does not move the focus out of this field even
    // when nothing is suggested.
    m_queryEdit->setKeyHook([this](QKeyEvent* e) {
        switch (e->key()) {
        case Qt::Key_Down:
            m_controller->moveSuggestionHighlight(1);
            return true;
        case Qt::Key_Up:
            m_controller->moveSuggestionHighlight(-1);
            return true;
        case Qt::Key_Tab:
            m_controller->selectHighlightedSuggestion();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_controller->selectHighlightedSuggestion();
            return true;
        default:
            return false;
        }
    });
    connect(m_queryText, &TextController::valueChanged, this, [this](const TextEditingValue& v) {
        // The first text ends the pristine look for good, whether it was typed or came from the
        // controller through sync. Hence this test stands outside the m_syncing guard.
        if (!v.text.isEmpty())
            m_pristine = false;
        if (!m_syncing)
            m_controller->setQuery(v.text);
        applyQueryLook();
    });
    m_hadFocus = m_queryEdit->hasFocus();
    // Made after the child widgets, which place positions, and before the first sync, which reads
    // the scale factor for the label's font.
    m_scale = new ScaleBinding(this, [this] { place(); });
    applyQueryLook();
    sync();
}

void SearchHeader::sync()
{
    m_syncing = true;
    // The text is written only when it differs. While the user types, the controller already has
    // the same text, and the field is left alone.
    if (m_zipText->text() != m_controller->zipText())
        m_zipText->setText(m_controller->zipText());
    if (m_queryText->text() != m_controller->query())
        m_queryText->setText(m_controller->query());
    m_syncing = false;
    applyQueryLook();

    const bool editable = m_controller->inputs().zipEditable;
    m_zipEdit->setReadOnly(!editable);
    // A locked ZIP field is read-only and also refuses focus, so neither a click nor Tab can land
    // in it.
    m_zipEdit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    // The error takes the place of the label, in red, so the layout does not move when the ZIP
    // becomes invalid.
    const QString error = m_controller->zipError();
    m_zipLabel->setText(error.isEmpty() ? QStringLiteral("Dest. Zip Code") : error);
    m_zipLabel->setFont(interFont(12 * m_scale->factor(), 500));
    m_zipLabel->setStyleSheet(error.isEmpty() ? QStringLiteral("color: #9B9EAC; background: transparent;")
                                              : QStringLiteral("color: #FF4848; background: transparent;"));

    const auto sizes = m_controller->orderSizeChoices();
    QList<DropOption> sizeOptions;
    // Stays -1 when the order size is not among the choices: the field still shows its label, but
    // the menu ticks nothing. If two choices have the same size, the first one is ticked.
    int currentSize = -1;
    for (int i = 0; i < sizes.size(); ++i) {
        sizeOptions.append({sizes[i].label});
        if (sizes[i].orderSize == m_controller->orderSize() && currentSize < 0)
            currentSize = i;
    }
    // The handler captures its own copy of the list, because the local one ends with this call.
    // Index i then refers to the same entries as the options passed beside it.
    m_orderSize->setOptions(sizeOptions, currentSize, m_controller->orderSizeLabel(m_controller->orderSize()),
                            [this, sizes](int i) { m_controller->setOrderSize(static_cast<int>(sizes[i].orderSize)); });

    const auto units = m_controller->pricingUnitChoices();
    QList<DropOption> unitOptions;
    int currentUnit = -1;
    for (int i = 0; i < units.size(); ++i) {
        unitOptions.append({pricingUnitLabel(units[i])});
        if (units[i] == m_controller->pricingUnit())
            currentUnit = i;
    }
    // The units are captured by value for the same reason, which ties the menu's index to the list
    // it was built from.
    m_unit->setOptions(unitOptions, currentUnit, pricingUnitLabel(m_controller->pricingUnit()),
                       [this, units](int i) { m_controller->setPricingUnit(units[i]); });

    const bool domestic = m_controller->domesticRequired();
    // The order of the labels is fixed by the handler: index 0 is Yes and turns the filter on,
    // index 1 is No and turns it off.
    m_domestic->setOptions(labelsOf({QStringLiteral("Yes"), QStringLiteral("No")}), domestic ? 0 : 1,
                           domestic ? QStringLiteral("Yes") : QStringLiteral("No"),
                           [this](int i) { m_controller->setDomesticRequired(i == 0); });
}

// Picks one of three looks for the query box. Pristine wins over the others, then a box with text
// gets the gradient border, and an empty one is plain grey. After typing and clearing a word the
// box is plain, not pristine, since nothing here sets m_pristine back.
void SearchHeader::applyQueryLook()
{
    const bool focused = m_queryEdit->hasFocus();
    const bool hasText = !m_queryText->text().isEmpty();
    QString look;
    TextStyle hint{QStringLiteral("Inter"), 14, 400, 0, 0, kGrey};
    if (m_pristine) {
        look = QStringLiteral("#priceSearchQueryBox { border-radius: 10px; background: qlineargradient(x1:0, y1:0, "
                              "x2:1, y2:0, stop:0 #FF1F6BFF, stop:1 #FF3FA8FF); }");
        hint.color = Qt::white;
    } else if (hasText) {
        look = QStringLiteral("#priceSearchQueryBox { border-radius: 10px; background: #FF15161B; border: 1px solid "
                              "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FF32FF6C, stop:1 #FF1F6BFF); }");
    } else {
        look = QStringLiteral("#priceSearchQueryBox { border-radius: 10px; background: #FF22232A; }");
    }
    m_queryBox->setStyleSheet(look);
    // The member is a plain widget pointer because SearchIcon is local to this source file. The
    // cast holds as long as the constructor stores a SearchIcon in it.
    static_cast<SearchIcon*>(m_icon)->setColor(m_pristine ? QColor(Qt::white) : kGrey);
    m_queryBox->setProperty("look", m_pristine ? "pristine" : (hasText ? "typing" : "plain"));
    // The placeholder shows an example while the field has focus and the field's purpose
    // otherwise, so a focus change has to come through here too.
    m_queryEdit->setPlaceholder(focused ? QStringLiteral("Example: Beam 12\" x...") : QStringLiteral("Search by Product"),
                                hint);
    m_queryEdit->update();
}

bool SearchHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_zipEdit && event->type() == QEvent::FocusOut)
        m_controller->reportZipBlur();
    if (watched == m_queryEdit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        // Only a real loss of focus ends the pristine look. Gaining focus leaves it, so a field
        // that is focused when the panel opens keeps it until the user types or leaves.
        if (!focused && m_hadFocus)
            m_pristine = false;
        m_hadFocus = focused;
        applyQueryLook();
    }
    // The events are only observed. Passing them on lets the fields do their own focus handling.
    return QWidget::eventFilter(watched, event);
}

void SearchHeader::place()
{
    const double f = m_scale->factor();
    const double W = width();
    // Horizontal positions follow the header's width, vertical ones the scale factor. For a width
    // of 741 the margin is 16.0, a field is (741 - 32.0) * 0.2267 = 160.7 wide, and the three gaps
    // share the rest at 22.0 each.
    const double p = 0.0216 * W;
    const double fieldW = (W - 2 * p) * 0.2267;
    const double gap = (W - 2 * p - 4 * fieldW) / 3;
    const int fieldH = m_scale->px(kFieldHeight);
    const QList<QWidget*> fields{m_zipBox, m_orderSize, m_unit, m_domestic};
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setGeometry(qRound(p + i * (fieldW + gap)), 0, qRound(fieldW), fieldH);
    // The label covers the upper 30 and the edit the lower 34 of the box, the same split that
    // DropdownField paints, so the texts of all four fields line up.
    m_zipLabel->setGeometry(qRound(10 * f), 0, qRound(fieldW - 20 * f), qRound(30 * f));
    m_zipEdit->setGeometry(qRound(10 * f), qRound(30 * f), qRound(fieldW - 20 * f), qRound(34 * f));
    const int inputTop = fieldH + m_scale->px(16);
    m_queryBox->setGeometry(m_scale->px(16), inputTop, std::max(0, width() - m_scale->px(32)), m_scale->px(45));
    m_icon->setGeometry(m_scale->px(14), (m_queryBox->height() - m_scale->px(20)) / 2, m_scale->px(20), m_scale->px(20));
    // The text starts at 44, past the icon that ends at 34, and the 56 taken off the width leaves
    // 12 free at the right. The maximum keeps a very narrow box from giving a negative width.
    m_queryEdit->setGeometry(m_scale->px(44), 0, std::max(0, m_queryBox->width() - m_scale->px(56)), m_queryBox->height());
}

void SearchHeader::resizeEvent(QResizeEvent*) { place(); }

void SearchHeader::paintEvent(QPaintEvent*) {}

// ---- suggestions ----

namespace {

// The number of rows built in one step. Each row is a widget with a rich text label, so a long
// list is not built in full when the query changes.
constexpr int kSuggestionBatch = 40;

// One suggested product. The highlight can come from the keyboard, through setHighlighted, or from
// the pointer, and either one paints the row's background.
class SuggestionRow : public QWidget {
public:
    SuggestionRow(const PriceSearchProduct& product, bool highlighted, bool usaBadge, std::function<void()> pick,
                  std::function<void()> hover, QWidget* parent)
        : QWidget(parent), m_pick(std::move(pick)), m_hover(std::move(hover)), m_highlighted(highlighted)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setProperty("productId", product.productId);
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        // The label covers most of the row, so it lets mouse events through; otherwise they would
        // not reach the row's own handlers.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-family: Inter; font-size: 14px;"));
        // The first line of the description is the title and the lines after it are set lighter.
        // Splitting an empty description still gives one empty entry, so first() is valid.
        const QStringList lines = product.description.split(QLatin1Char('\n'));
        // Upper-casing comes before escaping, because the other order would turn an entity such as
        // &amp; into &AMP;. The line breaks of the lighter part become tags after escaping, so
        // that they are not escaped themselves.
        QString html = QStringLiteral("<span style=\"font-weight:500\">%1</span>").arg(lines.first().toUpper().toHtmlEscaped());
        if (lines.size() > 1)
            html += QStringLiteral("<br><span style=\"font-weight:300\">%1</span>")
                        .arg(lines.mid(1).join(QLatin1Char('\n')).toUpper().toHtmlEscaped().replace('\n', "<br>"));
        label->setText(html);
        setAccessibleName(product.description);
        auto* layout = new QVBoxLayout(this);
        // With the badge, the text moves right to 20 + 13 + 4 = 37: the usual inset, the badge's
        // width and a small gap.
        layout->setContentsMargins(usaBadge ? 37 : 20, 16, 20, 16);
        layout->addWidget(label);
        if (usaBadge) {
            auto* badge = new UsaMadeBadge(this);
            badge->setGeometry(20, 18, 13, 13);
        }
    }
    void setHighlighted(bool on)
    {
        m_highlighted = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_highlighted && !m_hovered)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0x30, 0x36));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
        // Entering a row also moves the controller's highlight to it, so the arrow keys go on from
        // the row under the pointer.
        if (m_hover)
            m_hover();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The pick happens on release and only if the pointer is still inside, so a press can be
        // cancelled by dragging off the row.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_pick) {
            auto pick = m_pick;
            pick();
        }
    }

private:
    std::function<void()> m_pick;
    std::function<void()> m_hover;
    bool m_highlighted = false;
    bool m_hovered = false;
};

} // namespace

SuggestionOverlay::SuggestionOverlay(PriceSearchController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("priceSearchSuggestions"));
    setFocusPolicy(Qt::NoFocus);
    m_scroll = new QScrollArea(this);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollBar:vertical { width: 6px; "
                                           "background: transparent; } QScrollBar::handle:vertical { background: "
                                           "#FF4B4B50; border-radius: 3px; }"));
    m_list = new QWidget;
    m_list->setStyleSheet(QStringLiteral("background: transparent;"));
    m_layout = new QVBoxLayout(m_list);
    m_layout->setContentsMargins(8, 8, 8, 8);
    m_layout->setSpacing(8);
    m_scroll->setWidget(m_list);
    m_empty = new QLabel(QStringLiteral("NO RESULTS TO DISPLAY"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(displayFont(14.5));
    m_empty->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); background: transparent;"));
    // The reveal runs from 0 to 1, and each step only changes the overlay's mask. The rows are
    // neither resized nor laid out again during the animation.
    m_reveal.setDuration(850);
    m_reveal.setStartValue(0.0);
    m_reveal.setEndValue(1.0);
    m_reveal.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_reveal, &QVariantAnimation::valueChanged, this, [this] { applyReveal(); });
    // A long list is built a batch at a time as it scrolls near its end.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // With 100 products, coming within 400 pixels of the end takes the built rows from 40 to
        // 80, and the next time to 100, where buildRows stops.
        if (m_built < m_all.size() && value >= m_scroll->verticalScrollBar()->maximum() - 400)
            buildRows(m_built + kSuggestionBatch);
    });
}

// Counts the suggestions of the list, not the row widgets, which may be fewer until the user
// scrolls.
int SuggestionOverlay::rowCount() const { return m_shownIds.size(); }

// Without suggestions the overlay takes the whole height, as the message is centred in it.
// Otherwise it is as high as the rows built so far, limited to the space available, beyond which
// the list scrolls.
int SuggestionOverlay::heightIn(int available) const
{
    if (m_shownIds.isEmpty())
        return available;
    return std::min(available, m_layout->sizeHint().height());
}

void SuggestionOverlay::sync()
{
    // Hiding also stops the reveal, so a later opening starts it from the beginning.
    if (!m_controller->hasSuggestionQuery()) {
        hide();
        m_reveal.stop();
        return;
    }
    const auto list = m_controller->suggestions();
    QStringList ids;
    for (const auto& p : list)
        ids << p.productId;
    // The ids are compared in order. A changed list is rebuilt, while an unchanged one only has
    // its highlight moved, which keeps the row widgets and the scroll position when an arrow key
    // is pressed.
    if (ids != m_shownIds) {
        // A row may be running its own click when the list changes.
        while (QLayoutItem* item = m_layout->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        // The stretch takes the spare height below a short list. It must be in place before
        // buildRows, which inserts rows in front of the last layout item.
        m_layout->addStretch(1);
        m_all = list;
        // Reset before building, because buildRows returns early when the rows it is asked for
        // count as built.
        m_built = 0;
        m_shownIds = ids;
        buildRows(kSuggestionBatch);
        m_scroll->verticalScrollBar()->setValue(0);
    } else {
        // Layout position i is suggestion i, because rows are inserted in list order and only the
        // stretch follows them.
        for (int i = 0; i < m_built; ++i)
            if (auto* row = dynamic_cast<SuggestionRow*>(m_layout->itemAt(i)->widget()))
                row->setHighlighted(i == m_controller->highlightIndex());
    }
    // The keyboard may walk past the rows built so far.
    if (m_controller->highlightIndex() >= m_built)
        buildRows(m_controller->highlightIndex() + kSuggestionBatch);
    m_scroll->setVisible(!ids.isEmpty());
    m_empty->setVisible(ids.isEmpty());
    // Only the change from hidden to shown plays the reveal. A list that changes while the overlay
    // is open is replaced without animation. isHidden is the overlay's own state, so a hidden
    // ancestor does not count as a new opening.
    if (isHidden()) {
        show();
        raise();
        m_reveal.stop();
        m_reveal.start();
    }
    applyReveal();
}

void SuggestionOverlay::buildRows(int upTo)
{
    // upTo is the total wanted, not the number to add. Rows already built are kept, and a total
    // beyond the list is cut to its size: 80 of 60 products builds up to 60.
    const int end = std::min<int>(upTo, m_all.size());
    if (end <= m_built)
        return;
    const bool domestic = m_controller->domesticRequired();
    for (int i = m_built; i < end; ++i) {
        // Each row captures a copy of its product, so a click does not depend on m_all, which sync
        // replaces when the query changes.
        const PriceSearchProduct product = m_all[i];
        auto* row = new SuggestionRow(
            product, i == m_controller->highlightIndex(), domestic && product.domestic,
            [c = m_controller, product] { c->addProductToResults(product); },
            [c = m_controller, i] { c->setHighlightIndex(i); }, m_list);
        // Before the closing stretch.
        m_layout->insertWidget(m_layout->count() - 1, row);
        // Shown now, not on the layout's later pass, so the overlay's height counts the row.
        row->show();
    }
    m_built = end;
}

void SuggestionOverlay::applyReveal()
{
    // Outside the animation the overlay counts as fully revealed, so any resize or sync gives a
    // mask of the full size.
    const double t = m_reveal.state() == QAbstractAnimation::Running ? m_reveal.currentValue().toDouble() : 1.0;
    // At t = 0.25 an overlay 400 high shows its top 100 pixels. The height is at least 1 because
    // Qt treats an empty region as no mask, which would show the whole overlay for a moment at the
    // start.
    setMask(QRegion(0, 0, width(), std::max(1, qRound(height() * t))));
}

void SuggestionOverlay::resizeEvent(QResizeEvent*)
{
    m_scroll->setGeometry(rect());
    m_empty->setGeometry(rect());
    applyReveal();
}

void SuggestionOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kPanel);
}

} // namespace ferrolyn::price_search_detail

namespace ferrolyn::price_search_detail {

namespace {

void paintGhostPill(QPainter& p, const PaintedButton& b)
{
    // The opacity applies to all that follows, so a disabled pill fades as a whole, background and
    // text together.
    if (!b.isEnabled())
        p.setOpacity(0.5);
    const QRectF r(b.rect());
    p.setPen(Qt::NoPen);
    p.setBrush(kFaint);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(b.hovered() ? kYellow : kGrey);
    p.setFont(interFont(14));
    p.drawText(r, Qt::AlignCenter, b.text());
}

QSize ghostPillSize(const QString& text)
{
    // Measured with the same font that paintGhostPill draws with, plus 16 on each side. The two
    // have to change together.
    return {QFontMetrics(interFont(14)).horizontalAdvance(text) + 16 + 16, qRound(kToolbarHeight)};
}

// The empty results area: the picture with two lines over it.
class EmptyResults : public QWidget {
public:
    EmptyResults(const QString& picture, QWidget* parent) : QWidget(parent), m_svg(picture)
    {
        setAccessibleName(QStringLiteral("No results to display. Type in search bar above."));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The picture keeps its size and is centred across the area, 145 from the top. In a width
        // of 741 it starts at (741 - 441.4) / 2 = 149.8.
        const QRectF box((width() - 441.4) / 2, 145, 441.4, 391.7);
        // Without a valid picture the two lines are still drawn, at the same place, because their
        // position comes from the box and not from the picture.
        if (m_svg.isValid())
            m_svg.render(&p, box);
        p.setOpacity(0.5);
        p.setPen(Qt::white);
        p.setFont(displayFont(14.5));
        const QRectF text(box.left() + 33, box.top() + 281, 334, 60);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("NO RESULTS TO DISPLAY\nTYPE IN SEARCH BAR ABOVE"));
    }

private:
    QSvgRenderer m_svg;
};

// The hint beside a previewed feedback plate: an arrow over two green lines, turned 8° counter-clockwise.
class FeedbackCallout : public QWidget {
public:
    explicit FeedbackCallout(QWidget* parent) : QWidget(parent), m_arrow(QStringLiteral(":/assets/feedback_arrow.svg"))
    {
        setObjectName(QStringLiteral("feedbackCallout"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(170, 90);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_arrow.isValid())
            m_arrow.render(&p, QRectF(width() - 63, 0, 63, 32));
        QFont f(QStringLiteral("SyncopateRegular"));
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(QColor(0x32, 0xFF, 0x6C));
        const QRectF text(0, 36, width(), 40);
        // Moves the origin to the text's centre, turns, and moves back, so the text tilts in
        // place. QPainter turns clockwise for positive angles, hence the minus.
        p.translate(text.center());
        p.rotate(-8);
        p.translate(-text.center());
        p.drawText(text, Qt::AlignCenter, QStringLiteral("CLICK TO PROVIDE\nPRICING FEEDBACK"));
    }

private:
    QSvgRenderer m_arrow;
};

} // namespace

// One entry of the results list: the price row and what lies over it.
class RowHost : public QWidget {
public:
    RowHost(ResultsArea* area, ProviderContainer* container, const QString& id, QWidget* parent)
        : QWidget(parent), m_area(area), m_container(container), m_id(id)
    {
        setObjectName(QStringLiteral("row-") + id);
        setAttribute(Qt::WA_Hover);
        // The row starts with empty inputs. ResultsArea calls sync right after creating the host
        // and before showing it.
        m_row = new SearchResultRow({}, this);
        m_row->setObjectName(QStringLiteral("result-") + id);
        tagHoverVideo(m_row, container, QStringLiteral("price-search-line"));
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The row's height depends on its width, since the description may wrap. The layout asks
        // heightForWidth only if the size policy says so.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    ~RowHost() override
    {
        // The plate and its hint live in the list, over the rows below this one.
        discard(m_editor);
        discard(m_callout);
    }
    SearchResultRow* row() const { return m_row; }
    QWidget* editor() const { return m_editor; }
    // Above every row of the list, the ones added after this row included.
    void raiseOverlays()
    {
        if (m_editor)
            m_editor->raise();
        if (m_callout)
            m_callout->raise();
    }

    // Brings one row up to date. The price row gets new inputs each time, but the host's editor
    // and badge are rebuilt only when what they depend on has changed. A sync runs on each
    // controller change and hover, and rebuilding an open editor then would lose what the user has
    // typed.
    void sync(const PriceSearchResult& result, PriceSearchController* c, const std::shared_ptr<PriceSearchRowOverlays>& overlays)
    {
        const auto& in = c->inputs();
        const bool expired = in.expired;
        // Without a test from the host, no product counts as safe.
        const bool safe = in.isSafeProduct ? in.isSafeProduct(result.product) : false;
        const QString unitLabel = pricingUnitLabel(c->pricingUnit());
        const int decimals = pricePrecisionForUnit(pricingUnitName(c->pricingUnit()), in.fourDecimalUnits, safe);
        const bool selected = c->isSelected(m_id);
        const SharedPriceSearchSubmission submission = c->feedbackFor(m_id);
        const bool editing = c->editingId() == m_id;
        const bool hasFeedback = c->hasFeedback(m_id);
        // The preview plate appears only on a hovered row that has no feedback, is not selected
        // and is not being edited. An expired search shows none.
        const bool plate = !expired && !editing && m_area->hoveredRow() == m_id && !selected && !hasFeedback;

        SearchResultRowInputs row;
        row.description = result.product.description;
        row.price = result.price;
        row.unitLabel = unitLabel;
        row.decimals = decimals;
        row.selected = selected;
        row.allSelected = c->allRowsSelected();
        row.showUsaBadge = c->domesticRequired() && result.product.domestic;
        // An expired search gets no handlers, which leaves its row inputs without actions. The
        // closures capture the id by value and not this row.
        if (!expired) {
            const QString id = m_id;
            row.onTap = [c, id] { c->toggleRowSelected(id); };
            row.onToggleSelectAll = [c] { c->toggleSelectAll(); };
            row.onEditPrice = [c, id] { c->openPriceEditor(id); };
            ResultsArea* area = m_area;
            row.onHoverChanged = [area, id](bool h) { area->setSelfHoveredRow(id, h); };
        }
        m_row->setInputs(row);
        // This also covers the child widgets, so an expired row gets no hover or clicks at all.
        setAttribute(Qt::WA_TransparentForMouseEvents, expired);

        // Feedback widgets come from the host.
        const int mode = editing ? 2 : (plate ? 1 : 0);
        // Mode 0 is no plate, 1 the preview and 2 the open editor. Hovering takes a row from 0 to
        // 1, opening the editor from 1 to 2, and closing it back to 0 or 1. Only such a change, or
        // another submission while a plate is up, replaces the widget.
        if (!overlays || mode != m_editorMode || (mode && !sameOwner(submission, m_editorSubmission))) {
            // The editor may be running its own submit or cancel.
            discard(m_editor);
            discard(m_callout);
            // Recorded even if the host returns no widget, so it is not asked again on each sync
            // for the same mode and submission.
            m_editorMode = mode;
            m_editorSubmission = submission;
            if (overlays && mode) {
                PriceSearchEditorRequest req;
                req.row = result;
                req.defaultZip = c->validZip();
                req.unitLabel = unitLabel;
                req.unitChoices = {QStringLiteral("PC"), QStringLiteral("LB"), QStringLiteral("CWT"), QStringLiteral("FT")};
                req.fourDecimalUnits = in.fourDecimalUnits;
                req.safeProduct = safe;
                req.earlier = submission;
                req.preview = mode == 1;
                const QString id = m_id;
                // The callbacks belong to a widget of the host that is deleted later and could
                // still fire once the controller is gone. The guard turns null then, and the call
                // does nothing.
                QPointer<PriceSearchController> guard(c);
                // The row is captured by value, so the feedback refers to the row the editor was
                // opened with, even if it has been repriced since. The guard is tested again
                // inside the task, before the controller is used.
                req.submit = [guard, result](SharedPriceSearchSubmission s) {
                    if (guard)
                        launch(QStringLiteral("price feedback"),
                               [guard, result, s]() -> QCoro::Task<void> {
                                   if (guard)
                                       co_await guard->submitPriceFeedback(result, s);
                               });
                };
                req.cancel = [guard] {
                    if (guard)
                        guard->closePriceEditor();
                };
                req.open = [guard, id] {
                    if (guard)
                        guard->openPriceEditor(id);
                };
                // The plate is taller than a one-line row: it is drawn over the rows below, unclipped.
                QWidget* layer = parentWidget() ? parentWidget() : this;
                m_editor = overlays->createEditor(req, layer);
                if (m_editor) {
                    m_editor->setObjectName(QStringLiteral("edit-") + m_id);
                    // The plate is not a child of this row, so its leave event has to be watched
                    // to know when the pointer has left both.
                    m_editor->installEventFilter(this);
                    tagHoverVideo(m_editor, m_container, QStringLiteral("pricing-feedback-on-search"));
                    m_editor->show();
                    // The hint belongs to the preview alone; an open editor has none.
                    if (mode == 1) {
                        m_callout = new FeedbackCallout(layer);
                        m_callout->show();
                    }
                }
            }
        }
        const bool badge = hasFeedback && !editing;
        // The key holds what the badge's request depends on: selection, confirmation and the row's
        // own hover. The last entry is true here but false in a fresh key, so the first comparison
        // does not match even when the other three are false.
        const std::tuple<bool, bool, bool, bool> badgeKey{selected, c->savedConfirmationId() == m_id,
                                                          m_area->selfHoveredRow() == m_id, true};
        if (!overlays || !badge || !sameOwner(submission, m_badgeSubmission) || badgeKey != m_badgeKey) {
            discard(m_badge);
            // Cleared together with the badge, so no submission is kept for a badge that is not
            // there.
            m_badgeSubmission = badge ? submission : nullptr;
            m_badgeKey = badgeKey;
            if (overlays && badge) {
                PriceSearchSavedBadgeRequest req;
                req.submission = submission;
                req.selected = selected;
                const QString id = m_id;
                QPointer<PriceSearchController> guard(c);
                req.edit = [guard, id] {
                    if (guard)
                        guard->openPriceEditor(id);
                };
                req.showConfirmation = std::get<1>(badgeKey);
                req.dismiss = [guard] {
                    if (guard)
                        guard->dismissSavedConfirmation();
                };
                req.hovered = std::get<2>(badgeKey);
                m_badge = overlays->createSavedBadge(req, this);
                if (m_badge)
                    m_badge->show();
            }
        }
        place();
        // A new description or price can change the row's height, and the layout only asks for it
        // again after this call.
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    // The height is that of the price row alone. The plate, hint and badge lie over it and do not
    // push the rows apart.
    int heightForWidth(int w) const override { return m_row->heightForWidth(w); }
    QSize sizeHint() const override { return m_row->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    // The plate and its hint sit in the list's coordinates, so they must follow when the row moves
    // without changing size, for instance when a row above it is removed.
    void moveEvent(QMoveEvent*) override { place(); }
    void enterEvent(QEnterEvent*) override { m_area->setHoveredRow(m_id, true); }
    // Moving onto the row's own plate keeps the row hovered; leaving the plate off the row ends it.
    void leaveEvent(QEvent*) override
    {
        if (!pointerOver(m_editor))
            m_area->setHoveredRow(m_id, false);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_editor && event->type() == QEvent::Leave && !pointerOver(this))
            m_area->setHoveredRow(m_id, false);
        return QWidget::eventFilter(watched, event);
    }

private:
    // Hides the widget at once but deletes it from the event loop, since it may be in the middle
    // of its own click handler. A null or already deleted widget is fine.
    static void discard(QPointer<QWidget>& w)
    {
        if (w) {
            w->hide();
            w->deleteLater();
        }
        w = nullptr;
    }
    static bool pointerOver(const QWidget* w)
    {
        // Asks for the cursor's real position, because a leave event does not tell which widget
        // the pointer went to. A null or hidden widget counts as not under the pointer.
        return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(QCursor::pos()));
    }
    static bool sameOwner(const SharedPriceSearchSubmission& a, const SharedPriceSearchSubmission& b)
    {
        // Equal when both share one owner or both are empty. The contents are not compared, so a
        // second submission with the same values still counts as a new one.
        return !a.owner_before(b) && !b.owner_before(a);
    }
    void place()
    {
        m_row->setGeometry(rect());
        if (m_badge) {
            // The badge is a child of this row, so unlike the plate it uses the row's own
            // rectangle.
            m_badge->setGeometry(rect());
            m_badge->raise();
        }
        // The plate and the hint are placed in the list's frame, at this row.
        const QPoint origin = m_editor && m_editor->parentWidget() != this ? pos() : QPoint();
        if (m_editor) {
            // 14.4 from the top and 13.4 from the right, 8 aside.
            const QSize hint = m_editor->sizeHint();
            // For a row 700 wide and a plate that asks for 300, the plate's left edge is 700 - 8 -
            // 13 - 300 = 379 from the row's, and its top is 14 below the row's.
            const int w = std::min(width() - 16, std::max(hint.width(), 0));
            m_editor->setGeometry(origin.x() + width() - 8 - qRound(13.4) - w, origin.y() + qRound(14.4), w,
                                  std::max(hint.height(), 0));
            m_editor->raise();
        }
        if (m_callout) {
            // The hint's right edge stays 157 from the row's right edge: 700 - 157 - 170 = 373 for
            // the same row.
            m_callout->move(origin.x() + width() - 157 - m_callout->width(), origin.y() + qRound(34.4));
            m_callout->raise();
        }
    }

    ResultsArea* m_area;
    ProviderContainer* m_container;
    QString m_id;
    SearchResultRow* m_row;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_callout;
    // The mode and the submission that the current plate was built for. Both are compared on each
    // sync to decide whether the plate can stay.
    int m_editorMode = 0;
    SharedPriceSearchSubmission m_editorSubmission;
    QPointer<QWidget> m_badge;
    SharedPriceSearchSubmission m_badgeSubmission;
    std::tuple<bool, bool, bool, bool> m_badgeKey{};
};

ResultsArea::ResultsArea(PriceSearchController* controller, std::shared_ptr<PriceSearchRowOverlays> overlays,
                         QWidget* parent)
    : QWidget(parent), m_controller(controller), m_overlays(std::move(overlays))
{
    m_empty = new EmptyResults(controller->inputs().emptyResultsGraphic, this);
    m_empty->setObjectName(QStringLiteral("priceSearchEmpty"));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("priceSearchRows"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollBar:vertical { width: 6px; "
                                           "background: transparent; } QScrollBar::handle:vertical { background: "
                                           "#FF4B4B50; border-radius: 3px; }"));
    m_list = new QWidget;
    m_list->setStyleSheet(QStringLiteral("background: transparent;"));
    m_layout = new QVBoxLayout(m_list);
    m_layout->setContentsMargins(16, 8, 16, 8);
    m_layout->setSpacing(4);
    // The stretch stays last and keeps a few rows at the top of the list. Rows are inserted by
    // index in front of it.
    m_layout->addStretch(1);
    m_scroll->setWidget(m_list);

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("priceSearchToolbar"));
    auto makePill = [this](const QString& text) {
        auto* b = new PaintedButton(text, paintGhostPill, m_toolbar);
        // The hint is fixed from the text, and place later reads it back to set the pills side by
        // side.
        b->setFixedHint(ghostPillSize(text));
        b->resize(b->sizeHint());
        return b;
    };
    m_addToPo = makePill(QStringLiteral("Add to PO"));
    m_addToQuote = makePill(QStringLiteral("Add to Quote"));
    m_share = makePill(QStringLiteral("Share Pricing"));
    m_share->setObjectName(QStringLiteral("priceSearchShare"));
    // The button has two parts, 76 for the text and 30 for the caret, together the 106 of its
    // fixed size. The colour depends on the menu being open, so opening and closing it must
    // repaint this button.
    m_export = new PaintedButton(QStringLiteral("Export"), [this](QPainter& p, const PaintedButton& b) {
        if (!b.isEnabled())
            p.setOpacity(0.5);
        const QRectF r(b.rect());
        p.setPen(Qt::NoPen);
        p.setBrush(kFaint);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QColor c = isExportMenuOpen() ? kYellow : kGrey;
        p.setPen(c);
        p.setFont(interFont(14));
        p.drawText(QRectF(0, 0, 76, r.height()), Qt::AlignCenter, b.text());
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0x1A), 1));
        p.drawLine(QPointF(76.5, 0), QPointF(76.5, r.height()));
        drawCaret(p, QRectF(76 + (30 - 13) / 2.0, (r.height() - 8) / 2, 13, 8), c);
    }, m_toolbar);
    m_export->setObjectName(QStringLiteral("priceSearchExport"));
    m_export->setAccessibleName(QStringLiteral("Open export format menu"));
    m_export->setFixedHint(QSize(106, qRound(kToolbarHeight)));
    m_export->resize(m_export->sizeHint());

    m_clear = new QWidget(m_toolbar);
    m_clear->setObjectName(QStringLiteral("priceSearchClear"));
    m_clear->setAttribute(Qt::WA_Hover);
    // The hover is watched on the container and not on its buttons, because hovering swaps the
    // buttons for one another.
    m_clear->installEventFilter(this);
    auto trash = [](QPainter& p, const QRectF& box, bool red) {
        QSvgRenderer svg(QStringLiteral(":/assets/order_management/delete_outlined.svg"));
        if (!red) {
            svg.render(&p, box);
            return;
        }
        // The red icon is drawn into an image of twice the size, to stay sharp when scaled down.
        // SourceIn then replaces the colour wherever the icon has painted and keeps its
        // transparency.
        QImage img(box.size().toSize() * 2, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. It must start transparent, or the red fill would
        // also colour the area around the icon.
        img.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is drawn; an image should not be
            // read while a painter is still open on it.
            QPainter ip(&img);
            svg.render(&ip);
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(img.rect(), kRed);
        }
        p.drawImage(box, img);
    };
    // The collapsed clear button. It shows All, or the number of selected rows as in "x 3". The
    // number is read while painting, so a change of selection needs a repaint, which syncToolbar
    // asks for.
    m_clearAll = new PaintedButton(QStringLiteral("All"), [this, trash](QPainter& p, const PaintedButton& b) {
        const bool lit = b.isEnabled() && b.hovered();
        if (!lit)
            p.setOpacity(0.5);
        const QRectF r(b.rect());
        p.setPen(Qt::NoPen);
        p.setBrush(kClearFill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const int n = m_controller->selectedIds().size();
        const QString text = n == 0 ? QStringLiteral("All") : QStringLiteral("x %1").arg(n);
        trash(p, QRectF(11, (r.height() - 20) / 2, 20, 20), lit);
        p.setPen(lit ? kRed : kGrey);
        p.setFont(interFont(14));
        p.drawText(QRectF(36, 0, r.width() - 47, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }, m_clear);
    m_clearAll->setObjectName(QStringLiteral("clearAll"));
    m_clearAll->setAccessibleName(QStringLiteral("Clear all results"));
    // One half of the expanded clear button: it removes the selected rows, while the segment
    // beside it clears them all. The dark strip at the segment's left edge divides the two.
    m_deleteSelected = new PaintedButton(QString(), [this, trash](QPainter& p, const PaintedButton& b) {
        const QRectF r(b.rect());
        trash(p, QRectF(6, (r.height() - 20) / 2, 20, 20), b.hovered());
        p.setPen(b.hovered() ? kRed : kGrey);
        p.setFont(interFont(14, 700));
        p.drawText(QRectF(28, 0, r.width() - 34, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("x%1").arg(m_controller->selectedIds().size()));
    }, m_clear);
    m_deleteSelected->setObjectName(QStringLiteral("deleteSelected"));
    m_clearAllSegment = new PaintedButton(QStringLiteral("All"), [](QPainter& p, const PaintedButton& b) {
        const QRectF r(b.rect());
        p.fillRect(r, kFaint);
        p.fillRect(QRectF(0, 0, 2, r.height()), QColor(0x0F, 0x0F, 0x14));
        p.setPen(b.hovered() ? kRed : kGrey);
        p.setFont(interFont(14));
        p.drawText(r, Qt::AlignCenter, b.text());
    }, m_clear);
    m_clearAllSegment->setObjectName(QStringLiteral("clearAllSegment"));
    m_clearAllSegment->setAccessibleName(QStringLiteral("Clear all results"));
    for (PaintedButton* b : {m_deleteSelected, m_clearAllSegment, m_clearAll})
        connect(b, &PaintedButton::hoverChanged, m_clear, [this] { m_clear->update(); });

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("priceSearchCount"));
    m_count->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_count->setStyleSheet(QStringLiteral("color: white; font-family: Inter; font-size: 14px; background: "
                                          "rgba(255,255,255,26); border-radius: 16px; padding: 8px 16px;"));

    m_pricing = new QLabel(this);
    m_pricing->setObjectName(QStringLiteral("priceSearchPricingPick"));
    m_pricing->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pricing->setStyleSheet(QStringLiteral("color: white; font-family: Inter; font-size: 14px; background: "
                                            "rgba(38,132,255,90); border-radius: 16px; padding: 8px 16px;"));
    m_pricing->hide();

    m_suggestions = new SuggestionOverlay(controller, this);
    m_suggestions->hide();

    m_routeClose = new CloseOverlayOnRouteCovered(this, [this] { return isExportMenuOpen(); },
                                                  [this] { closeExportMenu(); });
    // Made before the first sync, which ends in place, where the scale factor is read.
    m_scale = new ScaleBinding(this, [this] { place(); });
    sync();
}

// The export menu's callbacks capture this widget, so the menu has to go first.
ResultsArea::~ResultsArea() { closeExportMenu(); }

SearchResultRow* ResultsArea::rowFor(const QString& productId) const
{
    // An id without a row gives a null host, and the caller gets null.
    RowHost* host = m_rows.value(productId);
    return host ? host->row() : nullptr;
}

bool ResultsArea::isExportMenuOpen() const { return m_exportEntry != nullptr; }

void ResultsArea::setHoveredRow(const QString& id, bool entered)
{
    // A leave is honoured only for the row that holds the hover. If the pointer goes from A to B
    // and B's enter comes first, A's late leave changes nothing and B stays hovered.
    if (entered)
        m_hoveredRow = id;
    else if (m_hoveredRow == id)
        m_hoveredRow.clear();
    else
        return;
    sync();
}

// The same rule for the hover that the price row reports itself. This one goes into the badge's
// key, while the other decides on the preview plate.
void ResultsArea::setSelfHoveredRow(const QString& id, bool hovered)
{
    if (hovered)
        m_selfHovered = id;
    else if (m_selfHovered == id)
        m_selfHovered.clear();
    else
        return;
    sync();
}

void ResultsArea::sync()
{
    const PriceSearchResults visible = m_controller->visibleResults();
    const bool expired = m_controller->inputs().expired;

    // Rows keep their widgets (and hover) by product id.
    QSet<QString> ids;
    for (const auto& r : visible)
        ids.insert(r.product.productId);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!ids.contains(it.key())) {
            m_layout->removeWidget(it.value());
            it.value()->hide();
            // Deleted from the event loop, as the row may be handling the very event that led to
            // its removal.
            it.value()->deleteLater();
            // Forgets the hover of a removed row, so a product added again later does not come
            // back with its preview plate showing.
            if (m_hoveredRow == it.key())
                m_hoveredRow.clear();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < visible.size(); ++i) {
        const QString id = visible[i].product.productId;
        RowHost* host = m_rows.value(id);
        if (!host) {
            host = new RowHost(this, m_controller->inputs().container, id, m_list);
            m_rows.insert(id, host);
        }
        // Taking the host out and inserting it at i puts the rows in the order of the results. If
        // A, B becomes B, A, the widgets change places and keep their state.
        m_layout->removeWidget(host);
        m_layout->insertWidget(i, host);
        host->sync(visible[i], m_controller, m_overlays);
        host->show();
    }
    // Done after the loop, because a newly created row is stacked above the plates that earlier
    // rows have put into the list.
    for (RowHost* host : std::as_const(m_rows))
        host->raiseOverlays();

    m_empty->setVisible(visible.isEmpty());
    m_scroll->setVisible(!visible.isEmpty());
    m_toolbar->setVisible(!expired);
    const int selected = m_controller->selectedIds().size();
    m_count->setVisible(!expired && selected > 0);
    m_count->setText(QStringLiteral("%1 Items Selected").arg(selected));
    // The label takes the size of its new text now, since place centres it by its width.
    m_count->adjustSize();
    const QStringList pricing = m_controller->picksBeingPriced();
    m_pricing->setVisible(!pricing.isEmpty());
    m_pricing->setText(QStringLiteral("Getting the price for ") + pricing.join(QStringLiteral(", ")) + QStringLiteral("…"));
    m_pricing->adjustSize();
    // The order matters for place: the toolbar sync settles which clear buttons are visible, and
    // the suggestion sync builds the rows that the overlay's height is taken from.
    syncToolbar();
    m_suggestions->sync();
    place();
}

void ResultsArea::syncToolbar()
{
    const auto& in = m_controller->inputs();
    const bool hasRows = !m_controller->visibleResults().isEmpty();
    const bool hasSelection = !m_controller->selectedIds().isEmpty();
    // Gives an empty function when nothing is selected or the host has no handler, and setAction
    // disables the button for an empty function.
    auto gate = [hasSelection](const std::function<void()>& fn) {
        return hasSelection && fn ? fn : std::function<void()>();
    };
    m_addToPo->setAction(gate(in.onAddToPurchaseOrder));
    m_addToQuote->setAction(gate(in.onAddToQuote));
    m_share->setAction(gate(in.onSharePricing));
    m_export->setAction(hasSelection && in.onExport ? std::function<void()>([this] {
        if (isExportMenuOpen())
            closeExportMenu();
        else
            openExportMenu();
    })
                                                    : std::function<void()>());
    // If the selection is emptied while the menu is open, Export is disabled and the menu closes
    // with it.
    if (!m_export->hasAction())
        closeExportMenu();
    PriceSearchController* c = m_controller;
    m_clearAll->setAction(hasRows ? std::function<void()>([c] { c->clearAll(); }) : std::function<void()>());
    m_clearAllSegment->setAction(hasRows ? std::function<void()>([c] { c->clearAll(); }) : std::function<void()>());
    // This one needs no gate, because the button is shown only while at least one row is selected.
    m_deleteSelected->setAction([c] { c->deleteSelected(); });
    const int n = m_controller->selectedIds().size();
    m_deleteSelected->setAccessibleName(QStringLiteral("Delete %1 selected results").arg(n));
    // The split form appears only with the pointer over the area and something selected. With
    // three rows selected, "x 3" becomes "x3" and "All" under the pointer, and goes back when it
    // leaves.
    const bool expanded = m_clearAll->isEnabled() && m_clearHovered && n > 0;
    m_clearAll->setVisible(!expanded);
    m_deleteSelected->setVisible(expanded);
    m_clearAllSegment->setVisible(expanded);
    // Without rows the toolbar lets the mouse through to what lies below it.
    m_toolbar->setAttribute(Qt::WA_TransparentForMouseEvents, !hasRows);
    // The painters read the selection count and the menu state while they paint, and a change of
    // either does not repaint the buttons by itself.
    for (QWidget* w : m_toolbar->findChildren<QWidget*>())
        w->update();
}

void ResultsArea::openExportMenu()
{
    auto onExport = m_controller->inputs().onExport;
    auto* menu = new DropdownMenu({{QStringLiteral("Export to PDF")}, {QStringLiteral("Export to Excel")}}, -1, 123,
                                  [this](int i) {
                                      // The handler is read at the time of the click, so it is the
                                      // latest one from the host, and copied before the menu that
                                      // holds this closure is closed.
                                      auto action = m_controller->inputs().onExport;
                                      closeExportMenu();
                                      if (action)
                                          action(i == 0 ? QStringLiteral("pdf") : QStringLiteral("excel"));
                                  });
    menu->setObjectName(QStringLiteral("priceSearchExportMenu"));
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { closeExportMenu(); };
    m_exportEntry = new OverlayEntry(m_export, menu, options);
    const QRect anchor = m_exportEntry->anchorRect();
    m_exportEntry->setContentGeometry(
        QRect(QPoint(anchor.left(), anchor.bottom() + 1 + 4), QSize(std::max(123, menu->sizeHint().width()), menu->sizeHint().height())));
    m_export->update();
}

// Also called with no menu open, as the toolbar sync does whenever Export has no action.
void ResultsArea::closeExportMenu()
{
    if (m_exportEntry)
        delete m_exportEntry.data();
    m_exportEntry = nullptr;
    if (m_export)
        m_export->update();
}

void ResultsArea::place()
{
    const bool expired = m_controller->inputs().expired;
    m_empty->setGeometry(rect());
    // At a factor of 1 the second term is 20 + 16 = 36 and wins over 35.6. At 0.5 it grows to 56,
    // and at 2 it would be 26, so 35.6 applies and rounds to 36.
    const int toolbarH = qRound(std::max(kToolbarHeight, 20 / m_scale->factor() + 16));
    // The toolbar has 16 above and 16 below it, hence the 32. An expired search has no toolbar,
    // and its rows start at the top.
    const int listTop = expired ? 0 : toolbarH + 32;
    m_scroll->setGeometry(0, listTop, width(), std::max(0, height() - listTop));
    m_toolbar->setGeometry(16, 16, std::max(0, width() - 32), toolbarH);
    int x = 0;
    for (PaintedButton* b : {m_addToPo, m_addToQuote, m_share, m_export}) {
        b->setGeometry(x, (toolbarH - b->sizeHint().height()) / 2, b->sizeHint().width(), b->sizeHint().height());
        x += b->sizeHint().width() + 8;
    }
    const int n = m_controller->selectedIds().size();
    const int clearH = qRound(20 / m_scale->factor() + 16);
    const bool expanded = m_deleteSelected->isVisible();
    const QString restText = n == 0 ? QStringLiteral("All") : QStringLiteral("x %1").arg(n);
    // Adds up what the painter draws: inset 11, icon 20, gap 5, the text, and 11 at the end. The
    // painter's text offset of 36 and its 47 come from the same sum, so they change together.
    const int restW = std::max(80, 11 + 20 + 5 + QFontMetrics(interFont(14)).horizontalAdvance(restText) + 11);
    // The same sum for the delete half: 6 + 20 + 2 = 28 is where its painter starts the text, and
    // 6 follow it.
    const int delW = std::max(44, 6 + 20 + 2 + QFontMetrics(interFont(14, 700)).horizontalAdvance(QStringLiteral("x%1").arg(n)) + 6);
    // The All segment takes 56. With a delete part of 44 the sum is 100, the minimum of 113
    // applies, and the delete button is given the remaining 57.
    const int clearW = expanded ? std::max(113, delW + 56) : restW;
    // Anchored at the toolbar's right edge, so the button grows to the left when it expands.
    m_clear->setGeometry(m_toolbar->width() - clearW, (toolbarH - clearH) / 2, clearW, clearH);
    m_clearAll->setGeometry(0, 0, clearW, clearH);
    m_deleteSelected->setGeometry(0, 0, clearW - 56, clearH);
    m_clearAllSegment->setGeometry(clearW - 56, 0, 56, clearH);
    m_count->move((width() - m_count->width()) / 2, height() - 12 - m_count->height());
    m_count->raise();
    m_pricing->setMaximumWidth(std::max(0, width() - 32));
    // With a toolbar of 36 the notice sits at 76, just below the start of the rows at 68.
    m_pricing->move((width() - m_pricing->width()) / 2, expired ? 16 : toolbarH + 40);
    m_pricing->raise();
    m_suggestions->setGeometry(0, 0, width(), m_suggestions->heightIn(height()));
    // Raised last, so the open suggestions cover the toolbar, the rows and both notices.
    m_suggestions->raise();
}

void ResultsArea::resizeEvent(QResizeEvent*) { place(); }

bool ResultsArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_clear && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        m_clearHovered = event->type() == QEvent::Enter;
        // Hovering changes which buttons are visible, and the width in place depends on that, so
        // both calls are needed, in this order.
        syncToolbar();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void ResultsArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The border fades over the top quarter and keeps its end colour below: in an area 800 high,
    // the gradient ends at 200.
    QLinearGradient frame(0, 0, 0, height() / 4.0);
    frame.setColorAt(0, QColor(0x4B, 0x4B, 0x50));
    frame.setColorAt(1, QColor(0x1A, 0x1B, 0x21));
    p.setPen(QPen(QBrush(frame), 1));
    p.setBrush(kPanel);
    p.drawRoundedRect(r, 12, 12);
}

// ---- panel ----

PanelView::PanelView(PriceSearchController* controller, std::shared_ptr<PriceSearchRowOverlays> overlays,
                     QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    m_results = new ResultsArea(controller, std::move(overlays), this);
    // Made after the results area, which place positions, and before the first sync, which ends in
    // place.
    m_scale = new ScaleBinding(this, [this] { place(); });
    // This connection drives the whole view: any change in the controller leads to one full sync,
    // and the widgets below need no connections to the controller.
    connect(controller, &PriceSearchController::changed, this, &PanelView::sync);
    connect(controller, &PriceSearchController::focusSearchRequested, this, &PanelView::focusSearch);
    sync();
}

void PanelView::sync()
{
    const auto& in = m_controller->inputs();
    if (in.expired) {
        // Either the search header or the expired header exists, not both. Deleting a null pointer
        // does nothing, so this runs on each sync. The query box's pristine look goes with the
        // header and starts afresh if one is built again.
        delete m_header;
        m_header = nullptr;
        ExpiredHeaderInputs e;
        e.name = in.expiredTitle.value_or(QStringLiteral("Untitled"));
        e.orderSizeText = QStringLiteral("Based Upon ") + m_controller->orderSizeLabel(m_controller->orderSize())
                          + QStringLiteral(" LBS");
        e.zip = m_controller->validZip();
        e.createdAt = in.expiredCreatedAt;
        e.onUpdatePricing = in.onUpdatePricing;
        if (!m_expired) {
            m_expired = new ExpiredHeader(e, this);
            m_expired->show();
        } else {
            // An expired header that is already there gets the new inputs and is not rebuilt.
            m_expired->setInputs(e);
        }
    } else {
        delete m_expired;
        m_expired = nullptr;
        if (!m_header) {
            m_header = new SearchHeader(m_controller, this);
            m_header->show();
        }
        m_header->sync();
    }
    m_results->sync();
    place();
}

void PanelView::focusSearch()
{
    // An expired search has no query field, so the request is dropped.
    if (!m_header)
        return;
    // The focus is not taken from another text field in which the user may be typing. Focus on a
    // button or on nothing is moved to the query field. The text edits are tested by class name,
    // which needs no include of their headers.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != m_header->queryEdit()
        && (qobject_cast<QLineEdit*>(focused) || focused->inherits("QTextEdit") || focused->inherits("QPlainTextEdit")))
        return;
    m_header->queryEdit()->setFocus(Qt::OtherFocusReason);
}

void PanelView::place()
{
    if (m_expired) {
        m_expired->setGeometry(16, 16, std::max(0, width() - 32), m_expired->minimumHeight());
        // The same 16 above and below the expired header: with a minimum height of 100, the
        // results start at 132.
        const int top = 16 + m_expired->minimumHeight() + 16;
        m_results->setGeometry(0, top, width(), std::max(0, height() - top));
    } else {
        const int top = m_scale->px(kResultsTop);
        m_results->setGeometry(0, top, width(), std::max(0, height() - top));
        if (m_header) {
            // At a scale factor of 1 the header runs from 16 over 64 + 16 + 45 = 125 to 141, which
            // leaves 16 before the results at 157. Its height must match the fields, gap and query
            // box that SearchHeader::place lays out.
            m_header->setGeometry(0, m_scale->px(kHeaderTop), width(),
                                  m_scale->px(kFieldHeight) + m_scale->px(16) + m_scale->px(45));
            m_header->raise();
        }
    }
}

void PanelView::resizeEvent(QResizeEvent*) { place(); }

} // namespace ferrolyn::price_search_detail
