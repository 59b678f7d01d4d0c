/*
 * Tests the dialog that asks the user to confirm a purchase order's header before an action goes
 * on, and the validation behind its SAVE button. The dialog edits a staged copy: SAVE validates it
 * and writes it to the form, while Cancel drops it, and both clear the pending reason. DialogRig
 * supplies the providers and an app window, and HeldDates stands in for the delivery date service,
 * so a test decides when and in which order answers arrive. Coroutines are started detached, and
 * their effects are checked at once or polled.
 */
#include "features/purchase_order/controller/po_controller_rig.h"

#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/confirm_header_dialog.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/title_input.h"

#include <QLabel>
#include <QPushButton>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// A header that passes in both modes. The validation rows copy it and spoil one thing, so an error
// they expect has a single cause.
PoHeaderFormModel validHeader()
{
    PoHeaderFormModel h;
    h.buyerInternalPo = QStringLiteral("Job 7");
    h.shippingDetails.line1 = QStringLiteral("1 Main St");
    h.shippingDetails.city = QStringLiteral("Town");
    h.shippingDetails.zip = QStringLiteral("10001");
    // The id must match the state that DialogRig registers, which is also 5 for NY.
    h.shippingDetails.stateId = 5;
    h.shippingDetails.stateCode = QStringLiteral("NY");
    h.deliveryDate = QDate(2026, 6, 1);
    h.isEdit = true;
    return h;
}

PoDeliveryDateOptionModel option(const char* value)
{
    PoDeliveryDateOptionModel o;
    o.value = QString::fromLatin1(value);
    o.title = o.value;
    return o;
}

// Delivery-date answers released by the test, in any order.
struct HeldDates {
    struct Call {
        // The address is recorded with the request, next to the means of answering it.
        QString addressId;
        std::shared_ptr<Completer<std::vector<PoDeliveryDateOptionModel>>> reply;
    };
    QList<Call> calls;

    // The returned function keeps a pointer to this object, so HeldDates must stay in place and
    // outlive the requests made through it.
    ConfirmPoHeaderDetailsDialog::FetchDates fetch()
    {
        return [this](QString id, QString) -> QCoro::Task<std::vector<PoDeliveryDateOptionModel>> {
            // The reply is shared between the call list and the suspended coroutine, so it lives
            // until both have let go of it.
            auto reply = std::make_shared<Completer<std::vector<PoDeliveryDateOptionModel>>>();
            // Recording comes before the wait. A QCoro task runs eagerly up to its first
            // suspension, so a test can count calls right after starting a request, and the
            // captured this is not used after the coroutine resumes.
            calls.append({id, reply});
            co_return co_await *reply;
        };
    }
};

struct DialogRig : PoRig {
    explicit DialogRig(PoMode mode) : PoRig(mode)
    {
        // The state list is filled before a dialog exists, so the address's state id can be
        // resolved from the start.
        container->read(refStatesProvider).set({StateRef{5, QStringLiteral("NY"), QStringLiteral("New York")}});
        installPoControllerHooks(*container);
    }
    PoHeaderFormNotifier& form() { return container->read(headerFormProviderFor(mode)); }
    HeaderConfirmPendingNotifier& pending() { return container->read(headerConfirmPendingProviderFor(mode)); }
    // As a member of the derived struct, the window tree is destroyed before the base's container,
    // so dialogs still under the page go while the providers they use exist.
    AppWindowTree tree{1366, 768};
};

} // namespace

class TestConfirmHeaderDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validation_data()
    {
        QTest::addColumn<PoHeaderFormModel>("header");
        QTest::addColumn<int>("mode");
        QTest::addColumn<ConfirmHeaderErrors>("expected");
        PoHeaderFormModel h = validHeader();
        QTest::newRow("complete purchase order") << h << int(PoMode::Purchase) << ConfirmHeaderErrors{};

        PoHeaderFormModel noDate = h;
        // The same header without a date is used in both modes: a quote accepts it, a purchase
        // order reports just the missing date.
        noDate.deliveryDate.reset();
        QTest::newRow("a quote may go without a date") << noDate << int(PoMode::Quote) << ConfirmHeaderErrors{};
        QTest::newRow("a purchase order may not")
            << noDate << int(PoMode::Purchase) << ConfirmHeaderErrors{.deliveryDateMissing = true};

        PoHeaderFormModel blanks = h;
        // Three spaces count as blank, so a check for an empty string would not be enough.
        blanks.buyerInternalPo = QStringLiteral("   ");
        QTest::newRow("spaces only") << blanks << int(PoMode::Quote)
                                     << ConfirmHeaderErrors{.jobPo = QStringLiteral("Po Job Name is not valid")};
        PoHeaderFormModel longPo = h;
        // One character over the limit of 20, to test the boundary itself.
        longPo.buyerInternalPo = QString(21, QLatin1Char('x'));
        QTest::newRow("21 characters")
            << longPo << int(PoMode::Quote)
            << ConfirmHeaderErrors{.jobPo = QStringLiteral("Job/PO must be 20 characters or less")};

        // A default header lacks the job name, the address, the state and the date; the zip has
        // four digits, so it is wrong rather than missing. The expected errors are listed in field
        // order: job name, address, zip, state, date.
        PoHeaderFormModel everything;
        everything.shippingDetails.zip = QStringLiteral("1234");
        QTest::newRow("every error at once")
            << everything << int(PoMode::Purchase)
            << ConfirmHeaderErrors{QStringLiteral("Po Job Name is not valid"), QStringLiteral("Address is required"),
                                   QStringLiteral("ZIP code must be 5 digits"), QStringLiteral("State is required"),
                                   true};
        PoHeaderFormModel emptyZip = h;
        // An empty zip has its own message, distinct from the one for a wrong length or character.
        emptyZip.shippingDetails.zip.clear();
        QTest::newRow("empty zip") << emptyZip << int(PoMode::Quote)
                                   << ConfirmHeaderErrors{.zip = QStringLiteral("ZIP code is required")};
        PoHeaderFormModel spacedZip = h;
        // Unlike the job name, the zip is not trimmed first: the space makes six characters, so
        // the value is rejected.
        spacedZip.shippingDetails.zip = QStringLiteral(" 10001");
        QTest::newRow("zip with a leading space") << spacedZip << int(PoMode::Quote)
                                                  << ConfirmHeaderErrors{.zip = QStringLiteral("ZIP code must be 5 digits")};
    }

    void validation()
    {
        QFETCH(PoHeaderFormModel, header);
        QFETCH(int, mode);
        QFETCH(ConfirmHeaderErrors, expected);
        QCOMPARE(validateConfirmedHeader(header, PoMode(mode)), expected);
    }

    // Leaving address A for B: A's slow answer arriving last must not replace B's dates.
    void onlyTheLatestDatesAnswerCounts()
    {
        DialogRig rig(PoMode::Purchase);
        rig.form().update({.shippingDetails = validHeader().shippingDetails});
        HeldDates held;
        auto* dialog =
            new ConfirmPoHeaderDetailsDialog(*rig.container, PoMode::Purchase, HeaderConfirmReason::instantPricing,
                                             rig.tree.page, held.fetch());
        QPointer<ConfirmPoHeaderDetailsDialog> guard(dialog);
        launchDetached(QStringLiteral("test.a"), dialog->refreshDeliveryDatesForStaged());
        launchDetached(QStringLiteral("test.b"), dialog->refreshDeliveryDatesForStaged());
        // Both requests are open at once, with the older at index 0 and the newer at index 1.
        QCOMPARE(held.calls.size(), 2);
        // The newer request is answered first and its date is shown. The dates are compared
        // without waiting, so the dialog must take the answer up within complete().
        held.calls[1].reply->complete({option("6/10/2026")});
        QCOMPARE(dialog->deliveryDates(), std::vector{option("6/10/2026")});
        // The older answer now arrives last. It must be dropped: the list still holds 6/10, not
        // 6/3.
        held.calls[0].reply->complete({option("6/3/2026")});
        QCOMPARE(dialog->deliveryDates(), std::vector{option("6/10/2026")});
        // This dialog was never shown or closed, so the test deletes it, while the held replies
        // and the rig still exist.
        delete dialog;
    }

    void saveValidatesThenHandsTheCopyOver()
    {
        DialogRig rig(PoMode::Purchase);
        PoHeaderFormModel h = validHeader();
        // The job name and the date are the two missing parts; the address is valid, so the errors
        // checked below come from these two.
        h.buyerInternalPo.clear();
        h.deliveryDate.reset();
        rig.form().update({.buyerInternalPo = h.buyerInternalPo, .deliveryDate = std::nullopt,
                           .shippingDetails = h.shippingDetails});
        rig.pending().set(HeaderConfirmReason::instantPricing);
        QVERIFY(rig.tree.show());
        HeldDates held;
        auto* dialog = new ConfirmPoHeaderDetailsDialog(*rig.container, PoMode::Purchase,
                                                        HeaderConfirmReason::instantPricing, rig.tree.page,
                                                        held.fetch());
        // The pointer turns null if the dialog is deleted, which lets the test ask after the first
        // SAVE whether it is still there.
        QPointer<ConfirmPoHeaderDetailsDialog> guard(dialog);
        QSignalSpy closed(dialog, &ConfirmPoHeaderDetailsDialog::closed);
        dialog->show();
        QVERIFY(!dialog->cancelButton()); // no Cancel for this reason
        QCOMPARE(dialog->dateLabel()->text(), QStringLiteral("DELIVERY DATE"));

        // A failed SAVE must keep the dialog open, emit no closed signal and fill in the errors.
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(guard);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(dialog->errors().jobPo, std::optional(QStringLiteral("Po Job Name is not valid")));
        QVERIFY(dialog->errors().deliveryDateMissing);
        // isVisibleTo() asks whether the label would show along with the dialog, so the result
        // does not depend on the state of the windows above it.
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("confirmDateError"))->isVisibleTo(dialog));

        dialog->titleInput()->editor()->setFocus();
        QTest::keyClicks(dialog->titleInput()->editor(), QStringLiteral("Job 42"));
        // The form itself is untouched until SAVE.
        QCOMPARE(rig.form().state().buyerInternalPo, QString());
        // Counted from today so that the date lies in the future whenever the test runs.
        const QDate offered = QDate::currentDate().addDays(3);
        launchDetached(QStringLiteral("test.dates"), dialog->refreshDeliveryDatesForStaged());
        QCOMPARE(held.calls.size(), 1);
        // The option's value is the date as text without leading zeros, so 10 June 2026 would be
        // 6/10/2026. The picker has to parse it back, as the next check shows.
        held.calls[0].reply->complete({option(qPrintable(offered.toString(QStringLiteral("M/d/yyyy"))))});
        QVERIFY(dialog->datePicker()->isPickable(offered));
        dialog->datePicker()->pickFromMenu(offered);
        // Picking a date clears its error at once, without another SAVE.
        QVERIFY(!dialog->errors().deliveryDateMissing);

        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        // The dialog has already closed, but the form may be written later, so the name is polled.
        // The date is then compared without waiting, so it must arrive with the name.
        QTRY_COMPARE(rig.form().state().buyerInternalPo, QStringLiteral("Job 42"));
        QCOMPARE(rig.form().state().deliveryDate, std::optional(offered));
        // The pending reason is cleared as part of saving, so the same confirmation is not asked
        // for twice.
        QTRY_VERIFY(!rig.pending().state());
        rig.settle();
    }

    // The whole address card lies inside the dialog, within its padding, like SAVE.
    void theAddressCardFitsTheDialog()
    {
        DialogRig rig(PoMode::Purchase);
        rig.form().update({.shippingDetails = validHeader().shippingDetails});
        QVERIFY(rig.tree.show());
        HeldDates held;
        auto* dialog = new ConfirmPoHeaderDetailsDialog(*rig.container, PoMode::Purchase,
                                                        HeaderConfirmReason::quoteConversion, rig.tree.page, held.fetch());
        QPointer<ConfirmPoHeaderDetailsDialog> guard(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The card and SAVE may sit in different parents, so both are mapped to this widget before
        // their edges are compared.
        QWidget* surface = dialog->saveButton()->parentWidget();
        QWidget* card = dialog->addressInput();
        const QRect shown(card->mapTo(surface, QPoint(0, 0)), card->size());
        const QRect save(dialog->saveButton()->mapTo(surface, QPoint(0, 0)), dialog->saveButton()->size());
        // SAVE's right edge is the limit for the card. On failure the message gives the numbers
        // needed to see how far it sticks out.
        QVERIFY2(shown.left() >= 0 && shown.right() <= save.right(),
                 qPrintable(QStringLiteral("card %1..%2, SAVE ends at %3, surface %4 wide")
                                .arg(shown.left()).arg(shown.right()).arg(save.right()).arg(surface->width())));
        dialog->cancel();
    }

    void cancelOnlyClearsThePendingReason()
    {
        DialogRig rig(PoMode::Purchase);
        rig.form().update({.buyerInternalPo = QStringLiteral("Kept")});
        rig.pending().set(HeaderConfirmReason::quoteConversion);
        QVERIFY(rig.tree.show());
        bool finished = false;
        // The lambda captures nothing and gets the rig and the flag as reference parameters, which
        // are kept in the coroutine's frame. Both must outlive the coroutine, so the test waits
        // for the flag before it returns.
        auto task = [](DialogRig& r, bool& done) -> QCoro::Task<void> {
            co_await maybeShowConfirmPoHeaderDetails(r.container.get(), r.tree.page, PoMode::Purchase);
            done = true;
        };
        launchDetached(QStringLiteral("test.confirm"), task(rig, finished));
        ConfirmPoHeaderDetailsDialog* dialog = nullptr;
        // The function under test creates the dialog itself, so it is searched for in the window
        // until it appears. The inner parentheses hold an assignment, repeated on each try.
        QTRY_VERIFY((dialog = rig.tree.window.findChild<ConfirmPoHeaderDetailsDialog*>()));
        // For this reason there is a Cancel button, whereas instant pricing offers none.
        QVERIFY(dialog->cancelButton());
        // The typed text changes the staged title, so the form's unchanged "Kept" at the end shows
        // that Cancel discarded it.
        QTest::keyClicks(dialog->titleInput()->editor(), QStringLiteral(" typed"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(finished);
        QVERIFY(!rig.pending().state());
        QCOMPARE(rig.form().state().buyerInternalPo, QStringLiteral("Kept"));
    }

    void nothingPendingShowsNothing()
    {
        DialogRig rig(PoMode::Quote);
        bool finished = false;
        auto task = [](DialogRig& r, bool& done) -> QCoro::Task<void> {
            co_await maybeShowConfirmPoHeaderDetails(r.container.get(), r.tree.page, PoMode::Quote);
            done = true;
        };
        launchDetached(QStringLiteral("test.none"), task(rig, finished));
        // Checked without polling: with no pending reason the coroutine must run to its end
        // without suspending, so callers are not held up.
        QVERIFY(finished);
        QVERIFY(!rig.tree.window.findChild<ConfirmPoHeaderDetailsDialog*>());
    }
};

FERROLYN_TEST_MAIN(TestConfirmHeaderDialog)
#include "tst_confirm_header_dialog.moc"
