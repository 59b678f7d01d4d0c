#pragma once

// Rows, looks and keyboard highlight of the standard options menu.

#include <QColor>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace ferrolyn {

template <typename T>
struct StandardOption {
    T value;
    QString label;
    bool enabled = true;
    QString tooltip; // shown while disabled and not empty
};

template <typename T>
struct DropOption {
    T value;
    QString label;
};

struct StandardMenuStyle {
    QColor panelColor;
    QColor activeRowColor;
    QColor textColor;
    QColor activeTextColor;
    double panelRadius = 8;
    double panelInset = 4;
    double blur = 20; // backdrop blur; sigma is half of it
    double rowGap = 2;
    double rowHeight = 30.2;
    double rowRadius = 6;
    int fontWeight = 500;
    int activeFontWeight = 500;
    bool highlightSelected = true;

    static const StandardMenuStyle& sortPill();
    static const StandardMenuStyle& companyType();
    static const StandardMenuStyle& unitDropdown();
    static const StandardMenuStyle& paymentMethod();
    bool operator==(const StandardMenuStyle&) const = default;
};

// A row is active when hovered, keyboard-highlighted, or (with `highlightSelected`) the current value.
template <typename T>
bool standardRowActive(const T& rowValue, const std::optional<T>& hovered, const std::optional<T>& highlighted,
                       const std::optional<T>& selected, bool highlightSelected)
{
    return (hovered && *hovered == rowValue) || (highlighted && *highlighted == rowValue)
        || (highlightSelected && selected && *selected == rowValue);
}

// Where the keyboard highlight moves on Down (`down`) or Up: enabled rows
// only, no wrap-around; none when no row is enabled.
template <typename T>
std::optional<T> standardMenuHighlightAfterArrow(const std::vector<StandardOption<T>>& options,
                                                 const std::optional<T>& highlighted, const std::optional<T>& selected,
                                                 bool down)
{
    std::vector<size_t> enabled;
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].enabled)
            enabled.push_back(i);
    if (enabled.empty())
        return std::nullopt;
    const std::optional<T>& anchor = highlighted ? highlighted : selected;
    long p = -1;
    if (anchor) {
        for (size_t k = 0; k < enabled.size(); ++k)
            if (options[enabled[k]].value == *anchor) {
                p = static_cast<long>(k);
                break;
            }
    }
    if (p < 0)
        return down ? options[enabled.front()].value : options[enabled.back()].value;
    const long next = down ? p + 1 : p - 1;
    if (next < 0 || next >= static_cast<long>(enabled.size()))
        return options[enabled[static_cast<size_t>(p)]].value;
    return options[enabled[static_cast<size_t>(next)]].value;
}

// Panel width: `width` without `minWidth`; otherwise the widest row's natural
// width, at least `minWidth`, at most max(`maxWidth`, `minWidth`).
double standardMenuWidth(double width, std::optional<double> minWidth, std::optional<double> maxWidth,
                         double widestRow);

} // namespace ferrolyn
