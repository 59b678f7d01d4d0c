/*
 * Builds and paints the account setup card from a status taken once, at construction. maybeBuild()
 * decides whether a card is due, and the constructor then makes a row for each applicable section
 * and wires the incomplete ones and CONTINUE to the `go` callback. The card keeps no copy of the
 * status, so showing later progress takes a new card. Sizes are held in base units and go through
 * the scale bindings, which lay out and repaint the parts when the scale changes.
 */
#include "ui/desktop/onboarding/complete_account_setup_card.h"

#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

const QColor kCompleteText = Qt::white;
// fromRgba() reads alpha first: FF is opaque, followed by red 8A, green 8B and blue 91.
const QColor kIncompleteText = QColor::fromRgba(0xFF8A8B91);

// Shared by measuring and painting, so the width a row asks for fits the text it draws.
TextStyle stepStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    return s;
}

} // namespace

// A complete row stays an enabled button but takes no focus and shows the plain arrow; the card
// leaves its click unconnected.
AccountSetupStepRow::AccountSetupStepRow(AccountSetupSection section, bool complete, QWidget* parent)
    : QAbstractButton(parent), m_section(section), m_complete(complete),
      m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
{
    const QString step = accountSetupStepText(section);
    setText(step);
    // The icon and the colour are the only visible signs of completion, so the spoken name has to
    // carry it too.
    setAccessibleName(complete ? step + QStringLiteral(", done") : step);
    setCursor(complete ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(complete ? Qt::NoFocus : Qt::StrongFocus);
}

QSize AccountSetupStepRow::sizeHint() const
{
    const QFontMetrics fm(m_scale->font(stepStyle()));
    // The 24 units are the 16-unit icon plus the 8-unit gap used in paintEvent(), and the three
    // must change together. Text 150 pixels wide asks for 174 at scale 1.
    return QSize(m_scale->px(24) + fm.horizontalAdvance(text()), std::max(m_scale->px(20), fm.height()));
}

void AccountSetupStepRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double icon = m_scale->pxF(16);
    // Centres the icon vertically: in a row 20 high, a 16-pixel icon starts at y 2.
    const QRectF iconBox(0, (height() - icon) / 2, icon, icon);
    QSvgRenderer svg(m_complete ? QStringLiteral(":/assets/common_assets/check_filled.svg")
                                : QStringLiteral(":/assets/common_assets/check_outlined.svg"));
    svg.render(&p, iconBox);
    p.setFont(m_scale->font(stepStyle()));
    p.setPen(m_complete ? kCompleteText : kIncompleteText);
    const QRectF textBox(icon + m_scale->pxF(8), 0, width() - icon - m_scale->pxF(8), height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    // The base button class paints nothing itself, so the focus frame has to be drawn here for
    // keyboard users.
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 0x66), 1));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// `active` changes the cursor, focus and hover look but does not disable the button. Inertness
// comes from the card, which connects the click only when there is a section to go to.
AccountSetupContinueButton::AccountSetupContinueButton(bool active, QWidget* parent)
    : QAbstractButton(parent), m_active(active), m_scale(new ScaleBinding(this, [this] {
          setFixedHeight(m_scale->px(50));
          update();
      }))
{
    setText(QStringLiteral("CONTINUE"));
    setAccessibleName(QStringLiteral("Continue"));
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    // Sets the starting height; the binding's callback sets it again when the scale changes.
    setFixedHeight(m_scale->px(50));
}

QSize AccountSetupContinueButton::sizeHint() const
{
    return QSize(m_scale->px(120), m_scale->px(50));
}

void AccountSetupContinueButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AccountSetupContinueButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AccountSetupContinueButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double radius = m_scale->pxF(12);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    // The gradient is fitted to the button's current box, so it spans the full width at any size.
    p.fillPath(shape, AppTheme::current().tokens().accentGradient.toLinearGradient(box));
    // Hover is tracked on an inactive button as well but shown only on an active one. The veil is
    // white at 0x33 of 0xFF, or 20 percent.
    if (m_active && m_hovered)
        p.fillPath(shape, QColor(255, 255, 255, 0x33));
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 1));
        p.drawPath(shape);
    }
    TextStyle s;
    s.pixelSize = 16;
    s.weight = 700;
    p.setFont(m_scale->font(s));
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text());
}

