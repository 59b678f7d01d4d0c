/*
 * Two admin screens, one that sends order or company e-mails and one that broadcasts
 * notifications, with their form helpers and the user picker of the second. Each constructor
 * builds the form, starts coroutines that load the choices, and listens to a notifier. Input leads
 * to a sync or refresh step that sets up the buttons; sending asks for confirmation, collects a
 * request and hands it to the notifier. The outcome returns through the listener, which queues the
 * result dialog on the event loop. Coroutines that use their widget after a co_await hold a
 * QPointer to it and test that first.
 */
#include "ui/desktop/admin/email/email_tool_screens.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <type_traits>

namespace ferrolyn {

namespace email_tool_screens_detail {

const AppTokens& toolTokens() { return AppTokens::dark(); }

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text.toUpper(), parent);
    QFont f = l->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; margin-top: 8px;").arg(toolTokens().textMuted.name()));
    return l;
}

// Field labels and the card the form sits on, in the admin screens' colours.
QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; margin-top: 4px;").arg(toolTokens().textMuted.name()));
    return l;
}

// One sheet for everything inside a card, scoped by the card's object name so it does not reach
// other widgets. A label with its own sheet, such as a section title, keeps its colour, because Qt
// prefers a widget's own sheet to an inherited one. The "QComboBox QLineEdit" rule undoes the
// general line edit look for the field inside an editable combo box, which would otherwise draw a
// second frame within the first.
QString toolCardSheet()
{
    const AppTokens& t = toolTokens();
    return QStringLiteral(
               "#emailToolCard{background:%1;border:1px solid %2;border-radius:12px;}"
               "#emailToolCard QLabel{color:%3;}"
               "#emailToolCard QLineEdit,#emailToolCard QComboBox,#emailToolCard QDateEdit{background:%4;color:%3;"
               "border:1px solid %2;border-radius:8px;padding:0 10px;min-height:36px;font-size:14px;"
               "selection-background-color:%5;selection-color:#000000;}"
               "#emailToolCard QLineEdit:focus,#emailToolCard QComboBox:focus,#emailToolCard QDateEdit:focus{border-color:%5;}"
               "#emailToolCard QLineEdit:disabled,#emailToolCard QComboBox:disabled,#emailToolCard QDateEdit:disabled{color:%6;}"
               "#emailToolCard QComboBox QLineEdit{border:none;background:transparent;padding:0;min-height:0;}"
               "#emailToolCard QComboBox::drop-down,#emailToolCard QDateEdit::drop-down{border:none;width:26px;}"
               "#emailToolCard QComboBox::down-arrow,#emailToolCard QDateEdit::down-arrow{"
               "image:url(:/assets/order_management/dropdown_arrow.svg);width:14px;height:14px;}"
               "#emailToolCard QComboBox QAbstractItemView{background:%7;color:%3;border:1px solid %2;"
               "selection-background-color:%5;selection-color:#000000;outline:none;}"
               "#emailToolCard QListWidget,#emailToolCard QListView{background:%4;color:%3;border:1px solid %2;"
               "border-radius:8px;padding:4px;outline:none;}"
               "#emailToolCard QListWidget::item,#emailToolCard QListView::item{padding:6px 4px;border-radius:6px;}"
               "#emailToolCard QListWidget::item:hover,#emailToolCard QListView::item:hover{background:%7;}"
               "#emailToolCard QCheckBox,#emailToolCard QRadioButton{color:%3;spacing:8px;font-size:14px;}"
               "#emailToolCard QCheckBox::indicator,#emailToolCard QListWidget::indicator,#emailToolCard QListView::indicator"
               "{width:16px;height:16px;border:1px solid %2;border-radius:3px;background:%4;}"
               "#emailToolCard QCheckBox::indicator:checked,#emailToolCard QListWidget::indicator:checked,"
               "#emailToolCard QListView::indicator:checked{background:%5;border-color:%5;}"
               "#emailToolCard QRadioButton::indicator{width:16px;height:16px;border:1px solid %2;border-radius:9px;background:%4;}"
               "#emailToolCard QRadioButton::indicator:checked{border-color:%5;background:qradialgradient(cx:0.5,cy:0.5,"
               "radius:0.5,fx:0.5,fy:0.5,stop:0 %5,stop:0.45 %5,stop:0.55 %4,stop:1 %4);}")
        .arg(t.panel.name(), t.border.name(), t.textPrimary.name(), t.inputFill.name(), t.accent.name(), t.textMuted.name(),
             t.surface.name());
}

// A card under the page title; `layout` becomes the card's column.
QWidget* toolCard(QVBoxLayout* column, QVBoxLayout** layout)
{
    // parentWidget() is the widget the column is installed on, so the column must already belong
    // to one; column() below sees to that.
    auto* card = new QWidget(column->parentWidget());
    card->setObjectName(QStringLiteral("emailToolCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(toolCardSheet());
    *layout = new QVBoxLayout(card);
    (*layout)->setContentsMargins(24, 20, 24, 24);
    (*layout)->setSpacing(8);
    column->addWidget(card);
    // The stretch takes the spare height and keeps the card at the top. Anything added to the
    // column after this lands below the stretch, at the bottom of the page.
    column->addStretch(1);
    return card;
}

// The pixmap has 24 by 24 device pixels at ratio 2, so it is painted as 12 by 12 units: the circle
// runs from 1 to 11 and leaves a margin of 1 for its smoothed edge. The transparent fill is needed
// because a new pixmap's contents are undefined.
QIcon swatch(const QColor& color)
{
    QPixmap dot(24, 24);
    dot.setDevicePixelRatio(2);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(dot);
}

// Starts hidden, so it takes no room in the form until a check fails and its text is set.
QLabel* errorLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(toolTokens().danger.name()));
    l->hide();
    return l;
}

// Returns the scroll area to place in the page and gives the inner column through `layout`. The
// holder fills the viewport while the body stops at 720 pixels: in a holder 1000 wide the body
// takes 720 at the left and the trailing stretch takes the rest.
QWidget* column(QWidget* parent, QVBoxLayout** layout)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setMaximumWidth(720);
    *layout = new QVBoxLayout(body);
    (*layout)->setContentsMargins(24, 24, 24, 24);
    (*layout)->setSpacing(8);
    auto* holder = new QWidget(scroll);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(body, 1);
    row->addStretch(0);
    scroll->setWidget(holder);
    return scroll;
}

