/*
 * Frames an admin page with a navigation column on its left and fills in placeholder pages for
 * admin routes that have no screen. The column keeps its filter text, collapsed state, revealed
 * routes and scroll offset in providers, not in its widgets, so they carry over when another shell
 * is built. Input only changes a provider; the provider's change signal then rebuilds the list or
 * resizes the column. Tiles paint themselves and hand their route to the navigate function that
 * was passed down through the shell.
 */
#include "ui/desktop/admin/frame/admin_shell.h"

#include "core/config/runtime_client.h"
#include "core/router/route_table.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_navigation.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/users/impersonate_screen.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ferrolyn {

namespace admin_shell_detail {

// Lengths are in base units and go through the scale binding before use; just the animation time
// is used as it stands.
constexpr double kExpandedWidth = 240;
constexpr double kCollapsedWidth = 40;
constexpr int kAnimationMs = 150;
constexpr double kSearchHeight = 34;
constexpr double kToggleSize = 28;
constexpr double kTileHeight = 34;
constexpr double kPad = 8;

const AppTokens& tokens() { return AppTokens::dark(); }

QColor navBackground() { return QColor(0xFF16171C); }

// X11 keycode and Windows set-1 scan code of the key that carries "." on a US layout.
constexpr quint32 kXcbPeriodKeycode = 60;
constexpr quint32 kWindowsPeriodScanCode = 0x34;

// An empty string means that paintIcon draws the shape itself or shows a plain ring. A new drawn
// icon therefore needs a branch there as well, or nothing appears.
QString glyphFor(AdminNavIcon icon)
{
    switch (icon) {
    case AdminNavIcon::personAdd: return QStringLiteral("\u2295");
    case AdminNavIcon::group: return QStringLiteral("\u2637");
    case AdminNavIcon::hourglass: return QString(); // drawn
    case AdminNavIcon::apartment: return QStringLiteral("\u25A6");
    case AdminNavIcon::markEmailRead: return QStringLiteral("\u2709");
    case AdminNavIcon::groups: return QStringLiteral("\u2687");
    case AdminNavIcon::percent: return QStringLiteral("%");
    case AdminNavIcon::cancel: return QStringLiteral("\u2297");
    case AdminNavIcon::eventBusy: return QStringLiteral("\u22A0");
    case AdminNavIcon::listAlt: return QStringLiteral("\u2630");
    case AdminNavIcon::factCheck: return QStringLiteral("\u2611");
    case AdminNavIcon::trendingUp: return QStringLiteral("\u2197");
    case AdminNavIcon::autorenew: return QStringLiteral("\u27F3");
    case AdminNavIcon::verified: return QStringLiteral("\u2714");
    case AdminNavIcon::inventory: return QStringLiteral("\u25A4");
    case AdminNavIcon::settingsBackupRestore: return QStringLiteral("\u21BA");
    case AdminNavIcon::receiptLong: return QStringLiteral("\u2261");
    case AdminNavIcon::taskAlt: return QStringLiteral("\u2713");
    case AdminNavIcon::email: return QStringLiteral("\u2709");
    case AdminNavIcon::drafts: return QStringLiteral("\u270E");
    case AdminNavIcon::campaign: return QStringLiteral("\u25C1");
    case AdminNavIcon::publicGlobe: return QStringLiteral("\u25CD");
    case AdminNavIcon::tune: return QString(); // drawn
    case AdminNavIcon::block: return QStringLiteral("\u2298");
    case AdminNavIcon::article: return QStringLiteral("\u25A5");
    case AdminNavIcon::payments: return QStringLiteral("$");
    case AdminNavIcon::wallet: return QStringLiteral("\u25B0");
    case AdminNavIcon::removeCircle: return QStringLiteral("\u2296");
    case AdminNavIcon::map: return QStringLiteral("\u25EB");
    case AdminNavIcon::swapHoriz: return QStringLiteral("\u21C4");
    case AdminNavIcon::image: return QStringLiteral("\u25A8");
    case AdminNavIcon::videoLibrary: return QStringLiteral("\u25B6");
    case AdminNavIcon::sell: return QStringLiteral("\u25C8");
    case AdminNavIcon::chat: return QStringLiteral("\u275D");
    case AdminNavIcon::smartDisplay: return QStringLiteral("\u25B7");
    case AdminNavIcon::localShipping: return QStringLiteral("\u25AD");
    case AdminNavIcon::settings: return QStringLiteral("\u2699");
    case AdminNavIcon::rule: return QStringLiteral("\u2632");
    case AdminNavIcon::layers: return QStringLiteral("\u25E7");
    case AdminNavIcon::emptyCircle: return QString();
    }
    return QString();
}

// Draws within `box` in the given colour and restores the painter afterwards, so the caller's pen,
// brush and font survive. The stroke is at least one pixel: a factor of 0.5 would give 0.75 and is
// raised to 1.
void paintIcon(QPainter& p, const QRectF& box, AdminNavIcon icon, const QColor& color, double factor)
{
    p.save();
    p.setPen(QPen(color, std::max(1.0, 1.5 * factor)));
    if (icon == AdminNavIcon::emptyCircle) {
        const double r = box.width() * 0.36;
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.center(), r, r);
    } else if (icon == AdminNavIcon::hourglass) {
        // Two open triangles meeting at the centre, capped top and bottom.
        const QRectF b = box.adjusted(box.width() * 0.25, box.height() * 0.15, -box.width() * 0.25, -box.height() * 0.15);
        // One path passes through the centre twice: across the top, down through the centre,
        // across the bottom and back. The order of the points makes the two triangles; swapping
        // the bottom corners would draw a different figure.
        QPainterPath glass;
        glass.moveTo(b.topLeft());
        glass.lineTo(b.topRight());
        glass.lineTo(b.center());
        glass.lineTo(b.bottomRight());
        glass.lineTo(b.bottomLeft());
        glass.lineTo(b.center());
        glass.closeSubpath();
        p.setBrush(Qt::NoBrush);
        p.drawPath(glass);
    } else if (icon == AdminNavIcon::tune) {
        // Three slider tracks, each with its knob at another place.
        const QRectF b = box.adjusted(box.width() * 0.15, box.height() * 0.2, -box.width() * 0.15, -box.height() * 0.2);
        // Knob positions are fractions of the track's length. In a box 18 wide the track is 12.6
        // long and the radius 1.62, so the first knob sits 8.82 from the track's left end.
        const double knobs[] = {0.7, 0.3, 0.55};
        const double r = std::max(1.5, box.width() * 0.09);
        for (int i = 0; i < 3; ++i) {
            // Dividing by 2 spreads the three tracks over the top, middle and bottom of the area.
            const double y = b.top() + b.height() * i / 2.0;
            const double x = b.left() + b.width() * knobs[i];
            // The track is drawn in two pieces that stop at the knob's edge, because the knob
            // isn't filled and a full line would show through it.
            p.drawLine(QPointF(b.left(), y), QPointF(x - r, y));
            p.drawLine(QPointF(x + r, y), QPointF(b.right(), y));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(x, y), r, r);
        }
    } else {
        QFont f = p.font();
        // QFont doesn't accept a pixel size of zero or less, hence the minimum of 1. At factor
        // 1.25 the size is 17.5, rounded to 18.
        f.setPixelSize(std::max(1, int(std::lround(14 * factor))));
        p.setFont(f);
        p.drawText(box, Qt::AlignCenter, glyphFor(icon));
    }
    p.restore();
}

