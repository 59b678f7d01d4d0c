// The client's side of the admin console's table of backend calls (users,
// companies, tenants): each call of the console's services has exactly the
// row's method, path, query and request keys with their value types. The
// tenant provisioning's sealed secrets are checked as its envelope opens.

#include "core/encryption/crypto_routines.h"
#include "features/admin/catalog/admin_catalog_service.h"
#include "features/admin/catalog/admin_upload.h"
#include "features/admin/catalog/holiday_list_service.h"
#include "features/admin/catalog/image_kit_flags.h"
#include "features/admin/catalog/order_cancellation_settings.h"
#include "features/admin/companies/admin_companies_service.h"
#include "features/admin/companies/security_token_rotation.h"
#include "features/admin/frame/admin_service.h"
#include "features/admin/users/email_verification.h"
#include "features/admin/users/external_api_keys.h"
#include "features/admin/users/impersonation.h"

#include "support/async_test.h"
#include "support/backend_call_client.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace backend_calls_client_admin_console {

using Drive = BackendCallDrive;

// The fillers for the rows' path placeholders. The drives read their arguments from this same
// table, so the path built for a row and the path the client sends change together: with user_id
// at 1001, both name user 1001. A drive that spelled out its own id would break as soon as a value
// here changed.
const QHash<QString, QString> kPathValues{{QStringLiteral("user_id"), QStringLiteral("1001")},
                                          {QStringLiteral("cohort_id"), QStringLiteral("3")},
                                          {QStringLiteral("api_key_id"), QStringLiteral("k-7")},
                                          {QStringLiteral("company_id"), QStringLiteral("501")},
                                          {QStringLiteral("tenant_id"), QStringLiteral("t-1")}};

// The row's reply with the kinds the client reads.
Json cannedReply(const BackendCallRow& row)
{
    // Starts from a reply made of the row's own keys; the blocks below replace it for rows whose
    // client code reads something more definite. The names differ, so at most one block applies,
    // and a name that matches no row has no effect: that row keeps the general reply.
    Json reply = replyWithRowKeys(row);
    const Json emptyPage{{"items", Json::array()}, {"meta", Json{{"total", 0}}}};
    if (row.name == QLatin1String("admin users") || row.name == QLatin1String("admin pre-approved emails")
        || row.name == QLatin1String("admin external API keys"))
        reply = emptyPage;
    // Two members are lists and one is an object, a difference that the row's key names alone
    // would not show.
    if (row.name == QLatin1String("admin reference data"))
        reply = Json{{"onboard_source", Json::array()}, {"discount_default_values", Json::array()},
                     {"external_api_endpoint", Json::object()}};
    if (row.name == QLatin1String("admin pending sign-ups"))
        reply = Json{{"data", Json::array()}};
    // The whole reply is a bare JSON true, not an object with a member.
    if (row.name == QLatin1String("admin email check"))
        reply = true;
    // Both rows share one reply. It fits the lookup's address, while the save drive sends another
    // address and value, so this is no echo of what was saved.
    if (row.name == QLatin1String("admin email verification status") || row.name == QLatin1String("admin email verification saved"))
        reply = Json{{"email_id", "bounced.buyer@example.test"}, {"status", "invalid"}};
    if (row.name == QLatin1String("admin tenant status"))
        reply = Json{{"has_catalog_schema", true}, {"has_security_key", true}, {"default_seller_id_set", false},
                     {"products_loaded", true}, {"product_count", 12}};
    if (row.name == QLatin1String("admin tenant external API switched"))
        reply = Json{{"external_api_enabled", true}};
    // Agrees with the drive for this row, which passes 3 and 0 as the percentages.
    if (row.name == QLatin1String("admin user spread"))
        reply = Json{{"is_buyer_spread", true}, {"buyer_spread_percentage", 3}, {"seller_spread_percentage", 0},
                     {"is_buyer_spread_overriden", false}};
    if (row.name == QLatin1String("admin user edited"))
        reply = Json{{"onboarded_app", ""}, {"is_buyer_spread", false}, {"is_buyer_spread_overriden", false}};
    if (row.name == QLatin1String("admin user status"))
        reply = Json{{"is_active", false}};
    // The slug here is the plain lower-case form, while tenantForm() has it typed as " North-Mill
    // " with outer blanks and capitals.
    if (row.name == QLatin1String("admin tenant provisioned"))
        reply = Json{{"id", "t-9"}, {"slug", "north-mill"}, {"name", "North Mill Supply"}, {"tenant_ref", "TR-1008"},
                     {"catalog_empty", true}, {"default_seller_id_set", false},
                     {"admin_user", Json{{"email", "first.admin@north-mill.example"}, {"role", "admin"}}}};
    return reply;
}