// Shows the picker's users without copying them: the three vectors are held by reference and
// belong to BroadcastUserPicker. The model cannot notice a change in them, so the picker must call
// reset() after changing the users or the filter, and changedAll() after changing only the ticks.
class UserListModel : public QAbstractListModel {
public:
    UserListModel(const std::vector<AdminUserListItem>& users, const std::vector<int>& shown,
                  const std::vector<AdminUserListItem>& chosen, QObject* parent)
        : QAbstractListModel(parent), m_users(users), m_shown(shown), m_chosen(chosen)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Redraws the ticks of all rows and, unlike reset(), leaves the view's scroll position and
    // current row alone. It is called after a shown row was toggled, so there is at least one row
    // to name.
    void changedAll() { Q_EMIT dataChanged(index(0), index(rowCount({}) - 1)); }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.row() < 0 || index.row() >= int(m_shown.size()))
            return {};
        // Two steps lead from a row to a user: with m_shown holding 4 and 9, row 1 is the user at
        // position 9 of m_users.
        const AdminUserListItem& u = m_users[size_t(m_shown[size_t(index.row())])];
        if (role == Qt::DisplayRole)
            return (u.firstName + u' ' + u.lastName).trimmed() + QStringLiteral("  ·  ") + u.email;
        // The tick is worked out from the chosen list by id, not stored per row, so it is still
        // right after the filter moves a user to another row. The default flags do not make items
        // user-checkable; a tick changes through the picker's handler for clicks on a row.
        if (role == Qt::CheckStateRole) {
            for (const AdminUserListItem& c : m_chosen)
                if (c.id == u.id)
                    return Qt::Checked;
            return Qt::Unchecked;
        }
        return {};
    }

private:
    const std::vector<AdminUserListItem>& m_users;
    const std::vector<int>& m_shown;
    const std::vector<AdminUserListItem>& m_chosen;
};

} // namespace email_tool_screens_detail

using namespace email_tool_screens_detail;

bool generateEmailValidList(const QString& text, bool required)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]{2,}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList pieces;
    for (const QString& piece : text.trimmed().split(u';'))
        if (!piece.trimmed().isEmpty())
            pieces << piece.trimmed();
    // Text made only of spaces and semicolons counts as empty, which passes for an optional field
    // (Cc, Bcc) and fails for a required one (To).
    if (pieces.isEmpty())
        return !required;
    for (const QString& piece : pieces)
        if (!pattern.match(piece).hasMatch())
            return false;
    return true;
}

// Returns positions in `users`, in ascending order, instead of copies; they hold only as long as
// that vector is unchanged. The trimmed query is looked for in the e-mail, first name and last
// name separately, ignoring case, and an empty query keeps everyone.
std::vector<int> filterBroadcastUsers(const std::vector<AdminUserListItem>& users, const QString& query)
{
    const QString q = query.trimmed();
    std::vector<int> out;
    out.reserve(users.size());
    for (int i = 0; i < int(users.size()); ++i) {
        const AdminUserListItem& u = users[size_t(i)];
        if (q.isEmpty() || u.email.contains(q, Qt::CaseInsensitive) || u.firstName.contains(q, Qt::CaseInsensitive)
            || u.lastName.contains(q, Qt::CaseInsensitive))
            out.push_back(i);
    }
    return out;
}

// Generate Email.