QIcon magnifierIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens().textMuted, 3));
    p.drawEllipse(QRectF(5, 5, 17, 17));
    p.drawLine(QPointF(19.5, 19.5), QPointF(27, 27));
    return QIcon(pixmap);
}

// Signed out, without a role and with an empty role all count as "user", so the navigation filter
// gets a non-empty role.
QString roleOf(ProviderContainer& container)
{
    const LoginAuthState& login = container.read(loginAuthProvider).state();
    if (!login.user || !login.user->role || login.user->role->isEmpty())
        return QStringLiteral("user");
    return *login.user->role;
}

} // namespace admin_shell_detail

AdminNavIcon adminNavIconFor(const QString& key)
{
    // Built on the first call and shared by later ones. Keys are matched exactly, so an entry must
    // be spelled just as the navigation item's key; an unlisted key gets the plain ring.
    static const QHash<QString, AdminNavIcon> table = {
        {QStringLiteral("create"), AdminNavIcon::personAdd},
        {QStringLiteral("list"), AdminNavIcon::group},
        {QStringLiteral("pending"), AdminNavIcon::hourglass},
        {QStringLiteral("pending-company-list"), AdminNavIcon::apartment},
        {QStringLiteral("pre-approved-emails"), AdminNavIcon::markEmailRead},
        {QStringLiteral("cohort-list"), AdminNavIcon::groups},
        {QStringLiteral("spread-users"), AdminNavIcon::percent},
        {QStringLiteral("cancel-order"), AdminNavIcon::cancel},
        {QStringLiteral("holiday-list"), AdminNavIcon::eventBusy},
        {QStringLiteral("product-listing"), AdminNavIcon::listAlt},
        {QStringLiteral("bnpl-approve-reject"), AdminNavIcon::factCheck},
        {QStringLiteral("bnpl-limit-increase"), AdminNavIcon::trendingUp},
        {QStringLiteral("close-order-and-replenish"), AdminNavIcon::autorenew},
        {QStringLiteral("resale-certificate-approve-reject"), AdminNavIcon::verified},
        {QStringLiteral("referenceData"), AdminNavIcon::inventory},
        {QStringLiteral("revert-reference-data"), AdminNavIcon::settingsBackupRestore},
        {QStringLiteral("orders"), AdminNavIcon::receiptLong},
        {QStringLiteral("close-order"), AdminNavIcon::taskAlt},
        {QStringLiteral("send-invoice-email"), AdminNavIcon::email},
        {QStringLiteral("generate-email"), AdminNavIcon::drafts},
        {QStringLiteral("broadcast-notifications"), AdminNavIcon::campaign},
        {QStringLiteral("global-setting"), AdminNavIcon::publicGlobe},
        {QStringLiteral("custom-setting"), AdminNavIcon::tune},
        {QStringLiteral("order-cancellation"), AdminNavIcon::block},
        {QStringLiteral("dyspatch-template"), AdminNavIcon::article},
        {QStringLiteral("make-a-payment"), AdminNavIcon::payments},
        {QStringLiteral("cass-make-a-payment-status"), AdminNavIcon::factCheck},
        {QStringLiteral("buyer-payments"), AdminNavIcon::wallet},
        {QStringLiteral("remove-sales-tax"), AdminNavIcon::removeCircle},
        {QStringLiteral("view-nexus-threshold"), AdminNavIcon::map},
        {QStringLiteral("convert-ach-to-bnpl"), AdminNavIcon::swapHoriz},
        {QStringLiteral("safe-imgix-image-kit"), AdminNavIcon::image},
        {QStringLiteral("video-uploads"), AdminNavIcon::videoLibrary},
        {QStringLiteral("video-tags"), AdminNavIcon::sell},
        {QStringLiteral("chats"), AdminNavIcon::chat},
        {QStringLiteral("admin-video-tooltip-screens"), AdminNavIcon::smartDisplay},
        {QStringLiteral("shipment-approval"), AdminNavIcon::localShipping},
        {QStringLiteral("checkout-config-update"), AdminNavIcon::settings},
        {QStringLiteral("tolernace-config-update"), AdminNavIcon::rule},
        {QStringLiteral("bundle-multiplier-config-update"), AdminNavIcon::layers},
    };
    return table.value(key, AdminNavIcon::emptyCircle);
}

