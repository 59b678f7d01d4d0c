/*
 * Shows one invoice as two documents side by side, the active order and the split taken from it,
 * and lets the user move quantities, set split prices and adjustments, then save and e-mail either
 * one. load() fetches the PO's data into a workspace, build() makes the widgets once, and from
 * then on the workspace holds the figures. A typed edit of a quantity, price, adjustment or header
 * field goes to the workspace first and then through refresh(), which redraws rows and totals and
 * restarts the sales tax timer. Tax answers come back later and redraw just the totals. send()
 * confirms, saves and then clears the target. Work that waits on the service holds a QPointer to
 * the view, as the view may be gone when it resumes.
 */
#include "ui/desktop/admin/split_invoice_screen.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "core/utils/number_text.h"
#include "features/admin/admin_service.h"
#include "features/admin/split_invoice_providers.h"
#include "features/admin/split_invoice_service.h"
#include "features/buyer_settings/buyer_settings_documents.h"
#include "ui/desktop/admin/admin_dialog.h"
#include "ui/desktop/admin/admin_display.h"
#include "ui/desktop/admin/send_invoice_email_screen.h"
#include "ui/desktop/admin/split_invoice_seller_editor.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "ui/responsive/ui_scale.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace split_invoice_screen_detail {

// Column indexes have to follow the order of the header labels set in buildSheet(): LN is 0,
// Product 1, Qty 2, Price 3, Weight 4, Extended 5 and Move 6. Move exists on the active side's
// tables only.
constexpr int kMoveColumn = 6;
constexpr int kSplitPriceColumn = 3;

// Widths of LN, Qty, Price, Weight, Extended and Move; the description takes the rest.
void sizeLineColumns(QTableWidget* table)
{
    QHeaderView* h = table->horizontalHeader();
    // Sets the mode of every section, so the stretch for column 1 has to come after it or it would
    // be overwritten.
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setSectionResizeMode(1, QHeaderView::Stretch);
    // The 0 is a placeholder for the stretching description, skipped by the loop. There are seven
    // entries because the active table has seven columns; the split table has six and leaves the
    // last unused. A further column needs a further entry here.
    const int widths[] = {36, 0, 72, 96, 78, 92, 64};
    for (int c = 0; c < table->columnCount(); ++c)
        if (c != 1)
            table->setColumnWidth(c, widths[c]);
}

// Amounts stay whole cents up to this point and become a fraction for display only: 123456 cents
// is formatted as 1234.56 with two decimals.
QString money(qint64 cents)
{
    return QStringLiteral("$") + formatGrouped(double(cents) / 100.0, 2);
}

// Text that cannot be read as an amount shows as zero, so a caller that wants blank text to look
// different must test for it first, as refreshSplitRows() does.
QString moneyText(const QString& text)
{
    return money(invoiceAmountCents(text).value_or(0));
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled without the editable or selectable flags, so the cell is display only; input goes
    // through line edits placed over cells.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(align);
    return item;
}

// A party's lines: company, name, address lines, "city state zip", e-mail; blank ones left out.
QStringList partyLines(const SplitInvoiceParty& party)
{
    // Blank pieces are dropped before joining, so no double spaces appear: city "Austin", no state
    // and zip "78701" give "Austin 78701". With all three blank the joined text is empty, and the
    // loop below leaves that line out too.
    QStringList place;
    for (const QString& piece : {party.address.city, party.address.state, party.address.zip})
        if (!piece.trimmed().isEmpty())
            place << piece.trimmed();
    QStringList out;
    for (const QString& line : {party.companyName, party.name, party.address.line1, party.address.line2,
                                place.join(QLatin1Char(' ')), party.email})
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

// The object name serves look-ups; the placeholder is also read back as the label text for the
// adjustment fields. A null parent is allowed when the field is handed to a table right
// afterwards, which then owns it.
QLineEdit* smallField(const QString& name, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    return field;
}

// The sheet keeps light paper colours whatever the theme around it. The "muted" and "invalid"
// selectors match dynamic properties, so code that changes "invalid" on a field already shown must
// also repolish that field.
const QString kSheetStyle = QStringLiteral(
    "#invoiceSheet{background:#ffffff;border-radius:8px;}"
    "#invoiceSheet QLabel{color:#1b1f24;}"
    "#invoiceSheet QLabel[muted=\"true\"]{color:#5b6470;}"
    "#invoiceSheet QTableWidget{background:#ffffff;color:#1b1f24;gridline-color:#e3e6ea;border:1px solid #e3e6ea;}"
    "#invoiceSheet QHeaderView::section{background:#f1f3f5;color:#39414b;border:none;padding:4px;font-weight:600;}"
    "#invoiceSheet QLineEdit{background:#f7f8fa;color:#1b1f24;border:1px solid #c9ced6;border-radius:4px;padding:2px 4px;}"
    "#invoiceSheet QLineEdit[invalid=\"true\"]{border:1px solid #d93636;}");

} // namespace split_invoice_screen_detail

