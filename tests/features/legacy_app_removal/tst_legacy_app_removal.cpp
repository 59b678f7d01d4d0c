// Removal of the older per-client app: folder names, the liveness test, the
// shortcut match, the removal steps over a fake OS and a temporary profile,
// the memory of declines and failures, and the state holder's flow.

#include "features/legacy_app_removal/legacy_app_install.h"
#include "core/config/build_settings.h"
#include "features/legacy_app_removal/legacy_app_removal.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <QtTest>

#include <map>
#include <set>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

namespace {

// Both the signer FakeOs reports and the one most options expect, so the signature check passes
// unless a test changes one side.
const QString kSigner = QStringLiteral("Ferrolyn Software Inc.");

// Creates the parent folders first, because QFile does not. It returns void because QVERIFY leaves
// the function with a bare return when it fails.
void touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An install folder in the Squirrel layout.
void makeInstall(const QString& folder, bool dead = false, bool appFolder = true, bool updater = true)
{
    // The defaults give a live install: an updater, an "app-" folder and no ".dead" file. Each
    // flag changes one of these three signs. The folder is made first, so it exists even with
    // every part switched off.
    QDir().mkpath(folder);
    if (updater)
        touch(folder + QStringLiteral("/Update.exe"), "MZ");
    if (appFolder)
        QDir().mkpath(folder + QStringLiteral("/app-1.2.0"));
    if (dead)
        touch(folder + QStringLiteral("/.dead"));
}

// Writes the low byte first on any machine: "A" (0x41) becomes 41 00. There is no byte order mark
// or terminator, so the result can be joined to other bytes.
QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Plays the system for the removal. Tests set the inputs, such as processes and exitCode, and
// afterwards read the records in terminated, ran and events. The files are real: runAndWait writes
// its marker to disk, where isLiveInstall looks for it.
class FakeOs final : public LegacyRemovalOs {
public:
    // The path is fixed when the process is opened, just as a real handle stays tied to one
    // process after its id is given out again. It keeps a reference to the FakeOs and must not
    // outlive it.
    class Opened final : public OpenedProcess {
    public:
        Opened(FakeOs& os, std::uint32_t pid, std::optional<QString> image) : m_os(os), m_pid(pid), m_image(std::move(image)) {}
        std::optional<QString> imagePath() override { return m_image; }
        bool terminate() override
        {
            // Recorded before the result is known, so a refused attempt shows up in terminated
            // too.
            m_os.terminated.push_back(m_pid);
            return m_pid != 13; // 13 refuses to stop
        }

    private:
        FakeOs& m_os;
        std::uint32_t m_pid;
        std::optional<QString> m_image;
    };

    std::vector<ProcessRecord> processes;
    std::vector<std::uint32_t> terminated;
    // Lets a test list the running program itself inside the install folder and see that it is
    // spared.
    std::uint32_t self = 4242;
    AuthenticodeResult updaterSignature{0, kSigner};
    QStringList ran;
    QStringList shortcuts;
    std::optional<QString> programs;
    // Empty stands for an uninstaller that is still running when the time-out ends.
    std::optional<int> exitCode = 0;
    // What the uninstaller leaves behind: the folder it was run for is marked dead.
    bool uninstallerMarksDead = true;

    // Ids that passed to another program between the listing and the opening.
    std::map<std::uint32_t, QString> reusedAfterListing;
    // Ids whose image path cannot be read once opened.
    std::set<std::uint32_t> unreadable;
    // Ids whose process ended between the listing and the opening.
    std::set<std::uint32_t> exitedAfterListing;

