#pragma once

// Every buyer settings action: check the form, check the state against the
// ZIP code, send the change, then wait for the realtime echo that brings the
// new settings. A true result means the request succeeded; field messages go
// to the form's errors holder and everything else to the API error holder.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_models.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

// The address checks every settings form shares (buyer and seller). A ZIP of
// five or more digits with a known state is checked against the state over
// the settings ports; anything shorter counts as matching (the form's own
// checks report it).
QCoro::Task<bool> settingsStateZipMatches(QPointer<ProviderContainer> container, CompanyAddressValue address);
// The form's own errors into `holder` (false), else the ZIP/state match
// (a mismatch marks "address.state" and "address.zip", false); true to go on.
QCoro::Task<bool> gateSettingsForm(QPointer<ProviderContainer> container, FormErrors checks, CompanyAddressValue address,
                                   const Provider<FormErrorsNotifier>& holder);
// While typing: marks or clears the ZIP/state mismatch in `holder`.
QCoro::Task<void> checkSettingsStateZipLive(QPointer<ProviderContainer> container, const Provider<FormErrorsNotifier>& holder,
                                            CompanyAddressValue address);

// What the actions need beyond the backend client; tests replace it.
struct BuyerSettingsPorts {
    // True when the ZIP code lies in the state (false on a mismatch or a failed check).
    std::function<QCoro::Task<bool>(QString zip, qint64 stateId)> zipMatchesState;
    std::function<QCoro::Task<QString>(ApiClient client)> vaultAccessToken;
    // The new vault document's id.
    std::function<QCoro::Task<QString>(QString token, Json document, QString vaultId)> createVaultDocument;
    // Crash report of a vault failure.
    std::function<void(std::exception_ptr error, QStringList tags)> report;
};

extern const Provider<BuyerSettingsPorts> buyerSettingsPortsProvider;

// The text shown for a failed action (business, 422, rate-limit, unauthorised,
// time-out and network failures give their message; anything else the generic text).
QString buyerSettingsErrorText(std::exception_ptr error);

// "/buyer/settings/<collection>/<id>" with the id as one encoded segment.
QString buyerSettingsItemPath(const QString& collection, const QString& id);

class BuyerSettingsActions {
public:
    explicit BuyerSettingsActions(ProviderContainer& container);

    // The company checks and the state/ZIP gate without sending anything;
    // false with the messages in the company errors.
    QCoro::Task<bool> checkCompany(CompanyFormModel model);
    QCoro::Task<bool> saveCompany(CompanyFormModel model);
    QCoro::Task<void> validateCompanyStateZip(CompanyAddressValue address);
    bool validateUser(const UserFormModel& model);
    QCoro::Task<bool> commitUser(UserFormModel model);
    QCoro::Task<bool> saveShipment(ShipmentFormModel model);
    QCoro::Task<void> validateShipmentStateZip(CompanyAddressValue address);
    QCoro::Task<bool> deleteShipment(QString id);
    QCoro::Task<bool> addResaleCertificate(ResaleCertRecord record);
    QCoro::Task<bool> deleteResaleCertificate(QString id);
    // The new certificate's id, or none.
    QCoro::Task<std::optional<QString>> addResaleCertificateForOrder(ResaleCertRecord record, QString applyScope);
    QCoro::Task<bool> applyForTerms(PaymentsFormModel model, bool cancelPendingFirst);
    QCoro::Task<bool> requestCreditIncrease(qint64 amount);
    QCoro::Task<bool> cancelCreditIncrease();
    QCoro::Task<bool> cancelBnplRequest();

private:
    bool isZdx() const;
    // False (and says why) while the settings document is not loaded.
    bool documentLoaded();
    // The form's checks, then the state/ZIP gate; false with the messages in `holder`.
    QCoro::Task<bool> simpleCall(QString method, QString path, Json body);
    void setApiError(std::exception_ptr error);

    QPointer<ProviderContainer> m_container;
};

extern const Provider<BuyerSettingsActions> buyerSettingsActionsProvider;

inline const QString kBuyerSettingsNotLoaded =
    QStringLiteral("Your settings have not loaded yet. Please try again in a moment.");
inline const QString kAddressStateZipMismatch = QStringLiteral("The zip code and state code do not match");

} // namespace ferrolyn
