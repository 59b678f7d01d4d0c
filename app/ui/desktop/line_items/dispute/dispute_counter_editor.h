#pragma once

// The counter editor of a dispute line tile: the quantity box with its
// increment hint, the unit choice, for a delivery-date dispute the date
// picker, and "Cancel Counter" with the submit button. Its values live in the
// tile; the editor draws them and reports edits back.

#include "ui/responsive/ui_scale.h"

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace ferrolyn {

class CreatePoUnitDropdown;
class DatePicker;
class DisputeActionButton;
class DisputeLineTile;
class KitLineEdit;
class OverlayEntry;
class QtyIncrementTooltip;

class DisputeCounterQtyBox : public QWidget {
    Q_OBJECT
public:
    DisputeCounterQtyBox(DisputeLineTile* tile, QWidget* parent = nullptr);
    KitLineEdit* field() const { return m_field; }
    QtyIncrementTooltip* tooltip() const { return m_tooltip; }
    bool invalidLook() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DisputeLineTile* m_tile;
    KitLineEdit* m_field;
    QtyIncrementTooltip* m_tooltip;
    ScaleBinding* m_scale;
};

class DisputeCounterEditor : public QWidget {
    Q_OBJECT
public:
    explicit DisputeCounterEditor(DisputeLineTile* tile, QWidget* parent = nullptr);
    ~DisputeCounterEditor() override;

    // Reads the tile's values again.
    void sync();

    DisputeCounterQtyBox* qtyBox() const { return m_qtyBox; }
    KitLineEdit* qtyField() const;
    CreatePoUnitDropdown* unitPicker() const { return m_unit; }
    QWidget* dateBand() const { return m_dateBand; }
    DisputeActionButton* dateButton() const { return m_dateButton; }
    DatePicker* datePicker() const { return m_datePicker; }
    DisputeActionButton* cancelButton() const { return m_cancel; }
    DisputeActionButton* submitButton() const { return m_submit; }
    bool datePickerOpen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyScale();
    DisputeLineTile* m_tile;
    DisputeCounterQtyBox* m_qtyBox;
    CreatePoUnitDropdown* m_unit;
    QWidget* m_dateBand;
    QLabel* m_dateLabel;
    DisputeActionButton* m_dateButton; // the picker's caption
    DatePicker* m_datePicker;
    DisputeActionButton* m_cancel;
    DisputeActionButton* m_submit;
    bool m_syncing = false;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
