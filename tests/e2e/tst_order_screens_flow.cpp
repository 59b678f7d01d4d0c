// The purchasing and quoting screens against the real local backend: the demo
// buyer opens Purchasing from its route, the default delivery address is
// filled in, a Job/PO and a delivery date typed into the header reach the
// open draft, which then shows in the draft list, and a line typed into the
// table is priced and summed. The draft list then creates, switches, sorts,
// deletes two drafts with Undo and for good; the draft is exported to Excel
// and read back; a resale certificate uploaded from the tax-exempt icon makes
// its sales tax 0; and on Quoting a quote is converted, its header confirmed,
// a payment chosen and the order placed, landing in order management on it.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/router_providers.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/files/xlsx_reader.h"
#include "core/loading/submit_guard.h"
#include "core/platform/file_dialogs.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/place_order.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/services/draft_service.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/draft_records/record_card.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/purchasing/confirm_header_dialog.h"
#include "ui/desktop/resale_certificate/add_resale_cert_dialog.h"
#include "ui/desktop/resale_certificate/state_multi_select_field.h"
#include "ui/responsive/ui_scale.h"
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

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>

#include <cmath>
#include <QRegularExpression>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The file dialogs: a pick is `picked`; a save goes into `folder` under its suggested name.
class FolderDialogs final : public FileDialogBackend {
public:
    // Joined to the suggested name with a slash, so it is set without a trailing one. It must
    // point to an existing folder before the first save.
    QString folder;
    // The one answer to each open dialog, whatever file types are asked for. An optional holding
    // it is never empty, so this backend can't play a cancelled pick.
    QString picked;
    // The save paths handed out, oldest first. A path is noted when it is offered, not when the
    // file is written, so a test still has to wait for the file itself.
    QStringList saved;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return picked; }
    std::optional<QString> chooseSaveLocation(const QString& name, const std::optional<FileTypeGroup>&) override
    {
        // The name is taken as suggested, with no check for an existing file: two saves under the
        // same name give the same path twice.
        saved << folder + QLatin1Char('/') + name;
        return saved.constLast();
    }
};

// Every text the first sheet of a workbook shows.
QStringList sheetTexts(const QString& path)
{
    QStringList out;
    // Cells are gathered row by row into one flat list, so a test can look for a text without
    // knowing its row or column. value(0) gives a null name instead of failing when a workbook has
    // no sheets.
    XlsxReader reader = XlsxReader::fromFile(path);
    reader.readSheet(reader.sheetNames().value(0), [&](const XlsxRow& row) {
        for (const XlsxCell& cell : row.cells)
            out << cell.displayText();
        return true;
    });
    return out;
}

} // namespace

