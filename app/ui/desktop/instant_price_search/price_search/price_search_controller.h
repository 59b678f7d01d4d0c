#pragma once

// The price search panel without widgets: its context (ZIP, order size,
// unit, domestic filter), the query with its suggestions and keyword
// analytics, the priced rows with their real-price fetches and local
// repricing, the selection, the open price editor and the accepted feedback.
// The widget binds it; tests drive it directly.

#include "core/async/async.h"
#include "core/utils/clock.h"
#include "ui/desktop/instant_price_search/price_search/price_search_types.h"

#include <QObject>

namespace ferrolyn {

class PriceSearchController : public QObject {
    Q_OBJECT
public:
    // Nothing runs until `start`.
    explicit PriceSearchController(PriceSearchInputs inputs, QObject* parent = nullptr);
    ~PriceSearchController() override;

    // Seeds the context and starts loading the initial rows. After the next
    // turn of the event loop the context is reported (`onContextChanged`), and
    // the rows when there are any.
    void start();

    // The host's new inputs for the same panel: new counters refetch rows,
    // a new seed is followed only while there are no rows. Returns nothing;
    // reports go through the callbacks.
    void updateInputs(PriceSearchInputs inputs);

    const PriceSearchInputs& inputs() const { return m_in; }

    // Context.
    PriceSearchContext context() const;
    QString validZip() const { return m_validZip; }
    int orderSize() const { return m_orderSize; }
    PricingUnit pricingUnit() const { return m_unit; }
    bool domesticRequired() const { return m_domesticRequired; }
    QString zipText() const { return m_zipText; }
    // "Enter a 5-digit ZIP code" while the ZIP field's text is not a ZIP, else empty.
    QString zipError() const;
    QList<PriceSearchOrderSizeOption> orderSizeChoices() const;
    QString orderSizeLabel(int orderSize) const;
    QList<PricingUnit> pricingUnitChoices() const;

    // Header operations.
    void setZipText(const QString& text);
    void reportZipBlur();
    void setOrderSize(int orderSize);
    void setPricingUnit(PricingUnit unit);
    void setDomesticRequired(bool required);

    // Query and suggestions.
    QString query() const { return m_query; }
    void setQuery(const QString& text);
    bool hasSuggestionQuery() const;
    QList<PriceSearchProduct> suggestions() const;
    int highlightIndex() const { return m_highlightIndex; }
    void setHighlightIndex(int index);
    void moveSuggestionHighlight(int delta);
    void selectHighlightedSuggestion();
    void addProductToResults(const PriceSearchProduct& product);
    // The descriptions of picks waiting for their price, oldest first.
    QStringList picksBeingPriced() const;

    // Rows and selection.
    const PriceSearchResults& results() const { return m_results; }
    PriceSearchResults visibleResults() const;
    // Insertion order.
    const QStringList& selectedIds() const { return m_selectedIds; }
    bool isSelected(const QString& productId) const { return m_selectedIds.contains(productId); }
    bool allRowsSelected() const;
    void toggleRowSelected(const QString& productId);
    void toggleSelectAll();
    void deleteSelected();
    void clearAll();

    // Price editor and feedback.
    std::optional<QString> editingId() const { return m_editingId; }
    void openPriceEditor(const QString& productId);
    void closePriceEditor();
    bool hasFeedback(const QString& productId) const { return m_feedback.contains(productId); }
    SharedPriceSearchSubmission feedbackFor(const QString& productId) const { return m_feedback.value(productId); }
    std::optional<QString> savedConfirmationId() const { return m_savedConfirmationId; }
    QCoro::Task<void> submitPriceFeedback(PriceSearchResult row, SharedPriceSearchSubmission submission);
    void dismissSavedConfirmation();

signals:
    // Any state the view shows changed.
    void changed();
    // The product input should take the focus (after a pick, or when no rows remain).
    void focusSearchRequested();

private:
    QCoro::Task<void> preloadInitialResults(PriceSearchContext context);
    QCoro::Task<void> addProductAfterPricing(PriceSearchProduct product, PriceSearchContext captured, QString typed);
    QCoro::Task<void> applyRealPrices(QStringList ids, PriceSearchContext context);
    void reprice();
    void fetchAndReprice();
    void emitContext();
    void notifyResults();
    void notifySelection();
    void focusSearchWhenEmpty();
    Scheduler& scheduler() const;

    PriceSearchInputs m_in;
    bool m_started = false;
    QString m_validZip;
    int m_orderSize = 0;
    PricingUnit m_unit = PricingUnit::cwt;
    bool m_domesticRequired = false;
    QString m_zipText;
    QString m_query;
    PriceSearchResults m_results;
    QStringList m_selectedIds;
    std::optional<QString> m_editingId;
    // Picks waiting for their price: product id and description.
    QList<std::pair<QString, QString>> m_pricingPicks;
    QHash<QString, SharedPriceSearchSubmission> m_feedback;
    int m_highlightIndex = 0;
    TimerHandle m_keywordDebounce;
    bool m_typingSession = false;
    std::optional<QString> m_savedConfirmationId;
    TimerHandle m_savedConfirmationTimer;
};

} // namespace ferrolyn
