#pragma once

// A per-user secret store in memory that answers or stays silent on demand.

#include "features/auth_onboarding/user_secret_store.h"

namespace ferrolyn::test {

class MemorySecretStore final : public UserSecretStore {
public:
    MemorySecretStore(QString id, char fill) : m_id(std::move(id)), m_key(kKeySize, fill) {}
    QString id() const override { return m_id; }
    std::optional<QByteArray> key(bool create) override
    {
        ++asked;
        if (!answers)
            return std::nullopt;
        if (!created && !create)
            return std::nullopt;
        created = true;
        return m_key;
    }
    bool answers = true;
    bool created = false;
    int asked = 0;

private:
    QString m_id;
    QByteArray m_key;
};

} // namespace ferrolyn::test