// Seals in provisionTenant() and opens in openedTenantSecrets(). Both must use this one constant,
// or the envelope cannot be read back.
const QString kSealingKey = QStringLiteral("0123456789abcdef0123456789abcdef");
// Added to a row's name to get the name of the row that lists the envelope's inner keys, so "admin
// tenant provisioned" leads to "admin tenant provisioned (sealed)".
const QString kSealedSuffix = QStringLiteral(" (sealed)");
// Searched for as a whole in the unsealed part of the body, so no other field of tenantForm() may
// contain this full text. Sharing its beginning with the slug does no harm: "north-mill" alone is
// not a match.
const QString kTenantSecret = QStringLiteral("north-mill-secret-7f3a");
const QString kTenantAdminPassword = QStringLiteral("Mill-Admin-Pass-1");

// A whole tenant form: every required field, the CASS URL alone, one extra setting.
TenantFormData tenantForm()
{
    // Built afresh at each call, so a caller may change its copy. The values are as an operator
    // would type them, and toRequest() turns them into what provisionTenant() takes.
    TenantFormData d;
    d.slug = QStringLiteral(" North-Mill ");
    d.name = QStringLiteral("North Mill Supply");
    d.appEnv = QStringLiteral("demo");
    d.cassSaveMasterUrl = QStringLiteral("https://cass.north-mill.example");
    d.networkCompany = QStringLiteral("North Mill");
    d.supportEmail = QStringLiteral("help@north-mill.example");
    d.footerAddress = QStringLiteral("1 Mill Road, Tulsa OK");
    d.pdfLogoSvg = QByteArray("<svg/>");
    // One chained assignment gives the four logos the same three plain bytes. They are not a
    // decodable image, so this form serves only as long as building and sending the request does
    // not decode them.
    d.emailLogo = d.widgetLogo = d.adminLogo = d.footerLogo = QByteArray("img");
    d.taxCertPdf = QByteArray("%PDF-1.4");
    d.taxCertFileName = QStringLiteral("exemption.pdf");
    d.buyerTncPdf = d.buyerTncHtml = d.sellerTncPdf = d.sellerTncHtml = QByteArray("doc");
    d.tncVersion = QStringLiteral("2.1");
    d.adminUserEmail = QStringLiteral("first.admin@north-mill.example");
    // Taken from the constant because theTenantSecretsTravelOnlySealed() compares the opened
    // envelope with it and searches the rest of the body for it. The same holds for
    // securitySecretKey below.
    d.adminUserPassword = kTenantAdminPassword;
    d.adminUserFirstName = QStringLiteral("Ada");
    d.adminUserLastName = QStringLiteral("Mill");
    d.securitySecretKey = kTenantSecret;
    d.adminEmails = QStringLiteral("ops@north-mill.example");
    d.emailEventRecipient = QStringLiteral("events@north-mill.example");
    d.checkoutStates = QStringLiteral("TX, OK");
    d.applinksDomain = QStringLiteral("https://links.north-mill.example/");
    d.downloadsLink = QStringLiteral("https://get.north-mill.example");
    d.appUnsubscribeLink = QStringLiteral("https://north-mill.example/unsubscribe");
    d.paymentMethod = QStringLiteral("ACH Credit");
    d.paymentInstructionsSellerName = d.remitTo = QStringLiteral("North Mill LLC");
    d.fourDigitAfterPriceDecimal = QStringLiteral("LB,CWT");
    d.bnplPreApprovedCreditAmount = QStringLiteral("20000");
    // Written as NAME=value. The body is expected to carry it inside app_settings, as the key
    // SUPPORT_PHONE with the string 918-555-0100.
    d.extraAppSettings = QStringLiteral("SUPPORT_PHONE=918-555-0100");
    d.spreadDiscountPercentage = QStringLiteral("5");
    d.spreadIsDiscount = true;
    return d;
}

