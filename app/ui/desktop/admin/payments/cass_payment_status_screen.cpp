/*
 * Shows payment statuses for a chosen date range, with the report object as the single source of
 * state. Picker, filter and search input goes to the report; its changed signal runs sync(), which
 * copies the range, filter and status back into the widgets and ends in showPage(). That step
 * totals the loaded rows, then filters, searches and pages them for the grid. Because data comes
 * back into the same widgets that send it, sync() has to silence the date pickers while it writes.
 * The view holds the report by a guarded pointer and does nothing with it once it is gone.
 */
#include "ui/desktop/admin/payments/cass_payment_status_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/payments/admin_payments_screens.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ferrolyn {

namespace cass_payment_status_screen_detail {

// The day before the earliest pickable one stands for "no date".
const QDate kNoDate(1999, 12, 31);

// A QDateEdit cannot be empty, so "no date" is its minimum value: Qt shows the special text in
// place of the date while the field sits at its minimum. A new field thus reads "Select date", and
// nothing after today can be picked.
QDateEdit* dateField(QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    edit->setMinimumDate(kNoDate);
    edit->setMaximumDate(QDate::currentDate());
    edit->setSpecialValueText(QStringLiteral("Select date"));
    edit->setDate(kNoDate);
    edit->setFixedWidth(220);
    const AppTokens& t = AppTokens::dark();
    edit->setStyleSheet(QStringLiteral("QDateEdit{background:%1;color:%2;border:1px solid %3;border-radius:8px;padding:6px 10px;}")
                            .arg(t.inputFill.name(), t.textPrimary.name(), t.border.name()));
    return edit;
}

std::optional<QDate> dateOf(const QDateEdit* edit)
{
    return edit->date() == kNoDate ? std::nullopt : std::optional<QDate>(edit->date());
}

// The order here is tied to the switch in showPage(), which picks the cell by column number. A
// column added or moved here needs the same change there.
std::vector<AdminGridColumnDef> columns()
{
    return {{QStringLiteral("#"), 3, std::nullopt, 48},
            {QStringLiteral("Transaction Status"), 10, std::nullopt, 150},
            {QStringLiteral("Date Of Payment Submission"), 12, std::nullopt, 180},
            {QStringLiteral("PO Number"), 8, std::nullopt, 130},
            {QStringLiteral("Seller Company Name"), 12, std::nullopt, 180},
            {QStringLiteral("Transfer Type"), 8, std::nullopt, 130},
            {QStringLiteral("Paid Amount"), 8, std::nullopt, 130},
            {QStringLiteral("Unique Identifier"), 10, std::nullopt, 160}};
}

} // namespace cass_payment_status_screen_detail

