// The update cycle on a fake clock: start-to-start rhythm with pauses, the
// 8 s watchdog, staging of patches and the conditions of the two prompts.

#include "core/config/build_settings.h"
#include "core/providers/core_providers.h"
#include "features/app_update/app_update_notifier.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <QCryptographicHash>

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

namespace {

constexpr std::int64_t kMinute = 60 * 1000;

// A complete feed entry. The fakes look at neither address, size nor hash;
// installerGivesUpInTheCycle overwrites these three because the real download checks them. Version
// and build together make the text shown to the user: 2.0.0 and 30 give "2.0.0 (30)".
WindowsUpdate entry(qint64 build, QString notes = QString())
{
    WindowsUpdate update;
    update.build = build;
    update.version = QStringLiteral("2.0.0");
    update.url = QStringLiteral("https://downloads.example/setup.exe");
    update.size = 10;
    update.sha256 = QString(64, QLatin1Char('a'));
    update.notes = std::move(notes);
    return update;
}

// The verifier reports status 0 and the same name as requiredSigner, so a signature check against
// these options succeeds without looking at the file. A test that needs another outcome sets its
// own verifier.
WindowsUpdateOptions fakeOptions()
{
    WindowsUpdateOptions options;
    options.feedUrl = QStringLiteral("https://feed.example/ferrolyn/update-windows.json");
    options.requiredSigner = QStringLiteral("Ferrolyn Software Inc.");
    options.verifier = [](QString) -> QCoro::Task<AuthenticodeResult> {
        co_return AuthenticodeResult{0, QStringLiteral("Ferrolyn Software Inc.")};
    };
    return options;
}

// The installer road with its answers and optional gates that hold a check or a download.
class FakeInstaller final : public WindowsUpdateService {
public:
    FakeInstaller() : WindowsUpdateService(fakeOptions()) {}

    std::optional<WindowsUpdate> offer;
    // Path reported for a finished download; without a value the download counts as failed.
    std::optional<QString> downloadResult;
    std::shared_ptr<Completer<void>> checkGate;
    std::shared_ptr<Completer<void>> downloadGate;
    // Builds reported as abandoned. The test fills this set itself, since the fake adds nothing to
    // it after a failed download.
    std::set<qint64> givenUp;
    int checks = 0;
    int downloads = 0;
    QStringList discarded;

    QCoro::Task<std::optional<WindowsUpdate>> check() override
    {
        // Counted before the wait, so a check that hangs on its gate is already visible in the
        // counter. The offer is read after the wait and can still be changed until the gate opens.
        ++checks;
        auto gate = checkGate;
        if (gate)
            co_await *gate;
        std::optional<WindowsUpdate> answer = offer;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> download(WindowsUpdate, std::function<void(double)> progress) override
    {
        ++downloads;
        // The local copy keeps the completer alive until the wait is over, even if the test resets
        // downloadGate.
        auto gate = downloadGate;
        if (gate)
            co_await *gate;
        if (progress)
            progress(1.0);
        std::optional<QString> answer = downloadResult;
        co_return answer;
    }
    bool hasGivenUp(qint64 build) const override { return givenUp.contains(build); }
    QCoro::Task<void> sweepStaleDownloads() override { co_return; }
    // The base class declares this method const, so recording the path needs the cast; that is
    // valid because the tests create the fake as a non-const object. Nothing is deleted, so the
    // paths need not exist on disk.
    void discardDownload(const QString& path) const override { const_cast<FakeInstaller*>(this)->discarded << path; }
};

// The patch road with answers set by the test. None of its coroutines waits for anything, so the
// patch part of a cycle is finished when ensureStarted() or the clock's advance() returns.
class FakeCodePush final : public AppUpdateService {
public:
    CodePushStatus status = CodePushStatus::upToDate;
    std::optional<int> next;
    bool failDownload = false;
    int checks = 0;

    bool isAvailable() const override { return true; }
    QCoro::Task<CodePushStatus> check() override
    {
        ++checks;
        CodePushStatus answer = status;
        co_return answer;
    }
    QCoro::Task<std::optional<int>> nextPatchNumber() override
    {
        std::optional<int> answer = next;
        co_return answer;
    }
    QCoro::Task<void> download() override
    {
        // The text comes back in the log after "update failed: ", where codePushPhases looks for
        // it.
        if (failDownload)
            throw CodePushUpdateError(QStringLiteral("disk full"));
        co_return;
    }
};

// Patch notes by patch number. A gate wins over a text, and completing it supplies the notes
// themselves, so a test can let an answer arrive after a newer patch has taken over. A patch with
// neither has no notes.
struct NotesEndpoint {
    std::map<int, std::shared_ptr<Completer<std::optional<QString>>>> gates;
    std::map<int, QString> texts;

