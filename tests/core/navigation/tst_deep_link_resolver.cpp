// Link texts to router locations, the e-mail app-link codes, notification
// routes, and which received links are taken in at all.

#include "core/navigation/deep_link_listener.h"
#include "core/navigation/deep_link_resolver.h"
#include "core/navigation/deep_link_scheme.h"

#include <QTest>

using namespace ferrolyn;

// Follows a deep link through its stages with tables of rows: a received URI becomes a link text
// in linkFromUri, an e-mail code and reference become one in appLinkText, and resolveDeepLink
// turns the text into a router location or nothing. Notification routes, environment schemes and
// the escaping of logged links are checked beside that path. A missing optional travels through
// the string columns as a marker text, which given() turns back into nullopt on the way in and
// shown() writes on the way out. The test object has no fields, so no test depends on another
// having run.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Stands for nullopt in the string columns. It differs from the empty text, so a row can tell an
// absent value from one that is present but empty.
const QString kNone = QStringLiteral("<none>");

QString shown(const std::optional<QString>& value)
{
    return value ? *value : kNone;
}

// The inverse of shown(). An empty text stays a present, empty optional; the row "an empty
// reference is none" relies on that to hand appLinkText a real "".
std::optional<QString> given(const QString& value)
{
    if (value == kNone)
        return std::nullopt;
    return value;
}

// Scheme first, then the app-link hosts. The hosts are in lower case here, while a row below sends
// GET.example.com.
DeepLinkIntake intake()
{
    return {QStringLiteral("velk-ferrolyn"), {QStringLiteral("links.example.com"), QStringLiteral("get.example.com")}};
}

} // namespace

class TestDeepLinkResolver : public QObject {
    Q_OBJECT

private slots:
    void resolvesLinkTexts_data()
    {
        // addRow, used for the rows of this class, reads its first argument as a printf format, so
        // a percent sign in a row name would have to be doubled.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("location");

        QTest::addRow("a fixed key") << "home" << "/home";
        QTest::addRow("keys ignore case") << "HOME" << "/home";
        QTest::addRow("one leading slash is dropped") << "/order-management" << "/order-management";
        // The two prefixes go in this order, once each: "/mail/quote" loses the slash, then
        // "mail/", and "quote" is looked up. "mail//quote" has no leading slash to lose, so what
        // follows its "mail/" is no known key.
        QTest::addRow("then one leading mail/") << "/mail/quote" << "/quote";
        QTest::addRow("mail/ before the slash is not a prefix") << "mail//quote" << kNone;
        // Looks like a module with a reference, but the whole text is a key of its own. The
        // location is spelled differently from the link, so it cannot be built by copying the
        // text.
        QTest::addRow("a settings page with its own key") << "buyer-setting/resale_cert"
                                                         << "/buyer-settings/resale-certs";
        QTest::addRow("order is the claim-order page") << "order" << "/claim-order";
        QTest::addRow("a module with a reference") << "order-management/PO-7" << "/mail/order-management/PO-7";
        QTest::addRow("order with a reference claims it") << "order/PO-7" << "/mail/claim-order/PO-7";
        QTest::addRow("the module ignores case, the reference keeps it") << "Video-Library/AbC"
                                                                         << "/mail/video-library/AbC";
        QTest::addRow("a blank in the reference is encoded") << "mail/preview-order/PO 9" << "/mail/preview-order/PO%209";
        // Trimming comes before encoding; otherwise the outer blanks would end up in the location
        // as %20.
        QTest::addRow("the reference is trimmed") << "claim-order/  PO-1 " << "/mail/claim-order/PO-1";
        // The reference must remain one path segment. With its slashes left raw, "../../admin"
        // would climb out of /mail/claim-order; as %2F they are plain characters of the reference.
        QTest::addRow("a slash in the reference stays inside it") << "order/../../admin" << "/mail/claim-order/..%2F..%2Fadmin";
        // The percent sign is encoded too, as %25, so that decoding the segment once gives back
        // the exact reference.
        QTest::addRow("query and fragment characters are encoded") << "order/a?b#c&d=%" << "/mail/claim-order/a%3Fb%23c%26d%3D%25";
        // QUrl::toPercentEncoding on its own keeps only the marks - . _ ~ and would encode ! * ' (
        // ) as well, so these five need to be excluded explicitly if it is used.
        QTest::addRow("the unreserved marks stay") << "order/-_.!~*'()" << "/mail/claim-order/-_.!~*'()";
        QTest::addRow("non-ASCII is UTF-8 encoded") << QString::fromUtf8("order/Ü") << "/mail/claim-order/%C3%9C";
        QTest::addRow("a line break is encoded") << "order/a\nb" << "/mail/claim-order/a%0Ab";
        // Trimmed to nothing, the reference counts as empty. The link then opens nothing at all
        // and does not fall back to the module's own page, /claim-order.
        QTest::addRow("a blank reference opens nothing") << "order/   " << kNone;
        QTest::addRow("an empty reference opens nothing") << "order/" << kNone;
        QTest::addRow("home takes no reference") << "home/x" << kNone;
        QTest::addRow("a settings group without a page") << "mail/buyer-setting" << kNone;
        QTest::addRow("an unknown module") << "delete-order/PO-1" << kNone;
        QTest::addRow("no sign-out link") << "logout" << kNone;
        // Losing its one leading slash leaves "admin/users", and admin is no module.
        // "/order-management" above passes only because the rest of it is a key.
        QTest::addRow("an absolute location is not a link text") << "/admin/users" << kNone;
        QTest::addRow("empty") << "" << kNone;
    }

