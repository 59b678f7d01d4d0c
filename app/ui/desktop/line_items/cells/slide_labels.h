#pragma once

// The change labels of an edited order: the saved pill that shows a change's
// title right after the save and is wiped away within a second, and the tick
// that stays on the changed line (or delivery date) and, while hovered,
// slides out a pill with the change's detail and title.

#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QTimer;
class QVariantAnimation;

namespace ferrolyn {

class OverlayEntry;

enum class SlideLabelSkin { line, headerDeliveryDate };
// "SlideLabelSkin.line" / "SlideLabelSkin.headerDeliveryDate".
QString slideLabelSkinName(SlideLabelSkin skin);

// A change badge's content: "Quantity Change", "Line Added", "Date Change", with an optional detail.
struct SlideLabelContent {
    QString title;
    std::optional<QString> detail;
    bool operator==(const SlideLabelContent&) const = default;
};

// The change badge of a line in an order edit; `justSaved` shows the saved
// pill over the tick (the quantity was committed a moment ago).
struct LineChangeBadge {
    SlideLabelContent content;
    bool justSaved = false;
    bool operator==(const LineChangeBadge&) const = default;
};

// The tick's size in base units: 12 / factor, so that it is 12 pixels on screen.
double slideLabelTickSize(const QWidget* context);
// slideLabelTickSize / 2 + 12.
double slideLabelHoverNudgeX(const QWidget* context);

// Saved pill curtain position for the animation value v (0..1): 140 up to 0.3,
// then down to -8 at 1.
double savedPillCurtainOffset(double v);
// Hover pill curtain: position 238 v - 8 and opacity 1 - v.
double hoverPillCurtainOffset(double v);
double hoverPillCurtainOpacity(double v);
// The curtain rectangle for a part of `size` (none when nothing is drawn):
// from (-8, -3) to (reach - 8, height + 3), reach = width + 8 - offset.
std::optional<QRectF> slideLabelCurtainRect(const QSizeF& size, double offset, double opacity);
// The curtain, rounded at the left (radius 10), in `color` at `opacity`; values in base units at `factor`.
void paintSlideLabelCurtain(QPainter& painter, const QSizeF& size, double offset, double opacity, const QColor& color,
                            double factor);
// The stop where the delivery-date pill starts to fade: (width - 20) / width when compact, else 0.8.
double slideLabelFadeStop(double width, bool compact);
void paintSlideLabelPillBackground(QPainter& painter, const QRectF& rect, SlideLabelSkin skin, bool compact);

// 113 x 16.6: the title in blue on a faint pill, wiped away by the curtain.
class SlideLabelSavedPill : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 113;
    static constexpr double kHeight = 16.6;

    explicit SlideLabelSavedPill(QWidget* parent = nullptr);
    // A new line number or title starts a new wipe; the same pair keeps the running one.
    void setBadge(int lineNumber, const QString& title);
    QString text() const { return m_text; }
    QString key() const { return m_key; }
    double progress() const { return m_value; }
    double curtainOffset() const { return savedPillCurtainOffset(m_value); }
    bool isRunning() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_key;
    double m_value = 0;
    QVariantAnimation* m_anim;
    ScaleBinding* m_scale;
};

// The hover pill: detail (white) and title (blue), the curtain over them.
class SlideLabelHoverPill : public QWidget {
    Q_OBJECT
public:
    explicit SlideLabelHoverPill(SlideLabelContent content, SlideLabelSkin skin, QWidget* parent = nullptr);
    void setCurtain(double offset, double opacity, bool closing);
    double curtainOffset() const { return m_offset; }
    double curtainOpacity() const { return m_opacity; }
    bool isClosing() const { return m_closing; }
    QColor curtainColor() const;
    const SlideLabelContent& content() const { return m_content; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SlideLabelContent m_content;
    SlideLabelSkin m_skin;
    double m_offset = -8;
    double m_opacity = 1;
    bool m_closing = false;
    ScaleBinding* m_scale;
};

class SlideLabelTick : public QWidget {
    Q_OBJECT
public:
    explicit SlideLabelTick(SlideLabelContent content, SlideLabelSkin skin = SlideLabelSkin::line,
                            QWidget* parent = nullptr);
    ~SlideLabelTick() override;

    void setContent(SlideLabelContent content);
    const SlideLabelContent& content() const { return m_content; }
    SlideLabelSkin skin() const { return m_skin; }

    bool isPillShown() const { return !m_entry.isNull(); }
    SlideLabelHoverPill* hoverPill() const { return m_pill; }
    double progress() const { return m_value; }
    bool isClosing() const { return m_closing; }
    bool closeTimerActive() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void open();
    void close();
    void showPill();
    void hidePill();
    void placePill();
    void runTo(double target, int fullMs);
    void applyValue(double v);

    SlideLabelContent m_content;
    SlideLabelSkin m_skin;
    double m_value = 0;
    bool m_closing = false;
    QVariantAnimation* m_anim;
    QTimer* m_closeTimer;
    QPointer<OverlayEntry> m_entry;
    QPointer<SlideLabelHoverPill> m_pill;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
