/*
 * Builds the start-up window: a header above a stack of three pages, for progress, failure and
 * maintenance. The constructor creates only the progress page, then subscribes to five notifiers
 * whose change signals all lead to refresh(). That method re-reads the whole state and picks one
 * page, so no page depends on which notifier fired. The two button handlers only start work on a
 * notifier; the page itself changes when the notifiers report new state. Sizes and fonts come from
 * the scale binding, which must exist before any page is scaled.
 */
#include "ui/desktop/boot/boot_screen.h"

#include <algorithm>

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/network/connectivity_signals.h"
#include "core/theme/app_theme.h"
#include "features/app_bootup/boot_notifier.h"
#include "features/app_status/app_status.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/primitives/circular_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

namespace {

// In base units, turned into pixels by m_scale. The error block takes it as a fixed width, the
// maintenance message only as a maximum.
constexpr double kErrorBlockWidth = 420;
const QString kBootScreenFailedMessage =
    QStringLiteral("Ferrolyn could not load its settings from the server. Please try again in a moment.");
constexpr double kSpinnerSize = 32;
constexpr double kSpinnerStroke = 3;

// Word wrap makes the label's height depend on its width, which is why the error text needs
// fitErrorText().
QLabel* centredLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// environment here. Production leaves the switch and yields no badge.
std::optional<QString> environmentBadgeText(AppEnv env)
{
    switch (env) {
    case AppEnv::development:
        return QStringLiteral("Dev");
    case AppEnv::staging:
        return QStringLiteral("Staging");
    case AppEnv::qa:
        return QStringLiteral("QA");
    case AppEnv::demo:
        return QStringLiteral("Demo");
    case AppEnv::production:
        break;
    }
    return std::nullopt;
}

// The client name is read once here and reused by each refresh(), so a later change of the client
// config does not reach the header of this screen.
BootScreen::BootScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_clientName(container.read(clientConfigProvider).state().name)
{
    setObjectName(QStringLiteral("bootScreen"));
    const AppTokens& tokens = AppTheme::current().tokens();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, tokens.background);
    setPalette(palette);
    // A child QWidget does not paint its palette's Window colour by itself; without this the
    // background set above would not show.
    setAutoFillBackground(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The window is frameless: this header carries its minimise, close and drag.
    m_header = new AppHeader(this);
    m_header->setObjectName(QStringLiteral("bootHeader"));
    root->addWidget(m_header);

    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages, 1);

    m_loadingPage = new QWidget(m_pages);
    auto* loading = new QVBoxLayout(m_loadingPage);
    // This stretch and the equal one after the text share the spare height, which keeps the
    // spinner and its text in the middle.
    loading->addStretch(1);
    m_spinner = new CircularSpinner(kSpinnerSize, kSpinnerStroke, tokens.accent, m_loadingPage);
    loading->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_loadingText = centredLabel(m_loadingPage);
    m_loadingText->setObjectName(QStringLiteral("bootLoadingText"));
    loading->addWidget(m_loadingText);
    loading->addStretch(1);
    // Scaled before the stack shows (and so measures) the page.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    // The first widget added to a QStackedWidget becomes the current one, so the progress page is
    // what shows until refresh() chooses.
    m_pages->addWidget(m_loadingPage);

    // Routes a notifier's change signal to refresh(). The unique connection keeps a second call
    // for the same notifier from doubling the refreshes. The callbacks below hold this lambda by
    // value, so they do not refer to a local of the constructor.
    auto follow = [this](NotifierBase& notifier) {
        connect(&notifier, &NotifierBase::changed, this, &BootScreen::refresh, Qt::UniqueConnection);
    };
    m_boot = container.watch(bootProvider, [follow](BootNotifier& n) { follow(n); });
    m_env = container.watch(appEnvProvider, [follow](ValueNotifier<AppEnv>& n) { follow(n); });
    m_status = container.watch(appStatusProvider, [follow](AppStatusNotifier& n) { follow(n); });
    m_maintenance = container.watch(maintenanceVisibleProvider, [follow](ValueNotifier<bool>& n) { follow(n); });
    m_unreachable = container.watch(bootUnreachableProvider, [follow](BootUnreachableNotifier& n) { follow(n); });

