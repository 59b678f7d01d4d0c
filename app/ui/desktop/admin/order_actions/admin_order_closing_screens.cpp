// The closing and cancelling screens: cash-in-advance closing, terms closing
// with the bulk close, and cancellation.

#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_format.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/order_actions/admin_order_lines_dialog.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/responsive/ui_scale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>


namespace ferrolyn {

namespace admin_order_closing_detail {

// The new spinner is handed back through `spinner`, which must not be null. It belongs to the
// returned row, itself a child of `parent`, so a screen may keep the raw pointer as long as it
// lives. It starts hidden and shows once the screen marks a request as running.
QWidget* titleRow(const QString& title, CircularSpinner** spinner, QWidget* parent)
{
    const AppTokens& t = AppTokens::dark();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AdminPageTitle(title, row));
    layout->addStretch(1);
    *spinner = new CircularSpinner(18, 2, t.accent, row);
    (*spinner)->setObjectName(QStringLiteral("orderActionBusy"));
    (*spinner)->hide();
    layout->addWidget(*spinner);
    return row;
}

// A column never narrower than its bold 14 px label, so headers read in full
// at 1366 as well; a grid narrower than the columns need scrolls sideways.
void fitHeaderLabel(AdminGridColumnDef& def)
{
    TextStyle body;
    body.pixelSize = 14;
    QFont font = scaledFont(body, 1.0);
    font.setBold(true);
    // An empty label measures 0, so an action column needs just 4 px and keeps its own width: the
    // cancel list's last column stays at 440.
    const double needed = QFontMetrics(font).horizontalAdvance(def.label) + 4;
    def.minWidth = std::max(def.minWidth, needed);
    // A fixed width is raised like the minimum. Without one, the share given in the column list is
    // replaced: with minimum 110 and a label 121 px wide, `needed` is 125, the minimum becomes 125
    // and the share 125, whatever share was written there.
    if (def.width)
        def.width = std::max(*def.width, needed);
    else
        // Shares in proportion to the least width, so a grid that fits gives
        // every column at least that.
        def.flex = std::max(1, int(std::ceil(def.minWidth)));
}

// Changes the definitions in place, so it has to run before the grid is built from them; widths
// changed later would not reach the definitions already handed over.
template <typename R>
void fitHeaderLabels(std::vector<AdminGridColumn<R>>& columns)
{
    for (AdminGridColumn<R>& column : columns)
        fitHeaderLabel(column.def);
}

QVBoxLayout* screenLayout(QWidget* screen)
{
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    return layout;
}

// A row of action buttons, right-aligned, `gap` apart.
QWidget* actionRow(const std::vector<AdminRowActionButton*>& buttons, Qt::Alignment align)
{
    // Made without a parent because it goes into a table cell: setIndexWidget gives the table
    // ownership of it, and with it of the buttons.
    auto* host = new QWidget();
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    // The stretches do the aligning: centred rows get one on both sides, right-aligned rows just
    // this leading one, left-aligned rows just the trailing one. Another alignment value would act
    // like right.
    if (align != Qt::AlignLeft)
        layout->addStretch(1);
    for (auto* b : buttons)
        layout->addWidget(b);
    if (align == Qt::AlignCenter || align == Qt::AlignLeft)
        layout->addStretch(1);
    return host;
}

QWidget* centred(QWidget* child)
{
    auto* host = new QWidget();
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(child);
    layout->addStretch(1);
    return host;
}

// Each warning has to match what its screen sends. This one speaks of partial amounts because the
// cash-in-advance dialog passes typed amounts on, while the terms and cancel screens send whole
// lines.
const QString kAchWarning = QStringLiteral(
    "Closing settles the entered amount(s) against the selected line(s). A line closes only once it's paid in full "
    "\u2014 a partial amount is recorded without closing the line.\nThis cannot be undone.");
const QString kBnplWarning = QStringLiteral(
    "Closing settles the selected line(s) in full and returns their value to the buyer's available BNPL credit "
    "automatically.\nIf no lines remain, the order leaves this list.\nThis cannot be undone.");
// Shown for sellerClose alone; the other cancel-screen actions use kCancelWarning. The difference
// that matters to the reader is the order total, unchanged here and reduced there.
const QString kSellerCloseWarning = QStringLiteral(
    "Closing settles the selected line. The order total does not change.\nIf no lines remain, the order leaves this "
    "list.\nThis cannot be undone.");
const QString kCancelWarning = QStringLiteral(
    "Cancelling removes the selected line from this order and reduces the order total.\nIf no lines remain, the order "
    "leaves this list.\nThis cannot be undone.");

} // namespace admin_order_closing_detail

namespace aoa_closing = admin_order_closing_detail;

// ---- Shared --------------------------------------------------------------

AdminGridRowWidgets::AdminGridRowWidgets(AdminDataGrid* grid, int column, std::function<QWidget*(int row)> make)
    : QObject(grid), m_grid(grid), m_column(column), m_make(std::move(make))
{
    // Nothing is built here; the first widgets come with the next model reset or a direct
    // rebuild(). A change of screen state that resets no model, such as a busy flag, therefore
    // needs its own rebuild() call. Having the grid as parent is also what lets
    // releaseAdminGridRowWidgets find the helper.
    connect(grid->table()->model(), &QAbstractItemModel::modelReset, this, &AdminGridRowWidgets::rebuild);
}

