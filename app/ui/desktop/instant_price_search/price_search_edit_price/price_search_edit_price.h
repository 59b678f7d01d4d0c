#pragma once

// The price feedback panel over a priced row: the expected price, its ZIP,
// the unit and an optional quantity in pieces. In preview it shows the row's
// price behind a click layer; editing, it takes input and submits.

#include "ui/desktop/instant_price_search/price_search_edit_price/price_edit_rules.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class TextController;
class FocusHandle;
class PriceEditInputCluster;
class PriceEditSubmitButton;
class PriceEditCancelButton;
class ScaleBinding;

struct PriceSearchEditPriceInputs {
    // The row's price in the row's unit.
    double currentPrice = 0;
    // The ZIP of the price search.
    QString defaultZip;
    // The row's unit label: "FT", "PC", "LB", "CWT" or "NTON".
    QString unit;
    QStringList unitChoices{QStringLiteral("PC"), QStringLiteral("LB"), QStringLiteral("CWT"), QStringLiteral("FT")};
    QSet<QString> fourDecimalUnits{QStringLiteral("lb")};
    bool isSafeProduct = false;
    // From feedback already accepted for the row.
    std::optional<double> earlierQuantity;
    std::optional<double> earlierPrice;
    QString earlierZip;
    std::function<void(const PriceSearchEditPriceSubmission&)> onSubmit;
    std::function<void()> onCancel;
    bool preview = false;
    // A click in preview asks the owner to open the editor.
    std::function<void()> onOpen;
};

class PriceSearchEditPrice : public QWidget {
    Q_OBJECT
public:
    explicit PriceSearchEditPrice(PriceSearchEditPriceInputs inputs, QWidget* parent = nullptr);
    ~PriceSearchEditPrice() override;

    // New configuration from the owner; a change of `preview` switches the mode.
    void setInputs(PriceSearchEditPriceInputs inputs);
    const PriceSearchEditPriceInputs& inputs() const { return m_in; }

    // State, for the owner and tests.
    QString priceText() const;
    QString zipText() const;
    QString quantityText() const;
    const QString& unit() const { return m_unit; }
    bool isDirty() const;
    bool canSubmit() const;
    // Parts as shown.
    PriceEditInputCluster* inputCluster() const { return m_cluster; }
    PriceEditSubmitButton* submitButton() const { return m_submit; }
    PriceEditCancelButton* cancelButton() const { return m_cancel; }
    QWidget* openLayer() const { return m_openLayer; }
    FocusHandle* priceFocus() const { return m_priceFocus; }
    FocusHandle* zipFocus() const { return m_zipFocus; }
    FocusHandle* quantityFocus() const { return m_quantityFocus; }
    FocusHandle* submitFocus() const { return m_submitFocus; }
    FocusHandle* cancelFocus() const { return m_cancelFocus; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handleSubmit();
    bool handleKey(QKeyEvent* event);
    QList<FocusHandle*> ring() const;
    void onPriceFocusChanged(bool focused);
    void onZipFocusChanged(bool focused);
    void onQuantityFocusChanged(bool focused);
    void refresh();
    void applyFocusPolicy();
    void layoutParts();
    void focusPriceAfterFrame();
    QString formatPrice(double price) const;

    PriceSearchEditPriceInputs m_in;
    QString m_unit;
    TextController* m_priceCtrl = nullptr;
    TextController* m_zipCtrl = nullptr;
    TextController* m_quantityCtrl = nullptr;
    FocusHandle* m_priceFocus = nullptr;
    FocusHandle* m_zipFocus = nullptr;
    FocusHandle* m_quantityFocus = nullptr;
    FocusHandle* m_submitFocus = nullptr;
    FocusHandle* m_cancelFocus = nullptr;
    PriceEditInputCluster* m_cluster = nullptr;
    QWidget* m_openLayer = nullptr;
    PriceEditSubmitButton* m_submit = nullptr;
    PriceEditCancelButton* m_cancel = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
