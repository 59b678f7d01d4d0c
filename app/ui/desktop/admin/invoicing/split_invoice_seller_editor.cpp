/*
 * Builds a small framed form from one seller record and reports edits through a callback. The
 * constructor fills the inputs and wires them to changed(), which assembles a new record from the
 * widgets and passes it on. The text lives in the line edits, but the state code lives in m_state,
 * because the dropdown only reports a choice through its own callback. The record given at
 * construction stays as it was and serves as the base for each new one.
 */
#include "ui/desktop/admin/invoicing/split_invoice_seller_editor.h"

#include "ui/desktop/admin/frame/admin_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ferrolyn {

namespace split_invoice_seller_editor_detail {

QLineEdit* sellerLine(const QString& name, const QString& hint, const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setFrame(false);
    return field;
}

// Digits only, at most five, whatever was typed or pasted.
QString zipDigits(const QString& text)
{
    // Keeps the first five ASCII digits: "12345-6789" gives "12345" and "a1b2" gives "12". The
    // test against 128 is needed because QChar::isDigit() also accepts digits of other scripts.
    QString out;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128 && out.size() < 5)
            out += c;
    return out;
}

} // namespace split_invoice_seller_editor_detail

// The state is read from m_seller, not from the parameter, which has already been moved from. This
// relies on m_seller being declared before m_state.
SplitInvoiceSellerEditor::SplitInvoiceSellerEditor(SplitInvoiceParty seller, QStringList stateCodes,
                                                   std::function<void(const SplitInvoiceParty&)> onChanged, QWidget* parent)
    : QFrame(parent), m_seller(std::move(seller)), m_onChanged(std::move(onChanged)), m_state(m_seller.address.state)
{
    namespace d = split_invoice_seller_editor_detail;
    setObjectName(QStringLiteral("splitSellerEditor"));
    setMinimumHeight(140);
    setStyleSheet(QStringLiteral("#splitSellerEditor{border:1px solid #2f6fde;border-radius:6px;background:#ffffff;}"
                                 "#splitSellerEditor QLineEdit{border:none;background:transparent;padding:1px 2px;}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    m_company = d::sellerLine(QStringLiteral("sellerCompany"), QStringLiteral("Seller Company Name"), m_seller.companyName, this);
    m_name = d::sellerLine(QStringLiteral("sellerName"), QStringLiteral("User's First & Last Name"), m_seller.name, this);
    m_line1 = d::sellerLine(QStringLiteral("sellerLine1"), QStringLiteral("Company Address"), m_seller.address.line1, this);
    m_city = d::sellerLine(QStringLiteral("sellerCity"), QStringLiteral("Company City"), m_seller.address.city, this);
    m_zip = d::sellerLine(QStringLiteral("sellerZip"), QStringLiteral("Zipcode"), d::zipDigits(m_seller.address.zip), this);
    m_zip->setFixedWidth(74);
    m_email = d::sellerLine(QStringLiteral("sellerEmail"), QStringLiteral("User's Email Address"), m_seller.email, this);

    AdminDropdownOptions stateOptions;
    // An empty state leaves the value unset instead of setting it to an empty string.
    if (!m_state.isEmpty())
        stateOptions.value = m_state;
    stateOptions.options = stateCodes;
    stateOptions.hint = QStringLiteral("State");
    stateOptions.compact = true;
    stateOptions.outlined = false;
    stateOptions.menuMinWidth = 140;
    // m_state must be set before changed() runs, since changed() reads the member and not the
    // dropdown.
    stateOptions.onChanged = [this](const QString& code) {
        m_state = code;
        m_stateField->setValue(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
        changed();
    };
    m_stateField = new AdminDropdownField(std::move(stateOptions), this);
    m_stateField->setObjectName(QStringLiteral("sellerState"));
    m_stateField->setFixedWidth(48);

    layout->addWidget(m_company);
    layout->addWidget(m_name);
    layout->addWidget(m_line1);
    auto* cityRow = new QHBoxLayout();
    cityRow->setSpacing(4);
    cityRow->addWidget(m_city, 1);
    cityRow->addWidget(m_stateField);
    cityRow->addWidget(m_zip);
    layout->addLayout(cityRow);
    layout->addWidget(m_email);
    m_emailProblem = new QLabel(QStringLiteral("Invalid email format"), this);
    m_emailProblem->setObjectName(QStringLiteral("sellerEmailProblem"));
    m_emailProblem->setStyleSheet(QStringLiteral("color:#d93636;font-size:11px;"));
    // Checked once here so that a seller who arrives with a malformed address shows the message
    // before any edit.
    m_emailProblem->setVisible(!emailAcceptable(m_email->text()));
    layout->addWidget(m_emailProblem);

    // textEdited fires for typing only, not for setText(), so writes made by code report no edit.
    for (QLineEdit* field : {m_company, m_name, m_line1, m_city, m_email})
        connect(field, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(m_zip, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString digits = split_invoice_seller_editor_detail::zipDigits(text);
        if (digits != text) {
            // setText() moves the cursor to the end, so the old position is taken first and capped
            // to the new length. Pasting "12345-6789" leaves the cursor at 10, which becomes 5.
            const int cursor = std::min<int>(int(digits.size()), m_zip->cursorPosition());
            m_zip->setText(digits);
            m_zip->setCursorPosition(cursor);
        }
        changed();
    });
}

bool SplitInvoiceSellerEditor::emailAcceptable(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString trimmed = email.trimmed();
    return trimmed.isEmpty() || pattern.match(trimmed).hasMatch();
}

void SplitInvoiceSellerEditor::changed()
{
    m_emailProblem->setVisible(!emailAcceptable(m_email->text()));
    // Starting from the stored seller carries over the parts that have no input here. The e-mail
    // is handed on untrimmed, although the check above ignores outer spaces.
    SplitInvoiceParty next = m_seller;
    next.companyName = m_company->text();
    next.name = m_name->text();
    next.email = m_email->text();
    next.address.line1 = m_line1->text();
    next.address.city = m_city->text();
    next.address.state = m_state;
    next.address.zip = m_zip->text();
    // Calling an empty std::function would throw, so a missing callback is skipped.
    if (m_onChanged)
        m_onChanged(next);
}

} // namespace ferrolyn
