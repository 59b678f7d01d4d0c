#pragma once

// The delivery-address editor of the order header edit form: Address 1,
// Address 2, City, State and Zip in a 100-high box, a list of the buyer's
// saved addresses under the field being typed in, and the state grid menu.
// Every change goes back at once as a whole address; when focus leaves the
// four text fields the address they had when focus entered is reported too,
// so the owner can record one undo step per visit.
//
// Locks: a tenant lock dims the block and makes every field read-only; the
// line-level lock makes State and Zip read-only (pointer and keyboard alike).

#include "features/order_management/models/order_management_selected_order_detail.h"
#include "ui/desktop/common/address_input_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace ferrolyn {

class CloseOverlayOnRouteCovered;
class CreatePoStateOpenTrigger;
class CreatePoStatePickerGrid;
class FieldErrorTooltip;
class FocusHandle;
class KitLineEdit;
class OrderFieldBox;
class OverlayEntry;
class TextController;

enum class OrderAddressField { address1, address2, city, zip };

struct OrderAddressBlockInputs {
    OrderDetailsAddress deliveryAddress;
    std::vector<AddressSavedOption> savedAddresses;
    // None: every state code.
    std::optional<QStringList> availableStateCodes;
    std::optional<QString> zipErrorText;
    // The block is replaced by the address as yellow text.
    bool deliverToDisputeOpen = false;
    bool addressLockedForTenant = false;
    bool lineLevelChangesLock = false;
    std::function<void(const OrderDetailsAddress&)> onAddressChanged;
    // Focus left the block with a changed address; receives the address at entry.
    std::function<void(const OrderDetailsAddress&)> onAddressCommitted;
    std::function<void(const AddressSavedOption&)> onSavedAddressSelected;
};

class OrderAddressBlock : public QWidget {
    Q_OBJECT
public:
    explicit OrderAddressBlock(OrderAddressBlockInputs inputs, QWidget* parent = nullptr);
    ~OrderAddressBlock() override;

    // New inputs from the pane: a field takes its new text only while it has
    // no focus; the state only while its menu is closed. No callback runs.
    void setInputs(OrderAddressBlockInputs inputs);
    const OrderAddressBlockInputs& inputs() const { return m_in; }

    // The address made from the fields (nothing trimmed).
    OrderDetailsAddress currentAddress() const;
    std::optional<QString> selectedStateCode() const { return m_stateCode; }

    KitLineEdit* field(OrderAddressField f) const;
    QWidget* stateField() const;
    QLabel* disputeText() const { return m_disputeText; }
    FieldErrorTooltip* zipTooltip() const { return m_zipTooltip; }
    bool fieldInError(OrderAddressField f) const;
    bool stateReadOnly() const;

    bool autocompleteOpen() const { return !m_list.isNull(); }
    std::optional<AddressAutocompleteField> activeAutocompleteField() const { return m_active; }
    QWidget* autocompletePanel() const;
    // The saved addresses the list offers for the active field's text.
    std::vector<AddressSavedOption> autocompleteMatches() const;

    bool stateMenuOpen() const { return !m_stateMenu.isNull(); }
    CreatePoStatePickerGrid* stateGrid() const;
    CreatePoStateOpenTrigger* stateTrigger() const;
    // The grid's horizontal shift taken when the menu opened (base units).
    double stateMenuShift() const { return m_stateShift; }
    void openStateMenu();
    void closeStateMenu();

    // Closes the saved-address list, then the state menu.
    void closeOverlay();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class StateBox;

    void applyScale();
    void relayout();
    void applyLocks();
    void emitChanged();
    void onFocusMoved();
    bool anyTextFieldFocused() const;
    void openAutocomplete(AddressAutocompleteField f);
    void refreshAutocomplete();
    void placeAutocomplete();
    void closeAutocomplete();
    void pickSaved(const AddressSavedOption& option);
    void pickState(const QString& code);
    void placeStateMenu();
    double computeStateShift() const;

    OrderAddressBlockInputs m_in;
    TextController* m_text[4] = {};
    KitLineEdit* m_edits[4] = {};
    OrderFieldBox* m_boxes[4] = {};
    StateBox* m_stateBox = nullptr;
    QWidget* m_fields = nullptr;
    QLabel* m_disputeText = nullptr;
    FieldErrorTooltip* m_zipTooltip = nullptr;
    std::optional<QString> m_stateCode;
    std::optional<OrderDetailsAddress> m_addressAtFocus;
    std::optional<AddressAutocompleteField> m_active;
    QPointer<OverlayEntry> m_list;
    QPointer<OverlayEntry> m_stateMenu;
    TextController* m_stateFilter = nullptr;
    FocusHandle* m_stateFilterFocus = nullptr;
    double m_stateShift = 0;
    std::optional<double> m_lastWidth;
    bool m_applyingInputs = false;
    CloseOverlayOnRouteCovered* m_routeClose = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
