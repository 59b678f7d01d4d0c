/*
 * Turns a checkout day, an hour text and a chosen buyer into one service request and lists the
 * returned rows. The panel loads the users once, builds its index from them and lends that index
 * by pointer to the buyer field, whose options model keeps only positions into it. Typing
 * refilters those positions; choosing a row stores a copy of the buyer and emits chosenChanged,
 * which makes the panel update its button. Both requests run as coroutines that hold the panel
 * through a QPointer, so an answer arriving after the panel is gone is ignored.
 */
#include "ui/desktop/admin/catalog/holiday_preview_popup.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ferrolyn {

namespace holiday_preview_popup_detail {

// Sizes before UI scaling; each use passes them through scaledPx. At 44 a row, the height limit of
// 240 has room for five rows (220) and part of a sixth.
constexpr double kOptionRow = 44;
constexpr double kOptionsMaxWidth = 480;
constexpr double kOptionsMaxHeight = 240;

// Full name over the e-mail address, dense.
class BuyerOptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws both lines by hand from the model's DisplayRole and EmailRole instead of calling the
    // base class, so the highlight for selected and hovered rows has to be painted here too.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppTokens& t = AppTokens::dark();
        // The style option may carry no widget, in which case there is no scale to ask for and 1.0
        // is used.
        const double f = option.widget ? UiScale::of(option.widget) : 1.0;
        painter->save();
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillRect(option.rect, QColor(255, 255, 255, 24));
        const QRect r = option.rect.adjusted(scaledPx(12, f), scaledPx(4, f), -scaledPx(12, f), -scaledPx(4, f));
        QFont name = option.font;
        name.setPixelSize(scaledPx(13, f));
        QFont mail = name;
        mail.setPixelSize(scaledPx(11, f));
        const QRect top(r.left(), r.top(), r.width(), r.height() / 2);
        // The lower half takes what integer division leaves over, so no pixel row is lost: a
        // height of 35 splits into 17 and 18.
        const QRect bottom(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2);
        painter->setFont(name);
        painter->setPen(t.textPrimary);
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(name).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width()));
        painter->setFont(mail);
        painter->setPen(t.textMuted);
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(mail).elidedText(index.data(HolidayBuyerOptionsModel::EmailRole).toString(),
                                                        Qt::ElideRight, r.width()));
        painter->restore();
    }

    // The height must use the same scale as paint and placeOptions, or the popup's computed height
    // would no longer match its rows. The width of 0 makes no demand, since paint elides the text
    // to the rectangle it is given.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(0, scaledPx(kOptionRow, option.widget ? UiScale::of(option.widget) : 1.0));
    }
};

// Builds the icon of the Status column: a muted circle with a slash when disabled, an accent
// circle with a tick otherwise. It is drawn at 32 pixels and shown smaller by the table's icon
// size of 18.
QIcon statusIcon(bool disabled)
{
    const AppTokens& t = AppTokens::dark();
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = disabled ? t.textMuted : t.accent;
    p.setPen(QPen(c, 3));
    // The 3 pixel pen is centred on the outline, so the circle from 3 to 29 paints from 1.5 to
    // 30.5 and stays inside the pixmap.
    p.drawEllipse(QRectF(3, 3, 26, 26));
    if (disabled) {
        p.drawLine(QPointF(8, 24), QPointF(24, 8));
    } else {
        p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
    }
    return QIcon(pm);
}

QLabel* mutedNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(AppTokens::dark().textMuted.name()));
    return label;
}

} // namespace holiday_preview_popup_detail

using namespace holiday_preview_popup_detail;

// ---- Options model ---------------------------------------------------------

void HolidayBuyerOptionsModel::setRows(const HolidayPreviewBuyerIndex* index, std::vector<int> rows)
{
    // The index and the positions belong together and are swapped inside one reset, so a view
    // never sees positions of one index applied to another. The reset also clears the view's
    // current row, which is why a refiltered list starts with nothing highlighted.
    beginResetModel();
    // Borrowed, not owned: the index has to stay alive and unchanged while these rows are in use.
    m_index = index;
    m_rows = std::move(rows);
    endResetModel();
}

// A flat list: a valid parent is a row, and rows have no children. Before the first setRows there
// is no index and the count is 0.
int HolidayBuyerOptionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_index ? 0 : int(m_rows.size());
}