// Asks `m_make` for a fresh widget for each model row and puts it in the cell, where the table
// takes ownership and drops the one before. No pointer to a row widget should be kept across a
// rebuild. State lives in the screen, and the widgets are drawn from it again.
void AdminGridRowWidgets::rebuild()
{
    if (!m_grid)
        return;
    QTableView* table = m_grid->table();
    QAbstractItemModel* model = table->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QWidget* w = m_make(r);
        // A name set by the factory is kept; otherwise the widget is named by column and row, so
        // column 9 of the first row gives "rowCell9_0".
        if (w)
            w->setObjectName(w->objectName().isEmpty() ? QStringLiteral("rowCell%1_%2").arg(m_column).arg(r) : w->objectName());
        // A null widget is passed on too, which leaves the cell without one; factories return null
        // for a row their page does not have.
        table->setIndexWidget(model->index(r, m_column), w);
    }
}

// Call it first in the destructor of a screen, while its members still exist. It cuts the
// connections from the model to the screen, then deletes the helpers at once rather than later, so
// a reset during the rest of the teardown finds no one to call. The helpers are direct children of
// the grid, so the search need not go deeper.
void releaseAdminGridRowWidgets(AdminDataGrid* grid, QObject* screen)
{
    QAbstractItemModel* model = grid->table()->model();
    QObject::disconnect(model, nullptr, screen, nullptr);
    for (auto* helper : grid->findChildren<AdminGridRowWidgets*>(Qt::FindDirectChildrenOnly))
        delete helper;
}

// Sets up the toolbar part only. The row boxes have to wait for addRowBoxes(), since the ids on
// screen come from a list holder the screen creates after this object. Until then `m_boxes` is
// null and `m_shownIds` empty, which setSelected(), clear() and showState() allow for.
AdminRowSelection::AdminRowSelection(QWidget* screen, AdminDataGrid* grid, const QString& namePrefix,
                                     std::function<void()> changed)
    : m_screen(screen), m_grid(grid), m_namePrefix(namePrefix), m_changed(std::move(changed))
{
    m_selectShown = new QCheckBox(QStringLiteral("Select shown"), grid);
    m_selectShown->setObjectName(namePrefix + QStringLiteral("SelectShown"));
    m_selectShown->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textPrimary.name()));
    grid->addAction(m_selectShown);
    m_bulkHost = new QWidget(grid);
    auto* bulkLayout = new QHBoxLayout(m_bulkHost);
    bulkLayout->setContentsMargins(0, 0, 0, 0);
    bulkLayout->setSpacing(12);
    grid->addAction(m_bulkHost);
}

void AdminRowSelection::addRowBoxes(std::function<QStringList()> shownIds)
{
    m_shownIds = std::move(shownIds);
    // The screen is the context: its release stops these with its row widgets.
    QPointer<QWidget> screen = m_screen;
    m_boxes = new AdminGridRowWidgets(m_grid, 0, [this, screen](int r) -> QWidget* {
        // The screen is tested before `m_shownIds` is touched, because this object is owned by the
        // screen and goes with it.
        const QStringList shown = screen ? m_shownIds() : QStringList();
        if (r >= int(shown.size()))
            return nullptr;
        // The box remembers the id, not the row number, so a click selects the right entry
        // whatever row that id has by then.
        const QString id = shown[r];
        auto* box = new QCheckBox();
        box->setObjectName(m_namePrefix + QStringLiteral("RowBox%1").arg(r));
        box->setChecked(m_selected.contains(id));
        QObject::connect(box, &QCheckBox::clicked, screen, [this, screen, id](bool on) {
            if (screen)
                setSelected(id, on);
        });
        return aoa_closing::centred(box);
    });
    // Reacts to `clicked`, which a user's click sends and setChecked() does not, so showState()
    // can set the tick without changing the selection. Ids on other pages stay as they were: with
    // A and B selected and C and D on screen, ticking gives A, B, C, D and unticking takes away
    // just C and D.
    QObject::connect(m_selectShown, &QCheckBox::clicked, m_screen, [this](bool on) {
        // The rows on screen only.
        for (const QString& id : m_shownIds()) {
            if (on && !m_selected.contains(id))
                m_selected << id;
            if (!on)
                m_selected.removeAll(id);
        }
        // The list is edited directly above instead of through setSelected(), so ten rows cost one
        // rebuild and one notice, not ten of each. The notice comes last and sees the finished
        // selection.
        m_boxes->rebuild();
        m_changed();
    });
    // At a new page the boxes rebuild themselves; this brings the rest up to date, such as "Select
    // shown", whose tick depends on the rows now on screen.
    QObject::connect(m_grid->table()->model(), &QAbstractItemModel::modelReset, m_screen, [this] { m_changed(); });
}