CompleteAccountSetupCard::CompleteAccountSetupCard(const AccountSetupStatus& status, bool isSeller,
                                                   std::function<void(const QString&)> go, QWidget* parent)
    : QWidget(parent), m_heading(new QLabel(QStringLiteral("COMPLETE YOUR ACCOUNT SETUP"), this)),
      m_text(new QLabel(QStringLiteral("To ensure a smooth transaction, please complete your account setup."), this)),
      m_layout(new QVBoxLayout(this)), m_rowLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("completeAccountSetupCard"));
    m_heading->setObjectName(QStringLiteral("accountSetupHeading"));
    m_text->setWordWrap(true);
    m_heading->setWordWrap(true);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_heading);
    // The layout owns the spacers; the card keeps plain pointers so that applyScale() can resize
    // them, and must not delete them.
    m_layout->addItem(m_gaps[0] = new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_layout->addWidget(m_text);
    m_layout->addItem(m_gaps[1] = new QSpacerItem(0, 18, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // The row layout was created without a parent and is handed over here, so the outer layout
    // owns it.
    m_layout->addLayout(m_rowLayout);
    m_layout->addItem(m_gaps[2] = new QSpacerItem(0, 24, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    for (AccountSetupSection section : status.applicable) {
        const bool complete = !status.incomplete.contains(section);
        auto* row = new AccountSetupStepRow(section, complete, this);
        if (!complete) {
            // The destination is fixed now and captured with a copy of `go`, so a click does not
            // depend on the caller's status or callback still existing.
            const QString target = accountSetupDestination(section, isSeller);
            connect(row, &QAbstractButton::clicked, this, [go, target] { go(target); });
        }
        m_rows << row;
        m_rowLayout->addWidget(row);
    }
    // Empty when no section is missing, in which case CONTINUE is built inactive and gets no click
    // handler.
    const std::optional<AccountSetupSection> first = status.firstIncomplete();
    m_continue = new AccountSetupContinueButton(first.has_value(), this);
    if (first) {
        const QString target = accountSetupDestination(*first, isSeller);
        connect(m_continue, &QAbstractButton::clicked, this, [go, target] { go(target); });
    }
    m_layout->addWidget(m_continue);
    // Created after the labels, spacers and layouts, because applyScale() touches them all. The
    // direct call below gives the card its first sizes.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

// Works from base units each time, not from the current sizes, so repeated scale changes do not
// add up.
void CompleteAccountSetupCard::applyScale()
{
    const int inner = m_scale->px(16);
    m_layout->setContentsMargins(inner, inner, inner, inner);
    // Gaps: 8 below the heading, 18 above the rows, 24 above CONTINUE.
    const int gaps[3] = {8, 18, 24};
    for (int i = 0; i < 3; ++i)
        m_gaps[i]->changeSize(0, m_scale->px(gaps[i]), QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Changing a spacer's size does not notify the layout; without this the old gaps could stay in
    // its cached geometry.
    m_layout->invalidate();
    m_rowLayout->setSpacing(m_scale->px(10));

    TextStyle heading;
    heading.pixelSize = 16;
    heading.weight = 700;
    m_heading->setFont(m_scale->font(heading));
    m_heading->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    TextStyle body;
    body.pixelSize = 13;
    m_text->setFont(m_scale->font(body));
    // name() gives the colour as #8a8b91, without alpha, which loses nothing because the colour is
    // opaque.
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(kIncompleteText.name()));
}

void CompleteAccountSetupCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = m_scale->pxF(12);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // Theme colours are looked up on each paint rather than stored, so a repaint picks up the
    // current ones.
    const AppTokens& tokens = AppTheme::current().tokens();
    p.fillPath(shape, tokens.panel);
    p.setPen(QPen(tokens.border, 1));
    p.drawPath(shape);
}

// Returns null when the status is valid or the current page is not a home page for the role, so
// callers must check before placing the card. A card that is built belongs to `parent`.
QWidget* CompleteAccountSetupCard::maybeBuild(ProviderContainer& container, QWidget* parent)
{
    const AccountSetupStatus status = container.read(accountSetupStatusProvider).state();
    if (status.isValid())
        return nullptr;
    const LoginAuthState& login = container.read(loginAuthProvider).state();
    // With no logged-in user this is false, and the non-seller paths apply.
    const bool isSeller = login.user && login.user->isSeller();
    AppRouter& router = container.read(appRouterProvider);
    // Keeps the path alone, so a query does not spoil the match: "/home?tab=1" is compared as
    // "/home".
    const QString path = QUrl(router.location()).path();
    if (!isAccountSetupHomePath(path, isSeller))
        return nullptr;
    // The card may outlive the router, so the callback holds a guarded pointer and a click after
    // the router is gone does nothing.
    QPointer<AppRouter> guarded = &router;
    return new CompleteAccountSetupCard(status, isSeller, [guarded](const QString& target) {
        if (guarded)
            guarded->go(target);
    }, parent);
}

} // namespace ferrolyn
