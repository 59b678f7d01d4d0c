/*
 * Lays out and paints the window's top bar by pushing one input struct into child widgets that are
 * placed by hand. setInputs stores the struct; rebuild hands its values and callbacks to the logo,
 * badge, invite button, picture buttons and search parts, then ends in relayout, which derives the
 * geometry from width and scale. A resize or a change of search focus reruns relayout alone. The
 * search parts are created on first need, so their pointers can be null while the bar is in its
 * short form. Mouse presses that a child ignores propagate to the bar, which turns them into a
 * window move.
 */
#include "ui/desktop/chrome/app_header.h"

#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/chrome/global_search_widgets.h"
#include "core/utils/image_file.h"
#include "core/window/window_controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {

// Prefix for the bare file names the picture buttons hold; paintEvent joins the two just before
// drawing.
const QString kIcons = QStringLiteral("assets/header_icons/");

// The stand-in drawings when the header artwork is not bundled.
void drawFallbackIcon(QPainter& p, const QString& label, const QRectF& r, const QColor& ink)
{
    // Stroke width follows the square but does not drop below 1.5: a 36 wide square gives 36 / 18
    // = 2.
    p.setPen(QPen(ink, std::max(1.5, r.width() / 18)));
    p.setBrush(Qt::NoBrush);
    // Insets the drawing by 28% on each side, so a 36 square leaves a glyph area of about 15.8.
    const QRectF in = r.adjusted(r.width() * 0.28, r.height() * 0.28, -r.width() * 0.28, -r.height() * 0.28);
    if (label == QLatin1String("Minimize")) {
        p.drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
    } else if (label == QLatin1String("Close")) {
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
    } else if (label == QLatin1String("Help")) {
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    } else if (label == QLatin1String("Notifications")) {
        // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock,
        // so this is the upper half of the ellipse: the dome of the bell that the next three lines
        // complete.
        p.drawArc(in, 0, 180 * 16);
        p.drawLine(QPointF(in.left(), in.center().y()), QPointF(in.left(), in.bottom()));
        p.drawLine(QPointF(in.right(), in.center().y()), QPointF(in.right(), in.bottom()));
        p.drawLine(QPointF(in.left() - 2, in.bottom()), QPointF(in.right() + 2, in.bottom()));
    } else if (label == QLatin1String("Settings")) {
        p.drawEllipse(in);
        p.drawEllipse(in.adjusted(in.width() / 3, in.height() / 3, -in.width() / 3, -in.height() / 3));
    } else {
        // Any label not matched above lands here; among the header's own buttons that is "Video
        // library".
        p.drawRoundedRect(in, 2, 2);
        p.drawLine(QPointF(in.center().x() - 2, in.top() + 3), QPointF(in.center().x() + 3, in.center().y()));
    }
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
}

