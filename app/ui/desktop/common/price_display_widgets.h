#pragma once

// Display pieces of the order and price screens: the rolling odometer price,
// the restocking-fee note, the domestic-material badge, and a text controller
// whose field shows its text in capitals.

#include "ui/desktop/common/price_displays.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <vector>

namespace ferrolyn {

// A controller used like any other; a bound field draws its text in capitals
// while the value stays as typed.
class UppercaseDisplayController : public TextController {
    Q_OBJECT
public:
    explicit UppercaseDisplayController(const QString& text = {}, QObject* parent = nullptr)
        : TextController(text, parent)
    {
        setProperty("displayUppercase", true);
    }
};

struct DigitMetrics {
    double width = 0;  // widest of the ten digits
    double height = 0; // tallest line of the ten digits
};
// "<family>_<size>_<line height>", numbers with at least one decimal ("Inter_24.0_1.1").
QString digitMetricsKey(const TextStyle& style);
// Measured once per key for the process, at scale 1.
DigitMetrics digitMetrics(const TextStyle& style);
// The standard ease-in-out cubic (0.42, 0, 0.58, 1).
QEasingCurve odometerEasing();

class OdometerPrice : public QWidget {
    Q_OBJECT
public:
    OdometerPrice(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    // The animated position of the digit at `place` (e.g. 3.5 shows the lower half of 3 over the upper half of 4).
    double positionAt(int place) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Digit {
        int target = 0;
        std::unique_ptr<QVariantAnimation> anim;
        double position = 0;
    };
    void startRoll(Digit& d, int place, int from, int to);

    QString m_text;
    TextStyle m_style;
    std::vector<Digit> m_digits; // by place; non-digit places keep an idle entry
    ScaleBinding* m_scale;
};

class CanceledLineRestockingFeeNote : public QWidget {
    Q_OBJECT
public:
    CanceledLineRestockingFeeNote(double fee, const QString& dateLabel, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ScaleBinding* m_scale;
};

// Keeps 13 pixels on screen whatever the window-width scale.
class UsaMadeBadge : public QWidget {
    Q_OBJECT
public:
    explicit UsaMadeBadge(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ferrolyn
