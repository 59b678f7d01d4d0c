/*
 * Runs a modal dialog, laid over a blurred and dimmed picture of the opener's window, in which the
 * job number, delivery date and address of a purchase order header are checked. Edits go into the
 * private copy m_staged and reach the header actions when save() finds no errors. rebuild()
 * derives labels, errors and field inputs from m_staged, m_errors and m_deliveryDates, so code
 * that changes what is shown calls it afterwards. The coroutines can outlast the dialog and check
 * for that after waiting. maybeShowConfirmPoHeaderDetails opens the dialog and waits for closed().
 */
#include "ui/desktop/purchasing/confirm_header_dialog.h"

#include "core/config/client_config.h"
#include "core/config/runtime_client.h"
#include "core/router/popup_route_observer.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/po_header_actions.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/us_states.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/title_input.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/blur.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ferrolyn {

namespace confirm_header_dialog_detail {

// Sizes are in base units; the blur is multiplied by the scale factor as well.
constexpr double kMaxWidth = 600;
constexpr double kPad = 24;
constexpr double kBackdropSigma = 3.5;

// The rounded card. The dialog itself has a translucent background, so the card paints its own.
class Surface : public QWidget {
public:
    using QWidget::QWidget;
    // In pixels; applyScale() replaces it with the scaled value.
    double radius = 12;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(path, QColor(0x1E, 0x20, 0x26));
    }
};

