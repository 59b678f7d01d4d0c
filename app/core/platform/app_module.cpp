/*
 * Opens modules from the folder the app library itself was loaded from and resolves entries in
 * them. Each module name has one QLibrary in a function-static map, guarded by a mutex, so later
 * calls go straight to the lookup. A load is bracketed by two listings of loaded objects, and the
 * difference is what may give up its relocation pages.
 */
#include "core/platform/app_module.h"

#include "core/platform/relocation_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

#include <map>
#include <memory>
#include <string>

namespace ferrolyn {

namespace {

// The folder of the library this function is linked into.
QString appLibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&appLibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

QFunctionPointer resolveAppModuleEntry(const char* name, const char* symbol, QString* error)
{
    // Held through the load as well, so two callers asking for the same module cannot both load
    // it.
    static QMutex mutex;
    static std::map<std::string, std::unique_ptr<QLibrary>> modules;
    QMutexLocker lock(&mutex);
    std::unique_ptr<QLibrary>& library = modules[name];
    if (!library) {
        const QString folder = appLibraryFolder();
        if (folder.isEmpty()) {
            if (error)
                *error = QStringLiteral("the app library's folder is not known");
            // Drops the empty slot that operator[] just made; `library` refers into that slot and
            // must not be used afterwards.
            modules.erase(name);
            return nullptr;
        }
        // QLibrary adds the platform's prefix and suffix itself: "app_media" is found as
        // libapp_media.so.
        library = std::make_unique<QLibrary>(QDir(folder).filePath(QString::fromLatin1(name)));
    }
    // After a failed load the QLibrary stays in the map unloaded, so the next call tries again.
    if (!library->isLoaded()) {
        const LoadedObjects before = loadedObjects();
        if (!library->load()) {
            if (error)
                *error = library->errorString();
            return nullptr;
        }
        releaseRelocationPages(objectsLoadedSince(before));
    }
    const QFunctionPointer entry = library->resolve(symbol);
    // QLibrary does not always say why a symbol is missing.
    if (!entry && error)
        *error = QStringLiteral("%1 has no entry %2").arg(library->fileName(), QString::fromLatin1(symbol));
    return entry;
}

} // namespace ferrolyn
