/*
 * Shows an admin the pre-approved addresses and adds new ones, typed in or imported from an xlsx
 * or csv file. The add form keeps its rows in a table model, whose change signal makes the form
 * work out again what Save and Add may do and which messages block saving. An import goes through
 * a file check, a column mapping and, if rows would be lost, a confirmation before it replaces the
 * rows. Saving sends the rows to the admin service, and the list reloads once the form has closed
 * with an outcome. Dialogs and requests are awaited in coroutines, so code that touches the form
 * or view afterwards first checks that it still exists.
 */
#include "ui/desktop/admin/users/admin_pre_approved_screen.h"

#include "ui/desktop/admin/users/pre_approved_column_mapper.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_list_binding.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_pre_approved_detail {

// Set as the table's fixed height, so longer lists scroll: five rows of 44 take 220 of the 260,
// and the header needs its share of the rest.
constexpr double kRowsMaxHeight = 260;
constexpr double kRowHeight = 44;

// Text editors that commit every keystroke, so validity follows typing;
// the cohort column edits through a combo box of the cohort names.
class RowsDelegate : public QStyledItemDelegate {
public:
    // The model is kept beside the view's indexes because the cohort names are not reachable
    // through an item role. It is not owned and has to outlive the delegate.
    explicit RowsDelegate(PreApprovedRowsModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    // Builds one of two editors: a dropdown for the cohort, a line edit for the rest, which in
    // practice is the email column since flags() makes no other column editable. The method is
    // const but the delegate's signals are not, hence the const_cast in both branches.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (index.column() == PreApprovedRowsModel::CohortColumn) {
            // The admin dropdown, its menu open at once: one click picks.
            auto* self = const_cast<RowsDelegate*>(this);
            // The pick callback needs the field, made after it.
            auto holder = std::make_shared<QPointer<AdminDropdownField>>();
            AdminDropdownOptions options;
            options.value = index.data(Qt::EditRole).toString();
            options.options = m_model->cohortNames();
            options.hasError = index.data(PreApprovedRowsModel::HasErrorRole).toBool();
            options.hint = QStringLiteral("Choose Cohort Name");
            // Runs on a pick: the value goes into the field first, because commitData makes the
            // view call setModelData, which reads the field's shown text. The "picked" mark is set
            // before the editor closes, so the handler for the menu's end does not close it a
            // second time.
            options.onChanged = [self, holder](const QString& name) {
                AdminDropdownField* field = *holder;
                if (!field)
                    return;
                field->setValue(name);
                field->setProperty("picked", true);
                emit self->commitData(field);
                emit self->closeEditor(field);
            };
            auto* field = new AdminDropdownField(options, parent);
            field->setObjectName(QStringLiteral("preApprovedCohortEditor"));
            *holder = field;
            AdminDropdownField* raw = field;
            QPointer<AdminDropdownField> guard(field);
            // Waits for the next turn of the event loop, when the view has placed and shown the
            // editor that is only being created here. With the field as context the timer is
            // dropped if the field goes first; the guard covers the menu's handler too.
            QTimer::singleShot(0, raw, [self, guard] {
                if (!guard)
                    return;
                guard->openMenu();
                if (QFrame* menu = guard->menu())
                    connect(menu, &QObject::destroyed, guard, [self, guard] {
                        // Closed without a pick: the cell shows its value again.
                        if (guard && !guard->property("picked").toBool())
                            emit self->closeEditor(guard);
                    });
            });
            return field;
        }
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("preApprovedEmailEditor"));
        edit->setPlaceholderText(QStringLiteral("Email Id"));
        // textEdited fires for typing but not for setText, so a refresh of the editor from the
        // model cannot start another commit.
        connect(edit, &QLineEdit::textEdited, edit, [this, edit] {
            emit const_cast<RowsDelegate*>(this)->commitData(edit);
        });
        return edit;
    }
    // The view calls this when the editor opens and again whenever the model reports a change to
    // the cell, which here means after each committed keystroke.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The dropdown got its value when it was created and writes only on a pick, so there is
        // nothing to refresh.
        if (qobject_cast<AdminDropdownField*>(editor))
            return;
        auto* edit = static_cast<QLineEdit*>(editor);
        // Keep the caret while a keystroke commits.
        const QString text = index.data(Qt::EditRole).toString();
        // setText moves the caret to the end. After a keystroke's own commit both texts are equal,
        // so typing in the middle of an address is left undisturbed.
        if (edit->text() != text)
            edit->setText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* field = qobject_cast<AdminDropdownField*>(editor)) {
            // While the hint is showing nothing has been chosen; without this test the hint itself
            // would be offered to the model as a cohort name.
            if (!field->showsHint())
                model->setData(index, field->shownText(), Qt::EditRole);
        }
        else
            model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }
    // Draws the whole cell without the base class, so each cell looks like an input field even
    // when no editor is open. The same inset of 4 is used in updateEditorGeometry, which makes an
    // opened editor cover the drawn box exactly: a row of 44 gives a box 36 high.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppTokens& t = AppTokens::dark();
        p->save();
        const QRect r = option.rect.adjusted(4, 4, -4, -4);
        const bool error = index.data(PreApprovedRowsModel::HasErrorRole).toBool();
        if (index.column() == PreApprovedRowsModel::EmailColumn || index.column() == PreApprovedRowsModel::CohortColumn) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setBrush(t.inputFill);
            p->setPen(QPen(error ? t.danger : t.border, 1));
            // The half-pixel inset centres the 1-pixel pen on the pixel grid, which keeps the
            // straight edges sharp under antialiasing.
            p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        QString text = index.data(Qt::DisplayRole).toString();
        QColor colour = t.textPrimary;
        if (index.column() == PreApprovedRowsModel::LineColumn)
            colour = t.textMuted;
        if (index.column() == PreApprovedRowsModel::DeleteColumn)
            colour = t.textMuted;
        // An empty cell shows the same hint as its editor, but in the drawing only; the model's
        // value stays empty, so the hint can never be saved.
        if (text.isEmpty() && index.column() == PreApprovedRowsModel::EmailColumn) {
            text = QStringLiteral("Email Id");
            colour = t.textMuted;
        }
        if (text.isEmpty() && index.column() == PreApprovedRowsModel::CohortColumn) {
            text = QStringLiteral("Choose Cohort Name");
            colour = t.textMuted;
        }
        p->setPen(colour);
        p->setFont(option.font);
        const QRect textRect = r.adjusted(10, 0, -10, 0);
        p->drawText(textRect, Qt::AlignVCenter | (index.column() == PreApprovedRowsModel::DeleteColumn ? Qt::AlignHCenter : Qt::AlignLeft),
                    option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        p->restore();
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect.adjusted(4, 4, -4, -4));
    }

