#include "core/platform/app_module.h"
#include "features/bom_pdf_extractor/services/pdf_document.h"

#include <QtTest>

using namespace ferrolyn;

class TestAppModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The PDF reader module is found beside the app library this test links,
    // as the bundle's is beside data/libapp.so.
    void theReaderEntryIsResolvedOnceAndStaysTheSame()
    {
        QString error;
        const QFunctionPointer first = resolveAppModuleEntry(kPdfReaderModule, kPdfOpenSymbol, &error);
        QVERIFY2(first, qPrintable(error));
        QVERIFY(resolveAppModuleEntry(kPdfReaderModule, kPdfOpenSymbol, nullptr) == first);
    }

    void aMissingModuleOrEntryIsNullWithTheReason_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QString>("reason");
        QTest::addRow("a module that is not shipped")
            << QByteArray("app_no_such_module") << QByteArray(kPdfOpenSymbol) << QStringLiteral("app_no_such_module");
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
        QVERIFY(!resolveAppModuleEntry(module.constData(), symbol.constData(), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void bytesThatAreNoPdfOpenNoDocument()
    {
        QVERIFY(!openPdfDocument(QByteArray("not a pdf")));
        QVERIFY(!openPdfDocument(QByteArray()));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAppModule)
#include "tst_app_module.moc"
