/*
 * Shows the buyer-facing notification events as rows of checkable chips and keeps the choices in a
 * draft until they are saved. seed takes in a settings state, decides whether the draft follows
 * it, and calls rebuild, which recreates the rows from that draft. A click on a chip goes to
 * toggle with the event's column and channel. scheduleHandle registers a dirty check and a save,
 * both of which read the draft when they are called, not when they are registered. m_lastSeeded is
 * the model against which unsaved choices are recognised.
 */
#include "ui/desktop/buyer_settings/notifications_tab.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "features/settings_common/settings_form_state.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_panel.h"
#include "ui/desktop/buyer_settings/settings_tab_controllers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace notifications_tab_detail {

// The first string is both the heading and the key matched against the model's category names; the
// second only goes into object names. A category of the model that is missing here gets no
// section.
const QList<QPair<QString, QString>>& categoryOrder()
{
    static const QList<QPair<QString, QString>> order{{QStringLiteral("USER ACCOUNT"), QStringLiteral("userAccount")},
                                                      {QStringLiteral("ORDER UPDATES"), QStringLiteral("orderUpdates")},
                                                      {QStringLiteral("APP FEATURES"), QStringLiteral("appFeatures")}};
    return order;
}

QString chipStyle(NotificationChannelKind kind)
{
    // The one arg call below fills both %1 places, so the background and the border of a checked
    // chip share this colour.
    const QString fill = kind == NotificationChannelKind::email ? QStringLiteral("#FFC44F") : QStringLiteral("#459FFF");
    return QStringLiteral("QPushButton{min-width:16px;max-width:16px;min-height:16px;max-height:16px;border-radius:3px;"
                          "border:1px solid #9B9EAC;color:#9B9EAC;background:transparent;font-size:13px;padding:0;}"
                          "QPushButton:hover{border-color:white;color:white;}"
                          "QPushButton:checked{background:%1;border-color:%1;color:#12151A;}"
                          "QPushButton:disabled{border-color:rgba(155,158,172,110);color:rgba(155,158,172,110);}"
                          "QPushButton:checked:disabled{background:rgba(255,255,255,60);}")
        .arg(fill);
}

} // namespace notifications_tab_detail

using namespace notifications_tab_detail;

bool isBuyerFacingEvent(const NotificationEventDef& event)
{
    // The first test also guards the dereferences after it: an event without a type is accepted
    // before the optional is read.
    return !event.toUserType || *event.toUserType == QLatin1String("buyer") || *event.toUserType == QLatin1String("user");
}

bool notificationEmailColumnShown(const QString& clientId)
{
    // The comparison is exact and case-sensitive, and an id that matches none of the three keeps
    // the column.
    return clientId != QLatin1String("zdx") && clientId != QLatin1String("ferrolyn") && clientId != QLatin1String("kestrom");
}

