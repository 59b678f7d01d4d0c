// The older-app removal popup in a window: held back behind an update prompt,
// the offer with its option row, the removing state and the two results.

#include "core/config/runtime_client.h"
#include "core/providers/core_providers.h"
#include "support/fake_clock.h"
#include "ui/desktop/common/legacy_app_removal_dialog/legacy_app_removal_dialog.h"
#include "ui/desktop/common/update_popup_fixtures.h"
#include "ui/desktop/common/update_style_popup.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::StagedPatch;
using ferrolyn::test::texts;

namespace {

// Always finds one install, so an offer can be made, and keeps a removal pending until the test
// completes the gate with the result it wants. This makes the removing state last as long as a
// test needs.
class FakeRemoval final : public LegacyAppRemovalService {
public:
    std::shared_ptr<Completer<bool>> gate = std::make_shared<Completer<bool>>();
    int removals = 0;
    QStringList findInstalls(const QStringList&) override { return {QStringLiteral("C:\\Users\\A\\AppData\\Local\\x")}; }
    QCoro::Task<bool> remove(QStringList) override
    {
        ++removals;
        // The local copy lives in the coroutine frame, so the completer stays alive while the
        // removal is suspended, even if the member were replaced.
        auto wait = gate;
        co_return co_await *wait;
    }
};

// Finds a button by its accessible name and returns null when there is none, so it can serve as a
// condition while waiting for a label to change.
UpdateStylePopupButton* buttonLabelled(QWidget* root, const QString& label)
{
    for (auto* b : root->findChildren<UpdateStylePopupButton*>()) {
        if (b->accessibleName() == label)
            return b;
    }
    return nullptr;
}

// Holds everything one popup test needs. Member order matters: the window goes first on
// destruction, then the container, and only then the clock, service, store and patch that the
// container's notifiers refer to. The memory is built from the store and so must follow it.
struct RemovalFixture {
    FakeClock clock;
    FakeRemoval service;
    MemoryPreferenceStore store;
    LegacyAppRemovalMemory memory{store};
    StagedPatch patch;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    LegacyAppRemovalGate* gate = nullptr;

    void build(bool patchStaged)
    {
        // Clears the static start guard before the notifier is created, so a start in an earlier
        // test does not keep this one from starting.
        LegacyAppRemovalNotifier::resetStartGuardForTests();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            legacyAppRemovalProvider.overrideWith([this](Ref&) {
                return std::make_shared<LegacyAppRemovalNotifier>(QStringList{QStringLiteral("x")}, service, memory);
            }),
            appUpdateProvider.overrideWith([this, patchStaged](Ref&) {
                AppUpdateNotifier::Deps deps;
                deps.clock = &clock;
                deps.scheduler = &clock;
                // A null codePush leaves the update side with no patch to offer, so the removal
                // popup has nothing to wait for.
                deps.codePush = patchStaged ? &patch : nullptr;
                return std::make_shared<AppUpdateNotifier>(std::move(deps));
            })});
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        // The raw pointer owns nothing: the window is passed as the parent, and Qt parents delete
        // their children.
        gate = new LegacyAppRemovalGate(new QLabel(QStringLiteral("the app")), *container, window.get());
        gate->resize(window->size());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    LegacyAppRemovalNotifier& removal() { return container->read(legacyAppRemovalProvider.key()); }
    AppUpdateNotifier& updates() { return container->read(appUpdateProvider.key()); }
    // The app name is read from the same configuration as the popup's texts, so the expected
    // sentences hold for whichever client is configured.
    QString name()
    {
        return container->read(clientConfigProvider.key()).state().displayName(container->read(appEnvProvider.key()).state());
    }
};

} // namespace

class TestLegacyAppRemovalDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldBackWhileThePatchPromptShows()
    {
        RemovalFixture f;
        f.build(true);
        f.updates().ensureStarted();
        // The notifier reaches the offer phase even though no popup shows. The holding back
        // happens in the gate, so phase and popup must be checked separately.
        QTRY_COMPARE(f.removal().state().phase, LegacyAppRemovalPhase::offer);
        QVERIFY(f.updates().state().showsPatchPrompt());
        QVERIFY(!f.gate->popup());
        // Dismissing the update prompt is enough to bring up the waiting offer; nothing has to be
        // started again.
        f.updates().dismiss();
        QTRY_VERIFY(f.gate->popup());
    }

    void removeWithTheOptionChecked()
    {
        RemovalFixture f;
        f.build(false);
        QTRY_VERIFY(f.gate->popup());
        const QStringList shown = texts(f.gate->popup());
        QVERIFY(shown.contains(QStringLiteral("ONE LAST STEP")));
        QVERIFY(shown.contains(QStringLiteral("An older version of ") + f.name() +
                               QStringLiteral(" is installed on this computer. You don't need it anymore \u2014 this app replaces it.")));
        QVERIFY(shown.contains(QStringLiteral("Remove the old ") + f.name() + QStringLiteral(" app (recommended)")));
        // With no close button, the offer has to be answered through its option and CONTINUE.
        QVERIFY(!f.gate->popup()->closeButton());
        QVERIFY(f.gate->popup()->findChild<QCheckBox*>()->isChecked());

        QTest::mouseClick(buttonLabelled(f.gate->popup(), QStringLiteral("CONTINUE")), Qt::LeftButton);
        // The popup is looked up anew in each condition and tested for null, since the pointer
        // from an earlier state may no longer be the one shown.
        QTRY_VERIFY(f.gate->popup() && buttonLabelled(f.gate->popup(), QStringLiteral("REMOVING\u2026")));
        QVERIFY(!f.gate->popup()->findChild<QCheckBox*>()->isEnabled());
        // The service was called once and is now suspended on its gate, so the popup stays in the
        // removing state until complete() below.
        QCOMPARE(f.service.removals, 1);
        // A second press while removing does nothing.
        QTest::mouseClick(buttonLabelled(f.gate->popup(), QStringLiteral("REMOVING\u2026")), Qt::LeftButton);
        QCOMPARE(f.service.removals, 1);

        // False means that the service could not remove the app, which leads to the failure text
        // rather than to a retry.
        f.service.gate->complete(false);
        QTRY_VERIFY(f.gate->popup() && texts(f.gate->popup()).contains(QStringLiteral("COULDN'T REMOVE IT")));
        QVERIFY(texts(f.gate->popup())
                    .contains(QStringLiteral("The old ") + f.name() +
                              QStringLiteral(" app could not be removed automatically. You can remove it from Windows "
                                             "Settings \u2192 Apps. We won't ask again.")));
        // The stored flag backs the promise in the text not to ask again, as it outlasts the
        // popup.
        QCOMPARE(f.store.getBool(QStringLiteral("legacy_app_removal_failed")), std::optional<bool>(true));
        QTest::mouseClick(buttonLabelled(f.gate->popup(), QStringLiteral("OK")), Qt::LeftButton);
        QTRY_VERIFY(!f.gate->popup());
        QCOMPARE(f.removal().state().phase, LegacyAppRemovalPhase::closed);
    }

    void clickingTheRowUnchecksAndKeeps()
    {
        RemovalFixture f;
        f.build(false);
        QTRY_VERIFY(f.gate->popup());
        QCheckBox* box = f.gate->popup()->findChild<QCheckBox*>();
        QWidget* row = box->parentWidget();
        // Five pixels from the right edge and at half height the click lands on the row instead of
        // the box, which shows that the whole row toggles the option.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, row->height() / 2));
        QVERIFY(!box->isChecked());
        QTest::mouseClick(buttonLabelled(f.gate->popup(), QStringLiteral("CONTINUE")), Qt::LeftButton);
        // Continuing with the option unchecked closes the popup without a result page. The service
        // is not called, and the stored count of kept answers goes from nothing to 1.
        QTRY_VERIFY(!f.gate->popup());
        QCOMPARE(f.service.removals, 0);
        QCOMPARE(f.store.getInt(QStringLiteral("legacy_app_removal_kept_count")), std::optional<qint64>(1));
    }

    void removedResult()
    {
        RemovalFixture f;
        f.build(false);
        QTRY_VERIFY(f.gate->popup());
        // Completed before the click, so the removal has its answer as soon as it waits and the
        // test can go straight to the result.
        f.service.gate->complete(true);
        QTest::mouseClick(buttonLabelled(f.gate->popup(), QStringLiteral("CONTINUE")), Qt::LeftButton);
        QTRY_VERIFY(f.gate->popup() && texts(f.gate->popup()).contains(QStringLiteral("ALL SET")));
        QVERIFY(texts(f.gate->popup()).contains(QStringLiteral("The old ") + f.name() + QStringLiteral(" app has been removed.")));
    }
};

FERROLYN_TEST_MAIN(TestLegacyAppRemovalDialog)
#include "tst_legacy_app_removal_dialog.moc"
