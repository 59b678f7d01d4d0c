// The recycle-bin view in the app's tree over the real holders and a loopback
// backend: restoring from UNDELETE and from a row, the failure dialogs, the
// selection across a filter change, the filter pill's own menu, and the busy mark.

#include "core/common/app_dialog.h"
#include "core/network/network_providers.h"
#include "core/network/session_recovery.h"
#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "features/deleted_items/deleted_items.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/deleted_items/deleted_items_rules.h"
#include "ui/desktop/deleted_items/deleted_items_screen.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/title_input.h"
#include "ui/desktop/purchasing/order_header_parts.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// A deleted quote as the backend sends it. The price of 100 and the tax of 7 give the total of 107
// that the summary is checked against, and the delivery date is written month first.
Json quote(const char* id, const char* title)
{
    return Json{{"id", id}, {"order_type", "QUOTE"}, {"buyer_internal_po", title}, {"created_date", "2026-01-05 10:00:00"},
                {"delivery_date", "3/7/2026"}, {"buyer_po_price", 100}, {"sales_tax", 7}};
}

// One complete setup per test: a loopback backend, a provider container that talks to it, and the
// view in a window. The container uses the server and network state, and the view uses the
// container, so teardown has to run from the view backwards.
struct BinRig {
    AppNetworkState network;
    LoopbackHttpServer server;
    // Restore replies by id: status and body.
    QHash<QString, QPair<int, QByteArray>> restoreReplies;
    std::unique_ptr<ProviderContainer> container;
    AppWindowTree tree{1366, 800};
    // Deleted by the destructor. A test that deletes the view itself must set this to null, or it
    // would be deleted twice.
    DeletedItemsView* view = nullptr;
    QStringList dialogs;
    std::unique_ptr<ScopedAppDialogBuilder> dialogBuilder;

    LockedDesktopLayout* layout = nullptr;

    // The handler captures this and reads restoreReplies when a request arrives, so a test may add
    // replies after the rig is built. The category is the one the view shows on its first build.
    explicit BinRig(DeletedItemsCategory first = DeletedItemsCategory::quoting)
        : server([this](const RecordedRequest& r) {
              // Exact paths are tested before the prefix match further down. That one would
              // otherwise also take the restore request and the lines of q2.
              if (r.path == QLatin1String("/buyer/deleted-items"))
                  return TestReply::json(Json{{"QUOTE", Json::array({quote("q1", "Dock beams"), quote("q2", "Fence posts")})},
                                              {"PO", Json::array()}});
              if (r.path == QLatin1String("/buyer/deleted-items/restore")) {
                  const QString id = fromStd(r.json().value_or(Json::object()).value("id", std::string()));
                  // An id without an entry is restored successfully, so only the tests of failures
                  // need to set a reply.
                  const auto reply = restoreReplies.value(id, {200, QByteArray(R"({"success":true})")});
                  return TestReply(reply.first, reply.second);
              }
              // The lines of q2 fail to load on purpose, while those of other ids succeed. A test
              // that needs the lines table must therefore select q1.
              if (r.path == QLatin1String("/buyer/deleted-items/q2"))
                  return TestReply(500, QByteArray(R"({"error":"boom"})"));
              if (r.path.startsWith(QLatin1String("/buyer/deleted-items/")))
                  return TestReply::json(Json::parse(R"([{"po_line":1,"description":"W8x10","qty":2}])"));
              return TestReply::json(Json::object());
          })
    {
        // Runs before the container is built, so recovery state from an earlier rig does not reach
        // this one.
        resetSessionRecoveryForTesting();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); })});
        // Records the message and answers 0 at once in place of a real dialog, which would wait
        // for a user. Tests read the texts from dialogs.
        dialogBuilder = std::make_unique<ScopedAppDialogBuilder>(
            [this](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
                dialogs << content.message;
                co_return 0;
            });
        // Waits for the fetch to finish before the view exists, so the bin is already filled when
        // the view is first built.
        runTask(bin().fetch());
        // Set before the view is created, so the requested list comes from the first build and not
        // from a later switch.
        container->read(deletedItemsCategoryProvider).set(first);
        auto* column = new QVBoxLayout(tree.page);
        column->setContentsMargins(0, 0, 0, 0);
        layout = new LockedDesktopLayout(tree.page);
        column->addWidget(layout);
        view = new DeletedItemsView(*container);
        layout->setContent(view);
        tree.show();
    }
    // The view holds a reference to the container and goes first. One turn of the event loop then
    // lets queued work finish while the container is still alive. The server and the network state
    // are members and outlive both.
    ~BinRig()
    {
        delete view;
        QTest::qWait(0);
        container.reset();
    }

    DeletedItemsNotifier& bin() { return container->read(deletedItemsProvider); }
    std::optional<DeletedItemSelection> selection() { return container->read(selectedDeletedItemProvider).state(); }
    QStringList quoteIds()
    {
        QStringList out;
        for (const auto& q : bin().state().quotes)
            out << q.id;
        return out;
    }
    // A click on the card of `id` in the draft list.
    bool clickCard(const QString& id)
    {
        RecordList* list = view->draftList();
        // False means that the list or the card is not there yet, which lets callers poll with
        // QTRY_VERIFY. That macro may evaluate its expression again after success, so a card may
        // be clicked more than once and must stay selected.
        if (!list || list->cardRect(id).isEmpty())
            return false;
        // An item view receives its mouse events on the viewport, so the click goes there and not
        // to the list view itself.
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->cardRect(id).center() - QPoint(40, 0));
        return true;
    }
};

} // namespace