    AppUpdateNotifier::NotesFetch fetch()
    {
        return [this](int patch) -> QCoro::Task<std::optional<QString>> {
            // Asked with contains() first, because operator[] on a map would insert an empty entry
            // for the patch.
            auto gate = gates.contains(patch) ? gates[patch] : nullptr;
            if (gate)
                co_return co_await *gate;
            if (!texts.contains(patch))
                co_return std::nullopt;
            std::optional<QString> text = texts[patch];
            co_return text;
        };
    }
};

// The notifier holds plain pointers to the members above it, so it is declared last and destroyed
// before them.
struct Fixture {
    FakeClock clock;
    AppLifecycle lifecycle;
    FakeInstaller installer;
    FakeCodePush codePush;
    NotesEndpoint notes;
    std::unique_ptr<AppUpdateNotifier> notifier;

    // Building the notifier starts no cycle. Tests set the answers of the fakes first and then
    // call ensureStarted(), which runs the first round right away.
    explicit Fixture(bool withInstaller = true)
    {
        AppUpdateNotifier::Deps deps;
        deps.clock = &clock;
        deps.scheduler = &clock;
        deps.lifecycle = &lifecycle;
        deps.codePush = &codePush;
        deps.installer = withInstaller ? &installer : nullptr;
        deps.fetchNotes = notes.fetch();
        notifier = std::make_unique<AppUpdateNotifier>(std::move(deps));
    }
    const AppUpdateState& state() const { return notifier->state(); }
};

// The real download and its give-up rule behind a feed that always offers
// build 50 from a loopback server (plain http, allowed for this test only).
class LoopbackInstaller final : public WindowsUpdateService {
public:
    LoopbackInstaller(WindowsUpdateOptions options, WindowsUpdate offer)
        : WindowsUpdateService(std::move(options)), m_offer(std::move(offer))
    {
    }
    int checks = 0;
    // Only the feed request is replaced. The download, the give-up rule and the clean-up are those
    // of the base class, which is what the test with this class is about.
    QCoro::Task<std::optional<WindowsUpdate>> check() override
    {
        ++checks;
        std::optional<WindowsUpdate> answer = m_offer;
        co_return answer;
    }

private:
    WindowsUpdate m_offer;
};

} // namespace

class TestAppUpdateCycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cyclesStartFifteenMinutesApart()
    {
        Fixture f;
        f.notifier->ensureStarted();
        // A second start must change nothing: still one round, and no second rhythm beside the
        // first.
        f.notifier->ensureStarted();
        QCOMPARE(f.notifier->rounds(), 1);
        QCOMPARE(f.installer.checks, 1);
        f.clock.advance(15 * kMinute - 1);
        QCOMPARE(f.notifier->rounds(), 1);
        f.clock.advance(1);
        QCOMPARE(f.notifier->rounds(), 2);
        QCOMPARE(f.installer.checks, 2);
        QCOMPARE(f.codePush.checks, 2);
    }

    // Hidden some minutes after a cycle started, resumed some minutes after that
    // start: the next cycle waits for the rest of the 15 minutes, or runs at once.
    void pauseInTheMiddle_data()
    {
        // All three times count from the start of the first cycle. nextAt is the later of resumeAt
        // and 15 minutes: resuming at 5 gives 15, resuming at 20 gives 20.
        QTest::addColumn<std::int64_t>("hideAt");
        QTest::addColumn<std::int64_t>("resumeAt");
        QTest::addColumn<std::int64_t>("nextAt");
        QTest::newRow("resumed at 5 min: 10 min later") << 2 * kMinute << 5 * kMinute << 15 * kMinute;
        QTest::newRow("resumed at 20 min: at once") << 2 * kMinute << 20 * kMinute << 20 * kMinute;
        QTest::newRow("hidden and resumed at once") << 7 * kMinute << 7 * kMinute << 15 * kMinute;
        QTest::newRow("resumed exactly at 15 min") << 14 * kMinute << 15 * kMinute << 15 * kMinute;
    }
    void pauseInTheMiddle()
    {
        QFETCH(std::int64_t, hideAt);
        QFETCH(std::int64_t, resumeAt);
        QFETCH(std::int64_t, nextAt);
        Fixture f;
        f.notifier->ensureStarted();
        f.clock.advance(hideAt);
        f.lifecycle.report(AppLifecycleState::hidden);
        QVERIFY(f.notifier->paused());
        f.clock.advance(resumeAt - hideAt);
        QCOMPARE(f.notifier->rounds(), 1); // no cycle while hidden, even past 15 min
        f.lifecycle.report(AppLifecycleState::resumed);
        // Fires timers that are already due without moving the time, so that a cycle scheduled
        // with no delay gets its turn.
        f.clock.runDue();
        // Resumed at 5 minutes, the clock moves 10 minutes less 1 ms without a cycle, and the last
        // millisecond brings round 2. Where nextAt equals resumeAt, round 2 has already run and
        // the block is skipped.
        if (nextAt > resumeAt) {
            QCOMPARE(f.notifier->rounds(), 1);
            f.clock.advance(nextAt - resumeAt - 1);
            QCOMPARE(f.notifier->rounds(), 1);
            f.clock.advance(1);
        }
        QCOMPARE(f.notifier->rounds(), 2);
        // And then 15 minutes from that start.
        f.clock.advance(15 * kMinute);
        // For the row resumed at 20 minutes this is at 35 minutes, not 30: the rhythm follows the
        // latest start and not the first one.
        QCOMPARE(f.notifier->rounds(), 3);
    }