// The one body the tenant provisioning sends (its key image built from the shipped template).
Json provisioningBody()
{
    // Runs the real provisioning call against a local server that records requests and answers
    // each with an empty object. The call's own result is dropped, since only the recorded body
    // matters. Every call of this function starts a new server and sends a new request.
    LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::object()); });
    AppNetworkState network;
    runTask([](ApiClient c) -> QCoro::Task<void> {
        co_await AdminCompaniesService(c).provisionTenant(tenantForm().toRequest(), kSealingKey);
    }(apiClientOn(server, network)));
    // The count is checked before the first request is taken, so an empty list is never read. No
    // request, or more than one, gives the string "not one request", and a body that does not
    // parse gives "not JSON"; both are JSON strings instead of an object.
    return server.requests().size() == 1 ? server.requests().first().json().value_or(Json("not JSON"))
                                          : Json("not one request");
}

// The provisioning's sealed secrets, opened with the key they were sealed with.
Json openedTenantSecrets()
{
    // A body without sealed_secrets gives null here, which the next test turns away.
    const Json envelope = provisioningBody().value("sealed_secrets", Json());
    // The order of these tests matters: envelope is const, and operator[] on a const Json must not
    // be asked for an absent key, so contains() has to come before the look at "enc".
    if (!envelope.is_object() || !envelope.contains("enc") || !envelope["enc"].is_string())
        return Json("not an envelope");
    // The envelope's text is decrypted to JSON text and then parsed. If the opened text does not
    // parse, the result is the string "not JSON", which holds none of the expected keys.
    return tryParseJson(decryptData(fromStd(envelope["enc"].get<std::string>()), kSealingKey, true)).value_or(Json("not JSON"));
}

// The rows whose body is what another row's envelope holds.
QHash<QString, std::function<Json()>> builders()
{
    // Holds the function itself and not its result, so listing the keys sends nothing; the
    // provisioning runs only when a test calls the value. The key has to be the exact name of a
    // row, because it is looked up with backendCallRow().
    return {{QStringLiteral("admin tenant provisioned") + kSealedSuffix, openedTenantSecrets}};
}

// The user that the edit drive changes. Its id comes from kPathValues to agree with the row's
// path, and clientCompany is left at its default.
AdminUserListItem userRow()
{
    AdminUserListItem row;
    row.id = kPathValues.value(QStringLiteral("user_id"));
    row.firstName = QStringLiteral("Dana");
    row.lastName = QStringLiteral("Buyer");
    row.email = QStringLiteral("buyer@demo.ferrolyn.test");
    row.companyName = QStringLiteral("Demo Fabrication Co.");
    return row;
}

