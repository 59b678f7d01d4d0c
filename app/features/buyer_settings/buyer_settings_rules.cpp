#include "features/buyer_settings/buyer_settings_rules.h"

#include "ui/desktop/common/expiration_date_rules.h"

#include <QRegularExpression>

#include <stdexcept>

namespace ferrolyn {

namespace buyer_settings_rules_detail {

Json textOrNullIfBlank(const QString& text)
{
    return text.trimmed().isEmpty() ? Json(nullptr) : Json(toStd(text));
}

Json textOrNullIfEmpty(const QString& text)
{
    return text.isEmpty() ? Json(nullptr) : Json(toStd(text));
}

Json stateIdJson(const std::optional<qint64>& id)
{
    return id ? Json(*id) : Json(nullptr);
}

Json addressBody(const CompanyAddressValue& a)
{
    Json out = Json::object();
    out["line1"] = toStd(a.line1);
    out["line2"] = textOrNullIfBlank(a.line2);
    out["city"] = toStd(a.city);
    out["state_id"] = stateIdJson(a.stateId);
    out["zip"] = toStd(a.zip);
    return out;
}

bool allValid(const QStringList& list, bool trim)
{
    return std::all_of(list.begin(), list.end(), [trim](const QString& e) { return isSettingsEmail(trim ? e.trimmed() : e); });
}

// The four required address parts, under "address.line1" … "address.zip".
void addAddressErrors(const CompanyAddressValue& a, const QString& line1Message, FormErrors& e)
{
    if (a.line1.trimmed().isEmpty())
        e.set(QStringLiteral("address.line1"), line1Message);
    if (a.city.trimmed().isEmpty())
        e.set(QStringLiteral("address.city"), QStringLiteral("City is required"));
    if (a.stateCode.trimmed().isEmpty())
        e.set(QStringLiteral("address.state"), QStringLiteral("State is required"));
    if (a.zip.trimmed().isEmpty())
        e.set(QStringLiteral("address.zip"), QStringLiteral("Zip is required"));
}

} // namespace buyer_settings_rules_detail

using namespace buyer_settings_rules_detail;

QString companyTypeLabel(CompanyType type)
{
    switch (type) {
    case CompanyType::fabricator:
        return QStringLiteral("Fabricator");
    case CompanyType::machineShop:
        return QStringLiteral("Machine Shop");
    case CompanyType::generalContractor:
        return QStringLiteral("General Contractor");
    case CompanyType::distributor:
        return QStringLiteral("Distributor");
    case CompanyType::mill:
        return QStringLiteral("Mill");
    }
    return {};
}

QList<CompanyType> allCompanyTypes()
{
    return {CompanyType::fabricator, CompanyType::machineShop, CompanyType::generalContractor, CompanyType::distributor,
            CompanyType::mill};
}

std::optional<CompanyType> companyTypeFromLabel(const QString& label)
{
    for (CompanyType type : allCompanyTypes())
        if (companyTypeLabel(type) == label)
            return type;
    return std::nullopt;
}

bool isSettingsEmail(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(text).hasMatch();
}

std::optional<QString> contactEmailsError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Required");
    const QStringList entries = text.split(QLatin1Char(','));
    for (const QString& entry : entries)
        if (entry.trimmed().isEmpty() || !isSettingsEmail(entry.trimmed()))
            return QStringLiteral("Enter valid email");
    return std::nullopt;
}

FormErrors companyFormErrors(const CompanyFormModel& m, bool isZdx)
{
    FormErrors e;
    if (m.companyType.isEmpty())
        e.set(QStringLiteral("companyType"), QStringLiteral("Company type is required"));
    addAddressErrors(m.address, QStringLiteral("Line 1 is required"), e);
    if (!isZdx && m.apContactName.trimmed().isEmpty())
        e.set(QStringLiteral("apContactName"), QStringLiteral("AP Contact Name is required"));
    if (!m.apContactEmails.isEmpty() && !allValid(m.apContactEmails, false))
        e.set(QStringLiteral("apContactEmails"), QStringLiteral("Enter valid email"));
    else if (m.apContactEmails.isEmpty() && !isZdx)
        e.set(QStringLiteral("apContactEmails"), QStringLiteral("AP Contact Email is required"));
    if (!m.sendInvoicesTo.isEmpty() && !allValid(m.sendInvoicesTo, false))
        e.set(QStringLiteral("sendInvoicesTo"), QStringLiteral("Send Invoices To is not valid"));
    else if (m.sendInvoicesTo.isEmpty() && !isZdx)
        e.set(QStringLiteral("sendInvoicesTo"), QStringLiteral("Send Invoices To is required"));
    return e;
}

