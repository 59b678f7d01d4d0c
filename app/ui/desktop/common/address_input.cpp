/*
 * Shows a postal address in one card that is empty, a text preview, or expanded into edit fields.
 * view() derives that state from focus, errors, lock, activation and the open state menu, and
 * rebuild() applies it to the children. Opening shows the fields first and moves the focus a frame
 * later. Closing is judged in maybeCollapse, also a frame later, so that focus passing between
 * fields does not read as leaving. The state menu and the saved-address suggestions are overlay
 * entries that the input creates, places and deletes. Edits reach the owner through emitValue.
 */
#include "ui/desktop/common/address_input.h"

#include "ui/desktop/common/address_input_suggestions.h"
#include "ui/desktop/common/create_po_state_picker.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/primitives/field_error_tooltip.h"
#include "ui/desktop/primitives/inner_shadow.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/frosted_backdrop.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

// Lengths are unscaled. Three rows of 32 with gaps of 4 and a pad of 8 at both edges give 8 + 32 +
// 4 + 32 + 4 + 32 + 8 = 120, which is also where the row tops come from. A change to one of these
// needs the others adjusted.
constexpr double kCardHeight = 120;
constexpr double kDefaultWidth = 560;
constexpr double kPad = 8;
constexpr double kCellHeight = 32;
constexpr double kRowTops[3] = {8, 44, 80};
constexpr double kStateWidth = 77;
constexpr double kZipWidth = 104;
constexpr double kGap = 4;
constexpr double kTextInset = 12;
// Equals the inner width of a card of default width: 560 - 2 * 8.
constexpr double kSuggestionWidth = 544;

const QColor kFill = QColor::fromRgba(0x0AFFFFFF);
const QColor kErrorRed = QColor::fromRgba(0xFFFF4859);
const QColor kStateOutlineRed = QColor::fromRgba(0xFFFF3B3B);
const QColor kHint = QColor::fromRgba(0xFF616575);

TextStyle placeholderStyle(std::optional<QColor> color = std::nullopt, int weight = 300)
{
    TextStyle s;
    // The family changes with the weight: 700 and above use the bold face's own name, while 300
    // and 400 share the regular one.
    s.family = weight >= 700 ? QStringLiteral("Syncopate") : QStringLiteral("SyncopateRegular");
    s.pixelSize = 14;
    s.weight = weight;
    s.letterSpacing = 0.6;
    s.lineHeight = 15.0 / 14.0;
    s.color = color.value_or(kHint);
    return s;
}

// Gives the position of a field in m_edits, m_boxes and kFieldSpecs, which share one order. State
// has no line edit and gives -1, which field() turns into null.
int indexOf(AddressInputField f)
{
    switch (f) {
    case AddressInputField::Line1: return 0;
    case AddressInputField::Line2: return 1;
    case AddressInputField::City: return 2;
    case AddressInputField::Zip: return 3;
    case AddressInputField::State: break;
    }
    return -1;
}

struct FieldSpec {
    const char* hint;
    int hintWeight;
    // Serves as the object name of both the line edit and its focus handle.
    const char* focusLabel;
};
const FieldSpec kFieldSpecs[4] = {
    {"Address 1", 400, "AddressInput/Address1"},
    {"Address 2", 300, "AddressInput/Address2"},
    {"City", 300, "AddressInput/City"},
    {"Zip Code", 400, "AddressInput/Zip"},
};

// The grid menu's two pieces in one transparent layer; a press between them closes.
class GridMenuLayer : public QWidget {
public:
    explicit GridMenuLayer(std::function<void()> onOutside) : m_onOutside(std::move(onOutside)) {}
    CreatePoStateOpenTrigger* trigger = nullptr;
    CreatePoStatePickerGrid* grid = nullptr;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Accepted so that the press does not go on to the parent widget.
        e->accept();
        if (m_onOutside)
            m_onOutside();
    }

private:
    std::function<void()> m_onOutside;
};

} // namespace

TextStyle addressValueTextStyle()
{
    TextStyle s;
    s.family = QStringLiteral("Inter");
    s.pixelSize = 14;
    s.weight = 400;
    s.letterSpacing = 0.6;
    s.lineHeight = 1.0;
    s.color = Qt::white;
    return s;
}

void AddressInputController::focus(AddressInputField field)
{
    // m_input is set by the input's constructor and cleared by its destructor, so a controller
    // without a living input does nothing here.
    if (!m_input)
        return;
    m_input->activateFocusOn(m_input->handleFor(field));
}

// A text field's 32-high box: translucent, or filled red with white text in error.
class AddressInput::FieldBox : public QWidget {
public:
    FieldBox(AddressInput* owner, KitLineEdit* edit) : QWidget(owner), m_owner(owner), m_edit(edit)
    {
        // As a child of the box, the edit is shown, hidden and moved together with it.
        edit->setParent(this);
    }
    void setRed(bool red)
    {
        m_red = red;
        update();
    }
    bool red() const { return m_red; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = 8 * m_owner->m_scale->factor();
        p.setPen(Qt::NoPen);
        if (m_red) {
            QLinearGradient g(0, 0, 0, height());
            g.setColorAt(0, kErrorRed);
            g.setColorAt(1, kErrorRed);
            p.setBrush(g);
        } else {
            p.setBrush(kFill);
        }
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The edit leaves an inset of 12 units free at both sides, and this passes a press on
        // those margins on to it. A disabled or locked input takes no focus this way.
        if (m_owner->m_in.enabled && !m_owner->m_in.locked)
            m_edit->setFocus(Qt::MouseFocusReason);
        e->accept();
    }

private:
    AddressInput* m_owner;
    KitLineEdit* m_edit;
    bool m_red = false;
};

