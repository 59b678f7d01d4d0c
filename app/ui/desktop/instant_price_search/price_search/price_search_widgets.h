/*
 * Declares the widget classes of the panel, from PanelView, which holds the two headers and the
 * ResultsArea, down to the buttons and menus. The larger parts take a PriceSearchController
 * pointer and offer sync() as the entry point for catching up with it, while PaintedButton and the
 * dropdown classes know nothing of the controller and hand user choices back through std::function
 * callbacks. Open menus are tracked by QPointer, so a destroyed overlay entry leaves a null
 * pointer rather than a dangling one. State is kept in the private members, and the accessors
 * return plain pointers to inner widgets.
 */
#pragma once

// The parts the price search panel is built from: header fields, the product
// input, the suggestion overlay and the results area with its toolbar.

#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/shared/overlay_entry.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ferrolyn {

// Forward declarations are enough because this header uses these types through pointers. A source
// file that calls into them needs their full headers.
class CloseOverlayOnRouteCovered;
class ExpiredHeader;
class KitLineEdit;
class OverlayEntry;
class ScaleBinding;
class SearchResultRow;
class TextController;

namespace price_search_detail {

struct DropOption {
    QString label;
};

// The option list hung below a field or the export button.
class DropdownMenu : public QWidget {
    Q_OBJECT
public:
    DropdownMenu(const QList<DropOption>& options, int current, int minWidth, std::function<void(int)> onSelect,
                 QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A painted button: pills, menu items, toolbar controls.
class PaintedButton : public QAbstractButton {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const PaintedButton&)>;
    // The painter is fixed here, as no setter replaces it. It receives the button as const, so it
    // can read hovered(), isDown() or text() while drawing but not change them.
    PaintedButton(const QString& text, Painter painter, QWidget* parent = nullptr);
    bool hovered() const { return m_hovered; }
    // Kept out of the constructor so an action can be supplied or replaced later. hasAction()
    // stays false until a non-empty function is stored.
    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(m_action); }
    // updateGeometry() tells the parent layout that the hint changed; without it the layout could
    // go on using the old size.
    void setFixedHint(QSize size) { m_hint = size; updateGeometry(); }
    QSize sizeHint() const override { return m_hint; }

signals:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Painter m_painter;
    std::function<void()> m_action;
    bool m_hovered = false;
    // Returned by sizeHint() exactly as stored, with no scaling applied, so a caller working in
    // scaled units must pass an already scaled size to setFixedHint().
    QSize m_hint{80, 36};
};

// A stacked field with a menu: order size, pricing units, domestic required.
class DropdownField : public QAbstractButton {
    Q_OBJECT
public:
    DropdownField(const QString& label, const QString& spokenLabel, QWidget* parent = nullptr);
    ~DropdownField() override;
    // shownText is passed apart from the options, so the closed field can read differently from
    // the label of the current option.
    void setOptions(const QList<DropOption>& options, int current, const QString& shownText,
                    std::function<void(int)> onChange);
    // The entry pointer doubles as the open flag, so no separate bool can fall out of step with
    // it.
    bool isMenuOpen() const { return m_entry != nullptr; }
    void openMenu();
    void closeMenu();
    QString shownText() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void toggle();
    QString m_label;
    QString m_shown;
    QList<DropOption> m_options;
    // -1 is no valid list index, so before setOptions() runs no option counts as current.
    int m_current = -1;
    std::function<void(int)> m_onChange;
    // Turns null by itself when the entry is destroyed from elsewhere, which also makes
    // isMenuOpen() false.
    QPointer<OverlayEntry> m_entry;
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

// Header fields and the product input.
class SearchHeader : public QWidget {
    Q_OBJECT
public:
    SearchHeader(PriceSearchController* controller, QWidget* parent = nullptr);
    void sync();
    KitLineEdit* zipEdit() const { return m_zipEdit; }
    KitLineEdit* queryEdit() const { return m_queryEdit; }
    DropdownField* orderSizeField() const { return m_orderSize; }
    DropdownField* unitField() const { return m_unit; }
    DropdownField* domesticField() const { return m_domestic; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Runs for objects on which this header is installed as an event filter. Returning true stops
    // the event from reaching the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void applyQueryLook();

    // These pointers have no default value, unlike the flags below, so the constructor has to set
    // each one before a resize, paint or sync can read it.
    PriceSearchController* m_controller;
    TextController* m_zipText;
    TextController* m_queryText;
    QWidget* m_zipBox;
    QLabel* m_zipLabel;
    KitLineEdit* m_zipEdit;
    DropdownField* m_orderSize;
    DropdownField* m_unit;
    DropdownField* m_domestic;
    QWidget* m_queryBox;
    QWidget* m_icon;
    KitLineEdit* m_queryEdit;
    bool m_pristine = true;
    bool m_hadFocus = false;
    bool m_syncing = false;
    ScaleBinding* m_scale;
};

// Suggestions over the results area while the query asks for them.
class SuggestionOverlay : public QWidget {
    Q_OBJECT
public:
    SuggestionOverlay(PriceSearchController* controller, QWidget* parent = nullptr);
    void sync();
    // Rows shown (0 with "NO RESULTS TO DISPLAY").
    int rowCount() const;
    // Its height in an area of `available`: the list's own height, the whole area without suggestions.
    int heightIn(int available) const;
    // Row widgets built so far; the rest are built as the list scrolls.
    int builtRowCount() const { return m_built; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyReveal();
    void buildRows(int upTo);
    PriceSearchController* m_controller;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_layout;
    QLabel* m_empty;
    // Held by value, so it lives as long as the overlay and needs neither a parent nor a delete.
    QVariantAnimation m_reveal;
    QStringList m_shownIds;
    QList<PriceSearchProduct> m_all;
    // Can trail the length of m_all, so use rowCount() and not builtRowCount() to learn how many
    // rows are on offer.
    int m_built = 0;
};

// Declared at namespace scope so that the m_rows hash and the friend line in ResultsArea name the
// same class.
class RowHost;

// Rows, toolbar, count pill, empty state and suggestions.
class ResultsArea : public QWidget {
    Q_OBJECT
public:
    // The row overlays come as a shared_ptr, so the object stays alive while any holder, such as
    // this area through m_overlays, still keeps a copy.
    ResultsArea(PriceSearchController* controller, std::shared_ptr<PriceSearchRowOverlays> overlays,
                QWidget* parent = nullptr);
    ~ResultsArea() override;
    void sync();

