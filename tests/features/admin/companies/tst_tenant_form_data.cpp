// The Add Tenant form's checks, its request and the generated app links.

#include "features/admin/companies/tenant_form_data.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// A form that passes every check.
TenantFormData validForm()
{
    // Starting point for the rule and request tests: they copy this form and change only what they
    // are about. Each value has to pass on its own, because oneRule() compares the full list of
    // reported keys and a second bad value here would break every row at once.
    TenantFormData d;
    d.slug = QStringLiteral("contoso-supply");
    d.name = QStringLiteral("Contoso Supply");
    d.appEnv = QStringLiteral("demo");
    d.networkCompany = QStringLiteral("Contoso");
    d.supportEmail = QStringLiteral("help@contoso.test");
    // The assignments run from right to left, so the four logos share the same bytes. footerLogo
    // is left unset on purpose: the form has to pass without it, and requestJson() checks that it
    // is then missing from the files.
    d.pdfLogoSvg = d.emailLogo = d.widgetLogo = d.adminLogo = QByteArray("img");
    d.buyerTncPdf = d.buyerTncHtml = d.sellerTncPdf = d.sellerTncHtml = QByteArray("doc");
    d.adminUserEmail = QStringLiteral("ops@contoso.test");
    // Exactly eight characters, the shortest password that passes. The "password of seven" row
    // takes one away and fails.
    d.adminUserPassword = QStringLiteral("12345678");
    d.adminUserFirstName = QStringLiteral("Ada");
    d.adminUserLastName = QStringLiteral("Operator");
    d.securitySecretKey = QStringLiteral("k");
    d.adminEmails = QStringLiteral("a@contoso.test, b@contoso.test");
    d.emailEventRecipient = QStringLiteral("cc@contoso.test");
    // Trailing slashes are accepted by the check, one or two of them; they are only cut off later,
    // when the links are built.
    d.applinksDomain = QStringLiteral("https://links.example.test//");
    d.downloadsLink = QStringLiteral("https://get.example.test/");
    d.appUnsubscribeLink = QStringLiteral("https://contoso.test/unsubscribe");
    d.paymentMethod = QStringLiteral("ACH Credit");
    d.paymentInstructionsSellerName = QStringLiteral("Contoso LLC");
    d.remitTo = QStringLiteral("Contoso LLC");
    d.fourDigitAfterPriceDecimal = QStringLiteral("LB,CWT");
    d.bnplPreApprovedCreditAmount = QStringLiteral("20000");
    return d;
}

using Edit = std::function<void(TenantFormData&)>;

} // namespace

// Test data columns can only hold types known to Qt's meta-type system, and std::function is not
// known by itself. The macro specialises a Qt template, so it has to stand at global scope, after
// the unnamed namespace is closed.
Q_DECLARE_METATYPE(Edit)

