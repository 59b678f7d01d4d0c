// The Create User screen's company fields: Main Company suggests the
// companies that contain what is typed and keeps any typed name; choosing a
// company offers its entities, another company empties the entity; the
// entity takes no input until a company is named; without the company list
// the screen says so in place of the form.

#include "ui/desktop/admin/users/admin_user_create_screen.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_providers.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/users/admin_company_suggestions.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/text_controller.h"

#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Chosen for the search: "fab" is in Vance Fabrication and Northfab Works but not in Ridgeline
// Steel. The entities differ too, with two, one and none.
Json companiesReply()
{
    return Json::array({Json{{"id", 1}, {"company_name", "Vance Fabrication"}, {"client_company", Json::array({"Tulsa", "Dallas"})}},
                        Json{{"id", 2}, {"company_name", "Ridgeline Steel"}, {"client_company", Json::array({"Houston"})}},
                        Json{{"id", 3}, {"company_name", "Northfab Works"}, {"client_company", Json::array()}}});
}

// The texts of the open list in their order. A closed popup gives an empty list, the same as an
// open one without entries, so the tests ask isShown where the difference matters.
QStringList shown(AdminOptionsPopup* popup)
{
    QStringList out;
    if (!popup->isShown())
        return out;
    for (int i = 0; i < popup->list()->count(); ++i)
        out << popup->list()->item(i)->text();
    return out;
}

} // namespace

