/*
 * Runs a page's save and shows its progress. Tabs put a handle (dirty flag, owner, save function)
 * into a shared notifier, and the row finds its own by walking up its parents. Changes of the
 * handles and of the shared save status both lead to refresh(), which derives the button, the
 * status text and the dimming from current state. runSave() sets the status to saving, awaits the
 * handle's function and then sets saved or idle; onStatus() turns those into the fade. Since the
 * status outlives the row, the row takes it on construction and gives it back after destruction
 * only if no other row took it since.
 */
#include "ui/desktop/settings_form/settings_save_row.h"

#include "core/async/async.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/responsive/ui_scale.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace ferrolyn {

namespace settings_save_row_detail {

constexpr int kSavedHoldMs = 800;
constexpr int kSavedFadeMs = 1500;

} // namespace settings_save_row_detail

using namespace settings_save_row_detail;

void registerSettingsSaveHandleLater(const Provider<SettingsSaveHandleNotifier>& handles,
                                     QPointer<ProviderContainer> container, QObject* owner,
                                     std::function<bool()> isDirty, std::function<QCoro::Task<bool>()> save)
{
    // `handles` is captured by reference and must outlive the event. isDirty() is called when the
    // timer fires, not now, so the handle holds a snapshot: a later edit shows only after the tab
    // registers again.
    QTimer::singleShot(0, owner, [&handles, container, owner, isDirty = std::move(isDirty), save = std::move(save)] {
        if (!container)
            return;
        SettingsSaveHandle handle;
        handle.isDirty = isDirty();
        handle.owner = owner;
        handle.save = save;
        container->read(handles).registerHandle(std::move(handle));
    });
}

void unregisterSettingsSaveHandleLater(const Provider<SettingsSaveHandleNotifier>& handles,
                                       QPointer<ProviderContainer> container, const void* owner)
{
    // No context object here, unlike in the registration: the owner may be gone by then, and the
    // withdrawal must still run. The pointer serves only as a key.
    QTimer::singleShot(0, [&handles, container, owner] {
        if (!container)
            return;
        container->read(handles).unregister(owner);
    });
}

SettingsSaveRow::SettingsSaveRow(ProviderContainer& container, SettingsSaveRowInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(&container), m_in(std::move(inputs))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(m_in.objectPrefix + QStringLiteral(".save"));
    m_save->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:white;border:none;border-radius:18px;}"
                                         "QPushButton:hover{background:#4DA3FF;color:#12151A;}"
                                         "QPushButton:focus{border:1px solid white;}"
                                         "QPushButton:disabled{color:rgba(255,255,255,110);background:rgba(255,255,255,9);}"));
    m_status = new QLabel(this);
    m_status->setObjectName(m_in.objectPrefix + QStringLiteral(".saveStatus"));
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
        // Starts from the current opacity, so a fade-in cut short does not jump.
        m_statusFade->setStartValue(m_statusOpacity->opacity());
        m_statusFade->setEndValue(0.0);
        m_statusFade->start();
    });
    m_title = new QLabel(QStringLiteral("SETTINGS"), this);
    m_title->setObjectName(m_in.objectPrefix + QStringLiteral(".title"));
    m_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_save->setVisible(m_in.saveShown);
    m_status->setVisible(m_in.saveShown);
    row->addWidget(m_save);
    row->addSpacing(12);
    row->addWidget(m_status);
    row->addStretch(1);
    row->addWidget(m_title);

    m_statusHolder = &container.read(*m_in.status);
    m_statusTaken = m_statusHolder->take();
    // Resetting before listen() clears what an earlier page left without passing through
    // onStatus().
    m_statusHolder->set(SaveStatus::idle);
    m_handleWatch = container.read(*m_in.handles).listen([this](const auto&, const auto&) { refresh(); });
    m_statusWatch = m_statusHolder->listen([this](SaveStatus, SaveStatus next) { onStatus(next); });
    connect(m_save, &QPushButton::clicked, this, &SettingsSaveRow::runSave);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    refresh();
}

SettingsSaveRow::~SettingsSaveRow()
{
    *m_alive = false;
    // A status left by this page never shows on the next one; a row that
    // took the status since (and may be saving) keeps it.
    QPointer<ProviderContainer> container = m_container;
    const Provider<SaveStatusNotifier>* status = m_in.status;
    // `this` is gone when the timer fires, so the lambda carries copies of the container pointer,
    // the provider pointer and the taken number.
    QTimer::singleShot(0, [container, status, taken = m_statusTaken] {
        if (container && container->read(*status).heldBy(taken))
            container->read(*status).set(SaveStatus::idle);
    });
}

