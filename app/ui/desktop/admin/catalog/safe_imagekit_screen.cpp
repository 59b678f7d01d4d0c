/*
 * Shows one stored flag as a checkbox and writes it back after a confirmation. load keeps the row
 * it read in m_row and reveals the controls only if there is one; save sends a copy of that row
 * with the new value and loads again on success. Both run as coroutines that hold a QPointer and
 * test it before using the screen, which can be deleted while they wait.
 */
#include "ui/desktop/admin/catalog/safe_imagekit_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

SafeImageKitScreen::SafeImageKitScreen(const ImageKitFlagsService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("safeImageKitScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(new AdminPageTitle(QStringLiteral("ImageKit Flag"), this));
    m_status = new QLabel(QStringLiteral("Loading..."), this);
    m_status->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    layout->addWidget(m_status);
    m_box = new QCheckBox(QStringLiteral("Serve video-library media through the ImageKit CDN (takes effect at each user's next login)"), this);
    m_box->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(t.textPrimary.name()));
    // Hidden until load finds a row, so the admin never sees a tick that was not read from the
    // service.
    m_box->hide();
    layout->addWidget(m_box);
    m_save = new AdminDialogButton(QStringLiteral("Save"), true, [this] { save(); }, this);
    m_save->hide();
    layout->addWidget(m_save, 0, Qt::AlignLeft);
    layout->addStretch(1);
    load();
}

void SafeImageKitScreen::load()
{
    QPointer<SafeImageKitScreen> self(this);
    const ImageKitFlagsService* service = &m_service;
    launch(QStringLiteral("[ADMIN] imagekit flag"), [self, service]() -> QCoro::Task<void> {
        // Stays empty both when the request throws and when no row exists; failed tells the two
        // apart for the status text.
        std::optional<ImageKitFlagRow> row;
        bool failed = false;
        try {
            row = co_await service->getImageKitFlag();
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        // A failed load stores an empty row too, and save then returns at once until a later load
        // finds one.
        self->m_row = row;
        self->m_status->setText(failed ? QString::fromUtf8("Could not load the ImageKit flag.")
                                       : row ? QString() : QString::fromUtf8("No USE_IMAGEKIT row is configured for this tenant."));
        self->m_status->setVisible(failed || !row);
        self->m_box->setVisible(row.has_value());
        self->m_save->setVisible(row.has_value());
        if (row)
            self->m_box->setChecked(row->value);
    });
}

void SafeImageKitScreen::save()
{
    if (!m_row || m_saving)
        return;
    // The row and the tick are copied before the confirmation, so changes made while the dialog is
    // open do not alter what is sent.
    const ImageKitFlagRow row = *m_row;
    const bool value = m_box->isChecked();
    QPointer<SafeImageKitScreen> self(this);
    const ImageKitFlagsService* service = &m_service;
    launch(QStringLiteral("[ADMIN] imagekit flag save"), [self, service, row, value]() -> QCoro::Task<void> {
        const bool yes = co_await confirmAdminContinue(self);
        if (!self || !yes)
            co_return;
        // Set only after the admin agrees, so declining leaves the button usable with nothing to
        // reset.
        self->m_saving = true;
        self->m_save->setEnabled(false);
        ImageKitFlagsSaveResult result = ImageKitFlagsSaveFailure{QString()};
        try {
            result = co_await service->saveImageKitFlag(row, value);
        } catch (const std::exception& e) {
            // An exception becomes the same failure type the service can return, so one path below
            // reports both.
            result = ImageKitFlagsSaveFailure{QString::fromUtf8("The flag could not be saved. ") + QString::fromUtf8(e.what())};
        }
        if (!self)
            co_return;
        self->m_saving = false;
        // Enabled again before the result dialog, after a success as well as a failure.
        self->m_save->setEnabled(true);
        const bool saved = std::holds_alternative<ImageKitFlagsSaveMessage>(result);
        // Reads the row back, because the next save passes m_row along with the new value. After a
        // failure this is skipped and the admin's tick stays as it was.
        if (saved)
            self->load();
        const QString message =
            saved ? std::get<ImageKitFlagsSaveMessage>(result).message : std::get<ImageKitFlagsSaveFailure>(result).message;
        const QString title = saved ? QString::fromUtf8("ImageKit Flag") : QString::fromUtf8("Could Not Save");
        co_await tellAdmin(self, message, title);
    });
}

void registerSafeImageKitScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-safe-imgix-image-kit"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        return adminShellPage(match, context, new SafeImageKitScreen(context.container->read(imageKitFlagsServiceProvider)));
    });
}

} // namespace ferrolyn
