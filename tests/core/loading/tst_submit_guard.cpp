/*
 * Checks a guard that runs one action at a time per key, a counting loader, and the function that
 * focuses the first form field with an error. Guarded actions are coroutines, and a Completer can
 * hold one open so that the state is examined while it is in flight. The guard and the loader are
 * read from a ProviderContainer where a derived provider has to follow them.
 */
#include "core/loading/form_focus.h"
#include "core/loading/global_loader.h"
#include "core/loading/submit_guard.h"

#include "support/async_test.h"

#include <QTest>

using namespace ferrolyn;

class TestSubmitGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSecondPressWhileInFlightGetsTheBusyValue()
    {
        ProviderContainer container;
        auto& guard = container.read(submitGuardProvider);
        auto busy = container.watch(isSubmittingProvider(QStringLiteral("po.placeOrder")));
        Completer<int> release;
        int started = 0;
        // The action counts its starts and then waits for release, so the first run stays in
        // flight until the test ends it. The counter shows whether a second press ran the action
        // or was just answered.
        auto action = [&]() -> QCoro::Task<int> {
            ++started;
            co_return co_await release;
        };
        auto first = test::startTask(guard.run(QStringLiteral("po.placeOrder"), action, [] { return -1; }));
        QVERIFY(busy->state());
        auto second = test::startTask(guard.run(QStringLiteral("po.placeOrder"), action, [] { return -1; }));
        // The second run is finished although nothing has been released, so it did not queue up
        // behind the first one.
        QVERIFY(second->done);
        QCOMPARE(*second->value, -1);
        QCOMPARE(started, 1);

        // Another key is not held up.
        auto other = test::startTask(guard.run(QStringLiteral("po.share.7"), [] () -> QCoro::Task<int> { co_return 7; },
                                               [] { return -1; }));
        QCOMPARE(*other->value, 7);

        release.complete(42);
        QTRY_VERIFY(first->done);
        QCOMPARE(*first->value, 42);
        QVERIFY(!busy->state());
        // A finished run takes its key out of the state, so the state does not grow with the keys
        // used.
        QVERIFY(guard.state().isEmpty());
    }

    void aFailedActionFreesItsKeyAndPassesTheFailureOn()
    {
        SubmitGuardNotifier guard;
        auto failing = test::startTask(guard.run(
            QStringLiteral("forgotPassword.otp"),
            []() -> QCoro::Task<void> {
                // The co_return after the throw is not reached, but it makes the lambda a
                // coroutine. The exception then travels inside the task and is not thrown by the
                // call itself.
                throw std::runtime_error("otp rejected");
                co_return;
            },
            [] {}));
        QVERIFY(failing->done);
        QVERIFY(failing->error);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(failing->error));
        QVERIFY(!guard.isSubmitting(QStringLiteral("forgotPassword.otp")));
        // Running the same key again shows that it was freed in practice: the result is the
        // action's true and not the busy value false.
        auto again = test::startTask(
            guard.run(QStringLiteral("forgotPassword.otp"), []() -> QCoro::Task<bool> { co_return true; },
                      [] { return false; }));
        QVERIFY(*again->value);
    }

    void theLoaderCountsAndNeverGoesNegative()
    {
        ProviderContainer container;
        auto& loader = container.read(globalLoaderProvider);
        auto loading = container.watch(isGlobalLoadingProvider);
        // Hiding at zero has to leave zero. Had the count gone to -1, two calls of show() and one
        // of hide() would end at 0 and not at the 1 expected below.
        loader.hide();
        QCOMPARE(loader.state(), 0);
        loader.show();
        loader.show();
        loader.hide();
        QCOMPARE(loader.state(), 1);
        QVERIFY(loading->state());
        loader.hide();
        QVERIFY(!loading->state());
        loader.dispose();
        // After dispose() a late show() has no effect and the count stays 0.
        loader.show();
        QCOMPARE(loader.state(), 0);
    }

    void focusFirstFormError_data()
    {
        QTest::addColumn<QStringList>("errorKeys");
        QTest::addColumn<int>("focused"); // -1: none
        // The keys are given as e, c, yet c has index 2 on the form and e index 4. The order of
        // the fields decides, not the order of the errors.
        QTest::newRow("errors on the third and fifth fields focus the third") << QStringList{"e", "c"} << 2;
        QTest::newRow("no errors") << QStringList{} << -1;
        QTest::newRow("errors for fields not on the form") << QStringList{"zip"} << -1;
        QTest::newRow("the first field") << QStringList{"a", "d"} << 0;
    }

    void focusFirstFormError()
    {
        QFETCH(QStringList, errorKeys);
        QFETCH(int, focused);
        QMap<QString, QString> errors;
        for (const QString& key : errorKeys)
            errors.insert(key, QStringLiteral("required"));
        QList<int> calls;
        std::vector<FormField> fields;
        const QStringList keys{"a", "b", "c", "d", "e"};
        // Each callback keeps its own copy of i and logs it, so calls shows which field was
        // focused and that no second one was.
        for (int i = 0; i < keys.size(); ++i)
            fields.push_back({[&calls, i] { calls << i; }, keys[i]});
        // The namespace is spelled out because the test slot of the same name hides the function
        // inside this class.
        QCOMPARE(ferrolyn::focusFirstFormError(errors, fields), focused >= 0);
        QCOMPARE(calls, focused >= 0 ? QList<int>{focused} : QList<int>{});
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSubmitGuard)
#include "tst_submit_guard.moc"
