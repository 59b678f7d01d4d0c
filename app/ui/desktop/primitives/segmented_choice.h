#pragma once

// Small choice controls of the sign-up and settings screens: the two-part
// segmented control, the sliding YES/NO toggle and the terms pages' title.

#include "ui/responsive/ui_scale.h"

#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class FocusHandle;
class FocusableTapTarget;

// Paints an inner shadow into `shape`: the shape is filled with `color` in a layer and
// the shape shifted by `offset`, blurred with `sigma`, is cut out of it.
void paintShapeInnerShadow(QPainter& painter, const QPainterPath& shape, const QPointF& offset, double sigma,
                           const QColor& color);

struct SegmentedControlOption {
    QString value;
    QString label;
};

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::vector<SegmentedControlOption> options;
        QString selectedValue;
        std::function<void(const QString&)> onChanged;
        bool hasError = false;
        QString semanticLabel;
    };
    explicit SegmentedControl(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);

    QRect segmentRect(int index) const;
    bool segmentSelected(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Inputs m_in;
    ScaleBinding* m_scale;
};

class YesNoToggle : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        bool value = false;
        std::function<void(bool)> onChanged; // absent: disabled
    };
    explicit YesNoToggle(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);

    bool enabledToggle() const { return bool(m_in.onChanged); }
    bool focused() const;
    FocusHandle* focusHandle() const { return m_focus; }
    FocusableTapTarget* target() const { return m_target; }
    // 0 = NO, 1 = YES; follows the value over 300 ms.
    double position() const { return m_position; }
    double knobLeft() const; // base units, relative to the track

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    Inputs m_in;
    FocusHandle* m_focus;
    FocusableTapTarget* m_target;
    QVariantAnimation m_anim;
    double m_position = 0;
    ScaleBinding* m_scale;
};

// "TERMS AND CONDITIONS", centred, one line.
class TermsScreenTitle : public QWidget {
    Q_OBJECT
public:
    explicit TermsScreenTitle(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