// Shows the first source that works: the logo file, then the asset, then the brand name as text.
// rebuild assigns the public fields and must then call apply, since decoding, cursor, focus policy
// and size are refreshed there and not on assignment.
class HeaderLogo : public QWidget {
public:
    std::function<void()> onTap;
    QString brand;
    std::optional<QString> file;
    std::optional<QString> asset;
    ScaleBinding* scale;
    // The file or picture asset, decoded when they are set rather than at
    // each paint (a new logo comes under a new file name).
    QImage picture;
    explicit HeaderLogo(QWidget* parent) : QWidget(parent), scale(new ScaleBinding(this, [this] { update(); }))
    {
        setObjectName(QStringLiteral("headerLogo"));
    }
    void apply()
    {
        // rebuild runs on every input change, so the image is decoded again only when one of the
        // two names differs. A file that failed to decode is therefore not retried while both
        // names stay the same.
        if (file != m_pictureFile || asset != m_pictureAsset) {
            m_pictureFile = file;
            m_pictureAsset = asset;
            picture = file ? readImageFile(*file) : QImage();
            // Remembers which source won, because sizeHint measures a file logo by its own pixels
            // but fits an asset to a fixed height. A null image from the file gives the asset its
            // turn.
            m_fromFile = !picture.isNull();
            if (!m_fromFile && asset)
                picture = readRasterAsset(*asset);
        }
        setAccessibleName(brand.toUpper() + QStringLiteral(" home"));
        setCursor(onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(onTap ? Qt::TabFocus : Qt::NoFocus);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QSize s = picture.size();
        // A file logo of 400 x 160 pixels counts as 100 x 40 units before the scale is applied.
        if (m_fromFile)
            return QSize(scale->px(s.width() / 4.0), scale->px(s.height() / 4.0)); // drawn at scale 4
        if (!picture.isNull() && s.height() > 0) {
            // A picture logo keeps its proportions at the header's logo height.
            return QSize(scale->px(40.0 * s.width() / s.height()), scale->px(40));
        }
        // Without a decoded picture the width comes from the brand text, even when an SVG asset is
        // going to be drawn into that rectangle; naming an asset only changes the height, from 79
        // to 40.
        const QFontMetrics fm(scale->font(wordmark()));
        return QSize(fm.horizontalAdvance(brand.toUpper()) + 2, asset ? scale->px(40) : scale->px(79));
    }

protected:
    TextStyle wordmark() const { return chromeText("Syncopate", 20, 700, Qt::white, 1.5); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!picture.isNull()) {
            p.drawImage(QRectF(rect()), picture);
            return;
        }
        // A failed SVG draw falls through to the wordmark, so the logo area is not left blank.
        if (asset && isSvgAsset(*asset) && drawSvg(p, *asset, QRectF(rect())))
            return;
        // No artwork: the wordmark stands in for it.
        p.setFont(scale->font(wordmark()));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, brand.toUpper());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The tap fires on release inside the logo, so sliding off before letting go cancels it.
        // An ignored release travels on to the header, which then forgets its pending drag.
        if (onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onTap();
        else
            e->ignore();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // With a tap handler the press stays accepted, as Qt does by default for an overridden
        // handler, and the header sees no start of a drag.
        if (!onTap)
            e->ignore(); // the drag region lies under the logo
    }

private:
    std::optional<QString> m_pictureFile;
    std::optional<QString> m_pictureAsset;
    bool m_fromFile = false;
};

class EnvBadge : public QWidget {
public:
    QString text;
    AppEnv env = AppEnv::production;
    ScaleBinding* scale;
    explicit EnvBadge(QWidget* parent) : QWidget(parent), scale(new ScaleBinding(this, [this] { updateGeometry(); }))
    {
        setObjectName(QStringLiteral("envBadge"));
        // Mouse events pass through to the header beneath, so the window can also be dragged by
        // the badge.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(scale->font(style()));
        // The 28 units are the side padding, 14 left and right of the centred text; half the
        // height as corner radius in paintEvent makes the ends round.
        return QSize(fm.horizontalAdvance(text) + scale->px(28), scale->px(27));
    }

protected:
    static TextStyle style() { return chromeText("Inter", 12, 400, Qt::white); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto [from, to] = envBadgeGradient(env);
        QLinearGradient g(QPointF(0, 0), QPointF(width(), 0));
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        p.setFont(scale->font(style()));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text);
    }
};

