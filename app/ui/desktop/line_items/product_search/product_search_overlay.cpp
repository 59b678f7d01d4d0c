/*
 * Builds the search panel over an order line and turns typing, picking, tabbing and closing into
 * calls on the supplied actions. The query lives in one TextController shared with the edit
 * widget: a text change there drives the collapsed state, the query callback and the no-match
 * wait, while the widget takes its list from the same match cache. A line that arrives with a
 * description starts pristine, with a part number field and no dropdown; the first real edit ends
 * that state for good. Geometry is recomputed from the anchor row and the edit's preferred size,
 * and teardown cuts the signals before the panel goes.
 */
#include "ui/desktop/line_items/product_search/product_search_overlay.h"

#include "core/utils/clock.h"
#include "ui/desktop/line_items/product_search/description_text.h"
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_edit.h"
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_filled.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace ferrolyn {

namespace product_search_overlay_detail {

// The description column of a 708-wide table when the table gives none.
constexpr double kNominalDescLeft = 83.2;
constexpr double kNominalDescWidth = 292;
constexpr std::int64_t kNoMatchDelayMs = 800;
constexpr double kTagLeft = 16;
constexpr double kTagTop = 134.5;
constexpr double kTagHeight = 15;
constexpr double kInfoSize = 28;
constexpr double kInfoGap = 8;

const QColor kNoMatchRed(0xFFFF5A5F);

// Folds whitespace runs, outer blanks and case, so "Beam  4 " and "beam 4" compare equal and
// retyping a space does not count as an edit.
QString normalizeForEditCheck(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(blanks, QStringLiteral(" "));
    return out.trimmed().toLower();
}

TextStyle noMatchStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 600;
    s.color = kNoMatchRed;
    return s;
}

} // namespace product_search_overlay_detail

namespace psod = product_search_overlay_detail;

// --- no-match row --------------------------------------------------------------

ZdxNoMatchRow::ZdxNoMatchRow(std::function<void()> onInfoTap, QWidget* parent)
    : QWidget(parent), m_onInfoTap(std::move(onInfoTap)), m_scale(new ScaleBinding(this, [this] { update(); }))
{
    // Without tracking, move events arrive only while a button is held, and the hover look would
    // not follow the pointer.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("NO MATCHING PRODUCTS FOUND"));
    AccessibleDescription a11y;
    a11y.role = QAccessible::StaticText;
    a11y.items = [this] {
        QList<AccessibleItem> items;
        if (m_onInfoTap)
            items.append({QStringLiteral("View search guidance"), QAccessible::Button, infoButtonRect(), false, false,
                          m_onInfoTap});
        return items;
    };
    describeAccessible(this, std::move(a11y));
}

// Painting, hit tests and the accessible item share this rectangle. The text's width is capped so
// that the button stays inside the row: at scale 1 and 200 wide, the text gets at most 200 - 28 -
// 8 = 164, so the button starts at 172. Without an action the rectangle is empty.
QRect ZdxNoMatchRow::infoButtonRect() const
{
    if (!m_onInfoTap)
        return {};
    const QFontMetrics fm(m_scale->font(psod::noMatchStyle()));
    const int size = m_scale->px(psod::kInfoSize);
    const int textW = std::min(fm.horizontalAdvance(QStringLiteral("NO MATCHING PRODUCTS FOUND")),
                               std::max(0, width() - size - m_scale->px(psod::kInfoGap)));
    return {textW + m_scale->px(psod::kInfoGap), (height() - size) / 2, size, size};
}

void ZdxNoMatchRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = m_scale->font(psod::noMatchStyle());
    p.setFont(font);
    p.setPen(psod::kNoMatchRed);
    const QRect info = infoButtonRect();
    // Takes back the gap that infoButtonRect() added, so the text is elided exactly where the
    // button's share begins.
    const int textRight = m_onInfoTap ? info.left() - m_scale->px(psod::kInfoGap) : width();
    const QString text =
        QFontMetrics(font).elidedText(QStringLiteral("NO MATCHING PRODUCTS FOUND"), Qt::ElideRight, std::max(0, textRight));
    p.drawText(QRect(0, 0, textRight, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (!m_onInfoTap)
        return;
    // Set after the text is drawn, so hovering dims the circle and the question mark but not the
    // message.
    p.setOpacity(m_hovered ? 0.85 : 1.0);
    const double d = m_scale->pxF(18);
    const QRectF circle(info.center().x() - d / 2 + 0.5, info.center().y() - d / 2 + 0.5, d, d);
    p.setPen(QPen(psod::kNoMatchRed, m_scale->pxF(1.6)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    TextStyle q = psod::noMatchStyle();
    q.pixelSize = 12;
    q.weight = 700;
    p.setFont(m_scale->font(q));
    p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
}

void ZdxNoMatchRow::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = m_onInfoTap && infoButtonRect().contains(event->position().toPoint());
    if (over != m_hovered) {
        m_hovered = over;
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void ZdxNoMatchRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onInfoTap && infoButtonRect().contains(event->position().toPoint())) {
        // Runs a copy, because the action may destroy this row and with it the stored function.
        auto tap = m_onInfoTap;
        tap();
    }
}

void ZdxNoMatchRow::leaveEvent(QEvent*)
{
    if (m_hovered) {
        m_hovered = false;
        unsetCursor();
        update();
    }
}

// --- overlay -------------------------------------------------------------------

ProductSearchOverlay::ProductSearchOverlay(QWidget* anchor, ProductSearchOverlayInputs inputs, QObject* parent)
    : QObject(parent), m_in(std::move(inputs)), m_anchor(anchor),
      m_matches(std::make_unique<LineProductMatchCache>(m_in.catalog, m_in.tagMapping))
{
    m_queryFocus = new FocusHandle(this);
    m_tagController = new UppercaseDisplayController(m_in.productTag.value_or(QString()), this);
    m_tagFocus = new FocusHandle(this);
    connect(m_tagFocus, &FocusHandle::focusChanged, this, [this](bool focused) {
        if (!focused)
            commitTagBlur();
    });
    m_pristineValue = m_in.description.value_or(QString());
    // The remembered query starts as the initial text, so that placing the caret or selection
    // after the first frame is not taken for a new query.
    m_query = new TextController(m_pristineValue, this);
    m_lastQuery = m_pristineValue;
    m_seenQuery = true;
    // Fewer than two characters after trimming keep the list closed: " 4 " is collapsed, "4x" is
    // not.
    m_collapsed = m_query->text().trimmed().size() < 2;

    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("productSearchOverlay"));
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    if (anchor)
        UiScale::setScaleSource(m_panel, anchor);

    PurchasingAutoCompleteEditInputs in;
    in.filter = [this](const QString& q) { return m_matches->matches(q); };
    in.displayString = [this](int row) { return m_matches->index().description(row); };
    in.hintLine1 = QStringLiteral("EX:  BEAM 4\u201D x 13 . . . ");
    in.hintLine2 = QStringLiteral("OR ENTER A TAGGED PART #");
    in.maxVisibleRows = 6;
    in.onUserEdit = [this] { onUserEdit(); };
    // The edit reports a catalogue row position; the full product row is fetched only for the one
    // chosen.
    in.onSelected = [this](int row) {
        if (m_in.onProductSelected)
            m_in.onProductSelected(m_matches->index().productRow(row));
    };
    in.onSubmitted = [this](const QString& text) { submitExact(text); };
    in.onDismiss = [this] { dismiss(); };
    in.semanticLabel = QStringLiteral("Search products");
    in.controller = m_query;
    in.focusNode = m_queryFocus;
    in.showDropdown = !pristine() && !m_collapsed;
    in.cardHeight = kPoDescriptionCardHeight;
    // A line that came with a product gets an empty function here, which leaves the row without
    // its guidance button.
    if (m_in.noMatchEnabled)
        in.noMatchRow = new ZdxNoMatchRow(hadSelectedProduct() ? std::function<void()>() : m_in.onShowSearchGuidance);
    in.pristine = pristine();
    m_edit = new PurchasingAutoCompleteEdit(std::move(in), m_panel);
    // Filtering the field lets eventFilter() take Tab before the text widget uses it to change
    // focus.
    m_edit->inputRegion()->installEventFilter(this);
    connect(m_edit, &PurchasingAutoCompleteEdit::preferredSizeChanged, this, [this] { place(); });

    if (pristine()) {
        m_tagField = new ProductTagField(
            m_tagController, m_tagFocus,
            [this](const QString& text) {
                if (m_in.onTagChanged)
                    m_in.onTagChanged(text);
            },
            true, m_panel);
        m_tagField->setObjectName(QStringLiteral("product-search-overlay-tag"));
        m_tagField->editor()->installEventFilter(this);
    }
    // Connected after the edit has made its own connections to the controller; Qt runs slots in
    // connection order, so the edit handles a change before onTextChanged() does.
    connect(m_query, &TextController::valueChanged, this, [this] { onTextChanged(); });

    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { dismiss(); };
    m_entry = new OverlayEntry(anchor, m_panel, options);
    connect(m_entry, &OverlayEntry::anchorMoved, this, [this] { place(); });
    // Placed before it is shown, so the panel does not first appear at a default position.
    place();
    m_panel->show();
    m_panel->raise();

    // Focus waits for a frame. The initial text is then selected from 0 to its full length, so
    // typing replaces it, unless the caller wants the caret at the end.
    runAfterFrame(this, [this] {
        m_queryFocus->requestFocus();
        const QString text = m_query->text();
        if (m_in.placeCursorAtEnd)
            m_query->setValue(TextEditingValue::caretAtEnd(text));
        else if (!text.isEmpty())
            m_query->setValue(TextEditingValue{text, 0, static_cast<int>(text.size()), -1, -1});
    });
}

ProductSearchOverlay::~ProductSearchOverlay()
{
    // A part number still being typed is reported now, since the focus signal is cut off just
    // below.
    if (m_tagFocus->hasFocus())
        commitTagBlur();
    // Deleting the panel can change focus; while connected, that would commit the tag a second
    // time from a half-destroyed overlay.
    disconnect(m_tagFocus, nullptr, this, nullptr);
    disconnect(m_query, nullptr, this, nullptr);
    m_noMatchTimer.reset();
    // The panel calls back into this overlay: it goes now, not at the entry's later delete.
    delete m_panel.data();
    delete m_entry.data();
}

QWidget* ProductSearchOverlay::panel() const { return m_panel; }

// Looks at the description the line came with, not at the current text, so emptying the field does
// not change the answer.
bool ProductSearchOverlay::hadSelectedProduct() const { return !m_in.description.value_or(QString()).isEmpty(); }

// False from the start for a line without a description, which therefore gets the dropdown as soon
// as two characters are typed.
bool ProductSearchOverlay::pristine() const { return !m_userEdited && !m_pristineValue.isEmpty(); }

bool ProductSearchOverlay::noMatchTimerPending() const { return m_noMatchTimer && m_noMatchTimer->isActive(); }

// The look is brought up to date before the query callback runs, and the no-match check comes
// last.
void ProductSearchOverlay::onTextChanged()
{
    const QString text = m_query->text();
    // Caret and selection moves are not query changes.
    if (text == m_lastQuery && m_seenQuery)
        return;
    m_lastQuery = text;
    m_seenQuery = true;
    const bool collapsed = text.trimmed().size() < 2;
    if (collapsed != m_collapsed) {
        m_collapsed = collapsed;
        syncLook();
    }
    if (m_in.onQueryChanged)
        m_in.onQueryChanged(text);
    updateNoMatch();
}

// Each query change drops the running wait and may start a new one, so the automatic trigger comes
// only after typing has rested for the whole delay. Queries under two characters count as cleared,
// not as unmatched.
void ProductSearchOverlay::updateNoMatch()
{
    m_noMatchTimer.reset();
    if (!m_in.noMatchEnabled)
        return;
    const QString q = m_query->text().trimmed();
    if (q.size() >= 2 && m_matches->matches(q)->empty()) {
        // A line that had a product reports "cleared" here in place of "detected"; both cases go
        // on to start the wait.
        if (hadSelectedProduct()) {
            if (m_in.onNoMatchCleared)
                m_in.onNoMatchCleared();
        } else if (m_in.onNoMatchDetected) {
            m_in.onNoMatchDetected();
        }
        Scheduler& scheduler = m_in.scheduler ? *m_in.scheduler : Scheduler::system();
        // The scheduled call holds a weak pointer, so it does nothing if it runs after the overlay
        // is gone.
        QPointer<ProductSearchOverlay> self(this);
        m_noMatchTimer = std::make_unique<TimerHandle>(scheduler.callLater(psod::kNoMatchDelayMs, [self] {
            if (self && self->m_in.onNoMatchAutoTrigger)
                self->m_in.onNoMatchAutoTrigger();
        }));
        return;
    }
    if (m_in.onNoMatchCleared)
        m_in.onNoMatchCleared();
}

// One-way: once the normalized text differs from the initial one, typing the old description back
// does not restore the pristine state.
void ProductSearchOverlay::onUserEdit()
{
    if (m_userEdited)
        return;
    if (psod::normalizeForEditCheck(m_query->text()) != psod::normalizeForEditCheck(m_pristineValue)) {
        m_userEdited = true;
        syncLook();
    }
}

void ProductSearchOverlay::syncLook()
{
    m_edit->setPristine(pristine());
    m_edit->setShowDropdown(!pristine() && !m_collapsed);
    if (!pristine() && m_tagField) {
        // The field goes for good; a typed part number is committed first.
        if (m_tagFocus->hasFocus())
            commitTagBlur();
        // The focus handle belongs to the overlay and outlives the field, so it must let go of the
        // editor before the deferred delete.
        m_tagFocus->detach(m_tagField->editor());
        m_tagField->hide();
        m_tagField->deleteLater();
        m_tagField = nullptr;
    }
    place();
}

// Selects only on a single exact description. With none, or with two rows sharing it, nothing is
// chosen and the panel stays open.
void ProductSearchOverlay::submitExact(const QString& text)
{
    const std::vector<int> rows = m_matches->index().exactDescription(text);
    if (rows.size() == 1 && m_in.onProductSelected)
        m_in.onProductSelected(m_matches->index().productRow(rows.front()));
}

// Runs its effects once, even if Escape and an outside click both arrive. Clearing the line is
// reported before closing, and only when a line that had a product is left with a blank query.
void ProductSearchOverlay::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
    if (hadSelectedProduct() && m_query->text().trimmed().isEmpty() && m_in.onClearLine)
        m_in.onClearLine();
    if (m_in.onClose)
        m_in.onClose();
}