    // Needs all five subscriptions above, since it reads through them unconditionally.
    refresh();
}

// The failure and maintenance pages are built the first time they show:
// most starts never show them.
QWidget* BootScreen::errorPage()
{
    // Later calls return the same page, so refresh() can call this each time without stacking up
    // copies or repeating the connection.
    if (m_errorPage)
        return m_errorPage;
    m_errorPage = new QWidget(m_pages);
    auto* errorOuter = new QVBoxLayout(m_errorPage);
    errorOuter->addStretch(1);
    m_errorBlock = new QWidget(m_errorPage);
    auto* errorColumn = new QVBoxLayout(m_errorBlock);
    m_errorText = centredLabel(m_errorBlock);
    m_errorText->setObjectName(QStringLiteral("bootErrorText"));
    // Lets the user select the message and copy it.
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorColumn->addWidget(m_errorText);
    m_retry = new QPushButton(QStringLiteral("Retry"), m_errorBlock);
    m_retry->setObjectName(QStringLiteral("bootRetryButton"));
    m_retry->setCursor(Qt::PointingHandCursor);
    errorColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorOuter->addWidget(m_errorBlock, 0, Qt::AlignHCenter);
    errorOuter->addStretch(1);
    m_pages->addWidget(m_errorPage);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_boot)
            launchDetached(QStringLiteral("boot retry"), m_boot->retryBoot());
    });
    // Must come after the label, the block and the button exist: applyErrorScale() checks only
    // m_errorPage and then uses all of them.
    applyErrorScale();
    return m_errorPage;
}

// Built once, like the error page, and scaled at the end for the same reason: the guard in
// applyMaintenanceScale() tests the page alone, not its children.
QWidget* BootScreen::maintenancePage()
{
    if (m_maintenancePage)
        return m_maintenancePage;
    m_maintenancePage = new QWidget(m_pages);
    auto* maintenance = new QVBoxLayout(m_maintenancePage);
    maintenance->addStretch(1);
    m_maintenanceTitle = centredLabel(m_maintenancePage);
    m_maintenanceTitle->setObjectName(QStringLiteral("maintenanceTitle"));
    maintenance->addWidget(m_maintenanceTitle);
    m_maintenanceMessage = centredLabel(m_maintenancePage);
    m_maintenanceMessage->setObjectName(QStringLiteral("maintenanceMessage"));
    maintenance->addWidget(m_maintenanceMessage);
    m_checkAgain = new QPushButton(QStringLiteral("Check again"), m_maintenancePage);
    m_checkAgain->setObjectName(QStringLiteral("maintenanceCheckButton"));
    maintenance->addWidget(m_checkAgain, 0, Qt::AlignHCenter);
    maintenance->addStretch(1);
    m_pages->addWidget(m_maintenancePage);
    connect(m_checkAgain, &QPushButton::clicked, this, [this] {
        if (m_status)
            launchDetached(QStringLiteral("maintenance check"), m_status->recheck(true));
    });
    applyMaintenanceScale();
    return m_maintenancePage;
}

// Runs at construction and again through the scale binding. Pages not built yet are skipped here
// and scale themselves when they are created.
void BootScreen::applyScale()
{
    const AppTheme& theme = AppTheme::current();
    m_header->setFixedHeight(int(std::lround(m_header->headerHeight())));
    m_loadingText->setFont(m_scale->font(theme.text(TextRole::BodyMedium)));
    applyErrorScale();
    applyMaintenanceScale();
}

void BootScreen::applyErrorScale()
{
    if (!m_errorPage)
        return;
    const AppTheme& theme = AppTheme::current();
    m_errorText->setFont(m_scale->font(theme.text(TextRole::BodyMedium)));
    m_errorBlock->setFixedWidth(m_scale->px(kErrorBlockWidth));
    // Measures with the label's font and the block's width, so both are set before it.
    fitErrorText();
    m_errorBlock->layout()->setSpacing(m_scale->px(16));
    m_retry->setFont(m_scale->font(theme.text(TextRole::LabelLarge)));
    m_retry->setMinimumSize(m_scale->px(120), m_scale->px(40));
}

