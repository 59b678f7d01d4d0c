#pragma once

// Small parts of the dispute line tile and of the read-only order lines:
// pill buttons, status marks and lines, the cancel menu, the card's coloured
// edge, the counter-count badge and the canceled-line banner and mask.

#include "ui/desktop/line_items/dispute/dispute_line_rules.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/input_formatters.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace ferrolyn {

class OverlayEntry;

namespace dispute_colors {
QColor green();
QColor red();
QColor amber();
QColor orange();
QColor lightGrey();
QColor tone(dispute_rules::Tone tone); // plain is white
} // namespace dispute_colors

// "assets/order_management/dropdown_arrow.svg" in `tint`, turned by `turn` (1 = a full turn) about its centre.
void paintOrderDropdownArrow(QPainter& painter, const QRectF& box, double turn, const QColor& tint);

// A 28-px pill with a 12-px label; active exactly when it has a tap action.
class DisputeActionButton : public QWidget {
    Q_OBJECT
public:
    DisputeActionButton(const QString& label, std::function<void()> onTap, std::optional<QColor> color = std::nullopt,
                        bool dimWhenDisabled = false, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setOnTap(std::function<void()> onTap);
    void setColor(std::optional<QColor> color);
    void setDimWhenDisabled(bool dim);
    // Lower bound of the width, in base units.
    void setMinimumLogicalWidth(double width);
    void setMaximumLogicalWidth(double width);

    QString label() const { return m_label; }
    bool isActive() const { return bool(m_onTap); }
    QColor labelColor() const;
    double paintOpacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyState();
    QString m_label;
    std::function<void()> m_onTap;
    std::optional<QColor> m_color;
    bool m_dim = false;
    bool m_hovered = false;
    double m_minWidth = 0;
    double m_maxWidth = 0;
    ScaleBinding* m_scale;
};

// A 12 x 12 mark of a counter status: check, red or orange triangle.
class DisputeStatusIcon : public QWidget {
    Q_OBJECT
public:
    explicit DisputeStatusIcon(dispute_rules::StatusIcon kind, QWidget* parent = nullptr);
    dispute_rules::StatusIcon kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    dispute_rules::StatusIcon m_kind;
    ScaleBinding* m_scale;
};

// Paints a status mark into `box`.
void paintDisputeStatusIcon(QPainter& painter, const QRectF& box, dispute_rules::StatusIcon kind);

// One italic right-aligned status text of a seller's reply.
class CounterStatusLine : public QWidget {
    Q_OBJECT
public:
    CounterStatusLine(dispute_rules::CounterStatus status, bool compact, QWidget* parent = nullptr);
    QString text() const;
    QColor color() const;
    bool compact() const { return m_compact; }
    QSize sizeHint() const override;
    // Never squeezed below its text: a squeezed line paints its clipped text over its neighbours.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    dispute_rules::CounterStatus m_status;
    bool m_compact;
    ScaleBinding* m_scale;
};

// A full-width option of the cancel menu, highlighted while hovered.
class DisputeMenuOption : public QWidget {
    Q_OBJECT
public:
    DisputeMenuOption(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    bool hovered() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_label;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

// The open cancel menu: "Cancel Line" and "Revert to Original".
class CancelDropdownPanel : public QWidget {
    Q_OBJECT
public:
    CancelDropdownPanel(std::function<void()> onCancelLine, std::function<void()> onRevertToOriginal,
                        QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setBackdrop(const QImage& backdrop);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    DisputeMenuOption* m_cancelLine;
    DisputeMenuOption* m_revert;
    QImage m_backdrop;
    ScaleBinding* m_scale;
};

// The "Cancel" pill with its dropdown arrow. It shows or hides its menu in the
// window's overlay when told; a tap on the pill or outside the menu runs the toggle.
class CancelDropdownButton : public QWidget {
    Q_OBJECT
public:
    CancelDropdownButton(std::function<void()> onToggle, std::function<void()> onCancelLine,
                         std::function<void()> onRevertToOriginal, QWidget* parent = nullptr);
    ~CancelDropdownButton() override;

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    void setButtonEnabled(bool enabled);
    bool buttonEnabled() const { return m_enabled; }
    void setActions(std::function<void()> onToggle, std::function<void()> onCancelLine,
                    std::function<void()> onRevertToOriginal);
    CancelDropdownPanel* panel() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showMenu();
    void hideMenu();
    void placeMenu();
    bool m_open = false;
    bool m_enabled = true;
    std::function<void()> m_onToggle;
    std::function<void()> m_onCancelLine;
    std::function<void()> m_onRevert;
    std::unique_ptr<OverlayEntry> m_overlay;
    ScaleBinding* m_scale;
};

// The coloured left edge of the buyer's description card, laid over the card.
class DisputeCardLeftBorder : public QWidget {
    Q_OBJECT
public:
    explicit DisputeCardLeftBorder(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    ScaleBinding* m_scale;
};

// An orange chip with a counter count and a north-east arrow, at the right of its box.
class DisputeBadge : public QWidget {
    Q_OBJECT
public:
    explicit DisputeBadge(int count, QWidget* parent = nullptr);
    int count() const { return m_count; }
    QString text() const { return QString::number(m_count); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    ScaleBinding* m_scale;
};

// Refuses an edit after which the text holds more than one ".".
class SingleDotFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;
};

// "Line Canceled / Deleted" over "Show Details" with an arrow that turns while open.
class CanceledLineBanner : public QWidget {
    Q_OBJECT
public:
    CanceledLineBanner(bool open, std::function<void()> onToggle, QWidget* parent = nullptr);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    double arrowTurn() const { return m_turn; } // 0 closed, 0.5 open
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_open;
    std::function<void()> m_onToggle;
    double m_turn;
    QVariantAnimation m_anim;
    ScaleBinding* m_scale;
};

// While masked, shows the child top-aligned in a 61.48-px box, only left of `descLeft`.
class CanceledLineCellsMask : public QWidget {
    Q_OBJECT
public:
    CanceledLineCellsMask(bool masked, double descLeft, QWidget* child, QWidget* parent = nullptr);
    void setMasked(bool masked);
    bool masked() const { return m_masked; }
    QWidget* child() const { return m_child; }
    // Box of the child left visible, in the mask's coordinates.
    QRect visibleRect() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    bool m_masked;
    double m_descLeft;
    QWidget* m_child;
    ScaleBinding* m_scale;
};

inline constexpr double kCanceledLineClosedHeight = 61.48;

// A canceled line: the row, its banner at the top (given left and width) and,
// when given, the restocking-fee note at the bottom (given left). Without a
// banner it is the row alone. Positions in base units.
class CanceledLineHeader : public QWidget {
    Q_OBJECT
public:
    struct Banner {
        QWidget* widget = nullptr;
        double left = 0;
        double width = 0;
    };
    struct Note {
        QWidget* widget = nullptr;
        double left = 0;
    };
    CanceledLineHeader(QWidget* row, std::optional<Banner> banner, std::optional<Note> note, QWidget* parent = nullptr);
    QWidget* row() const { return m_row; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QWidget* m_row;
    std::optional<Banner> m_banner;
    std::optional<Note> m_note;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
