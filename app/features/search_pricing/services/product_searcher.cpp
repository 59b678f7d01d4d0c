// The narrower is a template; this unit keeps the header compiling on its own.
#include "features/search_pricing/services/product_searcher.h"
