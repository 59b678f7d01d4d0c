// Shipment address approval and resale certificate review.

#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_review_screens_detail {

// Packs one row's action buttons into a widget that has no parent yet, so ownership falls to
// whoever receives it. A button pointer may be null: the certificate rows pass null for an action
// that does not apply, and a slot of that cell's width is still created for it.
QWidget* buttonRow(const std::vector<std::pair<double, AdminRowActionButton*>>& cells, Qt::Alignment align)
{
    auto* host = new QWidget();
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    // Only the AlignRight bit is tested. With it the stretch goes in before the slots and pushes
    // them right; with any other alignment it goes in after them and they sit on the left.
    if (align & Qt::AlignRight)
        layout->addStretch(1);
    for (const auto& [width, button] : cells)
        layout->addWidget(new AdminRowActionSlot(width, button));
    if (!(align & Qt::AlignRight))
        layout->addStretch(1);
    return host;
}

// Swaps only a truly empty string for the dash; text made of blanks passes through as it is.
QString dashIfEmpty(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("\u2014") : text;
}

// Raises the first character and leaves the rest alone, so "on hold" becomes "On hold".
QString capitalised(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

} // namespace admin_review_screens_detail

namespace aoa_review = admin_review_screens_detail;

// ---- Shipment addresses --------------------------------------------------

ShipmentApprovalScreen::ShipmentApprovalScreen(const AdminService& service, std::function<QString(qint64)> stateCode,
                                               QWidget* parent)
    : QWidget(parent), m_service(service), m_stateCode(std::move(stateCode))
{
    setObjectName(QStringLiteral("shipmentApprovalScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Shipment Approval"), this));
    using A = AdminShipmentAddress;
    // Turns a pointer to a text field into a "less than" for that column. Both sides are lowered
    // first: compared raw, "Boston" would sort before "austin", because capitals have smaller
    // character codes.
    const auto lowerLess = [](QString A::*field) {
        return [field](const A& a, const A& b) { return (a.*field).toLower() < (b.*field).toLower(); };
    };
    // A local copy, so that the column lambdas hold the function itself and not a pointer to the
    // screen. The columns are moved into m_local and used long after this constructor ends.
    auto code = m_stateCode;
    // Gives an empty string when the address has no state id or when no lookup function was passed
    // in. The State column sorts on this result, so such rows come first in ascending order.
    const auto stateOf = [code](const A& a) { return a.stateId && code ? code(*a.stateId) : QString(); };
    // The order here matters: the row buttons below address their column by index. The first and
    // last columns have blank cells and no comparison, because widgets fill them. The last one is
    // 190 wide, which holds slots of 85 and 80, the 8 between them and margins of 4 on each side,
    // 181 in all.
    std::vector<AdminGridColumn<A>> columns{
        {{QString(), 0, 44.0, 44}, [](const A&) { return AdminGridCell{}; }, {}},
        {{QStringLiteral("Buyer Name"), 3, std::nullopt, 150}, [](const A& a) { return AdminGridCell{a.userName}; }, lowerLess(&A::userName)},
        {{QStringLiteral("Location Nickname"), 3, std::nullopt, 150}, [](const A& a) { return AdminGridCell{a.locationNickname}; },
         lowerLess(&A::locationNickname)},
        {{QStringLiteral("Line 1"), 3, std::nullopt, 160}, [](const A& a) { return AdminGridCell{a.line1}; }, lowerLess(&A::line1)},
        {{QStringLiteral("Line 2"), 2, std::nullopt, 110}, [](const A& a) { return AdminGridCell{a.line2}; }, lowerLess(&A::line2)},
        {{QStringLiteral("City"), 2, std::nullopt, 110}, [](const A& a) { return AdminGridCell{a.city}; }, lowerLess(&A::city)},
        {{QStringLiteral("State"), 1, std::nullopt, 70}, [stateOf](const A& a) { return AdminGridCell{stateOf(a)}; },
         [stateOf](const A& a, const A& b) { return stateOf(a) < stateOf(b); }},
        {{QStringLiteral("Zip"), 1, std::nullopt, 80}, [](const A& a) { return AdminGridCell{a.zip}; },
         [](const A& a, const A& b) { return a.zip < b.zip; }},
        {{QString(), 0, 190.0, 190}, [](const A&) { return AdminGridCell{}; }, {}},
    };
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load shipment addresses.");
    // The grid takes its definitions from the columns before they are moved into m_local further
    // down. Swapping the two would read a vector that has already been emptied.
    m_grid = new AdminDataGrid(AdminLocalGrid<A>::definitionsOf(columns), options, this);
    m_selection = std::make_unique<AdminRowSelection>(this, m_grid, QStringLiteral("shipment"), [this] { refreshToolbar(); });
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<A>>(m_grid, std::move(columns), adminShipmentSearchTexts);

    QPointer<ShipmentApprovalScreen> self(this);
    // Supplies the ids of the page on show, in page order. It reads m_local, so it is set up only
    // once m_local exists.
    m_selection->addRowBoxes([self] {
        QStringList ids;
        for (const auto& a : self->m_local->page().items)
            ids << a.id;
        return ids;
    });
    // Builds the buttons for one row, in column 8, the blank last one when counting from 0. The
    // row number is checked against the current page: with 3 items, row 3 gets no widget.
    m_actions = new AdminGridRowWidgets(m_grid, 8, [self](int r) -> QWidget* {
        if (!self || r >= int(self->m_local->page().items.size()))
            return nullptr;
        const QString id = self->m_local->page().items[std::size_t(r)].id;
        // m_busy is read while the row is being built, not when the button is pressed. An empty
        // function leaves the button without an action, so every change of m_busy must be followed
        // by m_actions->rebuild() to take effect on rows already shown.
        const auto act = [self, id](bool approve) {
            return self->m_busy ? std::function<void()>() : std::function<void()>([self, id, approve] {
                if (self)
                    self->decide({id}, approve, false);
            });
        };
        return aoa_review::buttonRow({{85, new AdminRowActionButton(QStringLiteral("Approve"), act(true))},
                              {80, new AdminRowActionButton(QStringLiteral("Reject"), act(false))}},
                             Qt::AlignRight);
    });
    // The load comes last because its completion uses the selection, the toolbar and the row
    // holder, which all have to exist by then.
    refreshToolbar();
    reload();
}