protected:
    // The view installs the delegate as event filter on its editors, and the base class commits
    // and closes an editor that loses focus. Returning false for the cohort field skips that step
    // while the event still reaches the field.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The cohort menu takes the focus as it opens: that is no leaving
        // the editor, which would close it with the menu.
        if (auto* field = qobject_cast<AdminDropdownField*>(object); field && event->type() == QEvent::FocusOut && field->isOpen())
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    PreApprovedRowsModel* m_model;
};

// Fixed English names, independent of the system locale. The clamp keeps the lookup inside the
// table: 0 gives January and 13 gives December.
QString monthName(int month)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return QString::fromLatin1(names[std::clamp(month, 1, 12) - 1]);
}

} // namespace admin_pre_approved_detail

using namespace admin_pre_approved_detail;

// Turns an ISO timestamp into local time for the list, in a 12-hour clock. Missing, empty or
// unreadable input gives an empty string, so the cell stays blank.
QString adminPreApprovedDateText(const std::optional<QString>& iso)
{
    if (!iso || iso->isEmpty())
        return {};
    QDateTime dt = QDateTime::fromString(*iso, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(*iso, Qt::ISODate);
    if (!dt.isValid())
        return {};
    // A text with an offset or a Z is moved to the local zone; one without is parsed as local time
    // already and keeps its hour.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    const int hour = dt.time().hour();
    // Hours 0 and 12 both have remainder 0 and have to read 12: hour 0 becomes 12 AM, 12 becomes
    // 12 PM and 15 becomes 3 PM.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1 %2, %3 at %4:%5 %6")
        .arg(monthName(dt.date().month()))
        .arg(dt.date().day())
        .arg(dt.date().year())
        .arg(h12)
        .arg(dt.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// ---- Rows model --------------------------------------------------------------

PreApprovedRowsModel::PreApprovedRowsModel(QObject* parent) : QAbstractTableModel(parent)
{
    relist();
}

// Rebuilds m_shown, the list that maps each table row to its index in m_rows. Any change that
// adds, removes or reorders entries of m_rows must come through here, as the old indexes may then
// point at other rows. The reset also closes an open editor, which is why setData does not use it.
void PreApprovedRowsModel::relist()
{
    beginResetModel();
    m_shown = m_rows.visible(m_onlyErrors);
    endResetModel();
}

// No row changes here, but rowsEdited is still emitted: the form's Add button and its text for an
// empty table depend on the filter.
void PreApprovedRowsModel::setOnlyErrors(bool only)
{
    m_onlyErrors = only;
    relist();
    emit rowsEdited();
}

void PreApprovedRowsModel::appendRow()
{
    m_rows.append();
    relist();
    emit rowsEdited();
}

// Takes a position in the table, not an index into m_rows; with the filter on the two differ.
// Positions out of range are ignored.
void PreApprovedRowsModel::removeShownRow(int shownRow)
{
    if (shownRow < 0 || shownRow >= int(m_shown.size()))
        return;
    m_rows.remove(m_shown[std::size_t(shownRow)]);
    relist();
    emit rowsEdited();
}

void PreApprovedRowsModel::replaceRows(std::vector<PreApprovedRow> rows)
{
    m_rows.replace(std::move(rows));
    // Cleared before the relist, so that the new rows are all visible and not only the faulty
    // ones.
    m_onlyErrors = false;
    relist();
    emit rowsEdited();
}

int PreApprovedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int PreApprovedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Goes from the table row through m_shown to the stored row, so all roles stay right while the
// list is filtered.
QVariant PreApprovedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const int i = m_shown[std::size_t(index.row())];
    const PreApprovedRow& row = m_rows.row(i);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case LineColumn:
            return QString::number(i + 1);
        case EmailColumn:
            return row.text;
        case CohortColumn:
            return row.cohort.value_or(QString());
        case DeleteColumn:
            return QStringLiteral("\u2715");
        }
        return {};
    case HasErrorRole:
        // Drives the red frame. The email cell turns red for a bad address as well as for one the
        // server already holds; the tooltip below tells them apart, the bad address first.
        return index.column() == EmailColumn    ? row.isError() || row.alreadyApproved
               : index.column() == CohortColumn ? row.cohortInvalid
                                                : false;
    case CohortInvalidRole:
        return row.cohortInvalid;
    case Qt::ToolTipRole:
        if (index.column() == EmailColumn && row.isError())
            return QStringLiteral("Enter Valid Email");
        if (index.column() == EmailColumn && row.alreadyApproved)
            return QStringLiteral("Already pre-approved");
        if (index.column() == CohortColumn && row.cohortInvalid)
            return QStringLiteral("Invalid Cohort");
        return {};
    default:
        return {};
    }
}

