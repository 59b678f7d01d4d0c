/*
 * Lays out the frame around a buyer settings page: a row of tab pills, a notice, the page body and
 * a version label, inside the working area supplied by SettingsShell. The shell is built for one
 * tab; clicking another pill asks the router for that tab's route instead of swapping the body
 * here. The free functions decide which pills exist, where they lead and whether the Save button
 * shows, and the constructor and the save row both draw on them. Saving goes through a shared
 * handle provider that pages register with, so the shell never calls a page directly.
 */
#include "ui/desktop/buyer_settings/buyer_settings_shell.h"
#include "ui/desktop/settings_form/settings_form_row.h"
#include "ui/desktop/settings_form/settings_panel.h"

#include "core/async/async.h"
#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_save_row.h"
#include "ui/desktop/common/auth_surface_card.h"
#include "ui/responsive/ui_scale.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace buyer_settings_shell_detail {

// Leaves %1, the corner radius, for applyScale() to fill in. The selected style has no hover or
// disabled rules, since the selected pill does not react to clicks.
QString pillStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton{background:#E6E8EC;color:#12151A;border:none;border-radius:%1px;padding:0 18px;}")
                    : QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:#9BA1AB;border:none;border-radius:%1px;padding:0 18px;}"
                                     "QPushButton:hover,QPushButton[keyFocus=\"true\"]{color:white;border:1px solid white;}"
                                     "QPushButton:disabled{color:rgba(155,161,171,102);background:rgba(255,255,255,7);}");
}

} // namespace buyer_settings_shell_detail

using namespace buyer_settings_shell_detail;

QString buyerSettingsTabLabel(BuyerSettingsTab tab)
{
    switch (tab) {
    case BuyerSettingsTab::company:
        return QStringLiteral("Company");
    case BuyerSettingsTab::user:
        return QStringLiteral("User");
    case BuyerSettingsTab::shipments:
        return QStringLiteral("Shipments");
    case BuyerSettingsTab::resaleCerts:
        return QStringLiteral("Resale Certs");
    case BuyerSettingsTab::payments:
        return QStringLiteral("Payments");
    case BuyerSettingsTab::notifications:
        return QStringLiteral("Notification");
    }
    return {};
}

// The last segment also names the pill: "/buyer-settings/resale-certs" gives
// "settings.tab.resale-certs". Changing a route here therefore renames that widget too.
QString buyerSettingsTabRoute(BuyerSettingsTab tab)
{
    switch (tab) {
    case BuyerSettingsTab::company:
        return QStringLiteral("/buyer-settings/company");
    case BuyerSettingsTab::user:
        return QStringLiteral("/buyer-settings/user");
    case BuyerSettingsTab::shipments:
        return QStringLiteral("/buyer-settings/shipments");
    case BuyerSettingsTab::resaleCerts:
        return QStringLiteral("/buyer-settings/resale-certs");
    case BuyerSettingsTab::payments:
        return QStringLiteral("/buyer-settings/payments");
    case BuyerSettingsTab::notifications:
        return QStringLiteral("/buyer-settings/notifications");
    }
    return {};
}

bool buyerSettingsTabUsesSaveRow(BuyerSettingsTab tab)
{
    return tab == BuyerSettingsTab::company || tab == BuyerSettingsTab::user || tab == BuyerSettingsTab::notifications;
}

// Only the resale certificates pill varies. One client id drops it, leaving five pills; two others
// keep it visible but disabled, as does a full sales tax exemption for any remaining client.
// Otherwise all six are enabled.
QList<BuyerSettingsPill> buyerSettingsPills(const QString& clientId, bool salesTaxExemptAll)
{
    QList<BuyerSettingsPill> out;
    for (BuyerSettingsTab tab : {BuyerSettingsTab::company, BuyerSettingsTab::user, BuyerSettingsTab::shipments,
                                 BuyerSettingsTab::resaleCerts, BuyerSettingsTab::payments, BuyerSettingsTab::notifications}) {
        // Tested before the disabled rule, so for this client the pill stays away whatever the
        // exemption says.
        if (tab == BuyerSettingsTab::resaleCerts && clientId == QLatin1String("duvanel"))
            continue;
        const bool disabled = tab == BuyerSettingsTab::resaleCerts
                              && (clientId == QLatin1String("zdx") || clientId == QLatin1String("ferrolyn") || salesTaxExemptAll);
        out.append({tab, disabled});
    }
    return out;
}

// Binds the shared settings helper to the buyer provider, so buyer pages need not name it. The
// callbacks are moved on, as this function has no further use for them.
void registerSaveHandleLater(QPointer<ProviderContainer> container, QObject* owner, std::function<bool()> isDirty,
                             std::function<QCoro::Task<bool>()> save)
{
    registerSettingsSaveHandleLater(buyerSettingsSaveHandleProvider, container, owner, std::move(isDirty), std::move(save));
}

// The owner comes as a plain address because the page may be gone when the handle is dropped; it
// serves to tell whose handle it is and must not be used as an object.
void unregisterSaveHandleLater(QPointer<ProviderContainer> container, const void* owner)
{
    unregisterSettingsSaveHandleLater(buyerSettingsSaveHandleProvider, container, owner);
}