// Builds the widgets once and leaves their content to sync(). A null report is accepted: the
// title, pickers and prompt appear, and the body stays hidden.
CassPaymentStatusView::CassPaymentStatusView(CassPaymentStatusReport* report, QWidget* parent)
    : QWidget(parent), m_report(report)
{
    namespace d = cass_payment_status_screen_detail;
    setObjectName(QStringLiteral("cassPaymentStatusView"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addWidget(new AdminPageTitle(QStringLiteral("CASS Make A Payment Status"), this));
    auto* dates = new QHBoxLayout();
    dates->setSpacing(16);
    m_from = d::dateField(this);
    m_to = d::dateField(this);
    for (const auto& [caption, edit] : {std::pair{QStringLiteral("From"), m_from}, std::pair{QStringLiteral("To"), m_to}}) {
        auto* box = new QVBoxLayout();
        box->setSpacing(4);
        box->addWidget(new AdminTextLabel(caption, adminCaptionStyle(), this));
        box->addWidget(edit);
        dates->addLayout(box);
    }
    dates->addStretch(1);
    layout->addLayout(dates);
    // Connected only after dateField() has set the starting dates, so building the view does not
    // count as an edit. The flag tells onDateEdited() which end the admin moved.
    connect(m_from, &QDateEdit::dateChanged, this, [this] { onDateEdited(true); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { onDateEdited(false); });

    m_prompt = new AdminTextLabel(QStringLiteral("Choose a date range to load payment statuses."),
                                  adminCaptionStyle().withSize(13), this);
    m_prompt->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_prompt, 1);

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(12);
    // The tile order must match the amounts array in showPage(): success, failed, pending, total.
    const std::pair<QString, QColor> tileSpec[4] = {{QStringLiteral("Total Success"), t.success},
                                                    {QStringLiteral("Total Failure"), t.danger},
                                                    {QStringLiteral("Total Pending"), t.warning},
                                                    {QStringLiteral("Sum Total"), t.accent}};
    for (int i = 0; i < 4; ++i) {
        auto* tile = new AdminPanel(m_body);
        auto* v = new QVBoxLayout(tile);
        v->setContentsMargins(16, 12, 16, 12);
        v->addWidget(new AdminTextLabel(tileSpec[i].first, adminCaptionStyle(), tile));
        m_tiles[i] = new AdminTextLabel(QStringLiteral("$0.00"), adminBodyStyle().withSize(20).withWeight(700).withColor(tileSpec[i].second), tile);
        v->addWidget(m_tiles[i]);
        tiles->addWidget(tile, 1);
    }
    body->addLayout(tiles);
    auto* filters = new QHBoxLayout();
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_filters[i] = new QRadioButton(m_body);
        m_filters[i]->setStyleSheet(QStringLiteral("QRadioButton{color:%1;}").arg(t.textPrimary.name()));
        // The button id is the loop index. It is cast to CassPaymentStatusFilter on a click and
        // used as an index into m_filters in sync(), so the enum values must run from 0 to 3 in
        // the order of the labels set in showPage().
        group->addButton(m_filters[i], i);
        filters->addWidget(m_filters[i]);
    }
    filters->addStretch(1);
    m_filters[0]->setChecked(true);
    // idClicked is emitted for clicks but not for setChecked(), so sync() can check a button
    // without sending the filter back to the report.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setFilter(static_cast<CassPaymentStatusFilter>(id)); });
    body->addLayout(filters);
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load payment statuses.");
    options.searchHint = QStringLiteral("Search PO#, seller company, amount, unique ID");
    m_grid = new AdminDataGrid(d::columns(), options, m_body);
    connect(m_grid, &AdminDataGrid::queryChanged, this, [this](const AdminGridQuery& q) {
        // showPage() reads the query from the grid, so the grid must hold the new one before the
        // report hears of it and can trigger sync().
        m_grid->setQuery(q);
        if (m_report)
            m_report->setQuery(q);
    });
    // A new view takes over the query the report still holds, so an earlier search and page carry
    // on.
    m_grid->setQuery(m_report ? m_report->query() : AdminGridQuery{});
    body->addWidget(m_grid, 1);
    layout->addWidget(m_body, 1);
    m_body->hide();
    if (m_report)
        connect(m_report, &CassPaymentStatusReport::changed, this, [this] { sync(); });
    // Comes last because it writes to the pickers, filters, tiles and grid created above. It also
    // shows a range the report may already hold.
    sync();
}

// The pickers are not touched here; they follow when the report signals a change and sync() runs.
void CassPaymentStatusView::setRange(std::optional<QDate> from, std::optional<QDate> to)
{
    if (m_report)
        m_report->setRange(from, to);
}

void CassPaymentStatusView::setFilter(CassPaymentStatusFilter filter)
{
    if (m_report)
        m_report->setFilter(filter);
}

// A date picked by the admin: "To" never before "From".
void CassPaymentStatusView::onDateEdited(bool fromEdited)
{
    namespace d = cass_payment_status_screen_detail;
    if (!m_report)
        return;
    std::optional<QDate> from = d::dateOf(m_from);
    std::optional<QDate> to = d::dateOf(m_to);
    // The end just edited gives way to the other one. With To at 3/5, moving From to 3/10 yields
    // 3/5; with From at 3/10, moving To to 3/5 yields 3/10.
    if (from && to && *to < *from) {
        if (fromEdited)
            from = to;
        else
            to = from;
    }
    // Only the edited end is sent. An edit that lands on "no date" sends nothing, and the sync()
    // below puts the report's own date back in the picker.
    if (fromEdited && from)
        m_report->setFromDate(*from);
    else if (!fromEdited && to)
        m_report->setToDate(*to);
    // Called directly so that the picker shows the stored date after a correction, whether or not
    // the report signalled a change.
    sync();
}

// Copies the report's state into the widgets, in that direction only. It runs at construction,
// after a date edit and on each change of the report, so it must be harmless to repeat.
void CassPaymentStatusView::sync()
{
    namespace d = cass_payment_status_screen_detail;
    if (!m_report)
        return;
    const std::optional<QDate> from = m_report->fromDate();
    const std::optional<QDate> to = m_report->toDate();
    {
        // Changing limits or dates can emit dateChanged, which would enter onDateEdited() as if
        // the admin had picked a day. The blockers end with this scope, so later picks are heard
        // again.
        const QSignalBlocker blockFrom(m_from);
        const QSignalBlocker blockTo(m_to);
        // Limits are set before the dates because a QDateEdit forces its date into the current
        // limits; with the old ones still in place a new date could be altered. From may go up to
        // To, or up to today while To is empty.
        m_from->setMaximumDate(to.value_or(QDate::currentDate()));
        // Once "To" holds a day, its picker starts at "From".
        m_to->setMinimumDate(to && from ? *from : d::kNoDate);
        m_from->setDate(from.value_or(d::kNoDate));
        m_to->setDate(to.value_or(d::kNoDate));
    }
    m_filters[int(m_report->filter())]->setChecked(true);
    // Both ends are needed before the tiles and grid replace the prompt.
    const bool ready = from && to;
    m_prompt->setVisible(!ready);
    m_body->setVisible(ready);
    // Only loading and error are put on the grid here. Loaded rows are drawn by showPage(), which
    // leaves the grid alone in the other states.
    switch (m_report->status()) {
    case CassPaymentStatusReport::Status::loading:
        m_grid->showLoading();
        break;
    case CassPaymentStatusReport::Status::error:
        m_grid->showFailed();
        break;
    default:
        break;
    }
    // Runs in every state, so that the tiles and counts fall back to those of an empty summary
    // while no data is loaded.
    showPage();
}

// The summary is built from all rows of the range, before filter and search. Choosing "Failed"
// therefore narrows the grid but leaves the tiles and the counts beside the filters as they were.
void CassPaymentStatusView::showPage()
{
    const bool loaded = m_report && m_report->status() == CassPaymentStatusReport::Status::data;
    m_summary = loaded ? CassPaymentStatusSummary::from(m_report->rows()) : CassPaymentStatusSummary{};
    const double amounts[4] = {m_summary.successAmount, m_summary.failedAmount, m_summary.pendingAmount, m_summary.totalAmount};
    for (int i = 0; i < 4; ++i)
        m_tiles[i]->setText(cassPaymentMoneyText(amounts[i]));
    const QString names[4] = {QStringLiteral("All"), QStringLiteral("Success"), QStringLiteral("Failed"), QStringLiteral("Pending")};
    const int counts[4] = {m_summary.allCount, m_summary.successCount, m_summary.failedCount, m_summary.pendingCount};
    for (int i = 0; i < 4; ++i)
        m_filters[i]->setText(names[i] + QStringLiteral(" (") + QString::number(counts[i]) + QLatin1Char(')'));
    // Leaves the grid's loading or failure display in place.
    if (!loaded)
        return;
    // The state filter comes first and the search and paging second, so the page count covers only
    // rows of the chosen state.
    std::vector<CassPaymentStatusRow> kept;
    for (const auto& r : m_report->rows())
        if (cassPaymentStatusKeeps(m_report->filter(), r))
            kept.push_back(r);
    const AdminGridQuery query = m_grid->query();
    m_page = AdminGridPage<CassPaymentStatusRow>::fromLocal(kept, query, cassPaymentStatusSearchTexts);
    const AppTokens& t = AppTokens::dark();
    // The grid's cell callback reads the rows through this pointer and can be called after this
    // function returns. The rows are therefore kept in a member, not in a local variable.
    const auto* page = &m_page;
    // Number of rows on the pages before this one. On page 3 with a limit of 25 it is 50, so the
    // first row is numbered 51.
    const int first = (m_page.page - 1) * query.limit;
    m_grid->showPage(int(m_page.items.size()), m_page.total, m_page.totalPages, m_page.page,
                     [page, first, t](int row, int column) -> AdminGridCell {
                         const CassPaymentStatusRow& r = page->items[std::size_t(row)];
                         switch (column) {
                         case 0:
                             return {QString::number(first + row + 1)};
                         // The colour depends on the exact state text; whatever is neither
                         // "Success" nor "Failed" gets the warning colour.
                         case 1: {
                             const QString state = cassPaymentStateText(r);
                             return {state, state == QLatin1String("Success") ? t.success
                                            : state == QLatin1String("Failed") ? t.danger
                                                                                : t.warning};
                         }
                         case 2:
                             return {r.dateOfPaymentSubmission};
                         case 3:
                             return {r.poNumber};
                         case 4:
                             return {r.sellerCompanyName};
                         case 5:
                             return {r.transferType};
                         case 6:
                             return {cassPaymentMoneyText(r.amountPaid)};
                         default:
                             return {r.uniqueIdentifier};
                         }
                     });
}

// The index must be 0 to 3 and is not checked: success, failure, pending, sum.
QString CassPaymentStatusView::tileText(int index) const
{
    return m_tiles[index]->text();
}

// The index must be 0 to 3, in filter order, and is not checked. The text includes the count, as
// in "Failed (2)".
QString CassPaymentStatusView::filterLabel(int index) const
{
    return m_filters[index]->text();
}

// The report is read from the container and passed by address, so the view neither creates nor
// deletes it.
void registerCassPaymentStatusScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-pay-cass-status"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               return adminShellPage(
                                   match, context,
                                   new CassPaymentStatusView(&context.container->read(cassPaymentStatusReportProvider)));
                           });
}

} // namespace ferrolyn
