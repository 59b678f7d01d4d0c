#pragma once

// The client's side of a row of the table of backend calls: a drive makes the
// client's call against a loopback server that answers with `reply`, and the
// one request it sent is compared with the row (method, path, body, query).
// Each area's client test keeps a drive (or a body builder) per row of its file.

#include "core/network/api_client.h"
#include "support/backend_call_table.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace ferrolyn::test {

using BackendCallDrive = std::function<QCoro::Task<void>(ApiClient)>;
using BackendCallBuilder = std::function<Json()>;

// A reply carrying the row's reply keys (each "x"), or an empty list or object, or the JSON text "x".
Json replyWithRowKeys(const BackendCallRow& row);

// Empty when the drive sent exactly one request and it is the row's; else what differs.
// `pathValues` fill the row's "{name}" parts (of its path and query); a row whose reply is "text" is answered "PO-100001".
QString clientCallMismatch(const BackendCallRow& row, const BackendCallDrive& drive, const Json& reply,
                           const QHash<QString, QString>& pathValues);

// Empty when each row of `area` has exactly one of a drive or a builder and
// each drive or builder names a row of it; else the names that do not.
QString unpairedRows(const QString& area, const QStringList& drives, const QStringList& builders);

} // namespace ferrolyn::test
