/*
 * Resolves entry points of the app's loadable modules by module name and symbol name, then runs
 * real work through the wrappers built on them: PDF opening, zip reading and writing, and the
 * OpenSSL function table. Loaded modules stay a process-wide state that the tests share, and Qt
 * Test runs the slots in declaration order, so the test that measures what a first load brings in
 * has to stay on top. Failures are checked in two forms: a null result with a reason in the error
 * string, or an exception whose sentence carries that reason.
 */
#include "core/encryption/crypto_errors.h"
#include "core/encryption/openssl_api.h"
#include "core/files/zip_archive.h"
#include "core/platform/app_module.h"
#include "features/auth_onboarding/keyring_module.h"
#include "features/bom_pdf_extractor/services/pdf_document.h"

#include "core/platform/relocation_pages.h"
#include "support/resident_pages.h"

#include <QBuffer>
#include <QtTest>

using namespace ferrolyn;

class TestAppModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First, while the PDF reader module and poppler are not loaded yet: the
    // libraries its load brings in are relocated, so their relocation tables
    // leave memory, and the module still opens documents.
    void loadingAModuleGivesBackTheRelocationTablesOfWhatItBroughtIn()
    {
        // This snapshot must be taken before the resolve call. The later difference against it is
        // what names the libraries that the load brought in.
        const LoadedObjects before = loadedObjects();
        QString error;
        QVERIFY2(resolveAppModuleEntry(kPdfReaderModule, kPdfOpenSymbol, &error), qPrintable(error));
        const LoadedObjects added = objectsLoadedSince(before);
        QVERIFY2(!added.empty(), "the module was loaded here");
        // Real libraries are mapped in the system's page size, so it is asked for at run time
        // instead of being assumed.
        const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::size_t checked = 0;
        for (const LoadedObject& object : added) {
            for (const PageRange& range : relocationPages(object, pageSize)) {
                QCOMPARE(test::residentPages(range), 0L);
                // Counts bytes, not ranges. A total of zero would mean that no residency check
                // ran, and the loop would have passed without proving anything.
                checked += range.end - range.begin;
            }
        }
        // The module brings poppler in, whose tables span whole pages.
        QVERIFY2(checked > 0, "the module brought in no library with whole pages of relocations");
        // Runs module code after its tables have left memory. Null is the right answer for these
        // bytes; what matters is that the call gets that far and returns.
        QVERIFY(!openPdfDocument(QByteArray("not a PDF")));
    }

    // The PDF reader module is found beside the app library this test links,
    // as the bundle's is beside data/libapp.so.
    void theReaderEntryIsResolvedOnceAndStaysTheSame()
    {
        QString error;
        const QFunctionPointer first = resolveAppModuleEntry(kPdfReaderModule, kPdfOpenSymbol, &error);
        QVERIFY2(first, qPrintable(error));
        // The second call passes no error string, which is allowed, and has to give the identical
        // pointer.
        QVERIFY(resolveAppModuleEntry(kPdfReaderModule, kPdfOpenSymbol, nullptr) == first);
    }

    void aMissingModuleOrEntryIsNullWithTheReason_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QString>("reason");
        QTest::addRow("a module that is not shipped")
            << QByteArray("app_no_such_module") << QByteArray(kPdfOpenSymbol) << QStringLiteral("app_no_such_module");
        // Here the module itself loads and only the lookup of the symbol fails, so the reason has
        // to name the symbol, not the module.
        QTest::addRow("an entry the module does not export")
            << QByteArray(kPdfReaderModule) << QByteArray("ferrolyn_no_such_entry")
            << QStringLiteral("ferrolyn_no_such_entry");
    }

    void aMissingModuleOrEntryIsNullWithTheReason()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, symbol);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!resolveAppModuleEntry(module.constData(), symbol.constData(), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Asked again, it fails the same way.
        error.clear();
        // With the string cleared, the text checked next can only come from this second call. A
        // remembered failure must therefore still report its reason.
        QVERIFY(!resolveAppModuleEntry(module.constData(), symbol.constData(), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // Each module the app ships is beside the library and exports its entries.
    void everyShippedModuleExportsItsEntries_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("symbol");
        // A module with two entries gets a row for each, since one symbol can be missing while the
        // other resolves.
        QTest::addRow("zip reader") << QByteArray(kZipModule) << QByteArray(kZipReaderSymbol);
        QTest::addRow("zip writer") << QByteArray(kZipModule) << QByteArray(kZipWriterSymbol);
        QTest::addRow("keyring lookup") << QByteArray(kKeyringModule) << QByteArray(kKeyringLookupSymbol);
        QTest::addRow("keyring store") << QByteArray(kKeyringModule) << QByteArray(kKeyringStoreSymbol);
        QTest::addRow("crypto functions") << QByteArray(kCryptoModule) << QByteArray(kCryptoApiSymbol);
    }

    void everyShippedModuleExportsItsEntries()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, symbol);
        QString error;
        QVERIFY2(resolveAppModuleEntry(module.constData(), symbol.constData(), &error), qPrintable(error));
    }

    void aZipWrittenThroughTheModuleReadsBack()
    {
        QByteArray bytes;
        {
            // The inner scope destroys the writer first and then its buffer, in reverse order of
            // declaration, before a second QBuffer is opened on the same bytes.
            QBuffer target(&bytes);
            const auto writer = openZipWriter(&target);
            QVERIFY(writer);
            QVERIFY(writer->addEntry(QStringLiteral("xl/Workbook.xml"), QByteArray("<workbook/>")));
            QVERIFY(writer->addEntry(QStringLiteral("docProps/app.xml"), QByteArray(5000, 'x')));
            QVERIFY(writer->finish());
        }
        QBuffer source(&bytes);
        const auto reader = openZipReader(&source);
        QVERIFY(reader);
        QCOMPARE(reader->entries().size(), 2);
        QCOMPARE(reader->entries().at(0).name, QStringLiteral("xl/Workbook.xml"));
        // 5000 equal bytes shrink strongly when deflated, so this value tells the uncompressed
        // size from the stored one.
        QCOMPARE(reader->entries().at(1).uncompressedSize, 5000);

        // Starts as the opposite of the expected result, so the successful lookup has to write
        // false itself.
        bool missing = true;
        // The archive holds "xl/Workbook.xml" with a capital W. The lower-case name finds it only
        // because case is ignored here; the case-sensitive lookup below gives null for the same
        // name.
        QIODevice* entry = reader->openEntry(QStringLiteral("xl/workbook.xml"), Qt::CaseInsensitive, &missing);
        QVERIFY(entry);
        QVERIFY(!missing);
        QCOMPARE(entry->readAll(), QByteArray("<workbook/>"));
        // Asked after the entry was read to its end, so that it covers the reading as well as the
        // opening.
        QVERIFY(!reader->entryFailed());
        QVERIFY(!reader->openEntry(QStringLiteral("xl/workbook.xml"), Qt::CaseSensitive, &missing));
        QVERIFY(missing);
        // A lookup that found nothing must leave the reader usable for the next entry.
        entry = reader->openEntry(QStringLiteral("docProps/app.xml"), Qt::CaseSensitive, &missing);
        QVERIFY(entry);
        QCOMPARE(entry->readAll(), QByteArray(5000, 'x'));
    }

    void bytesThatAreNoZipOpenNoReader()
    {
        // The second sample starts with the signature of a zip entry, so a matching start alone
        // must not be enough. The loop variable is a copy because QBuffer needs an array it may
        // modify.
        for (QByteArray bytes : {QByteArray(), QByteArray("PK\x03\x04 not really a zip")}) {
            QBuffer source(&bytes);
            QVERIFY(!openZipReader(&source));
        }
    }

    void aMissingZipModuleThrowsASentence()
    {
        try {
            zipModuleEntry("app_no_such_module", kZipReaderSymbol);
            // Reached only when the call returns instead of throwing.
            QFAIL("no error");
        } catch (const ZipModuleError& e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.startsWith(QStringLiteral("The zip reader could not be loaded: ")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("app_no_such_module")), qPrintable(text));
        }
    }

    // The table is whole, and a module of another version is refused.
    void theCryptoModuleOffersOnlyItsOwnVersion()
    {
        QString error;
        // The resolver returns a generic function pointer, which must be cast back to the entry's
        // real type before it is called.
        const auto entry = reinterpret_cast<OpensslApiFunction>(
            resolveAppModuleEntry(kCryptoModule, kCryptoApiSymbol, &error));
        QVERIFY2(entry, qPrintable(error));
        QVERIFY(!entry(kOpensslApiVersion + 1));
        const OpensslApi* api = entry(kOpensslApiVersion);
        QVERIFY(api);
        // Compares addresses: the module hands out the same table that openssl() returns, not an
        // equal copy.
        QCOMPARE(api, &openssl());
        // Reads the table as a plain array of pointers to find gaps. This holds only while
        // OpensslApi consists of pointers alone; a field of another kind would be read as a
        // pointer too. The number in the message counts from 0.
        const auto* fields = reinterpret_cast<void* const*>(api);
        for (std::size_t i = 0; i < sizeof(OpensslApi) / sizeof(void*); ++i)
            QVERIFY2(fields[i], qPrintable(QStringLiteral("function %1 is missing").arg(i)));
        unsigned char bytes[16] = {};
        // RAND_bytes returns 1 on success, so this shows that a function can be called through the
        // table, beyond being non-null.
        QCOMPARE(api->RAND_bytes(bytes, sizeof bytes), 1);
    }

    void aMissingCryptoModuleThrowsASentence()
    {
        try {
            // Taking the module name as an argument lets the load fail here although the real
            // module is present.
            opensslFrom("app_no_such_module");
            QFAIL("no error");
        } catch (const CryptoError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("The cryptography library could not be loaded: ")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("app_no_such_module")), qPrintable(e.message()));
        }
    }

    void bytesThatAreNoPdfOpenNoDocument()
    {
        // Malformed and empty input end alike, in a null document and not in an exception.
        QVERIFY(!openPdfDocument(QByteArray("not a pdf")));
        QVERIFY(!openPdfDocument(QByteArray()));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAppModule)
#include "tst_app_module.moc"
