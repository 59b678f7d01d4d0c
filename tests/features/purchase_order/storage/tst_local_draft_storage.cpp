#include "core/providers/core_providers.h"
#include "features/purchase_order/storage/local_draft_storage.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;

class TestLocalDraftStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unreadableContentReadsAsNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addRow("blanks") << "  \n\t ";
        QTest::addRow("array") << R"([{"id":"d-1"}])";
        QTest::addRow("not json") << R"({"id": "d-1",)";
        QTest::addRow("bare text") << R"("draft")";
    }
    void unreadableContentReadsAsNothing()
    {
        QFETCH(QString, stored);
        auto prefs = std::make_shared<MemoryPreferenceStore>();
        prefs->setString(QStringLiteral("poQuoting"), stored);
        ProviderContainer container{{preferenceStoreProvider.overrideWithValue(prefs)}};
        QVERIFY(!test::runTask(container.read(draftStorageProvider(PoMode::Quote)).read()));
    }

    void modesKeepTheirOwnRecord()
    {
        auto prefs = std::make_shared<MemoryPreferenceStore>();
        ProviderContainer container{{preferenceStoreProvider.overrideWithValue(prefs)}};
        DraftStorage& quote = container.read(draftStorageProvider(PoMode::Quote));
        DraftStorage& purchase = container.read(draftStorageProvider(PoMode::Purchase));
        const Json q{{"id", "local-1"}, {"buyer_internal_po", "Quote job"}, {"cart_items", Json::array()}};
        const Json p{{"id", "d-9"}, {"order_type", "PO"}};
        test::runTask(quote.write(q));
        test::runTask(purchase.write(p));
        QCOMPARE(test::runTask(quote.read()).value(), q);
        QCOMPARE(test::runTask(purchase.read()).value(), p);
        QVERIFY(prefs->contains(QStringLiteral("poQuoting")));
        QVERIFY(prefs->contains(QStringLiteral("poPurchasing")));

        test::runTask(quote.clear());
        QVERIFY(!test::runTask(quote.read()));
        QCOMPARE(test::runTask(purchase.read()).value(), p);
        test::runTask(quote.write(p));
        QCOMPARE(test::runTask(quote.read()).value(), p);
    }
};

QTEST_GUILESS_MAIN(TestLocalDraftStorage)
#include "tst_local_draft_storage.moc"
