// The runner is an executable the tests cannot link; its portable rules are
// compiled into this test from their own sources.
#include "../../../platform/win32/src/instance_identity.cpp"
#include "../../../runner/command_line.cpp"
#include "../../../runner/instance_names.cpp"
