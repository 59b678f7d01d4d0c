#pragma once

// Reference-data uploads of the admin console: the search sheet in one
// request, the pricing workbook staged in chunks under an upload id and then
// applied, reverts, and the list of stored versions.

#include "features/admin/frame/admin_service.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

enum class ReferenceSheetType { Search, Pricing };
QString referenceSheetWire(ReferenceSheetType type);

struct AdminReferenceDataVersion {
    QString version;
    bool isActive = false;
    std::optional<QString> actionPerformedBy;
    std::optional<QDateTime> createdAt;
    bool operator==(const AdminReferenceDataVersion&) const = default;
    static AdminReferenceDataVersion fromJson(const Json& row);
};

// One staged part of a large sheet; `rowsJson` is inserted into the request unchanged.
struct PricingChunkBody {
    QString stream;
    int partNo = 0;
    int totalParts = 1;
    QByteArray rowsJson;
};

struct PricingUploadPlan {
    std::vector<PricingChunkBody> chunks;
    QByteArray tiersJson = "[]";
    QByteArray bracketsJson = "[]";
};

// Reads a workbook into its upload plan (off the UI thread); throws
// PricingWorkbookParseException with a message for the user.
using PricingWorkbookParser = std::function<QCoro::Task<PricingUploadPlan>(QByteArray workbook)>;

class PricingWorkbookParseException : public std::runtime_error {
public:
    explicit PricingWorkbookParseException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

struct ReferenceDataUploadSuccess {
    std::optional<QString> version;
};
struct ReferenceDataUploadError {
    QString message;
};
using ReferenceDataUploadOutcome = std::variant<ReferenceDataUploadSuccess, ReferenceDataUploadError>;

struct ReferenceDataRevertSuccess {
    std::optional<QString> liveVersion;
    QString revertedTo;
};
struct ReferenceDataRevertError {
    QString message;
};
using ReferenceDataRevertOutcome = std::variant<ReferenceDataRevertSuccess, ReferenceDataRevertError>;

inline const QString kPricingBusyText = QStringLiteral(
    "The server is busy (too many requests). The upload was cancelled \u2014 please wait a moment and try again.");
inline const QString kPricingFailedText = QStringLiteral("Pricing upload failed. Please try again.");
inline const QString kPricingApplyUnknownText = QStringLiteral(
    "The server did not answer in time and the upload may still be applied. Check the pricing versions before "
    "uploading again.");

struct PricingUploadOptions {
    std::function<void(int done, int total)> onProgress;
    // Back-off waits of rate-limited chunks; the system scheduler when null.
    Scheduler* scheduler = nullptr;
};

class AdminUploadService {
public:
    AdminUploadService(const AdminService& service, PricingWorkbookParser parser);

    QCoro::Task<ReferenceDataUploadOutcome> uploadReferenceData(QByteArray bytes, QString fileName,
                                                                ReferenceSheetType type, bool sendNotification) const;
    QCoro::Task<ReferenceDataUploadOutcome> uploadPricingChunked(QByteArray workbook, bool sendNotification,
                                                                 PricingUploadOptions options) const;
    // The chunked path from a plan already parsed.
    QCoro::Task<ReferenceDataUploadOutcome> uploadPricingPlan(QByteArray workbook, PricingUploadPlan plan,
                                                              bool sendNotification, PricingUploadOptions options) const;
    // A pricing revert uploads the older workbook again; `sendNotification` tells buyers of it.
    QCoro::Task<ReferenceDataRevertOutcome> revertReferenceData(ReferenceSheetType type, QString version,
                                                                bool sendNotification) const;
    QCoro::Task<std::vector<AdminReferenceDataVersion>> getReferenceDataVersions(ReferenceSheetType type) const;

    // The request bodies, joined around the rows texts.
    static QByteArray chunkBody(const QString& uploadId, const PricingChunkBody& chunk);
    static QByteArray applyBody(const QString& uploadId, const QByteArray& tiersJson, const QByteArray& bracketsJson,
                                bool sendNotification, bool abort);

private:
    const HttpClient& http() const { return m_service.client().transport; }

    const AdminService& m_service;
    PricingWorkbookParser m_parser;
};

// The upload service of the admin service, reading workbooks in a worker.
extern const Provider<AdminUploadService> adminUploadServiceProvider;

} // namespace ferrolyn