// Builds only the frame around the documents: the bar at the top, the status and problem lines,
// the scroll area and the tax timer. The sheets follow when the data has arrived.
SplitInvoiceView::SplitInvoiceView(ProviderContainer& container, InvoiceOrderRow row, QWidget* parent)
    : QWidget(parent), m_container(container), m_service(container.read(splitInvoiceServiceProvider)),
      m_guard(container.read(invoicingActionGuardProvider)), m_target(container.read(splitInvoiceTargetProvider)),
      m_row(std::move(row))
{
    setObjectName(QStringLiteral("splitInvoiceView"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout();
    auto* backButton = new AdminDialogButton(QStringLiteral("← Back to invoices"), false, [this] { back(); }, this);
    backButton->setObjectName(QStringLiteral("splitInvoiceBack"));
    top->addWidget(backButton);
    top->addSpacing(12);
    top->addWidget(new AdminPageTitle(QStringLiteral("Split Invoice · ") + m_row.buyerPoNumber, this));
    top->addStretch(1);
    auto* history = new AdminDialogButton(QStringLiteral("Invoice History"), false, [this] { openHistory(); }, this);
    history->setObjectName(QStringLiteral("splitInvoiceHistory"));
    top->addWidget(history);
    layout->addLayout(top);
    m_status = new QLabel(QStringLiteral("Loading the invoice…"), this);
    m_status->setObjectName(QStringLiteral("splitInvoiceStatus"));
    m_status->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    layout->addWidget(m_status);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("splitInvoiceProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color:%1;").arg(t.warning.name()));
    m_problem->hide();
    layout->addWidget(m_problem);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    scroll->setWidget(m_content);
    layout->addWidget(scroll, 1);
    m_taxTimer = new QTimer(this);
    // Each start() on a running single-shot timer begins the wait again, so a burst of typing
    // leads to one tax run. Edits at 0, 100 and 200 ms give a run at about 450 ms.
    m_taxTimer->setSingleShot(true);
    m_taxTimer->setInterval(250);
    connect(m_taxTimer, &QTimer::timeout, this, [this] { runTax(); });
    // Comes last because the load writes to m_status and builds into m_content, which have to
    // exist by then.
    load();
}

SplitInvoiceView::~SplitInvoiceView() = default;

// The index is the line's position in the order, not a table row. Null until build() has run and
// for an index outside the order.
QLineEdit* SplitInvoiceView::moveField(int index) const
{
    const auto it = m_moveFields.find(index);
    return it == m_moveFields.end() ? nullptr : it->second;
}

// Null as well for a line that is not on the split side at the moment, since its field is removed
// when the line goes back. Look it up again after a refresh instead of keeping the pointer.
QLineEdit* SplitInvoiceView::splitPriceField(int index) const
{
    const auto it = m_splitPriceFields.find(index);
    return it == m_splitPriceFields.end() ? nullptr : it->second;
}

// Does not close the view itself; it only clears the target shared through the container.
void SplitInvoiceView::back()
{
    m_target.clear();
}

// On failure the reason stays in the status line and m_workspace stays null, which is why the
// history, the tax run, the text getters and send() each test for it.
void SplitInvoiceView::load()
{
    QPointer<SplitInvoiceView> self(this);
    SplitInvoiceService* service = &m_service;
    // Copied so that the coroutine does not need the view's row while it waits.
    const QString po = m_row.buyerPoNumber;
    launch(QStringLiteral("[ADMIN] split invoice"), [self, service, po]() -> QCoro::Task<void> {
        std::optional<SplitInvoicePoData> data;
        QString error;
        try {
            data = co_await service->getPoData(po);
        } catch (const InvoicingApiError& e) {
            error = e.message();
        } catch (...) {
            error = adminFailureMessage(std::current_exception());
        }
        // The view may have been destroyed during the request, so nothing of it may be touched
        // before this test.
        if (!self)
            co_return;
        if (!data) {
            self->m_status->setText(QStringLiteral("Could not load the invoice. ") + error);
            co_return;
        }
        // The workspace must be in place before build(), which reads the line count, the parties
        // and the header from it. The current date is passed in as the day the workspace works
        // from.
        self->m_workspace = std::make_unique<SplitInvoiceWorkspace>(std::move(*data), QDate::currentDate());
        self->m_status->hide();
        self->build();
        emit self->loaded();
    });
}

// Called once for each side, and fills that side's half of the shared arrays (pages, page tables,
// totals). Index 0 is the active side and 1 the split side throughout the class.
QWidget* SplitInvoiceView::buildSheet(SplitInvoiceSide side)
{
    namespace d = split_invoice_screen_detail;
    const bool active = side == SplitInvoiceSide::Active;
    const SplitInvoicePoData& data = m_workspace->data();
    // The side's column: its document as printed pages, then the adjustments,
    // the totals and the e-mail button under them.
    auto* column = new QWidget(m_content);
    column->setObjectName(active ? QStringLiteral("activeInvoiceColumn") : QStringLiteral("splitInvoiceColumn"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    // One entry per page, holding the number of rows that page may take. The first and last pages
    // are used without a test below, so the schedule needs at least one entry even for an order
    // with no lines.
    const std::vector<int> schedule = invoicePageSchedule(m_workspace->lineCount());
    std::vector<QWidget*> pages;
    std::vector<QVBoxLayout*> pageLayouts;
    for (std::size_t p = 0; p < schedule.size(); ++p) {
        auto* page = new QWidget(column);
        page->setObjectName(QStringLiteral("invoiceSheet"));
        // Counts from 1, unlike the page argument of pageTable(), which counts from 0.
        page->setProperty("invoicePage", int(p) + 1);
        page->setAttribute(Qt::WA_StyledBackground);
        page->setStyleSheet(d::kSheetStyle);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(20, 20, 20, 12);
        pageLayout->setSpacing(10);
        columnLayout->addWidget(page);
        pages.push_back(page);
        pageLayouts.push_back(pageLayout);
    }
    m_pages[active ? 0 : 1] = pages;
    QWidget* sheet = pages.front();
    QVBoxLayout* layout = pageLayouts.front();
    auto* heading = new QLabel(active ? QStringLiteral("INVOICE · ACTIVE ORDER") : QStringLiteral("INVOICE · SPLIT"), sheet);
    heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;letter-spacing:1px;"));
    layout->addWidget(heading);

    auto* header = new QGridLayout();
    header->setHorizontalSpacing(12);
    const auto label = [sheet](const QString& text) {
        auto* l = new QLabel(text, sheet);
        l->setProperty("muted", true);
        return l;
    };
    header->addWidget(label(QStringLiteral("Invoice Number")), 0, 0);
    header->addWidget(label(QStringLiteral("Buyer PO Number")), 1, 0);
    header->addWidget(label(QStringLiteral("Invoice Date")), 2, 0);
    header->addWidget(label(QStringLiteral("Payment Due Date")), 3, 0);
    header->addWidget(new QLabel(data.invoiceDetails.buyerPoNumber, sheet), 1, 1);
    if (active) {
        header->addWidget(new QLabel(data.invoiceDetails.invoiceNumber, sheet), 0, 1);
        header->addWidget(new QLabel(data.invoiceDetails.invoiceDate, sheet), 2, 1);
        // A due date that can be parsed is shown in the long form; otherwise the text from the
        // order details is shown as it came.
        const auto issued = parseInvoiceDate(data.invoiceDetails.paymentDueDate);
        header->addWidget(new QLabel(issued ? invoiceLongDate(*issued) : data.details.paymentDueDate, sheet), 3, 1);
    } else {
        m_splitNumber = d::smallField(QStringLiteral("splitInvoiceNumber"), QStringLiteral("New invoice number"), sheet);
        m_splitDate = d::smallField(QStringLiteral("splitInvoiceDate"), QStringLiteral("M/D/YYYY"), sheet);
        m_splitDue = d::smallField(QStringLiteral("splitInvoiceDue"), QStringLiteral("M/D/YYYY"), sheet);
        m_splitDate->setText(m_workspace->splitHeader().invoiceDate);
        m_splitDue->setText(m_workspace->splitHeader().paymentDueDate);
        header->addWidget(m_splitNumber, 0, 1);
        header->addWidget(m_splitDate, 2, 1);
        header->addWidget(m_splitDue, 3, 1);
        // textEdited fires for the user's typing but not for setText(), so values the code writes
        // into these fields do not come back as edits.
        connect(m_splitNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_workspace->setSplitInvoiceNumber(text);
            refresh();
        });
        connect(m_splitDate, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_workspace->setSplitInvoiceDate(text);
            // The workspace may have worked out a new due date from the typed invoice date, so the
            // field is read back. As setText() does not fire textEdited, this is not recorded as a
            // due date typed by the user.
            m_splitDue->setText(m_workspace->splitHeader().paymentDueDate);
            refresh();
        });
        connect(m_splitDue, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_workspace->setSplitDueDate(text);
            refresh();
        });
    }
    header->setColumnStretch(1, 1);
    layout->addLayout(header);

    // "BILL TO" and "FULFILLED BY" side by side; the split invoice edits its seller.
    auto* parties = new QHBoxLayout();
    parties->setSpacing(16);
    const auto partyBlock = [sheet](const QString& title, QWidget* body) {
        auto* block = new QVBoxLayout();
        block->setSpacing(4);
        auto* heading = new QLabel(title, sheet);
        heading->setStyleSheet(QStringLiteral("font-weight:700;letter-spacing:1px;"));
        block->addWidget(heading);
        block->addWidget(body);
        block->addStretch(1);
        return block;
    };
    auto* billTo = new QLabel(d::partyLines(data.billTo).join(QLatin1Char('\n')), sheet);
    billTo->setObjectName(active ? QStringLiteral("activeBillTo") : QStringLiteral("splitBillTo"));
    parties->addLayout(partyBlock(QStringLiteral("BILL TO"), billTo), 1);
    if (active) {
        auto* fulfilled = new QLabel(data.hasOrderFulfilledBy ? d::partyLines(data.orderFulfilledBy).join(QLatin1Char('\n'))
                                                              : QStringLiteral("Not yet fulfilled"),
                                     sheet);
        fulfilled->setObjectName(QStringLiteral("activeFulfilledBy"));
        parties->addLayout(partyBlock(QStringLiteral("FULFILLED BY"), fulfilled), 1);
    } else {
        QStringList codes;
        // The state codes are read once, while the sheet is built; a later change in the reference
        // data does not reach this editor from here.
        for (const StateRef& state : parseStateRefs(m_container.read(referenceDataProvider).state().map))
            codes << state.code;
        m_sellerEditor = new SplitInvoiceSellerEditor(m_workspace->seller(), codes,
                                                      [this](const SplitInvoiceParty& seller) { m_workspace->setSeller(seller); }, sheet);
        parties->addLayout(partyBlock(QStringLiteral("FULFILLED BY"), m_sellerEditor), 1);
    }
    layout->addLayout(parties);

    auto* detailHeading = new QLabel(QStringLiteral("LINE ITEM DETAIL"), sheet);
    detailHeading->setStyleSheet(QStringLiteral("font-weight:700;letter-spacing:1px;"));
    layout->addWidget(detailHeading);

    // One table per page; both sides give every line of the order a row, so
    // their pages and rows stay level.
    QStringList columns{QStringLiteral("LN"),     QStringLiteral("Product"), QStringLiteral("Qty"),
                        QStringLiteral("Price"),  QStringLiteral("Weight"),  QStringLiteral("Extended")};
    // Only the active side can move quantities, so the split table ends at Extended.
    if (active)
        columns << QStringLiteral("Move");
    const int sideIndex = active ? 0 : 1;
    m_pageTables[sideIndex].clear();
    // Both sides share these slots. Each call empties and refills them from the same schedule and
    // line count, so the second call gives the same result as the first.
    m_slots.clear();
    int first = 0;
    for (std::size_t p = 0; p < schedule.size(); ++p) {
        // A page takes its scheduled rows or what is left, never less than none. With a schedule
        // of 20 and 20 and an order of 25 lines, the tables get 20 and 5 rows.
        const int rows = std::max(0, std::min(schedule[p], m_workspace->lineCount() - first));
        auto* table = new QTableWidget(rows, int(columns.size()), pages[p]);
        table->setObjectName(active ? QStringLiteral("activeInvoiceLines") : QStringLiteral("splitInvoiceLines"));
        table->setHorizontalHeaderLabels(columns);
        table->verticalHeader()->hide();
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setFocusPolicy(Qt::NoFocus);
        d::sizeLineColumns(table);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int rowHeight = std::max(30, table->verticalHeader()->defaultSectionSize());
        table->verticalHeader()->setDefaultSectionSize(rowHeight);
        // With both scroll bars off, a row beyond the height could not be reached, so the height
        // covers the header, all rows, the frame and a little slack. A table without rows still
        // gets the height of one, so the page keeps its shape.
        table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + std::max(rows, 1) * rowHeight +
                              2 * table->frameWidth() + 6);
        pageLayouts[p]->addWidget(table);
        m_pageTables[sideIndex].push_back(table);
        // Gives each order line its page and row. If the first page holds 20 rows, line index 22
        // gets page 1, row 2.
        for (int r = 0; r < rows; ++r)
            m_slots.push_back({int(p), r});
        first += rows;
    }
    (active ? m_activeTable : m_splitTable) = m_pageTables[sideIndex].front();

    if (!active) {
        auto* adjustments = new QHBoxLayout();
        m_splitCredit = d::smallField(QStringLiteral("splitCredit"), QStringLiteral("Credit"), sheet);
        m_splitRestock = d::smallField(QStringLiteral("splitRestock"), QStringLiteral("Restock Fee"), sheet);
        m_splitFreight = d::smallField(QStringLiteral("splitFreight"), QStringLiteral("Freight Fee"), sheet);
        // The three adjustments differ only in field and kind, and the placeholder doubles as the
        // label. They sit below the printed pages, in the column and not on the sheet.
        for (auto [field, kind] : {std::pair{m_splitCredit, SplitAdjustmentKind::Credit},
                                   std::pair{m_splitRestock, SplitAdjustmentKind::RestockFee},
                                   std::pair{m_splitFreight, SplitAdjustmentKind::FreightFee}}) {
            adjustments->addWidget(label(field->placeholderText()));
            adjustments->addWidget(field, 1);
            // A plain copy, because a lambda cannot capture a structured binding before C++20.
            const SplitAdjustmentKind k = kind;
            connect(field, &QLineEdit::textEdited, this, [this, k](const QString& text) {
                // Blank text removes the adjustment instead of storing an empty one. Other text is
                // passed on as typed, and the workspace does the reading.
                m_workspace->setAdjustment(SplitInvoiceSide::Split, k,
                                           text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text));
                refresh();
            });
        }
        columnLayout->addLayout(adjustments);
    }
    auto* totals = new QLabel(pages.back());
    totals->setObjectName(active ? QStringLiteral("activeInvoiceTotals") : QStringLiteral("splitInvoiceTotals"));
    totals->setAlignment(Qt::AlignRight);
    // The totals are written as HTML in refreshTotals(), so outside text has to be escaped before
    // it goes into this label.
    totals->setTextFormat(Qt::RichText);
    m_totals[active ? 0 : 1] = totals;
    pageLayouts.back()->addWidget(totals);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The stretch goes in before the page number and after the table and totals, which pushes
        // the number to the foot of the page.
        pageLayouts[p]->addStretch(1);
        auto* number = new QLabel(QStringLiteral("%1 of %2").arg(p + 1).arg(pages.size()), pages[p]);
        number->setObjectName(QStringLiteral("invoicePageNumber"));
        number->setProperty("muted", true);
        number->setAlignment(Qt::AlignRight);
        pageLayouts[p]->addWidget(number);
    }

    QPointer<SplitInvoiceView> self(this);
    // Starts without an action; refreshTotals() gives the button one when the invoice can be sent.
    auto* email = new AdminDialogButton(active ? QStringLiteral("Email Invoice Complete") : QStringLiteral("Email Split Invoice"),
                                        true, {}, column);
    email->setObjectName(active ? QStringLiteral("emailInvoiceComplete") : QStringLiteral("emailSplitInvoice"));
    (active ? m_emailComplete : m_emailSplit) = email;
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(email);
    columnLayout->addLayout(row);
    columnLayout->addStretch(1);
    return column;
}

