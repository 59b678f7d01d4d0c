#include "features/purchase_order/header/zdx_no_match_state.h"

namespace ferrolyn {

ZdxNoMatchState ZdxNoMatchState::copyWith(const Changes& c) const
{
    ZdxNoMatchState n = *this;
    if (c.linesWithNoMatch)
        n.linesWithNoMatch = *c.linesWithNoMatch;
    if (c.popupOpen)
        n.popupOpen = *c.popupOpen;
    if (c.clearPopupLineNumber)
        n.popupLineNumber.reset();
    else if (c.popupLineNumber)
        n.popupLineNumber = c.popupLineNumber;
    if (c.clearRefocusLineNumber)
        n.refocusLineNumber.reset();
    else if (c.refocusLineNumber)
        n.refocusLineNumber = c.refocusLineNumber;
    return n;
}

void ZdxNoMatchNotifier::lineDetected(int lineNumber)
{
    if (state().linesWithNoMatch.contains(lineNumber))
        return;
    QSet<int> lines = state().linesWithNoMatch;
    lines.insert(lineNumber);
    setState(state().copyWith({.linesWithNoMatch = lines}));
}

void ZdxNoMatchNotifier::lineCleared(int lineNumber)
{
    if (!state().linesWithNoMatch.contains(lineNumber))
        return;
    QSet<int> lines = state().linesWithNoMatch;
    lines.remove(lineNumber);
    setState(state().copyWith({.linesWithNoMatch = lines}));
}

bool ZdxNoMatchNotifier::autoTrigger(int lineNumber, const std::optional<QString>& draftId)
{
    if (!draftId || draftId == m_autoTriggeredDraftId)
        return false;
    m_autoTriggeredDraftId = draftId;
    setState(state().copyWith({.popupOpen = true, .popupLineNumber = lineNumber}));
    return true;
}

void ZdxNoMatchNotifier::recall(int lineNumber)
{
    setState(state().copyWith({.popupOpen = true, .popupLineNumber = lineNumber}));
}

void ZdxNoMatchNotifier::close()
{
    const std::optional<int> former = state().popupLineNumber;
    setState(state().copyWith({.popupOpen = false,
                               .refocusLineNumber = former,
                               .clearPopupLineNumber = true,
                               .clearRefocusLineNumber = !former.has_value()}));
}

void ZdxNoMatchNotifier::consumeRefocus()
{
    if (!state().refocusLineNumber)
        return;
    setState(state().copyWith({.clearRefocusLineNumber = true}));
}

void ZdxNoMatchNotifier::resetForNewDraft()
{
    m_autoTriggeredDraftId.reset();
    setState(ZdxNoMatchState{});
}

const Provider<ZdxNoMatchNotifier> quoteZdxNoMatchProvider(
    "quoteZdxNoMatch", [](Ref&) { return std::make_shared<ZdxNoMatchNotifier>(); });
const Provider<ZdxNoMatchNotifier> purchaseZdxNoMatchProvider(
    "purchaseZdxNoMatch", [](Ref&) { return std::make_shared<ZdxNoMatchNotifier>(); });

ProviderKey<ZdxNoMatchNotifier> zdxNoMatchProviderFor(PoMode mode)
{
    return mode == PoMode::Quote ? quoteZdxNoMatchProvider.key() : purchaseZdxNoMatchProvider.key();
}

bool isZdxNoMatchEnabledFor(const QString& clientId)
{
    return clientId == QLatin1String("zdx") || clientId == QLatin1String("kestrom");
}

} // namespace ferrolyn