FormErrors userFormErrors(const UserFormModel& m, bool isZdx)
{
    FormErrors e;
    const QString email = m.email.trimmed();
    if (email.isEmpty())
        e.set(QStringLiteral("email"), QStringLiteral("Email is required"));
    else if (!isSettingsEmail(email))
        e.set(QStringLiteral("email"), QStringLiteral("Invalid email format"));
    const qsizetype digits = digitsOnly(m.phone).size();
    if (digits >= 1 && digits <= 9)
        e.set(QStringLiteral("phone"), QStringLiteral("Phone number must have at least 10 digits"));
    else if (digits == 0 && !isZdx)
        e.set(QStringLiteral("phone"), QStringLiteral("Phone number is required"));
    return e;
}

FormErrors shipmentFormErrors(const ShipmentFormModel& m, bool isZdx)
{
    FormErrors e;
    if (m.locationNickName.trimmed().isEmpty())
        e.set(QStringLiteral("locationNickName"), QStringLiteral("Location Nickname is required"));
    addAddressErrors(m.address, QStringLiteral("Address Line 1 is required"), e);
    if (!m.shippingDocsEmails.isEmpty() && !allValid(m.shippingDocsEmails, true))
        e.set(QStringLiteral("shippingDocsEmails"), QStringLiteral("Enter valid email"));
    else if (m.shippingDocsEmails.isEmpty() && !isZdx)
        e.set(QStringLiteral("shippingDocsEmails"), QStringLiteral("At least one email is required"));
    if (m.deliveryApptRequired && !isZdx) {
        const DeliveryContact& c = m.deliveryContact;
        if (c.firstName.trimmed().isEmpty())
            e.set(QStringLiteral("contact.firstName"), QStringLiteral("First name is required"));
        if (c.lastName.trimmed().isEmpty())
            e.set(QStringLiteral("contact.lastName"), QStringLiteral("Last name is required"));
        if (digitsOnly(c.phone).size() < 10)
            e.set(QStringLiteral("contact.phone"), QStringLiteral("Phone must be at least 10 digits"));
        if (const auto message = contactEmailsError(c.email))
            e.set(QStringLiteral("contact.email"), *message);
    }
    return e;
}

FormErrors netTermsFormErrors(const PaymentsFormModel& m)
{
    static const QRegularExpression nineDigits(QStringLiteral("^\\d{9}$"));
    FormErrors e;
    if (!nineDigits.match(m.dunsNumber).hasMatch())
        e.set(QStringLiteral("dunsNumber"), QStringLiteral("D&B Number is not valid"));
    if (!nineDigits.match(m.companyEin).hasMatch())
        e.set(QStringLiteral("companyEin"), QStringLiteral("Ein Number is not valid"));
    if (!m.desiredCreditLimit || *m.desiredCreditLimit < 1)
        e.set(QStringLiteral("desiredCreditLimit"), QStringLiteral("Credit Line is not valid"));
    else if (*m.desiredCreditLimit > 200000)
        e.set(QStringLiteral("desiredCreditLimit"), QStringLiteral("Currently credit lines up to $200,000 are supported."));
    return e;
}

FormErrors creditIncreaseErrors(qint64 amount)
{
    if (amount > 200000)
        return {{QStringLiteral("requestCreditLine"), QStringLiteral("Currently credit lines up to $200,000 are supported.")}};
    if (amount < 1)
        return {{QStringLiteral("requestCreditLine"), QStringLiteral("field is not valid")}};
    return {};
}

std::optional<qint64> resolveStateId(const CompanyAddressValue& loaded, const QString& code, const QList<StateRef>& states)
{
    if (code == loaded.stateCode)
        return loaded.stateId;
    for (const StateRef& state : states)
        if (state.code == code)
            return state.id;
    return std::nullopt;
}

QString digitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

QString formatPhoneDigits(const QString& text)
{
    const QString d = digitsOnly(text).left(10);
    if (d.size() <= 3)
        return d;
    if (d.size() <= 6)
        return d.left(3) + QLatin1Char('-') + d.mid(3);
    return d.left(3) + QLatin1Char('-') + d.mid(3, 3) + QLatin1Char('-') + d.mid(6);
}

QString maskTaxId(const QString& text)
{
    if (text.size() <= 2)
        return text;
    return QString(text.size() - 2, QLatin1Char('x')) + text.right(2);
}