// Outlined button that fills with near-white and switches to dark ink while `open` is set. rebuild
// writes `open` and `onTap` directly and calls update itself, as plain fields trigger no repaint.
class InviteButton : public QWidget {
public:
    std::function<void()> onTap;
    bool open = false;
    ScaleBinding* scale;
    explicit InviteButton(QWidget* parent) : QWidget(parent), scale(new ScaleBinding(this, [this] { update(); }))
    {
        setObjectName(QStringLiteral("inviteTeamButton"));
        setAccessibleName(QStringLiteral("Invite team"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset puts the one pixel outline on pixel centres and keeps it inside
        // the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(QColor::fromRgba(0xFF5A5C66), 1));
        p.setBrush(open ? QColor::fromRgba(0xE8FFFFFF) : QColor(Qt::transparent));
        p.drawRoundedRect(r, 4, 4);
        const QColor ink = QColor::fromRgba(open ? 0xFF0F0F14 : 0xFF9B9EAC);
        p.setFont(scale->font(chromeText("SyncopateRegular", 14, 400, ink)));
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("INVITE TEAM"));
        if (hasFocus()) {
            p.setPen(QPen(QColor::fromRgba(0x99FFFFFF), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 4, 4);
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (onTap)
            e->accept(); // a press on the button does not move the window
        else
            e->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onTap();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && onTap)
            onTap();
        else
            QWidget::keyPressEvent(e);
    }
};

} // namespace

// --- picture button

HeaderIconButton::HeaderIconButton(QString label, QString idle, QString hover, QString active, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_idle(std::move(idle)), m_hover(std::move(hover)),
      m_activePic(std::move(active)), m_scale(new ScaleBinding(this, [this] { updateGeometry(); }))
{
    // The object name is the lookup key: AppHeader::iconButton finds a button by this prefix plus
    // its label, so changing either side alone makes the lookup return null.
    setObjectName(QStringLiteral("headerButton.") + m_label);
    setFocusPolicy(Qt::NoFocus);
    setState(false, 0, {});
}

// Replaces the whole changeable state at once. An empty action turns the button passive: arrow
// cursor, and presses go on to the header.
void HeaderIconButton::setState(bool active, int count, std::function<void()> action)
{
    m_active = active;
    m_count = count;
    m_action = std::move(action);
    setAccessibleName(headerButtonAccessibleLabel(m_label, count));
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize HeaderIconButton::sizeHint() const
{
    // 36 divided by the scale: the same size on screen at every width; room for the badge above and right.
    return QSize(36 + 12, 36 + 10);
}

// The picture sits at the bottom left of the 48 x 46 widget; the 10 above and 12 to the right are
// left for the badge and do not react to clicks.
QRect HeaderIconButton::square() const { return QRect(0, height() - 36, 36, 36); }

QString HeaderIconButton::shownPicture() const
{
    // Active wins over hover, so an active button does not change under the pointer. Buttons
    // created without an active picture, Minimize and Close, would fall back to the idle one.
    if (m_active)
        return m_activePic.isEmpty() ? m_idle : m_activePic;
    return m_hovered ? m_hover : m_idle;
}

void HeaderIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sq = square();
    // When the artwork cannot be drawn, the active look is imitated with a white disc and dark
    // ink, and hover with white ink.
    if (!drawSvg(p, kIcons + shownPicture(), sq)) {
        const QColor ink = m_active ? QColor::fromRgba(0xFF0F0F14) : m_hovered ? QColor(Qt::white) : QColor::fromRgba(0xFF9B9EAC);
        if (m_active) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(sq.adjusted(1, 1, -1, -1));
        }
        drawFallbackIcon(p, m_label, sq, ink);
    }
    if (const auto text = headerCountBadgeText(m_count)) {
        // Every size divided by the scale.
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        const QFontMetricsF fm(font);
        // The badge is centred on the square's right edge. At the minimum width of 18 it spans x
        // 27 to 45 of the 48 wide widget; a width above 24 would be cut off at the widget's edge.
        const double w = std::max(18.0, fm.horizontalAdvance(*text) + 10);
        const QRectF badge(sq.right() - w / 2, sq.top() - 9, w, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFD32F2F));
        p.drawRoundedRect(badge, 9, 9);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, *text);
    }
}

void HeaderIconButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void HeaderIconButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void HeaderIconButton::mousePressEvent(QMouseEvent* e)
{
    // A press on a working button does not move the window.
    if (m_action && square().contains(e->position().toPoint()))
        e->accept();
    else
        e->ignore();
}

void HeaderIconButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_action && square().contains(e->position().toPoint())) {
        // The copy keeps the running closure alive: the Help action calls rebuild, whose setState
        // assigns a new m_action to this very button while the old one is still executing.
        auto action = m_action; // may rebuild this button
        action();
    }
}

// --- header

