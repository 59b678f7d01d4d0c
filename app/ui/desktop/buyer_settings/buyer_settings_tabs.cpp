#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "core/services/file_storage_upload_service.h"
#include "features/account/account_notifiers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/buyer_settings/buyer_settings_documents.h"
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/purchase_order/models/address_input_value.h"
#include "ui/desktop/buyer_settings/notifications_tab.h"
#include "ui/desktop/buyer_settings/payments_tab.h"
#include "features/buyer_settings/receiving_hours.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_form_support.h"
#include "ui/desktop/change_password/change_password_dialog.h"
#include "ui/desktop/resale_certificate/add_resale_cert_dialog.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/email_tag_input.h"
#include "features/seller_settings/seller_settings_models.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/common/file_upload_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace ferrolyn {

void registerBuyerSettingsScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("buyer-settings-company"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new CompanyTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-user"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new UserTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-shipments"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new ShipmentsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-notifications"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new NotificationsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-resale-certs"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new ResaleCertsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-payments"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new PaymentsTabScreen(*c.container, c.router);
    });
}

} // namespace ferrolyn