    void resolvesLinkTexts()
    {
        QFETCH(QString, link);
        QFETCH(QString, location);
        QCOMPARE(shown(resolveDeepLink(link)), location);
    }

    void splitsModuleLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("module");

        // The prefixes are gone before the split, yet the module keeps its capitals; lower-casing
        // it is left to the later step that builds the location.
        QTest::addRow("both keep their case") << "/mail/Preview-Order/po-1" << "po-1" << "Preview-Order";
        QTest::addRow("only the first slash splits") << "order/a/b" << "a/b" << "order";
        QTest::addRow("no slash") << "home" << kNone << kNone;
        QTest::addRow("nothing after the slash") << "order/" << kNone << kNone;
    }

    void splitsModuleLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, reference);
        QFETCH(QString, module);
        const auto split = splitModuleLink(link);
        // The pair holds the reference first and the module second, the reverse of their order in
        // the link.
        QCOMPARE(split ? split->first : kNone, reference);
        QCOMPARE(split ? split->second : kNone, module);
    }

    void appLinkCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("location");

        QTest::addRow("0") << "0" << kNone << "mail/home" << "/home";
        QTest::addRow("1") << "1" << kNone << "mail/create-po" << "/create-po";
        QTest::addRow("2 without a page") << "2" << kNone << "mail/buyer-setting" << kNone;
        // The link text carries the blank as it is; only resolving encodes it. Encoding in both
        // steps would turn it into %2520.
        QTest::addRow("3 with a reference") << "3" << "PO 9" << "mail/preview-order/PO 9" << "/mail/preview-order/PO%209";
        QTest::addRow("4") << "4" << "PO-4" << "mail/order/PO-4" << "/mail/claim-order/PO-4";
        QTest::addRow("5 without a page") << "5" << kNone << "mail/seller-setting" << kNone;
        QTest::addRow("6") << "6" << kNone << "mail/video-library" << "/video-library";
        QTest::addRow("7") << "7" << "PO-7" << "mail/order-management/PO-7" << "/mail/order-management/PO-7";
        QTest::addRow("8") << "8" << kNone << "mail/quote" << "/quote";
        QTest::addRow("9") << "9" << kNone << "mail/onboarding-details" << "/onboarding-details";
        QTest::addRow("10") << "10" << kNone << "mail/forgot-password" << "/forgot-password";
        QTest::addRow("0 with a reference has no location") << "0" << "x" << "mail/home/x" << kNone;
        QTest::addRow("an unknown code") << "11" << kNone << "mail" << kNone;
        // Read as a number, "03" would be 3 and open preview-order. Compared as text it matches no
        // code, which leaves the bare "mail".
        QTest::addRow("codes are texts, not numbers") << "03" << kNone << "mail" << kNone;
        QTest::addRow("no code, the reference names the page") << kNone << "quote" << "mail/quote" << "/quote";
        QTest::addRow("an empty reference is none") << "8" << "" << "mail/quote" << "/quote";
    }

    void appLinkCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, reference);
        QFETCH(QString, text);
        QFETCH(QString, location);
        // The second comparison feeds the built text straight into the resolver, so a code whose
        // text no longer resolves is caught here as well.
        const QString linkText = appLinkText(given(code), given(reference));
        QCOMPARE(linkText, text);
        QCOMPARE(shown(resolveDeepLink(linkText)), location);
    }

    void notificationRoutes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("referenceId");
        QTest::addColumn<QString>("text");

        QTest::addRow("a module takes the reference") << "/preview-order" << "PO-1" << "preview-order/PO-1";
        // Lower case is used for the comparison only: the text keeps "Order", and the resolver
        // ignores the module's case later.
        QTest::addRow("modules compare in lower case") << "/Order" << "PO-2" << "Order/PO-2";
        QTest::addRow("another route drops it") << "/quote" << "Q-1" << "/quote";
        QTest::addRow("no reference keeps the route") << "/preview-order" << "" << "/preview-order";
        QTest::addRow("a missing reference too") << "/preview-order" << kNone << "/preview-order";
        QTest::addRow("no route, no link") << kNone << "PO-1" << kNone;
    }

    void notificationRoutes()
    {
        QFETCH(QString, route);
        QFETCH(QString, referenceId);
        QFETCH(QString, text);
        QCOMPARE(shown(combineRouteAndReferenceId(given(route), given(referenceId))), text);
    }

    // The text column has three outcomes: a link text, the none marker for a link that is taken in
    // but opens nothing, and "<rejected>" when linkFromUri returns no value.
    void takesOnlyOwnSchemeAndAppLinkHosts_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("text");

        // In a URI of this form the first part of the link text is parsed as the host, so host and
        // path have to be joined again.
        QTest::addRow("host and path") << "velk-ferrolyn://order-management/PO-123" << "order-management/PO-123";
        QTest::addRow("query and fragment dropped") << "velk-ferrolyn://home?x=1#top" << "home";
        QTest::addRow("the scheme ignores case") << "VELK-FERROLYN://home" << "home";
        QTest::addRow("a percent-encoded path is decoded once") << "velk-ferrolyn://order/PO%209" << "order/PO 9";
        QTest::addRow("an app link") << "https://links.example.com/?a=3&r=PO%209" << "mail/preview-order/PO 9";
        QTest::addRow("an app link's host ignores case") << "https://GET.example.com/x?a=8" << "mail/quote";
        QTest::addRow("an app link without a code") << "https://links.example.com/" << "mail";
        QTest::addRow("a notification link") << "velk-ferrolyn://notification?notificationId=n1&route=%2Fpreview-order&referenceId=PO-1"
                                             << "preview-order/PO-1";
        QTest::addRow("a notification link without a route") << "velk-ferrolyn://notification?notificationId=n1" << kNone;
        // This scheme begins with the accepted one, so the whole scheme must be compared, not a
        // prefix.
        QTest::addRow("another environment's scheme") << "velk-ferrolyn-qa://home" << "<rejected>";
        QTest::addRow("a web link to another host") << "https://evil.example/home" << "<rejected>";
        // A listed host is not enough by itself; the scheme has to fit too.
        QTest::addRow("an app-link host under a foreign scheme") << "file://links.example.com/?a=0" << "<rejected>";
        QTest::addRow("a file path") << "/tmp/home" << "<rejected>";
        QTest::addRow("a command-line option") << "--home" << "<rejected>";
        QTest::addRow("javascript") << "javascript:alert(1)" << "<rejected>";
        QTest::addRow("empty") << "" << "<rejected>";
    }

    void takesOnlyOwnSchemeAndAppLinkHosts()
    {
        QFETCH(QString, link);
        QFETCH(QString, text);
        const auto taken = linkFromUri(link, intake());
        QCOMPARE(taken ? shown(taken->text) : QStringLiteral("<rejected>"), text);
    }

    void notificationLinksNameTheRecordToMarkRead()
    {
        auto taken = linkFromUri("velk-ferrolyn://notification?notificationId=n%201&route=/quote", intake());
        // QVERIFY leaves the test when it fails, which keeps the next line from dereferencing an
        // empty optional.
        QVERIFY(taken);
        QCOMPARE(taken->notificationId, std::optional<QString>("n 1"));
        taken = linkFromUri("velk-ferrolyn://notification?notificationId=&route=/quote", intake());
        QVERIFY(taken);
        QVERIFY(!taken->notificationId);
        // The id is read only from links whose host is notification; on any other link the same
        // parameter is ignored.
        taken = linkFromUri("velk-ferrolyn://home?notificationId=n1", intake());
        QVERIFY(taken && !taken->notificationId);
    }

    void schemesPerEnvironment()
    {
        QCOMPARE(schemeForEnv(AppEnv::production), "velk-ferrolyn");
        QCOMPARE(schemeForEnv(AppEnv::development), "velk-ferrolyn-development");
        QCOMPARE(schemeForEnv(AppEnv::staging), "velk-ferrolyn-staging");
        QCOMPARE(schemeForEnv(AppEnv::qa), "velk-ferrolyn-qa");
        QCOMPARE(schemeForEnv(AppEnv::demo), "velk-ferrolyn-demo");

        QProcessEnvironment environment;
        // Four entries become two: the first is trimmed and lower-cased, the blank one is dropped,
        // and the last repeats the first once case is ignored. The order of first appearance is
        // kept.
        environment.insert("FERROLYN_APP_LINK_HOSTS", " Links.Example.com, ,get.example.com,links.example.com");
        QCOMPARE(appLinkHostsFrom(environment), QStringList({"links.example.com", "get.example.com"}));
        QVERIFY(appLinkHostsFrom(QProcessEnvironment()).isEmpty());
    }

    void logLinesEscapeControlCharacters_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("logged");

        QTest::addRow("plain text stays") << "velk-ferrolyn://order/PO 9" << "velk-ferrolyn://order/PO 9";
        // Left raw, the line break would start a second line in the log that reads like an entry
        // of its own.
        QTest::addRow("a forged log line") << "home\n[AUTH] signed in" << "home\\x0a[AUTH] signed in";
        QTest::addRow("a terminal escape") << "home\x1b[2J" << "home\\x1b[2J";
        QTest::addRow("a bidirectional override") << QString::fromUtf8("home\u202Ex") << "home\\u202ex";
        // The NUL is appended as a QChar because a QString made from a C string ends at the first
        // zero byte.
        QTest::addRow("delete and NUL") << QString("a\x7f") + QChar(0) + "b" << "a\\x7f\\x00b";
        QTest::addRow("non-ASCII letters stay") << QString::fromUtf8("Übung") << QString::fromUtf8("Übung");
    }

    void logLinesEscapeControlCharacters()
    {
        QFETCH(QString, link);
        QFETCH(QString, logged);
        QCOMPARE(loggableLink(link), logged);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below; without it the
// Q_OBJECT members would be undefined at link time.
FERROLYN_TEST_GUILESS_MAIN(TestDeepLinkResolver)
#include "tst_deep_link_resolver.moc"
