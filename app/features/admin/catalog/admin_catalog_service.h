#pragma once

// The admin operations behind the checkout configuration and the broadcast
// notifications: reading and saving the configuration, and the custom and
// templated broadcast sends.

#include "features/admin/frame/admin_service.h"

#include <QDate>

#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

struct BundleBreakingTolerance {
    double minPiecesPerBundle = 0;
    double maxPiecesPerBundle = 0;
    double piecesTolerance = 0;
    bool operator==(const BundleBreakingTolerance&) const = default;
    // Each value rounded to the nearest whole number, halves away from zero.
    Json toJson() const;
};

struct BreakingBundleMultiplierBracket {
    int bracket = 0;
    double minWeight = 0;
    std::optional<double> maxWeight; // none: the last bracket, open upwards
    double multiplier = 0;
    bool operator==(const BreakingBundleMultiplierBracket&) const = default;
    // The weights rounded like the tolerance rows (an open maximum as null); the
    // multiplier as it is (1.25 stays 1.25).
    Json toJson() const;
    // One row of a stored matrix; throws for a value of the wrong kind.
    static BreakingBundleMultiplierBracket fromJson(const Json& object);
};

// The admin side of the checkout configuration, as the console edits it.
struct AdminConsoleCheckoutConfig {
    std::vector<BundleBreakingTolerance> bundleBreakingTolerance;
    double brokenBundleFee = 0;
    double maxOrderValueToRemoveBbFee = 10000;
    double minimumOrderValueCheckout = 1000;
    QString pricingBracketOrderUnit = QStringLiteral("dollar");
    QString checkoutCutoffTime = QStringLiteral("14:00");
    // The stored breaking-bundle multiplier matrix, in stored order.
    std::vector<BreakingBundleMultiplierBracket> breakingBundleMultiplierMatrix;
    // The stored configuration's revision, sent back with a save so a change by
    // another admin in between is refused rather than overwritten.
    std::optional<qint64> version;
    bool operator==(const AdminConsoleCheckoutConfig&) const = default;
    static AdminConsoleCheckoutConfig fromJson(const Json& object);
};

// The members of a save; only those given are sent.
struct AdminCheckoutConfigChange {
    std::optional<double> minimumOrderValueCheckout;
    std::optional<QString> pricingBracketOrderUnit;
    std::optional<double> brokenBundleFee;
    std::optional<QString> checkoutCutoffTime;
    std::optional<std::vector<BundleBreakingTolerance>> bundleBreakingTolerance;
    std::optional<std::vector<BreakingBundleMultiplierBracket>> breakingBundleMultiplierMatrix;
    // The revision the edit started from (AdminConsoleCheckoutConfig::version); not a change by itself.
    std::optional<qint64> baseVersion;
};

struct CheckoutConfigSaveSuccess {
    QString message;
};
struct CheckoutConfigSaveError {
    QString message;
};
using CheckoutConfigSaveOutcome = std::variant<CheckoutConfigSaveSuccess, CheckoutConfigSaveError>;

enum class BroadcastSendTo { All, Buyers, Sellers, Users };
enum class BroadcastSeverity { Low, Medium, High };
enum class BroadcastAction { Refresh, Close };
QString broadcastSendToWire(BroadcastSendTo to);
QString broadcastSeverityWire(BroadcastSeverity severity);
QString broadcastActionWire(BroadcastAction action);

struct BroadcastSendSuccess {
    QString message;
    qint64 recipients = 0;
};
struct BroadcastSendFailure {
    QString message;
};
using BroadcastSendResult = std::variant<BroadcastSendSuccess, BroadcastSendFailure>;

struct BroadcastMessage {
    BroadcastAction action = BroadcastAction::Refresh;
    std::optional<QDate> expiryDate;
    QString message;
    BroadcastSendTo sendTo = BroadcastSendTo::All;
    BroadcastSeverity severity = BroadcastSeverity::Low;
    std::vector<qint64> userIds; // sent only to chosen users
    QString requestId;           // when set, the server carries the request out once
};

class AdminCatalogService {
public:
    explicit AdminCatalogService(const AdminService& service) : m_service(service) {}

    QCoro::Task<AdminConsoleCheckoutConfig> getCheckoutConfig() const;
    QCoro::Task<CheckoutConfigSaveOutcome> saveCheckoutConfig(AdminCheckoutConfigChange change) const;
    QCoro::Task<BroadcastSendResult> sendBroadcast(BroadcastMessage message) const;
    QCoro::Task<BroadcastSendResult> sendTemplatedBroadcast(QString notificationEvent, QString poNumber) const;
    QCoro::Task<BroadcastSendResult> sendTemplatedBroadcast(QString notificationEvent, QString poNumber, QString requestId) const;

    // The body of a save, or none when no member was given.
    static std::optional<Json> checkoutConfigBody(const AdminCheckoutConfigChange& change);
    static Json broadcastBody(const BroadcastMessage& message);

private:
    QCoro::Task<BroadcastSendResult> postBroadcast(Json body) const;

    const AdminService& m_service;
};

// The nearest whole number, halves away from zero.
qint64 roundHalfAway(double value);

} // namespace ferrolyn
