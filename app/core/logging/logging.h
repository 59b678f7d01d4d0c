#pragma once

// Logging categories. Diagnostic lines start with their bracketed tag
// ("[boot] ..."); debug output is compiled out outside debug builds.
// Subsystems declare their own categories beside their code with
// Q_DECLARE_LOGGING_CATEGORY / Q_LOGGING_CATEGORY under "ferrolyn.<area>".

#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace ferrolyn {

// Masks an e-mail address for a log line: the first character, "***" and the
// rest from the first "@" ("jane.doe@example.com" -> "j***@example.com");
// "***" alone when there is no "@" or it comes first.
QString maskEmail(const QString& email);

// The text of a caught failure for a log line: its what() text, or
// "unknown failure" for anything that is not a std::exception.
QString describeException(std::exception_ptr error);

// Masks a secret for a log line, keeping only its length: "<redacted:32>".
QString redactSecret(const QString& secret);

} // namespace ferrolyn

Q_DECLARE_LOGGING_CATEGORY(lcApp)
