// The runner's deep-link plug-in, compiled into this test from its own source.
#include "../../../runner/deep_link_plugin.cpp"
