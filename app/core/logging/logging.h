#pragma once

// Logging categories. Diagnostic lines start with their bracketed tag
// ("[boot] ..."); debug output is compiled out outside debug builds.
// Subsystems declare their own categories beside their code with
// Q_DECLARE_LOGGING_CATEGORY / Q_LOGGING_CATEGORY under "ferrolyn.<area>".

#include <QLoggingCategory>
#include <QString>

namespace ferrolyn {

// Masks an e-mail address for a log line: "jane.doe@example.com" -> "j***@example.com".
QString maskEmail(const QString& email);

// Masks a secret for a log line, keeping only its length: "<redacted:32>".
QString redactSecret(const QString& secret);

} // namespace ferrolyn

Q_DECLARE_LOGGING_CATEGORY(lcApp)
