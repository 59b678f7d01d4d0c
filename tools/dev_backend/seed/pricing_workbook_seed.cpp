/*
 * Fills a five-sheet pricing workbook in memory with made-up but repeatable numbers. The callback
 * given to `buildXlsxWorkbook` writes the sheets one after another, each with its header in row 0
 * and data from row 1 on. Values are computed from the row number by remainders, so the same row
 * counts give the same cell contents.
 */
#include "seed/pricing_workbook_seed.h"

#include "features/purchase_order/services/xlsx_writer_library.h"

#include <string>

namespace ferrolyn::devbackend {

namespace pricing_workbook_seed_detail {

// The loops below use the literal 50 for this table's length, so a code added or removed here
// needs the same change there. AK and HI are not in it; PR and DC are.
const char* const kStates[] = {"AL", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "ID", "IL", "IN", "IA", "KS", "KY",
                               "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY",
                               "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA",
                               "WV", "WI", "WY", "PR", "DC"};

} // namespace pricing_workbook_seed_detail

QByteArray seededPricingWorkbook(int regionalRows, int zipRows)
{
    using pricing_workbook_seed_detail::kStates;
    // The row counts are captured by value. They should stay below the 1,048,576 rows of an xlsx
    // sheet, header included.
    return buildXlsxWorkbook([regionalRows, zipRows](const XlsxWriterLibrary& x, lxw_workbook* wb) {
        const char* regionalHeader[] = {"product_id", "lbs_per_ft", "order_increment_ft", "mill_$_price_per_cwt",
                                        "state_abbreviation", "regional_distributor_multiplier_%_tier_1",
                                        "regional_distributor_multiplier_%_tier_2"};
        lxw_worksheet* regional = x.addWorksheet(wb, "regional_pricing_lookup");
        for (int c = 0; c < 7; ++c)
            x.writeString(regional, 0, lxw_col_t(c), regionalHeader[c], nullptr);
        // Each product is priced in each of the 50 states; each row's id names its state, as the sheet does.
        for (int r = 0; r < regionalRows; ++r) {
            // Fifty rows in a row belong to one product, one for each state. Row 123 is product 2
            // in state 23, with the id "HR-A36-1002x2-MT-W4". A count that is not a multiple of 50
            // leaves the last product without some states.
            const int product = r / 50;
            const std::string id = "HR-A36-" + std::to_string(1000 + product) + "x" + std::to_string(product % 240) + "-" +
                                   kStates[r % 50] + "-W" + std::to_string(r % 7);
            const lxw_row_t row = lxw_row_t(r + 1);
            x.writeString(regional, row, 0, id.c_str(), nullptr);
            x.writeNumber(regional, row, 1, 0.5 + (product % 97) * 0.37, nullptr);
            x.writeNumber(regional, row, 2, 20 + (product % 3) * 20, nullptr);
            x.writeNumber(regional, row, 3, 48.25 + (r % 113) * 0.11, nullptr);
            x.writeString(regional, row, 4, kStates[r % 50], nullptr);
            // Tier 1 runs from 1.05 to 1.11 and tier 2 from 1.15 to 1.19, so tier 2 is the dearer
            // one in each row.
            x.writeNumber(regional, row, 5, 1.05 + (r % 7) * 0.01, nullptr);
            x.writeNumber(regional, row, 6, 1.15 + (r % 5) * 0.01, nullptr);
        }
        lxw_worksheet* zips = x.addWorksheet(wb, "region_lookup_by_zip");
        const char* zipHeader[] = {"zip_code", "tier_1", "tier_2", "tier_3", "state_abbreviation"};
        for (int c = 0; c < 5; ++c)
            x.writeString(zips, 0, lxw_col_t(c), zipHeader[c], nullptr);
        for (int r = 0; r < zipRows; ++r) {
            const lxw_row_t row = lxw_row_t(r + 1);
            // ZIP codes are written as numbers, so the first cell holds 501 without leading zeros.
            // Steps of 2 keep them distinct, and the 42,000 default rows end at 84499, still five
            // digits.
            x.writeNumber(zips, row, 0, 501 + r * 2, nullptr);
            x.writeNumber(zips, row, 1, 1.0 + (r % 9) * 0.01, nullptr);
            x.writeNumber(zips, row, 2, 1.1 + (r % 9) * 0.01, nullptr);
            x.writeNumber(zips, row, 3, 1.2 + (r % 9) * 0.01, nullptr);
            // States simply take turns here; they do not match the ZIP code's real state.
            x.writeString(zips, row, 4, kStates[r % 50], nullptr);
        }
        lxw_worksheet* tiers = x.addWorksheet(wb, "tiers_per_state");
        x.writeString(tiers, 0, 0, "state_abbreviation", nullptr);
        x.writeString(tiers, 0, 1, "tiers", nullptr);
        for (int s = 0; s < 50; ++s) {
            // Tier counts repeat as 1, 2, 3 down the table: AL gets 1, AZ 2, AR 3, CA 1 again.
            x.writeString(tiers, lxw_row_t(s + 1), 0, kStates[s], nullptr);
            x.writeNumber(tiers, lxw_row_t(s + 1), 1, 1 + s % 3, nullptr);
        }
        lxw_worksheet* brackets = x.addWorksheet(wb, "volume_pricing_brackets");
        const char* bracketHeader[] = {"bracket", "low_value_lbs", "high_value_lbs", "default_bracket",
                                       "ui_dropdown_choice", "value", "breaking_bundle_multiplier"};
        for (int c = 0; c < 7; ++c)
            x.writeString(brackets, 0, lxw_col_t(c), bracketHeader[c], nullptr);
        for (int b = 0; b < 6; ++b) {
            const lxw_row_t row = lxw_row_t(b + 1);
            // The brackets join without gaps or overlaps: the third covers 4000 to 5999 and the
            // next starts at 6000. Only the first is marked as default.
            x.writeNumber(brackets, row, 0, b + 1, nullptr);
            x.writeNumber(brackets, row, 1, b * 2000, nullptr);
            x.writeNumber(brackets, row, 2, b * 2000 + 1999, nullptr);
            x.writeString(brackets, row, 3, b == 0 ? "yes" : "no", nullptr);
            x.writeString(brackets, row, 4, ("Bracket " + std::to_string(b + 1)).c_str(), nullptr);
            x.writeNumber(brackets, row, 5, 1.0 + b * 0.02, nullptr);
            x.writeNumber(brackets, row, 6, b, nullptr);
        }
    });
}

} // namespace ferrolyn::devbackend