// Decides from plain values, without an event object, whether a key press is the chord that shows
// or hides the hidden routes: Ctrl or Meta with Shift and the period key, without Alt.
bool isAdminHiddenRoutesChord(int key, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    // A held key repeats its press; counting the repeats would flip the hidden routes back and
    // forth.
    if (autoRepeat)
        return false;
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    if (!command || !(modifiers & Qt::ShiftModifier) || (modifiers & Qt::AltModifier))
        return false;
    // With a scan code present the character is ignored, so the physical key counts on layouts
    // where it types something else. Without one, Shift may already have turned the period into
    // ">", so both characters are accepted below.
    if (nativeScanCode != 0)
        return nativeScanCode == admin_shell_detail::kXcbPeriodKeycode
            || nativeScanCode == admin_shell_detail::kWindowsPeriodScanCode;
    // Synthetic events carry no scan code: the US layout's characters of that key.
    return key == Qt::Key_Period || key == Qt::Key_Greater;
}

// --- shell

AdminShell::AdminShell(ProviderContainer& container, QString currentRoute, QWidget* body,
                       std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent), m_container(container), m_currentRoute(std::move(currentRoute)), m_body(body)
{
    setObjectName(QStringLiteral("adminShell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_column = new AdminNavColumn(container, m_currentRoute, std::move(navigate), this);
    row->addWidget(m_column);
    // A null body becomes an empty widget, so the layout and the page area exist in either case.
    if (!m_body)
        m_body = new QWidget(this);
    // The shell takes ownership: the body passed in is deleted along with it.
    m_body->setParent(this);
    row->addWidget(m_body, 1);
    // The chord works wherever the keyboard focus is while the shell exists.
    qApp->installEventFilter(this);
}

AdminShell::~AdminShell()
{
    // The application object may already be gone if the shell is destroyed late in shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool AdminShell::eventFilter(QObject* watched, QEvent* event)
{
    // An application-wide filter also sees events for objects that aren't widgets, such as the
    // native window. The widget test makes the cast below valid.
    if (event->type() == QEvent::KeyPress && watched && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only for key presses in this shell's window, once per press.
        QWidget* target = static_cast<QWidget*>(watched);
        if (target->window() == window() && isVisible()
            && isAdminHiddenRoutesChord(key->key(), key->nativeScanCode(), key->modifiers(), key->isAutoRepeat())) {
            // The toggle reaches the column through its provider subscription, which rebuilds the
            // list. Returning true ends delivery here; otherwise an unhandled press would travel
            // to the parent widgets, pass this filter again and toggle back.
            m_container.read(adminHiddenRoutesRevealedProvider).toggle();
            key->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- navigation column

AdminNavColumn::AdminNavColumn(ProviderContainer& container, QString currentRoute,
                               std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent), m_container(container), m_currentRoute(std::move(currentRoute)), m_navigate(std::move(navigate))
{
    using namespace admin_shell_detail;
    setObjectName(QStringLiteral("adminNavColumn"));
    // Promises Qt that paintEvent covers the whole widget, so the background isn't erased first.
    // The full fill in paintEvent must stay, or old pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("adminNavSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search navigation..."));
    // Set before the signal is connected, so restoring the stored filter doesn't write it to the
    // provider again.
    m_search->setText(container.read(adminNavSearchProvider).state());
    m_search->addAction(magnifierIcon(), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_container.read(adminNavSearchProvider).set(text); });

    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("adminNavToggle"));
    m_toggle->setText(QStringLiteral("\u2630"));
    m_toggle->setToolTip(QStringLiteral("Collapse navigation"));
    m_toggle->setAutoRaise(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    // The click just changes the state. The width, visibility and tooltip follow in
    // onCollapsedChanged, so a change made elsewhere has the same effect.
    connect(m_toggle, &QToolButton::clicked, this, [this] { m_container.read(adminNavCollapsedProvider).toggle(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("adminNavList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A permanent bar keeps the list's width the same whether or not it overflows, so labels don't
    // wrap differently as the filter shortens the list.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // The offset is stored in base units, so it still fits after a scale change: 300 pixels at
    // factor 1.5 are kept as 200. The minimum guards the division against a zero factor. `m_scale`
    // is created further down, so nothing may move the bar before then.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_restoringScroll)
            m_container.read(adminNavScrollOffsetProvider).set(value / std::max(0.01, m_scale->factor()));
    });

    m_widthAnimation = new QVariantAnimation(this);
    m_widthAnimation->setDuration(kAnimationMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // Each step fixes the column's width, and the shell's row layout gives the rest to the body.
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_width = value.toInt();
        setFixedWidth(m_width);
    });

    // Rebuilt on every change of what decides the list.
    const auto rebuildOn = [this](NotifierBase& holder) {
        // The unique connection keeps one link per holder even if this callback runs again for the
        // same one; a second link would rebuild the list twice per change. Qt can do this just for
        // member functions, which is why the slot isn't a lambda.
        connect(&holder, &NotifierBase::changed, this, &AdminNavColumn::rebuild, Qt::UniqueConnection);
    };
    // The subscriptions are kept in a member so that they last as long as the column, not just
    // this constructor.
    m_watches.push_back(std::make_shared<ProviderSubscription<LoginAuthNotifier>>(container.watch(loginAuthProvider, rebuildOn)));
    m_watches.push_back(
        std::make_shared<ProviderSubscription<ValueNotifier<ClientConfig>>>(container.watch(clientConfigProvider, rebuildOn)));
    m_watches.push_back(
        std::make_shared<ProviderSubscription<AdminNavSearchController>>(container.watch(adminNavSearchProvider, rebuildOn)));
    m_watches.push_back(std::make_shared<ProviderSubscription<AdminHiddenRoutesRevealed>>(
        container.watch(adminHiddenRoutesRevealedProvider, rebuildOn)));
    // Collapsing has its own slot because it changes the width and what is visible, not which
    // tiles are listed.
    m_watches.push_back(std::make_shared<ProviderSubscription<AdminNavCollapsedController>>(
        container.watch(adminNavCollapsedProvider, [this](NotifierBase& holder) {
            connect(&holder, &NotifierBase::changed, this, &AdminNavColumn::onCollapsedChanged, Qt::UniqueConnection);
        })));

    // The order matters: the steps below all measure through `m_scale`, and applyCollapsed comes
    // last because it sets the scroll position of the list that rebuild creates. It is called
    // without animation, so the column first appears at its final width.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    rebuild();
    applyCollapsed(false);
}

AdminNavColumn::~AdminNavColumn() = default;

// The width the column settles at, read from the collapsed state. During the animation it differs
// from width(), which is on its way there.
int AdminNavColumn::targetWidth() const
{
    using namespace admin_shell_detail;
    const bool collapsed = m_container.read(adminNavCollapsedProvider).state();
    return m_scale->px(collapsed ? kCollapsedWidth : kExpandedWidth);
}

QSize AdminNavColumn::sizeHint() const { return QSize(targetWidth(), m_scale->px(400)); }

// Runs once during construction and again through the scale binding. Style sheets and fixed sizes
// hold finished pixel values, so they have to be written anew for a new factor.
void AdminNavColumn::applyScale()
{
    using namespace admin_shell_detail;
    const AppTokens& t = admin_shell_detail::tokens();
    m_search->setFixedHeight(m_scale->px(kSearchHeight));
    m_search->setFont(m_scale->font(TextStyle{}.withSize(13)));
    // QString::arg fills the lowest-numbered marker still left, so the calls must follow the order
    // of the numbers: two colours first, then the radius and the padding.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; border: 1px solid %2;"
                                           " border-radius: %3px; padding: 0 %4px; }")
                                .arg(t.inputFill.name(), t.border.name())
                                .arg(m_scale->px(6))
                                .arg(m_scale->px(8)));
    m_toggle->setFixedSize(m_scale->px(kToggleSize), m_scale->px(kToggleSize));
    m_toggle->setFont(m_scale->font(TextStyle{}.withSize(15)));
    m_toggle->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; border-radius: %2px; }"
                                           " QToolButton:hover { background: %3; color: white; }")
                                .arg(t.textMuted.name())
                                .arg(m_scale->px(4))
                                .arg(t.inputFill.name()));
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                       " QScrollBar::handle:vertical { background: %2; border-radius: %3px; min-height: 24px; }"
                       " QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(m_scale->px(6))
            .arg(t.border.name())
            .arg(m_scale->px(3)));
    // While the animation runs it sets the width itself, so the width isn't overwritten here.
    if (!m_widthAnimation || m_widthAnimation->state() != QAbstractAnimation::Running) {
        m_width = targetWidth();
        setFixedWidth(m_width);
    }
    // Headings, margins and gaps carry pixel sizes from the time they were built, so a scale
    // change needs a new list. During construction there is no list yet and this is skipped.
    if (m_listBody)
        rebuild();
    layoutTop();
}

