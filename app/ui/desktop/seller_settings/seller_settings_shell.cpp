#include "ui/desktop/seller_settings/seller_settings_shell.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "features/seller_settings/seller_settings.h"
#include "features/seller_settings/seller_settings_data.h"
#include "ui/desktop/buyer_settings/settings_dialogs.h"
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

constexpr int kSavedHoldMs = 800;
constexpr int kSavedFadeMs = 1500;

QString sellerPillStyle(bool selected, int radius)
{
    return (selected ? QStringLiteral("QPushButton{background:#E6E8EC;color:#12151A;border:none;border-radius:%1px;}")
                     : QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:#9BA1AB;border:none;border-radius:%1px;}"
                                      "QPushButton:focus{color:white;border:1px solid white;}"))
        .arg(radius);
}

} // namespace seller_settings_shell_detail

using namespace seller_settings_shell_detail;

const Provider<BuyerSettingsSaveHandleNotifier> sellerSettingsSaveHandleProvider("sellerSettingsSaveHandleProvider", [](Ref&) {
    return std::make_shared<BuyerSettingsSaveHandleNotifier>();
});
const Provider<SaveStatusNotifier> sellerSaveStatusProvider("sellerSaveStatusProvider",
                                                            [](Ref&) { return std::make_shared<SaveStatusNotifier>(); });

void registerSellerSaveHandleLater(QPointer<ProviderContainer> container, QObject* owner, std::function<bool()> isDirty,
                                   std::function<QCoro::Task<bool>()> save)
{
    QTimer::singleShot(0, owner, [container, owner, isDirty, save] {
        if (!container)
            return;
        SellerSettingsSaveHandle handle;
        handle.isDirty = isDirty();
        handle.owner = owner;
        handle.save = save;
        container->read(sellerSettingsSaveHandleProvider).registerHandle(std::move(handle));
    });
}

void unregisterSellerSaveHandleLater(QPointer<ProviderContainer> container, const void* owner)
{
    QTimer::singleShot(0, [container, owner] {
        if (!container)
            return;
        auto& handles = container->read(sellerSettingsSaveHandleProvider);
        if (handles.state() && handles.state()->owner == owner)
            handles.unregister();
    });
}

