/*
 * Builds the search-guidance card of the no-match flow and the dimmed layer that shows it over the
 * window. The card's text goes from the field through submit() to a detached coroutine, whose
 * result comes back as a status line and a refreshed button state. The layer joins the ways of
 * closing, namely the gold button, a left press on the barrier and Escape, into one close() that
 * acts once. Everything runs through callbacks: the card knows neither provider container nor
 * order mode, which showZdxNoMatchSearchPopup binds in at the end.
 */
#include "ui/desktop/line_items/product_search/zdx_no_match_search_popup.h"

#include "core/async/async.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/header/zdx_no_match_state.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace no_match_popup_detail {

// Sizes at scale 1; each is multiplied by the current scale before it reaches a widget. The fade
// time is in milliseconds and is not scaled.
constexpr double kCardWidth = 560;
constexpr double kPadding = 28;
constexpr double kFieldHeight = 40;
constexpr int kFadeMs = 200;

const QColor kCard(0xFF17181C);
const QColor kGold(0xFFD4AF37);
const QColor kGreen(0xFF3DDC84);
const QColor kRed(0xFFFF5A5F);
const QColor kMuted(0xB3FFFFFF);

TextStyle style(double size, int weight, const QColor& color = Qt::white)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    return s;
}

// A label that takes its font from the scale of the card it lives in.
class ScaledLabel : public QLabel {
public:
    // The constructor applies the style once itself, and the binding calls apply() again later, so
    // the label needs no help from the card's relayout().
    ScaledLabel(const QString& text, TextStyle style, Qt::Alignment align, QWidget* parent)
        : QLabel(text, parent), m_style(std::move(style)), m_scale(new ScaleBinding(this, [this] { apply(); }))
    {
        setAlignment(align);
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        apply();
    }

private:
    void apply()
    {
        setFont(m_scale->font(m_style));
        setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(m_style.color.name(QColor::HexArgb)));
    }
    TextStyle m_style;
    ScaleBinding* m_scale;
};

// A 28 x 28 rounded badge with the number, 12 apart from the content.
QWidget* numberedSection(QWidget* content, const QString& number, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* badge = new ScaledLabel(number, style(14, 700, Qt::black), Qt::AlignCenter, row);
    badge->setFixedSize(28, 28);
    badge->setStyleSheet(QStringLiteral("background: #FFD4AF37; color: black; border-radius: 4px;"));
    layout->addWidget(badge, 0, Qt::AlignTop);
    content->setParent(row);
    // Stretch 1 gives the content all the width the badge leaves. At scale 1 that is 560 - 2 * 28
    // padding - 28 badge - 12 gap = 464, and the labels inside wrap to it.
    layout->addWidget(content, 1);
    return row;
}

// A free coroutine with by-value parameters: container pointer, mode and text live in its own
// frame, so it does not depend on the lambda or the popup that started it. A lambda coroutine
// would reach its captures through the lambda object, which can be gone before the answer arrives.
QCoro::Task<bool> submitThroughMode(QPointer<ProviderContainer> container, PoMode mode, QString text)
{
    // A container that is gone counts as a failed submission, so an open card shows the error
    // text.
    if (!container)
        co_return false;
    co_return co_await container->read(zdxNoMatchActionsProviderFor(mode)).submitProductSuggestion(std::move(text));
}

} // namespace no_match_popup_detail

namespace nmpd = no_match_popup_detail;

// --- buttons -------------------------------------------------------------------

NoMatchSubmitButton::NoMatchSubmitButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    setAccessibleName(QStringLiteral("Submit"));
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    a11y.enabled = [this] { return m_enabled; };
    describeAccessible(this, std::move(a11y));
    setState(false, false);
}

// The one place where the two flags change. Painting, presses, the cursor and the accessible state
// all follow m_enabled; the QWidget itself is never disabled. Busy only switches the label, so the
// caller must also pass enabled = false to block presses.
void NoMatchSubmitButton::setState(bool enabled, bool busy)
{
    m_enabled = enabled;
    m_busy = busy;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QString NoMatchSubmitButton::label() const { return m_busy ? QStringLiteral("...") : QStringLiteral("Submit"); }

QSize NoMatchSubmitButton::sizeHint() const { return {m_scale->px(84), m_scale->px(nmpd::kFieldHeight)}; }

void NoMatchSubmitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget. A button 40 high gives a
    // rect 39 high and a corner radius of 19.5, which makes the ends full half circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The painter opacity multiplies with the alpha of the fill below: disabled, 20 at 0.5 ends up
    // as about 10 of 255, against 38 when enabled. The text is dimmed by it as well.
    p.setOpacity(m_enabled ? 1.0 : 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, m_enabled ? 38 : 20));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(m_scale->font(nmpd::style(14, 600)));
    p.setPen(m_enabled ? Qt::white : QColor(0xFF8A8C93));
    p.drawText(r, Qt::AlignCenter, label());
}

void NoMatchSubmitButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_enabled && m_onTap) {
        // Runs from a local copy, so the function object stays alive even if the tap leads to this
        // widget being deleted. Touch no members after the call.
        auto tap = m_onTap;
        tap();
    }
}

NoMatchGotItButton::NoMatchGotItButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("GOT IT, TRY SEARCH AGAIN"));
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    describeAccessible(this, std::move(a11y));
}

QSize NoMatchGotItButton::sizeHint() const { return {m_scale->px(400), m_scale->px(64)}; }

void NoMatchGotItButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(hasFocus() ? QPen(QColor(0xFF8EC5FF), 1.5) : Qt::NoPen);
    p.setBrush(nmpd::kGold);
    p.drawRoundedRect(r, 12 * f, 12 * f);
    p.setPen(Qt::black);
    p.setFont(m_scale->font(nmpd::style(20, 800, Qt::black)));
    // Two text boxes that meet at one line, the upper text sitting on it and the lower hanging
    // from it. At scale 1 and 64 high the upper box runs from 8.5 to 39.15 (63 * 0.55 - 4 = 30.65
    // high) and the lower one from there to 57.5.
    const QRectF top(r.left(), r.top() + 8 * f, r.width(), r.height() * 0.55 - 4 * f);
    p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("GOT IT"));
    p.setFont(m_scale->font(nmpd::style(12, 600, Qt::black)));
    p.drawText(QRectF(r.left(), top.bottom(), r.width(), r.bottom() - top.bottom() - 6 * f), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("TRY SEARCH AGAIN"));
}

void NoMatchGotItButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onTap) {
        auto tap = m_onTap;
        tap();
    }
}

void NoMatchGotItButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        auto tap = m_onTap;
        tap();
        return;
    }
    // The base class ignores the key, so it travels up the parents. This is how Escape reaches the
    // barrier while this button has the focus.
    QWidget::keyPressEvent(event);
}

// --- card ----------------------------------------------------------------------

