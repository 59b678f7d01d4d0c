#pragma once

// The state behind the no-match product popup of the ZDX and Kestrom tenants:
// which lines find no product, whether the popup is open and for which line,
// which line gets the focus back, and the once-per-draft automatic opening.

#include "core/providers/provider.h"
#include "features/purchase_order/models/po_enums.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

struct ZdxNoMatchState {
    QSet<int> linesWithNoMatch;
    bool popupOpen = false;
    std::optional<int> popupLineNumber;
    std::optional<int> refocusLineNumber;

    struct Changes {
        std::optional<QSet<int>> linesWithNoMatch;
        std::optional<bool> popupOpen;
        std::optional<int> popupLineNumber;
        std::optional<int> refocusLineNumber;
        bool clearPopupLineNumber = false;
        bool clearRefocusLineNumber = false;
    };
    // A clear flag wins over a value given for the same field.
    ZdxNoMatchState copyWith(const Changes& changes) const;
    bool operator==(const ZdxNoMatchState&) const = default;
};

class ZdxNoMatchNotifier : public Notifier<ZdxNoMatchState> {
public:
    void lineDetected(int lineNumber);
    void lineCleared(int lineNumber);
    // Opens the popup unless it already opened by itself for `draftId` (or there is no draft id).
    bool autoTrigger(int lineNumber, const std::optional<QString>& draftId);
    void recall(int lineNumber);
    void close();
    void consumeRefocus();
    void resetForNewDraft();

private:
    std::optional<QString> m_autoTriggeredDraftId;
};

extern const Provider<ZdxNoMatchNotifier> quoteZdxNoMatchProvider;
extern const Provider<ZdxNoMatchNotifier> purchaseZdxNoMatchProvider;
ProviderKey<ZdxNoMatchNotifier> zdxNoMatchProviderFor(PoMode mode);

// The "zdx" and "kestrom" tenants.
bool isZdxNoMatchEnabledFor(const QString& clientId);

// The no-match operations of one mode as the lines table and the popup call
// them; on other tenants they change nothing.
class ZdxNoMatchActions {
public:
    ZdxNoMatchActions(ProviderContainer& container, PoMode mode, std::function<std::optional<QString>()> selectedDraftId);

    bool isZdxNoMatchEnabled() const;
    void onZdxNoMatchLineDetected(int lineNumber);
    void onZdxNoMatchLineCleared(int lineNumber);
    void onRecallZdxNoMatchPopup(int lineNumber);
    // The selected draft id, else the header's id, decides the once-per-draft rule.
    bool onZdxNoMatchPopupAutoTrigger(int lineNumber);
    void dismissZdxNoMatchPopup();
    void consumeZdxRefocus();
    // False (and logged) when the suggestion could not be sent.
    QCoro::Task<bool> submitProductSuggestion(QString text);

private:
    ZdxNoMatchNotifier* holder() const;

    QPointer<ProviderContainer> m_container;
    PoMode m_mode;
    std::function<std::optional<QString>()> m_selectedDraftId;
};

} // namespace ferrolyn