// The State field: shows the chosen code and opens the state menu.
class AddressInput::StateBox : public QWidget {
public:
    explicit StateBox(AddressInput* owner) : QWidget(owner), m_owner(owner)
    {
        setAccessibleName(QStringLiteral("State"));
        setAccessibleDescription(QStringLiteral("Opens state picker"));
        AccessibleDescription a11y;
        a11y.role = QAccessible::Button;
        // Value and enabled state are read from the owner when asked for, so a new state code
        // needs no update here.
        a11y.value = [owner] { return owner->m_stateCode.value_or(QStringLiteral("not selected")); };
        a11y.enabled = [owner] { return owner->m_in.enabled; };
        describeAccessible(this, std::move(a11y));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& in = m_owner->m_in;
        const double f = m_owner->m_scale->factor();
        const double r = 8 * f;
        const bool error = in.stateError.has_value();
        p.setPen(Qt::NoPen);
        // fillStateError selects between two looks of a state error: a red fill with a white
        // placeholder, or the normal fill with a red outline.
        p.setBrush(error && in.fillStateError ? kErrorRed : kFill);
        p.drawRoundedRect(QRectF(rect()), r, r);
        if (error && !in.fillStateError) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kStateOutlineRed, 1));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        }
        const QString code = m_owner->m_stateCode.value_or(QString());
        const bool white = error && in.fillStateError;
        TextStyle st = code.isEmpty() ? placeholderStyle(white ? std::optional<QColor>(Qt::white) : std::nullopt)
                                      : addressValueTextStyle();
        p.setFont(m_owner->m_scale->font(st));
        p.setPen(st.color);
        const QString text = code.isEmpty() ? QStringLiteral("STATE") : code;
        // The wide placeholder face does not fit the usual inset: a text that would be cut
        // gives up part of its left inset first (never less than 2 px).
        const int right = m_owner->m_scale->px(4);
        const int advance = p.fontMetrics().horizontalAdvance(text);
        // With a box 77 wide at factor 1, a text of 40 keeps the full inset of 12. A text of 65
        // gets 77 - 4 - 65 = 8. A text of 80 would get -7 and is held at 2, where the clip cuts
        // its end.
        const int left = std::max(std::min(m_owner->m_scale->px(kTextInset), width() - right - advance),
                                  std::min(m_owner->m_scale->px(kTextInset), m_owner->m_scale->px(2)));
        const QRect inner = rect().adjusted(left, 0, -right, 0);
        p.setClipRect(inner);
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool activation = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
        // Auto-repeat is left out so that a key held down does not open the menu again and again.
        if (activation && !e->isAutoRepeat() && m_owner->m_in.enabled) {
            if (!m_owner->stateMenuOpen())
                m_owner->openStateMenu();
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (!m_owner->m_in.enabled)
            return;
        // The card may be expanded for another reason, such as an error. The press marks it as
        // opened by the user, which counts towards keeping it expanded.
        if (!m_owner->m_userActivated) {
            m_owner->m_userActivated = true;
            m_owner->rebuild();
        }
        // Without the focus, the press just asks for it, and onStateFocusChange opens the menu.
        // Opening it here as well would make two paths compete for one press.
        if (hasFocus())
            m_owner->toggleStateMenu();
        else
            m_owner->m_stateFocus->requestFocus();
    }

private:
    AddressInput* m_owner;
};

