/*
 * Turns the seller settings document into form models, checks those forms, and keeps the bank,
 * phone, state and label rules they use. SellerSettingsModel::fromSellingPreference splits the
 * document by section and hands each one to its form's fromJson, while the ACH mapping id comes
 * separately from the reference data. Missing values become blanks or defaults, but a document
 * that is not an object, a fulfillment state list that is not an array, or an hours row that is
 * not an object throws, so no half-built model comes out. The errors() methods leave the model
 * untouched and return a fresh holder with entries only for failing fields.
 */
#include "features/seller_settings/seller_settings_models.h"

#include "features/buyer_settings/buyer_settings_rules.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace seller_settings_models_detail {

const Json& sectionOf(const Json& object, const char* key)
{
    return settingsObject(object, key);
}

// 1, 1.0 and true are set; anything else is not.
bool flagOne(const Json& object, const char* key)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() == 1.0;
    return false;
}

// Shared by the company and shipment forms, so both report under the same "address." keys. The
// values are trimmed only for the check; the model keeps its text as entered. A ZIP of " 12345 "
// passes, while "1234" and "12345-6789" get the five-digit message.
void addAddressErrors(const CompanyAddressValue& a, FormErrors& e)
{
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    if (a.line1.trimmed().isEmpty())
        e.set(QStringLiteral("address.line1"), QStringLiteral("Line 1 is required"));
    if (a.city.trimmed().isEmpty())
        e.set(QStringLiteral("address.city"), QStringLiteral("City is required"));
    if (a.stateCode.trimmed().isEmpty())
        e.set(QStringLiteral("address.state"), QStringLiteral("State is required"));
    const QString zip = a.zip.trimmed();
    if (zip.isEmpty())
        e.set(QStringLiteral("address.zip"), QStringLiteral("Zip is required"));
    else if (!fiveDigits.match(zip).hasMatch())
        e.set(QStringLiteral("address.zip"), QStringLiteral("Zip must be exactly 5 digits"));
}

// True for an empty list, so callers test for emptiness first and give that case its own message.
bool allEmails(const QStringList& list)
{
    for (const QString& e : list)
        if (!isSettingsEmail(e))
            return false;
    return true;
}

struct DayName {
    const char* day;
    const char* shortName;
};
// The order here is the order of the rows in the form, and the long names are what
// parseLoadingHours compares with the document's day, so changing a spelling would make stored
// hours fall back to the defaults.
constexpr DayName kWeek[] = {{"Monday", "Mon"}, {"Tuesday", "Tue"},  {"Wednesday", "Wed"}, {"Thursday", "Thu"},
                             {"Friday", "Fri"}, {"Saturday", "Sat"}, {"Sunday", "Sun"}};

} // namespace seller_settings_models_detail

using namespace seller_settings_models_detail;

QString sellerCompanyTypeLabel(SellerCompanyType type)
{
    // There is no default branch, so a compiler with switch warnings on can point out a newly
    // added type. The empty text after the switch covers a value outside the enumeration.
    switch (type) {
    case SellerCompanyType::fabricator:
        return QStringLiteral("Fabricator");
    case SellerCompanyType::machineShop:
        return QStringLiteral("Machine Shop");
    case SellerCompanyType::generalContractor:
        return QStringLiteral("General Contractor");
    case SellerCompanyType::mill:
        return QStringLiteral("Mill");
    case SellerCompanyType::distributor:
        return QStringLiteral("Distributor");
    }
    return {};
}

// Kept by hand: sellerCompanyTypeFromLabel searches this list, so a type left out here has a label
// but can't be found by it.
QList<SellerCompanyType> allSellerCompanyTypes()
{
    return {SellerCompanyType::fabricator, SellerCompanyType::machineShop, SellerCompanyType::generalContractor,
            SellerCompanyType::mill, SellerCompanyType::distributor};
}

// The inverse of sellerCompanyTypeLabel, by exact comparison: "Machine Shop" is found, "machine
// shop" gives none.
std::optional<SellerCompanyType> sellerCompanyTypeFromLabel(const QString& label)
{
    for (SellerCompanyType t : allSellerCompanyTypes())
        if (sellerCompanyTypeLabel(t) == label)
            return t;
    return std::nullopt;
}

