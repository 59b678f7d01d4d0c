/*
 * Counts overlapping loads and derives a flag from the count, so two shows need two hides before
 * the flag drops.
 */
#include "core/loading/global_loader.h"

namespace ferrolyn {

void GlobalLoaderNotifier::show()
{
    if (!m_disposed)
        setState(state() + 1);
}

void GlobalLoaderNotifier::hide()
{
    // An unmatched hide at 0 is dropped, so the next show still gives 1.
    if (!m_disposed && state() > 0)
        setState(state() - 1);
}

const Provider<GlobalLoaderNotifier> globalLoaderProvider("globalLoader", [](Ref& ref) {
    auto loader = std::make_shared<GlobalLoaderNotifier>();
    ref.onDispose([raw = loader.get()] { raw->dispose(); });
    return loader;
});

const Provider<ValueNotifier<bool>> isGlobalLoadingProvider("isGlobalLoading", [](Ref& ref) {
    auto holder = std::make_shared<ValueNotifier<bool>>(ref.watch(globalLoaderProvider).state() > 0);
    ref.listen(globalLoaderProvider, [raw = holder.get()](const int&, const int& next) { raw->set(next > 0); });
    return holder;
});

} // namespace ferrolyn
