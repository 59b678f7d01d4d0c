/*
 * Runs the whole app in a window as the demo buyer and keeps a second, separate session of that
 * buyer on the same backend, so that what the screen holds can be compared with what the server
 * has stored. A test calls `start` first and goes on only when it returns an empty string, because
 * the other steps use the window, the app root and the session that it sets up. The usual path
 * then saves a draft, types into it without committing, closes and reopens the app, and reads the
 * stored draft again through the second session.
 */
#include "support/typed_edits_app.h"

#include "core/router/router_providers.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/po_focus_order.h"
#include "ui/desktop/notifications/notification_toast.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_screen.h"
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
#include <QtTest>

namespace ferrolyn::test {

namespace {
// Used for the first start and for the restart, so both runs lay the screens out at the same size.
const QSize kWindowSize(1366, 800);
}

// The window may hold several order screens. The mode check picks the purchasing one, and
// `isVisible` also looks at the ancestors, so a screen on a hidden page is passed over.
OrderScreenView* purchasingIn(QWidget* window)
{
    if (!window)
        return nullptr;
    for (OrderScreen* s : window->findChildren<OrderScreen*>())
        if (s->view() && s->view()->mode() == PoMode::Purchase && s->isVisible())
            return s->view();
    return nullptr;
}

// Presses the real close button of each toast, so the toast goes through its own click handling
// and is not just hidden from outside.
void closeToasts(QWidget* window)
{
    for (NotificationToast* toast : window->findChildren<NotificationToast*>())
        if (toast->isVisible() && toast->closeButton())
            QTest::mouseClick(toast->closeButton(), Qt::LeftButton, {}, toast->closeButton()->rect().center());
}

// `widgetAt` may return a child, such as a label inside a button, so a descendant of `widget`
// counts as a hit too. A page or barrier over the middle is neither the widget nor its descendant,
// and gives false.
bool onTop(QWidget* widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QWidget* hit = QApplication::widgetAt(widget->mapToGlobal(widget->rect().center()));
    return hit && (hit == widget || widget->isAncestorOf(hit));
}

// Gives the facts `onTop` decides on, for a failure message. The last two strings go into one
// `arg` call, so a percent sign in an object name is not taken for a place marker.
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

TypedEditsApp::TypedEditsApp() = default;

TypedEditsApp::~TypedEditsApp()
{
    stop();
}

// When the start fails before the window is taken over, `m_window` stays null while `m_backend`
// may already be set. `stop` therefore gives up early only when both are null.
QString TypedEditsApp::start(const QString& backendExe)
{
    WholeAppWindow app;
    const QString started = startAppAgainstBackend(backendExe, m_backend, app, kWindowSize);
    if (!started.isEmpty())
        return started;
    // The window owns the app root as a descendant. `m_root` only watches it and turns null once
    // the root is deleted, which `running` and `closeAndStartAgain` rely on.
    m_window = std::move(app.window);
    m_root = app.root;
    // This session does not depend on the app's own sign-in, so the stored drafts can be read even
    // while the app is closed.
    m_buyer = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
    if (!m_buyer->signIn(kDemoBuyer, kDemoPassword))
        return QStringLiteral("the buyer's own session did not sign in");
    return signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
}

void TypedEditsApp::stop()
{
    if (!m_window && !m_backend)
        return;
    // The order matters: the window goes first, while the backend still runs, so whatever the app
    // sends on its way out has a server to reach. The wait lets pending events run before the
    // session and the backend go.
    m_window.reset();
    QTest::qWait(300);
    m_buyer.reset();
    m_backend.reset();
}

// A draft "J" with lines of 50 and 2 gives "J | 50,2". A refused list or an unknown id comes back
// as text in the same string, so a comparison with the expected draft fails and shows the reason.
QString TypedEditsApp::storedDraft(const QString& id) const
{
    const auto [status, list] = m_buyer->get(QStringLiteral("buyer/drafts/pos"));
    if (status != 200)
        return QStringLiteral("the draft list answered %1").arg(status);
    for (const Json& row : list) {
        if (textOf(row, "id") != id)
            continue;
        QStringList quantities;
        const auto [linesStatus, lines] = m_buyer->get(QStringLiteral("buyer/drafts/%1/lines?source=PO").arg(id));
        // Lines without a product are left out, so a blank row does not add a quantity to the
        // text.
        for (const Json& line : lines)
            if (!line.value("product_id", Json()).is_null())
                quantities << QString::number(numberOf(line, "qty"));
        return QStringLiteral("%1 | %2").arg(textOf(row, "buyer_internal_po"), quantities.join(QLatin1Char(',')));
    }
    return QStringLiteral("no stored draft ") + id;
}

// The first row with that Job/PO wins, so a test needs a name no other stored draft has. A failed
// request gives the same empty string as no match.
QString TypedEditsApp::storedIdOf(const QString& job) const
{
    const auto [status, list] = m_buyer->get(QStringLiteral("buyer/drafts/pos"));
    if (status == 200)
        for (const Json& row : list)
            if (textOf(row, "buyer_internal_po") == job)
                return textOf(row, "id");
    return QString();
}

QString TypedEditsApp::newSavedDraft(const QString& job, QString* id)
{
    container().read(appRouterProvider).go(QStringLiteral("/create-po"));
    if (!QTest::qWaitFor([&] { return purchasingIn(m_window.get()) != nullptr; }, kSlowStepMs))
        return QStringLiteral("no purchasing screen");
    OrderScreenView* purchasing = purchasingIn(m_window.get());
    const auto& lines = container().read(poLinesProviderFor(PoMode::Purchase));
    // Blank rows still count as empty; only a line with a product makes the draft used.
    const auto empty = [&] {
        return std::none_of(lines.lines().begin(), lines.lines().end(),
                            [](const CreatePoLine& l) { return l.product.has_value(); });
    };
    if (!empty()) {
        QWidget* create = purchasing->draftList() ? purchasing->draftList()->createNewPill() : nullptr;
        // Create New is pressed only when a draft is open and neither a selection nor a save is
        // under way.
        const auto idle = [&] {
            return container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state().has_value() &&
                   !container().read(draftSelectingProviderFor(PoMode::Purchase)).state() &&
                   !container().read(editSavingProviderFor(PoMode::Purchase)).state();
        };
        // Toasts are closed on every poll, not once before the wait, because a new one may appear
        // while the draft is still being selected or saved.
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
        // Kept from before the click, so the failure text shows whether the open draft changed at
        // all.
        const auto before = container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state();
        QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
        if (!QTest::qWaitFor(empty, kSlowStepMs))
            return QStringLiteral("Create New opened no empty draft (open: %1, now %2)")
                .arg(before.value_or(QStringLiteral("none")),
                     container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state().value_or(QStringLiteral("none")));
    }
    // The quantity 50 is what `newDraftBeingTyped` and the title case of `typeWithoutLeaving`
    // expect to find stored.
    const QString filled = fillPurchasingDraftByKeyboard(m_window.get(), container(), purchasing, job,
                                                         QStringLiteral("50"), kSlowStepMs);
    if (!filled.isEmpty())
        return filled;
    // Saved once, as opening another draft would save it.
    if (!runTask(container().read(purchaseOrderControllerProvider(PoMode::Purchase)).flushPendingDraft(false),
                 kSlowStepMs))
        return QStringLiteral("the draft's save failed");
    *id = storedIdOf(job);
    // The id was looked up through the second session, so a non-empty one shows that the draft
    // reached the backend and not just the app's state.
    if (id->isEmpty())
        return QStringLiteral("the draft was not stored");
    return QString();
}

// The result assumes the draft made by `newSavedDraft`. For job "J" it is "J | 100" after the
// quantity edit and "J B | 50" after the title edit; any `edit` other than "quantity" is taken as
// the title.
QString TypedEditsApp::typeWithoutLeaving(const QString& edit, const QString& job)
{
    OrderScreenView* purchasing = purchasingIn(m_window.get());
    if (!purchasing)
        return QString();
    if (edit == QLatin1String("quantity")) {
        if (!purchasing->linesTable()->focusStop(0, PoRowStop::quantity) ||
            !QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, kSlowStepMs))
            return QString();
        QWidget* field = QApplication::focusWidget();
        // Selects the old text first, so "100" replaces the 50 instead of being typed next to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("100"));
        return job + QStringLiteral(" | 100");
    }
    KitLineEdit* title = purchasing->header()->titleInput()->editor();
    title->setFocus(Qt::MouseFocusReason);
    if (!QTest::qWaitFor([title] { return title->hasFocus(); }, kSlowStepMs))
        return QString();
    // Moves the caret behind the text and drops any selection, so " B" is appended and the name is
    // kept.
    QTest::keyClick(title, Qt::Key_End);
    QTest::keyClicks(title, QStringLiteral(" B"));
    return job + QStringLiteral(" B | 50");
}