QString sellerSettingsTabLabel(SellerSettingsTab tab)
{
    switch (tab) {
    case SellerSettingsTab::company:
        return QStringLiteral("Company");
    case SellerSettingsTab::user:
        return QStringLiteral("User");
    case SellerSettingsTab::shipments:
        return QStringLiteral("Shipments");
    case SellerSettingsTab::payments:
        return QStringLiteral("Payments");
    case SellerSettingsTab::notifications:
        return QStringLiteral("Notifications");
    }
    return {};
}

// The route is built from the visible label, so shipments becomes "/seller-settings/shipments".
// Rewording a label therefore also changes its route, and a label with a space would put that
// space into the path.
QString sellerSettingsTabRoute(SellerSettingsTab tab)
{
    return QStringLiteral("/seller-settings/") + sellerSettingsTabLabel(tab).toLower();
}

QList<SellerSettingsTab> allSellerSettingsTabs()
{
    return {SellerSettingsTab::company, SellerSettingsTab::user, SellerSettingsTab::shipments,
            SellerSettingsTab::payments, SellerSettingsTab::notifications};
}

QString sellerNotificationCategoryLabel(SellerNotificationCategoryName name)
{
    switch (name) {
    case SellerNotificationCategoryName::userAccount:
        return QStringLiteral("USER ACCOUNT");
    case SellerNotificationCategoryName::orderUpdates:
        return QStringLiteral("ORDER UPDATES");
    case SellerNotificationCategoryName::appFeatures:
        return QStringLiteral("APP FEATURES");
    }
    return {};
}

// Identifiers in camel case, kept apart from the upper-case labels above so that the display
// wording can change without touching them.
QString sellerNotificationCategoryKey(SellerNotificationCategoryName name)
{
    switch (name) {
    case SellerNotificationCategoryName::userAccount:
        return QStringLiteral("userAccount");
    case SellerNotificationCategoryName::orderUpdates:
        return QStringLiteral("orderUpdates");
    case SellerNotificationCategoryName::appFeatures:
        return QStringLiteral("appFeatures");
    }
    return {};
}

QString marketplaceInvoiceMailbox()
{
    return QStringLiteral("invoices@ferrolyn.com");
}

QString marketplaceShippingDocsMailbox()
{
    return QStringLiteral("shippingdocs@ferrolyn.com");
}