// One long session cut into slots. Qt Test runs them in the order they are declared, and they
// share one window, one backend and one signed-in buyer. Each slot starts from what the last one
// left: the title and line typed early on are what the draft list shows, the export writes and the
// certificate makes tax-free. m_ourDraft is set in the draft list slot and read by the export. A
// slot moved, or run by itself, therefore lacks the state it counts on.
class TestOrderScreensFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. If a check in here fails, Qt Test skips them all, so a
    // backend that doesn't start shows up as one failure with its reason.
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        m_dialogs.folder = m_files.path();
        m_dialogs.picked = m_files.filePath(QStringLiteral("resale-certificate.pdf"));
        {
            // The inner block destroys the QFile, which flushes and closes it. Without it, the
            // bytes could still sit in the buffer when the upload reads the file much later.
            QFile pdf(m_dialogs.picked);
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n");
        }
        // Installed before the app starts, so that no step can end up in a native dialog that a
        // test can't answer. The scope is kept in a member because it has to last beyond this
        // function.
        m_dialogScope = std::make_unique<ScopedFileDialogBackend>(m_dialogs);
        WholeAppWindow app;
        // Both helpers report by text: an empty string is success, anything else is the reason,
        // which QVERIFY2 prints.
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // Ownership of the window moves out of the local `app`, which would otherwise destroy it
        // at the end of this function. The root is only a plain pointer taken beside it.
        m_window = std::move(app.window);
        m_root = app.root;
        const QString signedIn = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    void cleanupTestCase()
    {
        // The order matters: the window goes first, the pause lets the writes it leaves behind
        // reach a backend that still runs, and only then does the backend stop. With the backend
        // stopped first, those writes would have nothing to talk to. Each reset also does no harm
        // on a pointer that was never set, as when initTestCase stopped early.
        m_window.reset();
        QTest::qWait(300); // the screens' flush
        m_backend.reset();
        m_dialogScope.reset();
    }

    void purchasingOpensWithTheDefaultAddress()
    {
        router().go(QStringLiteral("/create-po"));
        // view() gives null until a screen of this mode is visible, so this wait covers both the
        // route change and the building of the screen.
        QTRY_VERIFY_WITH_TIMEOUT(view(PoMode::Purchase), kSlowStepMs);
        OrderScreenView* screen = view(PoMode::Purchase);
        QVERIFY(screen->isVisible());
        // The address is followed along its way: first it arrives in the form state, then the
        // header's inputs show the same first line. A failure tells which half stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!form(PoMode::Purchase).state().shippingDetails.line1.isEmpty(), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(screen->header()->inputs().addressValue.address1,
                                  form(PoMode::Purchase).state().shippingDetails.line1, kSlowStepMs);
        QVERIFY(screen->header()->inputs().addressValue.state.has_value());
        // The backend's delivery dates for that address are what the date menu offers.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(deliveryDatesProviderFor(PoMode::Purchase)).state().empty(), kSlowStepMs);
        // The provider may already hold dates while the header hasn't been rebuilt yet. The
        // presence check comes first because the header's value may be unset, and dereferencing it
        // then would be invalid.
        QTRY_VERIFY_WITH_TIMEOUT(screen->header()->inputs().allowedDeliveryDates &&
                                     !screen->header()->inputs().allowedDeliveryDates->isEmpty(),
                                 kSlowStepMs);
    }

    void theHeaderTakesAJobPoAndADate()
    {
        OrderScreenView* screen = view(PoMode::Purchase);
        QVERIFY(screen);
        // Qt gives a widget keyboard focus only in the active window, so hasFocus() below would
        // stay false without this.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        KitLineEdit* title = screen->header()->titleInput()->editor();
        title->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(title->hasFocus());
        QTest::keyClicks(title, QStringLiteral("E2E Job 1"));
        DatePicker* date = screen->header()->datePicker();
        // Focusing the date takes the focus away from the title, so the typed text is looked for
        // in the form only after the editor has been left. It is also meant to open the date menu,
        // with no click.
        date->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(form(PoMode::Purchase).state().buyerInternalPo, QStringLiteral("E2E Job 1"), kSlowStepMs);

        QTRY_VERIFY_WITH_TIMEOUT(date->isMenuOpen(), kSlowStepMs);
        QTest::keyClick(date, Qt::Key_Right);
        // The day is an optional, so this check has to come before the dereference on the next
        // line.
        QVERIFY2(date->focusedDay(), "no offered delivery date in the grid");
        // Taken from the grid, not written into the test: the offered days come from the backend
        // and can change from run to run.
        const QDate chosen = *date->focusedDay();
        QTest::keyClick(date, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(form(PoMode::Purchase).state().deliveryDate, std::optional(chosen), kSlowStepMs);
        QTRY_COMPARE(screen->header()->shownDate(), std::optional(chosen));
        // The edits' saves end, and the side columns take input again.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
        // While this attribute is set, Qt passes mouse events by the column and its children, so a
        // click of a later slot would be lost without an error. The wait hands over a screen that
        // reacts.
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
        // Row 0 is the table's first row, while its line is number 1 in the lines state. The call
        // sits inside the wait, so it is repeated until the table accepts the focus.
        QTRY_VERIFY_WITH_TIMEOUT(table->focusStop(0, PoRowStop::description), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(table->searchOverlay(), kSlowStepMs);
        // The overlay can exist before it has taken the focus. Keys typed too early would go to
        // some other widget, so typing waits until the focused widget lies inside the panel.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() &&
                                     table->searchOverlay()->panel()->isAncestorOf(QApplication::focusWidget()),
                                 kSlowStepMs);
        QWidget* field = QApplication::focusWidget();
        QTest::keyClicks(field, QStringLiteral("W8X18"));
        // Gives the search time to answer the typed text, so that Down and Return act on its
        // results and not on an earlier list.
        QTest::qWait(300);
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        // The line is looked up afresh in each check, as an edit can replace the stored lines and
        // leave an older pointer invalid.
        QTRY_VERIFY_WITH_TIMEOUT(lineOne() && lineOne()->description, kSlowStepMs);
        // The catalogue may write the size with or without spaces, so both spellings count, in
        // upper or lower case.
        QVERIFY(lineOne()->description->contains(QStringLiteral("W 8 X 18"), Qt::CaseInsensitive) ||
                lineOne()->description->contains(QStringLiteral("W8X18"), Qt::CaseInsensitive));

        // The quantity takes the focus after the pick.
        QTRY_COMPARE_WITH_TIMEOUT(table->focusedQuantityLine(), std::optional<int>(1), kSlowStepMs);
        QWidget* quantity = QApplication::focusWidget();
        QTest::keyClicks(quantity, QStringLiteral("50"));
        // Tab leaves the field, and only after that is the quantity expected in the lines state.
        QTest::keyClick(quantity, Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(lineOne()->quantity, std::optional<double>(50), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(lineOne()->unitPrice && *lineOne()->unitPrice > 0, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(lineOne()->extendedPrice && *lineOne()->extendedPrice > 0, kSlowStepMs);
        const double extended = *lineOne()->extendedPrice;
        // The draft has a single line, so the material total must equal that line's extended
        // price. Doubles are compared with a margin of half a cent: 1234.50 against 1234.504
        // passes, 1234.50 against 1234.51 does not.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(container().read(materialTotalProvider(PoMode::Purchase)).state() - extended) < 0.005,
                                 kSlowStepMs);
        // The slot ends on a saved draft, so that the next one doesn't press Create New in the
        // middle of a save.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
    }

    // Create New leaves the typed draft listed; its card opens it again; the
    // sort pill turns the groups around; two drafts shift-selected and deleted
    // come back with Undo, and a second delete reaches the backend after the
    // undo window.
    void theDraftListSwitchesSortsDeletesAndUndoes()
    {
        OrderScreenView* screen = view(PoMode::Purchase);
        QVERIFY(screen);
        RecordList* list = screen->draftList();
        QVERIFY(list);
        QVERIFY(selected(PoMode::Purchase));

        // Create New saves the typed draft (a local one gets its server id) and opens a fresh one.
        QTest::mouseClick(list->createNewPill(), Qt::LeftButton, {}, list->createNewPill()->rect().center());
        // A fresh draft has no selected id, so nullopt is the sign that the typed one was left.
        // Form and title field are checked after it, because the old text could linger in either.
        QTRY_COMPARE_WITH_TIMEOUT(selected(PoMode::Purchase), std::nullopt, kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(form(PoMode::Purchase).state().buyerInternalPo, QString(), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(screen->header()->titleInput()->text(), QString(), kSlowStepMs);
        // The assignment is part of the polled condition: each round searches again and stores
        // what it finds. Ids that start with "local-" are skipped by the search, so the wait ends
        // only when the draft has its server id, the one the later steps use.
        QTRY_VERIFY_WITH_TIMEOUT(!(m_ourDraft = savedPurchaseDraftTitled(QStringLiteral("E2E Job 1"))).isEmpty(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(list->shownIds().contains(m_ourDraft), kSlowStepMs);
        openCard(PoMode::Purchase, m_ourDraft);
        QTRY_COMPARE_WITH_TIMEOUT(screen->header()->titleInput()->text(), QStringLiteral("E2E Job 1"), kSlowStepMs);

        const QStringList newest = list->groupLabels();
        // With one group, the reversed list would equal the original and the sort checks below
        // would prove nothing.
        QVERIFY2(newest.size() > 1, qPrintable(newest.join(u',')));
        // Row 1 of the menu is oldest first, row 0 newest first. Only the order of the group
        // labels is compared: A, B, C has to become C, B, A and then A, B, C again.
        pickSort(list, 1);
        QStringList oldest = newest;
        std::reverse(oldest.begin(), oldest.end());
        QTRY_COMPARE(list->groupLabels(), oldest);
        pickSort(list, 0);
        QTRY_COMPARE(list->groupLabels(), newest);

        // The two oldest seeded orders.
        QStringList two;
        const QStringList shown = list->shownIds();
        // Walks from the bottom of the list up and prepends, so the pair keeps its order on
        // screen. With d1, d2, d3, ours, d4 shown, it takes d4, skips ours, takes d3 and ends with
        // [d3, d4]. Our own draft must survive, as later slots need it.
        for (auto it = shown.crbegin(); it != shown.crend() && two.size() < 2; ++it)
            if (*it != m_ourDraft)
                two.prepend(*it);
        QCOMPARE(two.size(), 2);
        // The plain click sets the start of the selection and the shift-click extends it to the
        // second card. The count in the pill's name then shows that exactly two are selected.
        openCard(PoMode::Purchase, two[0]);
        clickCard(list, two[1], Qt::ShiftModifier);
        QTRY_VERIFY(list->bulkDeletePill());
        QCOMPARE(list->bulkDeletePill()->accessibleName(), QStringLiteral("Delete 2 selected"));
        QTest::mouseClick(list->bulkDeletePill(), Qt::LeftButton, {}, list->bulkDeletePill()->rect().center());
        QTRY_VERIFY(!list->shownIds().contains(two[0]) && !list->shownIds().contains(two[1]));
        QTRY_VERIFY(list->undoPill());
        QTest::mouseClick(list->undoPill(), Qt::LeftButton, {}, list->undoPill()->rect().center());
        QTRY_VERIFY(list->shownIds().contains(two[0]) && list->shownIds().contains(two[1]));
        // Asks the backend and not the list on screen: the cards vanished at once, but no delete
        // may have been sent while Undo was still possible.
        QVERIFY(backendLists(two[0]) && backendLists(two[1]));

        // The selection is built again from a plain click, so this round doesn't depend on what
        // Undo left selected.
        openCard(PoMode::Purchase, two[0]);
        clickCard(list, two[1], Qt::ShiftModifier);
        QTRY_VERIFY(list->bulkDeletePill());
        QTest::mouseClick(list->bulkDeletePill(), Qt::LeftButton, {}, list->bulkDeletePill()->rect().center());
        QTRY_VERIFY(!list->shownIds().contains(two[0]));
        // Ten seconds to undo, then the deletes go out.
        QTRY_VERIFY_WITH_TIMEOUT(!backendLists(two[0]) && !backendLists(two[1]), kSlowStepMs);
        QVERIFY(!list->undoPill());
        QVERIFY(!list->shownIds().contains(two[1]));

        // The export and certificate slots work on this draft, so it is left open with its lines
        // loaded. The card's export row only becomes live once the lines are there.
        openCard(PoMode::Purchase, m_ourDraft);
        QTRY_COMPARE_WITH_TIMEOUT(screen->header()->titleInput()->text(), QStringLiteral("E2E Job 1"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(poLinesProviderFor(PoMode::Purchase)).lines().empty(), kSlowStepMs);
    }

    // "Export to Excel" from the draft's card: the save dialog's file holds the
    // draft's title and its line.
    void theDraftIsExportedToExcel()
    {
        RecordList* list = view(PoMode::Purchase)->draftList();
        QWidget* row = openCardMenuRow(list, m_ourDraft, QStringLiteral("Export to Excel"));
        QVERIFY2(row, "the card offers no Excel export");
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // The order of the conditions counts: constLast() must not be called on an empty list. The
        // size is checked as well, because a file can exist before anything has been written to
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs.saved.isEmpty() && QFile::exists(m_dialogs.saved.constLast()) &&
                                     QFileInfo(m_dialogs.saved.constLast()).size() > 0,
                                 kSlowStepMs);
        const QString path = m_dialogs.saved.constLast();
        QVERIFY2(path.endsWith(QStringLiteral(".xlsx")), qPrintable(path));
        QTest::qWait(200); // the file is closed
        const QStringList texts = sheetTexts(path);
        // The title must fill a whole cell, since contains() on a string list compares entire
        // entries. The product below may be part of a longer description, so it is searched inside
        // each text.
        QVERIFY2(texts.contains(QStringLiteral("E2E Job 1")), qPrintable(texts.join(u'|')));
        const bool hasLine = std::any_of(texts.begin(), texts.end(), [](const QString& t) {
            return t.contains(QStringLiteral("W 8 X 18"), Qt::CaseInsensitive) ||
                   t.contains(QStringLiteral("W8X18"), Qt::CaseInsensitive);
        });
        QVERIFY2(hasLine, qPrintable(texts.join(u'|')));
    }

    // The tax-exempt icon opens the certificate dialog; a certificate for the
    // delivery state, for this order only, is uploaded and registered, and the
    // draft's sales tax becomes 0.
    void aResaleCertificateMakesTheTaxZero()
    {
        OrderScreenView* screen = view(PoMode::Purchase);
        // The tax has to be above 0 first. Otherwise the 0 at the end would also pass for an order
        // that never had any tax.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(orderChargesProviderFor(PoMode::Purchase)).state().salesTax > 0, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(screen->summary()->costDetails()->taxExemptIcon() &&
                                     screen->summary()->costDetails()->taxExemptIcon()->isVisible(),
                                 kSlowStepMs);
        QWidget* icon = screen->summary()->costDetails()->taxExemptIcon();
        QTest::mouseClick(icon, Qt::LeftButton, {}, icon->rect().center());
        AddResaleCertDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(dialog = visibleWidget<AddResaleCertDialog>(), kSlowStepMs);

        // The form knows the delivery state by its id, while the dialog works with codes, so the
        // id is translated through the reference states. Taking it from the order keeps the test
        // independent of the address the demo buyer has.
        const std::optional<qint64> stateId = form(PoMode::Purchase).state().shippingDetails.stateId;
        QVERIFY(stateId);
        QString code;
        for (const StateRef& st : container().read(refStatesProvider).state())
            if (st.id == *stateId)
                code = st.code;
        QVERIFY(!code.isEmpty());
        auto* states = qobject_cast<StateMultiSelectField*>(dialog->statesField());
        QVERIFY(states);
        QTest::mouseClick(states, Qt::LeftButton, {}, states->rect().center());
        QTRY_VERIFY(states->isMenuOpen());
        // No Return and no click follows: typing a full code and closing the menu must be enough
        // to select the state. It is typed in lower case, so "tx" has to give TX, and the
        // comparison allows no second state beside it.
        QTest::keyClicks(states->menu()->filterEdit(), code.toLower());
        states->closeMenu();
        QCOMPARE(dialog->values().states, QStringList{code});
        // Picking a file is an asynchronous task. It is started without being awaited and finishes
        // while the next wait runs the event loop, with the PDF written in initTestCase as the
        // answer.
        launchDetached(QStringLiteral("e2e.pickCertificate"), dialog->pickFile());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->values().file.has_value(), kSlowStepMs);
        dialog->setNeverExpires(true);
        dialog->setApplyOption(ResaleCertApplyOption::ThisOrderOnly);
        QTRY_VERIFY(dialog->submitButton()->isEnabled());
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton, {}, dialog->submitButton()->rect().center());
        QTRY_VERIFY2_WITH_TIMEOUT(dialog->isSuccess(), qPrintable(dialog->formMessage()), kSlowStepMs);
        QTest::mouseClick(dialog->gotItButton(), Qt::LeftButton, {}, dialog->gotItButton()->rect().center());
        // Only an exact 0 passes: Qt compares doubles by relative difference, which leaves no
        // margin next to zero, so a remainder of 0.0001 would fail.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(orderChargesProviderFor(PoMode::Purchase)).state().salesTax, 0.0, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
    }

    void quotingOpensFromItsRoute()
    {
        router().go(QStringLiteral("/quote"));
        QTRY_VERIFY_WITH_TIMEOUT(view(PoMode::Quote), kSlowStepMs);
        QVERIFY(view(PoMode::Quote)->header()->isVisible());
        // The purchase order typed before is in the list of the backend's drafts.
        QTRY_VERIFY_WITH_TIMEOUT(purchaseDraftTitled(QStringLiteral("E2E Job 1")), kSlowStepMs);
        shoot(QStringLiteral("quoting"));
    }

    // A seeded quote opened from its card is converted; on Purchasing its header
    // is confirmed with a delivery date, a payment method is chosen and PLACE
    // ORDER lands in order management on the new order.
    void aQuoteIsConvertedConfirmedAndPlaced()
    {
        OrderScreenView* quoting = view(PoMode::Quote);
        QVERIFY(quoting);
        QString quoteId;
        QString title;
        // One of the seeded quotes of the date groups: a job and its number.
        static const QRegularExpression seededJob(QStringLiteral("^[A-Za-z ]+ 41\\d\\d$"));
        // Takes the first quote that can still be converted. The loop has no break, so the
        // isEmpty() check is what keeps a later match from replacing the first.
        for (const PoDraftModel& d : container().read(poDraftsProvider).state().drafts)
            if (draftModeOf(d) == PoMode::Quote && !d.isConverted && !d.bomId && !d.pricingExpired &&
                seededJob.match(d.buyerInternalPo).hasMatch() && quoteId.isEmpty()) {
                quoteId = d.id;
                title = d.buyerInternalPo;
            }
        QVERIFY(!quoteId.isEmpty());
        openCard(PoMode::Quote, quoteId);
        QTRY_COMPARE_WITH_TIMEOUT(quoting->header()->titleInput()->text(), title, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(poActionEnabledProvider(PoMode::Quote)).state(), kSlowStepMs);
        // The summary column takes clicks again once the repricing's saves are done.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Quote)).state() &&
                                     !quoting->rightColumn()->testAttribute(Qt::WA_TransparentForMouseEvents),
                                 kSlowStepMs);
        // Another save can start just after the first wait has passed. The pause and the second
        // check keep the click from landing on a column that has stopped taking input again.
        QTest::qWait(300);
        QTRY_VERIFY(!quoting->rightColumn()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The summary has one primary button for both modes: on Quoting it converts, on Purchasing
        // it places the order. The cast is needed for isActionEnabled(), as a button can be
        // visible before its action is available.
        auto* convert = qobject_cast<OrderSummaryActionButton*>(quoting->summary()->primaryButton());
        QVERIFY(convert && convert->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(convert->isActionEnabled(), kSlowStepMs);
        QTest::mouseClick(convert, Qt::LeftButton, {}, convert->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/create-po"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(view(PoMode::Purchase), kSlowStepMs);
        // Looked up again after the route change; the quoting view from above belongs to the other
        // screen.
        OrderScreenView* purchasing = view(PoMode::Purchase);

        // The header confirmation: the offered first date, then SAVE.
        ConfirmPoHeaderDetailsDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(dialog = visibleWidget<ConfirmPoHeaderDetailsDialog>(), kSlowStepMs);
        // A QPointer turns null when its dialog is deleted, so the failure text below can tell a
        // dialog that has gone from one that stayed open with errors.
        const QPointer<ConfirmPoHeaderDetailsDialog> first(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->deliveryDates().empty(), kSlowStepMs);
        // The first option that is enabled and whose value parses as a date. Once `offered` is
        // set, the remaining options are passed over.
        std::optional<QDate> offered;
        for (const PoDeliveryDateOptionModel& option : dialog->deliveryDates())
            if (!option.disabled && !offered)
                if (const auto parsed = parseDeliveryDateOptionValue(option.value))
                    offered = parsed->date();
        QVERIFY(offered);
        QTRY_VERIFY(dialog->datePicker()->isPickable(*offered));
        dialog->datePicker()->pickFromMenu(*offered);
        // A seeded title is one a buyer could have typed: it is confirmed as it is.
        QVERIFY2(title.size() <= 20, qPrintable(title));
        QCOMPARE(dialog->titleInput()->text(), title);
        QVERIFY(!dialog->titleInput()->isOverLimit());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton, {}, dialog->saveButton()->rect().center());
        // Builds the message for a dialog that won't close: how many are visible, and which fields
        // the first one rejects. The count tells a refused save from a second dialog opened after
        // it.
        const auto dialogState = [&]() {
            int shown = 0;
            for (QWidget* w : QApplication::allWidgets())
                if (qobject_cast<ConfirmPoHeaderDetailsDialog*>(w) && w->isVisible())
                    ++shown;
            const QPointer<ConfirmPoHeaderDetailsDialog>& d = first;
            if (!d)
                return QStringLiteral("shown=%1, the first dialog is gone").arg(shown);
            const ConfirmHeaderErrors& e = d->errors();
            return QStringLiteral("shown=%1 job=%2 address=%3 zip=%4 state=%5 dateMissing=%6")
                .arg(shown)
                .arg(e.jobPo.value_or(QString()), e.address.value_or(QString()), e.zip.value_or(QString()),
                     e.state.value_or(QString()))
                .arg(e.deliveryDateMissing);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(!visibleWidget<ConfirmPoHeaderDetailsDialog>(), qPrintable(dialogState()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(form(PoMode::Purchase).state().deliveryDate, offered, kSlowStepMs);
        // Converting keeps the id: the draft now selected on Purchasing is the one opened as a
        // quote.
        QCOMPARE(selected(PoMode::Purchase), std::optional(quoteId));

        // ACH credit chosen in the summary by keyboard.
        MethodOfPaymentRow* payment = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((payment = purchasing->summary()->paymentRow()) && payment->inputs().enabled, kSlowStepMs);
        const QString ach = QStringLiteral("ach_credit");
        // Nothing is pressed when the order already has this method, and the check after the block
        // covers both cases.
        if (form(PoMode::Purchase).state().paymentMethod != std::optional(ach)) {
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            payment->setFocus(Qt::TabFocusReason);
            // Focus by Tab may open the menu by itself. The click comes only if it hasn't done so
            // within two seconds, since clicking an open menu could close it again.
            if (!QTest::qWaitFor([&] { return payment->isMenuOpen(); }, 2000))
                QTest::mouseClick(payment, Qt::LeftButton, {}, payment->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(payment->isMenuOpen(), kSlowStepMs);
            // Down is pressed until the wanted row is highlighted, at most once more than there
            // are options. With three options that is four presses, enough to reach the last one
            // even when nothing is highlighted at first. The limit keeps a missing option from
            // looping forever.
            for (std::size_t step = 0; step <= payment->inputs().options.size() && payment->highlighted() != std::optional(ach); ++step)
                QTest::keyClick(payment, Qt::Key_Down);
            QCOMPARE(payment->highlighted(), std::optional(ach));
            QTest::keyClick(payment, Qt::Key_Return);
        }
        QTRY_COMPARE_WITH_TIMEOUT(form(PoMode::Purchase).state().paymentMethod, std::optional(ach), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(placeOrderEnabledProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
        shoot(QStringLiteral("purchasing_converted"));

        // A repricing after the header's save may still dim the column: press once it takes input.
        for (int attempt = 0; attempt < 3 && router().location() != QStringLiteral("/order-management"); ++attempt) {
            QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state() &&
                                         !purchasing->rightColumn()->testAttribute(Qt::WA_TransparentForMouseEvents),
                                     kSlowStepMs);
            auto* place = qobject_cast<OrderSummaryActionButton*>(purchasing->summary()->primaryButton());
            QVERIFY(place && place->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(place->isActionEnabled(), kSlowStepMs);
            QTest::mouseClick(place, Qt::LeftButton, {}, place->rect().center());
        }
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/order-management"), kSlowStepMs);
        // A reference to the notifier, not to its state: each poll below reads the state of that
        // moment.
        const auto& detail = container().read(orderManagementSelectedOrderDetailProvider);
        QTRY_VERIFY_WITH_TIMEOUT(detail.state().detail.value && detail.state().detail.value->buyerInternalPo == title,
                                 kSlowStepMs);
        QCOMPARE(detail.state().detail.value->paymentMethod, std::optional(ach));
        // A placed order is no longer a draft, so the backend must have dropped the id from its
        // list.
        QVERIFY(!backendLists(quoteId));
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    // Null as long as there is no line number 1, which is why the waits test the pointer before
    // they use it. Call it again for each check instead of keeping the result across an edit.
    const CreatePoLine* lineOne() const
    {
        for (const CreatePoLine& line : container().read(poLinesProviderFor(PoMode::Purchase)).lines())
            if (line.lineNumber == 1)
                return &line;
        return nullptr;
    }
    AppRouter& router() const { return container().read(appRouterProvider); }

    // nullopt means that no listed draft is open, as right after Create New.
    std::optional<QString> selected(PoMode mode) const
    {
        return container().read(selectedDraftIdProviderFor(mode)).state();
    }
    // Goes past the app's own list to the service, so a card hidden on screen but not yet deleted
    // still counts as listed. Every call is a full fetch.
    bool backendLists(const QString& id) const
    {
        const std::vector<PoDraftModel> drafts =
            runTask(container().read(purchaseOrderServiceProvider).fetchAllDrafts(), kSlowStepMs);
        return std::any_of(drafts.begin(), drafts.end(), [&](const PoDraftModel& d) { return d.id == id; });
    }
    // A failed check in here marks the test as failed but returns only from this helper, so the
    // caller runs on to its next check.
    static void clickCard(RecordList* list, const QString& id, Qt::KeyboardModifiers mods = {})
    {
        QRect card = list->cardRect(id);
        QVERIFY2(card.isValid(), qPrintable(id));
        // Scrolling moves the card inside the viewport, so its rectangle is read again before the
        // click. The first one would point to where the card was.
        list->listView()->scrollTo(list->listView()->indexAt(card.center()));
        card = list->cardRect(id);
        // Clicks at mid-height, 24 pixels in from the left edge: a card starting at x = 10 is hit
        // at x = 34.
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, mods, QPoint(card.left() + 24, card.center().y()));
    }
    // Opens the draft from its card and waits until it is loaded.
    void openCard(PoMode mode, const QString& id)
    {
        RecordList* list = view(mode)->draftList();
        clickCard(list, id);
        // The selection is awaited before the loading flag. Right after the click the flag can
        // still be false from before, and checking it alone would pass too early.
        QTRY_COMPARE_WITH_TIMEOUT(selected(mode), std::optional(id), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(draftSelectingProviderFor(mode)).state(), kSlowStepMs);
    }
    static void pickSort(RecordList* list, int row)
    {
        auto* pill = list->findChild<SortPillDropdown*>(QStringLiteral("draftSortPill"));
        QVERIFY(pill);
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        QTRY_VERIFY(pill->menu());
        // The rows are areas within one menu widget, so the click goes to the menu itself at the
        // centre of the row's rectangle.
        QTest::mouseClick(pill->menu(), Qt::LeftButton, {}, pill->menu()->rowRect(row).center());
    }
    // The card's menu row `label`, live once the draft's lines are in.
    QWidget* openCardMenuRow(RecordList* list, const QString& id, const QString& label) const
    {
        const QRect card = list->cardRect(id);
        if (card.isEmpty())
            return nullptr;
        // The share icon is part of a list item and not a widget of its own. Its place is computed
        // from the card's rectangle and the current UI scale, and the click goes to the list's
        // viewport.
        const RecordCardHitAreas areas = recordCardHitAreas(QRectF(card), UiScale::of(list));
        QWidget* viewport = list->listView()->viewport();
        // Up to three tries, as the popover may fail to open or its rows may not be live in time.
        // A missing card or three failed tries give null, which the caller has to check.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, areas.share.center().toPoint());
            if (!QTest::qWaitFor([&] { return list->sharePopover()->isOpen(); }, kSlowStepMs))
                continue;
            if (QTest::qWaitFor([&] { return container().read(purchaseOrderControllerProvider(PoMode::Purchase)).shareOptionsEnabledFor(id); },
                                kSlowStepMs) &&
                list->sharePopover()->menu()) {
                // Built before the lines were in: open it again for live rows.
                list->sharePopover()->close();
                QTest::mouseClick(viewport, Qt::LeftButton, {}, areas.share.center().toPoint());
                if (!QTest::qWaitFor([&] { return list->sharePopover()->isOpen() && list->sharePopover()->menu(); }, kSlowStepMs))
                    continue;
                // Rows are found by their accessible name, so a changed label has to be changed in
                // the test too.
                for (QWidget* w : list->sharePopover()->menu()->findChildren<QWidget*>())
                    if (w->accessibleName() == label)
                        return w;
            }
            // Closed before the next try, so that its click starts from a closed popover.
            list->sharePopover()->close();
        }
        return nullptr;
    }
    PoHeaderFormNotifier& form(PoMode mode) const { return container().read(headerFormProviderFor(mode)); }
    // Like purchaseDraftTitled(), but a draft that still has its local id doesn't count. Returns
    // an empty string until the server id is there, which lets callers poll it.
    QString savedPurchaseDraftTitled(const QString& title) const
    {
        for (const PoDraftModel& d : container().read(poDraftsProvider).state().drafts)
            if (d.orderType == PoDraftOrderType::Po && d.buyerInternalPo == title && !d.id.startsWith(QStringLiteral("local-")))
                return d.id;
        return QString();
    }
    bool purchaseDraftTitled(const QString& title) const
    {
        for (const PoDraftModel& d : container().read(poDraftsProvider).state().drafts)
            if (d.orderType == PoDraftOrderType::Po && d.buyerInternalPo == title)
                return true;
        return false;
    }
    // findChildren() also returns screens that are hidden behind the current route, so mode and
    // visibility are both checked. Null means that no such screen is showing; fetch the view again
    // after a route change.
    OrderScreenView* view(PoMode mode) const
    {
        for (OrderScreen* s : m_window->findChildren<OrderScreen*>())
            if (s->view() && s->view()->mode() == mode && s->isVisible())
                return s->view();
        return nullptr;
    }
    void shoot(const QString& name) { saveWindowShots(m_window.get(), name); }

    std::unique_ptr<DevBackendProcess> m_backend;
    // Holds the certificate and the exported workbook, and is deleted from disk together with this
    // object.
    QTemporaryDir m_files;
    // Declared before the scope that refers to it. Members are destroyed in reverse order, so the
    // scope is gone before the dialogs it uses.
    FolderDialogs m_dialogs;
    std::unique_ptr<ScopedFileDialogBackend> m_dialogScope;
    // The server id of the "E2E Job 1" draft, empty until the draft list slot has seen it saved.
    QString m_ourDraft;
    // Declared after the backend, so even without cleanupTestCase the window would be destroyed
    // while the backend is still there.
    std::unique_ptr<QWidget> m_window;
    // Not owned. container() goes through it, so none of the helpers that read providers may be
    // called before initTestCase has set it or after the window is gone.
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestOrderScreensFlow)
#include "tst_order_screens_flow.moc"
