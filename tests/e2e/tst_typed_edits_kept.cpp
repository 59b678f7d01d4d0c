// What the buyer has just typed into a purchasing draft, still in the field
// (no Tab, no Return), against the real local backend: logging out, opening
// another draft keeps it; the backend holds the draft with the typed quantity
// or Job/PO afterwards.

#include "core/router/router_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/po_focus_order.h"
#include "ui/desktop/notifications/notification_toast.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/title_input.h"

#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/purchasing_drive.h"
#include "support/reply_fields.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace typed_edits_kept {

OrderScreenView* purchasingIn(QWidget* window)
{
    if (!window)
        return nullptr;
    for (OrderScreen* s : window->findChildren<OrderScreen*>())
        if (s->view() && s->view()->mode() == PoMode::Purchase && s->isVisible())
            return s->view();
    return nullptr;
}

// Closes the toast shown over the window, as the buyer would before going on
// (the window takes no clicks while one shows).
void closeToasts(QWidget* window)
{
    for (NotificationToast* toast : window->findChildren<NotificationToast*>())
        if (toast->isVisible() && toast->closeButton())
            QTest::mouseClick(toast->closeButton(), Qt::LeftButton, {}, toast->closeButton()->rect().center());
}

// Shown, enabled, and what a click at its middle reaches (no page over it).
bool onTop(QWidget* widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QWidget* hit = QApplication::widgetAt(widget->mapToGlobal(widget->rect().center()));
    return hit && (hit == widget || widget->isAncestorOf(hit));
}

QString whyNotOnTop(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("no widget");
    QWidget* hit = QApplication::widgetAt(widget->mapToGlobal(widget->rect().center()));
    return QStringLiteral("visible %1 enabled %2 hit %3 (%4)")
        .arg(widget->isVisible())
        .arg(widget->isEnabled())
        .arg(hit ? hit->objectName() : QStringLiteral("none"), hit ? QString::fromLatin1(hit->metaObject()->className()) : QString());
}

} // namespace typed_edits_kept

using namespace typed_edits_kept;

class TstTypedEditsKept : public QObject {
    Q_OBJECT
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<BackendHttpPeer> m_buyer;
    std::unique_ptr<QWidget> m_window;
    QPointer<RestartWidget> m_root;
    int m_round = 0;

    ProviderContainer& container() const { return m_root->container(); }

    // The stored purchasing draft of that id: its Job/PO and its lines' quantities.
    QString storedDraft(const QString& id) const
    {
        const auto [status, list] = m_buyer->get(QStringLiteral("buyer/drafts/pos"));
        if (status != 200)
            return QStringLiteral("the draft list answered %1").arg(status);
        for (const Json& row : list) {
            if (textOf(row, "id") != id)
                continue;
            QStringList quantities;
            const auto [linesStatus, lines] = m_buyer->get(QStringLiteral("buyer/drafts/%1/lines?source=PO").arg(id));
            for (const Json& line : lines)
                if (!line.value("product_id", Json()).is_null())
                    quantities << QString::number(numberOf(line, "qty"));
            return QStringLiteral("%1 | %2").arg(textOf(row, "buyer_internal_po"), quantities.join(QLatin1Char(',')));
        }
        return QStringLiteral("no stored draft ") + id;
    }

    // The id of the stored draft with that Job/PO; empty when none.
    QString storedIdOf(const QString& job) const
    {
        const auto [status, list] = m_buyer->get(QStringLiteral("buyer/drafts/pos"));
        if (status == 200)
            for (const Json& row : list)
                if (textOf(row, "buyer_internal_po") == job)
                    return textOf(row, "id");
        return QString();
    }

