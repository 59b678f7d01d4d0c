// Runs the steel description parser once over recorded descriptions, one JSON
// object a line with a "description" text. The build runs it on the parser's
// instrumented objects, so that the counts it leaves guide the optimised build
// of the parser's sources.

#include "features/bom_pdf_extractor/services/parse_steel.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s descriptions.jsonl\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    int parsed = 0;
    int shaped = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const QJsonDocument row = QJsonDocument::fromJson(line);
        if (!row.isObject())
            continue;
        const auto description = row.object().value(QLatin1String("description"));
        if (!description.isString())
            continue;
        shaped += ferrolyn::parseSteel(description.toString()).shape.has_value() ? 1 : 0;
        ++parsed;
    }
    if (parsed == 0) {
        std::fprintf(stderr, "no description in %s\n", argv[1]);
        return 1;
    }
    std::printf("parsed %d descriptions, %d with a shape\n", parsed, shaped);
    return 0;
}
