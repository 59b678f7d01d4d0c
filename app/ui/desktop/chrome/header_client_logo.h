#pragma once

// Keeps a header's logo on the tenant's cached logo file while the header lives.

namespace ferrolyn {

class AppHeader;
class ProviderContainer;

void followClientLogo(AppHeader& header, ProviderContainer& container);

} // namespace ferrolyn
