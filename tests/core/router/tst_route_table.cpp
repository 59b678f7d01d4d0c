/*
 * Tests the app's route table together with the functions that search it, follow its redirects and
 * build paths for it. Most slots come in pairs: Qt Test runs the _data slot first to fill the
 * rows, then calls the slot of the same name once per row, which fetches its columns by name. Rows
 * carry plain text where they can, so extras travel as short keys that extraNamed turns into
 * objects and kindName turns back into text after a navigation. The expected table is spelled out
 * by position, so adding, removing or moving a route means changing the rows in table_data and the
 * totals in tableShape together.
 */
#include "core/router/app_routes.h"
#include "core/router/redirect_chain.h"
#include "core/router/route_table.h"

#include <QSet>
#include <QTest>

using namespace ferrolyn;

namespace {

// Stand-ins for the features' extra types.
struct BackNavigation {};
struct FormData {};
struct PickedFile {};
struct ResumeRequest {};
// Gets no RouteExtraKindOf specialization below, unlike the other four types. It plays the part of
// an extra that the routes do not know, so it must stay without one.
struct Unrelated {};

} // namespace

// These specializations have to sit at namespace scope outside the anonymous namespace, and before
// extraNamed. A specialization declared after the first use that would instantiate the primary
// template is an error in C++.
template <>
struct ferrolyn::RouteExtraKindOf<BackNavigation> {
    static constexpr RouteExtraKind value = RouteExtraKind::onboardingBackNavigation;
};
template <>
struct ferrolyn::RouteExtraKindOf<FormData> {
    static constexpr RouteExtraKind value = RouteExtraKind::onboardingFormData;
};
// The kind is what the assertions compare, while the type is what get<PickedFile>() asks for
// later, so the bom-upload test covers both sides of this pairing.
template <>
struct ferrolyn::RouteExtraKindOf<PickedFile> {
    static constexpr RouteExtraKind value = RouteExtraKind::pickedBomFile;
};
template <>
struct ferrolyn::RouteExtraKindOf<ResumeRequest> {
    static constexpr RouteExtraKind value = RouteExtraKind::bomResumeRequest;
};

namespace {

// Turns the key in a test row into a real extra. The objects are built here and not in the rows,
// so the data tables need only QString columns and no metatype for each extra type.
RouteExtra extraNamed(const QString& name)
{
    if (name == QLatin1String("back"))
        return RouteExtra::of(BackNavigation{});
    if (name == QLatin1String("form"))
        return RouteExtra::of(FormData{});
    if (name == QLatin1String("file"))
        return RouteExtra::of(PickedFile{});
    if (name == QLatin1String("resume"))
        return RouteExtra::of(ResumeRequest{});
    // Goes through the same RouteExtra::of call as the known types; only the absent specialization
    // makes the difference.
    if (name == QLatin1String("other"))
        return RouteExtra::of(Unrelated{});
    // The empty key lands here and gives a default-constructed extra, which is how the rows say
    // that a navigation brings nothing along. A misspelled key ends here as well, so a new row's
    // key must match one of the names above exactly.
    return {};
}

// The way back from extraNamed: a kind becomes the same short key, so a row can say "form" in and
// "form" out. A failing comparison then prints a readable word and not an enum number.
QString kindName(RouteExtraKind kind)
{
    // There is no default label, which lets compilers that check enum switches warn when a new
    // kind has no case here.
    switch (kind) {
    case RouteExtraKind::none:
        return "none";
    case RouteExtraKind::other:
        return "other";
    case RouteExtraKind::onboardingBackNavigation:
        return "back";
    case RouteExtraKind::onboardingFormData:
        return "form";
    case RouteExtraKind::pickedBomFile:
        return "file";
    case RouteExtraKind::bomResumeRequest:
        return "resume";
    }
    // Reached only by a value with no case above. No row expects "?", so such a kind fails its
    // comparison and cannot pass by accident.
    return "?";
}

// The base input for resolving a navigation: the environment counts as applied and a client id is
// present, but user is left unset. The onboarding rows run with this input and still land on
// onboarding pages.
RedirectInput loggedOut()
{
    RedirectInput in;
    in.environmentApplied = true;
    in.clientId = QStringLiteral("mardex");
    return in;
}

// Builds on loggedOut, so a change to the common fields there reaches both kinds of visitor.
RedirectInput loggedInBuyer()
{
    RedirectInput in = loggedOut();
    // The user has to be assigned before the two lines below reach through it with the arrow;
    // until then the input holds no user to write to.
    in.user = RedirectUser{};
    in.user->type = QStringLiteral("BUYER");
    in.user->role = QStringLiteral("admin");
    return in;
}

} // namespace

// Lets PageKind travel through a test data column. The macro has to stand at global scope and
// before addColumn<PageKind> and QFETCH use the type, so it cannot move into the class or the
// anonymous namespace.
Q_DECLARE_METATYPE(PageKind)

