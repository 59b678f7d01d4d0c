/*
 * Keeps the state of the no-match popup for each order mode and lets the lines table and popup
 * change it. The actions object looks up the notifier of its mode through the provider container,
 * and the notifier publishes each change as a modified copy of its state. Detecting, clearing and
 * opening pass a tenant check first; closing and consuming the refocus do not. Closing hands the
 * popup's line over as the refocus target, which stays set until it is consumed, replaced or
 * reset.
 */
#include "features/purchase_order/header/zdx_no_match_state.h"

#include "core/config/runtime_client.h"
#include "features/purchase_order/checkout/checkout_service.h"
#include "features/purchase_order/header/po_header_form_state.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcZdxNoMatch, "ferrolyn.purchase_order.no_match")

namespace ferrolyn {

// An absent optional keeps the old value, so it cannot also mean "clear"; the two line numbers
// have separate flags for that.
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
    // A line that is already listed publishes no new state, so repeated detection of the same line
    // is harmless to listeners.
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
    // Without an id there is nothing to remember the opening by, so the popup stays closed.
    if (!draftId || draftId == m_autoTriggeredDraftId)
        return false;
    // The id is kept outside the published state, so closing the popup does not make it open by
    // itself again for this draft.
    m_autoTriggeredDraftId = draftId;
    setState(state().copyWith({.popupOpen = true, .popupLineNumber = lineNumber}));
    return true;
}

void ZdxNoMatchNotifier::recall(int lineNumber)
{
    // Leaves the remembered draft id alone: opening by hand does not use up the automatic opening.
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
    // The remembered id is not part of the state, so replacing the state alone would still block
    // the automatic opening for that draft.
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
    // The comparison is exact and case-sensitive.
    return clientId == QLatin1String("zdx") || clientId == QLatin1String("kestrom");
}

ZdxNoMatchActions::ZdxNoMatchActions(ProviderContainer& container, PoMode mode,
                                     std::function<std::optional<QString>()> selectedDraftId)
    : m_container(&container), m_mode(mode), m_selectedDraftId(std::move(selectedDraftId))
{
}

bool ZdxNoMatchActions::isZdxNoMatchEnabled() const
{
    // The guarded pointer turns null once the container is destroyed. The answer is then false,
    // which is why callers that pass this check may use holder() without testing it.
    return m_container && isZdxNoMatchEnabledFor(m_container->read(clientConfigProvider).state().id);
}

ZdxNoMatchNotifier* ZdxNoMatchActions::holder() const
{
    return m_container ? &m_container->read(zdxNoMatchProviderFor(m_mode)) : nullptr;
}

void ZdxNoMatchActions::onZdxNoMatchLineDetected(int lineNumber)
{
    if (isZdxNoMatchEnabled())
        holder()->lineDetected(lineNumber);
}

void ZdxNoMatchActions::onZdxNoMatchLineCleared(int lineNumber)
{
    if (isZdxNoMatchEnabled())
        holder()->lineCleared(lineNumber);
}

void ZdxNoMatchActions::onRecallZdxNoMatchPopup(int lineNumber)
{
    if (isZdxNoMatchEnabled())
        holder()->recall(lineNumber);
}

bool ZdxNoMatchActions::onZdxNoMatchPopupAutoTrigger(int lineNumber)
{
    if (!isZdxNoMatchEnabled())
        return false;
    // An empty callback must not be called, so it counts as having no selected draft.
    std::optional<QString> draftId = m_selectedDraftId ? m_selectedDraftId() : std::nullopt;
    if (!draftId)
        draftId = m_container->read(headerFormProviderFor(m_mode)).state().id;
    return holder()->autoTrigger(lineNumber, draftId);
}

void ZdxNoMatchActions::dismissZdxNoMatchPopup()
{
    // Tests the holder instead of the tenant, so a popup opened before a change of client can
    // still be closed.
    if (ZdxNoMatchNotifier* h = holder())
        h->close();
}

void ZdxNoMatchActions::consumeZdxRefocus()
{
    if (ZdxNoMatchNotifier* h = holder())
        h->consumeRefocus();
}

QCoro::Task<bool> ZdxNoMatchActions::submitProductSuggestion(QString text)
{
    if (!m_container)
        co_return false;
    try {
        co_return co_await m_container->read(poCheckoutServiceProvider).submitProductSuggestion(text);
    } catch (const std::exception& error) {
        // A failure derived from std::exception ends here as a log entry and a false result, so
        // the caller needs no handler for it.
        qCWarning(lcZdxNoMatch).noquote()
            << QStringLiteral("[ZDX_NO_MATCH] submitProductSuggestion failed (non-fatal): ") + QString::fromUtf8(error.what());
    }
    co_return false;
}

} // namespace ferrolyn
