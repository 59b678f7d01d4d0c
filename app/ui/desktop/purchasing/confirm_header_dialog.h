#pragma once

// The modal dialog that asks the buyer to confirm the Job/PO, date and
// address of a draft filled from outside the order screens. It edits a
// private copy of the mode's header and hands it to the header actions on SAVE.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/models/po_header_form_model.h"
#include "ui/desktop/purchasing/order_screen_rules.h"

#include <QCoroTask>
#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <vector>

class QLabel;

namespace ferrolyn {

class AddressInput;
class DatePicker;
class ScaleBinding;
class TitleInput;

class ConfirmPoHeaderDetailsDialog : public QDialog {
    Q_OBJECT
public:
    // The delivery-date call; the delivery service's when empty.
    using FetchDates = std::function<QCoro::Task<std::vector<PoDeliveryDateOptionModel>>(QString addressId,
                                                                                        QString freightTerm)>;

    ConfirmPoHeaderDetailsDialog(ProviderContainer& container, PoMode mode, HeaderConfirmReason reason,
                                 QWidget* opener, FetchDates fetchDates = {});
    ~ConfirmPoHeaderDetailsDialog() override;

    const PoHeaderFormModel& staged() const { return m_staged; }
    const std::vector<PoDeliveryDateOptionModel>& deliveryDates() const { return m_deliveryDates; }
    const ConfirmHeaderErrors& errors() const { return m_errors; }
    bool isPickup() const;

    TitleInput* titleInput() const { return m_title; }
    DatePicker* datePicker() const { return m_date; }
    AddressInput* addressInput() const { return m_address; }
    QWidget* saveButton() const { return m_save; }
    // None for the instant-pricing reason.
    QWidget* cancelButton() const { return m_cancel; }
    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QWidget* addAddressLayer() const { return m_addLayer; }

    // SAVE: validates, then hands the copy over and closes; false shows the errors.
    bool save();
    // Cancel: drops the pending confirmation and closes.
    void cancel();
    // Asks for the dates of the staged address; only the latest request's answer is applied.
    QCoro::Task<void> refreshDeliveryDatesForStaged();
    // Without saved addresses: the ship-to editor, then the buyer's new default
    // address is staged and its dates asked for.
    QCoro::Task<void> addAddress();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void applyScale();
    void layoutSurface();
    void finish();
    void applySavedOption(const AddressSavedOption& option);

    ProviderContainer& m_container;
    PoMode m_mode;
    HeaderConfirmReason m_reason;
    FetchDates m_fetchDates;
    PoHeaderFormModel m_staged;
    std::vector<PoDeliveryDateOptionModel> m_deliveryDates;
    ConfirmHeaderErrors m_errors;
    quint64 m_datesRequest = 0;
    bool m_finished = false;
    Lifetime m_lifetime;

    QPointer<QWidget> m_window;
    QImage m_backdrop;
    QWidget* m_surface;
    QLabel* m_heading;
    QWidget* m_cancel = nullptr;
    QLabel* m_jobLabel;
    TitleInput* m_title;
    QLabel* m_jobError;
    QLabel* m_dateLabel;
    DatePicker* m_date;
    QLabel* m_dateError;
    QLabel* m_addressLabel;
    AddressInput* m_address;
    QWidget* m_addLayer;
    QLabel* m_addressError;
    QWidget* m_save;
    ScaleBinding* m_scale;
};

// Shows the dialog when the mode has a pending confirmation; finishes when it closes.
QCoro::Task<void> maybeShowConfirmPoHeaderDetails(QPointer<ProviderContainer> container, QPointer<QWidget> opener,
                                                  PoMode mode);

} // namespace ferrolyn
