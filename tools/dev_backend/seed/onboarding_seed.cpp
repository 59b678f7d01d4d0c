/*
 * Supplies the demo data for sign-up and the terms page, computed on each call and without storing
 * anything. Company names are generated from three word lists, and their number can be set through
 * an environment variable. Sign-up approval is a lookup of the e-mail domain in a short list. The
 * current terms version and the two extra accounts are both taken from the demo buyer, so a change
 * to that account carries through to them.
 */
#include "seed/onboarding_seed.h"

#include <QSet>

#include <algorithm>

namespace ferrolyn::devbackend {

namespace onboarding_seed_detail {

const char* const kFirst[] = {"Acme",    "Allied",  "Apex",     "Atlas",   "Bedrock", "Blue Ridge", "Cardinal",
                              "Central", "Summit",  "Crescent", "Delta",   "Eagle",   "Empire",     "Forge",
                              "Frontier", "Granite", "Great Lakes", "Harbor", "Heartland", "Iron City", "Keystone",
                              "Liberty", "Lone Star", "Meridian", "Midwest", "Northern", "Pacific",  "Patriot",
                              "Pinnacle", "Prairie", "Red River", "Riverside", "Sterling", "Titan",   "Tri-State",
                              "Union",   "Valley",  "Vanguard", "Western", "Zenith"};
const char* const kMiddle[] = {"Steel",   "Metals",  "Fabrication", "Iron",     "Structural", "Welding",
                               "Machine", "Alloy",   "Beam",        "Plate",    "Tube",       "Construction",
                               "Ironworks", "Erectors", "Builders",  "Tooling"};
const char* const kLast[] = {"Co.", "Inc.", "LLC", "Works", "Group", "Supply", "Partners", "Corp."};

} // namespace onboarding_seed_detail

// Index i alone decides each name, so a shorter list is the beginning of a longer one. Index 0
// gives "Acme Steel Co.", 1 gives "Central Metals Works" and 40 gives "Acme Erectors Co.".
QStringList onboardingCompanyNames(int count)
{
    using namespace onboarding_seed_detail;
    const int first = int(std::size(kFirst));
    const int middle = int(std::size(kMiddle));
    const int last = int(std::size(kLast));
    QStringList names;
    names.reserve(count);
    // Walks the combinations in a fixed scattered order so neighbours differ.
    for (int i = 0; names.size() < count; ++i) {
        // The lists hold 40, 16 and 8 words. 7 shares no factor with 40, so 40 steps in a row
        // visit each first word once. The i / first term in the middle index and the i / (first *
        // middle) term in the last index then shift the other words on later passes, which makes
        // all 5,120 combinations differ. Changing a list's length can break this, so check the
        // factors again when adding words.
        const int a = (i * 7) % first;
        const int b = (i / first * 5 + i) % middle;
        const int c = (i / (first * middle) + i * 3) % last;
        QString name = QStringLiteral("%1 %2 %3")
                           .arg(QLatin1String(kFirst[a]), QLatin1String(kMiddle[b]), QLatin1String(kLast[c]));
        // After 5,120 names the combinations start over, and the round number keeps them distinct:
        // index 5120 is "Acme Steel Co. 2".
        const int round = i / (first * middle * last);
        if (round > 0)
            name += QStringLiteral(" %1").arg(round + 1);
        names.push_back(name);
    }
    return names;
}

int onboardingCompanyCount()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("FERROLYN_DEV_COMPANIES", &ok);
    // An unset variable, text that is not a number, zero and negative values all fall through to
    // 300. A value of 80000 is cut to 50000.
    if (ok && wanted > 0)
        return std::min(wanted, 50000);
    return 300;
}

// Write new entries in lower case, because signupApproved() lowers the typed domain before
// comparing.
QStringList approvedSignupDomains()
{
    return {QStringLiteral("approved.ferrolyn.test"), QStringLiteral("demo.ferrolyn.test")};
}

bool signupApproved(const QString& email)
{
    const QString domain = email.trimmed().section(QLatin1Char('@'), -1).toLower();
    return approvedSignupDomains().contains(domain);
}

QString currentTermsVersion()
{
    // Read from the demo buyer, with 3 passed as the fallback. It has to differ from the accepted
    // version 2 set in onboardingAccounts(), or those accounts would no longer be outdated.
    return jsonString(demoAccountOfKind(QStringLiteral("buyer")).user, "current_tnc_version", QStringLiteral("3"));
}

