#pragma once

// Command-line helpers of the Linux runner.

#include <QString>
#include <QStringList>

namespace ferrolyn::runner {

// The arguments after the program name, each decoded as UTF-8; an argument
// that is not valid UTF-8 becomes empty text (as on Windows, where one that is
// not valid UTF-16 does).
QStringList argumentsAfterProgram(int argc, const char* const* argv);

// The link a start hands to a running instance: its first argument, or empty.
QString forwardedLink(const QStringList& arguments);

} // namespace ferrolyn::runner