// Returns a pointer into the index, or null for a row outside the list, including the -1 of an
// invalid model index. The pointer is only good while the index keeps its buyers, so choose copies
// the buyer.
const AdminUserListItem* HolidayBuyerOptionsModel::buyerAt(int row) const
{
    if (!m_index || row < 0 || row >= int(m_rows.size()))
        return nullptr;
    // Two steps: the row selects a position, and the position selects the buyer. With m_rows {4,
    // 7}, row 1 gives buyers()[7].
    return &m_index->buyers()[size_t(m_rows[size_t(row)])];
}

QVariant HolidayBuyerOptionsModel::data(const QModelIndex& index, int role) const
{
    const AdminUserListItem* buyer = buyerAt(index.row());
    if (!buyer)
        return {};
    if (role == Qt::DisplayRole)
        return holidayPreviewFullName(*buyer);
    if (role == EmailRole || role == Qt::ToolTipRole)
        return buyer->email;
    return {};
}

// ---- Buyer field -----------------------------------------------------------

HolidayBuyerAutocomplete::HolidayBuyerAutocomplete(QWidget* parent) : QWidget(parent)
{
    // The controller, focus handle and model are created first because the input field and its
    // callbacks below use them.
    setObjectName(QStringLiteral("holidayBuyerAutocomplete"));
    m_controller = new TextController(this);
    m_focus = new FocusHandle(this);
    m_model = new HolidayBuyerOptionsModel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FormInputField::Options options;
    options.hint = QStringLiteral("Select Buyer");
    options.height = 40;
    options.onChanged = [this](const QString&) {
        // Set while choose writes the e-mail into the field. Without this check, that write could
        // count as typing, withdraw the buyer just chosen and open the list again.
        if (m_syncing)
            return;
        // Typing over a choice withdraws it; the text stays as typed.
        if (m_chosen) {
            m_chosen.reset();
            Q_EMIT chosenChanged();
        }
        showOptions();
    };
    m_input = new FormInputField(m_controller, m_focus, std::move(options), this);
    layout->addWidget(m_input);
    // The list follows the focus: entering the field opens it with the current text as filter,
    // leaving the field closes it.
    connect(m_focus, &FocusHandle::focusChanged, this, [this](bool focus) {
        if (focus)
            showOptions();
        else
            hideOptions();
    });
    // Key presses go to the inner editor, not to this widget, so the arrow, Enter and Escape
    // handling in eventFilter needs a filter on the editor itself.
    m_input->editor()->installEventFilter(this);
}

HolidayBuyerAutocomplete::~HolidayBuyerAutocomplete()
{
    // The list lives on the window, which may outlive the field.
    if (m_list)
        delete m_list.data();
}

// Keeps only the pointer, so the caller must keep the index alive. A list that is already open is
// refilled at once because its rows refer to the previous index; a closed one is filled when it
// next opens.
void HolidayBuyerAutocomplete::setBuyers(const HolidayPreviewBuyerIndex* index)
{
    m_index = index;
    if (optionsShown())
        showOptions();
}

QListView* HolidayBuyerAutocomplete::options() const
{
    return m_list.data();
}

bool HolidayBuyerAutocomplete::optionsShown() const
{
    return m_list && m_list->isVisible();
}

// Refilters by the current text, then creates, places and shows the list. It runs on focus, on
// typing and when buyers arrive, so it has to work whether or not the list is already open.
void HolidayBuyerAutocomplete::showOptions()
{
    if (!m_index)
        return;
    m_model->setRows(m_index, m_index->matches(m_controller->text()));
    // No match closes the list instead of leaving an empty frame, so a visible list has at least
    // one row here. eventFilter relies on that when it clamps the row.
    if (m_model->rowCount() == 0) {
        hideOptions();
        return;
    }
    // The list is a child of the window rather than of this field, so the field and its layouts do
    // not clip it. If the field has moved to another window since, the old list is deleted and a
    // new one built there.
    QWidget* host = window();
    if (!m_list || m_list->parentWidget() != host) {
        if (m_list)
            delete m_list.data();
        const AppTokens& t = AppTokens::dark();
        auto* list = new QListView(host);
        list->setObjectName(QStringLiteral("holidayBuyerOptions"));
        // The list must not take the focus: a click on it would otherwise take the focus from the
        // editor, and the focus handler would hide the list before the click could choose a row.
        list->setFocusPolicy(Qt::NoFocus);
        list->setMouseTracking(true);
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setStyleSheet(QStringLiteral("QListView{background:%1;border:1px solid %2;border-radius:8px;outline:none;}")
                                .arg(t.surface.name(), t.border.name()));
        // The model belongs to the field and survives a replaced list. The delegate is parented to
        // the list, because setItemDelegate takes no ownership, and goes away with it.
        list->setModel(m_model);
        list->setItemDelegate(new BuyerOptionDelegate(list));
        list->viewport()->setCursor(Qt::PointingHandCursor);
        connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
        m_list = list;
    }
    // Placed on every call, since the number of matches changes the height and the field may have
    // moved or been resized.
    placeOptions();
    m_list->show();
    m_list->raise();
}

