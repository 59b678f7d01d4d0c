// The Windows toast surface over a recording platform: one set-up before the
// first toast, a failed set-up failing every toast, the XML and number handed
// over, and the platform's three answers.

#include "features/notifications/notification_presenter.h"
#include "features/notifications/os/notification_toast_form.h"
#include "features/notifications/os/windows_toast_surface.h"

#include "support/async_test.h"

#include <QtTest>

#include <stdexcept>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace windows_toast_surface_detail {

// Notes down what the surface hands over and returns answers set by the test. The test and the
// surface share ownership, so the lists can still be read after the calls.
class RecordingToastPlatform final : public WindowsToastPlatform {
public:
    // An empty result means the set-up worked; a value is the error text.
    std::optional<QString> registerApp(const WindowsToastIdentity& identity) override
    {
        registered.append(identity);
        return registerError;
    }
    // The toast is recorded whatever the answer is, so shown counts attempts, including refused
    // ones.
    ShowResult show(const QString& aumid, const QString& xml, std::int32_t number) override
    {
        shown.append({aumid, xml, number});
        return answer;
    }

    struct Toast {
        QString aumid;
        QString xml;
        std::int32_t number;
    };
    QList<WindowsToastIdentity> registered;
    QList<Toast> shown;
    std::optional<QString> registerError;
    // The set-up test leaves this at its default, so a default ShowResult must not count as a
    // refusal.
    ShowResult answer;
};

// Just the id and title vary, so any difference between two toasts comes from them.
AppNotification notification(const QString& id, const QString& title)
{
    AppNotification n;
    n.notificationId = id;
    n.title = title;
    n.body = QStringLiteral("PO-77 was claimed");
    n.route = QStringLiteral("/order-management");
    n.referenceId = QStringLiteral("PO-77");
    return n;
}

// Runs one show to its end and returns the exception's text, or an empty string if nothing was
// thrown. An exception not derived from std::exception passes through to the test.
QString errorOf(WindowsToastSurface& surface, const AppNotification& n)
{
    try {
        runTask(surface.show(n));
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    }
    return QString();
}

} // namespace windows_toast_surface_detail

using namespace windows_toast_surface_detail;

