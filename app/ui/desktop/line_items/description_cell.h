#pragma once

// The description cell of a line row: a 162-high card across the description
// column and the row's description focus stop. Empty it opens the product
// search on a click; on the first empty row of an order whose header is
// incomplete it shows the header-required card and opens nothing; filled it
// shows the product's card with the part-number field. Keyboard entry into the
// cell opens the search as well.

#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class ProviderContainer;

class PurchasingAutoCompleteFilled;
class PurchasingAutoCompleteUnfocussedEmpty;

inline constexpr const char* kHeaderGateCardText =
    "ALL HEADER INFORMATION MUST BE ENTERED BEFORE ENTERING LINE ITEMS OR UPLOADING A BOM";
inline constexpr const char* kHeaderGateAccessibleText =
    "All header information must be entered before entering line items";

class DescriptionCell : public QWidget {
    Q_OBJECT
public:
    enum class Look { Empty, HeaderGate, Filled, Covered };

    struct Inputs {
        std::optional<QString> description;
        std::optional<QString> productTag;
        bool showsHeaderGateCard = false;
        bool interactive = false;
        bool searchOpen = false;
        bool sameTagWarning = false;
        // None: a click does nothing (forbidden cursor).
        std::function<void()> onOpenSearch;
        std::function<void(const QString&)> onTagChanged;
        std::function<void(const QString&)> onTagCommitted;
        bool tagEnabled = false;
        // Help video of the part-number field (needs the container).
        std::optional<QString> tagHoverVideoId;
        ProviderContainer* hoverVideoContainer = nullptr;
    };

    explicit DescriptionCell(QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    Look look() const;
    // The part-number editor of a filled card, or none.
    QWidget* tagEditor() const;
    PurchasingAutoCompleteFilled* filledCard() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyCursorAndFocus();

    Inputs m_inputs;
    PurchasingAutoCompleteFilled* m_filled = nullptr;
    PurchasingAutoCompleteUnfocussedEmpty* m_gate = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