class TstAdminCompanySuggestions : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Everything a test needs, built in the order of the members: the service needs the server's
    // address, and the container needs the service. They are torn down in reverse, so the window
    // with its view goes before the container and the server it uses. Do not reorder them.
    struct Rig {
        LoopbackHttpServer server;
        AdminService service;
        ProviderContainer container;
        AppWindowTree tree;
        AdminCreateUserView* view;
        explicit Rig(AppNetworkState& state, bool companiesFail = false, int width = 1366)
            : server([companiesFail](const RecordedRequest& r) {
                  // Only the company list can be made to fail. Every other request gets the
                  // onboarding sources, so the failure test shows what the missing companies alone
                  // do to the screen.
                  if (r.path.endsWith(QLatin1String("/user/company")))
                      return companiesFail ? TestReply::json(Json{{"message", "down"}}, 500) : TestReply::json(companiesReply());
                  return TestReply::json(Json{{"onboard_source", Json::array({"ferrolyn"})}});
              }),
              service(adminServiceOn(server, state)), container({adminServiceProvider.overrideWithValue(std::make_shared<AdminService>(service))}),
              tree(width, 900)
        {
            view = new AdminCreateUserView(container, []() -> QCoro::Task<QString> { co_return QStringLiteral("k"); });
            (new QVBoxLayout(tree.page))->addWidget(view);
        }
        FormInputField* company() const { return view->field(QStringLiteral("Main Company")); }
        FormInputField* entity() const { return view->field(QStringLiteral("Company Entity/Location")); }
        // The list has arrived when all three companies of the reply are there. Typing earlier
        // would find nothing to suggest.
        bool loaded() const { return view->companySuggestions()->companies().size() == 3; }
    };

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void companyThenEntity_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void companyThenEntity()
    {
        QFETCH(int, width);
        Rig rig(m_state, false, width);
        QVERIFY(rig.tree.show());
        QVERIFY(QTest::qWaitFor([&] { return rig.loaded(); }));
        AdminCompanySuggestions* s = rig.view->companySuggestions();
        // Nothing is typed into Main Company yet, so there is no company an entity could belong
        // to.
        QVERIFY(!rig.entity()->isEnabled());
        rig.company()->editor()->setFocus();
        QTest::keyClicks(rig.company()->editor(), QStringLiteral("FAB"));
        // Capitals typed against mixed case names: the search ignores case, matches inside the
        // name and keeps the order of the reply.
        QCOMPARE(shown(s->companyPopup()), (QStringList{QStringLiteral("Vance Fabrication"), QStringLiteral("Northfab Works")}));
        // The list opens under the field.
        const QWidget* list = s->companyPopup()->list();
        // Both positions are taken on the screen, since the list and the field need not share a
        // parent. The top of the list may lie one pixel above the lower edge of the field.
        QVERIFY(list->mapToGlobal(QPoint(0, 0)).y() >= rig.company()->mapToGlobal(QPoint(0, rig.company()->height())).y() - 1);
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            rig.tree.window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/admin_create_user_company_%1.png").arg(width));
        // "FAB" is the name of no company, yet the entity is open: any text in Main Company is
        // enough.
        QVERIFY(rig.entity()->isEnabled());
        // Down goes to the first suggestion and Return takes it, which fills in the full name and
        // closes the list.
        QTest::keyClick(rig.company()->editor(), Qt::Key_Down);
        QTest::keyClick(rig.company()->editor(), Qt::Key_Return);
        QCOMPARE(rig.company()->controller()->text(), QStringLiteral("Vance Fabrication"));
        QVERIFY(!s->companyPopup()->isShown());
        // The entity offers the chosen company's names, all while empty, then those containing the text.
        QTest::mouseClick(rig.entity()->editor(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return s->entityPopup()->isShown(); }));
        QCOMPARE(shown(s->entityPopup()), (QStringList{QStringLiteral("Tulsa"), QStringLiteral("Dallas")}));
        QTest::keyClicks(rig.entity()->editor(), QStringLiteral("da"));
        // "da" leaves Dallas and drops Tulsa, again without regard to case.
        QCOMPARE(shown(s->entityPopup()), QStringList{QStringLiteral("Dallas")});
        QTest::keyClick(rig.entity()->editor(), Qt::Key_Down);
        QTest::keyClick(rig.entity()->editor(), Qt::Key_Return);
        QCOMPARE(rig.entity()->controller()->text(), QStringLiteral("Dallas"));
        // Another company empties the entity; a name that is no company is kept as typed.
        rig.company()->editor()->setFocus();
        QTest::keyClick(rig.company()->editor(), Qt::Key_Backspace);
        // One Backspace turns the chosen name into "Vance Fabricatio", which is no longer that
        // company. The entity picked for it must go at once, or the form would pair Dallas with
        // another company.
        QCOMPARE(rig.entity()->controller()->text(), QString());
        // Selecting everything first makes the typed name replace the old text instead of being
        // added to it.
        rig.company()->editor()->selectAll();
        QTest::keyClicks(rig.company()->editor(), QStringLiteral("Oakmont Metals"));
        QVERIFY(!s->companyPopup()->isShown());
        QCOMPARE(rig.view->values().companyName, QStringLiteral("Oakmont Metals"));
        // A name outside the list has no known entities, so none are offered, and those of the
        // company chosen before must not linger.
        QVERIFY(s->entityOptions().isEmpty());
        // Emptying the company turns the entity off again.
        rig.company()->editor()->selectAll();
        QTest::keyClick(rig.company()->editor(), Qt::Key_Delete);
        // An empty Main Company closes the entity again, as on a fresh form.
        QVERIFY(!rig.entity()->isEnabled());
    }

    // A company the list does not know, typed into a fresh form: the entity
    // opens for input once a name is there, and the form can be sent.
    void typedNewCompanyOpensTheEntity()
    {
        Rig rig(m_state);
        QVERIFY(rig.tree.show());
        QVERIFY(QTest::qWaitFor([&] { return rig.loaded(); }));
        QVERIFY(!rig.entity()->isEnabled());
        rig.company()->editor()->setFocus();
        QTest::keyClicks(rig.company()->editor(), QStringLiteral("Oakmont Metals"));
        // None of the three names contains this text, so there is no list to open and the typed
        // name stands as it is.
        QVERIFY(!rig.view->companySuggestions()->companyPopup()->isShown());
        QVERIFY(rig.entity()->isEnabled());
        // The field and the line edit inside it are checked apart: a field that looks enabled is
        // of no use if its editor still refuses the keys typed next.
        QVERIFY(rig.entity()->editor()->isEnabled());
        QTest::mouseClick(rig.entity()->editor(), Qt::LeftButton);
        QTest::keyClicks(rig.entity()->editor(), QStringLiteral("Tulsa Yard"));
        // Free text is accepted for the entity too, and the two values stay apart: the entity goes
        // to clientCompany and the main company to companyName.
        QCOMPARE(rig.view->values().clientCompany, QStringLiteral("Tulsa Yard"));
        QCOMPARE(rig.view->values().companyName, QStringLiteral("Oakmont Metals"));
    }

    void withoutCompaniesTheFormIsNotShown()
    {
        Rig rig(m_state, true);
        QVERIFY(rig.tree.show());
        // The company request is answered with status 500. Once the error is visible, neither the
        // company field nor the Create button may be, so no user can be created without the list.
        QVERIFY(QTest::qWaitFor([&] { return rig.view->companiesError()->isVisible(); }));
        QVERIFY(!rig.view->createButton()->isVisible());
        QVERIFY(!rig.company()->isVisible());
    }
};

FERROLYN_TEST_MAIN(TstAdminCompanySuggestions)
#include "tst_admin_company_suggestions.moc"
