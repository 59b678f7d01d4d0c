#pragma once

// Checks and request bodies of the buyer settings forms, without widgets or
// network: field messages keyed as the forms show them, and the JSON each
// save call sends.

#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_models.h"

#include <QString>

#include <optional>

namespace ferrolyn {

enum class CompanyType { fabricator, machineShop, generalContractor, distributor, mill };
QString companyTypeLabel(CompanyType type);
std::optional<CompanyType> companyTypeFromLabel(const QString& label);
QList<CompanyType> allCompanyTypes();

// The whole text is one address (no blanks, one "@", a dot after it).
bool isSettingsEmail(const QString& text);
// "Required" for a blank text, "Enter valid email" unless every comma-separated entry is an address.
std::optional<QString> contactEmailsError(const QString& text);

FormErrors companyFormErrors(const CompanyFormModel& model, bool isZdx);
FormErrors userFormErrors(const UserFormModel& model, bool isZdx);
FormErrors shipmentFormErrors(const ShipmentFormModel& model, bool isZdx);
// Net-terms application checks: "dunsNumber", "companyEin", "desiredCreditLimit".
FormErrors netTermsFormErrors(const PaymentsFormModel& model);
// The credit-increase amount check under "requestCreditLine"; empty when it passes.
FormErrors creditIncreaseErrors(qint64 amount);

// The state id of a state code: this address's own id when the code is its
// code, else the first reference state with that code, else none.
std::optional<qint64> resolveStateId(const CompanyAddressValue& loaded, const QString& code, const QList<StateRef>& states);

QString digitsOnly(const QString& text);
// 3, 3-3 or 3-3-4 digit groups of at most ten digits.
QString formatPhoneDigits(const QString& text);
// Keeps the last two characters, every earlier one written as "x".
QString maskTaxId(const QString& text);

Json companySaveBody(const CompanyFormModel& model, const QString& remittanceMailbox);
Json userSaveBody(const UserFormModel& model, bool isZdx);
Json shipmentSaveBody(const ShipmentFormModel& model);
// One certificate object; throws std::invalid_argument when no code is a known state.
Json resaleCertBody(const ResaleCertRecord& record, const QList<StateRef>& states,
                    const std::optional<QString>& applyScope);
Json netTermsBody(const PaymentsFormModel& model, const QString& referenceDocumentId);

// The marketplace's accounts-receivable mailbox sent with every company save.
QString buyerSettingsRemittanceMailbox();

} // namespace ferrolyn
