// What the buyer has just typed into a purchasing draft, still in the field
// (no Tab, no Return), against the real local backend: logging out, opening
// another draft keeps it; the backend holds the draft with the typed quantity
// or Job/PO afterwards.

#include "core/router/router_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/purchasing/title_input.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/flow_waits.h"
#include "support/typed_edits_app.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

class TstTypedEditsKept : public QObject {
    Q_OBJECT
    TypedEditsApp m_app;
    int m_round = 0;

    ProviderContainer& container() const { return m_app.container(); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString started = m_app.start(QStringLiteral(FERROLYN_DEV_BACKEND_EXE));
        QVERIFY2(started.isEmpty(), qPrintable(started));
    }

    void cleanupTestCase() { m_app.stop(); }

    void whatIsTypedOutlivesLeaving_data()
    {
        QTest::addColumn<QString>("edit"); // "quantity" or "title"
        QTest::addColumn<QString>("leave"); // "other draft" or "logout"
        // Each row starts from what the row before left: a row after a logout
        // starts on the purchasing screen of the next sign-in.
        QTest::newRow("quantity, other draft") << QStringLiteral("quantity") << QStringLiteral("other draft");
        QTest::newRow("quantity, log out") << QStringLiteral("quantity") << QStringLiteral("logout");
        QTest::newRow("Job/PO, log out") << QStringLiteral("title") << QStringLiteral("logout");
        QTest::newRow("Job/PO, other draft") << QStringLiteral("title") << QStringLiteral("other draft");
    }

    void whatIsTypedOutlivesLeaving()
    {
        QFETCH(QString, edit);
        QFETCH(QString, leave);
        QVERIFY(m_app.running());
        const QString job = QStringLiteral("Kept %1").arg(++m_round);
        QString id;
        QString expected;
        const QString ready = m_app.newDraftBeingTyped(edit, job, &id, &expected);
        QVERIFY2(ready.isEmpty(), qPrintable(ready));
        OrderScreenView* purchasing = purchasingIn(m_app.window());

        if (leave == QLatin1String("logout")) {
            runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
            QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"),
                                      kSlowStepMs);
            QCOMPARE(m_app.storedDraft(id), expected);
            QVERIFY(submitLoginForm(m_app.window(), kDemoBuyer, kDemoPassword, kSlowStepMs));
            QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"),
                                      kSlowStepMs);
            // The next sign-in's purchasing screen opens no draft: nothing selected, no
            // header or lines of the draft left behind.
            container().read(appRouterProvider).go(QStringLiteral("/create-po"));
            QTRY_VERIFY_WITH_TIMEOUT(purchasingIn(m_app.window()) != nullptr, kSlowStepMs);
            const auto& lines = container().read(poLinesProviderFor(PoMode::Purchase)).lines();
            QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state(), std::nullopt);
            QVERIFY(std::none_of(lines.begin(), lines.end(), [](const CreatePoLine& l) { return l.product.has_value(); }));
            QCOMPARE(purchasingIn(m_app.window())->header()->titleInput()->editor()->text(), QString());
        } else {
            QWidget* create = purchasing->draftList()->createNewPill();
            closeToasts(m_app.window());
            QTRY_VERIFY2_WITH_TIMEOUT(onTop(create), qPrintable(whyNotOnTop(create)), kSlowStepMs);
            QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state() !=
                                         std::optional<QString>(id),
                                     kSlowStepMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_app.storedDraft(id), expected, kSlowStepMs);
        }
    }
};

FERROLYN_TEST_MAIN(TstTypedEditsKept)
#include "tst_typed_edits_kept.moc"
