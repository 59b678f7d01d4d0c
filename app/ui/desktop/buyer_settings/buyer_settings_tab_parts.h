#pragma once

// The pieces the buyer settings tabs share: the field style, the address
// value taken from the address input, the list tables and their empty state,
// and the address card fitted to its form row.

#include "features/buyer_settings/buyer_settings_models.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/settings_form/settings_form_row.h"
#include "ui/desktop/settings_form/settings_form_support.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QWidget;

namespace ferrolyn {

struct StateRef;

namespace buyer_settings_tabs_detail {

extern const QString kFieldStyle;

using settings_form::errorOf;
using settings_form::scrollBody;
using settings_form::stateCodesOf;
using settings_form::toInputValue;

CompanyAddressValue fromInputValue(const AddressInputValue& v, const CompanyAddressValue& loaded, const QList<StateRef>& states);

// A read-only table of a settings list: striped rows, no selection; keys
// `area` + ".table" and `area` + ".tableHeader".
QTableView* makeSettingsTable(QAbstractItemModel* model, const QString& area, int rowHeight, QWidget* parent);
QLabel* makeSettingsEmptyState(const QString& text, const QString& key, QWidget* parent);

// Keeps an address input (a card of fixed width) inside its form row's field
// column, which in a dialog is narrower than the card's usual width.
class FitAddressToFormRow : public QObject {
public:
    FitAddressToFormRow(AddressInput* input, QWidget* row, double widest) : QObject(input), m_input(input), m_widest(widest)
    {
        row->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit(int rowWidth);

    QPointer<AddressInput> m_input;
    double m_widest;
};

} // namespace buyer_settings_tabs_detail

} // namespace ferrolyn
