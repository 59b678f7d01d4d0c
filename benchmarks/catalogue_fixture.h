/*
 * Produces catalogue payloads of a chosen size for timing the reading side. Row values are
 * computed from the row index, so the same count gives the same JSON on each run and timings stay
 * comparable. catalogueJson makes the plain text and sealCatalogue wraps it, calling zlibCompress
 * itself, so its input must not be compressed beforehand. The reader needs the key that was used
 * for sealing, kCatalogueKey by default.
 */
#pragma once

// The product catalogue as the backend sends it, for the catalogue
// benchmarks: rows of JSON, zlib-compressed, base64, AES-256-CBC with a zero
// IV, hex.

#include "core/encryption/crypto_routines.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <stdexcept>

namespace bench {

inline const QString kCatalogueKey = QStringLiteral("bench-catalogue-key");

// With `catalogueColumns` each row also carries the pricing, increment,
// bundle and dropdown columns that the row normaliser rewrites.
inline QByteArray catalogueJson(int rowCount, bool catalogueColumns = false)
{
    using ferrolyn::Json;
    Json rows = Json::array();
    for (int i = 0; i < rowCount; ++i) {
        const QString sku = QStringLiteral("A36-PL-%1").arg(i);
        const QString name = QStringLiteral("Plate A36 hot-rolled %1 x %2").arg(i % 97).arg(i % 13);
        // Row 17, for example, has thickness 0.25 + 1 * 0.125 = 0.375, price 240 + 8.5 = 248.5 and
        // grade A572-50, since 17 % 3 is 2.
        Json row = {{"id", i},
                    {"sku", ferrolyn::toStd(sku)},
                    {"name", ferrolyn::toStd(name)},
                    {"grade", i % 3 == 0 ? "A36" : "A572-50"},
                    {"thickness_in", 0.25 + (i % 16) * 0.125},
                    {"price", 240.0 + (i % 1000) * 0.5},
                    {"in_stock", i % 5 != 0},
                    {"tags", Json::array({"plate", i % 2 ? "cut-to-size" : "mill"})}};
        if (catalogueColumns) {
            row["Product_ID"] = ferrolyn::toStd(sku);
            row["Neutral_Pricing_EA"] = 12.5 + (i % 40);
            row["Neutral_Pricing_FT"] = 3.25 + (i % 9);
            row["Order_Increment_EA"] = 1 + i % 4;
            row["EA_BDL"] = 10 + i % 30;
            row["QUM_Dropdown_Options"] = "FT, EA, CWT";
            row["PUM_Dropdown_Options"] = "EA,LB";
        }
        rows.push_back(std::move(row));
    }
    const std::string text = rows.dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

inline QByteArray zlibCompress(const QByteArray& plain)
{
    // size goes in as the worst-case room and comes back as the bytes written. The truncate below
    // depends on that, because the rest of the buffer is uninitialised.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
                  static_cast<uLong>(plain.size()), 6) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// hex(AES-CBC zero IV(base64(zlib(json)))).
inline QString sealCatalogue(const QByteArray& json, const QString& key = kCatalogueKey)
{
    // Base64 output is plain ASCII, so the Latin-1 conversion loses nothing.
    return ferrolyn::encryptDataZeroIv(QString::fromLatin1(zlibCompress(json).toBase64()), key);
}

} // namespace bench
