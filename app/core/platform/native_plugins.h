#pragma once

// The app's side of the plug-in registrar: keeps what the runner registered.

#include "core/platform/plugin_registrar.h"

namespace ferrolyn::platform {

class NativePlugins final : public PluginRegistrar {
public:
    void registerDeepLinks(DeepLinkStream* stream) override { m_deepLinks = stream; }

    // Null when the runner has no deep-link plug-in (for example in tests).
    DeepLinkStream* deepLinks() const { return m_deepLinks; }

private:
    DeepLinkStream* m_deepLinks = nullptr;
};

} // namespace ferrolyn::platform