// Maps a row's name to a coroutine that makes the client send that row's call. Results are
// ignored, as the check is on the request. The key must be the row's exact name, and insert()
// replaces an equal key, so a name used twice would silently lose its first drive. The lambdas
// capture nothing on purpose worth keeping: a coroutine reads captures from the lambda object,
// which can be gone before it resumes, whereas the client parameter lives in the coroutine itself.
QHash<QString, Drive> drives()
{
    QHash<QString, Drive> d;
    d.insert(QStringLiteral("admin users"), [](ApiClient c) -> QCoro::Task<void> { co_await AdminService(c).getUserList(); });
    d.insert(QStringLiteral("admin pre-approved emails"),
             [](ApiClient c) -> QCoro::Task<void> { co_await AdminService(c).getPreApprovedEmails(); });
    d.insert(QStringLiteral("admin reference data"), [](ApiClient c) -> QCoro::Task<void> { co_await AdminService(c).getCohorts(); });
    d.insert(QStringLiteral("admin pending sign-ups"),
             [](ApiClient c) -> QCoro::Task<void> { co_await AdminService(c).getPendingUsers(); });
    d.insert(QStringLiteral("admin spread users"), [](ApiClient c) -> QCoro::Task<void> { co_await AdminService(c).getSpreadUsers(); });
    d.insert(QStringLiteral("admin tenants"), [](ApiClient c) -> QCoro::Task<void> { co_await AdminService(c).getTenants(); });
    d.insert(QStringLiteral("admin sign-up rejected"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminService(c).rejectPendingUser(QStringLiteral("s-9"), QStringLiteral("Duplicate sign-up"));
    });
    d.insert(QStringLiteral("admin sign-up approved"), [](ApiClient c) -> QCoro::Task<void> {
        AdminSignUpApproval a;
        a.signUpId = QStringLiteral("s-8");
        a.email = QStringLiteral("lee@ford.example");
        a.firstName = QStringLiteral("Lee");
        a.lastName = QStringLiteral("Ford");
        a.companyName = QStringLiteral("Ford Fabricators");
        a.zipCode = QStringLiteral("74103");
        co_await AdminService(c).approveOnboardUser(a);
    });
    d.insert(QStringLiteral("admin user created"), [](ApiClient c) -> QCoro::Task<void> {
        AdminNewUser user;
        user.email = QStringLiteral("new.buyer@mill.example");
        user.password = QStringLiteral("New-Pass-1");
        user.firstName = QStringLiteral("Ana");
        user.lastName = QStringLiteral("Mill");
        user.companyName = QStringLiteral("Demo Fabrication Co.");
        // The second argument has the same text as kSealingKey, but builders() has no entry for
        // this row, so only the body's outer keys and types are compared.
        co_await AdminService(c).createUser(user, QStringLiteral("0123456789abcdef0123456789abcdef"));
    });
    d.insert(QStringLiteral("admin password reset"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminService(c).resetPassword(QStringLiteral("buyer@demo.ferrolyn.test"),
                                               QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("Other-Pass-1"));
    });
    d.insert(QStringLiteral("admin email check"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminService(c).checkEmailValid(QStringLiteral("new.buyer@mill.example"));
    });
    d.insert(QStringLiteral("admin user status"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminService(c).updateUserStatus(kPathValues.value(QStringLiteral("user_id")), false);
    });
    d.insert(QStringLiteral("admin user tax exemption"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminService(c).updateTaxExemption(kPathValues.value(QStringLiteral("user_id")), true);
    });
    d.insert(QStringLiteral("admin user spread"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminService(c).updateUserSpread(kPathValues.value(QStringLiteral("user_id")), true, false, 3, 0);
    });
    d.insert(QStringLiteral("admin user edited"), [](ApiClient c) -> QCoro::Task<void> {
        // The edit below passes row.clientCompany back as it stands, so that field is the same in
        // the row and in the edit while the others are given explicitly.
        const AdminUserListItem row = userRow();
        co_await AdminService(c).editUser(row, AdminUserEdit{QStringLiteral("Prairie Rebar LLC"), row.clientCompany,
                                                             QStringLiteral("Spring fair"), true});
    });
    d.insert(QStringLiteral("admin cohort spread"), [](ApiClient c) -> QCoro::Task<void> {
        // A fractional value, where the user and company spreads use whole numbers, so this row
        // covers a number such as 2.5.
        co_await AdminService(c).updateCohortSpread(kPathValues.value(QStringLiteral("cohort_id")), false, 0, 2.5);
    });
    d.insert(QStringLiteral("admin pre-approved emails added"), [](ApiClient c) -> QCoro::Task<void> {
        // One entry leaves its second member unset and the other fills it, so both forms pass
        // through a single call.
        co_await AdminService(c).addPreApprovedEmails(
            {{QStringLiteral("early.bird@mill.example"), std::nullopt}, {QStringLiteral("late@mill.example"), QStringLiteral("Spring fair")}});
    });
    d.insert(QStringLiteral("admin cohort added"),
             [](ApiClient c) -> QCoro::Task<void> { co_await AdminService(c).addCohort(QStringLiteral("Spring fair")); });
    // The rotation reads the live key image first; a reply without one ends it there.
    d.insert(QStringLiteral("admin security token image"), [](ApiClient c) -> QCoro::Task<void> {
        co_await SecurityTokenService(c, nullptr).updateSecurityToken(QStringLiteral("new-secret"));
    });
    d.insert(QStringLiteral("admin impersonable users"), [](ApiClient c) -> QCoro::Task<void> {
        // The backend shares ownership of its own copy of the client. The temporary backend lives
        // until the end of the whole co_await expression, so it is still there while the request
        // is pending.
        co_await impersonationBackendOver(std::make_shared<ApiClient>(c)).listUsers();
    });
    d.insert(QStringLiteral("admin impersonation started"), [](ApiClient c) -> QCoro::Task<void> {
        // Given as a number, not as text. It is the same user as user_id in kPathValues and does
        // not follow a change there.
        co_await impersonationBackendOver(std::make_shared<ApiClient>(c)).start(1001);
    });
    d.insert(QStringLiteral("admin email verification status"), [](ApiClient c) -> QCoro::Task<void> {
        // The outer blanks belong to the input, as from a pasted address; the canned reply has the
        // address without them.
        co_await EmailVerificationStatusService(c).lookup(QStringLiteral(" bounced.buyer@example.test "));
    });
    d.insert(QStringLiteral("admin email verification saved"), [](ApiClient c) -> QCoro::Task<void> {
        co_await EmailVerificationStatusService(c).save(QStringLiteral("checked.buyer@example.test"), EmailVerificationValue::valid);
    });
    d.insert(QStringLiteral("admin external API keys"), [](ApiClient c) -> QCoro::Task<void> {
        // The search text is nothing but blanks, so the row's query decides how such a text has to
        // go out.
        co_await ExternalApiKeyService(c).getKeys(ExternalApiKeyEnvironment::sandbox, AdminGridQuery{1, 10, QStringLiteral("  ")});
    });
    d.insert(QStringLiteral("admin external API key endpoints"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ExternalApiKeyService(c).saveMapping(kPathValues.value(QStringLiteral("api_key_id")),
                                                      {QStringLiteral("orders.read")}, ExternalApiKeyEnvironment::sandbox, 2, 4);
    });

    // Companies and tenants.
    d.insert(QStringLiteral("admin approved companies"),
             [](ApiClient c) -> QCoro::Task<void> { co_await AdminCompaniesService(c).getCompanyList(); });
    d.insert(QStringLiteral("admin company added"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminCompaniesService(c).addCompany(QStringLiteral("Prairie Rebar LLC"));
    });
    d.insert(QStringLiteral("admin company updated"), [](ApiClient c) -> QCoro::Task<void> {
        // The last argument is only blanks, which puts the service's handling of an empty-looking
        // entry under the row's check.
        co_await AdminCompaniesService(c).updateCompany(2, QStringLiteral("Prairie Rebar LLC"),
                                                        kPathValues.value(QStringLiteral("company_id")), 1, QStringLiteral("  "));
    });
    d.insert(QStringLiteral("admin companies approved"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminCompaniesService(c).companyPendingAction({QStringLiteral("c-1"), QStringLiteral("c-2")}, true);
    });
    d.insert(QStringLiteral("admin company spread"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminCompaniesService(c).updateCompanySpread(kPathValues.value(QStringLiteral("company_id")), true, 2, 1);
    });
    d.insert(QStringLiteral("admin resale certificates"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminCompaniesService(c).getResaleCertificates(kPathValues.value(QStringLiteral("company_id")));
    });
    d.insert(QStringLiteral("admin resale certificate upload link"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminCompaniesService(c).mintResaleCertUploadUrl(kPathValues.value(QStringLiteral("company_id")),
                                                                  QStringLiteral("texas-cert.pdf"));
    });
    d.insert(QStringLiteral("admin resale certificates attached"), [](ApiClient c) -> QCoro::Task<void> {
        // The two entries agree in path, date and file name and differ only in the last number, 44
        // and 37. The path begins with 501, the company_id of kPathValues.
        co_await AdminCompaniesService(c).attachResaleCertificates(
            {ResaleCertEntry{QStringLiteral("501/resalecert-1.pdf"), QStringLiteral("2027-06-30"), QStringLiteral("texas-cert.pdf"), 44},
             ResaleCertEntry{QStringLiteral("501/resalecert-1.pdf"), QStringLiteral("2027-06-30"), QStringLiteral("texas-cert.pdf"), 37}},
            kPathValues.value(QStringLiteral("company_id")));
    });
    d.insert(QStringLiteral("admin resale certificates deleted"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminCompaniesService(c).deleteResaleCertificates({QStringLiteral("9")});
    });
    d.insert(QStringLiteral("admin tenant status"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminCompaniesService(c).getTenantStatus(kPathValues.value(QStringLiteral("tenant_id")));
    });
    d.insert(QStringLiteral("admin tenants' external API"),
             [](ApiClient c) -> QCoro::Task<void> { co_await AdminCompaniesService(c).getTenantExternalApiFlags(); });
    d.insert(QStringLiteral("admin tenant external API switched"), [](ApiClient c) -> QCoro::Task<void> {
        co_await AdminCompaniesService(c).setTenantExternalApiEnabled(kPathValues.value(QStringLiteral("tenant_id")), true);
    });
    d.insert(QStringLiteral("admin tenant provisioned"), [](ApiClient c) -> QCoro::Task<void> {
        // The same form and key as in provisioningBody(). This drive covers the outer body against
        // its row; the envelope's content is checked through builders().
        co_await AdminCompaniesService(c).provisionTenant(tenantForm().toRequest(), kSealingKey);
    });

    // Catalog and order settings.
    d.insert(QStringLiteral("admin checkout config"), [](ApiClient c) -> QCoro::Task<void> {
        // A named local stays in the coroutine until the awaited call has finished, so the service
        // built on it can use it throughout, even if it keeps just a reference.
        const AdminService admin(c);
        co_await AdminCatalogService(admin).getCheckoutConfig();
    });
    d.insert(QStringLiteral("admin checkout config saved"), [](ApiClient c) -> QCoro::Task<void> {
        const AdminService admin(c);
        // Three fields are set and the rest keep their defaults, so the request shows what goes
        // out for a partial change.
        AdminCheckoutConfigChange change;
        change.minimumOrderValueCheckout = 500;
        change.checkoutCutoffTime = QStringLiteral("14:00");
        change.baseVersion = 3;
        co_await AdminCatalogService(admin).saveCheckoutConfig(change);
    });
    d.insert(QStringLiteral("admin holiday calendar"), [](ApiClient c) -> QCoro::Task<void> {
        co_await HolidayListService(c, QStringLiteral("http://127.0.0.1:9")).getHolidayCalendar();
    });
    d.insert(QStringLiteral("admin holidays saved"), [](ApiClient c) -> QCoro::Task<void> {
        NewHolidayEntry entry;
        entry.description = QStringLiteral("Founders day");
        entry.date = QDate(2027, 9, 17);
        co_await HolidayListService(c, QStringLiteral("http://127.0.0.1:9")).saveHolidays({entry});
    });
    d.insert(QStringLiteral("admin holidays removed"), [](ApiClient c) -> QCoro::Task<void> {
        co_await HolidayListService(c, QStringLiteral("http://127.0.0.1:9")).removeHolidays({QStringLiteral("h-1")});
    });
    d.insert(QStringLiteral("admin delivery date preview"), [](ApiClient c) -> QCoro::Task<void> {
        co_await HolidayListService(c, QStringLiteral("http://127.0.0.1:9"))
            .getDeliveryDatePreview(kPathValues.value(QStringLiteral("user_id")),
                                    QDateTime(QDate(2027, 3, 5), QTime(9, 30)));
    });
    d.insert(QStringLiteral("admin image kit flags"),
             [](ApiClient c) -> QCoro::Task<void> { co_await ImageKitFlagsService(c).getImageKitFlag(); });
    d.insert(QStringLiteral("admin image kit flag saved"), [](ApiClient c) -> QCoro::Task<void> {
        // The row holds false and the call asks for true, so the saved value really differs from
        // the one shown.
        co_await ImageKitFlagsService(c).saveImageKitFlag(ImageKitFlagRow{QStringLiteral("7"), QStringLiteral("USE_IMAGEKIT"), false, 2},
                                                          true);
    });
    d.insert(QStringLiteral("admin order cancellation settings"),
             [](ApiClient c) -> QCoro::Task<void> { co_await OrderCancellationSettingsService(c).getSettings(); });
    d.insert(QStringLiteral("admin order cancellation settings saved"), [](ApiClient c) -> QCoro::Task<void> {
        // The first two settings are passed as typed text, one with outer blanks and one as a list
        // with a space after the comma; the last is a number.
        co_await OrderCancellationSettingsService(c).save(QStringLiteral(" 48 "), QStringLiteral("12, 24"), 5);
    });
    d.insert(QStringLiteral("admin reference data versions"), [](ApiClient c) -> QCoro::Task<void> {
        const AdminService admin(c);
        co_await AdminUploadService(admin, {}).getReferenceDataVersions(ReferenceSheetType::Search);
    });
    d.insert(QStringLiteral("admin search sheet reverted"), [](ApiClient c) -> QCoro::Task<void> {
        const AdminService admin(c);
        co_await AdminUploadService(admin, {}).revertReferenceData(ReferenceSheetType::Search, QStringLiteral("v1"), false);
    });
    return d;
}

