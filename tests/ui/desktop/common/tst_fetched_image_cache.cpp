// Pictures fetched by address: one fetch per address, scaled once; a failed
// address is not asked again; past the bound the least recently asked goes.

#include "ui/desktop/common/fetched_image_cache.h"

#include "support/png_bytes.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>
#include <stdexcept>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace fetched_image_cache_test {

// Answers at once: a 40 x 20 picture for "good/..." addresses, text for
// "text/...", a thrown error for anything else; counts the asks per address.
struct FakeFetch {
    // Shared rather than held by value, so that every function made by fetch() adds to the same
    // counts the test reads.
    std::shared_ptr<QHash<QString, int>> asks = std::make_shared<QHash<QString, int>>();
    FetchedImageCache::Fetch fetch() const
    {
        // The address is taken by value so the coroutine frame owns its copy. The captured counter
        // belongs to the closure and not to the frame, which is fine while the body has no
        // co_await to suspend at.
        return [asks = asks](QString url) -> QCoro::Task<QByteArray> {
            ++(*asks)[url];
            if (url.startsWith(QLatin1String("good/")))
                co_return solidPng(QSize(40, 20), Qt::darkCyan);
            if (url.startsWith(QLatin1String("text/")))
                co_return QByteArray("not a picture");
            // Thrown inside a coroutine, the error is kept in the task and surfaces where the task
            // is awaited, not at the call.
            throw std::runtime_error("offline");
        };
    }
};

} // namespace fetched_image_cache_test

using namespace fetched_image_cache_test;

class TstFetchedImageCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fetchesOnceAndScales()
    {
        FakeFetch fake;
        // With the largest possible bound nothing is evicted, so a second fetch could not be
        // blamed on lost room.
        FetchedImageCache cache(QSize(10, 10), Qt::KeepAspectRatio, std::numeric_limits<int>::max());
        QSignalSpy arrived(&cache, &FetchedImageCache::arrived);
        // The first ask returns null and starts the fetch. The picture is there only after
        // arrived, which QTRY_COMPARE waits for while running the event loop.
        QCOMPARE(cache.image(QStringLiteral("good/a"), fake.fetch()), nullptr);
        QTRY_COMPARE(arrived.count(), 1);
        const QImage* image = cache.image(QStringLiteral("good/a"), fake.fetch());
        QVERIFY(image);
        // 40 x 20 fitted into 10 x 10 with its aspect kept is scaled by 1/4, giving 10 x 5.
        QCOMPARE(image->size(), QSize(10, 5));
        cache.image(QStringLiteral("good/a"), fake.fetch());
        QCOMPARE(fake.asks->value(QStringLiteral("good/a")), 1);
        QVERIFY(!cache.failed(QStringLiteral("good/a")));
    }

    void failuresAreNotAskedAgain_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("the fetch throws") << QStringLiteral("down/a");
        QTest::newRow("the bytes are no picture") << QStringLiteral("text/a");
    }
    void failuresAreNotAskedAgain()
    {
        QFETCH(QString, url);
        FakeFetch fake;
        FetchedImageCache cache(QSize(10, 10), Qt::KeepAspectRatio, std::numeric_limits<int>::max());
        QSignalSpy arrived(&cache, &FetchedImageCache::arrived);
        QSignalSpy refused(&cache, &FetchedImageCache::refused);
        QCOMPARE(cache.image(url, fake.fetch()), nullptr);
        QTRY_COMPARE(refused.count(), 1);
        // The signal's first argument is the address, so a listener can tell which picture was
        // refused.
        QCOMPARE(refused.first().first().toString(), url);
        QVERIFY(cache.failed(url));
        // Asking again still gives null, but the count below stays at 1 because the failure is
        // remembered.
        QCOMPARE(cache.image(url, fake.fetch()), nullptr);
        QCOMPARE(fake.asks->value(url), 1);
        QCOMPARE(arrived.count(), 0);
    }

    void nothingToAskWithoutAddressOrFetch()
    {
        FakeFetch fake;
        FetchedImageCache cache(QSize(10, 10), Qt::KeepAspectRatio, 4);
        QCOMPARE(cache.image(QString(), fake.fetch()), nullptr);
        QCOMPARE(cache.image(QStringLiteral("good/a"), {}), nullptr);
        // The fake adds a key on its first call, so an empty hash proves that it was never called.
        QVERIFY(fake.asks->isEmpty());
        // Without a fetch nothing was started, so a later ask with one fetches.
        cache.image(QStringLiteral("good/a"), fake.fetch());
        QTRY_VERIFY(cache.image(QStringLiteral("good/a"), fake.fetch()));
    }

    // With room for two, asking for a keeps it; b, the least recently asked, goes.
    void keepsTheRecentlyAsked()
    {
        FakeFetch fake;
        FetchedImageCache cache(QSize(10, 10), Qt::KeepAspectRatio, 2);
        // Each picture is waited for before the next is asked, which fixes the order of use: a
        // first, then b.
        for (const char* url : {"good/a", "good/b"}) {
            cache.image(QLatin1String(url), fake.fetch());
            QTRY_VERIFY(cache.image(QLatin1String(url), fake.fetch()));
        }
        // This ask is the one that matters: it makes b the older of the two, so c pushes out b and
        // not a.
        QVERIFY(cache.image(QStringLiteral("good/a"), fake.fetch()));
        cache.image(QStringLiteral("good/c"), fake.fetch());
        QTRY_VERIFY(cache.image(QStringLiteral("good/c"), fake.fetch()));
        QVERIFY(cache.image(QStringLiteral("good/a"), fake.fetch()));
        // The null shows that b was evicted, and the same call starts its second fetch, hence the
        // count of 2 below. The check on a has to come first, because bringing b back needs room
        // again.
        QCOMPARE(cache.image(QStringLiteral("good/b"), fake.fetch()), nullptr);
        QTRY_VERIFY(cache.image(QStringLiteral("good/b"), fake.fetch()));
        QCOMPARE(fake.asks->value(QStringLiteral("good/b")), 2);
        QCOMPARE(fake.asks->value(QStringLiteral("good/a")), 1);
    }
};

FERROLYN_TEST_MAIN(TstFetchedImageCache)
#include "tst_fetched_image_cache.moc"
