// The purchasing and quoting screens against the real local backend: the demo
// buyer opens Purchasing from its route, the default delivery address is
// filled in, a Job/PO and a delivery date typed into the header reach the
// open draft, which then shows in the draft list, and a line typed into the
// table is priced and summed.

#include "app.h"
#include "app_startup.h"
#include "core/router/router_providers.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/models/po_enums.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/purchasing/title_input.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/create_po_line_row.h"
#include "ui/desktop/line_items/create_po_quantity_input.h"
#include "ui/desktop/line_items/product_search/product_search_overlay.h"
#include "features/purchase_order/state/po_lines_state.h"

#include "support/async_test.h"
#include "support/dev_backend_process.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QDir>

#include <cmath>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

constexpr int kSlow = 30000;
const QString kBuyer = QStringLiteral("buyer@demo.ferrolyn.test");
const QString kPassword = QStringLiteral("FerrolynDemo!2026");

} // namespace

class TestOrderScreensFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_window = std::move(app.window);
        m_root = app.root;
        const QString signedIn = signInToHome(m_window.get(), m_root, kBuyer, kPassword, kSlow);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(300); // the screens' flush
        m_backend.reset();
    }

    void purchasingOpensWithTheDefaultAddress()
    {
        router().go(QStringLiteral("/create-po"));
        QTRY_VERIFY_WITH_TIMEOUT(view(PoMode::Purchase), kSlow);
        OrderScreenView* screen = view(PoMode::Purchase);
        QVERIFY(screen->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!form(PoMode::Purchase).state().shippingDetails.line1.isEmpty(), kSlow);
        QTRY_COMPARE_WITH_TIMEOUT(screen->header()->inputs().addressValue.address1,
                                  form(PoMode::Purchase).state().shippingDetails.line1, kSlow);
        QVERIFY(screen->header()->inputs().addressValue.state.has_value());
        // The backend's delivery dates for that address are what the date menu offers.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(deliveryDatesProviderFor(PoMode::Purchase)).state().empty(), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(screen->header()->inputs().allowedDeliveryDates &&
                                     !screen->header()->inputs().allowedDeliveryDates->isEmpty(),
                                 kSlow);
    }

    void theHeaderTakesAJobPoAndADate()
    {
        OrderScreenView* screen = view(PoMode::Purchase);
        QVERIFY(screen);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        KitLineEdit* title = screen->header()->titleInput()->editor();
        title->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(title->hasFocus());
        QTest::keyClicks(title, QStringLiteral("E2E Job 1"));
        DatePicker* date = screen->header()->datePicker();
        date->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(form(PoMode::Purchase).state().buyerInternalPo, QStringLiteral("E2E Job 1"), kSlow);

        QTRY_VERIFY_WITH_TIMEOUT(date->isMenuOpen(), kSlow);
        QTest::keyClick(date, Qt::Key_Right);
        QVERIFY2(date->focusedDay(), "no offered delivery date in the grid");
        const QDate chosen = *date->focusedDay();
        QTest::keyClick(date, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(form(PoMode::Purchase).state().deliveryDate, std::optional(chosen), kSlow);
        QTRY_COMPARE(screen->header()->shownDate(), std::optional(chosen));
        // The edits' saves end, and the side columns take input again.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlow);
        QTRY_VERIFY(!screen->leftColumn()->testAttribute(Qt::WA_TransparentForMouseEvents));
        shoot(QStringLiteral("purchasing"));
    }

    // A line typed into the table: the product picked by keyboard, a quantity
    // typed after it, the price from the backend, and the summary following.
    void aTypedLineIsPricedAndSummed()
    {
        OrderScreenView* screen = view(PoMode::Purchase);
        QVERIFY(screen);
        LineItemsTable* table = screen->linesTable();
        QTRY_VERIFY_WITH_TIMEOUT(table->focusStop(0, PoRowStop::description), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(table->searchOverlay(), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() &&
                                     table->searchOverlay()->panel()->isAncestorOf(QApplication::focusWidget()),
                                 kSlow);
        QWidget* field = QApplication::focusWidget();
        QTest::keyClicks(field, QStringLiteral("W8X18"));
        QTest::qWait(300);
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(lineOne() && lineOne()->description, kSlow);
        QVERIFY(lineOne()->description->contains(QStringLiteral("W 8 X 18"), Qt::CaseInsensitive) ||
                lineOne()->description->contains(QStringLiteral("W8X18"), Qt::CaseInsensitive));

        // The quantity takes the focus after the pick.
        QTRY_COMPARE_WITH_TIMEOUT(table->focusedQuantityLine(), std::optional<int>(1), kSlow);
        QWidget* quantity = QApplication::focusWidget();
        QTest::keyClicks(quantity, QStringLiteral("50"));
        QTest::keyClick(quantity, Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(lineOne()->quantity, std::optional<double>(50), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(lineOne()->unitPrice && *lineOne()->unitPrice > 0, kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(lineOne()->extendedPrice && *lineOne()->extendedPrice > 0, kSlow);
        const double extended = *lineOne()->extendedPrice;
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(container().read(materialTotalProvider(PoMode::Purchase)).state() - extended) < 0.005,
                                 kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlow);
    }

    void quotingOpensFromItsRoute()
    {
        router().go(QStringLiteral("/quote"));
        QTRY_VERIFY_WITH_TIMEOUT(view(PoMode::Quote), kSlow);
        QVERIFY(view(PoMode::Quote)->header()->isVisible());
        // The purchase order typed before is in the list of the backend's drafts.
        QTRY_VERIFY_WITH_TIMEOUT(purchaseDraftTitled(QStringLiteral("E2E Job 1")), kSlow);
        shoot(QStringLiteral("quoting"));
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    const CreatePoLine* lineOne() const
    {
        for (const CreatePoLine& line : container().read(poLinesProviderFor(PoMode::Purchase)).lines())
            if (line.lineNumber == 1)
                return &line;
        return nullptr;
    }
    AppRouter& router() const { return container().read(appRouterProvider); }
    PoHeaderFormNotifier& form(PoMode mode) const { return container().read(headerFormProviderFor(mode)); }
    bool purchaseDraftTitled(const QString& title) const
    {
        for (const PoDraftModel& d : container().read(poDraftsProvider).state().drafts)
            if (d.orderType == PoDraftOrderType::Po && d.buyerInternalPo == title)
                return true;
        return false;
    }
    OrderScreenView* view(PoMode mode) const
    {
        for (OrderScreen* s : m_window->findChildren<OrderScreen*>())
            if (s->view() && s->view()->mode() == mode && s->isVisible())
                return s->view();
        return nullptr;
    }
    void shoot(const QString& name) { saveWindowShots(m_window.get(), name); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

QTEST_MAIN(TestOrderScreensFlow)
#include "tst_order_screens_flow.moc"