    // A fresh purchasing draft with one priced line, saved; its stored id.
    QString newSavedDraft(const QString& job, QString* id)
    {
        container().read(appRouterProvider).go(QStringLiteral("/create-po"));
        if (!QTest::qWaitFor([&] { return purchasingIn(m_window.get()) != nullptr; }, kSlowStepMs))
            return QStringLiteral("no purchasing screen");
        OrderScreenView* purchasing = purchasingIn(m_window.get());
        const auto& lines = container().read(poLinesProviderFor(PoMode::Purchase));
        const auto empty = [&] {
            return std::none_of(lines.lines().begin(), lines.lines().end(),
                                [](const CreatePoLine& l) { return l.product.has_value(); });
        };
        if (!empty()) {
            QWidget* create = purchasing->draftList() ? purchasing->draftList()->createNewPill() : nullptr;
            const auto idle = [&] {
                return container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state().has_value() &&
                       !container().read(draftSelectingProviderFor(PoMode::Purchase)).state() &&
                       !container().read(editSavingProviderFor(PoMode::Purchase)).state();
            };
            if (!create || !QTest::qWaitFor([&] {
                    closeToasts(m_window.get());
                    return idle() && onTop(create);
                }, kSlowStepMs))
            {
                return QStringLiteral("no Create New in the draft list (open: %1, product lines %2, selecting %3)")
                    .arg(container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state().value_or(QStringLiteral("none")))
                    .arg(std::count_if(lines.lines().begin(), lines.lines().end(), [](const CreatePoLine& l) { return l.product.has_value(); }))
                    .arg(container().read(draftSelectingProviderFor(PoMode::Purchase)).state());
            }
            const auto before = container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state();
            QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
            if (!QTest::qWaitFor(empty, kSlowStepMs))
                return QStringLiteral("Create New opened no empty draft (open: %1, now %2)")
                    .arg(before.value_or(QStringLiteral("none")),
                         container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state().value_or(QStringLiteral("none")));
        }
        const QString filled = fillPurchasingDraftByKeyboard(m_window.get(), container(), purchasing, job,
                                                             QStringLiteral("50"), kSlowStepMs);
        if (!filled.isEmpty())
            return filled;
        // Saved once, as opening another draft would save it.
        if (!runTask(container().read(purchaseOrderControllerProvider(PoMode::Purchase)).flushPendingDraft(false),
                     kSlowStepMs))
            return QStringLiteral("the draft's save failed");
        *id = storedIdOf(job);
        if (id->isEmpty())
            return QStringLiteral("the draft was not stored");
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_window = std::move(app.window);
        m_root = app.root;
        m_buyer = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(m_buyer->signIn(kDemoBuyer, kDemoPassword));
        const QString signedIn = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(300);
        m_buyer.reset();
        m_backend.reset();
    }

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
        QVERIFY(m_root);
        const QString job = QStringLiteral("Kept %1").arg(++m_round);
        QString id;
        const QString made = newSavedDraft(job, &id);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        QCOMPARE(storedDraft(id), job + QStringLiteral(" | 50"));

        OrderScreenView* purchasing = purchasingIn(m_window.get());
        QString expected;
        if (edit == QLatin1String("quantity")) {
            QVERIFY(purchasing->linesTable()->focusStop(0, PoRowStop::quantity));
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != nullptr, kSlowStepMs);
            QWidget* field = QApplication::focusWidget();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QStringLiteral("100"));
            expected = job + QStringLiteral(" | 100");
        } else {
            KitLineEdit* title = purchasing->header()->titleInput()->editor();
            title->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY_WITH_TIMEOUT(title->hasFocus(), kSlowStepMs);
            QTest::keyClick(title, Qt::Key_End);
            QTest::keyClicks(title, QStringLiteral(" B"));
            expected = job + QStringLiteral(" B | 50");
        }

        if (leave == QLatin1String("logout")) {
            runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
            QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"),
                                      kSlowStepMs);
            QCOMPARE(storedDraft(id), expected);
            QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
            QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"),
                                      kSlowStepMs);
            // The next sign-in's purchasing screen opens no draft: nothing selected, no
            // header or lines of the draft left behind.
            container().read(appRouterProvider).go(QStringLiteral("/create-po"));
            QTRY_VERIFY_WITH_TIMEOUT(purchasingIn(m_window.get()) != nullptr, kSlowStepMs);
            const auto& lines = container().read(poLinesProviderFor(PoMode::Purchase)).lines();
            QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state(), std::nullopt);
            QVERIFY(std::none_of(lines.begin(), lines.end(), [](const CreatePoLine& l) { return l.product.has_value(); }));
            QCOMPARE(purchasingIn(m_window.get())->header()->titleInput()->editor()->text(), QString());
        } else {
            QWidget* create = purchasing->draftList()->createNewPill();
            closeToasts(m_window.get());
            QTRY_VERIFY2_WITH_TIMEOUT(onTop(create), qPrintable(whyNotOnTop(create)), kSlowStepMs);
            QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state() !=
                                         std::optional<QString>(id),
                                     kSlowStepMs);
            QTRY_COMPARE_WITH_TIMEOUT(storedDraft(id), expected, kSlowStepMs);
        }
    }
};

FERROLYN_TEST_MAIN(TstTypedEditsKept)
#include "tst_typed_edits_kept.moc"
