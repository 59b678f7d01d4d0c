/*
 * Lists the notification events that concern sellers, in sections, with an email and a desktop
 * chip for each event. seed() receives the provider state, copies a newly loaded model into the
 * draft, redraws the page and registers the save handle. rebuild() draws an error text, a loading
 * text or the full list, depending on the provider's phase and on whether a draft exists. The
 * chips report clicks to toggle(), and the save handle compares and saves the draft through the
 * notification settings notifier.
 */
#include "ui/desktop/seller_settings/seller_notifications_tab.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/seller_settings/seller_settings_tab_parts.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "features/account/account_notifiers.h"
#include "features/account/account_results.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "features/seller_settings/seller_settings.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_form_support.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/input_formatters.h"
#include "ui/shared/text_controller.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ferrolyn {

using namespace seller_settings_tabs_detail;

// ---- Notifications ---------------------------------------------------------

bool isSellerFacingEvent(const NotificationEventDef& event)
{
    // An event without a user type counts as meant for everyone, and testing that first keeps the
    // empty optional from being dereferenced. The comparison is exact: "seller" and "user" pass,
    // while "buyer" or "Seller" do not.
    return !event.toUserType || *event.toUserType == QLatin1String("seller") || *event.toUserType == QLatin1String("user");
}

SellerNotificationsTabScreen::SellerNotificationsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : NotificationPrefsPage(container, QStringLiteral("seller.notifications"), parent)
{
    // m_rows and m_content are already usable here, because the base class constructor has run
    // before this body.
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(16);
    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::notifications, sellerScrollBody(m_content), this);
    sellerTabPage(this, m_shell);
    // Called here and not from the base constructor: while the base is under construction, a
    // virtual call would not reach this class's seed() or scheduleHandle(). It comes last, when
    // the shell is in place.
    follow(QStringLiteral("SellerNotificationsTab.error"), kSellerSettingsGenericError);
}

SellerNotificationsTabScreen::~SellerNotificationsTabScreen()
{
    unregisterSellerSaveHandleLater(m_container, this);
}

void SellerNotificationsTabScreen::seed(const NotificationSettingsState& state)
{
    // The new model is compared with the last one loaded, not with the draft, so a repeated
    // notification does not wipe edits. With model A loaded and the draft edited to B, receiving A
    // again keeps B, while receiving C replaces both seed and draft with C.
    if (state.phase == NotificationSettingsState::Phase::data && (!m_seed || !(*m_seed == state.model))) {
        m_seed = state.model;
        m_draft = state.model;
    }
    // Runs even when the model is unchanged, because the phase alone may have moved, for example
    // from loading to error.
    rebuild();
    scheduleHandle();
}

void SellerNotificationsTabScreen::scheduleHandle()
{
    // Without a draft there is nothing to compare or save, so no handle is registered.
    if (!m_draft)
        return;
    QPointer<SellerNotificationsTabScreen> self(this);
    registerSellerSaveHandleLater(
        m_container, this,
        [self] {
            // With the tab, the container or the draft gone, the handle reports no unsaved
            // changes.
            if (!self || !self->m_container || !self->m_draft)
                return false;
            NotificationSettingsNotifier& holder = self->m_container->read(notificationSettingsProvider);
            // Before any load or save the shown model is the baseline.
            return holder.saved() ? holder.isDirty(*self->m_draft) : !(*self->m_draft == holder.state().model);
        },
        [self]() -> QCoro::Task<bool> {
            // The captures of a coroutine lambda live in the lambda object, not in the coroutine
            // frame. The caller must keep that object alive until the task ends, since self is
            // read again after the await.
            if (!self || !self->m_container || !self->m_draft)
                co_return false;
            // A copy is saved, so a chip clicked during the await cannot alter what is being sent.
            const NotificationSettingsModel draft = *self->m_draft;
            const bool ok = co_await self->m_container->read(notificationSettingsProvider).save(draft);
            // The handle is registered again after a successful save, as the baseline for the
            // dirty check has moved.
            if (ok && self)
                self->scheduleHandle();
            co_return ok;
        });
}

