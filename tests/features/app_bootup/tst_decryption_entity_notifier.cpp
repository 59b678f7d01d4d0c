#include "core/async/async.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/app_bootup/key_bundle_errors.h"
#include "features/app_bootup/steg_decoder.h"
#include "features/app_bootup/vozov5_service.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "support/log_capture.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include <deque>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

Json bundleJson(const QString& key = QStringLiteral("main-key"))
{
    return Json{{"decryption_algo", "aes"},       {"decryption_key", toStd(key)},
                {"excel_decryption_key", "xl"},    {"search_decryption_algo", "aes"},
                {"search_token_key", "st"},        {"search_res_key", "sr"},
                {"security_token", "0a0b0c"}};
}

QByteArray carrierPng(const QString& payload)
{
    QImage image(32, 32, QImage::Format_RGBA8888);
    image.fill(QColor(90, 140, 200, 255));
    QByteArray rgba(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    StegDecoder::encodeIntoRgba(rgba, payload);
    QImage carrier(reinterpret_cast<const uchar*>(rgba.constData()), 32, 32, 32 * 4, QImage::Format_RGBA8888);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    carrier.save(&buffer, "PNG");
    return png;
}

// A loader whose loads stay open until the test finishes them.
struct ManualLoader {
    struct Load {
        QString clientId;
        std::shared_ptr<Completer<DecryptionEntity>> done;
    };
    std::deque<Load> loads;

    DecryptionEntityNotifier::Loader loader()
    {
        return [this](QString clientId) -> QCoro::Task<DecryptionEntity> {
            auto done = std::make_shared<Completer<DecryptionEntity>>();
            loads.push_back({clientId, done});
            co_return co_await *done;
        };
    }
};

template <typename T>
QString failureText(const std::shared_ptr<ferrolyn::test::detail::RunState<T>>& run)
{
    try {
        std::rethrow_exception(run->error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

void spin()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestDecryptionEntityNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bundleFromJson_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        QTest::addRow("all seven texts present") << QString() << QString();
        QTest::addRow("an empty text is refused by name")
            << QStringLiteral("search_res_key=") << QStringLiteral("decryptionEntity missing/empty \"search_res_key\"");
        QTest::addRow("a missing key is refused by name")
            << QStringLiteral("-security_token") << QStringLiteral("decryptionEntity missing/empty \"security_token\"");
        QTest::addRow("a number is not a text")
            << QStringLiteral("#decryption_key") << QStringLiteral("decryptionEntity missing/empty \"decryption_key\"");
        QTest::addRow("the first failing key in order is named")
            << QStringLiteral("-search_token_key,-excel_decryption_key")
            << QStringLiteral("decryptionEntity missing/empty \"excel_decryption_key\"");
    }
    void bundleFromJson()
    {
        QFETCH(QString, change);
        QFETCH(QString, error);
        Json map = bundleJson();
        map["extra"] = 12;
        for (const QString& step : change.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1Char('-')))
                map.erase(toStd(step.mid(1)));
            else if (step.startsWith(QLatin1Char('#')))
                map[toStd(step.mid(1))] = 7;
            else
                map[toStd(step.section(QLatin1Char('='), 0, 0))] = toStd(step.section(QLatin1Char('='), 1));
        }
        try {
            const DecryptionEntity entity = DecryptionEntity::fromJson(map);
            QVERIFY2(error.isEmpty(), "a bad bundle was accepted");
            QCOMPARE(entity.toJson(), bundleJson()); // the extra member is not kept
        } catch (const KeyBundleFormatError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void valuesAreTakenUntrimmed()
    {
        Json map = bundleJson(QStringLiteral(" spaced key "));
        QCOMPARE(DecryptionEntity::fromJson(map).decryption_key, QStringLiteral(" spaced key "));
    }

    void callersDuringOneLoadShareIt()
    {
        ManualLoader manual;
        DecryptionEntityNotifier notifier(manual.loader());
        auto first = ferrolyn::test::startTask(notifier.loadForClient(QStringLiteral("ferrolyn")));
        auto second = ferrolyn::test::startTask(notifier.loadForClient(QStringLiteral("ferrolyn")));
        auto waiting = ferrolyn::test::startTask(notifier.awaitLoaded());
        spin();
        QCOMPARE(manual.loads.size(), std::size_t(1));
        QCOMPARE(notifier.state().status, DecryptionEntityLoadStatus::loading);
        QVERIFY(!first->done && !second->done && !waiting->done);

        const DecryptionEntity entity = DecryptionEntity::fromJson(bundleJson());
        manual.loads.front().done->complete(entity);
        spin();
        QVERIFY(first->done && second->done && waiting->done);
        QCOMPARE(*first->value, entity);
        QCOMPARE(*second->value, entity);
        QCOMPARE(**waiting->value, entity);
        QCOMPARE(notifier.state(), (DecryptionEntityState{DecryptionEntityLoadStatus::ready, entity}));

        // Served from the finished load: no new request.
        QCOMPARE(ferrolyn::test::runTask(notifier.loadForClient(QStringLiteral("ferrolyn"))), entity);
        QCOMPARE(manual.loads.size(), std::size_t(1));
    }

    void aFailedLoadIsForgottenAndTriedAgain()
    {
        ManualLoader manual;
        DecryptionEntityNotifier notifier(manual.loader());
        ferrolyn::test::LogCapture log;
        auto first = ferrolyn::test::startTask(notifier.loadForClient(QStringLiteral("ferrolyn")));
        auto waiting = ferrolyn::test::startTask(notifier.awaitLoaded());
        spin();
        manual.loads.front().done->completeError(
            std::make_exception_ptr(Vozov5HttpException(503, QStringLiteral("ferrolyn"))));
        spin();
        QVERIFY(first->done && first->error);
        QCOMPARE(failureText(first), QStringLiteral("Vozov5HttpException(503) fetching space_5.png for \"ferrolyn\""));
        QVERIFY(waiting->done && !waiting->error);
        QVERIFY(!waiting->value->has_value());
        QCOMPARE(notifier.state(), (DecryptionEntityState{DecryptionEntityLoadStatus::unavailable, std::nullopt}));
        QVERIFY(log.contains(QStringLiteral("space_5: loadForClient(ferrolyn) failed: Vozov5HttpException(503)")));
        QVERIFY(!ferrolyn::test::runTask(notifier.awaitLoaded()).has_value());

        auto third = ferrolyn::test::startTask(notifier.loadForClient(QStringLiteral("ferrolyn")));
        spin();
        QCOMPARE(manual.loads.size(), std::size_t(2));
        QCOMPARE(notifier.state().status, DecryptionEntityLoadStatus::loading);
        manual.loads.back().done->complete(DecryptionEntity::fromJson(bundleJson()));
        spin();
        QVERIFY(third->done && !third->error);
    }

    void awaitLoadedBeforeAnyLoadGivesNoneAtOnce()
    {
        ManualLoader manual;
        DecryptionEntityNotifier notifier(manual.loader());
        auto waiting = ferrolyn::test::startTask(notifier.awaitLoaded());
        QVERIFY(waiting->done);
        QVERIFY(!waiting->value->has_value());
        QVERIFY(manual.loads.empty());
    }

    void theLastRequestedClientKeepsTheState()
    {
        ManualLoader manual;
        DecryptionEntityNotifier notifier(manual.loader());
        auto a = ferrolyn::test::startTask(notifier.loadForClient(QStringLiteral("alpha")));
        auto b = ferrolyn::test::startTask(notifier.loadForClient(QStringLiteral("beta")));
        spin();
        QCOMPARE(manual.loads.size(), std::size_t(2));
        const DecryptionEntity beta = DecryptionEntity::fromJson(bundleJson(QStringLiteral("beta-key")));
        manual.loads[1].done->complete(beta);
        spin();
        // alpha finishes late: its caller gets its bundle, the state stays on beta.
        manual.loads[0].done->complete(DecryptionEntity::fromJson(bundleJson(QStringLiteral("alpha-key"))));
        spin();
        QCOMPARE(a->value->decryption_key, QStringLiteral("alpha-key"));
        QCOMPARE(b->value->decryption_key, QStringLiteral("beta-key"));
        QCOMPARE(notifier.entity(), std::optional<DecryptionEntity>(beta));
    }

    void pictureFetch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addRow("a carrier picture gives the bundle")
            << 200 << carrierPng(dumpJsonString(bundleJson())) << QString();
        QTest::addRow("a missing picture names its status and client")
            << 404 << QByteArray("{}") << QStringLiteral("Vozov5HttpException(404) fetching space_5.png for \"ferrolyn\"");
        QTest::addRow("a server failure names its status")
            << 500 << QByteArray() << QStringLiteral("Vozov5HttpException(500) fetching space_5.png for \"ferrolyn\"");
        QTest::addRow("a picture whose bundle lacks a key fails by name")
            << 200 << carrierPng(QStringLiteral(R"({"decryption_algo":"aes"})"))
            << QStringLiteral("decryptionEntity missing/empty \"decryption_key\"");
        QTest::addRow("a body that is no picture fails as a format error")
            << 200 << QByteArray("<html>oops</html>") << QStringLiteral("space_5: the key-bundle picture could not be decoded");
    }
    void pictureFetch()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        LoopbackHttpServer server([&](const RecordedRequest&) { return TestReply{status, body, "image/png"}; });
        Vozov5Service service([&](const QString& id, bool sandbox) {
            return Vozov5Service::assetUrlOn(server.baseUrl() + (sandbox ? "/sandbox" : ""), id);
        });
        try {
            const DecryptionEntity entity = ferrolyn::test::runTask(service.loadDecryptionEntity(QStringLiteral("ferrolyn")));
            QVERIFY2(error.isEmpty(), "a failed fetch gave a bundle");
            QCOMPARE(entity.toJson(), bundleJson());
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests()[0].path, QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png"));
    }

    void sandboxPictureComesFromTheSandboxBackend()
    {
        LoopbackHttpServer server([&](const RecordedRequest&) {
            return TestReply{200, carrierPng(dumpJsonString(bundleJson())), "image/png"};
        });
        Vozov5Service service([&](const QString& id, bool sandbox) {
            return Vozov5Service::assetUrlOn(server.baseUrl() + (sandbox ? "/sandbox" : "/main"), id);
        });
        ferrolyn::test::runTask(service.loadSandboxDecryptionEntity(QStringLiteral("acme")));
        QCOMPARE(server.requests()[0].path,
                 QStringLiteral("/sandbox/storage/v1/object/public/tenant-assets/acme/space_5.png"));
    }

    void preconditions_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("error");
        QTest::addRow("an empty client id") << QString() << true << QStringLiteral("space_5: clientId is required");
        QTest::addRow("no storage configured") << QStringLiteral("ferrolyn") << false
                                               << QStringLiteral("space_5: asset storage is not configured");
    }
    void preconditions()
    {
        QFETCH(QString, clientId);
        QFETCH(bool, configured);
        QFETCH(QString, error);
        Vozov5Service service([&](const QString& id, bool) {
            return Vozov5Service::assetUrlOn(configured ? QStringLiteral("http://127.0.0.1:9") : QString(), id);
        });
        try {
            ferrolyn::test::runTask(service.loadDecryptionEntity(clientId));
            QFAIL("the load started without its preconditions");
        } catch (const KeyBundleStateError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void aPictureThatNeverArrivesTimesOut()
    {
        ferrolyn::test::SilentTestServer silent;
        QVERIFY(silent.ok());
        const QString base = silent.baseUrl();
        Vozov5Service service([&](const QString& id, bool) { return Vozov5Service::assetUrlOn(base, id); },
                              std::chrono::milliseconds(200));
        QVERIFY_THROWS_EXCEPTION(Vozov5TimeoutException,
                                 ferrolyn::test::runTask(service.loadDecryptionEntity(QStringLiteral("ferrolyn"))));
    }

    void twoCallersMakeOneRequestAndAFailureLetsTheNextRetry()
    {
        int status = 503;
        LoopbackHttpServer server([&](const RecordedRequest&) {
            return TestReply{status, status == 200 ? carrierPng(dumpJsonString(bundleJson())) : QByteArray(),
                                          "image/png"};
        });
        Vozov5Service service([&](const QString& id, bool) { return Vozov5Service::assetUrlOn(server.baseUrl(), id); });
        DecryptionEntityNotifier notifier(
            [&service](QString id) { return service.loadDecryptionEntity(std::move(id)); });
        auto first = ferrolyn::test::startTask(notifier.loadForClient(QStringLiteral("ferrolyn")));
        auto second = ferrolyn::test::startTask(notifier.loadForClient(QStringLiteral("ferrolyn")));
        QTRY_VERIFY(first->done && second->done);
        QVERIFY(first->error && second->error);
        QCOMPARE(server.requests().size(), 1);

        status = 200;
        const DecryptionEntity entity = ferrolyn::test::runTask(notifier.loadForClient(QStringLiteral("ferrolyn")));
        QCOMPARE(entity.decryption_key, QStringLiteral("main-key"));
        QCOMPARE(server.requests().size(), 2);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestDecryptionEntityNotifier)
#include "tst_decryption_entity_notifier.moc"