AddressInput::AddressInput(AddressInputInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setAccessibleName(m_in.semanticsLabel);
    m_address1 = new TextController(m_in.value.address1, this);
    m_address2 = new TextController(m_in.value.address2, this);
    m_city = new TextController(m_in.value.city, this);
    m_zip = new TextController(m_in.value.zip, this);
    m_stateFilter = new TextController(this);
    m_stateCode = m_in.value.state;

    TextController* controllers[4] = {m_address1, m_address2, m_city, m_zip};
    // Addresses of the members, so that the loop can fill the named handles by index.
    FocusHandle** handles[4] = {&m_address1Focus, &m_address2Focus, &m_cityFocus, &m_zipFocus};
    for (int i = 0; i < 4; ++i) {
        auto* edit = new KitLineEdit(controllers[i]);
        edit->setObjectName(QString::fromLatin1(kFieldSpecs[i].focusLabel));
        edit->setAccessibleName(QString::fromLatin1(kFieldSpecs[i].hint));
        edit->setTextStyle(addressValueTextStyle());
        m_edits[i] = edit;
        m_boxes[i] = new FieldBox(this, edit);
        if (i == 2) {
            // The State field sits between City and Zip in the traversal.
            m_stateBox = new StateBox(this);
        }
        auto* handle = new FocusHandle(this);
        handle->setObjectName(QString::fromLatin1(kFieldSpecs[i].focusLabel));
        handle->attach(edit);
        *handles[i] = handle;
        connect(handle, &FocusHandle::focusChanged, this, [this] { onTextFocusChange(); });
        // Typing reports the whole address and then refreshes the suggestions if they serve this
        // field. The cast relies on the autocomplete fields being numbered 0 to 2 in the order of
        // the first three edits; Zip has no suggestions.
        edit->setOnEdited([this, i](const QString&) {
            emitValue();
            if (i < 3 && m_served && int(*m_served) == i)
                refreshAutocomplete();
        });
    }
    m_edits[3]->setFormatters({std::make_shared<UsaZipFormatter>()});
    m_zipTooltip = new FieldErrorTooltip(m_boxes[3], m_in.zipError);
    m_edits[3]->setInputMethodHints(Qt::ImhDigitsOnly);
    // Return walks through the address: Address 1, Address 2, City, then the state menu. A pick
    // there leads to Zip, where Return gives up the focus.
    m_edits[0]->setKeyHook([this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        m_address2Focus->requestFocus();
        return true;
    });
    m_edits[1]->setKeyHook([this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        m_cityFocus->requestFocus();
        return true;
    });
    m_edits[2]->setKeyHook([this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        toggleStateMenu();
        return true;
    });
    m_edits[3]->setKeyHook([this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        m_zipFocus->unfocus();
        return true;
    });

    m_stateFocus = new FocusHandle(this);
    m_stateFocus->setObjectName(QStringLiteral("AddressInput/State"));
    m_stateBox->setFocusPolicy(Qt::TabFocus); // a click is a tap that decides itself
    m_stateFocus->attach(m_stateBox);
    connect(m_stateFocus, &FocusHandle::focusChanged, this, [this](bool f) { onStateFocusChange(f); });
    m_stateFilterFocus = new FocusHandle(this);
    m_stateFilterFocus->setObjectName(QStringLiteral("AddressInput/StateFilter"));

    if (m_in.controller)
        m_in.controller->m_input = this;
    m_routeClose = new CloseOverlayOnRouteCovered(
        this, [this] { return stateMenuOpen() || suggestionsOpen(); }, [this] { closeOverlays(); });
    // Must exist before the relayout below, which reads the factor for each rectangle.
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    setMouseTracking(true);
    relayout();
    rebuild();
}

AddressInput::~AddressInput()
{
    // The parts go before their handles; their last focus reports must not reach a half-destroyed input.
    for (FocusHandle* h : {m_address1Focus, m_address2Focus, m_cityFocus, m_zipFocus, m_stateFocus, m_stateFilterFocus})
        h->disconnect(this);
    // Cleared only while it still points here, since another input built with the same controller
    // may have taken it over.
    if (m_in.controller && m_in.controller->m_input == this)
        m_in.controller->m_input = nullptr;
    // The overlays hold callbacks that capture this input, so they must not outlive it. Deleting a
    // null pointer does nothing.
    delete m_stateMenu.data();
    delete m_suggestions.data();
}

QSize AddressInput::sizeHint() const
{
    return {m_scale->px(m_in.width.value_or(kDefaultWidth)), m_scale->px(kCardHeight)};
}

KitLineEdit* AddressInput::field(AddressInputField f) const
{
    const int i = indexOf(f);
    return i < 0 ? nullptr : m_edits[i];
}

QWidget* AddressInput::stateField() const
{
    return m_stateBox;
}

QWidget* AddressInput::stateMenuContent() const
{
    // Null while no menu is open, which callers use as a test.
    return m_stateMenu ? m_stateMenu->content() : nullptr;
}

QWidget* AddressInput::suggestionPanel() const
{
    return m_suggestions ? m_suggestions->content() : nullptr;
}

FocusHandle* AddressInput::handleFor(AddressInputField f) const
{
    switch (f) {
    case AddressInputField::Line1: return m_address1Focus;
    case AddressInputField::Line2: return m_address2Focus;
    case AddressInputField::City: return m_cityFocus;
    case AddressInputField::State: return m_stateFocus;
    case AddressInputField::Zip: return m_zipFocus;
    }
    return m_address1Focus;
}

// Gives a cell's rectangle for both the preview texts and the real fields, so a text stays in its
// place when the card expands.
QRect AddressInput::previewCellRect(AddressInputField f) const
{
    const double w = m_in.width.value_or(kDefaultWidth);
    const double inner = w - 2 * kPad;
    // City takes what the fixed cells leave over. At width 560 the inner width is 544 and City
    // gets 544 - 77 - 104 - 8 = 355. It spans 8 to 363, State 367 to 444 and Zip 448 to 552, which
    // leaves the pad of 8 at the right.
    const double cityW = inner - kStateWidth - kZipWidth - 2 * kGap;
    QRectF r;
    switch (f) {
    case AddressInputField::Line1: r = {kPad, kRowTops[0], inner, kCellHeight}; break;
    case AddressInputField::Line2: r = {kPad, kRowTops[1], inner, kCellHeight}; break;
    case AddressInputField::City: r = {kPad, kRowTops[2], cityW, kCellHeight}; break;
    case AddressInputField::State: r = {kPad + cityW + kGap, kRowTops[2], kStateWidth, kCellHeight}; break;
    case AddressInputField::Zip:
        r = {kPad + cityW + kGap + kStateWidth + kGap, kRowTops[2], kZipWidth, kCellHeight};
        break;
    }
    const double f0 = m_scale->factor();
    // Scaled and rounded once at the end, so rounding errors do not add up from cell to cell.
    return QRectF(r.x() * f0, r.y() * f0, r.width() * f0, r.height() * f0).toRect();
}