    void minimisedPausesLikeHidden()
    {
        Fixture f;
        f.notifier->ensureStarted();
        f.lifecycle.report(AppLifecycleState::paused);
        f.clock.advance(40 * kMinute);
        QCOMPARE(f.notifier->rounds(), 1);
        f.lifecycle.report(AppLifecycleState::inactive); // neither pauses nor resumes
        // A cycle is long overdue here, 41 minutes after the start, so it would run if inactive
        // counted as a resume.
        f.clock.advance(kMinute);
        QCOMPARE(f.notifier->rounds(), 1);
        f.lifecycle.report(AppLifecycleState::resumed);
        f.clock.runDue();
        QCOMPARE(f.notifier->rounds(), 2);
    }

    void hiddenBeforeStartStillRunsTheFirstCycle()
    {
        Fixture f;
        f.lifecycle.report(AppLifecycleState::hidden);
        f.lifecycle.report(AppLifecycleState::resumed); // ignored: not started yet
        f.lifecycle.report(AppLifecycleState::hidden);
        // Starting runs the first round even though the app is hidden. The pause applies from the
        // second round on, which is overdue after 60 minutes and therefore runs as soon as the app
        // is resumed.
        f.notifier->ensureStarted();
        QCOMPARE(f.notifier->rounds(), 1);
        f.clock.advance(60 * kMinute);
        QCOMPARE(f.notifier->rounds(), 1);
        f.lifecycle.report(AppLifecycleState::resumed);
        f.clock.runDue();
        QCOMPARE(f.notifier->rounds(), 2);
    }

    void watchdogReleasesThePatchPromptAfterEightSeconds()
    {
        Fixture f;
        test::LogCapture logs;
        f.installer.checkGate = std::make_shared<Completer<void>>(); // the feed stays silent
        f.codePush.status = CodePushStatus::restartRequired;
        f.codePush.next = 4;
        f.notifier->ensureStarted();
        // The patch road is done at once with patch 4, but its prompt has to wait until the
        // installer road has reported, since an installer found there holds the patch prompt back.
        QCOMPARE(f.state().phase, AppUpdatePhase::readyToRestart);
        QVERIFY(!f.state().fullCheckDone);
        QVERIFY(!f.state().showsPatchPrompt());
        f.clock.advance(7999);
        QVERIFY(!f.state().showsPatchPrompt());
        f.clock.advance(1);
        // The watchdog marks the installer check as done at exactly 8 s. Without it, a feed that
        // never answers would keep the patch prompt hidden.
        QVERIFY(f.state().fullCheckDone);
        QVERIFY(f.state().showsPatchPrompt());
        QVERIFY(logs.contains(QStringLiteral("did not report within 8s")));
        // A late answer with no update changes nothing visible.
        f.installer.checkGate->complete();
        QVERIFY(f.state().showsPatchPrompt());
    }

    void answeredFeedNeedsNoWatchdog()
    {
        Fixture f;
        test::LogCapture logs;
        f.codePush.status = CodePushStatus::restartRequired;
        f.codePush.next = 4;
        f.notifier->ensureStarted();
        QVERIFY(f.state().showsPatchPrompt());
        // Moves past the 8 s limit. A watchdog still armed after the feed has answered would write
        // its log line here.
        f.clock.advance(8000);
        QVERIFY(!logs.contains(QStringLiteral("did not report within 8s")));
    }

