#pragma once

// The crash-reporting client that RaygunService drives: it keeps the global
// tags, custom data, user and breadcrumbs, and stores and sends reports.

#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace ferrolyn {

struct CrashUser {
    QString identifier;
    QString firstName;
    QString fullName;
    QString email;
    bool operator==(const CrashUser&) const = default;
};

enum class BreadcrumbLevel { debug, info, warning, error };

struct Breadcrumb {
    QString message;
    QString category;
    BreadcrumbLevel level = BreadcrumbLevel::info;
    QDateTime time;
    bool operator==(const Breadcrumb&) const = default;
};

// The error of one report.
struct CrashError {
    QString className;
    QString message;
    QStringList stackTrace;
    bool operator==(const CrashError&) const = default;
};

class CrashReportClient {
public:
    virtual ~CrashReportClient() = default;

    // The folder for reports not sent yet; throws std::runtime_error when unusable.
    virtual void setReportFolder(const QString& path) = 0;
    // Starts the client; it then sends the reports it has stored.
    virtual void init(const QString& apiKey, const QString& version) = 0;
    virtual void setVersion(const QString& version) = 0;
    virtual void setTags(const QStringList& tags) = 0;
    virtual void setCustomData(const Json& data) = 0;
    virtual void setUser(const std::optional<CrashUser>& user) = 0;
    // Newest first.
    virtual QList<Breadcrumb>& breadcrumbs() = 0;
    virtual void recordBreadcrumb(const Breadcrumb& crumb) = 0;
    // Stores the report and sends it in the background.
    virtual void send(const CrashError& error, const QStringList& tags, const Json& customData) = 0;
};

// Errors that add their own entries to the custom data of a report
// ("endpoint", "statusCode", ...). Entries whose value is null are left out.
class CrashReportDetails {
public:
    virtual ~CrashReportDetails() = default;
    virtual Json raygunDetails() const = 0;
};

} // namespace ferrolyn
