#pragma once

// A small catalogue shaped like the real one, for the product search tests.

#include "features/auth_onboarding/catalogue_row.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"

#include <memory>

namespace ferrolyn::test {

inline Json catalogueRow(const char* id, const char* description, std::initializer_list<const char*> keys,
                         bool safe = false)
{
    Json row = Json::object();
    row["Product_ID"] = id;
    row["UI_Description"] = description;
    int k = 1;
    for (const char* key : keys)
        row["Key" + std::to_string(k++)] = key;
    row["QUM_Dropdown_Options"] = "PC,FT";
    if (safe)
        row["is_safe_product_code"] = true;
    return row;
}

inline std::vector<Json> smallCatalogueJson()
{
    return {
        catalogueRow("101", "BEAM W8 X 10", {"beam", "w8", "a992"}),
        catalogueRow("102", "BEAM W8 X 13", {"beam", "w8", "a36"}),
        catalogueRow("103", "SHEET 3003 12GA", {"sheet", "3003", "12ga", "aluminum"}),
        catalogueRow("104", "ANGLE 2 X 2", {"angle", "a36"}),
        catalogueRow("105", "SAFE BEAM", {"beam", "safe"}, true),
        catalogueRow("106", "Channel C3\nPrimed", {"channel", "c3"}),
        catalogueRow("107", "PLATE 1/4", {"plate", "1/4"}),
        catalogueRow("108", "Plate 1/4", {"plate", "1/4", "a36"}),
        catalogueRow("109", "PIPE SCH 40", {"pipe", "sch 40"}),
    };
}

inline std::shared_ptr<const LineProductIndex> smallCatalogue()
{
    return std::make_shared<const LineProductIndex>(std::make_shared<const ProductRows>(smallCatalogueJson()));
}

// `count` rows that all match "round bar".
inline std::shared_ptr<const LineProductIndex> roundBars(int count)
{
    std::vector<Json> rows;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string description = "ROUND BAR " + n + "\nCOLD FINISHED";
        Json row = catalogueRow(("R" + n).c_str(), description.c_str(), {"round", "bar", "1018"});
        row["Key4"] = n;
        rows.push_back(row);
    }
    return std::make_shared<const LineProductIndex>(std::make_shared<const ProductRows>(rows));
}

} // namespace ferrolyn::test