void AdminNavColumn::onCollapsedChanged() { applyCollapsed(true); }

// Brings the widgets in line with the collapsed state. The search box and list are hidden at once,
// before the width starts to shrink.
void AdminNavColumn::applyCollapsed(bool animate)
{
    const bool collapsed = m_container.read(adminNavCollapsedProvider).state();
    m_search->setVisible(!collapsed);
    m_scroll->setVisible(!collapsed);
    m_toggle->setToolTip(collapsed ? QStringLiteral("Expand navigation") : QStringLiteral("Collapse navigation"));
    const int target = targetWidth();
    // A column that isn't on screen takes its width directly. Otherwise the run starts from the
    // present width, so a click in mid-run turns round smoothly: stopped at 150, a collapse goes
    // from 150 to 40 at factor 1.
    if (animate && isVisible()) {
        m_widthAnimation->stop();
        m_widthAnimation->setStartValue(width());
        m_widthAnimation->setEndValue(target);
        m_widthAnimation->start();
    } else {
        m_width = target;
        setFixedWidth(target);
    }
    layoutTop();
    if (!collapsed) {
        // Back at the offset it had.
        m_restoringScroll = true;
        // Turns base units back into pixels: a stored 200 at factor 1.5 sets 300. The bar limits
        // the value to its current range, and the flag keeps that limited value from replacing the
        // stored offset.
        m_scroll->verticalScrollBar()->setValue(
            int(std::lround(m_container.read(adminNavScrollOffsetProvider).state() * m_scale->factor())));
        m_restoringScroll = false;
    }
}

