#include "support/purchasing_drive.h"

#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/product_search/product_search_overlay.h"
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
    const auto& lines = container.read(poLinesProviderFor(PoMode::Purchase));
    const auto linesState = [&] {
        QStringList out{QStringLiteral("zip=") + form.state().shippingDetails.zip};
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

    // The default location and its delivery dates are filled in.
    if (!waitFor([&] { return !form.state().shippingDetails.line1.isEmpty(); }))
        return QStringLiteral("no default delivery address");
    if (!waitFor([&] {
            return purchasing->header()->inputs().allowedDeliveryDates &&
                   !purchasing->header()->inputs().allowedDeliveryDates->isEmpty();
        }))
        return QStringLiteral("no delivery dates offered");

    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return QStringLiteral("the window is not active");
    KitLineEdit* title = purchasing->header()->titleInput()->editor();
    title->setFocus(Qt::MouseFocusReason);
    if (!waitFor([&] { return title->hasFocus(); }))
        return QStringLiteral("the Job/PO does not take the focus");
    QTest::keyClicks(title, jobName);
    DatePicker* date = purchasing->header()->datePicker();
    date->setFocus(Qt::TabFocusReason);
    if (!waitFor([&] { return form.state().buyerInternalPo == jobName; }))
        return QStringLiteral("the Job/PO did not reach the draft");
    if (!waitFor([&] { return date->isMenuOpen(); }))
        return QStringLiteral("the date menu did not open");
    QTest::keyClick(date, Qt::Key_Right);
    if (!date->focusedDay())
        return QStringLiteral("no offered delivery date in the grid");
    const QDate chosen = *date->focusedDay();
    QTest::keyClick(date, Qt::Key_Return);
    if (!waitFor([&] { return form.state().deliveryDate == std::optional(chosen); }))
        return QStringLiteral("the date did not reach the draft");
    if (!waitFor(saved) || !waitFor([&] { return !purchasing->leftColumn()->testAttribute(Qt::WA_TransparentForMouseEvents); }))
        return QStringLiteral("the header's saves did not end");

    // One line typed into the table and priced.
    LineItemsTable* table = purchasing->linesTable();
    // Focusing the first description opens its search; it is focused once,
    // as a second focus would take the focus back from the open search.
    if (!waitFor([&] { return table->focusStop(0, PoRowStop::description); }))
        return QStringLiteral("the first line's description takes no focus");
    if (!waitFor([&] {
            return table->searchOverlay() && QApplication::focusWidget() &&
                   table->searchOverlay()->panel()->isAncestorOf(QApplication::focusWidget());
        }))
        return QStringLiteral("the product search did not open on the first line");
    QWidget* search = QApplication::focusWidget();
    QTest::keyClicks(search, QStringLiteral("W8X18"));
    QTest::qWait(300);
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    if (!waitFor([&] { return table->focusedQuantityLine() == std::optional<int>(1); }))
        return QStringLiteral("the quantity did not take the focus after the pick");
    QWidget* field = QApplication::focusWidget();
    QTest::keyClicks(field, quantity);
    QTest::keyClick(field, Qt::Key_Tab);
    if (!waitFor([&] { return !lines.lines().empty() && lines.lines().front().extendedPrice.value_or(0) > 0; }))
        return QStringLiteral("the line is not priced: ") + linesState();
    if (!waitFor(saved))
        return QStringLiteral("the line's saves did not end");
    return QString();
}

} // namespace ferrolyn::test
