/*
 * Holds the header as a plain value that is copied and compared. Changes describes a partial
 * update, copyWith turns it into a new header, and isOrderInfoFilled reads a header without
 * altering it. A new field therefore has to be added to the struct, to Changes and to copyWith
 * together.
 */
#pragma once

// The order header of the open draft in one mode.

#include "features/purchase_order/models/po_draft_model.h"

#include <QDate>

#include <optional>

namespace ferrolyn {

struct PoHeaderFormModel {
    // For a plain field an empty std::optional means "keep". Fields that are optional themselves
    // use Settable, because a single empty optional could not tell "keep" from "clear".
    struct Changes {
        Settable<QString> id;
        std::optional<QString> buyerInternalPo;
        Settable<QDate> deliveryDate;
        Settable<int> deliveryDateOffset;
        std::optional<PoShippingDetails> shippingDetails;
        Settable<QString> freightTerm;
        std::optional<PoDraftOrderType> orderType;
        std::optional<bool> pricingExpired;
        std::optional<bool> isEdit;
        Settable<QString> zipError;
        Settable<QString> stateError;
        std::optional<bool> validatingStateZip;
        Settable<QString> userResaleCertUuid;
        Settable<QString> paymentMethod;
        std::optional<bool> isCheckedTnC;
    };

    std::optional<QString> id;
    QString buyerInternalPo;
    std::optional<QDate> deliveryDate;
    std::optional<int> deliveryDateOffset;
    PoShippingDetails shippingDetails;
    std::optional<QString> freightTerm;
    PoDraftOrderType orderType = PoDraftOrderType::Quote;
    bool pricingExpired = false;
    // fromDraft turns this on only for a draft that is neither converted nor expired in price.
    bool isEdit = false;
    std::optional<QString> zipError;
    std::optional<QString> stateError;
    bool validatingStateZip = false;
    std::optional<QString> userResaleCertUuid;
    std::optional<QString> paymentMethod;
    bool isCheckedTnC = false;

    PoHeaderFormModel copyWith(const Changes& changes) const;
    static PoHeaderFormModel fromDraft(const PoDraftModel& draft, const std::optional<QString>& defaultFreightTerm,
                                       const std::optional<QDate>& deliveryDate);
    bool operator==(const PoHeaderFormModel&) const = default;
};

bool isOrderInfoFilled(const PoHeaderFormModel& header);

} // namespace ferrolyn