// Selecting an id twice leaves one entry, and the ids keep the order in which they were ticked.
// The boxes are rebuilt because the call may come from outside a box, which would then still show
// the old state.
void AdminRowSelection::setSelected(const QString& id, bool on)
{
    if (on && !m_selected.contains(id))
        m_selected << id;
    if (!on)
        m_selected.removeAll(id);
    if (m_boxes)
        m_boxes->rebuild();
    m_changed();
}

// Changes the list alone: no boxes are rebuilt and `changed` does not run. The caller has to
// refresh the toolbar and show the new rows afterwards, as the terms screen does when a load ends.
void AdminRowSelection::keepOnly(const QSet<QString>& ids)
{
    QStringList kept;
    for (const QString& id : m_selected)
        if (ids.contains(id))
            kept << id;
    m_selected = kept;
}

// Redraws the boxes but does not run `changed`, so the caller must refresh its toolbar, or start a
// load that does.
void AdminRowSelection::clear()
{
    m_selected.clear();
    if (m_boxes)
        m_boxes->rebuild();
}

void AdminRowSelection::showState()
{
    const QStringList shown = m_shownIds ? m_shownIds() : QStringList();
    // Starting from "not empty" keeps an empty page from counting as fully selected; the box is
    // then unticked and disabled. With A and B on screen and just A selected, it is unticked but
    // can be used.
    bool allShown = !shown.isEmpty();
    for (const QString& id : shown)
        allShown = allShown && m_selected.contains(id);
    m_selectShown->setChecked(allShown);
    m_selectShown->setEnabled(!shown.isEmpty());
}

// An unknown result gets its own title, since neither `done` nor `refused` would be true of it.
// The switch has no default, so a compiler can point out a newly added kind; until it is handled,
// such a kind falls through to "Result Unknown".
QString orderActionOutcomeTitle(const OrderActionOutcome& outcome, const QString& done, const QString& refused)
{
    switch (outcome.kind) {
    case OrderActionOutcomeKind::Done:
        return done;
    case OrderActionOutcomeKind::Refused:
        return refused;
    case OrderActionOutcomeKind::Unknown:
        break;
    }
    return QStringLiteral("Result Unknown");
}

// The texts and the outcome are taken by value because a coroutine can outlive the caller's
// temporaries. Only Done is passed on as a success; refused and unknown differ in title and
// message.
QCoro::Task<void> showOrderActionOutcome(QWidget* context, OrderActionOutcome outcome, QString done, QString refused)
{
    AdminActionResult result{outcome.kind == OrderActionOutcomeKind::Done,
                             orderActionOutcomeTitle(outcome, done, refused), outcome.message};
    co_await showAdminMessage(context, std::move(result));
}

// ---- Cash in advance -----------------------------------------------------

CloseOrderScreen::CloseOrderScreen(const AchCloseOrderService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("achCloseOrderScreen"));
    auto* layout = aoa_closing::screenLayout(this);
    layout->addWidget(aoa_closing::titleRow(QStringLiteral("Close Order"), &m_spinner, this));
    using R = AchCloseOrderRow;
    // Builds a cell function for one amount field from a pointer to member, so the money columns
    // share the same formatting.
    const auto money = [](QString R::*field) {
        return [field](const R& r) { return AdminGridCell{formatAdminMoney(r.*field)}; };
    };
    std::vector<AdminGridColumn<R>> columns{
        {{QStringLiteral("PO Number"), 2, std::nullopt, 110}, [](const R& r) { return AdminGridCell{r.buyerPoNumber}; }, {}},
        {{QStringLiteral("Internal PO"), 2, std::nullopt, 120},
         [](const R& r) { return AdminGridCell{r.buyerInternalPo}; }, {}},
        {{QStringLiteral("Payment Method"), 2, std::nullopt, 130}, [](const R& r) { return AdminGridCell{r.paymentMethod}; }, {}},
        {{QStringLiteral("Sales Tax"), 1, std::nullopt, 90}, money(&R::salesTax), {}},
        {{QStringLiteral("Buyer PO Price"), 1, std::nullopt, 110}, money(&R::buyerPoPrice), {}},
        {{QStringLiteral("Deposit Amount"), 1, std::nullopt, 110}, money(&R::depositAmount), {}},
        {{QStringLiteral("Buyer Credit"), 1, std::nullopt, 100}, money(&R::buyerCredit), {}},
        {{QStringLiteral("Total Buyer Paid"), 1, std::nullopt, 120}, money(&R::totalBuyerPaid), {}},
        {{QStringLiteral("Amt To Be Paid"), 1, std::nullopt, 110}, money(&R::totalDueAmount), {}},
        {{QString(), 1, 120.0, 120}, [](const R&) { return AdminGridCell{}; }, {}},
    };
    // The order matters from here on: the labels are fitted first, the grid is then built from the
    // definitions, and `columns` is moved into the list holder last, after which it must not be
    // read.
    aoa_closing::fitHeaderLabels(columns);
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load ACH orders to close.");
    m_grid = new AdminDataGrid(AdminLocalGrid<R>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<R>>(m_grid, std::move(columns), achCloseOrderSearchTexts);
    QPointer<CloseOrderScreen> self(this);
    // Column 9 is the unnamed last of the ten columns above. Adding or removing a column means
    // changing this index as well, or the buttons land over data.
    m_actions = new AdminGridRowWidgets(m_grid, 9, [self](int r) -> QWidget* {
        if (!self || r >= int(self->m_local->page().items.size()))
            return nullptr;
        // The row is copied because the button's handler uses it later, when a reload may have
        // replaced the page.
        const R row = self->m_local->page().items[std::size_t(r)];
        // While its lines dialog is open, the row shows a spinner in place of the button. The
        // second test matters when nothing is being closed: `m_closingPo` is then empty and would
        // match an order without a PO number.
        if (row.buyerPoNumber == self->m_closingPo && !self->m_closingPo.isEmpty())
            return aoa_closing::centred(new CircularSpinner(16, 2, AppTokens::dark().accent));
        // While a request runs the button gets an empty handler. That choice is made when the
        // button is built, which is why setBusy() has to rebuild the column.
        auto* button = new AdminRowActionButton(
            QStringLiteral("Close order"), self->m_busy ? std::function<void()>() : std::function<void()>([self, row] {
                if (self)
                    self->openLinesDialog(row);
            }));
        return aoa_closing::actionRow({button}, Qt::AlignCenter);
    });
    // Comes last because loading uses the grid and the list holder, and the row widgets must
    // already follow the model when the rows arrive.
    reload();
}

