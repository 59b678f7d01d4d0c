#pragma once

// "ORDER DUPLICATED SUCCESSFULLY": the buyer names the new purchase order
// (JOB / PO#) and picks its delivery date. The dialog creates nothing: VIEW
// and the close glyph hand the choice back, UNDO abandons it; the caller's
// callbacks close the layer, seed the draft and navigate.

#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class DatePicker;
class KitLineEdit;
class OrderFieldBox;
class OrderModalLayer;

struct DuplicatePoChoice {
    std::optional<QDate> deliveryDate;
    QString jobPo;
    bool operator==(const DuplicatePoChoice&) const = default;
};

struct DuplicatePoDialogInputs {
    std::optional<QDate> deliveryDate;
    QSet<QDate> allowedDates;
    bool noDatesAvailable = false;
    bool isWillCall = false;
    std::function<void(const QDate&)> onDateChanged;
    std::function<void()> onNoDatesTap;
    std::function<void(const DuplicatePoChoice&)> onViewDraft;
    std::function<void()> onUndoDuplication;
    // The close glyph: the trimmed PO text, "Untitled" when empty.
    std::function<void(const DuplicatePoChoice&)> onClose;
};

class DuplicatePoDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPoMaxLength = 20;

    explicit DuplicatePoDialog(DuplicatePoDialogInputs inputs, QWidget* parent = nullptr);
    ~DuplicatePoDialog() override;

    // New inputs (the picked date comes back in here); the typed text stays.
    void setInputs(DuplicatePoDialogInputs inputs);
    const DuplicatePoDialogInputs& inputs() const { return m_in; }

    // The trimmed PO text is not empty and a date is given.
    bool canView() const;

    KitLineEdit* poField() const { return m_edit; }
    DatePicker* datePicker() const { return m_picker; }
    QWidget* dateArea() const { return m_dateArea; }
    QWidget* viewButton() const { return m_view; }
    QWidget* undoButton() const { return m_undo; }
    QWidget* closeGlyph() const { return m_close; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    void applyScale();
    void applyInputs();
    void refreshView();

    DuplicatePoDialogInputs m_in;
    TextController m_po;
    KitLineEdit* m_edit = nullptr;
    OrderFieldBox* m_box = nullptr;
    QWidget* m_dateArea = nullptr;
    DatePicker* m_picker = nullptr;
    QWidget* m_view = nullptr;
    QWidget* m_undo = nullptr;
    QWidget* m_close = nullptr;
    ScaleBinding* m_scale;
};

// Shows `dialog` over `opener`'s window below the app header, on a blurred,
// darkened backdrop that does not close it. The callbacks close the layer.
OrderModalLayer* showDuplicatePoDialog(QWidget* opener, DuplicatePoDialog* dialog);

} // namespace ferrolyn