    void withoutAnInstallerRoadTheCycleCarriesOn()
    {
        Fixture f(false);
        test::LogCapture logs;
        f.codePush.status = CodePushStatus::restartRequired;
        f.codePush.next = 2;
        f.notifier->ensureStarted();
        // With no installer service the check counts as done straight away. The clock has not
        // moved yet, so this is not the watchdog's doing.
        QVERIFY(f.state().fullCheckDone);
        QVERIFY(f.state().showsPatchPrompt());
        QVERIFY(logs.contains(QStringLiteral("installer updates are unavailable")));
        f.clock.advance(15 * kMinute);
        QCOMPARE(f.codePush.checks, 2);
    }

    void codePushPhases_data()
    {
        // The enums travel as int, which QtTest can store in a table and print on a mismatch
        // without further declarations.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("failDownload");
        QTest::addColumn<int>("phase");
        QTest::newRow("up to date") << int(CodePushStatus::upToDate) << false << int(AppUpdatePhase::upToDate);
        QTest::newRow("unavailable") << int(CodePushStatus::unavailable) << false << int(AppUpdatePhase::unavailable);
        QTest::newRow("outdated, downloaded")
            << int(CodePushStatus::outdated) << false << int(AppUpdatePhase::readyToRestart);
        // Same status as the row above; the failing download alone turns readyToRestart into
        // failed.
        QTest::newRow("outdated, download fails") << int(CodePushStatus::outdated) << true << int(AppUpdatePhase::failed);
        QTest::newRow("restart required")
            << int(CodePushStatus::restartRequired) << false << int(AppUpdatePhase::readyToRestart);
    }
    void codePushPhases()
    {
        QFETCH(int, status);
        QFETCH(bool, failDownload);
        QFETCH(int, phase);
        Fixture f;
        test::LogCapture logs;
        f.codePush.status = CodePushStatus(status);
        f.codePush.failDownload = failDownload;
        f.codePush.next = 3;
        f.notifier->ensureStarted();
        QCOMPARE(int(f.state().phase), phase);
        if (failDownload)
            QVERIFY(logs.contains(QStringLiteral("[app_update] update failed: disk full")));
    }