namespace seller {

CompanyFormModel CompanyFormModel::fromJson(const Json& c, bool withMailboxDefaults)
{
    CompanyFormModel m;
    m.companyName = settingsText(c, "name");
    m.companyType = settingsText(c, "type");
    m.address = CompanyAddressValue::fromJson(sectionOf(c, "address"));
    m.arContactName = settingsText(c, "ar_contact_name");
    m.arContactEmails = splitEmails(settingsText(c, "ar_email_id"));
    m.sendInvoicesTo = settingsText(c, "send_invoices_to");
    m.shippingDocsTo = settingsText(c, "shipping_docs_to");
    // The marketplace mailboxes fill in only where the document has none, and only if the caller
    // asks. A caller that needs to see what is really stored passes false and gets the empty text.
    if (withMailboxDefaults && m.sendInvoicesTo.isEmpty())
        m.sendInvoicesTo = marketplaceInvoiceMailbox();
    if (withMailboxDefaults && m.shippingDocsTo.isEmpty())
        m.shippingDocsTo = marketplaceShippingDocsMailbox();
    return m;
}

FormErrors CompanyFormModel::errors() const
{
    FormErrors e;
    if (companyType.isEmpty())
        e.set(QStringLiteral("companyType"), QStringLiteral("Company type is required"));
    addAddressErrors(address, e);
    if (arContactName.trimmed().isEmpty())
        e.set(QStringLiteral("arContactName"), QStringLiteral("AR Contact Name is required"));
    // Emptiness has to be tested first, because allEmails accepts an empty list.
    if (arContactEmails.isEmpty())
        e.set(QStringLiteral("arContactEmails"), QStringLiteral("AR Contact Email is required"));
    else if (!allEmails(arContactEmails))
        e.set(QStringLiteral("arContactEmails"), QStringLiteral("Enter valid email"));
    return e;
}

UserFormModel UserFormModel::fromJson(const Json& u)
{
    // Filled by position, so the order of these values must follow the order in which the model
    // declares its fields.
    return UserFormModel{settingsText(u, "first_name"), settingsText(u, "last_name"), settingsText(u, "email_id"),
                         settingsText(u, "phone")};
}

FormErrors UserFormModel::errors() const
{
    FormErrors e;
    const QString email = emailId.trimmed();
    if (email.isEmpty())
        e.set(QStringLiteral("email"), QStringLiteral("Email is required"));
    else if (!isSettingsEmail(email))
        e.set(QStringLiteral("email"), QStringLiteral("Invalid email format"));
    // Only digits count, so "(555) 123-4567" has 10 and passes, while text without a single digit
    // is reported as a missing number rather than a short one.
    const qsizetype digits = digitsOnly(phone).size();
    if (digits == 0)
        e.set(QStringLiteral("phone"), QStringLiteral("Phone number is required"));
    else if (digits < 10)
        e.set(QStringLiteral("phone"), QStringLiteral("Phone number must have at least 10 digits"));
    return e;
}

ShipmentFormModel ShipmentFormModel::fromJson(const Json& s)
{
    ShipmentFormModel m;
    m.address = CompanyAddressValue::fromJson(sectionOf(s, "stocking_address"));
    if (s.is_object()) {
        // A missing or null list means no states are chosen, whereas another type is refused
        // instead of being read as an empty choice. Entries that are not numbers are skipped, and
        // a fractional id is cut towards zero, so 12.0 becomes 12.
        if (const auto it = s.find("order_fulfillment_states"); it != s.end() && !it->is_null()) {
            if (!it->is_array())
                throw std::invalid_argument("seller settings: order_fulfillment_states is not a list");
            for (const Json& id : *it)
                if (id.is_number())
                    m.fulfillmentStateIds.insert(static_cast<qint64>(std::trunc(id.get<double>())));
        }
    }
    m.orderClaimPreferences = flagOne(s, "order_claim_preferences");
    return m;
}

FormErrors ShipmentFormModel::errors() const
{
    FormErrors e;
    addAddressErrors(address, e);
    return e;
}

QList<ReceivingHoursRow> defaultLoadingHours()
{
    QList<ReceivingHoursRow> rows;
    for (const DayName& d : kWeek) {
        ReceivingHoursRow r;
        r.day = QString::fromLatin1(d.day);
        r.displayName = QString::fromLatin1(d.shortName);
        rows << r;
    }
    return rows;
}

// Starts from the seven default rows and overwrites those the document names, so the result has
// one row per weekday from Monday to Sunday whatever the order or number of rows stored. A row
// with an unknown day is ignored, and of two rows for the same day the later one wins. For
// example, a list with just a Tuesday row gives that row in second place and six defaults.
QList<ReceivingHoursRow> parseLoadingHours(const Json& rows)
{
    QList<ReceivingHoursRow> out = defaultLoadingHours();
    if (!rows.is_array())
        return out;
    for (const Json& row : rows) {
        if (!row.is_object())
            throw std::invalid_argument("seller settings: a loading hours row is not an object");
        const ReceivingHoursRow parsed = ReceivingHoursRow::fromJson(row);
        for (ReceivingHoursRow& slot : out)
            if (slot.day == parsed.day)
                slot = parsed;
    }
    return out;
}

// A blank form already shows the whole week; fromMainStockingLocation relies on this when the
// location or its hours are missing.
AlternateShipmentFormModel::AlternateShipmentFormModel() : loadingHours(defaultLoadingHours()) {}

AlternateShipmentFormModel AlternateShipmentFormModel::fromMainStockingLocation(const Json& l)
{
    AlternateShipmentFormModel m;
    if (!l.is_object())
        return m;
    m.locationName = settingsText(l, "location_name");
    m.address = CompanyAddressValue::fromJson(sectionOf(l, "location_address"));
    if (const auto it = l.find("loading_hours"); it != l.end() && !it->is_null())
        m.loadingHours = parseLoadingHours(*it);
    m.pickupApptRequired = flagOne(l, "pickup_appt_required");
    m.pickupContact = DeliveryContact{settingsText(l, "pickup_contact_first_name"),
                                      settingsText(l, "pickup_contact_last_name"),
                                      settingsText(l, "pickup_contact_phone"), settingsText(l, "pickup_contact_email")};
    m.additionalInstructions = settingsText(l, "additional_instructions");
    return m;
}

FormErrors AlternateShipmentFormModel::errors() const
{
    const QString required = QStringLiteral("Required");
    FormErrors e;
    if (locationName.trimmed().isEmpty())
        e.set(QStringLiteral("locationName"), required);
    if (address.line1.trimmed().isEmpty())
        e.set(QStringLiteral("address.line1"), required);
    if (address.city.trimmed().isEmpty())
        e.set(QStringLiteral("address.city"), required);
    if (address.stateCode.trimmed().isEmpty())
        e.set(QStringLiteral("address.state"), required);
    if (address.zip.trimmed().size() < 4)
        e.set(QStringLiteral("address.zip"), QStringLiteral("Zip code must be at least 4 digits"));
    if (pickupContact.firstName.trimmed().isEmpty())
        e.set(QStringLiteral("pickupContact.firstName"), required);
    if (pickupContact.lastName.trimmed().isEmpty())
        e.set(QStringLiteral("pickupContact.lastName"), required);
    if (digitsOnly(pickupContact.phone).size() < 10)
        e.set(QStringLiteral("pickupContact.phone"), QStringLiteral("Phone must be at least 10 digits"));
    // The contact's email is one text that may hold several addresses, so the rule returns the
    // message itself, or none when the text is acceptable.
    if (const auto message = contactEmailsError(pickupContact.email))
        e.set(QStringLiteral("pickupContact.email"), *message);
    return e;
}

// The mapping id is not part of the document and is passed in by the caller. The remittance emails
// are read from the payments section itself, beside the funding settings and not inside them.
PaymentsFormModel PaymentsFormModel::fromJson(const Json& p, qint64 mappingId)
{
    PaymentsFormModel m;
    const Json& funding = sectionOf(p, "funding_settings");
    m.bankName1 = settingsText(funding, "bank_name");
    m.routingNo = settingsText(funding, "routing_number");
    m.accountNo = settingsText(funding, "account_number");
    m.referenceDocumentId = settingsText(funding, "reference_document_id");
    m.remittanceEmails = splitEmails(settingsText(p, "remittance_email"));
    m.pgpmMappingId = mappingId;
    return m;
}

// Separate from achErrors so the remittance emails can be checked without the bank fields.
FormErrors PaymentsFormModel::emailErrors() const
{
    FormErrors e;
    if (remittanceEmails.isEmpty())
        e.set(QStringLiteral("remittanceEmails"), QStringLiteral("Send Remittances to is required"));
    else if (!allEmails(remittanceEmails))
        e.set(QStringLiteral("remittanceEmails"), QStringLiteral("Enter valid email"));
    return e;
}

// The three bank fields share one message but keep their own keys, so each can be marked. The
// email errors are merged in at the end, which makes this the full check of the payments form.
FormErrors PaymentsFormModel::achErrors() const
{
    static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
    const QString invalid = QStringLiteral("ACH Credit is not valid");
    FormErrors e;
    if (bankName1.trimmed().isEmpty())
        e.set(QStringLiteral("bankName1"), invalid);
    // A masked number is accepted as it stands: its hidden digits are not there to check. A typed
    // routing number must pass the checksum, and a typed account number must be 8 to 17 digits.
    if (routingNo.isEmpty() || (!isMaskedBankNumber(routingNo) && !passesAbaChecksum(routingNo)))
        e.set(QStringLiteral("routingNo"), invalid);
    if (accountNo.isEmpty()
        || (!isMaskedBankNumber(accountNo)
            && (!allDigits.match(accountNo).hasMatch() || accountNo.size() < 8 || accountNo.size() > 17)))
        e.set(QStringLiteral("accountNo"), invalid);
    const FormErrors mail = emailErrors();
    for (const QString& key : mail.keys())
        e.set(key, mail.value(key));
    return e;
}

// Changes one bank field on a copy and clears the other numbers that are still masked, so a new
// value is not combined with a number whose full digits are unknown. With both numbers masked,
// entering a full routing number clears the account number; entering the account number next
// leaves the routing number alone, since it no longer matches the mask. An edited bank name clears
// both.
PaymentsFormModel withBankEdit(const PaymentsFormModel& model, SellerBankField field, const QString& text)
{
    PaymentsFormModel next = model;
    switch (field) {
    case SellerBankField::bankName:
        next.bankName1 = text;
        if (isMaskedBankNumber(next.routingNo))
            next.routingNo.clear();
        if (isMaskedBankNumber(next.accountNo))
            next.accountNo.clear();
        break;
    case SellerBankField::routing:
        next.routingNo = text;
        if (isMaskedBankNumber(next.accountNo))
            next.accountNo.clear();
        break;
    case SellerBankField::account:
        next.accountNo = text;
        if (isMaskedBankNumber(next.routingNo))
            next.routingNo.clear();
        break;
    }
    return next;
}

QString maskLastFour(const QString& text)
{
    // Texts of up to four characters have nothing in front of the last four to replace. For longer
    // ones the length is kept, so "123456789" becomes "xxxxx6789", and masking that again changes
    // nothing.
    if (text.size() <= 4)
        return text;
    return QString(text.size() - 4, QLatin1Char('x')) + text.right(4);
}

// Recognises the form maskLastFour gives a number of five or more digits: lower-case x, at least
// one, then exactly four digits. The two must change together, or masked numbers would be checked
// as typed ones.
bool isMaskedBankNumber(const QString& text)
{
    static const QRegularExpression masked(QStringLiteral("^x+[0-9]{4}$"));
    return masked.match(text).hasMatch();
}

bool passesAbaChecksum(const QString& routing)
{
    static const QRegularExpression nine(QStringLiteral("^[0-9]{9}$"));
    // The length and digit test must come before the loop, which reads nine characters by index.
    if (!nine.match(routing).hasMatch())
        return false;
    int d[9];
    for (int i = 0; i < 9; ++i)
        d[i] = routing.at(i).digitValue();
    // The digits are weighted 3, 7, 1 in turn and the sum must be a multiple of 10. For
    // "123456780" that is 3 * 12 + 7 * 15 + 9 = 150, which passes; with a final 9 the sum is 159
    // and it fails.
    const int sum = 3 * (d[0] + d[3] + d[6]) + 7 * (d[1] + d[4] + d[7]) + (d[2] + d[5] + d[8]);
    return sum % 10 == 0;
}

std::optional<qint64> resolveStateId(const CompanyAddressValue& current, const QString& code,
                                     const QList<StateRef>& states)
{
    // An unchanged code keeps the id already held, so it resolves even when the list of states is
    // empty. A changed code never falls back to the old id: it takes the first match in the list
    // or gives none.
    if (code == current.stateCode && current.stateId)
        return current.stateId;
    for (const StateRef& state : states)
        if (state.code == code)
            return state.id;
    return std::nullopt;
}

// Pieces are trimmed and blank ones dropped, so "a, ,b," gives "a" and "b". Joining with
// joinContactEmails and splitting again returns the same list.
QStringList splitContactEmails(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString joinContactEmails(const QStringList& emails)
{
    return emails.join(QLatin1Char(','));
}

QString formatPhone(const QString& text)
{
    return formatPhoneDigits(text);
}

} // namespace seller

// Even a blank model carries the mapping id, because it comes from the reference data and not from
// the document.
SellerSettingsModel SellerSettingsModel::empty(qint64 achMappingId)
{
    SellerSettingsModel m;
    m.payments.pgpmMappingId = achMappingId;
    return m;
}

SellerSettingsModel SellerSettingsModel::fromSellingPreference(const Json& document, qint64 achMappingId)
{
    if (!document.is_object())
        throw std::invalid_argument("seller settings: the document is not an object");
    SellerSettingsModel m;
    m.company = seller::CompanyFormModel::fromJson(sectionOf(document, "company"));
    m.user = seller::UserFormModel::fromJson(sectionOf(document, "user"));
    const Json& shipments = sectionOf(document, "shipments");
    m.shipments = seller::ShipmentFormModel::fromJson(shipments);
    // value() throws on anything but an object, hence the test before it. A missing location
    // arrives as null, for which the form returns its blank state with the default hours.
    m.mainStockingLocation = seller::AlternateShipmentFormModel::fromMainStockingLocation(
        shipments.is_object() ? shipments.value("main_stocking_location", Json()) : Json());
    m.payments = seller::PaymentsFormModel::fromJson(sectionOf(document, "payments"), achMappingId);
    return m;
}

// Returns 0 when there is no usable id: no reference data, no mapping list, no matching entry, or
// an id that is not a number.
qint64 achPgpmMappingIdOf(const Json* referenceData)
{
    if (!referenceData || !referenceData->is_object())
        return 0;
    const auto list = referenceData->find("pgpm_mapping");
    if (list == referenceData->end() || !list->is_array())
        return 0;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        // Both texts must match exactly, and a missing key compares as null and so fails. The
        // first matching entry decides, even if its id is unusable; later ones are not looked at.
        if (entry.value("user_type", Json()) == Json("seller") && entry.value("payment_method", Json()) == Json("ACH")) {
            const Json id = entry.value("id", Json());
            return id.is_number() ? id.get<qint64>() : 0;
        }
    }
    return 0;
}

} // namespace ferrolyn
