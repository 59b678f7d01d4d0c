#pragma once

// The buyer's order header while a placed order is edited: the PO name
// field, the delivery (or pickup) date control with its change badge, the
// address block, and the "Fulfilled By:" and "PO Create Date:" panels. It
// keeps only the text being typed and hands every change back at once; the
// owner applies it and passes the new values in through `setInputs`, which
// keeps focus, caret and the open menus.

#include "features/order_management/models/order_management_selected_order_detail.h"
#include "ui/desktop/common/address_input_rules.h"
#include "ui/desktop/line_items/cells/slide_labels.h"
#include "ui/desktop/order_detail/order_address_block.h"
#include "ui/responsive/ui_scale.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

#include "ui/shared/input_formatters.h"

namespace ferrolyn {

class CloseOverlayOnRouteCovered;

// "January 5, 2026".
QString formatSplitInvoiceLongDate(const QDate& date);

// Keeps at most `max` characters: an edit past a full field has no effect, a
// longer paste keeps its first `max` characters.
class OrderPoNameLengthFormatter final : public TextInputFormatter {
public:
    explicit OrderPoNameLengthFormatter(int max) : m_max(max) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

private:
    int m_max;
};
class DatePicker;
class KitLineEdit;
class OrderFieldBox;
class TextController;

struct OrderDetailsEditModeInputs {
    QString poName;
    QDate deliveryDate;
    std::optional<SlideLabelContent> headerDeliveryDateBadge;
    OrderDetailsAddress deliveryAddress;
    QString counterpartyName;
    QString counterpartyCompanyName;
    QDateTime poCreateDate;
    QDate firstDeliveryDate;
    QSet<QDate> allowedDeliveryDates;
    std::optional<QStringList> availableStateCodes;
    bool noDeliveryDatesAvailable = false;
    std::optional<QString> zipErrorText;
    bool addressLockedForTenant = false;
    bool lineLevelChangesLock = false;
    bool deliverToDisputeOpen = false;
    bool deliverByDisputeOpen = false;
    QString freightTerm;
    std::vector<AddressSavedOption> savedAddresses;

    // Every change of the PO name text.
    std::function<void(const QString&)> onPoNameChanged;
    // The PO name field lost focus with a changed text; receives the text it had on focus.
    std::function<void(const QString&)> onPoNameCommitted;
    std::function<void(const QDate&)> onDeliveryDatePicked;
    std::function<void(const OrderDetailsAddress&)> onAddressChanged;
    std::function<void(const OrderDetailsAddress&)> onAddressCommitted;
    std::function<void(const AddressSavedOption&)> onSavedAddressSelected;
    std::function<void()> onNoDeliveryDates;
};

class OrderDetailsEditMode : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPoNameMaxLength = 20;

    explicit OrderDetailsEditMode(OrderDetailsEditModeInputs inputs, QWidget* parent = nullptr);
    ~OrderDetailsEditMode() override;

    // New inputs from the pane. The PO name follows `poName` whenever the two
    // differ (also under the caret); the address fields as the block says.
    void setInputs(OrderDetailsEditModeInputs inputs);
    const OrderDetailsEditModeInputs& inputs() const { return m_in; }

    // Closes the saved-address list and the state menu.
    void closeOverlay();

    KitLineEdit* poNameField() const { return m_poEdit; }
    QString poNameText() const;
    // The date picker (enabled, or inert when no day is available); none under a delivery-date dispute.
    DatePicker* datePicker() const { return m_picker; }
    // The row's tap target around the inert picker.
    QWidget* dateControl() const { return m_dateControl; }
    SlideLabelTick* dateBadge() const { return m_badge; }
    OrderAddressBlock* addressBlock() const { return m_block; }
    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    // The information icon after "Delivery To" under the line-level lock.
    QWidget* lockInfo() const { return m_lockInfo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class DateFace;

    void build();
    void applyScale();
    void rebuildDateRow();
    void applyDateInputs();
    void refreshLabels();
    OrderAddressBlockInputs blockInputs() const;

    OrderDetailsEditModeInputs m_in;
    TextController* m_poName = nullptr;
    KitLineEdit* m_poEdit = nullptr;
    OrderFieldBox* m_poBox = nullptr;
    std::optional<QString> m_poNameAtFocus;
    QWidget* m_dateRow = nullptr;
    QWidget* m_dateControl = nullptr;
    DatePicker* m_picker = nullptr;
    DateFace* m_face = nullptr;
    SlideLabelTick* m_badge = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_addressLabel = nullptr;
    QWidget* m_lockInfo = nullptr;
    OrderAddressBlock* m_block = nullptr;
    QWidget* m_fulfilled = nullptr;
    QWidget* m_created = nullptr;
    bool m_builtNoDates = false;
    CloseOverlayOnRouteCovered* m_routeClose = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
