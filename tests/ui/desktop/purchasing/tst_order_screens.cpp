/*
 * Exercises the desktop purchasing and quoting screens from the outside: each test builds one
 * ScreenRig, acts on it as a buyer would, and checks the header form, the router, the recorded
 * backend calls or the widgets themselves. The rig puts an OrderScreenView into a window on top of
 * PoRig's container, clock and backend. The usual order is to build the rig, change its route or
 * container state, call show() with the draft rows, open() a draft, act, and settle(). Changes
 * reach the widgets through tasks and timers, so results that may come late are polled with the
 * QTRY macros.
 */
#include "features/purchase_order/controller/po_controller_rig.h"

#include "core/config/build_settings.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "support/widget_clicks.h"
#include "ui/desktop/line_items/create_po_line_row.h"
#include "ui/desktop/line_items/description_cell.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"
#include "ui/desktop/line_items/product_search/product_search_overlay.h"
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_edit.h"
#include "ui/desktop/line_items/product_search/shots.h"
#include "ui/desktop/line_items/product_search/zdx_no_match_search_popup.h"
#include "features/hover_video/hover_video_session.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/line_items/cells/bom_line_actions.h"
#include "ui/desktop/line_items/cells/line_cell_rules.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/confirm_header_dialog.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_header_parts.h"
#include "ui/desktop/primitives/content_scroll_area.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/purchasing/title_input.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The router gets this through the callback in ScreenRig, which builds a fresh value on each call,
// so a change made to one returned value cannot carry over into the next.
RedirectInput buyerInput()
{
    RedirectInput in;
    in.environmentApplied = true;
    in.clientId = QStringLiteral("ferrolyn");
    // The user has to be filled before the next two lines, which write through it.
    in.user = RedirectUser{};
    in.user->type = QStringLiteral("BUYER");
    in.user->role = QStringLiteral("admin");
    return in;
}

// Copies the extra keys last, so they win over both the base row and the fixed delivery date. For
// example, an extra of {"pricing_expired": true} adds that key, while an extra "delivery_date"
// would replace 2026-06-01. With the default empty object the loop runs zero times.
Json draftRow(const QString& id, const char* type, Json extra = Json::object())
{
    Json row = listRow(id, type);
    row["delivery_date"] = "2026-06-01";
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

// Stands in for the file dialog, so a test can go through a file choice with no window to answer.
// It hands back the same path on every open request and ignores the file type filter; a request
// for a save location gets no path.
class PickOnePdf final : public FileDialogBackend {
public:
    explicit PickOnePdf(QString path) : m_path(std::move(path)) {}
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return m_path; }
    std::optional<QString> chooseSaveLocation(const QString&, const std::optional<FileTypeGroup>&) override
    {
        return std::nullopt;
    }

private:
    QString m_path;
};

// One order screen in the app's tree, on the real header, delivery and checkout holders.
struct ScreenRig : PoRig {
    // PoRig is constructed first, so the container already exists when the body fills it. The
    // window is 800 high for every width; a test that needs another height resizes the window
    // itself.
    ScreenRig(PoMode mode, int width = 1366, QString tenant = QStringLiteral("ferrolyn"))
        : PoRig(mode, std::move(tenant)), tree(width, 800)
    {
        // State id 5 must be known here because an address can arrive with an id and no code. The
        // ship-to test saves a location with state_id 5 and expects the form to show the code NY,
        // which this entry makes possible.
        container->read(refStatesProvider).set({StateRef{5, QStringLiteral("NY"), QStringLiteral("New York")}});
        // Answers the two header lookups with empty lists and gives no reply of its own for other
        // paths. A test that sets its own route replaces this one whole, so it either copies the
        // old function and calls it last, or repeats these two answers.
        route = [](const RecordedRequest& r) -> std::optional<TestReply> {
            if (r.path == QLatin1String("/buyer/delivery-address"))
                return TestReply::json(Json::array());
            if (r.path == QLatin1String("/buyer/delivery-dates"))
                return TestReply::json(Json::array());
            return std::nullopt;
        };
        installPoControllerHooks(*container);
    }
    // The layout goes first, while the router and the container are still alive. Members are
    // destroyed in reverse order, so the router would otherwise be gone before the tree whose page
    // owns the layout, and the view was given a reference to that router. A rig that was never
    // shown has a null layout, and deleting null does nothing.
    ~ScreenRig()
    {
        delete layout;
        settle();
    }

    // Registers the draft rows before the view exists, so the first load of the list already finds
    // them. Call it once per rig, since a second call would overwrite the layout and view
    // pointers. QVERIFY returns only from this function: if the window does not show, the test is
    // marked failed but its caller goes on to the next line.
    void show(const Json& rows = Json::array())
    {
        list(rows);
        auto* pageLayout = new QVBoxLayout(tree.page);
        // Without margins the layout gets the page's full size, so the widths given to the rig are
        // the ones the columns are laid out in.
        pageLayout->setContentsMargins(0, 0, 0, 0);
        layout = new LockedDesktopLayout(tree.page);
        pageLayout->addWidget(layout);
        view = new OrderScreenView(*container, router, mode, nullptr);
        layout->setContent(view);
        QVERIFY(tree.show());
        spin();
    }
    // Selects through the controller and not through a click on a card, so it works whatever the
    // list looks like. The task has finished when runTask returns; spin() then lets the widgets
    // take up the new draft.
    void open(const QString& id)
    {
        runTask(controller().selectDraft(id));
        spin();
    }
    // Purchasing and quoting have separate header forms, so the lookup has to use the rig's own
    // mode. Reading the other mode's form would show values this screen never touches.
    PoHeaderFormNotifier& form() { return container->read(headerFormProviderFor(mode)); }
    OrderHeaderInfo* header() { return view->header(); }

    // The order of these members matters on the way out: the router, declared after the tree, is
    // destroyed before it. The destructor above removes the widgets early for that reason.
    AppWindowTree tree;
    AppRouter router{[] { return buyerInput(); }};
    // Both pointers are null until show() has run, so header() and open() checks on the view
    // belong after it.
    LockedDesktopLayout* layout = nullptr;
    OrderScreenView* view = nullptr;
};

// Takes the links the app would open in the browser.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    // Keeps the links in the order they were opened, duplicates included, so comparing the whole
    // list also proves how many times a link was opened.
    QList<QUrl> urls;
public Q_SLOTS:
    // Qt calls this by its name, given as the string "open" to setUrlHandler. It therefore has to
    // stay a slot with a single QUrl argument, and a new name must be changed in both places.
    void open(const QUrl& url) { urls << url; }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it fills the table for the slot of the same name, which then runs once per row
