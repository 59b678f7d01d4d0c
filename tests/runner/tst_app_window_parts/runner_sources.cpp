// The runner's window and deep-link plug-in, compiled into this test from
// their own sources (the runner is an executable the tests cannot link).
#include "../../../runner/app_window.cpp"
#include "../../../runner/deep_link_plugin.cpp"
