#include "core/config/client_config.h"
// The runner's main window: it loads the app library, hands it the deep-link
// plug-in, shows itself maximised once the app's view is in place, and stops
// the app when it closes. The app library is the built one
// (build/bundle/data/libapp.so, the folder beside this test's ../bundle).

#include "../../runner/app_window.h"
#include "../../runner/deep_link_plugin.h"

#include "support/log_capture.h"
#include "support/resident_pages.h"

#include "core/platform/relocation_pages.h"

#include <QDir>
#include <QLibrary>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrolyn;

namespace {

QString builtDataDir()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bundle/data"));
}

QString linkLine(const QString& link)
{
    return QStringLiteral("[DeepLinkListener] runtime link: ") + link;
}

} // namespace

class TestAppWindow : public QObject {
    Q_OBJECT

private slots:
    void opensHiddenThenShowsMaximisedWithTheAppsView()
    {
        runner::AppWindow window({builtDataDir(), {"velk-ferrolyn://open?a=1"}});
        QVERIFY(window.open("MARDEX", QPoint(10, 10), QSize(1280, 720)));
        // The app names the window after the tenant as soon as it starts.
        QCOMPARE(window.windowTitle(), ferrolyn::activeClient().displayName(ferrolyn::activeEnv()));
        // The runner's size, grown to the minimum the app sets for the screen,
        // and the whole window on the screen.
        QVERIFY(!window.minimumSize().isEmpty());
        const QRect available = window.screen()->availableGeometry();
        QCOMPARE(window.size(), QSize(1280, 720).expandedTo(window.minimumSize()).boundedTo(available.size()));
        QVERIFY2(available.contains(window.geometry()), "placed inside the screen");
        QVERIFY2(!window.isVisible(), "the window shows only once the event loop runs with the content");

        auto* view = window.findChild<QWidget*>("appRoot");
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), &window);

        QTRY_VERIFY(window.isVisible());
        QVERIFY(window.isMaximized());
    }

    // Once the app is loaded, the relocation tables of the app and of the
    // libraries loaded before it are out of memory, and the app runs.
    void loadingTheAppLeavesNoRelocationTableInMemory()
    {
        runner::AppWindow window({builtDataDir(), {}});
        QVERIFY(window.open("MARDEX", QPoint(10, 10), QSize(1280, 720)));

        QLibrary app(QDir(builtDataDir()).filePath(QStringLiteral("app")));
        QVERIFY(app.load());
        const auto entry = app.resolve(platform::kAppEntrySymbol);
        QVERIFY(entry);
        const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::pair<const char*, const void*> libraries[] = {
            {"the app", reinterpret_cast<const void*>(entry)},
            {"Qt Core", reinterpret_cast<const void*>(&qVersion)},
            {"Qt Widgets", QWidget::staticMetaObject.className()},
        };
        for (const auto& [name, inside] : libraries) {
            const LoadedObject object = loadedObjectAt(inside);
            QVERIFY2(object.phdrs, name);
            const std::vector<PageRange> pages = relocationPages(object, pageSize);
            QVERIFY2(!pages.empty(), name);
            for (const PageRange& range : pages)
                QVERIFY2(test::residentPages(range) == 0, name);
        }
        QTRY_VERIFY(window.isVisible());
        QVERIFY(window.findChild<QWidget*>("appRoot"));
    }

    void withoutTheAppLibraryOpenFails()
    {
        QTemporaryDir empty;
        runner::AppWindow window({empty.path(), {}});
        QVERIFY(!window.open("MARDEX", QPoint(10, 10), QSize(1280, 720)));
        QVERIFY(!window.findChild<QWidget*>("appRoot"));
        QTest::qWait(20);
        QVERIFY(!window.isVisible());
    }

    void forwardedLinkReachesTheAppAndRaisesTheWindow_data()
    {
        QTest::addColumn<QString>("windowState");
        QTest::addColumn<QString>("link");

        QTest::addRow("a minimised window is restored") << "minimised" << "velk-ferrolyn://open?a=2";
        QTest::addRow("a hidden window is shown") << "hidden" << "velk-ferrolyn://open?a=3";
        QTest::addRow("a start without a link only brings the window up") << "hidden" << QString();
    }

    void forwardedLinkReachesTheAppAndRaisesTheWindow()
    {
        QFETCH(QString, windowState);
        QFETCH(QString, link);
        runner::AppWindow window({builtDataDir(), {}});
        QVERIFY(window.open("MARDEX", QPoint(10, 10), QSize(1280, 720)));
        QTRY_VERIFY(window.isVisible());
        if (windowState == "minimised")
            window.showMinimized();
        else
            window.hide();
        QTRY_VERIFY(windowState == "minimised" ? window.isMinimized() : !window.isVisible());

        test::LogCapture log;
        window.takeForwardedLink(link);
        QCOMPARE(log.contains("runtime link:"), !link.isEmpty());
        if (!link.isEmpty())
            QVERIFY(log.contains(linkLine(link)));
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }

    void closingStopsTheApp()
    {
        runner::AppWindow window({builtDataDir(), {}});
        QVERIFY(window.open("MARDEX", QPoint(10, 10), QSize(1280, 720)));
        QTRY_VERIFY(window.isVisible());
        QPointer<QWidget> view = window.findChild<QWidget*>("appRoot");
        QVERIFY(view);

        // Without a tray the close quits after the app's save before quitting.
        window.close();
        QTRY_VERIFY2(view.isNull(), "the app's view goes with the app");
        test::LogCapture log;
        window.deepLinks().deliver("velk-ferrolyn://late");
        QVERIFY2(!log.contains("runtime link:"), "the stopped app no longer listens");
    }

    void deepLinkListenersMayLeaveWhileALinkIsDelivered()
    {
        runner::DeepLinkPlugin plugin;
        QStringList seen;
        platform::DeepLinkStream::Token second = 0;
        plugin.subscribe([&](const QString& link) {
            seen << "first:" + link;
            plugin.unsubscribe(second);
        });
        second = plugin.subscribe([&](const QString& link) { seen << "second:" + link; });
        const auto third = plugin.subscribe([&](const QString& link) { seen << "third:" + link; });

        plugin.deliver("a");
        QCOMPARE(seen, QStringList({"first:a", "third:a"}));

        plugin.unsubscribe(third);
        plugin.deliver(QString());
        plugin.deliver("b");
        QCOMPARE(seen, QStringList({"first:a", "third:a", "first:b"}));
    }
};

FERROLYN_TEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
