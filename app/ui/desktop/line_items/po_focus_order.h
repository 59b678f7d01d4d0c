#pragma once

// Keyboard order of the order screens: every stop carries a `PoFocusOrder`
// and Tab / Shift+Tab walk the stops by ascending order value, forward moves
// passing over the stops flagged `skipOnForward`. Rows that are not built as
// widgets take part through a `PoFocusStopSource` (the lines table), so the
// walk runs on (row, stop) rather than on the widgets that happen to exist.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

struct PoFocusOrder {
    double order = 0;
    bool skipOnForward = false;
    bool operator==(const PoFocusOrder&) const = default;
};

enum class PoRowStop { domesticToggle, description, productTag, quantity, quantityUnit, pricingUnit };
inline constexpr int kPoRowStopCount = 6;

// "PoRowStop." + the member name.
QString poRowStopName(PoRowStop stop);
// rowIndex is the line number - 1.
PoFocusOrder poRowOrder(int rowIndex, PoRowStop stop);
PoFocusOrder poHeaderOrder(double n);

// The stop value of a widget (none clears it).
void setPoFocusOrder(QWidget* widget, std::optional<PoFocusOrder> order);
std::optional<PoFocusOrder> poFocusOrderOf(const QWidget* widget);

// The walk over a list sorted as the policy sorts it (stops with an order
// first, ascending; an entry without one can only be the current node).
// `current` is the current node's index, or -1 when it is not in the list.
// The index to focus, or none when nothing moves.
std::optional<int> poTraversalPick(const std::vector<std::optional<PoFocusOrder>>& sorted, int current,
                                   bool forward);

// A widget that supplies the stops of its own subtree (widgets inside it are
// not scanned by the policy).
class PoFocusStopSource {
public:
    struct Stop {
        PoFocusOrder order;
        // Brings the stop into view (building it when needed) and focuses it.
        std::function<void()> focus;
        bool isCurrent = false;
    };
    virtual ~PoFocusStopSource() = default;
    // Every stop that can take focus now, in any order.
    virtual std::vector<Stop> poFocusStops(const QWidget* current) const = 0;
};

class PoTraversalPolicy {
public:
    // Direction of the most recent move (true before the first one).
    static bool lastMoveForward();
    // Moves from `current` among the stops under `scope`; false when nothing moved.
    static bool move(QWidget* scope, QWidget* current, bool forward);
};

// Tab and Shift+Tab inside this widget run `PoTraversalPolicy`.
class PoTraversalScope : public QWidget {
    Q_OBJECT
public:
    explicit PoTraversalScope(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    bool focusNextPrevChild(bool next) override;
};

} // namespace ferrolyn
