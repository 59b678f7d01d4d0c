#include "seed/seed_data.h"
namespace ferrolyn::devbackend {
std::vector<ZipCode> zipCodes() { return {}; }
std::vector<DemoAccount> demoAccounts() { return {}; }
QString defaultDemoPassword() { return QStringLiteral("FerrolynDemo!2026"); }
Json authReply(const DemoAccount&, const Json&) { return Json::object(); }
Json notificationsFor(const DemoAccount&, const QDateTime&) { return Json::array(); }
Json savedSearchesFor(const DemoAccount&, const Json&) { return Json::array(); }
Json referenceData() { return Json::object(); }
Json appConfig() { return Json::object(); }
Json appStatus() { return Json::object(); }
Json buyerSpread(const DemoAccount&) { return Json::object(); }
Json productTags(const DemoAccount&, const Json&) { return Json::object(); }
Json catalogVersions() { return Json::object(); }
}
