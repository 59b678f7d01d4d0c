#pragma once

// The search-guidance popup of the no-match flow: how to phrase a search,
// and a field to suggest a product the catalogue lacks. It stays open after
// a submission; closing it (the close button or the dimmed barrier) hands
// the line back to the product search.

#include "core/providers/provider.h"
#include "features/purchase_order/models/po_enums.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class KitLineEdit;
class OverlayEntry;

enum class SuggestionSubmitStatus { idle, success, error };

// A pill reading "Submit", or "..." while busy; disabled: dimmed, clicks ignored.
class NoMatchSubmitButton : public QWidget {
    Q_OBJECT
public:
    NoMatchSubmitButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setState(bool enabled, bool busy);
    bool active() const { return m_enabled; }
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    bool m_enabled = false;
    bool m_busy = false;
    ScaleBinding* m_scale;
};

// "GOT IT" above "TRY SEARCH AGAIN".
class NoMatchGotItButton : public QWidget {
    Q_OBJECT
public:
    explicit NoMatchGotItButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onTap;
    ScaleBinding* m_scale;
};

// The card (560 wide).
class ZdxNoMatchSearchPopup : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<bool>(QString)>;
    ZdxNoMatchSearchPopup(Submit submit, std::function<void()> onClose, QWidget* parent = nullptr);

    SuggestionSubmitStatus status() const { return m_status; }
    bool submitting() const { return m_submitting; }
    KitLineEdit* suggestionField() const { return m_field; }
    TextController* suggestionText() const { return m_text; }
    NoMatchSubmitButton* submitButton() const { return m_submit; }
    NoMatchGotItButton* gotItButton() const { return m_gotIt; }
    // The status line shown under the field ("" while idle).
    QString statusText() const;
    QSize sizeHint() const override;

    void submit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> runSubmit(QString text);
    void syncButton();
    void relayout();

    Submit m_submitFn;
    std::function<void()> m_onClose;
    TextController* m_text;
    KitLineEdit* m_field;
    NoMatchSubmitButton* m_submit;
    NoMatchGotItButton* m_gotIt;
    SuggestionSubmitStatus m_status = SuggestionSubmitStatus::idle;
    bool m_submitting = false;
    ScaleBinding* m_scale;
};

// The popup over the whole window: a dimmed barrier (a click on it closes),
// the card centred, a 200 ms fade. `onClosed` runs once, however it closes.
class ZdxNoMatchPopupLayer : public QObject {
    Q_OBJECT
public:
    ZdxNoMatchPopupLayer(QWidget* context, ZdxNoMatchSearchPopup::Submit submit, std::function<void()> onClosed);
    ~ZdxNoMatchPopupLayer() override;

    ZdxNoMatchSearchPopup* popup() const { return m_popup; }
    QWidget* barrier() const;
    bool isOpen() const { return !m_closed; }
    void close();

private:
    void place();

    QPointer<OverlayEntry> m_entry;
    QWidget* m_scrim = nullptr;
    ZdxNoMatchSearchPopup* m_popup = nullptr;
    std::function<void()> m_onClosed;
    QVariantAnimation m_fade;
    bool m_closed = false;
};

// Shows the popup for `mode`: suggestions go to the mode's no-match actions,
// and closing it dismisses the mode's no-match popup state. The layer
// deletes itself after it closed.
ZdxNoMatchPopupLayer* showZdxNoMatchSearchPopup(QWidget* context, ProviderContainer& container, PoMode mode);

} // namespace ferrolyn
