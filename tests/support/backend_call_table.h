#pragma once

// The table of the backend calls the client makes (data/backend_calls/*.json,
// one file an area of the app): one row a call with its request keys and value
// types and the reply keys the client reads. The client's requests and the
// local backend's routes are both checked against it.

#include "core/utils/json.h"

#include <QHash>
#include <QString>

#include <vector>

namespace ferrolyn::test {

struct BackendCallRow {
    QString name;
    QString method;
    QString path;    // below the functions base, without a leading "/"
    QString account; // "buyer" or "seller": who makes the call
    Json request;    // null: no body; {"body": type}: a body that is not an object; else key -> type
    Json reply;      // the reply keys read, or "array" for a list, "string" for a JSON-encoded text
    Json sample;     // a request the backend must take; null for no body
    Json query;      // the query keys with a sample value each; an empty object for none
    QString area;    // the file the row is in, without ".json"
};

// Every file's rows, or those of the file `area` (without ".json").
std::vector<BackendCallRow> backendCallTable(const QString& area = QString());
// The row `name`, whichever file it is in; names are unique across the files.
const BackendCallRow& backendCallRow(const QString& name);

// Empty when `body` is what the row's request names: exactly its keys (those
// marked "?" may be left out), each of its types; else what differs.
QString requestMismatch(const BackendCallRow& row, const Json& body);
// Empty when `reply` carries the row's reply keys (or is a list where the row names one).
QString replyMismatch(const BackendCallRow& row, const Json& reply);
// `path` with each "{name}" replaced by its value.
QString filledPath(QString path, const QHash<QString, QString>& values);
// The sample request of the row `name` with the keys of `given` put over it.
Json sampleRequest(const QString& name, const Json& given = Json::object());
// The keys the row's request cannot go without.
QStringList requiredRequestKeys(const BackendCallRow& row);

// One key the request cannot go without, named by its place ("cart_items[0].qty"),
// and `body` with that key taken out.
struct RequestWithoutKey {
    QString key;
    Json body;
};
// For each key of the row's request that cannot be left out, at any depth
// (inside nested objects and the first element of lists of objects that
// `body` holds or is), `body` without it.
std::vector<RequestWithoutKey> requestsWithoutEachKey(const BackendCallRow& row, const Json& body);

} // namespace ferrolyn::test
