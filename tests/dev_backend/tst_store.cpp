// The development backend's refresh-token bookkeeping: single use with a
// short reuse window, revocation and expiry; stored JSON texts read back as
// last written, however often they are read, changed or outgrow what the
// store keeps parsed.

#include "server/store.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ferrolyn::devbackend;

class TestStore : public QObject {
    Q_OBJECT

private slots:
    void refreshTokens_data()
    {
        QTest::addColumn<QList<qint64>>("uses");   // times of the exchanges, the last is checked
        QTest::addColumn<qint64>("reuseSeconds");
        QTest::addColumn<bool>("revoked");         // revoked before the last exchange
        QTest::addColumn<bool>("accepted");
        // The token is issued at 1000 and expires at 2000.
        QTest::addRow("first use") << QList<qint64>{1000} << qint64(10) << false << true;
        QTest::addRow("again within the window") << QList<qint64>{1000, 1010} << qint64(10) << false << true;
        QTest::addRow("the window counts from the first use")
            << QList<qint64>{1000, 1008, 1011} << qint64(10) << false << false;
        QTest::addRow("again after the window") << QList<qint64>{1000, 1011} << qint64(10) << false << false;
        QTest::addRow("single use without a window") << QList<qint64>{1000, 1000} << qint64(0) << false << false;
        QTest::addRow("revoked before use") << QList<qint64>{1000} << qint64(10) << true << false;
        QTest::addRow("revoked after use, within the window")
            << QList<qint64>{1000, 1001} << qint64(10) << true << false;
        QTest::addRow("expired") << QList<qint64>{2000} << qint64(10) << false << false;
    }
    void refreshTokens()
    {
        QFETCH(QList<qint64>, uses);
        QFETCH(qint64, reuseSeconds);
        QFETCH(bool, revoked);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Store store(dir.filePath(QStringLiteral("store.sqlite")));
        store.addRefreshToken(QStringLiteral("hash-a"), 7, 2000);
        store.addRefreshToken(QStringLiteral("hash-b"), 8, 2000);
        for (qsizetype i = 0; i + 1 < uses.size(); ++i)
            store.consumeRefreshToken(QStringLiteral("hash-a"), uses[i], reuseSeconds);
        if (revoked)
            store.revokeRefreshTokens(7);
        const auto user = store.consumeRefreshToken(QStringLiteral("hash-a"), uses.last(), reuseSeconds);
        QCOMPARE(user.has_value(), accepted);
        if (accepted)
            QCOMPARE(*user, qint64(7));
        // Another user's token is untouched by any of it.
        QCOMPARE(store.consumeRefreshToken(QStringLiteral("hash-b"), 1500, reuseSeconds), std::optional<qint64>(8));
        QVERIFY(!store.consumeRefreshToken(QStringLiteral("unknown"), 1000, reuseSeconds));
    }

    void storedJsonReadsBackAsLastWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Store store(dir.filePath(QStringLiteral("store.sqlite")));
        const QString key = QStringLiteral("doc");
        QVERIFY(!store.metaJson(key));
        const Json first{{"n", 1}, {"list", Json::array({1, 2})}};
        const Json second{{"n", 2}};
        store.setMeta(key, QString::fromUtf8(dumpJson(first)));
        QCOMPARE(store.metaJson(key), std::optional<Json>(first));
        // A changed copy of what was read does not change the next read.
        Json changed = *store.metaJson(key);
        changed["n"] = 99;
        QCOMPARE(store.metaJson(key), std::optional<Json>(first));
        store.setMeta(key, QString::fromUtf8(dumpJson(second)));
        QCOMPARE(store.metaJson(key), std::optional<Json>(second));
        store.setMeta(key, QString::fromUtf8(dumpJson(first)));
        QCOMPARE(store.metaJson(key), std::optional<Json>(first));
        store.setMeta(key, QStringLiteral("{not json"));
        QVERIFY(!store.metaJson(key));

        // Rows: a row written again reads back as its new value; the same
        // text in two users' rows reads back for both.
        store.putRow(QStringLiteral("notifications"), QStringLiteral("a"), 7, first);
        store.putRow(QStringLiteral("notifications"), QStringLiteral("b"), 8, first);
        store.putRow(QStringLiteral("notifications"), QStringLiteral("a"), 7, second);
        QCOMPARE(store.rows(QStringLiteral("notifications"), 7), std::vector<Json>{second});
        QCOMPARE(store.rows(QStringLiteral("notifications"), 8), std::vector<Json>{first});

        // Many large texts, past what the store keeps parsed, and one larger
        // than any it keeps: each reads back as written, twice.
        std::vector<std::pair<QString, Json>> written;
        for (int i = 0; i < 40; ++i) {
            const Json doc{{"i", i}, {"pad", std::string(std::size_t(150'000 + 1'000 * i), char('a' + i % 26))}};
            written.emplace_back(QStringLiteral("big-%1").arg(i), doc);
        }
        written.emplace_back(QStringLiteral("huge"), Json{{"pad", std::string(600'000, 'z')}});
        for (const auto& [name, doc] : written)
            store.setMeta(name, QString::fromUtf8(dumpJson(doc)));
        for (int round = 0; round < 2; ++round)
            for (const auto& [name, doc] : written)
                QCOMPARE(store.metaJson(name), std::optional<Json>(doc));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
