#pragma once

// Failures of the hosted backend's client. Every one carries a message text.

#include <QString>

#include <optional>
#include <stdexcept>

namespace ferrolyn {

class SupabaseException : public std::runtime_error {
public:
    explicit SupabaseException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The request never got an HTTP response (connection refused, DNS, time-out, TLS).
class SupabaseTransportException : public SupabaseException {
public:
    using SupabaseException::SupabaseException;
};

// The request was cancelled by its caller; passed on as it is.
class SupabaseCancelledException : public SupabaseException {
public:
    using SupabaseException::SupabaseException;
};

// An HTTP status the caller treats as a failure.
class SupabaseHttpException : public SupabaseException {
public:
    SupabaseHttpException(const QString& message, int status) : SupabaseException(message), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

// Failure of an authentication call: `status` is the HTTP status of the failed
// reply; a network failure (no reply at all) has none and is retryable.
class SupabaseAuthException : public SupabaseException {
public:
    SupabaseAuthException(const QString& message, std::optional<int> status, QString code, bool network)
        : SupabaseException(message), m_status(status), m_code(std::move(code)), m_network(network)
    {
    }
    std::optional<int> status() const { return m_status; }
    const QString& code() const { return m_code; }
    bool isRetryableNetworkFailure() const { return m_network; }

private:
    std::optional<int> m_status;
    QString m_code;
    bool m_network;
};

// Failure of a storage call with the storage service's own message.
class SupabaseStorageException : public SupabaseException {
public:
    SupabaseStorageException(const QString& message, int status) : SupabaseException(message), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

} // namespace ferrolyn