void HolidayBuyerAutocomplete::placeOptions()
{
    if (!m_list)
        return;
    const double f = UiScale::of(this);
    // Window coordinates, because the window is the list's parent; the gap under the field is 4
    // scaled pixels.
    const QPoint below = m_input->mapTo(window(), QPoint(0, m_input->height() + scaledPx(4, f)));
    // Height follows the rows up to the limit, with 4 pixels added beyond them. At scale 1, three
    // rows give 3 * 44 + 4 = 136, while six would give 268 and are cut to 240, leaving the rest to
    // scrolling.
    const int h = std::min(scaledPx(kOptionsMaxHeight, f), m_model->rowCount() * scaledPx(kOptionRow, f) + 4);
    m_list->setGeometry(below.x(), below.y(), std::min(m_input->width(), scaledPx(kOptionsMaxWidth, f)), h);
}

void HolidayBuyerAutocomplete::hideOptions()
{
    if (m_list)
        m_list->hide();
}

// Shared end of a click and of Enter. An invalid row changes nothing and emits no signal.
void HolidayBuyerAutocomplete::choose(int optionRow)
{
    const AdminUserListItem* buyer = m_model->buyerAt(optionRow);
    if (!buyer)
        return;
    // A copy, so the choice stays valid when the model is refiltered or the index replaced. It is
    // stored before the signal, because the panel reads chosen() in response.
    m_chosen = *buyer;
    m_syncing = true;
    m_controller->setText(buyer->email);
    m_syncing = false;
    hideOptions();
    Q_EMIT chosenChanged();
}

