#pragma once

// The line-number chip of an order line, which is also the line's
// domestic-material-only switch: the number on a small US flag with a caption
// under it while the line is domestic only, else in an outlined box. A click,
// Enter or Space runs the toggle action; without one the chip only shows the
// flag, is not focusable and shows the forbidden cursor.

#include "ui/responsive/ui_scale.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace ferrolyn {

class FocusHandle;

struct DomesticLineChipInputs {
    // Width of the line-number column, in base units (sizes the hint).
    std::optional<double> columnWidth;
    int lineNumber = 0;
    bool domesticOnly = false;
    // Flips the line's flag; none: the chip cannot be toggled.
    std::function<void()> onToggle;
    QString label = QStringLiteral("USA\nONLY");
    // The domestic column is editable in this row (allows the hint).
    bool interactive = false;
    // The row's product search is open or its quantity has the focus.
    bool rowActive = false;
};

// "Line 3, domestic only on, tap to disable" / "Line 3, domestic only off, tap to enable".
QString domesticChipAccessibleLabel(int lineNumber, bool domesticOnly);
// Hint width in base units: 100 / factor; on a viewport of at most 1600 pixels
// with a known column width, at most 0.85 of that width.
double domesticHintWidth(double factor, double viewportWidth, std::optional<double> columnWidth);
// Hint top in base units: 44 on a viewport wider than 1600 pixels, else 38.
double domesticHintTop(double viewportWidth);

// The two 30 x 30 chip looks, painted into `box` (pixels) at scale `factor`.
void paintFlagChip(QPainter& painter, const QRectF& box, int lineNumber, double factor);
void paintOutlinedChip(QPainter& painter, const QRectF& box, int lineNumber, double factor);
// The flag's parts: the blue top band with two rows of white marks, and the red bars on white.
void paintFlagTopBand(QPainter& painter, const QRectF& band, double factor);
void paintFlagStripes(QPainter& painter, const QRectF& area, double factor);

class DomesticLineChip : public QAbstractButton {
    Q_OBJECT
public:
    // Box size in base units.
    static constexpr double kWidth = 38.69;
    static constexpr double kHeight = 61.48;
    static constexpr double kChipSize = 30;

    explicit DomesticLineChip(DomesticLineChipInputs inputs = {}, FocusHandle* focus = nullptr,
                              QWidget* parent = nullptr);
    ~DomesticLineChip() override;

    void setInputs(DomesticLineChipInputs inputs);
    const DomesticLineChipInputs& inputs() const { return m_in; }

    // The row's focus handle of this stop; the chip attaches to it only while toggleable.
    void setFocusHandle(FocusHandle* focus);
    FocusHandle* focusHandle() const { return m_focus; }
    // Focus policy while toggleable (keyboard only by default); without an action the chip never takes focus.
    void setToggleFocusPolicy(Qt::FocusPolicy policy);

    bool isToggleable() const { return bool(m_in.onToggle); }
    bool isHintShown() const;
    // The focus ring's current opacity, 0 to 1.
    double ringOpacity() const { return m_ringOpacity; }
    // The hint layer (a sibling laid over the row), while one exists.
    QWidget* hintWidget() const { return m_hint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void nextCheckState() override {}
    bool event(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void applyInputs();
    void applyFocusPolicy();
    void syncHint();
    void animateRing(bool lit);

    DomesticLineChipInputs m_in;
    QPointer<FocusHandle> m_focus;
    Qt::FocusPolicy m_toggleFocusPolicy = Qt::TabFocus;
    QPointer<QWidget> m_hint;
    QVariantAnimation* m_ring;
    double m_ringOpacity = 0;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
