#pragma once

// Keeps a checked program file from being swapped before it runs.

#include <QString>

#include <memory>

namespace ferrolyn {

// While the result lives nobody can write, rename or delete the file (on
// Windows; elsewhere there is nothing to hold and the result is a token).
// Null when the file cannot be held: it must not be run then.
std::shared_ptr<void> holdFileUnchanged(const QString& path);

} // namespace ferrolyn
