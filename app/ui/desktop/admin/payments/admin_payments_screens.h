#pragma once

class QWidget;

namespace ferrolyn {

class ScreenRegistry;
struct RouteMatch;
struct ScreenContext;

// The payment, credit and deposit screens of the admin console. Call before
// the frame's placeholders.
void registerAdminPaymentsScreens(ScreenRegistry& screens);

// `body` inside the admin shell at the matched route, navigating with the app's router.
QWidget* adminPaymentsShell(const RouteMatch& match, const ScreenContext& context, QWidget* body);

} // namespace ferrolyn