NotificationsTabScreen::NotificationsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : NotificationPrefsPage(container, QStringLiteral("notifications"), parent)
{
    // Read once at construction, so the set of chip columns stays the same for the life of the
    // page. rebuild uses it for the legend as well as for the chips.
    m_emailShown = notificationEmailColumnShown(container.read(clientConfigProvider).state().id);
    m_rows->setContentsMargins(0, 0, 8, 0);
    m_placeholder = new QLabel(m_content);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setStyleSheet(QStringLiteral("color:#9BA1AB;"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}"));
    scroll->setWidget(m_content);
    m_shell = new BuyerSettingsShell(container, router, BuyerSettingsTab::notifications, scroll, nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    // Comes last because seed dereferences m_placeholder and m_shell, which have to exist before a
    // state can arrive.
    follow(QStringLiteral("NotificationsTab.loadFailed"), kBuyerSettingsGenericError);
}

NotificationsTabScreen::~NotificationsTabScreen()
{
    unregisterSaveHandleLater(m_container, this);
}

void NotificationsTabScreen::seed(const NotificationSettingsState& state)
{
    if (state.phase != NotificationSettingsState::Phase::data) {
        // The text is set even when a draft exists, but rebuild shows the placeholder only without
        // one. A reload or a failure after the first data therefore leaves the rows on screen.
        m_placeholder->setText(state.phase == NotificationSettingsState::Phase::loading ? QStringLiteral("Loading\u2026")
                                                                                        : QStringLiteral("Failed to load notification settings."));
        rebuild();
        return;
    }
    // An identical model changes nothing, so the rows are not torn down and the notice stays as it
    // is. Without a draft the model is taken even if it is equal.
    if (m_lastSeeded && *m_lastSeeded == state.model && m_draft)
        return;
    // The buyer's unsaved toggles stay when the same choices arrive again; a
    // different model from the server replaces the draft only when nothing is unsaved.
    const bool unsaved = m_draft && m_lastSeeded && !(*m_draft == *m_lastSeeded);
    // Moves to the new model even when the draft is kept. With model A seeded and the draft
    // toggled to A1, the arrival of B leaves A1 on screen with the notice, and from then on A1 is
    // compared with B.
    m_lastSeeded = state.model;
    if (!unsaved)
        m_draft = state.model;
    m_shell->setNotice(unsaved ? kServerChangedNotice : QString());
    rebuild();
    scheduleHandle();
}

void NotificationsTabScreen::rebuild()
{
    // Deleting a layout item does not delete its widget, so both are released here. Spacings and
    // the stretch have no widget. The placeholder is spared because it is reused, and deleteLater
    // lets a widget that is still handling an event finish first.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != m_placeholder)
            w->deleteLater();
        delete item;
    }
    if (!m_draft) {
        m_placeholder->show();
        m_rows->addWidget(m_placeholder, 1);
        return;
    }
    // The placeholder is still a child of m_content after it has left the layout, so it would
    // float over the rows if it were not hidden.
    m_placeholder->hide();
    auto* legend = new QLabel(QStringLiteral("Some notifications are required and unable to opt-out. Select the notifications you would like "
                                             "to receive and how you would like receive them: by ")
                                  + (m_emailShown ? QStringLiteral("<b>Email</b> (E), or ") : QString()) + QStringLiteral("<b>Desktop</b> (D)."),
                              m_content);
    legend->setObjectName(QStringLiteral("notifications.legend"));
    legend->setWordWrap(true);
    legend->setStyleSheet(QStringLiteral("color:#C9CDD4;"));
    m_rows->addWidget(legend);
    m_rows->addSpacing(24);
    // The order here is the left-to-right order of the chips in a row; the desktop chip is present
    // for every tenant.
    QList<NotificationChannelKind> kinds;
    if (m_emailShown)
        kinds << NotificationChannelKind::email;
    kinds << NotificationChannelKind::desktop;
    for (const auto& [label, name] : categoryOrder()) {
        const auto category = std::find_if(m_draft->categories.begin(), m_draft->categories.end(),
                                           [&wanted = label](const NotificationCategory& c) { return c.name == wanted; });
        if (category == m_draft->categories.end())
            continue;
        // The events are filtered before any widget is made, so a category with nothing for buyers
        // leaves neither a heading nor a gap.
        std::vector<NotificationEventDef> events;
        for (const NotificationEventDef& e : category->events)
            if (isBuyerFacingEvent(e))
                events.push_back(e);
        if (events.empty())
            continue;
        auto* section = new QWidget(m_content);
        section->setObjectName(QStringLiteral("notifications.section.") + name);
        auto* sectionRow = new QHBoxLayout(section);
        auto* heading = new QLabel(label, section);
        heading->setObjectName(QStringLiteral("notifications.sectionHeader.") + name);
        QFont font(QStringLiteral("Syncopate"));
        font.setPixelSize(18);
        font.setBold(true);
        heading->setFont(font);
        heading->setStyleSheet(QStringLiteral("color:white;"));
        sectionRow->addWidget(heading, 4);
        auto* list = new QVBoxLayout;
        for (const NotificationEventDef& e : events) {
            auto* row = new QWidget(section);
            row->setObjectName(QStringLiteral("notifications.row.") + e.referenceColumn);
            row->setFixedHeight(32);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* title = new QLabel(e.displayTitle.toUpper(), row);
            title->setObjectName(QStringLiteral("notifications.row.label.") + e.referenceColumn);
            title->setToolTip(e.tooltip);
            title->setStyleSheet(QStringLiteral("color:#DDE1E7;"));
            line->addWidget(title, 1);
            const NotificationChannels channels = m_draft->prefsFor(e.referenceColumn);
            for (NotificationChannelKind kind : kinds) {
                const bool email = kind == NotificationChannelKind::email;
                auto* c = new QPushButton(email ? QStringLiteral("E") : QStringLiteral("D"), row);
                c->setObjectName(chipName(e.referenceColumn, kind));
                c->setCheckable(true);
                c->setChecked(email ? channels.email : channels.pusher);
                // A channel the event does not allow still shows its stored choice, checked or
                // not, but cannot be clicked.
                c->setEnabled(email ? e.isEmailEnabled : e.isPusherEnabled);
                // Has to follow setEnabled, because the cursor is chosen from the resulting state.
                c->setCursor(c->isEnabled() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
                c->setAccessibleName((email ? QStringLiteral("Email") : QStringLiteral("Desktop")) + QStringLiteral(" notifications for ")
                                     + e.displayTitle.toLower());
                c->setStyleSheet(chipStyle(kind));
                // The click handler keeps its own copy of the column, since e refers into the
                // local events list, which is gone when rebuild returns.
                const QString column = e.referenceColumn;
                connect(c, &QPushButton::clicked, this, [this, column, kind] { toggle(column, kind); });
                line->addSpacing(24);
                line->addWidget(c);
            }
            list->addWidget(row);
        }
        sectionRow->addLayout(list, 6);
        m_rows->addWidget(section);
        m_rows->addSpacing(16);
    }
    m_rows->addStretch(1);
}

void NotificationsTabScreen::scheduleHandle()
{
    QPointer<NotificationsTabScreen> self(this);
    // The callbacks can be called after the page has closed, so they hold a QPointer and test it
    // before touching a member. Without a draft the page counts as not dirty and a save returns
    // false.
    registerSaveHandleLater(
        m_container, this,
        [self] { return self && self->m_container && self->m_draft && self->m_container->read(notificationSettingsProvider).isDirty(*self->m_draft); },
        [self]() -> QCoro::Task<bool> {
            if (!self || !self->m_container || !self->m_draft)
                co_return false;
            // The container and the draft are copied into the coroutine before it suspends. The
            // page may be destroyed or the draft toggled further while the save runs, and the
            // model being saved must not change with it.
            QPointer<ProviderContainer> container = self->m_container;
            const NotificationSettingsModel draft = *self->m_draft;
            const bool ok = co_await container->read(notificationSettingsProvider).save(draft);
            // The page may have closed during the wait, so self is tested again; the result is
            // returned either way.
            if (self) {
                self->m_lastSeeded = draft;
                self->m_shell->setNotice(QString());
                self->scheduleHandle();
            }
            co_return ok;
        });
}

} // namespace ferrolyn
