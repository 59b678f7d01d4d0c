// Deposits end to end against the local backend: the super admin sets the
// global deposit to 25% on its screen and a buyer's own deposit to 10% from
// the custom list's edit dialog; the backend keeps both, and a percentage
// outside 0..100 typed on the screen never reaches it.

#include "app.h"
#include "app_startup.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/admin/admin_dialog.h"
#include "ui/desktop/admin/admin_grid.h"
#include "ui/desktop/admin/admin_payments_widgets.h"
#include "ui/desktop/admin/deposit_screens.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/dev_backend_process.h"
#include "support/whole_app_window.h"

#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_deposit_flow_detail {

// Upper limit in milliseconds for steps that wait on the backend. The waits end as soon as their
// condition holds, so it costs time only on failure.
constexpr int kSlow = 30000;
const QString kPassword = QStringLiteral("FerrolynDemo!2026");
const QString kSuper = QStringLiteral("admin@demo.ferrolyn.test");

// Gives the card that is the active modal widget, or null when there is none or when the modal
// widget is something else.
AdminDialogCard* openCard()
{
    return qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget());
}

// The visible button of that label in any open admin dialog.
AdminDialogButton* dialogButton(const QString& label)
{
    // Goes through the widgets of the whole application because cards may lie on top of each
    // other. Hidden cards and disabled buttons are skipped, so a result is a button a user could
    // press.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* card = qobject_cast<AdminDialogCard*>(w); card && card->isVisible())
            for (AdminDialogButton* b : card->card()->findChildren<AdminDialogButton*>())
                if (b->text() == label && b->isVisible() && b->isEnabled())
                    return b;
    return nullptr;
}

// Waits for the button, then looks it up again for the click. It does not wait for the card to
// close; the next press waits for its own label instead. False means the button never came.
bool press(const QString& label)
{
    if (!QTest::qWaitFor([&] { return dialogButton(label) != nullptr; }, kSlow))
        return false;
    QTest::mouseClick(dialogButton(label), Qt::LeftButton);
    return true;
}

// Empties the field and types with key events, so the field reacts as it does to a user. Setting
// the text directly could bypass that.
void type(FormInputField* field, const QString& text)
{
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClick(field->editor(), Qt::Key_Delete);
    QTest::keyClicks(field->editor(), text);
}

// Returns the percentage of the first active row, or of the first active row of one user if an id
// is given. Inactive rows are skipped. No match gives -1, which cannot be mistaken for a deposit
// between 0 and 100.
double activePercent(const Json& rows, const std::optional<qint64>& userId = std::nullopt)
{
    for (const Json& r : rows)
        if (r.value("is_active", false) && (!userId || r.value("user_id", qint64(0)) == *userId))
            return r.value("deposit_percentage", -1.0);
    return -1;
}

} // namespace admin_deposit_flow_detail

using namespace admin_deposit_flow_detail;

// One test walks through both screens with a single sign-in. What the screens show is checked
// against a second client that reads the stored settings straight from the backend.
class TestAdminDepositFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        // Has to come after the backend has started and before runStartup, which sets up the app's
        // client for it.
        pointAppAtBackend(*m_backend);
        AppTheme::install(*qApp, AppTheme::dark());
        // Runs the startup task to its end before the window is built, so the window does not come
        // up without a backend client.
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);
        WholeAppWindow app = showWholeApp();
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The window is closed before the backend stops, with the event loop running for a moment
        // in between.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void depositsAreSetFromTheScreens()
    {
        QVERIFY(submitLoginForm(m_window.get(), kSuper, kPassword, kSlow));
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlow);
        // A separate client with its own sign-in. It reads what the backend has stored, so a value
        // that changed only on the screen would not pass.
        BackendHttpPeer peer(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(peer.signIn(kSuper, kPassword));

        // Global: out of range first (nothing sent), then 25%.
        router().go(QStringLiteral("/admin/deposit/global-setting"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<GlobalDepositView>(), kSlow);
        GlobalDepositView* global = screen<GlobalDepositView>();
        QTRY_COMPARE_WITH_TIMEOUT(global->grid()->status(), AdminDataGrid::Status::Data, kSlow);
        // 125 is above the upper limit of 100. The reason is filled in as well, so the percentage
        // is the one thing left to object to.
        type(global->depositField(), QStringLiteral("125"));
        type(global->reasonField(), QStringLiteral("season"));
        QTest::mouseClick(global->submitButton(), Qt::LeftButton);
        // There is nothing to wait for when nothing should happen. This gives a confirmation card
        // time to appear, so the check that none did means something.
        QTest::qWait(100);
        QVERIFY(!openCard());
        QVERIFY(global->depositField()->hasError());
        // The reason typed before is still in its field, so correcting the percentage is enough to
        // submit.
        type(global->depositField(), QStringLiteral("25"));
        QTest::mouseClick(global->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openCard(), kSlow);
        QVERIFY(press(QStringLiteral("Yes")));
        QVERIFY(press(QStringLiteral("Ok")));
        // The line changes after the save, so waiting for it also makes sure the backend is not
        // asked too early.
        QTRY_COMPARE_WITH_TIMEOUT(global->currentLine()->text(), QStringLiteral("Current deposit: 25%"), kSlow);
        saveWindowShots(m_window.get(), QStringLiteral("admin_global_deposit"));
        const auto [globalStatus, globalRows] = peer.get(QStringLiteral("admin/deposit-settings/global"));
        QCOMPARE(globalStatus, 200);
        // 25 has to be on the active row; a missing active row would compare as -1.
        QCOMPARE(activePercent(globalRows), 25.0);

        // Custom: the listed buyer goes to 10%.
        router().go(QStringLiteral("/admin/deposit/custom-setting"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CustomDepositView>(), kSlow);
        CustomDepositView* custom = screen<CustomDepositView>();
        QTRY_COMPARE_WITH_TIMEOUT(custom->grid()->status(), AdminDataGrid::Status::Data, kSlow);
        QVERIFY(!custom->rows().page().items.empty());
        // Read before the edit, because the list may reload afterwards. It is the same row that
        // editRow(0) opens.
        const qint64 userId = custom->rows().page().items.front().userId.toLongLong();
        custom->editRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(openCard(), kSlow);
        auto* field = openCard()->findChild<FormInputField*>(QStringLiteral("customDepositField"));
        QVERIFY(field);
        type(field, QStringLiteral("10"));
        QTest::mouseClick(openCard()->findChild<AdminDialogButton*>(QStringLiteral("customDepositSubmit")), Qt::LeftButton);
        QVERIFY(press(QStringLiteral("Yes")));
        QVERIFY(press(QStringLiteral("Ok")));
        const auto [customStatus, customRows] = peer.get(QStringLiteral("admin/deposit-settings/custom"));
        QCOMPARE(customStatus, 200);
        // The user id matters here: the custom list can hold active deposits of other buyers.
        QCOMPARE(activePercent(customRows, userId), 10.0);
    }

private:
    // Returns the first visible widget of the given type, or null, so it can be polled until the
    // route has changed.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    AppRouter& router() const { return m_root->container().read(appRouterProvider); }

    // Declared before the window and therefore destroyed after it.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

QTEST_MAIN(TestAdminDepositFlow)
#include "tst_admin_deposit_flow.moc"
