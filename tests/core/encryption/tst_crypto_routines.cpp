/*
 * Checks the routines that encrypt and decrypt hex text, hash what was decrypted, and inflate
 * base64 payloads. Fixed vectors settle the basic results. Generated inputs then probe the edges
 * where long work is split: wide steps of the hex reader, 64 KiB slices, chunks shared with a
 * helper thread, and the first buffer of the inflate. Many cases run the same input through two
 * entry points, UTF-16 text and raw bytes, and require the same result or the same error message.
 * The private open() at the end turns the routine names used in the tables into calls.
 */
#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "core/encryption/secure_random.h"
#include "core/utils/page_buffer.h"

#include "support/encryption_fixtures.h"
#include "core/encryption/fixture_key.h"

#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <zlib.h>

using namespace ferrolyn;
using ferrolyn::test::kFixtureKey;
using ferrolyn::test::FixedRandom;
using ferrolyn::test::readEncryptionFixture;
using ferrolyn::test::readEncryptionTable;

namespace {

// The table stores plain texts as hex, which lets a row carry tabs, line breaks and non-Latin
// letters.
QString textOfHex(const QString& hex)
{
    return QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
}

// Runs `fn` and returns the CryptoError it throws (or fails the test).
template <typename Error>
QString expectThrow(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        // The two bracketed results make the caller's own check fail: they match no expected
        // message, and tests that accept any wording look for the leading '<'.
        qWarning("unexpected exception type: %s", e.what());
        return QStringLiteral("<wrong exception type>");
    }
    return QStringLiteral("<nothing thrown>");
}

} // namespace

