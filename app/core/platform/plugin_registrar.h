#pragma once

// Through this registrar the runner hands the app its native plug-ins before
// the app starts. The app implements it (NativePlugins); the runner only calls
// it. Header-only: shared by both sides of the load boundary.

namespace ferrolyn::platform {

class DeepLinkStream;

class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;

    // The deep-link plug-in. The stream stays valid until the app is stopped.
    virtual void registerDeepLinks(DeepLinkStream* stream) = 0;
};

} // namespace ferrolyn::platform
