#pragma once

// The band at the top of the order screens' centre column: Job/PO, the
// deliver-by (or pickup) date, the deliver-to (or pickup) address, and a
// right-hand column with UPDATE PRICING or the freight term above the
// upload-BOM tile. It holds no order data: values come in, edits go out.

#include "features/purchase_order/models/address_input_value.h"
#include "ui/desktop/common/address_input_rules.h"

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

class AddressInput;
class DatePicker;
class FreightTermToggle;
class ProviderContainer;
class ScaleBinding;
class TitleInput;
class UpdatePricingButton;
class UploadBomButton;

struct OrderHeaderInputs {
    QString jobPo;
    // The open draft's save note ("Not saved yet", "Save refused"); empty once saved.
    QString saveNote;
    AddressInputValue addressValue;
    std::optional<QDate> selectedDeliveryDate;
    std::optional<QSet<QDate>> allowedDeliveryDates;
    bool deliveryDateInvalid = false;
    std::function<void(const QDate&)> onDeliveryDateChanged;
    std::function<void(const AddressInputValue&)> onAddressChanged;
    std::function<void()> onAddressBlur;
    std::vector<AddressSavedOption> savedAddresses;
    std::function<void(const AddressSavedOption&)> onSavedAddressSelected;
    std::optional<QStringList> selectableStateCodes;
    std::optional<QString> addressZipError;
    std::optional<QString> addressStateError;
    bool noSavedAddresses = false;
    std::function<void()> onAddShipment;
    std::function<void()> onJobPoFocus;
    std::function<void(const QString&)> onJobPoBlur;
    bool editable = true;
    bool willCallEnabled = false;
    std::optional<QString> freightTerm;
    std::function<void(const QString&)> onFreightTermChanged;
    bool freightTermLocked = false;
    bool showActionColumn = true;
    bool showUpdatePricing = false;
    bool updatePricingEnabled = false;
    std::function<void()> onUpdatePricing;
    std::function<void()> onUploadBom;
    bool orderInfoFilled = false;
    QString uploadBomVideoId;
    QString updatePricingVideoId;
    // Whether focus last moved backwards through the order screens.
    std::function<bool()> enteredBackward;
    // Today's date for the date menu; the local date when empty.
    std::function<QDate()> today;
};

// Right column width for content width `width` (none = unbounded), base units.
double orderHeaderRightColumnWidth(std::optional<double> width, bool willCallEnabled, bool showUpdatePricing);
// Will Call is shown only where the tenant has it.
bool orderHeaderIsWillCall(bool willCallEnabled, const std::optional<QString>& freightTerm);

class OrderHeaderInfo : public QWidget {
    Q_OBJECT
public:
    // `container` (optional) tags the buttons with their help videos.
    OrderHeaderInfo(OrderHeaderInputs inputs, ProviderContainer* container, QWidget* parent = nullptr);
    ~OrderHeaderInfo() override;

    void setInputs(OrderHeaderInputs inputs);
    const OrderHeaderInputs& inputs() const { return m_in; }

    TitleInput* titleInput() const { return m_title; }
    // The pill showing the draft's save note (hidden without one).
    QLabel* saveNoteLabel() const { return m_saveNote; }
    DatePicker* datePicker() const { return m_date; }
    AddressInput* addressInput() const { return m_address; }
    UpdatePricingButton* updatePricingButton() const { return m_updatePricing; }
    FreightTermToggle* freightTermToggle() const { return m_freight; }
    UploadBomButton* uploadBomButton() const { return m_upload; }
    QWidget* addShipmentLayer() const { return m_addShipmentLayer; }
    QWidget* actionColumn() const { return m_right; }
    bool menuOpen() const { return m_menuOpen; }
    // The date the date field shows (the host's, or the one just picked).
    std::optional<QDate> shownDate() const { return m_shownDate; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void relayout();
    void setMenuOpen(bool open);
    QWidget* tagged(QWidget* widget, const QString& id);
    bool isWillCall() const { return orderHeaderIsWillCall(m_in.willCallEnabled, m_in.freightTerm); }
    int contentHeight() const;

    OrderHeaderInputs m_in;
    QPointer<ProviderContainer> m_container;
    QWidget* m_content;
    TitleInput* m_title;
    QLabel* m_saveNote = nullptr;
    void syncSaveNote();
    void placeSaveNote(const QRect& field);
    DatePicker* m_date;
    AddressInput* m_address;
    // Base units: the address column's width at the last layout.
    std::optional<double> m_addressWidth;
    QWidget* m_addShipmentLayer;
    QWidget* m_right;
    UpdatePricingButton* m_updatePricing;
    QWidget* m_updatePricingSlot;
    FreightTermToggle* m_freight;
    UploadBomButton* m_upload;
    QWidget* m_uploadSlot;
    std::optional<QDate> m_shownDate;
    bool m_menuOpen = false;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
