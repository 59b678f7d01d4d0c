#pragma once

// The company-name field: a text input with a dimmed ghost completion and a
// list of matching companies that opens below it, inside the field. The list
// is a view over the matches: only the rows in sight are painted, however
// many companies match.

#include "features/onboarding/company_autocomplete_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include <functional>

class QListView;

namespace ferrolyn {

class FocusHandle;
class FormInputField;
class TextController;

class CompanyMatchesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CompanyMatchesModel(const CompanyAutocompleteState& state, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_state(state)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void refresh();

private:
    const CompanyAutocompleteState& m_state;
};

class CompanyAutocompleteField : public QWidget {
    Q_OBJECT
public:
    CompanyAutocompleteField(TextController* controller, FocusHandle* focus, QWidget* parent = nullptr);
    ~CompanyAutocompleteField() override;

    void setOptions(const QStringList& names);
    void setHasError(bool hasError);
    void setOnSelected(std::function<void(int option)> onSelected) { m_onSelected = std::move(onSelected); }

    const CompanyAutocompleteState& state() const { return m_state; }
    FormInputField* input() const { return m_input; }
    QListView* listView() const { return m_list; }
    bool listShown() const;
    QString ghostText() const { return m_state.ghostSuffix(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void commit(int option);
    void onTextChanged();
    void sync();

    QPointer<TextController> m_controller;
    QPointer<FocusHandle> m_focus;
    CompanyAutocompleteState m_state;
    FormInputField* m_input;
    QWidget* m_ghost;
    QListView* m_list;
    CompanyMatchesModel* m_model;
    std::function<void(int)> m_onSelected;
    bool m_hasError = false;
    bool m_committing = false;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