ZdxNoMatchSearchPopup::ZdxNoMatchSearchPopup(Submit submitFn, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_submitFn(std::move(submitFn)), m_onClose(std::move(onClose)),
      m_scale(new ScaleBinding(this, [this] { relayout(); }))
{
    setObjectName(QStringLiteral("zdxNoMatchSearchPopup"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Not finding what you're looking for?"));
    using nmpd::ScaledLabel;
    using nmpd::style;
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->addWidget(new ScaledLabel(QStringLiteral("NOT FINDING WHAT YOU'RE LOOKING FOR?"), style(22, 800),
                                      Qt::AlignHCenter, this));
    layout->addWidget(new ScaledLabel(QStringLiteral("No matching search results could be:"), style(14, 500, nmpd::kMuted),
                                      Qt::AlignLeft, this));

    auto* one = new QWidget;
    auto* oneLayout = new QVBoxLayout(one);
    oneLayout->setContentsMargins(0, 0, 0, 0);
    oneLayout->addWidget(new ScaledLabel(QStringLiteral("Keywords typed are not aligning with products."),
                                         style(15, 700), Qt::AlignLeft, one));
    oneLayout->addWidget(new ScaledLabel(QStringLiteral("Keyword searches yield the best results when structured as:"),
                                         style(14, 400, nmpd::kMuted), Qt::AlignLeft, one));
    layout->addWidget(nmpd::numberedSection(one, QStringLiteral("1"), this));
    layout->addWidget(new ScaledLabel(QStringLiteral("Shape + Grade + Dims"), style(24, 800), Qt::AlignHCenter, this));
    // A plain QLabel, because ScaledLabel is fixed to plain text and one colour while this line
    // needs two. It has no scale binding of its own; relayout() finds it by its object name and
    // sets the font.
    auto* sample = new QLabel(this);
    sample->setAlignment(Qt::AlignHCenter);
    sample->setTextFormat(Qt::RichText);
    sample->setText(QStringLiteral("<span style='color:#D4AF37'>sample search: </span>"
                                   "<span style='color:white; font-weight:700'>sheet 3003 12ga</span>"));
    sample->setStyleSheet(QStringLiteral("background: transparent;"));
    sample->setObjectName(QStringLiteral("noMatchSample"));
    layout->addWidget(sample);

    auto* two = new QWidget;
    auto* twoLayout = new QVBoxLayout(two);
    twoLayout->setContentsMargins(0, 0, 0, 0);
    twoLayout->addWidget(new ScaledLabel(QStringLiteral("Product not currently offered in this app."), style(15, 700),
                                         Qt::AlignLeft, two));
    twoLayout->addWidget(new ScaledLabel(QStringLiteral("Suggest which product(s) you think we should add."),
                                         style(14, 400, nmpd::kMuted), Qt::AlignLeft, two));
    auto* fieldRow = new QWidget(two);
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(10);
    auto* fieldLabel = new ScaledLabel(QStringLiteral("PRODUCT SUGGESTION"), style(12, 700, nmpd::kGold), Qt::AlignLeft | Qt::AlignVCenter, fieldRow);
    fieldLabel->setWordWrap(false);
    fieldLayout->addWidget(fieldLabel);
    m_text = new TextController(this);
    m_field = new KitLineEdit(m_text, fieldRow);
    m_field->setObjectName(QStringLiteral("noMatchSuggestionField"));
    m_field->setTextStyle(style(14, 500));
    m_field->setPlaceholder(QStringLiteral("EX: BEAM A992 8\" X 10 LB"), style(14, 400, QColor(0x80FFFFFF)));
    m_field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: rgba(255,255,255,18); border: 1px solid rgba(255,255,255,40); border-radius: 8px; "
        "padding: 0 10px; }"));
    m_field->setAccessibleName(QStringLiteral("PRODUCT SUGGESTION"));
    // An edit after a result takes the old message away. The status has to be reset before
    // syncButton(), which writes the status text into the label.
    m_field->setOnEdited([this](const QString&) {
        if (m_status != SuggestionSubmitStatus::idle) {
            m_status = SuggestionSubmitStatus::idle;
            update();
        }
        syncButton();
    });
    // Enter takes the same path as the button but does not look at the button's state, so submit()
    // has to repeat the checks for blank text and a running submission.
    m_field->setKeyHook([this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            submit();
            return true;
        }
        return false;
    });
    fieldLayout->addWidget(m_field, 1);
    m_submit = new NoMatchSubmitButton([this] { submit(); }, fieldRow);
    fieldLayout->addWidget(m_submit);
    twoLayout->addWidget(fieldRow);
    auto* status = new QLabel(two);
    // The label is not kept in a member: syncButton() looks it up by this name, so the two strings
    // must stay equal.
    status->setObjectName(QStringLiteral("noMatchStatus"));
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    twoLayout->addWidget(status);
    layout->addWidget(nmpd::numberedSection(two, QStringLiteral("2"), this));

    m_gotIt = new NoMatchGotItButton(
        [this] {
            if (m_onClose)
                m_onClose();
        },
        this);
    layout->addSpacing(6);
    layout->addWidget(m_gotIt, 0, Qt::AlignHCenter);
    connect(m_text, &TextController::valueChanged, this, [this] { syncButton(); });
    syncButton();
    // Comes last because relayout() uses the layout, the field and both buttons without null
    // checks.
    relayout();
}

QString ZdxNoMatchSearchPopup::statusText() const
{
    switch (m_status) {
    case SuggestionSubmitStatus::success:
        return QStringLiteral("Suggestion submitted. Thank you!");
    case SuggestionSubmitStatus::error:
        return QStringLiteral("Unable to submit. Please try again.");
    case SuggestionSubmitStatus::idle:
        break;
    }
    return {};
}

// The wrapped labels make the height depend on the width, so the layout is asked for its height at
// exactly the card's fixed width. The layer's place() sizes the card from this value.
QSize ZdxNoMatchSearchPopup::sizeHint() const
{
    const int w = m_scale->px(nmpd::kCardWidth);
    return {w, layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : layout()->sizeHint().height()};
}

