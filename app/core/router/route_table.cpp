/*
 * Holds the app's routes as one constant list and turns a location into the route that serves it.
 * The list is built on the first call of appRouteTable and shared from then on, so lookups and
 * matches can hand out plain pointers into it. matchLocation splits the path into encoded
 * segments, compares them with the patterns in list order, and returns a RouteMatch with the
 * decoded parameters. It neither follows redirects nor attaches an extra; the resolution loop does
 * both after a match. Lookups by name and by pattern compare whole strings and fill no parameters.
 */
#include "core/router/route_table.h"

#include "core/router/app_routes.h"

namespace ferrolyn {

namespace {

// Describes pages and redirects as plain data. Designated initializers must follow the order in
// which RouteDef declares its fields, so a new value goes in its place rather than at the end.
// Entries with PageKind::none have no screen, because their redirect sends every visit elsewhere;
// "/onboarding-tnc" has both, since its redirect lets a visit carrying form data through. Access
// is not recorded here: roleRedirect decides it from literal paths and prefixes such as "/admin"
// and "/seller-settings", so renaming a path or adding a page means checking those rules as well.
QList<RouteDef> buildTable()
{
    // Nine top-level routes, then the shell's 75 children; order is matching order.
    return {
        {.path = QStringLiteral("/"), .page = PageKind::none, .redirect = RouteRedirect::toBoot},
        {.path = QStringLiteral("/boot"), .name = QStringLiteral("boot"), .page = PageKind::standard, .screen = QStringLiteral("BootScreen"), .title = QStringLiteral("Starting")},
        {.path = QStringLiteral("/login"), .name = QStringLiteral("login"), .page = PageKind::standard, .screen = QStringLiteral("LoginScreen"), .title = QStringLiteral("Log In")},
        {.path = QStringLiteral("/forgot-password"), .name = QStringLiteral("forgot-password"), .page = PageKind::standard, .screen = QStringLiteral("ForgotPasswordScreen"), .title = QStringLiteral("Forgot Password")},
        {.path = QStringLiteral("/tnc"), .name = QStringLiteral("tnc"), .page = PageKind::standard, .screen = QStringLiteral("TncScreen"), .title = QStringLiteral("Terms and Conditions")},
        {.path = QStringLiteral("/change-password"), .name = QStringLiteral("change-password"), .page = PageKind::standard, .screen = QStringLiteral("ChangePasswordScreen"), .title = QStringLiteral("Change Password")},
        {.path = QStringLiteral("/onboarding-details"), .name = QStringLiteral("onboarding-details"), .page = PageKind::standard, .screen = QStringLiteral("OnboardingDetailsScreen"), .title = QStringLiteral("Company Details"), .acceptedExtras = {RouteExtraKind::onboardingBackNavigation}},
        {.path = QStringLiteral("/onboarding-tnc"), .name = QStringLiteral("onboarding-tnc"), .page = PageKind::standard, .screen = QStringLiteral("OnboardingTncScreen"), .title = QStringLiteral("Terms of Sign-Up"), .acceptedExtras = {RouteExtraKind::onboardingFormData}, .redirect = RouteRedirect::onboardingTnc},
        {.path = QStringLiteral("/onboarding-thank-you"), .name = QStringLiteral("onboarding-thank-you"), .page = PageKind::standard, .screen = QStringLiteral("OnboardingThankYouScreen"), .title = QStringLiteral("Thank You")},
        {.path = QStringLiteral("/home"), .name = QStringLiteral("home"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("InstantPriceSearchHomeScreen"), .title = QStringLiteral("Instant Price Search")},
        {.path = QStringLiteral("/quote"), .name = QStringLiteral("quote"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("QuotingScreen"), .title = QStringLiteral("Quoting")},
        {.path = QStringLiteral("/bom-upload"), .name = QStringLiteral("bom-upload"), .page = PageKind::standard, .inShell = true, .screen = QStringLiteral("BomPdfExtractorScreen"), .title = QStringLiteral("Bill of Materials"), .acceptedExtras = {RouteExtraKind::pickedBomFile, RouteExtraKind::bomResumeRequest}},
        {.path = QStringLiteral("/create-po"), .name = QStringLiteral("create-po"), .page = PageKind::standard, .inShell = true, .screen = QStringLiteral("PurchasingScreen"), .title = QStringLiteral("Purchasing")},
        {.path = QStringLiteral("/preview-order"), .name = QStringLiteral("preview-order"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SellerHomeScreen"), .title = QStringLiteral("Preview Orders"), .hoverVideoTarget = QStringLiteral("preview-order-page")},
        {.path = QStringLiteral("/claim-order"), .name = QStringLiteral("claim-order"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ClaimOrderScreen"), .title = QStringLiteral("Claim Orders"), .hoverVideoTarget = QStringLiteral("claim-order-page")},
        {.path = QStringLiteral("/delete-order"), .name = QStringLiteral("delete-order"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("DeleteOrderScreen"), .title = QStringLiteral("Deleted Orders")},
        {.path = QStringLiteral("/buyer-deleted-items"), .name = QStringLiteral("buyer-deleted-items"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("BuyerDeletedItemsScreen"), .title = QStringLiteral("Deleted Items")},
        {.path = QStringLiteral("/order-management"), .name = QStringLiteral("order-management"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("OrderManagementScreen"), .title = QStringLiteral("Order Management"), .hasExitGuard = true},
        {.path = QStringLiteral("/search-result"), .name = QStringLiteral("search-result"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SearchResultScreen"), .title = QStringLiteral("Search Results")},
        {.path = QStringLiteral("/video-library"), .name = QStringLiteral("video-library"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("VideoLibraryScreen"), .title = QStringLiteral("Video Library")},
        {.path = QStringLiteral("/mail/video-library/:videoId"), .name = QStringLiteral("mail-video-library"), .page = PageKind::none, .inShell = true, .redirect = RouteRedirect::mailVideoLibrary},
        {.path = QStringLiteral("/mail/order-management/:poNumber"), .name = QStringLiteral("mail-order-management"), .page = PageKind::none, .inShell = true, .redirect = RouteRedirect::mailOrderManagement},
        {.path = QStringLiteral("/mail/preview-order/:poNumber"), .name = QStringLiteral("mail-preview-order"), .page = PageKind::none, .inShell = true, .redirect = RouteRedirect::mailPreviewOrder},
        {.path = QStringLiteral("/mail/claim-order/:poNumber"), .name = QStringLiteral("mail-claim-order"), .page = PageKind::none, .inShell = true, .redirect = RouteRedirect::mailClaimOrder},
        {.path = QStringLiteral("/buyer-settings/company"), .name = QStringLiteral("buyer-settings-company"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CompanyTabScreen"), .title = QStringLiteral("Company Settings"), .hoverVideoTarget = QStringLiteral("settings-company")},
        {.path = QStringLiteral("/buyer-settings/user"), .name = QStringLiteral("buyer-settings-user"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("UserTabScreen"), .title = QStringLiteral("User Settings"), .hoverVideoTarget = QStringLiteral("settings-user")},
        {.path = QStringLiteral("/buyer-settings/shipments"), .name = QStringLiteral("buyer-settings-shipments"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ShipmentsTabScreen"), .title = QStringLiteral("Shipping Settings"), .hoverVideoTarget = QStringLiteral("settings-shipping")},
        {.path = QStringLiteral("/buyer-settings/resale-certs"), .name = QStringLiteral("buyer-settings-resale-certs"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ResaleCertsTabScreen"), .title = QStringLiteral("Resale Certificates"), .hoverVideoTarget = QStringLiteral("settings-resale-cert")},
        {.path = QStringLiteral("/buyer-settings/payments"), .name = QStringLiteral("buyer-settings-payments"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("PaymentsTabScreen"), .title = QStringLiteral("Payment Settings"), .hoverVideoTarget = QStringLiteral("settings-payment")},
        {.path = QStringLiteral("/buyer-settings/notifications"), .name = QStringLiteral("buyer-settings-notifications"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("NotificationsTabScreen"), .title = QStringLiteral("Notification Settings"), .hoverVideoTarget = QStringLiteral("settings-notification")},
        {.path = QStringLiteral("/seller-settings/company"), .name = QStringLiteral("seller-settings-company"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SellerCompanyTabScreen"), .title = QStringLiteral("Company Settings"), .hoverVideoTarget = QStringLiteral("seller-settings-company")},
        {.path = QStringLiteral("/seller-settings/user"), .name = QStringLiteral("seller-settings-user"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SellerUserTabScreen"), .title = QStringLiteral("User Settings"), .hoverVideoTarget = QStringLiteral("seller-settings-user")},
        {.path = QStringLiteral("/seller-settings/shipments"), .name = QStringLiteral("seller-settings-shipments"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SellerShipmentsTabScreen"), .title = QStringLiteral("Shipping Settings"), .hoverVideoTarget = QStringLiteral("seller-settings-shipping")},
        {.path = QStringLiteral("/seller-settings/payments"), .name = QStringLiteral("seller-settings-payments"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SellerPaymentsTabScreen"), .title = QStringLiteral("Payment Settings"), .hoverVideoTarget = QStringLiteral("seller-settings-payment")},
        {.path = QStringLiteral("/seller-settings/notifications"), .name = QStringLiteral("seller-settings-notifications"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SellerNotificationsTabScreen"), .title = QStringLiteral("Notification Settings"), .hoverVideoTarget = QStringLiteral("seller-settings-notification")},
        {.path = QStringLiteral("/admin/user/create"), .name = QStringLiteral("admin-user-create"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CreateUserScreen"), .title = QStringLiteral("Create User")},
        {.path = QStringLiteral("/admin/user/list"), .name = QStringLiteral("admin-user-list"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ListUsersScreen"), .title = QStringLiteral("Users")},
        {.path = QStringLiteral("/admin/user/pending"), .name = QStringLiteral("admin-user-pending"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("PendingUsersScreen"), .title = QStringLiteral("Pending Users")},
        {.path = QStringLiteral("/admin/user/impersonate"), .name = QStringLiteral("admin-user-impersonate"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ImpersonateScreen"), .title = QStringLiteral("Impersonate")},
        {.path = QStringLiteral("/admin/cancel-order"), .name = QStringLiteral("admin-cancel-order"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CancelOrderScreen"), .title = QStringLiteral("Cancel Order")},
        {.path = QStringLiteral("/admin/holiday-list"), .name = QStringLiteral("admin-holiday-list"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("HolidayListScreen"), .title = QStringLiteral("Holiday List")},
        {.path = QStringLiteral("/admin/product-listing"), .name = QStringLiteral("admin-product-listing"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ProductListingScreen"), .title = QStringLiteral("Product Listing")},
        {.path = QStringLiteral("/admin/bnpl/bnpl-approve-reject"), .name = QStringLiteral("admin-bnpl-approve"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ApproveScreen"), .title = QStringLiteral("BNPL Approve or Reject")},
        {.path = QStringLiteral("/admin/bnpl/bnpl-limit-increase"), .name = QStringLiteral("admin-bnpl-limit-increase"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("LimitIncreaseScreen"), .title = QStringLiteral("BNPL Limit Increase")},
        {.path = QStringLiteral("/admin/bnpl/close-order-and-replenish"), .name = QStringLiteral("admin-bnpl-close-order-and-replenish"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CloseOrderAndReplenishScreen"), .title = QStringLiteral("Close Order and Replenish")},
        {.path = QStringLiteral("/admin/resale-certificate/approve-reject"), .name = QStringLiteral("admin-resale-certificate-approve-reject"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ResaleCertificateScreen"), .title = QStringLiteral("Resale Certificate Approval")},
        {.path = QStringLiteral("/admin/products"), .name = QStringLiteral("admin-products"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ReferenceDataUploadScreen"), .title = QStringLiteral("Reference Data Upload")},
        {.path = QStringLiteral("/admin/revert-reference-data"), .name = QStringLiteral("admin-revert-reference-data"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("RevertReferenceDataScreen"), .title = QStringLiteral("Revert Reference Data")},
        {.path = QStringLiteral("/admin/ach-credit/orders"), .name = QStringLiteral("admin-ach-credit-orders"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("AchCreditOrderScreen"), .title = QStringLiteral("ACH Credit Orders")},
        {.path = QStringLiteral("/admin/ach-credit/close-order"), .name = QStringLiteral("admin-ach-credit-close-order"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CloseOrderScreen"), .title = QStringLiteral("Close ACH Credit Order")},
        {.path = QStringLiteral("/admin/send-invoice-email"), .name = QStringLiteral("admin-send-invoice-email"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SendInvoiceEmailScreen"), .title = QStringLiteral("Send Invoice E-mail")},
        {.path = QStringLiteral("/admin/generate-email"), .name = QStringLiteral("admin-generate-email"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("GenerateEmailScreen"), .title = QStringLiteral("Generate E-mail")},
        {.path = QStringLiteral("/admin/broadcast-notifications"), .name = QStringLiteral("admin-broadcast-notifications"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("BroadcastNotificationsScreen"), .title = QStringLiteral("Broadcast Notifications")},
        {.path = QStringLiteral("/admin/deposit/global-setting"), .name = QStringLiteral("admin-deposit-global"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("GlobalDepositScreen"), .title = QStringLiteral("Global Deposit")},
        {.path = QStringLiteral("/admin/deposit/custom-setting"), .name = QStringLiteral("admin-deposit-custom"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CustomDepositScreen"), .title = QStringLiteral("Custom Deposit")},
        {.path = QStringLiteral("/admin/setting/order-cancellation"), .name = QStringLiteral("admin-setting-order-cancellation"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("OrderCancellationScreen"), .title = QStringLiteral("Order Cancellation")},
        {.path = QStringLiteral("/admin/email-template"), .name = QStringLiteral("admin-email-template"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("EmailTemplateScreen"), .title = QStringLiteral("E-mail Templates")},
        {.path = QStringLiteral("/admin/pay/make-a-payment"), .name = QStringLiteral("admin-pay-make-a-payment"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("MakeAPaymentScreen"), .title = QStringLiteral("Make a Payment")},
        {.path = QStringLiteral("/admin/pay/cass-transaction-map"), .name = QStringLiteral("admin-pay-cass-transaction-map"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("AdminPlaceholderScreen"), .title = QStringLiteral("CASS Transaction Map"), .screenTitleArgument = QStringLiteral("CASS Transaction Map")},
        {.path = QStringLiteral("/admin/pay/cass-make-a-payment-status"), .name = QStringLiteral("admin-pay-cass-status"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CassPaymentStatusScreen"), .title = QStringLiteral("CASS Payment Status")},
        {.path = QStringLiteral("/admin/pay/buyer-payments"), .name = QStringLiteral("admin-pay-buyer-payments"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("BuyerPaymentsScreen"), .title = QStringLiteral("Buyer Payments")},
        {.path = QStringLiteral("/admin/sales-tax/remove-sales-tax"), .name = QStringLiteral("admin-sales-tax-remove"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("RemoveSalesTaxScreen"), .title = QStringLiteral("Remove Sales Tax")},
        {.path = QStringLiteral("/admin/sales-tax/view-nexus-threshold"), .name = QStringLiteral("admin-sales-tax-nexus"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ViewNexusThresholdScreen"), .title = QStringLiteral("Nexus Thresholds")},
        {.path = QStringLiteral("/admin/convert-ach-to-bnpl"), .name = QStringLiteral("admin-convert-ach-to-bnpl"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ConvertAchToBnplScreen"), .title = QStringLiteral("Convert ACH to BNPL")},
        {.path = QStringLiteral("/admin/safe-imgix-image-kit"), .name = QStringLiteral("admin-safe-imgix-image-kit"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SafeImageKitScreen"), .title = QStringLiteral("Safe Image Kit")},
        {.path = QStringLiteral("/admin/video-library/manage"), .name = QStringLiteral("admin-video-library-manage"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ManageVideoLibraryScreen"), .title = QStringLiteral("Manage Video Library")},
        {.path = QStringLiteral("/admin/video-library/tags"), .name = QStringLiteral("admin-video-library-tags"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("VideoTagsScreen"), .title = QStringLiteral("Video Tags")},
        {.path = QStringLiteral("/admin/chats"), .name = QStringLiteral("admin-chats"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ChatsScreen"), .title = QStringLiteral("Chats")},
        {.path = QStringLiteral("/admin/external-api-key-endpoint-permissions"), .name = QStringLiteral("admin-external-api-keys"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ExternalApiKeysScreen"), .title = QStringLiteral("External API Keys")},
        {.path = QStringLiteral("/admin/admin-video-tooltip-screens"), .name = QStringLiteral("admin-video-tooltip-screens"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("VideoTooltipScreensScreen"), .title = QStringLiteral("Video Tooltip Screens")},
        {.path = QStringLiteral("/admin/admin-video-tooltip-screens/:screenId/hotspots"), .name = QStringLiteral("admin-video-tooltip-hotspots"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("VideoTooltipHotspotsScreen"), .title = QStringLiteral("Video Tooltip Hotspots")},
        {.path = QStringLiteral("/admin/admin-video-tooltip-screens/:screenId/mappings"), .name = QStringLiteral("admin-video-tooltip-mappings"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("VideoTooltipMappingsScreen"), .title = QStringLiteral("Video Tooltip Mappings")},
        {.path = QStringLiteral("/admin/shipment-approval"), .name = QStringLiteral("admin-shipment-approval"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ShipmentApprovalScreen"), .title = QStringLiteral("Shipment Approval")},
        {.path = QStringLiteral("/admin/order-checkout-configuration/checkout-config"), .name = QStringLiteral("admin-order-checkout-config-checkout"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CheckoutConfigScreen"), .title = QStringLiteral("Checkout Configuration")},
        {.path = QStringLiteral("/admin/order-checkout-configuration/tolerance-config"), .name = QStringLiteral("admin-order-checkout-config-tolerance"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("ToleranceConfigScreen"), .title = QStringLiteral("Tolerance Configuration")},
        {.path = QStringLiteral("/admin/order-checkout-configuration/bundle-multiplier-config"), .name = QStringLiteral("admin-order-checkout-config-bundle"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("BundleMultiplierConfigScreen"), .title = QStringLiteral("Bundle Multiplier Configuration")},
        {.path = QStringLiteral("/admin/update-security"), .name = QStringLiteral("admin-update-security"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("UpdateSecurityScreen"), .title = QStringLiteral("Update Security")},
        {.path = QStringLiteral("/admin/tenants"), .name = QStringLiteral("admin-tenants"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("TenantsScreen"), .title = QStringLiteral("Tenants")},
        {.path = QStringLiteral("/admin/download-page-logs"), .name = QStringLiteral("admin-download-page-logs"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("DownloadLogsScreen"), .title = QStringLiteral("Download Logs")},
        {.path = QStringLiteral("/admin/user/pending-company-list"), .name = QStringLiteral("admin-user-pending-companies"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CompaniesScreen"), .title = QStringLiteral("Pending Companies")},
        {.path = QStringLiteral("/admin/user/pre-approved-emails"), .name = QStringLiteral("admin-user-pre-approved-emails"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("PreApprovedEmailsScreen"), .title = QStringLiteral("Pre-Approved E-mails")},
        {.path = QStringLiteral("/admin/user/email-verification-status"), .name = QStringLiteral("admin-user-email-verification-status"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("EmailVerificationStatusScreen"), .title = QStringLiteral("E-mail Verification Status")},
        {.path = QStringLiteral("/admin/user/cohort-list"), .name = QStringLiteral("admin-user-cohorts"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("CohortListScreen"), .title = QStringLiteral("Cohorts")},
        {.path = QStringLiteral("/admin/user/spread-users"), .name = QStringLiteral("admin-user-spread-users"), .page = PageKind::noTransition, .inShell = true, .screen = QStringLiteral("SpreadUsersScreen"), .title = QStringLiteral("Spread Users")},
    };
}

// Splits a path into its raw (still encoded) segments; the leading "/" gives no segment.
QStringList rawSegments(const QString& path)
{
    // Splitting keeps empty parts, and the matching depends on it: "/home" gives "" and "home",
    // while "/home/" gives "", "home" and "". Splitting before any decoding keeps an encoded slash
    // inside its segment, so "/mail/claim-order/A%2F7" still has three segments once the leading
    // one is dropped.
    QStringList segments = path.split(QLatin1Char('/'));
    // Only the one empty part before the leading slash goes. "/" splits into two empty parts and
    // keeps one, so the root pattern is a list with a single empty segment and matches "/" like
    // any other route. An empty string ends up as an empty list, which has the length of no
    // pattern in the table.
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    return segments;
}

// Compares a pattern with a path segment by segment. Both lists must come from rawSegments, so
// that the leading slash is treated alike. An empty optional means no match, while an empty hash
// means a match on a pattern without parameters, so callers test the optional and not the hash:
// "/home" against "/home" gives an empty hash.
std::optional<QHash<QString, QString>> matchSegments(const QStringList& pattern, const QStringList& raw)
{
    // A parameter stands for exactly one segment, so a difference in length settles the answer.
    // The test also keeps raw[i] in range below. "/mail/claim-order" has two segments and does not
    // fit the three of "/mail/claim-order/:poNumber".
    if (pattern.size() != raw.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString& expected = pattern[i];
        if (expected.startsWith(QLatin1Char(':'))) {
            // The key is the name without its colon, and readers must ask for it with the same
            // spelling: the mail redirects read "poNumber" and "videoId". Only here is a segment
            // decoded, and it may be empty. A name used twice in one pattern would keep the last
            // value, because insert replaces an existing entry.
            params.insert(expected.mid(1), decodePathSegment(raw[i]));
        } else if (raw[i] != expected) {
            // Literal segments are compared undecoded and with case, so "/Home" does not reach
            // "/home". Parameters gathered so far are dropped with the local hash.
            return std::nullopt;
        }
    }
    return params;
}

} // namespace

// Lists the names in path order, without their colons. It reads the pattern, not a visited
// location, so the result is the same for every visit:
// "/admin/admin-video-tooltip-screens/:screenId/hotspots" gives "screenId", and "/home" gives an
// empty list. The colon test has to agree with the one in matchSegments, or the names would differ
// from the keys of a match.
QStringList RouteDef::parameterNames() const
{
    QStringList names;
    for (const QString& segment : rawSegments(path)) {
        if (segment.startsWith(QLatin1Char(':')))
            names.append(segment.mid(1));
    }
    return names;
}

const QList<RouteDef>& appRouteTable()
{
    // A local static is initialised once even when threads make the first call together, and its
    // address stays the same afterwards. RouteMatch::route and the results of the find functions
    // point at its elements, so the table must stay const and unchanged: a list rebuilt or grown
    // at run time could leave those pointers dangling.
    static const QList<RouteDef> table = buildTable();
    return table;
}

// Finds the first entry with exactly this name, or gives nullptr. The pointer refers to the shared
// table and must not be deleted. Names are compared with case and need not mirror the path:
// "admin-user-cohorts" belongs to "/admin/user/cohort-list". The scan stops at the first hit, so a
// duplicate name would hide the later entry.
const RouteDef* findRouteByName(const QString& name)
{
    // The "/" entry sets no name. Without this guard an empty name would compare equal to that
    // entry's empty one and return the root redirect as if it had been asked for.
    if (name.isEmpty())
        return nullptr;
    // Iterating by reference matters: &route must be the address of the table's element, while a
    // copy would die at the end of its turn.
    for (const RouteDef& route : appRouteTable()) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

// Takes a pattern as written in the table, not a location somebody visits.
// "/mail/claim-order/:poNumber" finds its entry, but "/mail/claim-order/A7" gives nullptr, and so
// does "/home/" with its extra slash. For a real location use matchLocation, which fills
// parameters and tolerates one trailing slash.
const RouteDef* findRouteByPath(const QString& pattern)
{
    for (const RouteDef& route : appRouteTable()) {
        if (route.path == pattern)
            return &route;
    }
    return nullptr;
}

// Hands the screen only an extra of a kind its route lists. The extra travels unchanged through
// redirects, so it can arrive at a page it was not meant for: a picked BOM file gets through on
// "/bom-upload", but the same value on "/home" is replaced with an empty RouteExtra. The match
// keeps the original in its own field, so code reading that field directly skips this filter.
RouteExtra RouteMatch::screenExtra() const
{
    // The null test covers a match without a route. No entry of the table lists
    // RouteExtraKind::other, so a value whose type has no RouteExtraKindOf specialisation does not
    // get through either.
    if (route && route->acceptedExtras.contains(extra.kind()))
        return extra;
    // The empty value has kind none, so a screen sees a refused extra and an absent one alike.
    return {};
}

// Finds the route for a location by trying each spelling of its path against the table. The match
// records the location, its path, the entry and the decoded parameters, while its extra is left
// for the caller to set. No permission is checked and no redirect is run, so an admin page matches
// for anybody; resolveNavigation applies the top-level redirect before calling this. An empty
// optional means that no route fits, which resolveNavigation turns into the error page.
std::optional<RouteMatch> matchLocation(const QString& location)
{
    const QString path = locationPath(location);
    // Relative and empty paths stop here. rawSegments drops the leading empty part only if there
    // is one, so without this test "home" would give the same single segment as "/home" and match
    // it.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;

    // "/home/" is "/home"; a trailing empty segment may still fill a last parameter
    // ("/mail/claim-order/" opens the page without a record).
    QList<QStringList> candidates{rawSegments(path)};
    // The variant without the slash is added second, so the parameter reading wins if both could
    // match: with "/orders" and "/orders/:id" in a table, "/orders/" would open the second with an
    // empty id. A single slash is removed, so "/home//" still has two segments and matches
    // nothing. The size test leaves "/" alone, which would otherwise yield a candidate with no
    // segments.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        candidates.append(rawSegments(path.chopped(1)));

    // The candidate loop is the outer one: the whole table is tried with the path as given before
    // the shortened spelling gets a turn. For "/home/" the segments "home" and "" match no entry,
    // then "home" alone finds the route.
    for (const QStringList& raw : candidates) {
        // The first fitting entry wins. No two patterns in the table fit the same path, but a new
        // pattern with a parameter belongs after a literal one of equal length that it could also
        // match; placed earlier, it would take over that page.
        for (const RouteDef& route : appRouteTable()) {
            if (auto params = matchSegments(rawSegments(route.path), raw)) {
                RouteMatch match;
                // Points into the shared table and not into this match, so copies of the match can
                // use it too.
                match.route = &route;
                match.location = location;
                // Kept as it came, not rewritten to the pattern: for "/home/" the path retains its
                // slash while route->path is "/home". To tell which page was matched, compare the
                // route and not this string.
                match.path = path;
                match.params = std::move(*params);
                return match;
            }
        }
    }
    // Reached by a path that begins with a slash but fits no entry in either spelling, for
    // instance "/mail/claim-order" without a record segment.
    return std::nullopt;
}

} // namespace ferrolyn
