#pragma once

// The menu panel under the order action rows' split buttons: entries of one
// value type, disabled ones faded (with an info glyph and a delayed tooltip
// when they carry an explanation). A click on an enabled entry reports its
// value; the panel never closes itself.

#include "ui/desktop/common/options_menu_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ferrolyn {

class OverlayEntry;

using OrderMenuOption = StandardOption<QVariant>;

template <typename T>
std::vector<OrderMenuOption> toOrderMenuOptions(const std::vector<StandardOption<T>>& options)
{
    std::vector<OrderMenuOption> out;
    for (const auto& o : options)
        out.push_back({QVariant::fromValue(o.value), o.label, o.enabled, o.tooltip});
    return out;
}

// The info glyph of a disabled entry; hovering it 100 ms shows its message in
// a bubble to its right, fading in and out over 200 ms.
class OrderExportInfoTooltip : public QWidget {
    Q_OBJECT
public:
    OrderExportInfoTooltip(const QString& message, const QColor& color, QWidget* parent = nullptr);
    ~OrderExportInfoTooltip() override;
    QString message() const { return m_message; }
    bool bubbleShown() const;
    double fade() const { return m_fade; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showBubble();
    void placeBubble();

    QString m_message;
    QColor m_color;
    QTimer m_showTimer;
    QVariantAnimation m_anim;
    double m_fade = 0;
    std::unique_ptr<OverlayEntry> m_overlay;
    ScaleBinding* m_scale;
};

class OrderExportOption : public QWidget {
    Q_OBJECT
public:
    OrderExportOption(OrderMenuOption option, double fontSize, std::function<void(const QVariant&)> onSelect,
                      QWidget* parent = nullptr);
    const OrderMenuOption& option() const { return m_option; }
    bool hovered() const { return m_hovered; }
    OrderExportInfoTooltip* infoTooltip() const { return m_info; }
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    OrderMenuOption m_option;
    double m_fontSize;
    std::function<void(const QVariant&)> m_onSelect;
    bool m_hovered = false;
    OrderExportInfoTooltip* m_info = nullptr;
    ScaleBinding* m_scale;
};

class OrderExportDropdown : public QWidget {
    Q_OBJECT
public:
    OrderExportDropdown(std::vector<OrderMenuOption> options, double fontSize,
                        std::function<void(const QVariant&)> onSelected, QWidget* parent = nullptr);
    QList<OrderExportOption*> rows() const { return m_rows; }
    OrderExportOption* rowLabelled(const QString& label) const;
    void setBackdrop(const QImage& backdrop);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    QList<OrderExportOption*> m_rows;
    QImage m_backdrop;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
