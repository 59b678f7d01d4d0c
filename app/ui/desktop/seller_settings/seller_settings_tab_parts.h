#pragma once

// The form pieces the seller settings tabs share: the field style, the
// scrolling page, the text field and row builders, the save error and the
// page frame around the shell.

#include "features/buyer_settings/buyer_settings_rules.h"
#include "features/seller_settings/seller_settings_models.h"
#include "ui/desktop/seller_settings/seller_settings_shell.h"
#include "ui/shared/input_formatters.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace ferrolyn {

class FocusHandle;
class FormInputField;
class SettingsFormRow;
class TextController;
struct AddressInputValue;
struct StateRef;

namespace seller_settings_tabs_detail {

extern const QString kSellerFieldStyle;

QWidget* sellerScrollBody(QWidget* content);
CompanyAddressValue sellerAddressFrom(const AddressInputValue& v, const CompanyAddressValue& previous,
                                      const QList<StateRef>& states);

// Digits only, at most `limit` of them, the caret at the end.
class SellerDigitsFormatter final : public TextInputFormatter {
public:
    explicit SellerDigitsFormatter(int limit) : m_limit(limit) {}
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const override
    {
        return TextEditingValue::caretAtEnd(digitsOnly(next.text).left(m_limit));
    }

private:
    int m_limit;
};

// The phone display rule on every edit, the caret at the end.
class SellerPhoneFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const override
    {
        return TextEditingValue::caretAtEnd(seller::formatPhone(next.text));
    }
};
FormInputField* sellerTextField(TextController* text, FocusHandle* focus, const QString& key, const QString& accessible,
                                std::function<void(const QString&)> onChanged, QWidget* parent, InputFormatters formatters = {});
SettingsFormRow* sellerRow(const QString& label, QWidget* field, bool divider, QWidget* parent, FocusHandle* focus = nullptr);
QCoro::Task<void> showSellerSaveError(QPointer<QWidget> self, QPointer<ProviderContainer> container);
QWidget* sellerTabPage(QWidget* owner, SellerSettingsShell* shell);

} // namespace seller_settings_tabs_detail

} // namespace ferrolyn
