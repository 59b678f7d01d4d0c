#pragma once

// An HTTP client over QNetworkAccessManager with an ordered chain of
// interceptors: request hooks run in order before sending, reply hooks on a
// 2xx reply, failure hooks on any failure (and may resolve it, for example
// with the reply of a re-issued request). Requests stall-proof: every request
// has an idle time-out, so a server that goes silent ends in a time-out, and a
// total time limit. Redirects are never followed (a 3xx is a failed status, so
// headers never travel to another host) and reply bodies are capped.

#include "core/network/models/http_types.h"
#include "core/utils/clock.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace ferrolyn {

class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    // May change the request; throwing an HttpFailure rejects it, skipping the
    // remaining interceptors and every failure hook.
    virtual QCoro::Task<void> onRequest(HttpRequest& request);
    virtual QCoro::Task<void> onResponse(HttpResponse& response);
    // Returns a reply to resolve the request with it (the later failure hooks
    // are skipped), or nothing to pass the (possibly changed) failure on.
    virtual QCoro::Task<std::optional<HttpResponse>> onFailure(HttpFailure& failure);
};

struct HttpClientOptions {
    QString baseUrl;
    HttpHeaders headers;
    Json extra = Json::object();
    std::optional<int> connectTimeoutMs;
    std::optional<int> sendTimeoutMs;
    std::optional<int> receiveTimeoutMs;
    // Longest time without any progress (no byte sent or received) before the
    // request fails with a time-out; applies where no explicit limit is set.
    int idleTimeoutMs = 30000;
    // Longest time a whole request may take. A request with its own send and
    // receive limits gets at least their sum.
    int totalTimeoutMs = 300000;
    // Largest reply body; byte replies (file downloads) get the larger cap.
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    qint64 maxDownloadBytes = 512 * 1024 * 1024;
    // Runs the time-outs; the system scheduler when null.
    Scheduler* scheduler = nullptr;
};

inline constexpr char kReplyTooLargeMessage[] = "Reply is too large";

// Aborts `reply` once its body (announced or received) passes `maxBodyBytes`
// (0: no cap) and marks it so `replyWasTooLarge` tells that abort apart.
void capReplyBody(QNetworkReply* reply, qint64 maxBodyBytes);
bool replyWasTooLarge(const QNetworkReply* reply);

// A handle to one client; copies share it. Requests in flight keep the
// client's internals alive, so the handle may go before they end.
class HttpClient {
public:
    struct Core;

    explicit HttpClient(HttpClientOptions options = {});

    const HttpClientOptions& options() const;
    void setOptions(HttpClientOptions options);
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors() const;

    // A request built from the base options with `options` merged over them.
    HttpRequest makeRequest(HttpMethod method, const QString& path, HttpBody body, const RequestOptions& options) const;

    // Runs `request` through the whole chain.
    QCoro::Task<HttpResponse> send(HttpRequest request) const;

    // Overloads instead of default arguments: gcc 12 destroys a default
    // argument's temporary twice when the call sits in a co_await expression.
    QCoro::Task<HttpResponse> get(const QString& path) const;
    QCoro::Task<HttpResponse> get(const QString& path, const RequestOptions& options) const;
    QCoro::Task<HttpResponse> head(const QString& path) const;
    QCoro::Task<HttpResponse> head(const QString& path, const RequestOptions& options) const;
    QCoro::Task<HttpResponse> post(const QString& path) const;
    QCoro::Task<HttpResponse> post(const QString& path, HttpBody body) const;
    QCoro::Task<HttpResponse> post(const QString& path, HttpBody body, const RequestOptions& options) const;
    QCoro::Task<HttpResponse> put(const QString& path, HttpBody body) const;
    QCoro::Task<HttpResponse> put(const QString& path, HttpBody body, const RequestOptions& options) const;
    QCoro::Task<HttpResponse> patch(const QString& path, HttpBody body) const;
    QCoro::Task<HttpResponse> patch(const QString& path, HttpBody body, const RequestOptions& options) const;
    QCoro::Task<HttpResponse> del(const QString& path) const;
    QCoro::Task<HttpResponse> del(const QString& path, HttpBody body) const;
    QCoro::Task<HttpResponse> del(const QString& path, HttpBody body, const RequestOptions& options) const;

    // A handle that does not keep the client alive (for interceptors that
    // re-issue requests through their own client).
    class Weak {
    public:
        std::optional<HttpClient> lock() const;

    private:
        friend class HttpClient;
        std::weak_ptr<Core> m_core;
    };
    Weak weak() const;

private:
    explicit HttpClient(std::shared_ptr<Core> core) : m_core(std::move(core)) {}
    std::shared_ptr<Core> m_core;
};

} // namespace ferrolyn
