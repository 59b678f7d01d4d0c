/*
 * Gives the console's pages their shared helpers. Navigation and the shell page start from the
 * screen context, while the questions and the image load are coroutines that the caller awaits.
 */
#include "ui/desktop/admin/frame/admin_page_helpers.h"

#include "core/network/http_client.h"
#include "core/router/app_router.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QPointer>

namespace ferrolyn {

std::function<void(const QString&)> adminNavigate(const ScreenContext& context)
{
    // The returned function may be kept longer than the router lives; the guarded pointer then
    // reads null and the call does nothing.
    QPointer<AppRouter> router = &context.router;
    return [router](const QString& location) {
        if (router)
            router->go(location);
    };
}

QWidget* adminShellPage(const RouteMatch& match, const ScreenContext& context, QWidget* body)
{
    return new AdminShell(*context.container, match.path, body, adminNavigate(context));
}

QCoro::Task<bool> confirmAdminContinue(QWidget* context)
{
    std::vector<AdminDialogAnswer<bool>> answers;
    answers.push_back({QString::fromUtf8("Yes"), true});
    answers.push_back({QString::fromUtf8("No"), false});
    const std::optional<bool> yes =
        co_await showAdminDialog<bool>(context, std::move(answers), QString::fromUtf8("Do you want to continue ?"));
    // A dialog closed without an answer yields no value, which counts as "No".
    co_return yes.value_or(false);
}

QCoro::Task<void> tellAdmin(QWidget* context, QString message, QString title)
{
    std::vector<AdminDialogAnswer<int>> ok;
    // A button needs a value, but the 0 is dropped: the caller learns just that the dialog has
    // ended.
    ok.push_back({QString::fromUtf8("Ok"), 0});
    std::optional<QString> heading;
    if (!title.isEmpty())
        heading = title;
    co_await showAdminDialog<int>(context, std::move(ok), std::move(message), heading);
}

QCoro::Task<QImage> loadPublicAdminImage(QString address, qint64 maxBytes)
{
    QImage image;
    try {
        HttpClient http;
        RequestOptions options;
        options.responseType = ResponseType::Bytes;
        options.maxBodyBytes = maxBytes;
        const HttpResponse reply = co_await http.get(address, options);
        // Bytes that don't decode leave a null image, the same result as a thrown request error
        // below.
        if (!image.loadFromData(reply.raw))
            image = QImage();
    } catch (...) {
        image = QImage();
    }
    co_return image;
}

} // namespace ferrolyn