    std::vector<ProcessRecord> runningProcesses() override { return processes; }
    // Gives null for a process that has ended or an id nobody knows. A reused id reports the new
    // program's path in place of the listed one.
    std::unique_ptr<OpenedProcess> openProcess(std::uint32_t pid) override
    {
        if (exitedAfterListing.contains(pid))
            return nullptr;
        std::optional<QString> image;
        if (const auto reused = reusedAfterListing.find(pid); reused != reusedAfterListing.end())
            image = reused->second;
        for (const ProcessRecord& p : processes) {
            // The test on image keeps a reused path from being overwritten by the listed one.
            if (!image && p.pid == pid)
                image = p.path;
        }
        if (!image)
            return nullptr;
        // Comes after the null check on purpose: an unreadable process does open, it just tells no
        // path. Done earlier, it would look like one that has ended.
        if (unreadable.contains(pid))
            image.reset();
        return std::make_unique<Opened>(*this, pid, image);
    }
    // Finishes without suspending, so the caller goes straight on and no clock step is needed. The
    // time-out argument is ignored; an empty exitCode plays that case.
    QCoro::Task<std::optional<int>> runAndWait(QString exe, QStringList arguments, int) override
    {
        ran << exe + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        events << QStringLiteral("run");
        // A run that timed out has not finished its work, so it leaves no marker. The marker goes
        // beside the exe, which is the top of the install folder.
        if (uninstallerMarksDead && exitCode)
            touch(QFileInfo(exe).absolutePath() + QStringLiteral("/.dead"));
        std::optional<int> answer = exitCode;
        co_return answer;
    }
    QStringList shortcutPaths() override { return shortcuts; }
    std::optional<QString> programsFolder() override { return programs; }
    std::uint32_t ownPid() override { return self; }
    QCoro::Task<AuthenticodeResult> verifySignature(QString) override
    {
        events << QStringLiteral("verify");
        AuthenticodeResult answer = updaterSignature;
        co_return answer;
    }
    // Null means the file could not be held. Otherwise the hold lasts as long as the pointer, and
    // its end is written to events. A caller that let go too early would put "release" before
    // "run".
    std::shared_ptr<void> holdUnchanged(const QString&) override
    {
        events << QStringLiteral("hold");
        if (!canHold)
            return nullptr;
        // The int carries no meaning; it only makes the pointer non-null. The deleter uses this,
        // so the hold must end before the FakeOs does.
        return std::shared_ptr<void>(new int(0), [this](void* p) {
            events << QStringLiteral("release");
            delete static_cast<int*>(p);
        });
    }
    QStringList events;
    bool canHold = true;
};

// A temporary profile: LOCALAPPDATA, the Start menu programs and the desktop.
struct Profile {
    // Deleted together with the Profile. The folders below are only names until a test creates
    // something in them.
    QTemporaryDir root;
    QString localAppData() const { return root.filePath(QStringLiteral("Local")); }
    QString programs() const { return root.filePath(QStringLiteral("Programs")); }
    QString desktop() const { return root.filePath(QStringLiteral("Desktop")); }
    QString install(const QString& name) const { return localAppData() + QLatin1Char('/') + name; }
};

} // namespace

