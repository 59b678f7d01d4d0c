/*
 * Lists the external API keys of one environment in a paged grid and edits a key's seats and
 * endpoint grants in a dialog. Tab changes, grid queries and refresh() all lead to load(), which
 * numbers its requests so that only the newest answer is drawn. A reset of the grid's model runs
 * pageShown(), which puts the Edit buttons on the rows. edit() opens the form, loads the endpoint
 * groups into it, and shares one result slot between the save task and the dialog's finished
 * handler. A filled slot leads to a reload and a success message.
 */
#include "ui/desktop/admin/users/external_api_keys_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_input_formatters.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace external_api_keys_screen_detail {


// The order is a contract with keyCell(), whose case numbers are positions in this list. Column 0
// has no title because pageShown() places the Edit button there.
std::vector<AdminGridColumnDef> keyColumns()
{
    return {{QString(), 1, 80.0, 100},
            {QStringLiteral("Name"), 3, std::nullopt, 160},
            {QStringLiteral("Company Name"), 3, std::nullopt, 180},
            {QStringLiteral("Key"), 2, std::nullopt, 130},
            {QStringLiteral("Purpose"), 3, std::nullopt, 180},
            {QStringLiteral("Created Date"), 2, std::nullopt, 150}};
}

// The default branch covers column 0, where a button widget sits instead of text. The key column
// gets the masked form, so the full key does not become grid text.
AdminGridCell keyCell(const ExternalApiKey& k, int column)
{
    switch (column) {
    case 1:
        return {k.name};
    case 2:
        return {k.companyName};
    case 3:
        return {k.maskedApiKey()};
    case 4:
        return {k.purpose};
    case 5:
        return {k.createdDate};
    default:
        return {};
    }
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    return l;
}

} // namespace external_api_keys_screen_detail

using namespace external_api_keys_screen_detail;

