#pragma once

// The edit look of a line's description card: a multi-line query field with a
// two-line hint, and under it the list of the options that match the query,
// picked with the mouse or Arrow Up / Arrow Down / Enter; Escape dismisses.
// Options are positions in the caller's list; the caller's filter answers
// them for a query (cached there) and rows are built only as they scroll
// into view.

#include "ui/desktop/line_items/product_search/line_product_index.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace ferrolyn {

struct PurchasingAutoCompleteEditInputs {
    // Positions of the options matching a query, in list order.
    std::function<LineProductMatches(const QString&)> filter;
    std::function<QString(int)> displayString;
    QString hintLine1;
    QString hintLine2;
    int maxVisibleRows = 6;
    std::function<void()> onUserEdit;
    std::function<void(int)> onSelected;
    // Enter with no highlighted option and not exactly one suggestion (the raw text).
    std::function<void(const QString&)> onSubmitted;
    std::function<void()> onDismiss;
    QString semanticLabel;
    TextController* controller = nullptr; // the caller's
    FocusHandle* focusNode = nullptr;     // the caller's
    bool showDropdown = false;
    double cardHeight = 162;
    // Shown instead of "No options" when nothing matches (taken over).
    QWidget* noMatchRow = nullptr;
    // No panel chrome, a taller field, only Escape bound.
    bool pristine = false;
};

// The query field: shows the text wrapped in at most 4 lines or the two hint
// lines; Arrow Down / Up and both Enter keys are taken unless keys are locked;
// Escape always. Typed changes call `onUserEdit`.
class AutoCompleteInputRegion : public QPlainTextEdit {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> moveDown, moveUp, escape, commit, userEdit;
    };
    AutoCompleteInputRegion(TextController* controller, QString hint1, QString hint2, Actions actions,
                            QWidget* parent = nullptr);
    void setKeysLocked(bool locked) { m_keysLocked = locked; }
    bool keysLocked() const { return m_keysLocked; }
    // The lines the display shows (hint lines while empty).
    QStringList displayedLines() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onControllerChanged(const TextEditingValue& value);
    void onEdited();

    QPointer<TextController> m_controller;
    QString m_hint1;
    QString m_hint2;
    Actions m_actions;
    bool m_keysLocked = false;
    bool m_syncing = false;
    ScaleBinding* m_scale;
};

class AutoCompleteSuggestionRow;

// The suggestion list: rows 8 apart, built in batches as the list scrolls;
// it scrolls (with a 6-wide thumb always shown) only past `maxVisibleRows`.
class AutoCompleteDropdownBody : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int)> commit;           // list index
        std::function<void(std::optional<int>)> hover; // set or clear the highlight
        std::function<void(int)> unhover;          // the pointer left row i
    };
    AutoCompleteDropdownBody(std::function<QString(int)> displayString, int maxVisibleRows, Actions actions,
                             QWidget* parent = nullptr);

    void setItems(LineProductMatches items);
    void setHighlighted(std::optional<int> index);
    // Takes over `row` (shown when there are no items; "No options" without one).
    void setNoMatchRow(QWidget* row);

    int itemCount() const;
    int builtRowCount() const { return m_built; }
    AutoCompleteSuggestionRow* rowAt(int index) const;
    bool scrolls() const;
    QScrollBar* scrollBar() const;
    // Height for the current items (base-unit metrics scaled).
    int preferredHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearRows();
    void buildRows(int upTo);
    void relayout();

    std::function<QString(int)> m_displayString;
    int m_maxVisible;
    Actions m_actions;
    LineProductMatches m_items;
    std::optional<int> m_highlighted;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_layout;
    QWidget* m_emptyBox;
    QPointer<QWidget> m_noMatchRow;
    QWidget* m_noOptions;
    int m_built = 0;
    ScaleBinding* m_scale;
};

// One suggestion: the label's first line bold and shrunk to fit, the other
// lines below in normal weight; highlighted rows get a light gradient and dark text.
class AutoCompleteSuggestionRow : public QWidget {
    Q_OBJECT
public:
    AutoCompleteSuggestionRow(QString label, bool highlighted, std::function<void()> onTap,
                              std::function<void()> onEnter, std::function<void()> onExit, QWidget* parent = nullptr);
    void setHighlighted(bool highlighted);
    bool highlighted() const { return m_highlighted; }
    const QString& label() const { return m_label; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_label;
    bool m_highlighted;
    std::function<void()> m_onTap;
    std::function<void()> m_onEnter;
    std::function<void()> m_onExit;
    ScaleBinding* m_scale;
};

class PurchasingAutoCompleteEdit : public QWidget {
    Q_OBJECT
public:
    explicit PurchasingAutoCompleteEdit(PurchasingAutoCompleteEditInputs inputs, QWidget* parent = nullptr);
    ~PurchasingAutoCompleteEdit() override;

    void setShowDropdown(bool show);
    void setPristine(bool pristine);
    bool showsDropdown() const { return m_in.showDropdown; }
    bool pristine() const { return m_in.pristine; }

    std::optional<int> highlightIndex() const { return m_highlight; }
    // The options matching the current text.
    LineProductMatches filtered() const;
    AutoCompleteInputRegion* inputRegion() const { return m_input; }
    AutoCompleteDropdownBody* dropdown() const { return m_dropdown; }
    // Width and height it lays itself out at, in pixels.
    QSize preferredSize(double availableWidthPx) const;

    void moveDown();
    void moveUp();
    void onEnter();
    void onEscape();

signals:
    // Its preferred height changed (the list appeared, grew or went).
    void preferredSizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void commit(int option);
    void onTextChanged();
    void refreshList();
    void relayout();

    PurchasingAutoCompleteEditInputs m_in;
    QPointer<TextController> m_controller;
    QPointer<FocusHandle> m_focus;
    std::optional<int> m_highlight;
    QString m_listQuery;
    bool m_listValid = false;
    AutoCompleteInputRegion* m_input;
    AutoCompleteDropdownBody* m_dropdown;
    QMetaObject::Connection m_textConnection;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
