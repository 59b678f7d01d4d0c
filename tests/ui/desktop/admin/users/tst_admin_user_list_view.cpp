// The users grid in the admin tree: its columns and row actions, the active switch that asks first and patches its row
// on "Yes", an edit that sends only what changed, and the reset-password
// form that waits for six characters and stays busy until the reset ends.
// FERROLYN_SHOT_DIR=<dir> writes the grid at 1366 and 1920 wide.

#include "ui/desktop/admin/users/admin_grid_screens.h"

#include "core/config/runtime_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/users/admin_spread_dialog.h"
#include "ui/shared/text_controller.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "ui/desktop/admin/frame/admin_form_driving.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Builds one list reply of twelve users whose fields follow from the id, so a test can work out
// what a grid row holds: row index n is user n+1. Every third user is a seller, so row 2 (user3)
// is a seller while rows 0 and 1 are buyers. User1 alone carries a spread: a rate of 0.95, which
// the view turns into 5 percent. No "is_active" or tax-exemption flag is sent, so the tests start
// from the view's defaults for those.
Json usersReply()
{
    Json items = Json::array();
    for (int i = 1; i <= 12; ++i)
        items.push_back(Json{{"id", i},
                             {"first_name", QStringLiteral("First%1").arg(i)},
                             {"last_name", QStringLiteral("Last%1").arg(i)},
                             {"email_id", QStringLiteral("user%1@ridgeline.test").arg(i)},
                             {"company_name", QStringLiteral("Ridgeline Fabrication")},
                             {"client_company", "Houston"},
                             {"created_at", "2024-03-07T00:05:00"},
                             {"type", i % 3 == 0 ? "SELLER" : "BUYER"},
                             {"onboarded_app", "ferrolyn"},
                             {"is_buyer_spread", i == 1},
                             {"buyer_spread_rate", i == 1 ? 0.95 : 1.0},
                             {"seller_spread_rate", 1.0}});
    return Json{{"items", items}, {"meta", Json{{"total", 12}}}};
}


} // namespace

// Each test builds its own Rig, so request counts start at zero and one test's patched rows can't
// reach the next. The network state is the one object the rigs share.
class TstAdminUserListView : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Holds a loopback backend, the service that talks to it and a window with the grid. The
    // declaration order matters: members are built from top to bottom and the service is made from
    // the server, so the server has to come first. The server's handler captures this Rig by
    // address, so a Rig must stay where it was built.
    struct Rig {
        LoopbackHttpServer server;
        AdminService service;
        ProviderContainer container;
        AppWindowTree tree;
        AdminUsersGridView* view;
        // The handler reads this when a change arrives, not when the Rig is built, so a test may
        // set it after construction, as long as it does so before confirming the change.
        int putStatus = 200; // the reply to a change
        Rig(AppNetworkState& state, int width, const QString& clientId = QString(), int height = 800)
            : server([this](const RecordedRequest& r) {
                  // The two narrow paths are tested before the general GET below, which would
                  // otherwise answer them with the users list.
                  if (r.method == QLatin1String("GET") && r.path.endsWith(QLatin1String("/reference-data")))
                      return TestReply::json(Json{{"discount_default_values",
                                                   Json::array({Json{{"key", "DEFAULT_DISCOUNT_PERCENTAGE"}, {"value", "3"}},
                                                                Json{{"key", "DEFAULT_SELLER_SPREAD_RATE"}, {"value", "1.02"}}})}});
                  // The companies are picked to try the edit form's choice: the first repeats the
                  // rows' own company and must not be listed twice, and the blank third must not
                  // be listed at all.
                  if (r.method == QLatin1String("GET") && r.path.endsWith(QLatin1String("/user/company")))
                      return TestReply::json(Json::array({Json{{"id", 1}, {"company_name", "Ridgeline Fabrication"}},
                                                          Json{{"id", 2}, {"company_name", "Cobalt Structures"}},
                                                          Json{{"id", 3}, {"company_name", ""}}}));
                  // Any other GET gets the same twelve users, whatever page or filter it asks for.
                  if (r.method == QLatin1String("GET"))
                      return TestReply::json(usersReply());
                  // What reaches this point is not a GET, so it is a change: a status other than
                  // 200 turns it into a refusal with a message, while the lists above keep
                  // loading.
                  if (putStatus != 200)
                      return TestReply::json(Json{{"message", "Tenant is read-only"}}, putStatus);
                  return TestReply::json(Json{{"message", "Saved"}});
              }),
              service(adminServiceOn(server, state)), tree(width, height)
        {
            // The client id has to be in the configuration before the view is built on the next
            // lines, so that the view starts out with that client's columns. An empty id leaves
            // the default configuration.
            if (!clientId.isEmpty()) {
                ClientConfig config = container.read(clientConfigProvider).state();
                config.id = clientId;
                container.read(clientConfigProvider).set(config);
            }
            // No delete is needed: adding the view to the layout of tree.page makes that page its
            // parent.
            view = new AdminUsersGridView(container, service);
            (new QVBoxLayout(tree.page))->addWidget(view);
        }
        // Shows the window, then lets the event loop run until the grid holds data. The list
        // arrives asynchronously, so call this before clicking an action or reading a row. It
        // gives false if the window doesn't show or the wait times out.
        bool ready()
        {
            return tree.show() && QTest::qWaitFor([this] { return view->grid()->status() == AdminDataGrid::Status::Data; });
        }
        // The actions are painted areas in the table and not widgets, so the click goes to the
        // viewport at the centre of the area. The area is asked for at each click because
        // scrolling moves it. The row must offer the action: where it doesn't, the rectangle is
        // empty and there is nothing to hit.
        void click(int row, AdminUserRowAction action)
        {
            const QRect r = view->actionRect(row, action);
            QTest::mouseClick(view->grid()->table()->viewport(), Qt::LeftButton, {}, r.center());
        }
    };