CloseOrderScreen::~CloseOrderScreen()
{
    // The rows go with the list holder; nothing may rebuild from them now.
    releaseAdminGridRowWidgets(m_grid, this);
}

// The flag is set before the rebuild, since the button factory reads it.
void CloseOrderScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    m_actions->rebuild();
}

void CloseOrderScreen::reload()
{
    m_grid->showLoading();
    // The fetch captures the service and not the screen, so a load may finish after the screen has
    // closed; its result is then dropped. The service itself must outlive the request.
    const AchCloseOrderService* service = &m_service;
    loadOrderActionRows<AchCloseOrderRow>(this, &CloseOrderScreen::m_generation, m_local.get(),
                                          [service] { return service->listOrders(); });
}

// Two marks guard this flow: `m_closingPo` covers the time the dialog is open, and `m_busy` the
// request that follows. Dismissing the dialog, or choosing no line, ends the flow with nothing
// sent.
void CloseOrderScreen::openLinesDialog(const AchCloseOrderRow& row)
{
    if (m_busy)
        return;
    m_closingPo = row.buyerPoNumber;
    m_actions->rebuild();
    QPointer<CloseOrderScreen> self(this);
    const AchCloseOrderService* service = &m_service;
    launch(QStringLiteral("[ADMIN] ach close"), [self, service, row]() -> QCoro::Task<void> {
        // The answer refers to lines by position, so this list must hold the lines of `row` in the
        // same order and without gaps. Skipping one here would make `c.index` point at the wrong
        // line below. The four amounts follow the order of the column titles in the spec.
        std::vector<AdminOrderLinesDialogLine> lines;
        for (const auto& l : row.lines)
            lines.push_back({l.id, l.poLine, l.description, {l.buyerPaid, l.price, l.depositAmount, l.dueAmount}, l.dueAmount});
        AdminOrderLinesDialogSpec spec{QStringLiteral("Close Order"),
                                       row.buyerPoNumber,
                                       QStringLiteral("Press yes to close the order"),
                                       QStringLiteral("Select line to enter the Amount you are Paying"),
                                       aoa_closing::kAchWarning,
                                       860,
                                       {QStringLiteral("Buyer Paid"), QStringLiteral("Price"),
                                        QStringLiteral("Deposit Amount"), QStringLiteral("Amt To Be Paid")},
                                       {90, 90, 90, 90},
                                       true};
        auto choice = co_await showAdminOrderLinesDialog(self, std::move(spec), std::move(lines));
        // After each wait the screen may be gone, so this test comes before any use of it. The
        // mark is cleared before looking at the answer, so a dismissed dialog gives the row its
        // button back too.
        if (!self)
            co_return;
        self->m_closingPo.clear();
        self->m_actions->rebuild();
        if (!choice || choice->empty())
            co_return;
        std::vector<AchCloseOrderLineInput> inputs;
        for (const auto& c : *choice) {
            const auto& l = row.lines[std::size_t(c.index)];
            // Carries both the amount typed in the dialog and the amount due from the row as it
            // was when the dialog opened, which allows a payment below the due amount to be told
            // from a full one.
            inputs.push_back({l.id, l.poLine, c.amount, l.dueAmount});
        }
        self->setBusy(true);
        const QString po = row.buyerPoNumber;
        auto action = [service, inputs, po]() { return service->closeOrder(inputs, po); };
        const OrderActionOutcome outcome = co_await runOrderAction(action);
        if (!self)
            co_return;
        // Busy ends before the reload, so the rows that arrive get working buttons.
        self->setBusy(false);
        // A refusal leaves the rows on screen as they are. Done changes the list and Unknown may
        // have, so both load it again.
        if (outcome.kind != OrderActionOutcomeKind::Refused)
            self->reload();
        // Sent before the message dialog, so a listener does not wait for the user to close it;
        // the reload started above goes on meanwhile as well.
        emit self->outcomeShown(outcome);
        co_await showOrderActionOutcome(self, outcome, QStringLiteral("Close Order"), QStringLiteral("Could Not Close Order"));
    });
}