class TestRouteTable : public QObject {
    Q_OBJECT
private slots:
    // Every route, in matching order: path, name, page kind, shell or top level,
    // the screen shown and the help-video id that tags the page.
    void table_data()
    {
        // Columns must be declared before the first row, and each row must stream its values in
        // this order with exactly these types. Qt Test stops with an assertion on a type mismatch,
        // which is why the texts below are QStringLiteral and not bare literals.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<PageKind>("page");
        QTest::addColumn<bool>("inShell");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("hoverVideoTarget");
        // Numbers the rows as they are added, so the expected index is simply the position in this
        // function. Putting a row in the middle shifts the index of each row after it, which
        // matches what an inserted route does to the real table.
        int row = 0;
        // Index 0 has no name, no page and no screen. Its page kind of none makes table() demand a
        // redirect from it.
        QTest::addRow("/") << row++ << QStringLiteral("/") << QStringLiteral("") << PageKind::none << false << QStringLiteral("") << QStringLiteral("");
        // From here to /onboarding-thank-you the rows have inShell false. With "/" they fill
        // indexes 0 to 8, the nine top-level routes that tableShape counts.
        QTest::addRow("/boot") << row++ << QStringLiteral("/boot") << QStringLiteral("boot") << PageKind::standard << false << QStringLiteral("BootScreen") << QStringLiteral("");
        QTest::addRow("/login") << row++ << QStringLiteral("/login") << QStringLiteral("login") << PageKind::standard << false << QStringLiteral("LoginScreen") << QStringLiteral("");
        QTest::addRow("/forgot-password") << row++ << QStringLiteral("/forgot-password") << QStringLiteral("forgot-password") << PageKind::standard << false << QStringLiteral("ForgotPasswordScreen") << QStringLiteral("");
        QTest::addRow("/tnc") << row++ << QStringLiteral("/tnc") << QStringLiteral("tnc") << PageKind::standard << false << QStringLiteral("TncScreen") << QStringLiteral("");
        QTest::addRow("/change-password") << row++ << QStringLiteral("/change-password") << QStringLiteral("change-password") << PageKind::standard << false << QStringLiteral("ChangePasswordScreen") << QStringLiteral("");
        QTest::addRow("/onboarding-details") << row++ << QStringLiteral("/onboarding-details") << QStringLiteral("onboarding-details") << PageKind::standard << false << QStringLiteral("OnboardingDetailsScreen") << QStringLiteral("");
        QTest::addRow("/onboarding-tnc") << row++ << QStringLiteral("/onboarding-tnc") << QStringLiteral("onboarding-tnc") << PageKind::standard << false << QStringLiteral("OnboardingTncScreen") << QStringLiteral("");
        QTest::addRow("/onboarding-thank-you") << row++ << QStringLiteral("/onboarding-thank-you") << QStringLiteral("onboarding-thank-you") << PageKind::standard << false << QStringLiteral("OnboardingThankYouScreen") << QStringLiteral("");
        // Index 9, the first route inside the shell. From this row on inShell stays true, and
        // tableShape relies on that split.
        QTest::addRow("/home") << row++ << QStringLiteral("/home") << QStringLiteral("home") << PageKind::noTransition << true << QStringLiteral("InstantPriceSearchHomeScreen") << QStringLiteral("");
        QTest::addRow("/quote") << row++ << QStringLiteral("/quote") << QStringLiteral("quote") << PageKind::noTransition << true << QStringLiteral("QuotingScreen") << QStringLiteral("");
        // This row and /create-po are the two shell routes with the standard page kind. The other
        // shell routes use noTransition, or none where they only redirect.
        QTest::addRow("/bom-upload") << row++ << QStringLiteral("/bom-upload") << QStringLiteral("bom-upload") << PageKind::standard << true << QStringLiteral("BomPdfExtractorScreen") << QStringLiteral("");
        QTest::addRow("/create-po") << row++ << QStringLiteral("/create-po") << QStringLiteral("create-po") << PageKind::standard << true << QStringLiteral("PurchasingScreen") << QStringLiteral("");
        // The last column is filled only for some pages. An empty text means that the route
        // carries no help-video id, and it is compared just as strictly as a filled one.
        QTest::addRow("/preview-order") << row++ << QStringLiteral("/preview-order") << QStringLiteral("preview-order") << PageKind::noTransition << true << QStringLiteral("SellerHomeScreen") << QStringLiteral("preview-order-page");
        QTest::addRow("/claim-order") << row++ << QStringLiteral("/claim-order") << QStringLiteral("claim-order") << PageKind::noTransition << true << QStringLiteral("ClaimOrderScreen") << QStringLiteral("claim-order-page");
        QTest::addRow("/delete-order") << row++ << QStringLiteral("/delete-order") << QStringLiteral("delete-order") << PageKind::noTransition << true << QStringLiteral("DeleteOrderScreen") << QStringLiteral("");
        QTest::addRow("/buyer-deleted-items") << row++ << QStringLiteral("/buyer-deleted-items") << QStringLiteral("buyer-deleted-items") << PageKind::noTransition << true << QStringLiteral("BuyerDeletedItemsScreen") << QStringLiteral("");
        QTest::addRow("/order-management") << row++ << QStringLiteral("/order-management") << QStringLiteral("order-management") << PageKind::noTransition << true << QStringLiteral("OrderManagementScreen") << QStringLiteral("");
        QTest::addRow("/search-result") << row++ << QStringLiteral("/search-result") << QStringLiteral("search-result") << PageKind::noTransition << true << QStringLiteral("SearchResultScreen") << QStringLiteral("");
        QTest::addRow("/video-library") << row++ << QStringLiteral("/video-library") << QStringLiteral("video-library") << PageKind::noTransition << true << QStringLiteral("VideoLibraryScreen") << QStringLiteral("");
        // The four mail routes have no page and no screen, so they must redirect. Their paths hold
        // a parameter, which also keeps them out of the check at the end of table() that matches a
        // path against itself.
        QTest::addRow("/mail/video-library/:videoId") << row++ << QStringLiteral("/mail/video-library/:videoId") << QStringLiteral("mail-video-library") << PageKind::none << true << QStringLiteral("") << QStringLiteral("");
        QTest::addRow("/mail/order-management/:poNumber") << row++ << QStringLiteral("/mail/order-management/:poNumber") << QStringLiteral("mail-order-management") << PageKind::none << true << QStringLiteral("") << QStringLiteral("");
        QTest::addRow("/mail/preview-order/:poNumber") << row++ << QStringLiteral("/mail/preview-order/:poNumber") << QStringLiteral("mail-preview-order") << PageKind::none << true << QStringLiteral("") << QStringLiteral("");
        QTest::addRow("/mail/claim-order/:poNumber") << row++ << QStringLiteral("/mail/claim-order/:poNumber") << QStringLiteral("mail-claim-order") << PageKind::none << true << QStringLiteral("") << QStringLiteral("");
        QTest::addRow("/buyer-settings/company") << row++ << QStringLiteral("/buyer-settings/company") << QStringLiteral("buyer-settings-company") << PageKind::noTransition << true << QStringLiteral("CompanyTabScreen") << QStringLiteral("settings-company");
        QTest::addRow("/buyer-settings/user") << row++ << QStringLiteral("/buyer-settings/user") << QStringLiteral("buyer-settings-user") << PageKind::noTransition << true << QStringLiteral("UserTabScreen") << QStringLiteral("settings-user");
        // The help-video id cannot be worked out from the path: "shipments" pairs with
        // "settings-shipping", and the tabs below go from plural to singular, as in "payments" and
        // "settings-payment". Copy the id as it is when a row changes.
        QTest::addRow("/buyer-settings/shipments") << row++ << QStringLiteral("/buyer-settings/shipments") << QStringLiteral("buyer-settings-shipments") << PageKind::noTransition << true << QStringLiteral("ShipmentsTabScreen") << QStringLiteral("settings-shipping");
        QTest::addRow("/buyer-settings/resale-certs") << row++ << QStringLiteral("/buyer-settings/resale-certs") << QStringLiteral("buyer-settings-resale-certs") << PageKind::noTransition << true << QStringLiteral("ResaleCertsTabScreen") << QStringLiteral("settings-resale-cert");
        QTest::addRow("/buyer-settings/payments") << row++ << QStringLiteral("/buyer-settings/payments") << QStringLiteral("buyer-settings-payments") << PageKind::noTransition << true << QStringLiteral("PaymentsTabScreen") << QStringLiteral("settings-payment");
        QTest::addRow("/buyer-settings/notifications") << row++ << QStringLiteral("/buyer-settings/notifications") << QStringLiteral("buyer-settings-notifications") << PageKind::noTransition << true << QStringLiteral("NotificationsTabScreen") << QStringLiteral("settings-notification");
        // For the seller's company and user tabs the help-video id equals the route name, but the
        // shipments, payments and notifications tabs differ again. The buyer ids carry no "buyer-"
        // prefix, while the seller ids do keep "seller-".
        QTest::addRow("/seller-settings/company") << row++ << QStringLiteral("/seller-settings/company") << QStringLiteral("seller-settings-company") << PageKind::noTransition << true << QStringLiteral("SellerCompanyTabScreen") << QStringLiteral("seller-settings-company");
        QTest::addRow("/seller-settings/user") << row++ << QStringLiteral("/seller-settings/user") << QStringLiteral("seller-settings-user") << PageKind::noTransition << true << QStringLiteral("SellerUserTabScreen") << QStringLiteral("seller-settings-user");
        QTest::addRow("/seller-settings/shipments") << row++ << QStringLiteral("/seller-settings/shipments") << QStringLiteral("seller-settings-shipments") << PageKind::noTransition << true << QStringLiteral("SellerShipmentsTabScreen") << QStringLiteral("seller-settings-shipping");
        QTest::addRow("/seller-settings/payments") << row++ << QStringLiteral("/seller-settings/payments") << QStringLiteral("seller-settings-payments") << PageKind::noTransition << true << QStringLiteral("SellerPaymentsTabScreen") << QStringLiteral("seller-settings-payment");
        QTest::addRow("/seller-settings/notifications") << row++ << QStringLiteral("/seller-settings/notifications") << QStringLiteral("seller-settings-notifications") << PageKind::noTransition << true << QStringLiteral("SellerNotificationsTabScreen") << QStringLiteral("seller-settings-notification");
        QTest::addRow("/admin/user/create") << row++ << QStringLiteral("/admin/user/create") << QStringLiteral("admin-user-create") << PageKind::noTransition << true << QStringLiteral("CreateUserScreen") << QStringLiteral("");
        QTest::addRow("/admin/user/list") << row++ << QStringLiteral("/admin/user/list") << QStringLiteral("admin-user-list") << PageKind::noTransition << true << QStringLiteral("ListUsersScreen") << QStringLiteral("");
        QTest::addRow("/admin/user/pending") << row++ << QStringLiteral("/admin/user/pending") << QStringLiteral("admin-user-pending") << PageKind::noTransition << true << QStringLiteral("PendingUsersScreen") << QStringLiteral("");
        QTest::addRow("/admin/user/impersonate") << row++ << QStringLiteral("/admin/user/impersonate") << QStringLiteral("admin-user-impersonate") << PageKind::noTransition << true << QStringLiteral("ImpersonateScreen") << QStringLiteral("");
        QTest::addRow("/admin/cancel-order") << row++ << QStringLiteral("/admin/cancel-order") << QStringLiteral("admin-cancel-order") << PageKind::noTransition << true << QStringLiteral("CancelOrderScreen") << QStringLiteral("");
        QTest::addRow("/admin/holiday-list") << row++ << QStringLiteral("/admin/holiday-list") << QStringLiteral("admin-holiday-list") << PageKind::noTransition << true << QStringLiteral("HolidayListScreen") << QStringLiteral("");
        QTest::addRow("/admin/product-listing") << row++ << QStringLiteral("/admin/product-listing") << QStringLiteral("admin-product-listing") << PageKind::noTransition << true << QStringLiteral("ProductListingScreen") << QStringLiteral("");
        // Route names do not follow mechanically from paths either: the path ends in
        // bnpl-approve-reject while the name stops at admin-bnpl-approve. Lookups by name need the
        // name column, not a converted path.
        QTest::addRow("/admin/bnpl/bnpl-approve-reject") << row++ << QStringLiteral("/admin/bnpl/bnpl-approve-reject") << QStringLiteral("admin-bnpl-approve") << PageKind::noTransition << true << QStringLiteral("ApproveScreen") << QStringLiteral("");
        QTest::addRow("/admin/bnpl/bnpl-limit-increase") << row++ << QStringLiteral("/admin/bnpl/bnpl-limit-increase") << QStringLiteral("admin-bnpl-limit-increase") << PageKind::noTransition << true << QStringLiteral("LimitIncreaseScreen") << QStringLiteral("");
        QTest::addRow("/admin/bnpl/close-order-and-replenish") << row++ << QStringLiteral("/admin/bnpl/close-order-and-replenish") << QStringLiteral("admin-bnpl-close-order-and-replenish") << PageKind::noTransition << true << QStringLiteral("CloseOrderAndReplenishScreen") << QStringLiteral("");
        QTest::addRow("/admin/resale-certificate/approve-reject") << row++ << QStringLiteral("/admin/resale-certificate/approve-reject") << QStringLiteral("admin-resale-certificate-approve-reject") << PageKind::noTransition << true << QStringLiteral("ResaleCertificateScreen") << QStringLiteral("");
        QTest::addRow("/admin/products") << row++ << QStringLiteral("/admin/products") << QStringLiteral("admin-products") << PageKind::noTransition << true << QStringLiteral("ReferenceDataUploadScreen") << QStringLiteral("");
        QTest::addRow("/admin/revert-reference-data") << row++ << QStringLiteral("/admin/revert-reference-data") << QStringLiteral("admin-revert-reference-data") << PageKind::noTransition << true << QStringLiteral("RevertReferenceDataScreen") << QStringLiteral("");
        QTest::addRow("/admin/ach-credit/orders") << row++ << QStringLiteral("/admin/ach-credit/orders") << QStringLiteral("admin-ach-credit-orders") << PageKind::noTransition << true << QStringLiteral("AchCreditOrderScreen") << QStringLiteral("");
        QTest::addRow("/admin/ach-credit/close-order") << row++ << QStringLiteral("/admin/ach-credit/close-order") << QStringLiteral("admin-ach-credit-close-order") << PageKind::noTransition << true << QStringLiteral("CloseOrderScreen") << QStringLiteral("");
        QTest::addRow("/admin/send-invoice-email") << row++ << QStringLiteral("/admin/send-invoice-email") << QStringLiteral("admin-send-invoice-email") << PageKind::noTransition << true << QStringLiteral("SendInvoiceEmailScreen") << QStringLiteral("");
        QTest::addRow("/admin/generate-email") << row++ << QStringLiteral("/admin/generate-email") << QStringLiteral("admin-generate-email") << PageKind::noTransition << true << QStringLiteral("GenerateEmailScreen") << QStringLiteral("");
        QTest::addRow("/admin/broadcast-notifications") << row++ << QStringLiteral("/admin/broadcast-notifications") << QStringLiteral("admin-broadcast-notifications") << PageKind::noTransition << true << QStringLiteral("BroadcastNotificationsScreen") << QStringLiteral("");
        QTest::addRow("/admin/deposit/global-setting") << row++ << QStringLiteral("/admin/deposit/global-setting") << QStringLiteral("admin-deposit-global") << PageKind::noTransition << true << QStringLiteral("GlobalDepositScreen") << QStringLiteral("");
        QTest::addRow("/admin/deposit/custom-setting") << row++ << QStringLiteral("/admin/deposit/custom-setting") << QStringLiteral("admin-deposit-custom") << PageKind::noTransition << true << QStringLiteral("CustomDepositScreen") << QStringLiteral("");
        QTest::addRow("/admin/setting/order-cancellation") << row++ << QStringLiteral("/admin/setting/order-cancellation") << QStringLiteral("admin-setting-order-cancellation") << PageKind::noTransition << true << QStringLiteral("OrderCancellationScreen") << QStringLiteral("");
        QTest::addRow("/admin/email-template") << row++ << QStringLiteral("/admin/email-template") << QStringLiteral("admin-email-template") << PageKind::noTransition << true << QStringLiteral("EmailTemplateScreen") << QStringLiteral("");
        QTest::addRow("/admin/pay/make-a-payment") << row++ << QStringLiteral("/admin/pay/make-a-payment") << QStringLiteral("admin-pay-make-a-payment") << PageKind::noTransition << true << QStringLiteral("MakeAPaymentScreen") << QStringLiteral("");
        // Shows a general placeholder screen and not one of its own. The title that this screen
        // receives is checked in screenArguments.
        QTest::addRow("/admin/pay/cass-transaction-map") << row++ << QStringLiteral("/admin/pay/cass-transaction-map") << QStringLiteral("admin-pay-cass-transaction-map") << PageKind::noTransition << true << QStringLiteral("AdminPlaceholderScreen") << QStringLiteral("");
        QTest::addRow("/admin/pay/cass-make-a-payment-status") << row++ << QStringLiteral("/admin/pay/cass-make-a-payment-status") << QStringLiteral("admin-pay-cass-status") << PageKind::noTransition << true << QStringLiteral("CassPaymentStatusScreen") << QStringLiteral("");
        QTest::addRow("/admin/pay/buyer-payments") << row++ << QStringLiteral("/admin/pay/buyer-payments") << QStringLiteral("admin-pay-buyer-payments") << PageKind::noTransition << true << QStringLiteral("BuyerPaymentsScreen") << QStringLiteral("");
        QTest::addRow("/admin/sales-tax/remove-sales-tax") << row++ << QStringLiteral("/admin/sales-tax/remove-sales-tax") << QStringLiteral("admin-sales-tax-remove") << PageKind::noTransition << true << QStringLiteral("RemoveSalesTaxScreen") << QStringLiteral("");
        QTest::addRow("/admin/sales-tax/view-nexus-threshold") << row++ << QStringLiteral("/admin/sales-tax/view-nexus-threshold") << QStringLiteral("admin-sales-tax-nexus") << PageKind::noTransition << true << QStringLiteral("ViewNexusThresholdScreen") << QStringLiteral("");
        QTest::addRow("/admin/convert-ach-to-bnpl") << row++ << QStringLiteral("/admin/convert-ach-to-bnpl") << QStringLiteral("admin-convert-ach-to-bnpl") << PageKind::noTransition << true << QStringLiteral("ConvertAchToBnplScreen") << QStringLiteral("");
        QTest::addRow("/admin/safe-imgix-image-kit") << row++ << QStringLiteral("/admin/safe-imgix-image-kit") << QStringLiteral("admin-safe-imgix-image-kit") << PageKind::noTransition << true << QStringLiteral("SafeImageKitScreen") << QStringLiteral("");
        QTest::addRow("/admin/video-library/manage") << row++ << QStringLiteral("/admin/video-library/manage") << QStringLiteral("admin-video-library-manage") << PageKind::noTransition << true << QStringLiteral("ManageVideoLibraryScreen") << QStringLiteral("");
        QTest::addRow("/admin/video-library/tags") << row++ << QStringLiteral("/admin/video-library/tags") << QStringLiteral("admin-video-library-tags") << PageKind::noTransition << true << QStringLiteral("VideoTagsScreen") << QStringLiteral("");
        QTest::addRow("/admin/chats") << row++ << QStringLiteral("/admin/chats") << QStringLiteral("admin-chats") << PageKind::noTransition << true << QStringLiteral("ChatsScreen") << QStringLiteral("");
        QTest::addRow("/admin/external-api-key-endpoint-permissions") << row++ << QStringLiteral("/admin/external-api-key-endpoint-permissions") << QStringLiteral("admin-external-api-keys") << PageKind::noTransition << true << QStringLiteral("ExternalApiKeysScreen") << QStringLiteral("");
        QTest::addRow("/admin/admin-video-tooltip-screens") << row++ << QStringLiteral("/admin/admin-video-tooltip-screens") << QStringLiteral("admin-video-tooltip-screens") << PageKind::noTransition << true << QStringLiteral("VideoTooltipScreensScreen") << QStringLiteral("");
        // The parameter stands in the middle of the path, with a literal segment after it. Only
        // that last segment tells this route from the mappings route in the next row, so matching
        // has to look past the parameter.
        QTest::addRow("/admin/admin-video-tooltip-screens/:screenId/hotspots") << row++ << QStringLiteral("/admin/admin-video-tooltip-screens/:screenId/hotspots") << QStringLiteral("admin-video-tooltip-hotspots") << PageKind::noTransition << true << QStringLiteral("VideoTooltipHotspotsScreen") << QStringLiteral("");
        QTest::addRow("/admin/admin-video-tooltip-screens/:screenId/mappings") << row++ << QStringLiteral("/admin/admin-video-tooltip-screens/:screenId/mappings") << QStringLiteral("admin-video-tooltip-mappings") << PageKind::noTransition << true << QStringLiteral("VideoTooltipMappingsScreen") << QStringLiteral("");
        QTest::addRow("/admin/shipment-approval") << row++ << QStringLiteral("/admin/shipment-approval") << QStringLiteral("admin-shipment-approval") << PageKind::noTransition << true << QStringLiteral("ShipmentApprovalScreen") << QStringLiteral("");
        QTest::addRow("/admin/order-checkout-configuration/checkout-config") << row++ << QStringLiteral("/admin/order-checkout-configuration/checkout-config") << QStringLiteral("admin-order-checkout-config-checkout") << PageKind::noTransition << true << QStringLiteral("CheckoutConfigScreen") << QStringLiteral("");
        QTest::addRow("/admin/order-checkout-configuration/tolerance-config") << row++ << QStringLiteral("/admin/order-checkout-configuration/tolerance-config") << QStringLiteral("admin-order-checkout-config-tolerance") << PageKind::noTransition << true << QStringLiteral("ToleranceConfigScreen") << QStringLiteral("");
        QTest::addRow("/admin/order-checkout-configuration/bundle-multiplier-config") << row++ << QStringLiteral("/admin/order-checkout-configuration/bundle-multiplier-config") << QStringLiteral("admin-order-checkout-config-bundle") << PageKind::noTransition << true << QStringLiteral("BundleMultiplierConfigScreen") << QStringLiteral("");
        QTest::addRow("/admin/update-security") << row++ << QStringLiteral("/admin/update-security") << QStringLiteral("admin-update-security") << PageKind::noTransition << true << QStringLiteral("UpdateSecurityScreen") << QStringLiteral("");
        QTest::addRow("/admin/tenants") << row++ << QStringLiteral("/admin/tenants") << QStringLiteral("admin-tenants") << PageKind::noTransition << true << QStringLiteral("TenantsScreen") << QStringLiteral("");
        QTest::addRow("/admin/download-page-logs") << row++ << QStringLiteral("/admin/download-page-logs") << QStringLiteral("admin-download-page-logs") << PageKind::noTransition << true << QStringLiteral("DownloadLogsScreen") << QStringLiteral("");
        QTest::addRow("/admin/user/pending-company-list") << row++ << QStringLiteral("/admin/user/pending-company-list") << QStringLiteral("admin-user-pending-companies") << PageKind::noTransition << true << QStringLiteral("CompaniesScreen") << QStringLiteral("");
        QTest::addRow("/admin/user/pre-approved-emails") << row++ << QStringLiteral("/admin/user/pre-approved-emails") << QStringLiteral("admin-user-pre-approved-emails") << PageKind::noTransition << true << QStringLiteral("PreApprovedEmailsScreen") << QStringLiteral("");
        QTest::addRow("/admin/user/email-verification-status") << row++ << QStringLiteral("/admin/user/email-verification-status") << QStringLiteral("admin-user-email-verification-status") << PageKind::noTransition << true << QStringLiteral("EmailVerificationStatusScreen") << QStringLiteral("");
        QTest::addRow("/admin/user/cohort-list") << row++ << QStringLiteral("/admin/user/cohort-list") << QStringLiteral("admin-user-cohorts") << PageKind::noTransition << true << QStringLiteral("CohortListScreen") << QStringLiteral("");
        // The last row has index 83, which makes 84 rows in all, the same total that tableShape
        // expects as 9 + 75.
        QTest::addRow("/admin/user/spread-users") << row++ << QStringLiteral("/admin/user/spread-users") << QStringLiteral("admin-user-spread-users") << PageKind::noTransition << true << QStringLiteral("SpreadUsersScreen") << QStringLiteral("");
    }
    // Compares one expected row with the route at the same index, field by field. Looking up by
    // index and not by name is what makes the order part of the test.
    void table()
    {
        QFETCH(int, index);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(PageKind, page);
        QFETCH(bool, inShell);
        QFETCH(QString, screen);
        QFETCH(QString, hoverVideoTarget);

        // Held by reference because the last check below compares addresses: the route that
        // matchLocation returns must be this very element of the list, not an equal one elsewhere.
        // It also proves that no earlier route catches the path first. Paths with a colon are left
        // out, since they are patterns and not locations.
        const QList<RouteDef>& routes = appRouteTable();
        // Stops the row before the subscript goes out of range when the table is shorter than
        // expected. Surplus routes at the end would go unseen here, as no row asks for them; the
        // size check in tableShape catches those.
        QVERIFY(index < routes.size());
        const RouteDef& route = routes[index];
        QCOMPARE(route.path, path);
        QCOMPARE(route.name, name);
        QCOMPARE(route.page, page);
        QCOMPARE(route.inShell, inShell);
        QCOMPARE(route.screen, screen);
        QCOMPARE(route.hoverVideoTarget, hoverVideoTarget);
        // A shown route has a title for its placeholder; a redirect-only one redirects.
        if (page == PageKind::none)
            QVERIFY(route.redirect != RouteRedirect::none);
        else
            QVERIFY(!route.title.isEmpty());
        // Every path of the table matches its own route.
        if (!path.contains(':'))
            QCOMPARE(matchLocation(path)->route, &route);
    }