// Rows whose call is one of several a drive sends at once.
QHash<QString, Drive> sharedDrives()
{
    // getCompanies() sends two requests, so it is kept out of drives(), where a drive stands for
    // one row. Only the pending row is listed here, because the approved one already has a drive
    // of its own in getCompanyList().
    const Drive companies = [](ApiClient c) -> QCoro::Task<void> { co_await AdminCompaniesService(c).getCompanies(); };
    return {{QStringLiteral("admin pending companies"), companies}};
}

// The requests `drive` sends, each answered with an empty list.
QList<RecordedRequest> requestsOf(const Drive& drive)
{
    // Unlike clientCallMismatch(), this compares nothing and hands all recorded requests to the
    // caller. They are returned by value, so they outlast the local server.
    LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::array()); });
    AppNetworkState network;
    runTask(drive(apiClientOn(server, network)));
    return server.requests();
}

} // namespace backend_calls_client_admin_console

// Ties the table's rows to the client's calls from both ends: first that rows and drives pair up,
// then that each drive's request fits its row. A new console row needs a drive under its exact
// name, a block in cannedReply() if the general reply does not suit its reader, and an entry in
// kPathValues for a new placeholder.
class TestBackendCallsClientAdminConsole : public QObject {
    Q_OBJECT
private slots:
    void everyRowHasItsClientCall()
    {
        using namespace backend_calls_client_admin_console;
        // The names from all three maps count as covered. For a name in sharedDrives() this is
        // pairing only; its request is checked in theCompanyListSendsBothRows(). The returned text
        // is empty when everything pairs, and otherwise serves as the failure message.
        const QString unpaired =
            unpairedRows(QStringLiteral("admin_console"), drives().keys() + sharedDrives().keys(), builders().keys());
        QVERIFY2(unpaired.isEmpty(), qPrintable(unpaired));
    }

