#pragma once

// Downloads a file from a URL (or takes bytes already in memory) and lets the
// user save it through the save dialog; and the download file-name helpers.

#include "core/supabase/supabase_http.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

enum class FileDownloadResult { saved, cancelled };

class FileDownloadException : public std::runtime_error {
public:
    explicit FileDownloadException(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class FileDownloadService {
public:
    // Asks where to save a file with a suggested name; none when the user cancels.
    using SaveDialog = std::function<std::optional<QString>(const QString& suggestedName)>;

    // The save dialog (the app installs the platform's file dialog) and the HTTP
    // client; without them a Qt save dialog and a plain client are used.
    static void setSaveDialog(SaveDialog dialog);
    static void setTransport(SupabaseHttpTransport* transport);

    static QCoro::Task<FileDownloadResult> downloadFromUrl(QString url, std::optional<QString> fileName = std::nullopt);
    // Throws FileDownloadException when the chosen file cannot be written.
    static QCoro::Task<FileDownloadResult> saveLocalBytes(QByteArray bytes, QString suggestedName);
};

std::optional<QString> fileNameFromDownloadUrl(const std::optional<QString>& url);
QString sanitizeDownloadFileName(const QString& name);

} // namespace ferrolyn
