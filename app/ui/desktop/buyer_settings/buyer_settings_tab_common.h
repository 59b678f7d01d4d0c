#pragma once

// What every buyer settings tab header needs: the shell, the models, the
// form widgets and the tab controllers.

#include "core/providers/provider.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "ui/desktop/buyer_settings/buyer_settings_shell.h"
#include "ui/desktop/buyer_settings/payments_tab.h"
#include "ui/desktop/settings_form/settings_form_row.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/desktop/buyer_settings/settings_tab_controllers.h"
#include "ui/desktop/common/file_upload_input.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QLineEdit;

namespace ferrolyn {

class AppRouter;
class AddressInput;
class EmailTagInput;
class SameAsCompanyAddressCheckbox;
class FileUploadInput;
class FormInputField;
class FocusHandle;
class ScreenRegistry;
class TextController;

} // namespace ferrolyn