namespace buyer_settings_shell_detail {

// A free function that depends on the tab alone, because it runs while the base class is still
// being initialised. The inputs keep the addresses of the two providers, not copies.
SettingsSaveRowInputs buyerSaveRowInputs(BuyerSettingsTab tab)
{
    SettingsSaveRowInputs inputs;
    inputs.handles = &buyerSettingsSaveHandleProvider;
    inputs.status = &saveStatusProvider;
    inputs.genericError = kBuyerSettingsGenericError;
    inputs.objectPrefix = QStringLiteral("settings");
    inputs.saveShown = buyerSettingsTabUsesSaveRow(tab);
    return inputs;
}

} // namespace buyer_settings_shell_detail

// The base constructor runs first and supplies m_working and m_workingLayout, which everything
// below is added to. Both body and trailingAction may be null and are then left out.
BuyerSettingsShell::BuyerSettingsShell(ProviderContainer& container, AppRouter& router, BuyerSettingsTab tab,
                                       QWidget* body, QWidget* trailingAction, QWidget* parent)
    : SettingsShell(container, router,
                    SettingsPanelLook{QStringLiteral("buyerSettingsShell"), QStringLiteral("settingsPanel"), 13, 74,
                                      QMargins(24, 16, 24, 8), 12},
                    buyerSaveRowInputs(tab), container.read(buyerSettingsDataProvider),
                    QStringLiteral("BuyerSettingsShell.loadFailed"), parent),
      m_tab(tab)
{
    // Working area: pills, notice, body, version.
    auto* working = m_workingLayout;
    working->setSpacing(12);
    auto* tabRow = new QHBoxLayout;
    m_pillRow = new QWidget(m_working);
    auto* pills = new QHBoxLayout(m_pillRow);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(9);
    // Client and exemption are read once, so the set of pills stays fixed for the life of this
    // shell.
    const ClientConfig client = container.read(clientConfigProvider).state();
    const bool exempt = container.read(tenantSalesTaxExemptProvider).state();
    for (const BuyerSettingsPill& entry : buyerSettingsPills(client.id, exempt)) {
        auto* pill = new QPushButton(buyerSettingsTabLabel(entry.tab), m_pillRow);
        pill->setObjectName(QStringLiteral("settings.tab.") + buyerSettingsTabRoute(entry.tab).section(QLatin1Char('/'), -1));
        const bool selected = entry.tab == tab;
        pill->setEnabled(!entry.disabled);
        pill->setProperty("selected", selected);
        // Disabled is tested before selected, so a pill that is both shows the forbidden cursor.
        pill->setCursor(entry.disabled ? Qt::ForbiddenCursor : selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Keeps the Tab key from stopping on a pill that would do nothing.
        pill->setFocusPolicy(selected || entry.disabled ? Qt::NoFocus : Qt::StrongFocus);
        markKeyboardFocus(pill);
        // Copied so that the click handler holds its own value; the loop's entry is gone by the
        // time of a click.
        const BuyerSettingsTab target = entry.tab;
        // The selected pill gets no handler, so clicking it does not navigate to the page already
        // open.
        if (!selected && !entry.disabled)
            connect(pill, &QPushButton::clicked, this, [this, target] { m_router.go(buyerSettingsTabRoute(target)); });
        pills->addWidget(pill);
        m_pills.append({entry.tab, pill});
    }
    // Takes up the spare width, keeping the pills at the left and the trailing action at the right
    // end.
    pills->addStretch(1);
    tabRow->addWidget(m_pillRow, 1);
    if (trailingAction) {
        // Reparenting hands ownership to the working area, which deletes the widget with the
        // shell. The same holds for the body below.
        trailingAction->setParent(m_working);
        tabRow->addWidget(trailingAction);
    }
    working->addLayout(tabRow);
    m_notice = new QLabel(m_working);
    m_notice->setObjectName(QStringLiteral("settings.serverChanged"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color:#F5C451;background:rgba(245,196,81,20);border-radius:8px;padding:8px 12px;"));
    m_notice->hide();
    working->addWidget(m_notice);
    if (body) {
        body->setParent(m_working);
        // The only stretched item in this column that the constructor adds, so the body takes the
        // height the others leave.
        working->addWidget(body, 1);
    }
    auto* version = new AppVersionLabel(container, m_working);
    working->addWidget(version, 0, Qt::AlignHCenter);
    // Last, because applyScale() uses the pills and the notice. It also belongs in this
    // constructor: a virtual call during the base constructor would not reach the override here.
    followScale();
}

BuyerSettingsShell::~BuyerSettingsShell() = default;

// Returns null for a tab whose pill was left out for this client, so callers must check. A
// disabled pill is still found.
QWidget* BuyerSettingsShell::pill(BuyerSettingsTab tab) const
{
    for (const auto& [t, w] : m_pills)
        if (t == tab)
            return w;
    return nullptr;
}

// An empty text hides the label, which also gives its space in the layout back to the body.
void BuyerSettingsShell::setNotice(const QString& text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void BuyerSettingsShell::applyScale()
{
    const double f = UiScale::of(this);
    const int pillHeight = scaledPx(36, f);
    for (const auto& [tab, w] : m_pills) {
        w->setFixedHeight(pillHeight);
        // The radius is half the height, giving round ends: a height of 36 yields 18. As the
        // number is written into the style sheet, the sheet has to be set again at each change of
        // scale.
        w->setStyleSheet(pillStyle(tab == m_tab).arg(pillHeight / 2));
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(scaledPx(14, f));
        w->setFont(font);
    }
    QFont body(QStringLiteral("Inter"));
    body.setPixelSize(scaledPx(14, f));
    m_notice->setFont(body);
}

} // namespace ferrolyn
