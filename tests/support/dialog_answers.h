#pragma once

// Stand-ins for the app's dialog seams that answer as a user would, for
// end-to-end tests.

#include "core/network/network_seams.h"
#include "core/platform/file_dialogs.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn::test {

// The open dialog picks `path` every time; the save dialog is cancelled.
class PickOneFile final : public FileDialogBackend {
public:
    explicit PickOneFile(QString path) : m_path(std::move(path)) {}
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return m_path; }
    std::optional<QString> chooseSaveLocation(const QString&, const std::optional<FileTypeGroup>&) override
    {
        return std::nullopt;
    }

private:
    QString m_path;
};

// The open dialog picks the files of `next` in turn, then is cancelled; the
// save dialog is cancelled.
class QueuedFiles : public FileDialogBackend {
public:
    QStringList next;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override
    {
        return next.isEmpty() ? std::nullopt : std::optional<QString>(next.takeFirst());
    }
    std::optional<QString> chooseSaveLocation(const QString&, const std::optional<FileTypeGroup>&) override
    {
        return std::nullopt;
    }
};

// The save dialog: every file goes into one folder under its suggested name
// (kept in `suggested`); the open dialog is cancelled.
class FolderSaveDialog final : public FileDialogBackend {
public:
    explicit FolderSaveDialog(QString folder) : m_folder(std::move(folder)) {}
    QStringList suggested;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return std::nullopt; }
    std::optional<QString> chooseSaveLocation(const QString& name, const std::optional<FileTypeGroup>&) override
    {
        suggested << name;
        return m_folder + QLatin1Char('/') + name;
    }

private:
    QString m_folder;
};

// Answers the app's questions with `answer` (their first action by default)
// and keeps the messages.
class AgreeingDialogs : public AppDialogHost {
public:
    QStringList messages;
    bool answer = true;
    bool hasContext() const override { return true; }
    QCoro::Task<std::optional<bool>> showAppDialog(AppDialogRequest request) override
    {
        messages << request.message;
        co_return answer;
    }
    void restartApp() override {}
};

} // namespace ferrolyn::test
