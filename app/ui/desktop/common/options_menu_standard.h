#pragma once

// The frosted list-of-choices panel. It never opens or closes itself: hosts
// put it into an overlay entry and rebuild it with a new value or highlight.
// Values are QVariants compared by equality.

#include "ui/desktop/common/options_menu_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QMarginsF>
#include <QImage>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

using MenuOption = StandardOption<QVariant>;

struct OptionsMenuInputs {
    std::vector<MenuOption> options;
    std::optional<QVariant> value;
    std::function<void(const QVariant&)> onSelected;
    double width = 200;
    std::optional<double> minWidth;
    std::optional<double> maxWidth;
    QMarginsF rowInsets{16, 6, 16, 6};
    StandardMenuStyle style = StandardMenuStyle::sortPill();
    std::optional<QVariant> highlighted;
};

class OptionsMenuStandard : public QWidget {
    Q_OBJECT
public:
    explicit OptionsMenuStandard(OptionsMenuInputs inputs, QWidget* parent = nullptr);

    void setInputs(OptionsMenuInputs inputs);
    const OptionsMenuInputs& inputs() const { return m_in; }

    // Size in base units.
    QSizeF logicalSize() const;
    QRect rowRect(int index) const;
    bool rowActive(int index) const;
    std::optional<QVariant> hovered() const { return m_hovered; }
    // What lies behind the panel, blurred (sigma: the style's blur / 2); drawn under the fill.
    void setBackdrop(const QImage& backdrop) { m_backdrop = backdrop; update(); }
    bool hasBackdrop() const { return !m_backdrop.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int rowAt(const QPoint& pos) const;
    void relayout();
    TextStyle rowStyle(bool active) const;

    OptionsMenuInputs m_in;
    std::optional<QVariant> m_hovered;
    QImage m_backdrop;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