    // Checks what single rows cannot show: the total size, unique names, the split between top
    // level and shell, and that exactly one route has an exit guard.
    void tableShape()
    {
        const QList<RouteDef>& routes = appRouteTable();
        // Written as a sum so that both parts stay visible: 9 top-level routes and 75 in the
        // shell, 84 together. A new shell route raises the 75 here and the name count further
        // down.
        QCOMPARE(routes.size(), 9 + 75);
        int topLevel = 0;
        QSet<QString> names;
        for (const RouteDef& r : routes) {
            if (!r.inShell)
                ++topLevel;
            // The root has an empty name and is skipped, so the set holds real names only and can
            // be measured against 83.
            if (!r.name.isEmpty()) {
                // Names serve as keys for findRouteByName, so two routes must not share one. The
                // check comes before the insert because a set would swallow the duplicate
                // silently, and the message names the offender.
                QVERIFY2(!names.contains(r.name), qPrintable(r.name));
                names.insert(r.name);
            }
        }
        // The count alone would allow a top-level route further down the list. The loop after it
        // ties the flag to the position: indexes 0 to 8 are outside the shell, and from 9 on they
        // are inside.
        QCOMPARE(topLevel, 9);
        // The top-level routes come first.
        for (int i = 0; i < routes.size(); ++i)
            QCOMPARE(routes[i].inShell, i >= 9);
        QCOMPARE(names.size(), 83); // "/" has no name
        QVERIFY(findRouteByName("order-management")->hasExitGuard);
        // The line above proves that order-management has the guard; this loop proves that no
        // other route does. Giving a second route an exit guard means widening the exception here.
        for (const RouteDef& r : routes) {
            if (r.name != QLatin1String("order-management"))
                QVERIFY2(!r.hasExitGuard, qPrintable(r.path));
        }
    }

