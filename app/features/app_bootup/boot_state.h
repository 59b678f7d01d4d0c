#pragma once

// The boot machine's published state, its failures and how a failure is
// classified (maintenance, unreachable, rejected).

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace ferrolyn {

// The client id every boot request and report names.
inline const QString kBootClientId = QStringLiteral("ferrolyn");

enum class BootPhase { uninitialized, resolvingDeviceInfo, checking, loadingClientEnv, envReady, error };

struct BootState {
    BootPhase phase = BootPhase::uninitialized;
    std::optional<QString> errorMessage;
    std::optional<QString> resumeLocation;
    bool completedViaSelection = false;

    bool operator==(const BootState&) const = default;

    struct Change {
        std::optional<BootPhase> phase;
        std::optional<QString> errorMessage;
        std::optional<QString> resumeLocation;
        std::optional<bool> completedViaSelection;
        bool clearError = false;
        bool clearResume = false;

        Change& setPhase(BootPhase v) { phase = v; return *this; }
        Change& setError(QString v) { errorMessage = std::move(v); return *this; }
        Change& setResume(QString v) { resumeLocation = std::move(v); return *this; }
        Change& setCompletedViaSelection(bool v) { completedViaSelection = v; return *this; }
        Change& withClearError(bool v = true) { clearError = v; return *this; }
        Change& withClearResume(bool v = true) { clearResume = v; return *this; }
    };
    // Values left out keep the old ones; the clear flags win over given values.
    BootState copyWith(const Change& change) const;
};

// False for an empty location, "/", "/boot" and "/login".
bool isResumableLocation(const std::optional<QString>& location);

enum class BootFailureKind { maintenance, unreachable, rejected };

class BootException : public std::exception {
public:
    explicit BootException(QString text) : m_text(std::move(text)), m_what(m_text.toStdString()) {}
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_text;
    std::string m_what;
};

class AppUnderMaintenanceException : public BootException {
public:
    explicit AppUnderMaintenanceException(const QString& clientId);
    QString clientId;
};

class EnvUnusableException : public BootException {
public:
    explicit EnvUnusableException(const QString& tenant);
    QString tenant;
};

class EnvFetchException : public BootException {
public:
    EnvFetchException(const QString& tenant, std::exception_ptr cause);
    QString tenant;
    std::exception_ptr cause;
};

// The text of a failure as boot shows it: an HTTP request failure by the
// error it carries, an API failure as "<kind>: <message>", else its what().
QString bootFailureText(std::exception_ptr error);

// Looks through an EnvFetchException to its cause and through a request
// failure to the error it carries.
BootFailureKind classifyBootFailure(std::exception_ptr error);

} // namespace ferrolyn
