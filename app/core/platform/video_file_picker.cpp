#include "core/platform/video_file_picker.h"

#include "core/platform/file_dialogs.h"

namespace ferrolyn {

QCoro::Task<std::optional<PickedVideoFile>> pickVideoFileImpl()
{
    const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("wmv"),
                             QStringLiteral("flv"), QStringLiteral("avi")};
    const auto picked = co_await FileDialogs::pickFile(videos);
    if (!picked)
        co_return std::nullopt;
    const qint64 size = co_await picked->length();
    const PickedFile file = *picked;
    co_return PickedVideoFile{file.name(), size, [file] { return file.openRead(); }, file.path()};
}

} // namespace ferrolyn
