// The launch link and the Windows toast form of a notification.

#include "features/notifications/os/notification_toast_form.h"

#include <QUrlQuery>
#include <QtTest>

using namespace ferrolyn;

namespace {

// Most values here need escaping somewhere: the space in the id, the slash in the route, the
// markup characters in the title and both kinds of quote in the body.
AppNotification toastNote()
{
    AppNotification n;
    n.notificationId = QStringLiteral("n 1");
    n.title = QStringLiteral("Steel & <beams>");
    n.body = QStringLiteral("Say \"hi\" it's here");
    n.route = QStringLiteral("/order-management");
    n.referenceId = QStringLiteral("PO-77");
    return n;
}

} // namespace

class TestNotificationToastForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void launchLinkRoundTrips()
    {
        AppNotification n = toastNote();
        // Left raw, the "&" would end the value early and start a parameter named x.
        n.referenceId = QStringLiteral("PO+7&x=1");
        const QString link = notificationLaunchLink(QStringLiteral("ferrolyn-qa"), n);
        // A space is written as "+", so a real plus sign has to become %2B to stay distinct.
        QCOMPARE(link, QStringLiteral("ferrolyn-qa://notification?notificationId=n+1&route=%2Forder-management"
                                      "&referenceId=PO%2B7%26x%3D1"));
        // QUrlQuery does not turn "+" into a space, so the id would read back here as "n+1"; the
        // reference id has no such ambiguity.
        const QUrlQuery query{QUrl(link)};
        QCOMPARE(query.queryItemValue(QStringLiteral("referenceId"), QUrl::FullyDecoded), QStringLiteral("PO+7&x=1"));
        // The id parameter stays even when empty, while an unset route and reference id are left
        // out.
        AppNotification bare;
        QCOMPARE(notificationLaunchLink(QStringLiteral("s"), bare), QStringLiteral("s://notification?notificationId="));
    }

    void xmlEscapesEveryValue()
    {
        const QString xml = buildToastXml(QStringLiteral("ferrolyn"), toastNote(), QStringLiteral("file:///i.png"));
        // The link goes through two layers: its values are URL-encoded first, then the whole link
        // is XML-escaped, which turns the "&" between parameters into "&amp;".
        QCOMPARE(xml,
                 QStringLiteral("<toast activationType=\"protocol\" launch=\"ferrolyn://notification?notificationId=n+1"
                                "&amp;route=%2Forder-management&amp;referenceId=PO-77\"><visual><binding "
                                "template=\"ToastGeneric\"><text>Steel &amp; &lt;beams&gt;</text><text>Say &quot;hi&quot; "
                                "it&apos;s here</text><image placement=\"appLogoOverride\" src=\"file:///i.png\" "
                                "alt=\"App icon\"/></binding></visual></toast>"));
    }

    void actionsCarryTheirIdentifier()
    {
        AppNotification n = toastNote();
        n.actions = {{QStringLiteral("View"), QStringLiteral("view")}, {QStringLiteral("Mute"), QStringLiteral("mute")}};
        const QString xml = buildToastXml(QStringLiteral("ferrolyn"), n, QStringLiteral("i"));
        // The trailing space keeps the enclosing "<actions>" element out of the count.
        QCOMPARE(xml.count(QStringLiteral("<action ")), 2);
        QVERIFY(xml.indexOf(QStringLiteral("content=\"View\"")) < xml.indexOf(QStringLiteral("content=\"Mute\"")));
        // The identifier is the last parameter of the action's own link, which also opens by
        // protocol.
        QVERIFY(xml.contains(QStringLiteral("&amp;actionIdentifier=mute\" activationType=\"protocol\"/>")));
        // Without actions the element is left out, not written empty.
        QVERIFY(!buildToastXml(QStringLiteral("f"), toastNote(), QStringLiteral("i")).contains(QStringLiteral("<actions>")));
    }

    void identityOfTheToasts()
    {
        // With no id of its own, the app gets one from its name: the space and parentheses drop
        // out and "Velk." goes in front.
        QCOMPARE(windowsAumidFor(QStringLiteral("Ferrolyn (QA)"), QString()), QStringLiteral("Velk.FerrolynQA"));
        // A given id is used as it stands, without the prefix.
        QCOMPARE(windowsAumidFor(QStringLiteral("Ferrolyn"), QStringLiteral("Own.Id")), QStringLiteral("Own.Id"));
        // Python's uuid.uuid5(uuid.NAMESPACE_URL, "velk-toast-activator:Velk.FerrolynQA").
        QCOMPARE(windowsActivatorGuid(QStringLiteral("Velk.FerrolynQA")),
                 QStringLiteral("76cde0cd-0e19-52fd-b99a-03bde96a8a7d"));
        QCOMPARE(toastNumberFor(QStringLiteral("abc")), toastNumberFor(QStringLiteral("abc")));
        QVERIFY(toastNumberFor(QStringLiteral("abc")) != toastNumberFor(QStringLiteral("abd")));
        // An empty, a short, a long and a non-ASCII id must all give a number that is not
        // negative.
        for (const char* id : {"", "x", "ffffffffffffffff", "\xc3\xa9"})
            QVERIFY(toastNumberFor(QString::fromUtf8(id)) >= 0);
    }
};

FERROLYN_TEST_MAIN(TestNotificationToastForm)
#include "tst_notification_toast_form.moc"
