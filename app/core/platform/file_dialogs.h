#pragma once

// The operating system's open-file and save-file dialogs behind one facade.
// Tests replace the dialogs with ScopedFileDialogBackend so none opens.

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ferrolyn {

// A dialog filter: a label and extensions without dots.
struct FileTypeGroup {
    QString label;
    QStringList extensions;
    bool operator==(const FileTypeGroup&) const = default;
};

// A file chosen in the open-file dialog; it is read only when asked.
class PickedFile {
public:
    PickedFile(QString name, QString path) : m_name(std::move(name)), m_path(std::move(path)) {}

    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }

    // The text after the last "." of the name; none for ".hidden", "name." or "name".
    std::optional<QString> extension() const;

    // Throws std::runtime_error when the file cannot be read.
    QCoro::Task<QByteArray> readAsBytes() const;
    std::unique_ptr<QIODevice> openRead() const;
    QCoro::Task<qint64> length() const;

    bool operator==(const PickedFile&) const = default;

private:
    QString m_name;
    QString m_path;
};

// The dialogs themselves: each returns the chosen path, or none when cancelled.
class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    virtual std::optional<QString> chooseFile(const std::optional<FileTypeGroup>& group) = 0;
    virtual std::optional<QString> chooseSaveLocation(const QString& suggestedName,
                                                      const std::optional<FileTypeGroup>& group) = 0;
};

class FileDialogs {
public:
    static std::optional<FileTypeGroup> typeGroup(const QStringList& extensions, bool images);

    // One file, filtered by the type group; none when the user cancels.
    static QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions, bool images = false);
    static QCoro::Task<std::optional<PickedFile>> pickFile() { return pickFile(QStringList{}, false); }

    // False when the user cancels; otherwise writes all bytes to the chosen path
    // (creating or replacing it) and returns true. A failed write throws std::runtime_error.
    static QCoro::Task<bool> saveFile(QByteArray bytes, QString suggestedName, QStringList extensions);
    static QCoro::Task<bool> saveFile(QByteArray bytes, QString suggestedName)
    {
        return saveFile(std::move(bytes), std::move(suggestedName), QStringList{});
    }

    static FileDialogBackend& backend();
};

// Where the save dialog starts: a bare suggested name is placed in
// `documentsFolder` (the user's documents, else home); a name with a folder
// is kept.
QString saveDialogStartPath(const QString& suggestedName, const QString& documentsFolder);

// Replaces the dialogs for its lifetime (tests).
class ScopedFileDialogBackend {
public:
    explicit ScopedFileDialogBackend(FileDialogBackend& backend);
    ~ScopedFileDialogBackend();
    ScopedFileDialogBackend(const ScopedFileDialogBackend&) = delete;
    ScopedFileDialogBackend& operator=(const ScopedFileDialogBackend&) = delete;

private:
    FileDialogBackend* m_previous;
};

} // namespace ferrolyn
