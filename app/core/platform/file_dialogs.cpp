/*
 * Shows the system's open and save dialogs and turns the chosen paths into a readable file or a
 * finished save. FileDialogs builds the filter and asks the current backend, which is the Qt one
 * unless a ScopedFileDialogBackend has put another in its place. The backend deals only in paths;
 * reading and writing happen here, and a failure there is thrown as std::runtime_error, while a
 * cancelled dialog is an ordinary result.
 */
#include "core/platform/file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace ferrolyn {

namespace {

// The label "Files" with the extensions pdf and txt gives "Files (*.pdf *.txt)". Without a group
// the filter is empty and the dialog hides no files.
QString filterText(const std::optional<FileTypeGroup>& group)
{
    if (!group)
        return QString();
    QStringList patterns;
    for (const QString& ext : group->extensions)
        patterns << QStringLiteral("*.") + ext;
    return group->label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The user's documents folder, else home: where the dialogs start.
QString userDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name a documents folder that does not exist on disk, so it is checked before a dialog
    // is sent there.
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        return QDir::homePath();
    return documents;
}

class SystemFileDialogs final : public FileDialogBackend {
public:
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>& group) override
    {
        const QString path = QFileDialog::getOpenFileName(nullptr, QString(), userDocumentsFolder(), filterText(group));
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
    std::optional<QString> chooseSaveLocation(const QString& suggestedName,
                                              const std::optional<FileTypeGroup>& group) override
    {
        const QString path = QFileDialog::getSaveFileName(
            nullptr, QString(), saveDialogStartPath(suggestedName, userDocumentsFolder()), filterText(group));
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

// Returns a reference to the pointer itself, so that ScopedFileDialogBackend can swap the backend
// through it.
FileDialogBackend*& currentBackend()
{
    static SystemFileDialogs system;
    static FileDialogBackend* current = &system;
    return current;
}

} // namespace

QString saveDialogStartPath(const QString& suggestedName, const QString& documentsFolder)
{
    // Any slash counts as a folder: "reports/a.pdf" is returned unchanged, while "a.pdf" becomes
    // "<documents>/a.pdf".
    if (documentsFolder.isEmpty() || suggestedName.contains(QLatin1Char('/')) || QDir::isAbsolutePath(suggestedName))
        return suggestedName;
    return QDir(documentsFolder).filePath(suggestedName);
}

std::optional<QString> PickedFile::extension() const
{
    const qsizetype dot = m_name.lastIndexOf(QLatin1Char('.'));
    // The first test covers both no dot (-1) and a leading dot (0), the second a dot at the end.
    // "a.tar.gz" passes with its last dot and gives "gz".
    if (dot <= 0 || dot == m_name.size() - 1)
        return std::nullopt;
    return m_name.mid(dot + 1);
}

// The body awaits nothing, so the whole file is read in one blocking go; a throw is kept in the
// task and reaches whoever awaits it.
QCoro::Task<QByteArray> PickedFile::readAsBytes() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Could not read %1: %2").arg(m_name, file.errorString()).toStdString());
    co_return file.readAll();
}

// Not a coroutine, so a failure is thrown straight at the caller. The returned device is already
// open and belongs to the caller.
std::unique_ptr<QIODevice> PickedFile::openRead() const
{
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Could not read %1: %2").arg(m_name, file->errorString()).toStdString());
    return file;
}

QCoro::Task<qint64> PickedFile::length() const
{
    const QFileInfo info(m_path);
    // QFileInfo reports size 0 for a missing file, which would pass for an empty one without this
    // check.
    if (!info.exists())
        throw std::runtime_error(QStringLiteral("Could not read %1: no such file").arg(m_name).toStdString());
    co_return info.size();
}

// `images` wins over `extensions`; with neither there is no group, and so no filter.
std::optional<FileTypeGroup> FileDialogs::typeGroup(const QStringList& extensions, bool images)
{
    if (images) {
        return FileTypeGroup{QStringLiteral("Images"),
                             {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
                              QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("webp")}};
    }
    if (!extensions.isEmpty())
        return FileTypeGroup{QStringLiteral("Files"), extensions};
    return std::nullopt;
}

FileDialogBackend& FileDialogs::backend()
{
    return *currentBackend();
}

QCoro::Task<std::optional<PickedFile>> FileDialogs::pickFile(QStringList extensions, bool images)
{
    const auto path = backend().chooseFile(typeGroup(extensions, images));
    if (!path)
        co_return std::nullopt;
    co_return PickedFile(QFileInfo(*path).fileName(), *path);
}

QCoro::Task<bool> FileDialogs::saveFile(QByteArray bytes, QString suggestedName, QStringList extensions)
{
    const auto path = backend().chooseSaveLocation(suggestedName, typeGroup(extensions, false));
    if (!path)
        co_return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves an existing file as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(
            QStringLiteral("Could not save %1: %2").arg(QFileInfo(*path).fileName(), file.errorString()).toStdString());
    }
    co_return true;
}

// The previous backend is saved before the body replaces it. Nested scopes therefore unwind
// correctly when destroyed in reverse order.
ScopedFileDialogBackend::ScopedFileDialogBackend(FileDialogBackend& backend) : m_previous(currentBackend())
{
    // Only the address is kept, so the backend must outlive this object.
    currentBackend() = &backend;
}

ScopedFileDialogBackend::~ScopedFileDialogBackend()
{
    currentBackend() = m_previous;
}

} // namespace ferrolyn