SellerSettingsShell::SellerSettingsShell(ProviderContainer& container, AppRouter& router, SellerSettingsTab tab,
                                         QWidget* body, QWidget* parent)
    : QWidget(parent), m_container(&container), m_router(router), m_tab(tab)
{
    setObjectName(QStringLiteral("sellerSettingsShell"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sellerSettingsShell{background:#0D0F13;} #sellerSettingsPanel{background:#171A20;border-radius:16px;}"));
    auto* outer = new QHBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sellerSettingsPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The panel takes 74.33 % of the width, centred.
    outer->addStretch(1283);
    outer->addWidget(panel, 7433);
    outer->addStretch(1283);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(24);

    auto* saveRow = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save"), panel);
    m_save->setObjectName(QStringLiteral("seller.settings.save"));
    m_save->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:white;border:none;border-radius:18px;}"
                                         "QPushButton:hover{background:#4DA3FF;color:#12151A;}"
                                         "QPushButton:focus{border:1px solid white;}"
                                         "QPushButton:disabled{color:rgba(255,255,255,110);background:rgba(255,255,255,9);}"));
    m_status = new QLabel(panel);
    m_status->setObjectName(QStringLiteral("seller.settings.saveStatus"));
    m_statusOpacity = new QGraphicsOpacityEffect(m_status);
    m_statusOpacity->setOpacity(0);
    m_status->setGraphicsEffect(m_statusOpacity);
    m_statusFade = new QPropertyAnimation(m_statusOpacity, "opacity", this);
    m_statusFade->setDuration(kSavedFadeMs);
    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setSingleShot(true);
    m_fadeTimer->setInterval(kSavedHoldMs);
    connect(m_fadeTimer, &QTimer::timeout, this, [this] {
        m_statusFade->stop();
        m_statusFade->setStartValue(m_statusOpacity->opacity());
        m_statusFade->setEndValue(0.0);
        m_statusFade->start();
    });
    m_title = new QLabel(QStringLiteral("SETTINGS"), panel);
    m_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    saveRow->addWidget(m_save);
    saveRow->addSpacing(12);
    saveRow->addWidget(m_status);
    saveRow->addStretch(1);
    saveRow->addWidget(m_title);
    column->addLayout(saveRow);

    m_working = new QWidget(panel);
    auto* working = new QVBoxLayout(m_working);
    working->setContentsMargins(0, 0, 0, 0);
    working->setSpacing(24);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(9);
    for (SellerSettingsTab t : allSellerSettingsTabs()) {
        auto* pill = new QPushButton(sellerSettingsTabLabel(t), m_working);
        pill->setObjectName(QStringLiteral("seller.settings.tab.") + sellerSettingsTabLabel(t).toLower());
        const bool selected = t == tab;
        pill->setEnabled(!selected);
        pill->setCursor(selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Keyboard focus shows the ring; only a pointer tap switches tabs.
        pill->setFocusPolicy(selected ? Qt::NoFocus : Qt::TabFocus);
        if (!selected)
            connect(pill, &QPushButton::clicked, this, [this, t] { m_router.go(sellerSettingsTabRoute(t)); });
        pills->addWidget(pill, 1);
        m_pills.append({t, pill});
    }
    working->addLayout(pills);
    if (body) {
        body->setParent(m_working);
        working->addWidget(body, 1);
    }
    working->addSpacing(8 - 24);
    working->addWidget(new AppVersionLabel(container, m_working), 0, Qt::AlignHCenter);
    column->addWidget(m_working, 1);

    m_statusHolder = &container.read(sellerSaveStatusProvider);
    m_statusHolder->set(SaveStatus::idle);
    m_handleWatch = container.read(sellerSettingsSaveHandleProvider).listen([this](const auto&, const auto&) { refreshSaveRow(); });
    m_statusWatch = m_statusHolder->listen([this](SaveStatus previous, SaveStatus next) { onStatus(previous, next); });
    m_dataWatch = container.read(sellerSettingsDataProvider)
                      .listen([this](const SellerSettingsDataState& previous, const SellerSettingsDataState& next) {
                          if (next.kind != SellerSettingsDataState::Kind::error
                              || previous.kind == SellerSettingsDataState::Kind::error)
                              return;
                          QPointer<SellerSettingsShell> self(this);
                          QTimer::singleShot(0, this, [self] {
                              if (self)
                                  launchDetached(QStringLiteral("SellerSettingsShell.loadFailed"),
                                                 showSettingsError(self, kSellerSettingsGenericError));
                          });
                      });
    connect(m_save, &QPushButton::clicked, this, &SellerSettingsShell::runSave);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    refreshSaveRow();
}

SellerSettingsShell::~SellerSettingsShell()
{
    *m_alive = false;
    QPointer<ProviderContainer> container = m_container;
    QTimer::singleShot(0, [container] {
        if (container)
            container->read(sellerSaveStatusProvider).set(SaveStatus::idle);
    });
}

QPushButton* SellerSettingsShell::pill(SellerSettingsTab tab) const
{
    for (const auto& [t, w] : m_pills)
        if (t == tab)
            return w;
    return nullptr;
}

void SellerSettingsShell::applyScale()
{
    const double f = UiScale::of(this);
    const int pillHeight = scaledPx(36, f);
    QFont body(QStringLiteral("Inter"));
    body.setPixelSize(scaledPx(14, f));
    for (const auto& [t, w] : m_pills) {
        w->setFixedHeight(pillHeight);
        w->setStyleSheet(sellerPillStyle(t == m_tab, pillHeight / 2));
        w->setFont(body);
    }
    m_save->setFixedSize(scaledPx(84, f), scaledPx(36, f));
    m_save->setFont(body);
    m_status->setFont(body);
    QFont title(QStringLiteral("Syncopate"));
    title.setPixelSize(scaledPx(18, f));
    title.setBold(true);
    m_title->setFont(title);
    m_title->setStyleSheet(QStringLiteral("color:white;"));
}

void SellerSettingsShell::refreshSaveRow()
{
    if (!m_container)
        return;
    const auto& handle = m_container->read(sellerSettingsSaveHandleProvider).state();
    const SaveStatus status = m_statusHolder->state();
    const bool saving = status == SaveStatus::saving;
    m_save->setEnabled(handle && handle->isDirty && handle->save && !saving);
    m_save->setCursor(m_save->isEnabled() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    m_status->setText(saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Saved"));
    m_status->setStyleSheet(saving ? QStringLiteral("color:#4DA3FF;") : QStringLiteral("color:#3DD68C;"));
    if (saving)
        m_statusOpacity->setOpacity(1.0);
    if (saving && !m_working->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(m_working);
        dim->setOpacity(0.5);
        m_working->setGraphicsEffect(dim);
    } else if (!saving && m_working->graphicsEffect()) {
        m_working->setGraphicsEffect(nullptr);
    }
    m_working->setAttribute(Qt::WA_TransparentForMouseEvents, saving);
}

void SellerSettingsShell::onStatus(SaveStatus, SaveStatus next)
{
    refreshSaveRow();
    if (next == SaveStatus::saved) {
        m_fadeTimer->stop();
        m_statusFade->stop();
        m_statusFade->setStartValue(m_statusOpacity->opacity());
        m_statusFade->setEndValue(1.0);
        m_statusFade->start();
        m_fadeTimer->start();
    } else if (next == SaveStatus::idle) {
        m_fadeTimer->stop();
        m_statusFade->stop();
        m_statusOpacity->setOpacity(0);
    }
}

void SellerSettingsShell::runSave()
{
    if (!m_container || !m_save->isEnabled())
        return;
    const auto handle = m_container->read(sellerSettingsSaveHandleProvider).state();
    if (!handle || !handle->save)
        return;
    m_statusHolder->set(SaveStatus::saving);
    auto run = [](QPointer<SellerSettingsShell> self, std::weak_ptr<bool> alive,
                  std::function<QCoro::Task<bool>()> save) -> QCoro::Task<void> {
        bool ok = false;
        bool failed = false;
        try {
            ok = co_await save();
        } catch (...) {
            failed = true;
        }
        if (alive.expired() || !self)
            co_return;
        self->m_statusHolder->set(ok ? SaveStatus::saved : SaveStatus::idle);
        // A save that throws leaves the saving state and says so; the edits stay.
        if (failed)
            co_await showSettingsError(self, kSellerSettingsGenericError);
    };
    launchDetached(QStringLiteral("SellerSettingsShell.save"), run(this, m_alive, handle->save));
}

} // namespace ferrolyn