AppHeader::AppHeader(QWidget* parent) : QWidget(parent), m_scale(new ScaleBinding(this, [this] { relayout(); }))
{
    setObjectName(QStringLiteral("appHeader"));
    m_logo = new HeaderLogo(this);
    m_badge = new EnvBadge(this);
    m_invite = new InviteButton(this);
    const auto pic = [](const char* name) { return QString::fromLatin1(name); };
    // Creation order matters: searchParts stacks the search widgets under the front entry. The
    // labels must match the strings used in rebuild and relayout, which use the result of
    // iconButton without a null check.
    m_icons = {
        new HeaderIconButton(QStringLiteral("Notifications"), pic("notification-btn.svg"), pic("notification-btn-hover.svg"),
                             pic("notification-btn-active.svg"), this),
        new HeaderIconButton(QStringLiteral("Video library"), pic("video-btn.svg"), pic("video-btn-hover.svg"),
                             pic("video-btn-active.svg"), this),
        new HeaderIconButton(QStringLiteral("Settings"), pic("setting-btn.svg"), pic("setting-btn-hover.svg"),
                             pic("setting-btn-active.svg"), this),
        new HeaderIconButton(QStringLiteral("Help"), pic("question-btn.svg"), pic("question-btn-hover.svg"),
                             pic("question-btn-active.svg"), this),
        new HeaderIconButton(QStringLiteral("Minimize"), pic("minimize-btn.svg"), pic("minimize-btn-hover.svg"), QString(), this),
        new HeaderIconButton(QStringLiteral("Close"), pic("cross-btn.svg"), pic("cross-btn-hover.svg"), QString(), this),
    };
    tagHoverTarget(m_invite, "invite-user");
    tagHoverTarget(iconButton(QStringLiteral("Notifications")), "notification");
    tagHoverTarget(iconButton(QStringLiteral("Video library")), "video-library");
    tagHoverTarget(iconButton(QStringLiteral("Settings")), "settings");
    rebuild();
}

AppHeader::~AppHeader() = default;

// Creates the search widgets once and returns the header, so that the const getters can chain on
// it; m_searchBox doubles as the "already built" flag. The const_cast relies on the header object
// itself not being declared const.
const AppHeader& AppHeader::searchParts() const
{
    if (m_searchBox)
        return *this;
    // Built on demand: the boot, login and other short headers never show them.
    auto* self = const_cast<AppHeader*>(this);
    self->m_searchBox = new GlobalSearchBox;
    self->m_tapGroup = new SearchTapGroup(m_searchBox->field());
    self->m_anchor = new GlobalSearchDropdownAnchor(m_searchBox, m_tapGroup, self);
    self->m_category = new GlobalSearchCategoryButton(m_tapGroup, self);
    self->m_anchor->hide();
    self->m_category->hide();
    // Where building them with the rest put them: above the invite button,
    // below the icon buttons, and next after the invite button for Tab.
    m_anchor->stackUnder(m_icons.front());
    m_category->stackUnder(m_icons.front());
    QWidget::setTabOrder(m_invite, m_searchBox->field());
    self->tagHoverTarget(m_anchor, "global-search");
    // Has to come last, since rebuildSearch uses the box, the anchor and the category button. It
    // also brings the new widgets up to date with inputs that were set before they existed.
    self->rebuildSearch(m_in.showControls);
    return *this;
}

// Registers a widget for hover reports: the event filter looks the pointer up in m_hoverIds to
// find the id to pass on.
void AppHeader::tagHoverTarget(QWidget* widget, const char* elementId)
{
    m_hoverIds.insert(widget, QString::fromLatin1(elementId));
    widget->installEventFilter(this);
}

// Overwrites just the four window callbacks, leaving the other inputs as they are. The drag
// position handed to onStartMove is not used here.
void bindAppWindowControls(AppHeaderInputs& inputs)
{
    inputs.onMinimize = [] { minimizeAppWindow(); };
    inputs.onClose = [] { closeAppWindow(); };
    inputs.onToggleMaximize = [] { toggleMaximizeAppWindow(); };
    inputs.onStartMove = [](const QPoint&) { startAppWindowMove(); };
}

bool AppHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const auto it = m_hoverIds.constFind(watched);
        if (it != m_hoverIds.constEnd()) {
            if (event->type() == QEvent::Enter && m_in.onHoverEnter)
                m_in.onHoverEnter(*it);
            else if (event->type() == QEvent::Leave && m_in.onHoverExit)
                m_in.onHoverExit();
        }
    }
    // The event is observed, not consumed, so the buttons still get their own enter and leave
    // events and can show the hover picture.
    return QWidget::eventFilter(watched, event);
}

HeaderIconButton* AppHeader::iconButton(const QString& label) const
{
    for (auto* b : m_icons) {
        if (b->objectName() == QStringLiteral("headerButton.") + label)
            return b;
    }
    return nullptr;
}

double AppHeader::headerHeight() const { return m_in.height ? *m_in.height : appHeaderHeight(this); }

std::optional<QString> AppHeader::badgeText() const { return envBadgeText(m_in.envLabel); }

