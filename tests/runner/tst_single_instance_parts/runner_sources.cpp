// The socket naming rule of the runner, to find the instance a test started.
#include "../../../platform/win32/src/instance_identity.cpp"
#include "../../../runner/instance_names.cpp"
