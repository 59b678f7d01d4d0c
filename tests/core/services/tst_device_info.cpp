/*
 * Checks how device details are gathered from replaceable sources and turned into version labels.
 * The helper sources() builds a set of working sources on a shared preference store and a fake
 * clock, and single tests swap in one that throws, hangs or counts its calls. Gathering must still
 * finish when the package or the updater fails, leaving the affected values empty or without a
 * patch. The device id has to survive from one gathering to the next through the store, and the
 * loader has to gather just once.
 */
#include "core/services/device_info.h"

#include "support/async_test.h"
#include "support/fake_clock.h"

#include <QRegularExpression>
#include <QTest>

using namespace ferrolyn;

namespace {

// The patch is taken by value so that the coroutine frame owns its copy and does not depend on the
// caller's variable.
QCoro::Task<std::optional<int>> answer(std::optional<int> patch)
{
    co_return patch;
}

} // namespace

class TestDeviceInfo : public QObject {
    Q_OBJECT

    test::FakeClock m_clock;
    MemoryPreferenceStore m_prefs;

    // The returned sources hold plain pointers to m_prefs and m_clock, so they must not be used
    // after this test object is gone.
    DeviceInfoSources sources(std::optional<PackageInfo> package, std::optional<int> patch)
    {
        DeviceInfoSources s;
        s.packageInfo = [package] { return package; };
        s.osProductName = [] { return QStringLiteral("Windows 11 Pro"); };
        s.patchNumber = [patch] { return answer(patch); };
        s.preferences = &m_prefs;
        s.scheduler = &m_clock;
        return s;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and data row, so a device id stored by one
    // cannot reach the next. The clock is not reset; tests may rely only on how far they advance
    // it.
    void init() { m_prefs = MemoryPreferenceStore(); }

    void versionLabels_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<int>("patch"); // -1: none
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("ui");
        QTest::newRow("version, build and patch") << "1.4.0" << "27" << 3 << "1.4.0 (27)" << "1.4.0 (27) patch 3";
        QTest::newRow("no patch") << "1.4.0" << "27" << -1 << "1.4.0 (27)" << "1.4.0 (27)";
        QTest::newRow("an empty build gives the bare version") << "1.4.0" << "" << 3 << "1.4.0" << "1.4.0 patch 3";
        // The version is the base of both labels: with build 27 and patch 3 but no version,
        // neither label shows anything.
        QTest::newRow("no version gives nothing, patch or not") << "" << "27" << 3 << "" << "";
    }

