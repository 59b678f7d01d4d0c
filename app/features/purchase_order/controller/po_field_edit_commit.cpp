/*
 * Keeps the commit callbacks of a mode's open field edits; add returns a handle that takes its own
 * entry out again, and commitAll runs those registered.
 */
#include "features/purchase_order/controller/po_field_edit_commit.h"

namespace ferrolyn {

ListenerHandle PoFieldEditCommitters::add(Committer committer)
{
    auto entry = std::make_shared<Committer>(std::move(committer));
    m_entries->push_back(entry);
    // A weak reference lets the handle outlive the list.
    std::weak_ptr<std::vector<std::shared_ptr<Committer>>> weak = m_entries;
    return ListenerHandle([weak, entry] {
        if (auto list = weak.lock())
            std::erase(*list, entry);
    });
}

bool PoFieldEditCommitters::commitAll()
{
    // Iterates over a copy, since a committer may add or remove entries while it runs.
    const auto snapshot = *m_entries;
    bool any = false;
    for (const auto& entry : snapshot) {
        // Every committer runs, even after one has returned true.
        if ((*entry)())
            any = true;
    }
    return any;
}

const ProviderFamily<PoFieldEditCommitters, PoMode> poFieldEditCommittersProviderFor(
    "poFieldEditCommitters", [](Ref&, const PoMode&) { return std::make_shared<PoFieldEditCommitters>(); });

} // namespace ferrolyn
