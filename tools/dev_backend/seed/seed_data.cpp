#include "seed/seed_data.h"
namespace ferrolyn::devbackend {
Json catalogueRows(int, quint32) { return Json::array(); }
std::vector<ZipCode> zipCodes() { return {}; }
std::vector<DemoAccount> demoAccounts() { return {}; }
QString defaultDemoPassword() { return QStringLiteral("FerrolynDemo!2026"); }
Json authReply(const DemoAccount&, const Json&) { return Json::object(); }
Json notificationsFor(const DemoAccount&) { return Json::array(); }
Json savedSearchesFor(const DemoAccount&) { return Json::array(); }
Json referenceData() { return Json::object(); }
Json appConfig() { return Json::object(); }
Json appStatus() { return Json::object(); }
Json buyerSpread() { return Json::object(); }
Json productTags() { return Json::object(); }
}
