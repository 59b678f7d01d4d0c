/*
 * Shows the buyer's ship-to locations in a table and opens the editor dialog for a new or a saved
 * one. Locations flow one way: a change in the settings provider calls `refresh`, which hands the
 * list to the table model, and the model turns it into the smallest set of row signals and builds
 * cell texts on demand. Cells, headers, column sizing and clicks all go through `columnAt`,
 * because the visible columns depend on the tenant. Nothing is edited here: the editor gets a copy
 * of a location, and its changes show up once the provider's state changes.
 */
#include "ui/desktop/buyer_settings/ship_to_tab.h"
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

// ---- Ship-to locations ----

ShipToTableModel::ShipToTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Fills `m_columns`, which starts out empty; without this call the model would report no
    // columns at all.
    setShowStatus(false);
}

// A full model reset is used because the column set itself changes, which row signals can't
// express. The lists hold enum values in display order, so a section number is not a `Column`:
// section 4 is `contact` in the long layout and `status` in the short one.
void ShipToTableModel::setShowStatus(bool showStatus)
{
    beginResetModel();
    m_showStatus = showStatus;
    m_columns = showStatus ? QList<Column>{nickname, address, hours, isDefault, status, edit}
                           : QList<Column>{nickname, address, hours, appointment, contact, docs, isDefault, edit};
    endResetModel();
}

// Updates the rows in place instead of resetting the model, so that a view can keep its selection
// and scroll position. Rows are recognised by id, so an id is expected to occur once in the list.
// With rows A, B, C and `next` C, A, D: B is removed, C moves in front of A, A is already in place
// and D is inserted at the end.
void ShipToTableModel::setLocations(const QList<ShipmentFormModel>& next)
{
    // Same ids in the same order: repaint the rows that changed.
    bool sameIds = next.size() == m_rows.size();
    // The sizes are compared first, so indexing both lists with the same `i` stays in range, and
    // the loop stops at the first differing id.
    for (qsizetype i = 0; sameIds && i < next.size(); ++i)
        sameIds = next[i].id == m_rows[i].id;
    if (sameIds) {
        for (qsizetype i = 0; i < next.size(); ++i) {
            // Compares the whole record, so an update that leaves a location unchanged causes no
            // repaint.
            if (!(next[i] == m_rows[i])) {
                m_rows[i] = next[i];
                emit dataChanged(index(int(i), 0), index(int(i), columnCount() - 1));
            }
        }
        return;
    }
    // Removals and insertions one location at a time, by id.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        // The walk runs from the last row up, so removing row `i` doesn't shift the rows still to
        // be checked.
        const bool kept = std::any_of(next.begin(), next.end(), [&](const ShipmentFormModel& s) { return s.id == m_rows[i].id; });
        if (!kept) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // On entering step `i`, rows 0 to `i` - 1 already match `next`. Each step puts the right
    // location at row `i`, by keeping, moving or inserting, and so extends that range by one.
    for (int i = 0; i < int(next.size()); ++i) {
        if (i < int(m_rows.size()) && m_rows[i].id == next[i].id) {
            if (!(m_rows[i] == next[i])) {
                m_rows[i] = next[i];
                emit dataChanged(index(i, 0), index(i, columnCount() - 1));
            }
            continue;
        }
        // The search can start at `i` because the rows above are settled. Row `i` itself was ruled
        // out just before, so a hit lies further down and the move goes upwards, which
        // `beginMoveRows` accepts with `i` as the destination.
        const auto at = std::find_if(m_rows.begin() + i, m_rows.end(), [&](const ShipmentFormModel& s) { return s.id == next[i].id; });
        if (at != m_rows.end()) {
            // Turned into an index now, since changing the list may invalidate the iterator.
            const int from = int(at - m_rows.begin());
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            // The move carries the old record along; the new contents are written afterwards and
            // announced separately.
            m_rows[i] = next[i];
            emit dataChanged(index(i, 0), index(i, columnCount() - 1));
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, next[i]);
            endInsertRows();
        }
    }
}