    void theClientSendsTheRowsRequest_data()
    {
        // Qt Test runs this before the test of the same name and then runs that test once per row
        // added here. The names come in QHash order, which is not fixed, so no run may depend on
        // another.
        QTest::addColumn<QString>("name");
        for (const QString& name : backend_calls_client_admin_console::drives().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void theClientSendsTheRowsRequest()
    {
        using namespace backend_calls_client_admin_console;
        QFETCH(QString, name);
        const BackendCallRow& row = backendCallRow(name);
        // The lookup cannot miss, as the names were taken from drives() itself. An empty text
        // means that the request fits the row.
        const QString mismatch = clientCallMismatch(row, drives().value(name), cannedReply(row), kPathValues);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void theSealedPayloadsHoldTheRowsKeys_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : backend_calls_client_admin_console::builders().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void theSealedPayloadsHoldTheRowsKeys()
    {
        QFETCH(QString, name);
        // The trailing call runs the builder, which here means a whole provisioning; the opened
        // secrets are then compared with the sealed row as if they were a request's body.
        const QString mismatch = requestMismatch(backendCallRow(name), backend_calls_client_admin_console::builders().value(name)());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The secret and the first admin's password travel only sealed: the
    // envelope holds them as typed, the rest of the body nowhere.
    void theTenantSecretsTravelOnlySealed()
    {
        using namespace backend_calls_client_admin_console;
        const Json secrets = openedTenantSecrets();
        // A missing key gives null, which differs from the expected string, so an absent secret
        // fails here just as a wrong one does.
        QCOMPARE(secrets.value("security_secret_key", Json()), Json(toStd(kTenantSecret)));
        QCOMPARE(secrets.value("admin_password", Json()), Json(toStd(kTenantAdminPassword)));
        // A second provisioning run, separate from the one whose secrets were opened above. The
        // two envelopes are therefore not compared with each other.
        Json body = provisioningBody();
        QVERIFY(body.is_object());
        // Has to come before the dump, so that the search covers exactly what lies outside the
        // envelope, nested members included.
        body.erase("sealed_secrets");
        const QByteArray rest = dumpJson(body);
        // Searching the dumped text works because both values are made of letters, digits and
        // hyphens, which JSON writes unchanged. A value with a quote or a backslash would be
        // escaped in the dump, and this search would miss it.
        QVERIFY(!rest.contains(kTenantSecret.toUtf8()));
        QVERIFY(!rest.contains(kTenantAdminPassword.toUtf8()));
        // The extra setting went out too: the row's further keys are checked.
        QCOMPARE(body["app_settings"].value("SUPPORT_PHONE", Json()), Json("918-555-0100"));
    }

    // The company list asks for the waiting and the approved companies at once.
    void theCompanyListSendsBothRows()
    {
        using namespace backend_calls_client_admin_console;
        const QList<RecordedRequest> sent = requestsOf(sharedDrives().value(QStringLiteral("admin pending companies")));
        QStringList paths;
        for (const RecordedRequest& request : sent) {
            QCOMPARE(request.method, QStringLiteral("GET"));
            QVERIFY(request.body.isEmpty());
            QVERIFY(request.query.isEmpty());
            paths << request.path;
        }
        // The two requests are sent at once and may arrive in either order, so the paths are
        // sorted before the comparison.
        paths.sort();
        // This list is not sorted, so the pending row's path has to come before the approved row's
        // in sort order. The slash is added because the table's paths lack the leading one that
        // recorded paths have.
        const QStringList rows{u'/' + backendCallRow(QStringLiteral("admin pending companies")).path,
                               u'/' + backendCallRow(QStringLiteral("admin approved companies")).path};
        // Comparing whole lists also checks the count: a missing request or a third one fails
        // here.
        QCOMPARE(paths, rows);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestBackendCallsClientAdminConsole)
#include "tst_backend_calls_client_admin_console.moc"