void SettingsSaveRow::setWorkingArea(QWidget* area)
{
    m_in.workingArea = area;
    // Refreshing at once dims the new area if a save is already running.
    refresh();
}

void SettingsSaveRow::applyScale()
{
    const double f = UiScale::of(this);
    QFont body(QStringLiteral("Inter"));
    body.setPixelSize(scaledPx(14, f));
    m_save->setFixedSize(scaledPx(84, f), scaledPx(36, f));
    m_save->setFont(body);
    m_status->setFont(body);
    QFont title(QStringLiteral("Syncopate"));
    title.setPixelSize(scaledPx(18, f));
    title.setBold(true);
    m_title->setFont(title);
    m_title->setStyleSheet(QStringLiteral("color:white;"));
}

void SettingsSaveRow::refresh()
{
    if (!m_container)
        return;
    const SettingsSaveHandle* handle = pageHandle();
    // A row without a documentLoaded callback counts as loaded.
    const bool loaded = !m_in.documentLoaded || m_in.documentLoaded();
    const bool saving = m_statusHolder->state() == SaveStatus::saving;
    const bool enabled = loaded && handle && handle->isDirty && handle->save && !saving;
    // A focused button that turns inert would pass its focus on to the next control
    // (a tab pill, which then looks selected beside the current tab): it lets go instead.
    if (!enabled && m_save->hasFocus())
        m_save->clearFocus();
    m_save->setEnabled(enabled);
    // Asks the button rather than `enabled`, because a disabled ancestor keeps the button disabled
    // even when `enabled` is true.
    m_save->setCursor(m_save->isEnabled() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    m_status->setText(saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Saved"));
    m_status->setStyleSheet(saving ? QStringLiteral("color:#4DA3FF;") : QStringLiteral("color:#3DD68C;"));
    if (saving)
        m_statusOpacity->setOpacity(1.0);
    QWidget* working = m_in.workingArea;
    if (!working || !m_in.saveShown)
        return;
    // Installed only while saving: a lasting effect would hide the fields' own opacity effects.
    if (saving && !working->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(working);
        dim->setOpacity(0.5);
        working->setGraphicsEffect(dim);
    } else if (!saving && working->graphicsEffect()) {
        // Setting null deletes the effect. It removes whatever effect the area carries outside a
        // save, so a page can keep effects on the fields but not on the area itself.
        working->setGraphicsEffect(nullptr);
    }
    working->setAttribute(Qt::WA_TransparentForMouseEvents, saving);
}

void SettingsSaveRow::onStatus(SaveStatus next)
{
    refresh();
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

// The nearest ancestor with a handle wins. The pointer refers to the notifier's own entry, so use
// it at once and don't keep it over a registration.
const SettingsSaveHandle* SettingsSaveRow::pageHandle() const
{
    if (!m_container)
        return nullptr;
    const auto& handles = m_container->read(*m_in.handles);
    // Owners are compared, never followed: one may have gone already.
    for (const QObject* page = parent(); page; page = page->parent())
        if (const SettingsSaveHandle* handle = handles.handleOf(page))
            return handle;
    return nullptr;
}

void SettingsSaveRow::runSave()
{
    // Once refresh() has seen the saving status the button is disabled, so a second call during a
    // save ends here.
    if (!m_container || !m_save->isEnabled())
        return;
    const SettingsSaveHandle* handle = pageHandle();
    if (!handle || !handle->save)
        return;
    // Copied because the tab may replace or withdraw its handle while the save is running.
    std::function<QCoro::Task<bool>()> save = handle->save;
    m_statusHolder->set(SaveStatus::saving);
    // The coroutine lambda captures nothing: captures would die with the lambda object at the
    // first suspension, while parameters live in the coroutine's frame.
    auto run = [](QPointer<SettingsSaveRow> self, std::weak_ptr<bool> alive, QString genericError,
                  std::function<QCoro::Task<bool>()> save) -> QCoro::Task<void> {
        bool ok = false;
        bool failed = false;
        try {
            ok = co_await save();
        } catch (...) {
            // co_await is not allowed inside a catch block, so the failure is only noted here and
            // told further down.
            failed = true;
        }
        // The row may have been destroyed during the await; then nothing of it is touched, and the
        // destructor's timer deals with the status.
        if (alive.expired() || !self)
            co_return;
        // True gives saved. False gives idle with no message from here, and an exception gives
        // idle plus genericError.
        self->m_statusHolder->set(ok ? SaveStatus::saved : SaveStatus::idle);
        // A save that fails outright ends the saving state and says so; the edits stay.
        if (failed)
            co_await showSettingsError(self, genericError);
    };
    launchDetached(QStringLiteral("SettingsSaveRow.save"), run(this, m_alive, m_in.genericError, std::move(save)));
}

} // namespace ferrolyn