QVariant ShipToTableModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the list as well, so an index kept from before a removal yields
    // an empty value instead of reading past the end.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ShipmentFormModel& s = m_rows[index.row()];
    const Column column = columnAt(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::ForegroundRole && column == status) {
        // A location without an approval counts as pending, here for the colour and below for the
        // text; the two have to agree.
        const ShipmentApproval approval = s.hasApproval ? s.approval : ShipmentApproval::pending;
        return approval == ShipmentApproval::approved ? QColor(0x3D, 0xD6, 0x8C)
               : approval == ShipmentApproval::rejected ? QColor(0xFF, 0x5A, 0x5F)
                                                        : QColor(0xF5, 0xC4, 0x51);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (column) {
    case nickname:
        return s.locationNickName;
    case address: {
        QStringList lines;
        if (!s.address.line1.isEmpty())
            lines << s.address.line1;
        if (!s.address.line2.isEmpty())
            lines << s.address.line2;
        // City, state and zip share one line, and empty parts are left out before joining so that
        // no stray gaps appear: "Austin", "" and "78701" give "Austin  78701".
        QStringList tail;
        for (const QString& part : {s.address.city, s.address.stateCode, s.address.zip})
            if (!part.isEmpty())
                tail << part;
        if (!tail.isEmpty())
            lines << tail.join(QStringLiteral("  "));
        return lines.join(QLatin1Char('\n'));
    }
    case hours: {
        QStringList lines;
        for (const ReceivingHoursRow& row : s.receivingHours)
            lines << formatHoursRow(row);
        return lines.join(QLatin1Char('\n'));
    }
    case appointment:
        return s.deliveryApptRequired ? QStringLiteral("Yes") : QStringLiteral("No");
    case contact: {
        QStringList lines;
        // The pattern "." matches any non-empty name, so the filter drops the empty ones before
        // the join. A contact with just the last name "Lee" gives "Lee", without a leading space.
        const QString name = QStringList{s.deliveryContact.firstName, s.deliveryContact.lastName}.filter(QRegularExpression(QStringLiteral("."))).join(QLatin1Char(' '));
        for (const QString& part : {name, s.deliveryContact.email, formatPhoneDigits(s.deliveryContact.phone)})
            if (!part.isEmpty())
                lines << part;
        return lines.join(QLatin1Char('\n'));
    }
    case docs:
        return s.shippingDocsEmails.join(QStringLiteral(", "));
    case isDefault:
        return s.isDefault ? QStringLiteral("\u2713") : QString();
    case status:
        switch (s.hasApproval ? s.approval : ShipmentApproval::pending) {
        case ShipmentApproval::approved:
            return QStringLiteral("Approved");
        case ShipmentApproval::rejected:
            return QStringLiteral("Rejected");
        case ShipmentApproval::pending:
            return QStringLiteral("Pending");
        }
        return {};
    case edit:
        return QStringLiteral("Edit");
    // Also catches `columnCount_`, which `columnAt` returns for a section outside the current
    // layout.
    default:
        return {};
    }
}

QVariant ShipToTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by the `Column` value, not by section, so the order has to follow the enum. In the
    // short layout section 3 is `isDefault`, value 6, and gets "SET AS\nDEFAULT". The last entry
    // leaves the edit column without a title, and `value` returns an empty string for
    // `columnCount_`.
    static const QStringList labels{QStringLiteral("LOCATION\nNICKNAME"), QStringLiteral("ADDRESS"), QStringLiteral("HOURS"),
                                    QStringLiteral("APPT\nREQ'D"),        QStringLiteral("DELIVERY\nCONTACT"),
                                    QStringLiteral("EMAIL\nDOCS TO"),     QStringLiteral("SET AS\nDEFAULT"),
                                    QStringLiteral("STATUS"),             QString()};
    return labels.value(columnAt(section));
}

