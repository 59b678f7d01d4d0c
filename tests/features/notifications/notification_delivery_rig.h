#pragma once

// A container for the notification roads: the shared client on a loopback
// server whose replies a test sets per path, a fake clock, a fixed device id,
// a login holder a test can log in and out, a recording OS notification
// surface (which can be made to fail) and a recording link opener.

#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/notifications/in_app_notifications.h"
#include "features/notifications/login_catchup.h"
#include "features/notifications/notification_presenter.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace ferrolyn::test {

class RecordingOsSurface final : public OsNotificationSurface {
public:
    QCoro::Task<void> show(AppNotification n) override
    {
        if (failing)
            throw std::runtime_error("notification service gone");
        shown.push_back(std::move(n));
        co_return;
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const auto& n : shown)
            ids << n.notificationId;
        return ids;
    }
    std::vector<AppNotification> shown;
    bool failing = false;
};

class DeliveryTestLogin : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    void logIn(qint64 id, const QString& type, bool ready = true)
    {
        LoginAuthState s;
        s.status = LoginAuthStatus::success;
        s.user = PostLoginUser::fromJson(Json{{"id", id}, {"email_id", "ann@acme.io"}, {"type", type.toStdString()}});
        s.sessionReady = ready;
        setState(s);
    }
    void logOut() { setState(LoginAuthState{}); }
};

struct NotificationDeliveryRig {
    FakeClock clock;
    AppNetworkState network;
    QHash<QString, Json> replies;
    // A status other than 200 for a path's reply.
    QHash<QString, int> statuses;
    QString deviceId = QStringLiteral("dev-1");
    std::shared_ptr<RecordingOsSurface> surface = std::make_shared<RecordingOsSurface>();
    QStringList opened;
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (replies.contains(r.path))
            return TestReply::json(replies.value(r.path), statuses.value(r.path, 200));
        if (r.path == QLatin1String("/notifications/in-app"))
            return TestReply::json(Json::array());
        return TestReply::json(Json::object());
    }};
    // `extra` overrides come after the rig's own (a key bundle, for one).
    explicit NotificationDeliveryRig(std::vector<ProviderOverride> extra = {}) : container(overridesWith(std::move(extra))) {}

    std::vector<ProviderOverride> overridesWith(std::vector<ProviderOverride> extra)
    {
        std::vector<ProviderOverride> all{
        apiClientProvider.overrideWith([this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }),
        appNetworkStateProvider.overrideWithValue(std::shared_ptr<AppNetworkState>(&network, [](AppNetworkState*) {})),
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&clock, [](Scheduler*) {})),
        loginAuthProvider.overrideWith([](Ref& ref) { return std::make_shared<DeliveryTestLogin>(ref.container()); }),
        osNotificationSurfaceProvider.overrideWithValue(surface),
        notificationDeviceIdReaderProvider.overrideWith([this](Ref&) {
            return std::make_shared<NotificationDeviceIdReader>([this]() -> QCoro::Task<QString> { co_return deviceId; });
        }),
        notificationDeviceIdProvider.overrideWith(
            [](Ref&) { return std::make_shared<ValueNotifier<QString>>(QStringLiteral("dev-1")); }),
        notificationLinkOpenerProvider.overrideWith([this](Ref&) {
            return std::make_shared<NotificationLinkOpener>([this](const QString& link) { opened.push_back(link); });
        }),
        };
        for (ProviderOverride& o : extra)
            all.push_back(std::move(o));
        return all;
    }

    ProviderContainer container;

    DeliveryTestLogin& login() { return static_cast<DeliveryTestLogin&>(container.read(loginAuthProvider)); }

    std::vector<RecordedRequest> posts(const QString& path) const
    {
        std::vector<RecordedRequest> out;
        for (const auto& r : server.requests()) {
            if (r.path == path && r.method == QLatin1String("POST"))
                out.push_back(r);
        }
        return out;
    }
};

} // namespace ferrolyn::test