// ---- Terms (BNPL) --------------------------------------------------------

CloseOrderAndReplenishScreen::CloseOrderAndReplenishScreen(const BnplCloseOrderService& service, bool bulk,
                                                           QWidget* parent)
    : QWidget(parent), m_service(service), m_bulk(bulk)
{
    setObjectName(QStringLiteral("bnplCloseOrderScreen"));
    auto* layout = aoa_closing::screenLayout(this);
    layout->addWidget(aoa_closing::titleRow(QStringLiteral("Close Order and Replenish"), &m_spinner, this));
    using R = BnplCloseOrderRow;
    const auto money = [](QString R::*field) {
        return [field](const R& r) { return AdminGridCell{formatAdminMoney(r.*field)}; };
    };
    std::vector<AdminGridColumn<R>> columns;
    // The check-box column exists with bulk closing only and moves the others one to the right.
    // AdminRowSelection puts its boxes in column 0, so this must stay the first column.
    if (m_bulk)
        columns.push_back({{QString(), 0, 44.0, 44}, [](const R&) { return AdminGridCell{}; }, {}});
    columns.push_back({{QStringLiteral("PO Number"), 2, std::nullopt, 120}, [](const R& r) { return AdminGridCell{r.poNumber}; }, {}});
    columns.push_back({{QStringLiteral("Internal PO Number"), 2, std::nullopt, 140},
                       [](const R& r) { return AdminGridCell{r.internalPoNumber}; }, {}});
    columns.push_back({{QStringLiteral("Main Company"), 3, std::nullopt, 180}, [](const R& r) { return AdminGridCell{r.mainCompany}; }, {}});
    columns.push_back({{QStringLiteral("Price"), 1, std::nullopt, 100}, money(&R::poPrice), {}});
    columns.push_back({{QStringLiteral("Sales Tax"), 1, std::nullopt, 100}, money(&R::salesTax), {}});
    columns.push_back({{QStringLiteral("Total Price"), 1, std::nullopt, 110}, money(&R::totalPoPrice), {}});
    columns.push_back({{QString(), 1, 150.0, 150}, [](const R&) { return AdminGridCell{}; }, {}});
    // Counted instead of fixed because of the optional first column: the buttons go in column 7
    // with bulk closing and in column 6 without it.
    const int actionColumn = int(columns.size()) - 1;
    aoa_closing::fitHeaderLabels(columns);
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load BNPL orders to close.");
    m_grid = new AdminDataGrid(AdminLocalGrid<R>::definitionsOf(columns), options, this);
    if (m_bulk)
        m_selection = std::make_unique<AdminRowSelection>(this, m_grid, QStringLiteral("bnpl"), [this] { refreshToolbar(); });
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<R>>(m_grid, std::move(columns), bnplCloseOrderSearchTexts);
    QPointer<CloseOrderAndReplenishScreen> self(this);
    m_actions = new AdminGridRowWidgets(m_grid, actionColumn, [self](int r) -> QWidget* {
        if (!self || r >= int(self->m_local->page().items.size()))
            return nullptr;
        const R row = self->m_local->page().items[std::size_t(r)];
        auto* button = new AdminRowActionButton(
            QStringLiteral("Buyer Close order"), self->m_busy ? std::function<void()>() : std::function<void()>([self, row] {
                if (self)
                    self->openLinesDialog(row);
            }));
        return aoa_closing::actionRow({button}, Qt::AlignCenter);
    });
    // Has to follow the creation of `m_local`, whose current page supplies the ids. The PO number
    // is the id here, in the same form that reload() checks and closeBatch() receives.
    if (m_selection)
        m_selection->addRowBoxes([self] {
            QStringList pos;
            for (const auto& row : self->m_local->page().items)
                pos << row.poNumber;
            return pos;
        });
    refreshToolbar();
    reload();
}

CloseOrderAndReplenishScreen::~CloseOrderAndReplenishScreen()
{
    // The rows go with the list holder; nothing may rebuild from them now.
    releaseAdminGridRowWidgets(m_grid, this);
}

// Null without bulk closing, and also while nothing is selected, because refreshToolbar() then
// leaves the host empty. Do not keep the pointer: the next refresh replaces the button.
QWidget* CloseOrderAndReplenishScreen::bulkButton() const
{
    return m_selection ? m_selection->bulkHost()->findChild<AdminDialogButton*>() : nullptr;
}

const QStringList& CloseOrderAndReplenishScreen::selected() const
{
    // Returned by reference, so the empty list has to be one that stays alive after the call.
    static const QStringList none;
    return m_selection ? m_selection->selected() : none;
}

void CloseOrderAndReplenishScreen::setSelected(const QString& po, bool on)
{
    if (m_selection)
        m_selection->setSelected(po, on);
}

