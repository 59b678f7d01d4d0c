/*
 * Shows the buyer's resale certificates in a table and lets the user add, delete and download
 * them. The provider state is the source of the rows: refresh() copies it into the table model, at
 * construction and again on each change the listener reports. Clicks start coroutines that hold
 * guarded pointers, because the screen or the container can go away while a dialog or request is
 * open. Adding and deleting both finish in runListChange(), which locks the table during the call
 * and reports a failure. Neither edits the rows itself; a changed list arrives through the
 * provider.
 */
#include "ui/desktop/buyer_settings/resale_certs_tab.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/buyer_settings/buyer_settings_tab_parts.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "core/services/file_storage_upload_service.h"
#include "features/account/account_notifiers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/buyer_settings/buyer_settings_documents.h"
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/purchase_order/models/address_input_value.h"
#include "ui/desktop/buyer_settings/notifications_tab.h"
#include "ui/desktop/buyer_settings/payments_tab.h"
#include "features/buyer_settings/receiving_hours.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_form_support.h"
#include "ui/desktop/change_password/change_password_dialog.h"
#include "ui/desktop/resale_certificate/add_resale_cert_dialog.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/email_tag_input.h"
#include "features/seller_settings/seller_settings_models.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/common/file_upload_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace ferrolyn {

using namespace buyer_settings_tabs_detail;

// ---- Resale certificates ----

void ResaleCertTableModel::setRecords(const QList<ResaleCertRecord>& records)
{
    // An equal list leaves the model alone, since a reset would make the view drop its selection
    // and current cell. refresh() runs on changes to any part of the settings model, so equal
    // lists are to be expected.
    if (records == m_rows)
        return;
    beginResetModel();
    m_rows = records;
    endResetModel();
}

// Decides both whether the cross is drawn and whether confirmDelete() goes ahead. The id test
// comes first for a reason: confirmDelete() dereferences the id without a further check, relying
// on this returning false when there is none.
bool ResaleCertTableModel::canDelete(const ResaleCertRecord& r)
{
    return r.id.has_value() && r.isDeletable && r.status == ResaleCertStatus::approved;
}

QVariant ResaleCertTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ResaleCertRecord& r = m_rows[index.row()];
    // Colour is answered only for the status column; the other columns fall through to the role
    // check below and keep the view's default text colour.
    if (role == Qt::ForegroundRole && index.column() == status) {
        switch (r.status) {
        case ResaleCertStatus::pending:
            return QColor(0xF5, 0xC4, 0x51);
        case ResaleCertStatus::approved:
            return QColor(0x3D, 0xD6, 0x8C);
        case ResaleCertStatus::rejected:
        case ResaleCertStatus::expired:
            return QColor(0xFF, 0x5A, 0x5F);
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case certificate:
        return r.certificateUrl ? QStringLiteral("View Certificate") : QString();
    case states:
        return r.stateCodes.join(QStringLiteral(", "));
    case expiration:
        // The flag wins over a date, so a record carrying both shows no date.
        if (r.neverExpires)
            return QStringLiteral("Never expires");
        // Month and day are padded to two digits: 7 March 2026 becomes "03/07/2026". Without a
        // date the cell is blank.
        return r.expirationDate ? QStringLiteral("%1/%2/%3")
                                      .arg(r.expirationDate->month(), 2, 10, QLatin1Char('0'))
                                      .arg(r.expirationDate->day(), 2, 10, QLatin1Char('0'))
                                      .arg(r.expirationDate->year())
                                : QString();
    case status:
        switch (r.status) {
        case ResaleCertStatus::pending:
            return QStringLiteral("Pending Review");
        case ResaleCertStatus::approved:
            return QStringLiteral("Approved");
        case ResaleCertStatus::rejected:
            return QStringLiteral("Rejected");
        case ResaleCertStatus::expired:
            return QStringLiteral("Expired");
        }
        // Reached only if the stored status matches none of the enumerators; the cell is then
        // blank.
        return {};
    case remove:
        return canDelete(r) ? QStringLiteral("\u2715") : QString();
    default:
        return {};
    }
}

QVariant ResaleCertTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Looked up by section number, so the order here has to follow the column constants. The last
    // entry is blank because the delete column has no title.
    static const QStringList labels{QStringLiteral("CERTIFICATE"), QStringLiteral("STATE"), QStringLiteral("EXPIRATION"),
                                    QStringLiteral("STATUS"), QString()};
    // value() gives an empty string for a section outside the list, where at() would assert.
    return labels.value(section);
}

