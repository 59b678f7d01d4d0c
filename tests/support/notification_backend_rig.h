#pragma once

// A container whose shared client talks to a loopback server serving the
// in-app notification list, with a fake clock, a fixed device id and a link
// opener that records what it was asked to open.

#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/notifications/in_app_notifications.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"

#include <QStringList>

#include <memory>

namespace ferrolyn::test {

inline constexpr const char* kRigDeviceId = "dev-1";

struct NotificationBackendRig {
    FakeClock clock;
    AppNetworkState network;
    Json list = Json::array();
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (r.path == QLatin1String("/notifications/in-app"))
            return TestReply::json(list);
        return TestReply::json(Json::object());
    }};
    QStringList opened;
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }),
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&clock, [](Scheduler*) {})),
        notificationDeviceIdProvider.overrideWith(
            [](Ref&) { return std::make_shared<ValueNotifier<QString>>(QString::fromLatin1(kRigDeviceId)); }),
        notificationLinkOpenerProvider.overrideWith([this](Ref&) {
            return std::make_shared<NotificationLinkOpener>([this](const QString& link) { opened.push_back(link); });
        }),
    }};

    // The last POST to `path`, or null.
    const RecordedRequest* lastPost(const QString& path) const
    {
        for (auto it = server.requests().rbegin(); it != server.requests().rend(); ++it) {
            if (it->path == path && it->method == QLatin1String("POST"))
                return &*it;
        }
        return nullptr;
    }
};

} // namespace ferrolyn::test