void AppHeader::setInputs(AppHeaderInputs inputs)
{
    // Compared before the move overwrites m_in. The user's own toggling of Help survives new
    // inputs as long as the input flag itself stays the same: with the flag at true and Help
    // tapped off, another setInputs with true leaves it off, while one with false reseeds it.
    const bool reseedHelp = inputs.helpVideosEnabled != m_in.helpVideosEnabled;
    m_in = std::move(inputs);
    if (reseedHelp)
        m_help = m_in.helpVideosEnabled;
    rebuild();
}

void AppHeader::setCachedLogoFile(std::optional<QString> file)
{
    if (file == m_cachedLogo)
        return;
    m_cachedLogo = std::move(file);
    rebuild();
}

std::optional<QString> AppHeader::shownLogoFile() const { return m_in.logoFile ? m_in.logoFile : m_cachedLogo; }

// Pushes m_in into every child and is meant to be rerun at will. Visibility is set before the
// final relayout, which reads it for the badge.
void AppHeader::rebuild()
{
    auto* logo = static_cast<HeaderLogo*>(m_logo);
    logo->brand = m_in.brandName;
    logo->file = shownLogoFile();
    logo->asset = m_in.logoAsset;
    logo->onTap = m_in.onLogoTap;
    logo->apply();
    auto* badge = static_cast<EnvBadge*>(m_badge);
    const auto text = badgeText();
    badge->text = text.value_or(QString());
    badge->env = m_in.appEnv;
    badge->setVisible(text.has_value());

    const bool full = m_in.showControls;
    auto* invite = static_cast<InviteButton*>(m_invite);
    invite->open = m_in.inviteOpen;
    invite->onTap = m_in.onInviteTeam;
    invite->setVisible(full);
    invite->update();

    // Existing search parts are refreshed in the short form too, because that is what hides the
    // anchor again. On first full display searchParts builds them and does the refresh itself.
    if (m_searchBox)
        rebuildSearch(full);
    else if (full)
        searchParts();

    auto* notif = iconButton(QStringLiteral("Notifications"));
    notif->setState(m_in.notificationsOpen, m_in.unreadNotificationCount, m_in.onNotificationsTap);
    iconButton(QStringLiteral("Video library"))->setState(m_in.videoLibraryActive, 0, m_in.onVideoLibraryTap);
    iconButton(QStringLiteral("Settings"))->setState(m_in.settingsActive, 0, m_in.onSettingsTap);
    iconButton(QStringLiteral("Help"))->setState(m_help, 0, [this] {
        m_help = !m_help;
        // The new value and the callback are copied before the call, so a handler that answers
        // with setInputs, replacing m_in, does not pull either away while it runs.
        const bool now = m_help;
        rebuild();
        if (auto toggled = m_in.onHelpToggled)
            toggled(now);
    });
    iconButton(QStringLiteral("Minimize"))->setState(false, 0, m_in.onMinimize);
    iconButton(QStringLiteral("Close"))->setState(false, 0, m_in.onClose);
    // Minimize and Close are left out, as they stay visible in both forms.
    for (const char* name : {"Notifications", "Settings", "Help"})
        iconButton(QString::fromLatin1(name))->setVisible(full);
    iconButton(QStringLiteral("Video library"))->setVisible(full && m_in.showVideoLibrary);
    relayout();
}

void AppHeader::rebuildSearch(bool full)
{
    // Text synchronisation: only rewrite the box when the state differs (the caret stays).
    if (m_searchBox->field()->text() != m_in.searchText)
        m_searchBox->field()->setText(m_in.searchText);
    GlobalSearchBoxCallbacks cb;
    cb.onTextChanged = m_in.onSearchChanged;
    // Focus decides whether the category button is shown, so each change moves the middle block.
    // The state is kept in the header and is not part of the inputs.
    cb.onFocusChanged = [this](bool focused) {
        m_searchFocused = focused;
        relayout();
    };
    cb.onDown = m_in.onSelectNext;
    cb.onUp = m_in.onSelectPrevious;
    cb.onEnter = m_in.onSubmitSelection;
    cb.onEscape = m_in.onCloseSearch;
    m_searchBox->setCallbacks(std::move(cb));
    m_anchor->setVisible(full);

    GlobalSearchAnchorInputs anchor;
    // The dropdown cannot be open in the short form, whatever the input says.
    anchor.open = full && m_in.isDropdownOpen;
    anchor.loading = m_in.isSearchLoading;
    anchor.query = m_searchBox->field()->text();
    anchor.selectedIndex = m_in.selectedIndex;
    // "All" hands over results in groups; any other category hands over one flat list. The side
    // not used stays at its default.
    const bool all = m_in.selectedCategoryLabel == QLatin1String("All");
    if (all)
        anchor.groups = m_in.resultGroups;
    else
        anchor.flat = m_in.visibleItems;
    anchor.onRowTap = m_in.onResultTap;
    // An empty function stands in when no handler is set, so the anchor gets something it can
    // call.
    anchor.onClose = m_in.onCloseSearch ? m_in.onCloseSearch : [] {};
    m_anchor->setInputs(std::move(anchor));
    m_category->setInputs(m_in.selectedCategoryLabel, m_in.categoryLabels, m_in.onCategorySelected);
}

