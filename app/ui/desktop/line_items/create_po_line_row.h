#pragma once

// One editable row of the lines table, 162 high (plus its top inset), its
// cells placed at absolute positions from `CreatePoColumns`. Rows are pooled
// by the table: `setInputs` rebinds a row to another line.

#include "features/purchase_order/models/create_po_line.h"
#include "ui/desktop/line_items/cells/slide_labels.h"
#include "ui/desktop/line_items/create_po_columns.h"
#include "ui/desktop/line_items/po_focus_order.h"
#include "ui/responsive/ui_scale.h"

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class ProviderContainer;

class BomLineActions;
class LineCancelCheckbox;
class BundleQtyOfferAcceptedBanner;
class BundleQtyOfferBanner;
class CreatePoQuantityInput;
class CreatePoUnitDropdown;
class DatePicker;
class DisputeBadge;
class NewLineDateTrigger;
class DescriptionCell;
class DomesticLineChip;
class PriceCell;
class QtyIncrementTooltip;
class QtySuggestionPopover;
class RemovedBomLinePlaceholder;

inline constexpr double kCreatePoRowHeight = 162;

struct CreatePoLineRowInputs {
    CreatePoLine line = CreatePoLine::empty(1);
    CreatePoColumns columns;
    bool showsHeaderGateCard = false;
    bool editable = false;
    bool headerComplete = true;
    bool domesticEnabled = false;
    bool rowActive = false;
    bool searchOpen = false;
    bool sameTagWarning = false;
    bool usesQtySuggestions = true;
    bool bundleMultiplierApplies = false;
    bool lineLocked = false;
    bool bomStatusMode = false;
    QSet<QString> fourDecimalUnits;
    double topInset = 0;

    std::function<void(bool)> onDomesticToggled;
    std::function<void()> onOpenProductSearch;
    std::function<void(std::optional<double>)> onQuantityChanged;
    std::function<void(bool)> onQuantityFocusChanged;
    std::function<void(const QString&)> onQuantityUnitChanged;
    std::function<void(const QString&)> onPricingUnitChanged;
    std::function<void(const QString&)> onProductTagChanged;
    std::function<void(const QString&)> onProductTagBlurred;
    std::function<void()> onQtySuggestionAccepted;
    std::function<void()> onBundleQtyOfferAccepted;
    std::function<void()> onBundleQtyOfferUndo;
    std::function<void(const QString&)> onLineStatusChanged;
    // A placed order's line that can be cancelled: the tick under its number, ticked or not.
    std::optional<bool> cancelSelected;
    std::function<void(bool)> onCancelToggled;
    // The line's change in an order edit: the tick near the extended price.
    std::optional<LineChangeBadge> changeBadge;
    // A line added in an order edit picks its own delivery date.
    bool isNewLine = false;
    QSet<QDate> newLineAllowedDates;
    std::function<void(const QDate&)> onNewLineDateSelected;
    QString newLineDateLabel = QStringLiteral("Deliver New Line by:");
    // Counters on the line of a placed order, shown in a badge at the row's top right when above 0.
    int disputeBadgeCount = 0;
    // Set: the part number is editable or not whatever the row's editability.
    std::optional<bool> tagEditableOverride;
    // Help videos of the domestic-only chip and the part-number field (empty: none).
    QString domesticHoverVideoId;
    QString partNumberHoverVideoId;
    ProviderContainer* hoverVideoContainer = nullptr;

    // Derived flags.
    bool interactive() const { return editable && headerComplete && !lineLocked; }
    bool toggleAllowed() const { return editable && domesticEnabled && !lineLocked; }
    bool hasContent() const { return line.description.has_value() || line.quantity.has_value(); }
    // Nothing is typed or picked into a line while the order header is incomplete.
    bool quantityEnabled() const { return editable && headerComplete && line.description.has_value(); }
    bool unitsEnabled() const { return editable && headerComplete; }
    bool tagEnabled() const { return tagEditableOverride.value_or(editable && headerComplete && !lineLocked); }
    // The line is shown as a removed bill-of-materials placeholder.
    bool removedBomLine() const;
};

class CreatePoLineRow : public QWidget {
    Q_OBJECT
public:
    explicit CreatePoLineRow(QWidget* parent = nullptr);
    ~CreatePoLineRow() override;

    // `resetTexts`: replace the quantity text even while it has focus.
    void setInputs(CreatePoLineRowInputs inputs, bool resetTexts = false);
    const CreatePoLineRowInputs& inputs() const { return m_inputs; }
    int lineNumber() const { return m_inputs.line.lineNumber; }

    // The widget that takes the focus for `stop`, or none when the stop is not
    // built or cannot take focus now.
    QWidget* stopWidget(PoRowStop stop) const;
    // Whether `stop` takes part in keyboard traversal for these inputs.
    static bool stopTakesPart(const CreatePoLineRowInputs& inputs, PoRowStop stop);
    // A unit picker is left out of traversal without a description or a
    // quantity, or with fewer than two choices.
    static bool unitSkipsTraversal(const CreatePoLine& line, const QStringList& options);

    CreatePoQuantityInput* quantityInput() const { return m_quantity; }
    LineCancelCheckbox* cancelCheckbox() const { return m_cancelBox; }
    DescriptionCell* descriptionCell() const { return m_description; }
    QtyIncrementTooltip* quantityTooltip() const { return m_tooltip; }
    QWidget* domesticChip() const;
    CreatePoUnitDropdown* quantityUnitDropdown() const { return m_qtyUnit; }
    CreatePoUnitDropdown* pricingUnitDropdown() const { return m_priceUnit; }
    PriceCell* priceCell() const { return m_price; }
    QWidget* quantityPopover() const;
    SlideLabelTick* changeTick() const { return m_badgeTick; }
    SlideLabelSavedPill* savedPill() const { return m_savedPill; }
    DatePicker* newLineDatePicker() const { return m_newLineDate; }
    DisputeBadge* disputeBadge() const { return m_disputeBadge; }
    // Where the extended price is drawn; empty when the row shows none.
    QRect extendedPriceTextRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    void syncPopovers();
    void syncBom();
    void syncBadge();
    void syncNewLineDate();

    CreatePoLineRowInputs m_inputs;
    DomesticLineChip* m_chip;
    QPointer<QObject> m_chipVideoTag;
    QString m_chipVideoId;
    CreatePoUnitDropdown* m_qtyUnit;
    CreatePoUnitDropdown* m_priceUnit;
    PriceCell* m_price;
    QtySuggestionPopover* m_suggestion = nullptr;
    BundleQtyOfferBanner* m_offer = nullptr;
    BundleQtyOfferAcceptedBanner* m_accepted = nullptr;
    BomLineActions* m_bomActions = nullptr;
    RemovedBomLinePlaceholder* m_placeholder = nullptr;
    QString m_placeholderStatus;
    bool m_placeholderActions = false; // built with its Undo and Delete/Skip buttons
    DescriptionCell* m_description;
    CreatePoQuantityInput* m_quantity;
    LineCancelCheckbox* m_cancelBox = nullptr;
    SlideLabelTick* m_badgeTick = nullptr;
    SlideLabelSavedPill* m_savedPill = nullptr;
    DatePicker* m_newLineDate = nullptr;
    DisputeBadge* m_disputeBadge = nullptr;
    NewLineDateTrigger* m_newLineTrigger = nullptr;
    QtyIncrementTooltip* m_tooltip;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