// Runs once, after the load. The sheets come first because slotOf() needs their tables, then the
// cells that stay the same, and refresh() last to fill in the rest and set off the first tax run.
void SplitInvoiceView::build()
{
    namespace d = split_invoice_screen_detail;
    auto* layout = new QHBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildSheet(SplitInvoiceSide::Active), 1);
    layout->addWidget(buildSheet(SplitInvoiceSide::Split), 1);
    // Facing pages are as tall as each other, so both documents stay level.
    for (std::size_t p = 0; p < m_pages[0].size() && p < m_pages[1].size(); ++p) {
        // The tables already have their fixed heights, so filling the cells afterwards does not
        // upset this measure.
        const int height = std::max(m_pages[0][p]->sizeHint().height(), m_pages[1][p]->sizeHint().height());
        m_pages[0][p]->setMinimumHeight(height);
        m_pages[1][p]->setMinimumHeight(height);
    }

    const SplitInvoicePoData& data = m_workspace->data();
    for (int i = 0; i < m_workspace->lineCount(); ++i) {
        const SplitInvoiceLine& line = data.items[std::size_t(i)];
        // Line number and product never change, so they are set here for both sides and the
        // refresh methods leave their text alone.
        for (int side = 0; side < 2; ++side) {
            auto [table, r] = slotOf(side, i);
            table->setItem(r, 0, d::cell(QString::number(line.poLine)));
            // The first description line is preferred as it is meant for one row; the full
            // description is used when it is empty and is in the tooltip either way.
            QTableWidgetItem* product = d::cell(line.descriptionLine1.isEmpty() ? line.description : line.descriptionLine1);
            product->setToolTip(line.description);
            table->setItem(r, 1, product);
        }
        auto [activeTable, activeRow] = slotOf(0, i);
        auto* move = d::smallField(QStringLiteral("moveQuantity%1").arg(i), QStringLiteral("0"), activeTable);
        // Captures the order index and not the row, since rows start again at 0 on each page.
        connect(move, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            m_workspace->setSplitQuantity(i, text);
            refresh();
        });
        m_moveFields[i] = move;
        // The table takes ownership of the field. The pointer in m_moveFields stays good because
        // move fields are not removed while the tables exist.
        activeTable->setCellWidget(activeRow, d::kMoveColumn, move);
    }
    QPointer<SplitInvoiceView> self(this);
    m_emailComplete->setOnPressed({});
    m_emailSplit->setOnPressed({});
    refresh();
}

