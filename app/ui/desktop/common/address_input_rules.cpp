/*
 * Stateless rules over address values: one decides from flags whether the input is expanded, one
 * filters saved addresses, and two join the filled parts into a line of text.
 */
#include "ui/desktop/common/address_input_rules.h"

#include <QStringList>

namespace ferrolyn {

bool addressInputExpanded(const AddressExpansionInputs& in)
{
    // The lock outranks everything below, so even a field error or an open state menu cannot
    // expand a locked input.
    if (in.locked)
        return false;
    if (in.userActivated || in.hasError || in.anyFieldError)
        return true;
    return in.textFieldFocused || in.stateFocused || in.stateMenuOpen;
}

std::vector<AddressSavedOption> matchingSavedAddresses(const std::vector<AddressSavedOption>& saved,
                                                       const QString& query)
{
    const QString q = query.trimmed().toLower();
    // A blank or all-space query returns the full list in its given order.
    if (q.isEmpty())
        return saved;
    std::vector<AddressSavedOption> out;
    for (const auto& option : saved) {
        const auto& v = option.value;
        // State and zip are not searched, so "787" misses an address whose only match is zip
        // 78701.
        if (v.address1.toLower().contains(q) || v.address2.toLower().contains(q) || v.city.toLower().contains(q))
            out.push_back(option);
    }
    return out;
}

QString savedAddressRowText(const AddressInputValue& value)
{
    QStringList parts;
    const QString candidates[] = {value.address1, value.address2.trimmed().isEmpty() ? QString() : value.address2,
                                  value.city, value.state.value_or(QString()), value.zip};
    for (const QString& part : candidates)
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(", "));
}

QString addressPreviewAccessibleValue(const AddressInputValue& value)
{
    QStringList parts{value.address1};
    const QString rest[] = {value.address2, value.city, value.state.value_or(QString()), value.zip};
    for (const QString& part : rest)
        if (!part.isEmpty())
            parts << part;
    // An unset state became an empty string and was dropped: "1 Main St, Austin, 78701".
    return parts.join(QStringLiteral(", "));
}

} // namespace ferrolyn
