// What the header edit form hands the edit controller: typed text and
// addresses land without undo steps, leaving a field adds one step back to
// the value it had on entry, and the ZIP check reports a mismatch only when
// the backend answered one.

#include "order_edit_rig.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The backend whose ZIP check answers as scripted; `checkZip` keeps the old
// answer of a failed check (false), so only the nullable call tells them apart.
class ZipScriptBackend : public FakeEditBackend {
public:
    // Left empty, it scripts a check that failed; false scripts a ZIP that does not belong to the
    // state, and true a match. A test sets it before the address is applied.
    std::optional<bool> answer;
    QCoro::Task<bool> checkZip(QString, QString) override { co_return answer.value_or(false); }
    QCoro::Task<std::optional<bool>> checkZipOrNull(QString, QString) override { co_return answer; }
};

// Rebuilds the rig's container and controller around the scripted backend. The base constructor
// has already run by then, so its objects must be replaced rather than configured.
struct ZipRig : EditRig {
    ZipRig()
    {
        // The controller goes first because it was constructed on the container by reference and
        // must not outlive it.
        controller.reset();
        container.reset();
        zipBackend = std::make_shared<ZipScriptBackend>();
        // Both pointers share one object: the override below takes `backend`, while a test sets
        // the answer through `zipBackend`.
        backend = zipBackend;
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            orderEditBackendProvider.overrideWithValue(std::static_pointer_cast<OrderEditBackend>(backend)),
            orderManagementEditServiceProvider.overrideWithValue(
                std::static_pointer_cast<OrderManagementEditService>(service)),
            orderEditDisputeCallsProvider.overrideWithValue(std::static_pointer_cast<OrderEditDisputeCalls>(disputes)),
            orderEditUiProvider.overrideWithValue(uiScript.make()),
            schedulerProvider.overrideWithValue(std::static_pointer_cast<Scheduler>(clock)),
        });
        controller = std::make_unique<OrderEditController>(*container);
        // The replacement controller knows nothing of an order given to the discarded one, so the
        // order is set again.
        controller->setOrder(editOrder(true));
    }
    std::shared_ptr<ZipScriptBackend> zipBackend;
};

} // namespace

class TestOrderEditFormHandBacks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zipCheckReportsOnlyAnsweredMismatch_data();
    void zipCheckReportsOnlyAnsweredMismatch();
    void poNameVisitIsOneUndoStep();
    void addressVisitIsOneUndoStep();
};

void TestOrderEditFormHandBacks::zipCheckReportsOnlyAnsweredMismatch_data()
{
    QTest::addColumn<int>("answer"); // 1 known, 0 unknown, -1 the check failed
    QTest::addColumn<QString>("error");
    QTest::newRow("known") << 1 << QString();
    QTest::newRow("not in the state") << 0 << QStringLiteral("The State and Zipcode do not match.");
    QTest::newRow("check failed") << -1 << QString();
}

void TestOrderEditFormHandBacks::zipCheckReportsOnlyAnsweredMismatch()
{
    QFETCH(int, answer);
    QFETCH(QString, error);
    ZipRig rig;
    rig.enter();
    // The row's number becomes the nullable answer: -1 gives no value, 1 gives true and 0 gives
    // false.
    rig.zipBackend->answer = answer < 0 ? std::nullopt : std::optional<bool>(answer == 1);
    // Starting from the address in use changes the ZIP alone, so the error can only stem from that
    // field.
    OrderEditAddress moved = rig.controller->addressInUse();
    moved.zip = QStringLiteral("75002");
    rig.controller->applyEditedAddress(moved);
    // The check is a coroutine, so pending work has to run before the error is read.
    settle();
    QCOMPARE(rig.controller->zipError().value_or(QString()), error);
}

// Typing and leaving the field are separate calls: setInternalPoText() changes the working value
// and leaves the undo depth at 0, and commitInternalPo() then records the whole visit.
void TestOrderEditFormHandBacks::poNameVisitIsOneUndoStep()
{
    EditRig rig;
    rig.enter();
    const QString original = rig.controller->workingInternalPo();
    for (const char* typed : {"J", "Jo", "Job 7"})
        rig.controller->setInternalPoText(QString::fromLatin1(typed));
    QCOMPARE(rig.controller->workingInternalPo(), QStringLiteral("Job 7"));
    QCOMPARE(rig.controller->undoDepth(), 0);
    // The argument is the value on entry, not the typed one. The controller already holds "Job 7",
    // so the old text is what undo needs.
    rig.controller->commitInternalPo(original);
    QCOMPARE(rig.controller->undoDepth(), 1);
    rig.controller->undo();
    QCOMPARE(rig.controller->workingInternalPo(), original);
    QCOMPARE(rig.controller->undoDepth(), 0);
}

void TestOrderEditFormHandBacks::addressVisitIsOneUndoStep()
{
    EditRig rig;
    rig.enter();
    const OrderEditAddress original = rig.controller->addressInUse();
    OrderEditAddress typed = original;
    typed.line1 = QStringLiteral("9 Elm St");
    rig.controller->applyEditedAddress(typed);
    // `typed` still carries the new street, so the second call hands over both changes. Without a
    // commit between them, the two calls must end up in one step.
    typed.city = QStringLiteral("Plano");
    rig.controller->applyEditedAddress(typed);
    QCOMPARE(rig.controller->addressInUse(), typed);
    QCOMPARE(rig.controller->undoDepth(), 0);
    rig.controller->commitEditedAddress(original);
    QCOMPARE(rig.controller->undoDepth(), 1);
    rig.controller->undo();
    settle();
    // One undo takes back street and city together, since the step holds the address from before
    // the first change.
    QCOMPARE(rig.controller->addressInUse(), original);
}

FERROLYN_TEST_MAIN(TestOrderEditFormHandBacks)
#include "tst_order_edit_form_hand_backs.moc"