class TstTenantFormData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validFormHasNoMessages() { QVERIFY(validForm().validate().isEmpty()); }

    // Qt Test runs this function once and then calls oneRule() for each row. A row holds an edit
    // that breaks a valid form, the one key that should be reported and its exact message.
    void oneRule_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        // The values must be streamed in the order of the addColumn() calls, with the same types,
        // or Qt Test stops at the row. The helper keeps that order in one place and converts the
        // key to the QString that the column expects.
        const auto row = [](const char* name, Edit e, const char* key, const QString& msg) {
            QTest::newRow(name) << e << QString::fromLatin1(key) << msg;
        };
        // Blanks alone count as empty, so the slug is trimmed before it is checked.
        row("slug empty", [](TenantFormData& d) { d.slug = QStringLiteral("  "); }, "slug", QStringLiteral("Slug is required"));
        // 64 letters are one over the limit of 63 and are otherwise well formed, so only the
        // length rule can answer.
        row("slug too long", [](TenantFormData& d) { d.slug = QString(64, QLatin1Char('a')); }, "slug",
            QStringLiteral("Slug must be 63 characters or fewer"));
        row("slug ends in hyphen", [](TenantFormData& d) { d.slug = QStringLiteral("acme-"); }, "slug",
            QStringLiteral("Must be lowercase kebab-case (e.g. 'contoso-supply')"));
        // A single letter gets the kebab-case message, not one about length, so the pattern itself
        // asks for more than one character.
        row("slug of one letter", [](TenantFormData& d) { d.slug = QStringLiteral("a"); }, "slug",
            QStringLiteral("Must be lowercase kebab-case (e.g. 'contoso-supply')"));
        // The slug is trimmed and lower-cased before the lookup, and the message quotes the
        // result: " Mardex " is reported as 'mardex'. Without that step the capital letter would
        // not match the reserved word.
        row("slug reserved, any case", [](TenantFormData& d) { d.slug = QStringLiteral(" Mardex "); }, "slug",
            QStringLiteral("'mardex' is reserved"));
        // A domain without a dot is not enough for an address.
        row("support email invalid", [](TenantFormData& d) { d.supportEmail = QStringLiteral("help@contoso"); }, "supportEmail",
            QStringLiteral("Not a valid email address"));
        row("missing terms", [](TenantFormData& d) { d.sellerTncHtml.reset(); }, "sellerTncHtml",
            QStringLiteral("Required — signup needs T&C"));
        row("missing logo", [](TenantFormData& d) { d.widgetLogo.reset(); }, "widgetLogo", QStringLiteral("Required"));
        // The error belongs to the name field, not to the upload. The valid form has neither a
        // certificate nor a name and passes, so the name is only required once the file is there.
        row("certificate without name", [](TenantFormData& d) { d.taxCertPdf = QByteArray("pdf"); }, "taxCertFileName",
            QStringLiteral("Required when a certificate is uploaded"));
        row("password of seven", [](TenantFormData& d) { d.adminUserPassword = QStringLiteral("1234567"); },
            "adminUserPassword", QStringLiteral("At least 8 characters"));
        // The role is compared with exact case; "Admin" is not "admin".
        row("role", [](TenantFormData& d) { d.adminUserRole = QStringLiteral("Admin"); }, "adminUserRole",
            QStringLiteral("Must be 'admin' or 'super_admin'"));
        // The text is not blank, but splitting it at the comma leaves two blank pieces, which are
        // dropped. No address remains.
        row("no recipients", [](TenantFormData& d) { d.adminEmails = QStringLiteral(" , "); }, "adminEmails",
            QStringLiteral("At least one address is required"));
        // Both "nope" and "x" are bad, yet only the first is named, so the message stays short and
        // follows the order of typing.
        row("first bad recipient named", [](TenantFormData& d) { d.adminEmails = QStringLiteral("a@b.co, nope, x"); },
            "adminEmails", QStringLiteral("Invalid address: nope"));
        row("link without scheme", [](TenantFormData& d) { d.applinksDomain = QStringLiteral("links.example.test"); },
            "applinksDomain", QStringLiteral("Must start with https://"));
        // The text passes the scheme check and then fails for want of a host, which shows that the
        // two checks are separate and in which order they run.
        row("link without host", [](TenantFormData& d) { d.downloadsLink = QStringLiteral("https://"); }, "downloadsLink",
            QStringLiteral("Not a valid URL"));
        row("required setting", [](TenantFormData& d) { d.remitTo = QStringLiteral(" "); }, "remitTo",
            QStringLiteral("Remit to is required"));
        // The whole text has to be a number; a leading "20" does not rescue "20k".
        row("credit not a number", [](TenantFormData& d) { d.bnplPreApprovedCreditAmount = QStringLiteral("20k"); },
            "bnplPreApprovedCreditAmount", QStringLiteral("Must be a number"));
        // Three keys are refused for two different reasons, but a field can carry one message. The
        // cloned keys are reported first, in the order of their lines, and REMIT_TO is left out
        // until they are gone.
        row("cloned keys win over own-field keys",
            [](TenantFormData& d) { d.extraAppSettings = QStringLiteral("REMIT_TO=x\nBANK_NAME=y\nW9_FILE_NAME=z"); },
            "extraAppSettings", QStringLiteral("Not allowed here — cloned automatically: BANK_NAME, W9_FILE_NAME"));
        row("own-field key", [](TenantFormData& d) { d.extraAppSettings = QStringLiteral("APP_LINK=x"); }, "extraAppSettings",
            QStringLiteral("Already has its own field above: APP_LINK"));
        // The comment line and CASS_X=1 are both fine. The culprit is "=oops": it has an equals
        // sign but no key before it.
        row("line without =", [](TenantFormData& d) { d.extraAppSettings = QStringLiteral("# note\nCASS_X=1\n=oops"); },
            "extraAppSettings", QStringLiteral("Each line must be KEY=value"));
        row("spread not a number", [](TenantFormData& d) { d.spreadSellerSpreadRate = QStringLiteral("1.2.3"); },
            "spreadSellerSpreadRate", QStringLiteral("Must be a number"));
    }
    void oneRule()
    {
        QFETCH(Edit, edit);
        TenantFormData d = validForm();
        edit(d);
        const OrderedTextMap messages = d.validate();
        QFETCH(QString, key);
        // Comparing the whole list, not just looking for the key, also proves that the edit sets
        // off no other rule.
        QCOMPARE(messages.keys(), QStringList{key});
        // QTEST compares with the "message" cell of the current row. Reading through value() needs
        // the key to exist, which the comparison above ensures, since QCOMPARE leaves the function
        // when it fails.
        QTEST(*messages.value(key), "message");
    }

    // Messages come out in the order of the checks, not sorted by key: sorted keys would put
    // "adminEmails" ahead of "slug". Code that goes to the first bad field can rely on this.
    void emptyFormReportsInCheckOrder()
    {
        const QStringList keys = TenantFormData().validate().keys();
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // the macro's arguments.
        QCOMPARE(keys.mid(0, 4), (QStringList{QStringLiteral("slug"), QStringLiteral("name"), QStringLiteral("networkCompany"),
                                              QStringLiteral("supportEmail")}));
        QVERIFY(!keys.contains(QStringLiteral("adminUserRole"))); // "admin" by default
        QVERIFY(!keys.contains(QStringLiteral("footerLogo")));
        QCOMPARE(keys.last(), QStringLiteral("bnplPreApprovedCreditAmount"));
    }

    void extraSettingsParsing()
    {
        // One input for all the line rules: a comment behind blanks, a Windows line end, blanks
        // around the equals sign, an empty line, a line without a key, one without an equals sign,
        // a value with its own equals sign, a repeated key and an empty value. Lines that cannot
        // be used are passed over silently here; reporting them is the job of validate().
        const OrderedTextMap m = TenantFormData::parseExtraSettings(
            QStringLiteral("  # comment\r\nA = 1\n\n=skip\nnoequals\nB=x=y\nA=2\nC=\n"));
        // A occurs twice and still stands first: a later line replaces the value but leaves the
        // key in its place.
        QCOMPARE(m.keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(*m.value(QStringLiteral("A")), QStringLiteral("2"));
        // The split is at the first equals sign, so the rest of the line, with its second sign, is
        // the value.
        QCOMPARE(*m.value(QStringLiteral("B")), QStringLiteral("x=y"));
        // A key with nothing after the sign is kept with an empty text, not dropped.
        QCOMPARE(*m.value(QStringLiteral("C")), QString());
    }

    void appLinks()
    {
        const OrderedTextMap links = buildTenantAppLinks(QStringLiteral(" demo "), QStringLiteral(" https://l.test// "),
                                                         QStringLiteral("https://get.test/"), QStringLiteral(" Acme "));
        QCOMPARE(links.size(), 8);
        // The blanks and both slashes are cut from the domain before "/?" is added, so there is
        // never a doubled slash. The environment is trimmed, and the slug is trimmed and
        // lower-cased.
        QCOMPARE(*links.value(QStringLiteral("APP_LOGIN_LINK")), QStringLiteral("https://l.test/?e=demo&t=acme"));
        // "$poNumber" has to come through unescaped, since it is a placeholder and not a value.
        // The link's own parameters stand before the two that each link carries, e and t.
        QCOMPARE(*links.value(QStringLiteral("APP_PREVIEW_ORDER_LINK")),
                 QStringLiteral("https://l.test/?a=3&r=$poNumber&e=demo&t=acme"));
        QCOMPARE(*links.value(QStringLiteral("APP_CREATE_PO_LINK")), QStringLiteral("https://l.test/?a=1&e=demo&t=acme"));
        QCOMPARE(*links.value(QStringLiteral("APP_SELLER_SHIPMENT_SETTINGS_LINK")),
                 QStringLiteral("https://l.test/?a=5&r=SHIPMENTS&e=demo&t=acme"));
        // APP_LINK is the odd one out: it comes from the downloads link, loses its trailing slash
        // and takes no parameters.
        QCOMPARE(links.keys().last(), QStringLiteral("APP_LINK"));
        QCOMPARE(*links.value(QStringLiteral("APP_LINK")), QStringLiteral("https://get.test"));
    }

    void requestJson()
    {
        TenantFormData d = validForm();
        d.slug = QStringLiteral(" Contoso-Supply ");
        // No environment is chosen here, yet "demo" is expected in the request below, so an empty
        // choice falls back to it.
        d.appEnv = QString();
        d.cassClientKey = QStringLiteral(" 70813359 ");
        // Optional texts that hold only blanks count as not given, and their members are then left
        // out of the request, not sent empty. tncVersion below follows the same rule.
        d.footerAddress = QStringLiteral("   ");
        d.taxCertPdf = QByteArray("pdf");
        d.taxCertFileName = QStringLiteral(" cert.pdf ");
        // Each piece is trimmed and the empty one after the last comma is dropped. Case is left
        // alone: "il" stays "il".
        d.checkoutStates = QStringLiteral("il, TX,");
        d.tncVersion = QStringLiteral("  ");
        d.spreadDiscountPercentage = QStringLiteral("-5");
        d.extraAppSettings = QStringLiteral("CASS_API_KEY=z\nPAYMENT_METHOD=ignored?");
        // The argument is placed as it is in space_5_png_base64; the other files are encoded from
        // the form's bytes.
        const Json j = d.toRequest().toJson(QStringLiteral("PNG64"));
        QCOMPARE(j["slug"], Json("contoso-supply"));
        // Comparing the whole object proves that the cass group holds only the key that was filled
        // in.
        QCOMPARE(j["app_config"], (Json{{"app_env", "demo"}, {"cass", Json{{"client_key", "70813359"}}}}));
        // A group without any filled member disappears as a whole and is not sent as an empty
        // object.
        QVERIFY(!j["app_config"].contains("truevault"));
        QVERIFY(!j["branding"].contains("footer_address"));
        const Json files = j["branding"]["files"];
        // There is no separate icon in the form; the widget logo is sent under both names.
        QCOMPARE(files["widget_icon_base64"], files["widget_logo_base64"]);
        QCOMPARE(files["space_5_png_base64"], Json("PNG64"));
        QCOMPARE(files["tax_cert_file_name"], Json("cert.pdf"));
        QCOMPARE(files["pdf_logo_svg_base64"], Json(QByteArray("img").toBase64().toStdString()));
        QVERIFY(!files.contains("footer_logo_base64"));
        QCOMPARE(j["checkout_states"], Json::array({"il", "TX"}));
        QVERIFY(!j.contains("terms_conditions_version"));
        QCOMPARE(j["spread_defaults"], (Json{{"discount_percentage", -5.0}}));
        // The JSON library treats -5 and -5.0 as equal, so the comparison above cannot tell an
        // integer from a float. The type needs its own check.
        QVERIFY(j["spread_defaults"]["discount_percentage"].is_number_float());
        // Extra settings follow the generated ones; an existing key keeps its place.
        const Json settings = j["app_settings"];
        // Two extra settings were typed, but PAYMENT_METHOD overwrites a generated one, so only
        // CASS_API_KEY adds to the count: 14 generated and 1 new.
        QCOMPARE(settings.size(), std::size_t(15));
        QCOMPARE(QString::fromStdString((--settings.end()).key()), QStringLiteral("CASS_API_KEY"));
        QCOMPARE(settings["PAYMENT_METHOD"], Json("ignored?"));
        // Position 8 counts from zero, so eight settings stand before this one, as many as
        // buildTenantAppLinks() returns.
        QCOMPARE(QString::fromStdString(std::next(settings.begin(), 8).key()), QStringLiteral("APP_UNSUBSCRIBE_LINK"));
        QCOMPARE(j["admin_user"].size(), std::size_t(5));
    }

    // A change of password alone is invisible to ==. Code that uses the comparison to find changes
    // has to look at the password itself; a change of role is seen.
    void adminUserEqualityIgnoresThePassword()
    {
        TenantAdminUser a{QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("l"), QStringLiteral("p1"), QStringLiteral("admin")};
        TenantAdminUser b = a;
        b.password = QStringLiteral("p2");
        QVERIFY(a == b);
        b.role = QStringLiteral("super_admin");
        QVERIFY(!(a == b));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated
// .moc file has to be included after it.
FERROLYN_TEST_GUILESS_MAIN(TstTenantFormData)
#include "tst_tenant_form_data.moc"
