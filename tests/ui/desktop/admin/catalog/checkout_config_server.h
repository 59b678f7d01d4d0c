#pragma once

// A stand-in for the backend's checkout configuration: GET answers the stored
// object; POST records the body, refuses a revision other than the stored one
// (409, the backend's sentence), else merges the body and moves the revision on.

#include "core/utils/json.h"
#include "support/loopback_http_server.h"

#include <QList>

namespace ferrolyn::test {

struct CheckoutConfigServer {
    Json config;
    QList<Json> saves;
    LoopbackHttpServer server;

    explicit CheckoutConfigServer(Json stored) : config(std::move(stored))
    {
        server.setHandler([this](const RecordedRequest& r) {
            if (r.method == QLatin1String("GET"))
                return TestReply::json(config);
            const Json body = Json::parse(r.body.toStdString());
            saves << body;
            if (body.value("version", -1) != config.value("version", 0))
                return TestReply::json(Json{{"error", "Another admin changed the checkout configuration after you opened it."}}, 409);
            for (auto it = body.begin(); it != body.end(); ++it)
                config[it.key()] = *it;
            config["version"] = config.value("version", 0) + 1;
            return TestReply::json(Json("Checkout config updated successfully."));
        });
    }
};

} // namespace ferrolyn::test