// with a new rig each time.
class TestOrderScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A window lower than the summary column's cards: the column stops at the
    // window's foot and scrolls to its last card.
    void theSummaryColumnScrollsInALowWindow()
    {
        ScreenRig rig(PoMode::Quote, 1366);
        // The low height is set before show(), so the column is laid out low from the start and
        // not squeezed afterwards.
        rig.tree.window.resize(1366, 220);
        rig.show();
        QWidget* column = rig.view->rightColumn();
        ContentScrollArea* scroll = rig.view->summaryScroll();
        QVERIFY(scroll);
        QTRY_VERIFY(column->height() > 0);
        // The bottom of a QRect is its last row, top + height - 1, so a column that ends exactly
        // at the foot of the view still passes the strict comparison.
        QVERIFY2(column->geometry().bottom() < rig.view->height(), qPrintable(QString::number(column->geometry().bottom())));
        QVERIFY(rig.view->summarySlot()->height() > scroll->viewport()->height());
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // Maps the cards into viewport coordinates, where a scrolled slot has a negative top. With
        // a viewport 150 high and cards 400 high, the full scroll is 250: the slot's top is -250
        // and its bottom is -250 + 400 - 1 = 149, the viewport's last row.
        const QRect slotInViewport(rig.view->summarySlot()->mapTo(scroll->viewport(), QPoint()),
                                   rig.view->summarySlot()->size());
        QCOMPARE(slotInViewport.bottom(), scroll->viewport()->height() - 1);
        // In a tall window the column is its cards' height and does not scroll.
        rig.tree.window.resize(1366, 1400);
        // The new size reaches the scroll bar and the column through later layout passes, so both
        // values are polled instead of read once.
        QTRY_COMPARE(bar->maximum(), 0);
        QTRY_COMPARE(column->height(), rig.view->summarySlot()->sizeHint().height());
    }

    void threeColumns_data()
    {
        QTest::addColumn<int>("width");
        // The mode travels as an int, because a column type must be known to Qt's meta-type
        // system; the tests cast it back to PoMode.
        QTest::addColumn<int>("mode");
        QTest::newRow("purchasing 1366") << 1366 << int(PoMode::Purchase);
        QTest::newRow("purchasing 1920") << 1920 << int(PoMode::Purchase);
        QTest::newRow("quoting 1366") << 1366 << int(PoMode::Quote);
        QTest::newRow("quoting 1920") << 1920 << int(PoMode::Quote);
    }

    // Checks the layout of an empty screen, with no draft opened, at two widths in both modes.
    // Positions are mapped into the column that holds the widget, so they do not depend on where
    // the column stands in the window.
    void threeColumns()
    {
        QFETCH(int, width);
        QFETCH(int, mode);
        ScreenRig rig(PoMode(mode), width);
        rig.show();
        const QRect left = rig.view->leftColumn()->geometry();
        const QRect centre = rig.view->centreColumn()->geometry();
        const QRect right = rig.view->rightColumn()->geometry();
        QVERIFY(left.width() > 0 && centre.width() > left.width() && right.width() > 0);
        // QRect::right() is the last pixel inside, so columns that touch still pass: one at x 0
        // with width 300 ends at 299, and its neighbour may start at 300. Any overlap fails.
        QVERIFY(left.right() < centre.left() && centre.right() < right.left());
        // The header tops the centre, the lines follow, all inside the centre column.
        const QRect header(rig.header()->mapTo(rig.view->centreColumn(), QPoint()), rig.header()->size());
        const QRect table(rig.view->linesTable()->mapTo(rig.view->centreColumn(), QPoint()),
                          rig.view->linesTable()->size());
        QVERIFY(rig.view->centreColumn()->rect().contains(header));
        // The header's bottom is its last row: a header at 0 with height 120 has bottom 119, so
        // the table has to start at 119 or lower.
        QVERIFY(table.top() >= header.bottom());
        QVERIFY(rig.header()->titleInput()->width() > 100);
        // The button exists only on the purchasing screen and is null on the quoting one. Code
        // that uses it must know the mode; whether it is visible depends on the draft, which other
        // tests cover.
        QCOMPARE(rig.view->unconvertButton() != nullptr, PoMode(mode) == PoMode::Purchase);
        // With no draft open the header is not filled in, and the lines table has to be told so,
        // since that is what keeps its rows locked.
        QVERIFY(rig.view->linesTable()->inputs().headerIncomplete);
        // Create New and the title stand 16 in from the list panel's edges, as in the price search's list.
        const int inset = rig.tree.scale->px(16);
        QWidget* pill = rig.view->draftList()->createNewPill();
        const QString title = PoMode(mode) == PoMode::Purchase ? QStringLiteral("PURCHASING") : QStringLiteral("QUOTING");
        // The heading is found by its text among the labels of the list. If the wording changes,
        // the pointer stays null and the check after the loop stops the test before it is used.
        QLabel* heading = nullptr;
        for (QLabel* label : rig.view->draftList()->findChildren<QLabel*>())
            if (label->text() == title)
                heading = label;
        QVERIFY(heading);
        const QPoint pillAt = pill->mapTo(rig.view->leftColumn(), QPoint());
        // The pill is held to the inset from the left and from the top, while the heading below is
        // held only to the same left edge.
        QCOMPARE(pillAt, QPoint(inset, inset));
        QCOMPARE(heading->mapTo(rig.view->leftColumn(), QPoint()).x(), inset);
        // Pictures are written only when the variable names a folder. They play no part in the
        // result of the test.
        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_DIR"))
            rig.tree.window.grab().save(QStringLiteral("%1/screen_%2_%3.png")
                                            .arg(qEnvironmentVariable("FERROLYN_SHOT_DIR"))
                                            .arg(mode == int(PoMode::Purchase) ? "purchasing" : "quoting")
                                            .arg(width));
    }

    void headerFieldsReachTheHeaderForm()
    {
        ScreenRig rig(PoMode::Purchase);
        rig.show(Json::array({draftRow(QStringLiteral("p1"), "PO")}));
        rig.open(QStringLiteral("p1"));
        QCOMPARE(rig.header()->titleInput()->text(), QStringLiteral("Job p1"));

        // Selecting all first makes the typed text replace "Job p1" instead of adding to it.
        KitLineEdit* title = rig.header()->titleInput()->editor();
        title->setFocus(Qt::TabFocusReason);
        title->selectAll();
        // The trailing space is there on purpose: the form must end up with "Mill order 9",
        // trimmed.
        QTest::keyClicks(title, QStringLiteral("Mill order 9 "));
        // Typing alone must leave the form untouched; the value is handed over when the field
        // loses the focus, which the next line brings about.
        QCOMPARE(rig.form().state().buyerInternalPo, QStringLiteral("Job p1"));
        rig.header()->datePicker()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(rig.form().state().buyerInternalPo, QStringLiteral("Mill order 9"));

        DatePicker* date = rig.header()->datePicker();
        // No click is needed here: reaching the picker by a Tab focus opens its menu, so the
        // single focus change above both commits the title and starts the date part.
        QTRY_VERIFY(date->isMenuOpen());
        QTest::keyClick(date, Qt::Key_Right);
        // The expected date is read from the picker after the arrow key and not computed, so the
        // test does not depend on the day it runs or on which days can be chosen.
        QVERIFY(date->focusedDay());
        const QDate chosen = *date->focusedDay();
        QTest::keyClick(date, Qt::Key_Return);
        QTRY_COMPARE(rig.form().state().deliveryDate, std::optional(chosen));
        rig.settle();
    }

    void updatePricingReachesTheController()
    {
        ScreenRig rig(PoMode::Purchase);
        // The expired flag on the row is what the button's active state hangs on here; the wait
        // below gives the opened draft time to reach the header.
        rig.show(Json::array({draftRow(QStringLiteral("p1"), "PO", Json{{"pricing_expired", true}})}));
        rig.open(QStringLiteral("p1"));
        UpdatePricingButton* pill = rig.header()->updatePricingButton();
        QTRY_VERIFY(pill->isVisible() && pill->isActive());
        QTest::mouseClick(pill, Qt::LeftButton);
        // Compares the complete list, so a second request, or one for another draft, fails as well
        // as a missing one.
        QTRY_COMPARE(rig.backend->pricingUpdates, QStringList{QStringLiteral("p1")});
        rig.settle();
    }

    void updatePricingHiddenWithoutASavedDraft()
    {
        ScreenRig rig(PoMode::Quote);
        rig.show();
        QVERIFY(!rig.header()->updatePricingButton()->isVisible());
        // Besides being hidden, the button has no callback at all, so nothing can ask for new
        // prices while there is no draft to price.
        QVERIFY(!rig.header()->inputs().onUpdatePricing);
    }

    // A Job/PO typed into one draft is saved with it when another draft is
    // opened, and the next draft keeps its own title.
    void jobPoStaysWithItsDraftAcrossASwitch()
    {
        ScreenRig rig(PoMode::Quote);
        rig.show(Json::array({draftRow(QStringLiteral("q1"), "QUOTE"), draftRow(QStringLiteral("q2"), "QUOTE")}));
        rig.open(QStringLiteral("q1"));
        KitLineEdit* title = rig.header()->titleInput()->editor();
        title->setFocus(Qt::TabFocusReason);
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Typed in q1"));

        // The list's select, with the field still focused.
        runTask(rig.controller().selectDraft(QStringLiteral("q2")));
        rig.settle();
        // The focus must still be in the field. Otherwise leaving the field could have saved the
        // title, and the test would not show that the switch does it on its own.
        QVERIFY(title->hasFocus());
        // The switch may cause several saves, so one match is enough, but the id and the title
        // must be in the same record. A save of "Typed in q1" under q2 does not count.
        bool savedWithQ1 = false;
        for (const Json& save : rig.backend->saves)
            savedWithQ1 |= save.value("id", std::string()) == "q1" &&
                           save.value("buyer_internal_po", std::string()) == "Typed in q1";
        QVERIFY2(savedWithQ1, "the typed title was not saved with its own draft");
        QCOMPARE(rig.header()->titleInput()->text(), QStringLiteral("Job q2"));

        // Leaving the field afterwards carries nothing into q2.
        rig.header()->datePicker()->setFocus(Qt::TabFocusReason);
        // Leaving the field normally commits its text, so this is the moment when a stale "Typed
        // in q1" would land in the wrong draft.
        rig.settle();
        QCOMPARE(rig.form().state().buyerInternalPo, QStringLiteral("Job q2"));
    }

    // A save of the open draft that did not reach the server marks its header
    // "Not saved yet" until the retry goes through.
    void anUnsavedDraftIsMarkedInItsHeader()
    {
        ScreenRig rig(PoMode::Quote);
        rig.show(Json::array({draftRow(QStringLiteral("q1"), "QUOTE"), draftRow(QStringLiteral("q2"), "QUOTE")}));
        rig.open(QStringLiteral("q1"));
        QLabel* pill = rig.header()->saveNoteLabel();
        QVERIFY(!pill->isVisible());
        bool down = true;
        // The lambda holds the flag by reference, so setting it to false later makes the same
        // backend answer. While it is true the save throws as if the server were out of reach;
        // afterwards the reply is the record's own id, so the draft keeps its identity.
        rig.backend->saveReply = [&down](const Json& record) -> QString {
            if (down)
                throw NetworkException();
            return fromStd(record.value("id", std::string()));
        };
        KitLineEdit* title = rig.header()->titleInput()->editor();
        title->setFocus(Qt::TabFocusReason);
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Yard 7"));
        title->clearFocus();
        rig.settle();
        // A forced flush has to report that the draft is still unsaved, so the mark checked below
        // stems from a save that really failed and not from one that had not started.
        QVERIFY(!runTask(rig.controller().flushPendingDraft(false)));
        rig.settle();
        QTRY_VERIFY(pill->isVisible());
        QCOMPARE(pill->text(), QStringLiteral("Not saved yet"));
        const QString shots = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!shots.isEmpty())
            rig.tree.window.grab().save(shots + QStringLiteral("/order_screen_draft_not_saved.png"));

        down = false;
        // The rig's clock is moved by hand, so the retry runs without a real wait of two seconds.
        rig.clock->advance(2000);
        QTRY_VERIFY(!pill->isVisible());
        QVERIFY(!rig.record());
    }

    // A click on another draft while the open one cannot be saved: the open
    // draft stays, and the list highlights it, not the clicked card. Once the
    // save goes through, the click opens the other draft.
    void aDraftThatCannotBeLeftStaysHighlighted()
    {
        ScreenRig rig(PoMode::Quote);
        rig.show(Json::array({draftRow(QStringLiteral("q1"), "QUOTE"), draftRow(QStringLiteral("q2"), "QUOTE")}));
        rig.open(QStringLiteral("q1"));
        bool down = true;
        // Fails each save until the flag, held by reference, is cleared. Leaving a draft needs its
        // save to succeed, so this is what blocks the first click and lets the second one through.
        rig.backend->saveReply = [&down](const Json& record) -> QString {
            if (down)
                throw NetworkException();
            return fromStd(record.value("id", std::string()));
        };
        KitLineEdit* title = rig.header()->titleInput()->editor();
        title->setFocus(Qt::TabFocusReason);
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Yard 7"));
        title->clearFocus();
        rig.settle();
        RecordList* list = rig.view->draftList();
        // Clicks a card through the list's viewport, so the press takes the path of a real one, in
        // contrast to open(). The rectangle must be valid, meaning that the list knows the id. The
        // QVERIFY returns from this lambda only, not from the test.
        auto clickCard = [&](const QString& id) {
            const QRect card = list->cardRect(id);
            QVERIFY(card.isValid());
            // Left of the card's action buttons.
            QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, QPoint(card.left() + 24, card.center().y()));
            rig.settle();
        };

        clickCard(QStringLiteral("q2"));
        // The controller's selection and the list's highlight are separate values that could drift
        // apart, so both must come back to q1. They are polled because the click first starts a
        // save that has to fail.
        QTRY_COMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q1")));
        QTRY_COMPARE(list->controller().selectedId(), std::optional<QString>(QStringLiteral("q1")));
        QCOMPARE(rig.form().state().buyerInternalPo, QStringLiteral("Yard 7"));

        // The typed title is still waiting to be saved. The second click on the same card
        // therefore saves it first and only then opens q2.
        down = false;
        clickCard(QStringLiteral("q2"));
        QTRY_COMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q2")));
        QCOMPARE(list->controller().selectedId(), std::optional<QString>(QStringLiteral("q2")));
    }

    // A draft list that cannot load says so in the left column, and the rest
    // of the screen keeps working; a list that loads shows no such text.
    void aFailedDraftListSaysSo_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("fails");
        // The text is compared only in the rows that fail, so the last row leaves it empty.
        QTest::addColumn<QString>("text");
        QTest::addRow("purchasing, list fails") << int(PoMode::Purchase) << true << "Failed to load purchase orders";
        QTest::addRow("quoting, list fails") << int(PoMode::Quote) << true << "Failed to load quotes";
        QTest::addRow("purchasing, list loads") << int(PoMode::Purchase) << false << "";
    }
    void aFailedDraftListSaysSo()
    {
        QFETCH(int, mode);
        QFETCH(bool, fails);
        QFETCH(QString, text);
        ScreenRig rig{PoMode(mode)};
        if (fails) {
            // The old route is copied before it is replaced, and the lambda keeps that copy.
            // Calling rig.route from inside the new function would call itself without end.
            auto base = rig.route;
            // Set before show(), because the list is loaded when the screen comes up. The prefix
            // match covers longer paths under the drafts address too, and they all get status 500.
            rig.route = [base](const RecordedRequest& r) -> std::optional<TestReply> {
                if (r.path.startsWith(QLatin1String("/buyer/drafts")))
                    return TestReply::json(Json{{"message", "backend down"}}, 500);
                return base(r);
            };
        }
        rig.show();
        QLabel* failed = rig.view->draftListFailedText();
        QVERIFY(failed);
        QTRY_COMPARE(failed->isVisible(), fails);
        QVERIFY(!rig.view->draftListSpinner()->isVisible());
        // The list and the failure text take turns: exactly one of them may be visible, and the
        // spinner must be gone in both cases.
        QCOMPARE(rig.view->draftListSlot()->isVisible(), !fails);
        if (fails)
            QCOMPARE(failed->text(), text);
        // The header still takes a Job/PO.
        KitLineEdit* title = rig.header()->titleInput()->editor();
        title->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(title, QStringLiteral("Still here"));
        rig.header()->datePicker()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(rig.form().state().buyerInternalPo, QStringLiteral("Still here"));
        rig.settle();
    }

    // The net-terms tenants show the terms row, and its link opens their own
    // terms page; other tenants show no terms row.
    void theTermsLinkOpensTheTenantsPage_data()
    {
        // An empty url stands for "no link expected". That comes about in two ways: the tenant has
        // terms but no page is configured, or pages are configured but the tenant is not one of
        // those that use them.
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("configured");
        QTest::addRow("zdx") << "zdx" << "https://terms.example/zdx" << true;
        QTest::addRow("kestrom") << "kestrom" << "https://terms.example/kestrom" << true;
        QTest::addRow("zdx without a page") << "zdx" << "" << false;
        QTest::addRow("marketplace") << "mardex" << "" << true;
    }
    void theTermsLinkOpensTheTenantsPage()
    {
        QFETCH(QString, tenant);
        QFETCH(QString, url);
        QFETCH(bool, configured);
        // Starts from the current settings and changes just the two pages. The override is made
        // before the rig, so the screen sees it from its first build, and it is undone after the
        // rig has gone because locals are destroyed in reverse order.
        BuildSettings settings = BuildSettings::current();
        settings.zdxTermsUrl = configured ? QStringLiteral("https://terms.example/zdx") : QString();
        // The spaces around the address are deliberate: the link that opens must match the one in
        // the table without them, so the value has to be trimmed on its way.
        settings.kestromTermsUrl = configured ? QStringLiteral(" https://terms.example/kestrom ") : QString();
        const ScopedBuildSettingsOverride useSettings(settings);
        ScreenRig rig(PoMode::Purchase, 1366, tenant);
        rig.show();
        TermsOfSaleRow* row = rig.view->summary()->termsRow();
        if (url.isEmpty()) {
            QVERIFY(!rig.view->summaryInputs().termsUrl);
            // Only the tenant without net terms is checked for the missing row, which may be
            // either absent or hidden. For the other one just the empty address matters here.
            if (tenant == u"mardex")
                QVERIFY(!row || !row->isVisible());
            return;
        }
        QTRY_VERIFY(row && row->isVisible());
        OpenedLinks links;
        // The handler is set for the whole process and points at a local object. It is removed
        // right after the click so that no later link can reach it once this test has ended.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
        QTest::mouseClick(row->link(), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // A list with one entry proves that a single click opened a single page.
        QCOMPARE(links.urls, QList<QUrl>{QUrl(url)});
    }

    // A description that finds no product opens the search guidance over the
    // screen after the pause; a suggestion is sent, GOT IT closes it and the
    // line gets the focus back, and the help button opens it again.
    void aSearchWithNoMatchOpensTheGuidance()
    {
        test::themeForShots();
        ScreenRig rig(PoMode::Quote, 1366, QStringLiteral("zdx"));
        QStringList suggestions;
        auto base = rig.route;
        // Holds the earlier route by value and the list of suggestions by reference, so the test
        // can read what was sent. A request without a readable body is recorded as an empty string
        // and would fail the comparison further down, not vanish.
        rig.route = [base, &suggestions](const RecordedRequest& r) -> std::optional<TestReply> {
            if (r.path == QLatin1String("/buyer/product-suggestions")) {
                const std::optional<Json> body = r.json();
                suggestions << (body ? jsonToText(body->value("suggestion", Json())) : QString());
                return TestReply::json(Json{{"ok", true}});
            }
            return base(r);
        };
        rig.show(Json::array({draftRow(QStringLiteral("q1"), "QUOTE")}));
        rig.open(QStringLiteral("q1"));
        // The gate must be open before a line is focused: while the header is incomplete the lines
        // refuse the focus and there would be no search field to type in.
        QTRY_VERIFY(rig.container->read(headerGateProvider(PoMode::Quote)).state());
        // A catalogue in which nothing reads like the typed text.
        rig.container->read(lineProductIndexProvider)
            .set(std::make_shared<const LineProductIndex>(
                std::make_shared<const ProductRows>(ProductRows{productJson(101), productJson(102)})));
        // Focusing the description of the first line brings up the search overlay, and the typing
        // has to go to the overlay's own input region, not to the cell.
        LineItemsTable* table = rig.view->linesTable();
        QTRY_VERIFY(table->focusStop(0, PoRowStop::description));
        QTRY_VERIFY(table->searchOverlay());
        ProductSearchOverlay* overlay = table->searchOverlay();
        AutoCompleteInputRegion* field = overlay->editor()->inputRegion();
        QTest::keyClicks(field, QStringLiteral("zzqx unobtainium"));
        // Right after the last key nothing may open yet. The rig's clock stands still until the
        // 800 ms step below, so this check does not race with a real timer.
        QVERIFY(!rig.view->noMatchPopup());
        rig.clock->advance(800);
        rig.spin();
        QTRY_VERIFY(rig.view->noMatchPopup());
        ZdxNoMatchSearchPopup* popup = rig.view->noMatchPopup()->popup();
        QTRY_VERIFY(popup->isVisible());
        // The wait is in real time and only helps the picture, so ordinary runs skip it.
        if (test::shotsWanted())
            QTest::qWait(300); // past the fade
        test::saveShot(&rig.tree.window, QStringLiteral("order_screen_no_match"));

        // The blanks at both ends are typed to show that the suggestion is sent trimmed.
        QTest::keyClicks(popup->suggestionField(), QStringLiteral("  Beam A992 8 x 10  "));
        QTest::keyClick(popup->suggestionField(), Qt::Key_Return);
        QTRY_COMPARE(popup->status(), SuggestionSubmitStatus::success);
        QCOMPARE(suggestions.size(), 1);
        QCOMPARE(suggestions.first(), QStringLiteral("Beam A992 8 x 10"));

        QTest::mouseClick(popup->gotItButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.view->noMatchPopup());
        // The popup widget and the state that asks for it must both be closed; if only the widget
        // went, the state could bring it back.
        QVERIFY(!rig.container->read(zdxNoMatchProviderFor(PoMode::Quote)).state().popupOpen);

        // It opened by itself once for this draft; the help button opens it again.
        rig.container->read(zdxNoMatchActionsProviderFor(PoMode::Quote)).onRecallZdxNoMatchPopup(1);
        rig.spin();
        QTRY_VERIFY(rig.view->noMatchPopup());
        // The point is near the corner of the barrier, away from the popup, so this covers the
        // second way to close it: a press outside.
        QTest::mouseClick(rig.view->noMatchPopup()->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!rig.view->noMatchPopup());
        rig.settle();
    }

    // A new draft, or another one, opens at the top of its header and lines.
    // While the header is incomplete no line takes input: the rows cannot be
    // scrolled away from line 1, a click on an empty line opens no search and
    // no line's description takes the focus.
    void aDraftOpensAtItsTopAndLocksItsLinesUntilTheHeaderIsDone_data()
    {
        QTest::addColumn<int>("width");
        // The two ways of leaving a draft end differently: Create New gives an incomplete header
        // with locked lines, while the other draft has a complete header and its lines take input.
        QTest::addColumn<bool>("createNew");
        QTest::addRow("1366, Create New") << 1366 << true;
        QTest::addRow("1920, Create New") << 1920 << true;
        QTest::addRow("1366, another draft") << 1366 << false;
    }
    void aDraftOpensAtItsTopAndLocksItsLinesUntilTheHeaderIsDone()
    {
        QFETCH(int, width);
        QFETCH(bool, createNew);
        test::themeForShots();
        ScreenRig rig(PoMode::Quote, width);
        rig.show(Json::array({draftRow(QStringLiteral("q1"), "QUOTE"), draftRow(QStringLiteral("q2"), "QUOTE")}));
        rig.open(QStringLiteral("q1"));
        // An open gate is the starting point for both cases, so the later locking is a change and
        // not a leftover from before the draft was loaded.
        QTRY_VERIFY(rig.container->read(headerGateProvider(PoMode::Quote)).state());
        rig.container->read(lineProductIndexProvider)
            .set(std::make_shared<const LineProductIndex>(
                std::make_shared<const ProductRows>(ProductRows{productJson(101), productJson(102)})));
        PoScrollShell* shell = rig.view->scrollShell();
        LineItemsTable* table = rig.view->linesTable();
        // Scrolled past the header and down the rows.
        shell->scrollToCombined(1e6);
        rig.spin();
        // The distance of 1e6 is far past the content, so both parts end up scrolled: the outer
        // one moves the header away, the inner one moves the rows. Both must be off zero here, or
        // the zeros checked later would prove nothing.
        QVERIFY(shell->outerController()->offset() > 0);
        QVERIFY(shell->innerController()->offset() > 0);

        if (createNew) {
            QWidget* pill = rig.view->draftList()->createNewPill();
            QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
            // Two separate results are awaited: no draft is selected any more, and the gate has
            // closed again because the fresh header is empty.
            QTRY_COMPARE(rig.selected(), std::nullopt);
            QTRY_VERIFY(!rig.container->read(headerGateProvider(PoMode::Quote)).state());
        } else {
            rig.open(QStringLiteral("q2"));
            QTRY_COMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q2")));
        }
        rig.spin();
        QCOMPARE(shell->outerController()->offset(), 0.0);
        QCOMPARE(shell->innerController()->offset(), 0.0);
        test::saveShot(&rig.tree.window, QStringLiteral("order_screen_opened_%1_%2").arg(width).arg(createNew));
        // This branch is the counterpart of the locked case: with a complete header the second
        // line (index 1) takes the focus and opens the search. It shows that the refusals below
        // come from the header and not from the table itself.
        if (!createNew) {
            QVERIFY(table->focusStop(1, PoRowStop::description));
            QTRY_VERIFY(table->searchOverlay());
            rig.settle();
            return;
        }

        // The wheel over the rows moves the header part only, never the rows.
        shell->wheelFromBody(10000);
        QCOMPARE(shell->innerController()->offset(), 0.0);
        // Back to the top, because the wheel has moved the header part and the click below needs
        // the second row inside the window.
        shell->scrollToCombined(0);
        rig.spin();
        for (int i = 0; i < 5; ++i)
            QVERIFY2(!table->focusStop(i, PoRowStop::description), qPrintable(QString::number(i + 1)));
        CreatePoLineRow* second = table->builtRow(1);
        QVERIFY(second && second->isVisible());
        // The click is sent to the window at a mapped point and not to the cell, so whatever lies
        // on top there receives it, as with a real mouse. The point is first checked to be inside
        // the window, since a press outside would open no search for the wrong reason.
        const QPoint at = second->descriptionCell()->mapTo(&rig.tree.window, QPoint(20, 20));
        QVERIFY(rig.tree.window.rect().contains(at));
        test::clickAt(&rig.tree.window, at);
        rig.spin();
        // Both the overlay and the table's notion of a searched line must be empty, so a search
        // that had started without showing its overlay would be caught too.
        QVERIFY(!table->searchOverlay());
        QVERIFY(!table->searchLine());
        rig.settle();
    }

    // Create New (the list's pill) starts a fresh draft: the Job/PO field
    // empties, whether or not it has the focus.
    void createNewEmptiesTheJobPo_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addRow("field unfocused") << false;
        QTest::addRow("field focused") << true;
    }
    void createNewEmptiesTheJobPo()
    {
        QFETCH(bool, focused);
        ScreenRig rig(PoMode::Purchase);
        rig.show(Json::array({draftRow(QStringLiteral("p1"), "PO")}));
        rig.open(QStringLiteral("p1"));
        QCOMPARE(rig.header()->titleInput()->text(), QStringLiteral("Job p1"));
        // A focused field holds text of its own that it hands over on leaving. The pill click must
        // not let the old "Job p1" slip into the fresh draft that way, so the focus is confirmed
        // before the click.
        if (focused) {
            rig.header()->titleInput()->editor()->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(rig.header()->titleInput()->isFieldFocused());
        }
        QWidget* pill = rig.view->draftList()->createNewPill();
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        QTRY_COMPARE(rig.selected(), std::nullopt);
        // The form and the visible field are checked separately: a field that has the focus could
        // go on showing the old text although the form is already empty.
        QTRY_COMPARE(rig.form().state().buyerInternalPo, QString());
        QTRY_COMPARE(rig.header()->titleInput()->text(), QString());
        rig.settle();
    }

    void unconvertGoesToQuoting()
    {
        ScreenRig rig(PoMode::Purchase);
        rig.show(Json::array({draftRow(QStringLiteral("p1"), "PO", Json{{"is_converted_draft_po", true}})}));
        // The router starts on the purchasing path, so the arrival at /quote can only come from
        // the button.
        rig.router.go(QStringLiteral("/create-po"));
        rig.open(QStringLiteral("p1"));
        UnconvertFab* fab = rig.view->unconvertButton();
        QTRY_VERIFY(fab->isVisible());
        QTest::mouseClick(fab, Qt::LeftButton);
        QTRY_COMPARE(rig.router.location(), QStringLiteral("/quote"));
        rig.settle();
    }

    // In help mode each tagged area of the order screens plays its own video.
    void helpVideoAreasPlayTheirOwnVideo_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("purchasing") << int(PoMode::Purchase)
                                    << QStringList{"purchase-upload-bom", "purchase-update-pricing",
                                                   "purchase-pricing-bracket", "method-of-payment", "purchase-left-panel",
                                                   "purchase-domestic-only", "purchase-part-number"};
        QTest::newRow("quoting") << int(PoMode::Quote)
                                 << QStringList{"quoting-upload-bom", "quoting-pricing-bracket", "quoting-convert",
                                                "quoting-left-panel", "quoting-domestic-only", "quoting-part-number"};
    }
    void helpVideoAreasPlayTheirOwnVideo()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, ids);
        ScreenRig rig{PoMode(mode)};
        // Gives each id an address made from the id itself, so no two areas share a video. The
        // settings are in place before show(), and help mode is already on when the widgets are
        // created.
        HoverVideoConfig config;
        for (const QString& id : ids)
            config.insert(id, HoverVideoEntry{QStringLiteral("https://media.example.com/") + id + QStringLiteral(".mp4"),
                                              std::nullopt, id, QString()});
        rig.container->read(hoverVideoConfigProvider).set(config);
        auto& session = rig.container->read(hoverVideoSessionProvider);
        session.setEnabled(true);
        const char* type = PoMode(mode) == PoMode::Quote ? "QUOTE" : "PO";
        rig.show(Json::array({draftRow(QStringLiteral("d1"), type)}));
        rig.open(QStringLiteral("d1"));
        // Some of the areas belong to a line, such as the part number, so one line with a product
        // is loaded before the search for them begins.
        rig.lines().loadFromLines({productLine(1, 101, 4)});
        rig.spin();
        // The tagged widget of an id: a wrapping target, or a widget carrying the id.
        const auto areaOf = [&](const QString& id) -> QWidget* {
            // Only visible matches count, since the same id may also sit on a hidden widget. The
            // wrapping targets are searched first, the plain widgets with the property second, and
            // null means that the area is not there yet.
            for (auto* target : rig.view->findChildren<HoverVideoTarget*>())
                if (target->elementId() == id && target->isVisible())
                    return target;
            for (auto* w : rig.view->findChildren<QWidget*>())
                if (w->property("hoverVideoId").toString() == id && w->isVisible())
                    return w;
            return nullptr;
        };
        for (const QString& id : ids) {
            QWidget* area = nullptr;
            // The assignment sits inside the macro on purpose: the lookup is repeated on each try,
            // so an area that appears late is still found, and a failure names its id.
            QTRY_VERIFY2((area = areaOf(id)) != nullptr, qPrintable(id));
            // Enter and leave are sent straight to the area, so the position of the real mouse
            // plays no part. The leave must clear the active id, so each pass of the loop starts
            // from none.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(area, &enter);
            QCOMPARE(session.state().activeId, std::optional<QString>(id));
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(area, &leave);
            QVERIFY(!session.state().activeId);
        }
        rig.settle();
    }

    // A removed bill-of-materials line shows its Undo and Delete buttons only
    // while its draft is not converted; there they change the line's status.
    void removedBomLineActionsFollowConversion_data()
    {
        QTest::addColumn<bool>("converted");
        QTest::newRow("converted: text only") << true;
        QTest::newRow("not converted: working buttons") << false;
    }
    void removedBomLineActionsFollowConversion()
    {
        QFETCH(bool, converted);
        ScreenRig rig(PoMode::Purchase);
        rig.show(Json::array({draftRow(QStringLiteral("p1"), "PO", Json{{"is_converted", converted}, {"bom_id", "b-1"}})}));
        rig.open(QStringLiteral("p1"));
        CreatePoLine skipped = productLine(1, 101, 4);
        // The skipped status turns this line into the removed-line placeholder. The second line
        // keeps its normal state, so the table holds both kinds.
        skipped.lineStatus = kLineStatusSkipped;
        rig.lines().loadFromLines({skipped, productLine(2, 102, 2)});
        RemovedBomLinePlaceholder* placeholder = nullptr;
        QTRY_VERIFY((placeholder = rig.view->linesTable()->findChild<RemovedBomLinePlaceholder*>()) != nullptr
                    && placeholder->isVisible());
        QTest::qWait(20);
        // The placeholder is looked up anew after the short wait, because a row the table had
        // rebuilt meanwhile would leave the first pointer aimed at a deleted widget.
        placeholder = rig.view->linesTable()->findChild<RemovedBomLinePlaceholder*>();
        QList<BomLineActionButton*> buttons;
        // Buttons may exist but be hidden, so only the visible ones are collected; the converted
        // case is judged by what the buyer can press.
        for (auto* b : placeholder->findChildren<BomLineActionButton*>())
            if (b->isVisible())
                buttons << b;
        if (converted) {
            QVERIFY(buttons.isEmpty());
            rig.settle();
            return;
        }
        QCOMPARE(buttons.size(), 2);
        QTest::mouseClick(buttons.first(), Qt::LeftButton, {}, buttons.first()->rect().center());
        // The first button is the one that takes the line back: its status goes from skipped to
        // approved in the lines state itself, not just in the look of the row.
        QTRY_COMPARE(rig.lines().state()->front().lineStatus, std::optional<QString>(kLineStatusApproved));
        rig.settle();
    }

    void unconvertHiddenForOrdinaryDrafts()
    {
        ScreenRig rig(PoMode::Purchase);
        rig.show(Json::array({draftRow(QStringLiteral("p1"), "PO")}));
        rig.open(QStringLiteral("p1"));
        // The button does exist on the purchasing screen, so it is not compared with null; without
        // the converted flag on the draft it just stays hidden.
        QVERIFY(!rig.view->unconvertButton()->isVisible());
    }

    // While the conversion waits for the server the button says so and
    // takes no second press; it reads as before once the answer came.
    void convertShowsItIsOnItsWay()
    {
        ScreenRig rig(PoMode::Quote);
        rig.show(Json::array({draftRow(QStringLiteral("q1"), "QUOTE")}));
        rig.router.go(QStringLiteral("/quote"));
        rig.open(QStringLiteral("q1"));
        rig.lines().loadFromLines({productLine(1, 101, 4)});
        rig.settle();
        auto* button = qobject_cast<OrderSummaryActionButton*>(rig.view->summary()->primaryButton());
        QVERIFY(button);
        const QString idle = button->label();
        // Makes sure the idle label differs from the busy one; otherwise the wait below would
        // succeed without any change.
        QVERIFY(idle != QStringLiteral("CONVERTING..."));
        // Holding the gate keeps the save waiting, which freezes the conversion halfway. It is
        // therefore begun with startTask, as the checks have to run while it is still unfinished.
        rig.backend->saveGate.hold = true;
        auto converting = startTask(rig.view->convertToPo());
        QTRY_VERIFY(!rig.backend->saveGate.waiting.empty());
        QTRY_COMPARE(button->label(), QStringLiteral("CONVERTING..."));
        QVERIFY(!button->isActionEnabled());
        // The conversion may save more than once, so waiting saves are let go until none is left.
        // The hold ends after that, so later saves pass straight through.
        while (!rig.backend->saveGate.waiting.empty())
            rig.backend->saveGate.releaseOne();
        rig.backend->saveGate.hold = false;
        QTRY_VERIFY(converting->done);
        rig.settle();
        QCOMPARE(rig.router.location(), QStringLiteral("/create-po"));
    }

    void convertToPoGoesToPurchasing()
    {
        ScreenRig rig(PoMode::Quote);
        rig.show(Json::array({draftRow(QStringLiteral("q1"), "QUOTE")}));
        rig.router.go(QStringLiteral("/quote"));
        rig.open(QStringLiteral("q1"));
        rig.lines().loadFromLines({productLine(1, 101, 4)});
        runTask(rig.view->convertToPo());
        // runTask returns after the whole conversion, the route change included, so a plain
        // comparison is enough here.
        QCOMPARE(rig.router.location(), QStringLiteral("/create-po"));
        rig.settle();
    }

    // A buyer without saved addresses adds one through the settings' ship-to
    // editor, from the header or from the header confirmation: the editor
    // starts from the company address, saves into the settings' list, and the
    // new location becomes the draft's (or the staged) delivery address.
    void addingTheFirstAddressUsesTheShipToEditor_data()
    {
        QTest::addColumn<bool>("fromConfirmation");
        QTest::newRow("order header") << false;
        QTest::newRow("header confirmation") << true;
    }
    void addingTheFirstAddressUsesTheShipToEditor()
    {
        QFETCH(bool, fromConfirmation);
        ScreenRig rig(PoMode::Purchase);
        const Json company = Json::parse(
            R"({"line1": "1 Main St", "city": "Town", "state_code": "NY", "state_id": 5, "zip": "10001"})");
        // These settings hold a company address but no shipments, so there is nothing to choose
        // from and the editor has the company address to start with.
        Json settings = Json{{"company", Json{{"name", "Acme Steel"}, {"address", company}}},
                             {"user", Json::object()}, {"shipments", Json::array()},
                             {"resale_certs", Json::array()}, {"payments", Json::object()}};
        // The address list and the counter are shared with the route function, so a save answered
        // in there changes what later requests get and what the test can count.
        auto addresses = std::make_shared<Json>(Json::array());
        auto shipmentSaves = std::make_shared<int>(0);
        // Replaces the rig's own route completely, which is why the delivery dates are answered
        // again. The two settings paths are compared in full, so a request for the shipments path
        // is never taken for one of the settings as a whole.
        rig.route = [addresses, shipmentSaves, &settings](const RecordedRequest& r) -> std::optional<TestReply> {
            if (r.path == QLatin1String("/buyer/delivery-address"))
                return TestReply::json(*addresses);
            if (r.path == QLatin1String("/buyer/delivery-dates"))
                return TestReply::json(Json::array());
            if (r.path == QLatin1String("/buyer/settings/shipments")) {
                // One save updates both sources that are read afterwards: the delivery address
                // list used by the order header and the shipments inside the settings. The new
                // location thus turns up wherever the screen looks it up next.
                ++*shipmentSaves;
                Json row = Json{{"id", "loc-new"}, {"location_nickname", "Main yard"}, {"line1", "1 Main St"},
                                {"city", "Town"}, {"state_id", 5}, {"zip", "10001"}, {"is_default", true}};
                *addresses = Json::array({row});
                row["is_default"] = 1; // the settings list counts its flags
                settings["shipments"] = Json::array({row});
                return TestReply::json(Json{{"success", true}, {"id", "loc-new"}});
            }
            if (r.path == QLatin1String("/buyer/settings"))
                return TestReply::json(settings);
            return std::nullopt;
        };
        rig.container->read(buyerSettingsDataProvider).adopt(settings);
        // The pending reason is set before show(), so the confirmation is already due when the
        // screen appears.
        if (fromConfirmation)
            rig.container->read(headerConfirmPendingProviderFor(PoMode::Purchase)).set(HeaderConfirmReason::instantPricing);
        rig.show();

        ConfirmPoHeaderDetailsDialog* confirm = nullptr;
        QWidget* layer = nullptr;
        if (fromConfirmation) {
            QTRY_VERIFY((confirm = rig.tree.window.findChild<ConfirmPoHeaderDetailsDialog*>()) && confirm->isVisible());
            layer = confirm->addAddressLayer();
        } else {
            // The header's layer is found by its object name, so a new name in the header has to
            // be changed here as well.
            layer = rig.header()->findChild<QWidget*>(QStringLiteral("addShipmentLayer"));
        }
        QTRY_VERIFY(layer && layer->isVisible());
        QTest::mouseClick(layer, Qt::LeftButton);

        ShipToEditorDialog* editor = nullptr;
        QTRY_VERIFY((editor = rig.tree.window.findChild<ShipToEditorDialog*>()) && editor->isVisible());
        // The address line and the state id come from the company address in the settings; nothing
        // has been typed at this point.
        QCOMPARE(editor->addressField()->inputs().value.address1, QStringLiteral("1 Main St"));
        QCOMPARE(editor->value().address.stateId, std::optional<qint64>(5));
        editor->nicknameField()->setText(QStringLiteral("Main yard"));
        editor->docsField()->entry()->setFocus();
        QTest::keyClicks(editor->docsField()->entry(), QStringLiteral("docs@acme.test"));
        // Return turns the typed address into an entry of the field. Until then it is only loose
        // text in the input.
        QTest::keyClick(editor->docsField()->entry(), Qt::Key_Return);
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty()) {
            const QString where = fromConfirmation ? QStringLiteral("confirmation") : QStringLiteral("header");
            rig.tree.window.grab().save(QStringLiteral("%1/add_address_%2_screen.png").arg(dir, where));
            editor->grab().save(QStringLiteral("%1/add_address_%2_editor.png").arg(dir, where));
            if (confirm)
                confirm->grab().save(QStringLiteral("%1/add_address_%2_dialog.png").arg(dir, where));
        }
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(*shipmentSaves, 1);
        // No realtime echo here: the settings are fetched again after the wait
        // (the clock moves on until the save has got to its wait).
        const auto editorClosed = [&rig] {
            // Each poll moves the clock by a fifth of the wait, so once the save has reached that
            // wait, five polls carry it past the end. One big jump could come too early, before
            // the wait has begun, and have no effect.
            rig.clock->advance(BuyerSettingsDataNotifier::kEchoWaitMs / 5);
            return !rig.tree.window.findChild<ShipToEditorDialog*>();
        };
        QTRY_VERIFY(editorClosed());

        if (fromConfirmation) {
            // The dialog works on a staged copy of the header. The saved row carries only state_id
            // 5, so the code NY checked next has to come from the rig's list of states.
            QTRY_COMPARE(confirm->staged().shippingDetails.deliveryAddressId, std::optional(QStringLiteral("loc-new")));
            QCOMPARE(confirm->staged().shippingDetails.stateCode, QStringLiteral("NY"));
            QTRY_VERIFY(!confirm->addAddressLayer()->isVisible());
            // The header itself waits for SAVE.
            QVERIFY(!rig.form().state().shippingDetails.deliveryAddressId);
        } else {
            // Without the confirmation there is no staging: the new location goes straight into
            // the draft's form, and the layer that offered to add one disappears.
            QTRY_COMPARE(rig.form().state().shippingDetails.deliveryAddressId, std::optional(QStringLiteral("loc-new")));
            QCOMPARE(rig.form().state().shippingDetails.line1, QStringLiteral("1 Main St"));
            QTRY_VERIFY(!layer->isVisible());
        }
        // The confirmation is still open with its staged address, so it is cancelled before the
        // rig settles and is taken apart.
        if (confirm)
            confirm->cancel();
        rig.settle();
    }

    void uploadTileOpensTheExtractor()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n%%EOF\n");
        }
        // The backend is declared before the scope object that refers to it, so it is destroyed
        // after it and the reference never outlives its target.
        PickOnePdf dialogs(pdf);
        ScopedFileDialogBackend scoped(dialogs);
        ScreenRig rig(PoMode::Quote);
        rig.show(Json::array({draftRow(QStringLiteral("q1"), "QUOTE")}));
        rig.open(QStringLiteral("q1"));
        UploadBomButton* tile = rig.header()->uploadBomButton();
        // A click on an inactive tile would lead nowhere, so the test waits until the opened draft
        // has made the tile active.
        QTRY_VERIFY(tile->isActive());
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE(rig.router.location(), QStringLiteral("/bom-upload"));
        rig.settle();
    }
};

// The .moc file is included below because the classes with Q_OBJECT are defined in this source
// file and not in a header; their generated code has to be compiled together with their
// definitions.
FERROLYN_TEST_MAIN(TestOrderScreens)
#include "tst_order_screens.moc"