void AdminNavColumn::layoutTop()
{
    using namespace admin_shell_detail;
    // The content is laid out at the target width and clipped to the animated one.
    const int full = targetWidth();
    const int pad = m_scale->px(kPad);
    const bool collapsed = m_container.read(adminNavCollapsedProvider).state();
    const int toggle = m_scale->px(kToggleSize);
    const int rowHeight = m_scale->px(kSearchHeight);
    const int top = pad;
    // Collapsed, just the toggle is placed, centred: (40 - 28) / 2 = 6 from the left at factor 1.
    // The search box and list are hidden and keep their old geometry.
    if (collapsed) {
        m_toggle->move((full - toggle) / 2, top + (rowHeight - toggle) / 2);
        return;
    }
    // Three pads and the toggle come off the width. At factor 1 that is 240 - 24 - 28 = 188 for
    // the search box, with the toggle at 204 and the list starting at 50. The minimum of 0 avoids
    // a negative width.
    const int searchWidth = std::max(0, full - 3 * pad - toggle);
    m_search->setGeometry(pad, top, searchWidth, rowHeight);
    m_toggle->move(pad + searchWidth + pad, top + (rowHeight - toggle) / 2);
    const int listTop = top + rowHeight + pad;
    // One pixel stays free on the right for the border line that paintEvent draws.
    m_scroll->setGeometry(0, listTop, full - 1, std::max(0, height() - listTop));
}