// Redraws the changing cells of the active side. A line moved in full is absent from the document
// but keeps its row: with quantity type "ea" it reads "0 EA", has no price or weight, and shows
// "moved" under Extended.
void SplitInvoiceView::refreshActiveRows()
{
    namespace d = split_invoice_screen_detail;
    // Turns the document's shorter list into one entry per order line, null where the line is not
    // on this side. The pointers refer to the workspace's document, so the workspace must not be
    // edited before the loop ends.
    std::vector<const SplitDocumentLine*> byIndex(std::size_t(m_workspace->lineCount()), nullptr);
    for (const SplitDocumentLine& line : m_workspace->document(SplitInvoiceSide::Active).lines)
        byIndex[std::size_t(line.index)] = &line;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int i = 0; i < m_workspace->lineCount(); ++i) {
        const SplitDocumentLine* line = byIndex[std::size_t(i)];
        const SplitInvoiceLine& source = m_workspace->data().items[std::size_t(i)];
        auto [table, r] = slotOf(0, i);
        // setItem() deletes the item it replaces, so making new cells on each refresh does not
        // pile them up.
        table->setItem(r, 2, d::cell((line ? line->quantity : QStringLiteral("0")) + QLatin1Char(' ') + source.qtyType.toUpper(), right));
        table->setItem(r, 3, d::cell(line ? line->pricePerUnit + QLatin1Char('/') + source.priceType.toUpper() : QString(), right));
        table->setItem(r, 4, d::cell(line ? line->weight : QString(), right));
        table->setItem(r, 5, d::cell(line ? d::moneyText(line->extended) : QStringLiteral("moved"), right));
        // Relies on build() having made a field for every line; a refresh before that would find a
        // null pointer here.
        QLineEdit* move = m_moveFields[i];
        const QString problem = m_workspace->quantityProblem(i);
        move->setProperty("invalid", !problem.isEmpty());
        move->setToolTip(problem);
        // Qt does not apply property selectors again when a dynamic property changes, so without
        // this pair the red border would neither appear nor go away.
        move->style()->unpolish(move);
        move->style()->polish(move);
    }
}