// Brings the toolbar in line with the selection and `m_busy`. The button is replaced and not
// updated, since its handler is fixed when it is built.
void CloseOrderAndReplenishScreen::refreshToolbar()
{
    if (!m_selection)
        return;
    m_selection->showState();
    // Deleted at once, so bulkButton(), which looks the button up in the host, cannot find the old
    // one next to its replacement. Deleting null is fine when there was none.
    delete bulkButton();
    if (!m_selection->selected().isEmpty()) {
        QPointer<CloseOrderAndReplenishScreen> self(this);
        auto* button = new AdminDialogButton(QStringLiteral("Close Selected Orders"), true,
                                             m_busy ? std::function<void()>() : std::function<void()>([self] {
                                                 if (self)
                                                     self->closeSelected();
                                             }),
                                             m_selection->bulkHost());
        button->setObjectName(QStringLiteral("bnplCloseSelected"));
        m_selection->bulkHost()->layout()->addWidget(button);
    }
}

void CloseOrderAndReplenishScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    m_actions->rebuild();
    // The bulk button depends on `m_busy` just as the row buttons do, but it sits outside the
    // grid's cells, so rebuilding the column does not reach it.
    refreshToolbar();
}

void CloseOrderAndReplenishScreen::reload()
{
    m_grid->showLoading();
    const BnplCloseOrderService* service = &m_service;
    QPointer<CloseOrderAndReplenishScreen> self(this);
    // The second function runs before the new rows are shown and drops selected orders that are no
    // longer listed: with A and B selected and a list of B and C, B remains. It may use `self`
    // untested because the loader checks the screen first. After a failed load it gets an empty
    // list, so the selection ends up empty.
    loadOrderActionRows<BnplCloseOrderRow>(
        this, &CloseOrderAndReplenishScreen::m_generation, m_local.get(), [service] { return service->listOrders(); },
        [self](const std::vector<BnplCloseOrderRow>& rows) {
            if (self->m_selection) {
                QSet<QString> loaded;
                for (const auto& r : rows)
                    loaded.insert(r.poNumber);
                self->m_selection->keepOnly(loaded);
            }
            self->refreshToolbar();
        });
}

// Unlike the cash-in-advance flow, this one marks no row while the dialog is open and takes no
// amounts: the chosen lines are sent whole.
void CloseOrderAndReplenishScreen::openLinesDialog(const BnplCloseOrderRow& row)
{
    if (m_busy)
        return;
    QPointer<CloseOrderAndReplenishScreen> self(this);
    const BnplCloseOrderService* service = &m_service;
    launch(QStringLiteral("[ADMIN] bnpl close"), [self, service, row]() -> QCoro::Task<void> {
        std::vector<AdminOrderLinesDialogLine> lines;
        // Keep these in the order of `row.lines`, as the answer picks lines by position. The empty
        // braces go with the spec's empty column lists: no amounts are shown.
        for (const auto& l : row.lines)
            lines.push_back({l.id, l.poLine, l.description, {}, {}});
        AdminOrderLinesDialogSpec spec{QStringLiteral("Close Order"),
                                       row.poNumber,
                                       QStringLiteral("Press yes to close the order"),
                                       QStringLiteral("Select the line and press yes to close"),
                                       aoa_closing::kBnplWarning,
                                       620,
                                       {},
                                       {},
                                       false};
        auto choice = co_await showAdminOrderLinesDialog(self, std::move(spec), std::move(lines));
        // One test is enough here, as nothing was marked before the dialog that would have to be
        // undone.
        if (!self || !choice || choice->empty())
            co_return;
        std::vector<BnplCloseOrderLine> chosen;
        for (const auto& c : *choice)
            chosen.push_back(row.lines[std::size_t(c.index)]);
        self->setBusy(true);
        const QString po = row.poNumber;
        auto action = [service, chosen, po]() { return service->closeOrder(chosen, po); };
        const OrderActionOutcome outcome = co_await runOrderAction(action);
        if (!self)
            co_return;
        self->setBusy(false);
        if (outcome.kind != OrderActionOutcomeKind::Refused)
            self->reload();
        emit self->outcomeShown(outcome);
        co_await showOrderActionOutcome(self, outcome, QStringLiteral("Close Order"), QStringLiteral("Could Not Close Order"));
    });
}

