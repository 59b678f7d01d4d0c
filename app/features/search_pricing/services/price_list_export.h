#pragma once

// The price list of the price search page as a spreadsheet written here or a
// PDF the backend renders: rows, price texts, unit labels and the summary.

#include "core/utils/json.h"
#include "features/auth_onboarding/post_login_user.h"
#include "features/search_pricing/models/price_search_models.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ferrolyn {

// One product row of the spreadsheet.
struct PriceSearchExcelProduct {
    QString description;
    QString price;
    QString unitLabel;
    bool operator==(const PriceSearchExcelProduct&) const = default;
};

// Everything the spreadsheet shows, already as text.
struct PriceListSheet {
    QString title;
    QString zip;
    QString orderSize;
    QString pricingUnit;
    QString domestic;
    QString searchTime;
    QList<PriceSearchExcelProduct> products;
};

// The context's decimals (safe products and units outside the set: 2); 2 without a context.
QString priceListPriceText(double price, const std::optional<PriceSearchContext>& context,
                           const QSet<QString>& fourDecimalUnits, bool isSafeProduct);
// "FT" .. "NTON"; "CWT" without a context.
QString priceListUnitLabel(const std::optional<PriceSearchContext>& context);
// "#,###" of the order size; "0" without a context.
QString priceListOrderSizeText(const std::optional<PriceSearchContext>& context);

// The summary of the sheet; `now` is local time ("M/d/yy @ h:mm a").
PriceListSheet priceListSheet(const QString& title, const std::optional<PriceSearchContext>& context,
                              const QDateTime& now, QList<PriceSearchExcelProduct> products);

// The xlsx bytes: summary headers and values, a spacer row, the product table.
// Throws PoExportError when the workbook cannot be built.
QByteArray buildPriceListWorkbook(const PriceListSheet& sheet);

// Offers the workbook as the sanitised title + ".xlsx"; false when the buyer cancels.
QCoro::Task<bool> exportPriceSearchToExcel(PriceListSheet sheet);

// The PDF request's "details" (keys in the backend's order) and "items".
Json priceListPdfDetails(const std::optional<PostLoginUser>& user, const std::optional<PriceSearchContext>& context,
                         const QDate& today);
Json priceListPdfItems(const QList<PriceSearchExcelProduct>& rows);

} // namespace ferrolyn