// Unlike the active side, the price here can be edited, so its fields are made and removed as
// lines come and go.
void SplitInvoiceView::refreshSplitRows()
{
    namespace d = split_invoice_screen_detail;
    const SplitInvoicePoData& data = m_workspace->data();
    std::vector<const SplitDocumentLine*> byIndex(std::size_t(m_workspace->lineCount()), nullptr);
    for (const SplitDocumentLine& line : m_workspace->document(SplitInvoiceSide::Split).lines)
        byIndex[std::size_t(line.index)] = &line;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Every line keeps its row on the split side too; a line not moved shows
    // only its number and product, greyed. A price field lives while its line
    // stays on the split side, so a price being typed keeps its field and focus.
    for (int i = 0; i < m_workspace->lineCount(); ++i) {
        const SplitDocumentLine* line = byIndex[std::size_t(i)];
        const SplitInvoiceLine& source = data.items[std::size_t(i)];
        auto [table, r] = slotOf(1, i);
        const QColor ink = line ? QColor(0x1b, 0x1f, 0x24) : QColor(0xa0, 0xa6, 0xae);
        for (int c : {0, 1})
            if (QTableWidgetItem* item = table->item(r, c))
                item->setForeground(ink);
        table->setItem(r, 2, d::cell(line ? line->quantity + QLatin1Char(' ') + source.qtyType.toUpper() : QStringLiteral("—"), right));
        table->setItem(r, 4, d::cell(line ? line->weight : QString(), right));
        // Three cases: a line not on this side is blank, a moved line with no extended amount yet
        // shows a dash, and otherwise the amount is shown. Without the dash, empty text would read
        // as $0.00.
        table->setItem(r, 5, d::cell(!line ? QString() : line->extended.isEmpty() ? QStringLiteral("—") : d::moneyText(line->extended), right));
        const auto found = m_splitPriceFields.find(i);
        if (!line) {
            if (found != m_splitPriceFields.end()) {
                // The table disposes of the field here, so the map entry must go with it, or
                // splitPriceField() would hand out a pointer to a deleted widget.
                table->removeCellWidget(r, d::kSplitPriceColumn);
                m_splitPriceFields.erase(found);
            }
            continue;
        }
        // A reference into the map: a line new to this side gets a null entry, and the assignment
        // below stores the new field in it.
        QLineEdit*& price = m_splitPriceFields[i];
        if (!price) {
            price = d::smallField(QStringLiteral("splitPrice%1").arg(i), QString(), nullptr);
            connect(price, &QLineEdit::textEdited, this, [this, i](const QString& text) {
                m_workspace->setTypedPrice(SplitInvoiceSide::Split, i, text);
                refresh();
            });
            table->setCellWidget(r, d::kSplitPriceColumn, price);
        }
        // The document's price is filled in only when the user has typed none and is not in the
        // field. Otherwise a refresh, which runs after each keystroke, would replace the text
        // under the cursor.
        if (!price->hasFocus() && m_workspace->typedPrice(SplitInvoiceSide::Split, i).isEmpty())
            price->setText(line->pricePerUnit);
        const QString problem = m_workspace->priceProblem(SplitInvoiceSide::Split, i);
        price->setProperty("invalid", !problem.isEmpty());
        price->setToolTip(problem);
        price->style()->unpolish(price);
        price->style()->polish(price);
    }
}

