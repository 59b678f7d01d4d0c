#pragma once

class QWidget;

namespace ferrolyn {

class ScreenRegistry;

// The payment, credit and deposit screens of the admin console. Call before
// the frame's placeholders.
void registerAdminPaymentsScreens(ScreenRegistry& screens);

} // namespace ferrolyn