// The release runs in the destructor body, while m_local and m_selection are still alive; members
// are destroyed only after the body has finished.
ShipmentApprovalScreen::~ShipmentApprovalScreen()
{
    // The rows go with the list holder; nothing may rebuild from them now.
    releaseAdminGridRowWidgets(m_grid, this);
}

// Finds the button by object name on each call instead of keeping a pointer, since refreshToolbar
// deletes and recreates it. The result is null while nothing is selected.
QWidget* ShipmentApprovalScreen::approveSelectedButton() const
{
    return m_selection->bulkHost()->findChild<QWidget*>(QStringLiteral("shipmentApproveSelected"));
}

QWidget* ShipmentApprovalScreen::rejectSelectedButton() const
{
    return m_selection->bulkHost()->findChild<QWidget*>(QStringLiteral("shipmentRejectSelected"));
}

// Rebuilds the two bulk buttons from scratch. It has to run after each change of the selection or
// of m_busy, because the label and the handler are both fixed when a button is made.
void ShipmentApprovalScreen::refreshToolbar()
{
    m_selection->showState();
    // The old buttons go before the early return, so that clearing the selection also removes
    // them. They must also be gone before new ones take the same object names, or the lookup could
    // find the old ones. Deleting null does nothing.
    delete approveSelectedButton();
    delete rejectSelectedButton();
    if (selected().isEmpty())
        return;
    // One selected id gives "Approve Selected Shipment", three give "Approve Selected Shipments".
    const int n = int(selected().size());
    const auto label = [n](const QString& verb) {
        return verb + QStringLiteral(" Selected Shipment") + (n == 1 ? QString() : QStringLiteral("s"));
    };
    QPointer<ShipmentApprovalScreen> self(this);
    // Whether the button works is settled now, but the ids are asked for at the moment of the
    // press.
    const auto act = [this, self](bool approve) {
        return m_busy ? std::function<void()>() : std::function<void()>([self, approve] {
            if (self)
                self->decide(self->selected(), approve, true);
        });
    };
    QWidget* bulkHost = m_selection->bulkHost();
    auto* approve = new AdminDialogButton(label(QStringLiteral("Approve")), true, act(true), bulkHost);
    approve->setObjectName(QStringLiteral("shipmentApproveSelected"));
    auto* reject = new AdminDialogButton(label(QStringLiteral("Reject")), false, act(false), bulkHost);
    reject->setObjectName(QStringLiteral("shipmentRejectSelected"));
    bulkHost->layout()->addWidget(approve);
    bulkHost->layout()->addWidget(reject);
}

