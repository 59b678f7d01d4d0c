#pragma once

// The quantity field of a line row: a centred 95 x 45 number field that
// reports every edit as a number (none when cleared), red while the line's
// quantity is invalid and recessed while it has focus. When a quantity is
// committed is the table's business, not the field's.

#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

// The text shown for a quantity: "5" for 5.0, "2.5" for 2.5, empty for none.
QString formatQuantityText(std::optional<double> quantity);

// What an edit of the text reports: none = the text is empty (quantity
// cleared); a number; or nothing at all (a lone ".").
struct QuantityReport {
    bool reports = false;
    std::optional<double> quantity;
    bool operator==(const QuantityReport&) const = default;
};
QuantityReport quantityReportFor(const QString& text);

// The field's edit rule. Typing keeps the leading digits with at most one
// point. A paste (more than one character inserted) is trimmed and loses its
// thousands separators ("1,200" -> "1200"); a paste that is then not a number
// as a whole is refused: the old value stays and `refused` is set.
struct QuantityEditResult {
    TextEditingValue value;
    bool refused = false;
};
QuantityEditResult applyQuantityEdit(const TextEditingValue& oldValue, const TextEditingValue& newValue);

inline constexpr const char* kQuantityPasteRefusedMessage = "Quantity must be a number, like 1200 or 12.5";

class CreatePoQuantityInput : public QWidget {
    Q_OBJECT
public:
    explicit CreatePoQuantityInput(QWidget* parent = nullptr);

    // Replaces the text unless the field has focus (typed text is never overwritten).
    void setQuantity(std::optional<double> quantity);
    // Replaces the text even while focused (a new draft).
    void resetQuantity(std::optional<double> quantity);
    void setEnabledInput(bool enabled);
    bool isEnabledInput() const { return m_enabled; }
    void setInvalid(bool invalid);
    bool isInvalid() const { return m_invalid; }

    void setOnChanged(std::function<void(std::optional<double>)> fn) { m_onChanged = std::move(fn); }
    void setOnFocusChanged(std::function<void(bool)> fn) { m_onFocusChanged = std::move(fn); }
    // A refused paste; the row shows the message.
    void setOnPasteRefused(std::function<void()> fn) { m_onPasteRefused = std::move(fn); }

    QString text() const { return m_controller->text(); }
    KitLineEdit* editor() const { return m_edit; }
    bool hasEditorFocus() const { return m_edit->hasFocus(); }
    // The look in force: "invalid", "recessed" or "plain".
    QString look() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyScale();
    void onEdited(const QString& text);

    TextController* m_controller;
    KitLineEdit* m_edit;
    ScaleBinding* m_scale;
    std::function<void(std::optional<double>)> m_onChanged;
    std::function<void(bool)> m_onFocusChanged;
    std::function<void()> m_onPasteRefused;
    bool m_enabled = true;
    bool m_invalid = false;
    bool m_refusedEdit = false;
};

} // namespace ferrolyn
