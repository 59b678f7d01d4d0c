/*
 * Declares controls that hold their shown state in members, which the owner replaces as a set
 * through one setter per control. For the upload tile and the segments the action is part of that
 * state: without a callable function they do not react. The pricing pill instead keeps an active
 * flag beside its action. The getters expose the values that painting and input handling use, and
 * the toggle hands out its two segments so that their state can be read.
 */
#pragma once

// The small controls of the order header: the upload-BOM tile, the UPDATE
// PRICING pill and the freight-term toggle with its two segments.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class ScaleBinding;

// The square "Upload Bill of Material" tile; inactive without an action.
class UploadBomButton : public QWidget {
    Q_OBJECT
public:
    // Width and height are unscaled; apply() scales them. The accessible name has its own string
    // because label carries a line break meant for drawing.
    struct Inputs {
        std::function<void()> onPressed;
        QString label = QStringLiteral("Upload Bill\nof Material");
        QString semanticLabel = QStringLiteral("Upload Bill of Material");
        double width = 180;
        double height = 180;
    };

    explicit UploadBomButton(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    // Refers to the tile's own copy, so the values behind it change with the next setInputs().
    const Inputs& inputs() const { return m_in; }

    bool isActive() const { return static_cast<bool>(m_in.onPressed); }
    // True for hover and for focus that did not come from the mouse. Fill, text and icon all
    // follow it.
    bool isHighlighted() const { return m_hovered || m_focused; }
    bool isPressed() const { return m_pressed; }
    // 0.5 inactive, 0.9 pressed, else 1.
    double drawOpacity() const;
    // The caption as drawn: upper case, at most two lines.
    QStringList captionLines() const;
    QString iconPath() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void apply();

    Inputs m_in;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_focused = false;
    ScaleBinding* m_scale;
};

// The 40-high "UPDATE PRICING" pill; pointer only.
class UpdatePricingButton : public QWidget {
    Q_OBJECT
public:
    UpdatePricingButton(std::optional<double> width, bool active, std::function<void()> action,
                        QWidget* parent = nullptr);
    void setState(std::optional<double> width, bool active, std::function<void()> action);
    bool isActive() const { return m_active; }
    // Separate from isActive(): the flag decides looks and cursor, and a click needs both the flag
    // and an action to do anything.
    bool hasAction() const { return static_cast<bool>(m_action); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void apply();

    std::optional<double> m_width;
    bool m_active = false;
    std::function<void()> m_action;
    ScaleBinding* m_scale;
};

// One 124.8 × 40 segment of the freight-term toggle.
class FreightTermSegment : public QWidget {
    Q_OBJECT
public:
    FreightTermSegment(QString label, bool leftSide, QWidget* parent = nullptr);
    void setState(bool selected, bool locked, std::function<void()> onTap);

    const QString& label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    bool isTappable() const { return !m_locked && static_cast<bool>(m_onTap); }
    bool isHovered() const { return m_hovered; }
    QColor labelColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void apply();

    QString m_label;
    // Set once at construction; decides which corners are rounded and which object name the
    // segment gets.
    bool m_leftSide;
    bool m_selected = false;
    // Starts locked, so a new segment ignores clicks until setState() unlocks it.
    bool m_locked = true;
    bool m_hovered = false;
    std::function<void()> m_onTap;
    ScaleBinding* m_scale;
};

// "Will Call" | "Delivered"; only "Will Call" ever reacts, and only while enabled.
class FreightTermToggle : public QWidget {
    Q_OBJECT
public:
    FreightTermToggle(QWidget* parent = nullptr);
    void setState(std::optional<QString> term, std::function<void(const QString&)> onChanged, bool enabled);

    FreightTermSegment* willCall() const { return m_willCall; }
    FreightTermSegment* delivered() const { return m_delivered; }

private:
    // Both segments are children of the toggle, so Qt deletes them with it.
    FreightTermSegment* m_willCall;
    FreightTermSegment* m_delivered;
};

} // namespace ferrolyn
