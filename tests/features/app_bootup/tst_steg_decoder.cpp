#include "features/app_bootup/decryption_entity.h"
#include "features/app_bootup/key_bundle_errors.h"
#include "features/app_bootup/steg_decoder.h"
#include "features/app_bootup/vozov5_service.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtTest>

using namespace ferrolyn;

namespace {

// Opaque pixels whose colour bytes run through every value, so both low-bit states occur.
QByteArray opaquePixels(int pixels, int seed = 0)
{
    QByteArray rgba(pixels * 4, '\0');
    for (int i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<char>(i % 4 == 3 ? 255 : (i * 37 + seed) & 0xFF);
    return rgba;
}

// Lays `bits` ("0"/"1") into the low bits of fresh opaque pixels, the way a carrier holds them.
QByteArray pixelsCarrying(const QString& bits, int pixels)
{
    QByteArray rgba(pixels * 4, '\0');
    for (int i = 3; i < rgba.size(); i += 4)
        rgba[i] = static_cast<char>(255);
    for (qsizetype k = 0; k < bits.size(); ++k)
        rgba[(k / 3) * 4 + k % 3] = static_cast<char>(bits[k] == QLatin1Char('1') ? 0x11 : 0x10);
    return rgba;
}

QString bitsOf(const QByteArray& latin1)
{
    QString out;
    for (char c : latin1)
        out += QStringLiteral("%1").arg(static_cast<unsigned char>(c), 8, 2, QLatin1Char('0'));
    return out;
}

QByteArray readFixture(const char* name)
{
    QFile file(QStringLiteral(FERROLYN_TEST_DATA_DIR "/key_bundle/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

QByteArray pngOf(const QByteArray& rgba, int width, int height)
{
    QImage image(reinterpret_cast<const uchar*>(rgba.constData()), width, height, width * 4, QImage::Format_RGBA8888);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString latin1Range()
{
    QString all;
    for (int code = 1; code <= 255; ++code)
        all.append(QChar(char16_t(code)));
    return all;
}

} // namespace

class TestStegDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writerThenReaderGivesThePayloadBack_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("pixels");
        QTest::addRow("a bundle-like JSON object comes back unchanged")
            << QStringLiteral(R"({"decryption_key":"k1","security_token":"ab12"})") << 200;
        QTest::addRow("an empty payload comes back empty") << QString() << 20;
        QTest::addRow("every character code from 1 to 255 survives") << latin1Range() << 800;
        QTest::addRow("a bit count that is already a multiple of three needs no fill")
            << QStringLiteral("abcde") << 24; // (5 + 4) * 8 = 72 bits
        QTest::addRow("a payload that fills the picture to its last bit") << QStringLiteral("0123456789") << 38;
    }
    void writerThenReaderGivesThePayloadBack()
    {
        QFETCH(QString, payload);
        QFETCH(int, pixels);
        QByteArray rgba = opaquePixels(pixels);
        const QByteArray before = rgba;
        QByteArray& same = StegDecoder::encodeIntoRgba(rgba, payload);
        QCOMPARE(&same, &rgba);
        QCOMPARE(StegDecoder::decodeFromRgba(rgba), payload);

        // Only the lowest bit of colour bytes inside the stream may change.
        const qsizetype streamBits = ((payload.size() + 4) * 8 + 2) / 3 * 3;
        for (qsizetype i = 0; i < rgba.size(); ++i) {
            const bool alpha = i % 4 == 3;
            const qsizetype bitIndex = (i / 4) * 3 + i % 4;
            const bool inStream = !alpha && bitIndex < streamBits;
            const auto was = static_cast<unsigned char>(before[i]);
            const auto now = static_cast<unsigned char>(rgba[i]);
            if (inStream)
                QCOMPARE(now & 0xFE, was & 0xFE);
            else
                QCOMPARE(now, was);
        }
    }

    void writerFillsToAMultipleOfThreeWithZeros()
    {
        // "A" + "#eol" = 40 bits, filled to 42: bits 40 and 41 are written as 0.
        QByteArray rgba = opaquePixels(20, 1);
        for (int i = 0; i < rgba.size(); ++i)
            if (i % 4 != 3)
                rgba[i] = static_cast<char>(0xFF);
        StegDecoder::encodeIntoRgba(rgba, QStringLiteral("A"));
        // Bits 40 and 41 are pixel 13 green and blue; pixel 14 red (bit 42) is outside the stream.
        QCOMPARE(static_cast<unsigned char>(rgba[13 * 4 + 1]), 0xFEu);
        QCOMPARE(static_cast<unsigned char>(rgba[13 * 4 + 2]), 0xFEu);
        QCOMPARE(static_cast<unsigned char>(rgba[14 * 4 + 0]), 0xFFu);
    }

    void writerRefusesWhatDoesNotFit_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addRow("ten characters need 114 bits and 37 pixels hold 111")
            << QStringLiteral("0123456789") << 148 << QStringLiteral("Payload needs 114 bits; image holds 111");
        QTest::addRow("a trailing partial pixel adds no capacity")
            << QStringLiteral("0123456789") << 151 << QStringLiteral("Payload needs 114 bits; image holds 111");
        QTest::addRow("an empty buffer holds nothing") << QString() << 0
                                                      << QStringLiteral("Payload needs 33 bits; image holds 0");
        QTest::addRow("a character beyond eight bits cannot be carried")
            << QStringLiteral("price €") << 4000 << QStringLiteral("Payload character 8364 at index 6");
    }
    void writerRefusesWhatDoesNotFit()
    {
        QFETCH(QString, payload);
        QFETCH(int, bytes);
        QFETCH(QString, message);
        QByteArray rgba = opaquePixels(bytes / 4);
        rgba.append(QByteArray(bytes % 4, '\x07'));
        const QByteArray before = rgba;
        try {
            StegDecoder::encodeIntoRgba(rgba, payload);
            QFAIL("the writer accepted a payload it cannot hold");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(message), e.what());
        }
        QCOMPARE(rgba, before);
    }

    void opacityCheck_data()
    {
        QTest::addColumn<QByteArray>("rgba");
        QTest::addColumn<QString>("message");
        QByteArray translucent = opaquePixels(4);
        translucent[11] = static_cast<char>(254);
        QTest::addRow("alpha 254 at pixel 2 is named at byte 11")
            << translucent << QStringLiteral("steg template must be fully opaque; found alpha 254 at byte 11");
        QByteArray twice = opaquePixels(4);
        twice[7] = 0;
        twice[15] = 3;
        QTest::addRow("the first translucent pixel is the one named")
            << twice << QStringLiteral("steg template must be fully opaque; found alpha 0 at byte 7");
        QTest::addRow("only opaque pixels pass") << opaquePixels(4) << QString();
        QTest::addRow("an empty buffer passes") << QByteArray() << QString();
    }
    void opacityCheck()
    {
        QFETCH(QByteArray, rgba);
        QFETCH(QString, message);
        try {
            StegDecoder::assertOpaque(rgba);
            QVERIFY2(message.isEmpty(), "a translucent template passed");
        } catch (const std::logic_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    void readerRules_data()
    {
        QTest::addColumn<QByteArray>("rgba");
        QTest::addColumn<QString>("expected");
        const QString marker = bitsOf("#eol");

        QTest::addRow("an empty buffer reads as empty text") << QByteArray() << QString();
        QTest::addRow("the text before the marker is returned")
            << pixelsCarrying(bitsOf("hi") + marker + bitsOf("tail"), 40) << QStringLiteral("hi");
        // Three stray bits shift the marker off the byte grid: the stream is cut after
        // bit 35 anyway and read in groups of eight from the start, giving four
        // characters (0x04 'l' 0xAD 0xED) and dropping the last three bits.
        QTest::addRow("a marker off the byte grid still ends the stream")
            << pixelsCarrying(QStringLiteral("000") + marker + bitsOf("AB"), 30)
            << QString::fromLatin1("\x04l\xAD\xED");
        QTest::addRow("a zero character is dropped")
            << pixelsCarrying(bitsOf(QByteArray("a\0b", 3)) + marker, 20) << QStringLiteral("ab");
        QTest::addRow("without a marker the whole picture is read")
            << pixelsCarrying(bitsOf("xyz"), 8) << QStringLiteral("xyz");
        // 7 whole pixels (21 bits) and a partial pixel of 3 bytes: 24 bits, "Ab!".
        QByteArray partial = pixelsCarrying(bitsOf("Ab!"), 8);
        partial.chop(1);
        QTest::addRow("a trailing partial pixel gives the bytes it has") << partial << QStringLiteral("Ab!");
    }
    void readerRules()
    {
        QFETCH(QByteArray, rgba);
        QFETCH(QString, expected);
        QCOMPARE(StegDecoder::decodeFromRgba(rgba), expected);
    }

    void payloadParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addRow("a JSON object with blanks around it is accepted") << QStringLiteral("  {\"a\":\"b\"}\n") << QString();
        QTest::addRow("blank text is an empty payload") << QStringLiteral(" \t ") << QStringLiteral("Empty steg payload");
        QTest::addRow("a JSON array is not an object")
            << QStringLiteral("[1,2]") << QStringLiteral("Steg payload is not a JSON object");
        QTest::addRow("text that is not JSON is not an object")
            << QStringLiteral("{\"a\":") << QStringLiteral("Steg payload is not a JSON object");
    }
    void payloadParsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        try {
            const Json parsed = StegDecoder::parseJsonPayload(text);
            QVERIFY2(error.isEmpty(), "a bad payload was accepted");
            QCOMPARE(fromStd(parsed.at("a").get<std::string>()), QStringLiteral("b"));
        } catch (const KeyBundleFormatError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    // The fixture was written by an independent script (tests/data/key_bundle).
    void bundleFromAPictureWrittenElsewhere()
    {
        const DecryptionEntity entity = Vozov5Service::entityFromImageBytes(readFixture("carrier_bundle.png"));
        QCOMPARE(entity.decryption_key, QStringLiteral("k-main-7f3a"));
        QCOMPARE(entity.excel_decryption_key, QStringLiteral("k-excel-19"));
        QCOMPARE(entity.security_token, QStringLiteral("00112233445566778899aabbccddeeff"));
        QCOMPARE(entity.search_res_key, QStringLiteral("k-sres"));
    }

    void pngRoundTrip()
    {
        const QString payload = QStringLiteral(R"({"decryption_algo":"a","decryption_key":"b","excel_decryption_key":"c",)"
                                               R"("search_decryption_algo":"d","search_token_key":"e",)"
                                               R"("search_res_key":"f","security_token":"g"})");
        QByteArray rgba = opaquePixels(24 * 24, 5);
        StegDecoder::assertOpaque(rgba);
        StegDecoder::encodeIntoRgba(rgba, payload);
        const QByteArray png = pngOf(rgba, 24, 24);
        QCOMPARE(StegDecoder::decodeImageBytes(png), payload);
        QCOMPARE(Vozov5Service::entityFromImageBytes(png).toJson(), StegDecoder::parseJsonPayload(payload));
    }

    void picturesThatAreNoCarrierFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addRow("bytes that are no picture")
            << QByteArray("GIF89a but not really") << QStringLiteral("space_5: the key-bundle picture could not be decoded");
        QTest::addRow("a PNG cut in half") << readFixture("carrier_bundle.png").left(60)
                                            << QStringLiteral("space_5: the key-bundle picture could not be decoded");
        QTest::addRow("a picture without the marker reads as noise")
            << readFixture("no_marker.png") << QStringLiteral("Steg payload is not a JSON object");
        QTest::addRow("no bytes at all") << QByteArray() << QStringLiteral("Empty steg payload");
        QByteArray blank(64, '\xFE');
        for (int i = 3; i < blank.size(); i += 4)
            blank[i] = '\xFF';
        QTest::addRow("a picture whose low bits are all zero carries nothing")
            << pngOf(blank, 4, 4) << QStringLiteral("Empty steg payload");
    }
    void picturesThatAreNoCarrierFail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        try {
            Vozov5Service::entityFromImageBytes(bytes);
            QFAIL("a picture without a bundle was accepted");
        } catch (const KeyBundleFormatError& e) {
            if (!error.isEmpty())
                QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestStegDecoder)
#include "tst_steg_decoder.moc"