void AddressInput::relayout()
{
    // Comes first because the overlays placed below depend on where the card and its cells end up.
    setFixedSize(sizeHint());
    const AddressInputField order[4] = {AddressInputField::Line1, AddressInputField::Line2, AddressInputField::City,
                                        AddressInputField::Zip};
    for (int i = 0; i < 4; ++i) {
        m_boxes[i]->setGeometry(previewCellRect(order[i]));
        m_edits[i]->setGeometry(m_boxes[i]->rect().adjusted(m_scale->px(kTextInset), 0, -m_scale->px(kTextInset), 0));
    }
    m_stateBox->setGeometry(previewCellRect(AddressInputField::State));
    placeStateMenu();
    placeSuggestions();
    update();
}

void AddressInput::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeStateMenu();
    placeSuggestions();
}

bool AddressInput::anyTextFieldFocused() const
{
    return m_address1Focus->hasFocus() || m_address2Focus->hasFocus() || m_cityFocus->hasFocus()
        || m_zipFocus->hasFocus();
}

bool AddressInput::hasAnyValue() const
{
    // An absent state code and an empty one both count as no value.
    return !m_address1->text().isEmpty() || !m_address2->text().isEmpty() || !m_city->text().isEmpty()
        || !m_zip->text().isEmpty() || !m_stateCode.value_or(QString()).isEmpty();
}

// Despite its name this is more than a focus test: it tells whether the card is expanded, and an
// error or the open state menu takes part as well. The rule itself is in addressInputExpanded.
bool AddressInput::computeFocussed() const
{
    AddressExpansionInputs in;
    in.locked = m_in.locked;
    in.userActivated = m_userActivated;
    in.hasError = m_in.hasError;
    in.anyFieldError = m_in.zipError || m_in.stateError || m_in.line1Error || m_in.cityError;
    in.textFieldFocused = anyTextFieldFocused();
    in.stateFocused = m_stateFocus->hasFocus();
    in.stateMenuOpen = stateMenuOpen();
    return addressInputExpanded(in);
}

AddressInput::View AddressInput::view() const
{
    if (computeFocussed())
        return View::Expanded;
    // A collapsed card with at least one filled part shows the preview, otherwise the label.
    return hasAnyValue() ? View::Preview : View::Empty;
}

bool AddressInput::isExpanded() const
{
    return view() == View::Expanded;
}

AddressInputValue AddressInput::currentValue() const
{
    return {m_address1->text(), m_address2->text(), m_city->text(), m_stateCode, m_zip->text()};
}

// Reports a change of the expanded state at once, and once per change. It shares m_emittedFocused
// with maybeCollapse, so a change reported by one is not repeated by the other. Unlike
// maybeCollapse it does not call onBlur.
void AddressInput::tellOwner()
{
    const bool focussed = computeFocussed();
    if (focussed == m_emittedFocused)
        return;
    m_emittedFocused = focussed;
    if (m_in.onFocusChanged)
        m_in.onFocusChanged(focussed);
}