private Q_SLOTS:
    // Runs once before the tests, so the theme is in place before the first widget is created.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void columnsAndActions_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    // Without a client id the grid has eight columns, the last of them (index 7) holding the row
    // actions.
    void columnsAndActions()
    {
        QFETCH(int, width);
        Rig rig(m_state, width);
        QVERIFY(rig.ready());
        QAbstractItemModel* model = rig.view->grid()->table()->model();
        QCOMPARE(model->columnCount(), 8);
        QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Date Of Joining"));
        // The reply's "2024-03-07T00:05:00" tries both traps of this format: the month comes
        // before the day, and hour 0 is written as 12 AM.
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("03/07/24 12:05 AM"));
        // No column sorts: a click on any header leaves the rows in the backend's order.
        const QString firstEmail = model->index(0, 2).data().toString();
        for (int column = 0; column < model->columnCount(); ++column) {
            // Emitting the header's signal directly reaches columns that are scrolled out of view
            // as well, which a mouse click would miss at the narrow width.
            emit rig.view->grid()->table()->horizontalHeader()->sectionClicked(column);
            QVERIFY(!rig.view->grid()->sort());
            QCOMPARE(model->index(0, 2).data().toString(), firstEmail);
        }
        // A rectangle that isn't empty means the row offers the action. Row 0 is a buyer and row 2
        // a seller, so both kinds of row are covered.
        QVERIFY(!rig.view->actionRect(0, AdminUserRowAction::Edit).isEmpty());
        QVERIFY(!rig.view->actionRect(2, AdminUserRowAction::ResetPassword).isEmpty());
        const QRect viewport = rig.view->grid()->table()->viewport()->rect();
        const QRect sw = rig.view->actionRect(0, AdminUserRowAction::Active);
        QVERIFY(!sw.isEmpty());
        // Reachable: inside the viewport once scrolled to the actions.
        rig.view->grid()->table()->scrollTo(model->index(0, 7));
        // The rectangle is fetched again because the scroll has moved it; the one read before
        // belongs to the old position. Overlapping the viewport is enough here, full containment
        // isn't asked for.
        QVERIFY(viewport.intersects(rig.view->actionRect(0, AdminUserRowAction::Active)));
        // The width is part of the name, so the two data rows write two pictures. The directory
        // has to exist already, since saving a picture doesn't create it.
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            rig.tree.window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/admin_user_list_%1.png").arg(width));
    }

    void switchAsksThenPatches()
    {
        Rig rig(m_state, 1920);
        QVERIFY(rig.ready());
        rig.click(0, AdminUserRowAction::Active);
        AdminDialogButton* no = nullptr;
        // The dialog opens after the click has returned, so the test polls for its button and
        // keeps the pointer that ended the wait.
        QVERIFY(QTest::qWaitFor([&] { return (no = openDialogButton(QStringLiteral("No"))) != nullptr; }));
        QTest::mouseClick(no, Qt::LeftButton);
        // That no request was sent can't be waited for, so the event loop gets a short while in
        // which an unwanted one would show up.
        QTest::qWait(50);
        QCOMPARE(rig.server.requests().size(), 1); // the list only
        // The same switch is clicked again, which also shows that a "No" leaves it usable.
        rig.click(0, AdminUserRowAction::Active);
        AdminDialogButton* yes = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (yes = openDialogButton(QStringLiteral("Yes"))) != nullptr; }));
        QTest::mouseClick(yes, Qt::LeftButton);
        // The reply to the change says just "Saved", so the row's new state has to come from what
        // was sent and not from the backend.
        QVERIFY(QTest::qWaitFor([&] { return !rig.view->rows().page().items[0].isActive; }));
        // The whole body is compared: the flag goes out alone, as the opposite of the active state
        // the row started with.
        QCOMPARE(*rig.server.requests().last().json(), (Json{{"is_active", false}}));
    }

    // For zdx the buyers' tax-exemption switch sits in "Resale Certificate":
    // it asks first, sends the opposite of the row's flag and patches the row;
    // a refusal says "Could Not Update" and leaves the row. Sellers show no switch.
    void taxExemptSwitch_data()
    {
        QTest::addColumn<int>("putStatus");
        QTest::newRow("saved") << 200;
        QTest::newRow("refused") << 422;
    }
    // Both data rows take the same path up to the request and part at the reply: 200 must patch
    // the row silently, 422 must open a dialog and change nothing.
    void taxExemptSwitch()
    {
        QFETCH(int, putStatus);
        Rig rig(m_state, 1920, QStringLiteral("zdx"));
        rig.putStatus = putStatus;
        QVERIFY(rig.ready());
        QAbstractItemModel* model = rig.view->grid()->table()->model();
        QCOMPARE(model->columnCount(), 9);
        // This column sits at index 7, where the grid without this client has its row actions;
        // code that addresses columns by number has to allow for the shift.
        QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Resale Certificate"));
        QVERIFY(rig.view->taxExemptRect(2).isEmpty()); // user3 is a seller
        const QRect sw = rig.view->taxExemptRect(1);
        QVERIFY(!sw.isEmpty());
        // At this width the switch lies fully in view without scrolling, so the clicks below can
        // use the rectangle as it is. It stays valid for the second click since nothing scrolls in
        // between.
        QVERIFY(rig.view->grid()->table()->viewport()->rect().contains(sw));
        // The flag has to be off at the start, or the value true expected in the request would not
        // be the opposite of it.
        QVERIFY(!rig.view->rows().page().items[1].isSalesTaxExempt);
        QTest::mouseClick(rig.view->grid()->table()->viewport(), Qt::LeftButton, {}, sw.center());
        AdminDialogButton* no = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (no = openDialogButton(QStringLiteral("No"))) != nullptr; }));
        QTest::mouseClick(no, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(rig.server.requests().size(), 1); // the list only
        QTest::mouseClick(rig.view->grid()->table()->viewport(), Qt::LeftButton, {}, sw.center());
        AdminDialogButton* yes = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (yes = openDialogButton(QStringLiteral("Yes"))) != nullptr; }));
        QTest::mouseClick(yes, Qt::LeftButton);
        // Exactly two: the list that filled the grid and this change. A reload after the change
        // isn't part of the flow.
        QVERIFY(QTest::qWaitFor([&] { return rig.server.requests().size() == 2; }));
        const RecordedRequest& put = rig.server.requests().last();
        QCOMPARE(put.method, QStringLiteral("PUT"));
        // The path carries the user's id, 2, and not the row index, 1.
        QVERIFY(put.path.endsWith(QLatin1String("/admin/users/2/tax-exemption")));
        QCOMPARE(*put.json(), (Json{{"is_sales_tax_exempt", true}}));
        if (putStatus == 200) {
            QVERIFY(QTest::qWaitFor([&] { return rig.view->rows().page().items[1].isSalesTaxExempt; }));
            // Gives a dialog that shouldn't come the time to appear before its absence is checked.
            QTest::qWait(50);
            QVERIFY(!openDialogButton(QStringLiteral("Ok"))); // a success shows nothing
        } else {
            AdminDialogButton* ok = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (ok = openDialogButton(QStringLiteral("Ok"))) != nullptr; }));
            bool titled = false;
            // The title is looked for among all labels of the dialog's window, so the check
            // doesn't depend on where the dialog places it.
            for (QLabel* label : ok->window()->findChildren<QLabel*>())
                titled = titled || label->text() == QLatin1String("Could Not Update");
            QVERIFY(titled);
            QVERIFY(!rig.view->rows().page().items[1].isSalesTaxExempt);
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        // Taken for the saved case alone: both data rows would write the same name, and the
        // refused one would replace the picture of the switched row.
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty() && putStatus == 200) {
            rig.view->grid()->table()->scrollTo(model->index(0, 7));
            rig.tree.window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/admin_user_list_zdx_1920.png"));
        }
    }

    void editSendsWhatChanged()
    {
        Rig rig(m_state, 1920);
        QVERIFY(rig.ready());
        rig.click(1, AdminUserRowAction::Edit);
        AdminUserEditForm* form = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (form = openForm<AdminUserEditForm>()) != nullptr; }));
        form->entityField()->editor()->setFocus();
        // The field opens with the row's "Houston"; selecting it makes the typed text replace it
        // instead of being added to it.
        form->entityField()->editor()->selectAll();
        QTest::keyClicks(form->entityField()->editor(), QStringLiteral("Dallas"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        AdminDialogButton* ok = nullptr;
        // The outcome dialog comes after the reply, so from here on the change is the last request
        // and the row can be checked.
        QVERIFY(QTest::qWaitFor([&] { return (ok = openDialogButton(QStringLiteral("Ok"))) != nullptr; }));
        const RecordedRequest& put = rig.server.requests().last();
        QCOMPARE(put.method, QStringLiteral("PUT"));
        // Comparing the whole body proves that the untouched names, email and company are left
        // out, not merely that the entity is in.
        QCOMPARE(*put.json(), (Json{{"client_company", "Dallas"}}));
        // The row already holds the new entity while the dialog is still open. The last request
        // was the PUT, so no reload has fetched it.
        QCOMPARE(rig.view->rows().page().items[1].clientCompany, QStringLiteral("Dallas"));
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    // Main Company is a choice of the environment's companies (the row's own
    // first, no blanks, no repeats); another company empties the entity, and
    // both are sent.
    void editChoosesTheCompanyFromTheList()
    {
        Rig rig(m_state, 1920);
        QVERIFY(rig.ready());
        rig.click(1, AdminUserRowAction::Edit);
        AdminUserEditForm* form = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (form = openForm<AdminUserEditForm>()) != nullptr; }));
        AdminDropdownField* company = form->companyField();
        // The row's "Ridgeline Fabrication" leads, the same name in the backend's list is dropped
        // as a repeat, "Cobalt Structures" is kept and the blank is dropped: three companies in
        // the reply, two options here.
        QCOMPARE(company->options(), (QStringList{QStringLiteral("Ridgeline Fabrication"), QStringLiteral("Cobalt Structures")}));
        QCOMPARE(company->shownText(), QStringLiteral("Ridgeline Fabrication"));
        company->openMenu();
        QListWidget* list = company->menuList();
        // The item's rectangle is in the coordinates of the list's viewport, so the click has to
        // go to the viewport as well. Item 1 is "Cobalt Structures".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(company->shownText(), QStringLiteral("Cobalt Structures"));
        // The entity was "Houston" and belonged to the former company, so choosing another one
        // clears it and the user has to give a new one.
        QCOMPARE(form->entityField()->controller()->text(), QString());
        // No entity: nothing is sent.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(form->entityField()->hasError());
        // The last request is still one that loads data, so the refused submit sent nothing.
        QCOMPARE(rig.server.requests().last().method, QStringLiteral("GET"));
        form->entityField()->editor()->setFocus();
        QTest::keyClicks(form->entityField()->editor(), QStringLiteral("Dallas"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        AdminDialogButton* ok = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (ok = openDialogButton(QStringLiteral("Ok"))) != nullptr; }));
        // The company and the entity go out together; the names and the email weren't touched and
        // stay out.
        QCOMPARE(*rig.server.requests().last().json(), (Json{{"company_name", "Cobalt Structures"}, {"client_company", "Dallas"}}));
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    // "Spread" is offered on buyer rows only; a change from 5% to 11% is
    // confirmed with its size before it is sent, and the row takes the new
    // percentage.
    void spreadOnBuyersConfirmsTheChange()
    {
        Rig rig(m_state, 1920);
        QVERIFY(rig.ready());
        QVERIFY(rig.view->actionRect(2, AdminUserRowAction::Spread).isEmpty()); // user3 is a seller
        QVERIFY(!rig.view->actionRect(0, AdminUserRowAction::Spread).isEmpty());
        // From the reply's rate: (1 - 0.95) * 100 = 5.
        QCOMPARE(rig.view->rows().page().items[0].buyerSpreadPercent, 5.0);
        rig.click(0, AdminUserRowAction::Spread);
        AdminSpreadForm* form = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (form = openForm<AdminSpreadForm>()) != nullptr; }));
        // Ticked because user1 comes with "is_buyer_spread" set; the other users come without it.
        QVERIFY(form->appliedBox()->isChecked());
        // Set through the field's text controller and submitted by a direct call, so this test
        // covers the confirmation and not the typing.
        form->buyerText()->setText(QStringLiteral("11"));
        form->submit();
        AdminDialogButton* yes = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (yes = openDialogButton(QStringLiteral("Yes"))) != nullptr; }));
        // The warning gives the difference in percentage points with two decimals: 11 - 5 = 6.00.
        bool warned = false;
        for (QLabel* label : yes->window()->findChildren<QLabel*>())
            warned = warned || label->text().contains(QStringLiteral("by 6.00%"));
        QVERIFY(warned);
        QTest::mouseClick(yes, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.server.requests().last().method == QLatin1String("PUT"); }));
        // This comparison is exact, unlike QCOMPARE on doubles, which allows a small rounding
        // error: the row has to hold 11.0 itself.
        QVERIFY(QTest::qWaitFor([&] { return rig.view->rows().page().items[0].buyerSpreadPercent == 11.0; }));
        AdminDialogButton* ok = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (ok = openDialogButton(QStringLiteral("Ok"))) != nullptr; }));
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    // The admin scrolled to the row actions and down the page: an edit, its
    // outcome dialog and the patched rows leave both positions as they were.
    void scrollStaysAcrossADialogAndTheRowsAfterIt()
    {
        // The window is made too small for the grid on purpose, so that it scrolls both ways.
        Rig rig(m_state, 1100, QString(), 420);
        QVERIFY(rig.ready());
        QTableView* table = rig.view->grid()->table();
        QScrollBar* across = table->horizontalScrollBar();
        QScrollBar* down = table->verticalScrollBar();
        // Without room to scroll both positions would be 0 throughout, and the comparisons below
        // would pass without proving anything.
        QVERIFY(across->maximum() > 0);
        QVERIFY(down->maximum() > 0);
        across->setValue(across->maximum());
        down->setValue(down->maximum());
        const int x = across->value();
        const int y = down->value();
        // Row 9 lies near the foot of the list, so it is in view with the table scrolled down, and
        // its Edit action is in view with the table scrolled to the right.
        rig.click(9, AdminUserRowAction::Edit);
        AdminUserEditForm* form = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (form = openForm<AdminUserEditForm>()) != nullptr; }));
        form->entityField()->editor()->setFocus();
        form->entityField()->editor()->selectAll();
        QTest::keyClicks(form->entityField()->editor(), QStringLiteral("Dallas"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        AdminDialogButton* ok = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (ok = openDialogButton(QStringLiteral("Ok"))) != nullptr; }));
        QCOMPARE(rig.view->rows().page().items[9].clientCompany, QStringLiteral("Dallas"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // A scroll position can still change when the dialog has closed and the layouts settle, so
        // the check waits a moment.
        QTest::qWait(50);
        QCOMPARE(across->value(), x);
        QCOMPARE(down->value(), y);
        // A reload of the whole list, as after a dialog elsewhere, too.
        rig.view->reload();
        QVERIFY(QTest::qWaitFor([&] { return rig.server.requests().size() >= 3 && rig.view->grid()->status() == AdminDataGrid::Status::Data; }));
        QTest::qWait(50);
        QCOMPARE(across->value(), x);
        QCOMPARE(down->value(), y);
        // Another page starts at its top, still at the same columns (as far
        // as its two rows, without a vertical scrollbar, scroll sideways).
        QTest::mouseClick(rig.view->grid()->paginationBar()->findChildren<QPushButton*>().last(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.view->rows().page().page == 2; }));
        QTest::qWait(50);
        // The vertical position belongs to the page that was left, so it is dropped here, while
        // the horizontal one is carried over.
        QCOMPARE(down->value(), 0);
        QVERIFY(across->maximum() > 0);
        // Without a vertical scrollbar the viewport is wider and the range shorter. If x were 300
        // and the bar 14 wide, the new maximum would be 286, and 286 is the furthest the table can
        // stay scrolled.
        QCOMPARE(across->value(), std::min(x, across->maximum()));
    }

    // The eye beside the password is the bundled picture (never a glyph the
    // font may lack), open or struck out as it masks.
    void resetPasswordEyeIsDrawnAndToggles()
    {
        AppWindowTree tree(1366, 768);
        // The form gets its reset as a callback, so no backend is needed. The callback isn't
        // reached here, as the test doesn't submit.
        auto* form = new AdminResetPasswordForm([](QString) -> QCoro::Task<AdminResetPasswordOutcome> {
            co_return AdminResetPasswordSuccess{};
        });
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        auto* eye = form->findChild<QToolButton*>(QStringLiteral("adminPasswordEye"));
        QVERIFY(eye);
        QVERIFY(eye->text().isEmpty());
        // A fixed size and pixel format make two pictures comparable as images and let the alpha
        // of each pixel be read.
        const auto picture = [eye] { return eye->icon().pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32); };
        // Counts the pixels that are clearly drawn; an alpha of 64 or less, such as a faint
        // smoothed edge, doesn't count. An empty icon gives 0.
        const auto inked = [](const QImage& image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += qAlpha(image.pixel(x, y)) > 64;
            return n;
        };
        const QImage masked = picture();
        QVERIFY(inked(masked) > 20);
        QCOMPARE(form->field()->editor()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(form->field()->editor()->echoMode(), QLineEdit::Normal);
        const QImage shown = picture();
        QVERIFY(inked(shown) > 20);
        // Both states have to be drawn and also differ, or the eye wouldn't tell whether the
        // password is masked.
        QVERIFY(shown != masked);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(form->field()->editor()->echoMode(), QLineEdit::Password);
        QCOMPARE(picture(), masked);
    }

    void resetFormWaitsForSixAndStaysBusy()
    {
        AppWindowTree tree(1366, 768);
        // The test and the callback share this, so the reset stays unfinished until the test
        // completes it, and the busy state can be examined in between.
        auto pending = std::make_shared<Completer<AdminResetPasswordOutcome>>();
        QStringList sent;
        // The password is noted before the wait, so "sent" shows a call while its reset is still
        // running. The captures live in the lambda and not in the coroutine, so the form has to
        // keep the callback as long as it may run.
        auto* form = new AdminResetPasswordForm([pending, &sent](QString password) -> QCoro::Task<AdminResetPasswordOutcome> {
            sent << password;
            co_return co_await pending->wait();
        });
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        form->field()->editor()->setFocus();
        // Five blanks: one character short, and typed as blanks because a form that trimmed them
        // would never reach six.
        QTest::keyClicks(form->field()->editor(), QStringLiteral("     "));
        QVERIFY(!form->submitButton()->isEnabled());
        QVERIFY(form->field()->hasError());
        QTest::keyClicks(form->field()->editor(), QStringLiteral(" "));
        QVERIFY(form->submitButton()->isEnabled());
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QCOMPARE(sent, QStringList{QStringLiteral("      ")}); // sent as typed
        QVERIFY(!form->submitButton()->isEnabled());
        // A second click while the first reset is pending must not start another; the count stays
        // at 1.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QCOMPARE(sent.size(), 1);
        pending->complete(AdminResetPasswordSuccess{});
        // Completing the wait resumes the form's coroutine, and the outcome may be set some event
        // loop turns later, so it is polled for.
        QVERIFY(QTest::qWaitFor([&] { return form->outcome().has_value(); }));
        QCOMPARE(adminResetPasswordResult(*form->outcome()).message,
                 QStringLiteral("Password reset successful. The user has been logged out."));
    }
};

// The include below belongs to this: a class with Q_OBJECT that is declared in a .cpp needs its
// generated .moc included there, or its meta-object is missing at link time.
FERROLYN_TEST_MAIN(TstAdminUserListView)
#include "tst_admin_user_list_view.moc"