    // What the route hands to its screen from a navigation's extra.
    void screenExtras_data()
    {
        // "location" is what the navigation asks for and "lands" is where it ends after redirects.
        // "extra" and "handed" are keys in the sense of extraNamed and kindName, and "none" in
        // "handed" means that the screen gets nothing.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("lands");
        QTest::addColumn<QString>("handed");

        QTest::addRow("onboarding details take a back navigation")
            << "/onboarding-details" << "back" << "/onboarding-details" << "back";
        // An unsuitable extra does not stop the navigation or redirect it. The page still opens
        // and the extra is merely withheld from the screen.
        QTest::addRow("onboarding details drop anything else")
            << "/onboarding-details" << "form" << "/onboarding-details" << "none";
        QTest::addRow("onboarding terms with form data") << "/onboarding-tnc" << "form" << "/onboarding-tnc" << "form";
        // The terms page cannot open without form data, so the request is redirected. This row and
        // the next differ only in the extra, which shows that the redirect happens for a missing
        // extra as well as for one of the wrong kind.
        QTest::addRow("onboarding terms without form data go to the details")
            << "/onboarding-tnc" << "" << "/onboarding-details" << "none";
        // The extra has to survive the redirect. The terms page has no use for a back navigation,
        // but the details page accepts one, so the filter must be that of the route finally
        // reached and not that of the route first asked for.
        QTest::addRow("onboarding terms with a back navigation: the details get it")
            << "/onboarding-tnc" << "back" << "/onboarding-details" << "back";
        QTest::addRow("onboarding thank-you takes nothing")
            << "/onboarding-thank-you" << "back" << "/onboarding-thank-you" << "none";
    }
    // Runs the whole resolution and then looks at the final match, so redirects and the filtering
    // of the extra are tested together. Only the kind is compared, as the test types carry no
    // data.
    void screenExtras()
    {
        QFETCH(QString, location);
        QFETCH(QString, extra);
        QFETCH(QString, lands);
        QFETCH(QString, handed);
        const Resolution r = resolveNavigation(location, extraNamed(extra), loggedOut());
        // Checked before the extra, so that a wrong landing page shows up as such and not as a
        // puzzling mismatch of kinds.
        QCOMPARE(r.match.location, lands);
        QCOMPARE(kindName(r.match.screenExtra().kind()), handed);
    }

