#pragma once

// The W-9 and resale certificate files: they live in the private uploads
// bucket and are read with the signed-in user's token; any other document
// address is fetched only over https (plain http only on this machine).

#include "core/services/file_storage_download.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace ferrolyn {

// https anywhere, http only to a loopback host.
bool isAllowedDocumentUrl(const QUrl& url);

// The object path inside `bucket` when `url` names an object of the
// backend's storage (public, authenticated or signed form); none otherwise.
std::optional<QString> storageObjectPathOf(const QString& url, const QString& bucket);

// Offers the document at `url` in the save dialog under `fileName`. Objects of
// the uploads bucket are read with the user's token; other addresses must pass
// `isAllowedDocumentUrl`, else FileDownloadException.
QCoro::Task<FileDownloadResult> downloadSettingsDocument(QString url, QString fileName);

} // namespace ferrolyn
