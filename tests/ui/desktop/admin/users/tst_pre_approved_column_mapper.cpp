// "Map File Columns": headers named Email and Cohort start in their slots;
// a column chip dropped on a slot fills it and gives back what the slot held;
// the close icon empties it; only a column chip is taken. Through the add
// dialog: a file whose headers need mapping opens the dialog, Continue waits
// for both slots, and the mapped cells become the rows.
// FERROLYN_SHOT_DIR=<dir> writes the dialog at 1366 and 1920 wide.

#include "ui/desktop/admin/users/pre_approved_column_mapper.h"

#include "core/async/async.h"
#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/users/admin_pre_approved_screen.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace ferrolyn;
using namespace ferrolyn::test;
using Slot = PreApprovedHeaderMapping::Slot;

namespace {

// The headers still waiting for a slot, in the order the mapper holds their chips.
QStringList chipTexts(const PreApprovedColumnMapper& mapper)
{
    QStringList out;
    for (PreApprovedColumnChip* chip : mapper.chips())
        out << chip->header();
    return out;
}

// What the window system delivers over a slot during a drag: enter, then drop or leave.
bool dropOn(PreApprovedColumnSlot* slot, QMimeData* mime, bool leaveInstead = false)
{
    // Takes ownership, so the data is freed on each way out; a caller has to pass a fresh object
    // to every call.
    const std::unique_ptr<QMimeData> owned(mime);
    const QPoint at = slot->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slot, &enter);
    // A drag that isn't accepted on entry gets no drop from the window system, so the sequence
    // ends here. This is how data that isn't a column chip is recognised.
    if (!enter.isAccepted())
        return false;
    if (!slot->hovered())
        return false;
    // With leaveInstead, true means that the slot took the drag and then dropped its highlight,
    // not that it was filled.
    if (leaveInstead) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(slot, &leave);
        return !slot->hovered();
    }
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slot, &drop);
    // The highlight has to go on a drop too, since no leave event follows one. sendEvent delivers
    // at once, so the result can be read right here.
    return drop.isAccepted() && !slot->hovered();
}

// Finds a button by its exact label and skips hidden ones. Gives null when there is none, so the
// result has to be checked.
AdminDialogButton* dialogButton(QWidget* dialog, const QString& label)
{
    for (auto* b : dialog->findChildren<AdminDialogButton*>())
        if (b->text() == label && b->isVisible())
            return b;
    return nullptr;
}

// The dialog is a window of its own and not a child of the test's window, so it is searched for
// among the top-level ones. Those without a column mapper, or not visible, are passed over.
AdminFormDialog* openMappingDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<AdminFormDialog*>(w); d && d->isVisible() && d->findChild<PreApprovedColumnMapper*>())
            return d;
    return nullptr;
}

} // namespace

