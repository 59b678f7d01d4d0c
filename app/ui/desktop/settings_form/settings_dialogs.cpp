/*
 * Wraps the app dialog in coroutines for notices and for a question, differing in status, buttons
 * and automatic closing. Each call suspends its caller until the dialog has been answered or
 * closed.
 */
#include "ui/desktop/settings_form/settings_dialogs.h"

#include "core/common/app_dialog.h"

#include <QPointer>

namespace ferrolyn {

QCoro::Task<void> showSettingsError(QObject* context, QString message)
{
    std::vector<AppDialogAction<bool>> actions;
    actions.push_back(AppDialogAction<bool>{QStringLiteral("Ok"), true});
    // The answer is ignored, since "Ok" and closing mean the same for a notice.
    co_await showAppDialog<bool>(context, std::move(actions), message, AppDialogStatus::error);
}

QCoro::Task<void> showSettingsInfo(QObject* context, QString message)
{
    std::vector<AppDialogAction<bool>> actions;
    actions.push_back(AppDialogAction<bool>{QStringLiteral("Ok"), true});
    co_await showAppDialog<bool>(context, std::move(actions), message, AppDialogStatus::info);
}

QCoro::Task<void> showSettingsSuccess(QObject* context, QString message, std::optional<std::chrono::milliseconds> autoDismissAfter)
{
    std::vector<AppDialogAction<bool>> actions;
    actions.push_back(AppDialogAction<bool>{QStringLiteral("Ok"), true});
    // The empty optional fills the parameter ahead of the timeout. Without a timeout the message
    // waits for the user.
    co_await showAppDialog<bool>(context, std::move(actions), message, AppDialogStatus::success, std::nullopt, autoDismissAfter);
}

QCoro::Task<bool> askSettingsYesNo(QObject* context, QString message)
{
    std::vector<AppDialogAction<bool>> actions;
    actions.push_back(AppDialogAction<bool>{QStringLiteral("Yes"), true});
    actions.push_back(AppDialogAction<bool>{QStringLiteral("No"), false});
    // Closing without a choice gives an empty answer, which counts as "No", so callers go ahead on
    // an explicit "Yes".
    const std::optional<bool> answer = co_await showAppDialog<bool>(context, std::move(actions), message);
    co_return answer.value_or(false);
}

} // namespace ferrolyn