// Keeps its own copy of the key, so a grid reload behind the dialog does not change what is being
// edited. The groups come later through setGroups(), and Submit stays off until they do.
ExternalApiKeyEditForm::ExternalApiKeyEditForm(ExternalApiKey key, QWidget* parent) : QWidget(parent), m_key(std::move(key))
{
    setObjectName(QStringLiteral("externalApiKeyEditForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("API Key : ") + m_key.maskedApiKey(), this));
    layout->addWidget(note(QStringLiteral("Maximum Allowed Seats"), this));
    m_seats = new TextController(QString::number(m_key.userSlots), this);
    FormInputOptions options;
    options.keyboardType = KeyboardKind::Number;
    options.inputFormatters.push_back(std::make_shared<AdminDigitsFormatter>());
    options.onChanged = [this](const QString&) { setChanged(); };
    layout->addWidget(new FormInputField(m_seats, new FocusHandle(this), options, this));
    auto* heading = new QLabel(QStringLiteral("Key Endpoint Mapping"), this);
    heading->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(heading);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(340);
    scroll->setFrameShape(QFrame::NoFrame);
    m_area = new QWidget;
    // The parent argument installs the layout on m_area. rebuildGroups() fetches it with
    // m_area->layout(), so it must exist before the first rebuild.
    new QVBoxLayout(m_area);
    scroll->setWidget(m_area);
    layout->addWidget(scroll);
    m_unoffered = note(QString(), this);
    m_unoffered->setObjectName(QStringLiteral("externalApiKeyUnoffered"));
    m_unoffered->hide();
    layout->addWidget(m_unoffered);
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Submit"), {}, {}, this);
    layout->addWidget(m_buttons);
    // These two come last because rebuildGroups() fills m_area and refresh() reaches into
    // m_buttons.
    rebuildGroups();
    refresh();
}

// Derives the starting selection the first time the groups hold a value. Later calls replace the
// groups but do not seed again, so ticks already made survive.
void ExternalApiKeyEditForm::setGroups(std::optional<std::vector<ExternalApiEndpointGroup>> groups)
{
    m_groups = std::move(groups);
    if (m_groups && !m_loaded) {
        // Seeded once: the key's grants that some group offers, in the key's order.
        QSet<QString> offered;
        for (const auto& g : *m_groups) {
            for (const auto& e : g.endpoints)
                offered.insert(e.value);
        }
        // With grants [a, x, b, a] and groups offering b, a and c, m_selected becomes [a, b]: x
        // has no box to tick, and the second a is a duplicate.
        for (const QString& v : m_key.endpoints) {
            if (offered.contains(v) && !m_selected.contains(v))
                m_selected << v;
        }
        const QStringList kept = externalApiKeyUnofferedGrants(*m_groups, m_key.endpoints);
        m_unoffered->setText(QStringLiteral("Kept as granted (no group offers them): ") + kept.join(QStringLiteral(", ")));
        m_unoffered->setVisible(!kept.isEmpty());
    }
    m_loaded = m_loaded || m_groups.has_value();
    rebuildGroups();
    refresh();
}

// Finds the box by the object name that rebuildGroups() sets. The search is recursive, which it
// has to be, as the box sits inside a header widget; an index without a group gives nullptr.
QCheckBox* ExternalApiKeyEditForm::groupBox(int group) const
{
    return m_area->findChild<QCheckBox*>(QStringLiteral("endpointGroup:%1").arg(group));
}

// Discards the rows and builds them again from m_groups, m_selected and m_expanded, so the state
// lives in those three and not in the widgets. This keeps a group's header box in step with its
// endpoints, and an endpoint offered by two groups ticked in both.
void ExternalApiKeyEditForm::rebuildGroups()
{
    QLayout* layout = m_area->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // This often runs inside a clicked signal of one of these widgets, and deleting the sender
        // at once would pull it away during delivery. The layout item does not own its widget, so
        // it is deleted separately.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!m_loaded) {
        layout->addWidget(note(QStringLiteral("Loading endpoints…"), m_area));
        return;
    }
    if (!m_groups) {
        layout->addWidget(note(QStringLiteral("Could not load endpoints."), m_area));
        return;
    }
    if (m_groups->empty()) {
        layout->addWidget(note(QStringLiteral("No endpoints configured."), m_area));
        return;
    }
    for (int g = 0; g < int(m_groups->size()); ++g) {
        const ExternalApiEndpointGroup& group = (*m_groups)[std::size_t(g)];
        auto* header = new QWidget(m_area);
        auto* h = new QHBoxLayout(header);
        h->setContentsMargins(0, 4, 0, 4);
        const bool expanded = m_expanded.contains(g);
        auto* name = new QToolButton(header);
        name->setText(group.name);
        name->setAutoRaise(true);
        auto* all = new QCheckBox(header);
        all->setObjectName(QStringLiteral("endpointGroup:%1").arg(g));
        // An empty group would count as fully selected if this began as true. With endpoints a and
        // b and only a selected, the result is false and the box stays unticked.
        bool every = !group.endpoints.empty();
        for (const auto& e : group.endpoints)
            every = every && m_selected.contains(e.value);
        all->setChecked(every);
        auto* chevron = new QToolButton(header);
        chevron->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
        chevron->setAutoRaise(true);
        // Folding changes only what is visible, so it rebuilds without calling setChanged() and
        // does not enable Submit.
        const auto flip = [this, g] {
            if (m_expanded.contains(g))
                m_expanded.remove(g);
            else
                m_expanded.insert(g);
            rebuildGroups();
        };
        connect(name, &QToolButton::clicked, this, flip);
        connect(chevron, &QToolButton::clicked, this, flip);
        // clicked, unlike toggled, is not emitted by setChecked(), so filling in the boxes during
        // a rebuild does not count as an edit.
        connect(all, &QCheckBox::clicked, this, [this, g](bool on) {
            // Adds just what is missing, which keeps m_selected free of duplicates: with a
            // selected, ticking a group of a and b appends b. Unticking removes the values even
            // where another group offers them too.
            for (const auto& e : (*m_groups)[std::size_t(g)].endpoints) {
                if (on && !m_selected.contains(e.value))
                    m_selected << e.value;
                else if (!on)
                    m_selected.removeAll(e.value);
            }
            setChanged();
            rebuildGroups();
        });
        h->addWidget(name);
        h->addStretch(1);
        h->addWidget(all);
        h->addWidget(chevron);
        layout->addWidget(header);
        if (!expanded)
            continue;
        for (int i = 0; i < int(group.endpoints.size()); ++i) {
            const ExternalApiEndpoint& e = group.endpoints[std::size_t(i)];
            auto* box = new QCheckBox(e.endpoint, m_area);
            box->setObjectName(QStringLiteral("endpoint:%1:%2").arg(g).arg(i));
            box->setChecked(m_selected.contains(e.value));
            // The value is captured by copy because e refers into m_groups, which a later
            // setGroups() replaces.
            connect(box, &QCheckBox::clicked, this, [this, value = e.value](bool on) {
                if (on && !m_selected.contains(value))
                    m_selected << value;
                else if (!on)
                    m_selected.removeAll(value);
                setChanged();
                rebuildGroups();
            });
            layout->addWidget(box);
        }
    }
}

// Nothing here compares with the starting values, so ticking a box and unticking it again still
// counts as a change.
void ExternalApiKeyEditForm::setChanged()
{
    m_changed = true;
    refresh();
}

// The groups are required for more than display: without them endpointsToSave() gives an empty
// list, which must not be sent as the key's mapping.
bool ExternalApiKeyEditForm::canSubmit() const
{
    return m_changed && m_groups.has_value() && !m_submitting;
}

// Text that is empty or too large for 64 bits gives 0; 9223372036854775808, one past the maximum,
// is such a case.
qint64 ExternalApiKeyEditForm::seats() const
{
    bool ok = false;
    const qint64 v = m_seats->text().trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// The original grants go in beside the selection because those that no group offers are absent
// from m_selected.
QStringList ExternalApiKeyEditForm::endpointsToSave() const
{
    return m_groups ? externalApiKeyMappingEndpoints(*m_groups, m_selected, m_key.endpoints) : QStringList{};
}

void ExternalApiKeyEditForm::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    refresh();
}

void ExternalApiKeyEditForm::setOnSubmit(std::function<void()> submit)
{
    m_submit = std::move(submit);
    refresh();
}

// The button is not bound to the state, so this has to follow each change to m_submit or to
// anything canSubmit() reads.
void ExternalApiKeyEditForm::refresh()
{
    const bool ok = canSubmit() && m_submit;
    m_buttons->submitButton()->setOnPressed(ok ? m_submit : std::function<void()>{});
    m_buttons->submitButton()->setEnabled(ok);
}

ExternalApiKeysScreen::ExternalApiKeysScreen(ExternalApiKeyService service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service))
{
    setObjectName(QStringLiteral("adminExternalApiKeysScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("External API Key-Endpoint Permissions"), this));
    m_tabs = new AdminEnvironmentTabs(m_env, [this](ExternalApiKeyEnvironment env) { select(env); }, this);
    layout->addWidget(m_tabs, 0, Qt::AlignLeft);
    AdminGridOptions options;
    options.searchDebounceMs = 1000;
    options.errorText = QStringLiteral("Could not load API keys.");
    m_grid = new AdminDataGrid(keyColumns(), options, this);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &AdminDataGrid::queryChanged, this, [this](const AdminGridQuery& q) {
        m_query = q;
        load();
    });
    // Index widgets do not survive a model reset, so the buttons are placed anew after each one.
    // The connection is stored for the destructor to cut.
    m_pageConnection = connect(m_grid->table()->model(), &QAbstractItemModel::modelReset, this, [this] { pageShown(); });
    m_grid->setQuery(m_query);
    load();
}

// The grid is a child, destroyed by ~QWidget after m_page is already gone, yet its cell callback
// points into m_page; clearing the rows first ends that link. Disconnecting before that keeps a
// reset caused by clearRows() from running pageShown() on a screen being torn down.
ExternalApiKeysScreen::~ExternalApiKeysScreen()
{
    disconnect(m_pageConnection);
    m_grid->clearRows();
}

void ExternalApiKeysScreen::select(ExternalApiKeyEnvironment env)
{
    if (env == m_env)
        return;
    // Set before load(), which copies m_env into the request.
    m_env = env;
    m_tabs->setSelected(env);
    m_query = m_query.copyWith(1);
    load();
}

void ExternalApiKeysScreen::refresh()
{
    load();
}

void ExternalApiKeysScreen::load()
{
    const int generation = ++m_generation;
    m_grid->setQuery(m_query);
    m_grid->showLoading();
    QPointer<ExternalApiKeysScreen> self(this);
    const ExternalApiKeyService service = m_service;
    const ExternalApiKeyEnvironment env = m_env;
    const AdminGridQuery query = m_query;
    launch(QStringLiteral("[ADMIN] partner keys"), [self, service, env, query, generation]() -> QCoro::Task<void> {
        std::optional<AdminGridPage<ExternalApiKey>> page;
        try {
            page = co_await service.getKeys(env, query);
        } catch (...) {
        }
        // If request 4 is still running when a tab change starts request 5, the answer to 4 finds
        // 5 in m_generation and is dropped. The test precedes the failure branch, so an outdated
        // error cannot replace newer rows either.
        if (!self || self->m_generation != generation)
            co_return;
        if (!page) {
            self->m_grid->showFailed();
            co_return;
        }
        // Stored before showPage(), because the model reset runs pageShown(), which reads m_page.
        // The cell callback keeps a pointer to these items, so they must stay in the member and
        // not in this coroutine's frame.
        self->m_page = std::move(*page);
        const auto* rows = &self->m_page.items;
        self->m_grid->showPage(int(rows->size()), self->m_page.total, self->m_page.totalPages, self->m_page.page,
                               [rows](int row, int column) { return keyCell((*rows)[std::size_t(row)], column); });
    });
}

QWidget* ExternalApiKeysScreen::editButtonOf(const QString& keyId) const
{
    return m_grid->table()->findChild<QWidget*>(QStringLiteral("externalApiKeyEdit:") + keyId);
}

void ExternalApiKeysScreen::pageShown()
{
    QTableView* table = m_grid->table();
    const int shown = table->model()->rowCount();
    // Bounded by both counts because m_page and the model are separate: if the model resets to 0
    // rows while m_page still holds 10 items, no button is made.
    for (int row = 0; row < int(m_page.items.size()) && row < shown; ++row) {
        // Copied into the button's handler, so a press does not depend on m_page, which the next
        // load overwrites.
        const ExternalApiKey key = m_page.items[std::size_t(row)];
        auto* b = new AdminDialogButton(QStringLiteral("Edit"), false, [this, key] { edit(key); }, table);
        b->setObjectName(QStringLiteral("externalApiKeyEdit:") + key.keyId);
        table->setIndexWidget(table->model()->index(row, 0), b);
    }
}

void ExternalApiKeysScreen::edit(const ExternalApiKey& key)
{
    auto* form = new ExternalApiKeyEditForm(key);
    QPointer<AdminFormDialog> dialog = new AdminFormDialog(this, QStringLiteral("Edit External API Key"), 560, form);
    dialog->setObjectName(QStringLiteral("externalApiKeyEditDialog"));
    QPointer<ExternalApiKeyEditForm> formPtr(form);
    const ExternalApiKeyService service = m_service;
    const ExternalApiKeyEnvironment env = m_env; // the environment of this edit, whatever happens later
    // Shared because the save task fills it and the finished handler reads it. It stays empty
    // after a cancel or a failed save, which the handler takes as nothing to report.
    auto result = std::make_shared<std::optional<QString>>();
    form->buttons()->cancelButton()->setOnPressed([dialog] {
        if (dialog)
            dialog->finishWith(false);
    });
    form->setOnSubmit([formPtr, dialog, service, env, result] {
        if (!formPtr || !formPtr->canSubmit())
            return;
        // Going busy drops this handler: everything it needs is copied first.
        const QPointer<ExternalApiKeyEditForm> formNow = formPtr;
        const QPointer<AdminFormDialog> dialogNow = dialog;
        const ExternalApiKeyService serviceNow = service;
        const ExternalApiKeyEnvironment envNow = env;
        const auto resultNow = result;
        // Read while the form is known to exist; the task then works from plain values and needs
        // the widgets only to show the result.
        const QStringList endpoints = formPtr->endpointsToSave();
        const qint64 seats = formPtr->seats();
        const ExternalApiKey key = formPtr->key();
        formNow->setSubmitting(true);
        launch(QStringLiteral("[ADMIN] partner key save"), [formPtr = formNow, dialog = dialogNow, service = serviceNow, env = envNow, result = resultNow, endpoints, seats,
                                                      key]() -> QCoro::Task<void> {
            QString failure;
            try {
                *result = co_await service.saveMapping(key.keyId, endpoints, env, seats, key.version);
            } catch (const ExternalApiKeyApiError& e) {
                // The service's own error supplies its message directly, while other exceptions
                // are put into words by adminFailureMessage().
                failure = e.errorMessage();
            } catch (...) {
                failure = adminFailureMessage(std::current_exception());
            }
            if (!dialog || !formPtr)
                co_return;
            // The slot is filled before the dialog closes, since closing is what makes the
            // finished handler look at it.
            if (*result) {
                dialog->finishWith(true);
                co_return;
            }
            // Restores the button and its handler, so the same edits can be submitted again after
            // the message.
            formPtr->setSubmitting(false);
            const AdminActionResult shownMessage{false, QStringLiteral("Update Failed"), failure};
            co_await showAdminMessage(dialog, shownMessage);
        });
    });
    // Runs beside the open dialog. If the dialog is gone before the answer arrives, formPtr is
    // null and the groups are dropped.
    launch(QStringLiteral("[ADMIN] endpoint groups"), [formPtr, service]() -> QCoro::Task<void> {
        std::optional<std::vector<ExternalApiEndpointGroup>> groups;
        try {
            groups = co_await service.getEndpointGroups();
        } catch (...) {
        }
        if (formPtr)
            formPtr->setGroups(std::move(groups));
    });
    QPointer<ExternalApiKeysScreen> self(this);
    // A plain connection, not an awaited signal: a dialog destroyed unfinished leaves nothing waiting.
    QObject::connect(dialog, &QDialog::finished, this, [self, dialog, result](int) {
        if (dialog)
            dialog->deleteLater();
        if (!self || !*result)
            return;
        // Reloads the environment selected now, which can differ from the one this edit was saved
        // to.
        self->refresh();
        const AdminActionResult shown = AdminActionResult{true, QStringLiteral("API Key Updated"), **result};
        launch(QStringLiteral("[ADMIN] partner key dialog result"), [self, shown]() -> QCoro::Task<void> { co_await showAdminMessage(self, shown); });
    });
    // open() returns at once instead of blocking like exec(), so the outcome arrives through the
    // finished connection made above.
    dialog->open();
}

void registerExternalApiKeyScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-external-api-keys"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               // Always the main backend; the environment travels as "env".
                               auto* body = new ExternalApiKeysScreen(ExternalApiKeyService(container.read(adminServiceProvider).client()));
                               return adminShellPage(match, context, body);
                           });
}

} // namespace ferrolyn