ShipmentsTabScreen::ShipmentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new ShipToTableModel(this);
    m_table = makeSettingsTable(m_model, QStringLiteral("shipment"), 96, body);
    m_table->horizontalHeader()->setFixedHeight(46);
    m_table->setWordWrap(true);
    column->addWidget(m_table, 1);
    m_empty = makeSettingsEmptyState(QStringLiteral("No ship-to addresses yet. Use \"Create New Ship-to\" to add one."),
                                     QStringLiteral("shipment.emptyState"), body);
    column->addWidget(m_empty);
    const bool willCallOnly = container.read(clientConfigProvider).state().isDuvanel();
    // Has to come before the loop below, which finds the columns to size by asking the model what
    // each section shows.
    m_model->setShowStatus(container.read(clientConfigProvider).state().isZdx());
    // The hours, the contact and the documents' e-mails are read whole: their
    // columns take their widest line, the others share the rest, and a row is
    // as tall as its lines.
    for (int section = 0; section < m_model->columnCount(); ++section) {
        const ShipToTableModel::Column column = m_model->columnAt(section);
        if (column == ShipToTableModel::hours || column == ShipToTableModel::contact || column == ShipToTableModel::docs)
            m_table->horizontalHeader()->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    }
    // Sets the floor for short rows; taller ones grow with their contents through the resize mode.
    m_table->verticalHeader()->setMinimumSectionSize(61);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_create = new QPushButton(QStringLiteral("Create New Ship-to  \u2295"));
    m_create->setObjectName(QStringLiteral("shipment.createNew"));
    // In this mode the button is disabled and the table is hidden further down, which closes both
    // ways into the editor on this page.
    m_create->setEnabled(!willCallOnly);
    m_create->setStyleSheet(kFieldStyle);
    m_shell = new BuyerSettingsShell(container, router, BuyerSettingsTab::shipments, body, m_create, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    // Done once here, as `refresh` touches neither the table's visibility nor the label's text.
    if (willCallOnly) {
        m_table->hide();
        m_empty->setText(QStringLiteral("This application currently supports 'Will Call' orders only. You can enter your company's "
                                        "shipping destinations for 'Delivered' orders once enabled."));
    }
    // Shows the locations already in the state; the listener registered next takes care of later
    // changes.
    refresh();
    m_modelWatch = container.read(buyerSettingsProvider).listen([this](const auto&, const auto&) { refresh(); });
    auto openEditor = [this](std::optional<ShipmentFormModel> existing) {
        if (!m_container)
            return;
        // The dialog takes its own copy of the location, so a refresh that moves or removes rows
        // while it is open can't pull the record away. `open` returns at once, hence the
        // delete-on-close attribute instead of a local object.
        auto* dialog = new ShipToEditorDialog(*m_container, std::move(existing), window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    };
    connect(m_create, &QPushButton::clicked, this, [openEditor] { openEditor(std::nullopt); });
    connect(m_table, &QTableView::clicked, this, [this, openEditor](const QModelIndex& index) {
        // The edit cell is section 7 in the long layout and section 5 in the short one, so the
        // click is matched by column meaning rather than by number.
        if (m_model->columnAt(index.column()) == ShipToTableModel::edit && index.row() < m_model->locations().size())
            openEditor(m_model->locations().at(index.row()));
    });
}

ShipmentsTabScreen::~ShipmentsTabScreen() = default;

void ShipmentsTabScreen::refresh()
{
    if (!m_container)
        return;
    const auto& items = m_container->read(buyerSettingsProvider).state().model.shipments.items;
    m_model->setLocations(items);
    const bool willCallOnly = m_container->read(clientConfigProvider).state().isDuvanel();
    // The label serves two purposes: in will-call mode it carries the explanation and stays
    // visible even when locations exist, otherwise it appears for an empty list.
    m_empty->setVisible(willCallOnly || items.isEmpty());
}

} // namespace ferrolyn
