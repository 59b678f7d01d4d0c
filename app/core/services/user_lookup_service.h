#pragma once

// Sign-up's check that an e-mail address is still free.

#include "core/network/api_client.h"

#include <QCoroTask>
#include <QString>

namespace ferrolyn {

class UserLookupService {
public:
    explicit UserLookupService(ApiClient client) : m_client(std::move(client)) {}

    // False when the reply is a map carrying a non-null "error_message";
    // request failures reach the caller.
    QCoro::Task<bool> checkEmailAvailability(QString email);

private:
    ApiClient m_client;
};

} // namespace ferrolyn