QVariant PreApprovedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case LineColumn:
        return QStringLiteral("LN");
    case EmailColumn:
        return QStringLiteral("EMAIL ID");
    case CohortColumn:
        return QStringLiteral("COHORT");
    default:
        return QString();
    }
}

// The cohort cell can be edited only if there are names to choose from. The delete cell stays
// enabled without being editable, so that it still takes clicks, which the form turns into a
// removal.
Qt::ItemFlags PreApprovedRowsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (index.column() == EmailColumn || (index.column() == CohortColumn && !m_cohortNames.isEmpty()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool PreApprovedRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(m_shown.size()))
        return false;
    const int i = m_shown[std::size_t(index.row())];
    if (index.column() == EmailColumn) {
        // A line edit commits again when it closes, with text its last keystroke has already
        // stored. Stopping here saves a needless round of signals and form refreshes.
        if (m_rows.row(i).text == value.toString())
            return false;
        m_rows.setText(i, value.toString());
    } else if (index.column() == CohortColumn) {
        // Only a known cohort name is taken, so an edit can mend an invalid cohort but never bring
        // one in.
        if (!m_cohortNames.contains(value.toString()))
            return false;
        m_rows.setCohort(i, value.toString());
    } else {
        return false;
    }
    // Reports the whole row, because the error frame and the tooltip are derived from the row's
    // state and not just from the value written. The parameter hides the method of the same name,
    // hence this->index.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit rowsEdited();
    // Showing only errors, a row whose error is fixed leaves the list; after
    // this edit has returned to the editor that made it.
    if (m_onlyErrors && !m_rows.hasAnyError(i))
        QMetaObject::invokeMethod(this, &PreApprovedRowsModel::dropFixedRows, Qt::QueuedConnection);
    return true;
}

// Takes rows without errors out of the filtered table; they stay in m_rows and are still saved.
// Removing single rows instead of resetting the model lets an editor open in another row survive.
void PreApprovedRowsModel::dropFixedRows()
{
    // The call was queued, and the filter may have been switched off before it runs. The rows'
    // errors are tested again below for the same reason.
    if (!m_onlyErrors)
        return;
    // Goes from the end so that an erase does not move positions still to be visited. With m_shown
    // 0, 3, 4 and row 3 fixed, position 1 is erased and 0, 4 remain.
    for (int shown = int(m_shown.size()) - 1; shown >= 0; --shown) {
        if (m_rows.hasAnyError(m_shown[std::size_t(shown)]))
            continue;
        beginRemoveRows({}, shown, shown);
        m_shown.erase(m_shown.begin() + shown);
        endRemoveRows();
    }
    emit rowsEdited();
}