GenerateEmailScreen::GenerateEmailScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("generateEmailScreen"));
    m_action = container.watch(generateEmailActionProvider);
    m_details = container.watch(generateEmailPoDetailsProvider);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* layout = nullptr;
    outer->addWidget(column(this, &layout));
    layout->addWidget(new AdminPageTitle(QStringLiteral("Generate Email"), layout->parentWidget()));
    // toolCard() overwrites `layout` with the card's column, so the page column is kept here
    // first. This name also hides the column() helper from here on, so the helper has to be called
    // before it.
    QVBoxLayout* column = layout;
    QWidget* body = toolCard(column, &layout);
    auto* modes = new QHBoxLayout;
    m_poMode = new QPushButton(QStringLiteral("PO Number"), body);
    m_companyMode = new QPushButton(QStringLiteral("Company"), body);
    for (QPushButton* b : {m_poMode, m_companyMode}) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 5px 14px; border: 1px solid %1; border-radius: 14px; background: transparent; }"
                                        "QPushButton { color: %3; font-size: 14px; }"
                                        "QPushButton:checked { background: %2; border-color: %2; color: #000; font-weight: 600; }")
                             .arg(toolTokens().border.name(), toolTokens().accent.name(), toolTokens().textPrimary.name()));
        modes->addWidget(b);
    }
    modes->addStretch(1);
    layout->addLayout(modes);
    connect(m_poMode, &QPushButton::clicked, this, [this] { setMode(GenerateEmailMode::po); });
    connect(m_companyMode, &QPushButton::clicked, this, [this] { setMode(GenerateEmailMode::company); });

    m_poSection = new QWidget(body);
    auto* po = new QVBoxLayout(m_poSection);
    po->setContentsMargins(0, 0, 0, 0);
    po->addWidget(sectionTitle(QStringLiteral("PO Number"), m_poSection));
    auto* poRow = new QHBoxLayout;
    m_po = new QLineEdit(m_poSection);
    m_po->setObjectName(QStringLiteral("generateEmailPo"));
    m_po->setPlaceholderText(QStringLiteral("e.g. S260710"));
    // Created without an action. syncFetch() supplies the action and the enabled state, at the
    // latest when setMode() at the end of the constructor reaches rebuildLines().
    m_fetch = new AdminDialogButton(QStringLiteral("Get PO Detail"), false, nullptr, m_poSection);
    m_fetch->setObjectName(QStringLiteral("generateEmailFetch"));
    poRow->addWidget(m_po, 1);
    poRow->addWidget(m_fetch);
    po->addLayout(poRow);
    m_linesHint = new QLabel(m_poSection);
    po->addWidget(m_linesHint);
    m_all = new QCheckBox(QStringLiteral("Check all PO lines"), m_poSection);
    m_all->setObjectName(QStringLiteral("generateEmailAllLines"));
    po->addWidget(m_all);
    m_lines = new QListWidget(m_poSection);
    m_lines->setObjectName(QStringLiteral("generateEmailLines"));
    m_lines->setMaximumHeight(220);
    po->addWidget(m_lines);
    layout->addWidget(m_poSection);
    connect(m_po, &QLineEdit::textChanged, this, [this] { syncFetch(); });
    connect(m_po, &QLineEdit::returnPressed, this, [this] { launchDetached(QStringLiteral("[GenerateEmail] po"), getPoDetails()); });
    // Reacts to clicked, not toggled, so the setChecked() calls in the handler below and in
    // rebuildLines() do not rewrite the ticks of the lines.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) {
        // Each change runs the itemChanged handler, which recomputes m_all while the loop is still
        // under way. Ticking the box over three unticked lines turns it off after the first and
        // second line and on again after the third. The loop uses `on`, a copy of the clicked
        // value, so this does not disturb it.
        for (int i = 0; i < m_lines->count(); ++i)
            m_lines->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    // Derives the "all" box from the lines: it is on only when there is at least one line and
    // every line is ticked. Unticking one of three lines therefore clears the box and leaves the
    // other two as they are.
    connect(m_lines, &QListWidget::itemChanged, this, [this] {
        bool all = m_lines->count() > 0;
        for (int i = 0; i < m_lines->count(); ++i)
            all = all && m_lines->item(i)->checkState() == Qt::Checked;
        const QSignalBlocker block(m_all);
        m_all->setChecked(all);
    });

    m_companySection = new QWidget(body);
    auto* company = new QVBoxLayout(m_companySection);
    company->setContentsMargins(0, 0, 0, 0);
    company->addWidget(sectionTitle(QStringLiteral("Company"), m_companySection));
    m_company = new QComboBox(m_companySection);
    m_company->setObjectName(QStringLiteral("generateEmailCompany"));
    // lineEdit() is null until the combo box is editable, so this has to come before the
    // placeholder is set. NoInsert keeps typed text from becoming a new entry, so the entries
    // remain the loaded companies.
    m_company->setEditable(true);
    m_company->setInsertPolicy(QComboBox::NoInsert);
    m_company->lineEdit()->setPlaceholderText(QStringLiteral("Select Company"));
    company->addWidget(m_company);
    layout->addWidget(m_companySection);

    layout->addWidget(sectionTitle(QStringLiteral("Email"), body));
    layout->addWidget(fieldLabel(QStringLiteral("Email Type"), body));
    m_type = new QComboBox(body);
    m_type->setObjectName(QStringLiteral("generateEmailType"));
    layout->addWidget(m_type);
    auto field = [&](const QString& labelText, const QString& name) {
        layout->addWidget(fieldLabel(labelText, body));
        auto* f = new QLineEdit(body);
        f->setObjectName(name);
        f->setPlaceholderText(QStringLiteral("Separate multiple emails with a semicolon"));
        layout->addWidget(f);
        return f;
    };
    m_to = field(QStringLiteral("To"), QStringLiteral("generateEmailTo"));
    m_cc = field(QStringLiteral("Cc"), QStringLiteral("generateEmailCc"));
    m_bcc = field(QStringLiteral("Bcc"), QStringLiteral("generateEmailBcc"));
    m_error = errorLabel(body);
    m_error->setObjectName(QStringLiteral("generateEmailError"));
    layout->addWidget(m_error);
    m_send = new AdminDialogButton(QStringLiteral("Send Email"), true, nullptr, body);
    m_send->setObjectName(QStringLiteral("generateEmailSend"));
    layout->addSpacing(8);
    layout->addWidget(m_send, 0, Qt::AlignRight);
    syncSend(false);

    // The dialog is queued instead of opened here because showResult() clears the same notifier
    // that is calling this listener. With `this` as the timer's context, the queued call is
    // dropped if the screen is destroyed first.
    m_actionListen = m_action->listen([this](const auto&, const auto& next) {
        syncSend(next.busy);
        if (next.result)
            QTimer::singleShot(0, this, [this] { showResult(); });
    });
    m_detailsListen = m_details->listen([this](const auto& previous, const auto& next) {
        rebuildLines();
        // Reports only the step from loading to finished with an error, so a later state change
        // that still carries the error does not open the dialog again.
        if (previous.loading && !next.loading && next.error) {
            QString text = *next.error;
            // Shows the bare reason: "Exception: Not found" becomes "Not found".
            text.replace(QStringLiteral("Exception: "), QString());
            launchDetached(QStringLiteral("[GenerateEmail] po error"),
                           showAdminMessage(this, AdminActionResult{false, QStringLiteral("Could Not Load PO Details"), text}));
        }
    });
    // The approved companies for company events.
    QPointer<GenerateEmailScreen> self(this);
    const AdminService* service = &container.read(adminServiceProvider);
    // Fills the company list in the background. An id may arrive as a JSON string or as a number:
    // both "17" and 17 are stored as the text 17. Strings are read with get() because dump() would
    // keep their quotes. Rows that are not objects are skipped, and a row without an id gets an
    // empty one.
    launch(QStringLiteral("[GenerateEmail] companies"), [self, service]() -> QCoro::Task<void> {
        std::vector<std::pair<QString, QString>> companies;
        bool failed = false;
        try {
            const HttpResponse reply = co_await service->client().transport.get(QStringLiteral("/user/company"));
            if (reply.data.is_array())
                for (const Json& row : reply.data)
                    if (row.is_object())
                        companies.emplace_back(row.contains("id") ? (row["id"].is_string() ? fromStd(row["id"].get<std::string>())
                                                                                          : fromStd(row["id"].dump()))
                                                                  : QString(),
                                               jsonString(row, "company_name"));
        } catch (...) {
            failed = true;
        }
        // The screen may have been closed during the request. This check has to stay ahead of
        // every use of `self` below.
        if (!self)
            co_return;
        self->m_companies = companies;
        self->m_company->clear();
        if (failed)
            self->m_company->lineEdit()->setPlaceholderText(QStringLiteral("Could not load companies."));
        for (const auto& [id, name] : companies)
            self->m_company->addItem(name, id);
        // An editable combo box selects its first entry when it is filled, so the selection is
        // taken back. Otherwise a company nobody chose would pass invalidReason().
        self->m_company->setCurrentIndex(-1);
    });
    // Begins without the details of an earlier order, then lets setMode() fill the e-mail types
    // and show the right section.
    m_details->clear();
    setMode(GenerateEmailMode::po);
}

GenerateEmailScreen::~GenerateEmailScreen() { *m_alive = false; }

// Switches between the order form and the company form and refills the e-mail types, which differ
// by mode. Both buttons are set explicitly because a click toggles a checkable button: without
// that, clicking the active mode would leave it unchecked.
void GenerateEmailScreen::setMode(GenerateEmailMode mode)
{
    // Compared before m_mode is overwritten. Clicking the active mode again keeps the typed
    // addresses and the fetched order, although the e-mail type has to be chosen anew because its
    // list is refilled.
    const bool changed = mode != m_mode;
    m_mode = mode;
    m_poMode->setChecked(mode == GenerateEmailMode::po);
    m_companyMode->setChecked(mode == GenerateEmailMode::company);
    m_poSection->setVisible(mode == GenerateEmailMode::po);
    m_companySection->setVisible(mode == GenerateEmailMode::company);
    m_type->clear();
    for (GenerateEmailEventType t : generateEmailEventsFor(mode))
        m_type->addItem(generateEmailEventLabel(t), int(t));
    // Filling the empty box can select its first entry. Index -1 is what invalidReason() takes as
    // "no type chosen", so the selection is removed after the loop.
    m_type->setCurrentIndex(-1);
    m_type->setPlaceholderText(QStringLiteral("Choose One"));
    if (changed)
        resetForm();
    rebuildLines();
}

// Empties the form after a successful send or a change of mode. Clearing the order number also
// updates the fetch button through textChanged, and clearing m_details removes the old order's
// lines, so they cannot be sent with the next request.
void GenerateEmailScreen::resetForm()
{
    m_po->clear();
    m_to->clear();
    m_cc->clear();
    m_bcc->clear();
    m_details->clear();
    m_type->setCurrentIndex(-1);
    m_company->setCurrentIndex(-1);
    m_error->hide();
}

