/*
 * Turns order values and failures into the texts that order management shows. The weight overload
 * for Json reads its value as a number and hands it to the double overload, which rounds and
 * groups it. The two failure functions differ in what they let through: one swaps unknown failures
 * for the caller's sentence, the other shows whatever message the exception carries.
 */
#include "features/order_management/order_management_formatters.h"

#include "core/common/app_dialog.h"
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"
#include "features/purchase_order/controller/po_order_error.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <cmath>

namespace ferrolyn {

namespace om_formatters_detail {

const ApiException* omApiExceptionIn(const std::exception& error)
{
    // The pointer refers to the caught exception itself, so it must be used before the catch block
    // ends.
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return api;
    if (const auto* transport = dynamic_cast<const HttpFailure*>(&error))
        return apiExceptionOf(*transport);
    return nullptr;
}

} // namespace om_formatters_detail

QString formatOrderWeightWithComma(double value)
{
    // NaN and infinity have no digits to group, so they read as "0".
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    const double rounded = std::round(value); // halves away from zero
    if (rounded == 0)
        return QStringLiteral("0");
    // Format 'f' keeps large weights out of exponent notation; the sign is set aside so that the
    // grouping counts digits only.
    const QString digits = QString::number(std::fabs(rounded), 'f', 0);
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in wherever the digits left are a multiple of three: for "12346" that is at
        // i = 2, giving "12,346".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return rounded < 0 ? QStringLiteral("-") + out : out;
}

QString formatOrderWeightWithComma(const Json& value)
{
    if (value.is_null())
        return QStringLiteral("0");
    bool ok = false;
    const double v = value.is_number() ? value.get<double>() : po_read::shortestText(value).trimmed().toDouble(&ok);
    if (!value.is_number() && !ok)
        return QStringLiteral("0");
    return formatOrderWeightWithComma(v);
}

QString orderManagementFailureText(std::exception_ptr failure, const QString& fixedSentence)
{
    // The purchase screens' rule: a refusal's own reason, never a machine code.
    const QString message = purchaseOrderErrorMessage(failure);
    // The generic sentence serves as the mark for "no message of its own", so the comparison needs
    // the exact constant.
    return message == kPurchaseOrderGenericError ? fixedSentence : message;
}

QString omFailureMessage(std::exception_ptr failure)
{
    try {
        // The failure must not be null: rethrowing an empty exception_ptr is undefined.
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        if (const ApiException* api = om_formatters_detail::omApiExceptionIn(error))
            return api->message();
        if (const auto* transport = dynamic_cast<const HttpFailure*>(&error))
            return transport->message;
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QCoro::Task<std::optional<bool>> showOrderManagementError(QObject* context, QString message)
{
    std::vector<AppDialogAction<bool>> actions{AppDialogAction<bool>{QStringLiteral("Ok"), true}};
    // These locals stay in the coroutine frame until the dialog is answered, so references to them
    // remain valid across the await.
    const std::optional<QString> noTitle;
    const std::optional<std::chrono::milliseconds> noDismiss;
    auto shown = showAppDialog<bool>(context, std::move(actions), std::move(message), AppDialogStatus::error, noTitle,
                                     noDismiss);
    co_return co_await std::move(shown);
}

} // namespace ferrolyn