// Marks the rows whose addresses the server has refused and returns the count that m_rows reports.
// The relist redraws every row and applies the filter to the new marks.
int PreApprovedRowsModel::markAlreadyApproved(const QStringList& addresses)
{
    const int marked = m_rows.markAlreadyApproved(addresses);
    relist();
    emit rowsEdited();
    return marked;
}

// ---- Drop zone ---------------------------------------------------------------

PreApprovedDropZone::PreApprovedDropZone(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("preApprovedDropZone"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(96);
}

void PreApprovedDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    // Without an accepted enter event Qt delivers no drop, so drags that carry no URLs, such as
    // plain text, are turned away here.
    if (event->mimeData()->hasUrls()) {
        m_highlighted = true;
        update();
        event->acceptProposedAction();
    }
}

void PreApprovedDropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    m_highlighted = false;
    update();
}

void PreApprovedDropZone::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the highlight has to be cleared here as well.
    m_highlighted = false;
    update();
    const QList<QUrl> urls = event->mimeData()->urls();
    // Takes the first entry only, and only if it is a local file; a web link dropped here does
    // nothing. The file type is checked later, in openFile.
    if (!urls.isEmpty() && urls.first().isLocalFile())
        emit fileDropped(urls.first().toLocalFile());
}

void PreApprovedDropZone::mousePressEvent(QMouseEvent*)
{
    emit browse();
}

void PreApprovedDropZone::paintEvent(QPaintEvent*)
{
    const AppTokens& t = AppTokens::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_highlighted)
        p.fillRect(box, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 20));
    QPen pen(m_highlighted ? t.accent : t.border, 1.2, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 10, 10);
    QFont f = font();
    p.setFont(f);
    p.setPen(t.textMuted);
    const QRect r = rect();
    // The two lines of text sit around the middle of the zone: at the minimum height of 96 the
    // first takes 24 to 46 and the second 50 to 72.
    p.drawText(QRect(r.left(), r.top() + r.height() / 2 - 24, r.width(), 22), Qt::AlignCenter,
               QStringLiteral("Drag & drop an xlsx or csv file here to extract emails, or"));
    f.setBold(true);
    p.setFont(f);
    p.setPen(t.accent);
    p.drawText(QRect(r.left(), r.top() + r.height() / 2 + 2, r.width(), 22), Qt::AlignCenter,
               QStringLiteral("CLICK HERE TO BROWSE"));
}

// ---- Add form ----------------------------------------------------------------

