#pragma once

// The description cell of a line row: a 162-high card across the description
// column. Empty it opens the product search on a click; on the first empty row
// of an order whose header is incomplete it shows the header-required card;
// filled it shows the description (upper case, first line heavier) and the
// part number. Keyboard entry into the cell opens the search as well.

#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

inline constexpr const char* kHeaderGateCardText =
    "ALL HEADER INFORMATION MUST BE ENTERED BEFORE ENTERING LINE ITEMS OR UPLOADING A BOM";
inline constexpr const char* kHeaderGateAccessibleText =
    "All header information must be entered before entering line items";

// True when the first line of `description` names a large product ("Miscellaneous", "Unequal").
bool hasLargeProductName(const QString& description);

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
    };

    explicit DescriptionCell(QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    Look look() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyCursorAndFocus();

    Inputs m_inputs;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