void BootScreen::applyMaintenanceScale()
{
    if (!m_maintenancePage)
        return;
    const AppTheme& theme = AppTheme::current();
    m_maintenanceTitle->setFont(m_scale->font(theme.text(TextRole::TitleLarge)));
    m_maintenanceMessage->setFont(m_scale->font(theme.text(TextRole::BodyMedium)));
    m_maintenanceMessage->setMaximumWidth(m_scale->px(kErrorBlockWidth));
    m_checkAgain->setFont(m_scale->font(theme.text(TextRole::LabelLarge)));
    m_checkAgain->setMinimumSize(m_scale->px(120), m_scale->px(40));
}

// A page that was never built is null and cannot be the current one. Whatever is not error or
// maintenance counts as loading.
QString BootScreen::currentPage() const
{
    if (m_errorPage && m_pages->currentWidget() == m_errorPage)
        return QStringLiteral("error");
    if (m_maintenancePage && m_pages->currentWidget() == m_maintenancePage)
        return QStringLiteral("maintenance");
    return QStringLiteral("loading");
}

// Chooses the page by priority: maintenance first, then an unreachable server, then the boot
// phase. The early returns keep a lower case from replacing a higher one.
void BootScreen::refresh()
{
    AppHeaderInputs header;
    header.envLabel = environmentBadgeText(m_env->state());
    header.appEnv = m_env->state();
    header.brandName = m_clientName;
    bindAppWindowControls(header);
    m_header->setInputs(std::move(header));

    if (m_maintenance->state()) {
        // Called for its effect: it makes sure the labels used below exist.
        maintenancePage();
        const AppStatus& status = m_status->state().status;
        // The default stands in only when no title was given; a title that is present but empty is
        // shown as it is.
        m_maintenanceTitle->setText(status.title.value_or(QStringLiteral("Under maintenance")));
        m_maintenanceMessage->setText(
            status.message.value_or(QStringLiteral("We are making improvements. Please check back shortly.")));
        // Disabled while a check is running, so a second click cannot start another.
        m_checkAgain->setEnabled(!m_status->state().checking);
        m_pages->setCurrentWidget(m_maintenancePage);
        return;
    }

    const BootState& boot = m_boot->state();
    // The unreachable flag counts only in this phase. In any other phase the switch below decides,
    // even with the flag set.
    if (boot.phase == BootPhase::loadingClientEnv && m_unreachable->state().flag) {
        errorPage();
        m_errorText->setText(QStringLiteral("Cannot reach the server. Check your connection and try again."));
        fitErrorText();
        m_pages->setCurrentWidget(m_errorPage);
        return;
    }
    switch (boot.phase) {
    case BootPhase::error:
        // The failure's technical text is in the log; the screen says it plainly.
        errorPage();
        m_errorText->setText(kBootScreenFailedMessage);
        fitErrorText();
        m_pages->setCurrentWidget(m_errorPage);
        return;
    // Hides the text and leaves just the spinner; the other progress phases must therefore show
    // the label again.
    case BootPhase::envReady:
        m_loadingText->clear();
        m_loadingText->hide();
        break;
    case BootPhase::loadingClientEnv:
        m_loadingText->setText(QStringLiteral("Loading…"));
        m_loadingText->show();
        break;
    default:
        m_loadingText->setText(QStringLiteral("Starting…"));
        m_loadingText->show();
        break;
    }
    m_pages->setCurrentWidget(m_loadingPage);
}

// Run after each change of the error text, its font or the block's width. For a block 420 wide
// with side margins of 10, the text is measured at 400. The result replaces the earlier minimum,
// and a measured -1 becomes 0.
void BootScreen::fitErrorText()
{
    // A wrapped label in the fixed-width block gets no height for its second
    // line on its own: give it the height its wrapped text needs.
    const QMargins margins = m_errorBlock->layout()->contentsMargins();
    const int width = m_errorBlock->width() - margins.left() - margins.right();
    // Before the block is laid out (or with no text) the label has no height
    // for a width yet (-1): it then needs none.
    m_errorText->setMinimumHeight(std::max(0, m_errorText->heightForWidth(width)));
}

QWidget* createBootScreen(ProviderContainer& container, QWidget* parent)
{
    return new BootScreen(container, parent);
}

} // namespace ferrolyn
