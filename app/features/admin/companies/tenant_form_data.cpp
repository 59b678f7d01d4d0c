#include "features/admin/companies/tenant_form_data.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace ferrolyn {

namespace tenant_form_detail {

// A decimal floating-point literal: optional sign, fraction and exponent.
std::optional<double> tenantNumber(const QString& text)
{
    static const QRegularExpression literal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!literal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

const QStringList& clonedKeys()
{
    static const QStringList keys{
        QStringLiteral("UNREAD_CHAT_MESSAGES_REMINDER_HOURS"), QStringLiteral("BNPL_INVOICE_DATE_OFFSET_DAYS"),
        QStringLiteral("W9_FILE_NAME"), QStringLiteral("ACCOUNT_NUMBER"), QStringLiteral("ROUTING_NUMBER"),
        QStringLiteral("ACCOUNT_NAME"), QStringLiteral("BANK_NAME"), QStringLiteral("BANK_ADDRESS"),
        QStringLiteral("SELLER_AVAIL_IN_MINUTES"), QStringLiteral("BOM_MAPPING_WEIGHT_THRESHOLD"),
        QStringLiteral("BOM_MAPPING_LENGTH_THRESHOLD"), QStringLiteral("SECURITY_SECRET_KEY")};
    return keys;
}

// The settings written from a field of their own.
const QStringList& ownFieldKeys()
{
    static const QStringList keys{
        QStringLiteral("APP_LOGIN_LINK"), QStringLiteral("APP_CREATE_PO_LINK"), QStringLiteral("APP_PO_NUMBER_LINK"),
        QStringLiteral("APP_ORDER_MANAGEMENT_LINK"), QStringLiteral("APP_PREVIEW_ORDER_LINK"),
        QStringLiteral("APP_CLAIM_ORDER_LINK"), QStringLiteral("APP_SELLER_SHIPMENT_SETTINGS_LINK"),
        QStringLiteral("APP_LINK"), QStringLiteral("APP_UNSUBSCRIBE_LINK"), QStringLiteral("PAYMENT_METHOD"),
        QStringLiteral("PAYMENT_INSTRUCTIONS_SELLER_NAME"), QStringLiteral("REMIT_TO"),
        QStringLiteral("FOUR_DIGIT_AFTER_PRICE_DECIMAL"), QStringLiteral("BNPL_PRE_APPROVED_CREDIT_AMOUNT")};
    return keys;
}

void putIfText(Json& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object[key] = *value;
}

void checkLink(OrderedTextMap& out, const char* key, const QString& label, const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty()) {
        out.set(QLatin1String(key), label + QStringLiteral(" is required"));
        return;
    }
    if (!text.startsWith(QLatin1String("https://")) && !text.startsWith(QLatin1String("http://"))) {
        out.set(QLatin1String(key), QStringLiteral("Must start with https://"));
        return;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        out.set(QLatin1String(key), QStringLiteral("Not a valid URL"));
}

} // namespace tenant_form_detail

using namespace tenant_form_detail;

void OrderedTextMap::set(const QString& key, const QString& value)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.emplace_back(key, value);
}

std::optional<QString> OrderedTextMap::value(const QString& key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return std::nullopt;
}

QStringList OrderedTextMap::keys() const
{
    QStringList out;
    for (const auto& entry : m_entries)
        out << entry.first;
    return out;
}

Json TenantBrandingFiles::toJson(const std::optional<QString>& keyImagePngBase64) const
{
    Json out = Json::object();
    putIfText(out, "pdf_logo_svg_base64", pdfLogoSvg);
    putIfText(out, "email_logo_base64", emailLogo);
    putIfText(out, "widget_logo_base64", widgetLogo);
    putIfText(out, "widget_icon_base64", widgetIcon);
    putIfText(out, "space_5_png_base64", keyImagePngBase64);
    putIfText(out, "admin_logo_base64", adminLogo);
    putIfText(out, "footer_logo_base64", footerLogo);
    putIfText(out, "tax_cert_pdf_base64", taxCertPdf);
    putIfText(out, "tax_cert_file_name", taxCertFileName);
    putIfText(out, "buyer_tnc_pdf_base64", buyerTncPdf);
    putIfText(out, "buyer_tnc_html_base64", buyerTncHtml);
    putIfText(out, "seller_tnc_pdf_base64", sellerTncPdf);
    putIfText(out, "seller_tnc_html_base64", sellerTncHtml);
    return out;
}