// Fetches all addresses again and then brings the selection into line with them. The fetch
// captures a plain pointer to the service, so the service must outlive a running load.
void ShipmentApprovalScreen::reload()
{
    m_grid->showLoading();
    const AdminService* service = &m_service;
    QPointer<ShipmentApprovalScreen> self(this);
    loadOrderActionRows<AdminShipmentAddress>(
        this, &ShipmentApprovalScreen::m_generation, m_local.get(), [service] { return getAdminShipmentAddresses(*service); },
        [self](const std::vector<AdminShipmentAddress>& rows) {
            // Collected from all loaded rows and not just the visible page, so an id selected on
            // another page stays selected. If A, B and C were selected and only A and C come back,
            // B is left out of the set.
            QSet<QString> ids;
            for (const auto& a : rows)
                ids.insert(a.id);
            self->m_selection->keepOnly(ids);
            self->refreshToolbar();
        });
}

// The short wording is for a row button. A bulk decision keeps the counted wording and the list of
// addresses even when only one id is selected.
QString ShipmentApprovalScreen::question(const QStringList& ids, bool approve, bool bulk) const
{
    const QString verb = approve ? QStringLiteral("approve") : QStringLiteral("reject");
    if (!bulk)
        return QStringLiteral("Are you sure you want to ") + verb + QStringLiteral(" this shipment?");
    // With two ids and approval this reads "Are you sure you want to approve the 2 selected
    // shipments?"; with one id the plural ending is empty.
    QString text = QStringLiteral("Are you sure you want to %1 the %2 selected shipment%3?")
                       .arg(verb)
                       .arg(ids.size())
                       .arg(ids.size() == 1 ? QString() : QStringLiteral("s"));
    // Name every address, hidden by the search or on another page as well.
    QStringList names;
    // Each id is looked up among all loaded rows. An id that is not found adds no line, so the
    // list can be shorter than the count in the sentence above it.
    for (const QString& id : ids) {
        const AdminShipmentAddress* found = nullptr;
        for (const auto& a : m_local->allRows())
            if (a.id == id)
                found = &a;
        if (found)
            names << QStringLiteral("\u2022 %1 \u2013 %2, %3").arg(found->userName, found->locationNickname, found->city);
    }
    if (!names.isEmpty())
        text += QLatin1Char('\n') + names.join(QLatin1Char('\n'));
    return text;
}

// Asks, sends the decision and then refreshes the screen. The ids come by value because the work
// goes on in a coroutine after the caller has returned.
void ShipmentApprovalScreen::decide(QStringList ids, bool approve, bool bulk)
{
    if (ids.isEmpty() || m_busy)
        return;
    QPointer<ShipmentApprovalScreen> self(this);
    const AdminService* service = &m_service;
    // Composed before the coroutine starts, so the dialog names the addresses as they were loaded
    // at the time of the press, matching the copied ids.
    const QString text = question(ids, approve, bulk);
    launch(QStringLiteral("[ADMIN] shipment decision"), [self, service, ids, approve, text]() -> QCoro::Task<void> {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> answer = co_await showAdminDialog<bool>(self, std::move(answers), text);
        // The screen can be destroyed while the dialog is open, hence the check of self after each
        // wait. Comparing with an optional holding true treats "No" and a missing answer alike:
        // nothing is sent.
        if (!self || answer != std::optional<bool>(true))
            co_return;
        // The flag must be set before both rebuilds, since they read it to decide whether the new
        // buttons get a handler.
        self->m_busy = true;
        self->m_actions->rebuild();
        self->refreshToolbar();
        auto call = [service, ids, approve]() { return adminShipmentAddressAction(*service, ids, approve); };
        const OrderActionOutcome outcome = co_await runOrderAction(call);
        if (!self)
            co_return;
        // Again the flag changes first, so the rebuilt buttons work. Whatever the outcome was, the
        // selection is cleared and the addresses are fetched again.
        self->m_busy = false;
        self->m_selection->clear();
        self->m_actions->rebuild();
        self->refreshToolbar();
        self->reload();
        // Sent before the result dialog is awaited, so listeners do not have to wait for the user
        // to close it.
        emit self->outcomeShown(outcome);
        const QString doneTitle = approve ? QStringLiteral("Shipment Approved") : QStringLiteral("Shipment Rejected");
        co_await showOrderActionOutcome(self, outcome, doneTitle, QStringLiteral("Could Not Update Shipment"));
    });
}

