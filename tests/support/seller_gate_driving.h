#pragma once

// Filling the seller's onboarding gate (company address and phone) as a
// seller does, for end-to-end tests.

#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/seller_orders/onboarding_gate_dialog.h"

#include <QLineEdit>
#include <QTest>

namespace ferrolyn::test {

struct SellerGateAnswers {
    QString line1;
    QString city;
    QString state; // a two-letter code on the state menu
    QString zip;
    QString phone; // digits as typed
};

// Types the answers into `gate`, whose window must be active (the address
// editor works with focus); true when the state was chosen. Does not save.
inline bool fillSellerGate(SellerOnboardingGateDialog* gate, const SellerGateAnswers& answers, int timeoutMs)
{
    AddressInput* address = gate->address();
    QTest::mouseClick(address, Qt::LeftButton, {}, address->previewCellRect(AddressInputField::Line1).center());
    if (!QTest::qWaitFor([&] { return address->isExpanded(); }, timeoutMs))
        return false;
    for (const auto& [field, text] : {std::pair{AddressInputField::Line1, answers.line1},
                                      std::pair{AddressInputField::City, answers.city}}) {
        address->field(field)->setFocus();
        address->field(field)->selectAll();
        QTest::keyClicks(address->field(field), text);
    }
    // Focus on the State field opens its menu.
    address->stateField()->setFocus(Qt::TabFocusReason);
    StateSelectionMenu* states = nullptr;
    if (!QTest::qWaitFor([&] {
            return address->stateMenuOpen()
                   && (states = qobject_cast<StateSelectionMenu*>(address->stateMenuContent())) != nullptr;
        }, timeoutMs))
        return false;
    QTest::mouseClick(states, Qt::LeftButton, {}, states->cellRect(answers.state).center());
    if (!QTest::qWaitFor([&] { return gate->addressValue().state == std::optional<QString>(answers.state); }, timeoutMs))
        return false;
    address->field(AddressInputField::Zip)->setFocus();
    address->field(AddressInputField::Zip)->selectAll();
    QTest::keyClicks(address->field(AddressInputField::Zip), answers.zip);
    gate->phone()->setFocus();
    gate->phone()->selectAll();
    QTest::keyClicks(gate->phone(), answers.phone);
    return true;
}

} // namespace ferrolyn::test
