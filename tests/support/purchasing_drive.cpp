/*
 * Works the purchase order screen with simulated keys and checks each step against the provider
 * state behind it. The functions return an empty string on success, or a text naming the first
 * step that failed, and do nothing further after a failure. Filling a draft does the header first
 * and then adds one line through the line function; payment is chosen by a separate call. The
 * waits keep the event loop running, and each has the full timeout to itself, so a whole call can
 * take several times that long.
 */
#include "support/purchasing_drive.h"

#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/product_search/product_search_overlay.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/purchasing/title_input.h"

#include <QApplication>
#include <QtTest>

namespace ferrolyn::test {

QString fillPurchasingDraftByKeyboard(QWidget* window, ProviderContainer& container, OrderScreenView* purchasing,
                                      const QString& jobName, const QString& quantity, int timeoutMs)
{
    if (!purchasing)
        return QStringLiteral("no purchasing screen");
    PoHeaderFormNotifier& form = container.read(headerFormProviderFor(PoMode::Purchase));
    // Read anew on each poll; true when no save is flagged as running for the purchase form.
    const auto saved = [&] { return !container.read(editSavingProviderFor(PoMode::Purchase)).state(); };
    const auto waitFor = [&](const auto& done) { return QTest::qWaitFor(done, timeoutMs); };

    // The default location and its delivery dates are filled in.
    if (!waitFor([&] { return !form.state().shippingDetails.line1.isEmpty(); }))
        return QStringLiteral("no default delivery address (zip ") + form.state().shippingDetails.zip + QLatin1Char(')');
    // Dates not set yet and an empty set of dates both keep the wait going, as the date step needs
    // a day to choose.
    if (!waitFor([&] {
            return purchasing->header()->inputs().allowedDeliveryDates &&
                   !purchasing->header()->inputs().allowedDeliveryDates->isEmpty();
        }))
        return QStringLiteral("no delivery dates offered");

    // A widget has keyboard focus only in the active window, so the focus checks below depend on
    // this.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return QStringLiteral("the window is not active");
    KitLineEdit* title = purchasing->header()->titleInput()->editor();
    title->setFocus(Qt::MouseFocusReason);
    if (!waitFor([&] { return title->hasFocus(); }))
        return QStringLiteral("the Job/PO does not take the focus");
    QTest::keyClicks(title, jobName);
    DatePicker* date = purchasing->header()->datePicker();
    // Moves the focus off the title before the draft is checked for the typed text. No key is sent
    // to open the date menu: the wait below expects this focus alone to open it.
    date->setFocus(Qt::TabFocusReason);
    if (!waitFor([&] { return form.state().buyerInternalPo == jobName; }))
        return QStringLiteral("the Job/PO did not reach the draft");
    if (!waitFor([&] { return date->isMenuOpen(); }))
        return QStringLiteral("the date menu did not open");
    QTest::keyClick(date, Qt::Key_Right);
    // The day comes from the grid and is not computed here, so the step depends on no particular
    // calendar date.
    if (!date->focusedDay())
        return QStringLiteral("no offered delivery date in the grid");
    // Copied before Return is pressed, so the draft is compared with the day that was highlighted
    // at that moment.
    const QDate chosen = *date->focusedDay();
    QTest::keyClick(date, Qt::Key_Return);
    if (!waitFor([&] { return form.state().deliveryDate == std::optional(chosen); }))
        return QStringLiteral("the date did not reach the draft");
    // Two things must hold before a line is typed: no save is running, and the left column accepts
    // mouse events again.
    if (!waitFor(saved) || !waitFor([&] { return !purchasing->leftColumn()->testAttribute(Qt::WA_TransparentForMouseEvents); }))
        return QStringLiteral("the header's saves did not end");

    // One line typed into the table and priced.
    if (const QString added = addPurchasingLineByKeyboard(container, purchasing, 0, QStringLiteral("W8X18"), quantity, timeoutMs);
        !added.isEmpty())
        return added;
    return QString();
}

// Goes from the description to the search, the pick, the quantity and the price, with the focus
// handed on by the screen itself. The row counts from 0 and is an index into the lines, while the
// table reports its focused quantity by line number.
QString addPurchasingLineByKeyboard(ProviderContainer& container, OrderScreenView* purchasing, int row,
                                    const QString& searchText, const QString& quantity, int timeoutMs)
{
    const auto& lines = container.read(poLinesProviderFor(PoMode::Purchase));
    // Describes all lines for the failure text, with -1 in place of a missing quantity or price.
    const auto linesState = [&] {
        QStringList out;
        for (const CreatePoLine& l : lines.lines())
            out << QStringLiteral("line %1: qty %2 invalid %3 price %4")
                       .arg(l.lineNumber)
                       .arg(l.quantity.value_or(-1))
                       .arg(l.qtyInvalid)
                       .arg(l.extendedPrice.value_or(-1));
        return out.join(QLatin1Char(' '));
    };
    const auto saved = [&] { return !container.read(editSavingProviderFor(PoMode::Purchase)).state(); };
    const auto waitFor = [&](const auto& done) { return QTest::qWaitFor(done, timeoutMs); };
    // Looks the line up again on each call, because the list may change between polls and an older
    // pointer could dangle. Null while the row is past the end: row 1 needs at least two lines.
    const auto lineAt = [&]() -> const CreatePoLine* {
        return row < int(lines.lines().size()) ? &lines.lines()[std::size_t(row)] : nullptr;
    };
    LineItemsTable* table = purchasing->linesTable();
    // Focusing the description opens its search; it is focused once,
    // as a second focus would take the focus back from the open search.
    if (!waitFor([&] { return table->focusStop(row, PoRowStop::description); }))
        return QStringLiteral("line row %1's description takes no focus").arg(row);
    // Having the overlay is not enough. The focus must be inside its panel, since the keys below
    // go to whichever widget holds it.
    if (!waitFor([&] {
            return table->searchOverlay() && QApplication::focusWidget() &&
                   table->searchOverlay()->panel()->isAncestorOf(QApplication::focusWidget());
        }))
        return QStringLiteral("the product search did not open on line row %1").arg(row);
    QWidget* search = QApplication::focusWidget();
    QTest::keyClicks(search, searchText);
    // A fixed pause that keeps events running, so the search can react to the text before Down and
    // Return make the pick. No condition is polled here.
    QTest::qWait(300);
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    // The pick counts as done when the line has a product and the quantity focus is on that same
    // line, not on another one.
    if (!waitFor([&] { return lineAt() && lineAt()->product && table->focusedQuantityLine() == std::optional<int>(lineAt()->lineNumber); }))
        return QStringLiteral("the quantity did not take the focus after the pick of ") + searchText;
    // The wait above has just confirmed that the focus is on this line's quantity.
    QWidget* field = QApplication::focusWidget();
    QTest::keyClicks(field, quantity);
    QTest::keyClick(field, Qt::Key_Tab);
    // A missing price counts as 0, so the wait ends only with a price above zero.
    if (!waitFor([&] { return lineAt() && lineAt()->extendedPrice.value_or(0) > 0; }))
        return QStringLiteral("the line is not priced: ") + linesState();
    if (!waitFor(saved))
        return QStringLiteral("the line's saves did not end");
    return QString();
}

QString choosePaymentByKeyboard(ProviderContainer& container, OrderScreenView* purchasing, const QString& method,
                                int timeoutMs)
{
    PoHeaderFormNotifier& form = container.read(headerFormProviderFor(PoMode::Purchase));
    // Assigned inside the wait, so each poll fetches the row afresh and a summary that appears
    // late is still found. Once the wait succeeds it is not null.
    MethodOfPaymentRow* payment = nullptr;
    if (!QTest::qWaitFor([&] {
            return (payment = purchasing->summary() ? purchasing->summary()->paymentRow() : nullptr) &&
                   payment->inputs().enabled;
        }, timeoutMs))
        return QStringLiteral("the method of payment takes no choice");
    // With the method already in the draft, the menu is not opened.
    if (form.state().paymentMethod == std::optional<QString>(method))
        return QString();
    const std::size_t options = payment->inputs().options.size();
    payment->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([&] { return payment->isMenuOpen(); }, timeoutMs))
        return QStringLiteral("the payment menu did not open");
    // Presses Down until the wanted method is highlighted. The limit is one press more than there
    // are options, so 3 options allow 4 presses, and a method that is not offered cannot loop
    // forever.
    for (std::size_t step = 0; step <= options && payment->highlighted() != std::optional<QString>(method); ++step)
        QTest::keyClick(payment, Qt::Key_Down);
    // Checked before Return, so that a different method is not chosen when the wanted one was not
    // reached.
    if (payment->highlighted() != std::optional<QString>(method))
        return QStringLiteral("the payment menu offers no ") + method;
    QTest::keyClick(payment, Qt::Key_Return);
    // The highlight alone is not enough; success means the form state holds the method.
    if (!QTest::qWaitFor([&] { return form.state().paymentMethod == std::optional<QString>(method); }, timeoutMs))
        return QStringLiteral("the payment did not reach the draft");
    return QString();
}

} // namespace ferrolyn::test
