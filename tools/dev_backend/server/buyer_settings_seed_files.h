#pragma once

// The settings buyer's stored files: the W-9 its document names and four
// resale certificates (approved for ever, approved until next year, pending,
// rejected), each a PDF in the private uploads bucket under the user's folder.

#include "seed/seed_data.h"
#include "server/store.h"

#include <QDir>

namespace ferrolyn::devbackend {

void seedSettingsBuyerFiles(Store& store, const QDir& dataDir, const DemoAccount& account, qint64 userId);

} // namespace ferrolyn::devbackend
