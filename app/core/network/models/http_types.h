#pragma once

// Plain values of the HTTP client: headers (names matched without regard to
// case), multipart forms, requests, replies and the request failure.

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ferrolyn {

enum class HttpMethod { Get, Post, Put, Patch, Delete, Head };

QString httpMethodName(HttpMethod method);

// Header map; names are stored in lower case and looked up without regard to case.
class HttpHeaders {
public:
    bool contains(const QString& name) const;
    QString value(const QString& name) const;
    // Writes the header, replacing any value it had.
    void set(const QString& name, const QString& value);
    // Writes the header only when there is none of that name yet.
    void putIfAbsent(const QString& name, const QString& value);
    void remove(const QString& name);
    const QList<QPair<QString, QString>>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool operator==(const HttpHeaders&) const = default;

private:
    QList<QPair<QString, QString>> m_entries;
};

// One part of a multipart form: a plain field, or a file when `fileName` is set.
struct MultipartField {
    QString name;
    QByteArray data;
    QString fileName;
    QString contentType;
};

class MultipartBody {
public:
    void addField(const QString& name, const QString& value);
    void addFile(const QString& name, const QString& fileName, const QByteArray& data,
                 const QString& contentType = QStringLiteral("application/octet-stream"));
    bool hasField(const QString& name) const;
    const std::vector<MultipartField>& fields() const { return m_fields; }

private:
    std::vector<MultipartField> m_fields;
};

// Request body: nothing, JSON (a map or list), text, raw bytes or a multipart form.
using HttpBody = std::variant<std::monostate, Json, QString, QByteArray, MultipartBody>;

// How a successful reply's body is delivered.
enum class ResponseType {
    Json,  // decoded as JSON when the reply declares a JSON content type, otherwise text
    Text,  // always text
    Bytes, // raw bytes only (`HttpResponse::raw`)
};

using QueryItems = QList<QPair<QString, QString>>;

// Cancels the requests it was given to; copies share one state.
class CancelToken {
public:
    CancelToken();
    void cancel();
    bool isCancelled() const;
    // Runs `fn` on cancel (at once when already cancelled); the returned id removes it.
    int onCancel(std::function<void()> fn) const;
    void removeCallback(int id) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Per-request options, merged over the client's base options.
struct RequestOptions {
    HttpHeaders headers;
    Json extra = Json::object();
    QueryItems query;
    std::optional<int> connectTimeoutMs;
    std::optional<int> sendTimeoutMs;
    std::optional<int> receiveTimeoutMs;
    ResponseType responseType = ResponseType::Json;
    std::optional<CancelToken> cancelToken;
    // Replace the client's body cap and total time limit for this request.
    std::optional<qint64> maxBodyBytes;
    std::optional<int> totalTimeoutMs;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    QString baseUrl;
    // Relative to `baseUrl`, or an absolute "http(s)://" URL.
    QString path;
    QueryItems query;
    HttpBody body;
    HttpHeaders headers;
    // Extra values read by the interceptors (flags and markers); always a JSON object.
    Json extra = Json::object();
    std::optional<int> connectTimeoutMs;
    std::optional<int> sendTimeoutMs;
    std::optional<int> receiveTimeoutMs;
    ResponseType responseType = ResponseType::Json;
    std::optional<CancelToken> cancelToken;
    std::optional<qint64> maxBodyBytes;
    std::optional<int> totalTimeoutMs;

    // The full request URI, with the query.
    QUrl uri() const;
    // True only when the extra value under `key` is the boolean true.
    bool flag(const char* key) const;
    void setFlag(const char* key, bool value) { extra[key] = value; }
    bool hasQueryItem(const QString& key) const;
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    // Decoded body: an object or array, a string for text, null for nothing.
    Json data;
    QByteArray raw;
    HttpRequest request;
};

enum class HttpFailureKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse, // a reply with a status outside 2xx
    Cancelled,
    ConnectionError,
    Unknown,
};

QString httpFailureKindName(HttpFailureKind kind);

// The request failure: every failed request completes with one. `error` holds
// what the failure hooks made of it (an ApiException once mapped).
class HttpFailure : public std::exception {
public:
    HttpFailure(HttpRequest request, HttpFailureKind kind, QString message,
                std::optional<HttpResponse> response = std::nullopt);

    HttpRequest request;
    std::optional<HttpResponse> response;
    HttpFailureKind kind;
    QString message;
    std::shared_ptr<const std::exception> error;

    // The error member as `E`, or null when it holds something else.
    template <typename E>
    const E* errorAs() const
    {
        return dynamic_cast<const E*>(error.get());
    }

    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

} // namespace ferrolyn
