#pragma once

// The app dialogs the settings pages show: an error with "Ok", a success that
// may close itself, and a Yes/No question.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace ferrolyn {

QCoro::Task<void> showSettingsError(QObject* context, QString message);
// A notice with the single action "Ok", in the information style.
QCoro::Task<void> showSettingsInfo(QObject* context, QString message);
QCoro::Task<void> showSettingsSuccess(QObject* context, QString message,
                                      std::optional<std::chrono::milliseconds> autoDismissAfter = std::nullopt);
// True only for "Yes"; closing the dialog counts as No.
QCoro::Task<bool> askSettingsYesNo(QObject* context, QString message);

} // namespace ferrolyn