QString termsDocumentHtml(const QString& userType)
{
    // Upper or lower case does not matter, and any type other than seller, including an empty one,
    // gets the buyer document.
    const QString who = userType.toUpper() == QLatin1String("SELLER") ? QStringLiteral("Seller")
                                                                      : QStringLiteral("Buyer");
    // Besides the text, the page carries a style rule, a script and a remote image, so whatever
    // displays it has to deal with those too. The placeholders are filled by arg(), so a percent
    // sign followed by a digit in added text would be taken as another one.
    QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><title>Terms</title><style>.tncnormaltext{color:red}</style>"
        "<script>document.title='x'</script></head><body>"
        "<h1 class=\"tncmaintitle\">%1 Terms and Conditions</h1>"
        "<p class=\"tncwelcometitle\">Welcome to Ferrolyn</p>"
        "<p class=\"tncnormaltext\">These terms govern every order placed through the marketplace by a %2. "
        "Please read them to the end before you agree.</p>"
        "<img src=\"https://tracker.example/pixel.png\">")
                       .arg(who, who.toLower());
    // The twelve sections differ only in their number; they make the document long enough to need
    // scrolling in an ordinary window.
    for (int section = 1; section <= 12; ++section) {
        html += QStringLiteral("<ol class=\"tncstyledecimal\"><li class=\"tncliheading\"><span>Section %1: "
                               "Orders &amp; pricing</span>"
                               "<ol class=\"tncstylealpha\"><li class=\"tncmargintop\">Prices quoted are valid until "
                               "the time shown on the quote.</li><li class=\"tncmargintop\">Mill certificates are "
                               "provided with every shipment on request.</li></ol></li></ol>"
                               "<p class=\"tncnormaltext\">Deliveries are scheduled within the receiving hours of "
                               "the ship-to location; freight is charged as quoted. A disputed line is settled "
                               "within five business days.</p>")
                    .arg(section);
    }
    html += QStringLiteral("<p class=\"tncnormaltext\">End of the terms.</p></body></html>");
    return html;
}

Json onboardingSources()
{
    Json list = Json::array();
    // The pairs are a code and its display text, and the result keeps this order.
    const std::pair<const char*, const char*> sources[] = {
        {"search_engine", "Search engine"}, {"linkedin", "LinkedIn"},          {"trade_show", "Trade show"},
        {"colleague", "A colleague"},       {"sales_rep", "A sales representative"}, {"other", "Other"},
    };
    for (const auto& [code, display] : sources)
        list.push_back(Json{{"onboard_source", code}, {"display_onboard_source", display}});
    return list;
}

std::vector<DemoAccount> onboardingAccounts()
{
    DemoAccount base = demoAccountOfKind(QStringLiteral("buyer"));
    auto derived = [&base](const QString& local, qint64 id, const QString& authId, const QString& first,
                           qint64 migrationLevel) {
        // Starts from a full copy of the demo buyer, so whatever is not overwritten below stays
        // shared with that account.
        DemoAccount a = base;
        // The e-mail is kept in the account and again in its user JSON, and the auth id in the
        // account and under two JSON keys. Change them together, or the account and its user data
        // would disagree.
        a.email = local + QStringLiteral("@demo.ferrolyn.test");
        a.authId = authId;
        a.user["id"] = id;
        a.user["email_id"] = a.email;
        a.user["first_name"] = first;
        a.user["unique_key"] = authId;
        a.user["cognito_user_name"] = authId;
        a.user["accepted_tnc_version"] = "2";
        a.user["is_migrated_to_password"] = migrationLevel;
        return a;
    };
    // The two accounts differ in id, auth id, name and migration level; both carry accepted terms
    // version 2.
    return {
        derived(QStringLiteral("outdated"), 1101, QStringLiteral("7b0c2a4e-1f3d-4c5b-9a6e-2d8f0b1c3b01"),
                QStringLiteral("Olive"), 2),
        derived(QStringLiteral("migrating"), 1102, QStringLiteral("7b0c2a4e-1f3d-4c5b-9a6e-2d8f0b1c3b02"),
                QStringLiteral("Milo"), 1),
    };
}

} // namespace ferrolyn::devbackend
