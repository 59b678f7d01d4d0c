#pragma once

// Widget-free rules of the address input: when it is expanded, which saved
// addresses it suggests, and the texts of its preview and suggestion rows.

#include "features/purchase_order/models/address_input_value.h"

#include <QString>

#include <vector>

namespace ferrolyn {

struct AddressSavedOption {
    QString id;
    AddressInputValue value;
    bool operator==(const AddressSavedOption&) const = default;
};

enum class AddressInputField { Line1, Line2, City, State, Zip };
enum class AddressAutocompleteField { Address1, Address2, City };

struct AddressExpansionInputs {
    bool locked = false;
    bool userActivated = false;
    bool hasError = false;
    bool anyFieldError = false;   // zip, state, line 1 or city error given
    bool textFieldFocused = false; // Address 1, Address 2, City or Zip
    bool stateFocused = false;
    bool stateMenuOpen = false;
};

// Expanded (true) or collapsed.
bool addressInputExpanded(const AddressExpansionInputs& in);

// The saved addresses to suggest for the served field's text.
std::vector<AddressSavedOption> matchingSavedAddresses(const std::vector<AddressSavedOption>& saved,
                                                       const QString& query);

// "address1, address2, city, state, zip" with empty parts (and a blank address 2) dropped.
QString savedAddressRowText(const AddressInputValue& value);
// Address 1 followed by each non-empty one of address 2, city, state and zip, joined with ", ".
QString addressPreviewAccessibleValue(const AddressInputValue& value);

} // namespace ferrolyn
