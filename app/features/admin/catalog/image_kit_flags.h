#pragma once

// The image-CDN switch: the reference row "USE_IMAGEKIT", read and saved.
// Users pick a change up at their next login or login restore.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QCoroTask>

#include <optional>
#include <variant>

namespace ferrolyn {

struct ImageKitFlagRow {
    QString id;
    QString configKey;
    bool value = false;
    std::optional<qint64> version; // sent back with a save so a stale copy is refused
    bool operator==(const ImageKitFlagRow&) const = default;
    static ImageKitFlagRow fromJson(const Json& object);
};

struct ImageKitFlagsSaveMessage {
    QString message;
};
struct ImageKitFlagsSaveFailure {
    QString message;
};
using ImageKitFlagsSaveResult = std::variant<ImageKitFlagsSaveMessage, ImageKitFlagsSaveFailure>;

class ImageKitFlagsService {
public:
    explicit ImageKitFlagsService(ApiClient api) : m_api(std::move(api)) {}
    QCoro::Task<std::optional<ImageKitFlagRow>> getImageKitFlag() const;
    QCoro::Task<ImageKitFlagsSaveResult> saveImageKitFlag(ImageKitFlagRow row, bool value) const;

private:
    ApiClient m_api;
};

extern const Provider<ImageKitFlagsService> imageKitFlagsServiceProvider;

} // namespace ferrolyn
