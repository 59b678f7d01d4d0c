#pragma once

// Shared by the update and removal popup tests: an update service with a
// patch staged for a restart, and the texts a popup shows.

#include "features/app_update/services/app_update_service.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace ferrolyn::test {

// Patch 7 is downloaded and waits for a restart.
class StagedPatch final : public AppUpdateService {
public:
    bool isAvailable() const override { return true; }
    QCoro::Task<CodePushStatus> check() override { co_return CodePushStatus::restartRequired; }
    QCoro::Task<std::optional<int>> nextPatchNumber() override { co_return 7; }
};

// The text of every label below `root`.
inline QStringList texts(QWidget* root)
{
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>())
        out << label->text();
    return out;
}

} // namespace ferrolyn::test
