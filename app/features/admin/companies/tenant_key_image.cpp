#include "features/admin/companies/tenant_key_image.h"

#include "core/encryption/crypto_routines.h"
#include "features/app_bootup/steg_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace ferrolyn {

namespace tenant_key_image_detail {

QString quoted(const char* name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// The pixel bytes of an 8-bit RGBA copy, row by row without padding.
QByteArray rgbaBytesOf(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype rowBytes = qsizetype(rgba.width()) * 4;
    QByteArray out(rowBytes * rgba.height(), Qt::Uninitialized);
    for (int y = 0; y < rgba.height(); ++y)
        memcpy(out.data() + rowBytes * y, rgba.constScanLine(y), size_t(rowBytes));
    return out;
}

QImage decodePng(const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes, "PNG"))
        return QImage();
    return image;
}

} // namespace tenant_key_image_detail

using namespace tenant_key_image_detail;

Vozov5BuildException::Vozov5BuildException(const QString& message)
    : std::runtime_error(("Vozov5BuildException: " + message).toStdString()), m_message(message)
{
}

QString Vozov5BuildException::text() const
{
    return QStringLiteral("Vozov5BuildException: ") + m_message;
}

Json TenantVozov5Builder::readPayload(const QByteArray& rgba, const QString& what)
{
    try {
        return StegDecoder::parseJsonPayload(StegDecoder::decodeFromRgba(rgba));
    } catch (const std::exception& e) {
        throw Vozov5BuildException(QStringLiteral("could not read ") + what + QStringLiteral(" payload: ")
                                   + QString::fromUtf8(e.what()));
    }
}

void TenantVozov5Builder::verify(const QByteArray& png, const Json& expected, const QString& securitySecretKey)
{
    const QImage image = decodePng(png);
    if (image.isNull())
        throw Vozov5BuildException(QStringLiteral("produced bytes are not a valid PNG"));
    const Json back = readPayload(rgbaBytesOf(image), QStringLiteral("produced PNG"));
    for (const auto& [name, value] : expected.items()) {
        const auto it = back.find(name);
        // Objects and lists are not carried as values the client reads.
        if (it == back.end() || value.is_structured() || *it != value)
            throw Vozov5BuildException(QLatin1Char('"') + fromStd(name) + QStringLiteral("\" did not survive the round-trip"));
    }
    const auto token = back.find("security_token");
    const auto key = back.find("decryption_key");
    if (token == back.end() || key == back.end() || !token->is_string() || !key->is_string())
        throw Vozov5BuildException(QStringLiteral("read-back payload is malformed"));
    QString hash;
    try {
        hash = generateHashFromEncryptedData(fromStd(token->get<std::string>()), fromStd(key->get<std::string>()));
    } catch (const std::exception&) {
        hash.clear();
    }
    if (hash != sha256Hex(securitySecretKey.toUtf8()))
        throw Vozov5BuildException(QStringLiteral("security hash does not match the key the backend will store"));
}

Vozov5Payload TenantVozov5Builder::buildSync(const QString& securitySecretKey, const QByteArray& templatePng)
{
    if (securitySecretKey.trimmed().isEmpty())
        throw Vozov5BuildException(QStringLiteral("security key is empty"));
    const QImage decoded = decodePng(templatePng);
    if (decoded.isNull())
        throw Vozov5BuildException(QStringLiteral("template is not a decodable PNG"));
    const QByteArray templateRgba = rgbaBytesOf(decoded);
    try {
        StegDecoder::assertOpaque(templateRgba);
    } catch (const std::logic_error& e) {
        throw Vozov5BuildException(QString::fromUtf8(e.what()));
    }
    const Json payload = readPayload(templateRgba, QStringLiteral("template"));
    const auto keyIt = payload.find("decryption_key");
    if (keyIt == payload.end() || !keyIt->is_string() || keyIt->get<std::string>().empty())
        throw Vozov5BuildException(QStringLiteral("template payload has no ") + quoted("decryption_key"));
    const QString decryptionKey = fromStd(keyIt->get<std::string>());

    const QString token = encryptDataZeroIv(securitySecretKey, decryptionKey);
    Json next = payload;
    next["security_token"] = token; // ordered_json: replaces in place, else appends

    QByteArray rgba = rgbaBytesOf(decoded.copy());
    StegDecoder::encodeIntoRgba(rgba, dumpJsonString(next));
    const QImage carrier(reinterpret_cast<const uchar*>(rgba.constData()), decoded.width(), decoded.height(),
                         decoded.width() * 4, QImage::Format_RGBA8888);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!carrier.save(&buffer, "PNG"))
        throw Vozov5BuildException(QStringLiteral("produced bytes are not a valid PNG"));
    verify(png, next, securitySecretKey);
    return Vozov5Payload{png, token};
}

QCoro::Task<Vozov5Payload> TenantVozov5Builder::build(QString securitySecretKey, QByteArray templatePng)
{
    co_return buildSync(securitySecretKey, templatePng);
}

QByteArray loadTenantKeyTemplate()
{
    QFile file(QString::fromLatin1(kTenantKeyTemplateAsset));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the key image template \"assets/app_bootup/space_5_template.png\" is missing");
    return file.readAll();
}

} // namespace ferrolyn
