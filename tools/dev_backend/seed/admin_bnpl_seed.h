#pragma once

// The terms-credit applicants of a new tenant beside the accounts that sign
// in, in every state, and their requests for a higher limit.

#include "core/utils/json.h"

namespace ferrolyn::devbackend {

// Applicants: {"user_id", "first_name", "last_name", "company_name",
// "client_company", "bnpl": the terms block as a buyer's settings keep it}.
Json seededBnplApplicants();
// Limit requests: {"id", "user_id", "requested_increase_credit", "status"}.
Json seededBnplLimitRequests();
// The amount a restricted account is limited to unless the admin types another.
double seededBnplDefaultRestrictedAmount();

} // namespace ferrolyn::devbackend