// Turns an order index into its table and row on the given side (0 active, 1 split). Needs both
// sheets built and an index from 0 to the line count less one; neither is checked.
std::pair<QTableWidget*, int> SplitInvoiceView::slotOf(int side, int index) const
{
    const auto& [page, row] = m_slots[std::size_t(index)];
    return {m_pageTables[side][std::size_t(page)], row};
}

// Zero before the load has finished. The active side stands for both, since both are built from
// the same schedule.
int SplitInvoiceView::pageCount() const
{
    return int(m_pageTables[0].size());
}

QTableWidget* SplitInvoiceView::pageTable(SplitInvoiceSide side, int page) const
{
    const auto& tables = m_pageTables[side == SplitInvoiceSide::Active ? 0 : 1];
    return page >= 0 && page < int(tables.size()) ? tables[std::size_t(page)] : nullptr;
}

// Empty before the load. The stored amount is shown only when the status is Ready, so an amount
// from before an edit is not taken for the current one.
QString SplitInvoiceView::taxText(SplitInvoiceSide side) const
{
    if (!m_workspace)
        return {};
    const SplitDocument& doc = m_workspace->document(side);
    switch (doc.taxStatus) {
    case SplitTaxStatus::Pending: return QStringLiteral("Recalculating…");
    case SplitTaxStatus::Failed: return QStringLiteral("Could not calculate");
    case SplitTaxStatus::Ready: break;
    }
    return split_invoice_screen_detail::money(doc.salesTaxCents);
}

// The total includes tax, so while the tax is pending or has failed a dash is shown instead of a
// sum.
QString SplitInvoiceView::totalText(SplitInvoiceSide side) const
{
    if (!m_workspace)
        return {};
    const SplitDocument& doc = m_workspace->document(side);
    if (doc.taxStatus != SplitTaxStatus::Ready)
        return QStringLiteral("—");
    return split_invoice_screen_detail::money(doc.totalCents);
}

