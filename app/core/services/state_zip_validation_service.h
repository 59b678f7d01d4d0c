#pragma once

// Checks a US ZIP code, optionally against a state.

#include "core/network/api_client.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ferrolyn {

class StateZipValidationService {
public:
    explicit StateZipValidationService(ApiClient client) : m_client(std::move(client)) {}

    // True: the ZIP code exists (and lies in the state when one is given).
    // False: it does not (HTTP 404 or 422), or it is not five digits, in
    // which case nothing is requested. None: any other failure, after the
    // generic error dialog.
    QCoro::Task<std::optional<bool>> checkZipCodeOrNull(QString zip, std::optional<QString> stateId = std::nullopt);
    // The same with none as false.
    QCoro::Task<bool> checkZipCode(QString zip, std::optional<QString> stateId = std::nullopt);

    // A ZIP code of exactly five ASCII digits once trimmed.
    static bool isWellFormedZip(const QString& zip);

private:
    ApiClient m_client;
};

// Shows the app dialog "Something went wrong. Please try again in sometime"
// (status error, one button "Ok") when the app has a context to show it in.
void showGenericErrorDialog();

// Over the shared ApiClient.
extern const Provider<StateZipValidationService> stateZipValidationServiceProvider;

} // namespace ferrolyn
