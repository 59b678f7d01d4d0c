#pragma once

// Connects the order controllers of both modes to the features around them:
// the draft list, the logout's draft flush, the catalogue and spread
// repricing, the price search's add-to-draft and the bill-of-materials hand-off.

#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"

#include <memory>
#include <vector>

namespace ferrolyn {

class ProviderContainer;

// The extractor's hand-off over the mode's order controller.
std::shared_ptr<BomDraftHandoff> appBomDraftHandoff(ProviderContainer& container);

// Installs everything above for this build of the container; the returned
// handles keep the listeners alive.
std::vector<std::shared_ptr<void>> installOrderWiring(ProviderContainer& container);

} // namespace ferrolyn
