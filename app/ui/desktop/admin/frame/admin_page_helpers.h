#pragma once

// Pieces the console's setting and catalogue pages share: the admin shell
// around a page built by the router, the "Do you want to continue ?"
// question and the single-"Ok" outcome message.

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace ferrolyn {

struct RouteMatch;
struct ScreenContext;

// Goes to a location through the context's router while that router lives.
std::function<void(const QString&)> adminNavigate(const ScreenContext& context);
// `body` inside the admin shell at the matched route, navigating through the router.
QWidget* adminShellPage(const RouteMatch& match, const ScreenContext& context, QWidget* body);

// True only when the admin answers "Yes".
QCoro::Task<bool> confirmAdminContinue(QWidget* context);
// The message with one "Ok"; no title when `title` is empty.
QCoro::Task<void> tellAdmin(QWidget* context, QString message, QString title);

} // namespace ferrolyn