ResaleCertsTabScreen::ResaleCertsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new ResaleCertTableModel(this);
    m_table = makeSettingsTable(m_model, QStringLiteral("resale"), 61, body);
    // The delete column holds a single cross, so it is pinned at 40 pixels and does not take part
    // in stretching.
    m_table->horizontalHeader()->setSectionResizeMode(ResaleCertTableModel::remove, QHeaderView::Fixed);
    m_table->horizontalHeader()->resizeSection(ResaleCertTableModel::remove, 40);
    column->addWidget(m_table, 1);
    m_empty = makeSettingsEmptyState(QStringLiteral("No resale certificates on file. Use \"Add New Cert\" to add one."),
                                     QStringLiteral("resale.emptyState"), body);
    column->addWidget(m_empty);
    m_add = new QPushButton(QStringLiteral("Add New Cert  \u2295"));
    m_add->setObjectName(QStringLiteral("resale.addButton"));
    m_add->setAccessibleName(QStringLiteral("Add New Cert"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(kFieldStyle);
    connect(m_add, &QPushButton::clicked, this, [this] {
        QPointer<ResaleCertsTabScreen> self(this);
        launch(QStringLiteral("ResaleCertsTab.add"), [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->addCertificate();
        });
    });
    m_shell = new BuyerSettingsShell(container, router, BuyerSettingsTab::resaleCerts, body, m_add, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        QPointer<ResaleCertsTabScreen> self(this);
        // The row is kept as a plain number because a QModelIndex must not be held across a model
        // reset. Both targets check the number against the current records before using it.
        const int row = index.row();
        // Only the cross and certificate columns react. A click on a blank cell in either still
        // arrives here, so confirmDelete() and view() test the record themselves.
        if (index.column() == ResaleCertTableModel::remove)
            launch(QStringLiteral("ResaleCertsTab.delete"), [self, row]() -> QCoro::Task<void> {
                if (self)
                    co_await self->confirmDelete(row);
            });
        else if (index.column() == ResaleCertTableModel::certificate)
            launch(QStringLiteral("ResaleCertsTab.view"), [self, row]() -> QCoro::Task<void> {
                if (self)
                    co_await self->view(row);
            });
    });
    // Fills the table from the state already present; the listener below takes care of later
    // changes.
    refresh();
    m_modelWatch = container.read(buyerSettingsProvider).listen([this](const auto&, const auto&) { refresh(); });
}

ResaleCertsTabScreen::~ResaleCertsTabScreen() = default;

void ResaleCertsTabScreen::refresh()
{
    if (!m_container)
        return;
    const auto& items = m_container->read(buyerSettingsProvider).state().model.resaleCerts.items;
    m_model->setRecords(items);
    // The empty-state text and the table are never shown together: exactly one is visible for a
    // given list.
    m_empty->setVisible(items.isEmpty());
    m_table->setVisible(!items.isEmpty());
}

QCoro::Task<bool> ResaleCertsTabScreen::confirmDelete(int row)
{
    if (!m_container || m_busy || row < 0 || row >= m_model->records().size())
        co_return false;
    // A copy, not a reference: a refresh during the question replaces the model's rows.
    const ResaleCertRecord record = m_model->records().at(row);
    if (!ResaleCertTableModel::canDelete(record))
        co_return false;
    QPointer<ResaleCertsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    // Taken at the tap: an echo while the question is open cannot change which one goes.
    const QString id = *record.id;
    const bool yes = co_await askSettingsYesNo(self, QStringLiteral("Are you sure you want to delete?"));
    // Answering takes time, so the screen and container are checked again before any member is
    // touched.
    if (!yes || !self || !container)
        co_return false;
    // The closure owns the id and a guarded container pointer, so the request does not depend on
    // the screen. A coroutine lambda reads its captures from the closure object, which must
    // therefore outlive the call; runListChange() keeps its own copy in its frame.
    const std::function<QCoro::Task<bool>()> call = [container, id]() -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).deleteResaleCertificate(id);
    };
    co_return co_await runListChange(call);
}

// Runs an add or delete with the table disabled and m_busy set, which makes confirmDelete() refuse
// to start. The result is that of the call, whether or not the error message could be shown.
QCoro::Task<bool> ResaleCertsTabScreen::runListChange(std::function<QCoro::Task<bool>()> call)
{
    QPointer<ResaleCertsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    m_busy = true;
    m_table->setEnabled(false);
    const bool ok = co_await call();
    // With the screen gone there is nothing to unlock, and touching m_busy or m_table would be a
    // use after free. The outcome is still passed on.
    if (!self || !container)
        co_return ok;
    m_busy = false;
    m_table->setEnabled(true);
    // The table is unlocked before this wait, so it does not stay disabled while the message is
    // open. The generic text stands in when the provider holds no error.
    if (!ok)
        co_await showSettingsError(self, container->read(buyerSettingsApiErrorProvider).state().value_or(kBuyerSettingsGenericError));
    co_return ok;
}

QCoro::Task<bool> ResaleCertsTabScreen::addCertificate()
{
    if (!m_container)
        co_return false;
    QPointer<ResaleCertsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    const std::optional<ResaleCertRecord> record = co_await showSettingsResaleCertDialog(*container, this);
    // No record means there is nothing to save, so the service is not called.
    if (!record || !self || !container)
        co_return false;
    const ResaleCertRecord toSave = *record;
    const std::function<QCoro::Task<bool>()> call = [container, toSave]() -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).addResaleCertificate(toSave);
    };
    co_return co_await runListChange(call);
}

QCoro::Task<void> ResaleCertsTabScreen::view(int row)
{
    if (row < 0 || row >= m_model->records().size())
        co_return;
    QPointer<ResaleCertsTabScreen> self(this);
    // Copied into the coroutine frame so the address and file name stay valid during the download,
    // even if a refresh replaces the rows.
    const ResaleCertRecord record = m_model->records().at(row);
    if (!record.certificateUrl || record.certificateUrl->isEmpty())
        co_return;
    // C++ forbids co_await inside a catch handler, so the handler only sets this flag and the
    // message is shown after it.
    bool failed = false;
    try {
        const FileDownloadResult result = co_await downloadSettingsDocument(*record.certificateUrl, record.fileName);
        // Any other result that comes back without an exception ends quietly, with neither a
        // success nor an error message.
        if (self && result == FileDownloadResult::saved)
            co_await showSettingsSuccess(self, QStringLiteral("File Saved Successfully"));
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        co_await showSettingsError(self, QStringLiteral("Something went wrong downloading the file. Please try again."));
}

} // namespace ferrolyn
