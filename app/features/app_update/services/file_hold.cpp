/*
 * Wraps a Win32 file handle in a shared pointer, so the hold ends when the last copy is released.
 */
#include "features/app_update/services/file_hold.h"

#ifdef Q_OS_WIN
#include "ferrolyn_win32/authenticode.h"

#include <QDir>
#endif

namespace ferrolyn {

std::shared_ptr<void> holdFileUnchanged(const QString& path)
{
#ifdef Q_OS_WIN
    HANDLE handle = win32::HoldFileUnchanged(QDir::toNativeSeparators(path).toStdWString());
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::shared_ptr<void>(handle, [](void* h) { CloseHandle(static_cast<HANDLE>(h)); });
#else
    Q_UNUSED(path);
    // Must not be null, which would mean a failed hold.
    return std::make_shared<int>(0);
#endif
}

} // namespace ferrolyn
