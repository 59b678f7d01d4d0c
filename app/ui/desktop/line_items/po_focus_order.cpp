/*
 * Gives widgets and virtual rows a numeric place in the Tab order and moves focus along it. The
 * order is stored on each widget as dynamic properties. On a Tab press the scope's policy gathers
 * the stops of its subtree, sorts them, lets `poTraversalPick` choose an index and runs that
 * stop's focus function. The direction of the latest request is kept in one process-wide flag.
 */
#include "ui/desktop/line_items/po_focus_order.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>

#include <algorithm>

namespace ferrolyn {

namespace po_focus_order_detail {

constexpr const char* kOrderProperty = "poFocusOrder";
constexpr const char* kSkipProperty = "poFocusSkipOnForward";
bool g_lastMoveForward = true;

// A widget with a focus proxy hands its focus on, so it is left out; the proxy can be listed in
// its own right.
bool takesTabFocus(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// True when a stop source other than `w` itself lies between `w` and `scope`.
bool insideStopSource(const QWidget* w, const QWidget* scope)
{
    for (const QWidget* p = w->parentWidget(); p && p != scope; p = p->parentWidget()) {
        if (dynamic_cast<const PoFocusStopSource*>(p))
            return true;
    }
    return false;
}

// `order` is empty just for a current widget that has no place of its own; it marks where the move
// starts and can't be picked.
struct Candidate {
    std::optional<PoFocusOrder> order;
    std::function<void()> focus;
    bool current = false;
};

} // namespace po_focus_order_detail

QString poRowStopName(PoRowStop stop)
{
    switch (stop) {
    case PoRowStop::domesticToggle: return QStringLiteral("PoRowStop.domesticToggle");
    case PoRowStop::description: return QStringLiteral("PoRowStop.description");
    case PoRowStop::productTag: return QStringLiteral("PoRowStop.productTag");
    case PoRowStop::quantity: return QStringLiteral("PoRowStop.quantity");
    case PoRowStop::quantityUnit: return QStringLiteral("PoRowStop.quantityUnit");
    case PoRowStop::pricingUnit: return QStringLiteral("PoRowStop.pricingUnit");
    }
    // Reached for a value outside the enumerators, which gives a null string.
    return {};
}

PoFocusOrder poRowOrder(int rowIndex, PoRowStop stop)
{
    // Rows are 4 apart, which leaves room for the fractional stops. Row 0 runs 8.8, 9, 9.5, 10,
    // 11, 12 and row 1 starts at 12.8, so rows do not interleave. The toggle and the product tag
    // are passed over going forward and reached with Shift+Tab.
    const double base = 4.0 * rowIndex + 9.0;
    switch (stop) {
    case PoRowStop::domesticToggle: return {base - 0.2, true};
    case PoRowStop::description: return {base, false};
    case PoRowStop::productTag: return {base + 0.5, true};
    case PoRowStop::quantity: return {base + 1, false};
    case PoRowStop::quantityUnit: return {base + 2, false};
    case PoRowStop::pricingUnit: return {base + 3, false};
    }
    return {base, false};
}

// Header stops are not skipped in either direction. A value below 8.8 comes before the toggle of
// the first row.
PoFocusOrder poHeaderOrder(double n) { return {n, false}; }

void setPoFocusOrder(QWidget* widget, std::optional<PoFocusOrder> order)
{
    using namespace po_focus_order_detail;
    // Setting an invalid QVariant removes a dynamic property. Both are cleared together so that no
    // old skip flag is left behind.
    widget->setProperty(kOrderProperty, order ? QVariant(order->order) : QVariant());
    widget->setProperty(kSkipProperty, order ? QVariant(order->skipOnForward) : QVariant());
}

std::optional<PoFocusOrder> poFocusOrderOf(const QWidget* widget)
{
    using namespace po_focus_order_detail;
    const QVariant v = widget->property(kOrderProperty);
    if (!v.isValid())
        return std::nullopt;
    return PoFocusOrder{v.toDouble(), widget->property(kSkipProperty).toBool()};
}

std::optional<int> poTraversalPick(const std::vector<std::optional<PoFocusOrder>>& sorted, int current, bool forward)
{
    const int n = int(sorted.size());
    if (n == 0)
        return std::nullopt;
    auto eligible = [&](int i) { return sorted[i] && (!forward || !sorted[i]->skipOnForward); };
    // With no current stop, a forward move enters at the first eligible entry and a backward move
    // at the last one.
    if (current < 0 || current >= n) {
        if (forward) {
            for (int i = 0; i < n; ++i)
                if (eligible(i))
                    return i;
        } else {
            for (int i = n - 1; i >= 0; --i)
                if (eligible(i))
                    return i;
        }
        return std::nullopt;
    }
    const int step = forward ? 1 : -1;
    // Adding `n` keeps the remainder from going negative: from index 0 of 4 going back, (0 - 1 +
    // 4) % 4 is 3. The walk wraps around and ends on reaching `current` again, so a lone stop
    // yields none.
    for (int i = (current + step + n) % n; i != current; i = (i + step + n) % n) {
        if (eligible(i))
            return i;
    }
    return std::nullopt;
}

bool PoTraversalPolicy::lastMoveForward() { return po_focus_order_detail::g_lastMoveForward; }

bool PoTraversalPolicy::move(QWidget* scope, QWidget* current, bool forward)
{
    using namespace po_focus_order_detail;
    // Recorded before any early return and before the focus function runs, so a focus handler can
    // already read the direction of this move.
    g_lastMoveForward = forward;
    if (!scope)
        return false;
    std::vector<Candidate> candidates;
    bool currentListed = false;
    auto addSource = [&](const PoFocusStopSource* source) {
        for (PoFocusStopSource::Stop& stop : source->poFocusStops(current)) {
            currentListed = currentListed || stop.isCurrent;
            candidates.push_back({stop.order, std::move(stop.focus), stop.isCurrent});
        }
    };
    // `findChildren` does not return the scope itself, so its own stops are added here.
    if (const auto* own = dynamic_cast<const PoFocusStopSource*>(scope))
        addSource(own);
    const QList<QWidget*> all = scope->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (insideStopSource(w, scope))
            continue;
        if (const auto* source = dynamic_cast<const PoFocusStopSource*>(w)) {
            // A hidden source adds no stops. Visible or not, the source widget is not listed as a
            // plain stop as well.
            if (w->isVisible())
                addSource(source);
            continue;
        }
        if (!takesTabFocus(w))
            continue;
        const std::optional<PoFocusOrder> order = poFocusOrderOf(w);
        const bool isCurrent = w == current;
        // The current widget stays in without an order. It sorts last, so Tab wraps from it to the
        // first eligible stop and Shift+Tab goes to the last ordered one.
        if (!order && !isCurrent)
            continue;
        QPointer<QWidget> target = w;
        candidates.push_back({order, [target] {
                                  if (target)
                                      target->setFocus(Qt::TabFocusReason);
                              },
                              isCurrent});
        currentListed = currentListed || isCurrent;
    }
    // The sort is stable, so stops with equal values keep the order in which they were gathered.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.order && b.order)
            return a.order->order < b.order->order;
        return bool(a.order) && !b.order;
    });
    std::vector<std::optional<PoFocusOrder>> orders;
    orders.reserve(candidates.size());
    int currentIndex = -1;
    for (int i = 0; i < int(candidates.size()); ++i) {
        orders.push_back(candidates[i].order);
        if (candidates[i].current && currentIndex < 0)
            currentIndex = i;
    }
    const std::optional<int> pick = poTraversalPick(orders, currentListed ? currentIndex : -1, forward);
    if (!pick)
        return false;
    candidates[*pick].focus();
    return true;
}

bool PoTraversalScope::focusNextPrevChild(bool next)
{
    // Qt's default implementation passes the request up to the parent, so Tab in a descendant
    // arrives here; the start is therefore the application's focus widget and not `this`.
    return PoTraversalPolicy::move(this, QApplication::focusWidget(), next);
}

} // namespace ferrolyn
