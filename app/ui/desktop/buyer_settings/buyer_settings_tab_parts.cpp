/*
 * Holds the shared look and the small helpers of the settings tabs. One stylesheet covers their
 * fields, thin wrappers build the list table and its empty label, and an edited address goes back
 * to the stored form through settings_form with the state lookup added. The event filter runs by
 * itself once constructed: a resize of the watched row leads to fit(), which reads the card's
 * inputs, changes the width and writes them back.
 */
#include "ui/desktop/buyer_settings/buyer_settings_tab_parts.h"
#include "features/buyer_settings/buyer_settings_rules.h"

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

namespace buyer_settings_tabs_detail {

// Plain type selectors let the style reach the children of the widget it is set on. The
// readOnlyBox and error rules match only while the widget carries that property as true.
const QString kFieldStyle = QStringLiteral(
    "QLabel[readOnlyBox=\"true\"]{color:white;padding-left:16px;min-height:40px;}"
    "QComboBox{background:rgba(255,255,255,18);color:white;border:none;border-radius:12px;min-height:40px;padding-left:16px;}"
    "QComboBox[error=\"true\"]{border:1px solid #FF5A5F;}"
    "QComboBox QAbstractItemView{background:#20242B;color:white;selection-background-color:#2F3540;}"
    "QLineEdit{background:rgba(255,255,255,18);color:white;border:none;border-radius:12px;min-height:40px;padding-left:16px;}"
    "QPushButton{background:rgba(255,255,255,18);color:#C9CDD4;border:none;border-radius:18px;min-height:36px;padding:0 18px;}"
    "QPushButton:hover{color:white;} QPushButton:disabled{color:rgba(201,205,212,90);}");

// The input yields a state code but no state id, so resolveStateId is handed over to find the id
// from the loaded address and the state list.
CompanyAddressValue fromInputValue(const AddressInputValue& v, const CompanyAddressValue& loaded, const QList<StateRef>& states)
{
    return settings_form::fromInputValue(v, loaded, states, &resolveStateId);
}

QTableView* makeSettingsTable(QAbstractItemModel* model, const QString& area, int rowHeight, QWidget* parent)
{
    // The parent owns the table. The view does not take over the model, which needs an owner of
    // its own.
    auto* table = new QTableView(parent);
    table->setObjectName(area + QStringLiteral(".table"));
    table->setModel(model);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->horizontalHeader()->setObjectName(area + QStringLiteral(".tableHeader"));
    // Columns share the full width; a caller that wants another mode for one column sets it
    // afterwards.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setStyleSheet(QStringLiteral(
        "QTableView{background:#171A20;alternate-background-color:#1D2128;color:#DDE1E7;border:none;gridline-color:rgba(255,255,255,18);}"
        "QHeaderView::section{background:#22262E;color:#9BA1AB;border:none;padding:4px 8px;}"));
    return table;
}

QLabel* makeSettingsEmptyState(const QString& text, const QString& key, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(122);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#9BA1AB;"));
    return label;
}

bool FitAddressToFormRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_input)
        fit(static_cast<QWidget*>(watched)->width());
    // False passes the event on, so the row still lays itself out.
    return false;
}

// Works in unscaled units. With a field column of 500 pixels and a factor of 1.25 the column is
// 400 units, so a card with a widest width of 560 becomes 400; in a column of 900 pixels (720
// units) it stays at 560.
void FitAddressToFormRow::fit(int rowWidth)
{
    const double factor = UiScale::of(m_input);
    if (rowWidth <= 0 || factor <= 0)
        return;
    const double column = std::floor(SettingsFormRow::columnWidths(rowWidth, 0).second / factor);
    const double wanted = std::min(m_widest, column);
    AddressInputInputs in = m_input->inputs();
    // A change of less than one unit is ignored, which spares the card new inputs on tiny resizes.
    // A card without a width gets one.
    if (in.width && std::abs(*in.width - wanted) < 1)
        return;
    in.width = wanted;
    m_input->setInputs(std::move(in));
}

} // namespace buyer_settings_tabs_detail

} // namespace ferrolyn
