#pragma once

// Whether the order actions and the place-order button are enabled, and
// whether the tax-exempt icon shows.

#include "core/providers/provider.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/models/po_header_form_model.h"

#include <QSet>

#include <vector>

namespace ferrolyn {

struct PoActionInputs {
    bool pricingExpired = false;
    bool validatingStateZip = false;
    bool headerGateOpen = false;
    double materialTotal = 0;
    double committedWeight = 0;
    // The low bound of the first weight bracket; 0 without brackets.
    double minimumWeightLbs = 0;
    std::vector<CreatePoLine> lines;
    QSet<int> pricingInFlight;
};

// Lines with a catalogue product whose status is neither "SKIPPED" nor "DELETED".
bool isLivePoLine(const CreatePoLine& line);
bool poActionEnabled(const PoActionInputs& in);

struct PlaceOrderInputs {
    bool actionsEnabled = false;
    std::optional<QDate> deliveryDate;
    std::vector<PoDeliveryDateOptionModel> deliveryDateOptions;
    // ZDX and Kestrom must check the terms box.
    bool termsRequired = false;
    bool termsChecked = false;
    std::optional<QString> paymentMethod;
    NetTermsStanding netTerms;
    // Material total + sales tax + deposit.
    double orderTotal = 0;
};

bool placeOrderEnabled(const PlaceOrderInputs& in);
bool taxExemptIconVisible(const std::optional<QString>& freightTerm, double salesTax, bool isEdit);

extern const ProviderFamily<ValueNotifier<bool>, PoMode> poActionEnabledProvider;
extern const ProviderFamily<ValueNotifier<bool>, PoMode> placeOrderEnabledProviderFor;
extern const ProviderFamily<ValueNotifier<bool>, PoMode> taxExemptIconVisibleProvider;

} // namespace ferrolyn