// Redraws the totals, both e-mail buttons and the problem line. It starts no tax run, which lets
// the tax answers and send() call it freely.
void SplitInvoiceView::refreshTotals()
{
    namespace d = split_invoice_screen_detail;
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
        const SplitDocument& doc = m_workspace->document(side);
        const QString taxColour = doc.taxStatus == SplitTaxStatus::Failed ? QStringLiteral("#d93636") : QStringLiteral("#1b1f24");
        QString html = QStringLiteral("Material Total: <b>%1</b><br>").arg(d::money(doc.materialCents));
        if (doc.adjustmentCents != 0)
            html += QStringLiteral("Adjustments: <b>%1</b><br>").arg(d::money(doc.adjustmentCents));
        html += QStringLiteral("Sales Tax: <b style=\"color:%1\">%2</b>").arg(taxColour, taxText(side));
        // The error text is escaped because the label draws rich text; a "<" in it would otherwise
        // be read as markup.
        if (doc.taxStatus == SplitTaxStatus::Failed)
            html += QStringLiteral("<br><span style=\"color:#d93636\">%1</span>").arg(doc.taxError.toHtmlEscaped());
        html += QStringLiteral("<br><span style=\"font-size:16px\">Total Purchase: <b>%1</b></span>").arg(totalText(side));
        m_totals[side == SplitInvoiceSide::Active ? 0 : 1]->setText(html);
    }
    QPointer<SplitInvoiceView> self(this);
    const QString splitProblem = m_workspace->sendProblem(SplitInvoiceSendMode::Split);
    const QString completeProblem = m_workspace->sendProblem(SplitInvoiceSendMode::Complete);
    // The action is set again on every pass, so a button can be pressed only while its side has no
    // problem and no save is running. send() tests the problem again, as the state can change
    // after the press.
    m_emailSplit->setOnPressed(splitProblem.isEmpty() && !m_saving ? std::function<void()>([self] {
        if (self)
            launchDetached(QStringLiteral("[ADMIN] split invoice save"), self->send(SplitInvoiceSendMode::Split));
    })
                                                                    : std::function<void()>());
    m_emailSplit->setToolTip(splitProblem);
    // Needs one thing more than the split button: the workspace must hold changes, so an untouched
    // invoice cannot be sent as complete from here.
    m_emailComplete->setOnPressed(completeProblem.isEmpty() && !m_saving && m_workspace->isDirty()
                                      ? std::function<void()>([self] {
                                            if (self)
                                                launchDetached(QStringLiteral("[ADMIN] invoice complete"),
                                                               self->send(SplitInvoiceSendMode::Complete));
                                        })
                                      : std::function<void()>());
    m_emailComplete->setToolTip(completeProblem);
    // The problem line stays hidden until a line has been moved, so a newly opened invoice does
    // not start with a warning. The problem with the complete invoice appears only in its button's
    // tooltip.
    m_problem->setText(m_workspace->hasSplitLines() ? splitProblem : QString());
    m_problem->setVisible(!m_problem->text().isEmpty());
}

// Must follow each workspace edit that can change a figure. The whole screen is redrawn because a
// quantity moved on one side alters the rows and totals of both.
void SplitInvoiceView::refresh()
{
    refreshActiveRows();
    refreshSplitRows();
    refreshTotals();
    scheduleTax();
}

// An exempt order never starts the timer, so no tax request is made for it.
void SplitInvoiceView::scheduleTax()
{
    if (m_workspace->data().details.isSalesTaxExempt)
        return;
    m_taxTimer->start();
}

// Asks for the tax of both sides at once, each in its own coroutine, so the answers may arrive in
// either order.
void SplitInvoiceView::runTax()
{
    if (!m_workspace)
        return;
    QPointer<SplitInvoiceView> self(this);
    SplitInvoiceService* service = &m_service;
    // Sent along with the request and handed back with the answer, so the workspace can tell which
    // state of the figures the tax belongs to. If the user edits during the request, the answer
    // still carries the older number.
    const int revision = m_workspace->revision();
    const SplitInvoicePoData& data = m_workspace->data();
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
        // The material total, PO, buyer and address are copied for the coroutine, which may go on
        // after the workspace has changed or the view has gone.
        const qint64 material = m_workspace->document(side).materialCents;
        const QString po = data.invoiceDetails.buyerPoNumber;
        const QString buyer = data.details.buyerId;
        const SplitInvoiceAddress shipping = data.shippingDetails;
        launch(QStringLiteral("[ADMIN] split sales tax"),
               [self, service, side, revision, material, po, buyer, shipping]() -> QCoro::Task<void> {
                   const SplitInvoiceService::SalesTaxOutcome tax =
                       co_await service->trySalesTax(po, buyer, revision, material, shipping);
                   if (!self || !self->m_workspace)
                       co_return;
                   if (tax.cents)
                       self->m_workspace->applySalesTax(side, revision, *tax.cents);
                   else
                       self->m_workspace->failSalesTax(side, revision, tax.error);
                   // Only the totals are redrawn. Calling refresh() here would start the tax timer
                   // again, and each answer would lead to another request without end.
                   self->refreshTotals();
                   // Emitted once per side, so a run in which both requests come back to a live
                   // view emits it twice.
                   emit self->taxSettled();
               });
    }
}