AddPreApprovedEmailsForm::AddPreApprovedEmailsForm(const AdminService& service, QStringList cohortNames, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("addPreApprovedEmails"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* controls = new QHBoxLayout();
    // Made before the buttons and the table, which all work on it. The button handlers also use
    // m_table, which is created further down; that holds because they run only on a press.
    m_model = new PreApprovedRowsModel(this);
    m_model->setCohortNames(std::move(cohortNames));
    m_add = new AdminDialogButton(QStringLiteral("Add"), true, [this] {
        m_model->appendRow();
        m_table->scrollToBottom();
    }, this);
    auto* clear = new AdminDialogButton(QStringLiteral("Clear All"), false, [this] {
        // The form can be closed while the question is open, so the coroutine holds a weak pointer
        // and tests it again after the wait. Rows without data are cleared without asking.
        QPointer<AddPreApprovedEmailsForm> self(this);
        launch(QStringLiteral("[ADMIN] clear pre-approved rows"), [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            if (self->m_model->rows().rowsHaveData()) {
                const bool yes = co_await self->confirmReset();
                if (!self || !yes)
                    co_return;
            }
            self->m_model->replaceRows({});
        });
    }, this);
    m_onlyErrors = new QCheckBox(QStringLiteral("Show Only Errors"), this);
    m_onlyErrors->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    connect(m_onlyErrors, &QCheckBox::toggled, this, [this](bool on) { m_model->setOnlyErrors(on); });
    controls->addWidget(m_add);
    controls->addWidget(clear);
    controls->addStretch(1);
    controls->addWidget(m_onlyErrors);
    layout->addLayout(controls);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("preApprovedRows"));
    m_table->setModel(m_model);
    // The view does not take ownership of a delegate; the table is passed as its parent so that it
    // is deleted with the table.
    m_table->setItemDelegate(new RowsDelegate(m_model, m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(int(admin_pre_approved_detail::kRowHeight));
    m_table->horizontalHeader()->setSectionResizeMode(PreApprovedRowsModel::LineColumn, QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(PreApprovedRowsModel::EmailColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(PreApprovedRowsModel::CohortColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(PreApprovedRowsModel::DeleteColumn, QHeaderView::Fixed);
    m_table->setColumnWidth(PreApprovedRowsModel::LineColumn, 44);
    m_table->setColumnWidth(PreApprovedRowsModel::DeleteColumn, 44);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Opens an editor on the first click or key, which suits cells drawn as input fields.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setFixedHeight(int(kRowsMaxHeight));
    m_table->setStyleSheet(QStringLiteral("QTableView{background:transparent;border:none;color:%1;}"
                                          "QHeaderView::section{background:transparent;color:%2;border:none;padding:4px;}")
                               .arg(t.textPrimary.name(), t.textMuted.name()));
    // Handles what the edit triggers do not: the delete cell, which has no editor, and a click on
    // a cohort cell that is already current. The flags are tested because edit() on a cell that is
    // not editable fails.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == PreApprovedRowsModel::DeleteColumn)
            m_model->removeShownRow(index.row());
        // Also when the cell is current already (no edit trigger then).
        else if (index.column() == PreApprovedRowsModel::CohortColumn && (m_model->flags(index) & Qt::ItemIsEditable))
            m_table->edit(index);
    });
    layout->addWidget(m_table);
    m_empty = new QLabel(this);
    m_empty->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    layout->addWidget(m_empty);

    m_drop = new PreApprovedDropZone(this);
    connect(m_drop, &PreApprovedDropZone::browse, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a file"), QString(),
                                                          QStringLiteral("Spreadsheets (*.xlsx *.csv)"));
        if (!path.isEmpty())
            openFile(path);
    });
    connect(m_drop, &PreApprovedDropZone::fileDropped, this, &AddPreApprovedEmailsForm::openFile);
    layout->addWidget(m_drop);
    for (const QString& line : {QStringLiteral("Please ensure the file contains columns for emails and cohorts."),
                                QStringLiteral("If your file contains more than 300 rows then do not use this feature "
                                               "and get it uploaded from the Engineering Team.")}) {
        auto* note = new QLabel(line, this);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(t.textMuted.name()));
        layout->addWidget(note);
    }
    m_block = new QLabel(this);
    m_block->setObjectName(QStringLiteral("preApprovedSaveBlock"));
    m_block->setWordWrap(true);
    m_block->setStyleSheet(QStringLiteral("color:%1;").arg(t.danger.name()));
    layout->addWidget(m_block);
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Save"), [this] { submit(); }, [this] { emit finished(false); }, this);
    layout->addWidget(m_buttons);
    layout->addStretch(1);
    // Connected last, since refresh() uses the table, the empty label, the block label and the
    // buttons. The direct call then sets the first state, for which no signal has been sent.
    connect(m_model, &PreApprovedRowsModel::rowsEdited, this, &AddPreApprovedEmailsForm::refresh);
    refresh();
}

AdminDialogButton* AddPreApprovedEmailsForm::saveButton() const
{
    return m_buttons->submitButton();
}

// Derives the state of all controls from the model and m_submitting. It runs after each rowsEdited
// and must be called by hand when only m_submitting has changed.
void AddPreApprovedEmailsForm::refresh()
{
    const PreApprovedRows& rows = m_model->rows();
    // With only errors shown Add is left without an action; otherwise it gets the same action as
    // in the constructor.
    m_add->setOnPressed(m_model->onlyErrors() ? std::function<void()>() : [this] {
        m_model->appendRow();
        m_table->scrollToBottom();
    });
    m_empty->setVisible(m_model->rowCount() == 0);
    m_empty->setText(m_model->onlyErrors() ? QStringLiteral("No rows with errors.") : QStringLiteral("No rows."));
    // Rows naming a cohort that does not exist would be saved without one
    // and change their pricing: Save waits until each gets a cohort or goes.
    QStringList block;
    const int unknown = rows.invalidCohortCount();
    if (unknown > 0)
        block << (unknown == 1 ? QStringLiteral("1 row names a cohort that does not exist. Choose a cohort or delete the row.")
                               : QStringLiteral("%1 rows name a cohort that does not exist. Choose a cohort or delete them.")
                                     .arg(unknown));
    // Addresses the server holds already: Save waits until they go or change.
    const int known = rows.alreadyApprovedCount();
    if (known > 0)
        block << (known == 1 ? QStringLiteral("1 address is pre-approved already. Delete its row or change it.")
                             : QStringLiteral("%1 addresses are pre-approved already. Delete their rows or change them.")
                                   .arg(known));
    // Both reasons can hold at once: one row with an unknown cohort and two known addresses give
    // two lines, the first in the singular and the second in the plural.
    m_block->setVisible(!block.isEmpty());
    m_block->setText(block.join(QLatin1Char('\n')));
    // The busy state serves for both cases in which Save must not run: a save under way and rows
    // that cannot be submitted yet. The caption stays the same in both.
    m_buttons->setBusy(m_submitting || !rows.canSubmit(), QStringLiteral("Save"));
}

