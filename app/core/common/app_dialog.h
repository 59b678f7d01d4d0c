#pragma once

// The application's one modal message box, platform-neutral half: the call,
// its statuses and the builder slot that the start-up fills with the desktop
// look. The builder is also the seam tests replace.

#include <QCoroTask>
#include <QDebug>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcAppDialog)

namespace ferrolyn {

enum class AppDialogStatus { info, success, error };

// "AppDialogStatus.info", ...
QString appDialogStatusName(AppDialogStatus status);

// What the builder shows: the actions are given by their labels, top to bottom.
struct AppDialogContent {
    std::optional<QString> title;
    QString message;
    AppDialogStatus status = AppDialogStatus::info;
    QStringList actionLabels;
    std::optional<std::chrono::milliseconds> autoDismissAfter;
};

// Shows the dialog over `context` and completes, when it closes, with the index
// of the chosen action (the first after an automatic close), or with none when
// it was closed by any other means.
using AppDialogBuilder = std::function<QCoro::Task<std::optional<int>>(QObject* context, AppDialogContent content)>;

const AppDialogBuilder& appDialogBuilder();
void setAppDialogBuilder(AppDialogBuilder builder);

// Puts a builder into the slot for its lifetime and restores the previous one.
class ScopedAppDialogBuilder {
public:
    explicit ScopedAppDialogBuilder(AppDialogBuilder builder);
    ~ScopedAppDialogBuilder();
    ScopedAppDialogBuilder(const ScopedAppDialogBuilder&) = delete;
    ScopedAppDialogBuilder& operator=(const ScopedAppDialogBuilder&) = delete;

private:
    AppDialogBuilder m_previous;
};

template <typename T>
struct AppDialogAction {
    QString label;
    T value;
};

class EmptyDialogActions : public std::invalid_argument {
public:
    EmptyDialogActions() : std::invalid_argument("an app dialog needs at least one action") {}
};

namespace detail {

void logDialogCalled(const QString& message, AppDialogStatus status, bool builderIsNull, bool contextMounted);
void logDialogPushed(const QString& message);
void logDialogResult(const QString& message, const QString& value);

template <typename T>
QString dialogValueText(const std::optional<T>& value)
{
    if (!value)
        return QStringLiteral("null");
    if constexpr (std::is_same_v<T, bool>) {
        return *value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(*value);
    } else if constexpr (std::is_convertible_v<T, QString>) {
        return QString(*value);
    } else if constexpr (requires(QDebug d, const T& v) { d << v; }) {
        QString out;
        QDebug(&out).noquote().nospace() << *value;
        return out;
    } else {
        return QStringLiteral("<value>");
    }
}

} // namespace detail

// Shows the dialog and yields the value of the chosen action.
template <typename T>
QCoro::Task<std::optional<T>> showAppDialog(QObject* context, std::vector<AppDialogAction<T>> actions, QString message,
                                            AppDialogStatus status = AppDialogStatus::info,
                                            std::optional<QString> title = std::nullopt,
                                            std::optional<std::chrono::milliseconds> autoDismissAfter = std::nullopt)
{
    if (actions.empty())
        throw EmptyDialogActions();
    const AppDialogBuilder builder = appDialogBuilder();
    QPointer<QObject> guard(context);
    detail::logDialogCalled(message, status, !builder, !guard.isNull());
    if (!builder)
        co_return std::nullopt;

    AppDialogContent content;
    content.title = std::move(title);
    content.message = message;
    content.status = status;
    for (const auto& a : actions)
        content.actionLabels << a.label;
    content.autoDismissAfter = autoDismissAfter;

    QCoro::Task<std::optional<int>> shown = builder(context, std::move(content));
    detail::logDialogPushed(message);
    const std::optional<int> index = co_await std::move(shown);

    std::optional<T> result;
    if (index && *index >= 0 && *index < static_cast<int>(actions.size()))
        result = actions[static_cast<size_t>(*index)].value;
    detail::logDialogResult(message, detail::dialogValueText(result));
    co_return result;
}

} // namespace ferrolyn
