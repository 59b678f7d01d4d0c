#pragma once

// What every seller settings tab header needs: the shell, the models and
// the widgets the tabs hold.

#include "core/providers/provider.h"
#include "features/notifications/notification_settings.h"
#include "features/purchase_order/models/address_input_value.h"
#include "features/seller_settings/seller_settings_models.h"
#include "ui/shared/focus_handle.h"
#include "ui/desktop/common/email_tag_input.h" // after focus_handle.h: its inline accessors need the type
#include "ui/desktop/seller_settings/seller_settings_shell.h"

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ferrolyn {

class SettingsReadOnlyDisplay;

class AppRouter;
class AddressInput;
class EmailTagInput;
class FormInputField;
class FocusHandle;
class ScreenRegistry;
class SettingsFormRow;
class SettingsMenuField;
class TextController;

} // namespace ferrolyn
