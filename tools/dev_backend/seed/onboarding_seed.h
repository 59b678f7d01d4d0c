#pragma once

// Seed data of sign-up and terms: the companies offered while a company name
// is typed, the rule that approves a sign-up at once, the terms documents,
// the "how did you hear" sources and the accounts that meet the terms page.

#include "core/utils/json.h"
#include "seed/seed_data.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ferrolyn::devbackend {

// `count` distinct company names, always the same for the same count.
QStringList onboardingCompanyNames(int count);
// The default number of companies served (FERROLYN_DEV_COMPANIES overrides it, up to 50,000).
int onboardingCompanyCount();

// E-mail domains whose sign-ups are approved at once; everybody else waits for review.
QStringList approvedSignupDomains();
bool signupApproved(const QString& email);

// The terms version every seeded user currently has to accept.
QString currentTermsVersion();
// The terms document of a user type ("BUYER", "SELLER") as HTML with the terms classes.
QString termsDocumentHtml(const QString& userType);

// The "onboarding_sources" of the reference data.
Json onboardingSources();

// A buyer whose accepted terms are older than the current ones, and a
// buyer at password-migration level 1 with outdated terms too.
std::vector<DemoAccount> onboardingAccounts();

} // namespace ferrolyn::devbackend
