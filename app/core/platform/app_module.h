#pragma once

// Loads a module shipped beside the app library ("lib<name>.so" in the same
// folder) the first time one of its entries is asked for, so that the
// libraries it links are not loaded at start-up. A module is loaded once and
// stays loaded for the life of the process.

#include <QString>
#include <QtGlobal>

namespace ferrolyn {

// The entry `symbol` of module `name`; null, with the reason in `error`, when
// the module or the entry is missing.
QFunctionPointer resolveAppModuleEntry(const char* name, const char* symbol, QString* error);

} // namespace ferrolyn