// Also runs on each width step of the animation. The positions come from the target width, so the
// content stays still and only the list's height follows the widget.
void AdminNavColumn::resizeEvent(QResizeEvent*) { layoutTop(); }

void AdminNavColumn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), admin_shell_detail::navBackground());
    // Drawn at the present right edge, so the line moves along with the animated width.
    p.fillRect(QRect(width() - 1, 0, 1, height()), admin_shell_detail::tokens().border);
}

std::vector<AdminNavTile*> AdminNavColumn::tiles() const
{
    std::vector<AdminNavTile*> out;
    if (!m_listBody)
        return out;
    // Tiles are direct children of the list body and are created in display order, so the result
    // runs from top to bottom.
    for (QObject* child : m_listBody->children())
        if (auto* tile = qobject_cast<AdminNavTile*>(child))
            out.push_back(tile);
    return out;
}

QStringList AdminNavColumn::headings() const
{
    QStringList out;
    if (!m_listBody)
        return out;
    // Group headings are the QLabels directly under the body; tiles paint their own text and so
    // don't appear here.
    for (QObject* child : m_listBody->children())
        if (auto* label = qobject_cast<QLabel*>(child))
            out << label->text();
    return out;
}

// Builds the list anew from the role, client, filter and revealed state, then swaps it in whole.
// Pointers to tiles or headings taken earlier are invalid afterwards.
void AdminNavColumn::rebuild()
{
    using namespace admin_shell_detail;
    AdminNavViewInput input;
    input.role = roleOf(m_container);
    const ClientConfig client = m_container.read(clientConfigProvider).state();
    input.clientId = client.id;
    input.externalApiEnabled = client.externalApiEnabled();
    input.hiddenRevealed = m_container.read(adminHiddenRoutesRevealedProvider).state();
    input.filter = m_container.read(adminNavSearchProvider).state();
    const std::vector<AdminNavGroup> groups = visibleAdminNavGroups(input);

    // Read before the old list goes, and set again below so that a change doesn't throw the view
    // back to the top. If the new list is shorter, the bar stops at its end.
    const int offset = m_scroll->verticalScrollBar()->value();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("adminNavListBody"));
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(m_scale->px(kPad), 0, m_scale->px(kPad), m_scale->px(kPad));
    column->setSpacing(m_scale->px(2));
    bool first = true;
    for (const AdminNavGroup& group : groups) {
        // The gap goes between groups, so the first one starts flush with the top.
        if (!first)
            column->addSpacing(m_scale->px(10));
        first = false;
        if (group.label) {
            auto* heading = new QLabel(*group.label, body);
            heading->setObjectName(QStringLiteral("adminNavHeading"));
            heading->setFont(m_scale->font(TextStyle{}.withSize(11).withWeight(700)));
            heading->setStyleSheet(QStringLiteral("color: %1; padding-left: %2px;")
                                       .arg(admin_shell_detail::tokens().textMuted.name())
                                       .arg(m_scale->px(6)));
            column->addWidget(heading);
        }
        // A tile is selected when its route equals the current one exactly; on a page whose route
        // isn't an item, no tile is marked. Tiles in a group with a heading are indented further.
        for (const AdminNavItem& entry : group.items)
            column->addWidget(new AdminNavTile(entry.key, entry.label, entry.route, entry.route == m_currentRoute,
                                               group.label.has_value(), m_navigate, body));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    // Swapping the widget can move the scroll bar. The flag keeps such moves from being stored as
    // the admin's own scrolling.
    m_restoringScroll = true;
    m_scroll->setWidget(body); // deletes the previous body
    m_listBody = body;
    m_scroll->verticalScrollBar()->setValue(offset);
    m_restoringScroll = false;
}