// A dialog closed without an answer counts as No, so rows are dropped only on an explicit Yes.
QCoro::Task<bool> AddPreApprovedEmailsForm::confirmReset()
{
    std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
    const std::optional<bool> answer =
        co_await showAdminDialog<bool>(this, std::move(answers), QStringLiteral("All data will be reset. Do you want to continue ?"));
    co_return answer.value_or(false);
}

// The common entry for the file dialog and the drop zone. It checks type and size before reading
// and then hands the bytes to ingest().
void AddPreApprovedEmailsForm::openFile(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Takes what follows the last dot, in lower case: "List.XLSX" gives "xlsx", and a name without
    // a dot gives an empty extension, which is refused.
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    QPointer<AddPreApprovedEmailsForm> self(this);
    if (ext != QLatin1String("xlsx") && ext != QLatin1String("csv")) {
        launch(QStringLiteral("[ADMIN] unsupported file"), [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            const AdminActionResult refused{false, QStringLiteral("Unsupported File"),
                                            QStringLiteral("Only .xlsx or .csv files can be imported.")};
            co_await showAdminMessage(self, refused);
        });
        return;
    }
    QByteArray bytes;
    // Tested on the size the file system reports, so a huge file is never loaded into memory. A
    // file of exactly the limit still passes.
    if (info.size() > kPreApprovedMaxFileBytes) {
        bytes = QByteArray(); // refused below without reading it
        launch(QStringLiteral("[ADMIN] file too large"), [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            const AdminActionResult refused{false, QStringLiteral("Could Not Read File"), preApprovedTooLargeText()};
            co_await showAdminMessage(self, refused);
        });
        return;
    }
    QFile file(path);
    // If the file cannot be opened the bytes stay empty and ingest() still runs, so the outcome is
    // whatever readPreApprovedFile makes of empty data.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    launch(QStringLiteral("[ADMIN] import pre-approved"), [self, bytes, name]() -> QCoro::Task<void> {
        if (self)
            co_await self->ingest(bytes, name);
    });
}

// Returns the email and cohort column indexes, in that order, or nothing if the admin cancels. If
// m_askMapping is set it answers in place of the dialog.
QCoro::Task<std::optional<std::pair<int, int>>> AddPreApprovedEmailsForm::askMapping(QStringList headers)
{
    if (m_askMapping)
        co_return co_await m_askMapping(headers);
    // The file's headers as chips to drag onto the Email and Cohort slots.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* mapper = new PreApprovedColumnMapper(headers, body);
    layout->addWidget(mapper);
    QPointer<AdminFormDialog> dialog = new AdminFormDialog(this, QStringLiteral("Map File Columns"), 460, body, false);
    auto* buttons = new AdminFormDialogButtons(
        QStringLiteral("Continue"), [dialog] { if (dialog) dialog->finishWith(true); },
        [dialog] { if (dialog) dialog->finishWith(false); }, body);
    layout->addWidget(buttons);
    // Keeps Continue blocked until the mapping is complete. It is called once by hand because
    // changed has not been emitted for the first state.
    const auto follow = [mapper, buttons] { buttons->setBusy(!mapper->mapping().complete(), QStringLiteral("Continue")); };
    connect(mapper, &PreApprovedColumnMapper::changed, buttons, follow);
    follow();
    dialog->open();
    // Shown, with its fonts and styles applied, the body keeps one height
    // whatever its chips: show all of it when the window has room.
    {
        QScrollArea* scroll = dialog->scrollArea();
        const int need = body->sizeHint().expandedTo(body->minimumSizeHint()).height();
        // For a dialog 600 high a body of up to 440 is shown whole; a taller one keeps the scroll
        // area as it was.
        if (need <= dialog->height() - 160) {
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setFixedHeight(need);
        }
    }
    co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<std::pair<int, int>> out;
    // The mapper lives inside the dialog, so it may be read only while the dialog exists. The
    // mapping is tested again here, whatever the button allowed.
    if (dialog && dialog->result() == QDialog::Accepted && mapper->mapping().complete())
        out = std::make_pair(mapper->mapping().emailColumn(), mapper->mapping().cohortColumn());
    if (dialog)
        dialog->deleteLater();
    co_return out;
}

