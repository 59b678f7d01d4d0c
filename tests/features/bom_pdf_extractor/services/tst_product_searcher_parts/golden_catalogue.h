/*
 * Hands tests a fixed product catalogue as parsed JSON objects. One function holds the rows as a
 * JSON array in a raw string, parses it and returns the elements in array order, so the row at
 * index n has Product_ID n + 1. Calls share no data with one another.
 */
#pragma once

// The catalogue behind the recorded matcher results: ordinary rows of each
// shape and rows with what a loader must carry through untouched (own match
// marks, a stale "parsedSteel", nested values, unsigned and real numbers,
// descriptions that are missing, empty, not text or several lines long).

#include "core/utils/json.h"

#include <vector>

namespace ferrolyn::golden {

// Parses the text again on every call, so a caller may change its rows without touching another
// caller's. Being inline lets several source files include this header without a duplicate
// definition.
inline std::vector<Json> matcherCatalogue()
{
    // The raw string leaves backslashes to the JSON parser: \n in row 10 becomes a line break and
    // \" in row 7 an inch mark. Row 15 holds 18446744073709551615, the largest unsigned 64-bit
    // number, which a signed 64-bit field can't carry. Rows 5 and 17 share description and keys
    // and differ in ID and extra fields.
    const char* text = R"([
{"Product_ID":1,"UI_Description":"HSS 4X4X1/4 A500 GR. B 20'","Key1":"HSS SQ","Key2":"4X4X1/4","Key3":"A500B","order_increment_ft":20,"Price":12.5,"tags":["a","b"]},
{"Product_ID":2,"UI_Description":"HSS 4X4X1/4 A500 GR. B 40'","Key1":"HSS SQ","Key2":"4X4X1/4","Key3":"A500B","order_increment_ft":40,"is_safe_product_code":false},
{"Product_ID":3,"UI_Description":"HSS 4X4X3/8 A500 GR. B 20'","Key1":"HSS SQ","Key2":"4X4X3/8","dim_subset":true,"order_increment_ft":20},
{"Product_ID":4,"UI_Description":"HSS 6X4X1/4 A500 GR. C 20'","Key1":"HSS REC","parsedSteel":"stale","Key2":"6X4X1/4","length_match_approx":true,"order_increment_ft":20},
{"Product_ID":5,"UI_Description":"W8X10 A992 20'","Key1":"W","Key2":"W8X10","Key3":"A992","meta":{"x":1,"y":[1,2.5]}},
{"Product_ID":6,"UI_Description":"W8X10 A992 21'","Key1":"W","Key2":"W8X10","Key3":"A992","dim_subset":false},
{"Product_ID":7,"UI_Description":"PIPE ERW-CS 2\" (2.375) X STD (.154) SRL (21') A53B","Key1":"PIPE","Key2":"2 ERW"},
{"Product_ID":8,"UI_Description":"FLAT BAR","Key1":"FLAT","Key2":"4-1/2X3","order_increment_ft":"20.5"},
{"Product_ID":9,"UI_Description":"FLAT BAR","Key1":"FLAT","Key2":"4-1/2X3X1/4","order_increment_ft":40.0},
{"Product_ID":10,"UI_Description":"HSS 4X4X1/4\n20'\nA500\nNOTE","Key1":"HSS SQ","Key2":"4 X 4 X 1/4"},
{"Product_ID":11,"UI_Description":42,"Key1":"HSS SQ","Key2":12.5},
{"Product_ID":12,"UI_Description":null,"Key1":"W","Key2":null},
{"Product_ID":13,"UI_Description":"","Key1":"W","Key3":true},
{"Product_ID":14,"UI_Description":"L3X3X1/4 A36 20'","Key1":"ÄRGER ANGLE","Key2":"L3X3X1/4","exact_match":"stale"},
{"Product_ID":15,"UI_Description":"L3X3X1/4 A36 40'","Key1":"ANGLE","Key2":"L3X3X1/4","Big":18446744073709551615,"Weight":0.1},
{"Product_ID":16,"UI_Description":"PLATE 1/2 X 48 X 96 A572 GR 50","Key1":"PLATE","Key2":"1/2 X 48 X 96"},
{"Product_ID":17,"UI_Description":"W8X10 A992 20'","Key1":"W","Key2":"W8X10","Key3":"A992","is_safe_product_code":true},
{"Product_ID":18,"UI_Description":"HSS 6X4X1/4 A500 GR. C 40'","Key1":"HSS REC","Key2":"6X4X1/4","is_safe_product_code":true,"order_increment_ft":null},
{"Product_ID":19,"Key1":"CHANNEL","Key2":"C6X8.2","Key4":"A36"}
])";
    const Json rows = Json::parse(text);
    // The vector needs its own copies, as the parsed array ends with this function.
    return std::vector<Json>(rows.begin(), rows.end());
}

} // namespace ferrolyn::golden