class TestLegacyAppRemoval : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The guard is shared by the
    // whole process, so without the reset the first notifier to start would leave those in later
    // tests idle.
    void init() { LegacyAppRemovalNotifier::resetStartGuardForTests(); }

    void folderTable_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("client");
        QTest::addColumn<int>("env");
        QTest::addColumn<QStringList>("names");
        // All rows but the last share this setting. Beside good entries it holds one with blanks
        // around its parts, one without "=" and one without a client, so the rows also show that
        // bad entries do not spoil their neighbours.
        const QString table = QStringLiteral("ferrolyn=ferrolyn_desktop; zdx = zdx-app ;mardex=mardex;bad;=x;evil=..\\up;slash=a/b");
        // The order is part of the result, dash spelling first, because the lists are compared
        // element by element.
        QTest::newRow("both spellings") << table << "ferrolyn" << int(AppEnv::production)
                                        << QStringList{"ferrolyn-desktop", "ferrolyn_desktop"};
        QTest::newRow("dash stem") << table << "zdx" << int(AppEnv::production) << QStringList{"zdx-app", "zdx_app"};
        // With neither dash nor underscore in the stem, both spellings are equal. Keeping two
        // would make the same folder turn up twice.
        QTest::newRow("plain stem collapses") << table << "mardex" << int(AppEnv::production) << QStringList{"mardex"};
        QTest::newRow("staging suffix") << table << "mardex" << int(AppEnv::staging) << QStringList{"mardex-staging"};
        // The suffix keeps its dash in the underscore spelling as well, so it has to be added
        // after the two spellings are made.
        QTest::newRow("development suffix") << table << "ferrolyn" << int(AppEnv::development)
                                            << QStringList{"ferrolyn-desktop-development", "ferrolyn_desktop-development"};
        QTest::newRow("no row") << table << "kestrom" << int(AppEnv::production) << QStringList{};
        QTest::newRow("a stem with separators is refused") << table << "evil" << int(AppEnv::production) << QStringList{};
        QTest::newRow("a stem with a slash is refused") << table << "slash" << int(AppEnv::production) << QStringList{};
        QTest::newRow("empty setting") << QString() << "ferrolyn" << int(AppEnv::production) << QStringList{};
    }
    void folderTable()
    {
        QFETCH(QString, setting);
        QFETCH(QString, client);
        QFETCH(int, env);
        QFETCH(QStringList, names);
        QCOMPARE(installFolderNamesFor(parseLegacyFolderTable(setting), client, AppEnv(env)), names);
    }

    // Outside Windows there is no folder name to look for. On Windows the check is compiled out.
    void thisPlatformHasNoTable()
    {
#ifndef Q_OS_WIN
        QVERIFY(legacyInstallFolderNames().isEmpty());
#endif
    }

    // Each row after the first breaks just one of the three conditions, so a failure points to the
    // condition that is not honoured.
    void liveness_data()
    {
        QTest::addColumn<bool>("dead");
        QTest::addColumn<bool>("appFolder");
        QTest::addColumn<bool>("updater");
        QTest::addColumn<bool>("live");
        QTest::newRow("live") << false << true << true << true;
        QTest::newRow("marked dead") << true << true << true << false;
        QTest::newRow("no app- folder") << false << false << true << false;
        QTest::newRow("no updater") << false << true << false << false;
    }
    void liveness()
    {
        QFETCH(bool, dead);
        QFETCH(bool, appFolder);
        QFETCH(bool, updater);
        QFETCH(bool, live);
        QTemporaryDir temp;
        const QString folder = temp.filePath(QStringLiteral("ferrolyn-desktop"));
        makeInstall(folder, dead, appFolder, updater);
        if (!appFolder)
            QDir().mkpath(folder + QStringLiteral("/packages")); // a subfolder, but not "app-"
        QCOMPARE(isLiveInstall(folder), live);
        // A folder that does not exist counts as not live; it is no error.
        QVERIFY(!isLiveInstall(temp.filePath(QStringLiteral("missing"))));
    }

    // The shortcut is searched as raw bytes, not parsed. A match is the prefix anywhere in the
    // bytes, as UTF-16 or with one byte per character, and with A to Z in either case.
    void shortcutMatch_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("match");
        // The closing backslash is part of the prefix: it tells this folder from a sibling whose
        // name begins the same way.
        const QString prefix = QStringLiteral("C:\\Users\\Ann\\AppData\\Local\\ferrolyn-desktop\\");
        // The size is given because the literal holds zero bytes, and a plain string constructor
        // would stop at the first.
        QTest::newRow("utf-16, other case")
            << QByteArray("\x4c\0\0\0", 4) + utf16le(QStringLiteral("c:\\USERS\\ann\\appdata\\local\\Ferrolyn-Desktop\\app.exe"))
            << prefix << true;
        QTest::newRow("one byte per character") << QByteArray("xx C:\\users\\ann\\appdata\\local\\FERROLYN-DESKTOP\\Update.exe")
                                                << prefix << true;
        // The bytes agree up to "ferrolyn-desktop" and then have "2" where the prefix has its
        // backslash.
        QTest::newRow("a sibling folder") << QByteArray("C:\\Users\\Ann\\AppData\\Local\\ferrolyn-desktop2\\x.exe") << prefix
                                          << false;
        QTest::newRow("folder without separator") << QByteArray("C:\\Users\\Ann\\AppData\\Local\\ferrolyn-desktop") << prefix
                                                  << false;
        // The bytes hold the letter as UTF-8. How a letter outside ASCII looks in single bytes
        // depends on the encoding, so such a prefix is searched for as UTF-16 only.
        QTest::newRow("non-ASCII prefix only as UTF-16")
            << QByteArray("C:\\Users\\J\xc3\xb6rg\\x\\") << QStringLiteral("C:\\Users\\J\u00f6rg\\x\\") << false;
        QTest::newRow("non-ASCII prefix in UTF-16")
            << utf16le(QStringLiteral("c:\\users\\j\u00f6rg\\x\\a.exe")) << QStringLiteral("C:\\Users\\J\u00f6rg\\x\\") << true;
        // The bytes have a small ö and the prefix a capital Ö. Folding stops at A to Z, so the two
        // stay different.
        QTest::newRow("only A-Z fold") << utf16le(QStringLiteral("c:\\users\\j\u00f6rg\\x\\"))
                                       << QStringLiteral("C:\\Users\\J\u00d6rg\\x\\") << false;
        // A plain search finds an empty string everywhere, which would select every shortcut for
        // deletion. An empty prefix therefore matches nothing.
        QTest::newRow("empty prefix") << QByteArray("anything") << QString() << false;
    }
    void shortcutMatch()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, prefix);
        QFETCH(bool, match);
        QCOMPARE(shortcutPointsInto(bytes, prefix), match);
    }

    void removalStepsOnATemporaryProfile()
    {
        Profile profile;
        const QString install = profile.install(QStringLiteral("ferrolyn-desktop"));
        makeInstall(install);
        const QString inside = profile.programs() + QStringLiteral("/Ferrolyn/Ferrolyn.lnk");
        const QString desktopInside = profile.desktop() + QStringLiteral("/Ferrolyn.lnk");
        const QString elsewhere = profile.desktop() + QStringLiteral("/Other.lnk");
        touch(inside, utf16le(install + QStringLiteral("/app-1.2.0/Ferrolyn.exe")));
        // Upper case and one byte per character, so this file and the UTF-16 one above cover both
        // encodings and the case folding on disk.
        touch(desktopInside, (install + QStringLiteral("/Update.exe")).toUpper().toLatin1());
        // The folder name only begins like the install's, so this shortcut has to survive.
        touch(elsewhere, utf16le(profile.install(QStringLiteral("ferrolyn-desktop-beta/x.exe"))));
        // Left empty here, which is what allows its removal;
        // noProcessNoWaitAndAFullGitHubFolderStays puts a file in it.
        QDir().mkpath(profile.programs() + QStringLiteral("/GitHub, Inc"));

        FakeOs os;
        os.programs = profile.programs();
        // The last path is listed but never created, so the removal must get past a shortcut it
        // cannot read.
        os.shortcuts = {inside, desktopInside, elsewhere, profile.desktop() + QStringLiteral("/gone.lnk")};
        // Only 100 and 13 are to be ended. The path of 13 is in upper case, since Windows paths
        // are compared without case, and 13 is also the id that refuses to stop.
        os.processes = {{install + QStringLiteral("/app-1.2.0/Ferrolyn.exe"), 100},
                        {install.toUpper() + QStringLiteral("/APP-1.2.0/HELPER.EXE"), 13},
                        {install + QStringLiteral("-beta/app-1.0.0/Ferrolyn.exe"), 200}, // a sibling folder
                        {QStringLiteral("/usr/bin/other"), 300},
                        {install + QStringLiteral("/app-1.2.0/this-app.exe"), 4242}}; // this very process

        FakeClock clock;
        test::LogCapture logs;
        LegacyRemovalOptions options;
        options.updaterSigner = kSigner;
        // Runs up to its first wait before returning, so the processes have been dealt with by the
        // next line. The task is kept so that the clock can be moved while it is suspended.
        auto steps = removeLegacyInstall(install, os, clock, options);
        // 13 is listed although it refused: a process that cannot be stopped does not end the
        // removal.
        QCOMPARE(os.terminated, (std::vector<std::uint32_t>{100, 13}));
        QVERIFY(os.ran.isEmpty()); // waits 2 s after ending processes
        // One millisecond short of the wait. With the single step after it, this pins the wait to
        // exactly 2000 ms.
        clock.advance(1999);
        QVERIFY(os.ran.isEmpty());
        clock.advance(1);
        test::runTask(std::move(steps));

        QCOMPARE(os.ran, QStringList{install + QStringLiteral("/Update.exe --uninstall -s")});
        // The updater is held unchanged from its check until it has run.
        QCOMPARE(os.events, (QStringList{"hold", "verify", "run", "release"}));
        QVERIFY(logs.contains(QStringLiteral("(100): stopped")));
        QVERIFY(logs.contains(QStringLiteral("(13): could not stop")));
        QVERIFY(logs.contains(QStringLiteral("/Update.exe --uninstall -s: exit 0")));
        QVERIFY(!QFile::exists(inside));
        QVERIFY(!QFile::exists(desktopInside));
        QVERIFY(QFile::exists(elsewhere));
        QVERIFY(!QDir(profile.programs() + QStringLiteral("/GitHub, Inc")).exists());
        // The folder is still on disk; it counts as dead because the fake uninstaller left its
        // marker there.
        QVERIFY(!isLiveInstall(install));
    }

    // An id listed inside the folder may pass to another program before it is
    // ended: only a process whose path, read on the opened handle, is still
    // the listed one is ended.
    void reusedProcessIdsAreLeftRunning()
    {
        Profile profile;
        const QString install = profile.install(QStringLiteral("ferrolyn-desktop"));
        makeInstall(install);
        const QString app = install + QStringLiteral("/app-1.2.0/Ferrolyn.exe");
        FakeOs os;
        // The four ids share one listed path, so their different outcomes come only from what the
        // opened process reports: 100 the same path, 101 another program, 102 nothing, 103 the
        // same path in upper case.
        os.processes = {{app, 100}, {app, 101}, {app, 102}, {app, 103}};
        os.reusedAfterListing = {{101, QStringLiteral("C:/Windows/System32/notepad.exe")},
                                 {103, app.toUpper()}}; // the same program, other case: still the listed one
        os.unreadable = {102};
        // Opening this one gives null. The log uses the same words as for a process that refuses
        // to stop, and the id never reaches terminated.
        os.processes.push_back({install + QStringLiteral("/app-1.2.0/gone.exe"), 104});
        os.exitedAfterListing = {104};
        FakeClock clock;
        test::LogCapture logs;
        LegacyRemovalOptions options;
        options.updaterSigner = kSigner;
        auto steps = removeLegacyInstall(install, os, clock, options);
        // 100 and 103 were ended, so the 2 s wait applies, and without this step the task would
        // stay suspended.
        clock.advance(2000);
        test::runTask(std::move(steps));
        QCOMPARE(os.terminated, (std::vector<std::uint32_t>{100, 103}));
        QVERIFY(logs.contains(QStringLiteral("(104): could not stop")));
        QVERIFY(logs.contains(QStringLiteral("(101): left running, the id now belongs to C:/Windows/System32/notepad.exe")));
        // A path that cannot be read counts as a different program: in doubt, the process is left
        // alone.
        QVERIFY(logs.contains(QStringLiteral("(102): left running, the id now belongs to an unreadable process")));
    }

    void noProcessNoWaitAndAFullGitHubFolderStays()
    {
        Profile profile;
        const QString install = profile.install(QStringLiteral("zdx-app"));
        makeInstall(install);
        touch(profile.programs() + QStringLiteral("/GitHub, Inc/keep.txt"));
        FakeOs os;
        os.programs = profile.programs();
        os.exitCode.reset(); // still running after the time-out
        os.uninstallerMarksDead = false;
        FakeClock clock;
        test::LogCapture logs;
        LegacyRemovalOptions options;
        options.updaterSigner = kSigner;
        // With no process to end, the 2 s pause is skipped. If it were not, this call could not
        // finish, because nobody moves the fake clock.
        test::runTask(removeLegacyInstall(install, os, clock, options)); // no clock advance needed
        // The time-out does not lead to a second try.
        QCOMPARE(os.ran.size(), 1);
        QVERIFY(logs.contains(QStringLiteral("still running after 2 min")));
        QVERIFY(QDir(profile.programs() + QStringLiteral("/GitHub, Inc")).exists());
    }

    // "Update.exe" sits in a folder the user can write to: it runs only with the expected signature.
    void updaterRunsOnlyWhenSigned_data()
    {
        QTest::addColumn<quint32>("status");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("pins"); // the signer's certificate hash is 64 "a"
        // With no pins set, a status of 0 and the matching name are enough.
        QTest::newRow("signed by the expected signer") << 0u << kSigner << kSigner << true << "";
        QTest::newRow("unsigned") << 0x800B0100u << QString() << kSigner << false << "";
        QTest::newRow("another signer") << 0u << QStringLiteral("Mallory") << kSigner << false << "";
        // The signature itself is good, but there is no name to compare it with. A build without
        // this setting must run no updater at all.
        QTest::newRow("no signer configured") << 0u << kSigner << QString() << false << "";
        // "hold" is no signer but a mark for the test body, which makes the hold fail and then
        // puts kSigner back. The failed hold is then the only reason not to run.
        QTest::newRow("file cannot be held") << 0u << QStringLiteral("hold") << kSigner << false << "";
        QTest::newRow("pinned certificate") << 0u << kSigner << kSigner << true << QString(64, u'a');
        // Once pins are set, the name alone no longer counts: the certificate's hash of 64 "a" is
        // not among them.
        QTest::newRow("same name, certificate not pinned") << 0u << kSigner << kSigner << false << QString(64, u'f');
    }
    void updaterRunsOnlyWhenSigned()
    {
        QFETCH(quint32, status);
        QFETCH(QString, signer);
        QFETCH(QString, expected);
        QFETCH(bool, runs);
        QFETCH(QString, pins);
        Profile profile;
        const QString install = profile.install(QStringLiteral("mardex"));
        makeInstall(install);
        const QString shortcut = profile.desktop() + QStringLiteral("/Mardex.lnk");
        touch(shortcut, utf16le(install + QStringLiteral("/app-1.2.0/Mardex.exe")));
        FakeOs os;
        os.canHold = signer != QLatin1String("hold");
        if (!os.canHold)
            signer = kSigner;
        // A null string becomes no signer at all, which is different from a signer with an empty
        // name.
        os.updaterSignature = {status, signer.isNull() ? std::nullopt : std::optional<QString>(signer)};
        os.updaterSignature.certificateSha256 = QString(64, u'a');
        os.shortcuts = {shortcut};
        FakeClock clock;
        test::LogCapture logs;
        LegacyRemovalOptions options;
        options.updaterSigner = expected;
        options.updaterSignerPins = parseSignerPins(pins);
        test::runTask(removeLegacyInstall(install, os, clock, options));
        QCOMPARE(os.ran.size(), runs ? 1 : 0);
        // The same log line covers each way of not running, the failed hold included.
        QCOMPARE(logs.contains(QStringLiteral("signature not trusted")), !runs);
        QVERIFY(!QFile::exists(shortcut)); // the rest of the removal goes on
    }

    // The updater's signer and its pins come from the settings as a pair: the
    // older app's own signer with its own pins, else the installer's pair.
    void signerSettingsReachTheRemoval_data()
    {
        // Two values that can be told apart: a is the installer's pin and b the older app's.
        const QString a(64, u'a');
        const QString b(64, u'b');
        QTest::addColumn<QString>("legacySigner");
        QTest::addColumn<QString>("legacyPins");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<QStringList>("pins");
        // The older app's pins are set without a signer, so they are ignored and do not end up
        // beside the installer's name.
        QTest::newRow("installer's pair") << "" << b << kSigner << QStringList{a};
        QTest::newRow("own pair") << "Mardex Ltd" << b << "Mardex Ltd" << QStringList{b};
        // The pins stay empty here. Filling them in from the installer would tie one signer's name
        // to another signer's certificate.
        QTest::newRow("own signer, no own pins") << "Mardex Ltd" << "" << "Mardex Ltd" << QStringList{};
    }
    void signerSettingsReachTheRemoval()
    {
        QFETCH(QString, legacySigner);
        QFETCH(QString, legacyPins);
        QFETCH(QString, signer);
        QFETCH(QStringList, pins);
        BuildSettings settings = BuildSettings::current();
        settings.installerSigner = kSigner;
        settings.installerSignerPins = QString(64, u'a');
        settings.legacyAppSigner = legacySigner;
        settings.legacyAppSignerPins = legacyPins;
        // In place before the container is read, so that the service is built from these values.
        // It ends with the test's scope.
        ScopedBuildSettingsOverride scoped(settings);
        ProviderContainer container;
        // The cast reaches options() on the concrete class. Another implementation would give
        // null, and the check below stops before it is used.
        auto* service = dynamic_cast<WindowsLegacyAppRemovalService*>(&container.read(legacyAppRemovalServiceProvider));
        QVERIFY(service);
        QCOMPARE(service->options().updaterSigner, signer);
        QCOMPARE(service->options().updaterSignerPins, pins);
    }

    // Three declines or a single failure stop the question. After two declines the answer is still
    // yes, and reset brings it back after the third.
    void memory()
    {
        MemoryPreferenceStore store;
        LegacyAppRemovalMemory memory(store);
        QVERIFY(memory.shouldAsk());
        memory.recordKept();
        memory.recordKept();
        QVERIFY(memory.shouldAsk());
        // The key is spelled out because the value outlives the process: under another name,
        // earlier answers would be forgotten.
        QCOMPARE(store.getInt(QStringLiteral("legacy_app_removal_kept_count")), std::optional<qint64>(2));
        memory.recordKept();
        QVERIFY(!memory.shouldAsk());
        memory.reset();
        // The reset removes the entry; it does not write a zero.
        QVERIFY(!store.contains(QStringLiteral("legacy_app_removal_kept_count")));
        QVERIFY(memory.shouldAsk());
        memory.recordFailed();
        QCOMPARE(store.getBool(QStringLiteral("legacy_app_removal_failed")), std::optional<bool>(true));
        QVERIFY(!memory.shouldAsk());
    }

    // The whole flow over a temporary LOCALAPPDATA, across "starts" of the process.
    void offerAnswerAndMemoryAcrossStarts()
    {
        Profile profile;
        const QStringList names{QStringLiteral("ferrolyn-desktop"), QStringLiteral("ferrolyn_desktop")};
        // Only the second spelling exists on disk, so the offer has to name that folder and not
        // the first.
        makeInstall(profile.install(names[1]));
        MemoryPreferenceStore store;
        LegacyAppRemovalMemory memory(store);
        FakeClock clock;
        auto os = std::make_shared<FakeOs>();
        LegacyRemovalOptions options;
        options.updaterSigner = kSigner;
        WindowsLegacyAppRemovalService service(profile.localAppData(), os, clock, options);

        // Imitates a new process: the guard is cleared and the notifier is new, while the store
        // and the folders carry over. What a notifier knows about earlier starts can come only
        // from the store.
        auto start = [&] {
            LegacyAppRemovalNotifier::resetStartGuardForTests();
            auto notifier = std::make_unique<LegacyAppRemovalNotifier>(names, service, memory);
            test::runTask(notifier->ensureStarted());
            return notifier;
        };

        // Two declines are remembered; the third stops the offers.
        for (int decline = 1; decline <= 3; ++decline) {
            auto notifier = start();
            QCOMPARE(notifier->state().phase, LegacyAppRemovalPhase::offer);
            QCOMPARE(notifier->state().installDirs, QStringList{profile.install(names[1])});
            QVERIFY(notifier->state().isVisible());
            test::runTask(notifier->answer(false));
            QCOMPARE(notifier->state().phase, LegacyAppRemovalPhase::closed);
            QCOMPARE(store.getInt(QStringLiteral("legacy_app_removal_kept_count")), std::optional<qint64>(decline));
        }
        // The install is still live, but three declines are stored, so no offer is made.
        QCOMPARE(start()->state().phase, LegacyAppRemovalPhase::idle);

        // No live install resets the memory; then a removal that works.
        QDir(profile.install(names[1])).removeRecursively();
        // Idle again, this time because there is no install. This start also clears the count, so
        // an install that comes back is offered afresh.
        QCOMPARE(start()->state().phase, LegacyAppRemovalPhase::idle);
        QVERIFY(!store.contains(QStringLiteral("legacy_app_removal_kept_count")));
        makeInstall(profile.install(names[0]));
        {
            auto notifier = start();
            QCOMPARE(notifier->state().phase, LegacyAppRemovalPhase::offer);
            // Finishes without a clock step because FakeOs lists no processes. It ends as removed
            // because the fake uninstaller marks the folder dead.
            test::runTask(notifier->answer(true));
            QCOMPARE(notifier->state().phase, LegacyAppRemovalPhase::removed);
            notifier->close();
            QCOMPARE(notifier->state().phase, LegacyAppRemovalPhase::closed);
        }

        // A removal that leaves the folder live fails and is never offered again.
        QDir(profile.install(names[0])).removeRecursively();
        // The earlier removal left its ".dead" file, so the folder is wiped and rebuilt to be live
        // again.
        makeInstall(profile.install(names[0]));
        // The uninstaller still reports exit code 0. The failure has to come from looking at the
        // folder again, not from the exit code.
        os->uninstallerMarksDead = false;
        {
            auto notifier = start();
            test::runTask(notifier->answer(true));
            QCOMPARE(notifier->state().phase, LegacyAppRemovalPhase::failed);
            QVERIFY(notifier->state().isVisible());
            QCOMPARE(store.getBool(QStringLiteral("legacy_app_removal_failed")), std::optional<bool>(true));
        }
        QCOMPARE(start()->state().phase, LegacyAppRemovalPhase::idle);
    }

    void startsOncePerProcessAndNoRowTouchesNothing()
    {
        Profile profile;
        makeInstall(profile.install(QStringLiteral("mardex")));
        MemoryPreferenceStore store;
        // A count of 1 is stored first so that an unwanted reset would show.
        store.setInt(QStringLiteral("legacy_app_removal_kept_count"), 1);
        LegacyAppRemovalMemory memory(store);
        FakeClock clock;
        WindowsLegacyAppRemovalService service(profile.localAppData(), std::make_shared<FakeOs>(), clock, {});

        // Without folder names the start ends before any search. A search that found nothing would
        // have cleared the count, as in offerAnswerAndMemoryAcrossStarts, but here it stays 1.
        LegacyAppRemovalNotifier noRow({}, service, memory);
        test::runTask(noRow.ensureStarted());
        QCOMPARE(noRow.state().phase, LegacyAppRemovalPhase::idle);
        QCOMPARE(store.getInt(QStringLiteral("legacy_app_removal_kept_count")), std::optional<qint64>(1));

        // The guard is process-wide: a rebuilt holder does not detect again.
        LegacyAppRemovalNotifier::resetStartGuardForTests();
        LegacyAppRemovalNotifier first({QStringLiteral("mardex")}, service, memory);
        test::runTask(first.ensureStarted());
        QCOMPARE(first.state().phase, LegacyAppRemovalPhase::offer);
        // The same install is still live and the guard is not reset this time, so only the guard
        // can keep this one idle.
        LegacyAppRemovalNotifier rebuilt({QStringLiteral("mardex")}, service, memory);
        test::runTask(rebuilt.ensureStarted());
        QCOMPARE(rebuilt.state().phase, LegacyAppRemovalPhase::idle);
        // Answers outside their phase are ignored.
        rebuilt.close();
        // A yes while nothing is offered must not start a removal.
        test::runTask(rebuilt.answer(true));
        QCOMPARE(rebuilt.state().phase, LegacyAppRemovalPhase::idle);
    }

    // An empty root finds nothing; the name is not looked up in some other folder.
    void emptyLocalAppDataFindsNothing()
    {
        FakeClock clock;
        WindowsLegacyAppRemovalService service(QString(), std::make_shared<FakeOs>(), clock, {});
        QVERIFY(service.findInstalls({QStringLiteral("mardex")}).isEmpty());
        // Removing an empty list reports false, so having nothing to do does not count as a
        // success.
        QVERIFY(!test::runTask(service.remove({})));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below it
// for the test to link.
FERROLYN_TEST_GUILESS_MAIN(TestLegacyAppRemoval)
#include "tst_legacy_app_removal.moc"