QString TypedEditsApp::newDraftBeingTyped(const QString& edit, const QString& job, QString* id, QString* expected)
{
    const QString made = newSavedDraft(job, id);
    if (!made.isEmpty())
        return made;
    // Checked before any typing, so a later difference on the server comes from the edit and not
    // from the first save.
    const QString stored = storedDraft(*id);
    if (stored != job + QStringLiteral(" | 50"))
        return QStringLiteral("the saved draft is stored as \"%1\"").arg(stored);
    *expected = typeWithoutLeaving(edit, job);
    return expected->isEmpty() ? QStringLiteral("the field to type into was not reached") : QString();
}

QString TypedEditsApp::closeAndStartAgain()
{
    // Signed in, the close may first run the app's save before quitting.
    m_window->close();
    // The root is deleted in the window's close event, so a null `m_root` is the sign that the app
    // is gone. Only then is the window itself released.
    if (!QTest::qWaitFor([this] { return m_root.isNull(); }, kSlowStepMs))
        return QStringLiteral("closing the window left the app running");
    m_window.reset();
    // Only the window and the app in it are built anew. The backend, its settings in the
    // environment and the second session stay, so the stored drafts outlive the restart.
    WholeAppWindow app = showWholeApp(kWindowSize);
    if (!QTest::qWaitForWindowExposed(app.window.get()))
        return QStringLiteral("the window was not shown again");
    m_window = std::move(app.window);
    m_root = app.root;
    return signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
}

} // namespace ferrolyn::test
