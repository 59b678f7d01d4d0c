#pragma once

// Editors of a mode whose typed value reaches the lines only when the field
// loses focus (the lines table's quantity) register here; every flush of the
// mode's open draft asks them to commit first, so a select, save, reset or
// restart never saves the draft without what is being typed.

#include "core/providers/provider.h"
#include "features/purchase_order/models/po_enums.h"

#include <functional>
#include <memory>
#include <vector>

namespace ferrolyn {

class PoFieldEditCommitters {
public:
    // Returns true when it committed something.
    using Committer = std::function<bool()>;

    // Registered while the handle lives.
    [[nodiscard]] ListenerHandle add(Committer committer);
    // Runs every committer; true when any of them committed.
    bool commitAll();
    int count() const { return int(m_entries->size()); }

private:
    std::shared_ptr<std::vector<std::shared_ptr<Committer>>> m_entries =
        std::make_shared<std::vector<std::shared_ptr<Committer>>>();
};

extern const ProviderFamily<PoFieldEditCommitters, PoMode> poFieldEditCommittersProviderFor;

} // namespace ferrolyn