// Brings the children in line with the current inputs and view. Call it after changing
// m_userActivated, the state code or the inputs, since none of these updates a widget by itself.
void AddressInput::rebuild()
{
    const bool expanded = isExpanded();
    if (!expanded) {
        // Hiding a focused child would hand the focus to the next widget in the window.
        QWidget* fw = QApplication::focusWidget();
        if (fw && fw != this && isAncestorOf(fw))
            fw->clearFocus();
    }
    const bool inter = interactive();
    for (int i = 0; i < 4; ++i) {
        m_boxes[i]->setVisible(expanded);
        m_edits[i]->setReadOnly(!m_in.enabled);
        m_edits[i]->setFocusPolicy(m_in.enabled ? Qt::StrongFocus : Qt::NoFocus);
        m_boxes[i]->setCursor(m_in.enabled ? Qt::IBeamCursor : Qt::ForbiddenCursor);
        m_edits[i]->setCursor(m_in.enabled ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    }
    // Address 2 has no error of its own. Zip turns red for a state error too.
    const bool red[4] = {m_in.line1Error.has_value(), false, m_in.cityError.has_value(),
                         m_in.zipError.has_value() || m_in.stateError.has_value()};
    for (int i = 0; i < 4; ++i) {
        m_boxes[i]->setRed(red[i]);
        TextStyle text = addressValueTextStyle();
        m_edits[i]->setTextStyle(text);
        m_edits[i]->setPlaceholder(QString::fromLatin1(kFieldSpecs[i].hint).toUpper(),
                                   placeholderStyle(red[i] ? std::optional<QColor>(Qt::white) : std::nullopt,
                                                    kFieldSpecs[i].hintWeight));
    }
    // The tooltip follows the zip error alone, so a Zip box that is red for a state error brings
    // no text of its own.
    m_zipTooltip->setMessage(m_in.zipError);
    m_stateBox->setVisible(expanded);
    m_stateFocus->setCanRequestFocus(m_in.enabled);
    m_stateBox->setCursor(m_in.enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    m_stateBox->update();

    // The collapsed card takes part in the traversal only while interactive.
    // Keyboard only: a click is a tap, handled by mousePressEvent.
    setFocusPolicy(!expanded && inter ? Qt::TabFocus : Qt::NoFocus);
    setCursor(inter ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    // The expanded card drops the cursor set just above, since its fields carry their own.
    if (expanded)
        unsetCursor();
    if (!expanded)
        setAccessibleDescription(hasAnyValue() ? addressPreviewAccessibleValue(currentValue()) : m_in.label);

    // Keeps an open list menu on the current code. The cast gives null for the grid menu or when
    // no menu is open.
    if (auto* menu = qobject_cast<StateSelectionMenu*>(stateMenuContent())) {
        StateSelectionMenuInputs in = menu->inputs();
        in.value = m_stateCode.value_or(QString());
        menu->setInputs(in);
    }
    update();
}

void AddressInput::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF card = rect();
    const double r = 12 * f;
    QPainterPath path;
    path.addRoundedRect(card, r, r);
    p.fillPath(path, kFill);
    const View v = view();
    // The fields are child widgets that paint themselves, so an expanded card needs only its
    // shadow and the error outline.
    if (v == View::Expanded) {
        paintInnerShadow(p, card, InnerShadowSpec{QPointF(5, 5), 8, -2, Qt::black, 12}.scaled(f));
        if (m_in.hasError) {
            p.setPen(QPen(kErrorRed, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        }
        return;
    }
    if (v == View::Empty) {
        const TextStyle st = placeholderStyle();
        p.setFont(m_scale->font(st));
        p.setPen(st.color);
        const QRectF box = card.adjusted(24 * f, 0, -24 * f, 0);
        p.setClipRect(box);
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, m_in.label.toUpper());
        return;
    }
    const TextStyle st = addressValueTextStyle();
    p.setFont(m_scale->font(st));
    p.setPen(st.color);
    const std::pair<AddressInputField, QString> cells[] = {
        {AddressInputField::Line1, m_address1->text()}, {AddressInputField::Line2, m_address2->text()},
        {AddressInputField::City, m_city->text()},      {AddressInputField::State, m_stateCode.value_or(QString())},
        {AddressInputField::Zip, m_zip->text()}};
    for (const auto& [which, text] : cells) {
        // The left inset matches that of the line edits. On the right 4 units are enough, and a
        // longer text ends in an ellipsis.
        const QRect box = previewCellRect(which).adjusted(m_scale->px(kTextInset), 0, -m_scale->px(4), 0);
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
    }
}

void AddressInput::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void AddressInput::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // An input that is not interactive still accepts the press, so nothing behind it reacts.
    if (!interactive())
        return;
    const View v = view();
    if (v == View::Empty) {
        // Tap on the empty card.
        activateFocusOn(!m_address1->text().isEmpty() && m_city->text().isEmpty() ? m_cityFocus : m_address1Focus);
        return;
    }
    // In an expanded card this press fell between the fields, and it changes nothing.
    if (v != View::Preview)
        return;
    for (AddressInputField f : {AddressInputField::Line1, AddressInputField::Line2, AddressInputField::City,
                                AddressInputField::State, AddressInputField::Zip}) {
        // A press in the gaps between cells matches none of the five and opens nothing.
        if (!previewCellRect(f).contains(event->position().toPoint()))
            continue;
        if (f == AddressInputField::State) {
            // State takes a path of its own, as the press should open the menu as well. The State
            // field is shown now and the menu, which is anchored to it, opens a frame later. By
            // then the input may be gone, hidden or already have a menu, hence the checks.
            m_userActivated = true;
            rebuild();
            tellOwner();
            QPointer<AddressInput> self(this);
            runAfterFrame(this, [self] {
                if (self && self->isVisible() && !self->stateMenuOpen())
                    self->openStateMenu();
            });
        } else {
            activateFocusOn(handleFor(f));
        }
        return;
    }
}

void AddressInput::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Handles keyboard entry into the collapsed card. Mouse focus is left out because
    // mousePressEvent picks the field from the position of the press.
    if (event->reason() == Qt::MouseFocusReason || isExpanded() || !isVisible() || !interactive())
        return;
    // Going backward enters at the last field, Zip, and otherwise at Address 1. Without the
    // callback the entry counts as forward.
    const bool backward = m_in.enteredBackward && m_in.enteredBackward();
    activateFocusOn(backward ? m_zipFocus : m_address1Focus);
}

// Expands the card and then focuses the given field. The order matters: the flag is set before
// rebuild, which shows the fields, and the owner is told before the focus moves. The request waits
// a frame so that it reaches a field that is already on show.
void AddressInput::activateFocusOn(FocusHandle* handle)
{
    if (!m_userActivated) {
        m_userActivated = true;
        rebuild();
    }
    tellOwner();
    // Guarded pointers, because the input or the handle may be deleted before the frame ends.
    QPointer<AddressInput> self(this);
    QPointer<FocusHandle> target(handle);
    runAfterFrame(this, [self, target] {
        if (self && self->isVisible() && target)
            target->requestFocus();
    });
}

// Runs for a gain and for a loss of focus. Moving from Address 1 to City gives both, and between
// them no field has the focus. The collapse check therefore waits a frame and sees the final
// state, while the suggestions follow at once.
void AddressInput::onTextFocusChange()
{
    openAutocompleteFor();
    QPointer<AddressInput> self(this);
    runAfterFrame(this, [self] {
        if (self)
            self->maybeCollapse();
    });
}

void AddressInput::maybeCollapse()
{
    // Drops the user's activation once no text field has the focus and the menu is closed. Focus
    // on the State field does not keep the activation, but computeFocussed still counts it below.
    if (!anyTextFieldFocused() && !stateMenuOpen() && m_userActivated)
        m_userActivated = false;
    const bool focussed = computeFocussed();
    // Reports a change just once. On collapse onFocusChanged(false) comes first and onBlur second;
    // an expansion brings no onBlur.
    if (focussed != m_emittedFocused) {
        m_emittedFocused = focussed;
        if (m_in.onFocusChanged)
            m_in.onFocusChanged(focussed);
        if (!focussed && m_in.onBlur)
            m_in.onBlur();
    }
    // Runs even when nothing was reported, since the flag or an error may have changed what the
    // children show.
    rebuild();
}

void AddressInput::emitValue()
{
    if (m_in.onChanged)
        m_in.onChanged(currentValue());
}

void AddressInput::setInputs(AddressInputInputs inputs)
{
    // The old inputs are kept so that each step below runs only for what really changed.
    AddressInputInputs previous = std::move(m_in);
    m_in = std::move(inputs);
    m_in.controller = previous.controller; // a controller given only later is not attached
    setAccessibleName(m_in.semanticsLabel);
    if (m_in.width != previous.width)
        relayout();
    // A lock can collapse or expand the card, so the owner hears of it before this call returns.
    if (m_in.locked != previous.locked)
        tellOwner();
    if (m_in.hasError != previous.hasError || m_in.line1Error != previous.line1Error
        || m_in.cityError != previous.cityError || m_in.stateError != previous.stateError
        || m_in.zipError != previous.zipError) {
        // Errors take part in the expanded state too. Their effect is checked a frame later, when
        // focus changes made along with them have settled.
        QPointer<AddressInput> self(this);
        runAfterFrame(this, [self] {
            if (self)
                self->maybeCollapse();
        });
    }
    const std::pair<FocusHandle*, std::pair<TextController*, QString>> texts[] = {
        {m_address1Focus, {m_address1, m_in.value.address1}},
        {m_address2Focus, {m_address2, m_in.value.address2}},
        {m_cityFocus, {m_city, m_in.value.city}},
        {m_zipFocus, {m_zip, m_in.value.zip}}};
    for (const auto& [handle, pair] : texts) {
        const auto& [controller, text] = pair;
        // A field with the focus keeps what the user is typing, even if the owner sends an older
        // value back. An equal text is not set again.
        if (!handle->hasFocus() && controller->text() != text)
            controller->setText(text);
    }
    // While the menu is open the local code wins. The owner's code is taken over by a later call,
    // once the menu is closed.
    if (!stateMenuOpen() && m_in.value.state != m_stateCode)
        m_stateCode = m_in.value.state;
    rebuild();
}

// ---- State menu ----

void AddressInput::onStateFocusChange(bool focused)
{
    // The flag is set for a frame when the menu closes. Without it, focus coming back to the State
    // field at that moment would open the menu again.
    if (!focused || !isVisible() || !m_stateFocus->hasFocus() || m_suppressStateReopen)
        return;
    if (!m_userActivated) {
        m_userActivated = true;
        rebuild();
    }
    if (!stateMenuOpen())
        openStateMenu();
}

// Gives the sideways shift of the menu relative to the State field, in unscaled units. Window
// positions are divided by the factor first, so callers must multiply the result before using it
// in pixels. A hidden field gives 0.
double AddressInput::stateMenuHorizontalShift() const
{
    QWidget* win = window();
    if (!m_stateBox->isVisible() || !win)
        return 0;
    const double f = m_scale->factor();
    const double x = m_stateBox->mapTo(win, QPoint(0, 0)).x() / f;
    const double w = win->width() / f;
    if (m_in.useStateGrid)
        return stateGridMenuShift(x, w);
    // The list menu is also told where the card ends on the right; the grid needs just the field
    // and the window width.
    const double cardRight = (mapTo(win, QPoint(0, 0)).x() + width()) / f;
    return stateListMenuShift(x, w, isVisible() ? std::optional<double>(cardRight) : std::nullopt);
}

// Opens one of two menus, a list or a grid with a filter field, in an overlay anchored to the
// State field. It does nothing if a menu is open, so callers need not check first.
void AddressInput::openStateMenu()
{
    if (stateMenuOpen() || !window())
        return;
    // Each opening starts with an empty filter, so a text from last time does not narrow the grid.
    m_stateFilter->clear();
    QWidget* content = nullptr;
    const double shift = stateMenuHorizontalShift();
    if (!m_in.useStateGrid) {
        StateSelectionMenuInputs in;
        in.states = m_in.stateCodes;
        in.value = m_stateCode.value_or(QString());
        in.mode = StateSelectionMode::Single;
        in.onSelected = [this](const QString& c) { pickState(c); };
        in.onDismiss = [this] { closeStateMenu(); };
        in.fieldWidth = kStateWidth;
        // The shift with its sign turned. If the menu moves 20 to the left, the shift is -20 and
        // the field lies 20 to the right of the menu's origin.
        in.inputLeft = -shift;
        in.opensAbove = false;
        in.hintText = QStringLiteral("STATE");
        in.onTab = [this](bool forward) {
            closeStateMenu();
            (forward ? m_zipFocus : m_cityFocus)->requestFocus();
        };
        content = new StateSelectionMenu(in);
    } else {
        auto* layer = new GridMenuLayer([this] { closeStateMenu(); });
        StateOpenTriggerInputs t;
        t.width = kStateWidth;
        t.controller = m_stateFilter;
        t.focusNode = m_stateFilterFocus;
        // Placing the menu also hands the current filter text to the grid, so this one call
        // updates both.
        t.onChanged = [this](const QString&) { placeStateMenu(); };
        t.onClose = [this] { closeStateMenu(); };
        layer->trigger = new CreatePoStateOpenTrigger(t, layer);
        StatePickerGridInputs g;
        g.value = m_stateFilter->text();
        g.onSelected = [this](const QString& c) { pickState(c); };
        g.states = m_in.stateCodes;
        layer->grid = new CreatePoStatePickerGrid(g, layer);
        content = layer;
    }
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { closeStateMenu(); };
    m_stateMenu = new OverlayEntry(m_stateBox, content, options);
    // The menu follows the State field wherever it moves in the window.
    connect(m_stateMenu, &OverlayEntry::anchorMoved, this, &AddressInput::placeStateMenu);
    placeStateMenu();
    if (auto* menu = qobject_cast<StateSelectionMenu*>(content))
        menu->setBackdrop(frostedBackdropFor(menu, 11 * m_scale->factor())); // blur 22
    // The filter field gets the focus a frame later, if the grid is still open by then.
    if (m_in.useStateGrid) {
        QPointer<AddressInput> self(this);
        runAfterFrame(this, [self] {
            if (self && self->isVisible() && self->stateMenuOpen())
                self->m_stateFilterFocus->requestFocus();
        });
    }
    // The open menu is part of the expanded state, so the children are brought up to date once it
    // exists.
    rebuild();
}

void AddressInput::placeStateMenu()
{
    if (!m_stateMenu)
        return;
    QWidget* content = m_stateMenu->content();
    if (!content)
        return;
    // The menu hides together with its anchor when the card collapses or its page is hidden.
    content->setVisible(m_stateBox->isVisible());
    const double f = m_scale->factor();
    const QRect field = m_stateMenu->anchorRect();
    const double shift = stateMenuHorizontalShift();
    if (auto* menu = qobject_cast<StateSelectionMenu*>(content)) {
        StateSelectionMenuInputs in = menu->inputs();
        // New inputs are set only if the shift changed, since this function also runs for each
        // move of the anchor.
        if (in.inputLeft != -shift) {
            in.inputLeft = -shift;
            menu->setInputs(in);
        }
        const QPoint topLeft(field.left() + qRound((shift + menu->originOffset()) * f), field.top());
        m_stateMenu->setContentGeometry(QRect(topLeft, menu->size()));
        return;
    }
    // Only two kinds of content are created in openStateMenu, and the list returned above, so this
    // is the grid layer.
    auto* layer = static_cast<GridMenuLayer*>(content);
    StatePickerGridInputs g;
    g.value = m_stateFilter->text();
    g.onSelected = [this](const QString& c) { pickState(c); };
    g.states = m_in.stateCodes;
    layer->grid->setInputs(g);
    // All edges here are unscaled and relative to the State field's top left corner. The layer is
    // the smallest rectangle that holds both pieces: the trigger, at (0, -6) and 34 high, and the
    // grid, at (gridLeft, -67).
    const double gridLeft = shift - kStatePickerGridLeftOffset;
    const double left = std::min(0.0, gridLeft);
    const double top = -67;
    const double right = std::max(kStateWidth, gridLeft + kStatePickerGridWidth);
    const double bottom = std::max(-6.0 + 34, top + kStatePickerGridHeight);
    // Turns field coordinates into layer coordinates. With gridLeft -100 at factor 1 the layer
    // starts at (-100, -67), so the trigger goes to x 100 and y -6 + 67 = 61, while the grid sits
    // at (0, 0).
    layer->trigger->move(qRound((0 - left) * f), qRound((-6 - top) * f));
    layer->grid->move(qRound((gridLeft - left) * f), 0);
    // The size is rounded up so that the layer does not cut off the pieces at a fractional scale.
    m_stateMenu->setContentGeometry(QRect(QPoint(field.left() + qRound(left * f), field.top() + qRound(top * f)),
                                          QSize(qCeil((right - left) * f), qCeil((bottom - top) * f))));
    // Only the two pieces take clicks; the rest of the layer belongs to the barrier below.
    layer->setMask(QRegion(layer->trigger->geometry()) + QRegion(layer->grid->geometry()));
}

// Clears the focus if it is inside a layer about to be deleted, so that Qt does not pass it to
// some other widget. Focus elsewhere is left alone, and a null layer is accepted.
void AddressInput::releaseFocusInside(QWidget* layer)
{
    QWidget* fw = QApplication::focusWidget();
    if (layer && fw && (fw == layer || layer->isAncestorOf(fw)))
        fw->clearFocus();
}

void AddressInput::closeStateMenu(bool deferredCollapse)
{
    if (!m_stateMenu)
        return;
    // Set before the focus is released and the menu deleted, because either can send focus to the
    // State field. The call queued below lifts it a frame later.
    m_suppressStateReopen = true;
    QPointer<AddressInput> self(this);
    runAfterFrame(this, [self] {
        if (self)
            self->m_suppressStateReopen = false;
    });
    releaseFocusInside(m_stateMenu->content());
    delete m_stateMenu.data();
    // Comes after the deletion, so that the closed menu no longer counts as open when the view is
    // worked out.
    rebuild();
    if (deferredCollapse)
        runAfterFrame(this, [self] {
            if (self)
                self->maybeCollapse();
        });
}

void AddressInput::toggleStateMenu()
{
    if (stateMenuOpen())
        closeStateMenu();
    else
        openStateMenu();
}

void AddressInput::pickState(const QString& code)
{
    // Stored before closeStateMenu deletes the menu that made this call.
    m_stateCode = code;
    rebuild();
    // The menu is still open at this point, so if the owner answers with setInputs, an older state
    // code in it does not replace the pick.
    emitValue();
    // The caret goes to Zip before the collapse check of the close runs, so that
    // a pick never reads as leaving the input.
    QPointer<AddressInput> self(this);
    runAfterFrame(this, [self] {
        if (self && self->isVisible())
            self->m_zipFocus->requestFocus();
    });
    closeStateMenu();
}

// ---- Saved-address suggestions ----

KitLineEdit* AddressInput::servedEditor() const
{
    const int i = m_served ? int(*m_served) : 0;
    return m_edits[i];
}

// Follows the focus: Address 1, Address 2 and City each get suggestions for their own text. Zip,
// State or no focus at all closes the panel.
void AddressInput::openAutocompleteFor()
{
    std::optional<AddressAutocompleteField> field;
    if (m_address1Focus->hasFocus())
        field = AddressAutocompleteField::Address1;
    else if (m_address2Focus->hasFocus())
        field = AddressAutocompleteField::Address2;
    else if (m_cityFocus->hasFocus())
        field = AddressAutocompleteField::City;
    if (!field) {
        closeAutocomplete();
        return;
    }
    if (m_in.savedAddresses.empty())
        return;
    // Set before the refresh, which matches against the text of the served field.
    m_served = field;
    refreshAutocomplete();
}

void AddressInput::refreshAutocomplete()
{
    std::vector<AddressSavedOption> matches;
    if (m_served && !m_in.savedAddresses.empty())
        matches = matchingSavedAddresses(m_in.savedAddresses, servedEditor()->text());
    // Removes the panel but keeps m_served, so that further typing in the same field can bring the
    // suggestions back.
    if (matches.empty()) {
        delete m_suggestions.data();
        return;
    }
    auto pick = [this](const AddressSavedOption& o) { selectSavedAddress(o); };
    if (!m_suggestions) {
        auto* panel = new SavedAddressSuggestionPanel({}, m_scale->factor());
        panel->setRows(matches, kSuggestionWidth, pick);
        OverlayEntryOptions options;
        options.barrier = true;
        options.onBarrierTap = [this] { closeAutocomplete(); };
        // The overlay is anchored to the Address 1 box whichever field is served; placeSuggestions
        // moves the panel below the right box. One overlay can thus stay in use while the focus
        // moves between fields.
        m_suggestions = new OverlayEntry(m_boxes[0], panel, options);
        connect(m_suggestions, &OverlayEntry::anchorMoved, this, &AddressInput::placeSuggestions);
    } else {
        static_cast<SavedAddressSuggestionPanel*>(m_suggestions->content())->setRows(matches, kSuggestionWidth, pick);
    }
    placeSuggestions();
}

void AddressInput::placeSuggestions()
{
    if (!m_suggestions || !m_suggestions->content())
        return;
    QWidget* box = m_boxes[m_served ? int(*m_served) : 0];
    QWidget* win = m_suggestions->window();
    QWidget* panel = m_suggestions->content();
    // The panel hides with its field, for instance when the card collapses.
    panel->setVisible(box->isVisible());
    const QPoint bottomLeft = box->mapTo(win, QPoint(0, box->height()));
    // Leaves a scaled gap of 4 units below the field, and keeps the size the panel has given
    // itself.
    m_suggestions->setContentGeometry(QRect(bottomLeft + QPoint(0, m_scale->px(4)), panel->size()));
}

// Forgets the served field too. After a press outside, typing on does not reopen the panel; a
// focus change does.
void AddressInput::closeAutocomplete()
{
    delete m_suggestions.data();
    m_served.reset();
}

void AddressInput::selectSavedAddress(const AddressSavedOption& option)
{
    m_address1->setText(option.value.address1);
    m_address2->setText(option.value.address2);
    m_city->setText(option.value.city);
    m_zip->setText(option.value.zip);
    m_stateCode = option.value.state;
    rebuild();
    closeAutocomplete();
    if (m_in.onSavedAddressSelected)
        m_in.onSavedAddressSelected(option);
    // The owner hears of the selection first and of the changed value second, with all five parts
    // of the address already in place.
    emitValue();
}

// Used when another route covers this one. Each overlay is checked by itself, so calling this with
// nothing open has no effect.
void AddressInput::closeOverlays()
{
    if (stateMenuOpen())
        closeStateMenu();
    if (suggestionsOpen())
        closeAutocomplete();
}

} // namespace ferrolyn
