/*
 * Fetches the bytes behind a URL, settles on a file name and passes both to a save step that
 * callers with bytes in memory can also use directly. The save dialog and the HTTP transport are
 * process-wide settings with a fallback for each. An unreachable host, a status other than 200 and
 * a failed write end in FileDownloadException with a text for the user, while a cancelled dialog
 * is a normal result.
 */
#include "core/services/file_storage_download.h"

#include "core/platform/file_dialogs.h"
#include "core/supabase/supabase_errors.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace ferrolyn {

namespace {

FileDownloadService::SaveDialog& saveDialog()
{
    static FileDownloadService::SaveDialog dialog;
    return dialog;
}

// Only the pointer is kept, so the caller owns the transport and must keep it alive while
// downloads run; null brings back the plain client.
SupabaseHttpTransport*& transportOverride()
{
    static SupabaseHttpTransport* transport = nullptr;
    return transport;
}

SupabaseHttpTransport& transport()
{
    if (transportOverride())
        return *transportOverride();
    // Created on the first download without an override, then shared by later ones.
    static NetworkSupabaseTransport plain(nullptr, /*followSafeRedirects=*/true);
    return plain;
}

// The last path segment, percent-decoded; empty when the path ends in "/"
// (the segment before it is a folder, not the file).
QString lastSegmentDecoded(const QUrl& url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return QString();
    return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
}

} // namespace

void FileDownloadService::setSaveDialog(SaveDialog dialog)
{
    saveDialog() = std::move(dialog);
}

void FileDownloadService::setTransport(SupabaseHttpTransport* t)
{
    transportOverride() = t;
}

QCoro::Task<FileDownloadResult> FileDownloadService::downloadFromUrl(QString url, std::optional<QString> fileName)
{
    QString text = url.trimmed();
    // "my file.pdf" becomes "my%20file.pdf" for the request, and lastSegmentDecoded turns it back
    // into "my file.pdf" for the dialog.
    text.replace(QLatin1Char(' '), QStringLiteral("%20"));
    const QUrl parsed(text);

    QString name = fileName.value_or(QString());
    if (name.isEmpty())
        name = lastSegmentDecoded(parsed);
    // A URL path such as "/docs/" has no last segment, so the file is offered as "download".
    if (name.isEmpty())
        name = QStringLiteral("download");

    SupabaseHttpRequest request;
    request.method = "GET";
    request.url = parsed;
    request.maxBodyBytes = NetworkSupabaseTransport::kDownloadMaxBodyBytes;
    request.totalTimeoutMs = NetworkSupabaseTransport::kDownloadTotalTimeoutMs;
    SupabaseHttpResponse response;
    try {
        response = co_await transport().send(std::move(request));
    } catch (const SupabaseException&) {
        throw FileDownloadException(QStringLiteral("Could not reach the file. Please try again."));
    }
    if (response.status != 200)
        throw FileDownloadException(QStringLiteral("Could not download the file. Please try again."));
    co_return co_await saveLocalBytes(response.body, name);
}

QCoro::Task<FileDownloadResult> FileDownloadService::saveLocalBytes(QByteArray bytes, QString suggestedName)
{
    std::optional<QString> target;
    if (saveDialog()) {
        target = saveDialog()(suggestedName);
    } else {
        target = FileDialogs::backend().chooseSaveLocation(suggestedName, std::nullopt);
    }
    // An empty path is treated like a cancelled dialog.
    if (!target || target->isEmpty())
        co_return FileDownloadResult::cancelled;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves an existing file as it was. commit() must stay last in the condition.
    QSaveFile file(*target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileDownloadException(QStringLiteral("Could not save the file. Please try again."));
    co_return FileDownloadResult::saved;
}

std::optional<QString> fileNameFromDownloadUrl(const std::optional<QString>& url)
{
    if (!url || url->isEmpty())
        return std::nullopt;
    const QString text = url->trimmed();
    const QUrl parsed(text);
    if (parsed.isValid()) {
        // "/docs/a%20b.pdf" splits into "", "docs" and "a%20b.pdf", which gives "a b.pdf".
        // Splitting before decoding keeps an encoded slash inside its segment.
        const QStringList segments = parsed.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
        if (segments.size() > 1 || (!segments.isEmpty() && !segments.first().isEmpty())) {
            if (!segments.last().isEmpty())
                return QUrl::fromPercentEncoding(segments.last().toUtf8());
        }
    }
    // Reached when QUrl rejects the text or the path has no last segment. The tail is taken as it
    // stands, without percent-decoding, and a closing slash gives none.
    const auto slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && slash != text.size() - 1)
        return text.mid(slash + 1);
    return std::nullopt;
}

// "Quote 1/2 v1.0.PDF" becomes "Quote 1_2 v1_0". The suffix has to go first, because the second
// step turns dots into underscores; the result carries no ".pdf".
QString sanitizeDownloadFileName(const QString& name)
{
    static const QRegularExpression pdfSuffix(QStringLiteral("\\.pdf$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|.]"));
    QString out = name;
    out.remove(pdfSuffix);
    out.replace(unsafe, QStringLiteral("_"));
    return out.trimmed();
}

} // namespace ferrolyn
