#pragma once

// The list of saved addresses under an address field, shared by the address
// input and the order header's address block: rows with a hover fill and a
// pointing hand that pick on a press, in a rounded dark panel that scrolls past
// its maximum height. Nothing in it takes focus, so the field keeps typing.

#include "core/theme/app_theme.h"
#include "ui/desktop/common/address_input_rules.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace ferrolyn {

struct SavedAddressSuggestionStyle {
    double rowHeight = 28;
    double maxHeight = 160;
    TextStyle text{QStringLiteral("Inter"), 13};
};

class SavedAddressSuggestionRow : public QWidget {
public:
    SavedAddressSuggestionRow(const AddressSavedOption& option, std::function<void()> onTap,
                              const SavedAddressSuggestionStyle& style, double factor);
    const QString& text() const { return m_text; }
    bool hovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The pick may close the panel: the owner deletes it later, never inside the press.
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::function<void()> m_onTap;
    TextStyle m_style;
    double m_factor;
    bool m_hovered = false;
};

class SavedAddressSuggestionPanel : public QWidget {
public:
    SavedAddressSuggestionPanel(SavedAddressSuggestionStyle style, double factor);
    // Replaces the rows; the panel is `width` base units wide and as tall as
    // its rows up to the maximum height.
    void setRows(const std::vector<AddressSavedOption>& options, double width,
                 const std::function<void(const AddressSavedOption&)>& pick);
    QStringList rowTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SavedAddressSuggestionStyle m_style;
    double m_factor;
    QScrollArea* m_scroll;
};

} // namespace ferrolyn