Json TenantBranding::toJson(const std::optional<QString>& keyImagePngBase64) const
{
    Json out{{"network_company", networkCompany}, {"support_email", supportEmail}};
    if (footerAddress && !footerAddress->trimmed().isEmpty())
        out["footer_address"] = *footerAddress;
    out["files"] = files.toJson(keyImagePngBase64);
    return out;
}

Json TenantAdminUser::toJson() const
{
    return Json{{"email", email}, {"first_name", firstName}, {"last_name", lastName}, {"password", password}, {"role", role}};
}

Json TenantSpreadDefaults::toJson() const
{
    Json out = Json::object();
    if (discountPercentage)
        out["discount_percentage"] = *discountPercentage;
    if (isDiscount)
        out["is_discount"] = true;
    if (sellerSpreadRate)
        out["seller_spread_rate"] = *sellerSpreadRate;
    return out;
}

Json TenantProvisionRequest::toJson(const std::optional<QString>& keyImagePngBase64) const
{
    Json out{{"slug", normalisedSlug()}, {"name", name}, {"security_secret_key", securitySecretKey}};
    out["branding"] = branding.toJson(keyImagePngBase64);
    out["app_config"] = appConfig;
    Json settings = Json::object();
    for (const auto& [key, value] : appSettings.entries())
        settings[key.toStdString()] = value;
    out["app_settings"] = settings;
    Json emails = Json::array();
    for (const QString& e : adminEmails)
        emails.push_back(e);
    out["admin_emails"] = emails;
    out["email_event_recipient"] = emailEventRecipient;
    out["admin_user"] = adminUser.toJson();
    if (!checkoutStates.isEmpty()) {
        Json states = Json::array();
        for (const QString& s : checkoutStates)
            states.push_back(s);
        out["checkout_states"] = states;
    }
    if (!termsConditionsVersion.trimmed().isEmpty())
        out["terms_conditions_version"] = termsConditionsVersion.trimmed();
    if (!spreadDefaults.isEmpty())
        out["spread_defaults"] = spreadDefaults.toJson();
    return out;
}

bool TenantFormData::isValidEmail(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

QStringList TenantFormData::csv(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

std::optional<QString> TenantFormData::encode(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return QString::fromLatin1(bytes->toBase64());
}

OrderedTextMap TenantFormData::parseExtraSettings(const QString& text)
{
    OrderedTextMap out;
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!key.isEmpty())
            out.set(key, line.mid(eq + 1).trimmed());
    }
    return out;
}

