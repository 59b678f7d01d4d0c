/*
 * Builds fixed JSON rows for terms-credit applicants and their requests for a higher limit. Two
 * helpers shape each applicant, one for the credit block and one for the person and company around
 * it. The limit requests refer to applicants by user_id, so the ids of the two lists must be
 * changed together. Nothing is stored here: each call builds its rows afresh.
 */
#include "seed/admin_bnpl_seed.h"

namespace ferrolyn::devbackend {

namespace admin_bnpl_seed_detail {

Json block(const char* status, double limit, double outstanding, double requested, const Json& restricted = Json(nullptr))
{
    // Converted to std::string because == on two char pointers would compare addresses. Any status
    // other than these two counts as decided, so "ON HOLD" and "RESTRICTED" also get the credit
    // status "Active".
    const bool decided = std::string(status) != "PENDING" && std::string(status) != "REJECTED";
    // Available credit is the limit less what is outstanding, never below 0: 50000 with 12500 used
    // leaves 37500, and 30000 fully used leaves 0.
    return Json{{"bnpl_status", status},
                {"credit_status", decided ? Json("Active") : Json(nullptr)},
                {"duns", "987654321"},
                {"ein_number", "xxxxxxx45"},
                {"requested_credit_limit", requested},
                {"mardex_credit_limit", limit},
                {"mardex_outstanding_credit_limit", outstanding},
                {"mardex_available_credit_limit", limit - outstanding > 0 ? limit - outstanding : 0},
                {"max_restricted_amount", restricted}};
}

// location is Json and not a string so that a caller can pass nullptr, which is stored as null for
// an applicant without one.
Json applicant(qint64 id, const char* first, const char* last, const char* company, const Json& location, Json bnpl)
{
    return Json{{"user_id", id},          {"first_name", first},         {"last_name", last},
                {"company_name", company}, {"client_company", location}, {"bnpl", std::move(bnpl)}};
}

} // namespace admin_bnpl_seed_detail

Json seededBnplApplicants()
{
    using namespace admin_bnpl_seed_detail;
    Json rows = Json::array();
    // Undecided: one already underwritten (credit set), two not yet (no credit, so no approval).
    rows.push_back(applicant(2101, "Rosa", "Delgado", "Delgado Ironworks", "Phoenix yard", block("PENDING", 40000, 0, 40000)));
    rows.push_back(applicant(2102, "Marcus", "Lee", "Lee Fabrication", nullptr, block("PENDING", 0, 0, 75000)));
    rows.push_back(applicant(2103, "Ingrid", "Novak", "Novak Structural", "Cleveland", block("PENDING", 0, 0, 20000)));
    // Approved, in each account status.
    rows.push_back(applicant(2104, "Tomas", "Reyes", "Reyes Welding", "Austin", block("APPROVED", 50000, 12500, 50000)));
    rows.push_back(applicant(2105, "Aisha", "Khan", "Khan Metals", nullptr, block("ON HOLD", 30000, 30000, 30000)));
    // The only row that passes a restricted amount; its 1500 differs from the default of 5000, so
    // the two can be told apart. In the other rows max_restricted_amount is null.
    rows.push_back(applicant(2106, "Owen", "Price", "Price Steel Erectors", "Denver", block("RESTRICTED", 60000, 10000, 60000, 1500)));
    // Rejected.
    rows.push_back(applicant(2107, "Lena", "Fischer", "Fischer Tanks", nullptr, block("REJECTED", 0, 0, 150000)));
    // More approved buyers, so the list has a second page.
    const char* firsts[] = {"Hugo", "Mei", "Ravi", "Sofia", "Jonas", "Nora"};
    // Ids run from 2110 to 2115, clear of those above. The first has a limit of 10000 and nothing
    // used; the last has 60000 with 5000 used, so 55000 is available.
    for (int i = 0; i < 6; ++i) {
        // Kept in a named string because c_str() must stay valid until applicant() has copied the
        // text.
        const std::string company = std::string(firsts[i]) + " & Sons Steel";
        rows.push_back(applicant(2110 + i, firsts[i], "Walker", company.c_str(), nullptr,
                                 block("APPROVED", 10000.0 * (i + 1), 1000.0 * i, 10000.0 * (i + 1))));
    }
    return rows;
}

Json seededBnplLimitRequests()
{
    // The open requests are spelled both "pending" and "Pending", so an exact comparison finds
    // only one of them.
    return Json::array({
        Json{{"id", "lir-2104-1"}, {"user_id", 2104}, {"requested_increase_credit", 80000}, {"status", "pending"}},
        Json{{"id", "lir-2110-1"}, {"user_id", 2110}, {"requested_increase_credit", 25000}, {"status", "Pending"}},
        Json{{"id", "lir-2111-1"}, {"user_id", 2111}, {"requested_increase_credit", 40000}, {"status", "approved"}},
        Json{{"id", "lir-2112-1"}, {"user_id", 2112}, {"requested_increase_credit", 90000}, {"status", "rejected"}},
    });
}

double seededBnplDefaultRestrictedAmount()
{
    return 5000;
}

} // namespace ferrolyn::devbackend
