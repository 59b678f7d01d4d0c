#include "features/buyer_settings/buyer_settings_models.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace {

const Json kEmptyObject = Json::object();

[[noreturn]] void wrongKind(const char* key, const char* expected)
{
    throw std::invalid_argument(std::string("buyer settings: \"") + key + "\" is not " + expected);
}

// The value under `key`, or null when absent or null.
const Json* field(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

const Json& objectAt(const Json& object, const char* key)
{
    const Json* v = field(object, key);
    if (!v)
        return kEmptyObject;
    if (!v->is_object())
        wrongKind(key, "an object");
    return *v;
}

std::optional<QString> optText(const Json& object, const char* key)
{
    const Json* v = field(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongKind(key, "a text");
    return fromStd(v->get<std::string>());
}

QString text(const Json& object, const char* key, const QString& fallback = QString())
{
    return optText(object, key).value_or(fallback);
}

std::optional<qint64> optInteger(const Json& object, const char* key)
{
    const Json* v = field(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number_integer())
        wrongKind(key, "an integer");
    return v->get<qint64>();
}

// An integer flag: absent counts as 0.
bool flagIsOne(const Json& object, const char* key)
{
    return optInteger(object, key).value_or(0) == 1;
}

// The list under `primary`, else under `fallback`, else empty.
const Json* listAt(const Json& object, const char* primary, const char* fallback)
{
    const char* key = object.is_object() && object.contains(primary) ? primary : fallback;
    const Json* v = field(object, key);
    if (!v)
        return nullptr;
    if (!v->is_array())
        wrongKind(key, "a list");
    return v;
}

// An object or a non-empty list, or any other present value.
bool isPresent(const Json* value)
{
    if (!value)
        return false;
    if (value->is_object() || value->is_array())
        return !value->empty();
    return true;
}

std::optional<double> numberOfText(const QString& t)
{
    bool ok = false;
    const double d = t.trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

qint64 roundHalfAway(double d)
{
    return static_cast<qint64>(std::round(d));
}

} // namespace

QString settingsText(const Json& object, const char* key)
{
    return text(object, key);
}

const Json& settingsObject(const Json& object, const char* key)
{
    return objectAt(object, key);
}

QStringList splitEmails(const QString& text)
{
    QStringList out;
    if (text.trimmed().isEmpty())
        return out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

std::optional<QDate> readStoredMdY(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const int m = values[0], d = values[1], y = values[2];
    if (m < 1 || m > 12 || y < 1000 || y > 9999)
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid() || date.month() != m || date.day() != d)
        return std::nullopt;
    return date;
}

ResaleCertStatus resaleCertStatusFromRaw(const Json& value)
{
    if (!value.is_string())
        return ResaleCertStatus::pending;
    const QString t = fromStd(value.get<std::string>());
    if (t.compare(QLatin1String("approved"), Qt::CaseInsensitive) == 0)
        return ResaleCertStatus::approved;
    if (t.compare(QLatin1String("rejected"), Qt::CaseInsensitive) == 0)
        return ResaleCertStatus::rejected;
    if (t.compare(QLatin1String("expired"), Qt::CaseInsensitive) == 0)
        return ResaleCertStatus::expired;
    return ResaleCertStatus::pending;
}

ShipmentApproval shipmentApprovalFromRaw(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? ShipmentApproval::approved : ShipmentApproval::rejected;
    if (value.is_number()) {
        const double d = value.get<double>();
        if (d == 1)
            return ShipmentApproval::approved;
        if (d == 0)
            return ShipmentApproval::rejected;
    }
    return ShipmentApproval::pending;
}

CompanyAddressValue CompanyAddressValue::fromJson(const Json& object)
{
    CompanyAddressValue a;
    a.line1 = text(object, "line1");
    a.line2 = text(object, "line2");
    a.city = text(object, "city");
    a.stateCode = text(object, "state_code");
    a.stateId = optInteger(object, "state_id");
    a.zip = text(object, "zip");
    return a;
}

CompanyFormModel CompanyFormModel::fromBuyingPreference(const Json& settings)
{
    const Json& c = objectAt(settings, "company");
    CompanyFormModel m;
    m.companyName = text(c, "name");
    m.companyType = text(c, "type");
    m.address = CompanyAddressValue::fromJson(objectAt(c, "address"));
    m.w9PdfName = text(c, "w9_pdf_name");
    m.w9PdfUrl = text(c, "w9_pdf_url");
    m.apContactName = text(c, "ap_contact_name");
    m.apContactEmails = splitEmails(text(c, "ap_email_id"));
    m.sendInvoicesTo = splitEmails(text(c, "send_invoices_to"));
    m.statementEmails = splitEmails(text(c, "statement_email_id"));
    return m;
}

CompanyFormModel CompanyFormModel::withW9PdfUrl(const QString& url) const
{
    CompanyFormModel m = *this;
    m.w9PdfUrl = url;
    return m;
}

UserFormModel UserFormModel::fromBuyingPreference(const Json& settings)
{
    const Json& u = objectAt(settings, "user");
    return UserFormModel{text(u, "first_name"), text(u, "last_name"), text(u, "email_id"), text(u, "phone")};
}

UserFormModel UserFormModel::withEmail(const QString& email) const
{
    UserFormModel m = *this;
    m.email = email;
    return m;
}

ReceivingHoursRow ReceivingHoursRow::fromJson(const Json& object)
{
    ReceivingHoursRow r;
    const char* key = object.contains("is_available") ? "is_available" : "is_user_available";
    const Json* available = field(object, key);
    if (available && available->is_boolean())
        r.isAvailable = available->get<bool>();
    else
        r.isAvailable = optInteger(object, key).value_or(1) == 1;
    r.id = optText(object, "id");
    r.day = text(object, "day");
    r.displayName = text(object, "display_name");
    r.from = text(object, "from", QStringLiteral("7"));
    r.to = text(object, "to", QStringLiteral("16"));
    return r;
}

QList<ReceivingHoursRow> parseReceivingHours(const Json& rows)
{
    static const std::pair<const char*, const char*> kDays[] = {
        {"Monday", "Mon"}, {"Tuesday", "Tue"}, {"Wednesday", "Wed"}, {"Thursday", "Thu"}, {"Friday", "Fri"}};
    QList<ReceivingHoursRow> parsed;
    if (rows.is_array())
        for (const Json& row : rows) {
            if (!row.is_object())
                throw std::invalid_argument("buyer settings: a receiving hours row is not an object");
            parsed << ReceivingHoursRow::fromJson(row);
        }
    QList<ReceivingHoursRow> out;
    for (const auto& [day, shortName] : kDays) {
        const QString name = QString::fromLatin1(day);
        const auto it = std::find_if(parsed.cbegin(), parsed.cend(), [&](const auto& r) { return r.day == name; });
        if (it != parsed.cend()) {
            out << *it;
        } else {
            ReceivingHoursRow r;
            r.day = name;
            r.displayName = QString::fromLatin1(shortName);
            out << r;
        }
    }
    return out;
}

ShipmentFormModel ShipmentFormModel::fromJson(const Json& object)
{
    ShipmentFormModel s;
    s.id = optText(object, "id");
    s.hasApproval = object.contains("is_approved");
    s.approval = shipmentApprovalFromRaw(object.value("is_approved", Json()));
    s.locationNickName = text(object, "location_nickname");
    s.address = CompanyAddressValue::fromJson(object);
    s.deliveryApptRequired = flagIsOne(object, "is_appt_required");
    s.deliveryContact = DeliveryContact{text(object, "first_name"), text(object, "last_name"), text(object, "phone"),
                                        text(object, "email_id")};
    s.shippingDocsEmails = splitEmails(text(object, "shipping_docs_to"));
    s.isDefault = flagIsOne(object, "is_default");
    const Json* hours = listAt(object, "availability", "user_delivery_receiving_availability_details");
    s.receivingHours = parseReceivingHours(hours ? *hours : Json::array());
    return s;
}

ShipmentsListModel ShipmentsListModel::fromBuyingPreference(const Json& settings)
{
    ShipmentsListModel m;
    if (const Json* list = listAt(settings, "shipments", "delivery_address"))
        for (const Json& item : *list) {
            if (!item.is_object())
                throw std::invalid_argument("buyer settings: a ship-to location is not an object");
            m.items << ShipmentFormModel::fromJson(item);
        }
    return m;
}

ResaleCertRecord ResaleCertRecord::fromJson(const Json& object)
{
    ResaleCertRecord r;
    const std::optional<QString> expiry = optText(object, "expiration_date");
    r.neverExpires = expiry == QStringLiteral("never_expires");
    if (!r.neverExpires)
        r.expirationDate = readStoredMdY(expiry.value_or(QString()));
    r.id = optText(object, "id");
    r.certificateUrl = optText(object, object.contains("certificate_url") ? "certificate_url" : "cerificate_url_s3");
    r.fileName = text(object, "file_name");
    if (const Json* codes = field(object, "state_code")) {
        if (!codes->is_array())
            wrongKind("state_code", "a list");
        for (const Json& code : *codes)
            r.stateCodes << jsonToText(code);
    }
    r.status = resaleCertStatusFromRaw(object.value("status", Json()));
    if (const Json* deletable = field(object, "is_deletable")) {
        if (!deletable->is_number())
            wrongKind("is_deletable", "a number");
        r.isDeletable = static_cast<qint64>(deletable->get<double>()) == 1;
    }
    return r;
}

ResaleCertsListModel ResaleCertsListModel::fromBuyingPreference(const Json& settings)
{
    ResaleCertsListModel m;
    if (const Json* list = listAt(settings, "resale_certs", "resale_certificate"))
        for (const Json& item : *list) {
            if (!item.is_object())
                throw std::invalid_argument("buyer settings: a resale certificate is not an object");
            m.items << ResaleCertRecord::fromJson(item);
        }
    return m;
}

qint64 parseIntFromNum(const Json& value)
{
    if (value.is_number())
        return roundHalfAway(value.get<double>());
    if (value.is_string())
        return roundHalfAway(numberOfText(fromStd(value.get<std::string>())).value_or(0));
    return 0;
}

std::optional<qint64> parseNullableInt(const Json& value)
{
    if (value.is_number())
        return roundHalfAway(value.get<double>());
    if (value.is_string()) {
        const QString t = fromStd(value.get<std::string>());
        if (t.trimmed().isEmpty())
            return std::nullopt;
        if (const auto d = numberOfText(t))
            return roundHalfAway(*d);
    }
    return std::nullopt;
}

PaymentsFormModel PaymentsFormModel::fromBuyingPreference(const Json& settings, const Json* referenceData)
{
    const Json* p = field(settings, "payments");
    auto part = [&](const char* key) -> const Json* {
        if (p && p->is_object())
            if (const Json* v = field(*p, key))
                return v;
        return field(settings, key);
    };
    const Json* b = part("bnpl_settings");
    const Json* a = part("ach_credit");
    const Json* k = part("card");
    const Json* r = referenceData ? field(*referenceData, "account_routing_number") : nullptr;
    const Json& ach = a && a->is_object() ? *a : kEmptyObject;
    const Json& ref = r && r->is_object() ? *r : kEmptyObject;

    PaymentsFormModel m;
    m.hasCard = isPresent(k);
    m.hasBnplSettings = isPresent(b);
    m.accountName = optText(ach, "account_name").value_or(text(ref, "account_name"));
    m.ciaRoutingNumber = text(ref, "routing_number");
    m.ciaAccountNumber = text(ref, "account_number");
    m.bankName = text(ach, "bank_name");
    m.routingNumber = optText(ach, "routing_number").value_or(m.ciaRoutingNumber);
    m.accountNumber = optText(ach, "account_number").value_or(m.ciaAccountNumber);
    if (!b)
        return m;
    if (!b->is_object())
        wrongKind("bnpl_settings", "an object");

    const QString t = text(*b, "bnpl_status").trimmed();
    if (t == QLatin1String("PENDING"))
        m.bnplStatus = BnplStatus::pending;
    else if (t == QLatin1String("REJECTED"))
        m.bnplStatus = BnplStatus::rejected;
    else if (t.isEmpty())
        m.bnplStatus = BnplStatus::notApplied;
    else
        m.bnplStatus = BnplStatus::approved;
    if (t == QLatin1String("ON HOLD"))
        m.bnplAccountStatus = BnplAccountStatus::onCreditHold;
    else if (t == QLatin1String("RESTRICTED"))
        m.bnplAccountStatus = BnplAccountStatus::restricted;
    m.creditStatus = text(*b, "credit_status");
    m.dunsNumber = text(*b, "duns");
    m.companyEin = text(*b, "ein_number");
    auto number = [&](const char* first, const char* second) {
        const char* key = b->contains(first) ? first : second;
        return parseIntFromNum(b->value(key, Json()));
    };
    m.outstandingAmount = number("mardex_outstanding_credit_limit", "outstanding_amount");
    m.creditLimit = number("mardex_credit_limit", "balance_credit_limit");
    m.availableCreditLimit = number("mardex_available_credit_limit", "balance_available_credit_limit");
    m.maxRestrictedAmount = parseNullableInt(b->value("max_restricted_amount", Json()));
    m.desiredCreditLimit = parseNullableInt(b->value("requested_credit_limit", Json()));
    return m;
}

BuyerSettingsModel BuyerSettingsModel::fromBuyingPreference(const Json& settings, const Json* referenceData)
{
    if (!settings.is_object())
        throw std::invalid_argument("buyer settings: the reply is not an object");
    return BuyerSettingsModel{CompanyFormModel::fromBuyingPreference(settings), UserFormModel::fromBuyingPreference(settings),
                              ShipmentsListModel::fromBuyingPreference(settings),
                              ResaleCertsListModel::fromBuyingPreference(settings),
                              PaymentsFormModel::fromBuyingPreference(settings, referenceData)};
}

} // namespace ferrolyn