void CloseOrderAndReplenishScreen::closeSelected()
{
    // Tested again although the button appears just for a selection and loses its handler while
    // busy, since the method is public and can be called without it.
    if (m_busy || selected().isEmpty())
        return;
    QPointer<CloseOrderAndReplenishScreen> self(this);
    const BnplCloseOrderService* service = &m_service;
    // A copy, so the orders named in the question are the ones sent, even if the selection changes
    // while the dialog is open.
    const QStringList pos = selected();
    launch(QStringLiteral("[ADMIN] bnpl batch close"), [self, service, pos]() -> QCoro::Task<void> {
        const int n = int(pos.size());
        // The confirmation names every order it closes.
        const QString question = QStringLiteral("Are you sure you want to close the %1 selected order%2?\n%3")
                                     .arg(n)
                                     .arg(n == 1 ? QString() : QStringLiteral("s"))
                                     .arg(pos.join(QStringLiteral(", ")));
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> answer = co_await showAdminDialog<bool>(self, std::move(answers), question);
        // A dialog closed without an answer gives no value, which counts as No here.
        if (!self || answer != std::optional<bool>(true))
            co_return;
        self->setBusy(true);
        BnplBatchCloseResult result;
        // Turns false for a server refusal only. An unknown end keeps it true, because orders may
        // have been closed and the list has to be loaded again.
        bool reached = true;
        try {
            result = co_await service->closeBatch(pos);
        } catch (...) {
            // Held in a local so the exception stays alive while `refusal`, a plain pointer to it,
            // is read.
            const std::exception_ptr failure = std::current_exception();
            if (const ServerApiException* refusal = adminServerRefusalOf(failure)) {
                // Refused: nothing was closed, the list stays.
                result.message = refusal->message();
                reached = false;
            } else {
                // Unknown: some orders may have closed; the list is loaded again.
                result.message = QStringLiteral("Could not close the selected orders. ") +
                                 unknownOrderActionOutcome(failure).message;
            }
        }
        if (!self)
            co_return;
        self->setBusy(false);
        // The selection is emptied after a refusal as well, so a second try starts with ticking
        // the orders again.
        if (self->m_selection)
            self->m_selection->clear();
        // clear() does not touch the toolbar. A reload refreshes it when the rows arrive; without
        // one it has to be done here, or the bulk button would stay with nothing selected.
        if (reached)
            self->reload();
        else
            self->refreshToolbar();
        emit self->batchShown(result);
        QStringList lines = bnplBatchSummaryLines(result);
        std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
        co_await showAdminDialog<bool>(self, std::move(ok), lines.join(QLatin1Char('\n')),
                                       QStringLiteral("Close Selected Orders"));
    });
}

// ---- Cancellation --------------------------------------------------------

CancelOrderScreen::CancelOrderScreen(const CancelOrderService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("cancelOrderScreen"));
    auto* layout = aoa_closing::screenLayout(this);
    layout->addWidget(aoa_closing::titleRow(QStringLiteral("Cancel / Close Order"), &m_spinner, this));
    std::vector<AdminGridColumnDef> columns{
        {QStringLiteral("Freight Term"), 2, std::nullopt, 100},
        {QStringLiteral("Internal PO Number"), 3, std::nullopt, 140},
        {QStringLiteral("PO Number"), 2, std::nullopt, 110},
        {QStringLiteral("Price"), 2, std::nullopt, 100},
        {QStringLiteral("Sales Tax"), 2, std::nullopt, 100},
        {QStringLiteral("Funding Date"), 2, std::nullopt, 110},
        {QString(), 1, 440.0, 0},
    };
    // This grid is given plain definitions, without cell functions, so they are fitted one by one.
    // The cells come from showRows(), whose case numbers must follow the order of this list.
    for (AdminGridColumnDef& def : columns)
        aoa_closing::fitHeaderLabel(def);
    AdminGridOptions options;
    // A query change here ends in a service request, so a shorter wait means more requests while
    // someone is typing.
    options.searchDebounceMs = 1000;
    options.errorText = QStringLiteral("Could not load orders.");
    m_grid = new AdminDataGrid(columns, options, this);
    layout->addWidget(m_grid, 1);
    m_grid->setQuery(m_query);
    connect(m_grid, &AdminDataGrid::queryChanged, this, [this](const AdminGridQuery& q) {
        // Stored before reload(), which takes its copy of the query from `m_query`.
        m_query = q;
        m_grid->setQuery(q);
        reload();
    });
    QPointer<CancelOrderScreen> self(this);
    m_actions = new AdminGridRowWidgets(m_grid, 6, [self](int r) -> QWidget* {
        if (!self || r >= int(self->m_page.items.size()))
            return nullptr;
        const CancelOrderRow row = self->m_page.items[std::size_t(r)];
        // Blocks the buttons of this order alone; the other rows stay usable while it runs.
        const bool running = self->m_inFlight.contains(row.id);
        std::vector<AdminRowActionButton*> buttons;
        for (const CancelOrderAction action : row.availableActions()) {
            auto* b = new AdminRowActionButton(cancelOrderActionLabel(action),
                                               running ? std::function<void()>() : std::function<void()>([self, row, action] {
                                                   if (self)
                                                       self->startAction(row, action);
                                               }));
            // The name holds the row and the number of the action, so for row 0 and an action with
            // value 1 it is "cancelAction_0_1". Reordering the enum changes these names.
            b->setObjectName(QStringLiteral("cancelAction_%1_%2").arg(r).arg(int(action)));
            buttons.push_back(b);
        }
        return aoa_closing::actionRow(buttons, Qt::AlignRight);
    });
    reload();
}

CancelOrderScreen::~CancelOrderScreen()
{
    // The cell function given to the grid points into `m_page`, which is destroyed before the
    // grid, a child widget. So the row widgets are released first, and then the rows are cleared
    // while the page still exists.
    releaseAdminGridRowWidgets(m_grid, this);
    m_grid->clearRows();
}

