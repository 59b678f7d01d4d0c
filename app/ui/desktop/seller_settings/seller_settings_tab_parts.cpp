/*
 * Supplies the pieces from which the seller tabs assemble a form: a style sheet for the whole
 * page, builders for fields and rows, and the step that reports a failed save. A tab fills a
 * content widget, passes it through the scroll wrapper, gives the result to its shell and finally
 * lays the shell into itself. Nothing here keeps state between calls; the error text is read from
 * a provider at the moment it is shown.
 */
#include "ui/desktop/seller_settings/seller_settings_tab_parts.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "features/account/account_notifiers.h"
#include "features/account/account_results.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "features/seller_settings/seller_settings.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_form_support.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/input_formatters.h"
#include "ui/shared/text_controller.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ferrolyn {

namespace seller_settings_tabs_detail {

// Variants are picked by dynamic properties such as note or stateCell. Qt does not re-evaluate
// these selectors when a property changes later, so set it before the sheet is applied or repolish
// the widget. The stateCell and claimSwitch rules must undo the general button's minimum height of
// 36 and side padding of 18: a state cell is 35 x 20, and the padding alone would take 36.
const QString kSellerFieldStyle = QStringLiteral(
    "QLabel{color:white;}"
    "QLabel[readOnlyBox=\"true\"]{color:white;padding-left:16px;min-height:40px;}"
    "QLabel[note=\"true\"]{color:#9BA1AB;}"
    "QLabel[fieldError=\"true\"]{color:#FF5A5F;font-size:12px;}"
    "QComboBox{background:rgba(255,255,255,18);color:white;border:none;border-radius:12px;min-height:40px;padding-left:16px;}"
    "QComboBox[error=\"true\"]{border:1px solid #FF5A5F;}"
    "QComboBox QAbstractItemView{background:#20242B;color:white;selection-background-color:#2F3540;}"
    "QPushButton{background:rgba(255,255,255,18);color:#C9CDD4;border:none;border-radius:18px;min-height:36px;padding:0 18px;}"
    "QPushButton:hover{color:white;}"
    "QPushButton[stateCell=\"true\"]{border-radius:4px;min-height:20px;padding:0;color:#9BA1AB;background:transparent;}"
    "QPushButton[stateCell=\"true\"]:checked{background:#2F80ED;color:white;font-weight:bold;}"
    "QPushButton[claimSwitch=\"true\"]{border-radius:13px;min-height:26px;padding:0 8px;}"
    "QPushButton[claimSwitch=\"true\"]:checked{background:#2F80ED;color:white;}");

// The sheet is set on the content, so it reaches the children but not the scroll area around them.
// Callers place the returned widget, not the content, in their page.
QWidget* sellerScrollBody(QWidget* content)
{
    content->setStyleSheet(kSellerFieldStyle);
    return settings_form::scrollBody(content);
}

// Ties the shared conversion to the seller's state-id resolver. The previous address is the one
// held before the edit.
CompanyAddressValue sellerAddressFrom(const AddressInputValue& v, const CompanyAddressValue& previous,
                                      const QList<StateRef>& states)
{
    return settings_form::fromInputValue(v, previous, states, &seller::resolveStateId);
}


FormInputField* sellerTextField(TextController* text, FocusHandle* focus, const QString& key, const QString& accessible,
                                std::function<void(const QString&)> onChanged, QWidget* parent, InputFormatters formatters)
{
    FormInputOptions options;
    options.semanticsLabel = accessible;
    options.onChanged = std::move(onChanged);
    options.inputFormatters = std::move(formatters);
    auto* field = new FormInputField(text, focus, options, parent);
    // The key becomes the object name, by which the field can be found in the widget tree.
    field->setObjectName(key);
    return field;
}

SettingsFormRow* sellerRow(const QString& label, QWidget* field, bool divider, QWidget* parent, FocusHandle* focus)
{
    auto* row = new SettingsFormRow(label, field, divider, parent);
    // With a focus handle the row follows the field's focus. The row is the receiver, so Qt drops
    // the connection when either side is destroyed. Without a handle nothing here changes its
    // active state.
    if (focus)
        QObject::connect(focus, &FocusHandle::focusChanged, row, &SettingsFormRow::setActive);
    return row;
}

// Both pointers are taken by value so that the coroutine frame owns them across the await;
// references could outlive the caller's variables.
QCoro::Task<void> showSellerSaveError(QPointer<QWidget> self, QPointer<ProviderContainer> container)
{
    if (!self || !container)
        co_return;
    // The specific API error wins and the generic text fills in when there is none. The text is
    // copied before the dialog opens, so a later change of the provider does not alter it.
    const QString message = container->read(sellerSettingsApiErrorProvider).state().value_or(kSellerSettingsGenericError);
    co_await showSettingsError(self, message);
}

QWidget* sellerTabPage(QWidget* owner, SellerSettingsShell* shell)
{
    // The owner must not have a layout yet. Adding the shell to this one also makes it a child of
    // the owner.
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    return owner;
}

} // namespace seller_settings_tabs_detail

} // namespace ferrolyn