    // The start-up call over the build settings: no feed, no cycle; a feed on
    // a platform without a signature check runs the cycle without the installer road.
    void startUpdateCycleFollowsTheFeedSetting_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<int>("rounds");
        QTest::newRow("no feed") << "" << 0;
        QTest::newRow("a feed") << "https://updates.example.invalid" << 2;
    }
    void startUpdateCycleFollowsTheFeedSetting()
    {
        QFETCH(QString, feed);
        QFETCH(int, rounds);
        BuildSettings settings = BuildSettings::current();
        settings.updateFeedUrl = feed;
        settings.patchNotesUrl.clear();
        // In place before startUpdateCycle() is called, because that call decides by the feed
        // address whether the cycle runs. The object has to live until the end of the test for the
        // override to cover both calls.
        ScopedBuildSettingsOverride scoped(settings);
        FakeClock clock;
        // Wraps a stack object in a shared_ptr whose deleter does nothing, because the providers
        // want shared ownership. The clock is declared before the container, so it outlives these
        // pointers.
        auto unowned = [](auto& value) { return std::shared_ptr<std::remove_reference_t<decltype(value)>>(&value, [](auto*) {}); };
        // The helper deduces its pointer type from the argument, so the casts choose which of the
        // clock's two interfaces each provider receives.
        ProviderContainer container({clockProvider.overrideWithValue(unowned(static_cast<Clock&>(clock))),
                                     schedulerProvider.overrideWithValue(unowned(static_cast<Scheduler&>(clock)))});
        test::LogCapture logs;
        AppUpdateNotifier& notifier = startUpdateCycle(container);
        // The second call must return the same notifier and must not start another cycle. With a
        // feed, the two rounds expected below are the start and the one at 15 minutes.
        QCOMPARE(&startUpdateCycle(container), &notifier);
        clock.advance(15 * kMinute);
        QCOMPARE(notifier.rounds(), rounds);
        QCOMPARE(notifier.state().phase, AppUpdatePhase::unavailable);
#ifndef Q_OS_WIN
        if (rounds > 0)
            QVERIFY(logs.contains(QStringLiteral("[win-update] installer updates are unavailable in this build")));
#endif
    }

    // The signer pins come from the build settings (or their environment variable) to the service.
    void signerPinsReachTheInstallerService()
    {
        const QString pin(64, u'c');
        // Passed in as an object instead of being set for the process, so the other tests do not
        // see the variable.
        QProcessEnvironment env;
        // Two entries separated by a comma. The first is 32 times CC joined by colons, with
        // chopped(1) taking off the last colon; it must come out as 64 lower-case characters
        // without separators. The second is no usable pin and comes back marked as invalid:x, so a
        // mistyped entry stays noticeable instead of vanishing from the list.
        env.insert(QStringLiteral("FERROLYN_INSTALLER_SIGNER_PINS"), QStringLiteral(" ") + QStringLiteral("CC:").repeated(32).chopped(1) + QStringLiteral(", x"));
        BuildSettings settings = BuildSettings::withOverrides(BuildSettings::current(), env);
        settings.installerSigner = QStringLiteral("Ferrolyn Software Inc.");
        ScopedBuildSettingsOverride scoped(settings);
        ProviderContainer container;
        const WindowsUpdateOptions& options = container.read(windowsUpdateServiceProvider).options();
        QCOMPARE(options.requiredSigner, QStringLiteral("Ferrolyn Software Inc."));
        QCOMPARE(options.signerPins, (QStringList{pin, QStringLiteral("invalid:x")}));
    }

    void noFeedTurnsTheCycleOff()
    {
        Fixture f;
        test::LogCapture logs;
        AppUpdateNotifier::Deps deps;
        deps.clock = &f.clock;
        deps.scheduler = &f.clock;
        deps.lifecycle = &f.lifecycle;
        deps.codePush = &f.codePush;
        deps.installer = &f.installer;
        deps.enabled = false;
        // The fixture's own notifier is never started, so a round, a check or a timer seen below
        // could only come from this one, which shares its clock and fakes.
        AppUpdateNotifier off(std::move(deps));
        off.ensureStarted();
        // Resuming can start an overdue cycle, so the pair is sent to show that it does not bring
        // a disabled notifier to life.
        f.lifecycle.report(AppLifecycleState::hidden);
        f.lifecycle.report(AppLifecycleState::resumed);
        f.clock.advance(60 * kMinute);
        QCOMPARE(off.rounds(), 0);
        QCOMPARE(f.installer.checks, 0);
        QCOMPARE(f.codePush.checks, 0);
        QCOMPARE(f.clock.pendingTimers(), 0);
        QVERIFY(!off.state().showsUpdatePrompt());
        QVERIFY(logs.contains(QStringLiteral("update checks are off")));
    }

    void stockUpdaterIsUnavailableEveryCycle()
    {
        FakeClock clock;
        AppUpdateService stock;
        // Installer, lifecycle and notes fetch are left unset. The notifier manages without them
        // and still runs both rounds, with the stock service answering unavailable in each.
        AppUpdateNotifier::Deps deps;
        deps.clock = &clock;
        deps.scheduler = &clock;
        deps.codePush = &stock;
        AppUpdateNotifier notifier(std::move(deps));
        notifier.ensureStarted();
        QCOMPARE(notifier.state().phase, AppUpdatePhase::unavailable);
        clock.advance(15 * kMinute);
        QCOMPARE(notifier.state().phase, AppUpdatePhase::unavailable);
        QCOMPARE(notifier.rounds(), 2);
    }

    void dismissedPatchStaysDismissedUntilANewerOne()
    {
        Fixture f;
        f.codePush.status = CodePushStatus::restartRequired;
        f.codePush.next = 3;
        f.notes.texts[3] = QStringLiteral("- faster search");
        f.notifier->ensureStarted();
        QCOMPARE(f.state().notes, std::optional<QString>(QStringLiteral("- faster search")));
        f.notifier->dismiss();
        QVERIFY(!f.state().showsPatchPrompt());
        f.clock.advance(15 * kMinute); // same patch again
        // A dismissal belongs to a patch number: finding patch 3 again keeps it, and only patch 4
        // lifts it.
        QVERIFY(f.state().dismissed);
        f.codePush.next = 4;
        f.clock.advance(15 * kMinute);
        QCOMPARE(f.state().nextPatch, std::optional<int>(4));
        QVERIFY(!f.state().dismissed);
        // The endpoint has no text for patch 4, so the notes must become empty; those of patch 3
        // would otherwise be shown for the wrong patch.
        QVERIFY(!f.state().notes.has_value());
        QVERIFY(f.state().showsPatchPrompt());
    }

    void notesOfAnOlderPatchAreDropped()
    {
        Fixture f;
        f.codePush.status = CodePushStatus::restartRequired;
        f.codePush.next = 3;
        auto late = std::make_shared<Completer<std::optional<QString>>>();
        // The notes of patch 3 hang during the first round without holding up the cycle, so 15
        // minutes later patch 4 is found and gets its own notes at once.
        f.notes.gates[3] = late;
        f.notes.texts[4] = QStringLiteral("notes of four");
        f.notifier->ensureStarted();
        f.codePush.next = 4;
        f.clock.advance(15 * kMinute);
        QCOMPARE(f.state().notes, std::optional<QString>(QStringLiteral("notes of four")));
        // This answer belongs to patch 3 while patch 4 is now the next one, so it must be dropped.
        // Accepting it would replace the right notes with older ones.
        late->complete(QStringLiteral("notes of three"));
        QCOMPARE(f.state().notes, std::optional<QString>(QStringLiteral("notes of four")));
    }

    void installerFoundHoldsThePatchPromptBack()
    {
        Fixture f;
        f.installer.offer = entry(30, QStringLiteral("- new installer"));
        // Keeps the download unfinished, so the state between "found" and "ready" can be looked
        // at.
        f.installer.downloadGate = std::make_shared<Completer<void>>();
        f.installer.downloadResult = QStringLiteral("/tmp/mardex-update-app-1/setup.exe");
        f.codePush.status = CodePushStatus::restartRequired;
        f.codePush.next = 5;
        f.notifier->ensureStarted();
        // Downloading: no prompt at all.
        QVERIFY(f.state().fullUpdateAvailable);
        QVERIFY(!f.state().showsInstallerPrompt());
        QVERIFY(!f.state().showsPatchPrompt());
        // A second cycle during the download starts no second download.
        f.clock.advance(15 * kMinute);
        // The count of checks stays at 1 as well: while a download is running, the next cycle does
        // not even ask the feed.
        QCOMPARE(f.installer.checks, 1);
        QCOMPARE(f.installer.downloads, 1);
        // Finishes the download with the path set above. The prompt follows at once, without the
        // clock moving.
        f.installer.downloadGate->complete();
        QVERIFY(f.state().showsInstallerPrompt());
        QCOMPARE(f.state().fullUpdateVersion, std::optional<QString>(QStringLiteral("2.0.0 (30)")));
        QCOMPARE(f.state().fullUpdateNotes, std::optional<QString>(QStringLiteral("- new installer")));
        // "KEEP CURRENT": the installer prompt goes, the patch prompt stays hidden.
        f.notifier->dismissWindowsUpdate();
        QVERIFY(!f.state().showsInstallerPrompt());
        QVERIFY(!f.state().showsPatchPrompt());
        // Refusing the prompt does not throw the file away. The notifier still holds it, which is
        // why the next cycle needs no second download for build 30.
        QCOMPARE(f.notifier->heldInstaller(), f.installer.downloadResult);
        // The same build later changes nothing; a newer one is fetched and offered.
        f.installer.downloadGate.reset();
        f.clock.advance(15 * kMinute);
        QCOMPARE(f.installer.downloads, 1);
        QVERIFY(!f.state().fullUpdateReady);
        f.installer.offer = entry(31);
        f.installer.downloadResult = QStringLiteral("/tmp/mardex-update-app-2/setup.exe");
        f.clock.advance(15 * kMinute);
        QCOMPARE(f.installer.downloads, 2);
        QVERIFY(f.state().showsInstallerPrompt());
        // Build 31 comes without notes, so those of build 30 must not stay behind.
        QVERIFY(!f.state().fullUpdateNotes.has_value());
        // The file of build 30 is discarded once build 31 has taken its place. The list having
        // exactly this one entry shows that the new file was left alone.
        QCOMPARE(f.installer.discarded, QStringList{QStringLiteral("/tmp/mardex-update-app-1/setup.exe")});
    }

    void failedOrGivenUpDownloadsReleaseThePatchPrompt_data()
    {
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("download failed") << false;
        QTest::newRow("build given up") << true;
    }
    void failedOrGivenUpDownloadsReleaseThePatchPrompt()
    {
        QFETCH(bool, givenUp);
        Fixture f;
        f.installer.offer = entry(30);
        // The feed still offers build 30 in this case, but the build is marked as abandoned before
        // the first cycle, so no download is started for it.
        if (givenUp)
            f.installer.givenUp.insert(30);
        f.codePush.status = CodePushStatus::restartRequired;
        f.codePush.next = 5;
        f.notifier->ensureStarted();
        QCOMPARE(f.installer.downloads, givenUp ? 0 : 1);
        // Both cases end alike: no installer on offer, the check reported as done and the patch
        // prompt free. Otherwise an installer that cannot be had would keep patches from being
        // offered.
        QVERIFY(!f.state().fullUpdateAvailable);
        QVERIFY(f.state().fullCheckDone);
        QVERIFY(f.state().showsPatchPrompt());
    }

    // Cycles at 0, 15, 30 and 45 minutes: an ordinary failure allows one more
    // attempt, a rejected signature none, and a good download is fetched once.
    void installerGivesUpInTheCycle_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<bool>("ready");
        QTest::newRow("wrong hash every time") << "hash" << 2 << false;
        QTest::newRow("server error every time") << "500" << 2 << false;
        QTest::newRow("signature rejected") << "signature" << 1 << false;
        QTest::newRow("good installer") << "" << 1 << true;
    }
    void installerGivesUpInTheCycle()
    {
        // Names the step that breaks: hash lets the server send other bytes, 500 makes the request
        // fail, and signature delivers the right file but has the verifier refuse it.
        QFETCH(QString, fault);
        QFETCH(int, downloads);
        QFETCH(bool, ready);
        const QByteArray bytes(4096, 'x');
        test::LoopbackHttpServer server([&](const test::RecordedRequest&) {
            if (fault == QLatin1String("500"))
                return test::TestReply(500, QByteArray("no"));
            // The wrong content is 4096 bytes long as well, so the size agrees with the offer and
            // the hash alone gives it away.
            return test::TestReply(200, fault == QLatin1String("hash") ? QByteArray(4096, 'y') : bytes,
                                   "application/octet-stream");
        });
        QTemporaryDir temp;
        WindowsUpdateOptions options;
        options.feedUrl = QStringLiteral("https://feed.example/ferrolyn/update-windows.json");
        options.requiredSigner = QStringLiteral("Ferrolyn Software Inc.");
        // Downloads go below a directory of this test's own, so the listing at the end shows
        // leftovers of these downloads only.
        options.tempRoot = temp.path();
        options.requireHttps = false;
        options.verifier = [fault](QString) -> QCoro::Task<AuthenticodeResult> {
            if (fault == QLatin1String("signature"))
                co_return AuthenticodeResult{0x800B0100u, std::nullopt};
            co_return AuthenticodeResult{0, QStringLiteral("Ferrolyn Software Inc.")};
        };
        // The offer describes the good file in all rows: its loopback address, its 4096 bytes and
        // their hash. Whether a download matches is decided by what the server sends.
        WindowsUpdate offer = entry(50);
        offer.url = server.baseUrl(QStringLiteral("/setup.exe"));
        offer.size = bytes.size();
        offer.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        LoopbackInstaller installer(options, offer);

        FakeClock clock;
        AppUpdateNotifier::Deps deps;
        deps.clock = &clock;
        deps.scheduler = &clock;
        deps.installer = &installer;
        AppUpdateNotifier notifier(std::move(deps));
        test::LogCapture logs;
        notifier.ensureStarted();
        // The fake clock triggers the cycles, but the downloads run over real sockets and need the
        // event loop, hence the waiting. Moving on too early would start a cycle during a
        // download, which does not ask the feed, and checks would then fall behind the loop
        // counter.
        for (int cycle = 1; cycle <= 4; ++cycle) {
            QTRY_COMPARE(installer.checks, cycle);
            // Wait until this cycle's check has reported.
            QTRY_VERIFY(notifier.state().fullUpdateReady || !notifier.state().fullUpdateAvailable);
            // The last pass also sets off a fifth cycle, at 60 minutes. The expected number of
            // downloads has to hold with that one included.
            clock.advance(15 * kMinute);
        }
        // Counted at the server, so this is the number of requests really sent and not of
        // download() calls.
        QCOMPARE(server.count(QStringLiteral("/setup.exe")), downloads);
        QCOMPARE(notifier.state().fullUpdateReady, ready);
        // A row ends in one of two ways: the build is given up and no file is held, or a file is
        // held and the build is not given up.
        QCOMPARE(installer.hasGivenUp(50), !ready);
        QCOMPARE(notifier.heldInstaller().has_value(), ready);
        if (!ready) {
            QVERIFY(!notifier.state().fullUpdateAvailable);
            QVERIFY(logs.contains(QStringLiteral("[win-update] giving up on build 50 for this session")));
            // Failed attempts must leave neither a file nor a directory behind.
            QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        }
    }

    void installerStartIsToldWhenItFails()
    {
        FakeClock clock;
        int launches = 0;
        QStringList seenArguments;
        bool launchWorks = false;
        QTemporaryDir dir;
        const QString installer = dir.filePath(QStringLiteral("setup.exe"));
        // The file has to exist and stay empty, to match the size of 0 and the hash that
        // HeldInstaller records for it through noteVerified().
        QFile file(installer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        // Offers build 40 and delivers the prepared file without a network request. Starting the
        // installer remains the base class's work, so that code runs here and ends in the launcher
        // set below.
        class HeldInstaller final : public WindowsUpdateService {
        public:
            using WindowsUpdateService::WindowsUpdateService;
            QString path;
            QCoro::Task<std::optional<WindowsUpdate>> check() override { co_return entry(40); }
            QCoro::Task<std::optional<QString>> download(WindowsUpdate, std::function<void(double)>) override
            {
                // The empty file's size and SHA-256.
                noteVerified(path, 0, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
                std::optional<QString> answer = path;
                co_return answer;
            }
            QCoro::Task<void> sweepStaleDownloads() override { co_return; }
        };
        WindowsUpdateOptions options = fakeOptions();
        // Captures the locals by reference, so launchWorks can be switched between the two
        // attempts while service and notifier stay the same. A launcher that returns false
        // explains itself through error.
        options.launcher = [&](const QString&, const QStringList& arguments, QString* error) {
            ++launches;
            seenArguments = arguments;
            if (!launchWorks)
                *error = QStringLiteral("access denied");
            return launchWorks;
        };
        HeldInstaller service(options);
        service.path = installer;
        AppUpdateNotifier::Deps deps;
        deps.clock = &clock;
        deps.scheduler = &clock;
        deps.installer = &service;
        AppUpdateNotifier notifier(std::move(deps));
        notifier.ensureStarted();
        QVERIFY(notifier.state().showsInstallerPrompt());

        int quits = 0;
        test::LogCapture logs;
        {
            // QCoro tasks begin running at once, and nothing in this one waits for the event loop,
            // so its effects can be checked right after the block.
            auto task = notifier.installWindowsUpdate([&] { ++quits; });
            Q_UNUSED(task);
        }
        QCOMPARE(launches, 1);
        QCOMPARE(quits, 0);
        // A failed start must not quit the app. The launcher's text goes into the state and the
        // prompt stays open, so the user can try again.
        QCOMPARE(notifier.state().installError, std::optional<QString>(QStringLiteral("access denied")));
        QVERIFY(notifier.state().showsInstallerPrompt());

        launchWorks = true;
        {
            auto task = notifier.installWindowsUpdate([&] { ++quits; });
            Q_UNUSED(task);
        }
        QCOMPARE(launches, 2);
        // Quitting is tied to a successful launch: after two attempts there is one quit, from the
        // second.
        QCOMPARE(quits, 1);
        QCOMPARE(seenArguments, (QStringList{QStringLiteral("/VERYSILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
                                             QStringLiteral("/RESTARTAPPLICATIONS"), QStringLiteral("/NOCANCEL")}));
    }

    void selfRestartSetsTheRelaunchWaitVariable()
    {
        QString program;
        QProcessEnvironment environment;
        bool starts = false;
        // Takes the place of the real process start. It records program and environment before it
        // answers, so both can be checked although the start is reported as failed.
        AppUpdateService service([&](const QString& exe, const QProcessEnvironment& env, QString* error) {
            program = exe;
            environment = env;
            if (!starts)
                *error = QStringLiteral("no such file");
            return starts;
        });
        int quits = 0;
        test::LogCapture logs;
        {
            auto task = service.restartOrQuit([&] { ++quits; });
            Q_UNUSED(task);
        }
        QCOMPARE(quits, 1); // quits even when the new copy did not start
        QVERIFY(logs.contains(QStringLiteral("[app_update] relaunch failed to start: no such file")));
        QCOMPARE(program, QCoreApplication::applicationFilePath());
        // The new copy receives the id of this process as decimal text in its environment.
        QCOMPARE(environment.value(QStringLiteral("MARDEX_RELAUNCH_WAIT_PID")),
                 QString::number(QCoreApplication::applicationPid()));
    }

    void feedUrlFollowsTheClient_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "https://u.example" << "ferrolyn" << "https://u.example/ferrolyn/update-windows.json";
        // Base, client and file name are joined with a single slash each, so a base that already
        // ends in one must not produce a double slash.
        QTest::newRow("trailing slash") << "https://u.example/feeds/" << "zdx"
                                        << "https://u.example/feeds/zdx/update-windows.json";
        QTest::newRow("no base: off") << "" << "ferrolyn" << "";
    }
    void feedUrlFollowsTheClient()
    {
        QFETCH(QString, base);
        QFETCH(QString, client);
        QFETCH(QString, url);
        QCOMPARE(installerFeedUrl(base, client), url);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAppUpdateCycle)
#include "tst_app_update_cycle.moc"
