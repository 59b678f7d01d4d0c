#pragma once

// The price search panel in the centre of the instant price search page: the
// header (ZIP, order size, pricing unit, domestic filter), the product input
// with its suggestions, and the results area with its toolbar. For an expired
// saved search it shows the expired header and read-only rows instead.
//
// The host builds a new panel for every search generation and hands changed
// inputs to the same panel with `setInputs`.

#include "ui/desktop/instant_price_search/price_search/price_search_controller.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ferrolyn {

class ScaleBinding;

// What the results list asks for the price editor over one row.
struct PriceSearchEditorRequest {
    PriceSearchResult row;
    QString defaultZip;
    // "FT", "PC", "LB", "CWT" or "NTON".
    QString unitLabel;
    // "PC", "LB", "CWT", "FT".
    QStringList unitChoices;
    QSet<QString> fourDecimalUnits;
    bool safeProduct = false;
    // The feedback already accepted for the row, if any.
    SharedPriceSearchSubmission earlier;
    // Shown under the pointer only; a click asks to open the editor.
    bool preview = false;
    std::function<void(SharedPriceSearchSubmission)> submit;
    std::function<void()> cancel;
    std::function<void()> open;
};

// What the results list asks for the badge of a row with accepted feedback.
struct PriceSearchSavedBadgeRequest {
    SharedPriceSearchSubmission submission;
    bool selected = false;
    std::function<void()> edit;
    double rightInset = 24;
    double stripeInset = 16;
    // This row shows the short-lived "saved" confirmation.
    bool showConfirmation = false;
    std::function<void()> dismiss;
    bool hovered = false;
};

// Builds the feedback widgets laid over a row; the host provides them. Without
// one, rows show no feedback plate or badge.
class PriceSearchRowOverlays {
public:
    virtual ~PriceSearchRowOverlays() = default;
    virtual QWidget* createEditor(const PriceSearchEditorRequest& request, QWidget* parent) = 0;
    virtual QWidget* createSavedBadge(const PriceSearchSavedBadgeRequest& request, QWidget* parent) = 0;
};

namespace price_search_detail {
class PanelView;
}

class PriceSearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit PriceSearchPanel(PriceSearchInputs inputs, QWidget* parent = nullptr);
    PriceSearchPanel(PriceSearchInputs inputs, std::shared_ptr<PriceSearchRowOverlays> rowOverlays,
                     QWidget* parent = nullptr);
    ~PriceSearchPanel() override;

    // The host's inputs of a later build of the same generation.
    void setInputs(PriceSearchInputs inputs);

    PriceSearchController* controller() const { return m_controller; }
    price_search_detail::PanelView* view() const { return m_view; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PriceSearchController* m_controller;
    price_search_detail::PanelView* m_view;
};

} // namespace ferrolyn