// Reads the file, asks for the columns, asks before overwriting and only then replaces the rows; a
// stop at any step leaves the rows as they were. The parameters are taken by value so that they
// live in the coroutine across its waits.
QCoro::Task<void> AddPreApprovedEmailsForm::ingest(QByteArray bytes, QString fileName)
{
    QPointer<AddPreApprovedEmailsForm> self(this);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    const QStringList cohortNames = m_model->cohortNames();
    const PreApprovedFileRead read = readPreApprovedFile(bytes, ext);
    // A file without data rows is refused like an unreadable one. The reader's own refusal text
    // comes first, and the general message is used only if it gave none.
    if (!read.file || read.file->rows.empty()) {
        const QString message = !read.refusal.isEmpty()
                                    ? read.refusal
                                    : QStringLiteral("No email rows were found in \"%1\". Please check the file has a header "
                                                     "row and at least one data row.")
                                          .arg(fileName);
        const AdminActionResult refused{false, QStringLiteral("Could Not Read File"), message};
        co_await showAdminMessage(this, refused);
        co_return;
    }
    const std::optional<std::pair<int, int>> columns = co_await askMapping(read.file->headers);
    if (!self || !columns)
        co_return;
    // Asked after the mapping, so an admin who cancels there is not bothered with a question about
    // losing rows.
    if (m_model->rows().rowsHaveData()) {
        const bool yes = co_await confirmReset();
        if (!self || !yes)
            co_return;
    }
    m_model->replaceRows(preApprovedRowsFromFile(*read.file, columns->first, columns->second, cohortNames));
    // The model has dropped its filter in replaceRows already; this brings the check box into
    // line. If it was ticked, its signal sets the filter off once more, which only relists the
    // rows.
    m_onlyErrors->setChecked(false);
}

// Sends the rows and keeps the form open until the answer is known. The test at the top also
// covers a second press while a save is running.
void AddPreApprovedEmailsForm::submit()
{
    if (m_submitting || !m_model->rows().canSubmit())
        return;
    m_submitting = true;
    // m_submitting changed without an edit to the rows, so no signal would block Save.
    refresh();
    QPointer<AddPreApprovedEmailsForm> self(this);
    // The service and the entries are copied for the coroutine, so that the request does not
    // depend on the form, which may be closed while it runs.
    const AdminService service = m_service;
    std::vector<AdminPreApprovedEntry> entries = m_model->rows().submission();
    launch(QStringLiteral("[ADMIN] add pre-approved"), [self, service, entries]() -> QCoro::Task<void> {
        std::optional<AdminPreApprovedAddOutcome> outcome;
        // The exception is kept and dealt with after the try block, because C++ allows no co_await
        // inside a catch handler.
        std::exception_ptr failure;
        try {
            outcome = co_await service.addPreApprovedEmails(entries);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            // Not a refusal (no connection, time-out): the rows stay for another try.
            self->m_submitting = false;
            self->refresh();
            const AdminActionResult failed{false, QStringLiteral("Could Not Add Emails"), adminFailureMessage(failure)};
            co_await showAdminMessage(self, failed);
            co_return;
        }
        // Addresses the server has already: the rows stay, those it names
        // marked, for the admin to drop them and save again.
        if (const auto* refused = std::get_if<AdminPreApprovedAddError>(&*outcome); refused && refused->conflict) {
            self->m_submitting = false;
            // Also brings Save up to date: the model emits rowsEdited, which calls refresh(). That
            // is why m_submitting is reset first and no refresh() call is needed here.
            self->m_model->markAlreadyApproved(refused->alreadyApproved);
            co_await showAdminMessage(self, AdminActionResult{false, QStringLiteral("Could Not Add Emails"), refused->message});
            co_return;
        }
        // Reached on success and on a refusal that is not a conflict. The outcome is stored before
        // finished is emitted, because openAdd() reads it once the form has closed and picks the
        // message from it.
        self->m_outcome = outcome;
        emit self->finished(true);
    });
}

// ---- Screen ------------------------------------------------------------------

