#pragma once

// Failures of the tenant key bundle: a carrier or bundle that cannot be read.

#include <QString>

#include <stdexcept>

namespace ferrolyn {

// The carrier picture, its payload or the bundle in it is malformed.
class KeyBundleFormatError : public std::runtime_error {
public:
    explicit KeyBundleFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A precondition of the key-bundle services does not hold (no client id, no storage).
class KeyBundleStateError : public std::logic_error {
public:
    explicit KeyBundleStateError(const QString& message) : std::logic_error(message.toStdString()) {}
};

} // namespace ferrolyn