// Redraws the order lines from the state of m_details. It runs on each change of that state and at
// the end of setMode(). The list is built anew with every line unticked, so earlier ticks are
// lost.
void GenerateEmailScreen::rebuildLines()
{
    const GenerateEmailPoDetailsState& s = m_details->state();
    // Adding items and setting their data and ticks would emit itemChanged for each step and run
    // the handler that recomputes m_all on a half-built list. With the signals blocked, m_all is
    // simply set to off below.
    const QSignalBlocker block(m_lines);
    m_lines->clear();
    // The hint is visible only after a completed fetch without an error, so "No PO lines found"
    // does not appear during loading or before the first fetch. The list and its box need at least
    // one line as well.
    const bool show = s.fetched && !s.loading && !s.error;
    syncFetch();
    m_fetch->setText(s.loading ? QStringLiteral("Loading…") : QStringLiteral("Get PO Detail"));
    m_linesHint->setVisible(show);
    m_linesHint->setText(s.lines.empty() ? QStringLiteral("No PO lines found for this PO.")
                                         : QStringLiteral("PO Lines of %1").arg(s.poNumber));
    m_all->setVisible(show && !s.lines.empty());
    m_lines->setVisible(show && !s.lines.empty());
    m_all->setChecked(false);
    for (const GenerateEmailPoLine& line : s.lines) {
        auto* item = new QListWidgetItem(QStringLiteral("PO Line %1").arg(line.poLine), m_lines);
        // The line's id travels with the item; send() reads it back from the ticked rows.
        item->setData(Qt::UserRole, line.purchaseOrderLineId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Offers the fetch only when the field holds more than spaces and no fetch is running. It depends
// on both the text and the loading flag, so the field's textChanged and rebuildLines() both call
// it.
void GenerateEmailScreen::syncFetch()
{
    setAdminButtonAction(m_fetch, !m_po->text().trimmed().isEmpty() && !m_details->state().loading,
                         [this] { launchDetached(QStringLiteral("[GenerateEmail] po"), getPoDetails()); });
}

void GenerateEmailScreen::syncSend(bool busy)
{
    setAdminButtonAction(m_send, !busy, [this] { launchDetached(QStringLiteral("[GenerateEmail] send"), send()); });
}

// Also started by the return key, which does not go through the button's enabled state, so the
// empty number is checked again here.
QCoro::Task<void> GenerateEmailScreen::getPoDetails()
{
    const QString po = m_po->text().trimmed();
    if (po.isEmpty())
        co_return;
    // The addresses were typed for the previous order and are cleared before the new one is
    // fetched, so they are not carried over to it.
    m_to->clear();
    m_cc->clear();
    m_bcc->clear();
    co_await m_details->fetch(po);
}

// Returns the first thing that stops a send, or nothing when the form is ready. The order decides
// which message the user sees: type, To, Cc and Bcc, then the part that belongs to the mode. The
// order part is checked first in its own branch, which returns, so a company is asked for only in
// company mode.
std::optional<QString> GenerateEmailScreen::invalidReason() const
{
    if (m_type->currentIndex() < 0)
        return QStringLiteral("Choose an e-mail type.");
    if (!generateEmailValidList(m_to->text(), true))
        return QStringLiteral("Enter valid To addresses.");
    if (!generateEmailValidList(m_cc->text(), false) || !generateEmailValidList(m_bcc->text(), false))
        return QStringLiteral("Enter valid Cc and Bcc addresses.");
    if (m_mode == GenerateEmailMode::po) {
        const GenerateEmailPoDetailsState& s = m_details->state();
        // A fetch that is still running counts as no details, since the lines on screen may not be
        // those of the order being loaded.
        if (!s.fetched || s.loading || s.lines.empty())
            return QStringLiteral("Get the PO details first.");
        bool any = false;
        for (int i = 0; i < m_lines->count(); ++i)
            any = any || m_lines->item(i)->checkState() == Qt::Checked;
        if (!any)
            return QStringLiteral("Select at least one PO line.");
        return std::nullopt;
    }
    // In an editable combo box the index can still point at the last chosen company while its text
    // has been edited. Comparing the text with the entry refuses that case, so the company sent is
    // the one the field shows.
    const int index = m_company->currentIndex();
    if (index < 0 || m_company->currentText() != m_company->itemText(index))
        return QStringLiteral("Select a company.");
    return std::nullopt;
}

// Checks the form, asks for confirmation, then builds the request from the fields. A failed check
// is written into the form and ends the send before the dialog opens. The result is not handled
// here: it arrives through the listener on m_action and is shown by showResult().
QCoro::Task<void> GenerateEmailScreen::send()
{
    if (const std::optional<QString> reason = invalidReason()) {
        m_error->setText(*reason);
        m_error->show();
        co_return;
    }
    m_error->hide();
    QPointer<GenerateEmailScreen> self(this);
    std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
    const std::optional<bool> yes = co_await showAdminDialog<bool>(this, std::move(answers), QStringLiteral("Do you want to continue ?"));
    // An unanswered dialog and "No" both differ from optional(true), so only an explicit "Yes"
    // goes on. `self` is tested first because the screen may have closed while the dialog was
    // open.
    if (!self || yes != std::optional<bool>(true))
        co_return;
    GenerateEmailRequest request;
    // setMode() stored the event's number as item data beside the label, so the choice is read
    // back from that number and not from the displayed text.
    request.event = GenerateEmailEventType(m_type->currentData().toInt());
    request.to = m_to->text().trimmed();
    request.cc = m_cc->text().trimmed();
    request.bcc = m_bcc->text().trimmed();
    if (m_mode == GenerateEmailMode::po) {
        // The order the lines were fetched for, whatever the field holds now.
        request.poNumber = m_details->state().poNumber;
        std::vector<QString> ids;
        for (int i = 0; i < m_lines->count(); ++i)
            if (m_lines->item(i)->checkState() == Qt::Checked)
                ids.push_back(m_lines->item(i)->data(Qt::UserRole).toString());
        request.poLineIds = ids;
    } else {
        // The company's id, stored as item data when the list was loaded; invalidReason() has
        // already made sure that an entry is selected.
        request.companyId = m_company->currentData().toString();
    }
    co_await m_action->send(std::move(request));
}

// Shows the outcome of a send once. The result is copied out before the notifier is cleared, and a
// queued call that finds no result returns without a dialog.
void GenerateEmailScreen::showResult()
{
    const std::optional<GenerateEmailResult> result = m_action->state().result;
    if (!result)
        return;
    m_action->clear();
    const bool sent = std::holds_alternative<GenerateEmailMessage>(*result);
    AdminActionResult shown{sent, sent ? QStringLiteral("Email Sent") : QStringLiteral("Could Not Send Email"),
                            sent ? std::get<GenerateEmailMessage>(*result).message : std::get<GenerateEmailFailure>(*result).message};
    QPointer<GenerateEmailScreen> self(this);
    // The dialog outlives this function, so the coroutine takes its own copies of `shown` and
    // `sent`.
    launch(QStringLiteral("[GenerateEmail] result"), [self, shown, sent]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await showAdminMessage(self, shown);
        // Only a successful send empties the form. After a failure the input stays, so it can be
        // corrected and sent again.
        if (self && sent)
            self->resetForm();
    });
}

// User picker.

BroadcastUserPicker::BroadcastUserPicker(const AdminService& service, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("broadcastUserPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("broadcastUserSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search users by name or e-mail"));
    m_status = new QLabel(QStringLiteral("Loading users…"), this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("broadcastUserList"));
    m_list->setUniformItemSizes(true);
    m_list->setMinimumHeight(220);
    // The model keeps references to the three vectors, so from here on they may be changed in
    // place but the model has to be told.
    m_list->setModel(new UserListModel(m_users, m_shown, m_chosen, m_list));
    m_chosenLabel = new QLabel(this);
    layout->addWidget(m_search);
    layout->addWidget(m_status);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_chosenLabel);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { toggleShownRow(index.row()); });
    QPointer<BroadcastUserPicker> self(this);
    const AdminService* admin = &service;
    // Loads the whole user list once; later searches only filter it in memory. On failure the list
    // stays empty, the status line tells why, and m_loaded stays false.
    launch(QStringLiteral("[Broadcast] users"), [self, admin]() -> QCoro::Task<void> {
        std::vector<AdminUserListItem> users;
        bool failed = false;
        try {
            users = co_await admin->getUserList();
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        // The positions in m_shown belong to the old list, so refilter() must run before control
        // returns to the event loop and the view asks for rows.
        self->m_users = std::move(users);
        self->m_loaded = !failed;
        self->m_status->setText(failed ? QString(QStringLiteral("Could not load users.")) : QString());
        self->m_status->setVisible(failed);
        self->refilter();
        // Emitted last, so a receiver finds the users, the filter and the status already updated.
        Q_EMIT self->loadedChanged();
    });
    refilter();
}

// Recomputes the visible rows from the search text. The chosen users are not touched: someone
// picked under one search still counts in the label when the next search hides them.
void BroadcastUserPicker::refilter()
{
    m_shown = filterBroadcastUsers(m_users, m_search->text());
    static_cast<UserListModel*>(m_list->model())->reset();
    m_chosenLabel->setText(m_chosen.empty() ? QStringLiteral("No users selected")
                                            : QStringLiteral("%1 selected").arg(m_chosen.size()));
}

// Adds or removes the user behind a visible row. The row is a position in the filtered list and is
// refused when it lies outside it. Users are matched by id and stored as copies, so a choice does
// not depend on the filter or on positions in m_users.
void BroadcastUserPicker::toggleShownRow(int row)
{
    if (row < 0 || row >= int(m_shown.size()))
        return;
    const AdminUserListItem& user = m_users[size_t(m_shown[size_t(row)])];
    const auto it = std::find_if(m_chosen.begin(), m_chosen.end(), [&](const AdminUserListItem& u) { return u.id == user.id; });
    if (it != m_chosen.end())
        m_chosen.erase(it);
    else
        m_chosen.push_back(user);
    static_cast<UserListModel*>(m_list->model())->changedAll();
    m_chosenLabel->setText(m_chosen.empty() ? QStringLiteral("No users selected") : QStringLiteral("%1 selected").arg(m_chosen.size()));
    Q_EMIT chosenChanged();
}

// Empties the selection and redraws ticks and label through refilter(), then reports it. The
// search text stays, so the same rows remain visible.
void BroadcastUserPicker::clearChosen()
{
    m_chosen.clear();
    refilter();
    Q_EMIT chosenChanged();
}

// Broadcast screen.

BroadcastNotificationsScreen::BroadcastNotificationsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("broadcastNotificationsScreen"));
    m_sender = container.watch(broadcastSendProvider);
    // Paired with the call in the destructor, which sets it back to false.
    m_sender->setViewerPresent(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* layout = nullptr;
    outer->addWidget(column(this, &layout));
    layout->addWidget(new AdminPageTitle(QStringLiteral("Broadcast Notifications"), layout->parentWidget()));
    QVBoxLayout* column = layout;
    QWidget* body = toolCard(column, &layout);
    m_status = new QLabel(QStringLiteral("Loading…"), body);
    layout->addWidget(m_status);
    m_form = new QWidget(body);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);
    form->addWidget(fieldLabel(QStringLiteral("Notification"), m_form));
    m_event = new QComboBox(m_form);
    m_event->setObjectName(QStringLiteral("broadcastEvent"));
    m_event->setFixedWidth(320);
    m_event->setPlaceholderText(QStringLiteral("Choose One"));
    form->addWidget(m_event);
    // activated fires only when the user picks an entry. The setCurrentIndex() calls in
    // chooseEvent() and resetForm() therefore do not come back in here.
    connect(m_event, &QComboBox::activated, this, [this](int index) { chooseEvent(m_event->itemText(index)); });

    m_poRow = new QWidget(m_form);
    auto* poLayout = new QVBoxLayout(m_poRow);
    poLayout->setContentsMargins(0, 0, 0, 0);
    m_po = new QComboBox(m_poRow);
    m_po->setObjectName(QStringLiteral("broadcastPo"));
    // Only an editable combo box has a line edit and a completer, so this precedes the calls below
    // that use them.
    m_po->setEditable(true);
    m_po->setInsertPolicy(QComboBox::NoInsert);
    m_po->setFixedWidth(320);
    m_po->lineEdit()->setPlaceholderText(QStringLiteral("Choose PO#"));
    // Typing lists the orders whose number holds the text anywhere, in any case.
    m_po->completer()->setFilterMode(Qt::MatchContains);
    m_po->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // A match in the middle of a number cannot be completed inline behind the typed text, so the
    // matches are listed in a popup: "071" offers "S260710".
    m_po->completer()->setCompletionMode(QCompleter::PopupCompletion);
    poLayout->addWidget(m_po);
    form->addWidget(m_poRow);
    connect(m_po, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    // Editing the text need not change the current index. Without this connection the send button
    // would stay enabled for an order number that no longer matches an entry.
    connect(m_po->lineEdit(), &QLineEdit::textEdited, this, [this] { refresh(); });

    m_templatedNote = new QLabel(m_form);
    m_templatedNote->setWordWrap(true);
    QFont italic = m_templatedNote->font();
    italic.setItalic(true);
    m_templatedNote->setFont(italic);
    form->addWidget(m_templatedNote);

    m_composer = new QWidget(m_form);
    auto* composer = new QVBoxLayout(m_composer);
    composer->setContentsMargins(0, 0, 0, 0);
    composer->setSpacing(8);
    composer->addWidget(fieldLabel(QStringLiteral("Message"), m_composer));
    m_message = new QLineEdit(m_composer);
    m_message->setObjectName(QStringLiteral("broadcastMessage"));
    m_message->setPlaceholderText(QStringLiteral("Message"));
    m_message->setMaxLength(75);
    composer->addWidget(m_message);
    connect(m_message, &QLineEdit::textChanged, this, [this] { refresh(); });
    // An empty message is only pointed out once the admin has typed in it.
    connect(m_message, &QLineEdit::textEdited, this, [this] {
        m_messageTouched = true;
        refresh();
    });
    m_hasExpiry = new QCheckBox(QStringLiteral("Expiration Date (optional)"), m_composer);
    m_expiry = new QDateEdit(QDate::currentDate(), m_composer);
    m_expiry->setCalendarPopup(true);
    m_expiry->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    m_expiry->setMinimumDate(QDate::currentDate());
    // The date runs from today to 1 January five years on: opened in 2030, the last day offered is
    // 1 January 2035.
    m_expiry->setMaximumDate(QDate(QDate::currentDate().year() + 5, 1, 1));
    m_expiry->setFixedWidth(320);
    // Disabled until the box is ticked. The date always has a value, so confirmAndSend() goes by
    // the box to decide whether an expiry is sent.
    m_expiry->setEnabled(false);
    connect(m_hasExpiry, &QCheckBox::toggled, m_expiry, &QDateEdit::setEnabled);
    composer->addWidget(m_hasExpiry);
    composer->addWidget(m_expiry);
    // Builds one titled row of radio buttons for a list of enum values, ticks the one equal to
    // `current`, and collects the buttons in `buttons` in the order of `values`. chooseAudience()
    // and resetForm() pick buttons by position, so that order is part of the contract.
    auto group = [&](const QString& title, auto values, auto labelOf, auto current, auto onChoose, std::vector<QRadioButton*>& buttons,
                     const QString& name) {
        composer->addWidget(fieldLabel(title, m_composer));
        auto* row = new QHBoxLayout;
        // All three groups share m_composer as parent, and radio buttons with one parent exclude
        // each other by default. A button group for each row keeps a choice of colour from
        // clearing the choice of action.
        auto* exclusive = new QButtonGroup(m_composer);
        int n = 0;
        for (auto value : values) {
            auto* b = new QRadioButton(labelOf(value), m_composer);
            b->setCursor(Qt::PointingHandCursor);
            // Decided when the lambda is instantiated: the comparison with BroadcastSeverity
            // values would not compile for the other two enums, so the swatch code exists only for
            // the severity row.
            if constexpr (std::is_same_v<decltype(value), BroadcastSeverity>)
                b->setIcon(swatch(value == BroadcastSeverity::Low      ? toolTokens().severityLow
                                  : value == BroadcastSeverity::Medium ? toolTokens().severityMedium
                                                                       : toolTokens().severityHigh));
            // Numbers the names from 0 within a group, so the severity row has broadcastSeverity0
            // to broadcastSeverity2.
            b->setObjectName(name + QString::number(n++));
            b->setChecked(value == current);
            exclusive->addButton(b);
            // Both captures are copies, since a click comes long after this lambda's locals are
            // gone. clicked is not emitted by setChecked(), so code that ticks a button must also
            // set the matching member.
            connect(b, &QRadioButton::clicked, this, [onChoose, value] { onChoose(value); });
            row->addWidget(b);
            buttons.push_back(b);
        }
        row->addStretch(1);
        composer->addLayout(row);
    };
    group(QStringLiteral("Background Color"), std::vector{BroadcastSeverity::Low, BroadcastSeverity::Medium, BroadcastSeverity::High},
          broadcastSeverityLabel, m_severity, [this](BroadcastSeverity v) { m_severity = v; }, m_severityButtons,
          QStringLiteral("broadcastSeverity"));
    group(QStringLiteral("Action"), std::vector{BroadcastAction::Refresh, BroadcastAction::Close}, broadcastActionLabel, m_action,
          [this](BroadcastAction v) { m_action = v; }, m_actionButtons, QStringLiteral("broadcastAction"));
    group(QStringLiteral("Send To"),
          std::vector{BroadcastSendTo::All, BroadcastSendTo::Buyers, BroadcastSendTo::Sellers, BroadcastSendTo::Users},
          broadcastSendToLabel, m_audience, [this](BroadcastSendTo v) { chooseAudience(v); }, m_audienceButtons,
          QStringLiteral("broadcastSendTo"));
    m_users = new BroadcastUserPicker(container.read(adminServiceProvider), m_composer);
    composer->addWidget(m_users);
    connect(m_users, &BroadcastUserPicker::chosenChanged, this, [this] { refresh(); });
    form->addWidget(m_composer);

    m_send = new AdminDialogButton(QStringLiteral("Send Notification"), true, nullptr, m_form);
    m_send->setObjectName(QStringLiteral("broadcastSend"));
    form->addSpacing(6);
    form->addWidget(m_send, 0, Qt::AlignLeft);
    m_blocked = new QLabel(m_form);
    m_blocked->setObjectName(QStringLiteral("broadcastBlocked"));
    m_blocked->setWordWrap(true);
    QFont note = m_blocked->font();
    note.setItalic(true);
    m_blocked->setFont(note);
    m_blocked->setStyleSheet(QStringLiteral("color: %1;").arg(toolTokens().textMuted.name()));
    m_blocked->hide();
    form->addWidget(m_blocked);
    layout->addWidget(m_form);
    // The form appears only when the events have loaded; until then, and after a failure, the
    // status line stands in its place.
    m_form->hide();

    // refresh() runs on each change so the button can show that a send is running. The outcome
    // dialog is queued for the next turn of the event loop, so the notifier finishes telling its
    // listeners first, and the timer is dropped with the screen.
    m_sendListen = m_sender->listen([this](const auto&, const auto& next) {
        refresh();
        if (next.result || next.error)
            QTimer::singleShot(0, this, [this] { showOutcome(); });
    });
    QPointer<BroadcastNotificationsScreen> self(this);
    const AdminService* service = &container.read(adminServiceProvider);
    launch(QStringLiteral("[Broadcast] events"), [self, service]() -> QCoro::Task<void> {
        std::vector<BroadcastNotificationEvent> events;
        bool failed = false;
        try {
            events = co_await AdminBroadcastReads(*service).getBroadcastNotificationEvents();
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        // Keeps the offered events, not the raw reply. selected() looks names up in this list, and
        // the combo box is filled from it, so both hold the same names.
        self->m_events = offeredBroadcastEvents(events);
        self->m_eventsLoaded = !failed;
        self->m_status->setText(failed ? QString(QStringLiteral("Could not load notification events.")) : QString());
        self->m_status->setVisible(failed);
        self->m_form->setVisible(!failed);
        for (const BroadcastNotificationEvent& e : self->m_events)
            self->m_event->addItem(e.displayName());
        self->m_event->setCurrentIndex(-1);
        self->refresh();
        Q_EMIT self->loadedChanged();
    });
    // Sets the first state of the rows, the note and the button. It touches nearly every widget
    // made above, so it has to stay after their creation.
    refresh();
}

BroadcastNotificationsScreen::~BroadcastNotificationsScreen()
{
    *m_alive = false;
    if (m_sender)
        m_sender->setViewerPresent(false);
}

// Finds the chosen event by its display name and returns a pointer into m_events, or null when
// nothing is chosen or no name matches. The pointer is valid only until m_events is replaced, so
// it should not be kept across a co_await.
const BroadcastNotificationEvent* BroadcastNotificationsScreen::selected() const
{
    if (!m_selectedName)
        return nullptr;
    for (const BroadcastNotificationEvent& e : m_events)
        if (e.displayName() == *m_selectedName)
            return &e;
    return nullptr;
}

// Makes an event the current one and adjusts the order field. The combo box is brought into line
// too, for a caller other than the box itself.
void BroadcastNotificationsScreen::chooseEvent(const QString& displayName)
{
    m_selectedName = displayName;
    const int index = m_event->findText(displayName);
    if (m_event->currentIndex() != index)
        m_event->setCurrentIndex(index);
    const BroadcastNotificationEvent* event = selected();
    // An event without an order clears the order field, so an old choice cannot reappear later.
    // Otherwise the orders are fetched if they are not loaded yet. Only a successful load sets
    // m_posLoaded, so after a failure the next such choice tries again.
    if (!event || !event->needsPoNumber()) {
        m_po->setCurrentIndex(-1);
        m_po->clearEditText();
    } else if (!m_posLoaded) {
        loadPoOptions();
    }
    refresh();
}

// Sets the audience for a custom notification, from a click or from resetForm().
void BroadcastNotificationsScreen::chooseAudience(BroadcastSendTo to)
{
    m_audience = to;
    // The enum's number is used as the button's position, so the values have to count from 0 in
    // the order given to group(): All, Buyers, Sellers, Users.
    const int index = int(to);
    if (index < int(m_audienceButtons.size()))
        m_audienceButtons[size_t(index)]->setChecked(true);
    // Leaving "Users" drops the picked users, so they cannot end up in a message for another
    // audience. clearChosen() triggers refresh() through chosenChanged, which is why m_audience is
    // already set above.
    if (to != BroadcastSendTo::Users && !m_users->chosen().empty())
        m_users->clearChosen();
    refresh();
}

// Loads the order numbers in the background and shows progress and failure in the field's
// placeholder, where the user is about to type.
void BroadcastNotificationsScreen::loadPoOptions()
{
    QPointer<BroadcastNotificationsScreen> self(this);
    const AdminService* service = &m_container.read(adminServiceProvider);
    m_po->lineEdit()->setPlaceholderText(QStringLiteral("Choose PO# — loading…"));
    launch(QStringLiteral("[Broadcast] orders"), [self, service]() -> QCoro::Task<void> {
        std::vector<BroadcastPoOption> options;
        bool failed = false;
        try {
            options = co_await AdminBroadcastReads(*service).getBroadcastPoOptions();
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        self->m_pos = std::move(options);
        self->m_posLoaded = !failed;
        const QString placeholder = failed ? QString(QStringLiteral("Could not load purchase orders.")) : QString(QStringLiteral("Choose PO#"));
        self->m_po->lineEdit()->setPlaceholderText(placeholder);
        // Filling the box selects its first entry for a moment, and every index change would run
        // refresh(). The signals are blocked while the entries go in and the selection is removed,
        // and refresh() is then called once by hand.
        const QSignalBlocker block(self->m_po);
        for (const BroadcastPoOption& o : self->m_pos)
            self->m_po->addItem(o.buyerPoNumber);
        self->m_po->setCurrentIndex(-1);
        self->refresh();
        Q_EMIT self->loadedChanged();
    });
}

// Derives everything visible from the chosen event, the fields and the sender's state, and keeps
// no result of its own. It is therefore cheap to reason about: any handler that changes an input
// just calls it. A custom notification shows the composer; any other event shows the note about
// its audience and, if it needs one, the order field.
void BroadcastNotificationsScreen::refresh()
{
    const BroadcastNotificationEvent* event = selected();
    const bool custom = event && event->isCustomNotification();
    const bool needsPo = event && !custom && event->needsPoNumber();
    const QString role = event && event->audienceRole() ? *event->audienceRole() : QString();
    // For an event tied to an order, any role other than "seller", or none, is described as the
    // buyer.
    const QString side = role == QLatin1String("seller") ? QStringLiteral("seller") : QStringLiteral("buyer");
    m_poRow->setVisible(needsPo);
    m_composer->setVisible(custom);
    m_users->setVisible(custom && m_audience == BroadcastSendTo::Users);
    QString summary;
    if (needsPo)
        summary = QStringLiteral("the chosen order's ") + side;
    else if (role == QLatin1String("buyer"))
        summary = QStringLiteral("every buyer with notifications turned on");
    else if (role == QLatin1String("seller"))
        summary = QStringLiteral("every seller with notifications turned on");
    else if (role == QLatin1String("user"))
        summary = QStringLiteral("every user — buyer or seller — with notifications turned on");
    else
        summary = QStringLiteral("nobody, because this notification has no audience configured");
    m_templatedNote->setVisible(event && !custom);
    m_templatedNote->setText(QStringLiteral("This notification uses its own saved title and message — there is nothing to compose. "
                                            "It will go to ")
                             + summary + u'.');
    // The order counts only when the text equals the current entry. Half-typed or edited text
    // gives an empty `po`, and the send stays blocked.
    const QString po = m_po->currentIndex() >= 0 && m_po->currentText() == m_po->itemText(m_po->currentIndex())
        ? m_po->currentText()
        : QString();
    // Three cases: no value means sending is allowed; an empty string blocks without a note, as
    // when no event is chosen or the message has not been touched; any other text blocks and is
    // shown as the reason. Setting an empty string is therefore not the same as leaving it unset.
    std::optional<QString> blocked;
    if (!event) {
        blocked = QString();
    } else if (custom) {
        std::vector<qint64> ids;
        for (const AdminUserListItem& u : m_users->chosen())
            ids.push_back(u.id.toLongLong());
        if (m_message->text().trimmed().isEmpty())
            blocked = m_messageTouched ? QStringLiteral("Enter a message to send.") : QString();
        else if (m_audience == BroadcastSendTo::Users && m_users->chosen().empty())
            blocked = QStringLiteral("Select at least one user to send to.");
    } else if (needsPo && po.isEmpty()) {
        blocked = QStringLiteral("Choose a PO# — this notification goes to that order's ") + side + u'.';
    }
    const bool sending = m_sender->state().loading;
    // Sending needs both no blocking reason and no send under way, so a second click during a send
    // does nothing. confirmAndSend() reads the enabled state set here.
    setAdminButtonAction(m_send, !blocked && !sending,
                         [this] { launchDetached(QStringLiteral("[Broadcast] send"), confirmAndSend()); });
    m_send->setText(sending ? QStringLiteral("Sending…") : QStringLiteral("Send Notification"));
    m_blocked->setText(blocked.value_or(QString()));
    m_blocked->setVisible(blocked && !blocked->isEmpty());
}

// Words the audience for the confirmation dialog. A custom notification goes by the chosen
// audience, other events by their own order or role.
QString BroadcastNotificationsScreen::audiencePhrase() const
{
    const BroadcastNotificationEvent* event = selected();
    if (event && event->isCustomNotification()) {
        switch (m_audience) {
        case BroadcastSendTo::All:
            return QStringLiteral("EVERY user in this tenant");
        case BroadcastSendTo::Buyers:
            return QStringLiteral("every BUYER in this tenant");
        case BroadcastSendTo::Sellers:
            return QStringLiteral("every SELLER in this tenant");
        case BroadcastSendTo::Users:
            break;
        }
        // Reached for picked users only, as the other three audiences have returned. A single user
        // is named by e-mail, while three become "3 selected users".
        const auto& chosen = m_users->chosen();
        if (chosen.size() == 1)
            return QStringLiteral("1 selected user (") + chosen.front().email + u')';
        return QString::number(chosen.size()) + QStringLiteral(" selected users");
    }
    const QString role = event && event->audienceRole() ? *event->audienceRole() : QString();
    // The order is tested before the role, because here the role only tells which side of that one
    // order is meant: "the SELLER on PO S260710", not every seller.
    if (event && event->needsPoNumber())
        return QStringLiteral("the ") + (role == QLatin1String("seller") ? QStringLiteral("SELLER") : QStringLiteral("BUYER"))
            + QStringLiteral(" on PO ") + m_po->currentText();
    if (role == QLatin1String("buyer"))
        return QStringLiteral("EVERY BUYER in this tenant who has notifications turned on");
    if (role == QLatin1String("seller"))
        return QStringLiteral("EVERY SELLER in this tenant who has notifications turned on");
    if (role == QLatin1String("user"))
        return QStringLiteral("EVERY user in this tenant — buyers AND sellers — who has notifications turned on");
    return QStringLiteral("nobody — this notification has no audience configured");
}

// Asks for confirmation, gathers the message, clears the form and sends. The steps after the
// dialog depend on their order: the values are read, then the form is reset, then the send starts.
QCoro::Task<void> BroadcastNotificationsScreen::confirmAndSend()
{
    const BroadcastNotificationEvent* event = selected();
    // A call can come from elsewhere than the button, so the state that refresh() gave the button
    // is checked as the single test of whether the form is complete.
    if (!event || !m_send->isEnabled())
        co_return;
    // A copy, because `event` points into m_events and the code below runs after the dialog has
    // closed, possibly much later.
    const BroadcastNotificationEvent chosenEvent = *event;
    QPointer<BroadcastNotificationsScreen> self(this);
    std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
    const std::optional<bool> yes = co_await showAdminDialog<bool>(
        this, std::move(answers),
        QStringLiteral("This will send the notification to ") + audiencePhrase()
            + QStringLiteral(" and cannot be undone.\n\nDo you want to continue ?"),
        QStringLiteral("Send Notification"));
    if (!self || yes != std::optional<bool>(true))
        co_return;
    BroadcastMessage message;
    message.action = m_action;
    message.severity = m_severity;
    message.sendTo = m_audience;
    message.message = m_message->text().trimmed();
    if (m_hasExpiry->isChecked())
        message.expiryDate = m_expiry->date();
    for (const AdminUserListItem& u : m_users->chosen()) {
        bool ok = false;
        const qint64 id = u.id.toLongLong(&ok);
        // Ids are kept as text in the user list but sent as integers; one that does not parse as a
        // whole number is left out.
        if (ok)
            message.userIds.push_back(id);
    }
    // Read before the reset below, which empties this field.
    const QString po = m_po->currentText();
    resetForm();
    BroadcastSendNotifier* sender = &*m_sender;
    // Only a custom notification uses the composed message. Any other event is sent by its own
    // name with the order number, which is empty for events that need none. The outcome is
    // reported by the listener on m_sender.
    if (chosenEvent.isCustomNotification())
        co_await sender->send(std::move(message));
    else
        co_await sender->sendTemplated(chosenEvent.notificationEvent, po);
}

// Returns the form to its defaults: no event, an empty message, no expiry, severity Medium, action
// Close, audience All.
void BroadcastNotificationsScreen::resetForm()
{
    // Dropped first because clearing the fields below sets off refresh() several times. With no
    // event selected, those runs block the send silently and do not complain about an empty
    // message or a missing order.
    m_selectedName.reset();
    m_event->setCurrentIndex(-1);
    m_po->setCurrentIndex(-1);
    m_po->clearEditText();
    m_message->clear();
    m_messageTouched = false;
    m_hasExpiry->setChecked(false);
    m_severity = BroadcastSeverity::Medium;
    m_action = BroadcastAction::Close;
    // Position 1 is Medium among Low, Medium and High, and on the next line Close among Refresh
    // and Close. setChecked() does not emit clicked, so the members are set separately above and
    // must agree with these positions.
    m_severityButtons[1]->setChecked(true);
    m_actionButtons[1]->setChecked(true);
    chooseAudience(BroadcastSendTo::All);
    refresh();
}

// Turns the sender's final state into a dialog. The state is copied because the dialog is shown
// later by a coroutine; a state with neither result nor error is ignored.
void BroadcastNotificationsScreen::showOutcome()
{
    const BroadcastSendState state = m_sender->state();
    if (!state.result && !state.error)
        return;
    AdminActionResult shown;
    if (state.result && std::holds_alternative<BroadcastSendSuccess>(*state.result)) {
        const auto& success = std::get<BroadcastSendSuccess>(*state.result);
        shown.ok = true;
        // A send can succeed and still reach nobody. Zero recipients gets the title "Nothing Sent"
        // and the plain message, without a delivery count.
        if (success.recipients != 0) {
            shown.title = QStringLiteral("Notification Sent");
            // arg() applies to the literal only, so a percent sign in the success message is left
            // alone. One recipient ends in "Delivered to 1 recipient.", three in "Delivered to 3
            // recipients."
            shown.message = success.message + QStringLiteral("\n\nDelivered to %1 %2.")
                                                  .arg(success.recipients)
                                                  .arg(success.recipients == 1 ? QStringLiteral("recipient") : QStringLiteral("recipients"));
        } else {
            shown.title = QStringLiteral("Nothing Sent");
            shown.message = success.message;
        }
    } else {
        shown.title = QStringLiteral("Could Not Send");
        // A failure with a result brings its own message; without a result the sender's error text
        // is used.
        shown.message = state.result ? std::get<BroadcastSendFailure>(*state.result).message : state.error.value_or(QString());
    }
    QPointer<BroadcastNotificationsScreen> self(this);
    launch(QStringLiteral("[Broadcast] outcome"), [self, shown]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        // The outcome is acknowledged only after the dialog has closed, and not at all if the
        // screen has gone by then.
        co_await showAdminMessage(self, shown);
        if (self)
            self->m_sender->acknowledge();
    });
}

// Ties the two route names to their screens. Each build creates a new screen with the context's
// container and wraps it in the admin shell page.
void registerEmailToolScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-generate-email"), [](const RouteMatch& match, const ScreenContext& context) {
        return adminShellPage(match, context, new GenerateEmailScreen(*context.container));
    });
    screens.registerScreen(QStringLiteral("admin-broadcast-notifications"), [](const RouteMatch& match, const ScreenContext& context) {
        return adminShellPage(match, context, new BroadcastNotificationsScreen(*context.container));
    });
}

} // namespace ferrolyn
