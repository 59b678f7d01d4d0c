// A quantity or Job/PO typed into a purchasing draft just before the window
// is closed, against the real local backend: closing keeps it in the local
// copy, and the backend holds it once the app is started and signed in again.

#include "support/typed_edits_app.h"
#include "support/flow_waits.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

class TstTypedEditsWindowClose : public QObject {
    Q_OBJECT
    TypedEditsApp m_app;
    int m_round = 0;

private Q_SLOTS:
    void initTestCase()
    {
        const QString started = m_app.start(QStringLiteral(FERROLYN_DEV_BACKEND_EXE));
        QVERIFY2(started.isEmpty(), qPrintable(started));
    }

    void cleanupTestCase() { m_app.stop(); }

    void whatIsTypedOutlivesClosingTheWindow_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("quantity") << QStringLiteral("quantity");
        QTest::newRow("Job/PO") << QStringLiteral("title");
    }

    void whatIsTypedOutlivesClosingTheWindow()
    {
        QFETCH(QString, edit);
        QVERIFY(m_app.running());
        const QString job = QStringLiteral("Closed %1").arg(++m_round);
        QString id;
        QString expected;
        const QString ready = m_app.newDraftBeingTyped(edit, job, &id, &expected);
        QVERIFY2(ready.isEmpty(), qPrintable(ready));

        const QString again = m_app.closeAndStartAgain();
        QVERIFY2(again.isEmpty(), qPrintable(again));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.storedDraft(id), expected, kSlowStepMs);
    }
};

FERROLYN_TEST_MAIN(TstTypedEditsWindowClose)
#include "tst_typed_edits_window_close.moc"
