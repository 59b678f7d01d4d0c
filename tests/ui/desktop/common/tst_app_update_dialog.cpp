// The update prompts in a window: which prompt shows for which state, their
// texts, and what their buttons do (a failed installer start is shown).

#include "core/config/runtime_client.h"
#include "support/fake_clock.h"
#include "ui/desktop/common/app_update_dialog/app_update_dialog.h"
#include "ui/desktop/common/update_popup_fixtures.h"
#include "ui/desktop/common/update_style_popup.h"

#include <QLabel>
#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::StagedPatch;
using ferrolyn::test::texts;

namespace {

// Builds options that start no real program and examine no real signature. The launcher keeps the
// raw list pointer, so that list has to outlive the service using these options.
WindowsUpdateOptions heldOptions(std::function<bool()> launchWorks, QStringList* launched)
{
    WindowsUpdateOptions options;
    options.feedUrl = QStringLiteral("https://feed.example/ferrolyn/update-windows.json");
    options.requiredSigner = QStringLiteral("Ferrolyn Software Inc.");
    // Accepts whatever path it is given: status 0 and the same signer name as requiredSigner
    // above.
    options.verifier = [](QString) -> QCoro::Task<AuthenticodeResult> {
        co_return AuthenticodeResult{0, QStringLiteral("Ferrolyn Software Inc.")};
    };
    // Records the command before deciding the outcome, so failed attempts count too. The callback
    // is asked at each launch, which lets a test change the answer between two clicks; the error
    // text is set only on failure.
    options.launcher = [launchWorks, launched](const QString& program, const QStringList& arguments, QString* error) {
        launched->append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        if (!launchWorks())
            *error = QStringLiteral("access denied");
        return launchWorks();
    };
    return options;
}

// An installer road that has (or has not) a verified installer for build 40.
class Installer final : public WindowsUpdateService {
public:
    using WindowsUpdateService::WindowsUpdateService;
    // Decides what the service reports. Without a path, check() finds no update and download()
    // returns nothing; with one, build 40 is on offer and its file counts as downloaded.
    std::optional<QString> path;
    QString notes;
    QCoro::Task<std::optional<WindowsUpdate>> check() override
    {
        if (!path)
            co_return std::nullopt;
        WindowsUpdate update;
        update.build = 40;
        update.version = QStringLiteral("2.0.0");
        update.notes = notes;
        co_return update;
    }
    QCoro::Task<std::optional<QString>> download(WindowsUpdate, std::function<void(double)>) override
    {
        // The file is noted as verified before its path is handed back, so the caller never holds
        // a path the service has no record of. Size and digest fit the file that Fixture::build()
        // creates and leaves empty.
        if (path) // the empty file's size and SHA-256
            noteVerified(*path, 0, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        std::optional<QString> answer = path;
        co_return answer;
    }
    // Deletes nothing, so the prepared file in the test's directory stays in place.
    QCoro::Task<void> sweepStaleDownloads() override { co_return; }
};

// Finds a button by its accessible name and skips hidden ones. Returns null when there is no
// match, so a plain QVERIFY on the result checks that the button is on screen.
UpdateStylePopupButton* button(QWidget* root, const QString& label)
{
    for (auto* b : root->findChildren<UpdateStylePopupButton*>()) {
        if (b->accessibleName() == label && b->isVisible())
            return b;
    }
    return nullptr;
}

// Holds the fakes and the widgets built on them. The order of members is part of the design: the
// installer's callbacks use launchWorks and launched, and the notifier keeps addresses of the
// clock, patch and installer. Since destruction runs backwards, the window goes before the
// container, and the container before the fakes. The callbacks also capture this, so a fixture
// must stay where it was created.
struct Fixture {
    FakeClock clock;
    QTemporaryDir dir;
    bool launchWorks = true;
    QStringList launched;
    int quits = 0;
    Installer installer{heldOptions([this] { return launchWorks; }, &launched)};
    StagedPatch patch;
    std::optional<QString> patchNotes;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // Not owned here: the gate is created with the window as its parent and goes with it.
    AppUpdateGate* gate = nullptr;

    // Starts the gate with or without an installer on offer and returns once the notifier has
    // started. Tests set the installer notes or patchNotes before calling it, because they inspect
    // the popup straight afterwards. It returns void since the QVERIFY macros leave a function
    // with a plain return.
    void build(bool withInstaller)
    {
        if (withInstaller) {
            // The path has to be set before the container and gate exist, because check() answers
            // from it.
            installer.path = dir.filePath(QStringLiteral("setup.exe"));
            QFile file(*installer.path);
            file.open(QIODevice::WriteOnly);
        }
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{appUpdateProvider.overrideWith([this](Ref&) {
            AppUpdateNotifier::Deps deps;
            // One fake clock serves as both time source and scheduler, so a single advance() moves
            // the time and the timers together.
            deps.clock = &clock;
            deps.scheduler = &clock;
            deps.codePush = &patch;
            deps.installer = &installer;
            // Ignores the build number it is passed and reads patchNotes at the time of the call.
            deps.fetchNotes = [this](int) -> QCoro::Task<std::optional<QString>> {
                std::optional<QString> answer = patchNotes;
                co_return answer;
            };
            return std::make_shared<AppUpdateNotifier>(std::move(deps));
        })});
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        // The quit callback only counts, so a test can see that the app would have closed while
        // the test process keeps running.
        gate = new AppUpdateGate(new QLabel(QStringLiteral("the app")), *container, [this] { ++quits; }, window.get());
        gate->resize(window->size());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(container->read(appUpdateProvider.key()).started());
    }
    // Reads through the same container that the gate was given, so the test sees the very state
    // behind the popup.
    AppUpdateNotifier& notifier() { return container->read(appUpdateProvider.key()); }
    QString wordmark() { return container->read(clientConfigProvider.key()).state().wordmark(); }
};

} // namespace

class TestAppUpdateDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installerPromptInstalls()
    {
        Fixture f;
        // Covers three kinds of line: the dash is replaced by a separate bullet beside "faster
        // search", the empty line separates, and "1. numbered" stays as written.
        f.installer.notes = QStringLiteral("- faster search\n\n1. numbered");
        f.build(true);
        QVERIFY(f.gate->popup());
        QCOMPARE(f.gate->shownMode(), std::optional(AppUpdateDialogMode::installer));
        const QStringList shown = texts(f.gate->popup());
        QVERIFY(shown.contains(QStringLiteral("NEW UPDATE AVAILABLE")));
        QVERIFY(shown.contains(f.wordmark() + QStringLiteral(" 2.0.0 (40) is ready to install.")));
        QVERIFY(shown.contains(QStringLiteral("faster search")));
        QVERIFY(shown.contains(QStringLiteral("\u2022")));
        QVERIFY(shown.contains(QStringLiteral("1. numbered")));
        QVERIFY(shown.contains(f.wordmark() + QStringLiteral(" will close and reopen to finish updating. Save any unsaved work first.")));
        QVERIFY(button(f.gate->popup(), QStringLiteral("KEEP CURRENT")));
        QVERIFY(f.gate->popup()->closeButton());

        // A failed start must leave the prompt open with the launcher's error text in it and must
        // not quit the app.
        f.launchWorks = false;
        QTest::mouseClick(button(f.gate->popup(), QStringLiteral("INSTALL & RESTART")), Qt::LeftButton);
        // The popup is tested first because this expression is polled, and the text lookup needs a
        // popup to read from.
        QTRY_VERIFY(f.gate->popup() && texts(f.gate->popup()).contains(
                                           QStringLiteral("The installer could not be started: access denied")));
        QCOMPARE(f.quits, 0);

        // The same button has to work again after the failure. The launcher then holds two
        // commands, the refused one and this one, but only the second leads to a quit.
        f.launchWorks = true;
        QTest::mouseClick(button(f.gate->popup(), QStringLiteral("INSTALL & RESTART")), Qt::LeftButton);
        QTRY_COMPARE(f.quits, 1);
        QCOMPARE(f.launched.size(), 2);
        QCOMPARE(f.launched.last(), *f.installer.path + QStringLiteral(" /VERYSILENT /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS /NOCANCEL"));
    }

    // "KEEP CURRENT" and the close button hide the installer prompt; the staged
    // patch stays hidden since an installer build is held.
    void keepingTheInstallerHidesBothPrompts_data()
    {
        QTest::addColumn<bool>("viaClose");
        QTest::newRow("KEEP CURRENT") << false;
        QTest::newRow("close button") << true;
    }
    void keepingTheInstallerHidesBothPrompts()
    {
        QFETCH(bool, viaClose);
        Fixture f;
        f.build(true);
        QVERIFY(f.gate->popup());
        QWidget* target = viaClose ? f.gate->popup()->closeButton() : button(f.gate->popup(), QStringLiteral("KEEP CURRENT"));
        QTest::mouseClick(target, Qt::LeftButton);
        QTRY_VERIFY(!f.gate->popup());
        QVERIFY(!f.gate->shownMode());
        // Hiding the prompt does not drop the update: the installer is still ready, and that is
        // what keeps the patch prompt from taking its place.
        QCOMPARE(f.notifier().state().phase, AppUpdatePhase::readyToRestart);
        // Moves the clock on by 900,000 ms, which is 15 minutes, and then handles pending events,
        // so a prompt brought back by a timer would be seen.
        f.clock.advance(15 * 60 * 1000);
        QCoreApplication::processEvents();
        QVERIFY(!f.gate->popup());
    }

    void patchPrompt_data()
    {
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::addColumn<QString>("line");
        QTest::newRow("with notes") << std::optional<QString>(QStringLiteral("* better PDFs")) << "better PDFs";
        QTest::newRow("no notes") << std::optional<QString>() << "System stability and maintenance improvements.";
        // Notes made only of line breaks and spaces count as no notes, so the popup falls back to
        // the general sentence instead of an empty list.
        QTest::newRow("blank notes") << std::optional<QString>(QStringLiteral("\n \n")) << "System stability and maintenance improvements.";
    }
    void patchPrompt()
    {
        QFETCH(std::optional<QString>, notes);
        QFETCH(QString, line);
        Fixture f;
        f.patchNotes = notes;
        f.build(false);
        // No installer path was set, so check() offers nothing and the staged patch gets the
        // prompt.
        QCOMPARE(f.gate->shownMode(), std::optional(AppUpdateDialogMode::patch));
        const QStringList shown = texts(f.gate->popup());
        QVERIFY(shown.contains(QStringLiteral("A new update is ready to install.")));
        QVERIFY(shown.contains(QStringLiteral("This update includes:")));
        // On failure this prints the texts found, joined by bars, since a bare false would not
        // show which line was there instead.
        QVERIFY2(shown.contains(line), qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(button(f.gate->popup(), QStringLiteral("RESTART NOW")));
        QTest::mouseClick(button(f.gate->popup(), QStringLiteral("KEEP CURRENT")), Qt::LeftButton);
        QTRY_VERIFY(!f.gate->popup());
        QVERIFY(f.notifier().state().dismissed);
    }
};

FERROLYN_TEST_MAIN(TestAppUpdateDialog)
#include "tst_app_update_dialog.moc"
