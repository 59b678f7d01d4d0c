#pragma once

// The "FULFILLED BY" block of a split invoice, editable: company, name,
// address line, city, state and ZIP code, e-mail. Every edit hands the whole
// seller on at once (the address's second line kept as it was); an e-mail
// that does not look like one shows "Invalid email format" and is still
// handed on. The fields copy the seller once and then keep their own text.

#include "features/admin/invoicing/split_invoice_models.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;

namespace ferrolyn {

class AdminDropdownField;

class SplitInvoiceSellerEditor : public QFrame {
    Q_OBJECT
public:
    SplitInvoiceSellerEditor(SplitInvoiceParty seller, QStringList stateCodes,
                             std::function<void(const SplitInvoiceParty&)> onChanged, QWidget* parent = nullptr);

    // Empty, or one "@" with text on both sides and a dot after it.
    static bool emailAcceptable(const QString& email);

    QLineEdit* companyField() const { return m_company; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* cityField() const { return m_city; }
    QLineEdit* zipField() const { return m_zip; }
    QLineEdit* emailField() const { return m_email; }
    AdminDropdownField* stateField() const { return m_stateField; }
    QLabel* emailProblem() const { return m_emailProblem; }
    QString state() const { return m_state; }

private:
    void changed();

    SplitInvoiceParty m_seller;
    std::function<void(const SplitInvoiceParty&)> m_onChanged;
    QString m_state;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_line1 = nullptr;
    QLineEdit* m_city = nullptr;
    QLineEdit* m_zip = nullptr;
    QLineEdit* m_email = nullptr;
    AdminDropdownField* m_stateField = nullptr;
    QLabel* m_emailProblem = nullptr;
};

} // namespace ferrolyn
