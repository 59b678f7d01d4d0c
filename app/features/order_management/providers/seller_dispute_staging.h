#pragma once

// The seller's staged dispute answers of the selected order: order-level ones
// ("deliver_by", "deliver_to") and one per disputed line, sent together.

#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ferrolyn {

// Insertion-ordered maps: staging a staged key replaces it in place; undoing
// and staging again moves it to the end.
struct SellerDisputeStagingState {
    std::vector<std::pair<QString, Json>> orderLevel;
    std::vector<std::pair<int, Json>> lineLevel;

    bool isEmpty() const { return orderLevel.empty() && lineLevel.empty(); }
    int count() const { return static_cast<int>(orderLevel.size() + lineLevel.size()); }
    const Json* orderAnswer(const QString& key) const;
    const Json* lineAnswer(int poLine) const;
    SellerDisputeStagingState copyWith(std::optional<std::vector<std::pair<QString, Json>>> orderLevel,
                                       std::optional<std::vector<std::pair<int, Json>>> lineLevel) const;
    bool operator==(const SellerDisputeStagingState&) const = default;
};

class SellerDisputeStagingNotifier : public Notifier<SellerDisputeStagingState> {
public:
    void stageOrderLevel(const QString& key, Json answer);
    void undoOrderLevel(const QString& key);
    void stageLine(int poLine, Json answer);
    void undoLine(int poLine);
    SellerDisputeStagingState reset();
    // After a successful submit of `sent`: removes the answers that were sent
    // unchanged; answers staged or replaced meanwhile stay.
    void removeSent(const SellerDisputeStagingState& sent);
};

// One holder for the whole app, never disposed.
extern const Provider<SellerDisputeStagingNotifier> sellerDisputeStagingProvider;

// Sends the staged answers as one seller reply for `poNumber` (guarded per
// order); on success removes what was sent. Failures pass to the caller with
// the staging unchanged.
QCoro::Task<bool> submitStagedSellerReply(ProviderContainer& container, QString poNumber);

} // namespace ferrolyn
