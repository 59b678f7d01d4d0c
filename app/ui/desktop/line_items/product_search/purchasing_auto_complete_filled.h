#pragma once

// The filled and empty looks of a line's description card, and the line's
// part-number field ("ADD YOUR PART #") with its same-part warning.

#include "ui/desktop/common/price_display_widgets.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class DescriptionText;
class KitLineEdit;
class ProviderContainer;

// A single-line part-number field 15 high; while empty it shows "ADD YOUR
// PART #" (light blue while focused, grey otherwise). Emoji are dropped, the
// text is shown upper-cased and kept as typed; every typed change runs
// `onChanged`. The focus stop is `editor()`.
class ProductTagField : public QWidget {
    Q_OBJECT
public:
    ProductTagField(UppercaseDisplayController* controller, FocusHandle* focusNode,
                    std::function<void(const QString&)> onChanged, bool enabled, QWidget* parent = nullptr);
    ~ProductTagField() override;
    void setTagEnabled(bool enabled);
    bool tagEnabled() const { return m_enabled; }
    KitLineEdit* editor() const { return m_edit; }
    bool showsPlaceholder() const;
    QColor placeholderColor() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<UppercaseDisplayController> m_controller;
    QPointer<FocusHandle> m_focus;
    KitLineEdit* m_edit;
    bool m_enabled;
    ScaleBinding* m_scale;
};

struct PurchasingAutoCompleteFilledInputs {
    QString description;
    std::optional<QString> productTag;
    std::function<void()> onTap;
    std::function<void(const QString&)> onTagChanged;
    std::function<void(const QString&)> onTagCommitted;
    bool tagEnabled = true;
    bool covered = false;
    bool hideTagField = false;
    bool showSameTagWarning = false;
    // Help video of the part-number field (needs the container).
    std::optional<QString> hoverVideoId;
    ProviderContainer* container = nullptr;
    bool boldFirstLine = true;
    std::optional<QString> topLabel;
};

class PurchasingAutoCompleteFilled : public QWidget {
    Q_OBJECT
public:
    explicit PurchasingAutoCompleteFilled(PurchasingAutoCompleteFilledInputs inputs, QWidget* parent = nullptr);
    ~PurchasingAutoCompleteFilled() override;

    // New inputs; a new tag is taken over only while the field has no focus.
    void setInputs(PurchasingAutoCompleteFilledInputs inputs);
    const PurchasingAutoCompleteFilledInputs& inputs() const { return m_in; }

    // Null when the field is hidden.
    ProductTagField* tagField() const { return m_tag; }
    DescriptionText* descriptionText() const { return m_text; }
    UppercaseDisplayController* tagController() const { return m_controller; }
    FocusHandle* tagFocus() const { return m_focus; }
    // Covered, or the part-number field has the focus.
    bool recessed() const;
    // The same-part tooltip text while it applies, else empty.
    QString sameTagTooltip() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTagFocusChanged(bool focused);
    void relayout();
    void syncChildren();

    PurchasingAutoCompleteFilledInputs m_in;
    UppercaseDisplayController* m_controller;
    FocusHandle* m_focus;
    DescriptionText* m_text;
    QWidget* m_tagHost = nullptr;
    ProductTagField* m_tag = nullptr;
    ScaleBinding* m_scale;
};

// The locked card of an empty line while the order header is incomplete.
class PurchasingAutoCompleteUnfocussedEmpty : public QWidget {
    Q_OBJECT
public:
    explicit PurchasingAutoCompleteUnfocussedEmpty(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
