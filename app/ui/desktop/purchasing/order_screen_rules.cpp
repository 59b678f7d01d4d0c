/*
 * Turns order state into values the header widgets can show and checks the header before it is
 * confirmed. The functions depend only on their arguments and report what they cannot resolve as
 * an empty optional or a skipped entry. Saved addresses go through the id-to-code lookup, while
 * validation looks at the state id.
 */
#include "ui/desktop/purchasing/order_screen_rules.h"

#include "core/config/build_settings.h"

#include <QRegularExpression>

namespace ferrolyn {

QSet<QDate> allowedDeliveryDatesOf(const std::vector<PoDeliveryDateOptionModel>& options)
{
    QSet<QDate> dates;
    for (const PoDeliveryDateOptionModel& option : options) {
        if (option.disabled)
            continue;
        // A value that does not parse is skipped. Only the date part is kept, so two options on
        // one day at different hours give one entry.
        if (const std::optional<QDateTime> parsed = parseDeliveryDateOptionValue(option.value))
            dates.insert(parsed->date());
    }
    return dates;
}

std::optional<qint64> stateIdForCode(const std::optional<QString>& code, const QList<StateRef>& states)
{
    if (!code)
        return std::nullopt;
    for (const StateRef& state : states)
        if (state.code == *code)
            return state.id;
    return std::nullopt;
}

std::optional<QString> stateCodeForId(const std::optional<qint64>& id, const QList<StateRef>& states)
{
    if (!id)
        return std::nullopt;
    for (const StateRef& state : states)
        if (state.id == *id)
            return state.code;
    return std::nullopt;
}

std::vector<AddressSavedOption> savedAddressOptionsOf(const std::vector<PoDeliveryAddressModel>& addresses,
                                                      const QList<StateRef>& states)
{
    std::vector<AddressSavedOption> options;
    options.reserve(addresses.size());
    for (const PoDeliveryAddressModel& a : addresses) {
        AddressSavedOption option;
        option.id = a.id;
        option.value.address1 = a.line1;
        option.value.address2 = a.line2.value_or(QString());
        option.value.city = a.city;
        // An id with no matching reference state leaves the state unset, and the address is still
        // offered.
        option.value.state = stateCodeForId(a.stateId, states);
        option.value.zip = a.zip;
        options.push_back(std::move(option));
    }
    return options;
}

AddressInputValue addressValueOf(const PoShippingDetails& details)
{
    AddressInputValue value;
    value.address1 = details.line1;
    value.address2 = details.line2.value_or(QString());
    value.city = details.city;
    // The state code is copied as it stands, without a lookup in the reference list.
    value.state = details.stateCode;
    value.zip = details.zip;
    return value;
}

ConfirmHeaderErrors validateConfirmedHeader(const PoHeaderFormModel& staged, PoMode mode)
{
    static const QRegularExpression fiveDigits(QStringLiteral("^\\d{5}$"));
    ConfirmHeaderErrors errors;
    // Blankness is judged on the trimmed text but the length on the text as typed, so 19 letters
    // and two trailing spaces count as 21 and fail.
    if (staged.buyerInternalPo.trimmed().isEmpty())
        errors.jobPo = QStringLiteral("Po Job Name is not valid");
    else if (staged.buyerInternalPo.size() > 20)
        errors.jobPo = QStringLiteral("Job/PO must be 20 characters or less");
    const PoShippingDetails& d = staged.shippingDetails;
    if (d.line1.trimmed().isEmpty() || d.city.trimmed().isEmpty())
        errors.address = QStringLiteral("Address is required");
    if (!d.stateId)
        errors.state = QStringLiteral("State is required");
    // An empty ZIP is reported as missing, and "1234" as not being 5 digits.
    if (!fiveDigits.match(d.zip).hasMatch())
        errors.zip = d.zip.isEmpty() ? QStringLiteral("ZIP code is required") : QStringLiteral("ZIP code must be 5 digits");
    if (mode == PoMode::Purchase && !staged.deliveryDate)
        errors.deliveryDateMissing = true;
    return errors;
}

std::optional<QString> termsOfSaleUrlFor(const QString& clientId, const BuildSettings& settings)
{
    // Matching is exact and case-sensitive; any other id leaves the pointer null.
    const QString* url = clientId == QLatin1String("zdx")       ? &settings.zdxTermsUrl
                         : clientId == QLatin1String("kestrom") ? &settings.kestromTermsUrl
                                                                : nullptr;
    if (!url || url->trimmed().isEmpty())
        return std::nullopt;
    return url->trimmed();
}

} // namespace ferrolyn