    SearchResultRow* rowFor(const QString& productId) const;
    QWidget* toolbar() const { return m_toolbar; }
    QLabel* countPill() const { return m_count; }
    // Shown while a picked product waits for its price.
    QLabel* pricingPill() const { return m_pricing; }
    QWidget* emptyState() const { return m_empty; }
    SuggestionOverlay* suggestions() const { return m_suggestions; }
    QString hoveredRow() const { return m_hoveredRow; }
    void setHoveredRow(const QString& id, bool entered);
    void setSelfHoveredRow(const QString& id, bool hovered);
    QString selfHoveredRow() const { return m_selfHovered; }
    bool isExportMenuOpen() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void syncToolbar();
    void openExportMenu();
    void closeExportMenu();

    PriceSearchController* m_controller;
    std::shared_ptr<PriceSearchRowOverlays> m_overlays;
    QWidget* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_layout;
    // Keyed by product id for rowFor(). A QHash has no defined order, so the order of rows on
    // screen cannot be read from it.
    QHash<QString, RowHost*> m_rows;
    QWidget* m_toolbar;
    PaintedButton* m_addToPo;
    PaintedButton* m_addToQuote;
    PaintedButton* m_share;
    PaintedButton* m_export;
    QWidget* m_clear;
    PaintedButton* m_clearAll;
    PaintedButton* m_deleteSelected;
    PaintedButton* m_clearAllSegment;
    bool m_clearHovered = false;
    QLabel* m_count;
    QLabel* m_pricing;
    SuggestionOverlay* m_suggestions;
    QPointer<OverlayEntry> m_exportEntry;
    CloseOverlayOnRouteCovered* m_routeClose;
    QString m_hoveredRow;
    QString m_selfHovered;
    ScaleBinding* m_scale;

    // RowHost may touch the private members above, so renaming them or changing their meaning
    // affects it too.
    friend class RowHost;
};

// The whole panel body; rebuilt parts follow the controller's `changed`.
class PanelView : public QWidget {
    Q_OBJECT
public:
    PanelView(PriceSearchController* controller, std::shared_ptr<PriceSearchRowOverlays> overlays,
              QWidget* parent = nullptr);
    void sync();
    SearchHeader* header() const { return m_header; }
    ExpiredHeader* expiredHeader() const { return m_expired; }
    ResultsArea* results() const { return m_results; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void focusSearch();

    PriceSearchController* m_controller;
    // Both headers start null, so header() and expiredHeader() can return null and callers must
    // check before using the result.
    SearchHeader* m_header = nullptr;
    ExpiredHeader* m_expired = nullptr;
    ResultsArea* m_results;
    ScaleBinding* m_scale;
};

} // namespace price_search_detail
} // namespace ferrolyn