// Goes through check, confirmation, second check, save and message. Once the guard has been
// started, every way out must finish it, or this action stays blocked for the PO.
QCoro::Task<void> SplitInvoiceView::send(SplitInvoiceSendMode mode)
{
    const QString action = mode == SplitInvoiceSendMode::Split ? QStringLiteral("split-save") : QStringLiteral("complete-save");
    const QString po = m_row.buyerPoNumber;
    // The guard is tried last, so an early return for one of the other reasons leaves nothing to
    // release.
    if (!m_workspace || !m_workspace->sendProblem(mode).isEmpty() || !m_guard.tryStart(action, po))
        co_return;
    QPointer<SplitInvoiceView> self(this);
    // The guard and the service are held by pointer in the coroutine, so the code after a wait can
    // reach them without going through the view.
    InvoicingActionGuard* guard = &m_guard;
    SplitInvoiceService* service = &m_service;
    bool confirmed = false;
    try {
        confirmed = co_await confirmInvoiceEmail(
            this, *service, mode == SplitInvoiceSendMode::Split ? InvoiceEmailKind::SplitInvoice : InvoiceEmailKind::InvoiceComplete,
            m_row.sendInvoiceTo);
    } catch (...) {
        // A confirmation that fails with an exception counts as a refusal: nothing is saved.
        confirmed = false;
    }
    // Tax answers can arrive while the dialog is open, and the view can close, so the conditions
    // are tested again. The test of self comes before those that read the workspace through it.
    if (!confirmed || !self || !self->m_workspace || !self->m_workspace->sendProblem(mode).isEmpty()) {
        guard->finish(action, po);
        co_return;
    }
    // Taken before the save starts, so typing during the save does not change what is sent.
    const SplitInvoiceSaveRequest request = m_workspace->saveRequest(mode);
    // The guard is started under a different action name for each button, so this flag is what
    // also blocks the other one. The refresh after it takes the action off both.
    m_saving = true;
    refreshTotals();
    AdminActionResult result;
    try {
        const QString message = co_await service->saveSplit(request);
        result = {true, QStringLiteral("Split Invoice Sent"), message};
    } catch (const InvoicingApiError& e) {
        result = {false, QStringLiteral("Could Not Save"), e.message()};
    } catch (...) {
        result = {false, QStringLiteral("Could Not Save"),
                  QStringLiteral("Could not save the split invoice. ") + adminFailureMessage(std::current_exception())};
    }
    // Released before the test of self, so the PO does not stay blocked when the view has closed
    // during the save.
    guard->finish(action, po);
    if (!self)
        co_return;
    // Lets the buttons work again before the message is shown; after a failure the view and its
    // edits remain for another try.
    m_saving = false;
    refreshTotals();
    co_await showAdminMessage(this, result);
    if (!self || !result.ok)
        co_return;
    // Reached only after a successful save whose message has been closed. Clearing the target is
    // also what the back button does.
    emit saved();
    m_target.clear();
}

// Opens the dialog and returns at once without waiting for an answer. Deleting the card is left to
// the caller, as openHistory() does.
AdminDialogCard* openSplitInvoiceHistory(QWidget* context, const std::vector<SplitInvoiceHistoryEntry>& entries)
{
    auto* card = new AdminDialogCard(context, 620, QStringLiteral("Invoice History"));
    card->setObjectName(QStringLiteral("splitInvoiceHistoryDialog"));
    const AppTokens& t = AppTokens::dark();
    QWidget* body = card->card();
    if (entries.empty()) {
        auto* none = new QLabel(QStringLiteral("No data found"), body);
        none->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
        card->body()->addWidget(none);
    } else {
        auto* grid = new QGridLayout();
        const QStringList heads{QStringLiteral("File Name"), QStringLiteral("File Type"), QStringLiteral("Sent Date")};
        for (int c = 0; c < heads.size(); ++c) {
            auto* h = new QLabel(heads[c], body);
            h->setStyleSheet(QStringLiteral("color:%1;font-weight:700;").arg(t.textMuted.name()));
            grid->addWidget(h, 0, c);
        }
        // Row 0 holds the headings.
        int r = 1;
        for (const SplitInvoiceHistoryEntry& entry : entries) {
            auto* name = new QLabel(entry.fileName, body);
            name->setToolTip(entry.fileName);
            name->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
            grid->addWidget(name, r, 0);
            grid->addWidget(new QLabel(entry.fileType, body), r, 1);
            grid->addWidget(new QLabel(entry.sentDate, body), r, 2);
            const QUrl url(entry.fileUrl.trimmed());
            // The button gets an action only for a stored address that passes
            // isAllowedDocumentUrl(), since the link is handed to the desktop to open. A blank
            // address and a refused one both leave it without an action.
            const bool openable = !entry.fileUrl.trimmed().isEmpty() && isAllowedDocumentUrl(url);
            auto* download = new AdminRowActionButton(
                QStringLiteral("Download"), openable ? std::function<void()>([url] { QDesktopServices::openUrl(url); }) : std::function<void()>(),
                openable ? QStringLiteral("Open the invoice PDF") : QStringLiteral("No file stored for this send"), body);
            grid->addWidget(download, r, 3);
            ++r;
        }
        grid->setColumnStretch(0, 1);
        card->body()->addLayout(grid);
    }
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    QPointer<AdminDialogCard> guard(card);
    row->addWidget(new AdminDialogButton(QStringLiteral("Ok"), true, [guard] {
        if (guard)
            guard->answerWith(0);
    }, body));
    card->body()->addLayout(row);
    card->open();
    return card;
}

// Shows the history that came with the loaded PO data, without a new request, so it does nothing
// until the load has succeeded.
void SplitInvoiceView::openHistory()
{
    if (!m_workspace)
        return;
    AdminDialogCard* card = openSplitInvoiceHistory(this, m_workspace->data().invoiceHistory);
    // The card is deleted once it is finished, however it was closed, so repeated openings do not
    // pile up under the view.
    connect(card, &QDialog::finished, card, &QObject::deleteLater);
}

} // namespace ferrolyn
