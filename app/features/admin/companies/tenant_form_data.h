#pragma once

// The values of the Add Tenant form, their checks, and the provisioning
// request they become.

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ferrolyn {

inline constexpr char kTenantSlugPattern[] = "^[a-z][a-z0-9-]*[a-z0-9]$";

// An insertion-ordered text map (later writes of a key keep its place).
class OrderedTextMap {
public:
    void set(const QString& key, const QString& value);
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }
    bool isEmpty() const { return m_entries.empty(); }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    const std::vector<std::pair<QString, QString>>& entries() const { return m_entries; }
    QStringList keys() const;
    bool operator==(const OrderedTextMap&) const = default;

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

struct TenantBrandingFiles {
    std::optional<QString> pdfLogoSvg, emailLogo, widgetLogo, widgetIcon, adminLogo, footerLogo, taxCertPdf,
        taxCertFileName, buyerTncPdf, buyerTncHtml, sellerTncPdf, sellerTncHtml;
    bool operator==(const TenantBrandingFiles&) const = default;
    Json toJson(const std::optional<QString>& keyImagePngBase64) const;
};

struct TenantBranding {
    QString networkCompany;
    QString supportEmail;
    std::optional<QString> footerAddress;
    TenantBrandingFiles files;
    bool operator==(const TenantBranding&) const = default;
    Json toJson(const std::optional<QString>& keyImagePngBase64) const;
};

struct TenantAdminUser {
    QString email, firstName, lastName, password, role;
    // The password takes no part.
    bool operator==(const TenantAdminUser& o) const
    {
        return email == o.email && firstName == o.firstName && lastName == o.lastName && role == o.role;
    }
    Json toJson() const;
};

struct TenantSpreadDefaults {
    std::optional<double> discountPercentage;
    std::optional<bool> isDiscount; // true or absent
    std::optional<double> sellerSpreadRate;
    bool isEmpty() const { return !discountPercentage && !isDiscount && !sellerSpreadRate; }
    bool operator==(const TenantSpreadDefaults&) const = default;
    Json toJson() const;
};

struct TenantProvisionRequest {
    QString slug;
    QString name;
    QString securitySecretKey;
    TenantBranding branding;
    Json appConfig = Json::object();
    OrderedTextMap appSettings;
    QStringList adminEmails;
    QString emailEventRecipient;
    TenantAdminUser adminUser;
    QStringList checkoutStates;
    QString termsConditionsVersion;
    TenantSpreadDefaults spreadDefaults;
    bool operator==(const TenantProvisionRequest&) const = default;

    // The POST "/admin/tenants" body (secrets still in clear; the service seals them).
    Json toJson(const std::optional<QString>& keyImagePngBase64) const;
    // The slug as the backend keys it: trimmed and lower-cased.
    QString normalisedSlug() const { return slug.trimmed().toLower(); }
};

struct TenantFormData {
    QString slug, name, appEnv, cassClientKey, cassSaveMasterUrl, tvBuyer, tvSeller, networkCompany, supportEmail,
        footerAddress;
    std::optional<QByteArray> pdfLogoSvg, emailLogo, widgetLogo, adminLogo, footerLogo, taxCertPdf;
    QString taxCertFileName;
    std::optional<QByteArray> buyerTncPdf, buyerTncHtml, sellerTncPdf, sellerTncHtml;
    QString tncVersion, adminUserEmail, adminUserPassword, adminUserFirstName, adminUserLastName;
    QString adminUserRole = QStringLiteral("admin");
    QString securitySecretKey, adminEmails, emailEventRecipient, checkoutStates, applinksDomain, downloadsLink,
        appUnsubscribeLink, paymentMethod, paymentInstructionsSellerName, remitTo, fourDigitAfterPriceDecimal,
        bnplPreApprovedCreditAmount, extraAppSettings, spreadDiscountPercentage, spreadSellerSpreadRate;
    bool spreadIsDiscount = false;

    // Field key -> message, in the order of the checks; empty when valid.
    OrderedTextMap validate() const;
    TenantProvisionRequest toRequest() const;

    static OrderedTextMap parseExtraSettings(const QString& text);
    static bool isValidEmail(const QString& text);
    static QStringList csv(const QString& text);
    static std::optional<QString> encode(const std::optional<QByteArray>& bytes);
};

// The eight app-link settings derived from the two domains.
OrderedTextMap buildTenantAppLinks(const QString& environment, const QString& applinksDomain,
                                   const QString& downloadsLink, const QString& slug);
// Trimmed, every trailing "/" removed.
QString normaliseLinkDomain(const QString& text);

} // namespace ferrolyn
