#pragma once

// How long the end-to-end suites wait for one step against the local backend.

namespace ferrolyn::test {

// One step of a flow (a screen, a reply, a realtime event) under the
// sanitizers on a busy machine.
constexpr int kSlowStepMs = 30000;

} // namespace ferrolyn::test
