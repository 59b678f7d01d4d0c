#pragma once

// Who may meet the single-instance lock and socket: the folder they live in
// belongs to this user alone, and a start hands its link only to a socket
// served by the same user.

#include <QString>

#include <optional>

#include <sys/types.h>

namespace ferrolyn::runner {

// The runtime folder when there is one; otherwise "MARDEX/instance" under
// `dataDir` (never a shared temporary folder), created 0700. An existing
// folder must be a real folder of this user and is made 0700. Empty when no
// such folder can be had: the runner then runs without the single-instance
// rule.
QString privateInstanceFolder(const QString& runtimeDir, const QString& dataDir);

// The user id of the process at the other end of a connected local socket
// (SO_PEERCRED); nullopt when it cannot be read.
std::optional<uid_t> peerUid(int socketDescriptor);

// True only for a known peer that is `self`.
bool isSameUser(std::optional<uid_t> peer, uid_t self);

} // namespace ferrolyn::runner