// The change callback fires only if trimming altered the text: " A12 " reports "A12" as changed
// and then as committed, while "A12" is only committed. An empty tag is committed too.
void ProductSearchOverlay::commitTagBlur()
{
    const QString text = m_tagController->text();
    const QString trimmed = text.trimmed();
    if (trimmed != text) {
        m_tagController->setText(trimmed);
        if (m_in.onTagChanged)
            m_in.onTagChanged(trimmed);
    }
    if (m_in.onTagCommitted)
        m_in.onTagCommitted(trimmed);
}

// Offsets are in base units and are multiplied by the scale: at 1.5 the nominal column starts at
// 83.2 * 1.5 = 124.8, rounded to 125, and is 438 wide. Only the height depends on the edit's
// content.
void ProductSearchOverlay::place()
{
    // The edit's size signal is connected before the entry exists, so a call may come too early.
    if (!m_entry || !m_panel)
        return;
    const double f = UiScale::of(m_panel);
    const QRect anchor = m_entry->anchorRect();
    const double left = m_in.descriptionLeft.value_or(psod::kNominalDescLeft);
    const double width = m_in.descriptionWidth.value_or(psod::kNominalDescWidth);
    const QSize size = m_edit->preferredSize(width * f);
    m_entry->setContentGeometry(QRect(anchor.left() + qRound(left * f), anchor.top(), qRound(width * f), size.height()));
    m_edit->setGeometry(0, 0, m_panel->width(), size.height());
    if (m_tagField)
        m_tagField->setGeometry(QRectF(psod::kTagLeft * f, psod::kTagTop * f,
                                       std::max(0.0, m_panel->width() - 2 * psod::kTagLeft * f), psod::kTagHeight * f)
                                    .toRect());
}

// Watches both the query field and the part number field. Tab leaves through the table's action,
// and returning true keeps the widget from also moving focus.
bool ProductSearchOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !key->isAutoRepeat()) {
            // Shift+Tab usually arrives as Backtab, but a Tab with Shift held is treated as
            // backward as well.
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (m_in.onTabOut)
                m_in.onTabOut(forward);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ferrolyn
