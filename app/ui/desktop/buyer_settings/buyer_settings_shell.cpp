#include "ui/desktop/buyer_settings/buyer_settings_shell.h"

#include "core/async/async.h"
#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "ui/desktop/buyer_settings/settings_dialogs.h"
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

constexpr int kFadeHoldMs = 800;
constexpr int kFadeAnimMs = 1500;

QString pillStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton{background:#E6E8EC;color:#12151A;border:none;border-radius:%1px;padding:0 18px;}")
                    : QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:#9BA1AB;border:none;border-radius:%1px;padding:0 18px;}"
                                     "QPushButton:hover,QPushButton:focus{color:white;border:1px solid white;}"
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

QList<BuyerSettingsPill> buyerSettingsPills(const QString& clientId, bool salesTaxExemptAll)
{
    QList<BuyerSettingsPill> out;
    for (BuyerSettingsTab tab : {BuyerSettingsTab::company, BuyerSettingsTab::user, BuyerSettingsTab::shipments,
                                 BuyerSettingsTab::resaleCerts, BuyerSettingsTab::payments, BuyerSettingsTab::notifications}) {
        if (tab == BuyerSettingsTab::resaleCerts && clientId == QLatin1String("duvanel"))
            continue;
        const bool disabled = tab == BuyerSettingsTab::resaleCerts
                              && (clientId == QLatin1String("zdx") || clientId == QLatin1String("ferrolyn") || salesTaxExemptAll);
        out.append({tab, disabled});
    }
    return out;
}

void registerSaveHandleLater(QPointer<ProviderContainer> container, QObject* owner, std::function<bool()> isDirty,
                             std::function<QCoro::Task<bool>()> save)
{
    QTimer::singleShot(0, owner, [container, owner, isDirty, save] {
        if (!container)
            return;
        BuyerSettingsSaveHandle handle;
        handle.isDirty = isDirty();
        handle.owner = owner;
        handle.save = save;
        container->read(buyerSettingsSaveHandleProvider).registerHandle(std::move(handle));
    });
}

void unregisterSaveHandleLater(QPointer<ProviderContainer> container, const void* owner)
{
    QTimer::singleShot(0, [container, owner] {
        if (!container)
            return;
        auto& handles = container->read(buyerSettingsSaveHandleProvider);
        if (handles.state() && handles.state()->owner == owner)
            handles.unregister();
    });
}

BuyerSettingsShell::BuyerSettingsShell(ProviderContainer& container, AppRouter& router, BuyerSettingsTab tab,
                                       QWidget* body, QWidget* trailingAction, QWidget* parent)
    : QWidget(parent), m_container(&container), m_router(router), m_tab(tab)
{
    setObjectName(QStringLiteral("buyerSettingsShell"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#buyerSettingsShell{background:#0D0F13;} #settingsPanel{background:#171A20;border-radius:16px;}"));
    auto* outer = new QHBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("settingsPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    outer->addStretch(13);
    outer->addWidget(panel, 74);
    outer->addStretch(13);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 16, 24, 8);
    column->setSpacing(12);

    // Save row.
    auto* saveRow = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save"), panel);
    m_save->setObjectName(QStringLiteral("settings.save"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:white;border:none;border-radius:18px;}"
                                         "QPushButton:hover{background:#4DA3FF;color:#12151A;}"
                                         "QPushButton:focus{border:1px solid white;}"
                                         "QPushButton:disabled{color:rgba(255,255,255,110);background:rgba(255,255,255,9);}"));
    m_status = new QLabel(panel);
    m_status->setObjectName(QStringLiteral("settings.saveStatus"));
    m_statusOpacity = new QGraphicsOpacityEffect(m_status);
    m_statusOpacity->setOpacity(0);
    m_status->setGraphicsEffect(m_statusOpacity);
    m_statusFade = new QPropertyAnimation(m_statusOpacity, "opacity", this);
    m_statusFade->setDuration(kFadeAnimMs);
    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setSingleShot(true);
    m_fadeTimer->setInterval(kFadeHoldMs);
    connect(m_fadeTimer, &QTimer::timeout, this, [this] {
        m_statusFade->stop();
        m_statusFade->setStartValue(m_statusOpacity->opacity());
        m_statusFade->setEndValue(0.0);
        m_statusFade->start();
    });
    m_title = new QLabel(QStringLiteral("SETTINGS"), panel);
    m_title->setObjectName(QStringLiteral("settings.title"));
    m_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const bool saveRowShown = buyerSettingsTabUsesSaveRow(tab);
    m_save->setVisible(saveRowShown);
    m_status->setVisible(saveRowShown);
    saveRow->addWidget(m_save);
    saveRow->addSpacing(12);
    saveRow->addWidget(m_status);
    saveRow->addStretch(1);
    saveRow->addWidget(m_title);
    column->addLayout(saveRow);

    // Working area: pills, notice, body, version.
    m_working = new QWidget(panel);
    auto* working = new QVBoxLayout(m_working);
    working->setContentsMargins(0, 0, 0, 0);
    working->setSpacing(12);
    auto* tabRow = new QHBoxLayout;
    m_pillRow = new QWidget(m_working);
    auto* pills = new QHBoxLayout(m_pillRow);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(9);
    const ClientConfig client = container.read(clientConfigProvider).state();
    const bool exempt = container.read(tenantSalesTaxExemptProvider).state();
    for (const BuyerSettingsPill& entry : buyerSettingsPills(client.id, exempt)) {
        auto* pill = new QPushButton(buyerSettingsTabLabel(entry.tab), m_pillRow);
        pill->setObjectName(QStringLiteral("settings.tab.") + buyerSettingsTabRoute(entry.tab).section(QLatin1Char('/'), -1));
        const bool selected = entry.tab == tab;
        pill->setEnabled(!entry.disabled);
        pill->setProperty("selected", selected);
        pill->setCursor(entry.disabled ? Qt::ForbiddenCursor : selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
        pill->setFocusPolicy(selected || entry.disabled ? Qt::NoFocus : Qt::StrongFocus);
        const BuyerSettingsTab target = entry.tab;
        if (!selected && !entry.disabled)
            connect(pill, &QPushButton::clicked, this, [this, target] { m_router.go(buyerSettingsTabRoute(target)); });
        pills->addWidget(pill);
        m_pills.append({entry.tab, pill});
    }
    pills->addStretch(1);
    tabRow->addWidget(m_pillRow, 1);
    if (trailingAction) {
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
        working->addWidget(body, 1);
    }
    auto* version = new AppVersionLabel(container, m_working);
    working->addWidget(version, 0, Qt::AlignHCenter);
    column->addWidget(m_working, 1);


    m_statusHolder = &container.read(saveStatusProvider);
    m_statusHolder->set(SaveStatus::idle);
    m_handleWatch = container.read(buyerSettingsSaveHandleProvider).listen([this](const auto&, const auto&) { refreshSaveRow(); });
    m_statusWatch = m_statusHolder->listen([this](SaveStatus previous, SaveStatus next) { onStatus(previous, next); });
    m_dataWatch = container.read(buyerSettingsDataProvider)
                      .listen([this](const BuyerSettingsDataState& previous, const BuyerSettingsDataState& next) {
                          refreshSaveRow();
                          const bool wasError = previous.kind == BuyerSettingsDataState::Kind::error;
                          if (next.kind != BuyerSettingsDataState::Kind::error || wasError)
                              return;
                          QPointer<BuyerSettingsShell> self(this);
                          QTimer::singleShot(0, this, [self] {
                              if (!self)
                                  return;
                              launchDetached(QStringLiteral("BuyerSettingsShell.loadFailed"),
                                             showSettingsError(self, kBuyerSettingsGenericError));
                          });
                      });
    connect(m_save, &QPushButton::clicked, this, &BuyerSettingsShell::runSave);

    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    refreshSaveRow();
}

BuyerSettingsShell::~BuyerSettingsShell()
{
    *m_alive = false;
    // A status left by this page never shows on the next one.
    QPointer<ProviderContainer> container = m_container;
    QTimer::singleShot(0, [container] {
        if (container)
            container->read(saveStatusProvider).set(SaveStatus::idle);
    });
}

QWidget* BuyerSettingsShell::pill(BuyerSettingsTab tab) const
{
    for (const auto& [t, w] : m_pills)
        if (t == tab)
            return w;
    return nullptr;
}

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
        w->setStyleSheet(pillStyle(tab == m_tab).arg(pillHeight / 2));
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(scaledPx(14, f));
        w->setFont(font);
    }
    m_save->setFixedSize(scaledPx(84, f), scaledPx(36, f));
    QFont body(QStringLiteral("Inter"));
    body.setPixelSize(scaledPx(14, f));
    m_save->setFont(body);
    m_status->setFont(body);
    m_notice->setFont(body);
    QFont title(QStringLiteral("Syncopate"));
    title.setPixelSize(scaledPx(18, f));
    title.setBold(true);
    m_title->setFont(title);
    m_title->setStyleSheet(QStringLiteral("color:white;"));
}

void BuyerSettingsShell::refreshSaveRow()
{
    if (!m_container)
        return;
    const auto& handle = m_container->read(buyerSettingsSaveHandleProvider).state();
    const bool loaded = m_container->read(buyerSettingsDataProvider).state().holdsMap();
    const SaveStatus status = m_statusHolder->state();
    m_save->setEnabled(loaded && handle && handle->isDirty && handle->save && status != SaveStatus::saving);
    const bool saving = status == SaveStatus::saving;
    m_status->setText(saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Saved"));
    m_status->setStyleSheet(saving ? QStringLiteral("color:#4DA3FF;") : QStringLiteral("color:#3DD68C;"));
    if (saving)
        m_statusOpacity->setOpacity(1.0);
    if (buyerSettingsTabUsesSaveRow(m_tab)) {
        // Installed only while saving: a lasting effect here would hide the
        // fields' own opacity effects.
        if (saving && !m_working->graphicsEffect()) {
            m_dim = new QGraphicsOpacityEffect(m_working);
            m_dim->setOpacity(0.5);
            m_working->setGraphicsEffect(m_dim);
        } else if (!saving && m_working->graphicsEffect()) {
            m_working->setGraphicsEffect(nullptr);
            m_dim = nullptr;
        }
        m_working->setAttribute(Qt::WA_TransparentForMouseEvents, saving);
    }
}

void BuyerSettingsShell::onStatus(SaveStatus previous, SaveStatus next)
{
    refreshSaveRow();
    if (next == SaveStatus::saved) {
        m_fadeTimer->stop();
        m_statusFade->stop();
        m_statusFade->setStartValue(m_statusOpacity->opacity());
        m_statusFade->setEndValue(1.0);
        m_statusFade->start();
        m_fadeTimer->start();
    } else if (previous == SaveStatus::saved && next == SaveStatus::idle) {
        m_statusOpacity->setOpacity(0);
    } else if (next == SaveStatus::idle) {
        m_statusOpacity->setOpacity(0);
    }
}

void BuyerSettingsShell::runSave()
{
    if (!m_container || !m_save->isEnabled())
        return;
    const auto handle = m_container->read(buyerSettingsSaveHandleProvider).state();
    if (!handle || !handle->save)
        return;
    m_statusHolder->set(SaveStatus::saving);
    auto run = [](QPointer<BuyerSettingsShell> self, std::weak_ptr<bool> alive,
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
        // A save that fails outright ends the saving state and says so; the edits stay.
        if (failed)
            co_await showSettingsError(self, kBuyerSettingsGenericError);
    };
    launchDetached(QStringLiteral("BuyerSettingsShell.save"), run(this, m_alive, handle->save));
}

} // namespace ferrolyn