OrderedTextMap TenantFormData::validate() const
{
    OrderedTextMap out;
    const auto required = [&out](const char* key, const QString& value, const QString& message) {
        if (value.trimmed().isEmpty()) {
            out.set(QLatin1String(key), message);
            return false;
        }
        return true;
    };
    const auto requiredEmail = [&](const char* key, const QString& value, const QString& message) {
        if (required(key, value, message) && !isValidEmail(value))
            out.set(QLatin1String(key), QStringLiteral("Not a valid email address"));
    };

    const QString s = slug.trimmed().toLower();
    static const QRegularExpression slugPattern(QString::fromLatin1(kTenantSlugPattern));
    if (s.isEmpty())
        out.set(QStringLiteral("slug"), QStringLiteral("Slug is required"));
    else if (s.size() > 63)
        out.set(QStringLiteral("slug"), QStringLiteral("Slug must be 63 characters or fewer"));
    else if (!slugPattern.match(s).hasMatch())
        out.set(QStringLiteral("slug"), QStringLiteral("Must be lowercase kebab-case (e.g. 'contoso-supply')"));
    else if (s == QLatin1String("mardex") || s == QLatin1String("template"))
        out.set(QStringLiteral("slug"), QLatin1Char('\'') + s + QStringLiteral("' is reserved"));

    if (required("name", name, QStringLiteral("Display name is required")) && name.trimmed().size() > 255)
        out.set(QStringLiteral("name"), QStringLiteral("Display name must be 255 characters or fewer"));
    required("networkCompany", networkCompany, QStringLiteral("Network company is required"));
    requiredEmail("supportEmail", supportEmail, QStringLiteral("Support email is required"));

    const std::pair<const char*, const std::optional<QByteArray>*> images[] = {
        {"pdfLogoSvg", &pdfLogoSvg}, {"emailLogo", &emailLogo}, {"adminLogo", &adminLogo}, {"widgetLogo", &widgetLogo}};
    for (const auto& [key, file] : images) {
        if (!*file)
            out.set(QLatin1String(key), QStringLiteral("Required"));
    }
    const std::pair<const char*, const std::optional<QByteArray>*> terms[] = {{"buyerTncPdf", &buyerTncPdf},
                                                                              {"buyerTncHtml", &buyerTncHtml},
                                                                              {"sellerTncPdf", &sellerTncPdf},
                                                                              {"sellerTncHtml", &sellerTncHtml}};
    for (const auto& [key, file] : terms) {
        if (!*file)
            out.set(QLatin1String(key), QStringLiteral("Required — signup needs T&C"));
    }
    if (taxCertPdf && taxCertFileName.trimmed().isEmpty())
        out.set(QStringLiteral("taxCertFileName"), QStringLiteral("Required when a certificate is uploaded"));

    requiredEmail("adminUserEmail", adminUserEmail, QStringLiteral("Required"));
    required("adminUserFirstName", adminUserFirstName, QStringLiteral("Required"));
    required("adminUserLastName", adminUserLastName, QStringLiteral("Required"));
    if (adminUserPassword.isEmpty())
        out.set(QStringLiteral("adminUserPassword"), QStringLiteral("Required"));
    else if (adminUserPassword.size() < 8)
        out.set(QStringLiteral("adminUserPassword"), QStringLiteral("At least 8 characters"));
    if (adminUserRole != QLatin1String("admin") && adminUserRole != QLatin1String("super_admin"))
        out.set(QStringLiteral("adminUserRole"), QStringLiteral("Must be 'admin' or 'super_admin'"));
    required("securitySecretKey", securitySecretKey, QStringLiteral("Required"));

    const QStringList recipients = csv(adminEmails);
    if (recipients.isEmpty()) {
        out.set(QStringLiteral("adminEmails"), QStringLiteral("At least one address is required"));
    } else {
        for (const QString& address : recipients) {
            if (!isValidEmail(address)) {
                out.set(QStringLiteral("adminEmails"), QStringLiteral("Invalid address: ") + address);
                break;
            }
        }
    }
    requiredEmail("emailEventRecipient", emailEventRecipient, QStringLiteral("Required"));

    checkLink(out, "applinksDomain", QStringLiteral("Applinks domain"), applinksDomain);
    checkLink(out, "downloadsLink", QStringLiteral("Downloads link"), downloadsLink);

    required("appUnsubscribeLink", appUnsubscribeLink, QStringLiteral("Unsubscribe link is required"));
    required("paymentMethod", paymentMethod, QStringLiteral("Payment method is required"));
    required("paymentInstructionsSellerName", paymentInstructionsSellerName,
             QStringLiteral("Payment instructions seller name is required"));
    required("remitTo", remitTo, QStringLiteral("Remit to is required"));
    required("fourDigitAfterPriceDecimal", fourDigitAfterPriceDecimal, QStringLiteral("Four-decimal price units is required"));
    if (required("bnplPreApprovedCreditAmount", bnplPreApprovedCreditAmount, QStringLiteral("BNPL pre-approved credit is required"))
        && !tenantNumber(bnplPreApprovedCreditAmount.trimmed()))
        out.set(QStringLiteral("bnplPreApprovedCreditAmount"), QStringLiteral("Must be a number"));

    const OrderedTextMap extra = parseExtraSettings(extraAppSettings);
    QStringList cloned, owned;
    for (const QString& key : extra.keys()) {
        if (clonedKeys().contains(key))
            cloned << key;
        else if (ownFieldKeys().contains(key))
            owned << key;
    }
    if (!cloned.isEmpty()) {
        out.set(QStringLiteral("extraAppSettings"),
                QStringLiteral("Not allowed here — cloned automatically: ") + cloned.join(QStringLiteral(", ")));
    } else if (!owned.isEmpty()) {
        out.set(QStringLiteral("extraAppSettings"),
                QStringLiteral("Already has its own field above: ") + owned.join(QStringLiteral(", ")));
    } else {
        for (const QString& raw : extraAppSettings.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
            const QString line = raw.trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')) && line.indexOf(QLatin1Char('='), 1) < 1) {
                out.set(QStringLiteral("extraAppSettings"), QStringLiteral("Each line must be KEY=value"));
                break;
            }
        }
    }

    const std::pair<const char*, const QString*> numbers[] = {{"spreadDiscountPercentage", &spreadDiscountPercentage},
                                                              {"spreadSellerSpreadRate", &spreadSellerSpreadRate}};
    for (const auto& [key, text] : numbers) {
        const QString t = text->trimmed();
        if (!t.isEmpty() && !tenantNumber(t))
            out.set(QLatin1String(key), QStringLiteral("Must be a number"));
    }
    return out;
}

