#pragma once

// Recorded results kept one JSON value per line (tests/data/**/*.jsonl).

#include "core/utils/json.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace ferrolyn::test {

// Each non-empty line's value with its line number (from 1). The number of
// values read, or -1 when the file does not open.
inline int forEachJsonLine(const QString& path, const std::function<void(int line, const Json& value)>& visit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int line = 0;
    int values = 0;
    while (!file.atEnd()) {
        const QByteArray text = file.readLine().trimmed();
        ++line;
        if (text.isEmpty())
            continue;
        visit(line, Json::parse(text.toStdString()));
        ++values;
    }
    return values;
}

} // namespace ferrolyn::test
