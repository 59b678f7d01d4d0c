#pragma once

// Pieces the console's pages share: the admin shell around a page built by
// the router, the "Do you want to continue ?" question, the single-"Ok"
// outcome message and pictures loaded from public addresses.

#include <QCoroTask>
#include <QImage>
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

// The picture at a public address, fetched without the session; a null
// image when the request fails, the body exceeds `maxBytes` or is no picture.
QCoro::Task<QImage> loadPublicAdminImage(QString address, qint64 maxBytes);

} // namespace ferrolyn