void CancelOrderScreen::showRows()
{
    // The grid keeps this pointer and reads cells through it later, so `m_page` must not be
    // changed without showing or clearing the rows along with it. Set `m_page` before calling
    // this, because the row buttons are built from it too.
    const auto* page = &m_page;
    m_grid->showPage(int(m_page.items.size()), m_page.total, m_page.totalPages, m_page.page, [page](int r, int c) {
        const CancelOrderRow& row = page->items[std::size_t(r)];
        switch (c) {
        case 0:
            return AdminGridCell{row.freightTerm};
        case 1:
            return AdminGridCell{row.internalPoNumber};
        case 2:
            return AdminGridCell{row.poNumber};
        case 3:
            return AdminGridCell{formatAdminMoney(row.price)};
        case 4:
            return AdminGridCell{formatAdminMoney(row.salesTax)};
        case 5:
            return AdminGridCell{formatAdminShortDate(row.fundingDate)};
        default:
            return AdminGridCell{};
        }
    });
}

// Does for one page what loadOrderActionRows does for whole lists. If load 4 ends after load 5 has
// started, its number no longer matches: the result is dropped and `loaded` is not sent for it.
void CancelOrderScreen::reload()
{
    const int generation = ++m_generation;
    m_grid->showLoading();
    QPointer<CancelOrderScreen> self(this);
    const CancelOrderService* service = &m_service;
    const AdminGridQuery query = m_query;
    launch(QStringLiteral("[ADMIN] cancel list"), [self, service, generation, query]() -> QCoro::Task<void> {
        AdminGridPage<CancelOrderRow> page;
        bool failed = false;
        try {
            page = co_await service->getOrders(query);
        } catch (...) {
            failed = true;
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (failed) {
            // The rows go first, while the page they read from is still filled; then the page is
            // emptied and the error shown.
            self->m_grid->clearRows();
            self->m_page = {};
            self->m_grid->showFailed();
        } else {
            // The page is replaced and shown in one go, without a wait in between, so the grid
            // does not paint with the old row count over the new page.
            self->m_page = std::move(page);
            self->showRows();
        }
        emit self->loaded();
    });
}

void CancelOrderScreen::startAction(const CancelOrderRow& row, CancelOrderAction action)
{
    // One action per order at a time.
    if (m_inFlight.contains(row.id))
        return;
    QPointer<CancelOrderScreen> self(this);
    const CancelOrderService* service = &m_service;
    // Marked before the dialog opens, so the order is blocked from the first click to the end of
    // the request. Each way out below with the screen still alive must remove the id again, or its
    // buttons stay dead.
    m_inFlight.insert(row.id);
    m_actions->rebuild();
    launch(QStringLiteral("[ADMIN] cancel order"), [self, service, row, action]() -> QCoro::Task<void> {
        std::vector<AdminOrderLinesDialogLine> lines;
        for (const auto& l : row.lines)
            lines.push_back({l.purchaseOrderLineId, l.poLine, l.description, {l.status.value_or(QString())}, {}});
        // Fetched once, as the same verb is used in the dialog and in the message for an unknown
        // result.
        const QString verb = cancelOrderActionVerb(action);
        AdminOrderLinesDialogSpec spec{cancelOrderActionTitle(action),
                                       row.poNumber,
                                       QStringLiteral("Press yes to ") + verb + QStringLiteral(" the order"),
                                       QStringLiteral("Select the line and press yes to ") + verb,
                                       action == CancelOrderAction::sellerClose ? aoa_closing::kSellerCloseWarning : aoa_closing::kCancelWarning,
                                       620,
                                       {QStringLiteral("Status")},
                                       {120},
                                       false};
        auto choice = co_await showAdminOrderLinesDialog(self, std::move(spec), std::move(lines));
        if (!self)
            co_return;
        // Nothing was sent, so the list is still right and redrawing the buttons is enough.
        if (!choice || choice->empty()) {
            self->m_inFlight.remove(row.id);
            self->m_actions->rebuild();
            co_return;
        }
        std::vector<CancelOrderLine> chosen;
        for (const auto& c : *choice)
            chosen.push_back(row.lines[std::size_t(c.index)]);
        self->m_spinner->show();
        auto call = [service, chosen, row, action]() {
            // sellerClose has its own service call, which needs no action or order id; the
            // remaining actions share cancelOrder and are told apart by `action`.
            return action == CancelOrderAction::sellerClose ? service->closeOrder(chosen, row.poNumber)
                                                            : service->cancelOrder(action, chosen, row.id, row.poNumber);
        };
        OrderActionOutcome outcome = co_await runOrderAction(call);
        if (!self)
            co_return;
        self->m_inFlight.remove(row.id);
        // Several orders can be in flight together. If A ends while B is still marked, the set
        // holds B and the spinner stays; it is hidden when the last one leaves.
        self->m_spinner->setVisible(!self->m_inFlight.isEmpty());
        if (outcome.kind == OrderActionOutcomeKind::Unknown)
            outcome.message = QStringLiteral("Could not ") + verb + QStringLiteral(" the order. ") + outcome.message;
        // After a reload the buttons come back with the new rows. A refusal brings no new rows, so
        // the column is rebuilt here to give this order its buttons back.
        if (outcome.kind != OrderActionOutcomeKind::Refused)
            self->reload();
        else
            self->m_actions->rebuild();
        emit self->outcomeShown(outcome);
        co_await showOrderActionOutcome(self, outcome, QStringLiteral("Order Updated"), QStringLiteral("Action Failed"));
    });
}

} // namespace ferrolyn
