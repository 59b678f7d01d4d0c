#pragma once

// The check at the right end of a priced row with accepted feedback: a
// "Feedback Saved" toast right after acceptance, and on hover a stripe with
// the saved feedback and "Edit".

#include "core/utils/clock.h"
#include "ui/desktop/instant_price_search/price_search_edit_price/price_edit_rules.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class ProviderContainer;
class FeedbackSavedToast;
class FeedbackStripe;
class FeedbackCheckBadge;
class ScaleBinding;

inline constexpr std::int64_t kFeedbackStripeCloseMs = 1000;

struct FeedbackSavedBadgeInputs {
    PriceSearchEditPriceSubmission submission;
    bool selected = false;
    std::function<void()> onEdit;
    // Distance of the parts from the row's right edge.
    double rightInset = 24;
    // The row is the one whose feedback was just accepted.
    bool showConfirmation = false;
    std::function<void()> onDismiss;
    // The pointer is over the row.
    bool hovered = false;
};

// Laid over the whole row; only the check, the stripe and "Edit" take the pointer.
class FeedbackSavedBadge : public QWidget {
    Q_OBJECT
public:
    // The close timer runs on the container's scheduler.
    FeedbackSavedBadge(ProviderContainer& container, FeedbackSavedBadgeInputs inputs, QWidget* parent = nullptr);
    ~FeedbackSavedBadge() override;

    void setInputs(FeedbackSavedBadgeInputs inputs);
    const FeedbackSavedBadgeInputs& inputs() const { return m_in; }

    bool stripeOpen() const { return m_open; }
    bool closing() const { return m_closing; }
    bool toastShown() const;
    QWidget* check() const;
    QWidget* stripe() const;
    QWidget* toast() const;
    // The row's background behind the covers.
    QColor rowBackground() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openStripe();
    void scheduleClose();
    void refresh();
    void layoutParts();

    Scheduler& m_scheduler;
    FeedbackSavedBadgeInputs m_in;
    bool m_open = false;
    bool m_closing = false;
    TimerHandle m_closeTimer;
    FeedbackSavedToast* m_toast = nullptr;
    FeedbackStripe* m_stripe = nullptr;
    FeedbackCheckBadge* m_check = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