// Derives the button and the status line from the text, m_status and m_submitting, so call it
// after changing any of them. Blank input such as three spaces trims to nothing and leaves the
// button disabled. While idle the colour is red, but the text is empty.
void ZdxNoMatchSearchPopup::syncButton()
{
    m_submit->setState(!m_text->text().trimmed().isEmpty() && !m_submitting, m_submitting);
    if (auto* status = findChild<QLabel*>(QStringLiteral("noMatchStatus"))) {
        status->setText(statusText());
        status->setFont(m_scale->font(nmpd::style(13, 500)));
        status->setStyleSheet(QStringLiteral("background: transparent; color: %1;")
                                  .arg((m_status == SuggestionSubmitStatus::success ? nmpd::kGreen : nmpd::kRed)
                                           .name(QColor::HexArgb)));
    }
}

// Applies the scale to the parts that do not scale themselves. The fixed size given to the gold
// button overrides its own size hint: at scale 1 it is 560 * 0.8 = 448 wide, not 400.
void ZdxNoMatchSearchPopup::relayout()
{
    const int pad = m_scale->px(nmpd::kPadding);
    layout()->setContentsMargins(pad, pad, pad, pad);
    static_cast<QVBoxLayout*>(layout())->setSpacing(m_scale->px(14));
    m_field->setFixedHeight(m_scale->px(nmpd::kFieldHeight));
    m_submit->setFixedSize(m_submit->sizeHint());
    m_gotIt->setFixedSize(qRound(m_scale->px(nmpd::kCardWidth) * 0.8), m_scale->px(64));
    if (auto* sample = findChild<QLabel*>(QStringLiteral("noMatchSample")))
        sample->setFont(m_scale->font(nmpd::style(15, 500)));
    setFixedWidth(m_scale->px(nmpd::kCardWidth));
    updateGeometry();
    update();
}

void ZdxNoMatchSearchPopup::submit()
{
    const QString text = m_text->text().trimmed();
    if (text.isEmpty() || m_submitting || !m_submitFn)
        return;
    // The busy flag must be set before runSubmit() is called. A QCoro task starts running at the
    // call, so an answer that is ready at once resets the flag before launchDetached() is even
    // reached; setting it afterwards would leave the card busy for good.
    m_submitting = true;
    m_status = SuggestionSubmitStatus::idle;
    syncButton();
    update();
    launchDetached(QStringLiteral("noMatch.submitSuggestion"), runSubmit(text));
}

// Takes the text by value so that it lives in the coroutine frame across the wait. Members are
// used freely up to the co_await; after it the card may have been deleted, and `self` has to be
// checked first.
QCoro::Task<void> ZdxNoMatchSearchPopup::runSubmit(QString text)
{
    QPointer<ZdxNoMatchSearchPopup> self(this);
    QCoro::Task<bool> pending = m_submitFn(std::move(text));
    bool ok = false;
    try {
        ok = co_await std::move(pending);
    } catch (...) {
        // An exception while waiting is treated like a false answer. Nothing is rethrown, so the
        // code below still runs and ends the busy state.
        ok = false;
    }
    if (!self)
        co_return; // closed meanwhile: the answer is dropped
    m_submitting = false;
    m_status = ok ? SuggestionSubmitStatus::success : SuggestionSubmitStatus::error;
    // Only a success empties the field; after a failure the text stays, so the user can send it
    // again.
    if (ok)
        m_text->clear();
    syncButton();
    update();
}

// Without this the press would pass on to the parent, the barrier, and close the popup.
void ZdxNoMatchSearchPopup::mousePressEvent(QMouseEvent* event) { event->accept(); } // the card absorbs clicks

void ZdxNoMatchSearchPopup::resizeEvent(QResizeEvent*) {}

void ZdxNoMatchSearchPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(0x99D4AF37), 1));
    p.setBrush(nmpd::kCard);
    p.drawRoundedRect(r, 16 * f, 16 * f);
}

// --- layer ---------------------------------------------------------------------

