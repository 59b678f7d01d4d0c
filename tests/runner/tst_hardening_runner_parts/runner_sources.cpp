// The runner's single-instance safety rules.
#include "../../../runner/instance_security.cpp"