// The class holds no state. What passes between tests is kept by the routines themselves, such as
// a thread's cipher, and some tests below are about exactly that.
class TestCryptoRoutines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownAnswers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("iv");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cipher");
        for (const QStringList& row : readEncryptionTable(QStringLiteral("aes_vectors.tsv")))
            QTest::newRow(qPrintable(row[0])) << row[1] << row[2] << textOfHex(row[3]) << row[4];
    }

    // Vectors made with the openssl command line (make_vectors.sh).
    void knownAnswers()
    {
        QFETCH(QString, key);
        QFETCH(QString, iv);
        QFETCH(QString, plain);
        QFETCH(QString, cipher);

        // The size is taken in UTF-8 bytes, because a QString counts UTF-16 units. Padding adds 1
        // to 16 bytes, so the body always has one block more than the whole blocks of text: 0
        // bytes give 32 digits, 15 bytes also 32, and 16 bytes give 64.
        const qsizetype utf8Size = plain.toUtf8().size();
        QCOMPARE(cipher.size(), (utf8Size / 16 + 1) * 32);

        // The colon form and the prefixed-IV form carry any IV.
        QCOMPARE(commonUiBackendDecryption(iv + QLatin1Char(':') + cipher, key), plain);
        QCOMPARE(decryptData(iv + cipher, key, true), plain);

        // encryptData picks its own IV, so the random source is made to hand out the IV of the
        // row. Only then can the ciphertext be compared digit for digit.
        FixedRandom random(QByteArray::fromHex(iv.toLatin1()));
        {
            ScopedSecureRandomOverride useFixed(random);
            QCOMPARE(encryptData(plain, key), iv + cipher);
        }
        // encryptData must have drawn all the bytes of the IV.
        QVERIFY(random.drained());

        // The form without an IV can be compared only where the row's IV is 16 zero bytes, written
        // as 32 zero digits.
        if (iv == QString(32, QLatin1Char('0'))) {
            QCOMPARE(encryptDataZeroIv(plain, key), cipher);
            QCOMPARE(decryptData(cipher, key), plain);
            // Upper case and surrounding white space are accepted.
            QCOMPARE(decryptData(QStringLiteral(" ") + cipher.toUpper() + QStringLiteral("\r\n"), key), plain);
        }
    }

    void encryptDataDrawsAFreshIvEachTime()
    {
        const QString text = QStringLiteral("same text, same key");
        const QString first = encryptData(text, kFixtureKey);
        const QString second = encryptData(text, kFixtureKey);
        QVERIFY(first != second);
        // The first 32 digits are the IV itself. Comparing them alone shows that the difference
        // starts there and is not just in the body.
        QVERIFY(first.left(32) != second.left(32));
        QCOMPARE(decryptData(first, kFixtureKey, true), text);
        QCOMPARE(decryptData(second, kFixtureKey, true), text);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(first).hasMatch());
        // An empty text still gets one block of padding: 32 digits of IV and 32 of body here, and
        // the 32 of body alone in the zero-IV form.
        QCOMPARE(encryptData(QString(), kFixtureKey).size(), 64);
        QCOMPARE(encryptDataZeroIv(QString(), kFixtureKey).size(), 32);
    }

    void formatErrors_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        // The same message covers a text with no digits and one with an odd number of them.
        const QString len = QStringLiteral("Invalid hex string length");
        const QString colon = QStringLiteral("Invalid encrypted data format (expected iv:cipher)");
        QTest::newRow("an empty text has no bytes") << "zero" << "" << len;
        QTest::newRow("white space alone is empty once trimmed") << "zero" << " \n\t" << len;
        QTest::newRow("an odd number of digits") << "zero" << "abc" << len;
        QTest::newRow("odd after trimming") << "prefixed" << "  0a1 \n" << len;
        // All 32 digits are used up by the IV, so the length is valid hex and the failure has to
        // come from the missing body.
        QTest::newRow("16 bytes hold an IV but no body")
            << "prefixed" << "000102030405060708090a0b0c0d0e0f" << "Ciphertext too short for IV + body";
        QTest::newRow("a text without a colon") << "colon" << "00112233" << colon;
        QTest::newRow("a text with two colons") << "colon" << "0011:2233:4455" << colon;
        // The single colon satisfies the format check, so the failure comes from reading an empty
        // part as hex.
        QTest::newRow("a colon alone splits into two empty parts") << "colon" << ":" << len;
        // The body is a whole block and sound, so the three digits in front of the colon are what
        // fails.
        QTest::newRow("an odd IV part") << "colon" << "001:00112233445566778899aabbccddeeff" << len;
        QTest::newRow("an odd token for the security digest") << "hash" << "f" << len;
    }

    void formatErrors()
    {
        QFETCH(QString, routine);
        QFETCH(QString, input);
        QFETCH(QString, message);
        QCOMPARE(expectThrow<CryptoFormatError>([&] { open(routine, input, kFixtureKey); }), message);
    }

    void badHexDigits_data()
    {
        // The inputs all have an even length. They get past the length check and reach the reading
        // of digits.
        QTest::addColumn<QString>("input");
        QTest::newRow("letters past f") << "00zz";
        // A general number parser would take "-1" as a number, while hex digits have no sign.
        QTest::newRow("a sign is not a digit") << "-1ff";
        QTest::newRow("a blank inside the text") << "00 11 2233";
        // These are Arabic-Indic digits, which Unicode counts as decimal digits. A check based on
        // Unicode's digit class would let them through.
        QTest::newRow("a non-Latin digit") << QStringLiteral("00\u0661\u0662");
        // U+0130 and U+0161 end in the bits of '0' and 'a'.
        QTest::newRow("characters whose low bits read as digits") << QStringLiteral("00\u0130\u0161");
    }

    void badHexDigits()
    {
        QFETCH(QString, input);
        const QString message = expectThrow<CryptoFormatError>([&] { decryptData(input, kFixtureKey); });
        QVERIFY2(message.startsWith(QStringLiteral("Invalid hex byte")), qPrintable(message));
    }

    // Long texts go through the block reader: every byte value in either
    // letter case reads back, and a bad character anywhere in a block is
    // reported at its own pair.
    void longHexReadsEveryDigit()
    {
        // Three rounds of 256 values make 768 bytes, or 1536 digits, so each byte value turns up
        // at three places.
        QByteArray bytes;
        for (int round = 0; round < 3; ++round) {
            for (int b = 0; b < 256; ++b)
                bytes.append(static_cast<char>(b));
        }
        const QString lower = bytesToHex(bytes);
        QString mixed = lower.toUpper();
        // Every third digit goes back to lower case. As 3 is odd, this falls in turn on the first
        // and the second digit of a pair: index 0 opens pair 0, index 3 closes pair 1, index 6
        // opens pair 3.
        for (qsizetype i = 0; i < mixed.size(); i += 3)
            mixed[i] = lower[i];
        for (const QString& hex : {lower, lower.toUpper(), mixed})
            QCOMPARE(hexToBytes(hex), bytes);
    }

    void badDigitInLongHex_data()
    {
        QTest::addColumn<QChar>("bad");
        QTest::addColumn<int>("position");
        // The ASCII marks are the direct neighbours of the digit ranges: '/' and ':' around 0 to
        // 9, '@' and 'G' around A to F, the backtick and 'g' around a to f. The others resemble a
        // digit once bits are dropped: U+00C1 is 'A' with the top bit set, and U+8030 has the low
        // byte of '0'.
        const std::pair<const char*, QChar> characters[] = {
            {"g", QLatin1Char('g')},       {"G", QLatin1Char('G')},       {"slash", QLatin1Char('/')},
            {"colon", QLatin1Char(':')},   {"at", QLatin1Char('@')},      {"backtick", QLatin1Char('`')},
            {"NUL", QChar(0)},             {"U+00C1", QChar(0x00c1)},     {"U+0141 ends in 'A'", QChar(0x0141)},
            {"U+0130 ends in '0'", QChar(0x0130)}, {"U+FF10 fullwidth 0", QChar(0xff10)}, {"U+8030", QChar(0x8030)},
        };
        for (const auto& [name, bad] : characters) {
            // These are both ends of the first 32 digits, the start of the next 32, a place in the
            // middle and the last of the 96 digits.
            for (const int position : {0, 31, 32, 77, 95})
                QTest::addRow("%s at %d", name, position) << bad << position;
        }
    }

    void badDigitInLongHex()
    {
        QFETCH(QChar, bad);
        QFETCH(int, position);
        // 48 bytes of 0x5a become 96 good digits, of which one is then replaced.
        QString hex = bytesToHex(QByteArray(48, '\x5a'));
        hex[position] = bad;
        // Integer division rounds down to the first digit of the pair: position 77 is reported as
        // 76 and 95 as 94.
        const int pair = position / 2 * 2;
        const QString expected =
            QStringLiteral("Invalid hex byte \"%1\" at position %2").arg(hex.mid(pair, 2)).arg(pair);
        QCOMPARE(expectThrow<CryptoFormatError>([&] { hexToBytes(hex); }), expected);
    }

    // Long ciphertexts are decoded and decrypted a slice at a time: sizes on
    // either side of a slice's end open whole, by every zero-IV routine.
    void longCiphertextOpensWhole_data()
    {
        QTest::addColumn<int>("plainSize");
        // A slice is 65536 bytes of ciphertext.
        constexpr int slice = 64 << 10;
        // Padding decides where the ciphertext ends. A text of slice - 17 bytes gives 65520, slice
        // - 16 and slice - 1 both give exactly 65536, and slice itself spills over to 65552.
        for (const int size : {100, slice - 17, slice - 16, slice - 1, slice, slice + 1, 3 * slice + 5})
            QTest::addRow("%d bytes", size) << size;
    }

    void longCiphertextOpensWhole()
    {
        QFETCH(int, plainSize);
        QString plain(plainSize, Qt::Uninitialized);
        // This yields printable ASCII from ' ' to '~', so one character is one byte and toLatin1()
        // equals the UTF-8 form. The i / 251 term shifts the pattern as it goes. At the largest
        // size the product is about 1.56 billion, which still fits an int.
        for (int i = 0; i < plainSize; ++i)
            plain[i] = QLatin1Char(char(' ' + (i * 7919 + i / 251) % 95));
        const QString hex = encryptDataZeroIv(plain, kFixtureKey);
        QCOMPARE(decryptData(hex, kFixtureKey), plain);
        // The white space shifts the digits within the text, so a slice must be counted from the
        // first digit and not from the start of the string.
        QCOMPARE(crypto_detail::decryptZeroIvBytes(QStringLiteral("  ") + hex + QStringLiteral("\n"), kFixtureKey),
                 plain.toLatin1());
        // The digest is taken over the decrypted bytes, not over the hex, and must come out the
        // same when they arrive slice by slice.
        QCOMPARE(generateHashFromEncryptedData(hex, kFixtureKey), sha256Hex(plain.toLatin1()));
    }

    // A bad digit anywhere in a long ciphertext is reported at its own pair,
    // also where the key is bad too or the length is not whole blocks: the
    // hex is judged first.
    void badDigitInLongCiphertext_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("extraDigits");
        constexpr int slice = 64 << 10; // bytes, twice as many digits
        // A lone high surrogate cannot be written as UTF-8, so this key can never be turned into
        // bytes.
        const QString badKey = QStringLiteral("key") + QChar(0xD800);
        // In digits a slice is 2 * slice long. The places are the first digit, the last one of
        // slice one, the first of slice two, one inside slice three and the last of all.
        for (const int position : {0, 2 * slice - 1, 2 * slice, 4 * slice + 33, 6 * slice - 1}) {
            QTest::addRow("at %d", position) << position << kFixtureKey << 0;
            QTest::addRow("at %d, bad key", position) << position << badKey << 0;
            // Two more digits are one more byte, which leaves the hex well formed but the
            // ciphertext longer than whole blocks.
            QTest::addRow("at %d, a byte past whole blocks", position) << position << kFixtureKey << 2;
        }
    }

    void badDigitInLongCiphertext()
    {
        QFETCH(int, position);
        QFETCH(QString, key);
        QFETCH(int, extraDigits);
        // 196607 characters plus one byte of padding are exactly three slices, or 393216 digits,
        // as the next line confirms.
        QString hex = encryptDataZeroIv(QString(3 * (64 << 10) - 1, QLatin1Char('q')), kFixtureKey);
        QCOMPARE(hex.size(), 6 * (64 << 10));
        hex += QString(extraDigits, QLatin1Char('0'));
        // Placed last, so that the extra digits cannot move it. With a bad key or a bad length as
        // well, the message must still be the one about the digit.
        hex[position] = QLatin1Char('g');
        const int pair = position / 2 * 2;
        const QString expected =
            QStringLiteral("Invalid hex byte \"%1\" at position %2").arg(hex.mid(pair, 2)).arg(pair);
        QCOMPARE(expectThrow<CryptoFormatError>([&] { decryptData(hex, key); }), expected);
        // The digest routine must report the same pair, even though it works on the decrypted
        // bytes as they come.
        QCOMPARE(expectThrow<CryptoFormatError>([&] { generateHashFromEncryptedData(hex, key); }), expected);
    }

    // The download's hex read as UTF-8 bytes opens to the same bytes, and
    // fails with the same error, as the same text read as UTF-16.
    void utf8HexOpensAsUtf16Hex_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("plain"); // empty where it must fail
        constexpr int slice = 64 << 10;
        QByteArray longPlain(3 * slice + 5, Qt::Uninitialized);
        for (int i = 0; i < longPlain.size(); ++i)
            longPlain[i] = char(' ' + (i * 7919 + i / 251) % 95);
        const QString longHex = encryptDataZeroIv(QString::fromLatin1(longPlain), kFixtureKey);
        // With padding this is three blocks, or 96 digits.
        const QByteArray shortPlain("forty-seven bytes of a short catalogue payload");
        const QString shortHex = encryptDataZeroIv(QString::fromLatin1(shortPlain), kFixtureKey);
        // Long enough for a second thread to help: chunks of 64 KiB, each
        // started from the block before it (the block that ends at digit
        // `splitDigit` starts the chunk there).
        QByteArray helpedPlain(3 * (1 << 20) - 1, Qt::Uninitialized);
        // The characters run from '0' to 'z', all ASCII, so the Latin-1 bytes and the UTF-8 bytes
        // are the same.
        for (int i = 0; i < helpedPlain.size(); ++i)
            helpedPlain[i] = char('0' + (i * 31 + i / 4099) % 75);
        const QString helpedHex = encryptDataZeroIv(QString::fromLatin1(helpedPlain), kFixtureKey);
        // The padded text is 3 MiB, so there are 6291456 digits and the middle is digit 3145728. A
        // 64 KiB chunk is 131072 digits, which puts the middle exactly at the start of the 25th
        // chunk.
        const int splitDigit = int(helpedHex.size()) / 2;
        const QString badKey = QStringLiteral("key") + QChar(0xD800);
        // The text is taken by value, so the shared fixture stays whole for the rows that follow.
        const auto withAt = [](QString hex, int at, QChar c) {
            hex[at] = c;
            return hex;
        };

        QTest::newRow("long, across chunks") << longHex << kFixtureKey << longPlain;
        QTest::newRow("upper case") << longHex.toUpper() << kFixtureKey << longPlain;
        QTest::newRow("short, no wide step") << shortHex << kFixtureKey << shortPlain;
        QTest::newRow("ASCII white space around") << QStringLiteral(" \t") + shortHex + QStringLiteral("\r\n") << kFixtureKey
                                                  << shortPlain;
        // U+00A0 and U+2028 are white space too, but take two and three bytes in UTF-8. Trimming
        // the bytes must remove them just as trimming the text does.
        QTest::newRow("no-break spaces around") << QChar(0xA0) + longHex + QChar(0x2028) << kFixtureKey << longPlain;
        for (const int at : {0, 63, 64, 2 * slice + 1, int(longHex.size()) - 1})
            QTest::addRow("bad digit at %d", at) << withAt(longHex, at, QLatin1Char('g')) << kFixtureKey << QByteArray();
        // From this letter on, byte offsets and character offsets no longer agree, and the error
        // must still read the same from both forms.
        QTest::newRow("two-byte character inside")
            << withAt(longHex, 4 * slice + 7, QChar(0xE9)) << kFixtureKey << QByteArray();
        QTest::newRow("bad digit, bad key") << withAt(longHex, 65, QLatin1Char('z')) << badKey << QByteArray();
        QTest::newRow("bad key") << longHex << badKey << QByteArray();
        QTest::newRow("wrong key") << longHex << QStringLiteral("another key") << QByteArray();
        QTest::newRow("helped") << helpedHex << kFixtureKey << helpedPlain;
        QTest::newRow("helped, upper case") << helpedHex.toUpper() << kFixtureKey << helpedPlain;
        // The first two places are in the block before the middle, at its first and last digit.
        // The chunk that starts at the middle needs that block, so a bad digit there concerns two
        // chunks while it must be reported once.
        for (const int at : {splitDigit - 32, splitDigit - 1, splitDigit, int(helpedHex.size()) - 1})
            QTest::addRow("helped, bad digit at %d", at)
                << withAt(helpedHex, at, QLatin1Char('x')) << kFixtureKey << QByteArray();
        // Whichever chunk is finished first, the bytes must name the same pair as the UTF-16 text
        // does.
        QTest::newRow("helped, bad digits in two chunks")
            << withAt(withAt(helpedHex, splitDigit + 4001, QLatin1Char('x')), 77, QLatin1Char('y')) << kFixtureKey
            << QByteArray();
        QTest::newRow("helped, wrong key") << helpedHex << QStringLiteral("another key") << QByteArray();
        QTest::newRow("helped, bad key") << helpedHex << badKey << QByteArray();
        QTest::newRow("odd length") << longHex + QLatin1Char('0') << kFixtureKey << QByteArray();
        // One byte too many: the hex can be read, but the length is not a multiple of 16.
        QTest::newRow("not whole blocks") << longHex + QStringLiteral("00") << kFixtureKey << QByteArray();
        QTest::newRow("empty") << QString() << kFixtureKey << QByteArray();
        QTest::newRow("blank") << QStringLiteral(" \n") << kFixtureKey << QByteArray();
    }

    void utf8HexOpensAsUtf16Hex()
    {
        QFETCH(QString, hex);
        QFETCH(QString, key);
        QFETCH(QByteArray, plain);
        // The bytes, or the kind and message of the failure.
        const auto outcome = [&](const std::function<QByteArray()>& open) -> QString {
            // Handlers are tried in order, so the general CryptoError comes last. In front it
            // would also catch the kinds derived from it, and the name in the result would be
            // lost.
            try {
                return QString::fromLatin1(open().toHex());
            } catch (const Utf8Error& e) {
                return QStringLiteral("Utf8Error: ") + e.message();
            } catch (const CryptoFormatError& e) {
                return QStringLiteral("CryptoFormatError: ") + e.message();
            } catch (const CipherError& e) {
                return QStringLiteral("CipherError: ") + e.message();
            } catch (const CryptoError& e) {
                return QStringLiteral("CryptoError: ") + e.message();
            }
        };
        // The type of the view picks the overload: QStringView here, QByteArrayView below.
        const QString asUtf16 = outcome([&] { return crypto_detail::decryptZeroIvBytes(QStringView(hex), key); });
        const QByteArray utf8 = hex.toUtf8();
        const QString asUtf8 = outcome([&] { return crypto_detail::decryptZeroIvBytes(QByteArrayView(utf8), key); });
        QCOMPARE(asUtf8, asUtf16);
        // Equal outcomes would also satisfy the check above if both had gone wrong in the same
        // way, so the row says which kind is due. A success is written as hex digits and cannot
        // contain "Error: ".
        if (plain.isEmpty())
            QVERIFY2(asUtf16.contains(QLatin1String("Error: ")), qPrintable(asUtf16.left(80)));
        else
            QCOMPARE(asUtf8, QString::fromLatin1(plain.toHex()));
    }

    // Long hex read a run of lowercase digits at a time: one other character
    // in any lane of a step, in the first or a later run, or in the pairs
    // read one by one before the first step, reads as the same digit (upper
    // case) or fails at its own pair, from UTF-16 and from UTF-8 bytes.
    void oneOtherCharacterInLowercaseHex_data()
    {
        QTest::addColumn<int>("character"); // -1: the digit there in upper case
        const std::pair<const char*, int> characters[] = {
            {"upper case", -1}, {"g", 'g'},         {"backtick", '`'},  {"colon", ':'},
            {"NUL", 0},         {"byte 0xd7", 0xd7}, {"byte 0xff", 0xff},
        };
        for (const auto& [name, character] : characters)
            QTest::newRow(name) << character;
    }

    void oneOtherCharacterInLowercaseHex()
    {
        QFETCH(int, character);
        // 5000 bytes are padded to 5008, which gives 10016 digits.
        QByteArray plain(5000, Qt::Uninitialized);
        for (int i = 0; i < plain.size(); ++i)
            plain[i] = char('a' + (i * 7 + i / 13) % 26);
        const QString hex = encryptDataZeroIv(QString::fromLatin1(plain), kFixtureKey);
        // Found once from the untouched hex and used as the expected bytes wherever the
        // replacement is still the same digit.
        const QByteArray cipher = hexToBytes(hex);
        std::vector<int> positions;
        for (int p = 0; p < 96; ++p) // the pairs before the first step, both halves of a step
            positions.push_back(p);
        for (int p = 2048 - 2; p < 2048 + 66; ++p) // the end of the first run, the start of the second
            positions.push_back(p);
        positions.insert(positions.end(), {int(hex.size()) - 65, int(hex.size()) - 1});
        // Odd starts leave no wide load on a boundary; even ones start with a
        // few pairs read one by one.
        for (const int start : {0, 6, 17}) {
            // The blanks move the digits to another place in memory. They are cut off again by
            // sliced(start) or mid(start), so reported positions count from the first digit and
            // not from the padding.
            const QString padding(start, QLatin1Char(' '));
            for (const int at : positions) {
                QByteArray utf8 = (padding + hex).toLatin1();
                QChar replaced;
                if (character < 0) {
                    replaced = hex[at].toUpper();
                    utf8[start + at] = char(replaced.unicode());
                } else {
                    // As a QChar, 0xd7 is a complete character, while the single byte 0xd7 is
                    // broken UTF-8 when a hex digit follows. The two copies then say different
                    // things, which is why the bytes are later compared with their own reading as
                    // text.
                    replaced = QChar(character);
                    utf8[start + at] = char(character);
                }
                QString utf16 = padding + hex;
                utf16[start + at] = replaced;
                const QString where = QStringLiteral("start %1, digit %2").arg(start).arg(at);
                // Ignoring case, the replacement is the same digit only in the upper-case row. The
                // decimal digits have no upper case and stay as they were.
                const bool digit = hex[at].toLower() == replaced.toLower();
                if (digit) {
                    // The padded text goes in whole here, so hexToBytes has to skip the leading
                    // blanks itself.
                    QCOMPARE(hexToBytes(utf16), cipher);
                    QCOMPARE(crypto_detail::decryptZeroIvBytes(QByteArrayView(utf8).sliced(start), kFixtureKey), plain);
                    continue;
                }
                // For the digit at 2047 the pair starts at 2046, and the quoted text is the two
                // characters found there.
                const int pair = at / 2 * 2;
                const QString expected = QStringLiteral("Invalid hex byte \"%1\" at position %2")
                                             .arg(utf16.mid(start + pair, 2))
                                             .arg(pair);
                QCOMPARE(expectThrow<CryptoFormatError>([&] { hexToBytes(QStringView(utf16).mid(start)); }), expected);
                // From bytes the text is what the bytes read as UTF-8.
                const QString asText = QString::fromUtf8(utf8.mid(start));
                const QString fromBytes = expectThrow<CryptoFormatError>(
                    [&] { crypto_detail::decryptZeroIvBytes(QByteArrayView(utf8).sliced(start), kFixtureKey); });
                const QString fromText = expectThrow<CryptoFormatError>(
                    [&] { crypto_detail::decryptZeroIvBytes(QStringView(asText), kFixtureKey); });
                QVERIFY2(fromBytes == fromText, qPrintable(where + QStringLiteral(": ") + fromBytes));
                QVERIFY2(fromBytes.startsWith(QLatin1String("Invalid hex")), qPrintable(where + QStringLiteral(": ") + fromBytes));
            }
        }
    }

    // Every byte value, in each lane of a wide step of lowercase hex: a
    // digit of either case reads as that digit, anything else fails at its
    // own pair, from UTF-8 bytes as from the same text as UTF-16.
    void everyByteValueInLowercaseHex()
    {
        // 300 bytes are padded to 304, which gives 608 digits and leaves plenty on either side of
        // the places tested.
        QByteArray plain(300, Qt::Uninitialized);
        for (int i = 0; i < plain.size(); ++i)
            plain[i] = char('a' + (i * 11 + i / 7) % 26);
        const QByteArray hex = encryptDataZeroIv(QString::fromLatin1(plain), kFixtureKey).toLatin1();
        // A success becomes hex and a failure its message, so one text comparison covers both
        // endings.
        const auto outcome = [](const std::function<QByteArray()>& open) -> QString {
            try {
                return QString::fromLatin1(open().toHex());
            } catch (const CryptoError& e) {
                return e.message();
            }
        };
        for (int byte = 0; byte < 256; ++byte) {
            // A view made from a literal ends before its terminating NUL, so byte 0 does not count
            // as a digit.
            const bool digit = QByteArrayView("0123456789abcdefABCDEF").contains(char(byte));
            // The odd step switches between the first and the second digit of a pair: 100, 105,
            // 110 and so on up to 160, 13 places for each value.
            for (int at = 100; at < 164; at += 5) {
                QByteArray utf8 = hex;
                utf8[at] = char(byte);
                // A byte of 0x80 or more is followed by a hex digit here and cannot form a
                // character, so it reads as one U+FFFD. Positions in the text and in the bytes
                // therefore stay the same.
                const QString text = QString::fromUtf8(utf8);
                const QString where = QStringLiteral("byte 0x%1 at %2").arg(byte, 2, 16, QLatin1Char('0')).arg(at);
                const QString fromBytes =
                    outcome([&] { return crypto_detail::decryptZeroIvBytes(QByteArrayView(utf8), kFixtureKey); });
                const QString fromText =
                    outcome([&] { return crypto_detail::decryptZeroIvBytes(QStringView(text), kFixtureKey); });
                QVERIFY2(fromBytes == fromText, qPrintable(where + QStringLiteral(": ") + fromBytes));
                if (digit) {
                    // Another digit makes another ciphertext, which may or may not still decrypt.
                    // What can be required is that the digits read correctly and that, as checked
                    // above, both forms end alike.
                    QVERIFY2(hexToBytes(text) == QByteArray::fromHex(utf8), qPrintable(where));
                } else {
                    const QString expected = QStringLiteral("Invalid hex byte \"%1\" at position %2")
                                                 .arg(text.mid(at / 2 * 2, 2))
                                                 .arg(at / 2 * 2);
                    QVERIFY2(fromBytes == expected, qPrintable(where + QStringLiteral(": ") + fromBytes));
                }
            }
        }
    }

    // Sound hex under a key that is not text is the key's failure.
    void longCiphertextUnderBadKeyIsTheKeysFailure()
    {
        // With 70000 characters the ciphertext is longer than one slice.
        const QString hex = encryptDataZeroIv(QString(70000, QLatin1Char('q')), kFixtureKey);
        const QString message =
            expectThrow<Utf8Error>([&] { decryptData(hex, QStringLiteral("key") + QChar(0xD800)); });
        QVERIFY2(!message.startsWith(QLatin1Char('<')), qPrintable(message));
    }

    // Opens long enough to be helped, from several threads at once and with
    // bad ones among them: the one helper thread serves one open at a time,
    // so most helpers start after their open has returned, and each open
    // still gives its own bytes or its own failure.
    void helpedOpensAtOnceKeepTheirOwnResults()
    {
        QByteArray plain(2 * (1 << 20) + 3, Qt::Uninitialized);
        for (int i = 0; i < plain.size(); ++i)
            plain[i] = char('a' + (i * 13 + i / 977) % 26);
        const QByteArray good = encryptDataZeroIv(QString::fromLatin1(plain), kFixtureKey).toUtf8();
        QByteArray bad = good;
        // The bad digit is near the end, so much of the text may already have been worked on when
        // it is found.
        bad[bad.size() - 40] = 'x';
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 6; ++t) {
            // The counter t is captured by value, because the loop goes on changing it while the
            // thread runs. The rest is captured by reference and lives until after the joins.
            threads.emplace_back([&, t] {
                for (int round = 0; round < 4; ++round) {
                    // Over 6 threads and 4 rounds this picks 8 of the 24 opens to fail. Thread 0
                    // fails in rounds 0 and 3, thread 1 in round 2.
                    const bool failing = (t + round) % 3 == 0;
                    try {
                        const QByteArray out =
                            crypto_detail::decryptZeroIvBytes(QByteArrayView(failing ? bad : good), kFixtureKey);
                        // A wrong result is only counted here, since QCOMPARE would just return
                        // from the lambda and not from the test. An exception of another type
                        // would leave the thread and end the program.
                        if (failing || out != plain)
                            ++wrong;
                    } catch (const CryptoFormatError&) {
                        if (!failing)
                            ++wrong;
                    }
                }
            });
        }
        // The joins come before the comparison: QCOMPARE returns on failure, and destroying a
        // thread that has not been joined ends the program.
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
    }

    void cipherAndUtf8Failures_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        for (const QStringList& row : readEncryptionTable(QStringLiteral("failures.tsv")))
            QTest::newRow(qPrintable(row[0])) << row[1] << row[2] << row[3] << row[4];
    }

    // Inputs that openssl itself rejects, and plain bytes that are not UTF-8.
    void cipherAndUtf8Failures()
    {
        QFETCH(QString, routine);
        QFETCH(QString, key);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The word "utf8" in the table asks for Utf8Error and any other word for CipherError. The
        // wording of the message is left open, and only the bracketed markers are refused.
        const QString message = expected == QLatin1String("utf8")
                                    ? expectThrow<Utf8Error>([&] { open(routine, input, key); })
                                    : expectThrow<CipherError>([&] { open(routine, input, key); });
        QVERIFY2(!message.startsWith(QLatin1Char('<')), qPrintable(message));
    }

    // A thread's cipher is kept from one message to the next: after any of
    // these failures, and from one key to another, every known message
    // still opens and seals as it does alone.
    void messagesAfterAFailureKeepTheirOwnKeys_data() { cipherAndUtf8Failures_data(); }

    void messagesAfterAFailureKeepTheirOwnKeys()
    {
        // The rows are those of the failure table, so each kind of failure in it is followed by
        // all the known messages.
        QFETCH(QString, routine);
        QFETCH(QString, key);
        QFETCH(QString, input);
        // The failing input is opened again before each vector, so every good message comes
        // directly after a failure and also changes the key.
        for (const QStringList& row : readEncryptionTable(QStringLiteral("aes_vectors.tsv"))) {
            try {
                open(routine, input, key);
                // QFAIL leaves the test by returning, so the handler below does not swallow it.
                QFAIL("the failing input opened");
            } catch (const CryptoError&) {
            }
            const QString plain = textOfHex(row[3]);
            // Columns 1, 2 and 4 of the row are the key, the IV and the ciphertext. The IV is put
            // in front for the prefixed form.
            QCOMPARE(decryptData(row[2] + row[4], row[1], true), plain);
            FixedRandom random(QByteArray::fromHex(row[2].toLatin1()));
            // The override ends with this pass of the loop, before the random source declared
            // above it goes away.
            ScopedSecureRandomOverride useFixed(random);
            QCOMPARE(encryptData(plain, row[1]), row[2] + row[4]);
        }
    }

    void unpairedSurrogateInPlainTextIsRefused()
    {
        // QString::toUtf8() would quietly put a replacement character here, and the text would no
        // longer come back as it was. The routines must refuse it instead.
        const QString broken = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd");
        QVERIFY(!expectThrow<Utf8Error>([&] { encryptData(broken, kFixtureKey); }).startsWith(QLatin1Char('<')));
        QVERIFY(!expectThrow<Utf8Error>([&] { encryptDataZeroIv(broken, kFixtureKey); }).startsWith(QLatin1Char('<')));
    }

    void securityDigests_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QString>("digest");
        for (const QStringList& row : readEncryptionTable(QStringLiteral("hash_vectors.tsv")))
            QTest::newRow(qPrintable(row[0])) << row[1] << row[2] << row[3];
    }

    void securityDigests()
    {
        QFETCH(QString, key);
        QFETCH(QString, cipher);
        QFETCH(QString, digest);
        const QString value = generateHashFromEncryptedData(cipher, key);
        QCOMPARE(value, digest);
        // A SHA-256 digest has 32 bytes, so 64 digits, and they must be lower case.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(value).hasMatch());
    }

    void decompressValues_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("expectedFile");
        // Tells which alternative of the result to expect: a parsed value or plain text.
        QTest::addColumn<bool>("isJson");
        QTest::newRow("zlib JSON array, standard alphabet") << "json_array.zlib.b64" << "json_array.json" << true;
        QTest::newRow("gzip JSON object, URL-safe alphabet") << "json_object.gzip.b64url" << "json_object.json" << true;
        QTest::newRow("zlib words that are not JSON") << "words.zlib.b64" << "words.txt" << false;
        QTest::newRow("gzip words that are not JSON") << "words.gzip.b64" << "words.txt" << false;
        QTest::newRow("URL-safe digits '-' and '_'") << "url_alphabet.zlib.b64url" << "url_alphabet.txt" << false;
        // Text that starts like JSON but does not parse is no failure: it comes back as text.
        QTest::newRow("JSON cut short comes back as its text") << "malformed_json.zlib.b64" << "malformed_json.txt"
                                                               << false;
    }

    // Payloads made with python3's zlib, gzip and base64 (make_vectors.sh).
    void decompressValues()
    {
        QFETCH(QString, payload);
        QFETCH(QString, expectedFile);
        QFETCH(bool, isJson);
        const DecompressedData value = decompressData(QString::fromLatin1(readEncryptionFixture(payload)));
        const QByteArray expected = readEncryptionFixture(expectedFile);
        if (isJson) {
            // Checked before std::get, which would throw and hide that the wrong alternative was
            // returned.
            QVERIFY(std::holds_alternative<Json>(value));
            QVERIFY(std::get<Json>(value) == Json::parse(expected.toStdString()));
        } else {
            QVERIFY(std::holds_alternative<QString>(value));
            QCOMPARE(std::get<QString>(value), QString::fromUtf8(expected));
        }
    }

    void decompressKeepsKeyOrderAndArrayShape()
    {
        const auto value = std::get<Json>(decompressData(QString::fromLatin1(readEncryptionFixture("json_array.zlib.b64"))));
        QVERIFY(value.is_array());
        QCOMPARE(value.size(), std::size_t(3));
        QStringList keys;
        // The keys must come back in the order of the payload. A JSON type that sorts them would
        // put "price" before "sku".
        for (const auto& item : value[0].items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys, (QStringList{"sku", "name", "price", "qty", "tags"}));
        // The price was written with a decimal point and must stay a floating-point number. As an
        // integer it would be written "240".
        QCOMPARE(value[0]["price"].dump(), std::string("240.0"));
    }

    // The streaming inflate's first buffer: a size trailer counts only behind
    // gzip's header, and never beyond what the input could inflate to (a
    // damaged 18-byte payload once took a 16 MiB buffer).
    void firstInflateCapacity_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<qsizetype>("expected");
        // Builds 4 bytes of header, the body, and the recorded size as 4 bytes with the lowest
        // first, so the input is 8 bytes longer than the body. The size 9000 is 0x2328 and ends
        // the input as 28 23 00 00.
        const auto gzipWithTrailer = [](int bodyBytes, quint32 recorded) {
            QByteArray in("\x1f\x8b\x08\x00", 4);
            in += QByteArray(bodyBytes, 'x');
            for (int i = 0; i < 4; ++i)
                in += char((recorded >> (8 * i)) & 0xff);
            return in;
        };
        // These 18 bytes end in the same huge size but lack the gzip header in front.
        const QByteArray noMagic = QByteArray(14, 'x') + QByteArray("\xff\xff\xff\x7f", 4);
        QTest::newRow("zlib: four times the input") << QByteArray(2000, 'x') << false << qsizetype(1 << 20) << qsizetype(8000);
        // Four times 10 is only 40, so the lower bound of 4096 applies.
        QTest::newRow("zlib: at least 4 KiB") << QByteArray(10, 'x') << false << qsizetype(1 << 20) << qsizetype(4096);
        // One byte more than the recorded 9000. The input is 28 bytes, and 28 * 1032 = 28896 lies
        // above that, so the ratio does not cut it down.
        QTest::newRow("gzip: the trailer's size") << gzipWithTrailer(20, 9000) << true << qsizetype(1 << 20) << qsizetype(9001);
        // 18 bytes times deflate's highest ratio of 1032 are 18576, far below the 2147483647 the
        // trailer claims.
        QTest::newRow("gzip: a trailer beyond deflate's ratio") << gzipWithTrailer(10, 0x7fffffff) << true
                                                                << qsizetype(256 << 20) << qsizetype(18 * 1032);
        // Without the header the guess falls back to four times the input, 72 bytes, which the
        // lower bound raises to 4096.
        QTest::newRow("no gzip header: the trailer is ignored") << noMagic << true << qsizetype(256 << 20) << qsizetype(4096);
        // The cap is one byte above the limit, not the limit itself.
        QTest::newRow("the limit caps the guess") << gzipWithTrailer(20, 9000) << true << qsizetype(100) << qsizetype(101);
        // The ratio would allow 40008 * 1032, about 41 million bytes, and the limit 256 MiB, so
        // the cap of 16 MiB decides.
        QTest::newRow("at most 16 MiB") << gzipWithTrailer(40000, 0x7fffffff) << true << qsizetype(256 << 20)
                                        << qsizetype(16 << 20);
    }
    void firstInflateCapacity()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, gzip);
        QFETCH(qsizetype, limit);
        QFETCH(qsizetype, expected);
        QCOMPARE(crypto_detail::firstInflateCapacity(input, gzip, limit), expected);
    }

    void decompressFailures_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::newRow("base64 of bytes that are neither zlib nor gzip")
            << QString::fromLatin1(readEncryptionFixture("not_compressed.b64"));
        QTest::newRow("a zlib stream cut in half") << QString::fromLatin1(readEncryptionFixture("truncated.zlib.b64"));
        QTest::newRow("compressed bytes that are not UTF-8") << QString::fromLatin1(readEncryptionFixture("bad_utf8.zlib.b64"));
        QTest::newRow("characters outside both alphabets") << "eNpL@@@";
        // U+0141 ends in the bits of 'A'.
        QTest::newRow("characters whose low bits read as base64") << QStringLiteral("eNpL\u0141\u0141\u0141\u0141");
        QTest::newRow("a line break inside the base64") << "eNpLTEo\nGAAAA";
        // A fifth digit carries 6 bits, too few for a byte, so no encoder ends on such a length.
        QTest::newRow("a base64 length no encoder makes") << "eNpLT";
        // Padding is valid only at the very end, and here another digit comes after it.
        QTest::newRow("padding on a length that is not a multiple of four") << "eNpLTE==x=";
        QTest::newRow("an empty text inflates nothing") << "";
    }

    void decompressFailures()
    {
        QFETCH(QString, payload);
        // Whatever step fails, the message begins the same way, and the rest depends on the cause.
        const QString message = expectThrow<DecompressionError>([&] { decompressData(payload); });
        QVERIFY2(message.startsWith(QStringLiteral("Failed to decompress data: ")), qPrintable(message));
    }

    // Text that is all ASCII inflates the same from bytes as from a QString,
    // failures included.
    void asciiBytesInflateAsText_data()
    {
        QTest::addColumn<QString>("payload");
        for (const char* name : {"json_array.zlib.b64", "json_object.gzip.b64url", "words.gzip.b64",
                                 "url_alphabet.zlib.b64url", "not_compressed.b64", "truncated.zlib.b64"})
            QTest::newRow(name) << QString::fromLatin1(readEncryptionFixture(name)).trimmed();
        QTest::newRow("outside both alphabets") << "eNpL@@@";
        // Here the bad character sits inside a full group of four, "TE@D", with another full group
        // behind it. In the row above it is in the incomplete group at the end.
        QTest::newRow("outside both alphabets in a whole quartet") << "eNpLTE@DRUZH";
        // U+00FF is not ASCII but still fits in one Latin-1 byte, so the byte form has the same
        // length as the text.
        QTest::newRow("a Latin-1 letter in a whole quartet") << QStringLiteral("eNpLT\u00ffBDRUZH");
        QTest::newRow("a length no encoder makes") << "eNpLT";
        QTest::newRow("bad padding") << "eNpLTE==x=";
        QTest::newRow("empty") << "";
    }

    void asciiBytesInflateAsText()
    {
        QFETCH(QString, payload);
        const QByteArray latin1 = payload.toLatin1();
        QByteArray fromText;
        QByteArray fromBytes;
        QByteArray fromPages;
        QString textError;
        QString bytesError;
        QString pagesError;
        // Each form has its own try block, so a failure in one still lets the others run. The
        // error texts stay empty on success, which makes the comparisons below cover both endings.
        try {
            fromText = crypto_detail::inflateText(payload, kMaxDecompressedBytes);
        } catch (const DecompressionError& e) {
            textError = e.message();
        }
        try {
            fromBytes = crypto_detail::inflateText(QByteArrayView(latin1), kMaxDecompressedBytes);
        } catch (const DecompressionError& e) {
            bytesError = e.message();
        }
        try {
            const PageBuffer pages = crypto_detail::inflateTextToPages(QByteArrayView(latin1), kMaxDecompressedBytes);
            // Copied out, because the page buffer ends with this block.
            fromPages = QByteArray(pages.data(), static_cast<qsizetype>(pages.size()));
        } catch (const DecompressionError& e) {
            pagesError = e.message();
        }
        QCOMPARE(bytesError, textError);
        QCOMPARE(fromBytes, fromText);
        QCOMPARE(pagesError, textError);
        QCOMPARE(fromPages, fromText);
    }

    // The one-pass inflate guesses its output size; streams far smaller or
    // far larger than the guess come back whole, and the limit holds exactly.
    void inflateIsWholeWhateverTheRatio_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<bool>("accepted");
        QByteArray rows;
        // A row is 56 bytes long, so 40000 of them make 2240000 bytes that differ only in one
        // digit.
        for (int i = 0; i < 40000; ++i)
            rows += "{\"Product_ID\":" + QByteArray::number(i % 7) + ",\"UI_Description\":\"PLATE 1/4 X 48 X 96\"},";
        QByteArray noise(300000, Qt::Uninitialized);
        std::uint32_t x = 12345;
        for (char& c : noise) {
            // A fixed seed gives the same noise on each run, and the unsigned product wraps in a
            // defined way. The byte is taken from the top because the low bits of such a generator
            // repeat quickly.
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        QTest::newRow("repeated rows, hundreds of times smaller") << rows << kMaxDecompressedBytes << true;
        const QByteArray manyRows = rows.repeated(3);
        QTest::newRow("rows beyond the size that takes its own mapping") << manyRows << kMaxDecompressedBytes << true;
        // The limit is missed by a single byte, so the check has to be exact also where the output
        // is large.
        QTest::newRow("those rows one byte past the limit") << manyRows << qsizetype(manyRows.size() - 1) << false;
        QTest::newRow("noise that does not shrink") << noise << kMaxDecompressedBytes << true;
        QTest::newRow("exactly at the limit") << rows << qsizetype(rows.size()) << true;
        QTest::newRow("one byte past the limit") << rows << qsizetype(rows.size() - 1) << false;
        // 900 bytes are less than the 4096 that the first buffer would hold. The limit must
        // therefore be checked apart from running out of room: 1000 is met and 899 is not.
        const QByteArray few = rows.left(900);
        QTest::newRow("a limit under the first buffer, met") << few << qsizetype(1000) << true;
        QTest::newRow("a limit under the first buffer, passed") << few << qsizetype(899) << false;
    }

    void inflateIsWholeWhateverTheRatio()
    {
        QFETCH(QByteArray, plain);
        QFETCH(qsizetype, limit);
        QFETCH(bool, accepted);
        // compressBound gives the largest size the packed data can take. compress2 reads it as the
        // room available and overwrites it with the size used, which is why the array is cut
        // afterwards.
        uLongf size = compressBound(static_cast<uLong>(plain.size()));
        QByteArray packed(static_cast<qsizetype>(size), Qt::Uninitialized);
        QCOMPARE(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                           reinterpret_cast<const Bytef*>(plain.constData()), static_cast<uLong>(plain.size()), 6),
                 Z_OK);
        packed.truncate(static_cast<qsizetype>(size));
        const QByteArray base64 = packed.toBase64();
        if (!accepted) {
            const QString message = expectThrow<DecompressionError>(
                [&] { crypto_detail::inflateText(QByteArrayView(base64), limit); });
            // The word "exceeds" tells the limit's refusal from the failure of a damaged stream.
            QVERIFY2(message.contains(QStringLiteral("exceeds")), qPrintable(message));
            // Inflating into pages must refuse the same input with the same words.
            QCOMPARE(expectThrow<DecompressionError>([&] { crypto_detail::inflateTextToPages(QByteArrayView(base64), limit); }),
                     message);
            return;
        }
        QCOMPARE(crypto_detail::inflateText(QByteArrayView(base64), limit), plain);
        const PageBuffer pages = crypto_detail::inflateTextToPages(QByteArrayView(base64), limit);
        // Compared as views, without copying the pages, which stay alive to the end of the test.
        QCOMPARE(QByteArrayView(pages.data(), static_cast<qsizetype>(pages.size())), QByteArrayView(plain));
    }

    // The catalogue path: decrypt (zero IV), then decompress.
    void encryptedCatalogueOpens()
    {
        // The decrypted text is itself base64, so it can go straight into decompressData. The
        // fixture is the encrypted form of the data in json_array.json.
        const QString base64 = decryptData(QString::fromLatin1(readEncryptionFixture("catalogue.enc.hex")).trimmed(), kFixtureKey);
        const DecompressedData value = decompressData(base64);
        QVERIFY(std::get<Json>(value) == Json::parse(readEncryptionFixture("json_array.json").toStdString()));
    }

private:
    // Calls the routine a table names and drops its result, since the callers are interested in
    // what it throws. The prefixed form differs from the zero-IV one only by the flag.
    static void open(const QString& routine, const QString& input, const QString& key)
    {
        if (routine == QLatin1String("zero"))
            decryptData(input, key);
        else if (routine == QLatin1String("prefixed"))
            decryptData(input, key, true);
        else if (routine == QLatin1String("colon"))
            commonUiBackendDecryption(input, key);
        else if (routine == QLatin1String("hash"))
            generateHashFromEncryptedData(input, key);
        else
            qFatal("unknown routine %s", qPrintable(routine));
    }
};

// As in the other tests, the .moc file below supplies the meta-object code for a Q_OBJECT class
// declared in a .cpp file.
FERROLYN_TEST_GUILESS_MAIN(TestCryptoRoutines)
#include "tst_crypto_routines.moc"