// Spans the full height up to a small gap before Minimize. The page buttons lie inside it too;
// with an action set they accept the press, which keeps it from starting a move.
QRect AppHeader::dragRegion() const
{
    const auto* minimize = iconButton(QStringLiteral("Minimize"));
    return QRect(0, 0, minimize->x() - m_scale->px(8), height());
}

void AppHeader::resizeEvent(QResizeEvent*) { relayout(); }

// Places the children in dependency order: window buttons from the right edge, logo and badge from
// the left, page buttons, then the search in what remains between. Changing the order breaks later
// steps that read contentRight or the badge's geometry.
void AppHeader::relayout()
{
    const double f = m_scale->factor();
    const int h = height();
    const int padL = m_scale->px(31), padR = m_scale->px(24), gap = m_scale->px(8);
    auto centreY = [h](int itemH) { return (h - itemH) / 2; };

    // Window buttons at the right edge.
    int x = width() - padR;
    for (const char* name : {"Close", "Minimize"}) {
        auto* b = iconButton(QString::fromLatin1(name));
        const QSize s = b->sizeHint();
        // Advances by the 36 wide square alone. With a width of 1200 at scale 1, Close starts at
        // 1140 and Minimize at 1096, which leaves contentRight at 1088.
        x -= s.width() - 12; // the badge margin hangs over the gap
        // The square is the lower 36 of a 46 tall widget, so lifting the widget by 10 centres the
        // square, not the widget. In a bar 80 high the widget starts at 12 and its square at 22.
        b->setGeometry(x, centreY(36) - 10, s.width(), s.height());
        x -= gap;
    }
    const int contentRight = x;

    // Left block: logo and badge.
    const QSize ls = m_logo->sizeHint();
    m_logo->setGeometry(padL, centreY(ls.height()), ls.width(), ls.height());
    // isVisibleTo ignores whether the header itself is on screen yet, so the layout is right
    // before the window is first shown.
    if (m_badge->isVisibleTo(this)) {
        const QSize bs = m_badge->sizeHint();
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 to reach the edge.
        m_badge->setGeometry(m_logo->geometry().right() + 1 + m_scale->px(10), centreY(bs.height()), bs.width(), bs.height());
    }
    // The early return also protects the code below, which uses m_category and m_anchor without a
    // null check; in the full form rebuild has created them before calling relayout.
    if (!m_in.showControls) {
        if (m_category)
            m_category->hide();
        update();
        return;
    }
    // Block widths are looked up in logical units and multiplied by the factor afterwards. If no
    // viewport width is known, the header's own width is converted instead.
    const double logicalW = UiScale::logicalViewportWidthOf(this) > 0 ? UiScale::logicalViewportWidthOf(this) : width() / f;
    const HeaderBlockWidths blocks = headerBlockWidths(logicalW);
    const int leftEnd = padL + int(std::lround(blocks.left * f));
    const int rightStart = contentRight - int(std::lround(blocks.right * f));

    // Right block, aligned right.
    int rx = rightStart + int(std::lround(blocks.right * f));
    std::vector<QWidget*> right;
    right.push_back(m_invite);
    right.push_back(iconButton(QStringLiteral("Notifications")));
    if (m_in.showVideoLibrary)
        right.push_back(iconButton(QStringLiteral("Video library")));
    right.push_back(iconButton(QStringLiteral("Settings")));
    right.push_back(iconButton(QStringLiteral("Help")));
    // The list is in reading order but is filled from the right, starting at contentRight. With
    // the video button left out, the buttons before it move right and no hole remains. Gaps and
    // the invite button scale, while the picture buttons keep their fixed 36.
    for (auto it = right.rbegin(); it != right.rend(); ++it) {
        QWidget* w = *it;
        if (w == m_invite) {
            const QSize s(m_scale->px(132), m_scale->px(36));
            rx -= s.width();
            w->setGeometry(rx, centreY(s.height()), s.width(), s.height());
        } else {
            const QSize s = w->sizeHint();
            rx -= 36;
            w->setGeometry(rx, centreY(36) - 10, s.width(), s.height());
        }
        rx -= gap;
    }

    // Middle block, centred: the category button (while the box has focus) and the search box.
    int boxW = m_scale->px(523);
    const int boxH = m_scale->px(48);
    const bool withCategory = m_searchFocused;
    const int catW = withCategory ? m_category->sizeHint().width() : 0;
    // The logo and badge may reach past the left block on a narrow window:
    // the middle block starts after them, and the box gives up width first.
    const QWidget* leftmost = m_badge->isVisibleTo(this) ? m_badge : m_logo;
    const int start = std::max(leftEnd, leftmost->geometry().right() + 1 + gap);
    const int room = std::max(0, rightStart - start);
    // The inner min keeps the lower bound from exceeding the upper one, which std::clamp requires.
    // At scale 1, a room of 900 without category gives the full 523 and a room of 400 with a
    // category of 120 gives 280; a room of 300 with the same category is held at 240.
    boxW = std::clamp(room - catW, std::min(boxW, m_scale->px(240)), boxW);
    const int total = catW + boxW;
    // Centres the pair when there is space to spare, for example 188 in from `start` for 523 in
    // 900. When the pair is wider than the room, it begins at `start` and does not slide under the
    // logo.
    const int mx = start + std::max(0, (room - total) / 2);
    m_category->setVisible(withCategory);
    if (withCategory)
        m_category->setGeometry(mx, centreY(boxH), catW, boxH);
    else
        m_category->closeMenu();
    m_anchor->setGeometry(mx + catW, centreY(boxH), boxW, boxH);
    update();
}

void AppHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgba(0xFF0F0F14));
    p.setClipRect(rect());
    // Glows behind the content: violet at the top-left, a soft one near the bottom-right.
    const double f = m_scale->factor();
    // The glow's centre lies above the top edge, so just the lower part of the circle shows,
    // reaching 100 units down. The filled rectangle covers that part; past the radius the colour
    // is fully transparent.
    QRadialGradient top(QPointF(60 * f, -60 * f), 160 * f);
    top.setColorAt(0, QColor(0x7B, 0x4D, 0xFF, 90));
    top.setColorAt(1, QColor(0x7B, 0x4D, 0xFF, 0));
    p.fillRect(QRectF(0, -130 * f, 232 * f, 259 * f), top);
    QRadialGradient bottom(QPointF(width() - 80 * f, height() - 20 * f), 60 * f);
    bottom.setColorAt(0, QColor(255, 255, 255, 18));
    bottom.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(width() - 130 * f, height() - 80 * f, 100 * f, 80 * f), bottom);
    // The outline, brightest near the top edge a quarter of the way in.
    QRadialGradient border(QPointF(width() / 4.0, 0), width() * 0.6);
    border.setColorAt(0, QColor(255, 255, 255, 110));
    border.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(border), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// Receives presses on bare areas and those that children ignored. It just records the point;
// moving the window here would turn every click into a move.
void AppHeader::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && dragRegion().contains(e->position().toPoint()))
        m_dragPressAt = e->position().toPoint();
}

void AppHeader::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragPressAt || !(e->buttons() & Qt::LeftButton))
        return;
    if ((e->position().toPoint() - *m_dragPressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // The press is used up before the callback runs, so later move events of the same press do not
    // start a second window move.
    m_dragPressAt.reset();
    if (m_in.onStartMove)
        m_in.onStartMove(e->globalPosition().toPoint());
}

void AppHeader::mouseReleaseEvent(QMouseEvent*) { m_dragPressAt.reset(); }

// Does not call the base handler, which would treat the second press as a new drag start. A double
// click on a button with an action does not arrive here, since the inherited handler passes it to
// the button's own press handler, which accepts it.
void AppHeader::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && dragRegion().contains(e->position().toPoint()) && m_in.onToggleMaximize)
        m_in.onToggleMaximize();
}

} // namespace ferrolyn
