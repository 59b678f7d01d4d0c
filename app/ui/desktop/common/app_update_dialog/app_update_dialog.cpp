/*
 * Wraps the app's content in a gate that puts an update prompt over it whenever the update state
 * asks for one. The gate listens to that state, and refresh() decides between the installer
 * prompt, the patch prompt and none. For a prompt it builds an AppUpdateDialog from a snapshot of
 * the state and places it in a popup. The button callbacks only call the notifier; refresh() takes
 * the popup down once the state no longer wants it.
 */
#include "ui/desktop/common/app_update_dialog/app_update_dialog.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/theme/app_tokens.h"
#include "core/window/tray_controller.h"
#include "features/app_update/models/patch_notes.h"
#include "features/app_update/services/web_update.h"
#include "ui/desktop/common/update_style_popup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

// Plain text keeps markup in release notes or error messages from being interpreted; it is shown
// as typed.
QLabel* textLabel(const QString& text, const QFont& font, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(font);
    label->setStyleSheet(style);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* notesBox(const QString& text, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFixedHeight(200);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setObjectName(QStringLiteral("updateNotes"));
    // The selector names this one object, so the tint and rounded corners do not spread to the
    // labels inside.
    scroll->setStyleSheet(QStringLiteral("QScrollArea#updateNotes { background: rgba(255,255,255,20); border-radius: 10px; }"));
    auto* content = new QWidget;
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(4);
    const QString style = QStringLiteral("color: rgba(255,255,255,220); font-size: 14px;");
    QFont heading;
    heading.setBold(true);
    column->addWidget(textLabel(QStringLiteral("This update includes:"), heading, style, content));
    for (const NoteLine& line : PatchNotes::parseLines(text)) {
        if (line.blank) {
            // A blank line becomes extra space instead of an empty label.
            column->addSpacing(10);
        } else if (line.bullet) {
            // The bullet has a fixed-width label of its own, so wrapped lines of the item align
            // under its text and not under the dot.
            auto* row = new QWidget(content);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(30, 0, 0, 2);
            h->setSpacing(0);
            auto* dot = textLabel(QStringLiteral("\u2022"), QFont(), style, row);
            dot->setFixedWidth(18);
            dot->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            h->addWidget(dot, 0, Qt::AlignTop);
            h->addWidget(textLabel(line.text, QFont(), style, row), 1);
            column->addWidget(row);
        } else {
            column->addWidget(textLabel(line.text, QFont(), style, content));
        }
    }
    // Keeps short notes at the top of the 200 px box instead of spreading them over its height.
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// An information note: an icon beside the text on a tinted ground with an accented left edge.
QWidget* infoNote(const QString& text, QWidget* parent)
{
    auto* note = new QWidget(parent);
    note->setObjectName(QStringLiteral("infoNote"));
    note->setAttribute(Qt::WA_StyledBackground);
    note->setStyleSheet(QStringLiteral("QWidget#infoNote { background: rgba(74,144,226,40); border-left: 3px solid %1; }")
                            .arg(appTokens().accent.name()));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = textLabel(QStringLiteral("\u24d8"), QFont(), QStringLiteral("color: white; font-size: 16px;"), note);
    icon->setFixedWidth(18);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(textLabel(text, QFont(), QStringLiteral("color: white; font-size: 14px;"), note), 1);
    return note;
}

} // namespace

QString AppUpdateDialog::defaultNotes() { return QStringLiteral("System stability and maintenance improvements."); }

// Builds the whole prompt once from the inputs and does not follow later changes; the gate makes a
// new one when the state changes.
AppUpdateDialog::AppUpdateDialog(Inputs in, QWidget* parent) : QWidget(parent)
{
    const bool installer = in.mode == AppUpdateDialogMode::installer;
    const QString& w = in.wordmark;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    QFont titleFont;
    titleFont.setPixelSize(28);
    titleFont.setBold(true);
    auto* title = textLabel(QStringLiteral("NEW UPDATE AVAILABLE"), titleFont, QStringLiteral("color: white;"), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    QString subtitle;
    // Only the installer prompt can name a version: wordmark "App" with version "2.4.0" reads "App
    // 2.4.0 is ready to install." Without a version a general sentence is used.
    if (!installer)
        subtitle = QStringLiteral("A new update is ready to install.");
    else if (in.state.fullUpdateVersion)
        subtitle = w + QLatin1Char(' ') + *in.state.fullUpdateVersion + QStringLiteral(" is ready to install.");
    else
        subtitle = QStringLiteral("A new version is ready to install.");
    auto* sub = textLabel(subtitle, QFont(), QStringLiteral("color: rgba(255,255,255,204); font-size: 18px;"), this);
    sub->setAlignment(Qt::AlignCenter);
    column->addWidget(sub);

    const std::optional<QString>& notes = installer ? in.state.fullUpdateNotes : in.state.notes;
    // Notes that are absent and notes that parse to no lines both fall back to defaultNotes(), so
    // the box has some text in either case.
    const bool hasNotes = notes && !PatchNotes::parseLines(*notes).empty();
    column->addWidget(notesBox(hasNotes ? *notes : defaultNotes(), this));

    column->addWidget(infoNote(
        in.canSelfRestart ? w + QStringLiteral(" will close and reopen to finish updating. Save any unsaved work first.")
                          : QStringLiteral("Quit ") + w + QStringLiteral(" and open it again to finish updating. Save any unsaved work first."),
        this));

    // A failed installer start is shown inside the prompt itself, and the confirm button stays
    // there for another try.
    if (installer && in.state.installError) {
        auto* error = textLabel(QStringLiteral("The installer could not be started: ") + *in.state.installError,
                                QFont(), QStringLiteral("color: %1; font-size: 14px;").arg(appTokens().danger.name()), this);
        error->setObjectName(QStringLiteral("installError"));
        column->addWidget(error);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(new UpdateStylePopupButton(
                           {QStringLiteral("KEEP CURRENT"), in.onKeep, QColor(0xFF303136), QColor(0xFF9B9EAC), QColor(Qt::white)}, this),
                       1);
    // A patch can be finished by a restart or, where the app cannot restart itself, by quitting.
    // The wording matches the note above the buttons.
    const QString confirm = installer ? QStringLiteral("INSTALL & RESTART")
                                      : (in.canSelfRestart ? QStringLiteral("RESTART NOW") : QStringLiteral("QUIT NOW"));
    buttons->addWidget(new UpdateStylePopupButton({confirm, in.onConfirm, appTokens().accent, Qt::white, {}}, this), 1);
    column->addLayout(buttons);
}

AppUpdateGate::AppUpdateGate(QWidget* child, ProviderContainer& container, std::function<void()> quit, QWidget* parent)
    : QWidget(parent), m_child(child), m_container(container), m_quit(std::move(quit))
{
    // An empty quit function means the tray controller's quit, so the confirm callbacks have a
    // function to pass on.
    if (!m_quit)
        m_quit = [] { TrayController::instance().quit(); };
    // The child now belongs to the gate and is deleted with it. It has no layout; resizeEvent()
    // keeps it at full size.
    m_child->setParent(this);
    m_updates = container.watch(appUpdateProvider.key());
    m_watch = m_updates->listen([this](const AppUpdateState&, const AppUpdateState&) { refresh(); });
    // After the first frame.
    m_lifecycleWatch = AppLifecycle::instance().listen([this](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed)
            m_container.read(webUpdateProvider.key()).onAppResumed();
    });
    // The zero timer waits for the event loop, and with the gate as its context the call is
    // dropped if the gate is destroyed first. The refresh() at the end picks up a state that
    // already asks for a prompt.
    QTimer::singleShot(0, this, [this] {
        startUpdateCycle(m_container);
        m_container.read(webUpdateProvider.key()).ensureStarted();
        refresh();
    });
}

AppUpdateGate::~AppUpdateGate()
{
    // Both subscriptions end before the popup is deleted, since their callbacks use the gate's
    // members.
    m_lifecycleWatch.reset();
    m_watch.reset();
    delete m_popup;
}

void AppUpdateGate::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_child->setGeometry(rect());
}

// Brings the popup in line with the current state. It runs for each reported change and once after
// start-up, so it has to cope with being called when nothing relevant is different.
void AppUpdateGate::refresh()
{
    const AppUpdateState& state = m_updates->state();
    std::optional<AppUpdateDialogMode> mode;
    // The installer prompt wins when the state asks for both.
    if (state.showsInstallerPrompt())
        mode = AppUpdateDialogMode::installer;
    else if (state.showsPatchPrompt())
        mode = AppUpdateDialogMode::patch;
    // Skips the rebuild only if mode and state are unchanged and the popup is there or none is
    // wanted. Any other change of state, such as a new install error, replaces the popup even when
    // the mode stays the same.
    if (mode == m_mode && m_shownState == state && (m_popup || !mode))
        return;
    // Later: this may run inside a click on the prompt's own button.
    if (m_popup) {
        // Hidden at once, because deletion waits for the event loop and the old prompt would
        // otherwise remain next to its replacement.
        m_popup->hide();
        m_popup->deleteLater();
        m_popup = nullptr;
    }
    m_mode = mode;
    m_shownState = state;
    if (!mode)
        return;

    AppUpdateDialog::Inputs in;
    in.mode = *mode;
    in.state = state;
    in.wordmark = m_container.read(clientConfigProvider.key()).state().wordmark();
    in.canSelfRestart = canSelfRestart();
    QPointer<AppUpdateGate> self(this);
    // The callbacks capture the notifier and a copy of the quit function, and nothing of the gate
    // or the popup.
    AppUpdateNotifier* notifier = &m_updates.get();
    std::function<void()> quit = m_quit;
    if (*mode == AppUpdateDialogMode::installer) {
        in.onKeep = [notifier] { notifier->dismissWindowsUpdate(); };
        // The task runs detached, so the click returns at once. The quit function is handed over
        // for the task to use.
        in.onConfirm = [notifier, quit] { launchDetached(QStringLiteral("install update"), notifier->installWindowsUpdate(quit)); };
    } else {
        in.onKeep = [notifier] { notifier->dismiss(); };
        in.onConfirm = [notifier, quit] { launchDetached(QStringLiteral("restart for update"), notifier->restartOrQuit(quit)); };
    }
    // Copied before the inputs are moved into the dialog, so that the popup receives the same
    // handler as the KEEP CURRENT button.
    auto keep = in.onKeep;
    auto* body = new AppUpdateDialog(std::move(in));
    m_popup = new UpdateStylePopup(this, body, keep);
}

} // namespace ferrolyn