void SellerNotificationsTabScreen::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so both are released here; spacing
    // and stretch items have no widget. deleteLater() keeps a widget from being destroyed while it
    // is still handling an event.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!m_container)
        return;
    const NotificationSettingsState& state = m_container->read(notificationSettingsProvider).state();
    // Tested before the draft, so a failed load shows its message even when a draft from an
    // earlier load is still held.
    if (state.phase == NotificationSettingsState::Phase::error) {
        auto* failed = new QLabel(QStringLiteral("Failed to load notification settings."), m_content);
        failed->setProperty("note", true);
        m_rows->addWidget(failed, 0, Qt::AlignCenter);
        return;
    }
    if (state.phase == NotificationSettingsState::Phase::loading || !m_draft) {
        m_rows->addWidget(new QLabel(QStringLiteral("Loading\u2026"), m_content), 0, Qt::AlignCenter);
        return;
    }
    auto* legend = new QLabel(
        QStringLiteral("Some notifications are required and unable to opt-out. Select the notifications you would like to "
                       "receive and how you would like receive them: by <b>Email</b> [E], or <b>Desktop</b> [D]."),
        m_content);
    legend->setObjectName(QStringLiteral("seller.notifications.legend"));
    legend->setWordWrap(true);
    m_rows->addWidget(legend);
    m_rows->addSpacing(8);
    // This list fixes the order of the sections; a category whose name matches none of the three
    // labels is not drawn.
    for (SellerNotificationCategoryName name : {SellerNotificationCategoryName::userAccount,
                                                SellerNotificationCategoryName::orderUpdates,
                                                SellerNotificationCategoryName::appFeatures}) {
        const QString label = sellerNotificationCategoryLabel(name);
        std::vector<NotificationEventDef> events;
        // Categories are matched by their label text, so the label must equal the name in the data
        // exactly. Two categories with the same name end up in one section.
        for (const NotificationCategory& category : m_draft->categories)
            if (category.name == label)
                for (const NotificationEventDef& e : category.events)
                    if (isSellerFacingEvent(e))
                        events.push_back(e);
        // Leaves out the header when no event in the category concerns sellers.
        if (events.empty())
            continue;
        auto* section = new QWidget(m_content);
        section->setObjectName(QStringLiteral("seller.notifications.section.") + sellerNotificationCategoryKey(name));
        section->setAttribute(Qt::WA_StyledBackground);
        // A style sheet without a selector also applies to child widgets, which is why the labels
        // and chips below set their own transparent background.
        section->setStyleSheet(QStringLiteral("background:rgba(255,255,255,10);border-radius:12px;"));
        auto* sectionRow = new QHBoxLayout(section);
        auto* header = new QLabel(label, section);
        header->setObjectName(QStringLiteral("seller.notifications.sectionHeader.") + sellerNotificationCategoryKey(name));
        header->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;background:transparent;"));
        // The stretch factors split the row's width: 4 parts for the header against 6 for the
        // events.
        sectionRow->addWidget(header, 4);
        auto* eventColumn = new QVBoxLayout;
        for (const NotificationEventDef& e : events) {
            auto* row = new QHBoxLayout;
            auto* title = new QLabel(e.displayTitle.toUpper(), section);
            title->setObjectName(QStringLiteral("seller.notifications.row.label.") + e.referenceColumn);
            title->setToolTip(e.tooltip);
            title->setStyleSheet(QStringLiteral("background:transparent;"));
            row->addWidget(title, 1);
            const NotificationChannels prefs = m_draft->prefsFor(e.referenceColumn);
            for (NotificationChannelKind kind : {NotificationChannelKind::email, NotificationChannelKind::desktop}) {
                const bool isEmail = kind == NotificationChannelKind::email;
                auto* chip = new QPushButton(isEmail ? QStringLiteral("E") : QStringLiteral("D"), section);
                chip->setObjectName(chipName(e.referenceColumn, kind));
                chip->setCheckable(true);
                // The desktop choice is kept in the field named pusher.
                chip->setChecked(isEmail ? prefs.email : prefs.pusher);
                // A chip for a channel the event does not offer still shows its stored state but
                // cannot be clicked.
                const bool enabled = e.offers(kind);
                chip->setEnabled(enabled);
                chip->setCursor(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
                // The chip shows a single letter, so assistive tools get a full phrase: the title
                // "New Order" gives "Email notifications for new order".
                chip->setAccessibleName((isEmail ? QStringLiteral("Email") : QStringLiteral("Desktop"))
                                        + QStringLiteral(" notifications for ") + e.displayTitle.toLower());
                chip->setFixedSize(16, 16);
                const QString fill = isEmail ? QStringLiteral("#F5A623") : QStringLiteral("#2F80ED");
                // Of rules with equal weight the later one wins, so a checked chip keeps its dark
                // letter while hovered, and a disabled chip keeps its faded letter even when
                // checked.
                chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #9BA1AB;border-radius:3px;color:#9BA1AB;"
                                                   "background:transparent;min-height:16px;padding:0;font-size:10px;}"
                                                   "QPushButton:hover{border-color:white;color:white;}"
                                                   "QPushButton:checked{background:%1;color:#0D0F13;border-color:%1;}"
                                                   "QPushButton:disabled{color:rgba(155,161,171,90);border-color:rgba(155,161,171,90);}")
                                        .arg(fill));
                // The name is copied into the lambda, because the events vector is gone by the
                // time a click arrives.
                const QString column = e.referenceColumn;
                // clicked is not emitted by setChecked(), so setting the initial state does not
                // come back as an edit.
                connect(chip, &QPushButton::clicked, this, [this, column, kind] { toggle(column, kind); });
                row->addWidget(chip);
                row->addSpacing(isEmail ? 24 : 0);
            }
            eventColumn->addLayout(row);
        }
        sectionRow->addLayout(eventColumn, 6);
        m_rows->addWidget(section);
    }
    m_rows->addStretch(1);
}

} // namespace ferrolyn
