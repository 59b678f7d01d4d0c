#pragma once

// The floating product search of one order line: it follows the line's row
// in the window's overlay layer, searches the catalogue as the buyer types,
// edits the line's part number while the line still shows its product, and
// reports lines whose query finds nothing. Every effect leaves through the
// actions the lines table gives; the table removes the overlay in `onClose`
// (with deleteLater: the call may come from inside the overlay's handlers).

#include "features/auth_onboarding/catalogue_holders.h"
#include "features/purchase_order/models/create_po_line.h"
#include "ui/desktop/common/price_display_widgets.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"
#include "ui/shared/focus_handle.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class OverlayEntry;
class ProductTagField;
class PurchasingAutoCompleteEdit;
class Scheduler;
class TimerHandle;

struct ProductSearchOverlayInputs {
    std::shared_ptr<const LineProductIndex> catalog;
    std::optional<QString> description;
    std::optional<QString> productTag;
    std::function<void(const QString&)> onTagChanged;
    std::function<void(const QString&)> onTagCommitted;
    std::function<void(const ProductRow&)> onProductSelected;
    std::function<void()> onClose;
    std::function<void(bool forward)> onTabOut;
    ProductTagMapping tagMapping;
    std::function<void(const QString&)> onQueryChanged;
    std::function<void()> onClearLine;
    bool noMatchEnabled = false;
    std::function<void()> onNoMatchDetected;
    std::function<void()> onNoMatchCleared;
    std::function<void()> onNoMatchAutoTrigger;
    std::function<void()> onShowSearchGuidance;
    bool placeCursorAtEnd = false;
    // Description column of the table's current layout (base units); nominal when absent.
    std::optional<double> descriptionLeft;
    std::optional<double> descriptionWidth;
    // The no-match wait runs on it; the system scheduler when null.
    Scheduler* scheduler = nullptr;
};

// "NO MATCHING PRODUCTS FOUND", with a guidance button when `onInfoTap` is given.
class ZdxNoMatchRow : public QWidget {
    Q_OBJECT
public:
    explicit ZdxNoMatchRow(std::function<void()> onInfoTap, QWidget* parent = nullptr);
    bool hasInfoButton() const { return static_cast<bool>(m_onInfoTap); }
    QRect infoButtonRect() const;
    bool infoHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> m_onInfoTap;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

class ProductSearchOverlay : public QObject {
    Q_OBJECT
public:
    // `anchor`: the line's row; the panel sits at (descriptionLeft, 0) in it.
    ProductSearchOverlay(QWidget* anchor, ProductSearchOverlayInputs inputs, QObject* parent = nullptr);
    ~ProductSearchOverlay() override;

    QWidget* panel() const;
    PurchasingAutoCompleteEdit* editor() const { return m_edit; }
    TextController* queryController() const { return m_query; }
    FocusHandle* queryFocus() const { return m_queryFocus; }
    // Null after the first edit of a line with a product.
    ProductTagField* tagField() const { return m_tagField; }
    UppercaseDisplayController* tagController() const { return m_tagController; }
    bool pristine() const;
    bool collapsed() const { return m_collapsed; }
    bool noMatchTimerPending() const;
    const LineProductMatchCache& matches() const { return *m_matches; }

    // A click outside the panel and Escape.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextChanged();
    void updateNoMatch();
    void onUserEdit();
    void submitExact(const QString& text);
    void commitTagBlur();
    void place();
    void syncLook();
    bool hadSelectedProduct() const;

    ProductSearchOverlayInputs m_in;
    QPointer<QWidget> m_anchor;
    std::unique_ptr<LineProductMatchCache> m_matches;
    TextController* m_query;
    FocusHandle* m_queryFocus;
    UppercaseDisplayController* m_tagController;
    FocusHandle* m_tagFocus;
    QString m_pristineValue;
    bool m_collapsed = true;
    bool m_userEdited = false;
    bool m_closing = false;
    QString m_lastQuery;
    bool m_seenQuery = false;
    std::unique_ptr<TimerHandle> m_noMatchTimer;
    QPointer<OverlayEntry> m_entry;
    QPointer<QWidget> m_panel;
    PurchasingAutoCompleteEdit* m_edit = nullptr;
    ProductTagField* m_tagField = nullptr;
};

} // namespace ferrolyn
