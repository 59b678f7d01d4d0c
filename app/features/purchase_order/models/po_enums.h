#pragma once

// The small enumerations the order model shares.

#include <QString>

#include <optional>

namespace ferrolyn {

// Work done for both modes runs for `Quote` first.
enum class PoMode { Quote, Purchase };
// "quote" or "purchase", as the logs name the mode.
QString poModeName(PoMode mode);

enum class PoDraftOrderType { Po, Quote };
// "PO" gives Po, anything else (absence included) Quote.
PoDraftOrderType poDraftOrderTypeFromJson(const std::optional<QString>& text);
QString poDraftOrderTypeToJson(PoDraftOrderType type);

enum class BuyerDraftLinesSource { Quote, Po, QuoteArchived, PoArchived };
QString buyerDraftLinesSourceValue(BuyerDraftLinesSource source);

enum class ResaleCertApplyOption { AllFutureOrders, ThisOrderOnly };
QString resaleCertApplyOptionValue(ResaleCertApplyOption option);
QString resaleCertApplyOptionLabel(ResaleCertApplyOption option);

enum class OrderEditLineIssue { MissingNewLineDeliveryDate, InvalidQuantity };

} // namespace ferrolyn