TenantProvisionRequest TenantFormData::toRequest() const
{
    TenantProvisionRequest r;
    const QString env = appEnv.trimmed().isEmpty() ? QStringLiteral("demo") : appEnv.trimmed();
    r.appConfig = Json{{"app_env", env}};
    const auto group = [&r](const char* name, const char* k1, const QString& v1, const char* k2, const QString& v2) {
        if (v1.trimmed().isEmpty() && v2.trimmed().isEmpty())
            return;
        Json g = Json::object();
        if (!v1.trimmed().isEmpty())
            g[k1] = v1.trimmed();
        if (!v2.trimmed().isEmpty())
            g[k2] = v2.trimmed();
        r.appConfig[name] = g;
    };
    group("cass", "client_key", cassClientKey, "cass_save_master_service", cassSaveMasterUrl);
    group("truevault", "buyer_vault_id", tvBuyer, "seller_vault_id", tvSeller);

    r.appSettings = buildTenantAppLinks(env, applinksDomain, downloadsLink, slug);
    r.appSettings.set(QStringLiteral("APP_UNSUBSCRIBE_LINK"), appUnsubscribeLink.trimmed());
    r.appSettings.set(QStringLiteral("PAYMENT_METHOD"), paymentMethod.trimmed());
    r.appSettings.set(QStringLiteral("PAYMENT_INSTRUCTIONS_SELLER_NAME"), paymentInstructionsSellerName.trimmed());
    r.appSettings.set(QStringLiteral("REMIT_TO"), remitTo.trimmed());
    r.appSettings.set(QStringLiteral("FOUR_DIGIT_AFTER_PRICE_DECIMAL"), fourDigitAfterPriceDecimal.trimmed());
    r.appSettings.set(QStringLiteral("BNPL_PRE_APPROVED_CREDIT_AMOUNT"), bnplPreApprovedCreditAmount.trimmed());
    const OrderedTextMap extra = parseExtraSettings(extraAppSettings);
    for (const auto& [key, value] : extra.entries())
        r.appSettings.set(key, value);

    r.branding.networkCompany = networkCompany.trimmed();
    r.branding.supportEmail = supportEmail.trimmed();
    if (!footerAddress.trimmed().isEmpty())
        r.branding.footerAddress = footerAddress.trimmed();
    TenantBrandingFiles& f = r.branding.files;
    f.pdfLogoSvg = encode(pdfLogoSvg);
    f.emailLogo = encode(emailLogo);
    f.widgetLogo = encode(widgetLogo);
    f.widgetIcon = encode(widgetLogo);
    f.adminLogo = encode(adminLogo);
    f.footerLogo = encode(footerLogo);
    f.taxCertPdf = encode(taxCertPdf);
    if (taxCertPdf && !taxCertFileName.trimmed().isEmpty())
        f.taxCertFileName = taxCertFileName.trimmed();
    f.buyerTncPdf = encode(buyerTncPdf);
    f.buyerTncHtml = encode(buyerTncHtml);
    f.sellerTncPdf = encode(sellerTncPdf);
    f.sellerTncHtml = encode(sellerTncHtml);

    r.adminEmails = csv(adminEmails);
    r.emailEventRecipient = emailEventRecipient.trimmed();
    r.checkoutStates = csv(checkoutStates);
    r.adminUser = TenantAdminUser{adminUserEmail.trimmed(), adminUserFirstName.trimmed(), adminUserLastName.trimmed(),
                                  adminUserPassword, adminUserRole};
    r.name = name.trimmed();
    r.securitySecretKey = securitySecretKey.trimmed();
    r.slug = slug;
    r.termsConditionsVersion = tncVersion;
    r.spreadDefaults.discountPercentage = tenantNumber(spreadDiscountPercentage.trimmed());
    if (spreadIsDiscount)
        r.spreadDefaults.isDiscount = true;
    r.spreadDefaults.sellerSpreadRate = tenantNumber(spreadSellerSpreadRate.trimmed());
    return r;
}

