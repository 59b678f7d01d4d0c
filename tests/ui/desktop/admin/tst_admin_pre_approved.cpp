// The add dialog of pre-approved addresses: typing re-checks the row at each
// keystroke and Save follows; an imported file replaces the rows, a cohort it
// names that does not exist blocks Save until one is chosen; Save sends the
// trimmed addresses and closes with the outcome. And the "Added On" text.

#include "ui/desktop/admin/admin_pre_approved_screen.h"

#include "core/theme/app_theme.h"
#include "features/admin/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/admin_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// The network state is a member, so it outlives the services that the tests create on it as
// locals.
class TstAdminPreApproved : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Opens the cell's editor as a user would and finds it by object name among the table's
    // children. The result is null if no such editor opened, so callers check it before typing.
    static QLineEdit* editEmail(AddPreApprovedEmailsForm* form, int row)
    {
        const QModelIndex index = form->model()->index(row, PreApprovedRowsModel::EmailColumn);
        form->table()->setCurrentIndex(index);
        form->table()->edit(index);
        return form->table()->findChild<QLineEdit*>(QStringLiteral("preApprovedEmailEditor"));
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void addedOnText_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << QStringLiteral("2025-03-05T15:07:00") << QStringLiteral("March 5, 2025 at 3:07 PM");
        // Hour 0 is written as 12 AM and hour 12, in the next row, as 12 PM; a plain hour modulo
        // 12 would print 0 for both.
        QTest::newRow("just after midnight") << QStringLiteral("2025-03-05T00:05:00") << QStringLiteral("March 5, 2025 at 12:05 AM");
        QTest::newRow("half past noon") << QStringLiteral("2025-03-05T12:30:00") << QStringLiteral("March 5, 2025 at 12:30 PM");
        // Text that does not parse gives an empty string, the same as empty input, and not an
        // error or the raw text.
        QTest::newRow("not a date") << QStringLiteral("yesterday") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void addedOnText()
    {
        QFETCH(QString, iso);
        QTEST(adminPreApprovedDateText(iso), "text");
    }

    void typingFollowsEachKeystroke()
    {
        LoopbackHttpServer server;
        AdminService service = adminServiceOn(server, m_state);
        AppWindowTree tree(1366, 900);
        auto* form = new AddPreApprovedEmailsForm(service, {QStringLiteral("Houston")});
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        // The form starts with a row that can be edited, but an empty address is not enough to
        // enable Save.
        QVERIFY(!form->saveButton()->isEnabled());
        QLineEdit* editor = editEmail(form, 0);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("a@x.c"));
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(form->model()->rows().row(0).isError());
        QTest::keyClicks(editor, QStringLiteral("o"));
        QVERIFY(form->saveButton()->isEnabled());
        // The re-check after each key must leave the open editor alone; resetting it would lose
        // typed characters.
        QCOMPARE(editor->text(), QStringLiteral("a@x.co"));

        // "Show Only Errors" hides the valid row and disables Add.
        form->onlyErrorsBox()->setChecked(true);
        QCOMPARE(form->model()->rowCount(), 0);
        QVERIFY(!form->addButton()->isEnabled());
    }

    void unknownCohortFromFileBlocksSave()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"message", "2 e-mail(s) added"}}); });
        AdminService service = adminServiceOn(server, m_state);
        AppWindowTree tree(1366, 900);
        auto* form = new AddPreApprovedEmailsForm(service, {QStringLiteral("Houston")});
        // Answers the question of which columns to use from the headers themselves, so the import
        // does not wait for a user.
        form->setMappingAsk([](QStringList headers) -> QCoro::Task<std::optional<std::pair<int, int>>> {
            PreApprovedHeaderMapping mapping(headers);
            co_return std::make_pair(mapping.emailColumn(), mapping.cohortColumn());
        });
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        bool done = false;
        // The form and the flag are passed as parameters, not captured. A coroutine copies its
        // parameters into its frame, while captures live in the temporary lambda, which is gone
        // once the coroutine has been suspended and this statement has ended.
        launchDetached(QStringLiteral("test ingest"),
                       [](AddPreApprovedEmailsForm* f, bool* d) -> QCoro::Task<void> {
                           co_await f->ingest("Email,Cohort\n a@x.com ,Houston\nb@x.com,Atlantis\nA@X.com,Houston\n",
                                              QStringLiteral("list.CSV"));
                           *d = true;
                       }(form, &done));
        // Runs the event loop until the import has finished; the rows are not checked before that.
        QVERIFY(QTest::qWaitFor([&] { return done; }));
        QCOMPARE(form->model()->rows().size(), 2); // the repeated address is dropped
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(form->blockText()->isVisible());
        QCOMPARE(form->blockText()->text(),
                 QStringLiteral("1 row names a cohort that does not exist. Choose a cohort or delete the row."));
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            tree.window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/admin_pre_approved_add_1366.png"));

        QVERIFY(form->model()->setData(form->model()->index(1, PreApprovedRowsModel::CohortColumn), QStringLiteral("Houston"),
                                       Qt::EditRole));
        // An editor opens on the address as imported and typing appends to it.
        QLineEdit* editor = editEmail(form, 1);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("b@x.com"));
        // Return closes the editor with the address unchanged, so the row stays valid and Save
        // stays enabled.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(form->saveButton()->isEnabled());
        // The spy is connected before the click so that it cannot miss the signal. wait() then
        // runs the event loop, which the request and its reply need.
        QSignalSpy finished(form, &AddPreApprovedEmailsForm::finished);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(std::holds_alternative<AdminPreApprovedAddSuccess>(*form->outcome()));
        const Json body = *server.requests().at(0).json();
        QCOMPARE(body, (Json{{"emails", Json::array({Json{{"email_id", "a@x.com"}, {"cohort", "Houston"}},
                                                      Json{{"email_id", "b@x.com"}, {"cohort", "Houston"}}})}}));
    }
};

FERROLYN_TEST_MAIN(TstAdminPreApproved)
#include "tst_admin_pre_approved.moc"