QString buyerSettingsRemittanceMailbox()
{
    return QStringLiteral("ar@ferrolyn.com");
}

Json companySaveBody(const CompanyFormModel& m, const QString& remittanceMailbox)
{
    Json body = Json::object();
    body["company_name"] = toStd(m.companyName);
    body["company_type"] = toStd(m.companyType);
    body["company_address"] = addressBody(m.address);
    body["company_w9_pdf_name"] = textOrNullIfEmpty(m.w9PdfName);
    body["company_w9_pdf_url"] = textOrNullIfEmpty(m.w9PdfUrl);
    body["ap_contact_name"] = toStd(m.apContactName);
    body["ap_email_id"] = toStd(m.apContactEmails.join(QLatin1Char(',')));
    body["send_invoices_to"] = toStd(m.sendInvoicesTo.join(QLatin1Char(',')));
    body["send_remittances_to"] = toStd(remittanceMailbox);
    return body;
}

Json userSaveBody(const UserFormModel& m, bool isZdx)
{
    Json body = Json::object();
    body["first_name"] = toStd(m.firstName);
    body["last_name"] = toStd(m.lastName);
    body["email_id"] = toStd(m.email);
    if (!isZdx)
        body["phone"] = toStd(digitsOnly(m.phone));
    return body;
}

Json shipmentSaveBody(const ShipmentFormModel& m)
{
    Json body = Json::object();
    body["address_nickname"] = toStd(m.locationNickName);
    body["delivery_address"] = addressBody(m.address);
    body["delivery_appt_required"] = m.deliveryApptRequired;
    body["delivery_contact_first_name"] = textOrNullIfEmpty(m.deliveryContact.firstName);
    body["delivery_contact_last_name"] = textOrNullIfEmpty(m.deliveryContact.lastName);
    body["delivery_phone"] = textOrNullIfEmpty(m.deliveryContact.phone);
    body["delivery_email_id"] = textOrNullIfEmpty(m.deliveryContact.email);
    body["shipping_docs_to"] = toStd(m.shippingDocsEmails.join(QLatin1Char(',')));
    body["is_default"] = m.isDefault;
    Json hours = Json::array();
    for (const ReceivingHoursRow& row : m.receivingHours) {
        Json r = Json::object();
        if (row.id)
            r["id"] = toStd(*row.id);
        r["day"] = toStd(row.day);
        r["from"] = toStd(row.from);
        r["to"] = toStd(row.to);
        r["is_user_available"] = row.isAvailable ? 1 : 0;
        r["display_name"] = toStd(row.displayName);
        hours.push_back(std::move(r));
    }
    body["user_delivery_receiving_availability_details"] = std::move(hours);
    if (m.id)
        body["id"] = toStd(*m.id);
    return body;
}

Json resaleCertBody(const ResaleCertRecord& r, const QList<StateRef>& states, const std::optional<QString>& applyScope)
{
    Json ids = Json::array();
    for (const QString& code : r.stateCodes)
        for (const StateRef& state : states)
            if (state.code == code)
                ids.push_back(state.id);
    if (ids.empty())
        throw std::invalid_argument(("No known state id for any of [" + r.stateCodes.join(QStringLiteral(", "))
                                     + "] — cannot submit a resale certificate covering zero states.")
                                        .toStdString());
    Json body = Json::object();
    body["file_name"] = toStd(r.fileName);
    body["cerificate_url_s3"] = r.certificateUrl ? Json(toStd(*r.certificateUrl)) : Json(nullptr);
    body["state_id"] = std::move(ids);
    if (r.neverExpires)
        body["expiration_date"] = "never_expires";
    else if (r.expirationDate)
        body["expiration_date"] = toStd(formatMdY(*r.expirationDate));
    else
        body["expiration_date"] = nullptr;
    if (applyScope)
        body["resale_cert_apply_scope"] = toStd(*applyScope);
    return body;
}

Json netTermsBody(const PaymentsFormModel& m, const QString& referenceDocumentId)
{
    Json details = Json::object();
    details["ein_number"] = toStd(maskTaxId(m.companyEin));
    details["duns_number"] = toStd(m.dunsNumber);
    details["desired_credit_limit"] = m.desiredCreditLimit.value_or(0);
    details["reference_document_id"] = toStd(referenceDocumentId);
    Json body = Json::object();
    body["payment_method"] = "mardex_pay";
    body["payment_details"] = std::move(details);
    return body;
}

} // namespace ferrolyn