class TestWindowsToastSurface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theIdentityComesFromTheAppNameUnlessTheProcessHasOne()
    {
        // The empty second argument stands for a process without an id, so the id is built from
        // the app name.
        const WindowsToastIdentity own = windowsToastIdentity(QStringLiteral("Ferrolyn (QA)"), QString(), QStringLiteral("C:\\a\\b.png"));
        QCOMPARE(own.appUserModelId, QStringLiteral("Velk.FerrolynQA"));
        QCOMPARE(own.activatorGuid, windowsActivatorGuid(QStringLiteral("Velk.FerrolynQA")));
        QCOMPARE(own.appName, QStringLiteral("Ferrolyn (QA)"));
        const WindowsToastIdentity runner = windowsToastIdentity(QStringLiteral("Ferrolyn"), QStringLiteral("Mardex.Velk.Main"), QString());
        QCOMPARE(runner.appUserModelId, QStringLiteral("Mardex.Velk.Main"));
        // The GUID follows the process's own id, not the app name, so id and GUID stay a matching
        // pair.
        QCOMPARE(runner.activatorGuid, windowsActivatorGuid(QStringLiteral("Mardex.Velk.Main")));
    }

    // The set-up runs once; each toast carries its XML and its id's number,
    // and the same id shown twice goes out twice under one number.
    void theSetUpRunsOnceAndEveryToastIsHandedOver()
    {
        auto platform = std::make_shared<RecordingToastPlatform>();
        const WindowsToastIdentity identity =
            windowsToastIdentity(QStringLiteral("Ferrolyn (QA)"), QString(), QStringLiteral("/opt/ferrolyn/data/banner_on_light.png"));
        // The last argument is the scheme of the launch links, the same one given to buildToastXml
        // below.
        WindowsToastSurface surface(platform, identity, QStringLiteral("ferrolyn-qa"));

        const AppNotification first = notification(QStringLiteral("n-1"), QStringLiteral("Claimed & <sent>"));
        // Each show finishes before the next begins, so this covers one set-up for shows in
        // sequence, not for overlapping ones.
        runTask(surface.show(first));
        runTask(surface.show(first));
        runTask(surface.show(notification(QStringLiteral("n-2"), QStringLiteral("Other"))));

        QCOMPARE(platform->registered.size(), 1);
        QCOMPARE(platform->registered.front(), identity);
        QCOMPARE(platform->shown.size(), 3);
        const QString iconUri = QUrl::fromLocalFile(identity.iconPath).toString();
        QCOMPARE(platform->shown[0].xml, buildToastXml(QStringLiteral("ferrolyn-qa"), first, iconUri));
        QVERIFY(platform->shown[0].xml.contains(QStringLiteral("Claimed &amp; &lt;sent&gt;")));
        // The toast goes out under the id that was registered.
        QCOMPARE(platform->shown[0].aumid, QStringLiteral("Velk.FerrolynQA"));
        QCOMPARE(platform->shown[0].number, toastNumberFor(QStringLiteral("n-1")));
        // The number depends on the notification id, so showing n-1 again repeats it, while n-2
        // gets another.
        QCOMPARE(platform->shown[1].number, platform->shown[0].number);
        QCOMPARE(platform->shown[2].number, toastNumberFor(QStringLiteral("n-2")));
        QVERIFY(platform->shown[2].number != platform->shown[0].number);
    }

    // A failed set-up is not retried per toast: every toast fails with its error.
    void aFailedSetUpFailsEveryLaterToast()
    {
        auto platform = std::make_shared<RecordingToastPlatform>();
        // Set before the first show, because the outcome of the set-up is kept from then on.
        platform->registerError = QStringLiteral("save shortcut failed (0x80070005)");
        WindowsToastSurface surface(platform, windowsToastIdentity(QStringLiteral("Ferrolyn"), QString(), QString()),
                                    QStringLiteral("ferrolyn"));
        // The surface puts its own prefix before the platform's text, which tells a set-up error
        // from a refused toast.
        const QString expected = QStringLiteral("toast set-up failed: save shortcut failed (0x80070005)");
        QCOMPARE(errorOf(surface, notification(QStringLiteral("n-1"), QStringLiteral("A"))), expected);
        QCOMPARE(errorOf(surface, notification(QStringLiteral("n-2"), QStringLiteral("B"))), expected);
        // Two shows but one registration: the second error comes from the remembered result.
        QCOMPARE(platform->registered.size(), 1);
        // After a failed set-up no toast reaches the platform.
        QVERIFY(platform->shown.isEmpty());
    }

    // The enum travels as an int, so it needs no metatype declaration of its own to be a column
    // type.
    void thePlatformsAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("shown") << int(WindowsToastPlatform::Shown::shown) << QString();
        // A machine without a toast runtime is not an error for the caller, so the expected text
        // is empty.
        QTest::newRow("no toast runtime: nothing shown, no failure")
            << int(WindowsToastPlatform::Shown::noToastPlatform) << QString();
        QTest::newRow("refused") << int(WindowsToastPlatform::Shown::failed) << QStringLiteral("toast refused: load toast xml failed (0xC00CE556)");
    }
    void thePlatformsAnswers()
    {
        QFETCH(int, answer);
        QFETCH(QString, error);
        auto platform = std::make_shared<RecordingToastPlatform>();
        // The platform returns a text in all three rows. For "shown" and for the missing runtime
        // it is "toast manager failed (0x80040154)", which must not surface as an error; the
        // refused row alone passes its text on.
        platform->answer = {WindowsToastPlatform::Shown(answer),
                            answer == int(WindowsToastPlatform::Shown::failed) ? QStringLiteral("load toast xml failed (0xC00CE556)")
                                                                               : QStringLiteral("toast manager failed (0x80040154)")};
        WindowsToastSurface surface(platform, windowsToastIdentity(QStringLiteral("Ferrolyn"), QString(), QString()),
                                    QStringLiteral("ferrolyn"));
        QCOMPARE(errorOf(surface, notification(QStringLiteral("n-1"), QStringLiteral("A"))), error);
        // The toast was tried once in each case, with no second attempt after a refusal.
        QCOMPARE(platform->shown.size(), 1);
    }

    // The presenter catches a refused toast: the caller never sees it.
    void aRefusedToastStopsAtThePresenter()
    {
        auto platform = std::make_shared<RecordingToastPlatform>();
        platform->answer = {WindowsToastPlatform::Shown::failed, QStringLiteral("show toast failed (0x80070490)")};
        auto surface = std::make_shared<WindowsToastSurface>(
            platform, windowsToastIdentity(QStringLiteral("Ferrolyn"), QString(), QString()), QStringLiteral("ferrolyn"));
        DesktopNotificationPresenter presenter({}, surface);
        // runTask passes on what a task throws, so an error escaping the presenter would fail the
        // test here without a check of its own.
        runTask(presenter.showOsNotification(notification(QStringLiteral("n-1"), QStringLiteral("A"))));
        // This shows that the presenter did reach the platform; otherwise the test would also pass
        // if it had skipped the toast.
        QCOMPARE(platform->shown.size(), 1);
    }

    // The factory's result can be null, so code that builds a surface from it has to check first.
    // Q_OS_WIN is decided at compile time, so a build holds one of the two checks.
    void thereIsNoNativePlatformOffWindows()
    {
#if defined(Q_OS_WIN)
        QVERIFY(makeNativeWindowsToastPlatform());
#else
        QVERIFY(!makeNativeWindowsToastPlatform());
#endif
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestWindowsToastSurface)
#include "tst_windows_toast_surface.moc"