// Handles keys only while the list is open; returning true keeps them from the editor and its
// default handling. With the list closed, Enter and Escape pass through as usual.
bool HolidayBuyerAutocomplete::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input->editor() && event->type() == QEvent::KeyPress && optionsShown()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int n = m_model->rowCount();
        // -1 stands for no highlighted row, the state after each refilter.
        const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Movement stops at both ends instead of wrapping. With three rows, Down goes from -1
            // to 0 and from 2 stays at 2; Up from -1 also lands on 0.
            const int next = key == Qt::Key_Down ? std::min(n - 1, row + 1) : std::max(0, row - 1);
            m_list->setCurrentIndex(m_model->index(next));
            return true;
        }
        // Enter without a highlighted row is not consumed, so typed text alone never picks a
        // buyer.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row >= 0) {
            choose(row);
            return true;
        }
        if (key == Qt::Key_Escape) {
            hideOptions();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Popup body ------------------------------------------------------------

DeliveryDatePreviewPanel::DeliveryDatePreviewPanel(const HolidayListService& service, HolidayUserLoader loadUsers,
                                                   QWidget* parent)
    : QWidget(parent), m_service(service), m_loadUsers(std::move(loadUsers))
{
    setObjectName(QStringLiteral("deliveryDatePreviewPanel"));
    const AppTokens& t = AppTokens::dark();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    // Being a child of the stack does not make a widget a page; the addWidget calls at the end of
    // the constructor do that and fix the page numbers.
    auto* loading = new QWidget(m_stack);
    loading->setFixedHeight(160);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CircularSpinner(28, 3, t.accent, loading), 0, Qt::AlignCenter);
    m_buyersFailed = new QLabel(QStringLiteral("Could not load buyers."), m_stack);
    m_buyersFailed->setAlignment(Qt::AlignCenter);
    m_buyersFailed->setFixedHeight(120);
    m_buyersFailed->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));

    auto* form = new QWidget(m_stack);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(mutedNote(QStringLiteral("Note: Select the Checkout Date and Buyer to preview the Delivery Dates "
                                               "(considering the Buyer's Receiving Hours and the device's local Checkout time)"),
                                form));
    auto* when = new QHBoxLayout;
    AdminDateFieldOptions dateOptions;
    dateOptions.hint = QStringLiteral("Checkout Date");
    dateOptions.firstDate = QDate::currentDate();
    dateOptions.format = [](const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); };
    // The field holds no value of its own: a chosen day becomes the checkout date.
    dateOptions.onChanged = [this](const QDate& d) {
        m_date->setValue(d);
        refreshButton();
    };
    m_date = new AdminDatePickerField(std::move(dateOptions), form);
    m_date->setObjectName(QStringLiteral("previewCheckoutDate"));
    when->addWidget(m_date, 1);
    FormInputField::Options hourOptions;
    hourOptions.hint = QStringLiteral("hh AM/PM");
    hourOptions.height = 40;
    // Writes the parsed hour and meridiem straight into the two members that checkoutTime reads.
    // The button is not refreshed, as it depends only on the date and the buyer.
    hourOptions.onChanged = [this](const QString& text) { readHolidayPreviewHourText(text, m_hourText, m_meridiem); };
    // The field starts from the members' defaults, shown as "09 AM", so a checkout time can be
    // formed without touching the hour.
    m_hour = new FormInputField(new TextController(m_hourText + QLatin1Char(' ') + m_meridiem, this), new FocusHandle(this),
                                std::move(hourOptions), form);
    m_hour->setObjectName(QStringLiteral("previewHour"));
    m_hour->setFixedWidth(130);
    when->addWidget(m_hour);
    layout->addLayout(when);
    m_buyer = new HolidayBuyerAutocomplete(form);
    layout->addWidget(m_buyer);
    // Fires both when a buyer is chosen and when typing withdraws the choice, so the button is
    // disabled again in the second case.
    connect(m_buyer, &HolidayBuyerAutocomplete::chosenChanged, this, &DeliveryDatePreviewPanel::refreshButton);
    m_check = new AdminDialogButton(QStringLiteral("Check Availability"), true, [this] { check(); }, form);
    layout->addWidget(m_check, 0, Qt::AlignRight);

    m_result = new QStackedWidget(form);
    auto* spinnerBox = new QWidget(m_result);
    (new QVBoxLayout(spinnerBox))->addWidget(new CircularSpinner(24, 3, t.accent, spinnerBox), 0, Qt::AlignCenter);
    m_resultText = new QLabel(m_result);
    m_resultText->setObjectName(QStringLiteral("previewResultText"));
    m_resultText->setAlignment(Qt::AlignCenter);
    m_resultText->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    m_table = new QTableWidget(0, 3, m_result);
    m_table->setObjectName(QStringLiteral("previewTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Checkout Date + n Days"), QStringLiteral("Delivery Date"),
                                        QStringLiteral("Status")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setIconSize(QSize(18, 18));
    m_table->setStyleSheet(QStringLiteral("QTableWidget{background:transparent;border:none;color:%1;}"
                                          "QHeaderView::section{background:transparent;border:none;color:%2;"
                                          "font-size:12px;font-weight:600;padding:4px 0;}")
                               .arg(t.textPrimary.name(), t.textMuted.name()));
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setMinimumHeight(220);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter reads m_table, so it is installed only after that member is set.
    m_table->viewport()->installEventFilter(this);
    // The order here sets the numbers check() uses: 0 blank, 1 spinner, 2 message, 3 table.
    m_result->addWidget(new QWidget(m_result)); // nothing yet
    m_result->addWidget(spinnerBox);
    m_result->addWidget(m_resultText);
    m_result->addWidget(m_table);
    layout->addWidget(m_result, 1);

    // The order sets the numbers loadBuyers uses: 0 loading, 1 failed, 2 form.
    m_stack->addWidget(loading);
    m_stack->addWidget(m_buyersFailed);
    m_stack->addWidget(form);
    // Both fields exist by now, which refreshButton needs; with neither filled in, the button
    // starts disabled.
    refreshButton();
    loadBuyers();
}

DeliveryDatePreviewPanel::~DeliveryDatePreviewPanel() = default;

bool DeliveryDatePreviewPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize) {
        // Columns share the width 2 : 2 : 1.
        const int w = m_table->viewport()->width();
        m_table->setColumnWidth(0, w * 2 / 5);
        m_table->setColumnWidth(1, w * 2 / 5);
        // The last column takes the remainder, so rounding leaves no gap: a width of 503 gives
        // 201, 201 and 101.
        m_table->setColumnWidth(2, w - 2 * (w * 2 / 5));
    }
    return QWidget::eventFilter(watched, event);
}

