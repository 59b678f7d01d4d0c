#include "core/providers/core_providers.h"

#include <QDir>

namespace ferrolyn {

namespace {
template <typename T>
std::shared_ptr<T> unowned(T& instance)
{
    return std::shared_ptr<T>(&instance, [](T*) {});
}
} // namespace

const Provider<Clock> clockProvider("clock", [](Ref&) { return unowned(Clock::system()); });

const Provider<Scheduler> schedulerProvider("scheduler", [](Ref&) { return unowned(Scheduler::system()); });

const Provider<AppPaths> appPathsProvider("appPaths", [](Ref&) {
    auto paths = std::make_shared<AppPaths>(AppPaths::standard());
    paths->ensureExists();
    return paths;
});

const Provider<PreferenceStore> preferenceStoreProvider("preferenceStore", [](Ref& ref) -> std::shared_ptr<PreferenceStore> {
    const AppPaths& paths = ref.watch(appPathsProvider);
    return std::make_shared<FilePreferenceStore>(paths.supportFile(QStringLiteral("preferences.ini")));
});

} // namespace ferrolyn
