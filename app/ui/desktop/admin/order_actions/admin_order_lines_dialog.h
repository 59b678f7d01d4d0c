#pragma once

// The lines dialog of order closing and cancelling: title, "PO " and the PO
// number, an instruction, a warning, a header with a select-all box and one
// row per line (line number, description heading with its detail lines, the
// tool's own cells, and for cash-in-advance closing the amount being paid).
// An order of exactly one line starts with that line chosen and shows no
// boxes. "Yes" is enabled only with a line chosen (and, with amounts, every
// chosen amount valid); "No", Escape or a click outside choose nothing.

#include "ui/desktop/admin/frame/admin_dialog.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ferrolyn {

struct AdminOrderLinesDialogLine {
    QString id;
    qint64 poLine = 0;
    QString description;
    QStringList cells;  // the tool's own cells, in column order
    QString dueAmount;  // prefill of the amount field
};

struct AdminOrderLinesDialogSpec {
    QString title;
    QString poNumber;
    QString singleInstruction;
    QString manyInstruction;
    QString warning;
    double width = 620;
    QStringList cellHeaders;
    std::vector<double> cellWidths;
    bool amounts = false; // the "Amount Paying" column
};

struct AdminOrderLinesChoice {
    int index = 0;  // into the lines given
    QString amount; // the trimmed amount text (with amounts)
};

class AdminOrderLinesDialog : public AdminDialogCard {
    Q_OBJECT
public:
    AdminOrderLinesDialog(QWidget* context, AdminOrderLinesDialogSpec spec, std::vector<AdminOrderLinesDialogLine> lines);

    // The chosen lines in the order of the lines, with their amounts.
    std::vector<AdminOrderLinesChoice> choice() const;
    bool canSubmit() const;

    // For tests.
    QCheckBox* selectAllBox() const { return m_all; }
    QCheckBox* lineBox(int i) const { return m_rows[std::size_t(i)].box; }
    QLineEdit* amountField(int i) const { return m_rows[std::size_t(i)].amount; }
    QLabel* amountProblem(int i) const { return m_rows[std::size_t(i)].problem; }
    AdminDialogButton* yesButton() const { return m_yes; }
    QString instruction() const;

private:
    struct Row {
        QCheckBox* box = nullptr;
        QLineEdit* amount = nullptr;
        QLabel* problem = nullptr;
        bool chosen = false;
    };
    void setChosen(int i, bool on);
    void toggleAll(bool on);
    void onAmountEdited(int i, const QString& text);
    void refresh();

    AdminOrderLinesDialogSpec m_spec;
    std::vector<AdminOrderLinesDialogLine> m_lines;
    std::vector<Row> m_rows;
    QCheckBox* m_all = nullptr;
    QLabel* m_instruction = nullptr;
    AdminDialogButton* m_yes = nullptr;
    AdminDialogButton* m_no = nullptr;
    bool m_refreshing = false;
};

// Shows the dialog; completes with the chosen lines after "Yes", else none.
QCoro::Task<std::optional<std::vector<AdminOrderLinesChoice>>> showAdminOrderLinesDialog(
    QWidget* context, AdminOrderLinesDialogSpec spec, std::vector<AdminOrderLinesDialogLine> lines);

} // namespace ferrolyn