// --- tile

AdminNavTile::AdminNavTile(QString key, QString label, QString route, bool selected, bool inTitledGroup,
                           std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent), m_key(std::move(key)), m_label(std::move(label)), m_route(std::move(route)),
      m_selected(selected), m_titled(inTitledGroup), m_navigate(std::move(navigate))
{
    setObjectName(QStringLiteral("adminNavTile:") + m_key);
    setAccessibleName(m_label);
    setAttribute(Qt::WA_Hover);
    // The selected tile ignores clicks, so it keeps the normal cursor.
    if (!m_selected)
        setCursor(Qt::PointingHandCursor);
    // The new height is fixed first, then the layout is told and the tile repainted with the new
    // font and sizes.
    m_scale = new ScaleBinding(this, [this] {
        fitHeight();
        updateGeometry();
        update();
    });
    // Needs `m_scale`, so it follows the binding. The result is provisional, as the layout hasn't
    // set the tile's width yet; resizeEvent measures again.
    fitHeight();
}

QSize AdminNavTile::sizeHint() const
{
    return QSize(m_scale->px(200), m_scale->px(admin_shell_detail::kTileHeight));
}

// Used for both measuring and painting. The heavier weight of a selected tile makes text wider, so
// a different font in either place would make wrapping and height disagree.
QFont AdminNavTile::labelFont() const
{
    return m_scale->font(TextStyle{}.withSize(13).withWeight(m_selected ? 600 : 400));
}

// The area left for the text after the indent, the icon (18), a gap (10) and the space on the
// right, which is larger when the dot is shown. At factor 1, a selected tile 220 wide under a
// heading has 220 - 42 - 16 = 162 for its label.
QRectF AdminNavTile::labelBox() const
{
    const double f = m_scale->factor();
    const double indent = (m_titled ? 14 : 6) * f;
    const double textLeft = indent + 18 * f + 10 * f;
    const double dotSpace = m_selected ? 16 * f : 6 * f;
    return QRectF(textLeft, 0, std::max(0.0, width() - textLeft - dotSpace), height());
}

void AdminNavTile::fitHeight()
{
    // A label longer than the column wraps onto more lines; the tile grows.
    const int single = m_scale->px(admin_shell_detail::kTileHeight);
    const int w = int(labelBox().width());
    int needed = single;
    if (w > 0) {
        // The height of 10000 is just ample room, so the wrapped text is measured in full. At
        // factor 1, text 32 high needs 32 + 14 = 46, while text 16 high gives 30 and keeps the
        // normal 34.
        const QRect text = QFontMetrics(labelFont()).boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, m_label);
        needed = std::max(single, text.height() + m_scale->px(14));
    }
    // Setting the height causes a resize, which calls this again. Leaving an unchanged height
    // alone ends that circle.
    if (minimumHeight() != needed || maximumHeight() != needed)
        setFixedHeight(needed);
}