    // The location is the same for each row, so only the extra varies. This page accepts two
    // kinds, unlike the onboarding pages above.
    void bomUploadExtras_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("handed");
        QTest::addRow("a picked file") << "file" << "file";
        QTest::addRow("a resume request") << "resume" << "resume";
        // Expects "none" and not "other": an unknown type must not reach the screen even under a
        // general label. The outcome is the same as for the next row, where no extra was given at
        // all.
        QTest::addRow("another type gives neither") << "other" << "none";
        QTest::addRow("no extra") << "" << "none";
    }
    // Uses the signed-in buyer, for whom /bom-upload resolves to itself and not to some other
    // page.
    void bomUploadExtras()
    {
        QFETCH(QString, extra);
        QFETCH(QString, handed);
        const Resolution r = resolveNavigation("/bom-upload", extraNamed(extra), loggedInBuyer());
        // Without this check the rows that expect "none" could pass on the wrong page, since a
        // redirect to a page that takes no extra would hand over nothing as well.
        QCOMPARE(r.match.name(), QStringLiteral("bom-upload"));
        QCOMPARE(kindName(r.match.screenExtra().kind()), handed);
        // The kind is only a label. Asking for the stored type makes sure that the object itself
        // came through the navigation and can be read back as a PickedFile.
        if (handed == QLatin1String("file"))
            QVERIFY(r.match.screenExtra().get<PickedFile>());
    }

    // Covers the values a screen gets from its route and not from an extra: a fixed title stored
    // in the table, and parameters read from the path.
    void screenArguments()
    {
        const RouteDef* cass = findRouteByName("admin-pay-cass-transaction-map");
        QCOMPARE(cass->screen, QStringLiteral("AdminPlaceholderScreen"));
        QCOMPARE(cass->screenTitleArgument, QStringLiteral("CASS Transaction Map"));

        // The segment in the place of :screenId becomes the value, so "scr-9" comes back under the
        // key "screenId". The key has no colon, neither in param() nor in parameterNames().
        const auto hotspots = matchLocation("/admin/admin-video-tooltip-screens/scr-9/hotspots");
        QCOMPARE(hotspots->name(), QStringLiteral("admin-video-tooltip-hotspots"));
        QCOMPARE(hotspots->param("screenId"), QStringLiteral("scr-9"));
        QCOMPARE(hotspots->route->parameterNames(), QStringList{"screenId"});
        // The two slashes leave an empty segment where the id belongs. It still counts as a
        // segment, so the route matches and the parameter is empty; dropping empty segments would
        // leave the path one short and the match would fail.
        const auto mappings = matchLocation("/admin/admin-video-tooltip-screens//mappings");
        QCOMPARE(mappings->name(), QStringLiteral("admin-video-tooltip-mappings"));
        // QString compares a null text and an empty one as equal, so this holds for either. A
        // caller therefore cannot tell an empty id from a parameter the route does not have by
        // comparing texts.
        QCOMPARE(mappings->param("screenId"), QString());
        // A route without the parameter gives the empty text.
        QCOMPARE(matchLocation("/home")->param("screenId"), QString());
    }

    // The builders are called here, while the rows are being filled, and each row holds the
    // finished path. The test slot has only texts left to compare.
    void builders_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // Trimming comes first and touches only the ends: "  PO 12 " becomes "PO 12", and the
        // inner space then turns into %20. In the other order the outer spaces would already be
        // %20 and could not be trimmed.
        QTest::addRow("order management: trimmed, then encoded")
            << AppRoutes::mailOrderManagement("  PO 12 ") << "/mail/order-management/PO%2012";
        QTest::addRow("preview order") << AppRoutes::mailPreviewOrder("PO-1") << "/mail/preview-order/PO-1";
        // Left bare, the # would start the fragment and cut the number down to "PO". As %23 it
        // stays part of the path.
        QTest::addRow("claim order: a # is encoded") << AppRoutes::mailClaimOrder(" PO#1") << "/mail/claim-order/PO%231";
        QTest::addRow("video library: trimmed") << AppRoutes::mailVideoLibrary(" v 1 ") << "/mail/video-library/v%201";
        // Unlike the mail builder in the row above, this one keeps the leading space, which
        // appears as %20.
        QTest::addRow("video detail: not trimmed") << AppRoutes::videoLibraryDetail(" v1") << "/video-library/%20v1";
        QTest::addRow("component encoding keeps its unreserved marks")
            << AppRoutes::mailPreviewOrder("a-b_c.d!e~f*g'h(i)") << "/mail/preview-order/a-b_c.d!e~f*g'h(i)";
        // The letter takes two bytes in UTF-8, C3 and 96, and each is escaped on its own. The
        // final 1 in "%C3%961" is the plain digit from the input and not part of the escape.
        QTest::addRow("non-ASCII as UTF-8") << AppRoutes::mailClaimOrder(QString::fromUtf8("Ö1"))
                                            << "/mail/claim-order/%C3%961";
        // The id "a/b?c" contains both the segment separator and the start of a query. Encoded as
        // %2F and %3F they lose that meaning, and /hotspots still follows the id as a segment of
        // its own.
        QTest::addRow("tooltip hotspots: a slash and a question mark stay in the segment")
            << AppRoutes::adminVideoTooltipHotspotsFor("a/b?c") << "/admin/admin-video-tooltip-screens/a%2Fb%3Fc/hotspots";
        QTest::addRow("tooltip mappings: not trimmed")
            << AppRoutes::adminVideoTooltipMappingsFor(" s1") << "/admin/admin-video-tooltip-screens/%20s1/mappings";
    }
    void builders()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // An id put into a path by a builder comes back whole from the route it names.
    void anIdStaysOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        // Becomes a%2Fb in the path. It survives only if the path is split into segments before
        // they are decoded; the other order would give one segment too many and no match.
        QTest::addRow("slash") << "a/b";
        QTest::addRow("question mark") << "a?b=1";
        QTest::addRow("hash") << "a#b";
        // This id contains a percent sign followed by digits, so it looks like an escape itself.
        // It is encoded to 100%2525 and decoded once to 100%25; a second decoding would shorten it
        // to "100%".
        QTest::addRow("percent") << "100%25";
        // Dots are not escaped, so the path really contains a ".." segment. The matcher must take
        // it as plain text, because resolving it as a step to the parent would remove the id and
        // the segment before it.
        QTest::addRow("dots") << "..";
        // Combines a letter of two UTF-8 bytes with a space, giving Z%C3%BCrich%207, so the bytes
        // must be put together again as UTF-8 when the segment is decoded.
        QTest::addRow("unicode") << QString::fromUtf8("Zürich 7");
    }
    // Sends the id out through a builder and back through the matcher. This ties the encoding on
    // one side to the decoding on the other, which builders() with its fixed texts does not do.
    void anIdStaysOneSegment()
    {
        QFETCH(QString, id);
        const auto hotspots = matchLocation(AppRoutes::adminVideoTooltipHotspotsFor(id));
        QVERIFY(hotspots);
        QCOMPARE(hotspots->name(), QStringLiteral("admin-video-tooltip-hotspots"));
        QCOMPARE(hotspots->param("screenId"), id);
        const auto mappings = matchLocation(AppRoutes::adminVideoTooltipMappingsFor(id));
        QCOMPARE(mappings->name(), QStringLiteral("admin-video-tooltip-mappings"));
        QCOMPARE(mappings->param("screenId"), id);
        // The match is the mail route itself although that route only redirects: matchLocation
        // finds the route for a path and leaves following redirects to resolveNavigation.
        const auto mail = matchLocation(AppRoutes::mailClaimOrder(id));
        QCOMPARE(mail->name(), QStringLiteral("mail-claim-order"));
        // The mail builder trims, so only the trimmed id can come back. The present ids have no
        // outer spaces, which makes this equal to the id itself; the call keeps the check right
        // for a row that has some.
        QCOMPARE(mail->param("poNumber"), id.trimmed());
    }

    void matching_data()
    {
        QTest::addColumn<QString>("location");
        // A separate sign for no route is needed because the root matches with an empty name, so
        // an empty text in this column already has a meaning.
        QTest::addColumn<QString>("name"); // "-" for no route
        QTest::addRow("query and fragment are not part of the path") << "/quote?draft=1#top" << "quote";
        // A slash at the end is forgiven, though in the middle of a path an empty segment counts,
        // as the "//mappings" case above shows.
        QTest::addRow("a trailing slash") << "/home/" << "home";
        QTest::addRow("the root") << "/" << "";
        QTest::addRow("an unknown path") << "/nowhere" << "-";
        // A route must account for the whole path. Matching by prefix would wrongly give home
        // here.
        QTest::addRow("a known path with one more segment") << "/home/extra" << "-";
        // AppRoutes::videoLibraryDetail builds paths of this form, yet the table has only
        // /video-library itself, so such a path finds no match.
        QTest::addRow("a video detail path has no route") << "/video-library/v1" << "-";
        QTest::addRow("no leading slash") << "home" << "-";
        QTest::addRow("paths are case-sensitive") << "/Home" << "-";
        // If the path were decoded before it is split, this would turn into
        // /buyer-settings/company and find a route. It is one segment, and no literal in the table
        // equals it.
        QTest::addRow("an encoded slash does not split a literal") << "/buyer-settings%2Fcompany" << "-";
    }
    void matching()
    {
        QFETCH(QString, location);
        QFETCH(QString, name);
        const auto match = matchLocation(location);
        // Folds both outcomes into one text, so a single comparison covers a wrong name, a missing
        // match and an unexpected one.
        QCOMPARE(match ? match->name() : QStringLiteral("-"), name);
        // The match keeps the location exactly as it was passed in. For "/quote?draft=1#top" the
        // query and fragment are still there, and "/home/" keeps its slash, although neither plays
        // a part in finding the route.
        if (match)
            QCOMPARE(match->location, location);
    }

    // Resolving never comes back empty-handed here: an unknown location still gives a match, but
    // one that reports an error and has a message in place of a route.
    void anUnknownLocationEndsOnTheErrorPage()
    {
        const Resolution r = resolveNavigation("/nowhere?x=1", {}, loggedInBuyer());
        QVERIFY(r.match.isError());
        // No redirect takes place, so the location stays what was asked for, query included.
        QCOMPARE(r.match.location, QStringLiteral("/nowhere?x=1"));
        // Looks only for the path inside the message, so the wording around it may change freely.
        // On failure the whole message is printed.
        QVERIFY2(r.match.error.contains(QLatin1String("/nowhere")), qPrintable(r.match.error));
        // The error page stands outside the shell, even for a signed-in user whose ordinary pages
        // are shown inside it.
        QVERIFY(!r.match.inShell());
    }

    // Each group that counts as header-only has a row, along with two paths that do not count.
    void headerOnlyRoutes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("headerOnly");
        QTest::addRow("the video library") << "/video-library" << true;
        // The rule for the video library holds for that exact path and must not spread to what
        // lies below it. A simple prefix test would get this row wrong.
        QTest::addRow("below the video library") << "/video-library/v1" << false;
        // Here it is a path below /buyer-settings that counts, and the next row does the same for
        // the seller's side.
        QTest::addRow("a buyer settings tab") << "/buyer-settings/user" << true;
        QTest::addRow("a seller settings tab") << "/seller-settings/company" << true;
        QTest::addRow("an ordinary page") << "/quote" << false;
    }
    // The function is given a bare path and needs no match or navigation first, so it also answers
    // for /video-library/v1, which has no route.
    void headerOnlyRoutes()
    {
        QFETCH(QString, path);
        QFETCH(bool, headerOnly);
        QCOMPARE(isHeaderOnlyRoute(path), headerOnly);
    }
};

// The class uses Q_OBJECT inside a source file and not a header, so the moc output must be
// included by hand, and after the class because it refers to the full definition. Without that
// include the meta-object code is missing at link time.
FERROLYN_TEST_GUILESS_MAIN(TestRouteTable)
#include "tst_route_table.moc"
