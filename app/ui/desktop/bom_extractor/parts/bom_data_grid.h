#pragma once

// The extracted-rows pane: the grid (a table view over a model of the rows
// the grid state holds, one live editor at a time), its empty placeholder,
// EXPORT and GET PRICING. Row data is never kept here: edits and deletions go
// to the grid state, whose new row list comes back through `setInputs`.

#include "features/bom_pdf_extractor/models/bom_box.h"
#include "features/bom_pdf_extractor/models/bom_models.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <QScrollArea>

namespace ferrolyn {

class ScaleBinding;

// The field key of a box type's column ("description", "specification", ...).
QString bomGridFieldKey(BomBoxType type);
// A value as a one-line cell shows it: whitespace runs to one space, trimmed.
QString bomSingleLineCellText(const QString& value);
// The Matched Product cell: the product only when exactly one matched.
QString bomMatchedProductCellText(const BomExtractedRow& row);
// Placeholder rows for an available height: floor((h - 61 - 40) / 40), in 8..20.
int bomPlaceholderRowCount(double availableHeight);

class BomGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { RowIdRole = Qt::UserRole + 1, FieldRole };
    using EditCell = std::function<void(const QString& field, const QString& rowId, const QString& value)>;
    using DeleteRow = std::function<void(const QString& rowId)>;

    explicit BomGridModel(QObject* parent = nullptr);

    void setCallbacks(EditCell onEdit, DeleteRow onDelete);
    // A new column list resets the model; new rows become the smallest change.
    void setData(const QList<BomBoxType>& boxTypes, const QList<BomExtractedRow>& rows);
    // No cell can be edited and Delete does nothing while on.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    const QList<BomBoxType>& boxTypes() const { return m_types; }
    const QList<BomExtractedRow>& rows() const { return m_rows; }
    // Columns: one per box type, then Matched Product, Delete and the filler.
    int matchedColumn() const { return m_types.isEmpty() ? -1 : int(m_types.size()); }
    int deleteColumn() const { return m_types.isEmpty() ? -1 : int(m_types.size()) + 1; }
    int fillerColumn() const { return m_types.isEmpty() ? -1 : int(m_types.size()) + 2; }
    void requestDelete(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QString cellValue(const BomExtractedRow& row, int column) const;

    QList<BomBoxType> m_types;
    QList<BomExtractedRow> m_rows;
    bool m_readOnly = false;
    EditCell m_onEdit;
    DeleteRow m_onDelete;
};

class BomGridView : public QTableView {
    Q_OBJECT
public:
    explicit BomGridView(BomGridModel* model, QWidget* parent = nullptr);
    BomGridModel* gridModel() const { return m_model; }
    // Applies the column widths and row heights at the current scale.
    void applyMetrics();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    void cancelEditing();
    // Where the Delete button of `row` is drawn (viewport coordinates).
    QRect deleteButtonRect(int row) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    BomGridModel* m_model;
    ScaleBinding* m_scale;
    friend class BomGridDelegate;
};

// A painted pill button of the grid pane.
class BomGridButton : public QWidget {
    Q_OBJECT
public:
    BomGridButton(QString label, double disabledOpacity, QWidget* parent = nullptr);
    void setState(bool enabled, bool busy, std::function<void()> action);
    bool isOn() const { return m_enabled; }
    bool isBusy() const { return m_busy; }
    double drawOpacity() const { return m_enabled ? 1.0 : m_disabledOpacity; }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    double m_disabledOpacity;
    bool m_enabled = false;
    bool m_busy = false;
    std::function<void()> m_action;
    QTimer m_spin;
    ScaleBinding* m_scale;
};

class BomDataGridShell : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void()> onExport;
        std::function<void()> onGetPricing;
        QList<BomBoxType> boxTypes;
        QList<BomExtractedRow> rows;
        bool isSubmitting = false;
        bool isExtractPending = false;
    };
    BomDataGridShell(Inputs inputs, BomGridModel::EditCell onEdit, BomGridModel::DeleteRow onDelete,
                     QWidget* parent = nullptr);
    void setInputs(Inputs inputs);

    bool hasData() const { return !m_in.rows.isEmpty(); }
    bool canGetPricing() const { return hasData() && !m_in.isSubmitting && !m_in.isExtractPending; }
    BomGridView* grid() const { return m_grid; }
    BomGridModel* model() const { return m_model; }
    QWidget* placeholder() const { return m_placeholderArea; }
    BomGridButton* exportButton() const { return m_export; }
    BomGridButton* getPricingButton() const { return m_getPricing; }
    // The instruction over the grid and where it is drawn, left of EXPORT.
    static QString instructionText();
    QFont instructionFont() const;
    QRect instructionRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();
    void relayout();

    Inputs m_in;
    BomGridModel* m_model;
    BomGridView* m_grid;
    QScrollArea* m_placeholderArea;
    QWidget* m_placeholder;
    BomGridButton* m_export;
    BomGridButton* m_getPricing;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