namespace no_match_popup_detail {

// Dims the window; a press outside the card closes the popup.
class Scrim : public QWidget {
public:
    Scrim(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setAccessibleName(QStringLiteral("Not finding what you're looking for?"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Black at alpha 138 of 255, about 54 percent, before the fade's opacity is applied.
        p.fillRect(rect(), QColor(0, 0, 0, 138));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_onTap) {
            auto tap = m_onTap;
            tap();
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Escape arrives here from a focused child that left the key unaccepted, since unhandled
        // keys go up the parent chain.
        if (event->key() == Qt::Key_Escape && m_onTap) {
            auto tap = m_onTap;
            tap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace no_match_popup_detail

// As a child of `context` the layer goes away with it at the latest. The order below matters:
// scale source, card, overlay entry, invisible effect, placing, and only then showing and fading.
ZdxNoMatchPopupLayer::ZdxNoMatchPopupLayer(QWidget* context, ZdxNoMatchSearchPopup::Submit submit,
                                           std::function<void()> onClosed)
    : QObject(context), m_onClosed(std::move(onClosed))
{
    auto* scrim = new nmpd::Scrim([this] { close(); });
    m_scrim = scrim;
    // Set before the card is built, because the card's constructor already measures with the
    // scale.
    UiScale::setScaleSource(m_scrim, context);
    m_popup = new ZdxNoMatchSearchPopup(std::move(submit), [this] { close(); }, m_scrim);
    m_entry = new OverlayEntry(context, m_scrim);
    connect(m_entry, &OverlayEntry::anchorMoved, this, [this] { place(); });
    auto* effect = new QGraphicsOpacityEffect(m_scrim);
    // Starts fully transparent before show(), otherwise the first frame could flash at full
    // strength. The animation then runs linearly, so opacity is 0.5 after 100 of the 200 ms.
    effect->setOpacity(0);
    m_scrim->setGraphicsEffect(effect);
    m_fade.setDuration(nmpd::kFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(m_scrim->graphicsEffect()))
            e->setOpacity(v.toDouble());
    });
    // Removing the effect also deletes it. Left in place, it would send every later repaint, even
    // of a blinking cursor, through an offscreen image.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] { m_scrim->setGraphicsEffect(nullptr); });
    place();
    m_scrim->show();
    m_scrim->raise();
    m_fade.start();
    m_popup->suggestionField()->setFocus(Qt::PopupFocusReason);
}

ZdxNoMatchPopupLayer::~ZdxNoMatchPopupLayer()
{
    // Stopped first, so no animation step reaches the barrier while the overlay is being torn
    // down. The entry may already be gone; its QPointer is then null and the delete does nothing.
    m_fade.stop();
    delete m_entry.data();
}

QWidget* ZdxNoMatchPopupLayer::barrier() const { return m_scrim; }

// Runs once before the first show and again whenever the anchor moves. The barrier covers the
// window and the card is centred: a window 1280 wide with a card 560 wide gives x = 360. A window
// narrower than the card gives a negative x, 500 wide for instance -30, so both sides are cut
// equally.
void ZdxNoMatchPopupLayer::place()
{
    if (!m_entry || !m_scrim)
        return;
    QWidget* window = m_entry->window();
    if (!window)
        return;
    m_entry->setContentGeometry(window->rect());
    const QSize size = m_popup->sizeHint();
    m_popup->setGeometry(QRect(QPoint((window->width() - size.width()) / 2, (window->height() - size.height()) / 2), size));
}

// Is called from within press and key handlers of the barrier and the gold button. It therefore
// only hides the barrier at once and leaves deletion to the event loop; deleting here would
// destroy a widget whose handler is still running.
void ZdxNoMatchPopupLayer::close()
{
    if (m_closed)
        return;
    // Set before anything else, so a close() made from inside the callback returns at once.
    m_closed = true;
    if (m_scrim)
        m_scrim->hide();
    // Moved into a local and called as the last step, so the callback no longer depends on this
    // object's members.
    auto closed = std::move(m_onClosed);
    deleteLater();
    if (closed)
        closed();
}

// Binds the card to one mode's actions. The returned layer is deleted soon after it closes, so a
// caller that keeps the pointer should hold it in a QPointer.
ZdxNoMatchPopupLayer* showZdxNoMatchSearchPopup(QWidget* context, ProviderContainer& container, PoMode mode)
{
    // Both callbacks may run long after this function has returned, so they check this guarded
    // pointer instead of holding the reference. If the container is gone, closing simply skips the
    // dismissal.
    QPointer<ProviderContainer> owner(&container);
    auto submit = [owner, mode](QString text) { return nmpd::submitThroughMode(owner, mode, std::move(text)); };
    return new ZdxNoMatchPopupLayer(context, std::move(submit), [owner, mode] {
        if (owner)
            owner->read(zdxNoMatchActionsProviderFor(mode)).dismissZdxNoMatchPopup();
    });
}

} // namespace ferrolyn