QString normaliseLinkDomain(const QString& text)
{
    QString out = text.trimmed();
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

OrderedTextMap buildTenantAppLinks(const QString& environment, const QString& applinksDomain,
                                   const QString& downloadsLink, const QString& slug)
{
    const QString d = normaliseLinkDomain(applinksDomain);
    const QString e = environment.trimmed();
    const QString t = slug.trimmed().toLower();
    const auto link = [&](const QString& code, const QString& ref) {
        QStringList params;
        if (!code.isEmpty())
            params << QStringLiteral("a=") + code;
        if (!ref.isEmpty())
            params << QStringLiteral("r=") + ref;
        params << QStringLiteral("e=") + e << QStringLiteral("t=") + t;
        return d + QStringLiteral("/?") + params.join(QLatin1Char('&'));
    };
    const QString po = QStringLiteral("$poNumber");
    OrderedTextMap out;
    out.set(QStringLiteral("APP_LOGIN_LINK"), link(QString(), QString()));
    out.set(QStringLiteral("APP_CREATE_PO_LINK"), link(QStringLiteral("1"), QString()));
    out.set(QStringLiteral("APP_PO_NUMBER_LINK"), link(QStringLiteral("7"), po));
    out.set(QStringLiteral("APP_ORDER_MANAGEMENT_LINK"), link(QStringLiteral("7"), po));
    out.set(QStringLiteral("APP_PREVIEW_ORDER_LINK"), link(QStringLiteral("3"), po));
    out.set(QStringLiteral("APP_CLAIM_ORDER_LINK"), link(QStringLiteral("4"), po));
    out.set(QStringLiteral("APP_SELLER_SHIPMENT_SETTINGS_LINK"), link(QStringLiteral("5"), QStringLiteral("SHIPMENTS")));
    out.set(QStringLiteral("APP_LINK"), normaliseLinkDomain(downloadsLink));
    return out;
}

} // namespace ferrolyn