class TstPreApprovedColumnMapper : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void startsWithNamedHeadersInPlace_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("cohort");
        QTest::addColumn<QStringList>("chips");
        // " EMAIL " is matched without regard to case and outer blanks, but the slot shows the
        // header unchanged, blanks included.
        QTest::newRow("named, any case and blanks")
            << QStringList{QStringLiteral("Name"), QStringLiteral(" EMAIL "), QStringLiteral("cohort")}
            << QStringLiteral(" EMAIL ") << QStringLiteral("cohort") << QStringList{QStringLiteral("Name")};
        // "E-mail" is not taken for Email: the hyphen counts, so the user has to place that column
        // by hand.
        QTest::newRow("other names stay chips")
            << QStringList{QStringLiteral("E-mail"), QStringLiteral("Group")} << QString() << QString()
            << QStringList{QStringLiteral("E-mail"), QStringLiteral("Group")};
        QTest::newRow("all mapped") << QStringList{QStringLiteral("Email"), QStringLiteral("Cohort")}
                                    << QStringLiteral("Email") << QStringLiteral("Cohort") << QStringList{};
    }
    // Checks the state right after construction, before any drag: which headers fill a slot, which
    // remain as chips, and whether the mapping already counts as complete.
    void startsWithNamedHeadersInPlace()
    {
        QFETCH(QStringList, headers);
        QFETCH(QString, email);
        QFETCH(QString, cohort);
        QFETCH(QStringList, chips);
        AppWindowTree tree(1366, 768);
        auto* mapper = new PreApprovedColumnMapper(headers);
        (new QVBoxLayout(tree.page))->addWidget(mapper);
        QVERIFY(tree.show());
        QCOMPARE(chipTexts(*mapper), chips);
        // The note that all is mapped stands in for the chips, so exactly one of the two is
        // visible.
        QCOMPARE(mapper->allMappedText()->isVisible(), chips.isEmpty());
        // A slot has two states: empty, with the invitation and no close icon, or filled, with the
        // header and the icon. An empty expected header stands for the first.
        const auto shown = [](PreApprovedColumnSlot* s, const QString& header) {
            return s->text()->text() == (header.isEmpty() ? QStringLiteral("Drop a column here") : header) &&
                   s->clearButton()->isVisible() == !header.isEmpty();
        };
        QVERIFY(shown(mapper->slotFor(Slot::Email), email));
        QVERIFY(shown(mapper->slotFor(Slot::Cohort), cohort));
        QCOMPARE(mapper->mapping().complete(), !email.isEmpty() && !cohort.isEmpty());
    }

    void dropsFillAndClearSlots()
    {
        AppWindowTree tree(1366, 768);
        // The positions matter below: Address is column 0, Group is 1 and Notes is 2.
        auto* mapper = new PreApprovedColumnMapper({QStringLiteral("Address"), QStringLiteral("Group"), QStringLiteral("Notes")});
        (new QVBoxLayout(tree.page))->addWidget(mapper);
        QVERIFY(tree.show());
        QSignalSpy changed(mapper, &PreApprovedColumnMapper::changed);
        PreApprovedColumnSlot* email = mapper->slotFor(Slot::Email);
        PreApprovedColumnSlot* cohort = mapper->slotFor(Slot::Cohort);

        // Something that is not a column chip is not taken, and hovering then leaving changes nothing.
        auto* foreign = new QMimeData;
        // Plain text with the very words of a header: the slot has to judge by the kind of data
        // and not by what it says.
        foreign->setText(QStringLiteral("Address"));
        QVERIFY(!dropOn(email, foreign));
        QVERIFY(dropOn(email, preApprovedColumnMime(QStringLiteral("Address")), true));
        QCOMPARE(changed.count(), 0);

        QVERIFY(dropOn(email, preApprovedColumnMime(QStringLiteral("Address"))));
        QCOMPARE(email->text()->text(), QStringLiteral("Address"));
        QCOMPARE(chipTexts(*mapper), (QStringList{QStringLiteral("Group"), QStringLiteral("Notes")}));
        QVERIFY(!mapper->mapping().complete());
        // A full slot gives its header back, at the end.
        QVERIFY(dropOn(email, preApprovedColumnMime(QStringLiteral("Notes"))));
        QCOMPARE(email->text()->text(), QStringLiteral("Notes"));
        // Before the drop the chips were Group and Notes. Notes went into the slot and Address
        // came out of it, which leaves Group followed by Address.
        QCOMPARE(chipTexts(*mapper), (QStringList{QStringLiteral("Group"), QStringLiteral("Address")}));
        QVERIFY(dropOn(cohort, preApprovedColumnMime(QStringLiteral("Group"))));
        QVERIFY(mapper->mapping().complete());
        // These are positions in the headers as they were given, so Notes is 2 although the chips
        // have been reordered since.
        QCOMPARE(mapper->mapping().emailColumn(), 2);
        QCOMPARE(mapper->mapping().cohortColumn(), 1);
        // The close icon empties the slot.
        QTest::mouseClick(email->clearButton(), Qt::LeftButton);
        QCOMPARE(email->text()->text(), QStringLiteral("Drop a column here"));
        QCOMPARE(chipTexts(*mapper), (QStringList{QStringLiteral("Address"), QStringLiteral("Notes")}));
        QVERIFY(!mapper->mapping().complete());
        // Three drops and one clearing make four; the refused data and the drag that left again
        // add nothing.
        QCOMPARE(changed.count(), 4);
    }

    // The add dialog opens the mapping for a file whose headers are not
    // named Email and Cohort; Continue is off until both slots hold a column.
    void fileImportMapsByDragging_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void fileImportMapsByDragging()
    {
        QFETCH(int, width);
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"message", "ok"}}); });
        AdminService service = adminServiceOn(server, m_state);
        AppWindowTree tree(width, 900);
        auto* form = new AddPreApprovedEmailsForm(service, {QStringLiteral("Houston")});
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        // Shared and not a plain local, because a failed check returns from the test while the
        // coroutine may still be running and would write to it later.
        auto done = std::make_shared<bool>(false);
        // The import stops at the mapping dialog until it is answered, so it has to run beside the
        // test, which plays the user.
        launchDetached(QStringLiteral("test ingest"),
                       [](QPointer<AddPreApprovedEmailsForm> f, std::shared_ptr<bool> d) -> QCoro::Task<void> {
                           if (f)
                               co_await f->ingest("Group,Address,Notes\nHouston,a@x.com,first\n,b@x.com,\n",
                                                  QStringLiteral("list.csv"));
                           *d = true;
                       }(form, done));
        AdminFormDialog* dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (dialog = openMappingDialog()) != nullptr; }));
        auto* mapper = dialog->findChild<PreApprovedColumnMapper*>();
        AdminDialogButton* go = dialogButton(dialog, QStringLiteral("Continue"));
        QVERIFY(go);
        QVERIFY(!go->isEnabled());
        // None of Group, Address and Notes is named like a slot, so both slots start empty and
        // three chips are shown.
        QCOMPARE(mapper->chips().size(), 3);
        QVERIFY(dropOn(mapper->slotFor(Slot::Email), preApprovedColumnMime(QStringLiteral("Address"))));
        // One filled slot isn't enough for Continue.
        QVERIFY(!go->isEnabled());
        QVERIFY(dropOn(mapper->slotFor(Slot::Cohort), preApprovedColumnMime(QStringLiteral("Group"))));
        QVERIFY(go->isEnabled());
        // The column left is shown, and the whole body fits without scrolling,
        // once the layouts have settled.
        QTest::qWait(100);
        QCOMPARE(mapper->chips().size(), 1);
        QVERIFY(mapper->chips().front()->isVisible());
        const QWidget* chip = mapper->chips().front();
        // Being visible doesn't rule out being cut off, so the chip's place is compared with the
        // area that holds it.
        QVERIFY(chip->parentWidget()->rect().contains(chip->geometry()));
        QTRY_COMPARE(dialog->scrollArea()->verticalScrollBar()->maximum(), 0);
        QVERIFY(go->isVisible());
        // The viewport and the button have different parents, so both rectangles are converted to
        // the dialog's coordinates before they are compared.
        const QRect viewport(dialog->scrollArea()->viewport()->mapTo(dialog, QPoint(0, 0)), dialog->scrollArea()->viewport()->size());
        QVERIFY(viewport.contains(QRect(go->mapTo(dialog, QPoint(0, 0)), go->size())));
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            dialog->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/admin_map_columns_%1.png").arg(width));
        QTest::mouseClick(go, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return *done; }));
        // The header line isn't a row, so the three lines of the import give two.
        QCOMPARE(form->model()->rows().size(), 2);
        QCOMPARE(form->model()->rows().row(0).text, QStringLiteral("a@x.com"));
        QCOMPARE(form->model()->rows().row(0).cohort, std::optional<QString>(QStringLiteral("Houston")));
        QCOMPARE(form->model()->rows().row(1).text, QStringLiteral("b@x.com"));
        // The second line starts with a comma, so its cohort cell is empty. That becomes no cohort
        // at all and not an empty name, and the row is kept.
        QVERIFY(!form->model()->rows().row(1).cohort);
    }
};

FERROLYN_TEST_MAIN(TstPreApprovedColumnMapper)
#include "tst_pre_approved_column_mapper.moc"