// Wrapping depends on the width, so a new width needs a new height.
void AdminNavTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

void AdminNavTile::paintEvent(QPaintEvent*)
{
    using namespace admin_shell_detail;
    const AppTokens& t = admin_shell_detail::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    // The half-pixel inset puts the one-pixel border on the pixel grid and keeps it inside the
    // tile.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = 6 * f;
    // Selection wins over hovering, so the current tile looks the same under the pointer.
    if (m_selected) {
        QColor fill = t.accent;
        fill.setAlphaF(0.14);
        QColor border = t.accent;
        border.setAlphaF(0.45);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, radius, radius);
    } else if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 14));
        p.drawRoundedRect(box, radius, radius);
    }
    // The indent and icon size must match those in labelBox, or the label would overlap the icon
    // or drift away from it.
    const double indent = (m_titled ? 14 : 6) * f;
    const double iconSize = 18 * f;
    const QRectF iconBox(indent, (height() - iconSize) / 2, iconSize, iconSize);
    paintIcon(p, iconBox, adminNavIconFor(m_key), m_selected ? t.accent : t.textMuted, f);
    p.setFont(labelFont());
    p.setPen(m_selected ? QColor(Qt::white) : QColor(0xFFD3D5DD));
    // Uses the word wrap that fitHeight measured with, so the lines fit the height it set.
    p.drawText(labelBox(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_label);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accent);
        // At factor 1 the dot covers 7 to 13 pixels from the right edge, within the 16 that
        // labelBox keeps free.
        p.drawEllipse(QPointF(width() - 10 * f, height() / 2.0), 3 * f, 3 * f);
    }
}

void AdminNavTile::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Acts on release, and only if the pointer is still over the tile, so dragging off cancels the
    // click. The tile of the current page does nothing.
    if (m_selected || !rect().contains(event->position().toPoint()) || !m_navigate)
        return;
    // Copied: navigating may delete this tile.
    const auto navigate = m_navigate;
    const QString route = m_route;
    navigate(route);
}

void AdminNavTile::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void AdminNavTile::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

// --- placeholder and registration

QWidget* createAdminPlaceholderScreen(ProviderContainer& container, const QString& route, const QString& label,
                                      std::function<void(const QString&)> navigate)
{
    auto* body = new QLabel(label + QStringLiteral(" \u2014 coming soon"));
    body->setObjectName(QStringLiteral("adminPlaceholderText"));
    body->setAlignment(Qt::AlignCenter);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(admin_shell_detail::tokens().textMuted.name()));
    // The binding is a child of the label and goes with it. It handles later scale changes; the
    // call after it sets the first font.
    new ScaleBinding(body, [body] {
        body->setFont(scaledFont(TextStyle{}.withSize(16).withWeight(500), UiScale::of(body)));
    });
    body->setFont(scaledFont(TextStyle{}.withSize(16).withWeight(500), UiScale::of(body)));
    // The label has no parent until here; the shell adopts it as its body.
    return new AdminShell(container, route, body, std::move(navigate));
}

void registerAdminFrameScreens(ScreenRegistry& screens)
{
    // Registered before the loop, so the loop finds the name taken and adds no placeholder for it.
    screens.registerScreen(QStringLiteral("admin-user-impersonate"),
                           [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
                               return new ImpersonateScreen(*context.container, &context.router);
                           });
    for (const RouteDef& route : appRouteTable()) {
        // Screens registered before this call keep their names; placeholders go just to admin
        // routes still without one, so the call belongs after those registrations.
        if (!route.path.startsWith(QLatin1String("/admin/")) || screens.hasScreen(route.name))
            continue;
        const QString label = route.screenTitleArgument.isEmpty() ? route.title : route.screenTitleArgument;
        // The label is captured by value because the factory runs later, when the route is opened.
        screens.registerScreen(route.name, [label](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
            return createAdminPlaceholderScreen(*context.container, match.path, label, adminNavigate(context));
        });
    }
}

} // namespace ferrolyn
