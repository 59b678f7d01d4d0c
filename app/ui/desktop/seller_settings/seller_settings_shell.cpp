/*
 * Builds the tab pills, the page body and the version label into the working area that the base
 * shell provides, and binds the shared save-row code to the seller's own two providers. A tab
 * registers its save handle in one provider through the free functions here, and the save row gets
 * pointers to both, so page and shell meet only through that shared state. The selected tab is
 * fixed at construction: a pill click routes to another page instead of restyling this one.
 */
#include "ui/desktop/seller_settings/seller_settings_shell.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "features/seller_settings/seller_settings.h"
#include "features/seller_settings/seller_settings_data.h"
#include "ui/desktop/settings_form/settings_form_row.h"
#include "ui/desktop/settings_form/settings_panel.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_save_row.h"
#include "ui/desktop/common/auth_surface_card.h"
#include "ui/responsive/ui_scale.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace seller_settings_shell_detail {

// Only the unselected style has a keyFocus ring, because the selected pill takes no focus. The
// parentheses make arg() fill in the radius whichever string was chosen.
QString sellerPillStyle(bool selected, int radius)
{
    return (selected ? QStringLiteral("QPushButton{background:#E6E8EC;color:#12151A;border:none;border-radius:%1px;}")
                     : QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:#9BA1AB;border:none;border-radius:%1px;}"
                                      "QPushButton[keyFocus=\"true\"]{color:white;border:1px solid white;}"))
        .arg(radius);
}

} // namespace seller_settings_shell_detail

using namespace seller_settings_shell_detail;

const Provider<SettingsSaveHandleNotifier> sellerSettingsSaveHandleProvider("sellerSettingsSaveHandleProvider", [](Ref&) {
    return std::make_shared<SettingsSaveHandleNotifier>();
});
const Provider<SaveStatusNotifier> sellerSaveStatusProvider("sellerSaveStatusProvider",
                                                            [](Ref&) { return std::make_shared<SaveStatusNotifier>(); });

void registerSellerSaveHandleLater(QPointer<ProviderContainer> container, QObject* owner, std::function<bool()> isDirty,
                                   std::function<QCoro::Task<bool>()> save)
{
    // Binds the shared helper to the seller's provider. The container travels as a QPointer
    // because the work is deferred and the container may be gone by then.
    registerSettingsSaveHandleLater(sellerSettingsSaveHandleProvider, container, owner, std::move(isDirty), std::move(save));
}

void unregisterSellerSaveHandleLater(QPointer<ProviderContainer> container, const void* owner)
{
    // The owner is a const void*, an identity to compare and not an object to call, so a tab can
    // pass itself from its destructor.
    unregisterSettingsSaveHandleLater(sellerSettingsSaveHandleProvider, container, owner);
}

namespace seller_settings_shell_detail {

SettingsSaveRowInputs sellerSaveRowInputs()
{
    SettingsSaveRowInputs inputs;
    // The inputs hold addresses, which stay valid because both providers are namespace-scope
    // constants and not locals.
    inputs.handles = &sellerSettingsSaveHandleProvider;
    inputs.status = &sellerSaveStatusProvider;
    inputs.genericError = kSellerSettingsGenericError;
    inputs.objectPrefix = QStringLiteral("seller.settings");
    return inputs;
}

} // namespace seller_settings_shell_detail

SellerSettingsShell::SellerSettingsShell(ProviderContainer& container, AppRouter& router, SellerSettingsTab tab,
                                         QWidget* body, QWidget* parent)
    // The panel takes 74.33 % of the width, centred.
    : SettingsShell(container, router,
                    SettingsPanelLook{QStringLiteral("sellerSettingsShell"), QStringLiteral("sellerSettingsPanel"), 1283,
                                      7433, QMargins(16, 16, 16, 12), 24},
                    sellerSaveRowInputs(), container.read(sellerSettingsDataProvider),
                    QStringLiteral("SellerSettingsShell.loadFailed"), parent),
      m_tab(tab)
{
    auto* working = m_workingLayout;
    working->setSpacing(24);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(9);
    for (SellerSettingsTab t : allSellerSettingsTabs()) {
        auto* pill = new QPushButton(sellerSettingsTabLabel(t), m_working);
        pill->setObjectName(QStringLiteral("seller.settings.tab.") + sellerSettingsTabLabel(t).toLower());
        const bool selected = t == tab;
        // A disabled button emits no clicked signal, so the current tab cannot route to itself.
        // The connect below is skipped for it as well.
        pill->setEnabled(!selected);
        pill->setCursor(selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Keyboard focus shows the ring; only a pointer tap switches tabs.
        pill->setFocusPolicy(selected ? Qt::NoFocus : Qt::TabFocus);
        markKeyboardFocus(pill);
        if (!selected)
            connect(pill, &QPushButton::clicked, this, [this, t] { m_router.go(sellerSettingsTabRoute(t)); });
        pills->addWidget(pill, 1);
        // Kept in display order for pill() and applyScale(), which both walk this list.
        m_pills.append({t, pill});
    }
    working->addLayout(pills);
    // A null body is accepted and leaves just the pills and the version label.
    if (body) {
        body->setParent(m_working);
        working->addWidget(body, 1);
    }
    // The spacer is -16, which offsets the layout's spacing of 24 and leaves a gap of 8 above the
    // version label.
    working->addSpacing(8 - 24);
    working->addWidget(new AppVersionLabel(container, m_working), 0, Qt::AlignHCenter);
    // Stays last: applyScale() sizes the pills found in m_pills, so the list has to be full by
    // then.
    followScale();
}

SellerSettingsShell::~SellerSettingsShell() = default;

// Returns null when the tab has no pill.
QPushButton* SellerSettingsShell::pill(SellerSettingsTab tab) const
{
    for (const auto& [t, w] : m_pills)
        if (t == tab)
            return w;
    return nullptr;
}

void SellerSettingsShell::applyScale()
{
    // The style sheet is rebuilt on every scale change because the corner radius is written into
    // it. Half the height gives round ends: a pill 36 high gets a radius of 18, and one 45 high
    // gets 22 by integer division.
    const double f = UiScale::of(this);
    const int pillHeight = scaledPx(36, f);
    QFont body(QStringLiteral("Inter"));
    body.setPixelSize(scaledPx(14, f));
    for (const auto& [t, w] : m_pills) {
        w->setFixedHeight(pillHeight);
        w->setStyleSheet(sellerPillStyle(t == m_tab, pillHeight / 2));
        w->setFont(body);
    }
}

} // namespace ferrolyn
