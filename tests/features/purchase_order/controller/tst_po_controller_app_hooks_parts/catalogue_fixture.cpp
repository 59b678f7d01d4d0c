/*
 * Copies the JSON rows into a shared constant list, builds the product mapping from it and sets
 * that in the container.
 */
#include "catalogue_fixture.h"

#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/catalogue_pipeline.h"

namespace ferrolyn::test {

void setCatalogue(ProviderContainer& container, const std::vector<Json>& rows)
{
    auto shared = std::make_shared<const ProductRows>(rows);
    container.read(productMappingProvider).setProductMapping(productMappingFromList(shared));
}

} // namespace ferrolyn::test