// ---- Resale certificates -------------------------------------------------

ResaleCertificateScreen::ResaleCertificateScreen(const AdminService& service, std::function<void(const QUrl&)> openUrl,
                                                 QWidget* parent)
    : QWidget(parent), m_service(service), m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("resaleCertificateScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    using C = AdminResaleCertReview;
    // No column here has a comparison. Missing text shows as a dash, and so does an empty list of
    // states, which joins to an empty string. The last column's 336 is exactly three slots of 104,
    // two gaps of 8 and margins of 4 on each side.
    std::vector<AdminGridColumn<C>> columns{
        {{QStringLiteral("Buyer Name"), 4, std::nullopt, 160}, [](const C& c) { return AdminGridCell{aoa_review::dashIfEmpty(c.buyerName)}; }, {}},
        {{QStringLiteral("Certificate Status"), 3, std::nullopt, 130},
         [](const C& c) { return AdminGridCell{aoa_review::dashIfEmpty(aoa_review::capitalised(c.status))}; }, {}},
        {{QStringLiteral("Expiry Limit"), 3, std::nullopt, 120}, [](const C& c) { return AdminGridCell{aoa_review::dashIfEmpty(c.expiryLimit)}; }, {}},
        {{QStringLiteral("State"), 3, std::nullopt, 110},
         [](const C& c) { return AdminGridCell{aoa_review::dashIfEmpty(c.states.join(QStringLiteral(", ")))}; }, {}},
        {{QStringLiteral("Resale Cert Scope"), 3, std::nullopt, 150},
         [](const C& c) {
             // A copy, because replace() changes the string in place and the row is const. A value
             // such as "a_b" is shown as "a b".
             QString scope = c.applyScope;
             return AdminGridCell{aoa_review::dashIfEmpty(scope.replace(QLatin1Char('_'), QLatin1Char(' ')))};
         },
         {}},
        {{QStringLiteral("Temporary"), 2, std::nullopt, 90},
         [](const C& c) { return AdminGridCell{c.isTemporary ? QStringLiteral("Yes") : QStringLiteral("No")}; }, {}},
        {{QStringLiteral("Added By"), 3, std::nullopt, 140}, [](const C& c) { return AdminGridCell{aoa_review::dashIfEmpty(c.addedBy)}; }, {}},
        {{QStringLiteral("Added Date"), 3, std::nullopt, 150},
         [](const C& c) { return AdminGridCell{aoa_review::dashIfEmpty(formatResaleCertAddedDate(c.addedDate))}; }, {}},
        {{QString(), 1, 336.0, 0}, [](const C&) { return AdminGridCell{}; }, {}},
    };
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load resale certificates.");
    m_grid = new AdminDataGrid(AdminLocalGrid<C>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<C>>(m_grid, std::move(columns), adminResaleCertSearchTexts);
    QPointer<ResaleCertificateScreen> self(this);
    m_actions = new AdminGridRowWidgets(m_grid, 8, [self](int r) -> QWidget* {
        if (!self || r >= int(self->m_local->page().items.size()))
            return nullptr;
        // The handlers keep their own copy of the certificate, so a press acts on the row as it
        // was drawn even if the page has changed since.
        const C cert = self->m_local->page().items[std::size_t(r)];
        // One decision in flight takes the Approve and Reject handlers away from every row rebuilt
        // meanwhile, not just from the row being decided.
        const bool idle = self->m_deciding.isEmpty();
        const auto decision = [self, cert, idle](bool approve) {
            return idle ? std::function<void()>([self, cert, approve] {
                if (self)
                    self->decide(cert, approve);
            })
                        : std::function<void()>();
        };
        // Only a pending certificate can be decided; any other gets null here, and buttonRow still
        // receives all three cells in the same order.
        AdminRowActionButton* approve = cert.isPending() ? new AdminRowActionButton(QStringLiteral("Approve"), decision(true)) : nullptr;
        AdminRowActionButton* reject = cert.isPending() ? new AdminRowActionButton(QStringLiteral("Reject"), decision(false)) : nullptr;
        AdminRowActionButton* download = nullptr;
        // The address may be absent or present but empty, and neither gives a button. Download
        // does not depend on idle, so it keeps its handler while a decision is running.
        if (cert.documentUrl && !cert.documentUrl->isEmpty()) {
            const QString url = *cert.documentUrl;
            download = new AdminRowActionButton(QStringLiteral("Download"), [self, url] {
                if (self)
                    self->download(url);
            });
        }
        return aoa_review::buttonRow({{104, approve}, {104, reject}, {104, download}}, Qt::AlignLeft);
    });
    reload();
}

ResaleCertificateScreen::~ResaleCertificateScreen()
{
    // The rows go with the list holder; nothing may rebuild from them now.
    releaseAdminGridRowWidgets(m_grid, this);
}

void ResaleCertificateScreen::reload()
{
    m_grid->showLoading();
    const AdminService* service = &m_service;
    loadOrderActionRows<AdminResaleCertReview>(this, &ResaleCertificateScreen::m_generation, m_local.get(),
                                               [service] { return getAdminResaleCertQueue(*service); });
}

// Returns whether the address was accepted, not whether something was opened: with no m_openUrl
// set, an accepted address still gives true.
bool ResaleCertificateScreen::download(const QString& url)
{
    if (!adminDocumentUrlAllowed(url)) {
        // The warning leaves the address itself out of the log.
        qWarning("[ADMIN] resale certificate: refused a document address that is not https");
        return false;
    }
    if (m_openUrl)
        m_openUrl(QUrl(url.trimmed()));
    return true;
}

// m_deciding holds the id of the certificate being decided, and empty means idle. It is filled
// only after the user has said Yes.
void ResaleCertificateScreen::decide(const AdminResaleCertReview& cert, bool approve)
{
    if (!m_deciding.isEmpty())
        return;
    QPointer<ResaleCertificateScreen> self(this);
    const AdminService* service = &m_service;
    const QString id = cert.id;
    launch(QStringLiteral("[ADMIN] resale decision"), [self, service, id, approve]() -> QCoro::Task<void> {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> answer = co_await showAdminDialog<bool>(
            self, std::move(answers), QStringLiteral("Note: Once you proceed, you won't be able to make any further changes."),
            QStringLiteral("Do you want to proceed?"));
        // m_deciding is checked again because the dialog is a wait. If dialogs for two
        // certificates are open and the first is confirmed, a Yes on the second stops here while
        // the first request is running.
        if (!self || answer != std::optional<bool>(true) || !self->m_deciding.isEmpty())
            co_return;
        self->m_deciding = id;
        self->m_actions->rebuild();
        auto call = [service, approve, id]() { return decideAdminResaleCert(*service, approve, id); };
        const OrderActionOutcome outcome = co_await runOrderAction(call);
        if (!self)
            co_return;
        // Cleared before the rows are rebuilt, or the new buttons would have no handlers. A
        // refusal keeps the loaded rows and only restores the buttons; any other outcome, Unknown
        // included, fetches the queue again.
        self->m_deciding.clear();
        if (outcome.kind != OrderActionOutcomeKind::Refused)
            self->reload();
        else
            self->m_actions->rebuild();
        emit self->outcomeShown(outcome);
        std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
        std::optional<QString> title;
        // Only an unknown result gets a title; otherwise the dialog shows the outcome's message
        // alone.
        if (outcome.kind == OrderActionOutcomeKind::Unknown)
            title = QStringLiteral("Result Unknown");
        co_await showAdminDialog<bool>(self, std::move(ok), outcome.message, title);
    });
}

} // namespace ferrolyn
