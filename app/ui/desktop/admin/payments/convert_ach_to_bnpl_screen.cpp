/*
 * Offers the open POs that can be converted and has the backend convert the one the admin
 * confirms. reload() fills the picker, the picker's submit calls convert(), and a successful
 * conversion calls reload() again. Both run as coroutines that can outlast the screen, so they
 * hold a guarded pointer and test it after a wait before touching members. A generation number
 * drops outdated lists, and a flag keeps a second conversion from starting during the first.
 */
#include "ui/desktop/admin/payments/convert_ach_to_bnpl_screen.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/admin/payments/admin_payments_screens.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/router/screen_registry.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

// Starts with the spinner on view and the form and error hidden; the first answer to reload()
// decides which of the two appears.
ConvertAchToBnplScreen::ConvertAchToBnplScreen(ConvertAchToBnplService service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service))
{
    setObjectName(QStringLiteral("convertAchToBnplScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Convert ACH Order To BNPL Order"), this));
    m_spinner = new CircularSpinner(24, 2, AppTokens::dark().accent, this);
    layout->addSpacing(24);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_error = new AdminTextLabel(QString(), adminCaptionStyle(), this);
    m_error->setObjectName(QStringLiteral("convertListError"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    AdminPoPickerOptions options;
    QPointer<ConvertAchToBnplScreen> self(this);
    options.onSubmit = [self](const QString& po) {
        if (self)
            self->convert(po);
    };
    m_form = new AdminPoPickerForm(std::move(options), this);
    m_form->hide();
    layout->addWidget(m_form, 0, Qt::AlignLeft);
    layout->addStretch(1);
    reload();
}

// Each call takes a new generation number. If call 1 is still waiting when call 2 starts, its
// answer finds 2 instead of 1 and is dropped without a loaded() signal. The spinner serves the
// first load only; during later ones the previous content stays visible.
void ConvertAchToBnplScreen::reload()
{
    const int generation = ++m_generation;
    QPointer<ConvertAchToBnplScreen> self(this);
    // The coroutine works on its own copy, since the member goes away with the screen.
    const ConvertAchToBnplService service = m_service;
    launch(QStringLiteral("[ADMIN] convertible POs"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<OpenConvertPo> pos;
        // The exception is stored so that the test for a closed screen or newer request comes
        // first, for failures as well as lists.
        std::exception_ptr failure;
        try {
            pos = co_await service.getAllOpenPo();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || self->m_generation != generation)
            co_return;
        self->m_spinner->hide();
        if (failure) {
            // The picker goes away on failure, even if an earlier load had filled it.
            self->m_form->hide();
            self->m_error->setText(QStringLiteral("Could not load the open PO list. ") + adminFailureMessage(failure));
            self->m_error->show();
        } else {
            self->m_offered = convertiblePos(std::move(pos));
            QStringList numbers;
            for (const auto& po : self->m_offered)
                numbers << po.buyerPoNumber;
            self->m_error->hide();
            self->m_form->setOptions(numbers, false);
            self->m_form->show();
        }
        // Sent after a failure too, so it means the load has ended, not that a list arrived.
        emit self->loaded();
    });
}

// Nothing is sent until the admin answers "Yes". The number is copied into the coroutine because
// the caller's string may be gone by then.
void ConvertAchToBnplScreen::convert(const QString& poNumber)
{
    if (m_converting)
        return;
    QPointer<ConvertAchToBnplScreen> self(this);
    const ConvertAchToBnplService service = m_service;
    launch(QStringLiteral("[ADMIN] convert to terms"), [self, service, poNumber]() -> QCoro::Task<void> {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> yes =
            co_await showAdminDialog<bool>(self, std::move(answers),
                                           QStringLiteral("Convert PO# ") + poNumber + QStringLiteral(" from ACH to BNPL?"),
                                           QStringLiteral("Convert ACH to BNPL"));
        // The flag is tested again because it is set only after the answer, so another
        // confirmation may have gone ahead while this dialog was open. Closing the dialog without
        // an answer gives an empty optional, which counts as "No".
        if (!self || yes != true || self->m_converting)
            co_return;
        self->m_converting = true;
        self->m_form->setSubmitting(true);
        const ConvertAchToBnplResult result = co_await service.submit(poNumber);
        if (!self)
            co_return;
        self->m_converting = false;
        self->m_form->setSubmitting(false);
        const auto* ok = std::get_if<ConvertAchToBnplMessage>(&result);
        // Started before the message is shown, so the list refreshes while the admin reads it. A
        // failed conversion keeps the current list.
        if (ok)
            self->reload();
        const QString message = ok ? ok->message : std::get<ConvertAchToBnplFailure>(result).message;
        // Emitted before the dialog opens, so listeners get the outcome without waiting for "Ok".
        emit self->outcomeShown(ok != nullptr, message);
        std::vector<AdminDialogAnswer<bool>> okButton{{QStringLiteral("Ok"), true}};
        const QString title = ok ? QStringLiteral("Convert ACH to BNPL") : QStringLiteral("Action Failed");
        co_await showAdminDialog<bool>(self, std::move(okButton), message, title);
    });
}

// Each opened screen gets its own service, built on the shared admin client.
void registerConvertAchToBnplScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-convert-ach-to-bnpl"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ConvertAchToBnplService service(context.container->read(adminServiceProvider).client());
                               return adminShellPage(match, context, new ConvertAchToBnplScreen(std::move(service)));
                           });
}

} // namespace ferrolyn
