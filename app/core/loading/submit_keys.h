#pragma once

// Submit-guard keys that are built from an id.

#include <QString>

namespace ferrolyn::SubmitKeys {

// "po.share." + the draft id as the card gave it (a local id stays local).
inline QString shareDraft(const QString& draftId)
{
    return QStringLiteral("po.share.") + draftId;
}

} // namespace ferrolyn::SubmitKeys