// Combines the chosen day with the hour members; without a day the result is a null QDateTime.
QDateTime DeliveryDatePreviewPanel::checkoutTime() const
{
    return m_date->value() ? holidayPreviewCheckoutTime(*m_date->value(), m_hourText, m_meridiem) : QDateTime();
}

// Called once, from the constructor. Each outcome sets m_buyersState together with its page, and
// the two must stay in step.
void DeliveryDatePreviewPanel::loadBuyers()
{
    m_stack->setCurrentIndex(0);
    // An empty std::function would throw when called, so a missing loader goes straight to the
    // failed page.
    if (!m_loadUsers) {
        m_buyersState = QStringLiteral("failed");
        m_stack->setCurrentIndex(1);
        return;
    }
    QPointer<DeliveryDatePreviewPanel> self(this);
    HolidayUserLoader load = m_loadUsers;
    launch(QStringLiteral("[ADMIN] preview buyers"), [self, load]() -> QCoro::Task<void> {
        std::vector<AdminUserListItem> users;
        // A separate flag, because an empty user list is a valid answer and still leads to the
        // form.
        bool failed = false;
        try {
            users = co_await load();
        } catch (...) {
            failed = true;
        }
        // The panel may have been destroyed during the wait; no member may be touched before this
        // check.
        if (!self)
            co_return;
        if (failed) {
            self->m_buyersState = QStringLiteral("failed");
            self->m_stack->setCurrentIndex(1);
            co_return;
        }
        // The index is stored in the panel first and its address passed on afterwards, as the
        // buyer field keeps the pointer and a local index would be gone when the coroutine ends.
        self->m_buyers = HolidayPreviewBuyerIndex(users);
        self->m_buyer->setBuyers(&self->m_buyers);
        self->m_buyersState = QStringLiteral("loaded");
        self->m_stack->setCurrentIndex(2);
    });
}

void DeliveryDatePreviewPanel::refreshButton()
{
    m_check->setEnabled(m_date->value().has_value() && m_buyer->chosen().has_value());
}

void DeliveryDatePreviewPanel::check()
{
    // The same condition as in refreshButton, repeated because both optionals are dereferenced
    // below.
    if (!m_date->value() || !m_buyer->chosen())
        return;
    // Numbers the checks, as the button stays enabled during a request. If check 1 is still
    // waiting when check 2 starts, m_generation is 2 and answer 1 no longer matches.
    const int generation = ++m_generation;
    // Buyer and time are taken now, so editing the fields during the request does not change what
    // is asked.
    const QString buyerId = m_buyer->chosen()->id;
    const QDateTime at = checkoutTime();
    m_result->setCurrentIndex(1);
    QPointer<DeliveryDatePreviewPanel> self(this);
    // Held by address without ownership: the service must outlive the request, even when the panel
    // does not.
    const HolidayListService* service = &m_service;
    launch(QStringLiteral("[ADMIN] delivery date preview"), [self, service, buyerId, at, generation]() -> QCoro::Task<void> {
        std::vector<DeliveryDatePreviewRow> rows;
        bool failed = false;
        try {
            rows = co_await service->getDeliveryDatePreview(buyerId, at);
        } catch (...) {
            failed = true;
        }
        // A later check replaced this one: its answer is dropped.
        if (!self || self->m_generation != generation)
            co_return;
        if (failed) {
            self->m_resultText->setText(QStringLiteral("Could not load the preview."));
            self->m_result->setCurrentIndex(2);
            co_return;
        }
        // No rows is not an error: the result area returns to its blank page.
        if (rows.empty()) {
            self->m_result->setCurrentIndex(0);
            co_return;
        }
        QTableWidget* table = self->m_table;
        // Shrinking the count deletes surplus rows of an earlier result, and setItem replaces the
        // remaining cells, so nothing old stays in the table.
        table->setRowCount(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i) {
            const DeliveryDatePreviewRow& r = rows[size_t(i)];
            table->setItem(i, 0, new QTableWidgetItem(r.title));
            table->setItem(i, 1, new QTableWidgetItem(formatHolidayDate(r.date)));
            // The cell has an icon and no text, so the flag is also kept under UserRole and
            // explained in the tooltip.
            auto* status = new QTableWidgetItem(statusIcon(r.disabled), QString());
            status->setData(Qt::UserRole, r.disabled);
            status->setToolTip(r.disabled ? QStringLiteral("Not offered") : QStringLiteral("Offered"));
            table->setItem(i, 2, status);
        }
        self->m_result->setCurrentIndex(3);
    });
}

} // namespace ferrolyn
