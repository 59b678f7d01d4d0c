#include "core/encryption/crypto_routines.h"
#include "core/services/backend_crash_reports.h"
#include "features/app_bootup/security_header_initializer.h"
#include "features/app_bootup/vozov5_service.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

DecryptionEntity bundle(const QString& token, const QString& key)
{
    return DecryptionEntity{QStringLiteral("aes"), key, QStringLiteral("xl"), QStringLiteral("aes"),
                            QStringLiteral("st"), QStringLiteral("sr"), token};
}

} // namespace

class TestSecurityHeaderInitializer : public QObject {
    Q_OBJECT

    QList<QStringList> m_reports;

private Q_SLOTS:
    void init()
    {
        m_reports.clear();
        setBackendCrashSink([this](std::exception_ptr, const QStringList& tags, const Json&) { m_reports << tags; });
    }
    void cleanup() { setBackendCrashSink({}); }

    void theHeaderIsTheDigestOfTheDecryptedToken()
    {
        const QString key = QStringLiteral("tenant-key");
        int loads = 0;
        DecryptionEntityNotifier entities([&](QString) -> QCoro::Task<DecryptionEntity> {
            ++loads;
            co_return bundle(encryptDataZeroIv(QStringLiteral("device-attestation-token"), key), key);
        });
        AppNetworkState state;
        SecurityHeaderInitializer init(entities, state);
        ferrolyn::test::runTask(init.ensureReadyForClient(QStringLiteral("ferrolyn")));
        ferrolyn::test::runTask(init.ensureReadyForClient(QStringLiteral("ferrolyn")));
        QCOMPARE(state.securityHeader, sha256Hex(QByteArray("device-attestation-token")));
        QCOMPARE(state.decryptionKey, key);
        QCOMPARE(loads, 1);
        QVERIFY(m_reports.isEmpty());
    }

    void aFailureIsReportedOnceAndTheEarlierHeaderStays_data()
    {
        QTest::addColumn<bool>("loadFails");
        QTest::addRow("the bundle cannot be loaded") << true;
        QTest::addRow("the bundle's token is not hex") << false;
    }
    void aFailureIsReportedOnceAndTheEarlierHeaderStays()
    {
        QFETCH(bool, loadFails);
        DecryptionEntityNotifier entities([&](QString) -> QCoro::Task<DecryptionEntity> {
            if (loadFails)
                throw Vozov5HttpException(404, QStringLiteral("other"));
            co_return bundle(QStringLiteral("not hex at all"), QStringLiteral("k"));
        });
        AppNetworkState state;
        state.securityHeader = QStringLiteral("earlier-header");
        state.decryptionKey = QStringLiteral("earlier-key");
        SecurityHeaderInitializer init(entities, state);
        bool failed = false;
        try {
            ferrolyn::test::runTask(init.ensureReadyForClient(QStringLiteral("other")));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(m_reports, (QList<QStringList>{{QStringLiteral("failed-to-fetch-security-token")}}));
        QCOMPARE(state.securityHeader, QStringLiteral("earlier-header"));
        QCOMPARE(state.decryptionKey, QStringLiteral("earlier-key"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSecurityHeaderInitializer)
#include "tst_security_header_initializer.moc"
