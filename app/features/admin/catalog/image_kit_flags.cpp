/*
 * Reads the image switch from the reference data and saves a new value for it. The row that was
 * read is handed back to the save, which takes its id and version from it. A save that the API
 * rejects comes back as a failure value with a message, while other errors are thrown, so callers
 * have to handle both.
 */
#include "features/admin/catalog/image_kit_flags.h"

#include "core/network/http_client.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"

namespace ferrolyn {

ImageKitFlagRow ImageKitFlagRow::fromJson(const Json& object)
{
    ImageKitFlagRow row;
    if (const auto it = object.find("id"); it != object.end() && !it->is_null())
        row.id = jsonToText(*it);
    row.configKey = jsonString(object, "config_key");
    if (const auto it = object.find("config_value"); it != object.end() && !it->is_null()) {
        // The value may be a boolean, a number or a text. Any number but 0 is on; of the texts,
        // "1" and "true" in any case are on, and others such as "yes" are off.
        if (it->is_boolean())
            row.value = it->get<bool>();
        else if (it->is_number())
            row.value = it->get<double>() != 0;
        else {
            const QString text = jsonToText(*it).trimmed();
            row.value = text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
    }
    // A version that is not a whole number is left unset, and the save then goes out without one.
    if (const auto it = object.find("version"); it != object.end() && it->is_number_integer())
        row.version = it->get<qint64>();
    return row;
}

QCoro::Task<std::optional<ImageKitFlagRow>> ImageKitFlagsService::getImageKitFlag() const
{
    const HttpResponse reply = co_await m_api.transport.get(QStringLiteral("/reference-data/imagekit-flags"));
    if (reply.data.is_array()) {
        for (const Json& row : reply.data) {
            // The first matching row is taken. With no match, or a reply that is not an array, the
            // result is empty, which differs from a switch that is off.
            if (row.is_object() && jsonString(row, "config_key") == QLatin1String("USE_IMAGEKIT"))
                co_return ImageKitFlagRow::fromJson(row);
        }
    }
    co_return std::nullopt;
}

QCoro::Task<ImageKitFlagsSaveResult> ImageKitFlagsService::saveImageKitFlag(ImageKitFlagRow row, bool value) const
{
    // The new value comes from `value`; the old one in `row.value` is not sent.
    Json entry{{"id", toStd(row.id)}, {"value", value}};
    if (row.version)
        entry["version"] = *row.version;
    std::exception_ptr failure;
    Json reply;
    try {
        const HttpBody body(Json::array({entry}));
        reply = (co_await m_api.transport.post(QStringLiteral("/admin/imagekit-flags"), body)).data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return ImageKitFlagsSaveMessage{reply.is_string() ? jsonToText(reply) : QStringLiteral("Successfully updated")};
    // The stored exception is thrown again to sort it by type. An HttpFailure that carries no
    // ApiException goes on to the caller, as do types not caught here.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        if (const ApiException* api = apiExceptionOf(f))
            co_return ImageKitFlagsSaveFailure{api->message()};
        throw;
    } catch (const ApiException& e) {
        co_return ImageKitFlagsSaveFailure{e.message()};
    }
}

const Provider<ImageKitFlagsService> imageKitFlagsServiceProvider("imageKitFlagsService", [](Ref& ref) {
    ApiClientOptions options;
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    return std::make_shared<ImageKitFlagsService>(ApiClient(std::move(options)));
});

} // namespace ferrolyn