    void versionLabels()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(int, patch);
        QFETCH(QString, release);
        QFETCH(QString, ui);
        // The int is wrapped explicitly because nullopt and a plain int have no common type for
        // the conditional operator.
        const std::optional<int> p = patch < 0 ? std::nullopt : std::optional<int>(patch);
        QCOMPARE(releaseVersionLabel(version, build), release);
        QCOMPARE(uiVersionLabel(version, build, p), ui);
    }

    void gathersEveryValue()
    {
        // This value is not in UUID form and still comes back unchanged, so a stored id is kept
        // whatever its shape.
        m_prefs.setString(QStringLiteral("device_id"), QStringLiteral("2f0c7d1e-stored"));
        const DeviceInfo info =
            test::runTask(gatherDeviceInfo(sources(PackageInfo{QStringLiteral("1.4.0"), QStringLiteral("27")}, 3)));
        QCOMPARE(info.deviceId, QStringLiteral("2f0c7d1e-stored"));
        QCOMPARE(info.appVersion, QStringLiteral("1.4.0"));
        QCOMPARE(info.osVersion, QStringLiteral("Windows 11 Pro"));
        QCOMPARE(info.releaseVersion, QStringLiteral("1.4.0 (27)"));
        QCOMPARE(info.uiVersion, QStringLiteral("1.4.0 (27) patch 3"));
        QCOMPARE(info.reportedAppVersion(), QStringLiteral("1.4.0 (27)"));
        // Comparing the dumped text fixes the order of the fields as well as their names and
        // values.
        QCOMPARE(info.toJson().dump(),
                 std::string("{\"device_id\":\"2f0c7d1e-stored\",\"app_version\":\"1.4.0\",\"os_version\":\"Windows 11 "
                             "Pro\",\"ui_version\":\"1.4.0 (27) patch 3\",\"release_version\":\"1.4.0 (27)\"}"));
    }

    void aMissingOrEmptyDeviceIdIsMadeAndStored_data()
    {
        QTest::addColumn<bool>("storeEmpty");
        QTest::newRow("nothing stored") << false;
        QTest::newRow("an empty id stored") << true;
    }

    void aMissingOrEmptyDeviceIdIsMadeAndStored()
    {
        QFETCH(bool, storeEmpty);
        if (storeEmpty)
            m_prefs.setString(QStringLiteral("device_id"), QString());
        const DeviceInfo first = test::runTask(gatherDeviceInfo(sources(std::nullopt, std::nullopt)));
        // A version 4 UUID in lower case without braces: the third group starts with 4 and the
        // fourth with 8, 9, a or b.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(first.deviceId)
                    .hasMatch());
        QCOMPARE(m_prefs.getString(QStringLiteral("device_id")), std::optional<QString>(first.deviceId));
        // The second gathering must find the stored id; a newly made one would differ from the
        // first.
        const DeviceInfo second = test::runTask(gatherDeviceInfo(sources(std::nullopt, std::nullopt)));
        QCOMPARE(second.deviceId, first.deviceId);
    }

    void unreadablePackageGivesEmptyVersions()
    {
        auto s = sources(std::nullopt, 3);
        // The return type is written out because a body that only throws would be deduced as void.
        // Patch 3 is available here, yet the UI label must stay empty.
        s.packageInfo = []() -> std::optional<PackageInfo> { throw std::runtime_error("no package"); };
        const DeviceInfo info = test::runTask(gatherDeviceInfo(s));
        QCOMPARE(info.appVersion, QString());
        QCOMPARE(info.releaseVersion, QString());
        QCOMPARE(info.uiVersion, QString());
        QCOMPARE(info.reportedAppVersion(), QString());
        QVERIFY(!info.deviceId.isEmpty());
    }

    void aSilentUpdaterCountsAsNoPatchAfterThreeSeconds()
    {
        Completer<std::optional<int>> never;
        auto s = sources(PackageInfo{QStringLiteral("1.4.0"), QStringLiteral("27")}, std::nullopt);
        // A coroutine lambda reads its captures through the closure object, so that object has to
        // live as long as the suspended task.
        s.patchNumber = [never]() -> QCoro::Task<std::optional<int>> { co_return co_await never; };
        auto run = test::startTask(gatherDeviceInfo(s));
        // The two steps straddle the limit: at 2999 ms the task must still be waiting, and the
        // last millisecond makes 3000.
        m_clock.advance(2999);
        QVERIFY(!run->done);
        m_clock.advance(1);
        QTRY_VERIFY(run->done);
        QCOMPARE(run->value->uiVersion, QStringLiteral("1.4.0 (27)"));
    }

    void aFailingUpdaterCountsAsNoPatch()
    {
        auto s = sources(PackageInfo{QStringLiteral("1.4.0"), QString()}, std::nullopt);
        // The unreachable co_return makes this lambda a coroutine, so the exception is carried by
        // the task and appears when it is awaited, not when the lambda is called.
        s.patchNumber = []() -> QCoro::Task<std::optional<int>> {
            throw std::runtime_error("updater failed");
            co_return 1;
        };
        QCOMPARE(test::runTask(gatherDeviceInfo(s)).uiVersion, QStringLiteral("1.4.0"));
    }

    void theLoaderGathersOnce()
    {
        int gathered = 0;
        auto s = sources(PackageInfo{QStringLiteral("1.4.0"), QStringLiteral("27")}, std::nullopt);
        // Each gathering asks for the product name, so this counter shows how often the sources
        // were really read.
        s.osProductName = [&gathered] {
            ++gathered;
            return QStringLiteral("Windows 10");
        };
        DeviceInfoLoader loader(s);
        const DeviceInfo a = test::runTask(loader.get());
        QVERIFY(!a.deviceId.isEmpty());
        // Every later read gives the kept value again (a read must not empty it for the next).
        for (int i = 0; i < 3; ++i)
            QCOMPARE(test::runTask(loader.get()), a);
        QCOMPARE(gathered, 1);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestDeviceInfo)
#include "tst_device_info.moc"