std::vector<AdminGridColumn<AdminPreApprovedEmail>> adminPreApprovedColumns()
{
    using R = AdminPreApprovedEmail;
    const AppTokens& t = AppTokens::dark();
    // Each column pairs its heading and sizes with a function that makes the cell's text from one
    // record. The sign-up state is a ticked or empty box character, not a control that can be
    // clicked.
    return {
        {{QStringLiteral("User Signed Up"), 2, std::nullopt, 120},
         [](const R& r) { return AdminGridCell{r.isSignedUp ? QStringLiteral("\u2611") : QStringLiteral("\u2610")}; },
         {}},
        {{QStringLiteral("Approved Emails"), 4, std::nullopt, 220}, [](const R& r) { return AdminGridCell{r.email}; }, {}},
        {{QStringLiteral("Cohort Name"), 3, std::nullopt, 140}, [](const R& r) { return AdminGridCell{r.cohort}; }, {}},
        {{QStringLiteral("Added By"), 3, std::nullopt, 160}, [](const R& r) { return AdminGridCell{r.addedBy}; }, {}},
        {{QStringLiteral("Added On"), 3, std::nullopt, 200},
         [](const R& r) { return AdminGridCell{adminPreApprovedDateText(r.createdAt)}; },
         {}},
    };
    Q_UNUSED(t);
}

PreApprovedEmailsView::PreApprovedEmailsView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("adminPreApprovedEmails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Pre-Approved Email Ids"), this));
    auto columns = adminPreApprovedColumns();
    AdminGridOptions options;
    options.searchHint = QStringLiteral("Search on Approved Emails");
    options.errorText = QStringLiteral("Could not load pre-approved emails.");
    // The grid gets its headings from the columns here, before they are moved into the local grid
    // below; after that move the vector must not be read.
    m_grid = new AdminDataGrid(AdminLocalGrid<AdminPreApprovedEmail>::definitionsOf(columns), options, this);
    QPointer<PreApprovedEmailsView> self(this);
    m_grid->addAction(new AdminDialogButton(QStringLiteral("Add Emails"), true, [self] {
        if (self)
            launch(QStringLiteral("[ADMIN] add emails"), [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->openAdd();
            });
    }, m_grid));
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<AdminPreApprovedEmail>>(m_grid, std::move(columns), adminPreApprovedSearchTexts);
    // Both providers are watched for as long as the view exists, so the cohort names are at hand
    // when the add form opens. Only a change of the address list redraws the grid.
    m_data = container.watch(adminPreApprovedEmailsProvider.key());
    m_cohorts = container.watch(adminCohortsProvider.key());
    m_changed = connect(&m_data.get(), &NotifierBase::changed, this, &PreApprovedEmailsView::showData);
    // Shows the state the provider is in already; a list loaded earlier would send no change
    // signal.
    showData();
}

PreApprovedEmailsView::~PreApprovedEmailsView()
{
    // Members are destroyed before the QObject base cuts its connections. Cutting this one first
    // keeps a late change from calling showData() when the local grid is gone.
    disconnect(m_changed);
}

void PreApprovedEmailsView::showData()
{
    showAdminListState(*m_local, m_grid, m_data->state());
}

// Opens the add form, then reloads the list and reports the result. The cohort names are copied
// when the form opens, so later changes to the cohorts do not reach a form already on screen.
QCoro::Task<void> PreApprovedEmailsView::openAdd()
{
    QPointer<PreApprovedEmailsView> self(this);
    QStringList names;
    for (const AdminCohort& c : m_cohorts->rows())
        names << c.name;
    auto* form = new AddPreApprovedEmailsForm(m_container.read(adminServiceProvider), names);
    // The form is tracked separately from the view, as its outcome can be read only if the form
    // itself has outlived the wait.
    const QPointer<QObject> formAlive(form);
    co_await showAdminForm(this, QStringLiteral("Add Emails"), 640, form, false);
    if (!formAlive)
        co_return;
    // Empty if the form was closed without a finished save; then there is neither a reload nor a
    // message.
    const std::optional<AdminPreApprovedAddOutcome> outcome = form->outcome();
    if (!self || !outcome)
        co_return;
    // Done for a refusal as well as a success, so the list shows what the server holds now.
    m_data->reload();
    AdminActionResult result;
    if (const auto* ok = std::get_if<AdminPreApprovedAddSuccess>(&*outcome))
        result = AdminActionResult{true, QStringLiteral("Emails Added"), ok->message};
    else
        result = AdminActionResult{false, QStringLiteral("Could Not Add Emails"), std::get<AdminPreApprovedAddError>(*outcome).message};
    co_await showAdminMessage(this, result);
}

// Ties the route name to a function that builds a new view inside the admin shell on each call.
// The view keeps a reference to the context's container, which therefore has to outlive it.
void registerAdminPreApprovedScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-user-pre-approved-emails"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               return adminShellPage(match, context, new PreApprovedEmailsView(container));
                           });
}

} // namespace ferrolyn