QLabel* makeLabel(const QString& text, QWidget* parent, const QString& name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

// Starts hidden, so it takes no room in the layout until showError() gives it a text.
QLabel* makeError(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #FF5A5A;"));
    label->hide();
    return label;
}

// No text hides the label and clears the old message with it.
void showError(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace confirm_header_dialog_detail

namespace chd = confirm_header_dialog_detail;

// Copies the header state, builds the widgets, then sizes and fills them. The date picker and
// address form start with empty inputs and get their real ones from rebuild() at the end. A caller
// may pass its own fetchDates; otherwise the delivery service is asked.
ConfirmPoHeaderDetailsDialog::ConfirmPoHeaderDetailsDialog(ProviderContainer& container, PoMode mode,
                                                           HeaderConfirmReason reason, QWidget* opener,
                                                           FetchDates fetchDates)
    : QDialog(opener ? opener->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_container(container), m_mode(mode), m_reason(reason), m_fetchDates(std::move(fetchDates)),
      m_window(opener ? opener->window() : nullptr)
{
    setObjectName(QStringLiteral("confirmPoHeaderDetailsDialog"));
    setAccessibleName(QStringLiteral("Confirm PO Header Details"));
    UiScale::setScaleSource(this, opener);
    setModal(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    if (!m_fetchDates) {
        // The function may be called after the container is gone; the tracked pointer then yields
        // an empty list instead of a dangling access.
        QPointer<ProviderContainer> c = &container;
        // The strings are taken by value because a coroutine keeps its parameters across the wait,
        // while a reference could outlive its string.
        m_fetchDates = [c](QString id, QString term) -> QCoro::Task<std::vector<PoDeliveryDateOptionModel>> {
            if (!c)
                co_return std::vector<PoDeliveryDateOptionModel>();
            co_return co_await c->read(poDeliveryServiceProvider)
                .getDeliveryDates(std::move(id), std::move(term), QDateTime::currentDateTimeUtc());
        };
    }
    // A private copy; later changes of the holders do not reach the open dialog.
    m_staged = container.read(headerFormProviderFor(mode)).state();
    m_deliveryDates = container.read(deliveryDatesProviderFor(mode)).state();

    auto* surface = new chd::Surface(this);
    m_surface = surface;
    auto* column = new QVBoxLayout(surface);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    m_heading = chd::makeLabel(QStringLiteral("CONFIRM PO HEADER DETAILS"), surface, QStringLiteral("confirmTitle"));
    titleRow->addWidget(m_heading, 1);
    // With other reasons there is no Cancel button, and SAVE is the way out.
    if (reason == HeaderConfirmReason::quoteConversion) {
        auto* cancel = new QPushButton(QStringLiteral("Cancel  \u00D7"), surface);
        cancel->setObjectName(QStringLiteral("confirmCancel"));
        cancel->setAccessibleName(QStringLiteral("Cancel"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setFlat(true);
        cancel->setStyleSheet(QStringLiteral("color: white; background: transparent; border: none;"));
        connect(cancel, &QPushButton::clicked, this, [this]() { this->cancel(); });
        m_cancel = cancel;
        titleRow->addWidget(cancel);
    }
    column->addLayout(titleRow);

    auto* fields = new QHBoxLayout;
    auto* jobColumn = new QVBoxLayout;
    m_jobLabel = chd::makeLabel(QStringLiteral("JOB / PO#"), surface, QStringLiteral("confirmJobLabel"));
    jobColumn->addWidget(m_jobLabel);
    TitleInputInputs title;
    title.value = m_staged.buyerInternalPo;
    title.width = 0;
    // Stores the text without a rebuild, so typing is not interrupted. An error shown under the
    // field stays until save() validates again.
    title.onChanged = [this](const QString& text) { m_staged = m_staged.copyWith({.buyerInternalPo = text}); };
    m_title = new TitleInput(title, surface);
    jobColumn->addWidget(m_title);
    m_jobError = chd::makeError(surface, QStringLiteral("confirmJobError"));
    jobColumn->addWidget(m_jobError);
    jobColumn->addStretch(1);
    fields->addLayout(jobColumn, 1);

    auto* dateColumn = new QVBoxLayout;
    m_dateLabel = chd::makeLabel(QString(), surface, QStringLiteral("confirmDateLabel"));
    dateColumn->addWidget(m_dateLabel);
    m_date = new DatePicker({}, surface);
    dateColumn->addWidget(m_date);
    m_dateError = chd::makeError(surface, QStringLiteral("confirmDateError"));
    dateColumn->addWidget(m_dateError);
    dateColumn->addStretch(1);
    fields->addLayout(dateColumn);
    column->addLayout(fields);

    m_addressLabel = chd::makeLabel(QString(), surface, QStringLiteral("confirmAddressLabel"));
    column->addWidget(m_addressLabel);
    // Form and click layer share one grid cell, so the layer covers the form exactly at any size.
    auto* addressHost = new QWidget(surface);
    auto* addressStack = new QGridLayout(addressHost);
    addressStack->setContentsMargins(0, 0, 0, 0);
    m_address = new AddressInput({}, addressHost);
    addressStack->addWidget(m_address, 0, 0);
    m_addLayer = new QWidget(addressHost);
    m_addLayer->setObjectName(QStringLiteral("confirmAddAddressLayer"));
    m_addLayer->setCursor(Qt::PointingHandCursor);
    m_addLayer->setAccessibleName(QStringLiteral("Add a delivery address"));
    // A plain QWidget has no click signal; eventFilter() picks up the press.
    m_addLayer->installEventFilter(this);
    addressStack->addWidget(m_addLayer, 0, 0);
    column->addWidget(addressHost);
    m_addressError = chd::makeError(surface, QStringLiteral("confirmAddressError"));
    column->addWidget(m_addressError);

    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("SAVE"), surface);
    save->setObjectName(QStringLiteral("confirmSave"));
    save->setAccessibleName(QStringLiteral("Save"));
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(QStringLiteral(
        "QPushButton { background: #2F80ED; color: white; border: none; border-radius: 6px; font-weight: 700; }"));
    connect(save, &QPushButton::clicked, this, [this]() { this->save(); });
    m_save = save;
    saveRow->addWidget(save);
    column->addLayout(saveRow);

    // Created after the widgets, since applyScale() sets fonts and sizes on them.
    m_scale = new ScaleBinding(this, [this]() { applyScale(); });
    applyScale();
    rebuild();
}

// Covers a dialog destroyed without finish(), for instance together with its parent window.
// Whoever waits for closed() would otherwise wait forever.
ConfirmPoHeaderDetailsDialog::~ConfirmPoHeaderDetailsDialog()
{
    if (!m_finished) {
        m_finished = true;
        emit closed();
    }
}

// Needs both the client setting and the exact freight term; a missing term counts as delivery.
// Pickup changes the labels and locks the address.
bool ConfirmPoHeaderDetailsDialog::isPickup() const
{
    return m_container.read(clientConfigProvider).state().isDuvanel() &&
           m_staged.freightTerm == QStringLiteral("Will Call");
}

// Can be called at any time after construction, since it reads the current state and overwrites
// what the widgets showed.
void ConfirmPoHeaderDetailsDialog::rebuild()
{
    const bool pickup = isPickup();
    const QList<StateRef> states = m_container.read(refStatesProvider).state();
    const auto& loaded = m_container.read(deliveryAddressesProvider).loaded();
    // A list that is not loaded counts as empty, so the layer for adding an address shows in that
    // case too.
    const std::vector<PoDeliveryAddressModel> addresses = loaded ? *loaded : std::vector<PoDeliveryAddressModel>();

    chd::showError(m_jobError, m_errors.jobPo);

    m_dateLabel->setText(pickup ? QStringLiteral("PICKUP DATE") : QStringLiteral("DELIVERY DATE"));
    DatePickerInputs date;
    date.value = m_staged.deliveryDate;
    date.label = pickup ? QStringLiteral("PICKUP BY") : QStringLiteral("DELIVER BY");
    date.allowedDates = allowedDeliveryDatesOf(m_deliveryDates);
    date.businessDaysOnly = true;
    date.invalid = m_errors.deliveryDateMissing;
    date.enabled = true;
    // The child widgets keep these callbacks, so they hold a tracked pointer and do nothing once
    // the dialog is gone.
    const QPointer<ConfirmPoHeaderDetailsDialog> self(this);
    date.onChanged = [self](const QDate& picked) {
        if (!self)
            return;
        self->m_staged = self->m_staged.copyWith({.deliveryDate = picked});
        // Picking a date removes its error at once, without waiting for the next save().
        self->m_errors.deliveryDateMissing = false;
        self->rebuild();
    };
    m_date->setInputs(date);
    chd::showError(m_dateError, m_errors.deliveryDateMissing
                                    ? std::optional<QString>(QStringLiteral("Delivery date is required"))
                                    : std::nullopt);

    m_addressLabel->setText(pickup ? QStringLiteral("PICKUP AT") : QStringLiteral("DELIVER TO"));
    AddressInputInputs address;
    address.value = addressValueOf(m_staged.shippingDetails);
    address.label = QStringLiteral("Deliver To");
    address.semanticsLabel = QStringLiteral("Deliver to address");
    // The whole card inside the dialog's padding (its default is wider).
    address.width = chd::kMaxWidth - 2 * chd::kPad;
    address.stateCodes = usStateCodes();
    // For a pickup the address is shown but cannot be edited.
    address.enabled = !pickup;
    address.hasError = m_errors.address.has_value();
    address.zipError = m_errors.zip;
    address.stateError = m_errors.state;
    address.savedAddresses = savedAddressOptionsOf(addresses, states);
    // The form's value carries no id, and onChanged builds the details anew. Captured here, the id
    // of the address on show stays with the edited text.
    const std::optional<QString> shownAddressId = m_staged.shippingDetails.deliveryAddressId;
    address.onChanged = [self, shownAddressId](const AddressInputValue& value) {
        if (!self)
            return;
        const QList<StateRef> states = self->m_container.read(refStatesProvider).state();
        PoShippingDetails details;
        details.line1 = value.address1;
        details.line2 = value.address2;
        details.city = value.city;
        details.zip = value.zip;
        // Looked up in the list as it is at the time of the edit, which may have changed since the
        // last rebuild.
        details.stateId = stateIdForCode(value.state, states);
        details.stateCode = value.state;
        details.deliveryAddressId = shownAddressId;
        self->m_staged = self->m_staged.copyWith({.shippingDetails = details});
    };
    // New dates are asked for when the form loses focus, not after every keystroke.
    address.onBlur = [self]() {
        if (self)
            launchDetached(QStringLiteral("confirmHeader.dates"), self->refreshDeliveryDatesForStaged());
    };
    address.onSavedAddressSelected = [self](const AddressSavedOption& option) {
        if (self)
            self->applySavedOption(option);
    };
    m_address->setInputs(address);
    // Without saved addresses the address is added through the ship-to editor.
    const bool addLayer = addresses.empty() && !pickup;
    // The two switch together: while the layer is visible the form ignores the mouse, and once
    // there are addresses the form takes it again.
    m_address->setAttribute(Qt::WA_TransparentForMouseEvents, addLayer);
    m_addLayer->setVisible(addLayer);
    if (addLayer)
        m_addLayer->raise();
    chd::showError(m_addressError, m_errors.address);
    // Error lines that appear or vanish change the card's height.
    layoutSurface();
}

// Waits for the editor, then stages the default address, shows it and asks for its delivery dates.
// Leaving the editor without a saved address changes nothing in m_staged.
QCoro::Task<void> ConfirmPoHeaderDetailsDialog::addAddress()
{
    // Taken before the first wait. Afterwards the dialog may have been destroyed, so alive is
    // tested before any member is touched.
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = &m_container;
    co_await showShipmentEditorDialog(container, this);
    if (!alive || m_finished || !container)
        co_return;
    // The list held so far dates from before the editor was open.
    m_container.read(deliveryAddressesProvider).markStale();
    PoShippingDetails details;
    try {
        details = co_await m_container.read(poHeaderActionsProviderFor(m_mode)).defaultAddressShippingDetails();
    } catch (...) {
        co_return; // the list stays as it was; the layer still offers the editor
    }
    // The second wait needs the check again, since the dialog can close during it.
    if (!alive || m_finished)
        co_return;
    if (!details.deliveryAddressId) {
        rebuild(); // nothing saved: the layer stays
        co_return;
    }
    m_staged = m_staged.copyWith({.shippingDetails = details});
    rebuild();
    co_await refreshDeliveryDatesForStaged();
}

// Stages the chosen address, but keeps its id just when the loaded list still contains it.
// Otherwise the text is used without an id, and the dates are requested with an empty one.
void ConfirmPoHeaderDetailsDialog::applySavedOption(const AddressSavedOption& option)
{
    const QList<StateRef> states = m_container.read(refStatesProvider).state();
    const auto& loaded = m_container.read(deliveryAddressesProvider).loaded();
    std::optional<QString> foundId;
    if (loaded)
        for (const PoDeliveryAddressModel& a : *loaded)
            if (a.id == option.id)
                foundId = a.id;
    PoShippingDetails details;
    details.line1 = option.value.address1;
    details.line2 = option.value.address2;
    details.city = option.value.city;
    details.zip = option.value.zip;
    details.stateId = stateIdForCode(option.value.state, states);
    details.stateCode = option.value.state;
    details.deliveryAddressId = foundId;
    m_staged = m_staged.copyWith({.shippingDetails = details});
    rebuild();
    launchDetached(QStringLiteral("confirmHeader.dates"), refreshDeliveryDatesForStaged());
}

// Asks for the dates that fit the staged address and freight term and offers them in the picker. A
// missing id or term is sent as an empty string.
QCoro::Task<void> ConfirmPoHeaderDetailsDialog::refreshDeliveryDatesForStaged()
{
    const AliveGuard alive = m_lifetime.guard();
    // Numbers the requests. If request 1 for one address answers after request 2 for another, 1 no
    // longer equals m_datesRequest and its dates are ignored.
    const quint64 request = ++m_datesRequest;
    const QString id = m_staged.shippingDetails.deliveryAddressId.value_or(QString());
    const QString term = m_staged.freightTerm.value_or(QString());
    std::vector<PoDeliveryDateOptionModel> dates;
    try {
        dates = co_await m_fetchDates(id, term);
    } catch (...) {
        co_return; // a failed request leaves the offered dates as they were
    }
    // Only the answer for the latest address counts; a slower, older one is dropped.
    if (!alive || m_finished || request != m_datesRequest)
        co_return;
    // Replaces just the offered dates; a date already staged stays as it is.
    m_deliveryDates = std::move(dates);
    rebuild();
}

// Returns false and stays open with the errors shown when validation fails; true means the dialog
// is closing.
bool ConfirmPoHeaderDetailsDialog::save()
{
    m_errors = validateConfirmedHeader(m_staged, m_mode);
    if (!m_errors.ok()) {
        rebuild();
        return false;
    }
    // Runs on its own: the dialog closes without waiting for the result.
    launchDetached(QStringLiteral("confirmHeader.save"),
                   m_container.read(poHeaderActionsProviderFor(m_mode)).confirmHeaderDetails(m_staged));
    finish();
    return true;
}

// Tells the header actions that the confirmation was dismissed; the staged edits go away with the
// dialog.
void ConfirmPoHeaderDetailsDialog::cancel()
{
    m_container.read(poHeaderActionsProviderFor(m_mode)).dismissHeaderConfirm();
    finish();
}

// The shared end of save() and cancel(). The flag is set first, so closed() is emitted once and
// waiting coroutines stop when they resume. Deletion is deferred because the call comes from a
// click handler of a child button.
void ConfirmPoHeaderDetailsDialog::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    emit closed();
    hide();
    deleteLater();
}

void ConfirmPoHeaderDetailsDialog::applyScale()
{
    const double f = m_scale->factor();
    // The cast holds because the constructor creates m_surface as this type.
    static_cast<chd::Surface*>(m_surface)->radius = scaledPxF(12, f);
    m_surface->layout()->setContentsMargins(scaledPx(chd::kPad, f), scaledPx(chd::kPad, f), scaledPx(chd::kPad, f),
                                            scaledPx(chd::kPad, f));
    TextStyle heading;
    heading.pixelSize = 16;
    heading.weight = 700;
    m_heading->setFont(m_scale->font(heading));
    TextStyle label;
    label.pixelSize = 12;
    label.weight = 600;
    for (QLabel* l : {m_jobLabel, m_dateLabel, m_addressLabel, m_jobError, m_dateError, m_addressError})
        l->setFont(m_scale->font(label));
    m_save->setFixedSize(scaledPx(120, f), scaledPx(36, f));
    // The window is captured while the dialog is hidden. A change of scale while it is open keeps
    // the earlier picture.
    if (m_window && !isVisible())
        m_backdrop = grabBlurred(m_window, QRect(), chd::kBackdropSigma * f);
    layoutSurface();
}

// Centres the card and limits it to the dialog's width. In a dialog of 1280 x 800 at scale 1, a
// card 300 high is placed at (340, 250). One that is taller than the dialog starts at the top edge
// instead of above it.
void ConfirmPoHeaderDetailsDialog::layoutSurface()
{
    if (!m_scale)
        return;
    const int maxWidth = std::min(scaledPx(chd::kMaxWidth, m_scale->factor()), std::max(1, width()));
    // Brings the layout up to date first, so the height includes texts and errors just changed.
    m_surface->layout()->activate();
    const int h = m_surface->layout()->hasHeightForWidth() ? m_surface->layout()->heightForWidth(maxWidth)
                                                           : m_surface->layout()->sizeHint().height();
    m_surface->setGeometry((width() - maxWidth) / 2, std::max(0, (height() - h) / 2), maxWidth, h);
}

void ConfirmPoHeaderDetailsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog is placed in screen coordinates, so the window's corner is converted to cover it
    // exactly. Without an opener the primary screen is used.
    if (m_window)
        setGeometry(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    // Needed even if the geometry stays the same, since no resize event would follow then.
    layoutSurface();
}

void ConfirmPoHeaderDetailsDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutSurface();
}

void ConfirmPoHeaderDetailsDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without a picture just the dimming is drawn.
    if (!m_backdrop.isNull())
        p.drawImage(QRectF(rect()), m_backdrop);
    // Black at 0x3B, 59 of 255, darkens what lies below by about 23%.
    p.fillRect(rect(), QColor(0, 0, 0, 0x3B));
}

void ConfirmPoHeaderDetailsDialog::keyPressEvent(QKeyEvent* event)
{
    // Closed only by SAVE or Cancel.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog calls this to dismiss itself, also when the window system asks it to close. Doing
// nothing keeps the dialog open.
void ConfirmPoHeaderDetailsDialog::reject() {}

// A left press on the layer starts the address editor and is consumed; other events take their
// usual path.
bool ConfirmPoHeaderDetailsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_addLayer && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        launchDetached(QStringLiteral("confirmHeader.addAddress"), addAddress());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns at once when no confirmation is pending for this mode. Otherwise it finishes when the
// dialog closes, whether by SAVE, Cancel or destruction.
QCoro::Task<void> maybeShowConfirmPoHeaderDetails(QPointer<ProviderContainer> container, QPointer<QWidget> opener,
                                                  PoMode mode)
{
    if (!container)
        co_return;
    const std::optional<HeaderConfirmReason> reason = container->read(headerConfirmPendingProviderFor(mode)).state();
    if (!reason)
        co_return;
    auto* dialog = new ConfirmPoHeaderDetailsDialog(*container, mode, *reason, opener.data());
    // The handler completes its own copy while the coroutine waits on this one, so copies must
    // share one result.
    Completer<void> done;
    // Connected before open(), so that an early close is not missed.
    QObject::connect(dialog, &ConfirmPoHeaderDetailsDialog::closed, [done]() mutable {
        if (!done.isCompleted())
            done.complete();
    });
    // open() returns at once and runs no nested event loop, unlike exec(); the waiting is done by
    // the co_await below.
    dialog->open();
    PopupRouteObserver().didPush();
    co_await done;
}

} // namespace ferrolyn
