#pragma once

// The order-size gauge: the animated weight figure, a twelve-bar graph of the
// climb through the current volume bracket, the numbered bracket badges and
// the below-minimum warning.

#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/models/create_po_line.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QVariantAnimation;

namespace ferrolyn {

class ProviderContainer;
class ScaleBinding;
class NotifierBase;

// 12345 -> "12,345", -1000 -> "-1,000".
QString formatPricingBracketLbs(qint64 value);
// 0 to 120: how far `weight` has climbed through its bracket.
int segmentsFilledFor(qint64 weight, const std::vector<WeightBracket>& brackets);
// Left edge of the minimum label for a figure of `figureWidth` px: 76 up to 59 px, else width + 17.
double minOrderLeftFor(double figureWidth);

// What the gauge shows for one figure, without widgets.
struct PricingBracketView {
    qint64 weight = 0;
    bool belowMinimum = false;
    bool dollarMode = false;
    std::optional<int> activeBracket;
    int badgeCount = 6;
    int segments = 0;
    // Two lines, only below the minimum.
    QString minimumLabel;
    QString accessibleLabel;
    bool operator==(const PricingBracketView&) const = default;
};

struct PricingBracketConfig {
    // Checkout configuration while it is loaded; none while loading or failed.
    std::optional<double> minimumOrderValue;
    std::optional<QString> orderUnit;
    QString clientId;
};

PricingBracketView pricingBracketViewFor(qint64 shownWeight, double orderValue,
                                         const std::vector<WeightBracket>& brackets,
                                         const PricingBracketConfig& config);

struct PricingBracketInputs {
    qint64 weightLbs = 0;
    std::vector<WeightBracket> brackets;
    double orderValue = 0;
    int durationMs = 1000;
};

class PricingBracket : public QWidget {
    Q_OBJECT
public:
    // Reads the checkout and client configuration from `container`.
    PricingBracket(ProviderContainer& container, PricingBracketInputs inputs, QWidget* parent = nullptr);
    ~PricingBracket() override;

    void setInputs(PricingBracketInputs inputs);
    const PricingBracketInputs& inputs() const { return m_in; }
    // The state drawn now (follows the running count).
    const PricingBracketView& view() const { return m_view; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recompute();
    PricingBracketConfig config() const;

    QPointer<ProviderContainer> m_container;
    PricingBracketInputs m_in;
    PricingBracketView m_view;
    double m_shown = 0;
    QVariantAnimation* m_anim = nullptr;
    ScaleBinding* m_scale = nullptr;
    QList<QPointer<NotifierBase>> m_watched;
    std::optional<AdminCheckoutConfig> m_checkout;
};

} // namespace ferrolyn
