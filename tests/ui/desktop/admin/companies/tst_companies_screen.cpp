// The companies screen against a loopback backend: ticks on two pages go out
// in one approval whose question states the count, a new search drops the
// ticks, and the edit dialog refuses a key count it cannot read.

#include "ui/desktop/admin/companies/companies_screen.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/text_controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QtTest>

#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Exercises the companies screen through a rig that joins a loopback backend, a window and the
// screen, and records the body of each approval or edit it receives. Tests wait for the grid to
// load, work the screen through its boxes, buttons and cards, and then compare the recorded
// bodies. One test uses the edit form alone, without the rig. Cards open and requests land through
// the event loop, so most checks after a click have to poll.
Json waitingRows(int count)
{
    Json rows = Json::array();
    // Ids start at 101, so fourteen rows run from 101 to 114. At ten rows a page, 113 is on the
    // second page.
    for (int i = 0; i < count; ++i)
        rows.push_back(Json{{"id", 101 + i}, {"company_name", QStringLiteral("Waiting %1").arg(i + 1)}});
    return rows;
}

// Finds a page button by its exact text and gives null when there is none, so callers must ask for
// a page that the row count really produces.
QPushButton* pageButton(AdminDataGrid* grid, const QString& text)
{
    for (auto* b : grid->paginationBar()->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The window is declared after the network state and the server, so it is destroyed before them.
// The handler reaches the rig through this, so a Rig must stay where it was built.
struct Rig {
    AppNetworkState state;
    LoopbackHttpServer server;
    AppWindowTree tree;
    // Created with the page as its parent; the rig does not delete it.
    CompaniesScreen* screen = nullptr;
    // Approvals and edits land in the same list, in the order they arrive.
    QList<Json> actions;

    explicit Rig(int width = 1366)
        : server([this](const RecordedRequest& r) {
              if (r.path == QLatin1String("/admin/companies/pending"))
                  return TestReply::json(waitingRows(14));
              if (r.path == QLatin1String("/user/company"))
                  return TestReply::json(Json::array({Json{{"id", 1}, {"company_name", "Acme"}, {"allowed_api_keys_count", 2}}}));
              // A PUT counts as an edit whatever its path, except for the exact company list path,
              // which is answered above without being recorded.
              if (r.method == QLatin1String("PUT")) {
                  actions << *r.json();
                  return TestReply::json(Json{{"message", "Company details updated successfully!"}});
              }
              if (r.path == QLatin1String("/admin/companies/pending/action")) {
                  actions << *r.json();
                  // The reply is fixed text; its count does not depend on the ids sent.
                  return TestReply::json(Json("3 companies approved."));
              }
              return TestReply::json(Json::object());
          }),
          tree(width, 800)
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new CompaniesScreen(adminServiceOn(server, state, 3000), {}, {}, tree.page);
        layout->addWidget(screen);
    }
    // Runs the event loop for up to five seconds until the grid has data, and returns false on a
    // timeout. Row boxes are looked up by company id, so tests call this before they touch one.
    bool loaded()
    {
        return QTest::qWaitFor([this] { return screen->grid()->status() == AdminDataGrid::Status::Data; }, 5000);
    }
};

} // namespace

class TstCompaniesScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticksOnTwoPagesApproveInOneAction()
    {
        Rig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        // With nothing ticked there is nothing to approve.
        QVERIFY(!rig.screen->approveSelectedButton()->isEnabled());
        QVERIFY(rig.screen->headerBox());
        // Page 1: tick two by their boxes.
        rig.screen->rowBox(QStringLiteral("101"))->click();
        rig.screen->rowBox(QStringLiteral("102"))->click();
        // Two of the ten rows on the page are ticked, hence the state between unchecked and
        // checked.
        QCOMPARE(rig.screen->headerBox()->checkState(), Qt::PartiallyChecked);
        // Page 2: one more.
        QTest::mouseClick(pageButton(rig.screen->grid(), QStringLiteral("2")), Qt::LeftButton);
        // The box for 113 exists only once the second page is showing, so this wait also confirms
        // the page change.
        QTRY_VERIFY(rig.screen->rowBox(QStringLiteral("113")));
        QVERIFY(!rig.screen->rowBox(QStringLiteral("113"))->isChecked());
        rig.screen->rowBox(QStringLiteral("113"))->click();
        QVERIFY(rig.screen->approveSelectedButton()->isEnabled());

        QTest::mouseClick(rig.screen->approveSelectedButton(), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard());
        // The question says how many companies the action reaches.
        QVERIFY(openAdminCard()->card()->findChildren<QLabel*>().first()->text().startsWith(QStringLiteral("Approve 3 companies?")));
        openAdminCard()->answerWith(0);
        QTRY_COMPARE(rig.actions.size(), 1);
        // Ticks from the first page survive the page change and go out together with the later
        // one. Ids are sent as text although the backend listed them as numbers, and approval is
        // the number 1.
        QCOMPARE(rig.actions.first(), (Json{{"ids", Json::array({"101", "102", "113"})}, {"is_approved", 1}}));
        QTRY_VERIFY(openAdminCard()); // the outcome message
        // A successful approval empties the selection, so the same companies are not offered for
        // approval twice.
        QVERIFY(rig.screen->selection().isEmpty());
        openAdminCard()->answerWith(0);
        QTRY_VERIFY(!openAdminCard());
        // Gives the event loop a moment for whatever closing the card set off, before the rig is
        // torn down.
        QTest::qWait(20);
    }

    void declinedQuestionSendsNothing()
    {
        Rig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        rig.screen->rowBox(QStringLiteral("101"))->click();
        QTest::mouseClick(rig.screen->approveSelectedButton(), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard());
        openAdminCard()->answerWith(1); // "No"
        // Leaves time for a request that should not have been sent to reach the server.
        QTest::qWait(100);
        QVERIFY(rig.actions.isEmpty());
        // Declining keeps the tick, so the user can try again without choosing anew.
        QCOMPARE(rig.screen->selection().ids(), QStringList{QStringLiteral("101")});
    }

    void headerTicksThePageAndSearchDropsTicks()
    {
        Rig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        rig.screen->headerBox()->click();
        // Ten and not fourteen: the header box reaches only the page that is showing.
        QCOMPARE(rig.screen->selection().ids().size(), 10);
        QCOMPARE(rig.screen->headerBox()->checkState(), Qt::Checked);
        // A search narrows the list: the ticks of rows out of sight go.
        QTest::keyClicks(rig.screen->grid()->searchField()->findChild<QLineEdit*>(), QStringLiteral("Waiting 1"));
        // Company 101, "Waiting 1", still matches the search, yet its tick goes too: the whole
        // selection is dropped, not just the hidden part.
        QTRY_VERIFY(rig.screen->selection().isEmpty());
        QTRY_COMPARE(rig.screen->headerBox()->checkState(), Qt::Unchecked);
        QVERIFY(!rig.screen->approveSelectedButton()->isEnabled());
    }

    void editRefusesAnUnreadableQuota()
    {
        AdminCompany c;
        c.id = QStringLiteral("1");
        c.companyName = QStringLiteral("Acme");
        c.isApproved = true;
        // The form is built without a dialog or a server, so only its own checks decide whether
        // the button is enabled.
        CompanyEditForm form(c);
        form.setOnSubmit([] {});
        QVERIFY(form.buttons()->submitButton()->isEnabled());
        // Fields are reached by position: 0 is the company name, 1 the statement e-mail addresses
        // and 3 a key count.
        form.field(3)->setText(QStringLiteral("99999999999999999999")); // past a 64-bit number
        // Called after each change of text, so that the button read next reflects the new value.
        form.refresh();
        QVERIFY(!form.buttons()->submitButton()->isEnabled());
        QVERIFY(!form.quotaMessage()->isHidden());
        form.field(3)->setText(QString()); // empty is 0
        form.refresh();
        QVERIFY(form.buttons()->submitButton()->isEnabled());
        // The empty piece after the last comma is skipped, so a trailing comma does no harm.
        form.field(1)->setText(QStringLiteral("a@b.co, c@d.co,"));
        form.refresh();
        QVERIFY(form.buttons()->submitButton()->isEnabled());
        // One bad address blocks the form even when the others are good.
        form.field(1)->setText(QStringLiteral("a@b.co, nope"));
        form.refresh();
        QVERIFY(!form.buttons()->submitButton()->isEnabled());
        // Emptied first, so that the name is the only thing left that can disable the button. An
        // empty address list is allowed.
        form.field(1)->clear();
        form.field(0)->setText(QStringLiteral("Acme <b>"));
        form.refresh();
        QVERIFY(!form.buttons()->submitButton()->isEnabled());
    }

    void editSubmitsTrimmedValues()
    {
        Rig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        AdminCompany c;
        c.id = QStringLiteral("1");
        c.companyName = QStringLiteral("Acme");
        c.isApproved = true;
        rig.screen->openEdit(c);
        // The null check comes first because no card may be open yet when the polling starts.
        QTRY_VERIFY(openAdminCard() && openAdminCard()->findChild<CompanyEditForm*>());
        CompanyEditForm* form = openAdminCard()->findChild<CompanyEditForm*>();
        // The leading U+FEFF is not Unicode white space, so trimming spaces alone would leave it
        // in front of the name.
        form->field(0)->setText(QStringLiteral("\uFEFF Acme Steel "));
        form->field(1)->setText(QStringLiteral("  "));
        form->field(3)->setText(QString());
        form->refresh();
        QTest::mouseClick(form->buttons()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.actions.size(), 1);
        // Blank addresses are sent as null and not as empty text, an empty key count as 0, and the
        // name without its padding.
        QCOMPARE(rig.actions.first(), (Json{{"company_name", "Acme Steel"}, {"allowed_api_keys_count", 0},
                                            {"sandbox_allowed_api_keys_count", 0}, {"statement_email_id", nullptr}}));
        // The edit dialog is a card as well, so the outcome card is told apart by having no form
        // inside.
        QTRY_VERIFY(openAdminCard() && !openAdminCard()->findChild<CompanyEditForm*>());
        QCOMPARE(openAdminCard()->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(), QStringLiteral("Company Updated"));
        openAdminCard()->answerWith(0);
        QTRY_VERIFY(!openAdminCard());
        QTest::qWait(20);
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void screenshots()
    {
        // Without this variable the test still builds and shows the screen at both widths, but
        // writes no picture.
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        QFETCH(int, width);
        AppTheme::install(*qApp, AppTheme::dark());
        Rig rig(width);
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        // One tick, so that the picture shows a selected row as well as plain ones.
        rig.screen->rowBox(QStringLiteral("102"))->click();
        QTest::qWait(200);
        if (!dir.isEmpty())
            rig.tree.window.grab().save(dir + QStringLiteral("/companies_%1.png").arg(width));
    }
};

FERROLYN_TEST_MAIN(TstCompaniesScreen)
#include "tst_companies_screen.moc"