// Each test builds its own BinRig, so no selection, reply or recorded dialog carries over. Checks
// that depend on a server reply use the QTRY macros, because replies arrive through the event
// loop.
class TestDeletedItemsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void undeleteRestoresTheSelectedDraft()
    {
        BinRig rig;
        QTRY_VERIFY(rig.clickCard(QStringLiteral("q1")));
        QTRY_VERIFY(rig.selection() && rig.selection()->id == QLatin1String("q1"));
        QTRY_VERIFY(rig.view->centrePane() && rig.view->centrePane()->objectName() == QLatin1String("deletedDraftPane"));
        // The header and the lines of the deleted draft, read-only.
        LineItemsTable* lines = nullptr;
        // The table appears only after the request for the lines is answered. The assignment
        // inside the condition keeps the pointer from the successful try.
        QTRY_VERIFY((lines = rig.view->findChild<LineItemsTable*>(QStringLiteral("deletedDraftLinesTable"))));
        QVERIFY(!lines->inputs().editable);
        QCOMPARE(lines->rowCount(), 5); // the draft's line, then empty rows up to five
        QCOMPARE(lines->lineAt(0).description, std::optional<QString>("W8x10"));
        QCOMPARE(lines->lineAt(0).quantity, std::optional<double>(2));
        QTRY_VERIFY(lines->builtRow(0) && lines->builtRow(0)->isVisible());
        // The table lies in the order screens' scroll shell, under the header.
        QVERIFY(PoScrollShell::enclosing(lines));
        auto* header = rig.view->findChild<OrderHeaderInfo*>(QStringLiteral("deletedDraftHeader"));
        QVERIFY(header);
        // "3/7/2026" is read as 7 March, not 3 July.
        QCOMPARE(header->inputs().selectedDeliveryDate, std::optional<QDate>(QDate(2026, 3, 7)));
        QCOMPARE(header->titleInput()->text(), QStringLiteral("Dock beams"));
        // Typing into the header changes nothing.
        QVERIFY(!header->titleInput()->editor()->isEnabled() || header->titleInput()->editor()->isReadOnly());
        QVERIFY(!header->uploadBomButton()->inputs().onPressed);
        // The order screens' summary with the draft's own figures, and no payment row for a quote.
        auto* summary = rig.view->findChild<OrderSummary*>(QStringLiteral("deletedDraftSummary"));
        QVERIFY(summary);
        QCOMPARE(summary->inputs().materialTotal, 100.0);
        QCOMPARE(summary->inputs().salesTax, 7.0);
        // 100 for the material plus 7 for the tax. The quote carries no other amounts.
        QCOMPARE(summary->inputs().totalOverride, std::optional<double>(107.0));
        QVERIFY(!summary->paymentRow());
        // Its action button is UNDELETE.
        OrderSummaryActionButton* undelete = rig.view->draftUndeleteButton();
        QVERIFY(undelete && undelete->isActionEnabled());
        QCOMPARE(undelete->label(), QStringLiteral("UNDELETE"));
        // The view has two accessors for an undelete button. With a draft open, only the one in
        // the draft's summary exists.
        QVERIFY(!rig.view->undeleteButton());
        QTest::mouseClick(undelete, Qt::LeftButton);
        // The backend keeps serving both quotes, so a new fetch would bring q1 back. The item has
        // to be removed from the local state once the restore succeeds.
        QTRY_COMPARE(rig.quoteIds(), QStringList{"q2"});
        // The restored item was the selected one: the viewing pane is empty again.
        QTRY_VERIFY(!rig.selection());
        QTRY_COMPARE(rig.view->centrePane()->objectName(), QStringLiteral("deletedItemsEmptyPane"));
        QVERIFY(!rig.view->restoringId());
        QVERIFY(rig.dialogs.isEmpty());
        // The restore must still be the last request, so nothing was fetched again after it. The
        // body is compared byte for byte, including the order of its keys.
        const RecordedRequest& sent = rig.server.requests().constLast();
        QCOMPARE(sent.path, QStringLiteral("/buyer/deleted-items/restore"));
        QCOMPARE(sent.body, QByteArray(R"({"id":"q1","order_type":"QUOTE"})"));
    }

    // The "DELETED ITEMS" heading stands clear of the header line and the rail,
    // and in the same place whichever list the filter shows.
    void theHeadingStandsClearOfTheEdgesInEveryCategory()
    {
        BinRig rig;
        // Returns the top left corner of the heading's contents in view coordinates, or nothing
        // while no visible label has that text. Hidden labels are skipped, so a column on its way
        // out is not measured if it is hidden.
        const auto headingAt = [&rig]() -> std::optional<QPoint> {
            for (auto* l : rig.view->findChildren<QLabel*>())
                if (l->isVisibleTo(rig.view) && l->text() == QLatin1String("DELETED ITEMS"))
                    return l->mapTo(rig.view, l->contentsRect().topLeft());
            return std::nullopt;
        };
        QTRY_VERIFY(rig.view->draftList() && headingAt());
        // One turn of the event loop lets pending layout work settle before the position is read.
        QTest::qWait(0);
        const QPoint drafts = *headingAt();
        rig.container->read(deletedItemsCategoryProvider).set(DeletedItemsCategory::instantPricing);
        QTRY_VERIFY(rig.view->searchList() && headingAt() && *headingAt() != drafts);
        QTest::qWait(0);
        const QPoint searches = *headingAt();
        // The smallest distance to the edges is 16 design pixels, converted with the view's
        // current scale so that it holds at other window sizes.
        const int inset = scaledPx(16, UiScale::of(rig.view));
        QVERIFY2(drafts.y() >= inset && drafts.x() >= inset, qPrintable(QStringLiteral("%1,%2").arg(drafts.x()).arg(drafts.y())));
        // The two lists may place the heading up to 4 pixels apart on each axis. On failure the
        // message prints both positions.
        QVERIFY2(std::abs(drafts.y() - searches.y()) <= 4 && std::abs(drafts.x() - searches.x()) <= 4,
                 qPrintable(QStringLiteral("drafts %1,%2 searches %3,%4")
                                .arg(drafts.x()).arg(drafts.y()).arg(searches.x()).arg(searches.y())));
    }

    // The saved-search list fills the left column from the first build on
    // (it was built before the view was in its layout, at a fixed width, and
    // widened at the first selection), and follows the column when it changes.
    void theSearchListFillsTheLeftColumn()
    {
        BinRig rig(DeletedItemsCategory::instantPricing);
        QTRY_VERIFY(rig.view->searchList());
        // The layout reports its width in scaled pixels while the list takes an unscaled one,
        // hence the division. It is a lambda because both values change when the window is
        // resized.
        const auto expected = [&rig] { return rig.layout->metrics().leftPanelWidth / UiScale::of(rig.view); };
        QTRY_COMPARE(rig.view->searchList()->inputs().width, expected());
        const double before = expected();
        rig.tree.window.resize(1920, 1000);
        // Waits until the layout has really taken the new size. Without this the next comparison
        // could pass at once with the old width on both sides.
        QTRY_VERIFY(std::abs(expected() - before) > 1);
        QTRY_COMPARE(rig.view->searchList()->inputs().width, expected());
    }

    // Lines that cannot be loaded say so in place of the table; the header and
    // the summary with UNDELETE stay.
    void aFailedLineLoadSaysSoAndKeepsTheRest()
    {
        BinRig rig;
        // q2 is the quote whose lines the backend answers with status 500.
        QTRY_VERIFY(rig.clickCard(QStringLiteral("q2")));
        QLabel* error = nullptr;
        QTRY_VERIFY((error = rig.view->findChild<QLabel*>(QStringLiteral("deletedDraftLinesError"))) && error->isVisibleTo(rig.view));
        QCOMPARE(error->text(), QStringLiteral("Could not load line items for this deleted draft."));
        // The table must not exist at all, whereas the loading mark may remain as a hidden widget.
        QVERIFY(!rig.view->findChild<LineItemsTable*>(QStringLiteral("deletedDraftLinesTable")));
        QVERIFY(!rig.view->findChild<QWidget*>(QStringLiteral("deletedDraftLinesLoading"))->isVisibleTo(rig.view));
        QVERIFY(rig.view->findChild<OrderHeaderInfo*>(QStringLiteral("deletedDraftHeader")));
        QVERIFY(rig.view->draftUndeleteButton() && rig.view->draftUndeleteButton()->isActionEnabled());
    }

    void restoringAnotherRowKeepsTheSelection()
    {
        BinRig rig;
        QTRY_VERIFY(rig.clickCard(QStringLiteral("q1")));
        QTRY_VERIFY(rig.selection());
        // Called directly with an id that is not the selected one, as a restore from a row would
        // do. Only the restore of the selected item may empty the pane.
        rig.view->restore(QStringLiteral("q2"), DeletedItemsCategory::quoting);
        QTRY_COMPARE(rig.quoteIds(), QStringList{"q1"});
        QCOMPARE(rig.selection()->id, QStringLiteral("q1"));
        QCOMPARE(rig.view->centrePane()->objectName(), QStringLiteral("deletedDraftPane"));
    }

    void failedRestores_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Both rows get the same reply body. With 422 its error text reaches the user, with 500
        // the general text replaces it.
        QTest::newRow("refused with a reason") << 422 << "This quote was restored on another device.";
        QTest::newRow("server error") << 500 << "Something went wrong. Please try again in sometime";
    }
    void failedRestores()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        BinRig rig;
        rig.restoreReplies.insert(QStringLiteral("q1"),
                                  {status, QByteArray(R"({"error":"This quote was restored on another device."})")});
        QTRY_VERIFY(rig.clickCard(QStringLiteral("q1")));
        QTRY_VERIFY(rig.view->draftUndeleteButton());
        QTest::mouseClick(rig.view->draftUndeleteButton(), Qt::LeftButton);
        // Busy while it runs.
        QCOMPARE(rig.view->restoringId(), std::optional<QString>("q1"));
        QCOMPARE(rig.view->draftUndeleteButton()->label(), QStringLiteral("RESTORING..."));
        QVERIFY(!rig.view->draftUndeleteButton()->isActionEnabled());
        // Comparing the whole list also proves that the failure opens one dialog and not several.
        QTRY_COMPARE(rig.dialogs, QStringList{message});
        // The item stays in the bin and selected; the busy mark is gone.
        QCOMPARE(rig.quoteIds(), (QStringList{"q1", "q2"}));
        // No retry here: by the time the dialog text is seen, the mark must already be cleared and
        // the button usable again.
        QVERIFY(!rig.view->restoringId());
        QVERIFY(rig.view->draftUndeleteButton()->isActionEnabled());
        QCOMPARE(rig.selection()->id, QStringLiteral("q1"));
    }

    void aFilterChangeKeepsTheSelectedItemShown()
    {
        BinRig rig;
        QTRY_VERIFY(rig.clickCard(QStringLiteral("q2")));
        QTRY_VERIFY(rig.selection());
        rig.container->read(deletedItemsCategoryProvider).set(DeletedItemsCategory::purchasing);
        // The backend has no deleted purchase orders, so the new list is empty and cannot contain
        // the selected quote.
        QTRY_VERIFY(rig.view->draftList() && rig.view->draftList()->shownIds().isEmpty());
        QCOMPARE(rig.view->centrePane()->objectName(), QStringLiteral("deletedDraftPane"));
        // The list is told of no selection because the selected item is of another kind. The
        // selection itself stays, which keeps the pane and its button in place.
        QVERIFY(!rig.view->draftList()->inputs().selectedId);
        QVERIFY(rig.view->draftUndeleteButton());
    }

    // A choice in the filter pill's menu rebuilds the left column, pill and
    // all, from inside the menu's click: the old list once went at once and
    // the pill then closed its menu on freed memory.
    void choosingAFilterInThePillSwitchesTheList_data()
    {
        // The categories travel as int, so the enum needs no meta-type declaration. The test casts
        // them back.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("searches to quotes") << int(DeletedItemsCategory::instantPricing) << int(DeletedItemsCategory::quoting);
        QTest::newRow("quotes to purchase orders") << int(DeletedItemsCategory::quoting) << int(DeletedItemsCategory::purchasing);
        QTest::newRow("purchase orders to searches") << int(DeletedItemsCategory::purchasing)
                                                     << int(DeletedItemsCategory::instantPricing);
    }
    void choosingAFilterInThePillSwitchesTheList()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        const auto target = DeletedItemsCategory(to);
        BinRig rig{DeletedItemsCategory(from)};
        // QPointer turns null when the pill is destroyed. The wait for the old column to go relies
        // on that, and a plain pointer would be left dangling.
        QPointer<SortPillDropdown> pill;
        QTRY_VERIFY((pill = qobject_cast<SortPillDropdown*>(rig.view->filterPill())) && pill->isVisible());
        QTest::mouseClick(pill, Qt::LeftButton);
        QTRY_VERIFY(pill->isOpen() && pill->menu() && pill->menu()->isVisible());
        OptionsMenuStandard* menu = pill->menu();
        const std::vector<DeletedItemsCategory> options = deletedItemsFilterOptions(false);
        // The position in the rule's options is used as the menu row, and the label check below
        // confirms that both have the same order. A target that is not found gives the size of the
        // list, which the check on the next line stops before it is used as an index.
        const int row = int(std::find(options.begin(), options.end(), target) - options.begin());
        QVERIFY(row < int(options.size()));
        QCOMPARE(menu->inputs().options.at(std::size_t(row)).label, deletedItemsCategoryLabel(target));
        QTRY_VERIFY(!menu->rowRect(row).isEmpty());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(row).center());
        // The choice takes effect within the click, so there is no retry. Replacing the column may
        // take longer and is waited for below.
        QCOMPARE(rig.container->read(deletedItemsCategoryProvider).state(), target);
        // The other list with a pill of its own that names the choice; the old column is gone.
        const bool searches = target == DeletedItemsCategory::instantPricing;
        // Exactly one of the two lists may exist, depending on the target. If both were still
        // present the wait would go on.
        QTRY_VERIFY(searches ? rig.view->searchList() && !rig.view->draftList() : rig.view->draftList() && !rig.view->searchList());
        QTRY_VERIFY(!pill);
        auto* shown = qobject_cast<SortPillDropdown*>(rig.view->filterPill());
        QVERIFY(shown && !shown->isOpen());
        QCOMPARE(shown->accessibleDescription(), deletedItemsCategoryLabel(target));
        QTRY_VERIFY(shown->isVisible());
        // Counts the pills in the whole view, so an old one left behind as a hidden child would
        // fail here.
        QCOMPARE(rig.view->findChildren<SortPillDropdown*>().size(), 1);
        // The bin's rows of that kind are listed.
        if (target == DeletedItemsCategory::quoting)
            QTRY_COMPARE(rig.view->draftList()->shownIds(), (QStringList{"q1", "q2"}));
    }

    void leavingTheViewClearsTheSelection()
    {
        BinRig rig;
        QTRY_VERIFY(rig.clickCard(QStringLiteral("q2")));
        QTRY_VERIFY(rig.selection());
        // The container stays alive, so the effect of removing the view on the shared selection
        // can still be read. The null below keeps the rig's destructor from deleting the view
        // again.
        delete rig.view;
        rig.view = nullptr;
        // Retried because the selection may be cleared a little after the view is gone, on a later
        // turn of the event loop.
        QTRY_VERIFY(!rig.selection());
        // The chosen category stays.
        QCOMPARE(rig.container->read(deletedItemsCategoryProvider).state(), DeletedItemsCategory::quoting);
    }
};

FERROLYN_TEST_MAIN(TestDeletedItemsScreen)
#include "tst_deleted_items_screen.moc"
