#pragma once

// The postal-address editor of the desktop screens: a 120-high card that shows
// an empty label, a read-only preview, or, while the user works in it, five
// inputs (Address 1, Address 2, City, State, Zip Code). The owner holds the
// value and passes it in; every user edit is reported back as a new value.

#include "features/purchase_order/models/address_input_value.h"
#include "ui/desktop/common/address_input_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class AddressInput;
class CloseOverlayOnRouteCovered;
class FieldErrorTooltip;
class FocusHandle;
class KitLineEdit;
class OverlayEntry;
class TextController;

// Shared style of address values (also read by the order summary header).
TextStyle addressValueTextStyle();

// The owner's handle for moving focus to one field of an attached input.
class AddressInputController {
public:
    void focus(AddressInputField field);
    bool isAttached() const { return !m_input.isNull(); }

private:
    friend class AddressInput;
    QPointer<AddressInput> m_input;
};

struct AddressInputInputs {
    AddressInputValue value;
    QString label;
    QString semanticsLabel;
    QStringList stateCodes;
    bool useStateGrid = false;
    bool enabled = true;
    bool locked = false;
    bool hasError = false;
    std::optional<QString> line1Error;
    std::optional<QString> cityError;
    std::optional<QString> stateError;
    std::optional<QString> zipError;
    bool fillStateError = true;
    std::vector<AddressSavedOption> savedAddresses;
    std::function<void(const AddressInputValue&)> onChanged;
    std::function<void(bool)> onFocusChanged;
    std::function<void()> onBlur;
    std::function<void(const AddressSavedOption&)> onSavedAddressSelected;
    AddressInputController* controller = nullptr;
    std::function<bool()> enteredBackward;
    std::optional<double> width;
};

class AddressInput : public QWidget {
    Q_OBJECT
public:
    enum class View { Empty, Preview, Expanded };

    explicit AddressInput(AddressInputInputs inputs, QWidget* parent = nullptr);
    ~AddressInput() override;

    // New inputs from the owner (with the previous ones at hand).
    void setInputs(AddressInputInputs inputs);
    const AddressInputInputs& inputs() const { return m_in; }

    View view() const;
    bool isExpanded() const;
    AddressInputValue currentValue() const;
    std::optional<QString> stateCode() const { return m_stateCode; }

    bool stateMenuOpen() const { return !m_stateMenu.isNull(); }
    bool suggestionsOpen() const { return !m_suggestions.isNull(); }
    std::optional<AddressAutocompleteField> servedField() const { return m_served; }
    QWidget* stateMenuContent() const;
    QWidget* suggestionPanel() const;
    TextController* stateFilter() const { return m_stateFilter; }

    // The parts, for owners' traversal and for tests.
    KitLineEdit* field(AddressInputField field) const;
    QWidget* stateField() const;
    FieldErrorTooltip* zipTooltip() const { return m_zipTooltip; }
    // Widget-coordinate box of a preview cell.
    QRect previewCellRect(AddressInputField field) const;

    // The horizontal shift applied to the open state menu (base units).
    double stateMenuHorizontalShift() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class AddressInputController;
    class StateBox;
    class FieldBox;

    bool interactive() const { return m_in.enabled && !m_in.locked; }
    bool anyTextFieldFocused() const;
    bool hasAnyValue() const;
    bool computeFocussed() const;
    void tellOwner();
    void rebuild();
    void relayout();
    FocusHandle* handleFor(AddressInputField field) const;
    void activateFocusOn(FocusHandle* handle);
    void onTextFocusChange();
    void maybeCollapse();
    void emitValue();

    // State menu.
    void onStateFocusChange(bool focused);
    void openStateMenu();
    void closeStateMenu(bool deferredCollapse = true);
    void toggleStateMenu();
    void pickState(const QString& code);
    void placeStateMenu();
    void releaseFocusInside(QWidget* layer);

    // Suggestions.
    void openAutocompleteFor();
    void refreshAutocomplete();
    void closeAutocomplete();
    void selectSavedAddress(const AddressSavedOption& option);
    KitLineEdit* servedEditor() const;
    void placeSuggestions();

    void closeOverlays();

    AddressInputInputs m_in;
    TextController* m_address1;
    TextController* m_address2;
    TextController* m_city;
    TextController* m_zip;
    TextController* m_stateFilter;
    std::optional<QString> m_stateCode;
    FocusHandle* m_address1Focus;
    FocusHandle* m_address2Focus;
    FocusHandle* m_cityFocus;
    FocusHandle* m_zipFocus;
    FocusHandle* m_stateFocus;
    FocusHandle* m_stateFilterFocus;
    bool m_userActivated = false;
    bool m_emittedFocused = false;
    bool m_suppressStateReopen = false;
    bool m_applyingInputs = false;

    FieldBox* m_boxes[4] = {};  // Address 1, Address 2, City, Zip
    KitLineEdit* m_edits[4] = {};
    StateBox* m_stateBox;
    FieldErrorTooltip* m_zipTooltip;

    QPointer<OverlayEntry> m_stateMenu;
    QPointer<OverlayEntry> m_suggestions;
    std::optional<AddressAutocompleteField> m_served;
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
